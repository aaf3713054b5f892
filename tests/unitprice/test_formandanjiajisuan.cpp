/*
 * Drives the installation unit-price calculation dialog through its test fixture. Rows are written
 * straight into the adanjiashuru1/adanjiashuru2 input tables, the dialog is opened and its buttons
 * are clicked. The tests then check the adanjia1/adanjia2 result tables, the prompter's messages
 * and the progress bar. addUnitPrice builds the input the way the unit-price window does,
 * addStaleResult plants results for numbers absent from the input, and result/analysis read
 * results back by number. A last test opens the dialog from the main window's menu command while a
 * timer drives it as a modal dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "app/mainwindowfixture.h"
#include "common/database.h"
#include "common/prompter.h"
#include "support/fixtures.h"
#include "unitprice/calculationdialogfixture.h"
#include "unitprice/formandanjiajisuan.h"

using namespace zv;

namespace {

// A null value, used where a unit price has no number or no name; the listing shows such a number
// as 0 and such a name as empty.
const QVariant kNull;
// Sample quotas of the installation books: one in rate form, two physical ones with labour,
// materials, machines and percent items.
const QString kRateForm = QStringLiteral("G08001");
const QString kPhysical = QStringLiteral("G05010");
const QString kBudgetPhysical = QStringLiteral("y06015");
// A quota reference the calculation cannot resolve, so the unit price that names it is reported as
// failing.
const QString kMissing = QStringLiteral("G99999");

// One device line of an installation unit price; each field goes to the adanjiashuru2 column of
// the same name.
struct Device {
    int cnn;
    const char* ctype;
    const char* cdw;
    double cnum;
    double cprice;
};
// Two priced lines, one by quantity and one as a share of the materials.
const std::vector<Device> kDevices = {{501, "钢管", "t", 0.25, 4800}, {0, "", "%", 0, 0.2}};

// The message the dialog shows for a failing unit price, with its number as listed; a null number
// leaves the brackets empty.
QString failure(const QString& number) {
    return QStringLiteral("安装工程单价第[") + number + QStringLiteral("]号有错误!");
}

// An installation unit price as the unit-price window makes it: the master row and nine device
// lines, the first ones priced.
void addUnitPrice(Database& db, const QVariant& nn, const QVariant& name, const QString& quota,
                  const QString& coefficient = QStringLiteral("1"), const std::vector<Device>& devices = {}) {
    // The master row's id is what every device line stores in its nn column, tying the lines to
    // it.
    const qint64 id = db.addRow(QStringLiteral("adanjiashuru1"), {{QStringLiteral("nn"), nn},
                                                                  {QStringLiteral("name"), name},
                                                                  {QStringLiteral("de"), quota},
                                                                  {QStringLiteral("xs"), coefficient}});
    // Always nine lines: the first ones take the given devices in order, the rest carry only the
    // link, and devices past the ninth are dropped.
    for (size_t i = 0; i < 9; ++i) {
        FieldValues line{{QStringLiteral("nn"), id}};
        if (i < devices.size()) {
            const Device& d = devices[i];
            line.emplace_back(QStringLiteral("cnn"), d.cnn);
            line.emplace_back(QStringLiteral("ctype"), QString::fromUtf8(d.ctype));
            line.emplace_back(QStringLiteral("cdw"), QString::fromUtf8(d.cdw));
            line.emplace_back(QStringLiteral("cnum"), d.cnum);
            line.emplace_back(QStringLiteral("cprice"), d.cprice);
        }
        db.addRow(QStringLiteral("adanjiashuru2"), line);
    }
}

class FormandanjiajisuanTest : public test::CalculationDialogTest<Formandanjiajisuan> {
  protected:
    // Clicks the centre of the row's rectangle in the viewport, so the list's selection mode
    // handles the modifiers: Control toggles a row, Shift extends a range.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QListWidget* list = dialog->List1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    }
    // Button 0 runs every unit price and button 1 only the selected ones; the steps below check
    // that they swap with the selection.
    bool allEnabled() { return dialog->Command1[0]->isEnabled(); }
    bool partEnabled() { return dialog->Command1[1]->isEnabled(); }

    // The first result row with the given number; the tests call it only for numbers a run has
    // written.
    Row result(int nn) { return *db().seekFirst(QStringLiteral("adanjia1"), QStringLiteral("nn"), nn); }
    Row analysis(int nn) { return *db().seekFirst(QStringLiteral("adanjia2"), QStringLiteral("nn"), nn); }
    // A result row and an analysis row for a number, with price2 set to -1 so that an untouched
    // row can be told from a recalculated one.
    void addStaleResult(int nn) {
        db().addRow(QStringLiteral("adanjia1"),
                    {{QStringLiteral("nn"), nn}, {QStringLiteral("price2"), -1.0}});
        db().addRow(QStringLiteral("adanjia2"), {{QStringLiteral("nn"), nn}});
    }
};

TEST_F(FormandanjiajisuanTest, ListsTheUnitPricesByNumberAndSwitchesTheTwoRunsWithTheSelection) {
    addUnitPrice(db(), 12, QStringLiteral("甲"), kRateForm);
    addUnitPrice(db(), -3, QStringLiteral("乙"), kPhysical);
    addUnitPrice(db(), kNull, QStringLiteral("丙"), kPhysical);
    addUnitPrice(db(), 5, kNull, kPhysical);
    addUnitPrice(db(), 40000, QStringLiteral("超"), kPhysical);
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("安装单价计算"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("安装单价列表"));
    EXPECT_EQ(dialog->Command1[0]->text(), QStringLiteral("全部计算"));
    EXPECT_EQ(dialog->Command1[1]->text(), QStringLiteral("部分计算"));
    EXPECT_EQ(dialog->Command1[2]->text(), QStringLiteral("退出"));
    // The list is sorted by number, with null read as 0. Each number takes a leading blank unless
    // it is negative, so ' 0', '-3' and ' 40000' line up, and a null name leaves nothing after the
    // gap.
    EXPECT_EQ(listTexts(), (QStringList{" 0   丙", "-3   乙", " 5   ", " 12   甲", " 40000   超"}));
    EXPECT_TRUE(allEnabled());
    EXPECT_FALSE(partEnabled());

    // One user action on the list and the number of rows it must leave selected.
    struct Step {
        const char* what;
        std::function<void()> act;
        int selected;
    };
    const Step steps[] = {
        {"a click selects one", [&] { clickRow(1); }, 1},
        {"a control-click takes it out again", [&] { clickRow(1, Qt::ControlModifier); }, 0},
        {"a click and a shift-click select a range",
         [&] {
             clickRow(1);
             clickRow(3, Qt::ShiftModifier);
         },
         3},
        {"the arrow key moves to one", [&] { QTest::keyClick(dialog->List1, Qt::Key_Down); }, 1},
        {"control-A selects them all",
         [&] { QTest::keyClick(dialog->List1, Qt::Key_A, Qt::ControlModifier); }, 5},
        {"a click below the rows clears the selection",
         [&] {
             QWidget* viewport = dialog->List1->viewport();
             QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 5));
         },
         0},
    };
    // After each action the calculate buttons swap: 部分计算 is enabled only with a selection, 全部计算
    // only without one, and 退出 stays enabled throughout.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        ASSERT_EQ(dialog->List1->selectedItems().size(), s.selected);
        EXPECT_EQ(partEnabled(), s.selected > 0);
        EXPECT_EQ(allEnabled(), s.selected == 0);
        EXPECT_TRUE(dialog->Command1[2]->isEnabled());
    }
}

TEST_F(FormandanjiajisuanTest, WithoutUnitPricesOnlyExitActs) {
    // A result for a number that is not in the input, which neither disabled calculate button may
    // touch.
    addStaleResult(99);
    open();
    EXPECT_EQ(dialog->List1->count(), 0);
    EXPECT_FALSE(allEnabled());
    EXPECT_FALSE(partEnabled());
    click(0);
    click(1);
    EXPECT_EQ(numbersIn(QStringLiteral("adanjia1")), std::vector<int>{99});
    click(2);
    // The dialog may already be gone after 退出, so either a null pointer or a hidden dialog counts
    // as closed.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog || !dialog->isVisible(); }));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(FormandanjiajisuanTest, ExitFlattensTheInputBeforeItCloses) {
    addUnitPrice(db(), 8, QStringLiteral("甲"), kPhysical, QStringLiteral("2*1.5"), kDevices);
    open();
    // The flat table is written only when the dialog exits, not when it opens.
    EXPECT_EQ(db().count(QStringLiteral("adanjiashuru")), 0);
    click(2);
    const Row flat = *db().seekFirst(QStringLiteral("adanjiashuru"), QStringLiteral("nn"), 8);
    // The coefficient text is evaluated on the way, so 2*1.5 is stored as 3.0; kindt comes out as
    // 2 with the two device lines given.
    EXPECT_EQ(flat.value(QStringLiteral("xseval")).toDouble(), 3.0);
    EXPECT_EQ(flat.value(QStringLiteral("kindt")).toInt(), 2);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog || !dialog->isVisible(); }));
    EXPECT_TRUE(prompter.messages.empty());
    // Exiting runs no calculation, so no result is written.
    EXPECT_EQ(numbersIn(QStringLiteral("adanjia1")), std::vector<int>{});
}

TEST_F(FormandanjiajisuanTest, CalculateAllWritesEveryUnitPriceInStoredOrderAndPassesOverTheFailingOnes) {
    addUnitPrice(db(), 7, QStringLiteral("载波通信"), kRateForm, QStringLiteral("2"));
    addUnitPrice(db(), 5, QStringLiteral("错"), kMissing);
    addUnitPrice(db(), 40000, QStringLiteral("超"), kPhysical);
    addUnitPrice(db(), kNull, QStringLiteral("空"), kPhysical);
    addUnitPrice(db(), 3, QStringLiteral("水泵"), kPhysical, QStringLiteral("1"), kDevices);
    addUnitPrice(db(), 1234, QStringLiteral("预算水泵"), kBudgetPhysical);
    // Results of unit prices no longer in the input: 全部计算 starts from empty tables.
    addStaleResult(99);
    open();
    // 全部计算 empties the result tables first, so the stale row 99 is gone afterwards.
    click(0);

    // Failures come in stored order and do not stop the run: the missing quota, the number 40000
    // and the null number each give a message.
    ASSERT_EQ(prompter.texts(), (QStringList{failure("5"), failure("40000"), failure("")}));
    // The maximum is the six listed unit prices. Number 5, stored second, is reported at value 1,
    // then 40000 at 2 and the null number at 3.
    for (size_t i = 0; i < prompter.messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prompter.messages[i].title, QStringLiteral("计算安装单价"));
        // Each message comes while its own unit price runs: the bar counts those before it.
        EXPECT_EQ(prompter.messages[i].value, static_cast<int>(i) + 1);
        EXPECT_EQ(prompter.messages[i].maximum, 6);
    }
    EXPECT_EQ(dialog->ProgressBar1->maximum(), 6);
    EXPECT_EQ(dialog->ProgressBar1->value(), 6);
    // Only the three that calculated have result and analysis rows, in the order they are stored.
    EXPECT_EQ(numbersIn(QStringLiteral("adanjia1")), (std::vector<int>{7, 3, 1234}));
    EXPECT_EQ(numbersIn(QStringLiteral("adanjia2")), (std::vector<int>{7, 3, 1234}));

    // What the part-cost calculations and the analysis sheet read of them.
    const Row rate = result(7);
    EXPECT_EQ(rate.value(QStringLiteral("name")).toString(), QStringLiteral("载波通信"));
    EXPECT_EQ(rate.value(QStringLiteral("bj")).toString(), QStringLiteral("%"));
    EXPECT_EQ(rate.value(QStringLiteral("unitc")).toString(), QStringLiteral("%"));
    // With coefficient 2, the rate-form quota's labour rate comes out as 18.4, and the total price
    // exceeds it.
    EXPECT_DOUBLE_EQ(rate.value(QStringLiteral("feilurengong")).toDouble(), 18.4);
    EXPECT_GT(rate.value(QStringLiteral("price2")).toDouble(), 18.4);
    for (int nn : {3, 1234}) {
        SCOPED_TRACE(nn);
        const Row physical = result(nn);
        EXPECT_TRUE(physical.value(QStringLiteral("bj")).toString().isEmpty());
        EXPECT_EQ(physical.value(QStringLiteral("unitc")).toString(), QStringLiteral("1台"));
        EXPECT_GT(physical.value(QStringLiteral("pricerengong")).toDouble(), 0);
        EXPECT_GT(physical.value(QStringLiteral("pricecailiao")).toDouble(), 0);
        EXPECT_GT(physical.value(QStringLiteral("pricejixie")).toDouble(), 0);
        EXPECT_GT(physical.value(QStringLiteral("price2")).toDouble(), 0);
    }
    EXPECT_EQ(result(3).value(QStringLiteral("name")).toString(), QStringLiteral("水泵"));
    // zkindt follows the device lines: 2 for unit price 3, which has both kDevices lines, and 0
    // for 1234, which has none.
    EXPECT_EQ(analysis(3).value(QStringLiteral("zkindt")).toInt(), 2);
    EXPECT_EQ(analysis(1234).value(QStringLiteral("zkindt")).toInt(), 0);
    // The device priced by quantity alone gives 0.25 × 4800 = 1200, and the percent line adds to
    // that, so the total passes 1200.
    EXPECT_GT(result(3).value(QStringLiteral("pricezzcailiao")).toDouble(), 1200);

    // The dialog stays as it was, ready for another run.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->List1->count(), 6);
    EXPECT_TRUE(allEnabled());
    EXPECT_FALSE(partEnabled());
    // No override cursor may be left after the run.
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(FormandanjiajisuanTest, CalculatePartlyRewritesOnlyTheSelectedUnitPricesWithTheBarStartedAnew) {
    // Stored order differs from list order here, and the part run's messages follow the list.
    addUnitPrice(db(), 1234, QStringLiteral("预算水泵"), kBudgetPhysical);
    addUnitPrice(db(), 7, QStringLiteral("载波通信"), kRateForm);
    addUnitPrice(db(), 3, QStringLiteral("水泵"), kPhysical, QStringLiteral("1"), kDevices);
    // -32769 fails like 40000 in the previous test, and it lists first as the lowest number.
    addUnitPrice(db(), -32769, QStringLiteral("超"), kPhysical);
    addUnitPrice(db(), 5, QStringLiteral("错"), kMissing);
    open();
    click(0);
    ASSERT_EQ(prompter.texts(), (QStringList{failure("-32769"), failure("5")}));
    ASSERT_EQ(numbersIn(QStringLiteral("adanjia1")), (std::vector<int>{1234, 7, 3}));
    const double price3 = result(3).value(QStringLiteral("price2")).toDouble();
    const double price1234 = result(1234).value(QStringLiteral("price2")).toDouble();
    // Every result is marked -1 so the part run's rewrites show: a selected number gets its price
    // back, while an unselected one keeps -1.
    db().exec(QStringLiteral("UPDATE adanjia1 SET price2 = -1"));
    // A unit price deleted from the input since: its results stay.
    addStaleResult(99);
    prompter.messages.clear();

    ASSERT_EQ(listTexts(),
              (QStringList{"-32769   超", " 3   水泵", " 5   错", " 7   载波通信", " 1234   预算水泵"}));
    // Control-clicking rows 4, 2, 1 and 0 of the sorted list selects 1234, 5, 3 and -32769 and
    // leaves 7 out.
    for (int row : {4, 2, 1, 0}) clickRow(row, Qt::ControlModifier);
    ASSERT_TRUE(partEnabled());
    click(1);

    // The list's order; the first message comes after one unit price of the new run.
    ASSERT_EQ(prompter.texts(), (QStringList{failure("-32769"), failure("5")}));
    // The bar restarts at 0 with the four selected as its maximum. -32769 comes first in list
    // order and is reported at 0; 5 follows -32769 and 3 and is reported at 2.
    EXPECT_EQ(prompter.messages[0].value, 0);
    EXPECT_EQ(prompter.messages[0].maximum, 4);
    EXPECT_EQ(prompter.messages[1].value, 2);
    EXPECT_EQ(dialog->ProgressBar1->maximum(), 4);
    EXPECT_EQ(dialog->ProgressBar1->value(), 4);
    // The selected unit prices recalculate to the same prices as in the full run.
    EXPECT_EQ(result(3).value(QStringLiteral("price2")).toDouble(), price3);
    EXPECT_EQ(result(1234).value(QStringLiteral("price2")).toDouble(), price1234);
    // The unselected 7 and the stale 99 keep their -1 marks, because the part run empties nothing.
    EXPECT_EQ(result(7).value(QStringLiteral("price2")).toDouble(), -1);
    EXPECT_EQ(result(99).value(QStringLiteral("price2")).toDouble(), -1);
    EXPECT_EQ(numbersIn(QStringLiteral("adanjia1")), (std::vector<int>{1234, 7, 3, 99}));
    EXPECT_EQ(numbersIn(QStringLiteral("adanjia2")), (std::vector<int>{1234, 7, 3, 99}));
    // The selection stays, and with it the buttons.
    EXPECT_EQ(dialog->List1->selectedItems().size(), 4);
    EXPECT_TRUE(partEnabled());
    EXPECT_FALSE(allEnabled());
}

// Runs the dialog from the main window with an open project rather than through the dialog
// fixture.
class FormandanjiajisuanMainWindowTest : public test::MainWindowTest {};

TEST_F(FormandanjiajisuanMainWindowTest, TheCalculateCommandShowsTheDialogModallyOnTheOpenProject) {
    openNewProject(QStringLiteral("menu.mdb"));
    ASSERT_TRUE(f.ctx.ProjectIsOpen);
    addUnitPrice(*f.ctx.ProjectDatabase, 4, QStringLiteral("水泵"), kPhysical);

    // The menu command blocks in the dialog's modal loop, so a timer polling every 10 ms finds the
    // dialog and clicks it from inside that loop.
    bool shownModally = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Formandanjiajisuan*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // The timer is stopped before clicking, so a later timeout cannot act on the dialog again
        // while the clicks run.
        driver.stop();
        shownModally = dialog->isModal();
        // 全部计算 and then 退出; the single unit price 4 calculates without a message.
        QTest::mouseClick(dialog->Command1[0], Qt::LeftButton);
        QTest::mouseClick(dialog->Command1[2], Qt::LeftButton);
    });
    driver.start(10);
    trigger(QStringLiteral("menujsadanjia"));

    EXPECT_TRUE(shownModally);
    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("安装工程单价计算"));
    EXPECT_TRUE(f.prompter.asked().empty()) << qPrintable(lastText());
    // One result row shows that the calculation ran on the project's database.
    EXPECT_EQ(f.ctx.ProjectDatabase->count(QStringLiteral("adanjia1")), 1);
}

}  // namespace
