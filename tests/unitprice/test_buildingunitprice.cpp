#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <map>

#include "common/database.h"
#include "common/prompter.h"
#include "unitprice/buildingunitprice.h"
#include "unitprice/unitpriceengine.h"
#include "unitprice/unitpricefixture.h"

using namespace zv;
using namespace zv::test;

namespace {

const QVariant kNull{QMetaType::fromType<double>()};
const QString kTitle = QStringLiteral("计算建筑单价");

void expectDouble(const QVariant& stored, double expected, const char* what) {
    expectClose(stored, expected, 1e-9, what);
}

void expectSlots(const Row& analysis, const std::vector<Slot>& slotValues) {
    test::expectSlots(analysis, slotValues, 1e-9);
}

// A project with the basic prices, machines and quotas of the worked example:
//   labour 10, 8, 6, 4 an hour; feilu row 1: band 2000以下 (day 1, machine 1), n2 2 %, n4 7 %, n5 3 %;
//   fee category 4: site cost 8 %, indirect cost 5 %, both on the running subtotal;
//   base prices: sand 70, stone 60, block stone 50;
//   materials: 10 砂子 80, 11 碎石 55, 20 钢筋 3000, 2 柴油 4 (fuel of the standard machine);
//   mixes: 702 C10混凝土 200 (sand 0.5, stone 0.8), 752 M7.5水泥砂浆 150 (sand 1.1, stone 0);
//   standard machine 1920: 8 + 6 + 0 + 1 h × 6 + 5 kg × 4 = 40 (priced on demand);
//   group 1201: 2 × 1101 (20 + 10 + 2 h × 6 + 3 = 45) + 1 × 1102 (10 + 5 + 1 h × 6 + 4 = 25) = 115.
struct BuildingProject : UnitPriceProject {
    BuildingProject()
        : UnitPriceProject(QStringLiteral("jdanjiashuru"), QStringLiteral("jdanjia1"),
                           QStringLiteral("jdanjia2")) {
        setFeeRow(
            1, {{"hb", QStringLiteral("2000以下")}, {"n1", 1}, {"n2", 2}, {"n3", 3}, {"n4", 7}, {"n5", 3}});
        setFeeRow(2, {{"n4", 8}, {"m4", 0}});
        setFeeRow(3, {{"n4", 5}, {"m4", 0}});
        setBasePrices(70, 60, 50);

        addMaterial(2, QStringLiteral("柴油"), 4);
        addMaterial(10, QStringLiteral("砂子"), 80);
        addMaterial(11, QStringLiteral("碎石"), 55);
        addMaterial(20, QStringLiteral("钢筋"), 3000);
        addMix(702, QStringLiteral("C10混凝土"), 200, 0.5, 0.8);
        addMix(752, QStringLiteral("M7.5水泥砂浆"), 150, 1.1, 0);

        addStandardMachine(QStringLiteral("自卸汽车 5t"));
        project().addRow(QStringLiteral("bujjixie"), {{"nn", 1101},
                                                      {"name", QStringLiteral("搅拌机")},
                                                      {"zhejiu", 20},
                                                      {"xiuli", 10},
                                                      {"day1", 2},
                                                      {"qita", 3}});
        project().addRow(QStringLiteral("bujjixie"), {{"nn", 1102},
                                                      {"name", QStringLiteral("胶轮车")},
                                                      {"zhejiu", 10},
                                                      {"xiuli", 5},
                                                      {"day1", 1},
                                                      {"qita", 4}});
        project().addRow(QStringLiteral("bujjixiezushi"), {{"nn", 1201},
                                                           {"name", QStringLiteral("拌和系统")},
                                                           {"kindt", 2},
                                                           {"n1", 1101},
                                                           {"m1", 2},
                                                           {"n2", 1102},
                                                           {"m2", 1}});

        // G99001: 100 m3, labour 10/20/30/40 h, every kind of resource line.
        addQuota(*f.ctx.EstimateQuotaDatabase, QStringLiteral("de"), QStringLiteral("99001"),
                 {{"method", QStringLiteral("机械拌制")},
                  {"unit", QStringLiteral("m3")},
                  {"unitc", 100},
                  {"day1", 10},
                  {"day2", 20},
                  {"day3", 30},
                  {"day4", 40}},
                 {{20, 0.1},
                  {10, 2},
                  {11, 3},
                  {700, 1.03},
                  {251, 0.5},
                  {1920, 5},
                  {1201, 2},
                  {999, 2},
                  {9999, 5},
                  {998, 1},
                  {1000, 3}});
        // BJ1: a supplementary quota of 10 m2 whose unit the unit price does not take.
        addQuota(project(), QStringLiteral("bujde"), QStringLiteral("BJ1"),
                 {{"method", QStringLiteral("人工")},
                  {"unit", QStringLiteral("m2")},
                  {"unitc", 10},
                  {"day1", 1},
                  {"day4", 1}},
                 {{20, 0.05}, {999, 3}});

        // Unit price 7: G99001 × 1 with its mixes, an empty line 2, BJ1 × (1+1).
        addFlat(7, QStringLiteral("C10混凝土衬砌"), QStringLiteral("04、枢纽混凝土浇筑工程"),
                {{"de1", QStringLiteral(" g99001 ")},
                 {"xs1", QStringLiteral("1")},
                 {"xs1eval", 1},
                 {"hnt1", QStringLiteral("702")},
                 {"sha1", QStringLiteral("752砂浆")},
                 {"xs2", QStringLiteral("1")},
                 {"xs2eval", 1},
                 {"de3", QStringLiteral("BJ1")},
                 {"xs3", QStringLiteral(" 1+1 ")},
                 {"xs3eval", 2}});

        calcMachineCosts();
    }

    void setBasePrices(const QVariant& sand, const QVariant& stone, const QVariant& block) {
        setRow(QStringLiteral("xuanxiang"), 14, {{"x1", sand}});
        setRow(QStringLiteral("xuanxiang"), 15, {{"x1", stone}});
        setRow(QStringLiteral("xuanxiang"), 16, {{"x1", block}});
    }
    void addMaterial(int nn, const QString& name, const QVariant& price4) {
        project().addRow(QStringLiteral("jcailiao1"), {{"nn", nn}, {"name", name}, {"price4", price4}});
    }
    void setMaterialPrice(int nn, const QVariant& price4) {
        project().exec(QStringLiteral("UPDATE jcailiao1 SET price4 = ? WHERE nn = ?"), {price4, nn});
    }
    void addMix(int nn, const QString& name, const QVariant& price, double sand, double stone) {
        project().addRow(QStringLiteral("hnt"),
                         {{"nn", nn}, {"name", name}, {"price", price}, {"sha1", sand}, {"shi1", stone}});
    }
    void addFlat(int nn, const QString& name, const QString& fei, FieldValues slotValues) {
        slotValues.emplace_back("nn", nn);
        slotValues.emplace_back("name", name);
        slotValues.emplace_back("fei", fei);
        project().addRow(QStringLiteral("jdanjiashuru"), slotValues);
    }

    void calc(qint16 nn) { CalcBuildingUnitPrice(f.ctx, nn); }
};

// Line 1 (c = 1):  labour L = 10×10 + 8×20 + 6×30 + 4×40 = 600
//   20 钢筋 0.1 × 3000 = 300; 10 砂子 2 × min(80, 70) = 140; 11 碎石 3 × min(55, 60) = 165;
//   700 → 702: 1.03 × 200 = 206; 251 → 752: 0.5 × 150 = 75; 1201: 2 × 115 = 230; 1920: 5 × 40 = 200;
//   1000: a line of amount 0 that no merge takes;
//   999: (300 + 140 + 165 + 206 + 75) × 2 % = 886 × 0.02 = 17.72; 9999: (200 + 230) × 5 % = 21.5;
//   998: (600 + 430 + 21.5) × 1 % = 10.515.
// Line 3 (c = 2):  L = 2×(10×1) + 2×(4×1) = 28; 20 钢筋 2 × (0.05 × 3000) = 300; 999: 300 × 3 % = 9.
// Hours: 10 + 2, 20, 30, 40 + 2 = 12, 20, 30, 42; pay 120, 160, 180, 168; RG = 628.
TEST(BuildingUnitPrice, WorkedExampleGivesEveryAmountAndSlot) {
    BuildingProject p;
    p.calc(7);
    EXPECT_TRUE(p.f.prompter.asked().empty());

    const Row r = p.result(7);
    EXPECT_EQ(r.value("name").toString(), QStringLiteral("C10混凝土衬砌"));
    EXPECT_EQ(r.value("dinge").toString(), QStringLiteral("[g99001]×1+[BJ1]×1+1"));
    EXPECT_EQ(r.value("unitc").toString(), QStringLiteral("100m3"));
    EXPECT_EQ(r.value("unit").toDouble(), 100);
    EXPECT_EQ(r.value("method").toString(), QStringLiteral(" 机械拌制 人工"));
    // D = (80 − 70) × (2 + 1.03 × 0.5 + 0.5 × 1.1) = 30.65, taxed: × 1.03 = 31.5695; stone 55 < 60 adds
    // nothing.
    const std::vector<std::pair<const char*, double>> amounts{
        {"feiluqtzjf", 0.02},
        {"feiluxcjf", 0.08},
        {"feilujjf", 0.05},
        {"feilujhlr", 0.07},
        {"feilusj", 0.03},
        {"pricerengong", 628},
        {"pricecailiao", 1223.235},    // 140 + 165 + 600 + 206 + 75 + 10.515 + 26.72
        {"pricejixie", 451.5},         // 200 + 230 + 21.5
        {"pricezhijie", 2302.735},     // 628 + 1223.235 + 451.5
        {"priceqitazhijie", 46.0547},  // 2302.735 × 0.02
        {"pricexianchang", 184.2188},  // 2302.735 × 0.08
        {"pricezhijiegongcheng", 2533.0085},
        {"pricejianjie", 126.650425},       // 2533.0085 × 0.05
        {"pricejihualirun", 186.17612475},  // (126.650425 + 2533.0085) × 0.07
        {"priceshuijin", 85.3750514925},    // (126.650425 + 2533.0085 + 186.17612475) × 0.03
        {"priceshashijiacha", 31.5695},
        {"price1", 2962.7796012425},  // JJ + ZG + LR + SJ + D
        {"jsxc", 2302.735},
        {"jsjj", 2533.0085}};
    for (const auto& [field, expected] : amounts) expectSingle(r.value(field), expected, field);
    EXPECT_DOUBLE_EQ(r.value("price2").toDouble(), 29.628);  // 2962.7796 / 100, three decimals

    const Row a = p.analysis(7);
    EXPECT_EQ(a.value("kindm").toInt(), 7);
    EXPECT_EQ(a.value("kindc").toInt(), 3);
    EXPECT_EQ(a.value("kindt").toInt(), 10);
    EXPECT_EQ(a.value("rgdj").toDouble(), 0);
    const double hours[4] = {12, 20, 30, 42}, pay[4] = {120, 160, 180, 168};
    for (int g = 0; g < 4; ++g) {
        expectDouble(a.value(QStringLiteral("day%1").arg(g + 1)), hours[g], "day");
        expectDouble(a.value(QStringLiteral("pay%1").arg(g + 1)), pay[g], "pay");
    }
    // Materials by code, then machines; the percent items with price 0 and 1E-6 per quota line.
    expectSlots(a, {{10, "砂子", 70, 2, 140},
                    {11, "碎石", 55, 3, 165},
                    {20, "钢筋", 3000, 0.2, 600},
                    {702, "C10混凝土", 200, 1.03, 206},
                    {752, "M7.5水泥砂浆", 150, 0.5, 75},
                    {998, "零星材料费(%)", 0, 1e-6, 10.515},
                    {999, "其他材料费(%)", 0, 2e-6, 26.72},
                    {1201, "拌和系统", 115, 2, 230},
                    {1920, "自卸汽车 5t", 40, 5, 200},
                    {9999, "其他机械使用费(%)", 0, 1e-6, 21.5}});
    EXPECT_TRUE(a.isNull("n11"));

    // The standard machine was priced on demand; the scratch tables keep the last unit price's lines:
    // 11 of line 1 and 2 of line 3, and line 3's alone in lsjdanjia.
    EXPECT_EQ(p.project().readWhere("tdefeiyong", "nn", 1920).size(), 1u);
    EXPECT_EQ(p.project().count("lsjiandanjia"), 13);
    EXPECT_EQ(p.project().count("lsjdanjia"), 2);
}

// Band 2000-2500: day 1.1, machine 1.25. Hours 1.1 × (12, 20, 30, 42) = 13.2, 22, 33, 46.2; pay 132,
// 176, 198, 184.8, RG = 690.8. 998 of line 1 on (1.1 × 600 + 451.5) × 1 % = 11.115: the machine amounts
// before 1.25; 9999 stays 21.5. CL = 1223.235 − 10.515 + 11.115 = 1223.835; JX = 1.25 × 451.5 = 564.375.
TEST(BuildingUnitPrice, AltitudeBandScalesHoursAndMachinesButNotThePercentBases) {
    BuildingProject p;
    p.setFeeRow(1, {{"hb", QStringLiteral("2000-2500")}});
    p.calc(7);
    EXPECT_TRUE(p.f.prompter.asked().empty());

    const Row r = p.result(7);
    const std::vector<std::pair<const char*, double>> amounts{{"pricerengong", 690.8},
                                                              {"pricecailiao", 1223.835},
                                                              {"pricejixie", 564.375},
                                                              {"pricezhijie", 2479.01},
                                                              {"priceqitazhijie", 49.5802},
                                                              {"pricexianchang", 198.3208},
                                                              {"pricezhijiegongcheng", 2726.911},
                                                              {"pricejianjie", 136.34555},
                                                              {"pricejihualirun", 200.4279585},
                                                              {"priceshuijin", 91.910535255},
                                                              {"priceshashijiacha", 31.5695},
                                                              {"price1", 3187.164543755}};
    for (const auto& [field, expected] : amounts) expectSingle(r.value(field), expected, field);
    EXPECT_DOUBLE_EQ(r.value("price2").toDouble(), 31.872);

    const Row a = p.analysis(7);
    const double hours[4] = {13.2, 22, 33, 46.2};
    for (int g = 0; g < 4; ++g) expectDouble(a.value(QStringLiteral("day%1").arg(g + 1)), hours[g], "day");
    expectSlots(a, {{10, "砂子", 70, 2, 140},
                    {11, "碎石", 55, 3, 165},
                    {20, "钢筋", 3000, 0.2, 600},
                    {702, "C10混凝土", 200, 1.03, 206},
                    {752, "M7.5水泥砂浆", 150, 0.5, 75},
                    {998, "零星材料费(%)", 0, 1e-6, 11.115},
                    {999, "其他材料费(%)", 0, 2e-6, 26.72},
                    {1201, "拌和系统", 115, 2.5, 287.5},
                    {1920, "自卸汽车 5t", 40, 6.25, 250},
                    {9999, "其他机械使用费(%)", 0, 1.25e-6, 26.875}});
}

// Flags of category 4 set in rows 2 and 3: XC = RG × 8 % = 50.24 and JJ = RG × 5 % = 31.4, both on 628;
// ZG = 46.0547 + 2302.735 + 50.24 = 2399.0297; LR = (31.4 + 2399.0297) × 0.07 = 170.130079;
// SJ = 2600.559779 × 0.03 = 78.01679337; price1 = 2600.559779 + 78.01679337 + 31.5695 = 2710.14607237.
TEST(BuildingUnitPrice, LabourFlagsTakeTheFeesOnLabourAlone) {
    BuildingProject p;
    p.setFeeRow(2, {{"m4", 1}});
    p.setFeeRow(3, {{"m4", 1}});
    p.calc(7);

    const Row r = p.result(7);
    const std::vector<std::pair<const char*, double>> amounts{{"pricexianchang", 50.24},
                                                              {"jsxc", 628},
                                                              {"pricezhijiegongcheng", 2399.0297},
                                                              {"pricejianjie", 31.4},
                                                              {"jsjj", 628},
                                                              {"pricejihualirun", 170.130079},
                                                              {"priceshuijin", 78.01679337},
                                                              {"price1", 2710.14607237}};
    for (const auto& [field, expected] : amounts) expectSingle(r.value(field), expected, field);
    EXPECT_DOUBLE_EQ(r.value("price2").toDouble(), 27.101);
}

// M1 (c = 1): 20 × 1 = 3000; 700 without a mix: code 0; 30 水泥 × 1 = 300; 1000 × 3.
// M2 (c = 1): 20 × 0.5 = 1500; 30 × −1 = −300.
// Merged: 0 (2, price 0), 20 (1.5, 4500); 30 cancels to 0 and is dropped with its amounts; 1000 is
// neither a material nor a machine. CL = 4500.
TEST(BuildingUnitPrice, MergeSumsCancelsAndDropsLines) {
    BuildingProject p;
    p.addMaterial(30, QStringLiteral("水泥"), 300);
    BuildingProject::addQuota(p.project(), "bujde", "M1", {{"unit", QStringLiteral("m3")}, {"unitc", kNull}},
                              {{20, 1}, {700, 2}, {30, 1}, {1000, 3}});
    BuildingProject::addQuota(p.project(), "bujde", "M2", {}, {{20, 0.5}, {30, -1}});
    p.addFlat(8, QStringLiteral("合并"), QStringLiteral("1"),
              {{"de1", QStringLiteral("M1")},
               {"xs1", QStringLiteral("1")},
               {"xs1eval", 1},
               {"de2", QStringLiteral("M2")},
               {"xs2", QStringLiteral("1")},
               {"xs2eval", 1}});
    p.calc(8);
    EXPECT_TRUE(p.f.prompter.asked().empty());

    const Row a = p.analysis(8);
    EXPECT_EQ(a.value("kindm").toInt(), 2);
    EXPECT_EQ(a.value("kindc").toInt(), 0);
    expectSlots(a, {{0, "", 0, 2, 0}, {20, "钢筋", 3000, 1.5, 4500}});
    const Row r = p.result(8);
    expectSingle(r.value("pricecailiao"), 4500, "pricecailiao");
    expectSingle(r.value("pricejixie"), 0, "pricejixie");
    EXPECT_EQ(r.value("unitc").toString(), QStringLiteral("1m3"));  // no unit count: 1
    EXPECT_TRUE(r.isNull("method"));                                // M1 has no method
}

// A case designed so that every single-precision step shows in the stored figures: had any of them
// (the labour rates, the five fee rates, the block-stone base price, the resource unit prices, the
// line's labour cost, the material and machine sums, the stone inside the mixes, each step of the
// price difference, each value of the fee chain, price2 before its rounding) been kept in double, at
// least one figure below would differ. Fee rates and price differences are far above real ones so
// that each rounding reaches the total. Band 2000-2500 (day 1.1, machine 1.25), fee category 4.
TEST(BuildingUnitPrice, EverySinglePrecisionStepShowsInTheStoredFigures) {
    BuildingProject p;
    p.setLabourRates({10.77, 11.03, 6.98, 11.98});
    p.setFeeRow(1, {{"hb", QStringLiteral("2000-2500")}, {"n2", 57.55}, {"n4", 75.938}, {"n5", 43.06}});
    p.setFeeRow(2, {{"n4", 84.75}});
    p.setFeeRow(3, {{"n4", 57.455}});
    p.setBasePrices(68.71, 57.93, 42.58);
    p.setMaterialPrice(10, 363.98);
    p.setMaterialPrice(11, 297.76);
    p.setMaterialPrice(20, 3262.52);
    p.addMaterial(21, QStringLiteral("块石"), 417.31);
    p.project().exec("UPDATE hnt SET price = 395.54, sha1 = 0.552, shi1 = 0.869 WHERE nn = 702");
    p.project().addRow("tdefeiyong", {{"nn", 1930}, {"name", QStringLiteral("混凝土泵")}, {"price", 194.79}});
    BuildingProject::addQuota(p.project(), "bujde", "PB1",
                              {{"unit", QStringLiteral("m3")},
                               {"unitc", 10},
                               {"day1", 73.4},
                               {"day2", 43.4},
                               {"day3", 60.7},
                               {"day4", 36}},
                              {{20, 0.69},
                               {10, 0.395},
                               {11, 0.895},
                               {21, 13.028},
                               {700, 25.681},
                               {1930, 6.52},
                               {999, 6.5},
                               {9999, 13.8},
                               {998, 12.9}});
    p.addFlat(20, QStringLiteral("混凝土"), QStringLiteral("04"),
              {{"de1", QStringLiteral("PB1")},
               {"xs1", QStringLiteral("1.2")},
               {"xs1eval", 1.2},
               {"hnt1", QStringLiteral("702")}});
    p.calc(20);
    ASSERT_TRUE(p.f.prompter.asked().empty());

    expectStored(p.result(20), {{"feiluqtzjf", 0.575500011f},   {"feiluxcjf", 0.847500026f},
                                {"feilujjf", 0.574549973f},     {"feilujhlr", 0.759379983f},
                                {"feilusj", 0.430599988f},      {"pricerengong", 2803.92554f},
                                {"pricecailiao", 17254.0371f},  {"pricejixie", 2167.94263f},
                                {"pricezhijie", 22225.9062f},   {"priceqitazhijie", 12791.0098f},
                                {"pricexianchang", 18836.457f}, {"pricezhijiegongcheng", 53853.375f},
                                {"pricejianjie", 30941.4551f},  {"pricejihualirun", 64391.4961f},
                                {"priceshuijin", 64239.6289f},  {"priceshashijiacha", 25323.709f},
                                {"price1", 238749.656f},        {"price2", 23874.96},
                                {"jsxc", 22225.9062f},          {"jsjj", 53853.375f}});
    const Row a = p.analysis(20);
    ASSERT_EQ(a.value("n6").toInt(), 998);  // its amount is the only figure the line's labour cost reaches
    expectStored(a, {{"pay1", 1043.4838043518066},
                     {"pay2", 631.88662470245367},
                     {"pay3", 559.26552152824411},
                     {"pay4", 569.28957824707038},
                     {"p6", 585.43806037762351}});
}

// A quota whose kindt is 0 or empty adds its labour hours only: the resource pairs it still holds,
// a percent item among them, are never read. Line 1: K0 × 2, 5 h of grade 1 and pairs 20 × 1 and
// 999 × 10; line 2: BJ1 × 1, 1 h of grades 1 and 4, 20 钢筋 0.05 (150) and 999 of 3 % (4.5).
TEST(BuildingUnitPrice, QuotaLineWithoutResourceLinesAddsItsLabourOnly) {
    for (const QVariant& kindt : {QVariant(0), kNull}) {
        SCOPED_TRACE(kindt.toString().toStdString());
        BuildingProject p;
        BuildingProject::addQuota(p.project(), "bujde", "K0", {{"unitc", 10}, {"day1", 5}},
                                  {{20, 1}, {999, 10}});
        p.project().exec("UPDATE bujde SET kindt = ? WHERE number = 'K0'", {kindt});
        p.addFlat(9, QStringLiteral("无资源"), QStringLiteral("04"),
                  {{"de1", QStringLiteral("K0")},
                   {"xs1", QStringLiteral("2")},
                   {"xs1eval", 2},
                   {"de2", QStringLiteral("BJ1")},
                   {"xs2", QStringLiteral("1")},
                   {"xs2eval", 1}});
        p.calc(9);
        ASSERT_TRUE(p.f.prompter.asked().empty());

        const Row a = p.analysis(9);
        EXPECT_EQ(a.value("kindt").toInt(), 2);
        expectSlots(a, {{20, "钢筋", 3000, 0.05, 150}, {999, "其他材料费(%)", 0, 1e-6, 4.5}});
        expectDouble(a.value("day1"), 11, "day1");  // 2 × 5 + 1
        expectDouble(a.value("day4"), 1, "day4");
        const Row r = p.result(9);
        expectSingle(r.value("pricerengong"), 114, "pricerengong");  // 11 × 10 + 1 × 4
        expectSingle(r.value("pricecailiao"), 154.5, "pricecailiao");
        EXPECT_EQ(r.value("unit").toDouble(), 10);  // the first quota line's unit count all the same
    }
}

// A number that stands twice among the flattened rows is calculated from the first of them, each
// time, into one pair of result rows.
TEST(BuildingUnitPrice, NumberStandingTwiceIsCalculatedFromItsFirstRow) {
    BuildingProject p;
    p.addFlat(7, QStringLiteral("第二行"), QStringLiteral("04"),
              {{"de1", QStringLiteral("BJ1")}, {"xs1", QStringLiteral("1")}, {"xs1eval", 1}});
    p.calc(7);
    const QSqlRecord first = p.result(7).record, firstAnalysis = p.analysis(7).record;
    p.calc(7);
    EXPECT_TRUE(p.f.prompter.asked().empty());
    ASSERT_EQ(p.results(7).size(), 1u);
    ASSERT_EQ(p.analyses(7).size(), 1u);
    EXPECT_EQ(p.result(7).value("name").toString(), QStringLiteral("C10混凝土衬砌"));
    EXPECT_EQ(p.result(7).value("dinge").toString(), QStringLiteral("[g99001]×1+[BJ1]×1+1"));
    EXPECT_EQ(p.result(7).record, first);
    EXPECT_EQ(p.analysis(7).record, firstAnalysis);
}

// One quota line with the material under test; price difference D = (budget − base) × quantity × 1.03.
TEST(BuildingUnitPrice, SandAndStonePriceDifference) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> lines;  // code, quantity
        std::map<int, double> budgets;                 // budget prices set for the case
        QVariant sand, stone, block;                   // base prices
        double price;                                  // unit price of the first line
        double difference;
    };
    const std::vector<Case> cases{
        // Sand below its base: priced as budgeted, no difference.
        {"sand below base", {{10, 2}}, {{10, 60}}, 70, 60, 50, 60, 0},
        // (80 − 70) × 2 × 1.03 = 20.6
        {"sand above base", {{10, 2}}, {}, 70, 60, 50, 70, 20.6},
        // Stone in mix 702 counts towards 11 above its base (sand at its base adds nothing):
        // (65 − 60) × (3 + 2 × 0.8) × 1.03 = 23.69
        {"stone above base with a mix", {{11, 3}, {702, 2}}, {{11, 65}, {10, 70}}, 70, 60, 50, 60, 23.69},
        // 11 at 55 below 60: the stone inside the mix adds nothing either; sand of the mix
        // (80 − 70) × 2 × 0.5 × 1.03 = 10.3
        {"stone below base, sand in mix", {{11, 3}, {702, 2}}, {}, 70, 60, 50, 55, 10.3},
        // 15 against the stone base: (66 − 60) × 4 × 1.03 = 24.72
        {"code 15 with stone", {{15, 4}}, {{15, 66}}, 70, 60, 50, 60, 24.72},
        // 21 against the block-stone base: (58 − 50) × 5 × 1.03 = 41.2
        {"block stone", {{21, 5}}, {{21, 58}}, 70, 60, 50, 50, 41.2},
        // Empty base prices count 0: every such material priced 0, its whole price the difference:
        // 80 × 1 + 55 × 2 + 58 × 1 = 248, × 1.03 = 255.44
        {"no base prices", {{10, 1}, {11, 2}, {21, 1}}, {{21, 58}}, kNull, kNull, kNull, 0, 255.44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildingProject p;
        p.addMaterial(15, QStringLiteral("砾石"), 0);
        p.addMaterial(21, QStringLiteral("块石"), 0);
        for (const auto& [code, budget] : c.budgets) p.setMaterialPrice(code, budget);
        p.setBasePrices(c.sand, c.stone, c.block);
        BuildingProject::addQuota(p.project(), "bujde", "S1", {}, c.lines);
        p.addFlat(
            9, QStringLiteral("砂石"), QStringLiteral("01"),
            {{"de1", QStringLiteral("S1")}, {"xs1", QStringLiteral("1")}, {"xs1eval", 1}, {"hnt1", "702"}});
        p.calc(9);
        EXPECT_TRUE(p.f.prompter.asked().empty());
        expectDouble(p.analysis(9).value("nj1"), c.price, "nj1");
        expectSingle(p.result(9).value("priceshashijiacha"), c.difference, "priceshashijiacha");
    }
}

// Every failure shows the message, leaves unit price 7's rows as they were and gives unit price 8,
// calculated for the first time, no rows.
TEST(BuildingUnitPrice, FailuresKeepEarlierResults) {
    struct Case {
        const char* name;
        std::function<void(BuildingProject&)> breakIt;
        int scratchLines = -1;  // lsjiandanjia rows the failure leaves, when checked
    };
    const std::vector<Case> cases{
        {"three labour rows",
         [](BuildingProject& p) {
             p.project().exec("DELETE FROM man WHERE rowid = (SELECT max(rowid) FROM man)");
         }},
        {"empty labour rate",
         [](BuildingProject& p) {
             p.setRow("man", 1, {{"price2", kNull}});
         }},
        {"two fee rows", [](BuildingProject& p) { p.project().exec("DELETE FROM feilu WHERE id = 3"); }},
        {"empty band",
         [](BuildingProject& p) {
             p.setFeeRow(1, {{"hb", kNull}});
         }},
        {"empty n3 of row 1",
         [](BuildingProject& p) {
             p.setFeeRow(1, {{"n3", kNull}});
         }},
        {"unknown band",
         [](BuildingProject& p) {
             p.setFeeRow(1, {{"hb", QStringLiteral("9000以上")}});
         }},
        {"sixteen option rows",
         [](BuildingProject& p) {
             p.project().exec(
                 "DELETE FROM xuanxiang WHERE rowid >= (SELECT rowid FROM xuanxiang ORDER BY rowid LIMIT 1 "
                 "OFFSET 16)");
         }},
        {"empty fee text",
         [](BuildingProject& p) {
             p.setFlat(7, {{"fei", kNull}});
             p.setFlat(8, {{"fei", kNull}});
         }},
        {"fee category 15",
         [](BuildingProject& p) {
             p.setFlat(7, {{"fei", "15"}});
             p.setFlat(8, {{"fei", "15"}});
         }},
        {"empty site rate",
         [](BuildingProject& p) {
             p.setFeeRow(2, {{"n4", kNull}});
         }},
        {"empty indirect flag",
         [](BuildingProject& p) {
             p.setFeeRow(3, {{"m4", kNull}});
         }},
        {"quota of line 3 missing", [](BuildingProject& p) { p.project().exec("DELETE FROM bujde"); }, 11},
        {"empty budget price", [](BuildingProject& p) { p.setMaterialPrice(11, kNull); }},
        {"empty mix price",
         [](BuildingProject& p) { p.project().exec("UPDATE hnt SET price = NULL WHERE nn = 752"); }},
        {"no used quota line",
         [](BuildingProject& p) {
             p.setFlat(7, {{"de1", kNull}, {"de3", " "}});
             p.setFlat(8, {{"de1", kNull}, {"de3", kNull}});
         }},
        {"unit count 0",
         [](BuildingProject& p) {
             p.f.ctx.EstimateQuotaDatabase->exec("UPDATE de SET unitc = 0 WHERE number = ?", {"99001"});
         }},
        {"fewer slotValues than merged lines",
         [](BuildingProject& p) {
             p.project().exec(
                 "CREATE TABLE narrow AS SELECT nn, kindt, kindm, kindc, rgdj, day1, day2, day3, day4, pay1, "
                 "pay2, pay3, pay4, "
                 "n1, nm1, nj1, m1, p1, n2, nm2, nj2, m2, p2 FROM jdanjia2");
             p.project().exec("DROP TABLE jdanjia2");
             p.project().exec("ALTER TABLE narrow RENAME TO jdanjia2");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildingProject p;
        p.calc(7);
        ASSERT_TRUE(p.f.prompter.asked().empty());
        const QSqlRecord before1 = p.result(7).record, before2 = p.analysis(7).record;
        p.project().exec("INSERT INTO jdanjiashuru SELECT * FROM jdanjiashuru WHERE nn = 7");
        p.project().exec(
            "UPDATE jdanjiashuru SET nn = 8 WHERE rowid = (SELECT max(rowid) FROM jdanjiashuru)");

        c.breakIt(p);
        p.calc(7);
        p.calc(8);
        ASSERT_EQ(p.f.prompter.asked().size(), 2u);
        EXPECT_EQ(p.f.prompter.asked()[0].title, kTitle);
        EXPECT_EQ(p.f.prompter.asked()[0].text, QStringLiteral("建筑工程单价第[7]号有错误!"));
        EXPECT_EQ(p.f.prompter.asked()[0].icon, Prompter::Icon::Critical);
        EXPECT_EQ(p.f.prompter.asked()[1].text, QStringLiteral("建筑工程单价第[8]号有错误!"));
        ASSERT_EQ(p.results(7).size(), 1u);
        ASSERT_EQ(p.analyses(7).size(), 1u);
        expectSameRow(p.result(7), before1);
        expectSameRow(p.analysis(7), before2);
        EXPECT_TRUE(p.results(8).empty());
        EXPECT_TRUE(p.analyses(8).empty());
        if (c.scratchLines >= 0) {
            // Line 1's lines and its on-demand machine stay.
            EXPECT_EQ(p.project().count("lsjiandanjia"), c.scratchLines);
            EXPECT_EQ(p.project().readWhere("tdefeiyong", "nn", 1920).size(), 1u);
        }
    }
}

TEST(BuildingUnitPrice, FailsWithoutItsFlatRowOrWithOnlyOneResultRow) {
    BuildingProject p;
    p.calc(12);
    p.calc(7);
    const QSqlRecord before = p.result(7).record;
    p.project().exec("DELETE FROM jdanjia2");
    p.calc(7);
    ASSERT_EQ(p.f.prompter.asked().size(), 2u);
    EXPECT_EQ(p.f.prompter.asked()[0].text, QStringLiteral("建筑工程单价第[12]号有错误!"));
    EXPECT_EQ(p.f.prompter.asked()[1].text, QStringLiteral("建筑工程单价第[7]号有错误!"));
    EXPECT_TRUE(p.results(12).empty());
    EXPECT_EQ(p.result(7).record, before);
    EXPECT_TRUE(p.analyses(7).empty());
}

// A second calculation rewrites the one pair of rows; slotValues above the new count keep what was there.
TEST(BuildingUnitPrice, RecalculationRewritesInPlaceAndLeavesHigherSlots) {
    BuildingProject p;
    p.calc(7);
    p.setFlat(7, {{"de1", kNull}});
    p.calc(7);
    EXPECT_TRUE(p.f.prompter.asked().empty());
    ASSERT_EQ(p.results(7).size(), 1u);
    ASSERT_EQ(p.analyses(7).size(), 1u);
    const Row a = p.analysis(7);
    // BJ1 alone: 20 钢筋 2 × 0.05 = 0.1 (300) and 999 (9); slot 10 still holds 9999 of the first run.
    EXPECT_EQ(a.value("kindt").toInt(), 2);
    expectSlots(a, {{20, "钢筋", 3000, 0.1, 300}, {999, "其他材料费(%)", 0, 1e-6, 9}});
    EXPECT_EQ(a.value("n10").toInt(), 9999);
    EXPECT_EQ(p.result(7).value("unitc").toString(), QStringLiteral("10m2"));
}

// A run scope shares what does not change between unit prices; the results are those of single calls.
TEST(BuildingUnitPrice, RunScopeGivesTheSameResults) {
    BuildingProject single;
    single.calc(7);
    single.setFeeRow(1, {{"hb", QStringLiteral("2000-2500")}});
    single.calc(7);  // read afresh without a scope

    BuildingProject scoped;
    scoped.setFeeRow(1, {{"hb", QStringLiteral("2000-2500")}});
    {
        UnitPriceRunScope scope(scoped.f.ctx);
        scoped.calc(7);
        scoped.calc(12);  // no such unit price: fails alone
        scoped.calc(7);
    }
    ASSERT_EQ(scoped.f.prompter.asked().size(), 1u);
    EXPECT_EQ(scoped.result(7).record, single.result(7).record);
    EXPECT_EQ(scoped.analysis(7).record, single.analysis(7).record);
    // The scratch tables hold the last unit price's lines once the run has ended.
    EXPECT_EQ(scoped.project().count("lsjiandanjia"), 13);
    EXPECT_EQ(scoped.project().count("lsjdanjia"), 2);
}

}  // namespace
