#include <QDir>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <limits>
#include <memory>
#include <vector>

#include "app/appearance.h"
#include "app/screenshots.h"
#include "common/database.h"
#include "common/prompter.h"
#include "prices/machinecosts.h"
#include "support/fixtures.h"
#include "unitprice/calculationdialogfixture.h"
#include "unitprice/flattening.h"
#include "unitprice/formjdanjiajisuan.h"

using namespace zv;

namespace {

const QVariant kNull;
const QString kGoodQuota = QStringLiteral("B1");
const QString kMissingQuota = QStringLiteral("B999");

QString failure(const QString& number) {
    return QStringLiteral("建筑工程单价第[") + number + QStringLiteral("]号有错误!");
}

class FormjdanjiajisuanTest : public test::CalculationDialogTest<Formjdanjiajisuan> {
  protected:
    void SetUp() override {
        CalculationDialogTest::SetUp();
        // A supplementary quota of labour alone: the unit prices that name it calculate.
        db().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), kGoodQuota},
                                              {QStringLiteral("unit"), QStringLiteral("m3")},
                                              {QStringLiteral("unitc"), 100.0},
                                              {QStringLiteral("day3"), 10.0}});
    }
    // A building unit price with its five lines, the first naming the quota.
    void addUnitPrice(const QVariant& nn, const QVariant& name, const QString& quota = kGoodQuota) {
        const qint64 id = db().addRow(QStringLiteral("jdanjiashuru1"),
                                      {{QStringLiteral("nn"), nn},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("fei"), QStringLiteral("01、枢纽土石方工程")}});
        db().addRow(QStringLiteral("jdanjiashuru2"),
                    {{QStringLiteral("nn"), id}, {QStringLiteral("de"), quota}});
        for (int i = 0; i < 4; ++i)
            db().addRow(QStringLiteral("jdanjiashuru2"), {{QStringLiteral("nn"), id}});
    }
    void setQuota(int nn, const QString& quota) {
        db().exec(QStringLiteral("UPDATE jdanjiashuru2 SET de = ? WHERE de IS NOT NULL AND nn = "
                                 "(SELECT id FROM jdanjiashuru1 WHERE nn = ?)"),
                  {quota, nn});
    }

    // A control-click on a list row, which adds it to the selection or takes it out.
    void toggleRow(int row) {
        QListWidget* list = dialog->List1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(row)).center());
    }
    double price2(int nn) {
        return db()
            .seekFirst(QStringLiteral("jdanjia1"), QStringLiteral("nn"), nn)
            ->value(QStringLiteral("price2"))
            .toDouble();
    }
};

TEST_F(FormjdanjiajisuanTest, ListsTheUnitPricesByNumberAndEnablesPartialCalculationWithASelection) {
    addUnitPrice(12, QStringLiteral("甲"));
    addUnitPrice(-3, QStringLiteral("乙"));
    addUnitPrice(kNull, QStringLiteral("丙"));
    addUnitPrice(5, kNull);
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("建筑工程单价计算"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("建筑工程单价列表"));
    EXPECT_EQ(dialog->Command1[0]->text(), QStringLiteral("全部计算"));
    EXPECT_EQ(dialog->Command1[1]->text(), QStringLiteral("部分计算"));
    EXPECT_EQ(dialog->Command1[2]->text(), QStringLiteral("退出"));
    EXPECT_EQ(listTexts(), (QStringList{" 0   丙", "-3   乙", " 5   ", " 12   甲"}));
    EXPECT_TRUE(dialog->Command1[0]->isEnabled());
    EXPECT_FALSE(dialog->Command1[1]->isEnabled());

    toggleRow(1);
    EXPECT_TRUE(dialog->Command1[1]->isEnabled());
    toggleRow(3);
    toggleRow(1);
    EXPECT_TRUE(dialog->Command1[1]->isEnabled());
    toggleRow(3);
    EXPECT_FALSE(dialog->Command1[1]->isEnabled());
}

TEST_F(FormjdanjiajisuanTest, WithoutUnitPricesOnlyExitIsEnabled) {
    open();
    EXPECT_EQ(dialog->List1->count(), 0);
    EXPECT_FALSE(dialog->Command1[0]->isEnabled());
    EXPECT_FALSE(dialog->Command1[1]->isEnabled());
    EXPECT_TRUE(dialog->Command1[2]->isEnabled());
}

TEST_F(FormjdanjiajisuanTest, ExitFlattensTheInputBeforeItCloses) {
    addUnitPrice(8, QStringLiteral("甲"));
    open();
    EXPECT_EQ(db().count(QStringLiteral("jdanjiashuru")), 0);
    click(2);
    EXPECT_EQ(db().count(QStringLiteral("jdanjiashuru")), 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog || !dialog->isVisible(); }));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(FormjdanjiajisuanTest, CalculateAllTakesTheStoredOrderAndReportsEachFailingUnitPrice) {
    addUnitPrice(7, QStringLiteral("甲"));
    addUnitPrice(5, QStringLiteral("错"), kMissingQuota);
    addUnitPrice(40000, QStringLiteral("超"));
    addUnitPrice(kNull, QStringLiteral("空"));
    addUnitPrice(3, QStringLiteral("乙"));
    // Results of an earlier run that the unit prices no longer have.
    db().addRow(QStringLiteral("jdanjia1"), {{QStringLiteral("nn"), 99}});
    db().addRow(QStringLiteral("jdanjia2"), {{QStringLiteral("nn"), 99}});
    open();
    click(0);

    ASSERT_EQ(prompter.messages.size(), 3u) << qPrintable(prompter.texts().join(u'\n'));
    EXPECT_EQ(prompter.texts(), (QStringList{failure("5"), failure("40000"), failure("")}));
    const int progressAtMessage[] = {1, 2, 3};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(prompter.messages[i].title, QStringLiteral("计算建筑单价"));
        EXPECT_EQ(prompter.messages[i].value, progressAtMessage[i]) << i;
    }
    EXPECT_EQ(dialog->ProgressBar1->maximum(), 5);
    EXPECT_EQ(dialog->ProgressBar1->value(), 5);
    // Exactly the unit prices calculated without failure, in the order they were calculated.
    EXPECT_EQ(numbersIn(QStringLiteral("jdanjia1")), (std::vector<int>{7, 3}));
    EXPECT_EQ(numbersIn(QStringLiteral("jdanjia2")), (std::vector<int>{7, 3}));
    EXPECT_EQ(db().count(QStringLiteral("jdanjiashuru")), 5);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(FormjdanjiajisuanTest, CalculatePartlyRewritesOnlyTheSelectedUnitPrices) {
    addUnitPrice(1234, QStringLiteral("乙"));
    addUnitPrice(7, QStringLiteral("丙"));
    addUnitPrice(5, QStringLiteral("甲"));
    CalcAllBuildingUnitPrices(ctx);
    ASSERT_TRUE(prompter.messages.empty()) << qPrintable(prompter.texts().join(u'\n'));
    const double calculated = price2(5);
    ASSERT_GT(calculated, 0);
    db().exec(QStringLiteral("UPDATE jdanjia1 SET price2 = -1"));
    // 1234 fails now: it keeps the rows of its earlier calculation.
    setQuota(1234, kMissingQuota);

    open();
    ASSERT_EQ(listTexts(), (QStringList{" 5   甲", " 7   丙", " 1234   乙"}));
    toggleRow(2);
    toggleRow(0);
    click(1);
    EXPECT_EQ(prompter.texts(), QStringList{failure("1234")});
    EXPECT_EQ(dialog->ProgressBar1->maximum(), 2);
    EXPECT_EQ(dialog->ProgressBar1->value(), 2);
    EXPECT_EQ(price2(5), calculated);
    EXPECT_EQ(price2(7), -1);
    EXPECT_EQ(price2(1234), -1);
    EXPECT_EQ(numbersIn(QStringLiteral("jdanjia1")), (std::vector<int>{1234, 7, 5}));
    EXPECT_EQ(numbersIn(QStringLiteral("jdanjia2")), (std::vector<int>{1234, 7, 5}));
}

TEST_F(FormjdanjiajisuanTest, ASelectedRowWithoutAUsableNumberGetsTheFailureMessage) {
    addUnitPrice(kNull, QStringLiteral("空"));
    addUnitPrice(-32769, QStringLiteral("超"));
    addUnitPrice(2, QStringLiteral("甲"));
    open();
    for (int row = 0; row < 3; ++row) toggleRow(row);
    click(1);
    EXPECT_EQ(prompter.texts(), (QStringList{failure(""), failure("-32769")}));
    EXPECT_EQ(numbersIn(QStringLiteral("jdanjia1")), std::vector<int>{2});

    // A fraction names no unit price either: 2.5 is not taken for 2.
    prompter.messages.clear();
    CalcSelectedBuildingUnitPrices(ctx, {2.5});
    EXPECT_EQ(prompter.texts(), QStringList{failure("2.5")});
}

// The installation dialog's 全部计算 and 部分计算, which that dialog calls as they are.
TEST_F(FormjdanjiajisuanTest, TheInstallationRunsTakeTheInstallationUnitPricesTheSameWay) {
    db().addRow(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("A1")},
                                          {QStringLiteral("unit"), QStringLiteral("台")},
                                          {QStringLiteral("day3"), 5.0}});
    const auto addInstall = [this](const QVariant& nn, const QString& quota) {
        const qint64 id = db().addRow(QStringLiteral("adanjiashuru1"),
                                      {{QStringLiteral("nn"), nn}, {QStringLiteral("de"), quota}});
        db().addRow(QStringLiteral("adanjiashuru2"),
                    {{QStringLiteral("nn"), id}, {QStringLiteral("cprice"), 10.0}});
    };
    addInstall(9, QStringLiteral("A1"));
    addInstall(4, QStringLiteral("A999"));
    addInstall(-40000, QStringLiteral("A1"));
    addInstall(6, QStringLiteral("A1"));
    db().addRow(QStringLiteral("adanjia1"), {{QStringLiteral("nn"), 99}});
    db().addRow(QStringLiteral("adanjia2"), {{QStringLiteral("nn"), 99}});
    std::vector<std::pair<int, int>> progress;
    CalcAllInstallUnitPrices(ctx, [&](int done, int total) { progress.emplace_back(done, total); });

    const QStringList expected = {QStringLiteral("安装工程单价第[4]号有错误!"),
                                  QStringLiteral("安装工程单价第[-40000]号有错误!")};
    EXPECT_EQ(prompter.texts(), expected);
    for (const auto& m : prompter.messages) EXPECT_EQ(m.title, QStringLiteral("计算安装单价"));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(numbersIn(QStringLiteral("adanjia1")), (std::vector<int>{9, 6}));
    EXPECT_EQ(numbersIn(QStringLiteral("adanjia2")), (std::vector<int>{9, 6}));
    EXPECT_EQ(db().count(QStringLiteral("adanjiashuru")), 4);

    prompter.messages.clear();
    db().exec(QStringLiteral("UPDATE adanjia1 SET price2 = -1"));
    CalcSelectedInstallUnitPrices(ctx, {6, 4});
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("安装工程单价第[4]号有错误!")});
    EXPECT_NE(
        db().seekFirst(QStringLiteral("adanjia1"), QStringLiteral("nn"), 6)->value(QStringLiteral("price2")),
        -1);
    EXPECT_EQ(
        db().seekFirst(QStringLiteral("adanjia1"), QStringLiteral("nn"), 9)->value(QStringLiteral("price2")),
        -1);
}

// Building unit prices 8 and 9 with machines 1008 and 1009 and the percent item 9999; installation
// unit price 1 with machine 1010 and the percent items 9999 and 9900. Every machine is a standard one
// of 2.7 operator hours.
class BothKindsTest : public FormjdanjiajisuanTest {
  protected:
    void SetUp() override {
        FormjdanjiajisuanTest::SetUp();
        const auto quota = [this](const char* table, const char* number, double machine) {
            db().addRow(QString::fromLatin1(table), {{QStringLiteral("number"), QString::fromLatin1(number)},
                                                     {QStringLiteral("unit"), QStringLiteral("m3")},
                                                     {QStringLiteral("day3"), 1.0},
                                                     {QStringLiteral("kindt"), 3},
                                                     {QStringLiteral("n1"), machine},
                                                     {QStringLiteral("m1"), 2.0},
                                                     {QStringLiteral("n2"), 9999},
                                                     {QStringLiteral("m2"), 5.0},
                                                     {QStringLiteral("n3"), 9900},
                                                     {QStringLiteral("m3"), 5.0}});
        };
        quota("bujde", "B8", 1008);
        quota("bujde", "B9", 1009);
        quota("buade", "A10", 1010);
        addUnitPrice(8, QStringLiteral("甲"), QStringLiteral("B8"));
        addUnitPrice(9, QStringLiteral("乙"), QStringLiteral("B9"));
        const qint64 id =
            db().addRow(QStringLiteral("adanjiashuru1"),
                        {{QStringLiteral("nn"), 1}, {QStringLiteral("de"), QStringLiteral("A10")}});
        db().addRow(QStringLiteral("adanjiashuru2"), {{QStringLiteral("nn"), id}});
    }
    std::vector<int> machines() {
        std::vector<int> codes;
        Query q = db().exec(QStringLiteral("SELECT nn FROM tdefeiyong ORDER BY nn"));
        while (q.next()) codes.push_back(q.value(0).toInt());
        return codes;
    }
    double operatorCost(int machine) {
        return db()
            .seekFirst(QStringLiteral("tdefeiyong"), QStringLiteral("nn"), machine)
            ->value(QStringLiteral("rengong"))
            .toDouble();
    }
};

// Each run empties the machines priced on demand and prices afresh those of the unit prices it
// calculates; the machines priced before that it does not price again, of either kind, keep the cost
// their unit prices were calculated with. Percent items are no machines.
TEST_F(BothKindsTest, TheMachinesOfBothKindsStayPricedWhicheverRunsLast) {
    CalcAllBuildingUnitPrices(ctx);
    EXPECT_EQ(machines(), (std::vector<int>{1008, 1009, 9900}));
    CalcAllInstallUnitPrices(ctx);
    EXPECT_EQ(machines(), (std::vector<int>{1008, 1009, 1010, 9900}));
    const double before = operatorCost(1010);

    // One more yuan an operator hour: 2.7 more for each machine priced again.
    db().exec(QStringLiteral("UPDATE man SET price2 = price2 + 1"));
    CalcSelectedBuildingUnitPrices(ctx, {8});
    EXPECT_EQ(machines(), (std::vector<int>{1008, 1009, 1010, 9900}));
    EXPECT_DOUBLE_EQ(operatorCost(1008), before + 2.7) << "the machine of the unit price calculated";
    EXPECT_DOUBLE_EQ(operatorCost(1009), before) << "unit price 9 was not calculated again";
    EXPECT_DOUBLE_EQ(operatorCost(1010), before) << "the installation results were not calculated again";

    CalcAllBuildingUnitPrices(ctx);
    EXPECT_EQ(machines(), (std::vector<int>{1008, 1009, 1010, 9900}));
    EXPECT_DOUBLE_EQ(operatorCost(1009), before + 2.7);
    EXPECT_DOUBLE_EQ(operatorCost(1010), before);

    // The pair run alone (计算材料) empties the machines priced on demand; a run prices those of its
    // own unit prices, and the sheets of the others take the units from the standard table.
    CalcSupplementaryMachineCosts(ctx);
    CalcAllInstallUnitPrices(ctx);
    EXPECT_EQ(machines(), std::vector<int>{1010});
    EXPECT_DOUBLE_EQ(operatorCost(1010), before + 2.7);
    EXPECT_TRUE(prompter.messages.empty()) << qPrintable(prompter.texts().join(u'\n'));
}

// The supplementary machines and groups are the rebuild's own: one taken out of the project does not
// come back with the machines kept from before.
TEST_F(BothKindsTest, ASupplementaryMachineTakenOutIsNotKeptFromBefore) {
    db().addRow(QStringLiteral("bujjixie"), {{QStringLiteral("nn"), 1101},
                                             {QStringLiteral("name"), QStringLiteral("补充机械")},
                                             {QStringLiteral("unit"), QStringLiteral("台时")},
                                             {QStringLiteral("zhejiu"), 1.0}});
    CalcAllBuildingUnitPrices(ctx);
    EXPECT_EQ(machines(), (std::vector<int>{1008, 1009, 1101, 9900}));
    db().exec(QStringLiteral("DELETE FROM bujjixie"));
    CalcAllInstallUnitPrices(ctx);
    EXPECT_EQ(machines(), (std::vector<int>{1008, 1009, 1010, 9900}));
    EXPECT_TRUE(prompter.messages.empty()) << qPrintable(prompter.texts().join(u'\n'));
}

// A slot beyond a result row's lines may hold anything a file can: an infinity or a blob there stops
// no run, and the results of the other kind stay.
TEST_F(BothKindsTest, AnInfinityOrABlobInAResultSlotStopsNoRun) {
    CalcAllBuildingUnitPrices(ctx);
    CalcAllInstallUnitPrices(ctx);
    const QVariant values[] = {std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), QByteArray(1, '\0')};
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.typeName());
        // Slot 40 lies beyond the lines of unit price 8 but within those of unit price 9.
        db().exec(QStringLiteral("UPDATE jdanjia2 SET n40 = ? WHERE nn = 8"), {value});
        db().exec(QStringLiteral("UPDATE jdanjia2 SET kindm = 45 WHERE nn = 9"));
        CalcAllInstallUnitPrices(ctx);
        CalcSelectedBuildingUnitPrices(ctx, {8});
        EXPECT_TRUE(prompter.messages.empty()) << qPrintable(prompter.texts().join(u'\n'));
        prompter.messages.clear();
        EXPECT_EQ(numbersIn(QStringLiteral("adanjia1")), std::vector<int>{1});
        EXPECT_EQ(numbersIn(QStringLiteral("jdanjia1")), (std::vector<int>{8, 9}));
        EXPECT_EQ(machines(), (std::vector<int>{1008, 1009, 1010, 9900}));
    }
}

// The results of a run are the old set or the new one: a run whose commit the file refuses (another
// program reads it) leaves the results it began with, and says why without any statement's text.
TEST_F(BothKindsTest, ARunWhoseResultsCannotBeStoredLeavesTheOldResults) {
    CalcAllBuildingUnitPrices(ctx);
    const double price8 = price2(8);
    const double price9 = price2(9);
    db().exec(QStringLiteral("UPDATE man SET price2 = price2 + 1"));
    std::unique_ptr<test::FileHeldByAnother> reader;
    CalcAllBuildingUnitPrices(ctx, [&](int done, int) {
        if (done == 1 && !reader) reader = std::make_unique<test::FileHeldByAnother>(db());
    });
    ASSERT_TRUE(reader);
    reader.reset();
    EXPECT_EQ(numbersIn(QStringLiteral("jdanjia1")), (std::vector<int>{8, 9}));
    EXPECT_EQ(numbersIn(QStringLiteral("jdanjia2")), (std::vector<int>{8, 9}));
    EXPECT_DOUBLE_EQ(price2(8), price8);
    EXPECT_DOUBLE_EQ(price2(9), price9);
    ASSERT_EQ(prompter.messages.size(), 1u) << qPrintable(prompter.texts().join(u'\n'));
    EXPECT_EQ(prompter.messages[0].title, QStringLiteral("计算建筑单价"));
    const QString text = prompter.messages[0].text;
    EXPECT_EQ(text, QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(db().path())));
    for (const char* statement : {"SELECT", "INSERT", "UPDATE", "DELETE", "SAVEPOINT", "jdanjia"})
        EXPECT_FALSE(text.contains(QLatin1String(statement), Qt::CaseInsensitive)) << qPrintable(text);

    // Once the file is free the same run stores its new results.
    CalcAllBuildingUnitPrices(ctx);
    EXPECT_GT(price2(8), price8);
}

TEST_F(FormjdanjiajisuanTest, APartialCalculationKeepsTheListAndItsSelectionInView) {
    const QString folder = test::screenshotFolder();
    const char* names[] = {"坝体混凝土", "溢洪道开挖", "帷幕灌浆", "钢筋制作安装", "砌石护坡"};
    for (int i = 0; i < 5; ++i) addUnitPrice(i * 7 + 1, QString::fromUtf8(names[i]));
    open();
    toggleRow(1);
    toggleRow(3);
    click(1);
    test::expectCaptionsShownWhole(dialog);
    test::expectRowsInView(dialog->List1, 5);
    EXPECT_EQ(dialog->List1->selectedItems().size(), 2);
    EXPECT_TRUE(dialog->List1->item(1)->isSelected());
    EXPECT_TRUE(dialog->List1->item(3)->isSelected());
    for (int nn : {1, 8, 15, 22, 29})
        EXPECT_EQ(db().seekFirst(QStringLiteral("jdanjia1"), QStringLiteral("nn"), nn).has_value(),
                  nn == 8 || nn == 22)
            << nn;
    test::saveScreenshot(dialog, folder, QStringLiteral("formjdanjiajisuan"));
}

}  // namespace
