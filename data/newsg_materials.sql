-- The material list of the project (jcailiao1) and the backup of its inputs across a rebuild
-- (jcailiao2). Both start empty: 统计材料 builds the list from the fixed materials 1 to 15, the
-- cements of the mixes and the materials the unit prices' quotas use.

-- One row a material, in the order the rebuild met them; nobody re-sorts it. The price inputs start
-- at 0, so the material window marks every row still waiting for its 原价. price1 to price4 are
-- written by the 计算材料 command and stay empty until it runs. zxf only travels with the import
-- from another project.
CREATE TABLE jcailiao1 (
    nn INTEGER,
    name TEXT,
    unit TEXT,
    yuanjia REAL DEFAULT 0,
    yju REAL DEFAULT 0,
    yja REAL DEFAULT 0,
    zxf REAL DEFAULT 0,
    cgf REAL DEFAULT 0,
    price1 REAL,
    price2 REAL,
    price3 REAL,
    price4 REAL
);
CREATE INDEX jcailiao1_nn ON jcailiao1 (nn COLLATE NOCASE);

-- The names, units and price inputs of the list as it stood before the last 统计材料 answered Yes;
-- empty after a No. Read only by the rebuild.
CREATE TABLE jcailiao2 (
    NN INTEGER,
    NAME TEXT,
    UNIT TEXT,
    YUANJIA REAL,
    YJU REAL,
    YJA REAL,
    CGF REAL
);
CREATE INDEX jcailiao2_nn ON jcailiao2 (NN COLLATE NOCASE);
