#include "summary/quantitysummary.h"
#include "summaryfixture.h"

using namespace zv;
using namespace zv::test;

namespace {

class QuantitySummaryTest : public SummaryProject {
  protected:
    static FieldValues quantity(const char* name, QVariant num, QVariant type) {
        return item(name, {{QStringLiteral("num"), num}, {QStringLiteral("gcl"), type}});
    }
    // number, name and gcl1 to gcl8 of every row of a part quantity table, in stored order.
    std::vector<QStringList> partRows(const char* table) {
        return rowsOf(QString::fromLatin1(table),
                      {"number", "name", "gcl1", "gcl2", "gcl3", "gcl4", "gcl5", "gcl6", "gcl7", "gcl8"},
                      "rowid");
    }
};

const QVariant N;  // empty

TEST_F(QuantitySummaryTest, QuantitiesGatherUpTheHeadingTreeByType) {
    addRows(
        QStringLiteral("jianzhu"),
        {quantity("above the first heading", 1, 1), heading("(一)", "level 2 before any level 1"),
         quantity("i", 2, 1), heading("一", "A"), quantity("i", 4, 1), quantity("i", 100, 5),
         heading("1", "level 3 under level 1"), heading("1)", "level 5 under level 3"), quantity("i", 8, 1),
         quantity("i", 16, 1), quantity("i", 64, 8), heading("二", "B"),
         heading("(1)", "level 4 whose items have no quantity"), quantity("i", N, 2), quantity("i", 3, 8)});
    // Added after the last numbering: no codes, counted nowhere.
    numberParts();
    addRows(QStringLiteral("jianzhu"), {quantity("new", 1000, 1)});
    SumProjectQuantities(f.ctx);
    expectNoMessage();
    // Root, then the level-1 headings by code; what reaches a heading from below is a number in
    // every column, what reaches it from nothing stays empty.
    EXPECT_EQ(
        partRows("jianzhugcl"),
        (std::vector<QStringList>{{"1", "第一部分 建筑工程", "31", "0", "0", "0", "100", "0", "0", "67"},
                                  {"A", "A", "28", "0", "0", "0", "100", "0", "0", "64"},
                                  {"B", "B", "0", "0", "0", "0", "0", "0", "0", "3"}}));
    // The project total row carries the eighth type as well.
    EXPECT_EQ(rowsOf("zonggcl", {"name", "gcl1", "gcl8"}, "id").front(), (QStringList{"合计", "31", "67"}));
    // The other parts are empty: their root rows alone, under the long titles.
    EXPECT_EQ(partRows("jidiangcl"), (std::vector<QStringList>{{"1", "第二部分 机电设备安装工程", "0", "0",
                                                                "0", "0", "0", "0", "0", "0"}}));
    EXPECT_EQ(valueOf("jinjiegcl", "第三部分 金属结构安装工程", "bianhao"), QVariant(" "));
}

TEST_F(QuantitySummaryTest, ATypeOutsideOneToEightIsNoType) {
    addRows(
        QStringLiteral("jidian"),
        {heading("一", "A"), quantity("type 0", 10, 0), quantity("no type", 10, N), quantity("type 9", 10, 9),
         quantity("type -1", 10, -1), quantity("type 2.5", 10, 2.5), quantity("type 3", 1, 3)});
    db().exec(QStringLiteral("UPDATE jidian SET gcl = 2.5 WHERE name = 'type 2.5'"));
    numberParts();
    SumProjectQuantities(f.ctx);
    expectNoMessage();
    EXPECT_EQ(
        partRows("jidiangcl"),
        (std::vector<QStringList>{{"1", "第二部分 机电设备安装工程", "0", "0", "1", "0", "0", "0", "0", "0"},
                                  {"A", "A", "-", "-", "1", "-", "-", "-", "-", "-"}}));
}

TEST_F(QuantitySummaryTest, APartThatFailsIsLeftOutAndTheOthersGoOn) {
    addRows(QStringLiteral("jianzhu"), {quantity("i", 5, 1)});
    addRows(QStringLiteral("linshi"), {heading("一", "A"), quantity("i", 7, 1)});
    numberParts();
    SumProjectQuantities(f.ctx);
    dropTable("jinjie");
    f.prompter.clear();
    SumProjectQuantities(f.ctx);
    expectFailures(1, "计算工程量汇总", "计算工程量汇总出错! ");
    EXPECT_EQ(db().count(QStringLiteral("jinjiegcl")), 0);
    // The total row first, then the rows of the parts in part order; a second run leaves nothing of
    // the first.
    EXPECT_EQ(rowsOf("zonggcl", {"bianhao", "name", "gcl1", "gcl2"}, "id"),
              (std::vector<QStringList>{{"-", "合计", "12", "0"},
                                        {" ", "第一部分 建筑工程", "5", "0"},
                                        {" ", "第二部分 机电设备安装工程", "0", "0"},
                                        {" ", "第四部分 临时工程", "7", "0"},
                                        {"一", "A", "7", "-"}}));
}

TEST_F(QuantitySummaryTest, TheTotalRowTakesTheFirstRootOfEachPartAsStored) {
    const auto row = [](const char* number, const char* name, QVariant gcl1, QVariant gcl2) {
        return FieldValues{
            {"number", number}, {"bianhao", " "}, {"name", name}, {"gcl1", gcl1}, {"gcl2", gcl2}};
    };
    db().addRow("jianzhugcl", row("1", "root", 5, N));
    db().addRow("jianzhugcl", row("1", "second root", 100, 100));
    db().addRow("jianzhugcl", row("A", "heading", 3, 3));
    db().addRow("jinjiegcl", row("A", "no root", 7, 7));
    WriteProjectQuantityTable(f.ctx);
    expectNoMessage();
    EXPECT_EQ(rowsOf("zonggcl", {"name", "gcl1", "gcl2", "gcl3"}, "id"),
              (std::vector<QStringList>{{"合计", "5", "0", "0"},
                                        {"root", "5", "-", "-"},
                                        {"second root", "100", "100", "-"},
                                        {"heading", "3", "3", "-"},
                                        {"no root", "7", "7", "-"}}));
}

}  // namespace
