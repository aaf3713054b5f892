/*
 * Checks the per-item passes that write labour, fuel and power, and material figures into a part's
 * item table, using unit prices, machines and machine groups set up through the fixture. Each test
 * builds unit prices and machines, adds priced rows to a part, runs the passes through runPasses
 * and reads the written fields back by row name. The expected numbers trace how a row's quantity
 * is scaled by its unit price's unit, and which codes count in building parts and which in
 * installation parts.
 */
#include "summary/itemresources.h"
#include "summaryfixture.h"

using namespace zv;
using namespace zv::test;

namespace {

// An empty QVariant, used wherever a figure, unit or quantity is left blank.
const QVariant N;  // empty

class ItemResourcesTest : public SummaryProject {
  protected:
    // Every pass of the part over its items as they stand.
    void runPasses(int n) {
        // All passes share one ResourceRun over the fixture's database and shared data, and run in
        // this order.
        ResourceRun run(db(), shared());
        CalcItemLabour(run, part(n));
        CalcItemFuelPower(run, part(n));
        // Materials run only for building parts, so installation item tables never get material
        // fields.
        if (part(n).kind == PartKind::Building) CalcItemMaterials(run, part(n));
    }
    double resource(int n, const char* name, const char* field) {
        return valueOf(part(n).itemTable, name, field).toDouble();
    }
};

TEST_F(ItemResourcesTest, BuildingLabourCountsOperatorsInGradeThreeFromSingleLineQuantities) {
    // Quantity 50 over unit 100 scales every figure by 0.5, so the grades give 0.5, 1, 1.5 and 2.
    // Machine 8001 adds 0.5 × 2 operator hours × 0.5 = 0.5 to grade three, which makes 2 there and
    // a total of 5.5. Codes 1, 9999 and 1000 add nothing.
    unitPrice(PartKind::Building, 1, 100, {1, 2, 3, 4}, {{8001, 0.5}, {1, 7}, {9999, 1}, {1000, 1}});
    supplementary(machine(8001, 2));
    // A group of a supplementary machine held twice and a standard machine without operator hours.
    unitPrice(PartKind::Building, 2, 1, {0, 0, 0, 0}, {{8501, 4}});
    // 4 groups × 2 machines × 1.5 hours at quantity 1 give 12; the standard machine with an empty
    // figure adds 0.
    group(8501, {{8002, 2}, {7701, 1}});
    supplementary(machine(8002, 1.5));
    standard(machine(7701, N));
    unitPrice(PartKind::Building, 3, 1, {0, 0, 0, 0}, {{8003, 0.1}});
    supplementary(machine(8003, 1));
    addRows("jianzhu", {priced("worked", "1", 50), priced("group", "2", 1), priced("single", "3", 1),
                        priced("no quantity", "1", N)});
    runPasses(1);
    EXPECT_DOUBLE_EQ(resource(1, "worked", "day1"), 0.5);
    EXPECT_DOUBLE_EQ(resource(1, "worked", "day2"), 1);
    EXPECT_DOUBLE_EQ(resource(1, "worked", "day3"), 2);
    EXPECT_DOUBLE_EQ(resource(1, "worked", "day4"), 2);
    EXPECT_DOUBLE_EQ(resource(1, "worked", "day"), 5.5);
    EXPECT_EQ(resource(1, "group", "day3"), 12);
    // 0.1 × 1 comes back as the float 0.1 rather than the double, so this path goes through single
    // precision.
    EXPECT_EQ(resource(1, "single", "day3"), static_cast<double>(0.1f));
    EXPECT_NE(resource(1, "single", "day3"), 0.1);
    EXPECT_EQ(resource(1, "no quantity", "day"), 0);
}

TEST_F(ItemResourcesTest, BuildingFuelComesFromMachinesOnly) {
    // Diesel row: 2.5 × 12.5 × 320 / 100 = 100 in cyou, while codes 1 and 3 at 50 add nothing to
    // qyou or dian in a building part.
    unitPrice(PartKind::Building, 4, 100, {}, {{8004, 2.5}, {1, 50}, {3, 50}});
    supplementary(machine(8004, 0, 0, 12.5, 0));
    unitPrice(PartKind::Building, 5, 1, {}, {{8502, 2}, {8010, 1}});
    // Power row at quantity 5: the group gives 2 × (1 × 10 + 3 × 4) × 5 = 220 in dian, and machine
    // 8010 adds 5 in dian and 5 in qyou. Code 9999 inside the group adds nothing.
    group(8502, {{8005, 1}, {7702, 3}, {9999, 1}});
    supplementary(machine(8005, 0, 0, 0, 10));
    standard(machine(7702, 0, 0, 0, 4));
    // A machine without diesel figures counts none.
    supplementary(machine(8010, 0, 1, N, 1));
    addRows("linshi", {priced("diesel", "4", 320), priced("power", "5", 5)});
    runPasses(4);
    EXPECT_EQ(resource(4, "diesel", "qyou"), 0);
    EXPECT_EQ(resource(4, "diesel", "cyou"), 100);
    EXPECT_EQ(resource(4, "diesel", "dian"), 0);
    EXPECT_EQ(resource(4, "power", "dian"), 220 + 5);
    EXPECT_EQ(resource(4, "power", "cyou"), 0);
    EXPECT_EQ(resource(4, "power", "qyou"), 5);
}

TEST_F(ItemResourcesTest, MainMaterialsByCodeGroupWithMixesBrokenDown) {
    db().addRow("hnt", {{"nn", 701}, {"shuini1", 0.3}, {"sha1", 0.45}, {"shi1", 0.8}});
    unitPrice(PartKind::Building, 6, 100, {}, {{10, 1.2}});
    unitPrice(PartKind::Building, 7, 1, {}, {{80, 500}});
    unitPrice(PartKind::Building, 8, 1, {}, {{81, 500}});
    unitPrice(PartKind::Building, 9, 1, {},
              {{8, 2},
               {9, 2},
               {73, 300},
               {72, 0.3},
               {44, 2},
               {45, 2000},
               {12, 1},
               {15, 1},
               {701, 1.05},
               {700, 9},
               {800, 9},
               {702, 9},
               {1, 9},
               {14, 9},
               {998, 9},
               {8004, 9}});
    addRows("jianzhu", {priced("sand", "6", 250), priced("explosives", "7", 1), priced("in grams", "8", 1),
                        priced("many", "9", 1)});
    runPasses(1);
    // Code 10 gives 1.2 × 250 / 100 = 3, all of it in sha.
    EXPECT_DOUBLE_EQ(resource(1, "sand", "sha"), 3);
    for (const char* other : {"shi", "kshi", "shuini", "mucai", "gangjin", "zhayao"})
        EXPECT_EQ(resource(1, "sand", other), 0) << other;
    // Code 80 is divided by 1000 and code 81 by a million, so 500 gives 0.5 and 0.0005.
    EXPECT_DOUBLE_EQ(resource(1, "explosives", "zhayao"), 0.5);
    EXPECT_DOUBLE_EQ(resource(1, "in grams", "zhayao"), 0.0005);
    EXPECT_DOUBLE_EQ(resource(1, "many", "mucai"), 1.3 + 2);
    // The mix code 701 is broken down through its hnt row: 1.05 × 0.3 = 0.315 shuini, 1.05 × 0.45
    // = 0.4725 sha and 1.05 × 0.8 = 0.84 shi. Codes 700 and 702 have no hnt row and add nothing.
    EXPECT_DOUBLE_EQ(resource(1, "many", "shuini"), 0.3 + 0.3 + 0.315);
    EXPECT_DOUBLE_EQ(resource(1, "many", "gangjin"), 4);
    EXPECT_DOUBLE_EQ(resource(1, "many", "sha"), 0.4725);
    EXPECT_DOUBLE_EQ(resource(1, "many", "shi"), 1 + 0.84);
    EXPECT_DOUBLE_EQ(resource(1, "many", "kshi"), 1);
}

TEST_F(ItemResourcesTest, InstallationLabourAndFuel) {
    // Quantity 200 over unit 100 doubles the grades to 2, 4, 60 and 20. Machine 8011 adds 4 × 1.5
    // × 2 = 12 to grade three, which gives 72 and a total of 98.
    unitPrice(PartKind::Installation, 1, 100, {1, 2, 30, 10}, {{8011, 4}});
    supplementary(machine(8011, 1.5));
    unitPrice(PartKind::Installation, 2, 1, {}, {{8503, 3}, {8012, 1}, {990, 1}, {9900, 1}});
    // 3 × (2 × 1.5 + 1 × 2) = 15, so the standard machine's operator figure of 2 counts inside the
    // group.
    group(8503, {{8011, 2}, {7703, 1}});
    standard(machine(7703, 2));
    // An empty operator figure counts as 0, as in the building parts.
    supplementary(machine(8012, N));
    // At quantity 5 over 100, machine 8021 gives 10 × 4 × 0.05 = 2 in cyou and 0.4 in dian. Code 3
    // at 2 adds 0.1 to dian, making 0.5, which a building part does not do.
    unitPrice(PartKind::Installation, 3, 100, {}, {{8021, 10}, {3, 2}});
    supplementary(machine(8021, 0, 0, 4, 0.8));
    // The group gives 3 × 2 × 1.5 = 9 in dian and code 1 at 2.5 lands in qyou. Code 4 adds
    // nothing, and neither does machine 8023.
    unitPrice(PartKind::Installation, 4, 1, {}, {{8504, 3}, {1, 2.5}, {4, 9}, {8023, 1}});
    group(8504, {{8022, 2}});
    supplementary(machine(8022, 0, 0, 0, 1.5));
    supplementary(machine(8023, 0, N, 0, 0));
    addRows("jidian", {priced("labour", "1", 200), priced("group", "2", 1), priced("fuel", "3", 5)});
    addRows("jinjie", {priced("power", "4", 1)});
    runPasses(2);
    runPasses(3);
    // The figures are compared as the text the fields hold, so whole results must read without a
    // fraction.
    EXPECT_EQ(QStringList({valueOf("jidiancll", "labour", "day1").toString(),
                           valueOf("jidiancll", "labour", "day2").toString(),
                           valueOf("jidiancll", "labour", "day3").toString(),
                           valueOf("jidiancll", "labour", "day4").toString(),
                           valueOf("jidiancll", "labour", "day").toString()}),
              QStringList({"2", "4", "72", "20", "98"}));
    // Runs on the group row, which holds no direct labour and no machine of its own.
    EXPECT_EQ(resource(2, "group", "day3"), 15);
    EXPECT_EQ(resource(2, "fuel", "qyou"), 0);
    EXPECT_DOUBLE_EQ(resource(2, "fuel", "cyou"), 2);
    EXPECT_DOUBLE_EQ(resource(2, "fuel", "dian"), 0.5);
    EXPECT_DOUBLE_EQ(resource(3, "power", "dian"), 9);
    EXPECT_DOUBLE_EQ(resource(3, "power", "qyou"), 2.5);
    // The installation parts carry no materials.
    EXPECT_TRUE(valueOf("jidiancll", "fuel", "sha").isNull());
}

TEST_F(ItemResourcesTest, OnlyItemsWithACalculatedUnitPriceAreWritten) {
    // Item 1 has an empty unit, item 2 the rate form, item 3 a form never written, and item 70000
    // lies beyond 16 bits.
    unitPrice(PartKind::Installation, 1, N, {1, 0, 0, 0}, {});
    unitPrice(PartKind::Installation, 2, 1, {1, 0, 0, 0}, {}, "%");
    unitPrice(PartKind::Installation, 3, 1, {1, 0, 0, 0}, {}, N);
    unitPrice(PartKind::Installation, 70000, 1, {1, 0, 0, 0}, {});
    // Item 4 exists only as an adanjia1 row, with no analysis behind it.
    db().addRow("adanjia1", {{"nn", 4}, {"unit", 1}, {"bj", ""}});
    struct Case {
        const char* name;
        QVariant hao;
        QVariant num;
        QVariant day;  // as the pass leaves it
    } cases[] = {
        {"empty form, no unit", " 1 ", 3, 3},
        {"number with text after it", "1号", 2, 2},
        {"no quantity", "1", N, 0},
        {"formula", "=1", 1, N},
        {"formula after blanks", "  =1", 1, N},
        {"rate form", "2", 1, N},
        {"form never written", "3", 1, N},
        {"no analysis row", "4", 1, N},
        {"beyond 16 bits", "70000", 1, N},
        {"heading with no unit price 0", N, 1, N},
    };
    // Every case goes into jidian as one priced row, in table order.
    for (const Case& c : cases) addRows("jidian", {priced(c.name, c.hao, c.num)});
    runPasses(2);
    for (const Case& c : cases) {
        const QVariant day = valueOf("jidiancll", c.name, "day");
        // Nullness is compared for every case and the value only where one is expected. " 1 " and
        // "1号" still match item 1, the empty unit gives 1 × 3 = 3 and 1 × 2 = 2, and a missing
        // quantity gives 0.
        EXPECT_EQ(day.isNull(), c.day.isNull()) << c.name;
        if (!c.day.isNull()) {
            EXPECT_EQ(day.toDouble(), c.day.toDouble()) << c.name;
        }
    }
    // The skipped rows raise no message.
    expectNoMessage();
}

}  // namespace
