-- newsg.mdb: the template project. A new project is a byte copy of this file.
-- Tables, their fixed rows and initial values are added here as the program grows.
PRAGMA user_version = 1;

-- Estimate options. The rows have no key: a row's meaning is its position in stored order, so the
-- rows are inserted in this order and the program never adds, deletes or reorders them.
--   1      y1: money unit of the estimate tables, "元" or "万元"
--   2      y1: decimals of their amounts, "0 位" … "4 位" (the first character counts)
--   3-14   x1: steps of the total calculation, 1 to run, 0 to skip, in the order of the 计算 menu
--   15-17  x1: base prices of sand, stone and block stone, yuan per m3; the unit-price calculations
--              price these materials at no more than this and carry the excess as 材差
--   18     spare, read by nobody
CREATE TABLE xuanxiang (
    x1 REAL,
    y1 TEXT
);
INSERT INTO xuanxiang (x1, y1) VALUES (0, '元');
INSERT INTO xuanxiang (x1, y1) VALUES (0, '2 位');
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算人工单价
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算材料价格
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算混凝土价格
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算建筑单价
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算安装单价
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算建筑工程费用
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算机电安装工程费用
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算金属结构安装工程费用
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算临时工程费用
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算独立费用
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算总概算
INSERT INTO xuanxiang (x1, y1) VALUES (1, NULL);  -- 计算资源
INSERT INTO xuanxiang (x1, y1) VALUES (70, NULL);  -- 砂子
INSERT INTO xuanxiang (x1, y1) VALUES (70, NULL);  -- 石子、碎石、砾石
INSERT INTO xuanxiang (x1, y1) VALUES (70, NULL);  -- 块石、料石
INSERT INTO xuanxiang (x1, y1) VALUES (0, NULL);

-- Project properties: one row, the one every reader takes. jieduan is the design stage that the
-- estimate tables put into their titles (估算, 概算, 预算, 标底 or 报价); date is yyyy-MM-dd text.
CREATE TABLE shuxing (
    name TEXT,
    date DATE,
    caption TEXT,
    jieduan TEXT,
    shuoming TEXT,
    biaozhun TEXT
);
INSERT INTO shuxing (name, date, caption, jieduan, shuoming, biaozhun)
    VALUES (NULL, NULL, NULL, '概算', NULL, NULL);

-- Supplementary quotas of the project: bujde (building, 30 resource pairs) and buade (installation,
-- 31 pairs), laid out like the books' de and anzh without their texts. number is no unique key:
-- navigator 2's store and the import can add a second row with a number already there. Numbers
-- that a user fills in start at 0 (a unit coefficient at 1), so a row added empty by the editors
-- shows values that pass their number checks. others (bujde) and weight, kinds, kindm, fullm
-- (buade) are only carried along by the import from another project.
CREATE TABLE bujde (
    number TEXT COLLATE NOCASE,
    method TEXT,
    unit TEXT,
    unitc REAL DEFAULT 1,
    day1 REAL DEFAULT 0,
    day2 REAL DEFAULT 0,
    day3 REAL DEFAULT 0,
    day4 REAL DEFAULT 0,
    kindt INTEGER DEFAULT 0,
    n1 REAL DEFAULT 0, m1 REAL DEFAULT 0,
    n2 REAL DEFAULT 0, m2 REAL DEFAULT 0,
    n3 REAL DEFAULT 0, m3 REAL DEFAULT 0,
    n4 REAL DEFAULT 0, m4 REAL DEFAULT 0,
    n5 REAL DEFAULT 0, m5 REAL DEFAULT 0,
    n6 REAL DEFAULT 0, m6 REAL DEFAULT 0,
    n7 REAL DEFAULT 0, m7 REAL DEFAULT 0,
    n8 REAL DEFAULT 0, m8 REAL DEFAULT 0,
    n9 REAL DEFAULT 0, m9 REAL DEFAULT 0,
    n10 REAL DEFAULT 0, m10 REAL DEFAULT 0,
    n11 REAL DEFAULT 0, m11 REAL DEFAULT 0,
    n12 REAL DEFAULT 0, m12 REAL DEFAULT 0,
    n13 REAL DEFAULT 0, m13 REAL DEFAULT 0,
    n14 REAL DEFAULT 0, m14 REAL DEFAULT 0,
    n15 REAL DEFAULT 0, m15 REAL DEFAULT 0,
    n16 REAL DEFAULT 0, m16 REAL DEFAULT 0,
    n17 REAL DEFAULT 0, m17 REAL DEFAULT 0,
    n18 REAL DEFAULT 0, m18 REAL DEFAULT 0,
    n19 REAL DEFAULT 0, m19 REAL DEFAULT 0,
    n20 REAL DEFAULT 0, m20 REAL DEFAULT 0,
    n21 REAL DEFAULT 0, m21 REAL DEFAULT 0,
    n22 REAL DEFAULT 0, m22 REAL DEFAULT 0,
    n23 REAL DEFAULT 0, m23 REAL DEFAULT 0,
    n24 REAL DEFAULT 0, m24 REAL DEFAULT 0,
    n25 REAL DEFAULT 0, m25 REAL DEFAULT 0,
    n26 REAL DEFAULT 0, m26 REAL DEFAULT 0,
    n27 REAL DEFAULT 0, m27 REAL DEFAULT 0,
    n28 REAL DEFAULT 0, m28 REAL DEFAULT 0,
    n29 REAL DEFAULT 0, m29 REAL DEFAULT 0,
    n30 REAL DEFAULT 0, m30 REAL DEFAULT 0,
    others TEXT
);
CREATE INDEX bujde_number ON bujde (number COLLATE NOCASE);
CREATE TABLE buade (
    number TEXT COLLATE NOCASE,
    type TEXT,
    unit TEXT,
    unitc REAL DEFAULT 1,
    bj TEXT,
    day1 REAL DEFAULT 0,
    day2 REAL DEFAULT 0,
    day3 REAL DEFAULT 0,
    day4 REAL DEFAULT 0,
    kindt INTEGER DEFAULT 0,
    n1 REAL DEFAULT 0, m1 REAL DEFAULT 0,
    n2 REAL DEFAULT 0, m2 REAL DEFAULT 0,
    n3 REAL DEFAULT 0, m3 REAL DEFAULT 0,
    n4 REAL DEFAULT 0, m4 REAL DEFAULT 0,
    n5 REAL DEFAULT 0, m5 REAL DEFAULT 0,
    n6 REAL DEFAULT 0, m6 REAL DEFAULT 0,
    n7 REAL DEFAULT 0, m7 REAL DEFAULT 0,
    n8 REAL DEFAULT 0, m8 REAL DEFAULT 0,
    n9 REAL DEFAULT 0, m9 REAL DEFAULT 0,
    n10 REAL DEFAULT 0, m10 REAL DEFAULT 0,
    n11 REAL DEFAULT 0, m11 REAL DEFAULT 0,
    n12 REAL DEFAULT 0, m12 REAL DEFAULT 0,
    n13 REAL DEFAULT 0, m13 REAL DEFAULT 0,
    n14 REAL DEFAULT 0, m14 REAL DEFAULT 0,
    n15 REAL DEFAULT 0, m15 REAL DEFAULT 0,
    n16 REAL DEFAULT 0, m16 REAL DEFAULT 0,
    n17 REAL DEFAULT 0, m17 REAL DEFAULT 0,
    n18 REAL DEFAULT 0, m18 REAL DEFAULT 0,
    n19 REAL DEFAULT 0, m19 REAL DEFAULT 0,
    n20 REAL DEFAULT 0, m20 REAL DEFAULT 0,
    n21 REAL DEFAULT 0, m21 REAL DEFAULT 0,
    n22 REAL DEFAULT 0, m22 REAL DEFAULT 0,
    n23 REAL DEFAULT 0, m23 REAL DEFAULT 0,
    n24 REAL DEFAULT 0, m24 REAL DEFAULT 0,
    n25 REAL DEFAULT 0, m25 REAL DEFAULT 0,
    n26 REAL DEFAULT 0, m26 REAL DEFAULT 0,
    n27 REAL DEFAULT 0, m27 REAL DEFAULT 0,
    n28 REAL DEFAULT 0, m28 REAL DEFAULT 0,
    n29 REAL DEFAULT 0, m29 REAL DEFAULT 0,
    n30 REAL DEFAULT 0, m30 REAL DEFAULT 0,
    n31 REAL DEFAULT 0, m31 REAL DEFAULT 0,
    weight REAL,
    kinds INTEGER,
    kindm INTEGER,
    fullm REAL
);
CREATE INDEX buade_number ON buade (number COLLATE NOCASE);

-- Supplementary machines (cost per machine-hour, 台时) and machine groups (per group-hour, 组时),
-- found by code nn before the shared tde. The entered figures start at 0; rengong, dongli, price
-- and the groups' cost sums are written by the machine-cost calculation and start empty.
CREATE TABLE bujjixie (
    nn REAL,
    name TEXT,
    unit TEXT,
    zhejiu REAL DEFAULT 0,
    xiuli REAL DEFAULT 0,
    anchai REAL DEFAULT 0,
    day1 REAL DEFAULT 0,
    m1 REAL DEFAULT 0,
    m2 REAL DEFAULT 0,
    m3 REAL DEFAULT 0,
    m4 REAL DEFAULT 0,
    m5 REAL DEFAULT 0,
    m6 REAL DEFAULT 0,
    qita REAL DEFAULT 0,
    rengong REAL,
    dongli REAL,
    price REAL
);
CREATE INDEX bujjixie_nn ON bujjixie (nn COLLATE NOCASE);
CREATE TABLE bujjixiezushi (
    nn REAL,
    name TEXT,
    unit TEXT,
    kindt INTEGER DEFAULT 0,
    n1 REAL DEFAULT 0, m1 REAL DEFAULT 0,
    n2 REAL DEFAULT 0, m2 REAL DEFAULT 0,
    n3 REAL DEFAULT 0, m3 REAL DEFAULT 0,
    n4 REAL DEFAULT 0, m4 REAL DEFAULT 0,
    n5 REAL DEFAULT 0, m5 REAL DEFAULT 0,
    n6 REAL DEFAULT 0, m6 REAL DEFAULT 0,
    zhejiu REAL,
    xiuli REAL,
    anchai REAL,
    rengong REAL,
    dongli REAL,
    qita REAL,
    pricefeiyong1 REAL,
    pricefeiyong2 REAL,
    pricefeiyong3 REAL,
    price REAL
);
CREATE INDEX bujjixiezushi_nn ON bujjixiezushi (nn COLLATE NOCASE);

-- The quota view: one quota at a time, written by the quota view fill and edited in navigator 2.
-- Header rows have nn 0 (also when nn is not written) and come first in id order; the store takes
-- the header values by that order, so both the default and the counter are part of the layout.
CREATE TABLE viewde (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nn REAL DEFAULT 0,
    name TEXT,
    unit TEXT,
    num TEXT
);
