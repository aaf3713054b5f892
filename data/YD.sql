-- YD.mdb: the budget quota book (预算定额), shared by every project.
PRAGMA user_version = 1;

-- Building quotas (de) and installation quotas (anzh). A quota lists its resources in 26 pairs,
-- n1/m1 … n26/m26: the resource code and its quantity per quota unit; kindt says how many pairs,
-- counted from the first, are in use. A quota number begins with its chapter: one digit for
-- building quotas, two for installation quotas. Quotas are found by number; the indexes are
-- NOCASE like every seek, and SQLite wants index names unique in a file, hence table_field.
CREATE TABLE de (
    number TEXT COLLATE NOCASE,
    title TEXT,
    method TEXT,
    syfw TEXT,
    gznr TEXT,
    tip TEXT,
    unit TEXT,
    unitc REAL,
    kindt INTEGER,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL,
    n1 REAL, m1 REAL,
    n2 REAL, m2 REAL,
    n3 REAL, m3 REAL,
    n4 REAL, m4 REAL,
    n5 REAL, m5 REAL,
    n6 REAL, m6 REAL,
    n7 REAL, m7 REAL,
    n8 REAL, m8 REAL,
    n9 REAL, m9 REAL,
    n10 REAL, m10 REAL,
    n11 REAL, m11 REAL,
    n12 REAL, m12 REAL,
    n13 REAL, m13 REAL,
    n14 REAL, m14 REAL,
    n15 REAL, m15 REAL,
    n16 REAL, m16 REAL,
    n17 REAL, m17 REAL,
    n18 REAL, m18 REAL,
    n19 REAL, m19 REAL,
    n20 REAL, m20 REAL,
    n21 REAL, m21 REAL,
    n22 REAL, m22 REAL,
    n23 REAL, m23 REAL,
    n24 REAL, m24 REAL,
    n25 REAL, m25 REAL,
    n26 REAL, m26 REAL
);
CREATE INDEX de_number ON de (number COLLATE NOCASE);

CREATE TABLE anzh (
    number TEXT COLLATE NOCASE,
    title TEXT,
    syfw TEXT,
    gznr TEXT,
    tip TEXT,
    unit TEXT,
    unitc REAL,
    bj TEXT,
    kindt INTEGER,
    day1 REAL,
    day2 REAL,
    day3 REAL,
    day4 REAL,
    n1 REAL, m1 REAL,
    n2 REAL, m2 REAL,
    n3 REAL, m3 REAL,
    n4 REAL, m4 REAL,
    n5 REAL, m5 REAL,
    n6 REAL, m6 REAL,
    n7 REAL, m7 REAL,
    n8 REAL, m8 REAL,
    n9 REAL, m9 REAL,
    n10 REAL, m10 REAL,
    n11 REAL, m11 REAL,
    n12 REAL, m12 REAL,
    n13 REAL, m13 REAL,
    n14 REAL, m14 REAL,
    n15 REAL, m15 REAL,
    n16 REAL, m16 REAL,
    n17 REAL, m17 REAL,
    n18 REAL, m18 REAL,
    n19 REAL, m19 REAL,
    n20 REAL, m20 REAL,
    n21 REAL, m21 REAL,
    n22 REAL, m22 REAL,
    n23 REAL, m23 REAL,
    n24 REAL, m24 REAL,
    n25 REAL, m25 REAL,
    n26 REAL, m26 REAL
);
CREATE INDEX anzh_number ON anzh (number COLLATE NOCASE);

-- Sample reference data, not the ministry's book
-- Building quotas of the budget book, chapters 1 to 9.
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1)
    VALUES ('10001', '人工挖一般土方 Ⅰ～Ⅱ类土', '人工挖土', '一般土方开挖，挖深1.5m以内', '挖松、就近堆放、修整底边', '', 'm3', 100,
        1, 0, 0, 0, 79.2,
        998, 5);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1)
    VALUES ('10002', '人工挖一般土方 Ⅲ类土', '人工挖土', '一般土方开挖，挖深1.5m以内', '挖松、就近堆放、修整底边', NULL, 'm3', 100,
        1, 0, 0, 0, 135.4,
        998, 5);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4)
    VALUES ('10050', '人工清除表土及草皮', '人工清除', '场地平整前的表土及草皮清除，厚度30cm以内', '清除、集中堆放', ' ', 'm2', 100,
        0, 0, 0, 0, 6);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4)
    VALUES ('10366', '1m3挖掘机挖装土自卸汽车运输 Ⅲ类土 运距1km', '1m3液压挖掘机挖装，8t自卸汽车运输', '露天作业，Ⅲ类土', '挖装、运输、卸除、空回', '运距超过1km时，每增运1km按增运定额增加', 'm3', 100,
        4, 0, 0, 0, 6.8,
        998, 1, 1009, 0.97, 1020, 0.48, 3012, 7.02);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2)
    VALUES ('10470', '74kW推土机推土 推土距离20m Ⅲ类土', '推土机推土', '推土距离20m以内', '推松、运送、卸除、拖平、空回', NULL, 'm3', 100,
        2, 0, 0, 0, 1.5,
        998, 10, 1020, 1.16);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7)
    VALUES ('20001', '一般石方开挖 风钻钻孔 岩石级别Ⅸ～Ⅹ', '风钻钻孔，爆破开挖', '一般石方开挖，底宽大于7m', '钻孔、装药、爆破、翻渣、清面、修整断面', '坡面开挖时人工及机械乘以1.15系数', 'm3', 100,
        7, 2.4, 0, 39.5, 154,
        130, 1.71, 80, 33, 90, 30.6, 91, 92, 999, 18, 6003, 25.03, 9999, 10);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7)
    VALUES ('20002', '一般石方开挖 风钻钻孔 岩石级别Ⅺ～Ⅻ', '风钻钻孔，爆破开挖', '一般石方开挖，底宽大于7m', '钻孔、装药、爆破、翻渣、清面、修整断面', '', 'm3', 100,
        7, 3, 0, 50.7, 197.8,
        130, 2.47, 80, 39.6, 90, 36.7, 91, 110, 999, 18, 6003, 36.38, 9999, 10);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4)
    VALUES ('20461', '石渣运输 1m3挖掘机装8t自卸汽车运输 运距1km', '挖掘机装渣，自卸汽车运输', '露天石渣运输', '挖装、运输、卸除、空回', NULL, 'm3', 100,
        4, 0, 0, 0, 19,
        998, 2, 1009, 1.98, 1020, 0.99, 3012, 11.41);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3)
    VALUES ('30001', '干砌块石 护坡', '人工砌筑', '护坡、护底工程', '选石、修石、砌筑、填缝、找平', '', 'm3', 100,
        3, 6.7, 0, 230.8, 431.5,
        12, 116, 999, 1, 3074, 87.92);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5)
    VALUES ('30002', '浆砌块石 护坡', '人工砌筑，砂浆拌制', '护坡、护底工程', '选石、修石、冲洗、拌浆、砌石、勾缝', '砂浆标号按设计另计', 'm3', 100,
        5, 16.8, 0, 345.8, 475.7,
        12, 108, 251, 35.3, 999, 0.5, 2010, 6.16, 3074, 158.85);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5)
    VALUES ('30020', '浆砌条石 镶面', '人工砌筑，砂浆拌制', '闸墩、翼墙等镶面', '选石、修石、冲洗、拌浆、砌石、勾缝', '条石规格按设计要求', 'm3', 100,
        5, 22.4, 0, 482.9, 612.7,
        18, 86.7, 251, 26, 999, 0.5, 2010, 4.68, 3074, 146.2);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6)
    VALUES ('40001', '坝体 常态混凝土', '混凝土浇筑', '重力坝、拱坝坝体', '冲毛、冲洗、清仓、铺水泥砂浆、平仓浇筑、振捣、养护、工作面运输', '混凝土拌制及运输另计', 'm3', 100,
        6, 9.5, 16, 190.7, 130.5,
        700, 103, 5, 70, 999, 0.5, 2047, 21.15, 2080, 3.36, 9999, 13);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6)
    VALUES ('40070', '墙 混凝土 厚度20cm', '混凝土浇筑', '直墙、挡土墙、胸墙', '冲毛、冲洗、清仓、平仓浇筑、振捣、养护、工作面运输', NULL, 'm3', 100,
        6, 29.4, 49, 584, 399.7,
        700, 103, 5, 150, 999, 2, 2047, 42.8, 2080, 2.55, 9999, 20);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3)
    VALUES ('40135', '混凝土拌制 0.4m3搅拌机', '搅拌机拌制', '搅拌机拌制混凝土', '配料、加水、加外加剂、搅拌、出料、清洗', '', 'm3', 100,
        3, 0, 0, 118.2, 226.6,
        2002, 18.33, 3074, 85.03, 1000, 2);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8)
    VALUES ('40300', '喷混凝土 地面喷护 厚度5cm', '混凝土喷射', '岩石面喷混凝土支护', '清洗岩面、配料、拌和、喷射、处理回弹料、养护', ' ', 'm2', 100,
        8, 5.2, 0, 109.3, 164.7,
        72, 2.64, 10, 3.33, 11, 3.33, 15, 105.6, 5, 5, 999, 5, 2002, 3, 9999, 10);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9, n10, m10)
    VALUES ('50001', '平面模板 标准钢模板', '组合钢模板立模', '直墙、挡土墙、坝体等平面部位', '模板安装、拆除、除灰、刷脱模剂、维修、倒仓', '模板制作已计入定额', 'm2', 100,
        10, 12.6, 0, 329.4, 221.1,
        105, 78, 106, 26, 7, 124, 107, 357, 110, 2, 999, 2, 4010, 14.16, 9001, 2,
        3020, 0.42, 9999, 10);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7)
    VALUES ('50010', '曲面模板 木模板', '木模板立模', '弧形、扭曲面部位', '模板制作、安装、拆除、修理', '', 'm2', 100,
        7, 27, 0, 510.3, 375.7,
        8, 0.83, 9, 1.25, 7, 65, 104, 9.4, 999, 2, 3020, 1.22, 9999, 5);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5)
    VALUES ('60001', '天然砂砾料筛洗', '圆振动筛筛洗', '天然砂砾料的筛分冲洗', '上料、筛分、冲洗、堆存', NULL, 't', 100,
        5, 0, 0, 2.5, 9.1,
        20, 70, 5, 150, 998, 1, 5001, 1.77, 1008, 0.54);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2)
    VALUES ('60010', '砂石料运输 人工装胶轮车 运距50m', '人工装车', '砂石料场内运输', '装、运、卸、空回', '', 'm3', 100,
        2, 0, 0, 0, 190.4,
        998, 1, 3074, 112.6);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8)
    VALUES ('70001', '钻岩石灌浆孔 地质钻机 岩石级别Ⅺ～Ⅻ', '150型地质钻机钻孔', '帷幕灌浆及固结灌浆钻孔', '固定孔位、钻孔、清孔、孔位转移、记录', '孔深超过50m时按孔深系数调整', 'm', 100,
        8, 74.7, 0, 507.3, 751.8,
        132, 4.3, 133, 3, 134, 4.2, 135, 3.9, 5, 600, 999, 13, 6001, 547.08, 9999, 5);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7)
    VALUES ('70010', '基础帷幕灌浆 水泥粉煤灰浆', '自下而上分段灌浆', '坝基帷幕灌浆，透水率10Lu以内', '洗孔、压水试验、制浆、灌浆、封孔、孔位转移', ' ', 'm', 100,
        7, 116.9, 0, 782.9, 1282,
        72, 4.5, 14, 500, 5, 604, 999, 15, 6010, 543.2, 2010, 543.2, 9999, 5);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7)
    VALUES ('70100', '锚杆 风钻钻孔 锚杆长3m 直径25mm', '风钻造孔，砂浆锚杆', '地面及洞内锚杆支护', '钻孔、锚杆制作安装、制浆、注浆', NULL, '根', 100,
        7, 7, 0, 146, 230.2,
        44, 0.41, 130, 2.61, 72, 0.12, 10, 0.15, 999, 4, 6003, 31.52, 9999, 15);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3)
    VALUES ('80001', '绞吸式挖泥船 80m3/h 挖Ⅱ类土 排泥管线长500m', '绞吸式挖泥船挖泥，管道输送', '河道疏浚，挖深6m以内', '固定船位、挖泥、排泥、移船、管线接拆', '排泥管线长度不同时按排距系数调整', 'm3', 10000,
        3, 0, 0, 0, 0,
        7001, 136.77, 7010, 27.35, 9999, 3);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3)
    VALUES ('80002', '绞吸式挖泥船 80m3/h 挖Ⅱ类土 排泥管线长1000m', '绞吸式挖泥船挖泥，管道输送', '河道疏浚，挖深6m以内', '固定船位、挖泥、排泥、移船、管线接拆', '', 'm3', 10000,
        3, 0, 0, 0, 0,
        7001, 162.96, 7010, 32.59, 9999, 3);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3)
    VALUES ('90001', '编织袋土石围堰 填筑', '人工装袋、抛填', '围堰填筑', '装土、封包、抛填、整理', NULL, 'm3', 100,
        3, 0, 0, 56.6, 522.4,
        140, 3300, 13, 118, 999, 2);
INSERT INTO de (number, title, method, syfw, gznr, tip, unit, unitc, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4)
    VALUES ('90005', '热沥青涂刷 伸缩缝', '人工熬制、涂刷', '混凝土伸缩缝及止水部位', '清洗缝面、熬沥青、涂刷', '', 'm2', 100,
        4, 0, 0, 39.6, 39.6,
        160, 1.66, 6, 640, 9, 0.02, 999, 5);

-- Sample reference data, not the ministry's book
-- Installation quotas of the budget book, chapters 01 to 14; bj '%' marks a quota in rate form.
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9, n10, m10, n11, m11, n12, m12, n13, m13, n14, m14, n15, m15, n16, m16,
        n17, m17, n18, m18, n19, m19, n20, m20, n21, m21, n22, m22, n23, m23, n24, m24,
        n25, m25, n26, m26)
    VALUES ('01001', '混流式水轮机 自重10t', '混流式水轮机本体安装', '埋设部件安装、转轮组装、导水机构安装、主轴及水导轴承安装、调整试验', '自重按水轮机本体重量计', '台', 1, NULL,
        26, 194.8, 974.7, 2338.9, 389.5,
        100, 186, 101, 294, 102, 48, 103, 4, 110, 52, 111, 42, 112, 18, 1, 28,
        2, 33, 120, 12, 121, 9, 122, 12, 124, 16, 125, 22, 9, 0.4, 126, 8,
        3, 2210, 990, 10, 4015, 91.2, 9001, 250.8, 9010, 17.1, 9011, 13.3, 9012, 22.8, 9030, 34.2,
        3020, 11.4, 9900, 12);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9, n10, m10, n11, m11, n12, m12, n13, m13, n14, m14, n15, m15, n16, m16,
        n17, m17)
    VALUES ('01006', '轴流式水轮机 自重20t', '轴流转桨式水轮机本体安装', '埋设部件安装、转轮及受油器安装、调整试验', '', '台', 1, NULL,
        17, 330.6, 1654.9, 3971, 662.1,
        100, 310, 101, 450, 110, 86, 111, 70, 112, 30, 1, 45, 2, 52, 120, 20,
        124, 25, 125, 35, 3, 3600, 990, 12, 4015, 133, 9001, 399, 9030, 57, 3020, 17.1,
        9900, 10);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8)
    VALUES ('02001', '调速器 中型', '中型调速器及油压装置配套安装', '基础埋设、本体安装、管路配装、充油、调整试验', NULL, '台', 1, NULL,
        8, 28.5, 144.4, 346.8, 57.9,
        102, 36, 110, 6, 120, 40, 125, 8, 990, 10, 4010, 3.8, 9001, 11.4, 9900, 8);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9, n10, m10, n11, m11, n12, m12, n13, m13, n14, m14, n15, m15)
    VALUES ('03001', '水轮发电机 自重50t', '立式水轮发电机安装', '定子、转子组装及吊装、轴承安装、机组调整、启动试运行', '推力轴承受力调整已计入', '台', 1, NULL,
        15, 486.4, 2432, 5836.8, 972.8,
        100, 420, 101, 610, 103, 12, 110, 95, 111, 60, 112, 25, 123, 40, 124, 30,
        125, 50, 3, 5200, 990, 12, 4015, 218.5, 9001, 437, 9020, 114, 9900, 10);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7)
    VALUES ('03012', '励磁装置', '静止可控硅励磁装置安装', '设备开箱检查、盘柜安装、配线、调整', ' ', '套', 1, NULL,
        7, 11.4, 57, 136.8, 22.8,
        151, 20, 152, 8, 110, 3, 124, 2, 990, 8, 9001, 5.7, 9900, 5);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9, n10, m10, n11, m11)
    VALUES ('04001', '立式轴流泵 自重10t', '大型立式轴流泵安装', '基础埋设、泵体安装、叶片调整、联轴、试运转', NULL, '台', 1, NULL,
        11, 91.2, 456, 1094.4, 182.4,
        100, 95, 101, 160, 110, 30, 111, 24, 112, 10, 120, 15, 125, 15, 990, 10,
        4015, 53.2, 9001, 114, 9900, 8);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9, n10, m10, n11, m11)
    VALUES ('05001', '蝴蝶阀 直径2m', '进水蝴蝶阀安装', '基础埋设、阀体吊装、操作机构安装、调整试验', '', '台', 1, NULL,
        11, 51.3, 256.5, 615.6, 102.6,
        100, 40, 101, 60, 110, 12, 111, 8, 112, 3, 122, 6, 124, 5, 990, 10,
        4015, 22.8, 9001, 34.2, 9900, 8);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8)
    VALUES ('06001', '油压装置', '油压装置安装', '设备清扫检查、安装、管路连接、充油试验', NULL, '台', 1, NULL,
        8, 17.1, 85.5, 205.2, 34.2,
        102, 24, 110, 5, 120, 30, 125, 6, 990, 10, 4010, 3.8, 9001, 9.5, 9900, 8);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7)
    VALUES ('06015', '离心水泵 功率55kW以内', '技术供水离心水泵安装', '基础埋设、泵体及电动机安装、找正、试运转', '', '台', 1, NULL,
        7, 5.7, 28.5, 68.4, 11.4,
        101, 12, 110, 1.5, 121, 2, 125, 1, 990, 10, 9001, 2.85, 9900, 5);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8)
    VALUES ('07001', '高压开关柜', '发电机电压设备安装', '开箱检查、基础安装、本体安装、母线连接、接地、调整', NULL, '台', 1, NULL,
        8, 4.6, 22.8, 54.7, 9.1,
        151, 12, 152, 4, 110, 1.5, 124, 1, 990, 15, 4010, 1.14, 9001, 2.28, 9900, 10);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9)
    VALUES ('08001', '主变压器 110kV 容量31.5MVA', '变电站主变压器安装', '器身检查、附件安装、注油、干燥、试验', '器身干燥按需要另计', '台', 1, NULL,
        9, 60.8, 304, 729.6, 121.6,
        123, 480, 100, 60, 110, 8, 124, 12, 125, 10, 990, 15, 4010, 17.1, 9020, 34.2,
        9900, 10);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4)
    VALUES ('09001', '载波通信设备', '电力载波通信设备安装', '设备安装、配线、调试', '按设备原价的百分率计算', '项', 1, '%',
        0, 9.2, 3.1, 0, 1.5);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2)
    VALUES ('10001', '发电机－变压器组 系统调整', '电气系统调整', '保护装置调试、系统联调、记录', NULL, '系统', 1, NULL,
        2, 45.6, 114, 91.2, 0,
        990, 5, 9900, 20);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9, n10, m10, n11, m11, n12, m12)
    VALUES ('11001', '桥式起重机 双梁 起重量20t', '厂房桥式起重机安装', '轨道安装、桥架组装、小车安装、电气安装、试运转', '轨道安装另计', '台', 1, NULL,
        12, 66.5, 332.5, 798, 133,
        100, 62, 101, 110, 110, 22, 111, 18, 112, 8, 122, 12, 124, 10, 125, 8,
        990, 12, 4010, 20.9, 9001, 45.6, 9900, 8);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9, n10, m10)
    VALUES ('12001', '平板焊接闸门 自重10t以内', '平板闸门安装', '门叶组装、止水装置安装、吊装、调整、试验', NULL, 't', 1, NULL,
        10, 2.5, 12.3, 29.6, 4.9,
        100, 2.5, 101, 4, 110, 4.6, 111, 2.4, 112, 1, 124, 0.5, 990, 10, 4010, 1.71,
        9001, 5.32, 9900, 8);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9, n10, m10, n11, m11)
    VALUES ('13001', '压力钢管制作 直径2m 壁厚16mm', '一般压力钢管制作', '放样、下料、卷板、焊接、探伤、防腐', '钢管材料另计', 't', 1, NULL,
        11, 4.9, 24.7, 59.3, 9.9,
        101, 30, 110, 28, 111, 12, 112, 5, 124, 3.5, 3, 180, 990, 10, 9001, 11.88,
        9010, 1.14, 9030, 1.9, 9900, 8);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4,
        n1, m1, n2, m2, n3, m3, n4, m4, n5, m5, n6, m6, n7, m7, n8, m8,
        n9, m9)
    VALUES ('13010', '压力钢管安装 直径2m 斜管', '压力钢管洞内安装', '运输就位、对圆、焊接、加固、灌浆孔封堵', '', 't', 1, NULL,
        9, 6.5, 32.3, 77.5, 12.9,
        101, 18, 110, 12, 111, 6, 112, 2.5, 124, 1.2, 990, 10, 4010, 2.28, 9001, 10.26,
        9900, 8);
INSERT INTO anzh (number, title, syfw, gznr, tip, unit, unitc, bj, kindt, day1, day2, day3, day4)
    VALUES ('14001', '设备工地运输 运距1km', '设备工地运输', '装车、运输、卸车、堆放', '按设备原价的百分率计算', '项', 1, '%',
        0, 0.9, 0.2, 0, 1.1);
