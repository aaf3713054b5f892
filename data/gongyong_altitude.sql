-- Altitude coefficients of the unit prices: the labour hours (day) and the machine lines (machine) of
-- a unit price are multiplied by the coefficients of the project's altitude band, the band chosen in
-- the fee-rate window (feilu row 1, hb). The band texts are that window's list items, character for
-- character: a band missing here makes every unit price fail.
CREATE TABLE highxs (
    hb TEXT COLLATE NOCASE,
    day REAL,
    machine REAL
);
CREATE INDEX highxs_hb ON highxs (hb);
-- Sample reference data: coefficients as commonly quoted, not checked against the printed book
INSERT INTO highxs (hb, day, machine) VALUES ('2000以下', 1.00, 1.00);
INSERT INTO highxs (hb, day, machine) VALUES ('2000-2500', 1.10, 1.25);
INSERT INTO highxs (hb, day, machine) VALUES ('2500-3000', 1.15, 1.35);
INSERT INTO highxs (hb, day, machine) VALUES ('3000-3500', 1.20, 1.45);
INSERT INTO highxs (hb, day, machine) VALUES ('3500-4000', 1.25, 1.55);
INSERT INTO highxs (hb, day, machine) VALUES ('4000-4500', 1.30, 1.65);
INSERT INTO highxs (hb, day, machine) VALUES ('4500-5000', 1.35, 1.75);
