-- The project's concrete and mortar mixes (混凝土配合比), one row a mix: the quantities of one cubic
-- metre, the material prices the last 计算混凝土 used, the amounts and the price of one m3. The mix
-- window appends rows from the standard mixes; a new project has none. nn is the number a quota
-- line names its mix by, so it is unique: two rows with one number would price every line with
-- whichever came first. The price fields of a mix added after the last run stay empty until 计算混凝土.
CREATE TABLE hnt (
    nn INTEGER,
    name TEXT,
    shuinih INTEGER,
    shuini1 REAL,
    sha1 REAL,
    shi1 REAL,
    water1 REAL,
    fen1 REAL,
    wai1 REAL,
    shuini2 REAL,
    sha2 REAL,
    shi2 REAL,
    water2 REAL,
    fen2 REAL,
    wai2 REAL,
    shuini3 REAL,
    sha3 REAL,
    shi3 REAL,
    water3 REAL,
    fen3 REAL,
    wai3 REAL,
    price REAL
);
CREATE UNIQUE INDEX hnt_nn ON hnt (nn);
