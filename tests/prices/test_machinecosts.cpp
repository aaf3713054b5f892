/*
 * Tests three cost calculations on a project database and a shared database opened by the fixture:
 * supplementary machines, machine groups, and the on-demand hour cost of a single machine code.
 * SetUp fixes the rates that every worked number below assumes: 6.5 per operator hour, a class-one
 * factor of 1, and material 2 at 4, so each unit of m2 adds 4 to dongli. The helpers write
 * bujjixie (supplementary machines), bujjixiezushi (groups) and the shared tde table (standard
 * machines), then read back tdefeiyong, the table the calculations fill. runPair calls the
 * supplementary pass before the group pass, and the group tests depend on that order. Failures are
 * checked through the messages the fixture's prompter records and through the override cursor
 * being cleared afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <map>
#include <optional>

#include "common/database.h"
#include "common/prompter.h"
#include "prices/machinecosts.h"
#include "prices/pricefixture.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// A null QVariant typed as double, so writing it stores an empty numeric field rather than 0;
// several tests rely on empty and zero being treated differently.
const QVariant kEmpty{QMetaType::fromType<double>()};

// The exact titles and texts each calculation must show when it fails; expectOnlyMessage compares
// the recorded prompts against these pairs.
const QString kSupplementaryTitle = QStringLiteral("计算补充机械台时");
const QString kSupplementaryText = QStringLiteral("计算补充机械台时出错! ");
const QString kGroupTitle = QStringLiteral("计算机械组时");
const QString kGroupText = QStringLiteral("计算机械组时出错! ");
const QString kHourTitle = QStringLiteral("计算机械台时费");
const QString kHourText = QStringLiteral("计算机械台时费出错! ");

class MachineCostTest : public test::PriceProjectTest {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        openProject(QStringLiteral("p.mdb"));
        setOperatorRate(6.5);
        setClassOneFactor(1);
        setFuelPrices({{1, 5.2}, {2, 4}, {3, 0.8}, {4, 0.15}, {5, 0.6}, {6, 0.5}});
    }

    Database& project() { return *f.ctx.ProjectDatabase; }
    Database& shared() { return *f.ctx.SharedDatabase; }

    // price2 of the third labour row: the operators' rate.
    void setOperatorRate(const QVariant& rate) {
        // at(2) throws if the man table reads back fewer than three rows, so this helper assumes
        // the project file's default labour rows are present.
        project().editRow(QStringLiteral("man"), project().readAll(QStringLiteral("man")).at(2).rowid,
                          {{QStringLiteral("price2"), rate}});
    }

    // n1 of the first fee row: the class-one factor of standard machines.
    void setClassOneFactor(const QVariant& factor) {
        // front() on an empty result is undefined, so this must not be called once a test has
        // emptied feilu.
        project().editRow(QStringLiteral("feilu"),
                          project().readAll(QStringLiteral("feilu"), QStringLiteral("id")).front().rowid,
                          {{QStringLiteral("n1"), factor}});
    }

    // Budget prices of materials 1 to 6; a code left out has no row.
    void setFuelPrices(const std::map<int, QVariant>& prices) {
        // Deleting codes 1 to 6 first means a code left out of the map has no row at all, which is
        // a different case from a row whose price4 is empty; the consumption test checks both.
        project().exec(QStringLiteral("DELETE FROM jcailiao1 WHERE nn BETWEEN 1 AND 6"));
        for (const auto& [code, price] : prices)
            project().addRow(QStringLiteral("jcailiao1"),
                             {{QStringLiteral("nn"), code}, {QStringLiteral("price4"), price}});
    }

    // The figures are taken by value so the identifying columns can be appended; the returned
    // rowid lets a test reread the same bujjixie row after a calculation writes back into it.
    qint64 addMachine(int nn, const QString& name, FieldValues figures) {
        figures.emplace_back(QStringLiteral("nn"), nn);
        figures.emplace_back(QStringLiteral("name"), name);
        figures.emplace_back(QStringLiteral("unit"), QStringLiteral("台时"));
        return project().addRow(QStringLiteral("bujjixie"), figures);
    }

    // Slots are (member number, count) pairs from slot 1 on.
    qint64 addGroup(int nn, const QString& name, const QVariant& kindt,
                    const std::vector<std::pair<QVariant, QVariant>>& members) {
        // kindt is the slot count the calculation reads and may differ from members.size(), which
        // is how tests build groups with too many slots or none.
        FieldValues values{{QStringLiteral("nn"), nn},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("unit"), QStringLiteral("组时")},
                           {QStringLiteral("kindt"), kindt}};
        for (size_t i = 0; i < members.size(); ++i) {
            // Pair i fills columns n(i+1) and m(i+1); for example, the third pair lands in n3 and
            // m3.
            values.emplace_back(QStringLiteral("n%1").arg(i + 1), members[i].first);
            values.emplace_back(QStringLiteral("m%1").arg(i + 1), members[i].second);
        }
        return project().addRow(QStringLiteral("bujjixiezushi"), values);
    }

    // Standard machines go to the shared database's tde table, not the project, and no rowid is
    // returned because tests only look them up by code.
    void addStandard(int nn, const QString& name, const QString& unit, FieldValues figures) {
        figures.emplace_back(QStringLiteral("nn"), nn);
        figures.emplace_back(QStringLiteral("name"), name);
        figures.emplace_back(QStringLiteral("unit"), unit);
        shared().addRow(QStringLiteral("tde"), figures);
    }

    std::vector<Row> costRows(int nn) {
        return project().readWhere(QStringLiteral("tdefeiyong"), QStringLiteral("nn"), nn);
    }
    // Flags a failure when the code has zero or several cost rows, but still returns the first row
    // or an empty Row, so later checks read nulls instead of crashing.
    Row costRow(int nn) {
        const auto rows = costRows(nn);
        EXPECT_EQ(rows.size(), 1u) << "rows of " << nn;
        return rows.empty() ? Row{} : rows.front();
    }
    Row groupRow(qint64 rowid) { return *project().readRow(QStringLiteral("bujjixiezushi"), rowid); }
    // Codes come back in table read order, which the group tests use to see when each row was
    // inserted.
    std::vector<int> costNumbers() {
        std::vector<int> numbers;
        for (const Row& row : project().readAll(QStringLiteral("tdefeiyong")))
            numbers.push_back(row.value(QStringLiteral("nn")).toInt());
        return numbers;
    }

    // Supplementary costs must be in place first, because the group pass sums member costs that
    // the supplementary pass has already stored.
    void runPair() {
        CalcSupplementaryMachineCosts(f.ctx);
        CalcMachineGroupCosts(f.ctx);
    }

    static double number(const Row& row, const char* field) {
        return row.value(QString::fromLatin1(field)).toDouble();
    }
    static bool empty(const Row& row, const char* field) { return row.isNull(QString::fromLatin1(field)); }

    // Two supplementary machines of the group examples: A costs 50 an hour, B 30.
    //   A: 10 + 5 + 5 + 6.5 × 2 + 4 × 3 + 5 = 50      B: 8 + 4 + 0 + 6.5 × 1 + 4 × 2 + 3.5 = 30
    void addMachinesAB() {
        addMachine(1101, QStringLiteral("机械A"),
                   {{"zhejiu", 10}, {"xiuli", 5}, {"anchai", 5}, {"day1", 2}, {"m2", 3}, {"qita", 5}});
        // B's labour is 6.5 × 1 = 6.5 and its fuel 4 × 2 = 8; the group tests scale these member
        // values by the slot counts.
        addMachine(1102, QStringLiteral("机械B"),
                   {{"zhejiu", 8}, {"xiuli", 4}, {"anchai", 0}, {"day1", 1}, {"m2", 2}, {"qita", 3.5}});
    }
};

TEST_F(MachineCostTest, SupplementaryMachineOfTheWorkedExampleIsStoredInBothTables) {
    // rengong 6.5 × 1.3 = 8.45; dongli 10 × 4 = 40; price 20 + 30 + 2 + 8.45 + 40 + 0 = 100.45.
    const qint64 rowid =
        addMachine(1201, QStringLiteral("混凝土泵 30m3/h"),
                   {{"zhejiu", 20}, {"xiuli", 30}, {"anchai", 2}, {"day1", 1.3}, {"m2", 10}, {"qita", 0}});
    // An empty prompt list is how every test shows that no error message was raised.
    CalcSupplementaryMachineCosts(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());

    const Row machine = *project().readRow(QStringLiteral("bujjixie"), rowid);
    EXPECT_DOUBLE_EQ(number(machine, "rengong"), 8.45);
    EXPECT_DOUBLE_EQ(number(machine, "dongli"), 40);
    EXPECT_DOUBLE_EQ(number(machine, "price"), 100.45);

    const Row cost = costRow(1201);
    EXPECT_EQ(cost.value(QStringLiteral("name")).toString(), QStringLiteral("混凝土泵 30m3/h"));
    EXPECT_EQ(cost.value(QStringLiteral("unit")).toString(), QStringLiteral("台时"));
    const std::vector<std::pair<const char*, double>> expected{
        {"zhejiu", 20}, {"xiuli", 30}, {"anchai", 2},    {"rengong", 8.45},
        {"dongli", 40}, {"qita", 0},   {"price", 100.45}};
    for (const auto& [field, value] : expected) EXPECT_DOUBLE_EQ(number(cost, field), value) << field;
    // The calculation must restore the normal cursor even on success.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MachineCostTest, ConsumptionsPairWithMaterialsOneToSixAndAMissingMaterialCostsNothing) {
    setFuelPrices({{1, 1}, {2, 10}, {3, 100}, {4, 1000}, {5, 10000}, {6, 100000}});
    const FieldValues consumptions{{"m1", 1}, {"m2", 2}, {"m3", 3}, {"m4", 4}, {"m5", 5}, {"m6", 6}};
    addMachine(1301, QStringLiteral("试验机"), consumptions);
    CalcSupplementaryMachineCosts(f.ctx);
    // The prices are powers of ten, so each digit of the result reads back one consumption: 1×1 +
    // 2×10 + 3×100 + 4×1000 + 5×10000 + 6×100000 = 654321.
    EXPECT_DOUBLE_EQ(number(costRow(1301), "dongli"), 654321);

    // Without a row for electricity, its 3 kWh cost nothing; an empty budget price counts as 0 too.
    setFuelPrices({{1, 1}, {2, 10}, {4, 1000}, {5, 10000}, {6, kEmpty}});
    CalcSupplementaryMachineCosts(f.ctx);
    // Dropping the 3 × 100 of material 3 and the 6 × 100000 of material 6 leaves 654321 − 300 −
    // 600000 = 54021.
    EXPECT_DOUBLE_EQ(number(costRow(1301), "dongli"), 54021);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MachineCostTest, AmountsAreStoredUnrounded) {
    // 6.5 × 0.0123 = 0.07995 and 4 × 0.3333 = 1.3332: no three-decimal rounding on the way.
    addMachine(1302, QStringLiteral("小型机械"),
               {{"zhejiu", 1.23456}, {"day1", 0.0123}, {"m2", 0.3333}, {"qita", 0.0001}});
    CalcSupplementaryMachineCosts(f.ctx);
    const Row cost = costRow(1302);
    // EXPECT_DOUBLE_EQ allows only a few ulps, so a value rounded to 0.080 would fail here.
    EXPECT_DOUBLE_EQ(number(cost, "rengong"), 0.07995);
    EXPECT_DOUBLE_EQ(number(cost, "dongli"), 1.3332);
    EXPECT_DOUBLE_EQ(number(cost, "price"), 1.23456 + 0.07995 + 1.3332 + 0.0001);
}

TEST_F(MachineCostTest, PairEmptiesTheTableAndAnEmptyProjectLeavesItEmpty) {
    project().addRow(QStringLiteral("tdefeiyong"), {{"nn", 1008}, {"name", "旧行"}, {"price", 1}});
    // With no machines or groups to price, the pair still clears tdefeiyong, so the stale 1008 row
    // disappears.
    runPair();
    EXPECT_EQ(project().count(QStringLiteral("tdefeiyong")), 0);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MachineCostTest, EmptyOperatorHoursEmptyASupplementaryPriceButCountZeroInTheStandardTable) {
    addMachine(1303, QStringLiteral("无人工"), {{"zhejiu", 7}, {"day1", kEmpty}});
    addStandard(1901, QStringLiteral("标准无人工"), QStringLiteral("台时"),
                {{"zhejiu", 7}, {"day1", kEmpty}});
    CalcSupplementaryMachineCosts(f.ctx);
    // The standard machine goes through the on-demand path, which counts the empty day1 as 0,
    // while the supplementary pass leaves rengong and price null.
    CalcMachineHourCost(f.ctx, 1901);

    const Row machine = costRow(1303);
    EXPECT_TRUE(empty(machine, "rengong"));
    EXPECT_TRUE(empty(machine, "price"));
    EXPECT_DOUBLE_EQ(number(machine, "zhejiu"), 7) << "the row is still copied";
    // The empty price is also written back to the supplementary machine's own bujjixie row.
    EXPECT_TRUE(empty(*project().seekFirst(QStringLiteral("bujjixie"), QStringLiteral("nn"), 1303), "price"));

    const Row standard = costRow(1901);
    EXPECT_FALSE(empty(standard, "rengong"));
    EXPECT_DOUBLE_EQ(number(standard, "rengong"), 0);
    EXPECT_DOUBLE_EQ(number(standard, "price"), 7);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MachineCostTest, StandardMachineTakesTheClassOneFactorAndShortenedTexts) {
    // zhejiu 10 × 1.1 = 11, xiuli 4 × 1.1 = 4.4, anchai 2 × 1.1 = 2.2, rengong 2 × 6.5 = 13,
    // dongli 3 × 4 = 12, qita 1.5 as it stands: price 44.1.
    setClassOneFactor(1.1);
    const QString name25 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
    addStandard(1902, name25, QStringLiteral("台时(组合机械)"),
                {{"zhejiu", 10}, {"xiuli", 4}, {"anchai", 2}, {"day1", 2}, {"m2", 3}, {"qita", 1.5}});
    CalcMachineHourCost(f.ctx, 1902);
    const Row cost = costRow(1902);
    // The 25-letter name is cut to 20 characters and the 8-character unit to its first 6.
    EXPECT_EQ(cost.value(QStringLiteral("name")).toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(cost.value(QStringLiteral("unit")).toString(), QStringLiteral("台时(组合机"));
    const std::vector<std::pair<const char*, double>> expected{
        {"zhejiu", 11}, {"xiuli", 4.4}, {"anchai", 2.2}, {"rengong", 13},
        {"dongli", 12}, {"qita", 1.5},  {"price", 44.1}};
    for (const auto& [field, value] : expected) EXPECT_DOUBLE_EQ(number(cost, field), value) << field;

    // A row once there is not recomputed, whatever the rates do.
    setClassOneFactor(2);
    setOperatorRate(100);
    CalcMachineHourCost(f.ctx, 1902);
    EXPECT_DOUBLE_EQ(number(costRow(1902), "price"), 44.1);
    EXPECT_TRUE(f.prompter.asked().empty());
}

// The standard table may hold a code twice: the first row in stored order prices it, whether the
// lookup is by statement or from the table a run reads once.
TEST_F(MachineCostTest, ACodeTheStandardTableHoldsTwiceIsPricedFromItsFirstRowInAndOutOfARun) {
    addStandard(1903, QStringLiteral("先"), QStringLiteral("台时"), {{"zhejiu", 10}});
    addStandard(1903, QStringLiteral("后"), QStringLiteral("组时"), {{"zhejiu", 99}});
    for (const bool inRun : {false, true}) {
        // Clearing the cost table each time makes the second pass price 1903 again instead of
        // finding the first pass's row.
        project().deleteAll(QStringLiteral("tdefeiyong"));
        std::optional<MachineCostRun> run;
        // The run object exists only while inRun is set and is destroyed at the end of the loop
        // body, so the second pass prices inside a run and the first pass outside one.
        if (inRun) run.emplace();
        CalcMachineHourCost(f.ctx, 1903);
        const Row cost = costRow(1903);
        EXPECT_EQ(cost.value(QStringLiteral("name")).toString(), QStringLiteral("先"))
            << "in a run: " << inRun;
        EXPECT_EQ(cost.value(QStringLiteral("unit")).toString(), QStringLiteral("台时"))
            << "in a run: " << inRun;
        EXPECT_DOUBLE_EQ(number(cost, "price"), 10) << "in a run: " << inRun;
    }
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MachineCostTest, NumberKnownNowhereGetsOneBlankRowEvenForAnUnpricedSupplementaryMachine) {
    // 1304 is a supplementary machine, but the on-demand pricing looks only at tdefeiyong and tde.
    addMachine(1304, QStringLiteral("未计算的补充机械"), {{"zhejiu", 50}});
    for (const int nn : {1304, 1999}) {
        CalcMachineHourCost(f.ctx, nn);
        // The second call must find the blank row and add nothing; costRow's size check would
        // catch a duplicate.
        CalcMachineHourCost(f.ctx, nn);
        const Row blank = costRow(nn);
        // A code found in neither table gets a single space for name and unit and zeros, not
        // nulls, in every amount.
        EXPECT_EQ(blank.value(QStringLiteral("name")).toString(), QStringLiteral(" "));
        EXPECT_EQ(blank.value(QStringLiteral("unit")).toString(), QStringLiteral(" "));
        for (const char* field : {"zhejiu", "xiuli", "anchai", "rengong", "dongli", "qita", "price"}) {
            EXPECT_FALSE(empty(blank, field)) << field;
            EXPECT_EQ(number(blank, field), 0) << field;
        }
    }
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MachineCostTest, GroupIsTheCountWeightedSumOfItsMembers) {
    // A × 2 + B × 0.5 = 115; slot 3 (a standard machine) has an empty count and adds nothing, but
    // is priced on demand all the same.
    addMachinesAB();
    const qint64 rowid =
        addGroup(1501, QStringLiteral("拌和系统"), 3, {{1101, 2}, {1102, 0.5}, {1008, kEmpty}});
    runPair();
    EXPECT_TRUE(f.prompter.asked().empty());

    const std::vector<std::pair<const char*, double>> sums{{"zhejiu", 2 * 10 + 0.5 * 8},
                                                           {"xiuli", 2 * 5 + 0.5 * 4},
                                                           {"anchai", 2 * 5 + 0.5 * 0},
                                                           {"rengong", 2 * 13 + 0.5 * 6.5},
                                                           {"dongli", 2 * 12 + 0.5 * 8},
                                                           {"qita", 2 * 5 + 0.5 * 3.5},
                                                           {"price", 115}};
    const Row group = groupRow(rowid);
    const Row cost = costRow(1501);
    for (const auto& [field, value] : sums) {
        EXPECT_DOUBLE_EQ(number(group, field), value) << field;
        EXPECT_DOUBLE_EQ(number(cost, field), value) << field;
    }
    // Per machine, zhejiu + xiuli + anchai: A 10 + 5 + 5 = 20 and B 8 + 4 + 0 = 12, weighted 2 and
    // 0.5 to give 46.
    EXPECT_DOUBLE_EQ(number(group, "pricefeiyong1"), 2 * 20 + 0.5 * 12);
    // rengong + dongli per machine: A 13 + 12 = 25 and B 6.5 + 8 = 14.5, weighted to give 57.25;
    // with qita's 11.75 below, the three parts make up 115.
    EXPECT_DOUBLE_EQ(number(group, "pricefeiyong2"), 2 * 25 + 0.5 * 14.5);
    EXPECT_DOUBLE_EQ(number(group, "pricefeiyong3"), 11.75);
    EXPECT_EQ(cost.value(QStringLiteral("name")).toString(), QStringLiteral("拌和系统"));
    EXPECT_EQ(cost.value(QStringLiteral("unit")).toString(), QStringLiteral("组时"));
    // Supplementary rows come first, then 1008, inserted on demand while the group was summed,
    // then the group itself.
    EXPECT_EQ(costNumbers(), (std::vector<int>{1101, 1102, 1008, 1501}));
}

TEST_F(MachineCostTest, GroupPriceSumsMemberTotalsAndCountsEmptyComponentsAsZero) {
    // The member's empty qita empties its price: the group gets its other parts but a price of 0,
    // not the sum of its own components.
    addMachine(1305, QStringLiteral("缺其他费"), {{"zhejiu", 10}, {"qita", kEmpty}});
    const qint64 rowid = addGroup(1502, QStringLiteral("组"), 1, {{1305, 3}});
    runPair();
    const Row group = groupRow(rowid);
    // 3 × 10 = 30; the empty qita counts as 0 in the component sum, but the member's null price
    // makes the group price 0.
    EXPECT_DOUBLE_EQ(number(group, "zhejiu"), 30);
    EXPECT_DOUBLE_EQ(number(group, "qita"), 0);
    EXPECT_DOUBLE_EQ(number(group, "price"), 0);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MachineCostTest, GroupPricedBeforeTheGroupThatContainsItCountsInFull) {
    addMachinesAB();
    addGroup(1501, QStringLiteral("小组"), 2, {{1101, 2}, {1102, 0.5}});  // 115
    const qint64 outer = addGroup(1601, QStringLiteral("大组"), 2, {{1501, 2}, {1102, 1}});
    runPair();
    // The inner group's 115 is already stored when the outer group reads it: 2 × 115 + 1 × 30 =
    // 260.
    EXPECT_DOUBLE_EQ(number(groupRow(outer), "price"), 2 * 115 + 30);
    // The inner zhejiu is 2 × 10 + 0.5 × 8 = 24, doubled, plus B's 8.
    EXPECT_DOUBLE_EQ(number(groupRow(outer), "zhejiu"), 2 * 24 + 8);
    EXPECT_DOUBLE_EQ(number(costRow(1601), "price"), 260);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MachineCostTest, LaterGroupAsMemberCountsZeroAndItsBlankRowTakesItsOwnCostsLater) {
    addMachinesAB();
    const qint64 outer = addGroup(1601, QStringLiteral("大组"), 2, {{1501, 2}, {1102, 1}});
    addGroup(1501, QStringLiteral("小组"), 2, {{1101, 2}, {1102, 0.5}});
    runPair();
    EXPECT_TRUE(f.prompter.asked().empty());

    // The later group was not priced when the earlier one met it: it counted 0 and stays 0.
    EXPECT_DOUBLE_EQ(number(groupRow(outer), "price"), 30);
    EXPECT_DOUBLE_EQ(number(costRow(1601), "price"), 30);
    // Its blank on-demand row, in its place, now carries its costs: one row, found by every seek.
    const Row inner = costRow(1501);
    EXPECT_EQ(inner.value(QStringLiteral("name")).toString(), QStringLiteral("小组"));
    EXPECT_EQ(inner.value(QStringLiteral("unit")).toString(), QStringLiteral("组时"));
    EXPECT_DOUBLE_EQ(number(inner, "price"), 115);
    // Inner rengong: 2 × 13 + 0.5 × 6.5 = 29.25.
    EXPECT_DOUBLE_EQ(number(inner, "rengong"), 29.25);
    // 1501 sits before 1601 because its blank row was inserted during the outer group's sum and
    // later filled in place, not appended.
    EXPECT_EQ(costNumbers(), (std::vector<int>{1101, 1102, 1501, 1601}));
}

TEST_F(MachineCostTest, UnusedGroupKeepsItsSumsAndANegativeCountWritesZeros) {
    addMachinesAB();
    const FieldValues earlier{{"zhejiu", 9}, {"pricefeiyong1", 9}, {"price", 99}};
    struct Case {
        int nn;
        QVariant kindt;
        bool priced;
    };
    // kindt 0 and an empty kindt both skip the group, while −1 prices it with no slots and so
    // writes zeros.
    const std::vector<Case> cases{{1701, 0, false}, {1702, kEmpty, false}, {1703, -1, true}};
    std::vector<qint64> rowids;
    for (const Case& c : cases) {
        rowids.push_back(addGroup(c.nn, QStringLiteral("组"), c.kindt, {{1101, 1}}));
        // Seeding old sums makes it possible to tell a group that was left alone from one that was
        // rewritten.
        project().editRow(QStringLiteral("bujjixiezushi"), rowids.back(), earlier);
    }
    runPair();
    EXPECT_TRUE(f.prompter.asked().empty());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Row group = groupRow(rowids[i]);
        SCOPED_TRACE(cases[i].nn);
        EXPECT_EQ(costRows(cases[i].nn).size(), cases[i].priced ? 1u : 0u);
        EXPECT_DOUBLE_EQ(number(group, "price"), cases[i].priced ? 0 : 99);
        EXPECT_DOUBLE_EQ(number(group, "pricefeiyong1"), cases[i].priced ? 0 : 9);
    }
}

TEST_F(MachineCostTest, CountBeyondTheSlotsStopsAtThatGroup) {
    addMachinesAB();
    const qint64 before = addGroup(1501, QStringLiteral("前组"), 1, {{1101, 2}});
    // kindt 7 asks for a seventh slot that the default group table lacks, since the next test has
    // to add n7 and m7; slot 2's 1008 is never reached.
    const qint64 failing = addGroup(1502, QStringLiteral("坏组"), 7, {{1101, 1}, {1008, 1}});
    project().editRow(QStringLiteral("bujjixiezushi"), failing, {{"price", 99}});
    addGroup(1503, QStringLiteral("后组"), 1, {{1102, 1}});
    runPair();

    expectOnlyMessage(kGroupTitle, kGroupText);
    // The group before the failure is kept: 2 × 50 = 100.
    EXPECT_DOUBLE_EQ(number(groupRow(before), "price"), 100);
    EXPECT_DOUBLE_EQ(number(costRow(1501), "price"), 100);
    EXPECT_DOUBLE_EQ(number(groupRow(failing), "price"), 99) << "the failing group keeps its sums";
    EXPECT_TRUE(costRows(1502).empty());
    // The group pass stops at the first failing group, so 1503 gets no cost row.
    EXPECT_TRUE(costRows(1503).empty()) << "the groups after it are not reached";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MachineCostTest, GroupCalculationHoldsAtMostSevenSlotsWhateverTheTableOffers) {
    for (const char* column : {"n7", "m7", "n8", "m8"})
        project().exec(QStringLiteral("ALTER TABLE bujjixiezushi ADD COLUMN %1 REAL DEFAULT 0")
                           .arg(QString::fromLatin1(column)));
    addMachinesAB();
    const std::vector<std::pair<QVariant, QVariant>> members(8, {1102, 1});
    const qint64 seven = addGroup(1501, QStringLiteral("七台"), 7, members);
    addGroup(1502, QStringLiteral("八台"), 8, members);
    runPair();
    expectOnlyMessage(kGroupTitle, kGroupText);
    // Seven slots of B at one each: 7 × 30 = 210.
    EXPECT_DOUBLE_EQ(number(groupRow(seven), "price"), 7 * 30);
    EXPECT_TRUE(costRows(1502).empty());
}

TEST_F(MachineCostTest, SlotWithoutAMachineNumberFailsTheGroup) {
    // The slot has a count but an empty member number, which the calculation treats as an error.
    addGroup(1501, QStringLiteral("组"), 1, {{kEmpty, 1}});
    runPair();
    expectOnlyMessage(kGroupTitle, kGroupText);
    EXPECT_TRUE(costRows(1501).empty());
}

TEST_F(MachineCostTest, SupplementaryFailureAfterTheEmptyingLeavesTheTableEmpty) {
    addMachinesAB();
    project().addRow(QStringLiteral("tdefeiyong"), {{"nn", 1008}, {"price", 1}});
    // No third labour row: the operators' rate cannot be read.
    const auto man = project().readAll(QStringLiteral("man"));
    // Every labour row from index 2 on is deleted, leaving two, so the row setOperatorRate edits
    // is gone.
    for (size_t i = 2; i < man.size(); ++i) project().deleteRow(QStringLiteral("man"), man[i].rowid);
    CalcSupplementaryMachineCosts(f.ctx);
    expectOnlyMessage(kSupplementaryTitle, kSupplementaryText);
    // The failure comes after tdefeiyong was cleared, so the stale row is not restored.
    EXPECT_EQ(project().count(QStringLiteral("tdefeiyong")), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MachineCostTest, SupplementaryFailureOpeningATableLeavesTheTableAsItWas) {
    project().addRow(QStringLiteral("tdefeiyong"), {{"nn", 1008}, {"price", 1}});
    // Without bujjixie the failure happens before the clearing, so the stale row survives.
    project().exec(QStringLiteral("DROP TABLE bujjixie"));
    CalcSupplementaryMachineCosts(f.ctx);
    expectOnlyMessage(kSupplementaryTitle, kSupplementaryText);
    EXPECT_EQ(project().count(QStringLiteral("tdefeiyong")), 1);
}

TEST_F(MachineCostTest, FailedHourCostLeavesNoRowAndItsGroupCountsTheMemberAsZero) {
    addMachinesAB();
    // No fee rows: the class-one factor of a standard machine cannot be read.
    project().exec(QStringLiteral("DELETE FROM feilu"));
    // Standard machine 1008 cannot be priced without the factor; the failure must leave no partial
    // row.
    CalcMachineHourCost(f.ctx, 1008);
    expectOnlyMessage(kHourTitle, kHourText);
    EXPECT_TRUE(costRows(1008).empty());

    // Clears the recorded prompts so the next expectOnlyMessage sees only the pair's messages.
    f.prompter.clear();
    const qint64 rowid = addGroup(1501, QStringLiteral("组"), 2, {{1101, 2}, {1008, 1}});
    runPair();
    expectOnlyMessage(kHourTitle, kHourText);
    // The failed member counts as zero: 2 × 50 = 100.
    EXPECT_DOUBLE_EQ(number(groupRow(rowid), "price"), 100);
    EXPECT_DOUBLE_EQ(number(costRow(1501), "price"), 100);
    EXPECT_TRUE(costRows(1008).empty());
}

// Records whether the hourglass was still up when a message box came.
class CursorWatchingPrompter : public Prompter {
  public:
    // Records the prompt and whether an override cursor was still set at that moment, then answers
    // Ok.
    Answer ask(const QString& title, const QString& text, Icon, Buttons) override {
        asked << title + text;
        hourglassAtMessage = QApplication::overrideCursor() != nullptr;
        return Answer::Ok;
    }
    QStringList asked;
    // Starts true so the test also fails if ask is never called.
    bool hourglassAtMessage = true;
};

TEST_F(MachineCostTest, MessageComesWithTheNormalCursor) {
    CursorWatchingPrompter prompter;
    AppContext ctx(prompter, f.chooser);
    // The databases are moved into a context built on this prompter, so f.ctx no longer holds them
    // for the rest of the test.
    ctx.ProjectDatabase = std::move(f.ctx.ProjectDatabase);
    ctx.SharedDatabase = std::move(f.ctx.SharedDatabase);
    ctx.ProjectDatabase->exec(QStringLiteral("DELETE FROM feilu"));
    CalcMachineHourCost(ctx, 1008);
    EXPECT_EQ(prompter.asked, QStringList{kHourTitle + kHourText});
    // The cursor must be restored before the message box, not only after the call returns.
    EXPECT_FALSE(prompter.hourglassAtMessage);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
