#include <gtest/gtest.h>

#include <QApplication>
#include <cerrno>

#include "costs/partcosts.h"
#include "costsfixture.h"
#include "support/failingreads.h"

using namespace zv;
using namespace zv::test;

namespace {

// A printed table as "number|bianhao|name|num|danjia|heji" lines in the readers' order.
QStringList printed(Database& db, const QString& table) {
    QStringList lines;
    for (const Row& row : db.readAll(table, QStringLiteral("number, id"))) {
        QStringList cells;
        for (const char* field : {"number", "bianhao", "name", "num", "danjia", "heji"}) {
            const QVariant v = row.value(QString::fromLatin1(field));
            cells << (v.isNull() ? QString() : v.toString());
        }
        lines << cells.join(u'|');
    }
    return lines;
}

class BuildingWorksTest : public PartCostProject {
  protected:
    void SetUp() override {
        PartCostProject::SetUp();
        for (const auto& [nn, price] : {std::pair{1, 10.0}, std::pair{2, 3.0}})
            db().addRow(QStringLiteral("jdanjia1"),
                        {{QStringLiteral("nn"), nn}, {QStringLiteral("price2"), price}});
        // xu 1 to 8.
        addRows(QStringLiteral("jianzhu"),
                {item("above", {{"num", 1}, {"hao", "1"}}), heading("一", "主体"), heading("(一)", "挡水"),
                 item("a", {{"num", 2}, {"hao", "1"}}), item("b", {{"num", 5}, {"hao", "=2*{2}"}}),
                 heading("二", "其他"), item("ref", {{"num", 4}, {"hao", "2"}}),
                 item("c", {{"num", 1}, {"hao", "2"}})});
    }
    void setReference(const QVariant& fuzhu) {
        db().exec(QStringLiteral("UPDATE jianzhu SET fuzhu = ? WHERE name = 'ref'"), {fuzhu});
    }
    QVariant referenceQuantity() {
        return rowWhere(QStringLiteral("jianzhu1"), QStringLiteral("name"), QStringLiteral("ref"))
            .value(QStringLiteral("num"));
    }
};

TEST_F(BuildingWorksTest, PricesRollsUpAndPrintsHeadingsBeforeTheirItems) {
    CalcBuildingWorksCost(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(
        printed(db(), QStringLiteral("jianzhu1")),
        (QStringList{"1| |第一部分 建筑工程|||75", "1||above|1|10|10", "A|一|主体|||50", "AA|(一)|挡水|||50",
                     "AA||a|2|10|20", "AA||b|5|6|30", "B|二|其他|||15", "B||ref|4|3|12", "B||c|1|3|3"}));
    EXPECT_EQ(column(QStringLiteral("jianzhugrad1"), QStringLiteral("number")),
              (QVariantList{"1", "A", "B"}));
    EXPECT_EQ(column(QStringLiteral("jianzhugrad1"), QStringLiteral("heji")),
              (QVariantList{75.0, 50.0, 15.0}));
    // The part table keeps its new codes for the summaries.
    EXPECT_EQ(column(QStringLiteral("jianzhu"), QStringLiteral("number"), QStringLiteral("xu")),
              (QVariantList{"", "A", "AA", "", "", "B", "", ""}));
    EXPECT_FALSE(QApplication::overrideCursor());

    // Again without changes: the same tables.
    const QStringList first = printed(db(), QStringLiteral("jianzhu1"));
    CalcBuildingWorksCost(f.ctx);
    EXPECT_EQ(printed(db(), QStringLiteral("jianzhu1")), first);
    EXPECT_EQ(db().count(QStringLiteral("jianzhugrad1")), 3);
}

TEST_F(BuildingWorksTest, AReferenceTakesTheFirstRollUpTotalOfTheHeadingItNames) {
    struct Case {
        QVariant fuzhu;
        QVariant quantity;  // the item's resolved quantity; its price is 3
    };
    // First roll-up: root 10 + 50 + (12 + 3) = 75; 一 (xu 2) and (一) (xu 3) 50.
    const Case cases[] = {
        {"0", 75.0}, {"3", 50.0}, {"2.5", 50.0}, {"3.5", 4.0} /* xu 4 is an item */, {" 2 ", 50.0}, {"", 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fuzhu.toString().toStdString());
        setReference(c.fuzhu);
        CalcBuildingWorksCost(f.ctx);
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_EQ(referenceQuantity(), c.quantity);
        EXPECT_EQ(root(QStringLiteral("jianzhu1")), 10 + 50 + 3 + 3 * c.quantity.toDouble());
    }
    // A heading with nothing below it has no total: the quantity becomes empty and the amount 0.
    addRows(QStringLiteral("jianzhu"), {heading("三", "空")});
    setReference(QStringLiteral("9"));
    CalcBuildingWorksCost(f.ctx);
    EXPECT_TRUE(referenceQuantity().isNull());
    EXPECT_EQ(rowWhere(QStringLiteral("jianzhu1"), QStringLiteral("name"), QStringLiteral("ref"))
                  .value(QStringLiteral("heji")),
              0.0);
}

TEST_F(BuildingWorksTest, AFailedRunShowsItsMessageAndKeepsThePreviousResults) {
    CalcBuildingWorksCost(f.ctx);
    const QStringList before = printed(db(), QStringLiteral("jianzhu1"));
    const QVariantList level1 = column(QStringLiteral("jianzhugrad1"), QStringLiteral("heji"));
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"a fuzhu naming no xu", [&] { setReference(QStringLiteral("77")); }, "计算建筑工程费用",
         "附注输入有错误! "},
        {"a fuzhu that is a word", [&] { setReference(QStringLiteral("见上")); }, "计算建筑工程",
         "计算建筑工程费用出错! "},
        {"a fuzhu of blanks", [&] { setReference(QStringLiteral("  ")); }, "计算建筑工程",
         "计算建筑工程费用出错! "},
        {"a formula the evaluator refuses",
         [&] { db().exec(QStringLiteral("UPDATE jianzhu SET hao = '=2*' WHERE name = 'c'")); },
         "计算建筑工程", "计算建筑工程费用出错! "},
        {"a result table that cannot be written",
         [&] {
             // The program's connections run no triggers, so a constraint refuses the new row 'c'
             // while the rows already there stay valid.
             db().exec(QStringLiteral("ALTER TABLE jianzhu1 RENAME TO jianzhu1_old"));
             db().exec(QStringLiteral(
                 "CREATE TABLE jianzhu1 (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, bianhao TEXT, "
                 "name TEXT, unit TEXT, num REAL, danjia REAL, heji REAL, "
                 "CHECK (name IS NOT 'c' OR id <= 1000000))"));
             db().exec(QStringLiteral("INSERT INTO jianzhu1 SELECT * FROM jianzhu1_old"));
             db().exec(QStringLiteral("DROP TABLE jianzhu1_old"));
             db().exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 1000000 WHERE name = 'jianzhu1'"));
         },
         "计算建筑工程", "计算建筑工程费用出错! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Quantities change, so a run that wrote anything would show it.
        db().exec(QStringLiteral("UPDATE jianzhu SET num = num + 1 WHERE name = 'a'"));
        c.spoil();
        f.prompter.clear();
        f.ctx.calculationReport = {};
        CalcBuildingWorksCost(f.ctx);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        // Counted as a failure that stopped the calculation before its results: the total
        // calculation ends there.
        EXPECT_EQ(f.ctx.calculationReport.failures, 1);
        EXPECT_TRUE(f.ctx.calculationReport.stopped);
        EXPECT_EQ(f.prompter.asked()[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(f.prompter.asked()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
        EXPECT_FALSE(QApplication::overrideCursor());
        EXPECT_EQ(printed(db(), QStringLiteral("jianzhu1")), before);
        EXPECT_EQ(column(QStringLiteral("jianzhugrad1"), QStringLiteral("heji")), level1);
        setReference(kNull);
        db().exec(QStringLiteral("UPDATE jianzhu SET hao = '2' WHERE name = 'c'"));
    }
}

TEST_F(BuildingWorksTest, RowsAreTakenInTheirXuOrderNotInTheOrderTheyWereAdded) {
    db().deleteAll(QStringLiteral("jianzhu"));
    // Added as 二, b, a, 一, c but ordered by xu 一, a, b, c, 二: c belongs to 一 and a prints before b.
    const std::pair<double, FieldValues> rows[] = {
        {5, heading("二", "其他")},
        {3, item("b", {{"num", 1}, {"hao", "2"}})},
        {2, item("a", {{"num", 1}, {"hao", "1"}})},
        {1, heading("一", "主体")},
        {4, item("c", {{"num", 2}, {"hao", "2"}})},
    };
    for (auto [xu, row] : rows) {
        row.emplace_back(QStringLiteral("xu"), xu);
        db().addRow(QStringLiteral("jianzhu"), row);
    }
    CalcBuildingWorksCost(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(column(QStringLiteral("jianzhu"), QStringLiteral("father"), QStringLiteral("rowid")),
              (QVariantList{"1", "A", "A", "1", "A"}));
    EXPECT_EQ(printed(db(), QStringLiteral("jianzhu1")),
              (QStringList{"1| |第一部分 建筑工程|||19", "A|一|主体|||19", "A||a|1|10|10", "A||b|1|3|3",
                           "A||c|2|3|6", "B|二|其他|||"}));
}

TEST_F(BuildingWorksTest, AFailedRunLeavesItsNumberingAndScratchTablesButNotItsResults) {
    CalcBuildingWorksCost(f.ctx);
    const QStringList before = printed(db(), QStringLiteral("jianzhu1"));
    // A new heading and an item whose formula fails in the pricing, after the numbering and refill.
    addRows(QStringLiteral("jianzhu"), {heading("三", "新"), item("bad", {{"num", 1}, {"hao", "=2*"}})});
    CalcBuildingWorksCost(f.ctx);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("计算建筑工程费用出错! "));
    EXPECT_EQ(
        rowWhere(QStringLiteral("jianzhu"), QStringLiteral("name"), QStringLiteral("新")).value("number"),
        QStringLiteral("C"));
    EXPECT_EQ(
        rowWhere(QStringLiteral("jianzhu"), QStringLiteral("name"), QStringLiteral("bad")).value("father"),
        QStringLiteral("C"));
    EXPECT_EQ(rowWhere(QStringLiteral("grad1"), QStringLiteral("number"), QStringLiteral("C"))
                  .value("name")
                  .toString(),
              QStringLiteral("新"));
    EXPECT_EQ(db().count(QStringLiteral("grad6")), 6);
    EXPECT_EQ(printed(db(), QStringLiteral("jianzhu1")), before);
    EXPECT_EQ(column(QStringLiteral("jianzhugrad1"), QStringLiteral("number")),
              (QVariantList{"1", "A", "B"}));
}

TEST_F(BuildingWorksTest, AnEmptyPartLeavesTheRootAtZero) {
    db().deleteAll(QStringLiteral("jianzhu"));
    CalcBuildingWorksCost(f.ctx);
    EXPECT_EQ(printed(db(), QStringLiteral("jianzhu1")), QStringList{"1| |第一部分 建筑工程|||0"});
    EXPECT_EQ(db().count(QStringLiteral("jianzhugrad1")), 1);
}

}  // namespace

namespace {

// One read of the project fails, once, at each point of the building-works calculation in turn, as a
// sector or a share that cannot be read, or a disk that refuses it (EIO): its roll-up and pricing never
// work from part of the rows. The step ends with one message naming the file as unreadable, never as
// damaged, and the project as it was, or the failing read came where nothing was lost.
TEST_F(BuildingWorksTest, AReadThatFailsAnywhereInTheStepEndsItWithTheCauseOrLeavesTheStepWhole) {
    // Headings and items with long names: the part's tables span many pages.
    const std::string name = QString(300, u'长').toStdString();
    for (int i = 0; i < 40; ++i)
        addRows(QStringLiteral("jianzhu"),
                {heading("三", name.c_str()), item(name.c_str(), {{"num", i}, {"hao", "1"}})});
    test::FailingReads reads;
    for (const int error : {0, EIO}) {
        SCOPED_TRACE(error == 0 ? "a read that fails" : "EIO");
        const test::ReadPoints points = test::RunAtEachFailingRead(
            f, reads, [&] { CalcBuildingWorksCost(f.ctx); }, QStringLiteral("计算建筑工程"), QString(),
            error);
        EXPECT_GT(points.tried, 20);
        EXPECT_GT(points.old, 0);
    }
}

}  // namespace
