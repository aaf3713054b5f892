/*
 * Tests the Formzgs window, opened from the main window's menuzonggaisuan command through
 * MainWindowTest, along with the PercentageSum function its checks rest on. SetUp opens a new
 * project, first.mdb, and clears the prompter, so every message counted comes from the test
 * itself. setShare commits a percentage into the grid, stored reads a field of the project
 * database, and messages counts the prompts carrying one text. The tests cover the layout and the
 * modeless single instance, Enter and the number check of the boxes, the up-down limits and
 * stepping, and the rule that each grid row must add up to 100 on every way of closing, the cell
 * still being edited included. They end with the calculation command and a screenshot.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "costs/formzgs.h"
#include "prices/pricefixture.h"
#include "support/gridinput.h"

using namespace zv;
using test::click;
using test::typeOver;

namespace {

// PercentageSum takes each cell's leading number and counts empty or non-numeric text as 0, so
// "30abc" plus "70" is 100; the result is compared with == 100 and no tolerance.
TEST(PercentageSum, ReadsEachCellByItsLeadingNumberAndComparesExactly) {
    struct Case {
        QStringList cells;
        bool hundred;
    };
    // The same three shares pass or fail by their order: summed left to right, 33.3 + 33.3 + 33.4
    // lands on 100 in double, but 33.4 + 33.3 + 33.3 does not.
    const Case cases[] = {
        {{"12.5", "12.5", "12.5", "12.5", "12.5", "12.5", "12.5", "12.5"}, true},
        {{"100", "0", "0", "0", "0", "0", "0", "0"}, true},
        {{"33.3", "33.3", "33.4", "0", "0", "0", "0", "0"}, true},
        // 99.99999999999999 in double precision.
        {{"33.4", "33.3", "33.3", "0", "0", "0", "0", "0"}, false},
        {{"50", "49", "", "", "", "", "", ""}, false},
        {{"30abc", "70", "", "abc", "", "", "", ""}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentageSum(c.cells) == 100, c.hundred) << c.cells.join(u' ').toStdString();
}

class FormzgsTest : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        openNewProject(QStringLiteral("first.mdb"));
        // Clears the prompts shown while the project opened, so tests count only their own.
        f.prompter.clear();
    }
    Formzgs* open() {
        trigger(QStringLiteral("menuzonggaisuan"));
        // find returns null when the command opened no Formzgs, which the callers' ASSERT_TRUE
        // then reports.
        auto* form = window->windows().find<Formzgs>();
        if (form) {
            // Waiting for activation keeps the focus-dependent checks from racing the window
            // manager.
            EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        }
        return form;
    }
    // Types a percentage into the grid as the user does, row and year from 1.
    void setShare(Formzgs* form, int row, int year, double value) {
        // Year n is the grid column of field y<n>, looked up by name; the row argument counts from
        // 1, so row 1 is model row 0.
        const int column = form->Data1->model()->fieldIndex(QStringLiteral("y%1").arg(year));
        form->TDBGrid1->setCurrentIndex(form->TDBGrid1->model()->index(row - 1, column));
        // commitCell returns false when the cell refuses the value, and the test stops there.
        ASSERT_TRUE(form->TDBGrid1->commitCell(row - 1, column, value));
    }
    QVariant stored(const char* table, const char* field, int row = 1) {
        // The row argument is a 1-based position in the rows readAll returns, so row 22 is the
        // 22nd row read.
        return f.ctx.ProjectDatabase->readAll(QString::fromLatin1(table))
            .at(size_t(row - 1))
            .value(QString::fromLatin1(field));
    }
    int messages(const QString& text) {
        int n = 0;
        // Only prompts whose text matches exactly are counted, so other messages do not disturb
        // the per-row count.
        for (const auto& asked : f.prompter.asked()) n += asked.text == text;
        return n;
    }
    // Text shown once for each grid row whose percentages do not add up to 100.
    const QString kSharesWrong = QStringLiteral("数据填写有错误，请检查！");
};

TEST_F(FormzgsTest, ShowsTheParametersAndTheFivePartsModeless) {
    Formzgs* form = open();
    ASSERT_TRUE(form);
    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("工程总概算及分年投资"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("总概算及分年投资"));
    // The window is modeless: the main window stays usable while it is open.
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->Label2[0]->text(), QStringLiteral("施工工期"));
    EXPECT_EQ(form->Label2[9]->text(), QStringLiteral("主要设备到货周期(年)"));
    QStringList boxes;
    for (QLineEdit* box : form->Text1) boxes << box->text();
    // Values of the ten boxes in a freshly created project.
    EXPECT_EQ(boxes, (QStringList{"1", "10", "0", "6", "70", "10", "20", "20", "70", "2"}));
    // Boxes 5 to 9 share one x, left of which boxes 0 to 4 stand, giving two columns of five.
    EXPECT_EQ(form->Text1[5]->x(), form->Text1[9]->x()) << "two columns of five";
    EXPECT_LT(form->Text1[0]->x(), form->Text1[5]->x());
    EXPECT_EQ(form->TDBGrid1->model()->rowCount(), 5);
    EXPECT_EQ(form->Command1[0]->text(), QStringLiteral("确定"));
    EXPECT_EQ(form->Command1[1]->text(), QStringLiteral("退出"));
    // Shown again, the same window comes forward.
    trigger(QStringLiteral("menuzonggaisuan"));
    // A second trigger returns the same window rather than building another.
    EXPECT_EQ(window->windows().find<Formzgs>(), form);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormzgsTest, EnterWrapsAndALeftBoxMustHoldANumber) {
    Formzgs* form = open();
    ASSERT_TRUE(form);
    // Enter in box 3 moves to box 4; Enter in the last box, 9, wraps to box 0.
    for (auto [from, to] : {std::pair{3, 4}, std::pair{9, 0}}) {
        form->Text1[from]->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(form->Text1[from], Qt::Key_Return);
        // qWaitFor is used because the focus may move only after pending events.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->Text1[to]->hasFocus(); })) << from;
    }
    for (const char* text : {"", "abc"}) {
        f.prompter.clear();
        // Both an empty and a non-numeric text are refused with the same titled message, and the
        // focus is put back in box 2.
        typeOver(form->Text1[2], QString::fromLatin1(text));
        QTest::keyClick(form->Text1[2], Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.prompter.asked().empty(); })) << text;
        EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("工程总概算及分年投资"));
        EXPECT_EQ(f.prompter.asked().front().text, QStringLiteral("数据输入有误，请改正！"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->Text1[2]->hasFocus(); }));
    }
    // Any text read as a number passes, the exponent form included: "1e3" is stored as 1000.
    for (const char* text : {"2.5", "1e3"}) {
        f.prompter.clear();
        typeOver(form->Text1[2], QString::fromLatin1(text));
        QTest::keyClick(form->Text1[2], Qt::Key_Tab);
        // The box is checked by a call queued when the focus leaves it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Text1[2]->hasFocus(); })) << text;
        // Processing events lets the queued check run before asserting that it stayed silent.
        QApplication::processEvents();
        EXPECT_TRUE(f.prompter.asked().empty()) << text;
    }
    click(form->Command1[0]);
    // Box 2 is stored in field x3 of table year1.
    EXPECT_DOUBLE_EQ(stored("year1", "x3").toDouble(), 1000);
}

TEST_F(FormzgsTest, UpDownsStopAtTheirLimits) {
    Formzgs* form = open();
    ASSERT_TRUE(form);
    struct Case {
        int box;
        const char* start;
        int top, bottom;
    };
    // From 5, box 0 climbs only to 6; box 9 stops at 4 and box 1 at 100; started one above the
    // bottom, three clicks down stop at 1, 1 and 0.
    for (const Case& c : {Case{0, "5", 6, 1}, Case{9, "3", 4, 1}, Case{1, "99", 100, 0}}) {
        SCOPED_TRACE(c.box);
        const QString name = QStringLiteral("UpDown1_%1").arg(c.box);
        // The up-down buttons are found by their object names, UpDown1_<box>_up and
        // UpDown1_<box>_down.
        auto* up = form->findChild<QToolButton*>(name + QStringLiteral("_up"));
        auto* down = form->findChild<QToolButton*>(name + QStringLiteral("_down"));
        ASSERT_TRUE(up && down);
        form->Text1[c.box]->setText(QString::fromLatin1(c.start));
        for (int i = 0; i < 3; ++i) QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(form->Text1[c.box]->text(), QString::number(c.top));
        form->Text1[c.box]->setText(QString::number(c.bottom + 1));
        for (int i = 0; i < 3; ++i) QTest::mouseClick(down, Qt::LeftButton);
        EXPECT_EQ(form->Text1[c.box]->text(), QString::number(c.bottom));
    }
    // Box 0 was left at its bottom, 1, so one more click up stores x1 = 2; box 1 was left at 0,
    // stored in x2.
    QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("UpDown1_0_up")), Qt::LeftButton);
    click(form->Command1[0]);
    EXPECT_EQ(stored("year1", "x1").toDouble(), 2);
    EXPECT_EQ(stored("year1", "x2").toDouble(), 0);
    EXPECT_TRUE(f.prompter.asked().empty());
}

// A typed number is stepped from, whatever its form; text that is no number starts at the bottom.
TEST_F(FormzgsTest, UpDownsStepFromTheNumberTyped) {
    Formzgs* form = open();
    ASSERT_TRUE(form);
    struct Case {
        int box;
        const char* typed;
        bool up;
        const char* shown;
    };
    // Steps are 1 from whatever the text reads as: "50.5" goes to 51.5, "1e1" to 11, " 1E1 " down
    // to 9, and "99.5" up stops at the top, 100. A non-number up shows the bottom: 0 for box 1, 1
    // for box 0.
    const Case cases[] = {
        {1, "50.5", true, "51.5"}, {1, "50.5", false, "49.5"}, {1, "1e1", true, "11"},
        {1, " 1E1 ", false, "9"},  {1, "99.5", true, "100"},   {0, "2.5", false, "1.5"},
        {1, "abc", true, "0"},     {0, "", true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.up ? " up" : " down"));
        QLineEdit* box = form->Text1[c.box];
        box->setFocus(Qt::OtherFocusReason);
        // Selecting all and pressing Backspace clears the box through keystrokes, so the typed
        // text reaches the box as user input.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        const QString name = QStringLiteral("UpDown1_%1_%2").arg(c.box).arg(c.up ? "up" : "down");
        QTest::mouseClick(form->findChild<QToolButton*>(name), Qt::LeftButton);
        EXPECT_EQ(form->Text1[c.box]->text(), QString::fromLatin1(c.shown));
    }
    click(form->Command1[0]);
    // The last cases left box 0 at 1 and box 1 at 0, and these are the values stored.
    EXPECT_DOUBLE_EQ(stored("year1", "x1").toDouble(), 1);
    EXPECT_DOUBLE_EQ(stored("year1", "x2").toDouble(), 0);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormzgsTest, RowsThatDoNotAddUpToAHundredHoldTheWindowAndTheProjectSwitch) {
    Formzgs* form = open();
    ASSERT_TRUE(form);
    // Row 1 gets 50 + 49 = 99 and row 3 gets 33.4 + 33.3 + 33.3, just short of 100 in double, so
    // two rows fail.
    setShare(form, 1, 1, 50);
    setShare(form, 1, 2, 49);
    setShare(form, 3, 1, 33.4);
    setShare(form, 3, 2, 33.3);
    setShare(form, 3, 3, 33.3);

    click(form->Command1[0]);
    EXPECT_EQ(messages(kSharesWrong), 2) << "one message per failing row";
    EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("工程总概算"));
    EXPECT_TRUE(form->isVisible());
    // The refused shares are already stored; the check only reports them.
    EXPECT_DOUBLE_EQ(stored("year", "y2").toDouble(), 49) << "reported, never corrected";

    f.prompter.clear();
    // 退出 runs the same check as 确定 and is held the same way.
    click(form->Command1[1]);
    EXPECT_EQ(messages(kSharesWrong), 2);
    EXPECT_TRUE(form->isVisible());

    // A project switch stops before any database is closed; the edits stay in this project.
    const QString first = f.ctx.ProjectPath;
    f.prompter.clear();
    // Opening another project runs the check first and stops, so the first project stays open with
    // this window in it.
    openNewProject(QStringLiteral("second.mdb"));
    EXPECT_EQ(messages(kSharesWrong), 2);
    expectOpen(first);
    EXPECT_EQ(window->windows().find<Formzgs>(), form);

    // Mended, the window closes without a word.
    setShare(form, 1, 2, 50);
    setShare(form, 3, 1, 33.3);
    setShare(form, 3, 3, 33.4);
    f.prompter.clear();
    click(form->Command1[1]);
    EXPECT_TRUE(f.prompter.asked().empty());
    // The window goes away only after pending events, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windows().find<Formzgs>(); }));
    EXPECT_DOUBLE_EQ(stored("year", "y3", 3).toDouble(), 33.4);
}

// The check reads what the grid shows, the percentage still being typed included, whoever closes the
// window; the typed value is stored as entered.
TEST_F(FormzgsTest, APercentageStillBeingTypedIsCheckedOnEveryWayOfClosing) {
    Formzgs* form = open();
    ASSERT_TRUE(form);
    const QString first = f.ctx.ProjectPath;
    // Each way of closing is a lambda, run in turn against the same uncommitted edit.
    const struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"close box", [&] { EXPECT_FALSE(form->close()); }},
        {"closing all windows", [&] { EXPECT_FALSE(window->CloseChildForms()); }},
        {"opening another project", [&] { openNewProject(QStringLiteral("second.mdb")); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // typePending leaves the text in the open cell editor of row 0, y1, without committing it;
        // with 99 that row fails the check.
        ASSERT_TRUE(test::typePending(form->TDBGrid1, 0, "y1", QStringLiteral("99")));
        f.prompter.clear();
        way.close();
        EXPECT_EQ(messages(kSharesWrong), 1);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(window->windows().find<Formzgs>(), form);
        expectOpen(first);
        // The pending value is stored as entered even though the close was refused.
        EXPECT_DOUBLE_EQ(stored("year", "y1").toDouble(), 99);
    }

    // With 100 pending the row passes, and the close box closes the window silently.
    ASSERT_TRUE(test::typePending(form->TDBGrid1, 0, "y1", QStringLiteral("100")));
    f.prompter.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_DOUBLE_EQ(stored("year", "y1").toDouble(), 100);
}

// 确定 pressed while a percentage is still in its cell editor (the focus kept in the cell): the
// shares check sees the typed value, and so does every close check after a refused value was retyped
// in its open editor. Esc on the row of a value its field refuses puts back the stored one.
TEST_F(FormzgsTest, EveryCheckSeesThePercentageStillInItsEditor) {
    Formzgs* form = open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(test::typePending(form->TDBGrid1, 0, "y1", QStringLiteral("99")));
    f.prompter.clear();
    // QAbstractButton::click fires the button without moving the focus, so the value is still in
    // the cell editor when the check runs.
    form->Command1[0]->click();
    EXPECT_EQ(messages(kSharesWrong), 1);
    EXPECT_DOUBLE_EQ(stored("year", "y1").toDouble(), 99);

    ASSERT_TRUE(test::typePending(form->TDBGrid1, 0, "y1", QStringLiteral("100")));
    f.prompter.clear();
    form->Command1[0]->click();
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_DOUBLE_EQ(stored("year", "y1").toDouble(), 100);

    // A text the field refuses holds the close; retyped in the open editor, the close goes through.
    ASSERT_TRUE(test::typePending(form->TDBGrid1, 0, "y2", QStringLiteral("abc")));
    f.prompter.clear();
    // A text the numeric field cannot take refuses the close, and the message names the field and
    // the text, as y2 "abc".
    EXPECT_FALSE(form->close());
    ASSERT_FALSE(f.prompter.asked().empty());
    EXPECT_TRUE(f.prompter.asked().front().text.contains(QStringLiteral("y2 \"abc\"")))
        << f.prompter.asked().front().text.toStdString();
    // Retyping in the editor that is still open replaces the refused text, and the next close
    // succeeds.
    ASSERT_TRUE(test::typePending(form->TDBGrid1, 0, "y2", QStringLiteral("0")));
    f.prompter.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_DOUBLE_EQ(stored("year", "y2").toDouble(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->windows().find<Formzgs>(); }));

    // Refused again, Esc on the row puts back what the file holds, and the window then closes.
    form = open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(test::typePending(form->TDBGrid1, 0, "y2", QStringLiteral("abc")));
    f.prompter.clear();
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(f.prompter.asked().empty());
    form->TDBGrid1->setFocus();
    // The first Esc restores the stored "0" and keeps the window open; the second Esc, with
    // nothing left to undo, closes the window without a message.
    QTest::keyClick(form->TDBGrid1, Qt::Key_Escape);
    EXPECT_EQ(form->TDBGrid1->model()->index(0, test::fieldColumn(form->TDBGrid1, "y2")).data().toString(),
              QStringLiteral("0"));
    EXPECT_TRUE(form->isVisible());
    f.prompter.clear();
    QTest::keyClick(form->TDBGrid1, Qt::Key_Escape);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windows().find<Formzgs>(); }));
    EXPECT_DOUBLE_EQ(stored("year", "y2").toDouble(), 0);
}

TEST_F(FormzgsTest, TheCalculationCommandWritesTheTablesOfANewProject) {
    // The calculation command runs without opening a window; in a new project it reports nothing.
    trigger(QStringLiteral("menujszgs"));
    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("计算总概算"));
    EXPECT_TRUE(f.prompter.asked().empty());
    // The calculation leaves six rows in zonggs.
    EXPECT_EQ(f.ctx.ProjectDatabase->count(QStringLiteral("zonggs")), 6);
    // Row 22 of zongliuliang holds a total of 0, since a new project has no amounts.
    EXPECT_DOUBLE_EQ(stored("zongliuliang", "heji", 22).toDouble(), 0);
}

// The window shows its captions whole and the five rows of its grid; its picture is kept when
// ZV_SCREENSHOT_DIR names a folder.
TEST_F(FormzgsTest, ShowsItsCaptionsAndEveryRowOfItsGrid) {
    // The folder is read before the window opens; saveScreenshot receives it with the window and a
    // file name.
    const QString folder = test::screenshotFolder();
    Formzgs* form = open();
    ASSERT_TRUE(form);
    test::expectCaptionsShownWhole(form);
    test::expectRowsInView(form->TDBGrid1, 5);
    test::saveScreenshot(form, folder, QStringLiteral("formzgs"));
}

}  // namespace
