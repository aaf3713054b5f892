-- The unit-price results: one result row (jdanjia1, adanjia1) and one analysis row (jdanjia2,
-- adanjia2) per calculated unit price, written together, and the scratch tables the calculations
-- merge their resource lines in. Amounts are per quota unit; the amounts the calculations keep in
-- single precision are stored as that value widened; rates are fractions (5 % is 0.05).

-- Building unit prices. dinge lists the used quota lines as [reference]×coefficient joined by "+";
-- unit is the unit count of the first used quota (price2 = price1 / unit) and unitc its text with
-- the unit, as 100m3; price2 is stored rounded to three decimals.
CREATE TABLE jdanjia1 (
    nn INTEGER,
    name TEXT,
    feiluqtzjf REAL, feiluxcjf REAL, feilujjf REAL, feilujhlr REAL, feilusj REAL,
    dinge TEXT,
    unit REAL,
    unitc TEXT,
    method TEXT,
    pricerengong REAL, pricecailiao REAL, pricejixie REAL, pricezhijie REAL, priceqitazhijie REAL,
    pricexianchang REAL, pricezhijiegongcheng REAL, pricejianjie REAL, pricejihualirun REAL,
    priceshuijin REAL, priceshashijiacha REAL,
    price1 REAL,
    price2 REAL,
    jsxc REAL,
    jsjj REAL
);
CREATE INDEX jdanjia1_nn ON jdanjia1 (nn COLLATE NOCASE);

-- The analysis row: labour hours and amounts of the four grades, then the merged resource lines,
-- materials in slots 1 to kindm and machines in kindm + 1 to kindt. Five quota lines of at most 30
-- resource pairs each merge into at most 150 lines, so every unit price fits. Slots above kindt
-- keep what an earlier calculation left there; readers take slots 1 to kindt only.
CREATE TABLE jdanjia2 (
    nn INTEGER,
    kindt INTEGER, kindm INTEGER, kindc INTEGER,
    rgdj REAL,
    day1 REAL, day2 REAL, day3 REAL, day4 REAL,
    pay1 REAL, pay2 REAL, pay3 REAL, pay4 REAL,
    n1 INTEGER, nm1 TEXT, nj1 REAL, m1 REAL, p1 REAL, n2 INTEGER, nm2 TEXT, nj2 REAL, m2 REAL, p2 REAL,
    n3 INTEGER, nm3 TEXT, nj3 REAL, m3 REAL, p3 REAL, n4 INTEGER, nm4 TEXT, nj4 REAL, m4 REAL, p4 REAL,
    n5 INTEGER, nm5 TEXT, nj5 REAL, m5 REAL, p5 REAL, n6 INTEGER, nm6 TEXT, nj6 REAL, m6 REAL, p6 REAL,
    n7 INTEGER, nm7 TEXT, nj7 REAL, m7 REAL, p7 REAL, n8 INTEGER, nm8 TEXT, nj8 REAL, m8 REAL, p8 REAL,
    n9 INTEGER, nm9 TEXT, nj9 REAL, m9 REAL, p9 REAL, n10 INTEGER, nm10 TEXT, nj10 REAL, m10 REAL, p10 REAL,
    n11 INTEGER, nm11 TEXT, nj11 REAL, m11 REAL, p11 REAL, n12 INTEGER, nm12 TEXT, nj12 REAL, m12 REAL, p12 REAL,
    n13 INTEGER, nm13 TEXT, nj13 REAL, m13 REAL, p13 REAL, n14 INTEGER, nm14 TEXT, nj14 REAL, m14 REAL, p14 REAL,
    n15 INTEGER, nm15 TEXT, nj15 REAL, m15 REAL, p15 REAL, n16 INTEGER, nm16 TEXT, nj16 REAL, m16 REAL, p16 REAL,
    n17 INTEGER, nm17 TEXT, nj17 REAL, m17 REAL, p17 REAL, n18 INTEGER, nm18 TEXT, nj18 REAL, m18 REAL, p18 REAL,
    n19 INTEGER, nm19 TEXT, nj19 REAL, m19 REAL, p19 REAL, n20 INTEGER, nm20 TEXT, nj20 REAL, m20 REAL, p20 REAL,
    n21 INTEGER, nm21 TEXT, nj21 REAL, m21 REAL, p21 REAL, n22 INTEGER, nm22 TEXT, nj22 REAL, m22 REAL, p22 REAL,
    n23 INTEGER, nm23 TEXT, nj23 REAL, m23 REAL, p23 REAL, n24 INTEGER, nm24 TEXT, nj24 REAL, m24 REAL, p24 REAL,
    n25 INTEGER, nm25 TEXT, nj25 REAL, m25 REAL, p25 REAL, n26 INTEGER, nm26 TEXT, nj26 REAL, m26 REAL, p26 REAL,
    n27 INTEGER, nm27 TEXT, nj27 REAL, m27 REAL, p27 REAL, n28 INTEGER, nm28 TEXT, nj28 REAL, m28 REAL, p28 REAL,
    n29 INTEGER, nm29 TEXT, nj29 REAL, m29 REAL, p29 REAL, n30 INTEGER, nm30 TEXT, nj30 REAL, m30 REAL, p30 REAL,
    n31 INTEGER, nm31 TEXT, nj31 REAL, m31 REAL, p31 REAL, n32 INTEGER, nm32 TEXT, nj32 REAL, m32 REAL, p32 REAL,
    n33 INTEGER, nm33 TEXT, nj33 REAL, m33 REAL, p33 REAL, n34 INTEGER, nm34 TEXT, nj34 REAL, m34 REAL, p34 REAL,
    n35 INTEGER, nm35 TEXT, nj35 REAL, m35 REAL, p35 REAL, n36 INTEGER, nm36 TEXT, nj36 REAL, m36 REAL, p36 REAL,
    n37 INTEGER, nm37 TEXT, nj37 REAL, m37 REAL, p37 REAL, n38 INTEGER, nm38 TEXT, nj38 REAL, m38 REAL, p38 REAL,
    n39 INTEGER, nm39 TEXT, nj39 REAL, m39 REAL, p39 REAL, n40 INTEGER, nm40 TEXT, nj40 REAL, m40 REAL, p40 REAL,
    n41 INTEGER, nm41 TEXT, nj41 REAL, m41 REAL, p41 REAL, n42 INTEGER, nm42 TEXT, nj42 REAL, m42 REAL, p42 REAL,
    n43 INTEGER, nm43 TEXT, nj43 REAL, m43 REAL, p43 REAL, n44 INTEGER, nm44 TEXT, nj44 REAL, m44 REAL, p44 REAL,
    n45 INTEGER, nm45 TEXT, nj45 REAL, m45 REAL, p45 REAL, n46 INTEGER, nm46 TEXT, nj46 REAL, m46 REAL, p46 REAL,
    n47 INTEGER, nm47 TEXT, nj47 REAL, m47 REAL, p47 REAL, n48 INTEGER, nm48 TEXT, nj48 REAL, m48 REAL, p48 REAL,
    n49 INTEGER, nm49 TEXT, nj49 REAL, m49 REAL, p49 REAL, n50 INTEGER, nm50 TEXT, nj50 REAL, m50 REAL, p50 REAL,
    n51 INTEGER, nm51 TEXT, nj51 REAL, m51 REAL, p51 REAL, n52 INTEGER, nm52 TEXT, nj52 REAL, m52 REAL, p52 REAL,
    n53 INTEGER, nm53 TEXT, nj53 REAL, m53 REAL, p53 REAL, n54 INTEGER, nm54 TEXT, nj54 REAL, m54 REAL, p54 REAL,
    n55 INTEGER, nm55 TEXT, nj55 REAL, m55 REAL, p55 REAL, n56 INTEGER, nm56 TEXT, nj56 REAL, m56 REAL, p56 REAL,
    n57 INTEGER, nm57 TEXT, nj57 REAL, m57 REAL, p57 REAL, n58 INTEGER, nm58 TEXT, nj58 REAL, m58 REAL, p58 REAL,
    n59 INTEGER, nm59 TEXT, nj59 REAL, m59 REAL, p59 REAL, n60 INTEGER, nm60 TEXT, nj60 REAL, m60 REAL, p60 REAL,
    n61 INTEGER, nm61 TEXT, nj61 REAL, m61 REAL, p61 REAL, n62 INTEGER, nm62 TEXT, nj62 REAL, m62 REAL, p62 REAL,
    n63 INTEGER, nm63 TEXT, nj63 REAL, m63 REAL, p63 REAL, n64 INTEGER, nm64 TEXT, nj64 REAL, m64 REAL, p64 REAL,
    n65 INTEGER, nm65 TEXT, nj65 REAL, m65 REAL, p65 REAL, n66 INTEGER, nm66 TEXT, nj66 REAL, m66 REAL, p66 REAL,
    n67 INTEGER, nm67 TEXT, nj67 REAL, m67 REAL, p67 REAL, n68 INTEGER, nm68 TEXT, nj68 REAL, m68 REAL, p68 REAL,
    n69 INTEGER, nm69 TEXT, nj69 REAL, m69 REAL, p69 REAL, n70 INTEGER, nm70 TEXT, nj70 REAL, m70 REAL, p70 REAL,
    n71 INTEGER, nm71 TEXT, nj71 REAL, m71 REAL, p71 REAL, n72 INTEGER, nm72 TEXT, nj72 REAL, m72 REAL, p72 REAL,
    n73 INTEGER, nm73 TEXT, nj73 REAL, m73 REAL, p73 REAL, n74 INTEGER, nm74 TEXT, nj74 REAL, m74 REAL, p74 REAL,
    n75 INTEGER, nm75 TEXT, nj75 REAL, m75 REAL, p75 REAL, n76 INTEGER, nm76 TEXT, nj76 REAL, m76 REAL, p76 REAL,
    n77 INTEGER, nm77 TEXT, nj77 REAL, m77 REAL, p77 REAL, n78 INTEGER, nm78 TEXT, nj78 REAL, m78 REAL, p78 REAL,
    n79 INTEGER, nm79 TEXT, nj79 REAL, m79 REAL, p79 REAL, n80 INTEGER, nm80 TEXT, nj80 REAL, m80 REAL, p80 REAL,
    n81 INTEGER, nm81 TEXT, nj81 REAL, m81 REAL, p81 REAL, n82 INTEGER, nm82 TEXT, nj82 REAL, m82 REAL, p82 REAL,
    n83 INTEGER, nm83 TEXT, nj83 REAL, m83 REAL, p83 REAL, n84 INTEGER, nm84 TEXT, nj84 REAL, m84 REAL, p84 REAL,
    n85 INTEGER, nm85 TEXT, nj85 REAL, m85 REAL, p85 REAL, n86 INTEGER, nm86 TEXT, nj86 REAL, m86 REAL, p86 REAL,
    n87 INTEGER, nm87 TEXT, nj87 REAL, m87 REAL, p87 REAL, n88 INTEGER, nm88 TEXT, nj88 REAL, m88 REAL, p88 REAL,
    n89 INTEGER, nm89 TEXT, nj89 REAL, m89 REAL, p89 REAL, n90 INTEGER, nm90 TEXT, nj90 REAL, m90 REAL, p90 REAL,
    n91 INTEGER, nm91 TEXT, nj91 REAL, m91 REAL, p91 REAL, n92 INTEGER, nm92 TEXT, nj92 REAL, m92 REAL, p92 REAL,
    n93 INTEGER, nm93 TEXT, nj93 REAL, m93 REAL, p93 REAL, n94 INTEGER, nm94 TEXT, nj94 REAL, m94 REAL, p94 REAL,
    n95 INTEGER, nm95 TEXT, nj95 REAL, m95 REAL, p95 REAL, n96 INTEGER, nm96 TEXT, nj96 REAL, m96 REAL, p96 REAL,
    n97 INTEGER, nm97 TEXT, nj97 REAL, m97 REAL, p97 REAL, n98 INTEGER, nm98 TEXT, nj98 REAL, m98 REAL, p98 REAL,
    n99 INTEGER, nm99 TEXT, nj99 REAL, m99 REAL, p99 REAL, n100 INTEGER, nm100 TEXT, nj100 REAL, m100 REAL, p100 REAL,
    n101 INTEGER, nm101 TEXT, nj101 REAL, m101 REAL, p101 REAL, n102 INTEGER, nm102 TEXT, nj102 REAL, m102 REAL, p102 REAL,
    n103 INTEGER, nm103 TEXT, nj103 REAL, m103 REAL, p103 REAL, n104 INTEGER, nm104 TEXT, nj104 REAL, m104 REAL, p104 REAL,
    n105 INTEGER, nm105 TEXT, nj105 REAL, m105 REAL, p105 REAL, n106 INTEGER, nm106 TEXT, nj106 REAL, m106 REAL, p106 REAL,
    n107 INTEGER, nm107 TEXT, nj107 REAL, m107 REAL, p107 REAL, n108 INTEGER, nm108 TEXT, nj108 REAL, m108 REAL, p108 REAL,
    n109 INTEGER, nm109 TEXT, nj109 REAL, m109 REAL, p109 REAL, n110 INTEGER, nm110 TEXT, nj110 REAL, m110 REAL, p110 REAL,
    n111 INTEGER, nm111 TEXT, nj111 REAL, m111 REAL, p111 REAL, n112 INTEGER, nm112 TEXT, nj112 REAL, m112 REAL, p112 REAL,
    n113 INTEGER, nm113 TEXT, nj113 REAL, m113 REAL, p113 REAL, n114 INTEGER, nm114 TEXT, nj114 REAL, m114 REAL, p114 REAL,
    n115 INTEGER, nm115 TEXT, nj115 REAL, m115 REAL, p115 REAL, n116 INTEGER, nm116 TEXT, nj116 REAL, m116 REAL, p116 REAL,
    n117 INTEGER, nm117 TEXT, nj117 REAL, m117 REAL, p117 REAL, n118 INTEGER, nm118 TEXT, nj118 REAL, m118 REAL, p118 REAL,
    n119 INTEGER, nm119 TEXT, nj119 REAL, m119 REAL, p119 REAL, n120 INTEGER, nm120 TEXT, nj120 REAL, m120 REAL, p120 REAL,
    n121 INTEGER, nm121 TEXT, nj121 REAL, m121 REAL, p121 REAL, n122 INTEGER, nm122 TEXT, nj122 REAL, m122 REAL, p122 REAL,
    n123 INTEGER, nm123 TEXT, nj123 REAL, m123 REAL, p123 REAL, n124 INTEGER, nm124 TEXT, nj124 REAL, m124 REAL, p124 REAL,
    n125 INTEGER, nm125 TEXT, nj125 REAL, m125 REAL, p125 REAL, n126 INTEGER, nm126 TEXT, nj126 REAL, m126 REAL, p126 REAL,
    n127 INTEGER, nm127 TEXT, nj127 REAL, m127 REAL, p127 REAL, n128 INTEGER, nm128 TEXT, nj128 REAL, m128 REAL, p128 REAL,
    n129 INTEGER, nm129 TEXT, nj129 REAL, m129 REAL, p129 REAL, n130 INTEGER, nm130 TEXT, nj130 REAL, m130 REAL, p130 REAL,
    n131 INTEGER, nm131 TEXT, nj131 REAL, m131 REAL, p131 REAL, n132 INTEGER, nm132 TEXT, nj132 REAL, m132 REAL, p132 REAL,
    n133 INTEGER, nm133 TEXT, nj133 REAL, m133 REAL, p133 REAL, n134 INTEGER, nm134 TEXT, nj134 REAL, m134 REAL, p134 REAL,
    n135 INTEGER, nm135 TEXT, nj135 REAL, m135 REAL, p135 REAL, n136 INTEGER, nm136 TEXT, nj136 REAL, m136 REAL, p136 REAL,
    n137 INTEGER, nm137 TEXT, nj137 REAL, m137 REAL, p137 REAL, n138 INTEGER, nm138 TEXT, nj138 REAL, m138 REAL, p138 REAL,
    n139 INTEGER, nm139 TEXT, nj139 REAL, m139 REAL, p139 REAL, n140 INTEGER, nm140 TEXT, nj140 REAL, m140 REAL, p140 REAL,
    n141 INTEGER, nm141 TEXT, nj141 REAL, m141 REAL, p141 REAL, n142 INTEGER, nm142 TEXT, nj142 REAL, m142 REAL, p142 REAL,
    n143 INTEGER, nm143 TEXT, nj143 REAL, m143 REAL, p143 REAL, n144 INTEGER, nm144 TEXT, nj144 REAL, m144 REAL, p144 REAL,
    n145 INTEGER, nm145 TEXT, nj145 REAL, m145 REAL, p145 REAL, n146 INTEGER, nm146 TEXT, nj146 REAL, m146 REAL, p146 REAL,
    n147 INTEGER, nm147 TEXT, nj147 REAL, m147 REAL, p147 REAL, n148 INTEGER, nm148 TEXT, nj148 REAL, m148 REAL, p148 REAL,
    n149 INTEGER, nm149 TEXT, nj149 REAL, m149 REAL, p149 REAL, n150 INTEGER, nm150 TEXT, nj150 REAL, m150 REAL, p150 REAL
);
CREATE INDEX jdanjia2_nn ON jdanjia2 (nn COLLATE NOCASE);

-- Installation unit prices. bj "%" marks one computed from a quota in rate form: its amounts are
-- percentages of the equipment price, feilurengong to feilujixie hold the adjusted rates, and
-- method, jsxc, jsjj and priceshashijiacha are not written. price2 is stored unrounded.
CREATE TABLE adanjia1 (
    nn INTEGER,
    name TEXT,
    feiluqtzjf REAL, feiluxcjf REAL, feilujjf REAL, feilujhlr REAL, feilusj REAL,
    dinge TEXT,
    bj TEXT,
    unit REAL,
    unitc TEXT,
    method TEXT,
    feilurengong REAL, feilucailiao REAL, feiluzzcailiao REAL, feilujixie REAL,
    pricerengong REAL, pricecailiao REAL, pricezzcailiao REAL, pricejixie REAL, pricezhijie REAL,
    priceqitazhijie REAL, pricexianchang REAL, pricezhijiegongcheng REAL, pricejianjie REAL,
    pricejihualirun REAL, priceshuijin REAL, priceshashijiacha REAL,
    price1 REAL,
    price2 REAL,
    jsxc REAL,
    jsjj REAL
);
CREATE INDEX adanjia1_nn ON adanjia1 (nn COLLATE NOCASE);

-- The installation analysis row: as jdanjia2 for the one quota (at most 31 resource pairs, the
-- percent items among them), then the unpriced device materials in slots 1 to zkindt. A unit price
-- in rate form writes only nn here.
CREATE TABLE adanjia2 (
    nn INTEGER,
    kindt INTEGER, kindm INTEGER, kindc INTEGER,
    rgdj REAL,
    day1 REAL, day2 REAL, day3 REAL, day4 REAL,
    pay1 REAL, pay2 REAL, pay3 REAL, pay4 REAL,
    n1 INTEGER, nm1 TEXT, nj1 REAL, m1 REAL, p1 REAL, n2 INTEGER, nm2 TEXT, nj2 REAL, m2 REAL, p2 REAL,
    n3 INTEGER, nm3 TEXT, nj3 REAL, m3 REAL, p3 REAL, n4 INTEGER, nm4 TEXT, nj4 REAL, m4 REAL, p4 REAL,
    n5 INTEGER, nm5 TEXT, nj5 REAL, m5 REAL, p5 REAL, n6 INTEGER, nm6 TEXT, nj6 REAL, m6 REAL, p6 REAL,
    n7 INTEGER, nm7 TEXT, nj7 REAL, m7 REAL, p7 REAL, n8 INTEGER, nm8 TEXT, nj8 REAL, m8 REAL, p8 REAL,
    n9 INTEGER, nm9 TEXT, nj9 REAL, m9 REAL, p9 REAL, n10 INTEGER, nm10 TEXT, nj10 REAL, m10 REAL, p10 REAL,
    n11 INTEGER, nm11 TEXT, nj11 REAL, m11 REAL, p11 REAL, n12 INTEGER, nm12 TEXT, nj12 REAL, m12 REAL, p12 REAL,
    n13 INTEGER, nm13 TEXT, nj13 REAL, m13 REAL, p13 REAL, n14 INTEGER, nm14 TEXT, nj14 REAL, m14 REAL, p14 REAL,
    n15 INTEGER, nm15 TEXT, nj15 REAL, m15 REAL, p15 REAL, n16 INTEGER, nm16 TEXT, nj16 REAL, m16 REAL, p16 REAL,
    n17 INTEGER, nm17 TEXT, nj17 REAL, m17 REAL, p17 REAL, n18 INTEGER, nm18 TEXT, nj18 REAL, m18 REAL, p18 REAL,
    n19 INTEGER, nm19 TEXT, nj19 REAL, m19 REAL, p19 REAL, n20 INTEGER, nm20 TEXT, nj20 REAL, m20 REAL, p20 REAL,
    n21 INTEGER, nm21 TEXT, nj21 REAL, m21 REAL, p21 REAL, n22 INTEGER, nm22 TEXT, nj22 REAL, m22 REAL, p22 REAL,
    n23 INTEGER, nm23 TEXT, nj23 REAL, m23 REAL, p23 REAL, n24 INTEGER, nm24 TEXT, nj24 REAL, m24 REAL, p24 REAL,
    n25 INTEGER, nm25 TEXT, nj25 REAL, m25 REAL, p25 REAL, n26 INTEGER, nm26 TEXT, nj26 REAL, m26 REAL, p26 REAL,
    n27 INTEGER, nm27 TEXT, nj27 REAL, m27 REAL, p27 REAL, n28 INTEGER, nm28 TEXT, nj28 REAL, m28 REAL, p28 REAL,
    n29 INTEGER, nm29 TEXT, nj29 REAL, m29 REAL, p29 REAL, n30 INTEGER, nm30 TEXT, nj30 REAL, m30 REAL, p30 REAL,
    n31 INTEGER, nm31 TEXT, nj31 REAL, m31 REAL, p31 REAL,
    zkindt INTEGER,
    zn1 INTEGER, znm1 TEXT, zdw1 TEXT, zm1 REAL, znj1 REAL, zp1 REAL, zn2 INTEGER, znm2 TEXT, zdw2 TEXT, zm2 REAL, znj2 REAL, zp2 REAL,
    zn3 INTEGER, znm3 TEXT, zdw3 TEXT, zm3 REAL, znj3 REAL, zp3 REAL, zn4 INTEGER, znm4 TEXT, zdw4 TEXT, zm4 REAL, znj4 REAL, zp4 REAL,
    zn5 INTEGER, znm5 TEXT, zdw5 TEXT, zm5 REAL, znj5 REAL, zp5 REAL, zn6 INTEGER, znm6 TEXT, zdw6 TEXT, zm6 REAL, znj6 REAL, zp6 REAL,
    zn7 INTEGER, znm7 TEXT, zdw7 TEXT, zm7 REAL, znj7 REAL, zp7 REAL, zn8 INTEGER, znm8 TEXT, zdw8 TEXT, zm8 REAL, znj8 REAL, zp8 REAL,
    zn9 INTEGER, znm9 TEXT, zdw9 TEXT, zm9 REAL, znj9 REAL, zp9 REAL
);
CREATE INDEX adanjia2_nn ON adanjia2 (nn COLLATE NOCASE);

-- Scratch: the priced lines of one building quota line (lsjdanjia) and of all quota lines of the
-- unit price (lsjiandanjia), and the lines of one installation quota (lsadanjia). Each holds the
-- lines of the last unit price calculated; nothing else reads them. Names group as they compare.
CREATE TABLE lsjdanjia (
    nn INTEGER,
    name TEXT COLLATE NOCASE,
    dj REAL,
    sl REAL,
    hj REAL
);
CREATE TABLE lsjiandanjia (
    nn INTEGER,
    name TEXT COLLATE NOCASE,
    dj REAL,
    sl REAL,
    hj REAL
);
CREATE TABLE lsadanjia (
    nn INTEGER,
    name TEXT COLLATE NOCASE,
    dj REAL,
    sl REAL,
    hj REAL
);
