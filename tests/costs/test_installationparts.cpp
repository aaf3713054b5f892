/*
 * Tests the second and third parts' installation costs: each run prices the items of jidian or
 * jinjie, raises a heading's equipment amount by its freight rows and writes its part's printed
 * and grade tables. freightHeading builds one heading with a pump, any number of freight rows and
 * a sub-heading. freightRows reads the freight rows back as equipment/total/rate, so each case
 * compares them as one list.
 */
#include <gtest/gtest.h>

#include "costs/partcosts.h"
#include "costsfixture.h"

using namespace zv;
using namespace zv::test;

namespace {

class InstallationPartsTest : public PartCostProject {
  protected:
    // A heading whose own items carry an equipment amount of 1000 and an installation amount of 40,
    // with freight rows of the given rates.
    void freightHeading(const QString& table, std::initializer_list<QVariant> rates) {
        // Quota 1 costs 20 to install, so the pump, two at 500, gives equipment 1000 and
        // installation 2 × 20 = 40.
        db().addRow(QStringLiteral("adanjia1"), {{"nn", 1}, {"price2", 20.0}});
        addRows(table, {heading("一", "设备"), item("泵", {{"num", 2}, {"unitprice", 500.0}, {"hao", "1"}})});
        for (const QVariant& rate : rates)
            addRows(table, {item("运杂费", {{"unitprice", rate}, {"fuzhu", "设备运杂费"}})});
        // A sub-heading's equipment comes later and is not raised.
        addRows(table, {heading("(一)", "子项"), item("阀", {{"num", 1}, {"unitprice", 300.0}})});
    }
    QStringList freightRows(const QString& printed) {
        QStringList out;
        for (const Row& row :
             db().readWhere(printed, QStringLiteral("name"), QStringLiteral("运杂费"), QStringLiteral("id")))
            out << row.value("shebeiheji").toString() + u'/' + row.value("heji").toString() + u'/' +
                       row.value("unitprice").toString();
        return out;
    }
};

TEST_F(InstallationPartsTest, FreightRaisesItsHeadingsOwnEquipmentAmount) {
    struct Case {
        std::initializer_list<QVariant> rates;
        double heading;  // the heading's equipment amount, its sub-heading's 300 included
        QStringList rows;
    };
    // A rate of 0.1 adds 100 to the heading's own 1000; a second rate of 0.2 is taken on the
    // raised 1100 and adds 220; an empty rate adds 0. The sub-heading's 300 is added after the
    // raise.
    const Case cases[] = {
        {{0.1}, 1100 + 300, {"100/100/0.1"}},
        {{0.1, 0.2}, 1320 + 300, {"100/100/0.1", "220/220/0.2"}},
        {{kNull}, 1000 + 300, {"0/0/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.join(u' ').toStdString());
        // Each case starts from empty input and price tables, since freightHeading adds its price
        // row again every time.
        db().deleteAll(QStringLiteral("jidian"));
        db().deleteAll(QStringLiteral("adanjia1"));
        freightHeading(QStringLiteral("jidian"), c.rates);
        CalcElectromechanicalCost(f.ctx);
        EXPECT_TRUE(f.prompter.asked().empty());
        const Row h = rowWhere(QStringLiteral("jidian1"), QStringLiteral("number"), QStringLiteral("A"));
        EXPECT_DOUBLE_EQ(h.value("shebeiheji").toDouble(), c.heading);
        EXPECT_DOUBLE_EQ(h.value("anzhuangheji").toDouble(), 40);
        EXPECT_DOUBLE_EQ(h.value("heji").toDouble(), c.heading + 40);
        // Freight rows are read in id order, one per rate.
        EXPECT_EQ(freightRows(QStringLiteral("jidian1")), c.rows);
        EXPECT_DOUBLE_EQ(root(QStringLiteral("jidiangrad1"), QStringLiteral("shebeiheji")), c.heading);
        EXPECT_DOUBLE_EQ(root(QStringLiteral("jidian1"), QStringLiteral("heji")), c.heading + 40);
    }
    // The printed installation price is the one found, not the one typed.
    const Row pump = rowWhere(QStringLiteral("jidian1"), QStringLiteral("name"), QStringLiteral("泵"));
    EXPECT_EQ(pump.value("anprice").toDouble(), 20);
}

TEST_F(InstallationPartsTest, MetalStructuresWorkTheSameOnTheirOwnTables) {
    freightHeading(QStringLiteral("jinjie"), {0.1});
    CalcMetalStructureCost(f.ctx);
    // 1000 raised by 100 for freight, plus the sub-heading's 300; the second part's printed table
    // stays empty.
    EXPECT_EQ(root(QStringLiteral("jinjie1"), QStringLiteral("shebeiheji")), 1400);
    EXPECT_EQ(rowWhere(QStringLiteral("jinjie1"), QStringLiteral("number"), QStringLiteral("1"))
                  .value("name")
                  .toString(),
              QStringLiteral("第三部分 金结安装工程"));
    EXPECT_EQ(db().count(QStringLiteral("jidian1")), 0);

    // A rate of -1 cannot be undone: the run fails with its own message and keeps its results.
    db().exec(QStringLiteral("UPDATE jinjie SET unitprice = -1 WHERE fuzhu = '设备运杂费'"));
    CalcMetalStructureCost(f.ctx);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("计算金结安装工程"));
    EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("计算金结安装工程费用出错! "));
    EXPECT_EQ(root(QStringLiteral("jinjie1"), QStringLiteral("shebeiheji")), 1400);
}

TEST_F(InstallationPartsTest, EquipmentTotalsKeepFourPlacesAndAnEmptyPartIsAllZero) {
    CalcElectromechanicalCost(f.ctx);
    // With no rows the part still writes its root row, named and all zero.
    const Row empty = rowWhere(QStringLiteral("jidian1"), QStringLiteral("number"), QStringLiteral("1"));
    for (const char* field : {"shebeiheji", "anzhuangheji", "heji"})
        EXPECT_EQ(empty.value(field), 0.0) << field;
    EXPECT_EQ(empty.value("name").toString(), QStringLiteral("第二部分 机电安装工程"));

    addRows(QStringLiteral("jidian"), {heading("一", "h"), item("i", {{"num", 1}, {"unitprice", 0.00004}}),
                                       heading("二", "h"), item("i", {{"num", 1}, {"unitprice", 0.00004}})});
    CalcElectromechanicalCost(f.ctx);
    // Each heading's equipment of 0.00004, kept to four places, is 0, while heji keeps both
    // 0.00004 amounts.
    EXPECT_EQ(root(QStringLiteral("jidian1"), QStringLiteral("shebeiheji")), 0);
    EXPECT_DOUBLE_EQ(root(QStringLiteral("jidian1"), QStringLiteral("heji")), 0.00008);
}

}  // namespace
