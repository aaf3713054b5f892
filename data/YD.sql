-- YD.mdb: the budget quota book (预算定额), shared by every project.
PRAGMA user_version = 1;
