/*
 * Checks CalcInstallUnitPrice against worked decimal examples. InstallProject builds one project
 * on the UnitPriceProject base: labour rates, three fee rows, three materials, a standard machine,
 * a rate-form quota 99001 in the estimate quota database, a physical quota 99008 in the budget
 * quota database, and input rows 3 and 4 that name them. The constructor ends with
 * calcMachineCosts. Each test calls calc for one number, then reads back the result row and the
 * analysis row with the base's result() and analysis() helpers and compares each stored figure
 * with the sums worked out above the test. A failed calculation shows only as a message recorded
 * by the fixture's prompter. The failure tests also check that earlier rows stay as they were and
 * that a first calculation writes no rows.
 */
#include <gtest/gtest.h>

#include <QSqlRecord>
#include <functional>

#include "common/database.h"
#include "common/prompter.h"
#include "unitprice/installunitprice.h"
#include "unitprice/unitpricefixture.h"

using namespace zv;
using namespace zv::test;

namespace {

// A null QVariant of type double. Written into a field, it stores NULL. The cases use it for an
// absent price (氧气), an absent rate or coefficient, and an absent unit count.
const QVariant kNull{QMetaType::fromType<double>()};

// Within a few single-precision steps of the figure worked out in decimals.
void expectNear(const QVariant& stored, double expected, const char* what) {
    expectClose(stored, expected, 1e-6, what);
}

// A project with the basic prices and quotas of the worked examples:
//   labour 10, 8, 6, 4 an hour; feilu row 1: band 2000以下 (day 1, machine 1), n3 3.2 %, n4 7 %,
//   n5 3.22 %, labour factor n6 1.5; category 14: site cost 45 % and indirect cost 50 %, both on labour;
//   materials: 30 电焊条 6, 31 氧气 without a price, 2 柴油 4;
//   standard machine 1920: 8 + 6 + 1 h × 6 + 5 kg × 4 = 40, priced on demand.
struct InstallProject : UnitPriceProject {
    // The three names are the input table, the result table and the analysis table that the base
    // fixture's helpers read and write. The failure tests delete from or rebuild the last two to
    // make a calculation fail.
    InstallProject()
        : UnitPriceProject(QStringLiteral("adanjiashuru"), QStringLiteral("adanjia1"),
                           QStringLiteral("adanjia2")) {
        // n3, n4 and n5 are percentages, and the results store them as fractions: 3.2 becomes
        // feiluqtzjf 0.032. n6 multiplies only labour in the rate form (10 × 1.5 × 2 = 30). n2 is
        // not used in any worked figure, but the failure cases show a NULL there still fails the
        // calculation.
        setFeeRow(1, {{"hb", QStringLiteral("2000以下")},
                      {"n1", 1},
                      {"n2", 2.5},
                      {"n3", 3.2},
                      {"n4", 7},
                      {"n5", 3.22},
                      {"n6", 1.5}});
        // m14 1 puts the site cost on labour: XC = 0.45 × 30 = 13.5 in the rate form. With m14 0,
        // as in the single-precision test, XC is taken on ZJ instead: 0.6816 × 2059.578 ≈ 1403.81.
        setFeeRow(2, {{"n14", 45}, {"m14", 1}});
        // Indirect cost row. With m14 1, JJ = 0.5 × labour, so 0.5 × 564 = 282. With m14 0 it is
        // taken on ZG: 0.78566 × 4118.332 ≈ 3235.61.
        setFeeRow(3, {{"n14", 50}, {"m14", 1}});

        // 氧气 gets no price, so its analysis slot shows unit price 0 and amount 0 while its
        // quantity 4 is still written.
        for (const auto& [nn, name, price] :
             std::vector<std::tuple<int, QString, QVariant>>{{2, QStringLiteral("柴油"), 4},
                                                             {30, QStringLiteral("电焊条"), 6},
                                                             {31, QStringLiteral("氧气"), kNull}})
            project().addRow(QStringLiteral("jcailiao1"), {{"nn", nn}, {"name", name}, {"price4", price}});
        // The physical quota's machine 1920 is built on this row. The physical-form test expects
        // calculation to leave exactly one tdefeiyong row for it.
        addStandardMachine(QStringLiteral("电焊机 25kVA"));

        // G99001: a quota in rate form, labour 10 %, materials 20 %, device materials 30 %, machines 5 %.
        addQuota(*f.ctx.EstimateQuotaDatabase, QStringLiteral("anzh"), QStringLiteral("99001"),
                 {{"bj", QStringLiteral("%")},
                  {"unit", QStringLiteral("项")},
                  {"unitc", 100},
                  {"day1", 10},
                  {"day2", 20},
                  {"day3", 30},
                  {"day4", 5}},
                 {{30, 99}});
        // Y99008: 10 t of steel pipe, labour 5/10/20/8 h, with all five percent items.
        addQuota(*f.ctx.BudgetQuotaDatabase, QStringLiteral("anzh"), QStringLiteral("99008"),
                 {{"unit", QStringLiteral("t")},
                  {"unitc", 10},
                  {"day1", 5},
                  {"day2", 10},
                  {"day3", 20},
                  {"day4", 8}},
                 {{30, 4}, {31, 2}, {1920, 1.5}, {999, 5}, {9999, 10}, {998, 2}, {990, 15}, {9900, 8}});

        // Input row 3 names the rate-form quota with coefficient 2 and no device materials. Its
        // result reads "[G99001]×2".
        addFlat(3, QStringLiteral("设备安装"), QStringLiteral("G99001"), QStringLiteral("2"), 2, {});
        // Device materials: 2 套 闸阀 at 350, and a share of 0.05 of the material cost.
        addFlat(4, QStringLiteral("钢管安装"), QStringLiteral(" y99008"), QStringLiteral(" 1+1 "), 2,
                {{"cnn1", 501},
                 {"ctype1", QStringLiteral("闸阀")},
                 {"cdw1", QStringLiteral("套")},
                 {"cnum1", 2},
                 {"cprice1", 350},
                 {"cdw2", QStringLiteral("%")},
                 {"cprice2", 0.05}});

        // Runs after every material and machine row is added, so the fixture is complete before
        // any test calls calc.
        calcMachineCosts();
    }

    // Builds one input row. devices is taken by value, so the caller's list is not changed by the
    // fields appended here.
    void addFlat(int nn, const QString& name, const QString& de, const QString& xs, double xseval,
                 FieldValues devices) {
        // kindt is the count of cprice fields. Each device entry must therefore carry a cprice
        // field to be counted. Row 4 has cprice1 and cprice2, so kindt is 2, and the analysis
        // echoes it as zkindt 2.
        int count = 0;
        for (const auto& field : devices)
            if (field.first.startsWith(QStringLiteral("cprice"))) ++count;
        devices.emplace_back("nn", nn);
        devices.emplace_back("name", name);
        devices.emplace_back("de", de);
        devices.emplace_back("xs", xs);
        devices.emplace_back("xseval", xseval);
        devices.emplace_back("kindt", count);
        project().addRow(QStringLiteral("adanjiashuru"), devices);
    }

    // The number is narrowed to qint16 before it reaches CalcInstallUnitPrice. Every number used
    // here (3 to 12) fits.
    void calc(qint16 nn) { CalcInstallUnitPrice(f.ctx, nn); }
};

// Rate form, c = 2, F6 = 1.5: A1 = 10 × 1.5 × 2 = 30, A2 = 20 × 2 = 40, A3 = 30 × 2 = 60, A4 = 5 × 2 = 10.
// ZJ = 140; QT = 140 × 0.032 = 4.48; XC = 0.45 × 30 = 13.5 (on labour); ZG = 157.98; JJ = 0.5 × 30 = 15;
// LR = (157.98 + 15) × 0.07 = 12.1086; SJ = (157.98 + 15 + 12.1086) × 0.0322 = 5.95985292;
// price1 = 157.98 + 15 + 12.1086 + 5.95985292 = 191.04845292; price2 = price1 / 100, unrounded.
TEST(InstallUnitPrice, RateFormGivesPercentages) {
    // Each test builds its own InstallProject, so no test sees another's rows or prompter
    // messages.
    InstallProject p;
    p.calc(3);
    // An empty prompter list is the only sign that the calculation succeeded. A failure records a
    // message rather than throwing.
    EXPECT_TRUE(p.f.prompter.asked().empty());

    const Row r = p.result(3);
    EXPECT_EQ(r.value("name").toString(), QStringLiteral("设备安装"));
    // The quota reference and coefficient are copied into dinge in the form
    // [reference]×coefficient.
    EXPECT_EQ(r.value("dinge").toString(), QStringLiteral("[G99001]×2"));
    EXPECT_EQ(r.value("bj").toString(), QStringLiteral("%"));
    // In the rate form, unitc holds the quota's bj text "%" and unit holds the quota's unit count
    // 100. This is why price2 is price1 / 100.
    EXPECT_EQ(r.value("unitc").toString(), QStringLiteral("%"));
    EXPECT_EQ(r.value("unit").toDouble(), 100);
    // The fee rates are stored divided by 100, and each amount matches the chain in the comment
    // above the test.
    const std::vector<std::pair<const char*, double>> figures{{"feiluqtzjf", 0.032},
                                                              {"feiluxcjf", 0.45},
                                                              {"feilujjf", 0.5},
                                                              {"feilujhlr", 0.07},
                                                              {"feilusj", 0.0322},
                                                              {"feilurengong", 30},
                                                              {"feilucailiao", 40},
                                                              {"feiluzzcailiao", 60},
                                                              {"feilujixie", 10},
                                                              {"pricerengong", 30},
                                                              {"pricecailiao", 40},
                                                              {"pricezzcailiao", 60},
                                                              {"pricejixie", 10},
                                                              {"pricezhijie", 140},
                                                              {"priceqitazhijie", 4.48},
                                                              {"pricexianchang", 13.5},
                                                              {"pricezhijiegongcheng", 157.98},
                                                              {"pricejianjie", 15},
                                                              {"pricejihualirun", 12.1086},
                                                              {"priceshuijin", 5.95985292},
                                                              {"price1", 191.04845292},
                                                              {"price2", 1.9104845292}};
    // expectNear allows the 1e-6 tolerance, because the expected figures are decimal and the
    // stored ones went through single precision.
    for (const auto& [field, expected] : figures) expectNear(r.value(field), expected, field);
    // The rate form writes neither the fields of the physical form nor any analysis slot.
    for (const char* field : {"method", "jsxc", "jsjj", "priceshashijiacha"})
        EXPECT_TRUE(r.isNull(field)) << field;
    // The rate form leaves the analysis slot count NULL and writes no lsadanjia rows. The physical
    // form writes one lsadanjia row per slot, eight for row 4.
    const Row a = p.analysis(3);
    EXPECT_TRUE(a.isNull("kindt"));
    EXPECT_EQ(p.project().count("lsadanjia"), 0);
}

// Physical form, c = 2: hours 5, 10, 20, 8 × 2 = 10, 20, 40, 16; pay 100, 160, 240, 64; RG = 564;
// labour cost L = 2 × (10×5 + 8×10 + 6×20 + 4×8) = 564.
//   30 电焊条 2 × 4 = 8 at 6 = 48; 31 氧气 4 without a price; 1920: 3 at 40 = 120;
//   999 on 48: 0.05 × 48 = 2.4; 9999 on 120: 0.1 × 120 = 12; 998 on 564 + 132: 0.02 × 696 = 13.92;
//   990 on 564: 0.15 × 564 = 84.6; 9900 on 564: 0.08 × 564 = 45.12.
// CL = 48 + 0 + 84.6 + 13.92 + 2.4 = 148.92; JX = 120 + 45.12 + 12 = 177.12.
// Device materials: 2 × 350 = 700; 148.92 × 0.05 = 7.446 (no division by 100); ZZ = 707.446.
// ZJ = 564 + 148.92 + 177.12 = 890.04; QT = 890.04 × 0.032 = 28.48128; XC = 564 × 0.45 = 253.8;
// ZG = 1172.32128; JJ = 564 × 0.5 = 282; LR = (282 + 1172.32128) × 0.07 = 101.8024896;
// SJ = (707.446 + 1556.1237696) × 0.0322 = 72.886946581; price1 = 1556.1237696 + 72.886946581 + 707.446
// = 2336.456716181; price2 = price1 / 10.
TEST(InstallUnitPrice, PhysicalFormWithPercentItemsAndDeviceMaterials) {
    InstallProject p;
    p.calc(4);
    EXPECT_TRUE(p.f.prompter.asked().empty());

    const Row r = p.result(4);
    // The leading space of " y99008" and the spaces around " 1+1 " are trimmed in dinge. The
    // letter's case is kept.
    EXPECT_EQ(r.value("dinge").toString(), QStringLiteral("[y99008]×1+1"));
    // The physical form writes an empty bj and method rather than leaving them NULL. The rate-form
    // recalculation test relies on this difference.
    EXPECT_EQ(r.value("bj").toString(), QString());
    EXPECT_FALSE(r.isNull("bj"));
    // unitc joins the quota's unit count and unit: 10 and t give "10t". A NULL count reads as 1,
    // as the test of a quota without resource lines shows ("1台").
    EXPECT_EQ(r.value("unitc").toString(), QStringLiteral("10t"));
    EXPECT_EQ(r.value("unit").toDouble(), 10);
    EXPECT_EQ(r.value("method").toString(), QString());
    EXPECT_FALSE(r.isNull("method"));
    EXPECT_EQ(r.value("priceshashijiacha").toDouble(), 0);
    expectNear(r.value("pricezzcailiao"), 707.446, "pricezzcailiao");  // 700 + CL in single × 0.05
    const std::vector<std::pair<const char*, double>> amounts{{"pricerengong", 564},
                                                              {"pricecailiao", 148.92},
                                                              {"pricejixie", 177.12},
                                                              {"pricezhijie", 890.04},
                                                              {"priceqitazhijie", 28.48128},
                                                              {"pricexianchang", 253.8},
                                                              {"jsxc", 564},
                                                              {"pricezhijiegongcheng", 1172.32128},
                                                              {"pricejianjie", 282},
                                                              {"jsjj", 564},
                                                              {"pricejihualirun", 101.8024896},
                                                              {"priceshuijin", 72.886946581},
                                                              {"price1", 2336.456716181},
                                                              {"price2", 233.6456716181}};
    // expectSingle checks these against the decimal figures as single-precision results.
    for (const auto& [field, expected] : amounts) expectSingle(r.value(field), expected, field);

    const Row a = p.analysis(4);
    // Slots are counted by side: five on the materials side (30, 31, 990, 998, 999) and three on
    // the machine side (1920, 9900, 9999), eight in all.
    EXPECT_EQ(a.value("kindm").toInt(), 5);
    EXPECT_EQ(a.value("kindc").toInt(), 3);
    EXPECT_EQ(a.value("kindt").toInt(), 8);
    EXPECT_TRUE(a.isNull("rgdj"));
    // Hours are quota hours × coefficient 2. Pay is hours × the group's labour rate, for example
    // 20 × 8 = 160.
    const double hours[4] = {10, 20, 40, 16}, pay[4] = {100, 160, 240, 64};
    for (int g = 0; g < 4; ++g) {
        expectNear(a.value(QStringLiteral("day%1").arg(g + 1)), hours[g], "day");
        expectNear(a.value(QStringLiteral("pay%1").arg(g + 1)), pay[g], "pay");
    }
    // Percent items carry their base as unit price and the percentage ÷ 100 as quantity.
    const std::vector<Slot> expected{{30, "电焊条", 6, 8, 48},
                                     {31, "氧气", 0, 4, 0},
                                     {990, "材料费(占人工费%)", 564, 0.15, 84.6},
                                     {998, "零星材料费(%)", 696, 0.02, 13.92},
                                     {999, "其他材料费(%)", 48, 0.05, 2.4},
                                     {1920, "电焊机 25kVA", 40, 3, 120},
                                     {9900, "机械费(占人工费%)", 564, 0.08, 45.12},
                                     {9999, "其他机械使用费(%)", 120, 0.1, 12}};
    expectSlots(a, expected, 1e-6);

    // The second device entry has no cnn, so zn2 is 0. Its quantity is the material cost CL
    // (148.92) and its price is the share 0.05, giving 7.446 with no division by 100.
    EXPECT_EQ(a.value("zkindt").toInt(), 2);
    EXPECT_EQ(a.value("zn1").toInt(), 501);
    EXPECT_EQ(a.value("znm1").toString(), QStringLiteral("闸阀"));
    EXPECT_EQ(a.value("zdw1").toString(), QStringLiteral("套"));
    expectNear(a.value("zm1"), 2, "zm1");
    expectNear(a.value("znj1"), 350, "znj1");
    expectNear(a.value("zp1"), 700, "zp1");
    EXPECT_EQ(a.value("zn2").toInt(), 0);
    EXPECT_EQ(a.value("znm2").toString(), QStringLiteral("未计价装置性材料费"));
    EXPECT_EQ(a.value("zdw2").toString(), QStringLiteral("%"));
    expectSingle(a.value("zm2"), 148.92, "zm2");
    expectNear(a.value("znj2"), 0.05, "znj2");
    expectNear(a.value("zp2"), 7.446, "zp2");

    // After the calculation there is exactly one tdefeiyong row for machine 1920 and one lsadanjia
    // row per slot.
    EXPECT_EQ(p.project().readWhere("tdefeiyong", "nn", 1920).size(), 1u);
    EXPECT_EQ(p.project().count("lsadanjia"), 8);
}

// The altitude band scales hours by 1.1 and machines by 1.25; 998 takes the machines before 1.25:
// L = 1.1 × 564 = 620.4; 998 on 620.4 + 132 = 752.4 → 15.048; 990 on 620.4 → 93.06; 9900 → 49.632;
// machine slots: 1920 3.75 / 150, 9900 0.1 / 62.04, 9999 0.125 / 15.
TEST(InstallUnitPrice, AltitudeBandScalesHoursAndMachines) {
    InstallProject p;
    // Only the band changes. Its coefficients come from the shared highxs table, the same table
    // the band-search test counts queries on.
    p.setFeeRow(1, {{"hb", QStringLiteral("2000-2500")}});
    p.calc(4);
    const Row a = p.analysis(4);
    // 5 h × 2 × 1.1 = 11.
    expectNear(a.value("day1"), 11, "day1");
    expectNear(a.value("p4"), 15.048, "998");
    expectNear(a.value("nj3"), 620.4, "990 base");
    // The 1920 quantity is 3 × 1.25 = 3.75, and 3.75 × 40 = 150.
    expectNear(a.value("m6"), 3.75, "machine quantity");
    expectNear(a.value("p6"), 150, "machine amount");
    // 0.08 × 1.25 = 0.1 of labour 620.4, which gives 62.04.
    expectNear(a.value("m7"), 0.1, "9900 quantity");
    expectNear(a.value("p7"), 62.04, "9900 amount");
    expectNear(a.value("p8"), 15, "9999 amount");
    // JX = 150 + 62.04 + 15 = 227.04
    expectSingle(p.result(4).value("pricejixie"), 227.04, "pricejixie");
}

// A case designed so that every single-precision step shows in the stored figures: had any of them
// (the labour rates, the five fee rates, the coefficient, the material and machine sums, each value
// of the fee chain with its two inner sums, price2) been kept in double, at least one figure below
// would differ. The fee rates are far above real ones so that each fee's rounding reaches the total.
// Band 2000-2500 (day 1.1, machine 1.25); c = 1.08 (single).
TEST(InstallUnitPrice, EverySinglePrecisionStepShowsInTheStoredFigures) {
    InstallProject p;
    // The labour rates, fee rates and prices are picked so that each single-precision rounding
    // changes a stored digit.
    p.setLabourRates({9.23, 13.51, 7.82, 11.93});
    p.setFeeRow(1, {{"hb", QStringLiteral("2000-2500")}, {"n3", 31.8}, {"n4", 54.623}, {"n5", 30.059}});
    // With m14 0 on both rows, the site cost is taken on ZJ and the indirect cost on ZG, which
    // puts both fees' rounding into the chain.
    p.setFeeRow(2, {{"n14", 68.16}, {"m14", 0}});
    p.setFeeRow(3, {{"n14", 78.566}, {"m14", 0}});
    p.project().exec("UPDATE jcailiao1 SET price4 = 7.23 WHERE nn = 30");
    p.project().addRow("jcailiao1", {{"nn", 32}, {"name", QStringLiteral("钢板")}, {"price4", 35.51}});
    // Machine 1930 is given its price directly in tdefeiyong, so the quota's machine line has a
    // price to read.
    p.project().addRow("tdefeiyong",
                       {{"nn", 1930}, {"name", QStringLiteral("桥式起重机")}, {"price", 148.99}});
    // A quota added to the project's own buade table rather than to a quota database. The
    // reference PI1 carries no letter prefix.
    InstallProject::addQuota(p.project(), "buade", "PI1",
                             {{"unit", QStringLiteral("t")},
                              {"unitc", 10},
                              {"day1", 21.1},
                              {"day2", 19.3},
                              {"day3", 20.7},
                              {"day4", 14.5}},
                             {{30, 14.655},
                              {32, 3.061},
                              {1930, 1.53},
                              {999, 14.4},
                              {9999, 8},
                              {998, 19.1},
                              {990, 10.2},
                              {9900, 16.8}});
    // The coefficient 1.08 is not exact in single precision. Every hour and pay figure below
    // carries that error: day1 is 21.1 × 1.08 × 1.1 ≈ 25.0668 with a float tail.
    p.addFlat(5, QStringLiteral("钢闸门安装"), QStringLiteral("PI1"), QStringLiteral("1.08"), 1.08,
              {{"cnn1", 501},
               {"ctype1", QStringLiteral("闸阀")},
               {"cdw1", QStringLiteral("套")},
               {"cnum1", 4.51},
               {"cprice1", 408.52}});
    p.calc(5);
    ASSERT_TRUE(p.f.prompter.asked().empty());

    // The float-suffixed figures are the expected stored values. pricezzcailiao is 4.51 × 408.52 =
    // 1842.4252.
    expectStored(p.result(5), {{"feiluqtzjf", 0.317999989f},
                               {"feiluxcjf", 0.681599975f},
                               {"feilujjf", 0.785660028f},
                               {"feilujhlr", 0.546230018f},
                               {"feilusj", 0.300590008f},
                               {"pricerengong", 938.941772f},
                               {"pricecailiao", 591.100769f},
                               {"pricejixie", 529.535706f},
                               {"pricezhijie", 2059.57812f},
                               {"priceqitazhijie", 654.945801f},
                               {"pricexianchang", 1403.80835f},
                               {"pricezhijiegongcheng", 4118.33203f},
                               {"pricejianjie", 3235.60889f},
                               {"pricejihualirun", 4016.94336f},
                               {"priceshuijin", 3971.78906f},
                               {"pricezzcailiao", 1842.4252},
                               {"price1", 17185.0996f},
                               {"price2", 1718.51001f}});
    expectStored(p.analysis(5), {{"day1", 25.066800996065144},
                                 {"day2", 22.928400911092762},
                                 {"day3", 24.591600977182388},
                                 {"day4", 17.226000684499741},
                                 {"pay1", 231.36656171901041},
                                 {"pay2", 309.76270155675769},
                                 {"pay3", 192.30632386299436},
                                 {"pay4", 205.50619342304012}});
}

// A quota without resource lines: labour only, no slots, CL = JX = 0.
TEST(InstallUnitPrice, PhysicalQuotaWithoutResourceLines) {
    InstallProject p;
    // kindt 0 gives the quota no resource lines, and unitc NULL makes the result's unit count read
    // as 1.
    p.project().addRow("buade",
                       {{"number", "A1"}, {"unit", "台"}, {"unitc", kNull}, {"day3", 2}, {"kindt", 0}});
    // The coefficient is 3, so RG = labour rate 6 × day3 2 × 3 = 36.
    p.addFlat(5, QStringLiteral("仪表"), QStringLiteral("A1"), QStringLiteral("3"), 3, {});
    p.calc(5);
    EXPECT_TRUE(p.f.prompter.asked().empty());
    const Row r = p.result(5);
    EXPECT_EQ(r.value("unitc").toString(), QStringLiteral("1台"));
    // RG = 6 × 2 × 3 = 36; ZJ = 36; QT = 1.152; XC = 16.2; ZG = 53.352; JJ = 18;
    // LR = 71.352 × 0.07 = 4.99464; SJ = 76.34664 × 0.0322 = 2.458361808; price1 = 78.805001808.
    expectSingle(r.value("pricerengong"), 36, "pricerengong");
    expectSingle(r.value("pricecailiao"), 0, "pricecailiao");
    expectSingle(r.value("pricejixie"), 0, "pricejixie");
    expectSingle(r.value("price1"), 78.805001808, "price1");
    // With no resource lines and no device entries, both slot counts are written as 0 rather than
    // left NULL.
    EXPECT_EQ(p.analysis(5).value("kindt").toInt(), 0);
    EXPECT_EQ(p.analysis(5).value("zkindt").toInt(), 0);
}

// A unit price that turns from physical to rate form keeps what only the physical form writes.
TEST(InstallUnitPrice, RateFormRecalculationKeepsPhysicalFields) {
    InstallProject p;
    // A physical calculation first, so the analysis row and jsxc hold physical figures before the
    // reference switches to the rate-form quota.
    p.calc(4);
    const QSqlRecord before = p.analysis(4).record;
    p.setFlat(4, {{"de", QStringLiteral("G99001")}});
    p.calc(4);
    EXPECT_TRUE(p.f.prompter.asked().empty());
    // The rate form writes no analysis slot, so the whole analysis record stays exactly as the
    // physical run left it.
    EXPECT_EQ(p.analysis(4).record, before);
    const Row r = p.result(4);
    EXPECT_EQ(r.value("bj").toString(), QStringLiteral("%"));
    expectSingle(r.value("jsxc"), 564, "jsxc");
    // Recalculation replaces the result row rather than adding a second one.
    ASSERT_EQ(p.results(4).size(), 1u);
}

// Every failure shows the message, leaves unit price 4's rows (or 3's, in rate form) as they were
// and gives unit price 8, calculated for the first time, no rows.
TEST(InstallUnitPrice, FailuresKeepEarlierResults) {
    struct Case {
        const char* name;
        std::function<void(InstallProject&)> breakIt;
        // Most cases break row 4. The rate-form case uses 3, since only row 3 names the rate-form
        // quota.
        int nn = 4;
    };
    const std::vector<Case> cases{
        {"empty quota reference",
         [](InstallProject& p) {
             // Row 4 gets a reference of one space, and the copy numbered 8 gets NULL. Both are
             // blank references.
             p.setFlat(4, {{"de", " "}});
             p.setFlat(8, {{"de", kNull}});
         }},
        {"quota missing",
         [](InstallProject& p) {
             p.f.ctx.BudgetQuotaDatabase->exec("DELETE FROM anzh WHERE number = ?", {"99008"});
         }},
        {"three labour rows",
         [](InstallProject& p) {
             // Deletes one of the four labour rows, leaving three.
             p.project().exec("DELETE FROM man WHERE rowid = (SELECT max(rowid) FROM man)");
         }},
        {"empty labour factor",
         [](InstallProject& p) {
             p.setFeeRow(1, {{"n6", kNull}});
         }},
        {"empty n2 of row 1",
         [](InstallProject& p) {
             p.setFeeRow(1, {{"n2", kNull}});
         }},
        {"empty site rate",
         [](InstallProject& p) {
             p.setFeeRow(2, {{"n14", kNull}});
         }},
        {"empty indirect flag",
         [](InstallProject& p) {
             p.setFeeRow(3, {{"m14", kNull}});
         }},
        {"unknown band",
         [](InstallProject& p) {
             p.setFeeRow(1, {{"hb", QStringLiteral("9000以上")}});
         }},
        {"empty labour coefficient",
         [](InstallProject& p) {
             p.f.ctx.SharedDatabase->exec("UPDATE highxs SET day = NULL WHERE hb = ?",
                                          {QStringLiteral("2000以下")});
         }},
        {"empty machine coefficient",
         [](InstallProject& p) {
             p.f.ctx.SharedDatabase->exec("UPDATE highxs SET machine = NULL WHERE hb = ?",
                                          {QStringLiteral("2000以下")});
         }},
        {"unit count 0",
         [](InstallProject& p) {
             p.f.ctx.BudgetQuotaDatabase->exec("UPDATE anzh SET unitc = 0 WHERE number = ?", {"99008"});
         }},
        {"rate form with unit count 0",
         [](InstallProject& p) {
             p.f.ctx.EstimateQuotaDatabase->exec("UPDATE anzh SET unitc = 0 WHERE number = ?", {"99001"});
         },
         3},
        {"fewer slots than merged lines",
         [](InstallProject& p) {
             // Rebuilds the analysis table with only two material slots and two device slots. Row
             // 4 needs eight slots, so it no longer fits.
             p.project().exec(
                 "CREATE TABLE narrow AS SELECT nn, kindt, kindm, kindc, rgdj, day1, day2, day3, day4, pay1, "
                 "pay2, pay3, pay4, "
                 "n1, nm1, nj1, m1, p1, n2, nm2, nj2, m2, p2, zkindt, zn1, znm1, zdw1, zm1, znj1, zp1, "
                 "zn2, znm2, zdw2, zm2, znj2, zp2 FROM adanjia2");
             p.project().exec("DROP TABLE adanjia2");
             p.project().exec("ALTER TABLE narrow RENAME TO adanjia2");
         }},
    };
    // Each case starts from a fresh project, so one break never carries into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallProject p;
        p.calc(c.nn);
        ASSERT_TRUE(p.f.prompter.asked().empty());
        // The rows of the first, successful calculation. The failed recalculation must leave them
        // unchanged.
        const QSqlRecord before1 = p.result(c.nn).record, before2 = p.analysis(c.nn).record;
        // Copies the input row, then renumbers the copy as 8. The copy has the largest rowid, so
        // the UPDATE touches only the copy. This happens before the break, so a break that edits
        // row 8 edits the copy.
        p.project().exec("INSERT INTO adanjiashuru SELECT * FROM adanjiashuru WHERE nn = ?", {c.nn});
        p.project().exec(
            "UPDATE adanjiashuru SET nn = 8 WHERE rowid = (SELECT max(rowid) FROM adanjiashuru)");

        c.breakIt(p);
        p.calc(c.nn);
        // Row 8 has never been calculated, so its failure must leave both output tables without
        // rows for 8.
        p.calc(8);
        // One message for each failed calculation, in call order. The second is the one for 8.
        ASSERT_EQ(p.f.prompter.asked().size(), 2u);
        EXPECT_EQ(p.f.prompter.asked()[0].title, QStringLiteral("计算安装单价"));
        EXPECT_EQ(p.f.prompter.asked()[0].text, QStringLiteral("安装工程单价第[%1]号有错误!").arg(c.nn));
        EXPECT_EQ(p.f.prompter.asked()[0].icon, Prompter::Icon::Critical);
        EXPECT_EQ(p.f.prompter.asked()[1].text, QStringLiteral("安装工程单价第[8]号有错误!"));
        ASSERT_EQ(p.results(c.nn).size(), 1u);
        ASSERT_EQ(p.analyses(c.nn).size(), 1u);
        expectSameRow(p.result(c.nn), before1);
        expectSameRow(p.analysis(c.nn), before2);
        EXPECT_TRUE(p.results(8).empty());
        EXPECT_TRUE(p.analyses(8).empty());
    }
}

// No input row has number 12, so that calculation fails. Row 4 then has its analysis row but no
// result row once adanjia1 is emptied.
TEST(InstallUnitPrice, FailsWithoutItsFlatRowOrWithOnlyOneResultRow) {
    InstallProject p;
    p.calc(12);
    p.calc(4);
    const QSqlRecord before = p.analysis(4).record;
    p.project().exec("DELETE FROM adanjia1");
    // This run fails too. It writes no result row and leaves the analysis row as recorded.
    p.calc(4);
    ASSERT_EQ(p.f.prompter.asked().size(), 2u);
    EXPECT_EQ(p.f.prompter.asked()[0].text, QStringLiteral("安装工程单价第[12]号有错误!"));
    EXPECT_EQ(p.f.prompter.asked()[1].text, QStringLiteral("安装工程单价第[4]号有错误!"));
    EXPECT_TRUE(p.results(12).empty());
    EXPECT_TRUE(p.results(4).empty());
    EXPECT_EQ(p.analysis(4).record, before);
}

}  // namespace
