/*
 * Checks CalcConcreteMixPrices against a project database. Each test writes budget prices into
 * jcailiao1, the sand and stone base prices into xuanxiang and mixes into hnt, runs the
 * calculation, then reads back the unit prices (the ...2 fields), the amounts (...3) and the total
 * in price. SetUp empties jcailiao1 and sets both base prices to 70, so every test starts from
 * known prices and overwrites only what it needs before adding mixes. A failure is seen only
 * through the fixture's prompter, which must then hold exactly the one critical message that
 * expectFailure checks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <optional>

#include "common/database.h"
#include "common/vbnum.h"
#include "prices/mixprices.h"
#include "support/fixtures.h"

using namespace zv;
using vb::Num;

namespace {

const QString kFailureTitle = QStringLiteral("计算混凝土的价格");
const QString kFailureText = QStringLiteral("计算混凝土单价出错! ");

// Quantities of one hnt row. The cement code and the fly-ash and admixture quantities are QVariant
// so a test can store an empty value: an empty quantity counts as none of the material, while an
// empty cement code stops the run.
struct Mix {
    QVariant cement;  // shuinih
    double shuini1, sha1, shi1, water1;
    QVariant fen1, wai1;
};

class MixPriceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openProject(QStringLiteral("mixes.mdb"));
        // Starting from an empty material list means only the codes a test sets have prices, and a
        // component whose code has no row is priced 0.
        db().deleteAll(QStringLiteral("jcailiao1"));
        setBasePrices(70, 70);
    }

    Database& db() { return *f.ctx.ProjectDatabase; }

    // Budget price of a material; an empty Num stores an empty price.
    void setPrice(int code, const Num& price) {
        db().addRow(QStringLiteral("jcailiao1"),
                    {{QStringLiteral("nn"), code}, {QStringLiteral("price4"), price.toVariant()}});
    }
    // The prices of the worked example: cement 76 at 350, sand 85 (capped to 70), stone 60, water 2.5,
    // fly ash 0.2, admixture 5.
    void setExamplePrices() {
        setPrice(76, 350);
        setPrice(10, 85);
        setPrice(11, 60);
        setPrice(5, 2.5);
        setPrice(14, 0.2);
        setPrice(15, 5);
    }
    // x1 of xuanxiang rows 15 and 16, by position.
    void setBasePrices(const Num& sand, const Num& stone) {
        // Rows are picked by position, so xuanxiang must keep at least 16 rows; the failure test
        // trims it to 15 so the stone base price cannot be read.
        const auto rows = db().readAll(QStringLiteral("xuanxiang"));
        db().editRow(QStringLiteral("xuanxiang"), rows.at(14).rowid,
                     {{QStringLiteral("x1"), sand.toVariant()}});
        db().editRow(QStringLiteral("xuanxiang"), rows.at(15).rowid,
                     {{QStringLiteral("x1"), stone.toVariant()}});
    }
    qint64 addMix(int nn, const Mix& m) {
        return db().addRow(QStringLiteral("hnt"),
                           {{QStringLiteral("nn"), nn},
                            {QStringLiteral("name"), QStringLiteral("C20混凝土 二级配")},
                            {QStringLiteral("shuinih"), m.cement},
                            {QStringLiteral("shuini1"), m.shuini1},
                            {QStringLiteral("sha1"), m.sha1},
                            {QStringLiteral("shi1"), m.shi1},
                            {QStringLiteral("water1"), m.water1},
                            {QStringLiteral("fen1"), m.fen1},
                            {QStringLiteral("wai1"), m.wai1}});
    }
    // The worked example's quantities: no fly ash, 0.6 kg admixture.
    qint64 addExampleMix(int nn = 701) { return addMix(nn, {76, 0.30, 0.45, 0.80, 0.15, 0, 0.6}); }
    QVariant field(qint64 rowid, const char* name) {
        return db().readRow(QStringLiteral("hnt"), rowid)->value(QString::fromLatin1(name));
    }
    Num num(qint64 rowid, const char* name) { return Num::fromVariant(field(rowid, name)); }

    void run() {
        // The busy cursor must be gone after every run, successful or failed.
        CalcConcreteMixPrices(f.ctx);
        EXPECT_FALSE(QApplication::overrideCursor()) << "the normal cursor is back";
    }
    void expectFailure() {
        // ASSERT ends the check when no message came, so the indexing below never reads past the
        // end.
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked()[0].title, kFailureTitle);
        EXPECT_EQ(f.prompter.asked()[0].text, kFailureText);
        EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
    }

    test::ContextFixture f;
};

TEST_F(MixPriceTest, WorkedExamplePricesEveryComponentAndSumsTheStoredAmounts) {
    setExamplePrices();
    const qint64 mix = addExampleMix();
    run();
    EXPECT_TRUE(f.prompter.asked().empty()) << "no message on success";

    // Traced: cement 0.30 × 350 = 105, sand 0.45 × 70 (85 held at the base) = 31.5, stone 0.80 ×
    // 60 = 48, water 0.15 × 2.5 = 0.375, fly ash 0 × 0.2 = 0, admixture 0.6 × 5 = 3, and the sum
    // is 187.875.
    const std::pair<const char*, double> expected[] = {
        {"shuini2", 350}, {"sha2", 70},       {"shi2", 60},      {"water2", 2.5}, {"fen2", 0.2},
        {"wai2", 5},      {"shuini3", 105.0}, {"sha3", 31.5},    {"shi3", 48.0},  {"water3", 0.375},
        {"fen3", 0.0},    {"wai3", 3.0},      {"price", 187.875}};
    for (const auto& [name, value] : expected) EXPECT_DOUBLE_EQ(num(mix, name).value(), value) << name;
    // The run writes only prices and amounts, and the input quantity is compared exactly to show
    // it was not rewritten.
    EXPECT_EQ(field(mix, "shuini1").toDouble(), 0.30) << "the quantities stay as they were";
}

TEST_F(MixPriceTest, PriceIsTheSumOfTheRoundedAmountsNotTheRoundedSum) {
    setPrice(76, 1);
    setPrice(10, 1);
    // 0.0005 + 0.0005 would round to 0.001; each amount rounds to 0.001 first.
    const qint64 mix = addMix(701, {76, 0.0005, 0.0005, 0, 0, 0, 0});
    run();
    // Each amount is 0.0005 × 1, and the test expects it stored as exactly 0.001.
    EXPECT_EQ(field(mix, "shuini3").toDouble(), 0.001);
    EXPECT_EQ(field(mix, "sha3").toDouble(), 0.001);
    EXPECT_EQ(field(mix, "price").toDouble(), 0.002);
}

TEST_F(MixPriceTest, SandAndStoneAreHeldToTheirBasePricesAndAdmixtureIsNot) {
    struct Case {
        const char* what;
        std::optional<Num> sandBudget, stoneBudget;  // nullopt: no row for the code
        Num sandBase, stoneBase;
        double sha2, shi2, sha3, shi3;  // amounts for 0.5 m3 sand and 0.8 m3 stone
    };
    // With 0.5 of sand and 0.8 of stone, the price used is the lower of budget and base: for
    // example, stone 90 against a base of 75 gives 75, and 0.8 × 75 = 60. An empty budget price
    // takes the base, a missing row gives 0, and an empty base counts as 0, so 85 is held to 0.
    const Case cases[] = {
        {"above the base", 85.0, 90.0, 70, 75, 70, 75, 35, 60},
        {"below the base", 65.0, 50.0, 70, 75, 65, 50, 32.5, 40},
        {"empty budget price takes the base", Num(), Num(), 70, 75, 70, 75, 35, 60},
        {"no row: 0 whatever the base", std::nullopt, std::nullopt, 70, 75, 0, 0, 0, 0},
        {"empty base price counts as 0", 85.0, 90.0, Num(), Num(), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().deleteAll(QStringLiteral("jcailiao1"));
        db().deleteAll(QStringLiteral("hnt"));
        if (c.sandBudget) setPrice(10, *c.sandBudget);
        if (c.stoneBudget) setPrice(11, *c.stoneBudget);
        setPrice(15, 90);  // admixture dearer than the stone base price: never capped
        setBasePrices(c.sandBase, c.stoneBase);
        const qint64 mix = addMix(701, {76, 0.3, 0.5, 0.8, 0.15, 0, 1.5});
        run();
        EXPECT_EQ(num(mix, "sha2").value(), c.sha2);
        EXPECT_EQ(num(mix, "shi2").value(), c.shi2);
        EXPECT_EQ(num(mix, "sha3").value(), c.sha3);
        EXPECT_EQ(num(mix, "shi3").value(), c.shi3);
        EXPECT_EQ(num(mix, "wai2").value(), 90);
        // 1.5 × 90 = 135. The admixture keeps its full budget price in every case, including the
        // ones with empty base prices.
        EXPECT_EQ(num(mix, "wai3").value(), 135);
    }
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MixPriceTest, EveryMixTakesItsOwnCementAndTheSameOtherPrices) {
    setExamplePrices();
    setPrice(74, 300);
    const qint64 first = addExampleMix(701);
    const qint64 second = addMix(702, {74, 0.25, 0.5, 0.7, 0.16, 50, 0});
    // Code 80 has no row in jcailiao1.
    const qint64 unknownCement = addMix(703, {80, 0.3, 0.45, 0.8, 0.15, 0, 0.6});
    run();
    EXPECT_EQ(num(first, "price").value(), 187.875);
    // 0.25 × 300 = 75, 0.5 × 70 = 35, 0.7 × 60 = 42, 0.16 × 2.5 = 0.4, 50 × 0.2 = 10.
    EXPECT_EQ(num(second, "shuini2").value(), 300);
    EXPECT_EQ(num(second, "fen3").value(), 10);
    EXPECT_DOUBLE_EQ(num(second, "price").value(), 162.4);
    // A cement code missing from the material list is priced 0.
    EXPECT_EQ(num(unknownCement, "shuini2").value(), 0);
    EXPECT_EQ(num(unknownCement, "shuini3").value(), 0);
    // Only the cement amount of 105 drops out; every other component matches the worked example.
    EXPECT_DOUBLE_EQ(num(unknownCement, "price").value(), 187.875 - 105);
}

TEST_F(MixPriceTest, AMissingPriceEmptiesTheMixPriceOnlyWhereTheMixUsesTheMaterial) {
    setExamplePrices();
    // The rows for fly ash (14) and cement (76) are kept, so these codes exist but have no price.
    db().exec(QStringLiteral("UPDATE jcailiao1 SET price4 = NULL WHERE nn IN (14, 76)"));
    const qint64 usesCement = addExampleMix(701);
    // No cement and an empty fly-ash quantity, so both unpriced materials go unused and this mix
    // still gets a number.
    const qint64 noCement = addMix(702, {76, 0, 0.45, 0.8, 0.15, QVariant(), 0.6});
    run();
    EXPECT_TRUE(num(usesCement, "shuini2").isEmpty());
    EXPECT_TRUE(num(usesCement, "shuini3").isEmpty());
    EXPECT_TRUE(num(usesCement, "price").isEmpty()) << "unpriced cement leaves the mix unpriced";
    EXPECT_EQ(num(usesCement, "fen3").value(), 0) << "no fly ash: its missing price does not matter";
    // An empty quantity is none of the material.
    EXPECT_EQ(num(noCement, "fen3").value(), 0);
    EXPECT_DOUBLE_EQ(num(noCement, "price").value(), 187.875 - 105);
}

TEST_F(MixPriceTest, AnEmptyTableChangesNothingAndSaysNothing) {
    setExamplePrices();
    run();
    // Running on an empty hnt adds no rows.
    EXPECT_EQ(db().count(QStringLiteral("hnt")), 0);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MixPriceTest, AnEmptyCementCodeStopsTheRunAndKeepsWhatWasPriced) {
    setExamplePrices();
    const qint64 before = addExampleMix(701);
    const qint64 broken = addMix(702, {QVariant(), 0.3, 0.45, 0.8, 0.15, 0, 0.6});
    const qint64 after = addExampleMix(703);
    // Marker values are set on every row before the run to show which rows it rewrote. The first
    // mix gets 187.875, while the broken mix and the one after it keep price 1 and sha2 2, so rows
    // go in the order they were added and the run stops at the first empty cement code.
    db().exec(QStringLiteral("UPDATE hnt SET price = 1, sha2 = 2"));
    run();
    expectFailure();
    EXPECT_EQ(num(before, "price").value(), 187.875);
    EXPECT_EQ(num(broken, "price").value(), 1);
    EXPECT_EQ(num(after, "price").value(), 1);
    EXPECT_EQ(num(after, "sha2").value(), 2);
}

TEST_F(MixPriceTest, MissingBasePricesTablesOrProjectFailWithTheMessage) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    // Each case breaks one input the run needs before it writes anything: the sixteenth xuanxiang
    // row with the stone base price, the material list, the mix table, or the project itself.
    const Case cases[] = {
        {"xuanxiang with 15 rows",
         [this] {
             const auto rows = db().readAll(QStringLiteral("xuanxiang"));
             for (size_t i = 15; i < rows.size(); ++i)
                 db().deleteRow(QStringLiteral("xuanxiang"), rows[i].rowid);
         }},
        {"no material list", [this] { db().exec(QStringLiteral("DROP TABLE jcailiao1")); }},
        {"no mix table", [this] { db().exec(QStringLiteral("DROP TABLE hnt")); }},
        {"no project", [this] { f.ctx.ProjectDatabase.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reopens spoilt.mdb after releasing the project the last case used or spoilt.
        f.ctx.ProjectDatabase.reset();
        f.openProject(QStringLiteral("spoilt.mdb"));
        setExamplePrices();
        const qint64 mix = addExampleMix();
        c.spoil();
        // Clears the messages left by setup and earlier cases, so expectFailure sees only this
        // run's message.
        f.prompter.clear();
        run();
        expectFailure();
        // The untouched price can be read only when a project and a mix table remain. An empty
        // price shows that nothing was written before the failure was found.
        if (f.ctx.ProjectDatabase && db().hasTable(QStringLiteral("hnt"))) {
            EXPECT_TRUE(num(mix, "price").isEmpty()) << "nothing priced";
        }
    }
}

}  // namespace
