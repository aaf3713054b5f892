-- Standard concrete and mortar mixes (标准混凝土配合比): the quantities of one m3 made with coarse
-- sand and pebbles. nn 701 to 799 becomes the project mix's number; shuinih is the cement's material
-- code (74 水泥325#, 76 水泥425#); cement and water in t, sand and stone in m3, fly ash and
-- admixture in kg. wcr, the water-cement ratio, is shown only. Mortars carry no stone.
CREATE TABLE bzHNT (
    nn INTEGER,
    name TEXT,
    wcr REAL,
    shuinih INTEGER,
    shuini1 REAL,
    shi1 REAL,
    sha1 REAL,
    water1 REAL,
    fen1 REAL,
    wai1 REAL
);
CREATE INDEX bzHNT_nn ON bzHNT (nn);

-- Sample reference data
INSERT INTO bzHNT VALUES (701, 'C10混凝土 一级配 32.5级水泥', 0.75, 74, 0.237, 0.72, 0.58, 0.170, 0, 0);
INSERT INTO bzHNT VALUES (702, 'C10混凝土 二级配 32.5级水泥', 0.75, 74, 0.208, 0.92, 0.49, 0.150, 0, 0);
INSERT INTO bzHNT VALUES (703, 'C15混凝土 一级配 32.5级水泥', 0.65, 74, 0.273, 0.71, 0.56, 0.170, 0, 0);
INSERT INTO bzHNT VALUES (704, 'C15混凝土 二级配 32.5级水泥', 0.65, 74, 0.242, 0.90, 0.48, 0.150, 0, 0);
INSERT INTO bzHNT VALUES (705, 'C20混凝土 一级配 32.5级水泥', 0.55, 74, 0.321, 0.69, 0.54, 0.170, 0, 0);
INSERT INTO bzHNT VALUES (706, 'C20混凝土 二级配 32.5级水泥', 0.55, 74, 0.289, 0.88, 0.46, 0.150, 0, 0);
INSERT INTO bzHNT VALUES (707, 'C20混凝土 三级配 42.5级水泥', 0.55, 76, 0.218, 1.02, 0.38, 0.125, 0, 0);
INSERT INTO bzHNT VALUES (708, 'C25混凝土 二级配 42.5级水泥', 0.50, 76, 0.310, 0.87, 0.44, 0.150, 0, 0);
INSERT INTO bzHNT VALUES (709, 'C30混凝土 二级配 42.5级水泥', 0.45, 76, 0.353, 0.85, 0.42, 0.150, 0, 0);
INSERT INTO bzHNT VALUES (710, 'C20掺粉煤灰混凝土 二级配 42.5级水泥', 0.55, 76, 0.221, 0.88, 0.46, 0.150, 59, 0);
INSERT INTO bzHNT VALUES (711, 'C25泵送混凝土 二级配 42.5级水泥', 0.50, 76, 0.360, 0.80, 0.52, 0.180, 0, 1.08);
INSERT INTO bzHNT VALUES (712, 'C20水下混凝土 二级配 42.5级水泥', 0.50, 76, 0.380, 0.78, 0.54, 0.190, 0, 0);
INSERT INTO bzHNT VALUES (751, 'M5水泥砂浆 32.5级水泥', NULL, 74, 0.211, 0, 1.13, 0.157, 0, 0);
INSERT INTO bzHNT VALUES (752, 'M7.5水泥砂浆 32.5级水泥', NULL, 74, 0.261, 0, 1.11, 0.157, 0, 0);
INSERT INTO bzHNT VALUES (753, 'M10水泥砂浆 32.5级水泥', NULL, 74, 0.305, 0, 1.10, 0.183, 0, 0);
INSERT INTO bzHNT VALUES (754, 'M15水泥砂浆 42.5级水泥', NULL, 76, 0.352, 0, 1.08, 0.183, 0, 0);

-- Aggregate coefficients: four rows taken by position, one per aggregate choice of the mix window,
-- in this order. a multiplies the cement, b the sand, c the stone and d the water of a standard mix;
-- fly ash and admixture keep their quantities. The first row, the aggregate the standard mixes are
-- made with, changes nothing.
CREATE TABLE "bzhnt-1" (
    name TEXT,
    a REAL,
    b REAL,
    c REAL,
    d REAL
);

-- Sample reference data
INSERT INTO "bzhnt-1" VALUES ('粗砂、卵石', 1.00, 1.00, 1.00, 1.00);
INSERT INTO "bzhnt-1" VALUES ('粗砂、碎石', 1.10, 1.10, 1.06, 1.10);
INSERT INTO "bzhnt-1" VALUES ('中细砂、卵石', 1.07, 0.98, 0.98, 1.07);
INSERT INTO "bzhnt-1" VALUES ('中细砂、碎石', 1.17, 1.06, 1.04, 1.17);
