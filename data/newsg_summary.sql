-- The quantity and resource summaries of 计算人工、材料等资源, rebuilt by every run.
-- Part quantity tables (jianzhugcl … linshigcl): the part root (number "1") and the level-1 headings
-- with their quantities by quantity type, gcl1 土方开挖 … gcl8 灌浆工程; zonggcl the project quantity
-- table, the total row 合计 followed by the four parts' rows, read in id order.

CREATE TABLE jianzhugcl (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    gcl1 REAL,
    gcl2 REAL,
    gcl3 REAL,
    gcl4 REAL,
    gcl5 REAL,
    gcl6 REAL,
    gcl7 REAL,
    gcl8 REAL
);

CREATE TABLE jidiangcl (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    gcl1 REAL,
    gcl2 REAL,
    gcl3 REAL,
    gcl4 REAL,
    gcl5 REAL,
    gcl6 REAL,
    gcl7 REAL,
    gcl8 REAL
);

CREATE TABLE jinjiegcl (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    gcl1 REAL,
    gcl2 REAL,
    gcl3 REAL,
    gcl4 REAL,
    gcl5 REAL,
    gcl6 REAL,
    gcl7 REAL,
    gcl8 REAL
);

CREATE TABLE linshigcl (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    gcl1 REAL,
    gcl2 REAL,
    gcl3 REAL,
    gcl4 REAL,
    gcl5 REAL,
    gcl6 REAL,
    gcl7 REAL,
    gcl8 REAL
);

CREATE TABLE zonggcl (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bianhao TEXT,
    name TEXT,
    gcl1 REAL,
    gcl2 REAL,
    gcl3 REAL,
    gcl4 REAL,
    gcl5 REAL,
    gcl6 REAL,
    gcl7 REAL,
    gcl8 REAL
);


-- Per-item resource tables (jianzhucll … linshicll): one row per part-table row, the copied fields
-- and what each item needs by its unit price: labour hours (day, by grade day1 to day4), sand, stone,
-- block stone (m3), gasoline and diesel (kg), electricity (kWh), cement (t), timber (m3), steel (t),
-- explosives (t). A row no pass computes keeps its resources empty.

CREATE TABLE jianzhucll (
    xu INTEGER,
    name TEXT,
    number TEXT,
    father TEXT,
    bianhao TEXT,
    num REAL,
    hao TEXT,
    day REAL,
    sha REAL,
    shi REAL,
    kshi REAL,
    qyou REAL,
    cyou REAL,
    dian REAL,
    shuini REAL,
    mucai REAL,
    gangjin REAL,
    zhayao REAL,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL
);

CREATE TABLE jidiancll (
    xu INTEGER,
    name TEXT,
    number TEXT,
    father TEXT,
    bianhao TEXT,
    num REAL,
    hao TEXT,
    day REAL,
    sha REAL,
    shi REAL,
    kshi REAL,
    qyou REAL,
    cyou REAL,
    dian REAL,
    shuini REAL,
    mucai REAL,
    gangjin REAL,
    zhayao REAL,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL
);

CREATE TABLE jinjiecll (
    xu INTEGER,
    name TEXT,
    number TEXT,
    father TEXT,
    bianhao TEXT,
    num REAL,
    hao TEXT,
    day REAL,
    sha REAL,
    shi REAL,
    kshi REAL,
    qyou REAL,
    cyou REAL,
    dian REAL,
    shuini REAL,
    mucai REAL,
    gangjin REAL,
    zhayao REAL,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL
);

CREATE TABLE linshicll (
    xu INTEGER,
    name TEXT,
    number TEXT,
    father TEXT,
    bianhao TEXT,
    num REAL,
    hao TEXT,
    day REAL,
    sha REAL,
    shi REAL,
    kshi REAL,
    qyou REAL,
    cyou REAL,
    dian REAL,
    shuini REAL,
    mucai REAL,
    gangjin REAL,
    zhayao REAL,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL
);


-- Part resource tables (jianzhucll_1 … linshicll_1): the part root and the level-1 headings with
-- their totals. zongcll: the total row 合计 and the four parts' rows, read in id order; cll1 to cll15
-- are day, sha, shi, kshi, qyou, cyou, dian, shuini, mucai, gangjin, zhayao, day1 to day4.

CREATE TABLE jianzhucll_1 (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    day REAL,
    sha REAL,
    shi REAL,
    kshi REAL,
    qyou REAL,
    cyou REAL,
    dian REAL,
    shuini REAL,
    mucai REAL,
    gangjin REAL,
    zhayao REAL,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL
);

CREATE TABLE jidiancll_1 (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    day REAL,
    sha REAL,
    shi REAL,
    kshi REAL,
    qyou REAL,
    cyou REAL,
    dian REAL,
    shuini REAL,
    mucai REAL,
    gangjin REAL,
    zhayao REAL,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL
);

CREATE TABLE jinjiecll_1 (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    day REAL,
    sha REAL,
    shi REAL,
    kshi REAL,
    qyou REAL,
    cyou REAL,
    dian REAL,
    shuini REAL,
    mucai REAL,
    gangjin REAL,
    zhayao REAL,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL
);

CREATE TABLE linshicll_1 (
    number TEXT,
    bianhao TEXT,
    name TEXT,
    day REAL,
    sha REAL,
    shi REAL,
    kshi REAL,
    qyou REAL,
    cyou REAL,
    dian REAL,
    shuini REAL,
    mucai REAL,
    gangjin REAL,
    zhayao REAL,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL
);

CREATE TABLE zongcll (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT,
    bianhao TEXT,
    name TEXT,
    cll1 REAL,
    cll2 REAL,
    cll3 REAL,
    cll4 REAL,
    cll5 REAL,
    cll6 REAL,
    cll7 REAL,
    cll8 REAL,
    cll9 REAL,
    cll10 REAL,
    cll11 REAL,
    cll12 REAL,
    cll13 REAL,
    cll14 REAL,
    cll15 REAL
);
