-- The five part tables of the estimate, one row per heading or item (建筑工程, 机电设备安装工程,
-- 金属结构设备安装工程, 临时工程, 独立费用). A row whose bianhao is not blank is a heading. The
-- editor and the part-cost numbering read a part table by rising xu, rows of equal xu in stored order,
-- so a row inserted with the number of the row before it stands directly after that row.
-- number and father are the heading codes that only the part-cost calculations write.
-- hao is a unit-price number or a formula beginning "="; gcl the quantity type 1 to 8; fuzhu the
-- note and marker (part 1: the xu of a heading; parts 2 and 3: 设备运杂费; part 4: 生活建筑, 其他临时).
CREATE TABLE jianzhu (
    xu INTEGER,
    bianhao TEXT,
    number TEXT,
    father TEXT,
    name TEXT,
    unit TEXT,
    num REAL,
    unitprice REAL,
    hao TEXT,
    gcl INTEGER,
    fuzhu TEXT
);
CREATE INDEX jianzhu_xu ON jianzhu (xu);

-- unitprice is the equipment price per unit (the freight rate on a 设备运杂费 row); anprice the
-- installation price kept with the row.
CREATE TABLE jidian (
    xu INTEGER,
    bianhao TEXT,
    number TEXT,
    father TEXT,
    name TEXT,
    unit TEXT,
    num REAL,
    unitprice REAL,
    anprice REAL,
    hao TEXT,
    gcl INTEGER,
    fuzhu TEXT
);
CREATE INDEX jidian_xu ON jidian (xu);

CREATE TABLE jinjie (
    xu INTEGER,
    bianhao TEXT,
    number TEXT,
    father TEXT,
    name TEXT,
    unit TEXT,
    num REAL,
    unitprice REAL,
    anprice REAL,
    hao TEXT,
    gcl INTEGER,
    fuzhu TEXT
);
CREATE INDEX jinjie_xu ON jinjie (xu);

CREATE TABLE linshi (
    xu INTEGER,
    bianhao TEXT,
    number TEXT,
    father TEXT,
    name TEXT,
    unit TEXT,
    num REAL,
    unitprice REAL,
    hao TEXT,
    gcl INTEGER,
    fuzhu TEXT
);
CREATE INDEX linshi_xu ON linshi (xu);

-- gongshi is the item's cost formula in the letters A to D.
CREATE TABLE qita (
    xu INTEGER,
    bianhao TEXT,
    number TEXT,
    father TEXT,
    name TEXT,
    unit TEXT,
    gongshi TEXT,
    fuzhu TEXT
);
CREATE INDEX qita_xu ON qita (xu);
