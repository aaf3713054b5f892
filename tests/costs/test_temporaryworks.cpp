/*
 * Checks CalcTemporaryWorksCost, which writes linshi1 and linshigrad1 from the rows of linshi. Two
 * item rows marked in fuzhu are derived rather than priced: the living-buildings row and the
 * other-temporary row. Their base A is part one's root total in jianzhu1 plus the priced amounts
 * in linshi. The living row's amount is A × F times a price. F is 1 plus the other percentage in
 * single precision, and the price is R in the hub mode (lsxstrue 1) or the river percentage
 * otherwise. The other row takes its percentage of A plus the living amount.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <array>

#include "costs/partcosts.h"
#include "costsfixture.h"
#include "items/partrecords.h"

using namespace zv;
using namespace zv::test;

namespace {

class TemporaryWorksTest : public PartCostProject {
  protected:
    // Parameters of the hub mode: R = 10 × 500 ÷ 4 ÷ 500 × 1.1 × 1.1 × 0.55 = 1.66375.
    void setParameters(const QVariant& hub, const QVariant& otherPercent, const QVariant& n = 4.0) {
        // The three placeholders bind in order to the mode lsxstrue, the period lsxsn and the
        // other percentage lsxsqtxs; lsxshdxs = 2 is the river percentage. Being an UPDATE, it
        // changes nothing when linshixs has no row.
        db().exec(QStringLiteral(
                      "UPDATE linshixs SET lsxstrue = ?, lsxsu = 10, lsxsp = 500, lsxsn = ?, "
                      "lsxsl = 500, lsxsk1 = 1.1, lsxsk2 = 1.1, lsxsk3 = 0.55, lsxshdxs = 2, lsxsqtxs = ?"),
                  {hub, n, otherPercent});
    }
    // Part one's last result: a root row of the given total.
    void setPartOneTotal(double total) {
        db().addRow(QStringLiteral("jianzhu1"), {{"number", "1"}, {"heji", total}});
    }
    void markedRows(bool living, bool other) {
        // Each call appends a heading first, so the marked items sit under it.
        addRows(QStringLiteral("linshi"), {heading("一", "临时房屋")});
        if (living) addRows(QStringLiteral("linshi"), {item("生活", {{"fuzhu", "生活建筑"}, {"hao", "9"}})});
        if (other) addRows(QStringLiteral("linshi"), {item("其他", {{"fuzhu", "其他临时"}})});
    }
    Row printedRow(const char* name) {
        return rowWhere(QStringLiteral("linshi1"), QStringLiteral("name"), QString::fromUtf8(name));
    }
};

TEST_F(TemporaryWorksTest, TheLivingBuildingsAndOtherRowsFollowTheHubFormulaInSinglePrecision) {
    setParameters(1, 3.0);
    setPartOneTotal(1e8);
    markedRows(true, true);
    CalcTemporaryWorksCost(f.ctx);
    ASSERT_TRUE(f.prompter.asked().empty());
    const double r = 10.0 * 500 / 4 / 500 * 1.1 * 1.1 * 0.55;
    // This is 1.03 in single precision, widened. The living base is 1e8 × 1.0299999713897705 =
    // 102,999,997.14, stored whole as num.
    const double fWide = static_cast<double>(1.03f);
    EXPECT_EQ(fWide, 1.0299999713897705);
    const Row living = printedRow("生活");
    EXPECT_NEAR(living.value("danjia").toDouble(), 1.66375, 1e-12);
    EXPECT_EQ(living.value("num").toDouble(), 102999997);
    EXPECT_DOUBLE_EQ(living.value("heji").toDouble(), 1e8 * fWide * r);
    const Row other = printedRow("其他");
    // The other row's price is 0.03f widened, while its amount uses the exact 3 / 100.
    EXPECT_EQ(other.value("danjia").toDouble(), 0.029999999329447746);
    const double i = 1e8 * fWide * r;
    EXPECT_EQ(other.value("num").toDouble(), std::round(i + 1e8));
    EXPECT_DOUBLE_EQ(other.value("heji").toDouble(), (1e8 + i) * 3 / 100);
    // The part total is money: four decimal places.
    EXPECT_NEAR(root(QStringLiteral("linshi1")), i + (1e8 + i) * 3 / 100, 5e-5);
    EXPECT_DOUBLE_EQ(root(QStringLiteral("linshigrad1")), root(QStringLiteral("linshi1")));
}

TEST_F(TemporaryWorksTest, TheStandardItemsCarryBothMarkersOnItemRows) {
    setParameters(1, 3.0);
    setPartOneTotal(1e8);
    ReplaceWithStandardItems(db(), shared(), StandardItems::TemporaryWorks);
    CalcTemporaryWorksCost(f.ctx);
    ASSERT_TRUE(f.prompter.asked().empty());
    // The item rows of the printed table: those with a unit.
    const auto printed = [&](const char* name) {
        Query q = db().exec(
            QStringLiteral("SELECT num, danjia, heji FROM linshi1 WHERE name = ? AND unit IS NOT NULL"),
            {QString::fromUtf8(name)});
        EXPECT_TRUE(q.next()) << name;
        return std::array<double, 3>{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
    };
    // A = 100,000,000; F = 1.03 in single precision = 1.0299999713897705; R = 1.66375.
    // Living buildings: base 102,999,997.139, amount 102,999,997.139 × 1.66375 = 171,366,245.240.
    const auto living = printed("办公、生活及文化福利建筑");
    EXPECT_EQ(living[0], 102999997);
    EXPECT_NEAR(living[1], 1.66375, 1e-12);
    EXPECT_NEAR(living[2], 171366245.240, 1e-3);
    // Other temporary works: base 271,366,245.240 at 3 %: 8,140,987.357.
    const auto other = printed("其他施工临时工程");
    EXPECT_EQ(other[0], 271366245);
    EXPECT_EQ(other[1], 0.029999999329447746);
    EXPECT_NEAR(other[2], 8140987.357, 1e-3);
    // The part total is the two derived rows: 179,507,232.597 to four decimal places.
    EXPECT_NEAR(root(QStringLiteral("linshi1")), 179507232.5972, 1e-4);
}

TEST_F(TemporaryWorksTest, OfTwoRowsWithOneMarkerOnlyTheFirstInXuOrderIsDerived) {
    setParameters(0, 3.0);
    setPartOneTotal(1000);
    // A price of 5 for number 7; the later row's hao 7 picks it, so that row's amount is 2 × 5 =
    // 10.
    db().addRow(QStringLiteral("jdanjia1"), {{"nn", 7}, {"price2", 5.0}});
    // The later row in xu order is added first; it keeps its priced amount of 2 × 5.
    db().addRow(QStringLiteral("linshi"), {{"xu", 1}, {"bianhao", "一"}, {"name", "临时房屋"}});
    db().addRow(QStringLiteral("linshi"),
                {{"xu", 3}, {"name", "later"}, {"fuzhu", "其他临时"}, {"num", 2}, {"hao", "7"}});
    db().addRow(QStringLiteral("linshi"), {{"xu", 2}, {"name", "earlier"}, {"fuzhu", "其他临时"}});
    CalcTemporaryWorksCost(f.ctx);
    ASSERT_TRUE(f.prompter.asked().empty());
    // A = 10 + 1000; no living-buildings row, so the base is A and the amount 3 % of it.
    EXPECT_EQ(printedRow("earlier").value("num").toDouble(), 1010);
    EXPECT_NEAR(printedRow("earlier").value("heji").toDouble(), 30.3, 1e-9);
    EXPECT_EQ(printedRow("later").value("heji").toDouble(), 10);
    EXPECT_NEAR(root(QStringLiteral("linshi1")), 40.3, 1e-9);
}

TEST_F(TemporaryWorksTest, RiverModeAndMissingMarkedRows) {
    // Each case names the marked rows that exist and the num and heji expected on them. With both
    // rows, the living base is 1000 × 1.03 = 1030, and 2 % of it gives 20.6. The other base is
    // 1000 + 20.6, shown rounded as 1021, and 1020.6 × 3 % = 30.618.
    struct Case {
        const char* what;
        bool living, other;
        double livingNum, livingHeji, otherNum, otherHeji;
    };
    // A = 1000 from part one; river works 2 %, other temporary works 3 %.
    const Case cases[] = {
        {"both", true, true, 1030, 20.6, 1021, 30.618},
        {"no other-temporary row: F = 1", true, false, 1000, 20, 0, 0},
        {"no living-buildings row: I = 0", false, true, 0, 0, 1000, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied, so each case starts without the rows and part-one total of the
        // case before.
        db().deleteAll(QStringLiteral("linshi"));
        db().deleteAll(QStringLiteral("jianzhu1"));
        // A zero period, or an empty coefficient, does not matter in this mode.
        setParameters(0, 3.0, 0.0);
        db().exec(QStringLiteral("UPDATE linshixs SET lsxsk3 = NULL"));
        setPartOneTotal(1000);
        markedRows(c.living, c.other);
        CalcTemporaryWorksCost(f.ctx);
        ASSERT_TRUE(f.prompter.asked().empty());
        if (c.living) {
            EXPECT_EQ(printedRow("生活").value("num").toDouble(), c.livingNum);
            EXPECT_DOUBLE_EQ(printedRow("生活").value("danjia").toDouble(), 0.02);
            EXPECT_NEAR(printedRow("生活").value("heji").toDouble(), c.livingHeji, 1e-5);
        }
        if (c.other) {
            EXPECT_EQ(printedRow("其他").value("num").toDouble(), c.otherNum);
            EXPECT_NEAR(printedRow("其他").value("heji").toDouble(), c.otherHeji, 1e-5);
        }
        EXPECT_NEAR(root(QStringLiteral("linshi1")), c.livingHeji + c.otherHeji, 1e-5);
    }
}

TEST_F(TemporaryWorksTest, ParametersThatCannotBeUsedFailTheRunAndKeepThePreviousResults) {
    setParameters(1, 3.0);
    markedRows(true, true);
    CalcTemporaryWorksCost(f.ctx);
    // These are the linshi1 amounts of the good run, in id order; every failing run must leave
    // them as they are.
    const QVariantList before =
        column(QStringLiteral("linshi1"), QStringLiteral("heji"), QStringLiteral("id"));
    for (const auto& [what, statement] :
         {std::pair{"no percentage", "UPDATE linshixs SET lsxsqtxs = NULL"},
          std::pair{"no mode", "UPDATE linshixs SET lsxstrue = NULL"},
          std::pair{"a zero period in the hub mode", "UPDATE linshixs SET lsxsn = 0"},
          std::pair{"no K3 in the hub mode", "UPDATE linshixs SET lsxsk3 = NULL"},
          std::pair{"no river percentage in the river mode",
                    "UPDATE linshixs SET lsxstrue = 0, lsxshdxs = NULL"},
          std::pair{"no parameter row", "DELETE FROM linshixs"}}) {
        SCOPED_TRACE(what);
        // Each case starts from the good parameters and breaks one thing, so failures do not pile
        // up.
        setParameters(1, 3.0);
        db().exec(QString::fromLatin1(statement));
        f.prompter.clear();
        CalcTemporaryWorksCost(f.ctx);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("计算临时工程"));
        EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("计算临时工程费用出错! "));
        EXPECT_EQ(column(QStringLiteral("linshi1"), QStringLiteral("heji"), QStringLiteral("id")), before);
        // setParameters only updates, so the deleted parameter row is put back for any case after
        // it.
        if (db().count(QStringLiteral("linshixs")) == 0)
            db().addRow(QStringLiteral("linshixs"), {{"lsxstrue", 1}});
    }
}

}  // namespace
