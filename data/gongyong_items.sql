-- Standard item names (标准项目名称): what the name drop-downs of the unit-price window and of the
-- part items editor offer, listed in table order. xu is the order number shown as 序号.
CREATE TABLE bzxm (
    xu INTEGER,
    name TEXT,
    unit TEXT
);

-- Sample reference data
INSERT INTO bzxm VALUES (1, '土方开挖', 'm3');
INSERT INTO bzxm VALUES (2, '石方开挖', 'm3');
INSERT INTO bzxm VALUES (3, '土方填筑', 'm3');
INSERT INTO bzxm VALUES (4, '石渣回填', 'm3');
INSERT INTO bzxm VALUES (5, '砂砾石垫层', 'm3');
INSERT INTO bzxm VALUES (6, '干砌块石', 'm3');
INSERT INTO bzxm VALUES (7, '浆砌块石', 'm3');
INSERT INTO bzxm VALUES (8, '混凝土', 'm3');
INSERT INTO bzxm VALUES (9, '钢筋混凝土', 'm3');
INSERT INTO bzxm VALUES (10, '喷混凝土', 'm2');
INSERT INTO bzxm VALUES (11, '模板', 'm2');
INSERT INTO bzxm VALUES (12, '钢筋制作与安装', 't');
INSERT INTO bzxm VALUES (13, '帷幕灌浆', 'm');
INSERT INTO bzxm VALUES (14, '固结灌浆', 'm');
INSERT INTO bzxm VALUES (15, '锚杆', '根');
INSERT INTO bzxm VALUES (16, '河道疏浚', 'm3');
INSERT INTO bzxm VALUES (17, '围堰填筑', 'm3');
INSERT INTO bzxm VALUES (18, '围堰拆除', 'm3');
INSERT INTO bzxm VALUES (19, '水轮机安装', '台');
INSERT INTO bzxm VALUES (20, '发电机安装', '台');
INSERT INTO bzxm VALUES (21, '主变压器安装', '台');
INSERT INTO bzxm VALUES (22, '桥式起重机安装', '台');
INSERT INTO bzxm VALUES (23, '闸门安装', 't');
INSERT INTO bzxm VALUES (24, '启闭机安装', '台');
