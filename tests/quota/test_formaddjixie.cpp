/*
 * Drives the Formaddjixie window with real mouse and key events against a project database opened
 * for each test, then checks both what the widgets show and what the bujjixie and bujjixiezushi
 * tables hold. SetUp opens the shared databases and the project, tests seed rows, and only then
 * call open(), so the lists built by the window contain the seeded rows. Helpers turn a list, a
 * tab's enabled flags or a table's codes into one string or string list, so one comparison covers
 * a whole state. The last class runs the window from the main window to check that a project
 * switch writes pending edits.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "quota/formaddjixie.h"
#include "quota/quotaeditor.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// Tables the tests seed and read back: the machine tab (List1, Text1, Command1) shows kMachines
// and the group tab (List2, Text2, Command2) shows kGroups.
const QString kMachines = QStringLiteral("bujjixie");
const QString kGroups = QStringLiteral("bujjixiezushi");

class FormaddjixieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("j.mdb"));
    }
    void TearDown() override {
        // If the window is already destroyed the QPointer yields null and the delete does nothing;
        // the window goes before the project database it reads is reset.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
    }

    Database& db() { return *f.ctx.ProjectDatabase; }
    // Waiting until the window is active lets focus changes reach it, which the focus-out checks
    // in the tests rely on.
    void open() {
        window = new Formaddjixie(f.ctx);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Item texts in row order; three rows of code and name, the second empty, give {"1501 凿岩台车", "
    // ", "1502 "}.
    static QStringList lines(QListWidget* list) {
        QStringList result;
        for (int i = 0; i < list->count(); ++i) result << list->item(i)->text();
        return result;
    }
    static void chooseLine(QListWidget* list, int line) {
        // Clicks the centre of the item in the viewport, so selection and current row change as
        // for a user's click; the item must lie in view.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(line)).center());
    }
    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void type(QLineEdit* box, const QString& text) {
        // Focus and selectAll make the typed text replace the content; keyClicks with an empty
        // string types nothing, so an empty value is sent as Delete of the selection.
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
    }
    // The enabled flags of a tab's list, 增加, 删除, 刷新 and its first box, as one text.
    static QString enabledState(QListWidget* list, const std::array<QPushButton*, 3>& buttons,
                                QLineEdit* box) {
        // Reads as list, 增加, 删除, 刷新, box; "11000" is an empty tab, where only the list and 增加 can
        // be used.
        auto flag = [](bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); };
        return QString() + flag(list->isEnabled()) + flag(buttons[0]->isEnabled()) +
               flag(buttons[1]->isEnabled()) + flag(buttons[2]->isEnabled()) + flag(box->isEnabled());
    }
    QStringList storedCodes(const QString& table) {
        QStringList codes;
        for (const Row& row : db().readAll(table))
            codes << (row.isNull(QStringLiteral("nn")) ? QStringLiteral("<null>")
                                                       : row.value(QStringLiteral("nn")).toString());
        return codes;
    }

    test::ContextFixture f;
    QPointer<Formaddjixie> window;
};

TEST_F(FormaddjixieTest, EachTabListsItsRowsByPositionAndKeepsItsOwnState) {
    db().addRow(kMachines,
                {{QStringLiteral("nn"), 1501}, {QStringLiteral("name"), QStringLiteral("凿岩台车")}});
    // A row with no values at all, listed below as the single space that joins an empty code and
    // an empty name.
    db().addRow(kMachines, {});
    db().addRow(kMachines, {{QStringLiteral("nn"), 1502}, {QStringLiteral("zhejiu"), 3.5}});
    open();
    EXPECT_EQ(lines(window->List1), QStringList({"1501 凿岩台车", " ", "1502 "}));
    // Text1[1] holds the name and, checked below, Text1[3] the zhejiu figure; the list line shows
    // code and name only.
    EXPECT_EQ(window->Text1[1]->text(), QStringLiteral("凿岩台车"));
    EXPECT_EQ(enabledState(window->List1, window->Command1, window->Text1[0]), QStringLiteral("11111"));
    EXPECT_TRUE(lines(window->List2).isEmpty());
    EXPECT_EQ(enabledState(window->List2, window->Command2, window->Text2[0]), QStringLiteral("11000"));

    chooseLine(window->List1, 2);
    EXPECT_EQ(window->Text1[3]->text(), QStringLiteral("3.5"));

    // 增加: an empty row with the table's defaults, the list held until 刷新; the group tab is untouched.
    click(window->Command1[0]);
    EXPECT_EQ(lines(window->List1), QStringList({"1501 凿岩台车", " ", "1502 ", "............"}));
    EXPECT_EQ(storedCodes(kMachines), QStringList({"1501", "<null>", "1502", "<null>"}));
    // The added row shows the table defaults, so zhejiu reads 0 before anything is typed.
    EXPECT_EQ(window->Text1[3]->text(), QStringLiteral("0"));
    // Until 刷新 the list, 增加 and 删除 are off while 刷新 and the first box stay on; the group tab's
    // state is unchanged.
    EXPECT_EQ(enabledState(window->List1, window->Command1, window->Text1[0]), QStringLiteral("00011"));
    EXPECT_EQ(enabledState(window->List2, window->Command2, window->Text2[0]), QStringLiteral("11000"));
    type(window->Text1[0], QStringLiteral("1503"));
    type(window->Text1[1], QStringLiteral("X"));
    click(window->Command1[2]);
    EXPECT_EQ(lines(window->List1), QStringList({"1501 凿岩台车", " ", "1502 ", "1503 X"}));
    // After 刷新 the list is rebuilt with the new row and the first record is current and shown in
    // the boxes.
    EXPECT_EQ(window->List1->currentRow(), 0);
    EXPECT_EQ(window->Text1[0]->text(), QStringLiteral("1501"));

    // An edited code reaches the list at 刷新, which writes it and shows the first record.
    chooseLine(window->List1, 3);
    type(window->Text1[0], QStringLiteral("1600"));
    // Typing alone leaves the list line as it was.
    EXPECT_EQ(window->List1->item(3)->text(), QStringLiteral("1503 X"));
    click(window->Command1[2]);
    EXPECT_EQ(window->List1->item(3)->text(), QStringLiteral("1600 X"));
    EXPECT_EQ(window->Text1[0]->text(), QStringLiteral("1501"));

    // 删除 without a question, of the record shown: Ctrl+click does not take the mark off it.
    chooseLine(window->List1, 1);
    click(window->Command1[1]);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(storedCodes(kMachines), QStringList({"1501", "1502", "1600"}));
    EXPECT_EQ(lines(window->List1), QStringList({"1501 凿岩台车", "1502 ", "1600 X"}));
    chooseLine(window->List1, 2);
    // After the first delete row 2 holds 1600; the Ctrl+click lands on the row already marked, and
    // 删除 below still removes 1600.
    QTest::mouseClick(window->List1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      window->List1->visualItemRect(window->List1->item(2)).center());
    click(window->Command1[1]);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(storedCodes(kMachines), QStringList({"1501", "1502"}));

    // The group tab: an added row left unfilled lists as a single blank; deleting it empties the tab.
    window->SSTab1->setCurrentIndex(1);
    click(window->Command2[0]);
    EXPECT_EQ(enabledState(window->List2, window->Command2, window->Text2[0]), QStringLiteral("00011"));
    EXPECT_EQ(enabledState(window->List1, window->Command1, window->Text1[0]), QStringLiteral("11111"));
    click(window->Command2[2]);
    // The unfilled group row is written by 刷新 and lists as a single space.
    EXPECT_EQ(lines(window->List2), QStringList({" "}));
    window->List2->clearSelection();
    // The window puts the mark back on the group shown after clearSelection, so 删除 still has a row
    // to act on.
    ASSERT_EQ(window->List2->selectedItems().size(), 1) << "the mark stays on the group shown";
    click(window->Command2[1]);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_TRUE(storedCodes(kGroups).isEmpty());
    // The state reads the tab's box 15 as its box, which is off with the rest once the tab holds
    // no row.
    EXPECT_EQ(enabledState(window->List2, window->Command2, window->Text2[15]), QStringLiteral("11000"));
}

// Each case types into the box named by its object name, then moves focus to the tab's list so the
// box is left; a refused text brings one critical prompt with the tab's title, keeps focus and
// text in the box, and the test then types 1 and leaves again so the next case starts clean. Codes
// (box 0) refuse empty text, name boxes accept it, "1,5" is refused, "1e39" lies beyond single
// precision and is refused, while "1.5E3" and " -.5 " with spaces pass.
TEST_F(FormaddjixieTest, NumericBoxesRefuseWhatIsNoSingleWhenLeft) {
    struct Case {
        const char* box;
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {"Text1_0", "", true},     {"Text1_0", "abc", true},     {"Text1_0", "999", false},
        {"Text1_1", "", false},    {"Text1_2", "", false},       {"Text1_3", "1,5", true},
        {"Text1_6", "1e39", true}, {"Text1_13", "1.5E3", false}, {"Text1_9", " -.5 ", false},
        {"Text2_0", "", true},     {"Text2_1", "", false},       {"Text2_2", "", false},
        {"Text2_3", "x", true},    {"Text2_4", "1009", false},   {"Text2_15", "", true},
    };
    db().addRow(kMachines, {{QStringLiteral("nn"), 1501}});
    db().addRow(kGroups, {{QStringLiteral("nn"), 1701}});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " '" + c.text + "'");
        const bool group = QString::fromLatin1(c.box).startsWith(QLatin1String("Text2"));
        window->SSTab1->setCurrentIndex(group ? 1 : 0);
        auto* box = window->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_TRUE(box);
        QListWidget* list = group ? window->List2 : window->List1;
        f.prompter.clear();
        type(box, QString::fromUtf8(c.text));
        list->setFocus(Qt::MouseFocusReason);
        // Lets the focus-out handling and any prompt it raises run before the checks.
        QApplication::processEvents();
        if (c.refused) {
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("数据输入有误，请改正！"));
            EXPECT_EQ(f.prompter.asked()[0].title,
                      group ? QStringLiteral("补充机械组时费输入") : QStringLiteral("补充机械台时费输入"));
            EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
            EXPECT_TRUE(box->hasFocus());
            EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
            type(box, QStringLiteral("1"));
            list->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
        } else {
            EXPECT_TRUE(f.prompter.asked().empty());
        }
    }
}

TEST_F(FormaddjixieTest, EnterMovesToTheNextBoxOfTheTab) {
    db().addRow(kMachines, {{QStringLiteral("nn"), 1501}});
    db().addRow(kGroups, {{QStringLiteral("nn"), 1701}});
    open();
    struct Case {
        int tab;
        int from;
        int to;
    };
    // Enter moves to the next box and wraps at the tab's last box: 13 to 0 on the machine tab, 15
    // to 0 on the group tab.
    for (const Case& c : {Case{0, 0, 1}, Case{0, 12, 13}, Case{0, 13, 0}, Case{1, 3, 4}, Case{1, 15, 0}}) {
        SCOPED_TRACE(testing::Message() << c.tab << ": " << c.from);
        window->SSTab1->setCurrentIndex(c.tab);
        QLineEdit* from = c.tab == 0 ? window->Text1[c.from] : window->Text2[c.from];
        QLineEdit* to = c.tab == 0 ? window->Text1[c.to] : window->Text2[c.to];
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), to);
    }
    // The seeded rows pass each box's check, so no move raises a prompt.
    EXPECT_TRUE(f.prompter.asked().empty());
}

// 退出 (Command3) hides the window after writing what each tab's boxes show: Text1[8] goes to m2,
// Text2[3] to kindt and Text2[4] to n1.
TEST_F(FormaddjixieTest, ExitWritesTheShownRowsOfBothTabs) {
    db().addRow(kMachines, {{QStringLiteral("nn"), 1501}});
    db().addRow(kGroups, {{QStringLiteral("nn"), 1701}});
    open();
    type(window->Text1[8], QStringLiteral("14.9"));
    window->SSTab1->setCurrentIndex(1);
    type(window->Text2[3], QStringLiteral("2"));
    type(window->Text2[4], QStringLiteral("1009"));
    click(window->Command3);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(db().readAll(kMachines)[0].value(QStringLiteral("m2")).toDouble(), 14.9);
    EXPECT_EQ(db().readAll(kGroups)[0].value(QStringLiteral("kindt")).toInt(), 2);
    EXPECT_EQ(db().readAll(kGroups)[0].value(QStringLiteral("n1")).toDouble(), 1009);
}

TEST_F(FormaddjixieTest, ARowThatCannotBeWrittenKeepsTheWindowOpen) {
    db().addRow(kMachines, {{QStringLiteral("nn"), 1501}});
    open();
    // "abc" in a numeric box cannot be stored; the tab switch below and the close may each raise a
    // prompt, so only the last one is checked.
    type(window->Text1[3], QStringLiteral("abc"));
    window->SSTab1->setCurrentIndex(1);
    window->close();
    ASSERT_FALSE(f.prompter.asked().empty());
    EXPECT_EQ(f.prompter.asked().back().text, QStringLiteral("您的操作出现错误，请正确操作！"));
    EXPECT_EQ(f.prompter.asked().back().title, QStringLiteral("补充机械台班输入"));
    EXPECT_TRUE(window->isVisible());
    // The refused close hides nothing and brings back tab 0, where the row that failed is shown.
    EXPECT_EQ(window->SSTab1->currentIndex(), 0) << "the tab of the row is shown";
}

// The machine tab's list keeps to the machine its boxes show as the quota editors' lists do: machine
// 1501 shown with a unit typed, another program holds a read on the project or deletes 1501, and the
// user clicks 1503; what the user does next (the file let go) acts on the machine shown.
TEST_F(FormaddjixieTest, AMoveTheFileRefusesOrAMachineGoneLeavesTheListOnTheMachineShown) {
    // held: the file is locked by another connection, the click is refused and the list and mark
    // stay on 1501 (row 0); after release, 删除 removes 1501 and its typed unit with it. gone: 1501
    // is deleted behind the window, the list reloads without it with the mark on 1503 (row 1), and
    // UNEXT typed then 退出 stores as "1503=UNEXT".
    struct Case {
        bool gone;
        QStringList lines;  // after the click
        int marked;
        QStringList stored;  // code=unit, after 删除 (held) or a unit typed and 退出 (gone)
    };
    const Case cases[] = {
        {false, {"1501 ", "1502 ", "1503 "}, 0, {"1502", "1503"}},
        {true, {"1502 ", "1503 "}, 1, {"1502", "1503=UNEXT"}},
    };
    // Each stored code, with "=unit" added when the unit is not empty, e.g. "1503=UNEXT"; the
    // typed UONE never appears because it is never written.
    auto held = [this] {
        QStringList machines;
        for (const Row& row : db().readAll(kMachines)) {
            QString machine = row.value(QStringLiteral("nn")).toString();
            if (!row.value(QStringLiteral("unit")).toString().isEmpty())
                machine += u'=' + row.value(QStringLiteral("unit")).toString();
            machines << machine;
        }
        return machines;
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gone ? "gone" : "held");
        // Each case starts from a new project file, machines1.mdb then machines2.mdb, so rows and
        // the window of the first case do not reach the second.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
        f.openProject(QStringLiteral("machines%1.mdb").arg(++run));
        for (int code : {1501, 1502, 1503}) db().addRow(kMachines, {{QStringLiteral("nn"), code}});
        open();
        type(window->Text1[2], QStringLiteral("UONE"));
        // Kept alive until reset below, which lets the file go again before the second step.
        auto other = c.gone ? nullptr : std::make_unique<test::FileHeldByAnother>(db());
        if (c.gone)
            test::PlainConnection(f.ctx.ProjectPath)
                .exec(QStringLiteral("DELETE FROM bujjixie WHERE nn = 1501"));
        f.prompter.clear();
        chooseLine(window->List1, 2);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("补充机械台班输入"));
        EXPECT_TRUE(f.prompter.asked()[0].text.contains(c.gone ? QStringLiteral("已不在文件中")
                                                               : QStringLiteral("正被其他程序使用")));
        EXPECT_EQ(lines(window->List1), c.lines);
        EXPECT_EQ(window->List1->currentRow(), c.marked);
        ASSERT_EQ(window->List1->selectedItems().size(), 1);
        EXPECT_EQ(window->List1->row(window->List1->selectedItems().front()), c.marked);
        // The box holds the code alone and unnamed rows list as the code plus a space, so the
        // added space makes the box comparable to the marked line.
        EXPECT_EQ(window->Text1[0]->text() + u' ', c.lines.value(c.marked));

        other.reset();
        f.prompter.clear();
        if (c.gone) {
            type(window->Text1[2], QStringLiteral("UNEXT"));
            click(window->Command3);
            EXPECT_FALSE(window->isVisible());
        } else {
            click(window->Command1[1]);
        }
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_EQ(held(), c.stored);
    }
}

class FormaddjixieSwitchTest : public test::MainWindowTest {};

// An edit still sitting in the name box, never left, must reach the first project file when
// opening a second project closes the window.
TEST_F(FormaddjixieSwitchTest, EditsAreWrittenWhenAProjectSwitchClosesTheWindow) {
    const QString first = openNewProject(QStringLiteral("first.mdb"));
    f.ctx.ProjectDatabase->addRow(kMachines, {{QStringLiteral("nn"), 1501}});
    window->runCommand(QStringLiteral("MENUADDJIXIE"));
    QPointer<Formaddjixie> editor = window->windows().find<Formaddjixie>();
    ASSERT_TRUE(editor);
    editor->Text1[1]->setFocus();
    QTest::keyClicks(editor->Text1[1], QStringLiteral("rig"));
    const QString second = openNewProject(QStringLiteral("second.mdb"));
    // Gives deferred work such as the window's deletion a chance to run before the QPointer is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(f.ctx.ProjectPath, second);
    // A fresh connection to the first file shows what was written, apart from the context's
    // database that now belongs to the second project.
    const auto rows = Database::open(first)->readAll(kMachines);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("name")).toString(), QStringLiteral("rig"));
}

// With sample machines and a group, each tab shows its list and the first record's figures in its
// boxes; the pictures are kept when ZV_SCREENSHOT_DIR names a folder.
TEST_F(FormaddjixieTest, EachTabShowsItsListAndTheFirstRecordsFigures) {
    const QString folder = test::screenshotFolder();
    db().addRow(kMachines, {{QStringLiteral("nn"), 1501},
                            {QStringLiteral("name"), QStringLiteral("凿岩台车 三臂")},
                            {QStringLiteral("unit"), QStringLiteral("台时")},
                            {QStringLiteral("zhejiu"), 96.4},
                            {QStringLiteral("xiuli"), 48.2},
                            {QStringLiteral("anchai"), 2.1},
                            {QStringLiteral("day1"), 2.7},
                            {QStringLiteral("m3"), 84},
                            {QStringLiteral("m4"), 20}});
    db().addRow(kMachines, {{QStringLiteral("nn"), 1502},
                            {QStringLiteral("name"), QStringLiteral("混凝土喷射机 5m3/h")},
                            {QStringLiteral("unit"), QStringLiteral("台时")},
                            {QStringLiteral("zhejiu"), 6.1}});
    db().addRow(kGroups, {{QStringLiteral("nn"), 1701},
                          {QStringLiteral("name"), QStringLiteral("挖运组合 1m3挖掘机配8t自卸汽车")},
                          {QStringLiteral("unit"), QStringLiteral("组时")},
                          {QStringLiteral("kindt"), 2},
                          {QStringLiteral("n1"), 1009},
                          {QStringLiteral("m1"), 1},
                          {QStringLiteral("n2"), 3012},
                          {QStringLiteral("m2"), 4}});
    open();
    const auto boxTexts = [](const auto& boxes) {
        QStringList texts;
        for (QLineEdit* box : boxes) texts << box->text();
        return texts;
    };
    test::expectCaptionsShownWhole(window);
    test::expectRowsInView(window->List1, 2);
    // Searches all boxes for 96.4 so the check does not depend on which box shows zhejiu; on
    // failure the message lists every box joined by |.
    EXPECT_TRUE(boxTexts(window->Text1).contains(QStringLiteral("96.4")))
        << boxTexts(window->Text1).join(u'|').toStdString();
    test::saveScreenshot(window, folder, QStringLiteral("formaddjixie"));
    window->SSTab1->setCurrentIndex(1);
    test::expectCaptionsShownWhole(window);
    test::expectRowsInView(window->List2, 1);
    EXPECT_TRUE(boxTexts(window->Text2).contains(QStringLiteral("1009")))
        << boxTexts(window->Text2).join(u'|').toStdString();
    test::saveScreenshot(window, folder, QStringLiteral("formaddjixie_groups"));
}

}  // namespace
