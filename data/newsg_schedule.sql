-- The construction schedule and the total estimate. year and year1 are what the user enters in
-- 总概算及分年投资; zongyear, zongliuliang and zonggs are what 计算工程总概算 writes. year, year1,
-- zongyear and zongliuliang are fixed rows addressed by their place in stored order: the program
-- never adds or deletes one and never writes their captions. zonggs is emptied and refilled by every
-- complete run; its id keeps the rows in the order they were added.

-- year: the share of each part's cost spent in construction years 1 to 8, in percent; rows 1 to 5
-- are the parts one to five. A new project spends everything in year 1.
CREATE TABLE year (
    name TEXT,
    y1 REAL, y2 REAL, y3 REAL, y4 REAL, y5 REAL, y6 REAL, y7 REAL, y8 REAL
);
INSERT INTO year (name, y1, y2, y3, y4, y5, y6, y7, y8) VALUES
    ('第一部分 建筑工程', 100, 0, 0, 0, 0, 0, 0, 0),
    ('第二部分 机电设备及安装工程', 100, 0, 0, 0, 0, 0, 0, 0),
    ('第三部分 金属结构设备及安装工程', 100, 0, 0, 0, 0, 0, 0, 0),
    ('第四部分 临时工程', 100, 0, 0, 0, 0, 0, 0, 0),
    ('第五部分 独立费用', 100, 0, 0, 0, 0, 0, 0, 0);

-- year1: x1 construction period (years), x2 basic contingency rate (%), x3 price index (% a year),
-- x4 interest rate of the loans (% a year), x5 loan share (%), x6 works advance (% of the works),
-- x7 advance recovery (% of a year's works), x8 material advance (% of the next year's works),
-- x9 main equipment (% of the equipment), x10 delivery period of the main equipment (1 to 4 years).
-- Starting values: a one-year project, with rates in the ranges the compilation rules quote.
CREATE TABLE year1 (
    x1 REAL, x2 REAL, x3 REAL, x4 REAL, x5 REAL, x6 REAL, x7 REAL, x8 REAL, x9 REAL, x10 REAL
);
INSERT INTO year1 (x1, x2, x3, x4, x5, x6, x7, x8, x9, x10) VALUES (1, 10, 0, 6, 70, 10, 20, 20, 70, 2);

-- zongyear: the yearly investment, x1..x8 the years and heji the total (the part amounts
-- themselves).
CREATE TABLE zongyear (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT,
    x1 REAL, x2 REAL, x3 REAL, x4 REAL, x5 REAL, x6 REAL, x7 REAL, x8 REAL,
    heji REAL
);
INSERT INTO zongyear (name) VALUES
    ('一、建筑及临时工程'),
    ('（一）建筑工程'),
    ('（二）临时工程'),
    ('二、安装工程'),
    ('（一）机电设备安装工程'),
    ('（二）金属结构设备安装工程'),
    ('三、设备购置费'),
    ('（一）机电设备'),
    ('（二）金属结构设备'),
    ('四、独立费用'),
    ('一至五部分合计');

-- zongliuliang: the fund flow, what is paid in each construction year.
CREATE TABLE zongliuliang (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT,
    x1 REAL, x2 REAL, x3 REAL, x4 REAL, x5 REAL, x6 REAL, x7 REAL, x8 REAL,
    heji REAL
);
INSERT INTO zongliuliang (name) VALUES
    ('一、建筑工程'),
    ('（一）分年度完成工作量'),
    ('（二）预付款'),
    ('（三）扣回预付款'),
    ('（四）保留金'),
    ('（五）偿还保留金'),
    ('二、安装工程'),
    ('（一）分年度完成工作量'),
    ('（二）预付款'),
    ('（三）扣回预付款'),
    ('（四）保留金'),
    ('（五）偿还保留金'),
    ('三、设备购置费'),
    ('（一）主要设备'),
    ('（二）其他设备'),
    ('四、独立费用'),
    ('五、一至五部分合计'),
    ('六、基本预备费'),
    ('七、静态总投资'),
    ('八、价差预备费'),
    ('九、建设期融资利息'),
    ('十、动态总投资');

-- zonggs: the total estimate table, the part roots and level-1 headings of the five parts followed
-- by the six summary rows. jianan construction and installation, shebei equipment, qita
-- independent costs, heji the line's total.
CREATE TABLE zonggs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bianhao TEXT,
    name TEXT,
    jianan REAL,
    shebei REAL,
    qita REAL,
    heji REAL
);
