-- Machine-hour and group-hour costs (台时费, 组时费), yuan per hour. A derived table with no fixed
-- rows: the machine-cost pair empties and refills it and the price calculations add the standard
-- machines they meet on demand. Amounts are stored unrounded; price is the sum of the six parts.
-- nn is a 16-bit machine or group number; every reader and writer seeks it through the index.
CREATE TABLE tdefeiyong (
    nn INTEGER,
    name TEXT,
    unit TEXT,
    zhejiu REAL,
    xiuli REAL,
    anchai REAL,
    rengong REAL,
    dongli REAL,
    qita REAL,
    price REAL
);
CREATE INDEX tdefeiyong_nn ON tdefeiyong (nn COLLATE NOCASE);
