/*
 * Checks the three utility-price procedures, CalcElectricityPrice, CalcWaterPrice and
 * CalcAirPrice, and the materials command that runs them last. Each procedure reads its inputs
 * from elect or winwater, stores a formula text in a gongshi field with its value next to it, and,
 * while its switch in winwater row 1 is on, copies that value into price1 and price4 of its
 * material (3 for electricity, 4 for air, 5 for water) and sets price2 and price3 to zero. Machine
 * prices come from tdefeiyong. Materials start at kListed and earlier results start as markers, so
 * each test can tell what a run wrote and what it left alone. A failed procedure shows its own
 * message and writes nothing from the point where it failed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <vector>

#include "app/mainwindowfixture.h"
#include "common/database.h"
#include "common/prompter.h"
#include "prices/pricefixture.h"
#include "prices/utilityprices.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// A null QVariant, written to a field to make it empty.
const QVariant kEmpty;
const QString kElect = QStringLiteral("elect");
const QString kWinwater = QStringLiteral("winwater");
const QString kMaterials = QStringLiteral("jcailiao1");

const QString kElectricityTitle = QStringLiteral("计算电价格");
const QString kElectricityText = QStringLiteral("计算电单价出错! ");
const QString kWaterTitle = QStringLiteral("计算水价格");
const QString kWaterText = QStringLiteral("计算水单价出错! ");
const QString kAirTitle = QStringLiteral("计算风价格");
const QString kAirText = QStringLiteral("计算风单价出错! ");

// The expected texts contain the multiplication sign, which is outside Latin-1, so they are
// decoded from UTF-8.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The material prices as CalcMaterialPrices leaves them before the utility prices run.
constexpr double kListed[4] = {7, 1, 1, 9};

// Builds on the shared price-project fixture. Each test opens a project file and seeds only the
// rows it needs.
class UtilityPricesTest : public test::PriceProjectTest {
  protected:
    void SetUp() override { openProject(QStringLiteral("u.mdb")); }

    // The switches sit in winwater row 1: K1 for air, K2 for water and K3 for electricity,
    // matching the cases of the switch test.
    void setSwitches(const QVariant& k1, const QVariant& k2, const QVariant& k3) {
        set(kWinwater, 1,
            {{QStringLiteral("K1"), k1}, {QStringLiteral("K2"), k2}, {QStringLiteral("K3"), k3}});
    }

    void addMachine(int nn, double price) {
        db().addRow(QStringLiteral("tdefeiyong"), {{QStringLiteral("nn"), nn},
                                                   {QStringLiteral("name"), QStringLiteral("机械%1").arg(nn)},
                                                   {QStringLiteral("price"), price}});
    }
    // Every utility material starts at kListed, so expectListed can tell a row the run left alone
    // from one it wrote.
    void addMaterial(int nn) {
        db().addRow(kMaterials, {{QStringLiteral("nn"), nn},
                                 {QStringLiteral("price1"), kListed[0]},
                                 {QStringLiteral("price2"), kListed[1]},
                                 {QStringLiteral("price3"), kListed[2]},
                                 {QStringLiteral("price4"), kListed[3]}});
    }
    // Returns an empty vector when the code has no row, which the corner-case test uses to show
    // that no material was written.
    std::vector<double> materialPrices(int nn) {
        const auto row = db().seekFirst(kMaterials, QStringLiteral("nn"), nn);
        if (!row) return {};
        std::vector<double> prices;
        for (const char* field : {"price1", "price2", "price3", "price4"})
            prices.push_back(row->value(QString::fromLatin1(field)).toDouble());
        return prices;
    }
    // A written utility price goes into price1 and price4 and clears price2 and price3. ASSERT
    // stops the check if the material row is missing.
    void expectUtilityPrice(int nn, double price) {
        SCOPED_TRACE(nn);
        const std::vector<double> prices = materialPrices(nn);
        ASSERT_EQ(prices.size(), 4u);
        EXPECT_DOUBLE_EQ(prices[0], price);
        EXPECT_EQ(prices[1], 0);
        EXPECT_EQ(prices[2], 0);
        EXPECT_DOUBLE_EQ(prices[3], price);
    }
    void expectListed(int nn) {
        // Compares all four prices with kListed at once, so any write to the row shows up.
        EXPECT_EQ(materialPrices(nn), std::vector<double>(std::begin(kListed), std::end(kListed))) << nn;
    }

    // The worked examples: the grid and generator prices of the electricity price and the pumps
    // (two of 30.25 and one of 25 an hour) of the water and the compressed-air price.
    void setElectricityExample() {
        setElectricityRows();
        // The generator text's 550.5 is two of machine 8001 at 200 plus one of 8002 at 150.5.
        addMachine(8001, 200);
        addMachine(8002, 150.5);
    }
    void setPumpExample(int row, double volume) {
        set(kWinwater, row,
            {{QStringLiteral("kind"), 2},
             {QStringLiteral("P1"), 8101},
             {QStringLiteral("N1"), 2},
             {QStringLiteral("P2"), 8102},
             {QStringLiteral("N2"), 1},
             {QStringLiteral("VOL"), volume},
             {QStringLiteral("XS2"), 0.8},
             {QStringLiteral("LOST"), 5},
             {QStringLiteral("TANXIAO"), 0.02}});
        // Both pump rows use machines 8101 and 8102, so the machines are added only on the first
        // call and no code appears twice. Their sum is 2 × 30.25 + 25 = 85.5.
        if (!db().seekFirst(QStringLiteral("tdefeiyong"), QStringLiteral("nn"), 8101)) {
            addMachine(8101, 30.25);
            addMachine(8102, 25);
        }
    }
    // Results of an earlier run, to see what a run leaves alone.
    void setEarlierResults() {
        set(kElect, 1,
            {{QStringLiteral("gongshi1"), QStringLiteral("old1")}, {QStringLiteral("price1"), -1}});
        set(kElect, 2,
            {{QStringLiteral("gongshi2"), QStringLiteral("old2")},
             {QStringLiteral("price2"), -2},
             {QStringLiteral("gongshi3"), QStringLiteral("old3")},
             {QStringLiteral("price3"), -3}});
        // The negative markers match no price the examples produce, so a kept value proves the
        // field was not rewritten.
        for (int row : {1, 2})
            set(kWinwater, row,
                {{QStringLiteral("gongshi"), QStringLiteral("old")}, {QStringLiteral("price"), -row}});
    }

    // On failure, prints the first message's text to show which step complained.
    void expectNoMessage() {
        EXPECT_TRUE(f.prompter.asked().empty())
            << (f.prompter.asked().empty() ? "" : f.prompter.asked().front().text.toStdString());
    }
    void expectFailure(const QString& title, const QString& text) {
        expectOnlyMessage(title, text);
        // An ASSERT failure inside expectOnlyMessage does not end this helper, so it returns early
        // instead of also checking the cursor.
        if (HasFatalFailure()) return;
        EXPECT_FALSE(QApplication::overrideCursor());
    }
};

TEST_F(UtilityPricesTest, ElectricityExampleGivesItsTextsAndPrices) {
    // Only K3 is on, so water and air are switched off.
    setSwitches(0, 0, 1);
    setElectricityExample();
    for (int nn : {3, 4}) addMaterial(nn);
    CalcElectricityPrice(f.ctx);
    expectNoMessage();
    EXPECT_FALSE(QApplication::overrideCursor());

    // Grid: 0.5 / 0.95 / 0.97 + 0.02 = 0.5625936.
    EXPECT_EQ(stored(kElect, 1, "gongshi1").toString(), QStringLiteral(".5/(1-.05)/(1-.03)+.02"));
    EXPECT_NEAR(stored(kElect, 1, "price1").toDouble(), 0.562594, 5e-7);
    // Generators: 550.5 / 300 = 1.835, then / 0.8 = 2.29375, then / 0.95 / 0.97 + 0.03 =
    // 2.5191481.
    EXPECT_EQ(stored(kElect, 2, "gongshi2").toString(), QStringLiteral("550.5/300/.8/(1-.05)/(1-.03)+.03"));
    EXPECT_NEAR(stored(kElect, 2, "price2").toDouble(), 2.519148, 5e-7);
    // Combined on row 2: 0.7 × 0.5625936 + 0.3 × 2.5191481 = 0.3938155 + 0.7557444 = 1.1495600.
    EXPECT_EQ(stored(kElect, 2, "gongshi3").toString(),
              s(".7×.5/(1-.05)/(1-.03)+.02+.3×550.5/300/.8/(1-.05)/(1-.03)+.03"));
    // Stored as computed: 1.1495599566 is no three-decimal price.
    const double combined = stored(kElect, 2, "price3").toDouble();
    EXPECT_NEAR(combined, 1.149560, 5e-7);
    EXPECT_TRUE(stored(kElect, 1, "gongshi3").isNull()) << "the combined result is row 2's";
    expectUtilityPrice(3, combined);
    // Material 4 is not electricity, so it keeps its listed prices.
    expectListed(4);
}

TEST_F(UtilityPricesTest, WaterAndAirExamplesGiveTheirTextsAndPrices) {
    // K1 and K2 are on, so air and water are priced while electricity is not.
    setSwitches(1, 1, 0);
    setPumpExample(2, 60);
    setPumpExample(1, 20);
    for (int nn : {3, 4, 5}) addMaterial(nn);

    CalcWaterPrice(f.ctx);
    // Water: 85.5 / 60 = 1.425, then / 0.8 = 1.78125, then / 0.95 = 1.875, then + 0.02 = 1.895.
    EXPECT_EQ(stored(kWinwater, 2, "gongshi").toString(), QStringLiteral("85.5/60/.8/(1-.05)+.02"));
    EXPECT_DOUBLE_EQ(stored(kWinwater, 2, "price").toDouble(), 1.895);
    expectUtilityPrice(5, 1.895);
    expectListed(4);

    CalcAirPrice(f.ctx);
    // Air divides once more by 60: 85.5 / 20 / 60 = 0.07125, then / 0.8 / 0.95 = 0.09375, then +
    // 0.02 = 0.11375.
    EXPECT_EQ(stored(kWinwater, 1, "gongshi").toString(), QStringLiteral("85.5/20/60/.8/(1-.05)+.02"));
    EXPECT_DOUBLE_EQ(stored(kWinwater, 1, "price").toDouble(), 0.11375);
    expectUtilityPrice(4, 0.11375);
    expectListed(3);
    // The air run leaves the water row's text as the water run wrote it.
    EXPECT_EQ(stored(kWinwater, 2, "gongshi").toString(), QStringLiteral("85.5/60/.8/(1-.05)+.02"));
    expectNoMessage();
    EXPECT_FALSE(QApplication::overrideCursor());

    // A second run with the same inputs gives the same.
    CalcWaterPrice(f.ctx);
    CalcAirPrice(f.ctx);
    EXPECT_DOUBLE_EQ(stored(kWinwater, 2, "price").toDouble(), 1.895);
    EXPECT_DOUBLE_EQ(stored(kWinwater, 1, "price").toDouble(), 0.11375);
}

TEST_F(UtilityPricesTest, APriceReachesItsMaterialOnlyWhileItsSwitchIsOn) {
    struct Case {
        const char* name;
        QVariant k1, k2, k3;
        bool air, water, electricity;
    };
    // All three procedures run in every case. A switch that is off leaves both that utility's
    // material and its earlier texts and prices untouched, and an empty or any non-zero switch
    // counts as on.
    const Case cases[] = {
        {"all on", 1, 1, 1, true, true, true},
        {"all off", 0, 0, 0, false, false, false},
        {"empty switches count as on", kEmpty, kEmpty, kEmpty, true, true, true},
        {"air only", 1, 0, 0, true, false, false},
        {"water only", 0, 1, 0, false, true, false},
        {"electricity only", 0, 0, 1, false, false, true},
        {"any non-zero is on", -1, 0, 2, true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openProject(QStringLiteral("s%1.mdb").arg(n++));
        setElectricityExample();
        setPumpExample(2, 60);
        setPumpExample(1, 20);
        setEarlierResults();
        for (int nn : {3, 4, 5}) addMaterial(nn);
        setSwitches(c.k1, c.k2, c.k3);

        CalcElectricityPrice(f.ctx);
        CalcWaterPrice(f.ctx);
        CalcAirPrice(f.ctx);
        expectNoMessage();
        EXPECT_FALSE(QApplication::overrideCursor());

        if (c.electricity) {
            // The combined price reaches material 3 unrounded, whatever its value.
            expectUtilityPrice(3, stored(kElect, 2, "price3").toDouble());
            EXPECT_NEAR(stored(kElect, 2, "price3").toDouble(), 1.149560, 5e-7);
        } else {
            expectListed(3);
            EXPECT_EQ(stored(kElect, 1, "gongshi1").toString(), QStringLiteral("old1"));
            EXPECT_EQ(stored(kElect, 2, "gongshi3").toString(), QStringLiteral("old3"));
            EXPECT_EQ(stored(kElect, 2, "price3").toDouble(), -3);
        }
        if (c.water) {
            expectUtilityPrice(5, 1.895);
        } else {
            expectListed(5);
            EXPECT_EQ(stored(kWinwater, 2, "gongshi").toString(), QStringLiteral("old"));
            EXPECT_EQ(stored(kWinwater, 2, "price").toDouble(), -2);
        }
        if (c.air) {
            expectUtilityPrice(4, 0.11375);
        } else {
            expectListed(4);
            EXPECT_EQ(stored(kWinwater, 1, "gongshi").toString(), QStringLiteral("old"));
            EXPECT_EQ(stored(kWinwater, 1, "price").toDouble(), -1);
        }
    }
}

TEST_F(UtilityPricesTest, ElectricityWithoutGeneratorLinesKeepsTheirEarlierResult) {
    setSwitches(0, 0, 1);
    setElectricityExample();
    setEarlierResults();
    // Lines beyond the count are not read, however wrong they are.
    set(kElect, 2, {{QStringLiteral("kind"), 0}, {QStringLiteral("p1"), 40000}});
    addMaterial(3);
    CalcElectricityPrice(f.ctx);
    expectNoMessage();
    // kind 0 counts no generator line, so the generator text and price keep their earlier values.
    EXPECT_EQ(stored(kElect, 2, "gongshi2").toString(), QStringLiteral("old2"));
    EXPECT_EQ(stored(kElect, 2, "price2").toDouble(), -2);
    EXPECT_EQ(stored(kElect, 2, "gongshi3").toString(), s(".7×.5/(1-.05)/(1-.03)+.02+.3×"));
    // Only the grid's share counts: 0.7 × 0.5625936.
    EXPECT_NEAR(stored(kElect, 2, "price3").toDouble(), 0.393816, 5e-7);
    expectUtilityPrice(3, stored(kElect, 2, "price3").toDouble());
}

TEST_F(UtilityPricesTest, ElectricityEdgeCases) {
    struct Case {
        const char* name;
        FieldValues grid, generators;
        const char* gridText;
        const char* generatorText;
        const char* combinedText;
        double combined;
    };
    // Each case starts from the electricity example and overrides only the named fields of row 1
    // (the grid) or row 2 (the generators). A null generatorText means the generator result should
    // keep old2.
    const Case cases[] = {
        {"empty grid inputs count as 0",
         {{"blv", kEmpty}, {"jbprice", kEmpty}, {"lost1", kEmpty}, {"lost2", kEmpty}, {"tanxiao1", kEmpty}},
         {{"kind", 0}},
         "0/(1-0)/(1-0)+0",
         nullptr,
         "0×0/(1-0)/(1-0)+0+.3×",
         0},
        // One machine of 200 an hour; empty capacity and output coefficient count as 1.
        {"empty capacity and output coefficient count as 1",
         {},
         {{"kind", 1},
          {"n1", 1},
          {"vol", kEmpty},
          {"xs2", kEmpty},
          {"lost3", kEmpty},
          {"lost4", kEmpty},
          {"tanxiao2", kEmpty}},
         ".5/(1-.05)/(1-.03)+.02",
         "200/1/1/(1-0)/(1-0)+0",
         ".7×.5/(1-.05)/(1-.03)+.02+.3×200/1/1/(1-0)/(1-0)+0",
         0.7 * 0.5625935974 + 0.3 * 200},
        // Lines 3 to 6 name machines that are not there and a count that is empty: unread.
        {"lines beyond the count are ignored",
         {},
         {{"p3", 40000}, {"n3", kEmpty}, {"p4", 8001}, {"n4", 5}},
         ".5/(1-.05)/(1-.03)+.02",
         "550.5/300/.8/(1-.05)/(1-.03)+.03",
         ".7×.5/(1-.05)/(1-.03)+.02+.3×550.5/300/.8/(1-.05)/(1-.03)+.03",
         1.1495599566},
        {"shares are not rescaled to 100",
         {{"blv", 60}},
         {},
         ".5/(1-.05)/(1-.03)+.02",
         "550.5/300/.8/(1-.05)/(1-.03)+.03",
         ".6×.5/(1-.05)/(1-.03)+.02+.3×550.5/300/.8/(1-.05)/(1-.03)+.03",
         0.6 * 0.5625935974 + 0.3 * 2.5191481281},
        // The same machine on two lines counts on both.
        {"a machine on two lines counts twice",
         {},
         {{"p2", 8001}, {"n2", 0.5}},
         ".5/(1-.05)/(1-.03)+.02",
         "500/300/.8/(1-.05)/(1-.03)+.03",
         ".7×.5/(1-.05)/(1-.03)+.02+.3×500/300/.8/(1-.05)/(1-.03)+.03",
         0.7 * 0.5625935974 + 0.3 * (500.0 / 300 / 0.8 / 0.95 / 0.97 + 0.03)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openProject(QStringLiteral("e%1.mdb").arg(n++));
        setSwitches(0, 0, 1);
        setElectricityExample();
        setEarlierResults();
        addMaterial(3);
        // An empty FieldValues leaves the row as the example set it.
        if (!c.grid.empty()) set(kElect, 1, c.grid);
        if (!c.generators.empty()) set(kElect, 2, c.generators);
        CalcElectricityPrice(f.ctx);
        expectNoMessage();
        EXPECT_EQ(stored(kElect, 1, "gongshi1").toString(), s(c.gridText));
        EXPECT_EQ(stored(kElect, 2, "gongshi2").toString(), c.generatorText ? s(c.generatorText) : "old2");
        EXPECT_EQ(stored(kElect, 2, "gongshi3").toString(), s(c.combinedText));
        // The tight tolerance works because the combined price is stored unrounded.
        EXPECT_NEAR(stored(kElect, 2, "price3").toDouble(), c.combined, 1e-9);
        expectUtilityPrice(3, stored(kElect, 2, "price3").toDouble());
    }
}

TEST_F(UtilityPricesTest, TheMachineSumIsASingleRoundedAfterEveryAddition) {
    // Air and water are on, and neither row uses the example pumps.
    setSwitches(1, 1, 0);
    // 2^24 + 1 + 1 in single precision stays 2^24; summed once at the end it would be 2^24 + 2.
    set(kWinwater, 2,
        {{QStringLiteral("kind"), 3},
         {QStringLiteral("P1"), 8201},
         {QStringLiteral("N1"), 1},
         {QStringLiteral("P2"), 8202},
         {QStringLiteral("N2"), 1},
         {QStringLiteral("P3"), 8202},
         {QStringLiteral("N3"), 1},
         {QStringLiteral("XS2"), kEmpty},
         {QStringLiteral("LOST"), kEmpty},
         {QStringLiteral("TANXIAO"), kEmpty},
         {QStringLiteral("VOL"), kEmpty}});
    // One compressor of 0.1 an hour: the sum is the single nearest 0.1, 0.100000001490116.
    set(kWinwater, 1,
        {{QStringLiteral("kind"), 1},
         {QStringLiteral("P1"), 8203},
         {QStringLiteral("N1"), 1},
         {QStringLiteral("XS2"), kEmpty},
         {QStringLiteral("LOST"), kEmpty},
         {QStringLiteral("TANXIAO"), kEmpty},
         {QStringLiteral("VOL"), kEmpty}});
    // 16777216 is 2^24, where adding 1 in single precision is lost to rounding.
    addMachine(8201, 16777216);
    addMachine(8202, 1);
    addMachine(8203, 0.1);
    // Water adds 2^24 + 1 + 1 in single precision and loses both ones; air sums a single 0.1.
    CalcWaterPrice(f.ctx);
    CalcAirPrice(f.ctx);
    expectNoMessage();
    // Seven significant digits for the single; the empty inputs read 1, 1, 0 and 0.
    EXPECT_EQ(stored(kWinwater, 2, "gongshi").toString(), QStringLiteral("1.677722E+07/1/1/(1-0)+0"));
    // The stored price is the single sum widened to double, divided by 1 and 1 with nothing added.
    EXPECT_EQ(stored(kWinwater, 2, "price").toDouble(), 16777216.0);
    EXPECT_EQ(stored(kWinwater, 1, "gongshi").toString(), QStringLiteral(".1/1/60/1/(1-0)+0"));
    EXPECT_EQ(stored(kWinwater, 1, "price").toDouble(), 0.100000001490116119384765625 / 60);
    // Dividing the double 0.1 would give a different result, which shows the sum is held as a
    // single.
    EXPECT_NE(stored(kWinwater, 1, "price").toDouble(), 0.1 / 60);
}

TEST_F(UtilityPricesTest, WaterAndAirCornerCases) {
    setSwitches(1, 1, 0);
    setPumpExample(2, 60);
    setPumpExample(1, 20);
    setEarlierResults();
    addMaterial(4);

    // No pair counted: nothing is written, also with the switch on.
    set(kWinwater, 1, {{QStringLiteral("kind"), 0}});
    CalcAirPrice(f.ctx);
    EXPECT_EQ(stored(kWinwater, 1, "gongshi").toString(), QStringLiteral("old"));
    expectListed(4);

    // No material 5 in the list: only winwater takes the price. A pair beyond the count naming a
    // code beyond 16 bits is not read; the same pump in two pairs counts twice.
    set(kWinwater, 2,
        {{QStringLiteral("P2"), 8101}, {QStringLiteral("P3"), 40000}, {QStringLiteral("N3"), kEmpty}});
    // Machine 8101 now fills pairs 1 and 2: 2 × 30.25 + 1 × 30.25 = 90.75, and 90.75 / 60 / 0.8 /
    // 0.95 + 0.02 ≈ 2.0101. Pair 3 lies beyond kind 2.
    CalcWaterPrice(f.ctx);
    EXPECT_EQ(stored(kWinwater, 2, "gongshi").toString(), QStringLiteral("90.75/60/.8/(1-.05)+.02"));
    EXPECT_DOUBLE_EQ(stored(kWinwater, 2, "price").toDouble(), 90.75 / 60 / 0.8 / 0.95 + 0.02);
    EXPECT_TRUE(materialPrices(5).empty());
    expectNoMessage();
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(UtilityPricesTest, AMachineMissingAfterItsCostCallAddsNothing) {
    // Without the shared machine table the cost of machine 9030 cannot be found: the machine-cost
    // call says so once, and the prices go on without it.
    setSwitches(1, 0, 1);
    setElectricityExample();
    set(kElect, 2,
        {{QStringLiteral("kind"), 3}, {QStringLiteral("p3"), 9030}, {QStringLiteral("n3"), kEmpty}});
    CalcElectricityPrice(f.ctx);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("计算机械台时费"));
    EXPECT_EQ(f.prompter.asked().front().text, QStringLiteral("计算机械台时费出错! "));
    EXPECT_EQ(stored(kElect, 2, "gongshi2").toString(), QStringLiteral("550.5/300/.8/(1-.05)/(1-.03)+.03"));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(UtilityPricesTest, AStandardCompressorIsPricedFromTheMachineBookOnTheTemplatesAirRow) {
    // The template's air row: three 9 m3/min compressors (machine 9030), 27 m3/min, utilisation
    // 0.75, loss 10 %, upkeep 0.003. Machine 9030: 3.28 + 4.84 + 0.96 + 1.3 h × 6.5 + 12.1 kg × 4
    // = 65.93 an hour; three make 197.79 (as a single, 197.7899932861328).
    f.openSharedDatabases();
    set(QStringLiteral("man"), 3, {{QStringLiteral("price2"), 6.5}});
    db().exec(QStringLiteral("UPDATE feilu SET n1 = 1"));
    // Material 2 at 4 supplies the 12.1 × 4 term of machine 9030's hourly cost.
    db().addRow(kMaterials, {{QStringLiteral("nn"), 2}, {QStringLiteral("price4"), 4}});
    addMaterial(4);
    // The template's air switch is already on; this test never calls setSwitches.
    EXPECT_EQ(stored(kWinwater, 1, "K1").toInt(), 1);
    CalcAirPrice(f.ctx);
    expectNoMessage();
    const auto machine = db().seekFirst(QStringLiteral("tdefeiyong"), QStringLiteral("nn"), 9030);
    ASSERT_TRUE(machine);
    EXPECT_NEAR(machine->value(QStringLiteral("price")).toDouble(), 65.93, 1e-9);
    // Value: 197.7899932861328 / 27 / 60 / 0.75 / 0.9 + 0.003 ≈ 0.1838779. The text shows the
    // single sum as 197.79.
    EXPECT_EQ(stored(kWinwater, 1, "gongshi").toString(), QStringLiteral("197.79/27/60/.75/(1-.1)+.003"));
    EXPECT_NEAR(stored(kWinwater, 1, "price").toDouble(), 0.1838779088, 1e-10);
    expectUtilityPrice(4, stored(kWinwater, 1, "price").toDouble());
}

TEST_F(UtilityPricesTest, AFailedElectricityPriceKeepsWhatItHadNotWritten) {
    struct Case {
        const char* name;
        std::function<void(Database&)> setUp;
        bool gridWritten;
    };
    // Returns a setUp that edits only the second elect row, the generator row.
    const auto onGenerators = [](FieldValues values) {
        return [values](Database& db) {
            db.editRow(QStringLiteral("elect"), db.readAll("elect").at(1).rowid, values);
        };
    };
    // Grid failures come before anything is written, so gongshi1 keeps old1; these are a loss of
    // 100 %, which divides by 1 - 1 = 0, no rows, and no table. Generator failures come after the
    // grid text is written, so gongshi1 holds the new grid text while gongshi2 and gongshi3 keep
    // their markers. Material 3 keeps its listed prices in every case.
    const Case cases[] = {
        {"a grid line loss of 100 %",
         [](Database& db) { db.exec(QStringLiteral("UPDATE elect SET lost1 = 100")); }, false},
        {"a distribution loss of 100 %",
         [](Database& db) { db.exec(QStringLiteral("UPDATE elect SET lost2 = 100")); }, false},
        {"no elect rows", [](Database& db) { db.exec(QStringLiteral("DELETE FROM elect")); }, false},
        {"no elect table", [](Database& db) { db.exec(QStringLiteral("DROP TABLE elect")); }, false},
        {"a capacity of 0", onGenerators({{"vol", 0}}), true},
        {"an own-use rate of 100 %", onGenerators({{"lost3", 100}}), true},
        {"an empty code on a counted line", onGenerators({{"p2", kEmpty}}), true},
        {"an empty count of a machine found", onGenerators({{"n2", kEmpty}}), true},
        {"a code beyond 16 bits", onGenerators({{"p2", 40000}}), true},
        {"a count of lines above 6",
         onGenerators({{"kind", 7},
                       {"p3", 8001},
                       {"n3", 1},
                       {"p4", 8001},
                       {"n4", 1},
                       {"p5", 8001},
                       {"n5", 1},
                       {"p6", 8001},
                       {"n6", 1}}),
         true},
        {"only the grid row",
         [](Database& db) { db.deleteRow(QStringLiteral("elect"), db.readAll("elect").at(1).rowid); }, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openProject(QStringLiteral("f%1.mdb").arg(n++));
        setSwitches(0, 0, 1);
        setElectricityExample();
        setEarlierResults();
        addMaterial(3);
        c.setUp(db());
        CalcElectricityPrice(f.ctx);
        expectFailure(kElectricityTitle, kElectricityText);
        expectListed(3);
        // Rows are read only if the table survived, since the cases that drop it leave nothing to
        // compare.
        const std::vector<Row> rows = db().hasTable(kElect) ? db().readAll(kElect) : std::vector<Row>{};
        if (!rows.empty()) {
            EXPECT_EQ(rows[0].value("gongshi1").toString(),
                      c.gridWritten ? QStringLiteral(".5/(1-.05)/(1-.03)+.02") : QStringLiteral("old1"));
        }
        if (rows.size() > 1) {
            EXPECT_EQ(rows[1].value("gongshi2").toString(), QStringLiteral("old2"));
            EXPECT_EQ(rows[1].value("gongshi3").toString(), QStringLiteral("old3"));
        }
    }
}

TEST_F(UtilityPricesTest, AFailedWaterOrAirPriceKeepsItsEarlierResult) {
    struct Case {
        const char* name;
        void (*calc)(AppContext&);
        int row;
        FieldValues values;
        const QString& title;
        const QString& text;
    };
    // Each case spoils one field of the air or water row. Both rows and both materials must then
    // keep their earlier values, because the failed run writes no text, price or material.
    const Case cases[] = {
        {"water loss of 100 %", CalcWaterPrice, 2, {{"LOST", 100}}, kWaterTitle, kWaterText},
        {"water flow of 0", CalcWaterPrice, 2, {{"VOL", 0}}, kWaterTitle, kWaterText},
        {"water utilisation of 0", CalcWaterPrice, 2, {{"XS2", 0}}, kWaterTitle, kWaterText},
        {"air capacity of 0", CalcAirPrice, 1, {{"VOL", 0}}, kAirTitle, kAirText},
        {"air loss of 100 %", CalcAirPrice, 1, {{"LOST", 100}}, kAirTitle, kAirText},
        {"an empty code in a counted pair", CalcWaterPrice, 2, {{"P2", kEmpty}}, kWaterTitle, kWaterText},
        {"an empty count of a pump found", CalcWaterPrice, 2, {{"N1", kEmpty}}, kWaterTitle, kWaterText},
        {"a code beyond 16 bits", CalcAirPrice, 1, {{"P1", -40000}}, kAirTitle, kAirText},
        {"a count of pairs above 6",
         CalcAirPrice,
         1,
         {{"kind", 7},
          {"P3", 8101},
          {"N3", 1},
          {"P4", 8101},
          {"N4", 1},
          {"P5", 8101},
          {"N5", 1},
          {"P6", 8101},
          {"N6", 1}},
         kAirTitle,
         kAirText},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openProject(QStringLiteral("w%1.mdb").arg(n++));
        setSwitches(1, 1, 0);
        setPumpExample(2, 60);
        setPumpExample(1, 20);
        setEarlierResults();
        for (int nn : {4, 5}) addMaterial(nn);
        set(kWinwater, c.row, c.values);
        c.calc(f.ctx);
        expectFailure(c.title, c.text);
        for (int row : {1, 2}) {
            EXPECT_EQ(stored(kWinwater, row, "gongshi").toString(), QStringLiteral("old"));
            EXPECT_EQ(stored(kWinwater, row, "price").toDouble(), -row);
        }
        expectListed(4);
        expectListed(5);
    }
}

TEST_F(UtilityPricesTest, WithoutItsRowOrTableAPriceFails) {
    // The water row is the second: a table with one row prices air but not water.
    setSwitches(1, 1, 1);
    setPumpExample(1, 20);
    // Deletes the water row, leaving only row 1, which holds both the switches and the air inputs.
    db().deleteRow(kWinwater, rowOf(kWinwater, 2).rowid);
    addMaterial(4);
    CalcAirPrice(f.ctx);
    expectNoMessage();
    expectUtilityPrice(4, 0.11375);
    // Without a second row the water price has no inputs and reports its failure.
    CalcWaterPrice(f.ctx);
    expectFailure(kWaterTitle, kWaterText);

    struct Case {
        void (*calc)(AppContext&);
        const QString& title;
        const QString& text;
    };
    // With winwater dropped, every procedure fails, including the electricity price, whose switch
    // K3 sits in winwater.
    for (const Case& c :
         {Case{CalcElectricityPrice, kElectricityTitle, kElectricityText},
          Case{CalcWaterPrice, kWaterTitle, kWaterText}, Case{CalcAirPrice, kAirTitle, kAirText}}) {
        SCOPED_TRACE(c.title.toStdString());
        openProject(QStringLiteral("t.mdb"));
        db().exec(QStringLiteral("DROP TABLE winwater"));
        c.calc(f.ctx);
        expectFailure(c.title, c.text);
    }
}

// Runs the whole materials command through the main window instead of calling one procedure
// directly.
class UtilityPricesCommandTest : public test::MainWindowTest {};

TEST_F(UtilityPricesCommandTest, CalculatingMaterialsPricesTheUtilitiesLastFromTheTemplate) {
    openNewProject(QStringLiteral("m.mdb"));
    Database& db = *f.ctx.ProjectDatabase;
    // The third man row's price2 and feilu n1 match the compressor test, so machine 9030 again
    // costs 65.93 an hour.
    db.editRow(QStringLiteral("man"), db.readAll(QStringLiteral("man")).at(2).rowid, {{"price2", 6.5}});
    db.exec(QStringLiteral("UPDATE feilu SET n1 = 1"));
    // Materials 2 to 5 get only a yuanjia: 4 for material 2 and 0.9 for the utilities, with yju,
    // yja and cgf at zero.
    for (int nn : {2, 3, 4, 5})
        db.addRow(kMaterials,
                  {{"nn", nn}, {"yuanjia", nn == 2 ? 4 : 0.9}, {"yju", 0}, {"yja", 0}, {"cgf", 0}});
    // The material prices are computed before the utility prices, so the compressor cost already
    // sees material 2 at 4.
    trigger(QStringLiteral("menujscailiao"));
    EXPECT_TRUE(f.prompter.asked().empty()) << lastTitle().toStdString() << lastText().toStdString();

    // The template buys all its power from the grid: .55/(1-.05)/(1-.06)+.025 = 0.6409014558.
    const std::vector<Row> elect = db.readAll(kElect);
    // The generator share is 0 with no generator line, so the text ends at 0× and material 3 gets
    // the grid price alone.
    EXPECT_EQ(elect[1].value("gongshi3").toString(), s("1×.55/(1-.05)/(1-.06)+.025+0×"));
    const auto material = [&db](int nn) { return *db.seekFirst(kMaterials, QStringLiteral("nn"), nn); };
    EXPECT_NEAR(material(3).value("price4").toDouble(), 0.6409014558, 1e-10);
    // Air from its compressors, after the material prices gave diesel its price of 4.
    EXPECT_EQ(db.readAll(kWinwater).at(0).value("gongshi").toString(),
              QStringLiteral("197.79/27/60/.75/(1-.1)+.003"));
    EXPECT_NEAR(material(4).value("price4").toDouble(), 0.1838779088, 1e-10);
    EXPECT_EQ(material(4).value("price2").toDouble(), 0);
    // Its water switch is off: water keeps the price of the material list.
    EXPECT_DOUBLE_EQ(material(5).value("price4").toDouble(), 0.9);
    EXPECT_TRUE(db.readAll(kWinwater).at(1).value("gongshi").isNull());
}

// Each of the six procedures traps and reports its own failure, and the next one still runs.
TEST_F(UtilityPricesCommandTest, CalculatingMaterialsRunsEveryStepInOrderWhenEachFails) {
    openNewProject(QStringLiteral("m.mdb"));
    // Dropping these tables makes every step report a failure. The test checks only that all six
    // messages appear, in this order.
    for (const char* table : {"tdefeiyong", "bujjixiezushi", "jcailiao1"})
        f.ctx.ProjectDatabase->exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    trigger(QStringLiteral("menujscailiao"));
    QStringList titles;
    for (const auto& message : f.prompter.asked()) titles << message.title;
    const QStringList expected{QStringLiteral("计算补充机械台时"),
                               QStringLiteral("计算机械组时"),
                               QStringLiteral("材料价格计算"),
                               kElectricityTitle,
                               kWaterTitle,
                               kAirTitle};
    // Joining the titles compares order and count together and prints both lists on a mismatch.
    EXPECT_EQ(titles.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

}  // namespace
