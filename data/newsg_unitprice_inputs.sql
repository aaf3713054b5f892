-- The unit-price inputs as the unit-price window keeps them (a master row with its lines) and the
-- flat form the calculations and the material list read (one row a unit price, numbered slots).

-- Building unit prices: the list, and five quota lines per unit price whose nn is the master's id.
-- fei is the fee-category text, beginning with the category number 01 to 14. A coefficient is an
-- expression text; a blank line must still evaluate, hence the default 1. xseval is not kept up to
-- date by the window; it is only carried along when another project's unit prices are imported.
CREATE TABLE jdanjiashuru1 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nn INTEGER,
    name TEXT,
    fei TEXT
);
CREATE INDEX jdanjiashuru1_nn ON jdanjiashuru1 (nn COLLATE NOCASE);
CREATE TABLE jdanjiashuru2 (
    nn INTEGER,
    de TEXT COLLATE NOCASE,
    xs TEXT DEFAULT '1',
    xseval REAL,
    hnt TEXT,
    sha TEXT
);
CREATE INDEX jdanjiashuru2_nn ON jdanjiashuru2 (nn COLLATE NOCASE);

-- Installation unit prices: the list, naming one quota and its coefficient, and nine unpriced
-- device-material lines per unit price whose nn is the master's id. Only lines with a price other
-- than 0 count, so a new line starts at price 0.
CREATE TABLE adanjiashuru1 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nn INTEGER,
    name TEXT,
    de TEXT COLLATE NOCASE,
    xs TEXT DEFAULT '1',
    xseval REAL
);
CREATE INDEX adanjiashuru1_nn ON adanjiashuru1 (nn COLLATE NOCASE);
CREATE TABLE adanjiashuru2 (
    nn INTEGER,
    cnn INTEGER,
    ctype TEXT,
    cdw TEXT,
    cnum REAL,
    cprice REAL DEFAULT 0
);
CREATE INDEX adanjiashuru2_nn ON adanjiashuru2 (nn COLLATE NOCASE);

-- The flat building input: one row per jdanjiashuru1 row (xu = its id), quota line i in slot i.
-- Slots without a line stay empty. Rebuilt whole before every use.
CREATE TABLE jdanjiashuru (
    xu INTEGER,
    nn INTEGER,
    name TEXT,
    fei TEXT,
    de1 TEXT COLLATE NOCASE, xs1 TEXT, xs1eval REAL, hnt1 TEXT, sha1 TEXT,
    de2 TEXT COLLATE NOCASE, xs2 TEXT, xs2eval REAL, hnt2 TEXT, sha2 TEXT,
    de3 TEXT COLLATE NOCASE, xs3 TEXT, xs3eval REAL, hnt3 TEXT, sha3 TEXT,
    de4 TEXT COLLATE NOCASE, xs4 TEXT, xs4eval REAL, hnt4 TEXT, sha4 TEXT,
    de5 TEXT COLLATE NOCASE, xs5 TEXT, xs5eval REAL, hnt5 TEXT, sha5 TEXT
);
CREATE INDEX jdanjiashuru_nn ON jdanjiashuru (nn COLLATE NOCASE);

-- The flat installation input: one row per adanjiashuru1 row (xu = its id); the device-material
-- lines that carry a price packed into the slots 1 to kindt.
CREATE TABLE adanjiashuru (
    xu INTEGER,
    nn INTEGER,
    name TEXT,
    de TEXT COLLATE NOCASE,
    xs TEXT,
    xseval REAL,
    kindt INTEGER,
    cnn1 INTEGER, ctype1 TEXT, cdw1 TEXT, cnum1 REAL, cprice1 REAL,
    cnn2 INTEGER, ctype2 TEXT, cdw2 TEXT, cnum2 REAL, cprice2 REAL,
    cnn3 INTEGER, ctype3 TEXT, cdw3 TEXT, cnum3 REAL, cprice3 REAL,
    cnn4 INTEGER, ctype4 TEXT, cdw4 TEXT, cnum4 REAL, cprice4 REAL,
    cnn5 INTEGER, ctype5 TEXT, cdw5 TEXT, cnum5 REAL, cprice5 REAL,
    cnn6 INTEGER, ctype6 TEXT, cdw6 TEXT, cnum6 REAL, cprice6 REAL,
    cnn7 INTEGER, ctype7 TEXT, cdw7 TEXT, cnum7 REAL, cprice7 REAL,
    cnn8 INTEGER, ctype8 TEXT, cdw8 TEXT, cnum8 REAL, cprice8 REAL,
    cnn9 INTEGER, ctype9 TEXT, cdw9 TEXT, cnum9 REAL, cprice9 REAL
);
CREATE INDEX adanjiashuru_nn ON adanjiashuru (nn COLLATE NOCASE);
