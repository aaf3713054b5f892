-- The results of the five part costs, replaced by every run of their calculation: the printed
-- table (every heading and item with its amounts; id rises with insertion and readers order by
-- number, then id) and the level-1 table (the part root, number "1", and the level-1 headings;
-- readers order by number). The reports print the printed tables, the total estimate copies the
-- level-1 tables, and the later part costs and the yearly investment read the root rows.

-- Part one, building works.
CREATE TABLE jianzhu1 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT,
    bianhao TEXT,
    name TEXT,
    unit TEXT,
    num REAL,
    danjia REAL,
    heji REAL
);
CREATE TABLE jianzhugrad1 (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    heji REAL
);

-- Part two, M&E equipment and installation: unitprice is the equipment unit price (the rate on a
-- 设备运杂费 row), anprice the installation unit price the calculation found.
CREATE TABLE jidian1 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT,
    bianhao TEXT,
    name TEXT,
    unit TEXT,
    num REAL,
    unitprice REAL,
    anprice REAL,
    shebeiheji REAL,
    anzhuangheji REAL,
    heji REAL
);
CREATE TABLE jidiangrad1 (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    anzhuangheji REAL,
    shebeiheji REAL,
    heji REAL
);

-- Part three, metal-structure equipment and installation, as part two.
CREATE TABLE jinjie1 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT,
    bianhao TEXT,
    name TEXT,
    unit TEXT,
    num REAL,
    unitprice REAL,
    anprice REAL,
    shebeiheji REAL,
    anzhuangheji REAL,
    heji REAL
);
CREATE TABLE jinjiegrad1 (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    anzhuangheji REAL,
    shebeiheji REAL,
    heji REAL
);

-- Part four, temporary works, as part one.
CREATE TABLE linshi1 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT,
    bianhao TEXT,
    name TEXT,
    unit TEXT,
    num REAL,
    danjia REAL,
    heji REAL
);
CREATE TABLE linshigrad1 (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    heji REAL
);

-- Part five, independent costs: gongshi is an item's formula with the letters replaced.
CREATE TABLE qita1 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT,
    bianhao TEXT,
    name TEXT,
    unit TEXT,
    gongshi TEXT,
    heji REAL
);
CREATE TABLE qitagrad1 (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    heji REAL
);
