/*
 * Checks CalcTotalEstimate, which in one run fills the yearly investment in zongyear and the
 * 22-row fund flow in zongliuliang, then rebuilds zonggs. zonggs lists each part's level-1 rows,
 * from jianzhugrad1 to qitagrad1, sorted by code. Six summary rows follow: the first is built from
 * the yearly investment totals, and the other five repeat the totals of fund-flow rows 18 to 22.
 * The fixture fills every part before each test. A failure is reported once and leaves zonggs as
 * it was, while the rows already written to the other two tables stay.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "common/database.h"
#include "costs/fundflow.h"
#include "costs/schedulefixture.h"
#include "costs/totalestimate.h"

using namespace zv;

namespace {

const QString kTable = QStringLiteral("zonggs");

class TotalEstimate : public test::ScheduleProject {
  protected:
    // Every test starts from the filled project; a test that opens another project must fill it
    // again or set its own values.
    void SetUp() override {
        ScheduleProject::SetUp();
        fill();
    }
    void fill() {
        setRoot("jianzhu1", {{"heji", 1000}});
        setRoot("jidian1", {{"anzhuangheji", 200}, {"shebeiheji", 300}, {"heji", 500}});
        setRoot("jinjie1", {{"anzhuangheji", 50}, {"shebeiheji", 150}, {"heji", 200}});
        setRoot("linshi1", {{"heji", 100}});
        setRoot("qita1", {{"heji", 80}});
        // The level-1 tables with 3, 2, 2, 4 and 5 rows, roots included, not in order of their code.
        addLevelOne("jianzhugrad1", {{"B", 300}, {"1", 1000}, {"A", 700}});
        addLevelOne("jidiangrad1", {{"A", 500}, {"1", 500}}, true);
        addLevelOne("jinjiegrad1", {{"1", 200}, {"A", 200}}, true);
        addLevelOne("linshigrad1", {{"C", 10}, {"1", 100}, {"A", 50}, {"B", 40}});
        addLevelOne("qitagrad1", {{"D", 5}, {"A", 20}, {"1", 80}, {"C", 25}, {"B", 30}});
        setShares(1, {50, 50});
        setParameters({{1, 2}, {10, 1}});
    }
    void addLevelOne(const char* table, std::initializer_list<std::pair<const char*, double>> rows,
                     bool split = false) {
        for (const auto& [number, amount] : rows) {
            // The root, code 1, gets a blank bianhao, and every name joins table and code, so the
            // listing order can be checked by name.
            FieldValues values{{"number", number},
                               {"bianhao", QString::fromLatin1(number) == "1" ? " " : number},
                               {"name", QStringLiteral("%1 %2").arg(table, number)},
                               {"heji", amount}};
            // Split tables also get installation at 40 % and equipment at 60 % of each amount, so
            // jidiangrad1's A of 500 shows 200 and 300.
            if (split) {
                values.emplace_back("anzhuangheji", amount * 0.4);
                values.emplace_back("shebeiheji", amount * 0.6);
            }
            db().addRow(QString::fromLatin1(table), values);
        }
    }
    // A null field reads as an empty string, which is how empty columns are checked.
    QStringList column(const char* field) {
        QStringList values;
        for (const Row& row : db().readAll(kTable))
            values << row.value(QString::fromLatin1(field)).toString();
        return values;
    }
    // Every row of the three result tables, as stored.
    QList<QVariantList> results() {
        QList<QVariantList> all;
        for (const char* table : {"zongyear", "zongliuliang", "zonggs"})
            for (const Row& row : db().readAll(QString::fromLatin1(table))) {
                QVariantList values;
                for (int i = 0; i < row.record.count(); ++i) values << row.record.value(i);
                all << values;
            }
        return all;
    }
};

TEST_F(TotalEstimate, ListsEachPartsLevelOneRowsInCodeOrderThenTheSixSummaryRows) {
    CalcTotalEstimate(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    ASSERT_EQ(db().count(kTable), 22);
    // Codes sort with 1 before letters, so each part starts with its root: 3 + 2 + 2 + 4 + 5 = 16
    // rows, then the six summary rows.
    const QStringList numbers{"1", "A", "B", "1", "A", "1", "A", "1", "A", "B", "C", "1", "A", "B", "C", "D"};
    QStringList expectedNames;
    const char* const tables[] = {"jianzhugrad1", "jidiangrad1", "jinjiegrad1", "linshigrad1", "qitagrad1"};
    const int counts[] = {3, 2, 2, 4, 5};
    for (int part = 0, at = 0; part < 5; ++part)
        for (int i = 0; i < counts[part]; ++i, ++at)
            expectedNames << QStringLiteral("%1 %2").arg(QString::fromLatin1(tables[part]), numbers[at]);
    expectedNames << "一至五部分合计"
                  << "基本预备费"
                  << "静态总投资"
                  << "价差预备费"
                  << "建设期融资利息"
                  << "动态总投资";
    EXPECT_EQ(column("name"), expectedNames);

    // Building and temporary works under jianan, parts two and three split, part five under qita.
    const std::vector<Row> rows = db().readAll(kTable);
    const auto amounts = [&rows](int i) {
        QStringList values;
        for (const char* field : {"jianan", "shebei", "qita", "heji"})
            values << rows[size_t(i)].value(QString::fromLatin1(field)).toString();
        return values;
    };
    // Index 1 is jianzhugrad1 A, 3 jidiangrad1 A, 5 jinjiegrad1 A, 8 linshigrad1 A and 12
    // qitagrad1 A.
    EXPECT_EQ(amounts(1), (QStringList{"700", "", "", "700"}));
    EXPECT_EQ(amounts(3), (QStringList{"200", "300", "", "500"}));
    EXPECT_EQ(amounts(5), (QStringList{"80", "120", "", "200"}));
    EXPECT_EQ(amounts(8), (QStringList{"50", "", "", "50"}));
    EXPECT_EQ(amounts(12), (QStringList{"", "", "20", "20"}));

    // The first summary row from the yearly investment totals; the others carry only their total.
    EXPECT_EQ(amounts(16), (QStringList{"1350", "450", "80", "1880"}));
    for (int i = 17; i < 22; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rows[size_t(i)].isNull("bianhao"));
        // zonggs row i, counted from 0, repeats the total, column 8, of fund-flow row i + 1.
        EXPECT_EQ(rows[size_t(i)].value("heji"), flow(i + 1)[8]) << "fund-flow row " << i + 1;
        EXPECT_EQ(amounts(i).mid(0, 3), (QStringList{"", "", ""}));
    }

    // The same inputs give the same tables.
    const QList<QVariantList> first = results();
    CalcTotalEstimate(f.ctx);
    // The 11 zongyear rows and 22 zongliuliang rows must match whole. The zonggs rows, from index
    // 33, are compared without their first column, the only one allowed to differ after the
    // rewrite.
    EXPECT_EQ(results().mid(0, 33), first.mid(0, 33));
    ASSERT_EQ(db().count(kTable), 22);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(results()[33 + i].mid(1), first[33 + i].mid(1)) << i;
}

TEST_F(TotalEstimate, ATwoYearRunGivesTheFiguresWorkedByHand) {
    // A project of its own, so the values filled by SetUp do not mix in.
    f.openProject(QStringLiteral("twoyears.mdb"));
    setRoot("jianzhu1", {{"heji", 1000}});
    setRoot("jidian1", {{"anzhuangheji", 100}, {"shebeiheji", 400}, {"heji", 500}});
    setRoot("linshi1", {{"heji", 200}});
    setRoot("qita1", {{"heji", 100}});
    setShares(1, {40, 60});
    setShares(2, {50, 50});
    setShares(3, {50, 50});
    setShares(4, {100});
    setShares(5, {50, 50});
    setParameters({{1, 2}, {2, 10}, {3, 5}, {4, 6}, {5, 50}, {6, 10}, {7, 25}, {8, 20}, {9, 50}, {10, 1}});
    CalcTotalEstimate(f.ctx);
    ASSERT_TRUE(f.prompter.asked().empty());

    // Yearly investment: building 400 + 200 and 600, installation 50 and 50, equipment 200 and 200,
    // independent costs 50 and 50.
    expectAmounts(yearly(1), {600, 600}, 1200);
    expectAmounts(yearly(4), {50, 50}, 100);
    expectAmounts(yearly(7), {200, 200}, 400);
    expectAmounts(yearly(10), {50, 50}, 100);
    expectAmounts(yearly(11), {900, 900}, 1800);

    // Building works: advance 120 in year 1 and the material advance 120 on year 2's works;
    // recovery from 360: 60 in year 1, then 150 cut to the 60 still open; retention 30 in year 1.
    expectAmounts(flow(2), {600, 600}, 1200);
    expectAmounts(flow(3), {240}, 240);
    expectAmounts(flow(4), {-60, -180}, -240);
    expectAmounts(flow(5), {-30}, -30);
    expectAmounts(flow(6), {0, 30}, 30);
    expectAmounts(flow(1), {750, 450}, 1200);
    // Installation works: advance 10 and material advance 10; recovery 5 and 5; retention 2.5.
    expectAmounts(flow(9), {20}, 20);
    expectAmounts(flow(10), {-5, -15}, -20);
    expectAmounts(flow(11), {-2.5}, -2.5);
    expectAmounts(flow(12), {0, 2.5}, 2.5);
    expectAmounts(flow(7), {62.5, 37.5}, 100);
    // Equipment: main 100 and 100 paid 90 + 15, 10 + 75 and 10 (folded into year 2); the rest
    // 100 + 15 and 85.
    expectAmounts(flow(14), {105, 95}, 200);
    expectAmounts(flow(15), {115, 85}, 200);
    expectAmounts(flow(13), {220, 180}, 400);
    expectAmounts(flow(16), {50, 50}, 100);
    expectAmounts(flow(17), {1082.5, 717.5}, 1800);
    expectAmounts(flow(18), {90, 90}, 180);
    expectAmounts(flow(19), {1172.5, 807.5}, 1980);
    // 1172.5 × 5 % and 807.5 × (1.05² − 1).
    expectAmounts(flow(20), {58.625, 82.76875}, 141.39375);
    // Loans 615.5625 and 445.134375; bases 307.78125, an exact half kept even at 307.7812, and
    // 615.5625 + 18.466872 + 222.5671875 = 856.5965595, rounded to 856.5966; interest at 6 %.
    expectAmounts(flow(21), {18.466872, 51.395796}, 69.862668);
    // Interest + static total + price contingency, each a single.
    const QVariantList dynamic = flow(22);
    // The float literals are widened to double, the same rounding the stored values went through.
    EXPECT_EQ(dynamic[0].toDouble(), double(1249.591872f));
    EXPECT_EQ(dynamic[1].toDouble(), double(941.664546f));
    EXPECT_EQ(dynamic[8].toDouble(), double(2191.256418f));

    // The summary rows of the total estimate table.
    const std::vector<Row> rows = db().readAll(kTable);
    ASSERT_GE(rows.size(), 6u);
    const auto summary = [&rows](size_t fromEnd, const char* field) {
        return rows[rows.size() - fromEnd].value(QString::fromLatin1(field)).toDouble();
    };
    // jianan 1300 = 1000 building + 100 installation + 200 temporary. The other five rows repeat
    // the fund-flow totals 180, 1980, 141.39375, 69.862668 and the single 2191.256418.
    EXPECT_EQ(summary(6, "jianan"), 1300);
    EXPECT_EQ(summary(6, "shebei"), 400);
    EXPECT_EQ(summary(6, "qita"), 100);
    EXPECT_EQ(summary(6, "heji"), 1800);
    EXPECT_DOUBLE_EQ(summary(5, "heji"), 180);
    EXPECT_DOUBLE_EQ(summary(4, "heji"), 1980);
    EXPECT_NEAR(summary(3, "heji"), 141.39375, 1e-9);
    EXPECT_NEAR(summary(2, "heji"), 69.862668, 1e-9);
    EXPECT_EQ(summary(1, "heji"), double(2191.256418f));
}

TEST_F(TotalEstimate, ANewProjectCalculates) {
    // No part costs and the template's schedule: everything is 0, nothing is reported.
    f.openProject(QStringLiteral("fresh.mdb"));
    CalcTotalEstimate(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    // All 22 fund-flow rows are written as zeros, and zonggs holds only the six summary rows
    // because no level-1 table has rows.
    for (int row = 1; row <= 22; ++row) expectAmounts(flow(row), {}, 0);
    EXPECT_EQ(db().count(kTable), 6);
}

TEST_F(TotalEstimate, AFailingRunKeepsWhatItWroteAndTheTotalEstimateTableAsAWhole) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString message;
        // Fund-flow rows that must hold values after the failure, and rows that must still be
        // empty.
        std::vector<int> written, untouched;  // fund-flow rows
    };
    const QString failed = QStringLiteral("计算总概算出错! ");
    const Case cases[] = {
        {"a delivery period of 5 is refused before the fund flow writes",
         [this] {
             // Parameter 10 must be 1 to 4; this refusal appends its own reason to the common
             // message.
             setParameters({{10, 5}});
         },
         failed + QStringLiteral("主要设备到货周期(年)只能是1、2、3或4"),
         {},
         {1, 2, 8, 13, 16, 22}},
        {"no construction year fails at the main equipment",
         [this] {
             setParameters({{1, 0}});
         },
         failed,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16},
         {13, 14, 15, 17, 22}},
        {"a missing level-1 table fails the last step",
         [this] {
             // The table is renamed through a separate plain connection. The fund flow is written
             // through row 22, and only the listing of level-1 rows fails.
             test::PlainConnection(db().path()).exec(QStringLiteral("ALTER TABLE qitagrad1 RENAME TO gone"));
         },
         failed,
         {1, 13, 17, 21, 22},
         {}},
        {"a fund-flow table of 15 rows fails on the way to row 16",
         [this] { db().exec(QStringLiteral("DELETE FROM zongliuliang WHERE id > 15")); },
         failed,
         {2, 8},
         {1, 3, 7, 9, 13, 15}},
    };
    int project = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh project for each case, since each case damages its tables, then filled again.
        f.openProject(QStringLiteral("case%1.mdb").arg(++project));
        fill();
        f.prompter.clear();
        // A marker row: zonggs must keep exactly this row, showing that the failed run wrote none
        // of its own.
        db().addRow(kTable, {{"name", "earlier"}});
        c.prepare();
        CalcTotalEstimate(f.ctx);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("计算总概算"));
        EXPECT_EQ(f.prompter.asked().front().text, c.message);
        // The yearly investment runs first and keeps its rows in every case.
        EXPECT_FALSE(allEmpty(yearly(1))) << "the yearly investment ran";
        for (int row : c.written) EXPECT_FALSE(allEmpty(flow(row))) << "row " << row;
        for (int row : c.untouched) EXPECT_TRUE(allEmpty(flow(row))) << "row " << row;
        EXPECT_EQ(column("name"), QStringList{"earlier"});
    }
}

}  // namespace
