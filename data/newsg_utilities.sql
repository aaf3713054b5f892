-- Electricity, compressed air and water: the inputs of the three utility prices and their results.
-- Both tables hold exactly two rows, taken by position in stored order; nothing adds or deletes
-- one. id is the rowid, so that order survives compaction and import.

-- elect: row 1 the grid supply, row 2 the diesel generating sets and the combined price. Every row
-- carries every field; each field is used in one row only. Shares and loss rates are in percent;
-- kind is how many of the machine lines p1/n1 .. p6/n6 (machine code, number of machines) count.
-- 计算材料 writes the formula texts (gongshi1 .. gongshi3) and the prices, unrounded, and copies
-- price3 into material 3. gongshi3 holds both other texts, so it takes the longest.
CREATE TABLE elect (
    id INTEGER PRIMARY KEY,
    blv REAL,
    jbprice REAL,
    lost1 REAL,
    lost2 REAL,
    tanxiao1 REAL,
    gongshi1 TEXT,
    price1 REAL,
    xs2 REAL,
    lost3 REAL,
    lost4 REAL,
    tanxiao2 REAL,
    vol REAL,
    kind INTEGER,
    p1 INTEGER, p2 INTEGER, p3 INTEGER, p4 INTEGER, p5 INTEGER, p6 INTEGER,
    n1 REAL, n2 REAL, n3 REAL, n4 REAL, n5 REAL, n6 REAL,
    gongshi2 TEXT,
    price2 REAL,
    gongshi3 TEXT,
    price3 REAL
);

-- winwater: row 1 compressed air (VOL in m3 per minute) and the three switches of the utility
-- prices (K1 air, K2 water, K3 electricity; a switch that is off leaves material 4, 5 or 3 at the
-- price the material list gives it); row 2 water (VOL in m3 per hour). kind counts the pairs
-- P1/N1 .. P6/N6: machine code and number of machines working together. LOST is in percent.
CREATE TABLE winwater (
    id INTEGER PRIMARY KEY,
    K1 BOOLEAN DEFAULT 0,
    K2 BOOLEAN DEFAULT 0,
    K3 BOOLEAN DEFAULT 0,
    XS2 REAL,
    LOST REAL,
    TANXIAO REAL,
    VOL REAL,
    kind INTEGER,
    P1 INTEGER, P2 INTEGER, P3 INTEGER, P4 INTEGER, P5 INTEGER, P6 INTEGER,
    N1 REAL, N2 REAL, N3 REAL, N4 REAL, N5 REAL, N6 REAL,
    gongshi TEXT,
    price REAL
);

-- Sample reference data: figures in the ranges the 2002 compilation rules quote, not a real site.
-- The grid supplies all the power: basic price 0.55 yuan per kWh, high-voltage line loss 5 %,
-- transformation and distribution loss 6 %, maintenance 0.025 yuan per kWh. The two 200 kW diesel
-- generating sets (output coefficient 0.8, own use 4 %, distribution loss 6 %, maintenance 0.03)
-- stand by with no machine line counted: the sample machine book holds no generating set.
INSERT INTO elect (id, blv, jbprice, lost1, lost2, tanxiao1, kind)
    VALUES (1, 100, 0.55, 5, 6, 0.025, 0);
INSERT INTO elect (id, blv, xs2, lost3, lost4, tanxiao2, vol, kind)
    VALUES (2, 0, 0.8, 4, 6, 0.03, 400, 0);

-- Sample reference data: compressed air from three mobile 9 m3/min compressors (machine 9030 of
-- the sample machine book), 27 m3/min in all, energy utilisation 0.75, supply loss 10 %,
-- maintenance 0.003 yuan per m3; its switch and the electricity switch are on. Water: pumps of
-- 200 m3/h in all, utilisation 0.8, supply loss 8 %, maintenance 0.03 yuan per m3; the sample
-- machine book holds no water pump, so no pair is counted and the water switch is off.
INSERT INTO winwater (id, K1, K2, K3, XS2, LOST, TANXIAO, VOL, kind, P1, N1)
    VALUES (1, 1, 0, 1, 0.75, 10, 0.003, 27, 1, 9030, 3);
INSERT INTO winwater (id, K1, K2, K3, XS2, LOST, TANXIAO, VOL, kind)
    VALUES (2, 0, 0, 0, 0.8, 8, 0.03, 200, 0);
