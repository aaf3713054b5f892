-- The standard items of the temporary works (bzlinshi) and of the independent costs (bzqita): what
-- 标准项目 copies into the part tables linshi and qita, in table order, with the fields of the same
-- names. A row with a bianhao is a heading. The fuzhu markers 生活建筑 and 其他临时 name the two rows
-- the temporary-works cost works out from its parameters; gongshi is a formula in the letters A
-- (建安量), B (设备费), C (第一至第四部分合计) and D (建设单位人员经常费用).
CREATE TABLE bzlinshi (
    xu INTEGER,
    bianhao TEXT,
    name TEXT,
    unit TEXT,
    num REAL,
    unitprice REAL,
    hao TEXT,
    fuzhu TEXT
);

CREATE TABLE bzqita (
    xu INTEGER,
    bianhao TEXT,
    name TEXT,
    unit TEXT,
    gongshi TEXT,
    fuzhu TEXT
);

-- Sample reference data
INSERT INTO bzlinshi VALUES (1, '一', '导流工程', NULL, NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (2, NULL, '导流明渠', 'm3', NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (3, NULL, '土石围堰', 'm3', NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (4, '二', '施工交通工程', NULL, NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (5, NULL, '公路', 'km', NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (6, NULL, '桥梁', '元', NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (7, '三', '施工场外供电工程', NULL, NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (8, NULL, '10kV供电线路', 'km', NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (9, '四', '施工房屋建筑工程', NULL, NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (10, NULL, '施工仓库', 'm2', NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (11, NULL, '办公、生活及文化福利建筑', 'm2', NULL, NULL, NULL, '生活建筑');
INSERT INTO bzlinshi VALUES (12, '五', '其他施工临时工程', NULL, NULL, NULL, NULL, NULL);
INSERT INTO bzlinshi VALUES (13, NULL, '其他施工临时工程', '元', NULL, NULL, NULL, '其他临时');

INSERT INTO bzqita VALUES (1, '一', '建设管理费', NULL, NULL, NULL);
INSERT INTO bzqita VALUES (2, NULL, '建设单位开办费', '元', '300000', NULL);
INSERT INTO bzqita VALUES (3, NULL, '建设单位人员经常费', '元', 'D', NULL);
INSERT INTO bzqita VALUES (4, NULL, '工程管理经常费', '元', 'A*0.012', NULL);
INSERT INTO bzqita VALUES (5, '二', '工程建设监理费', NULL, NULL, NULL);
INSERT INTO bzqita VALUES (6, NULL, '工程建设监理费', '元', 'A*0.015', NULL);
INSERT INTO bzqita VALUES (7, '三', '生产准备费', NULL, NULL, NULL);
INSERT INTO bzqita VALUES (8, NULL, '生产及管理单位提前进厂费', '元', 'A*0.002', NULL);
INSERT INTO bzqita VALUES (9, NULL, '生产职工培训费', '元', 'A*0.003', NULL);
INSERT INTO bzqita VALUES (10, NULL, '管理用具购置费', '元', 'A*0.0004', NULL);
INSERT INTO bzqita VALUES (11, NULL, '备品备件购置费', '元', 'B*0.004', NULL);
INSERT INTO bzqita VALUES (12, NULL, '工器具及生产家具购置费', '元', 'B*0.001', NULL);
INSERT INTO bzqita VALUES (13, '四', '科研勘测设计费', NULL, NULL, NULL);
INSERT INTO bzqita VALUES (14, NULL, '工程科学研究试验费', '元', 'A*0.005', NULL);
INSERT INTO bzqita VALUES (15, NULL, '工程勘测设计费', '元', 'C*0.03', NULL);
INSERT INTO bzqita VALUES (16, '五', '其他', NULL, NULL, NULL);
INSERT INTO bzqita VALUES (17, NULL, '工程保险费', '元', 'C*0.0045', NULL);
