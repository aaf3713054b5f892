-- Labour budget rates and the fee rates of the unit prices: fixed rows that every project starts with.

-- man: one row per worker grade, in grade order (工长, 高级工, 中级工, 初级工); rows are taken by
-- position in stored order and are never added or deleted. s2, s4..s7 and s9..s17 are the wage
-- formulas typed in the labour window ("{1}" = j1 the basic wage, "{2}" = j3 the auxiliary wages,
-- "{3}" = j8 the wage surcharges); 计算人工 writes the substituted texts into the p-fields, the
-- values into the j-fields and the hourly rate into price2. price1 is the forced hourly rate, 0 for
-- none. s1, s3, s8, p1, p3 and p8 are only carried along by the import from another project.
CREATE TABLE man (
    s1 TEXT, s2 TEXT, s3 TEXT, s4 TEXT, s5 TEXT, s6 TEXT, s7 TEXT, s8 TEXT, s9 TEXT, s10 TEXT,
    s11 TEXT, s12 TEXT, s13 TEXT, s14 TEXT, s15 TEXT, s16 TEXT, s17 TEXT,
    p1 TEXT, p2 TEXT, p3 TEXT, p4 TEXT, p5 TEXT, p6 TEXT, p7 TEXT, p8 TEXT, p9 TEXT, p10 TEXT,
    p11 TEXT, p12 TEXT, p13 TEXT, p14 TEXT, p15 TEXT, p16 TEXT, p17 TEXT,
    j1 REAL, j2 REAL, j3 REAL, j4 REAL, j5 REAL, j6 REAL, j7 REAL, j8 REAL, j9 REAL, j10 REAL,
    j11 REAL, j12 REAL, j13 REAL, j14 REAL, j15 REAL, j16 REAL, j17 REAL,
    price1 REAL DEFAULT 0,
    price2 REAL
);
-- Sample reference data: the labour-rate chain of the 2002 compilation rules for hub works in a
-- class-6 wage area (area coefficient 1): monthly base wages 550, 500, 400 and 270; no regional
-- allowance; construction allowance 5.3 a day; night meals (3.5 + 4.5) / 2 × 30 %; surcharges 14, 2,
-- 20, 4, 1.5, 2 and 5 % of basic plus auxiliary wages; 8 hours a day. The junior grade follows the
-- same chain here. The p-fields, j-fields and price2 are what 计算人工 makes of these formulas, so a
-- new project starts with rates that agree with them.
-- 工长
INSERT INTO man (s2, s4, s5, s6, s7, s9, s10, s11, s12, s13, s14, s15, s16, s17, price1,
    p2, p4, p5, p6, p7, p9, p10, p11, p12, p13, p14, p15, p16, p17,
    j1, j2, j3, j4, j5, j6, j7, j8, j9, j10, j11, j12, j13, j14, j15, j16, j17, price2)
VALUES (
    '550*1*12/251*1.068', '0', '5.3*365*0.95/251*1.068', '(3.5+4.5)/2*0.3', '{1}*3*10/251*0.35',
    '({1}+{2})*0.14', '({1}+{2})*0.02', '({1}+{2})*0.2', '({1}+{2})*0.04', '({1}+{2})*0.015',
    '({1}+{2})*0.02', '({1}+{2})*0.05', '{1}+{2}+{3}', '({1}+{2}+{3})/8', 0,
    '550*1*12/251*1.068', '0', '5.3*365*0.95/251*1.068', '(3.5+4.5)/2*0.3', '28.083*3*10/251*0.35',
    '(28.083+10.195)*0.14', '(28.083+10.195)*0.02', '(28.083+10.195)*0.2', '(28.083+10.195)*0.04',
    '(28.083+10.195)*0.015', '(28.083+10.195)*0.02', '(28.083+10.195)*0.05', '28.083+10.195+18.566',
    '(28.083+10.195+18.566)/8',
    28.083, 28.083, 10.195, 0.0, 7.82, 1.2, 1.175, 18.566, 5.359, 0.766, 7.656, 1.531, 0.574, 0.766, 1.914,
    56.844, 7.106, 7.106);
-- 高级工
INSERT INTO man (s2, s4, s5, s6, s7, s9, s10, s11, s12, s13, s14, s15, s16, s17, price1,
    p2, p4, p5, p6, p7, p9, p10, p11, p12, p13, p14, p15, p16, p17,
    j1, j2, j3, j4, j5, j6, j7, j8, j9, j10, j11, j12, j13, j14, j15, j16, j17, price2)
VALUES (
    '500*1*12/251*1.068', '0', '5.3*365*0.95/251*1.068', '(3.5+4.5)/2*0.3', '{1}*3*10/251*0.35',
    '({1}+{2})*0.14', '({1}+{2})*0.02', '({1}+{2})*0.2', '({1}+{2})*0.04', '({1}+{2})*0.015',
    '({1}+{2})*0.02', '({1}+{2})*0.05', '{1}+{2}+{3}', '({1}+{2}+{3})/8', 0,
    '500*1*12/251*1.068', '0', '5.3*365*0.95/251*1.068', '(3.5+4.5)/2*0.3', '25.53*3*10/251*0.35',
    '(25.53+10.088)*0.14', '(25.53+10.088)*0.02', '(25.53+10.088)*0.2', '(25.53+10.088)*0.04',
    '(25.53+10.088)*0.015', '(25.53+10.088)*0.02', '(25.53+10.088)*0.05', '25.53+10.088+17.275',
    '(25.53+10.088+17.275)/8',
    25.53, 25.53, 10.088, 0.0, 7.82, 1.2, 1.068, 17.275, 4.987, 0.712, 7.124, 1.425, 0.534, 0.712, 1.781,
    52.893, 6.612, 6.612);
-- 中级工
INSERT INTO man (s2, s4, s5, s6, s7, s9, s10, s11, s12, s13, s14, s15, s16, s17, price1,
    p2, p4, p5, p6, p7, p9, p10, p11, p12, p13, p14, p15, p16, p17,
    j1, j2, j3, j4, j5, j6, j7, j8, j9, j10, j11, j12, j13, j14, j15, j16, j17, price2)
VALUES (
    '400*1*12/251*1.068', '0', '5.3*365*0.95/251*1.068', '(3.5+4.5)/2*0.3', '{1}*3*10/251*0.35',
    '({1}+{2})*0.14', '({1}+{2})*0.02', '({1}+{2})*0.2', '({1}+{2})*0.04', '({1}+{2})*0.015',
    '({1}+{2})*0.02', '({1}+{2})*0.05', '{1}+{2}+{3}', '({1}+{2}+{3})/8', 0,
    '400*1*12/251*1.068', '0', '5.3*365*0.95/251*1.068', '(3.5+4.5)/2*0.3', '20.424*3*10/251*0.35',
    '(20.424+9.874)*0.14', '(20.424+9.874)*0.02', '(20.424+9.874)*0.2', '(20.424+9.874)*0.04',
    '(20.424+9.874)*0.015', '(20.424+9.874)*0.02', '(20.424+9.874)*0.05', '20.424+9.874+14.695',
    '(20.424+9.874+14.695)/8',
    20.424, 20.424, 9.873999999999999, 0.0, 7.82, 1.2, 0.854, 14.695, 4.242, 0.606, 6.06, 1.212, 0.454,
    0.606, 1.515, 44.993, 5.624, 5.624);
-- 初级工
INSERT INTO man (s2, s4, s5, s6, s7, s9, s10, s11, s12, s13, s14, s15, s16, s17, price1,
    p2, p4, p5, p6, p7, p9, p10, p11, p12, p13, p14, p15, p16, p17,
    j1, j2, j3, j4, j5, j6, j7, j8, j9, j10, j11, j12, j13, j14, j15, j16, j17, price2)
VALUES (
    '270*1*12/251*1.068', '0', '5.3*365*0.95/251*1.068', '(3.5+4.5)/2*0.3', '{1}*3*10/251*0.35',
    '({1}+{2})*0.14', '({1}+{2})*0.02', '({1}+{2})*0.2', '({1}+{2})*0.04', '({1}+{2})*0.015',
    '({1}+{2})*0.02', '({1}+{2})*0.05', '{1}+{2}+{3}', '({1}+{2}+{3})/8', 0,
    '270*1*12/251*1.068', '0', '5.3*365*0.95/251*1.068', '(3.5+4.5)/2*0.3', '13.786*3*10/251*0.35',
    '(13.786+9.597)*0.14', '(13.786+9.597)*0.02', '(13.786+9.597)*0.2', '(13.786+9.597)*0.04',
    '(13.786+9.597)*0.015', '(13.786+9.597)*0.02', '(13.786+9.597)*0.05', '13.786+9.597+11.342',
    '(13.786+9.597+11.342)/8',
    13.786, 13.786, 9.597, 0.0, 7.82, 1.2, 0.577, 11.342, 3.274, 0.468, 4.677, 0.935, 0.351, 0.468, 1.169,
    34.725, 4.341, 4.341);


-- feilu: the fee rates, three rows in id order: 1 综合费率 (altitude band hb of the site, the
-- class-one machine-cost factor n1, other direct costs n2 building and n3 installation, profit n4,
-- tax n5, all in percent but the factors n1 and n6), 2 现场经费 and 3 间接费 (the rate nk in percent
-- of fee category k and its base mk: 1 = labour cost alone). The fee-rate window steps through the
-- rows in stored order and the unit-price calculations read them by id: id is the rowid, so the two
-- orders are one.
CREATE TABLE feilu (
    id INTEGER PRIMARY KEY,
    hb TEXT,
    n1 REAL, n2 REAL, n3 REAL, n4 REAL, n5 REAL, n6 REAL, n7 REAL, n8 REAL, n9 REAL, n10 REAL,
    n11 REAL, n12 REAL, n13 REAL, n14 REAL,
    m1 BOOLEAN, m2 BOOLEAN, m3 BOOLEAN, m4 BOOLEAN, m5 BOOLEAN, m6 BOOLEAN, m7 BOOLEAN, m8 BOOLEAN,
    m9 BOOLEAN, m10 BOOLEAN, m11 BOOLEAN, m12 BOOLEAN, m13 BOOLEAN, m14 BOOLEAN
);
-- Sample reference data: rates of the 2002 compilation rules. Categories 1-6 hub works, 7-13
-- water-diversion works, 14 electromechanical and steel-structure installation (on labour cost).
INSERT INTO feilu (id, hb, n1, n2, n3, n4, n5, n6)
    VALUES (1, '2000以下', 1, 2.5, 3.2, 7, 3.22, 1);
INSERT INTO feilu (id, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, n11, n12, n13, n14,
                   m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14)
    VALUES (2, 9, 2, 6, 8, 7, 7, 4, 6, 6, 7, 7, 5, 5, 45,
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO feilu (id, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, n11, n12, n13, n14,
                   m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14)
    VALUES (3, 9, 6, 6, 5, 7, 7, 4, 6, 6, 4, 7, 5, 5, 50,
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
