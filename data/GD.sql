-- GD.mdb: the estimate quota book (概算定额), shared by every project.
PRAGMA user_version = 1;
