/*
 * Drives the labour-rate entry window through its public widgets and checks both what it shows and
 * what it writes to the man table. Each test opens labour.mdb, then opens the window itself
 * through open(), after optionally stamping every grade with recognisable formulas through
 * markFormulas. Edits are judged by reading rows back through rows() and formula(), so the
 * assertions reflect the database rather than the widgets. TearDown deletes the window before
 * resetting the project database. A second fixture runs the window inside the main window to check
 * menu triggers, the calculation run and a project switch.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/database.h"
#include "prices/formrengongshuru.h"
#include "prices/labourrates.h"
#include "prices/pricefixture.h"
#include "support/fixtures.h"

using namespace zv;
using test::click;
using test::typeOver;

namespace {

// One row per grade in table order: grade g is row g - 1, so the first radio button edits the
// first row.
const QString kTable = QStringLiteral("man");
// Box order: Text1[i] edits kFields[i]. These are the same fourteen items as kFormulaItems in the
// labour-rate tests, so s1, s3 and s8 have no box.
const char* const kFields[formrengongshuru::FormulaCount] = {"s2",  "s4",  "s5",  "s6",  "s7",  "s9",  "s10",
                                                             "s11", "s12", "s13", "s14", "s15", "s16", "s17"};

class FormrengongshuruTest : public test::PriceProjectTest {
  protected:
    void SetUp() override { openProject(QStringLiteral("labour.mdb")); }
    // Deleting through the QPointer is a no-op when the window has already closed itself, since
    // data() is then null.
    void TearDown() override {
        // The window goes before the database is reset, so it is never left open on a project that
        // is gone.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
    }
    std::vector<Row> rows() { return db().readAll(kTable); }
    // grade is 1-based, and at() throws on a missing row, which fails the test instead of reading
    // past the end.
    QString formula(int grade, int box) { return rows().at(grade - 1).value(kFields[box]).toString(); }
    // Gives each grade formulas of its own so that the row shown can be told: "<grade>.<box>".
    void markFormulas() {
        // Grades are numbered in readAll order: the third row gets "3.0" to "3.13" and a price1 of
        // 30.
        int grade = 1;
        for (const Row& row : rows()) {
            FieldValues values;
            for (int i = 0; i < formrengongshuru::FormulaCount; ++i)
                values.emplace_back(kFields[i], QStringLiteral("%1.%2").arg(grade).arg(i));
            // price1 is the forced rate shown in Text2, and grade × 10 lets expectShows tell it
            // apart from the formula marks.
            values.emplace_back(QStringLiteral("price1"), grade * 10);
            db().editRow(kTable, row.rowid, values);
            ++grade;
        }
    }
    void open() {
        // The window has no parent. The QPointer turns null once the window is deleted, which is
        // how the exit tests see that it closed.
        window = new formrengongshuru(f.ctx);
        // An ASSERT inside a void helper only returns from open(). The calling test keeps running.
        ASSERT_TRUE(test::showActive(window));
    }
    // The grade whose formulas the boxes show, by the marks of markFormulas.
    int gradeShown() const { return window->Text1[0]->text().section(u'.', 0, 0).toInt(); }
    void expectShows(int grade) {
        for (int i = 0; i < formrengongshuru::FormulaCount; ++i)
            EXPECT_EQ(window->Text1[i]->text(), QStringLiteral("%1.%2").arg(grade).arg(i)) << i;
        EXPECT_EQ(window->Text2->text(), QString::number(grade * 10));
    }

    // A QPointer lets the tests and TearDown tell whether the window still exists after a close.
    QPointer<formrengongshuru> window;
};

TEST_F(FormrengongshuruTest, OpensOnTheForemanWithTheBoxesInOneColumnUnderTheirHeadings) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("人工预算单价输入"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->Option2[0]->isChecked());
    QStringList grades;
    for (QRadioButton* button : window->Option2) grades << button->text();
    EXPECT_EQ(grades, (QStringList{"工长", "高级工", "中级工", "初级工"}));
    // The grade buttons lie in one row, each one right of the one before.
    for (int g = 1; g < 4; ++g) EXPECT_LT(window->Option2[g - 1]->x(), window->Option2[g]->x());

    const QStringList labels{"基本工资",         "地区津贴",        "施工津贴",         "夜餐津贴",
                             "节日加班津贴",     "职工福利基金",    "工会经费",         "养老保险费",
                             "医疗保险费",       "工伤保险费",      "职工失业保险基金", "住房公积金",
                             "人工工日预算单价", "人工工时预算单价"};
    for (int i = 0; i < formrengongshuru::FormulaCount; ++i) {
        QLineEdit* box = window->Text1[i];
        EXPECT_EQ(box->objectName(), QStringLiteral("Text1_%1").arg(i));
        EXPECT_EQ(box->parentWidget(), window->Frame2);
        if (i > 0) {
            EXPECT_LT(window->Text1[i - 1]->y(), box->y());
        }
        auto* label = window->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(i));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), labels[i]);
        EXPECT_EQ(label->buddy(), box);
        // Without markFormulas the boxes show the first row's stored formulas unchanged.
        EXPECT_EQ(box->text(), formula(1, i));
    }
    for (const char* heading : {"1 基本工资", "2 辅助工资", "3 工资附加费"}) {
        bool found = false;
        for (QLabel* label : window->Frame2->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(heading)) found = label->font().bold();
        EXPECT_TRUE(found) << heading;
    }
    // The first row's forced rate of zero is shown as "0", not as an empty box.
    EXPECT_EQ(window->Text2->text(), QStringLiteral("0"));
    EXPECT_GT(window->Text2->y(), window->Frame2->geometry().bottom());
    EXPECT_EQ(window->Command1[1]->text(), QStringLiteral("确定"));
    EXPECT_EQ(window->Command1[0]->text(), QStringLiteral("退出"));
    // Index order and screen order differ: Command1[1] (确定) sits left of Command1[0] (退出).
    EXPECT_LT(window->Command1[1]->x(), window->Command1[0]->x());
}

TEST_F(FormrengongshuruTest, GradeButtonsShowTheirRowsAndWriteTheRowLeft) {
    markFormulas();
    open();
    expectShows(1);
    click(window->Option2[2]);
    expectShows(3);
    typeOver(window->Text1[5], QStringLiteral("({1}+{2})*0.15"));
    typeOver(window->Text2, QStringLiteral("4.5"));
    // Typed text stays in the widgets until another grade is picked.
    EXPECT_EQ(formula(3, 5), QStringLiteral("3.5")) << "nothing is written before the row is left";

    // Leaving grade 3 writes its typed box and its forced rate, then loads row 2.
    click(window->Option2[1]);
    expectShows(2);
    EXPECT_EQ(formula(3, 5), QStringLiteral("({1}+{2})*0.15"));
    EXPECT_EQ(rows().at(2).value(QStringLiteral("price1")).toDouble(), 4.5);
    // Only boxes typed in are written, so box 4 of grade 3 keeps its mark.
    EXPECT_EQ(formula(3, 4), QStringLiteral("3.4")) << "a box not typed in is not written";
    click(window->Option2[3]);
    expectShows(4);
    click(window->Option2[0]);
    expectShows(1);
    // A grade switch with valid input raises no message.
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormrengongshuruTest, JuniorIsTheLastRowWhateverTheirNumber) {
    struct Case {
        int extraRows;
        int shown;
    };
    // extraRows adds rows to count.mdb or removes them. The fourth button must show the last row,
    // so 5 rows give grade 5 and 3 rows give grade 3.
    for (const Case c : {Case{1, 5}, Case{0, 4}, Case{-1, 3}}) {
        SCOPED_TRACE(c.extraRows);
        // The project is reopened for each case, so every case starts from the rows of count.mdb.
        f.openProject(QStringLiteral("count.mdb"));
        // The added row gets only s2, and markFormulas overwrites it with marks like the other
        // rows.
        if (c.extraRows > 0) db().addRow(kTable, {{QStringLiteral("s2"), QStringLiteral("5")}});
        if (c.extraRows < 0) db().deleteRow(kTable, rows().back().rowid);
        markFormulas();
        open();
        click(window->Option2[3]);
        EXPECT_EQ(gradeShown(), c.shown);
        // Picking the third button after the last-row case must still check it.
        click(window->Option2[2]);
        EXPECT_TRUE(window->Option2[2]->isChecked());
        // The window is deleted in each pass so that the next case opens a fresh one. TearDown
        // then finds the pointer null.
        delete window.data();
    }
}

TEST_F(FormrengongshuruTest, EnterGoesDownTheFormulasAndWrapsButStaysInTheForcedRate) {
    open();
    click(window->Text1[0]);
    // Clicking into a box selects its whole text, so typing replaces the formula.
    EXPECT_EQ(window->Text1[0]->selectedText(), window->Text1[0]->text());
    for (int step = 1; step <= formrengongshuru::FormulaCount; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Fourteen Returns wrap once: at step 14, 14 % 14 gives box 0 again.
        const int expected = step % formrengongshuru::FormulaCount;
        // The focus move is awaited rather than assumed to happen within the key press.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Text1[expected]->hasFocus(); })) << step;
        // Pending events are flushed so that the selection made on focusing is in place before it
        // is read.
        QApplication::processEvents();
        EXPECT_EQ(window->Text1[expected]->selectedText(), window->Text1[expected]->text()) << step;
    }
    click(window->Text2);
    EXPECT_EQ(window->Text2->selectedText(), QStringLiteral("0"));
    // Keypad Enter in the forced-rate box keeps focus there and triggers no button that would
    // close the window.
    QTest::keyClick(window->Text2, Qt::Key_Enter);
    QApplication::processEvents();
    EXPECT_TRUE(window->Text2->hasFocus());
    EXPECT_TRUE(window->isVisible()) << "Enter presses no button";
}

TEST_F(FormrengongshuruTest, OkKeepsTheEditsAndShowsTheForemanAgain) {
    markFormulas();
    open();
    click(window->Option2[2]);
    typeOver(window->Text1[0], QStringLiteral("400*12/251*1.068"));
    typeOver(window->Text1[13], QStringLiteral("({1}+{2}+{3})/8"));
    // Ok writes the shown grade, then returns to the first grade and reloads its row.
    click(window->Command1[1]);
    EXPECT_TRUE(window->Option2[0]->isChecked());
    expectShows(1);
    EXPECT_EQ(formula(3, 0), QStringLiteral("400*12/251*1.068"));
    EXPECT_EQ(formula(3, 13), QStringLiteral("({1}+{2}+{3})/8"));
    // Picking grade 3 again reads its row back from the database.
    click(window->Option2[2]);
    EXPECT_EQ(window->Text1[0]->text(), QStringLiteral("400*12/251*1.068"));
}

TEST_F(FormrengongshuruTest, ExitAndTheCloseBoxWriteTheGradeShown) {
    // Both passes type different text into box 2, so the second pass cannot succeed on the first
    // pass's write.
    for (bool exitButton : {true, false}) {
        SCOPED_TRACE(exitButton);
        // Each pass opens a new window on the same database, because the previous pass's window
        // was deleted when it closed.
        open();
        click(window->Option2[1]);
        typeOver(window->Text2, QStringLiteral("12.5"));
        typeOver(window->Text1[2],
                 exitButton ? QStringLiteral("4.22*365*0.95/251*1.068") : QStringLiteral("7"));
        if (exitButton)
            click(window->Command1[0]);
        else
            EXPECT_TRUE(window->close());
        QApplication::processEvents();
        EXPECT_TRUE(window.isNull());
        // Closing by either route writes the grade being shown, here grade 2, with no question
        // asked.
        EXPECT_EQ(rows().at(1).value(QStringLiteral("price1")).toDouble(), 12.5);
        EXPECT_EQ(formula(2, 2),
                  exitButton ? QStringLiteral("4.22*365*0.95/251*1.068") : QStringLiteral("7"));
    }
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormrengongshuruTest, AForcedRateThatIsNoNumberIsNotStoredAndAnEmptyOneMeansNone) {
    open();
    // The comma form is refused as a number.
    typeOver(window->Text2, QStringLiteral("12,5"));
    // Each refusal raises one critical message and stores nothing, leaving price1 at 0. It returns
    // focus to Text2 with the text untouched, then clears the prompts so that the next attempt is
    // counted alone.
    const auto expectRefused = [&] {
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked().back().title, QStringLiteral("人工预算单价输入"));
        EXPECT_EQ(f.prompter.asked().back().text, QStringLiteral("数据输入有误，请改正！"));
        EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
        EXPECT_EQ(rows().at(0).value(QStringLiteral("price1")).toDouble(), 0);
        EXPECT_TRUE(window->Text2->hasFocus());
        EXPECT_EQ(window->Text2->text(), QStringLiteral("12,5"));
        f.prompter.clear();
    };
    // A grade switch, Ok, Exit and Escape are each refused in turn while the bad text remains.
    // None of them closes the window or changes the checked grade.
    click(window->Option2[2]);
    EXPECT_TRUE(window->Option2[0]->isChecked()) << "the grade stays";
    expectRefused();
    click(window->Command1[1]);
    expectRefused();
    click(window->Command1[0]);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    expectRefused();
    QTest::keyClick(window->Text2, Qt::Key_Escape);
    ASSERT_FALSE(window.isNull());
    expectRefused();

    // Cleared, the box leaves no forced rate: the calculated rate is the grade's.
    window->Text2->selectAll();
    // Delete on the full selection leaves the box empty.
    QTest::keyClick(window->Text2, Qt::Key_Delete);
    click(window->Command1[0]);
    EXPECT_TRUE(window.isNull());
    // An empty box stores NULL, not 0.
    EXPECT_TRUE(rows().at(0).isNull(QStringLiteral("price1")));
    CalcLabourRates(f.ctx);
    // With no forced rate, the run stores the template foreman's calculated hour rate, 7.106, as
    // traced before the template test of the labour-rate tests.
    EXPECT_EQ(rows().at(0).value(QStringLiteral("price2")).toDouble(), 7.106);
    EXPECT_TRUE(f.prompter.asked().empty());
}

// The published class-6 sheet for water-diversion works: monthly base wages 385, 350 and 280,
// construction allowance 4.22 a day, night meals × 30 %, pension 20 %, housing 5 %. The sheet rounds
// every item to the fen, so its formulas do too. 中级工 by hand: basic 280 × 12 ÷ 251 × 1.068 =
// 14.2967 → 14.30; construction 4.22 × 365 × 0.95 ÷ 251 × 1.068 = 6.2262 → 6.23; night 1.20;
// holiday 14.30 × 30 ÷ 251 × 0.35 = 0.5982 → 0.60; auxiliary 8.03; surcharges of 22.33: 3.13 + 0.45 +
// 4.47 + 0.89 + 0.33 + 0.45 + 1.12 = 10.84; day 14.30 + 8.03 + 10.84 = 33.17; hour 4.14625 → 4.15.
TEST_F(FormrengongshuruTest, ClassSixWaterDiversionSheetEnteredByHandGivesItsRates) {
    // Builds the fourteen formulas in box order for one monthly wage: basic wage, a regional
    // allowance of 0, construction, night meals and holiday, then seven surcharges and the day and
    // hour items. The placeholders refer to the group values of the same row.
    const auto sheet = [](int monthly) {
        QStringList formulas{QStringLiteral("Round(%1*1*12/251*1.068,2)").arg(monthly), QStringLiteral("0"),
                             QStringLiteral("Round(4.22*365*0.95/251*1.068,2)"),
                             QStringLiteral("Round((3.5+4.5)/2*0.3,2)"),
                             QStringLiteral("Round({1}*3*10/251*0.35,2)")};
        // Each surcharge takes its rate on basic plus auxiliary wages. For 中级工, 0.14 × 22.33 =
        // 3.1262 gives 3.13.
        for (const char* rate : {"0.14", "0.02", "0.2", "0.04", "0.015", "0.02", "0.05"})
            formulas << QStringLiteral("Round(({1}+{2})*%1,2)").arg(QString::fromLatin1(rate));
        formulas << QStringLiteral("{1}+{2}+{3}") << QStringLiteral("Round(({1}+{2}+{3})/8,2)");
        return formulas;
    };
    open();
    const int monthly[3] = {385, 350, 280};
    // Only the first three grades are entered. The fourth keeps its template formulas.
    for (int grade = 0; grade < 3; ++grade) {
        click(window->Option2[grade]);
        // From here on only Return moves focus. Each box must be focused with its text selected,
        // so that keyClicks replaces the old formula.
        click(window->Text1[0]);
        const QStringList formulas = sheet(monthly[grade]);
        for (int i = 0; i < formrengongshuru::FormulaCount; ++i) {
            ASSERT_TRUE(window->Text1[i]->hasFocus()) << i;
            ASSERT_EQ(window->Text1[i]->selectedText(), window->Text1[i]->text());
            QTest::keyClicks(window->Text1[i], formulas[i]);
            QTest::keyClick(window->Text1[i], Qt::Key_Return);
            // Waits until Return has moved focus off this box.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Text1[i]->hasFocus(); }));
            QApplication::processEvents();
        }
        EXPECT_TRUE(window->Text1[0]->hasFocus()) << "the last box hands back to the first";
    }
    // Ok writes the third grade. The first two were written when their grade was left.
    click(window->Command1[1]);
    CalcLabourRates(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());

    const std::vector<Row> r = rows();
    const double days[3] = {41.46, 38.68, 33.17};
    const double hours[3] = {5.18, 4.84, 4.15};
    for (int grade = 0; grade < 3; ++grade) {
        // j16 is the day rate and price2 the hour rate. For 中级工 these are 33.17 and 4.15, as
        // traced above.
        EXPECT_EQ(r[grade].value(QStringLiteral("j16")).toDouble(), days[grade]) << grade;
        EXPECT_EQ(r[grade].value(QStringLiteral("price2")).toDouble(), hours[grade]) << grade;
    }
    // Placeholders are stored with their values printed in shortest form, so 14.30 appears as
    // 14.3.
    EXPECT_EQ(r[2].value(QStringLiteral("p9")).toString(), QStringLiteral("Round((14.3+8.03)*0.14,2)"));
    // 4.341 is the same hour rate the template test expects for the fourth grade.
    EXPECT_EQ(r[3].value(QStringLiteral("price2")).toDouble(), 4.341) << "初级工 keeps the template's chain";
}

// With the third grade chosen the window shows its captions whole and that grade's rates; the
// picture is kept when ZV_SCREENSHOT_DIR names a folder.
TEST_F(FormrengongshuruTest, ShowsTheChosenGradeWithItsCaptionsWhole) {
    const QString folder = test::screenshotFolder();
    open();
    click(window->Option2[2]);
    EXPECT_TRUE(window->Option2[2]->isChecked());
    // Checks, with the third grade chosen, that no caption is cut off.
    test::expectCaptionsShownWhole(window);
    test::saveScreenshot(window, folder, QStringLiteral("labour"));
}

class FormrengongshuruMainWindowTest : public test::MainWindowTest {
  protected:
    // Looks the window up by object name among the main window's windows. qobject_cast gives null
    // when it is not open.
    formrengongshuru* labourWindow() {
        return qobject_cast<formrengongshuru*>(window->windows().find(QStringLiteral("formrengongshuru")));
    }
    double foremanBasicWage() {
        // j1 is the foreman's basic-wage value, which only the calculation run writes.
        return f.ctx.ProjectDatabase->readAll(kTable).front().value(QStringLiteral("j1")).toDouble();
    }
};

TEST_F(FormrengongshuruMainWindowTest, TheRunWritesTheEditShownFirstAndASwitchWritesItToo) {
    const QString first = openNewProject(QStringLiteral("first.mdb"));
    trigger(QStringLiteral("menurengong"));
    formrengongshuru* labour = labourWindow();
    ASSERT_TRUE(labour);
    // A second trigger must bring back the window already open rather than create another.
    trigger(QStringLiteral("x1"));
    EXPECT_EQ(labourWindow(), labour) << "shown once";
    labour->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(labour));

    typeOver(labour->Text1[0], QStringLiteral("600"));
    // The run first writes the edit shown, so the formula "600" yields a j1 of 600.
    trigger(QStringLiteral("menujsrengong"));
    EXPECT_EQ(foremanBasicWage(), 600) << "the edit shown is written before the run";
    EXPECT_EQ(labour->Text1[0]->text(), QStringLiteral("600")) << "the run changes nothing the window shows";

    typeOver(labour->Text1[1], QStringLiteral("{1}*0.05"));
    // Switching project closes the window and writes its pending edit into the first project only.
    // The new project keeps its s4 of "0".
    openNewProject(QStringLiteral("second.mdb"));
    EXPECT_FALSE(labourWindow());
    auto firstDb = Database::open(first);
    EXPECT_EQ(firstDb->readAll(kTable).front().value(QStringLiteral("s4")).toString(),
              QStringLiteral("{1}*0.05"));
    EXPECT_EQ(f.ctx.ProjectDatabase->readAll(kTable).front().value(QStringLiteral("s4")).toString(),
              QStringLiteral("0"));
}

}  // namespace
