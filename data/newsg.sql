-- newsg.mdb: the template project. A new project is a byte copy of this file.
-- Tables, their fixed rows and initial values are added here as the program grows.
PRAGMA user_version = 1;
