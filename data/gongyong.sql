-- gongyong.mdb: common reference data (material catalogue, machine-hour quotas, standard items,
-- standard mixes, heading labels, altitude coefficients), shared by every project.
PRAGMA user_version = 1;

-- The material catalogue: codes below 1000. Codes 1 to 6 are the fuel and power that the machine
-- tables count in m1..m6; 700 and 251 stand for a quota's concrete and mortar; 990, 998 and 999 are
-- percentage items, listed so that the quota views can name them.
CREATE TABLE matname (
    nn REAL,
    name TEXT,
    unit TEXT
);
CREATE INDEX matname_nn ON matname (nn COLLATE NOCASE);
-- Sample reference data, not the ministry's book
INSERT INTO matname (nn, name, unit) VALUES (1, '汽油', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (2, '柴油', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (3, '电', 'kWh');
INSERT INTO matname (nn, name, unit) VALUES (4, '风', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (5, '水', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (6, '煤', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (7, '铁件', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (8, '原木', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (9, '锯材', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (10, '砂子', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (11, '石子', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (12, '块石', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (13, '黏土', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (14, '粉煤灰', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (15, '外加剂', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (16, '卵石', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (18, '条石', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (20, '砂砾料', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (44, '钢筋', 't');
INSERT INTO matname (nn, name, unit) VALUES (72, '水泥', 't');
INSERT INTO matname (nn, name, unit) VALUES (74, '水泥325#', 't');
INSERT INTO matname (nn, name, unit) VALUES (76, '水泥425#', 't');
INSERT INTO matname (nn, name, unit) VALUES (78, '水泥525#', 't');
INSERT INTO matname (nn, name, unit) VALUES (80, '炸药', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (90, '雷管', '个');
INSERT INTO matname (nn, name, unit) VALUES (91, '导电线', 'm');
INSERT INTO matname (nn, name, unit) VALUES (100, '钢板', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (101, '型钢', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (102, '钢管', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (103, '铜材', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (104, '镀锌铁丝', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (105, '组合钢模板', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (106, '卡扣件', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (107, '预埋铁件', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (110, '电焊条', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (111, '氧气', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (112, '乙炔气', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (120, '透平油', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (121, '机油', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (122, '黄油', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (123, '绝缘油', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (124, '油漆', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (125, '棉纱头', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (126, '橡胶板', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (130, '合金钻头', '个');
INSERT INTO matname (nn, name, unit) VALUES (132, '金刚石钻头', '个');
INSERT INTO matname (nn, name, unit) VALUES (133, '扩孔器', '个');
INSERT INTO matname (nn, name, unit) VALUES (134, '岩芯管', 'm');
INSERT INTO matname (nn, name, unit) VALUES (135, '钻杆', 'm');
INSERT INTO matname (nn, name, unit) VALUES (140, '编织袋', '个');
INSERT INTO matname (nn, name, unit) VALUES (151, '镀锌扁钢', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (152, '螺栓', 'kg');
INSERT INTO matname (nn, name, unit) VALUES (160, '沥青', 't');
INSERT INTO matname (nn, name, unit) VALUES (251, '砂浆', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (700, '混凝土', 'm3');
INSERT INTO matname (nn, name, unit) VALUES (990, '材料费', '占人工费%');
INSERT INTO matname (nn, name, unit) VALUES (998, '零星材料费', '%');
INSERT INTO matname (nn, name, unit) VALUES (999, '其他材料费', '%');

-- The machine-hour quotas: codes above 1000 by family (1001… earth-moving, 2001… concrete, 3001…
-- transport, 4001… lifting, 5001… aggregate, 6001… drilling and grouting, 7001… dredging, 9001…
-- workshop), costs in yuan and consumptions per machine-hour. Unused consumptions are 0, not empty:
-- the fuel and labour passes add them without a guard. The percentage item 9999 is listed, with
-- no costs, so that the quota views can name it; 9900 is not: the installation resource passes
-- look it up among the machines, where it must find nothing.
CREATE TABLE tde (
    nn REAL,
    name TEXT,
    unit TEXT,
    zhejiu REAL,
    xiuli REAL,
    anchai REAL,
    day1 REAL,
    m1 REAL,
    m2 REAL,
    m3 REAL,
    m4 REAL,
    m5 REAL,
    m6 REAL,
    qita REAL
);
CREATE INDEX tde_nn ON tde (nn COLLATE NOCASE);
-- Sample reference data, not the ministry's book
-- The three hydraulic excavators carry published figures (水利工程施工机械台时费定额): depreciation,
-- repair, installation and removal, operator hours and diesel per machine-hour; the other
-- machines' figures belong to this sample only.
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1008, '单斗挖掘机 液压 0.6m3', '台时', 32.74, 20.21, 1.6, 2.7, 0, 9.5, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1009, '单斗挖掘机 液压 1.0m3', '台时', 35.63, 25.46, 2.18, 2.7, 0, 14.9, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1010, '单斗挖掘机 液压 1.6m3', '台时', 52.37, 32.99, 2.57, 2.7, 0, 18.6, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1001, '单斗挖掘机 油动 0.5m3', '台时', 13.86, 12.95, 1.08, 2.7, 0, 7.2, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1002, '单斗挖掘机 油动 1.0m3', '台时', 28.77, 22.34, 1.95, 2.7, 0, 12.6, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1020, '推土机 74kW', '台时', 19, 22.81, 0.86, 2.4, 0, 10.6, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1030, '拖拉机 履带式 74kW', '台时', 9.65, 11.38, 0.54, 2.4, 0, 9.9, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1040, '蛙式打夯机 2.8kW', '台时', 0.17, 1.01, 0, 2, 0, 0, 2.5, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1045, '振动碾 凸块 13.5t', '台时', 43.75, 21.9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (1050, '刨毛机', '台时', 8.36, 10.87, 0.43, 2.4, 0, 7.4, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (2002, '混凝土搅拌机 强制式 0.4m3', '台时', 3.29, 5.34, 1.07, 1.3, 0, 0, 8.6, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (2010, '灰浆搅拌机', '台时', 0.83, 2.28, 0.2, 1.3, 0, 0, 5, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (2047, '振动器 插入式 1.1kW', '台时', 0.32, 1.22, 0, 0, 0, 0, 0.8, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (2080, '风(砂)水枪 6m3/min', '台时', 0.24, 0.42, 0, 0, 0, 0, 0, 202.5, 4.1, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (3012, '自卸汽车 8t', '台时', 22.59, 13.55, 0, 1.3, 0, 10.2, 0, 0, 0, 0, 2.5);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (3020, '载重汽车 5t', '台时', 7.77, 10.86, 0, 1.3, 7.2, 0, 0, 0, 0, 0, 1.8);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (3074, '胶轮车', '台时', 0.9, 0.24, 0, 0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (4010, '汽车起重机 8t', '台时', 19.71, 14.02, 0, 2.7, 0, 8.6, 0, 0, 0, 0, 2);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (4015, '桥式起重机 双梁 20t', '台时', 13.76, 3.6, 1.03, 2, 0, 0, 9.4, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (5001, '圆振动筛 1500×3600', '台时', 6.33, 7.74, 1.51, 0, 0, 0, 12, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (6001, '地质钻机 150型', '台时', 1.61, 3.86, 0.82, 1.3, 0, 0, 9, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (6003, '风钻 手持式', '台时', 0.54, 1.89, 0, 0, 0, 0, 0, 180, 0.3, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (6010, '灌浆泵 中低压 泥浆', '台时', 2.28, 6.7, 0.48, 1.3, 0, 0, 12.8, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (7001, '绞吸式挖泥船 80m3/h', '艘时', 154.58, 143.03, 0, 9.8, 0, 47.1, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (7010, '拖轮 88kW', '艘时', 14.3, 11.4, 0, 4.4, 0, 11.9, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (9001, '电焊机 交流25kVA', '台时', 0.33, 0.3, 0.09, 0, 0, 0, 14.5, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (9010, '车床 φ400～600', '台时', 3.35, 1.77, 0.37, 1.3, 0, 0, 8, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (9011, '牛头刨床 B665', '台时', 1.27, 1.23, 0.2, 1.3, 0, 0, 2.4, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (9012, '摇臂钻床 φ50', '台时', 2.45, 1.57, 0.29, 1.3, 0, 0, 3.2, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (9020, '压力滤油机 150型', '台时', 0.54, 0.91, 0.1, 1.3, 0, 0, 5.1, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (9030, '空气压缩机 9m3/min 移动式', '台时', 3.28, 4.84, 0.96, 1.3, 0, 12.1, 0, 0, 0, 0, 0);
INSERT INTO tde (nn, name, unit, zhejiu, xiuli, anchai, day1, m1, m2, m3, m4, m5, m6, qita)
    VALUES (9999, '其他机械使用费', '%', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
