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
            FieldValues values{{"number", number},
                               {"bianhao", QString::fromLatin1(number) == "1" ? " " : number},
                               {"name", QStringLiteral("%1 %2").arg(table, number)},
                               {"heji", amount}};
            if (split) {
                values.emplace_back("anzhuangheji", amount * 0.4);
                values.emplace_back("shebeiheji", amount * 0.6);
            }
            db().addRow(QString::fromLatin1(table), values);
        }
    }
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
        EXPECT_EQ(rows[size_t(i)].value("heji"), flow(i + 1)[8]) << "fund-flow row " << i + 1;
        EXPECT_EQ(amounts(i).mid(0, 3), (QStringList{"", "", ""}));
    }

    // The same inputs give the same tables.
    const QList<QVariantList> first = results();
    CalcTotalEstimate(f.ctx);
    EXPECT_EQ(results().mid(0, 33), first.mid(0, 33));
    ASSERT_EQ(db().count(kTable), 22);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(results()[33 + i].mid(1), first[33 + i].mid(1)) << i;
}

TEST_F(TotalEstimate, ANewProjectCalculates) {
    // No part costs and the template's schedule: everything is 0, nothing is reported.
    f.openProject(QStringLiteral("fresh.mdb"));
    CalcTotalEstimate(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    for (int row = 1; row <= 22; ++row) expectAmounts(flow(row), {}, 0);
    EXPECT_EQ(db().count(kTable), 6);
}

TEST_F(TotalEstimate, AFailingRunKeepsWhatItWroteAndTheTotalEstimateTableAsAWhole) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString message;
        std::vector<int> written, untouched;  // fund-flow rows
    };
    const QString failed = QStringLiteral("计算总概算出错! ");
    const Case cases[] = {
        {"a delivery period of 5 is refused before the fund flow writes",
         [this] {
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
        f.openProject(QStringLiteral("case%1.mdb").arg(++project));
        fill();
        f.prompter.clear();
        db().addRow(kTable, {{"name", "earlier"}});
        c.prepare();
        CalcTotalEstimate(f.ctx);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("计算总概算"));
        EXPECT_EQ(f.prompter.asked().front().text, c.message);
        EXPECT_FALSE(allEmpty(yearly(1))) << "the yearly investment ran";
        for (int row : c.written) EXPECT_FALSE(allEmpty(flow(row))) << "row " << row;
        for (int row : c.untouched) EXPECT_TRUE(allEmpty(flow(row))) << "row " << row;
        EXPECT_EQ(column("name"), QStringList{"earlier"});
    }
}

}  // namespace
