/*
 * Runs the five part-cost commands through the main window's menu actions on one small project
 * whose results chain into each other, up to the independent cost that reads the total C of parts
 * one to four. prepareProject builds that project on unit prices of 10 for building and 20 for
 * installation. expectChainResults checks each part's root row, found by number 1, and the C text
 * printed into the formula. The tests cover the commands in order, a failing command, an item
 * price that reaches no row, and the total calculation limited to the part costs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "app/mainwindowfixture.h"
#include "common/estimateoptions.h"
#include "costsfixture.h"

using namespace zv;
using namespace zv::test;

namespace {

class PartCostCommands : public MainWindowTest {
  protected:
    Database& db() { return *f.ctx.ProjectDatabase; }

    // One priced item in each of parts one, two and four, an other-temporary row and one
    // independent cost of the total C of parts one to four.
    void prepareProject() {
        openNewProject(QStringLiteral("commands.mdb"));
        // Quota 1 at 10 prices the earthwork 10 × 10 = 100 and the cofferdam 10; at 20 to install,
        // the two pumps cost 40 beside their 2000 of equipment.
        db().addRow(QStringLiteral("jdanjia1"), {{"nn", 1}, {"price2", 10.0}});
        db().addRow(QStringLiteral("adanjia1"), {{"nn", 1}, {"price2", 20.0}});
        db().addRow(QStringLiteral("jianzhu"), {{"xu", 1}, {"bianhao", "一"}, {"name", "主体"}});
        db().addRow(QStringLiteral("jianzhu"), {{"xu", 2}, {"name", "土方"}, {"num", 10}, {"hao", "1"}});
        db().addRow(QStringLiteral("jidian"), {{"xu", 1}, {"bianhao", "一"}, {"name", "设备"}});
        db().addRow(QStringLiteral("jidian"),
                    {{"xu", 2}, {"name", "水泵"}, {"num", 2}, {"unitprice", 1000.0}, {"hao", "1"}});
        db().addRow(QStringLiteral("linshi"), {{"xu", 1}, {"name", "围堰"}, {"num", 1}, {"hao", "1"}});
        db().addRow(QStringLiteral("linshi"), {{"xu", 2}, {"name", "其他"}, {"fuzhu", "其他临时"}});
        db().exec(QStringLiteral("UPDATE linshixs SET lsxstrue = 0, lsxshdxs = 2, lsxsqtxs = 3"));
        db().addRow(QStringLiteral("qita"), {{"xu", 1}, {"name", "监理费"}, {"gongshi", "C"}});
    }
    double rootOf(const char* table, const char* field = "heji") {
        const std::optional<Row> row =
            db().seekFirst(QString::fromLatin1(table), QStringLiteral("number"), 1);
        // Gives -1 when there is no root row, so a missing total is not mistaken for a stored 0.
        return row ? row->value(QString::fromLatin1(field)).toDouble() : -1;
    }
    void expectChainResults() {
        EXPECT_EQ(rootOf("jianzhu1"), 100);
        EXPECT_EQ(rootOf("jidian1", "shebeiheji"), 2000);
        EXPECT_EQ(rootOf("jidian1", "anzhuangheji"), 40);
        EXPECT_EQ(rootOf("jinjie1"), 0);
        // A = 10 + 100 + 40 + 0; the other temporary works are 3 % of it.
        EXPECT_DOUBLE_EQ(rootOf("linshi1"), 14.5);
        // C = 100 + 2040 + 0 + 14.5, rounded for its letter.
        EXPECT_EQ(rootOf("qita1"), 2155);
        EXPECT_EQ(db().seekFirst(QStringLiteral("qita1"), QStringLiteral("name"), QStringLiteral("监理费"))
                      ->value(QStringLiteral("gongshi"))
                      .toString(),
                  QStringLiteral(" 2155"));
    }
};

TEST_F(PartCostCommands, TheFiveCommandsRunInPartOrderWithTheirStatusTexts) {
    prepareProject();
    const std::pair<const char*, const char*> commands[] = {
        {"menujsjianzhufei", "计算建筑工程费用"},
        {"menujsjidianfei", "计算机电设备安装工程费用"},
        {"menujsjinjiefei", "计算金属结构设备安装工程费用"},
        {"menujslinshifei", "计算临时工程费用"},
        {"menujsqitafei", "计算其他费用"}};
    // Each command must leave its status text in panel 4 and no override cursor behind.
    for (const auto& [command, status] : commands) {
        trigger(QString::fromLatin1(command));
        EXPECT_EQ(window->statusPanel(4)->text(), QString::fromUtf8(status));
        EXPECT_FALSE(QApplication::overrideCursor());
    }
    EXPECT_TRUE(f.prompter.asked().empty()) << lastTitle().toStdString() << lastText().toStdString();
    expectChainResults();
    EXPECT_EQ(
        db().seekFirst(QStringLiteral("jinjie1"), QStringLiteral("number"), 1)->value("name").toString(),
        QStringLiteral("第三部分 金结安装工程"));
}

TEST_F(PartCostCommands, AFailingCommandShowsItsMessageAndKeepsThePreviousResults) {
    prepareProject();
    trigger(QStringLiteral("menujsjidianfei"));
    // A freight rate of -1 makes the next run fail; with the pumps raised to 3, an unchanged 2000
    // shows nothing new was stored.
    db().addRow(QStringLiteral("jidian"),
                {{"xu", 3}, {"name", "运杂费"}, {"unitprice", -1.0}, {"fuzhu", "设备运杂费"}});
    db().exec(QStringLiteral("UPDATE jidian SET num = 3 WHERE name = '水泵'"));
    trigger(QStringLiteral("menujsjidianfei"));
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastTitle(), QStringLiteral("计算机电安装工程"));
    EXPECT_EQ(lastText(), QStringLiteral("计算机电安装工程费用出错! "));
    EXPECT_EQ(rootOf("jidian1", "shebeiheji"), 2000);
    // The grade table keeps the rows of the first run.
    EXPECT_EQ(db().count(QStringLiteral("jidiangrad1")), 2);
}

// The item pricing reads each item's id and writes its price back to that row. Where the scratch
// table's id is not its row key (a file made by another tool), no write reaches a row: the step fails
// with its message instead of ending with every part at 0.
TEST_F(PartCostCommands, AnItemPriceThatReachesNoRowFailsTheStep) {
    prepareProject();
    // A copy made by CREATE TABLE ... AS SELECT carries the rows and columns only, giving a grad6
    // whose id is not its row key.
    db().exec(QStringLiteral("ALTER TABLE grad6 RENAME TO grad6old"));
    db().exec(QStringLiteral("CREATE TABLE grad6 AS SELECT * FROM grad6old"));
    f.prompter.clear();
    trigger(QStringLiteral("menujsjianzhufei"));
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
    EXPECT_EQ(lastTitle(), QStringLiteral("计算建筑工程"));
    EXPECT_EQ(lastText(), QStringLiteral("计算建筑工程费用出错! "));
    EXPECT_FALSE(db().seekFirst(QStringLiteral("jianzhu1"), QStringLiteral("number"), 1)) << "no total of 0";
}

TEST_F(PartCostCommands, TheTotalCalculationRunsThePartCostsInOrder) {
    prepareProject();
    // Only the five part costs.
    const std::vector<Row> options = db().readAll(QStringLiteral("xuanxiang"));
    // The option rows from FirstStep hold the calculation steps; x1 switches one on, and step
    // indices 5 to 9 are the five part costs.
    for (int i = 0; i < OptionRow::StepCount; ++i)
        db().editRow(QStringLiteral("xuanxiang"), options[OptionRow::FirstStep - 1 + i].rowid,
                     {{QStringLiteral("x1"), i >= 5 && i <= 9 ? 1 : 0}});
    // The total calculation must finish with 计算完成 and no prompt, leaving the same chain results as
    // the single commands.
    EXPECT_EQ(runTotalCalculationWindow([&] { trigger(QStringLiteral("menujszong")); }),
              QStringLiteral("计算完成"));
    EXPECT_TRUE(f.prompter.asked().empty()) << lastTitle().toStdString() << lastText().toStdString();
    expectChainResults();
}

}  // namespace
