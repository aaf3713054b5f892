-- The parameters of the temporary works (part 4) and of the owner's staff regular cost (part 5):
-- one row each, which every project starts with. Both are taken by their first row in stored order;
-- the program never adds or deletes one.

-- linshixs: lsxstrue is the kind of project, 1 for hub and large water-diversion works (the living
-- buildings follow I = A×U×P/(N×L)×K1×K2×K3), 0 for river regulation (they are lsxshdxs percent of
-- the construction-and-installation amount of parts one to four). U building area per person (m2),
-- P cost per m2 (元/m2), N construction period (years), L labour productivity (元 per person-year),
-- K1 peak-staff, K2 outdoor-works and K3 cost-index coefficients (K3 by construction period: up to
-- 2 years 0.25, 2-3 0.40, 3-5 0.55, 5-8 0.70, 8-11 0.80). lsxsqtxs: the other temporary works in
-- percent of parts one to four without them, in both kinds of project.
CREATE TABLE linshixs (
    lsxstrue BOOLEAN,
    lsxsu REAL,
    lsxsp REAL,
    lsxsn REAL,
    lsxsl REAL,
    lsxsk1 REAL,
    lsxsk2 REAL,
    lsxsk3 REAL,
    lsxshdxs REAL,
    lsxsqtxs REAL
);
-- Sample reference data: figures in the ranges the 2002 compilation rules quote, not a real site.
-- A hub project of four years: 12 m2 a person at 800 元/m2, 100000 元 a person-year, K1 1.1,
-- K2 1.1, K3 0.55; river works 1.5 %; other temporary works 3 %.
INSERT INTO linshixs (lsxstrue, lsxsu, lsxsp, lsxsn, lsxsl, lsxsk1, lsxsk2, lsxsk3, lsxshdxs, lsxsqtxs)
    VALUES (1, 12, 800, 4, 100000, 1.1, 1.1, 0.55, 1.5, 3);

-- jingchangfeiyong: the owner's staff regular cost. s2..s19 are the formulas typed in the
-- parameter dialog: s2, s3 basic wage (工人, 干部); s5..s8 auxiliary wages (地区, 施工, 夜餐 and
-- 节日加班津贴); s10..s17 wage surcharges (职工福利基金, 工会经费, 养老, 医疗 and 工伤保险费,
-- 职工失业保险基金, 住房公积金, 职工教育经费); s18 劳动保护费; s19 其他费用. "{1}" is j1 the basic
-- wage, "{2}" j4 the auxiliary wages, "{3}" j9 the wage surcharges, "{4}" j18 the labour protection.
-- 计算独立费用 writes the substituted texts into the p-fields, the values into the j-fields (j1, j4,
-- j9 the group totals) and the total into price2, which its formulas use as D.
CREATE TABLE jingchangfeiyong (
    s2 TEXT, s3 TEXT, s5 TEXT, s6 TEXT, s7 TEXT, s8 TEXT, s10 TEXT, s11 TEXT, s12 TEXT, s13 TEXT,
    s14 TEXT, s15 TEXT, s16 TEXT, s17 TEXT, s18 TEXT, s19 TEXT,
    p2 TEXT, p3 TEXT, p5 TEXT, p6 TEXT, p7 TEXT, p8 TEXT, p10 TEXT, p11 TEXT, p12 TEXT, p13 TEXT,
    p14 TEXT, p15 TEXT, p16 TEXT, p17 TEXT, p18 TEXT, p19 TEXT,
    j1 REAL, j2 REAL, j3 REAL, j4 REAL, j5 REAL, j6 REAL, j7 REAL, j8 REAL, j9 REAL, j10 REAL,
    j11 REAL, j12 REAL, j13 REAL, j14 REAL, j15 REAL, j16 REAL, j17 REAL, j18 REAL, j19 REAL,
    price2 REAL
);
-- Sample reference data: a yearly indicator on the chain of the labour rates, not a real owner.
-- Monthly base wages 550 (工人) and 650 (干部); no regional allowance; construction allowance 5.3 a
-- day; night meals (3.5 + 4.5) / 2 × 30 % on 251 working days; holiday overtime 3 × 10 days at
-- 35 %; surcharges 14, 2, 20, 4, 1.5, 2, 5 and 1.5 % of basic plus auxiliary wages; labour
-- protection 12 % of the basic wage; other costs 10 % of the four groups. The p-fields, j-fields
-- and price2 are what the calculation makes of these formulas, so a new project starts with a
-- total that agrees with them.
INSERT INTO jingchangfeiyong (s2, s3, s5, s6, s7, s8, s10, s11, s12, s13, s14, s15, s16, s17, s18, s19,
    p2, p3, p5, p6, p7, p8, p10, p11, p12, p13, p14, p15, p16, p17, p18, p19,
    j1, j2, j3, j4, j5, j6, j7, j8, j9, j10, j11, j12, j13, j14, j15, j16, j17, j18, j19, price2)
VALUES (
    '550*12', '650*12', '0', '5.3*365*0.9', '(3.5+4.5)/2*0.3*251', '{1}*3*10/251*0.35',
    '({1}+{2})*0.14', '({1}+{2})*0.02', '({1}+{2})*0.2', '({1}+{2})*0.04', '({1}+{2})*0.015',
    '({1}+{2})*0.02', '({1}+{2})*0.05', '({1}+{2})*0.015', '{1}*0.12', '({1}+{2}+{3}+{4})*0.1',
    '550*12', '650*12', '0', '5.3*365*0.9', '(3.5+4.5)/2*0.3*251', '14400*3*10/251*0.35',
    '(14400+2644.64)*0.14', '(14400+2644.64)*0.02', '(14400+2644.64)*0.2', '(14400+2644.64)*0.04',
    '(14400+2644.64)*0.015', '(14400+2644.64)*0.02', '(14400+2644.64)*0.05', '(14400+2644.64)*0.015',
    '14400*0.12', '(14400+2644.64+8522.32+1728)*0.1',
    14400, 6600, 7800, 2644.64, 0, 1741.05, 301.2, 602.39, 8522.32, 2386.25, 340.89, 3408.93, 681.79,
    255.67, 340.89, 852.23, 255.67, 1728, 2729.5, 30024.46);
