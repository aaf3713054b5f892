/*
 * Drives the building and installation quota editors through simulated mouse and keyboard input,
 * against a project database opened by a context fixture. Each test then checks the list lines,
 * the header and resource boxes, the enabled state of the commands and the rows in the project
 * table. The QuotaEditorTest fixture opens the shared databases and a project, seeds rows into
 * bujde or buade to match the editor about to open, and wraps widget access in helpers so each
 * test reads as a user's steps. Every message goes to the fixture's prompter, which records it and
 * can be given answers in advance, so tests assert on text, title, icon and buttons. Some cases
 * open a second connection that holds or changes the project file, to check how the editor
 * recovers. A second fixture, built on the main window, checks that a project switch writes
 * pending edits.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/databinding.h"
#include "quota/formaddanzhuangdinger.h"
#include "quota/formaddjianzhudinger.h"
#include "quota/formaddjixie.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// Title the building editor gives its messages; tests compare it with the recorded prompt's title.
const QString kBuildingTitle = QStringLiteral("补充建筑定额");
// Title the installation editor gives its messages.
const QString kInstallationTitle = QStringLiteral("补充安装定额");
// Text of the critical message a numeric box shows when it refuses its input on being left.
const QString kBadNumber = QStringLiteral("数据输入有误，请改正！");

// The window is held in a QPointer, so if the editor deletes itself on close the pointer becomes
// null. Every later `delete window.data()` is then a harmless delete of nullptr.
class QuotaEditorTest : public ::testing::Test {
  protected:
    // The shared databases are opened before the project, so the books that imports copy from are
    // available. q.mdb becomes f.ctx.ProjectDatabase, which db() dereferences.
    void SetUp() override {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("q.mdb"));
    }
    void TearDown() override {
        // The editor was built from f.ctx, so it is deleted before the project database in that
        // context is reset.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
    }

    Database& db() { return *f.ctx.ProjectDatabase; }
    // Depends on the installation flag, not on the open window. Tests that seed rows before open()
    // set the flag first, so the rows land in the table that editor reads.
    QString table() const { return installation ? QStringLiteral("buade") : QStringLiteral("bujde"); }
    void addQuota(const FieldValues& values) { db().addRow(table(), values); }
    // Rows come in readAll order. A NULL number is reported as "<null>" so it can be told apart
    // from an empty string, because the list shows the two cases differently (see the test on
    // empty tables).
    QStringList storedNumbers() {
        QStringList numbers;
        for (const Row& row : db().readAll(table()))
            numbers << (row.isNull(QStringLiteral("number"))
                            ? QStringLiteral("<null>")
                            : row.value(QStringLiteral("number")).toString());
        return numbers;
    }
    // row counts rows in the order readAll returns them. For example, stored(1, "day4") is the
    // second stored quota's day4 field.
    QVariant stored(int row, const char* field) {
        return db().readAll(table()).at(static_cast<size_t>(row)).value(QString::fromLatin1(field));
    }

    // Creates the editor that matches installationEditor and records which one it is. It then
    // shows and activates the window, so that key clicks and focus changes in later steps reach
    // its widgets.
    void open(bool installationEditor = false) {
        installation = installationEditor;
        if (installation)
            window = new Formaddanzhuangdinger(f.ctx);
        else
            window = new Formaddjianzhudinger(f.ctx);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // The editor opened afresh on a new project that holds quotas of these numbers.
    void openOnNewProject(const QString& name, const QStringList& numbers, bool installationEditor) {
        // The old window goes first, then the old project database, then a fresh file is opened.
        // This gives each case a file of its own. The flag is set before seeding so the numbers go
        // into that editor's table.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
        f.openProject(name);
        installation = installationEditor;
        for (const QString& number : numbers) addQuota({{QStringLiteral("number"), number}});
        open(installationEditor);
    }
    // Texts of List1's items from top to bottom, exactly as shown; placeholder lines included.
    QStringList lines() const {
        QStringList result;
        for (int i = 0; i < window->List1->count(); ++i) result << window->List1->item(i)->text();
        return result;
    }
    // Clicks the centre of the item's rectangle in the viewport, so the editor gets a real mouse
    // press and release rather than a programmatic setCurrentRow.
    void chooseLine(int line) {
        QListWidget* list = window->List1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(line)).center());
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Replaces a box's text as a user does: focus, select all, type.
    void type(QLineEdit* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        // keyClicks with an empty string types nothing, so Delete is what removes the selected
        // text and empties the box.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
    }
    // Leaves a box for another and lets the queued check run.
    void leave(QWidget* box, QWidget* to) {
        // Focusing the box first guarantees that moving to `to` produces a focus-out on the box,
        // even if it did not have focus before. processEvents then lets the editor's queued check
        // run before the test looks at the prompter.
        box->setFocus(Qt::MouseFocusReason);
        to->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    // isVisibleTo(window) counts a row box as shown when it would be visible inside the window,
    // whatever the panel's scroll position.
    int shownRows() const {
        int shown = 0;
        for (int r = 0; r < window->resourceRows(); ++r)
            if (window->Text2[r]->isVisibleTo(window)) ++shown;
        return shown;
    }
    // The enabled flags of list, 增加, 删除, 刷新, 导入 and the header boxes, as one text.
    QString enabledState() const {
        // The last flag is 1 only when every Text1 header box is enabled; one disabled box makes
        // it 0.
        bool boxes = true;
        for (QWidget* box : window->Text1) boxes = boxes && box->isEnabled();
        // For example, "000101" is the adding state: list, 增加, 删除 and 导入 are off, while 刷新 and the
        // boxes are on. "110010" is the empty state: list, 增加 and 导入 are on, and 删除, 刷新 and the
        // boxes are off.
        auto flag = [](bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); };
        return QString() + flag(window->List1->isEnabled()) + flag(window->Command1[0]->isEnabled()) +
               flag(window->Command1[1]->isEnabled()) + flag(window->Command1[2]->isEnabled()) +
               flag(window->Command2->isEnabled()) + flag(boxes);
    }

    // Supplies ctx (databases and project path) and the prompter that records each message and
    // hands out queued answers.
    test::ContextFixture f;
    QPointer<QuotaEditor> window;
    // True while the installation editor is the one in use; it selects the table in table().
    bool installation = false;
};

TEST_F(QuotaEditorTest, ListLinesStandForRowsThroughAddDeleteRefreshAndImport) {
    // The middle row has no number, so its number is NULL. Load lists it as an empty line.
    addQuota({{QStringLiteral("number"), QStringLiteral("B1")}, {QStringLiteral("kindt"), 1}});
    addQuota({{QStringLiteral("method"), QStringLiteral("no number")}});
    addQuota(
        {{QStringLiteral("number"), QStringLiteral("B3")}, {QStringLiteral("unit"), QStringLiteral("m3")}});
    open();
    EXPECT_EQ(lines(), QStringList({"B1", "", "B3"})) << "an empty number lists as an empty line at load";
    EXPECT_EQ(window->List1->currentRow(), 0);
    EXPECT_EQ(window->lineBox(0)->text(), QStringLiteral("B1"));
    // With rows present, everything starts enabled.
    EXPECT_EQ(enabledState(), QStringLiteral("111111"));

    chooseLine(2);
    EXPECT_EQ(window->lineBox(3)->text(), QStringLiteral("m3"));
    chooseLine(1);
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(window->Text1[1])->toPlainText(), QStringLiteral("no number"));

    // 增加 stores an empty row at once and holds the list until 刷新.
    click(window->Command1[0]);
    // The added row is stored at once with a NULL number, and is appended to the list as a dotted
    // placeholder line.
    EXPECT_EQ(lines(), QStringList({"B1", "", "B3", "............"}));
    EXPECT_EQ(storedNumbers(), QStringList({"B1", "<null>", "B3", "<null>"}));
    EXPECT_EQ(window->List1->currentRow(), 3);
    EXPECT_EQ(window->lineBox(2)->text(), QStringLiteral("1")) << "the new row shows the table's defaults";
    // While adding, only 刷新 and the header boxes can be used, so the new row has to be finished
    // with 刷新.
    EXPECT_EQ(enabledState(), QStringLiteral("000101"));
    type(window->lineBox(0), QStringLiteral("B4"));
    click(window->Command1[2]);
    // After 刷新 the list is read again. Both NULL-number rows now list as the placeholder, and the
    // second one's typed number shows. The current row returns to the first line.
    EXPECT_EQ(lines(), QStringList({"B1", "............", "B3", "B4"})) << "刷新 marks an empty number";
    EXPECT_EQ(storedNumbers(), QStringList({"B1", "<null>", "B3", "B4"}));
    EXPECT_EQ(window->List1->currentRow(), 0);
    EXPECT_EQ(window->lineBox(0)->text(), QStringLiteral("B1"));
    EXPECT_EQ(enabledState(), QStringLiteral("111111"));

    // 删除 takes the chosen line's row without a question and shows the first row.
    chooseLine(1);
    // The chosen line is Q1's placeholder-listed row, which held a NULL number. 删除 removes it
    // without any prompt being recorded.
    click(window->Command1[1]);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(storedNumbers(), QStringList({"B1", "B3", "B4"}));
    EXPECT_EQ(lines(), QStringList({"B1", "B3", "B4"}));
    EXPECT_EQ(window->List1->currentRow(), 0);
    chooseLine(2);
    EXPECT_EQ(window->lineBox(0)->text(), QStringLiteral("B4"));

    // 导入 appends the book's quota, rebuilds the list and shows the first quota.
    type(window->Text4, QStringLiteral("g10365"));
    click(window->Command2);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(lines(), QStringList({"B1", "B3", "B4", "10365"}));
    EXPECT_EQ(window->List1->currentRow(), 0);
    EXPECT_EQ(window->lineBox(0)->text(), QStringLiteral("B1"));
    chooseLine(3);
    EXPECT_EQ(window->lineBox(0)->text(), QStringLiteral("10365"));
    // The imported quota brings four resource lines, and all four rows are shown. The second
    // line's code is 1009 and the fourth line's amount is 7.24, both copied from the book.
    EXPECT_EQ(window->countBox()->text(), QStringLiteral("4"));
    EXPECT_EQ(window->Text2[1]->text(), QStringLiteral("1009"));
    EXPECT_EQ(window->Text3[3]->text(), QStringLiteral("7.24"));
    EXPECT_EQ(shownRows(), 4);

    // Ctrl+click does not take the mark off the quota shown, so 删除 has it; deleting the last quota
    // leads to the empty state.
    QListWidget* list = window->List1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(3)).center());
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->row(list->selectedItems().front()), 3);
    click(window->Command1[1]);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(storedNumbers(), QStringList({"B1", "B3", "B4"}));
    for (int i = 0; i < 3; ++i) {
        chooseLine(0);
        click(window->Command1[1]);
    }
    EXPECT_TRUE(storedNumbers().isEmpty());
    EXPECT_TRUE(lines().isEmpty());
    // Same as an editor opened on an empty table: no boxes and no 删除 or 刷新, while 增加 and 导入 stay
    // available.
    EXPECT_EQ(enabledState(), QStringLiteral("110010"));
}

TEST_F(QuotaEditorTest, AnEmptyTableOpensEmptyAndAnUnfilledAddedRowListsAsAnEmptyLineNextTime) {
    open();
    EXPECT_TRUE(lines().isEmpty());
    // An empty table gives the empty state "110010" straight away; the header boxes cannot be
    // used.
    EXPECT_EQ(enabledState(), QStringLiteral("110010"));
    click(window->Command1[0]);
    EXPECT_EQ(enabledState(), QStringLiteral("000101"));
    // 刷新 with nothing typed ends the adding state. The stored row keeps a NULL number and lists as
    // the placeholder.
    click(window->Command1[2]);
    EXPECT_EQ(lines(), QStringList({"............"}));
    EXPECT_EQ(storedNumbers(), QStringList({"<null>"}));
    delete window.data();
    // Reopening reads the same NULL row, but load lists it as an empty line instead of the
    // placeholder.
    open();
    EXPECT_EQ(lines(), QStringList({""}));
}

TEST_F(QuotaEditorTest, ImportTakesBookReferencesOnly) {
    // Fields of one case: reference is typed in the reference box, imported tells whether it is
    // accepted, and number is the bare number expected in the table.
    struct Case {
        const char* reference;
        bool imported;
        const char* number;  // stored
    };
    // Accepted references are a g or y in either case before the book number, with surrounding
    // spaces ignored. A bare number, another letter, g99999, a lone letter and a blank are all
    // refused.
    const Case cases[] = {
        {"G10365", true, "10365"}, {"y10001", true, "10001"},  {"  g20001 ", true, "20001"},
        {"10365", false, nullptr}, {"x10365", false, nullptr}, {"g99999", false, nullptr},
        {"g", false, nullptr},     {" ", false, nullptr},
    };
    open();
    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        f.prompter.clear();
        type(window->Text4, QString::fromUtf8(c.reference));
        click(window->Command2);
        // expected grows only for accepted references, so the storedNumbers check below also
        // proves that a refusal stored nothing.
        if (c.imported) {
            expected << QString::fromUtf8(c.number);
            EXPECT_TRUE(f.prompter.asked().empty());
        } else {
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("定额输入有误,请改正!"));
            EXPECT_EQ(f.prompter.asked()[0].title, kBuildingTitle);
            EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
            // After a refusal, focus is back in the reference box so the user can correct it.
            EXPECT_TRUE(window->Text4->hasFocus());
        }
        EXPECT_EQ(storedNumbers(), expected);
    }
    // The estimate and budget books differ: the letter decides which one is copied.
    const Row estimate = *f.ctx.EstimateQuotaDatabase->seekFirst(
        QStringLiteral("de"), QStringLiteral("number"), QStringLiteral("10001"));
    const Row budget = *f.ctx.BudgetQuotaDatabase->seekFirst(QStringLiteral("de"), QStringLiteral("number"),
                                                             QStringLiteral("10001"));
    EXPECT_EQ(stored(1, "day4"), budget.value(QStringLiteral("day4")));
    EXPECT_EQ(stored(1, "method"), budget.value(QStringLiteral("method")));
    EXPECT_NE(budget.value(QStringLiteral("day4")), estimate.value(QStringLiteral("day4")));
    // Row 0 came from G10365, which has four resource lines: n4 and m4 are the fourth line's code
    // and amount. Line five, beyond the count, keeps the table's default of 0.
    EXPECT_EQ(stored(0, "kindt").toInt(), 4);
    EXPECT_EQ(stored(0, "n4").toDouble(), 3012);
    EXPECT_EQ(stored(0, "m4").toDouble(), 7.24);
    EXPECT_EQ(stored(0, "n5").toDouble(), 0) << "lines beyond the count keep the table's default";

    // Enter in the reference box imports too, also in the adding state, whose re-read it ends.
    click(window->Command1[0]);
    ASSERT_FALSE(window->Command2->isEnabled());
    f.prompter.clear();
    type(window->Text4, QStringLiteral("g10050"));
    QTest::keyClick(window->Text4, Qt::Key_Return);
    EXPECT_TRUE(f.prompter.asked().empty());
    // The list now ends with the added row, still NULL and listed as the placeholder, followed by
    // the import. The import rebuilt the list and ended the adding state, so everything is enabled
    // again.
    EXPECT_EQ(storedNumbers().mid(3), QStringList({"<null>", "10050"}));
    EXPECT_EQ(lines().mid(3), QStringList({"............", "10050"}));
    EXPECT_EQ(enabledState(), QStringLiteral("111111"));
    // Enter in an empty reference box does nothing.
    type(window->Text4, QString());
    QTest::keyClick(window->Text4, Qt::Key_Return);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(QuotaEditorTest, ImportOfAnInstallationQuotaCarriesItsFormAndAllItsLines) {
    // Two installation imports. The first brings 26 resource lines, and the second stores the rate
    // form "%" in bj.
    open(true);
    type(window->Text4, QStringLiteral("G01001"));
    click(window->Command2);
    type(window->Text4, QStringLiteral("g08001"));
    click(window->Command2);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(storedNumbers(), QStringList({"01001", "08001"}));
    EXPECT_EQ(stored(0, "kindt").toInt(), 26);
    EXPECT_EQ(stored(0, "n26").toDouble(), 9900);
    // The type field is not copied from the book, so it stays NULL.
    EXPECT_TRUE(stored(0, "type").isNull()) << "the device name is left for the user";
    EXPECT_EQ(stored(1, "bj").toString(), QStringLiteral("%"));
    EXPECT_EQ(window->countBox()->text(), QStringLiteral("26"));
    EXPECT_EQ(shownRows(), 26);
    // Choosing the rate-form quota hides the count box and the resource picture. The header labels
    // switch to rates, so box 5 shows a rate, 9.2, instead of an hour.
    chooseLine(1);
    EXPECT_TRUE(window->countBox()->isHidden());
    EXPECT_TRUE(window->Picture1->isHidden() || !window->Picture1->isVisibleTo(window));
    EXPECT_EQ(window->Label1[5]->text(), QStringLiteral("人工费率"));
    EXPECT_EQ(window->lineBox(5)->text(), QStringLiteral("9.2"));
}

// What the resource panel shows for a count: rows shown, scroll maximum, the inner panel's height
// in rows (plus its footer), or the refusal of a count above 30 that leaves the rows as they were.
TEST_F(QuotaEditorTest, TheCountBoxLaysOutTheResourcePanel) {
    // rows is the count of row boxes expected to be shown (-1 means as before the last key).
    // scrollMax is VScroll1's maximum, heightRows is Picture2's height in row pitches, and refused
    // tells whether the over-30 message appears.
    struct Case {
        const char* count;
        int rows;  // -1: as before
        int scrollMax;
        double heightRows;
        bool refused;
    };
    // Above eight rows the scroll maximum is count minus eight: 9 gives 1, 12 gives 4, 30 gives
    // 22. Eight or fewer, empty, text, zero and negatives keep a fixed 25-row panel with maximum
    // 23. "9.5" shows 9 rows but sizes the panel 9.5 rows high with maximum 2. "12abc" reads as
    // 12. "31" and "1e3" are refused.
    const Case cases[] = {
        {"8", 8, 23, 25, false},   {"9", 9, 1, 9, false},        {"30", 30, 22, 30, false},
        {"31", -1, 23, 25, true},  {"", 0, 23, 25, false},       {"abc", 0, 23, 25, false},
        {"9.5", 9, 2, 9.5, false}, {"12abc", 12, 4, 12, false},  {"0", 0, 23, 25, false},
        {"-3", 0, 23, 25, false},  {"10.5", 10, 2, 10.5, false}, {"1e3", -1, 23, 25, true},
    };
    // In the first pass the flag is false, so this row and the one seeded inside the loop both go
    // to bujde. The editor shows the first B1 with five lines.
    addQuota({{QStringLiteral("number"), QStringLiteral("B1")}, {QStringLiteral("kindt"), 5}});
    for (bool inst : {false, true}) {
        SCOPED_TRACE(inst ? "installation" : "building");
        if (window) delete window.data();
        installation = inst;
        // In the second pass this seeds buade, so the installation editor also opens on a
        // five-line B1.
        addQuota({{QStringLiteral("number"), QStringLiteral("B1")}, {QStringLiteral("kindt"), 5}});
        open(inst);
        EXPECT_EQ(shownRows(), 5);
        const QString title = inst ? kInstallationTitle : kBuildingTitle;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.count);
            // Typed key by key: the panel follows each key; a refusal keeps the rows of the key before.
            const QString count = QString::fromUtf8(c.count);
            // Everything but the last character. For example, "31" gives prefix "3": the box is
            // reset to "5", "3" is typed and shows 3 rows, then "1" alone is judged. It makes 31,
            // is refused, and the 3 rows stay.
            const QString prefix = count.chopped(std::min<qsizetype>(count.size(), 1));
            type(window->countBox(), QStringLiteral("5"));
            if (!prefix.isEmpty()) type(window->countBox(), prefix);
            const int rowsBefore = shownRows();
            f.prompter.clear();
            // With no prefix the "5" is still in the box, so it is selected and the single key
            // replaces it, or Delete empties it.
            if (prefix.isEmpty()) window->countBox()->selectAll();
            if (count.isEmpty())
                QTest::keyClick(window->countBox(), Qt::Key_Delete);
            else
                QTest::keyClicks(window->countBox(), count.right(1));
            const bool refusedNow =
                !f.prompter.asked().empty() &&
                f.prompter.asked().back().text == QStringLiteral("数据最大只能到30！请改正");
            EXPECT_EQ(refusedNow, c.refused);
            if (c.refused) {
                EXPECT_EQ(f.prompter.asked().back().title, title);
                EXPECT_TRUE(window->countBox()->hasFocus());
                EXPECT_EQ(window->countBox()->text(), QString::fromUtf8(c.count)) << "the text stays";
            }
            EXPECT_EQ(shownRows(), c.rows < 0 ? rowsBefore : c.rows);
            EXPECT_EQ(window->VScroll1->maximum(), c.scrollMax);
            EXPECT_EQ(window->VScroll1->value(), 0);
            // The installation editor's fixed panel for small counts is 30 rows high instead of
            // 25. Counts above eight size both editors' panels alike.
            const double heightRows = inst && c.heightRows == 25 ? 30 : c.heightRows;
            EXPECT_NEAR(window->Picture2->height(),
                        heightRows * window->rowPitch() + QuotaEditor::panelFooter(), 1);
        }
        if (inst) {
            // A 31st row box exists, but even the count of 30 leaves it hidden.
            EXPECT_TRUE(window->Text2[30]->isHidden()) << "a 31st line is never shown";
        }
    }
}

TEST_F(QuotaEditorTest, TheScrollBarMovesTheRowsOnlyAboveEightRows) {
    // Twelve resource lines put the panel in its scrolling layout, whose maximum is 4.
    addQuota({{QStringLiteral("number"), QStringLiteral("B1")}, {QStringLiteral("kindt"), 12}});
    open();
    const int top = window->Picture2->y();
    // Each scroll step moves the panel up by one row pitch from its top position.
    window->VScroll1->setValue(3);
    EXPECT_EQ(window->Picture2->y(), top - 3 * window->rowPitch());
    window->VScroll1->setValue(4);
    EXPECT_EQ(window->Picture2->y(), top - 4 * window->rowPitch());
    // Typing in any header box lays the panel out again, back at its first row.
    type(window->lineBox(3), QStringLiteral("m3"));
    EXPECT_EQ(window->VScroll1->value(), 0);
    EXPECT_EQ(window->Picture2->y(), top);
    // A count of 8 leaves the scrolling layout, so scroll values no longer move the panel.
    type(window->countBox(), QStringLiteral("8"));
    window->VScroll1->setValue(5);
    EXPECT_EQ(window->Picture2->y(), top);
}

TEST_F(QuotaEditorTest, NumericBoxesRefuseWhatIsNoSingleWhenLeft) {
    struct Case {
        bool installationEditor;
        const char* box;  // object name
        const char* text;
        bool refused;
    };
    // Which boxes are numeric depends on the editor. Building Text1_4 refuses "abc", while
    // installation Text1_4 takes "x". Empty is refused in Text1_2 but accepted in Text1_3 and
    // installation Text1_1. 1e39 is above the range of a single-precision float and is refused,
    // while 1e2 and ".5" pass.
    const Case cases[] = {
        {false, "Text1_2", "", true},     {false, "Text1_2", "1.5", false},  {false, "Text1_2", "1,5", true},
        {false, "Text1_4", "abc", true},  {false, "Text1_8", "12abc", true}, {false, "Text1_8", " 3 ", false},
        {false, "Text1_0", "abc", false}, {false, "Text1_3", "", false},     {false, "Text2_0", "a", true},
        {false, "Text3_0", "1e2", false}, {false, "Text3_0", "1e39", true},  {false, "Text2_0", ".5", false},
        {true, "Text1_2", "", true},      {true, "Text1_4", "x", false},     {true, "Text1_1", "", false},
        {true, "Text1_8", "-", true},     {true, "Text1_9", "2", false},     {true, "Text3_1", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installationEditor ? "installation " : "building ") + c.box + " '" +
                     c.text + "'");
        // The editor is rebuilt only when the case switches editor kind. If the table is empty it
        // first gets a two-line quota, so row boxes 0 and 1 exist.
        if (!window || installation != c.installationEditor) {
            delete window.data();
            installation = c.installationEditor;
            if (db().count(table()) == 0)
                addQuota({{QStringLiteral("number"), QStringLiteral("Q1")}, {QStringLiteral("kindt"), 2}});
            open(c.installationEditor);
        }
        auto* box = window->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_TRUE(box);
        f.prompter.clear();
        type(box, QString::fromUtf8(c.text));
        // Leaving for the reference box is what triggers the check; typing alone records no
        // message.
        leave(box, window->Text4);
        if (c.refused) {
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            EXPECT_EQ(f.prompter.asked()[0].text, kBadNumber);
            EXPECT_EQ(f.prompter.asked()[0].title,
                      c.installationEditor ? kInstallationTitle : kBuildingTitle);
            EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
            EXPECT_TRUE(box->hasFocus());
            EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
            // A refused box keeps focus and its text, so a valid value is typed and left.
            // Otherwise the next case would start with this box refusing.
            type(box, QStringLiteral("1"));  // put right for the next case
            leave(box, window->Text4);
        } else {
            EXPECT_TRUE(f.prompter.asked().empty());
        }
    }
}

TEST_F(QuotaEditorTest, ACommandClickedAwayFromAWrongBoxIsLost) {
    addQuota({{QStringLiteral("number"), QStringLiteral("A")}});
    addQuota({{QStringLiteral("number"), QStringLiteral("B")}});
    open();
    // "x" in box 2 is refused when that box is left.
    type(window->lineBox(2), QStringLiteral("x"));
    // Both the 增加 click and the line click take focus from the wrong box. Each one triggers the
    // refusal and is then dropped.
    click(window->Command1[0]);
    chooseLine(1);
    QApplication::processEvents();
    // Each click found the box still wrong: one message each, and nothing else happened.
    ASSERT_EQ(f.prompter.asked().size(), 2u);
    EXPECT_EQ(f.prompter.asked()[0].text, kBadNumber);
    EXPECT_EQ(f.prompter.asked()[1].text, kBadNumber);
    EXPECT_EQ(storedNumbers(), QStringList({"A", "B"}));
    EXPECT_EQ(window->List1->currentRow(), 0);
    EXPECT_EQ(window->lineBox(0)->text(), QStringLiteral("A"));
    EXPECT_TRUE(window->lineBox(2)->hasFocus());
}

TEST_F(QuotaEditorTest, EnterMovesThroughTheHeaderBoxes) {
    struct Case {
        bool installationEditor;
        const char* form;
        std::vector<int> order;  // boxes reached by Enter from the number box
    };
    // order lists the Text1 indices that focus reaches on each successive Enter, starting from the
    // number box. Building wraps to 0 after box 8 and installation after box 9.
    const Case cases[] = {
        {false, nullptr, {1, 2, 3, 4, 5, 6, 7, 8, 0}},
        {true, nullptr, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
        {true, "%", {1, 2, 3, 4, 5, 6, 7, 8, 0}},  // the hidden count box is passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form ? "rate form" : c.installationEditor ? "installation" : "building");
        delete window.data();
        installation = c.installationEditor;
        // Every case starts from one row A, so the rate form set below applies to the only row.
        db().deleteAll(table());
        addQuota({{QStringLiteral("number"), QStringLiteral("A")}});
        // Writes buade directly; only the installation case sets a form, so the building table is
        // never touched here.
        if (c.form) db().exec(QStringLiteral("UPDATE buade SET bj = ?"), {QString::fromUtf8(c.form)});
        open(c.installationEditor);
        window->Text1[0]->setFocus();
        for (int expected : c.order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), window->Text1[expected]) << expected;
        }
    }
}

TEST_F(QuotaEditorTest, TheFormBoxSwitchesBetweenHoursAndRates) {
    installation = true;
    addQuota({{QStringLiteral("number"), QStringLiteral("A")}, {QStringLiteral("kindt"), 3}});
    open(true);
    auto labels = [this] {
        QStringList texts;
        for (int i = 5; i <= 8; ++i) texts << window->Label1[i]->text();
        return texts;
    };
    // Labels 5 to 8 in the hour form and in the rate form.
    const QStringList hours{"工长", "高级工", "中级工", "初级工"};
    const QStringList rates{"人工费率", "材料费率", "装置材料费率", "机械费率"};
    struct Case {
        const char* form;
        bool rateForm;
    };
    // Only the exact text "%" selects the rate form. Leading or trailing spaces, "%%", empty and
    // other text all give the hour form. "%" is typed again after other forms, to show the switch
    // works both ways.
    for (const Case& c : {Case{"%", true}, Case{"", false}, Case{" %", false}, Case{"%%", false},
                          Case{"% ", false}, Case{"%", true}, Case{"x", false}}) {
        SCOPED_TRACE(c.form);
        type(window->lineBox(4), QString::fromUtf8(c.form));
        EXPECT_EQ(labels(), c.rateForm ? rates : hours);
        EXPECT_EQ(window->countBox()->isHidden(), c.rateForm);
        EXPECT_EQ(window->Label1[9]->isHidden(), c.rateForm);
        EXPECT_EQ(window->VScroll1->isHidden(), c.rateForm);
        EXPECT_EQ(window->Picture1->isVisibleTo(window), !c.rateForm);
    }
    // Switching forms back and forth leaves the three shown resource rows of kindt 3.
    EXPECT_EQ(shownRows(), 3);
}

TEST_F(QuotaEditorTest, CodeBoxTipsComeFromTheSharedTables) {
    addQuota({{QStringLiteral("number"), QStringLiteral("A")}, {QStringLiteral("kindt"), 1}});
    open();
    QLineEdit* code = window->Text2[0];
    auto hover = [&](const QString& text) {
        type(code, text);
        // A ToolTip help event is sent straight to the box so the editor fills in its tip, which
        // is then read back.
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), code->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(code, &tip);
        return code->toolTip();
    };
    // Known codes take their name from the shared tables as the tip. 1000 and "abc" leave the
    // previous tip in place, 9.6 is rounded to code 10, and 777 clears the tip.
    EXPECT_EQ(hover(QStringLiteral("10")), QStringLiteral("砂子(m3)"));
    EXPECT_EQ(hover(QStringLiteral("1000")), QStringLiteral("砂子(m3)")) << "1000 leaves the tip";
    EXPECT_EQ(hover(QStringLiteral("1009")), QStringLiteral("单斗挖掘机 液压 1.0m3"));
    EXPECT_EQ(hover(QStringLiteral("abc")), QStringLiteral("单斗挖掘机 液压 1.0m3"));
    EXPECT_EQ(hover(QStringLiteral("9.6")), QStringLiteral("砂子(m3)")) << "rounded to the nearest code";
    EXPECT_EQ(hover(QStringLiteral("777")), QString());
}

TEST_F(QuotaEditorTest, EditsAreWrittenOnMovesRefreshAndClose) {
    addQuota({{QStringLiteral("number"), QStringLiteral("A")}});
    addQuota({{QStringLiteral("number"), QStringLiteral("B")}});
    open();
    // The unit is written to row A only when another line is chosen.
    type(window->lineBox(3), QStringLiteral("m3"));
    chooseLine(1);
    EXPECT_EQ(stored(0, "unit").toString(), QStringLiteral("m3"));
    type(window->lineBox(0), QStringLiteral("B2"));
    // A typed number reaches the list only when 刷新 reads it again.
    EXPECT_EQ(lines(), QStringList({"A", "B"})) << "the list follows at 刷新";
    click(window->Command1[2]);
    EXPECT_EQ(lines(), QStringList({"A", "B2"}));
    type(window->countBox(), QStringLiteral("2"));
    type(window->Text2[1], QStringLiteral("1009"));
    type(window->Text3[1], QStringLiteral("2.5"));
    // Command3 closes the window, and the close writes the count and the second line's code and
    // amount into row 0.
    click(window->Command3);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored(0, "kindt").toInt(), 2);
    EXPECT_EQ(stored(0, "n2").toDouble(), 1009);
    EXPECT_EQ(stored(0, "m2").toDouble(), 2.5);
}

TEST_F(QuotaEditorTest, ARowThatCannotBeWrittenKeepsTheWindowOpen) {
    addQuota({{QStringLiteral("number"), QStringLiteral("A")}});
    open();
    // The close box takes no focus: the wrong text is still in the box when the window closes.
    type(window->lineBox(4), QStringLiteral("abc"));
    // The day1 box (lineBox 4) still holds "abc", so writing the row fails. The close is refused
    // with a general error message and the window stays open.
    window->close();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    ASSERT_FALSE(f.prompter.asked().empty());
    EXPECT_EQ(f.prompter.asked().back().text, QStringLiteral("您的操作出现错误，请正确操作！"));
    EXPECT_EQ(f.prompter.asked().back().title, kBuildingTitle);
    type(window->lineBox(4), QStringLiteral("7.5"));
    // With a valid value the close writes the row, and day1 holds 7.5.
    window->close();
    EXPECT_EQ(stored(0, "day1").toDouble(), 7.5);
}

// A closing window deletes its children in the order they were made, a binding before its list, and
// the list's own deletion then selects on it. Every list of the quota and machine editors, its binding
// deleted first, takes the selection and the line it is given: it never asks the binding gone.
TEST_F(QuotaEditorTest, AListWhoseBindingWentFirstNeverAsksIt) {
    // Three rows in each quota table and each machine table, so every list in the three windows
    // has three lines.
    for (const char* table : {"bujde", "buade"})
        for (const char* number : {"A", "B", "C"})
            db().addRow(QString::fromLatin1(table),
                        {{QStringLiteral("number"), QString::fromLatin1(number)}});
    for (const char* table : {"bujjixie", "bujjixiezushi"})
        for (int code : {1701, 1702, 1703})
            db().addRow(QString::fromLatin1(table), {{QStringLiteral("nn"), code}});
    // Each factory builds one of the three windows on the same context. The unique_ptr below
    // deletes each window at the end of its loop pass.
    const std::function<QDialog*()> windows[] = {
        [this] { return new Formaddjianzhudinger(f.ctx); },
        [this] { return new Formaddanzhuangdinger(f.ctx); },
        [this] { return new Formaddjixie(f.ctx); },
    };
    for (const auto& open : windows) {
        const std::unique_ptr<QDialog> dialog(open());
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        // Deleting every DataBinding first leaves the lists without them, as when a closing window
        // deletes its children in creation order.
        for (DataBinding* binding : dialog->findChildren<DataBinding*>()) delete binding;
        for (QListWidget* list : dialog->findChildren<QListWidget*>()) {
            SCOPED_TRACE(list->objectName().toStdString());
            ASSERT_EQ(list->count(), 3);
            // Selecting row 2 and making row 1 current must both take effect with no binding to
            // consult.
            list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
            const QModelIndexList selected = list->selectionModel()->selectedIndexes();
            ASSERT_EQ(selected.size(), 1);
            ASSERT_EQ(selected.front().row(), 2);
            list->setCurrentRow(1);
            EXPECT_EQ(list->currentRow(), 1);
        }
    }
}

// Q1 shown with UONE typed into 单位, then another program holds a read on the project or deletes
// Q1 while the user moves (a click on Q3, the Down key), presses 刷新, 删除 or 导入, or closes the
// window. The list's mark, selection included, stays on the quota the boxes show; a refusal is told
// once under the list's own text with the file and its cause, a deleted quota once as gone with the
// list read again; and what the user does next (with the file let go) reaches the quota shown.
TEST_F(QuotaEditorTest, AMoveTheFileRefusesOrAQuotaGoneLeavesTheListOnTheQuotaShown) {
    // Held means another connection holds a read on the project file. Gone means another
    // connection has deleted Q1.
    enum class Trouble { Held, Gone };
    enum class Action { ClickQ3, KeyDown, Refresh, Delete, Close, Import };
    enum class Then { Delete, Refresh, Close, TypeAndClose, TypeAndRefresh, Nothing };
    enum class Told { Refused, RefusedAsked, Gone, Nothing };
    struct Case {
        const char* name;
        Trouble trouble;
        Action action;
        Told told;
        QStringList lines;  // after the action, with the window open
        int marked;
        Then then;           // after the other program let go
        // Expected end state of the file, one entry per quota: its number, with "=unit" added when
        // it has a unit.
        QStringList stored;  // number=unit in the file at the end
    };
    const QStringList all{"Q1", "Q2", "Q3", "Q4", "Q5", "Q6"};
    const QStringList rest{"Q2", "Q3", "Q4", "Q5", "Q6"};
    // toQ1 is where the UONE left in the boxes finally lands on Q1. toQ2 and toQ3 are where UNEXT
    // lands after Q1 is gone.
    const QStringList toQ1{"Q1=UONE", "Q2", "Q3", "Q4", "Q5", "Q6"};
    const QStringList toQ2{"Q2=UNEXT", "Q3", "Q4", "Q5", "Q6"};
    const QStringList toQ3{"Q2", "Q3=UNEXT", "Q4", "Q5", "Q6"};
    // For example, "gone, click": the re-read list is rest and Q3 is marked at index 1. UNEXT is
    // typed and the window closed, so the file ends as toQ3. "gone, close" closes the window, so
    // marked is -1 and no later step runs.
    const Case cases[] = {
        {"held, click", Trouble::Held, Action::ClickQ3, Told::Refused, all, 0, Then::Delete, rest},
        {"held, key", Trouble::Held, Action::KeyDown, Told::Refused, all, 0, Then::Refresh, toQ1},
        {"held, 刷新", Trouble::Held, Action::Refresh, Told::Refused, all, 0, Then::Close, toQ1},
        {"held, 删除", Trouble::Held, Action::Delete, Told::Refused, all, 0, Then::Delete, rest},
        {"held, close", Trouble::Held, Action::Close, Told::RefusedAsked, all, 0, Then::Delete, rest},
        {"held, 导入", Trouble::Held, Action::Import, Told::Refused, all, 0, Then::Close, toQ1},
        {"gone, click", Trouble::Gone, Action::ClickQ3, Told::Gone, rest, 1, Then::TypeAndClose, toQ3},
        {"gone, key", Trouble::Gone, Action::KeyDown, Told::Gone, rest, 0, Then::TypeAndRefresh, toQ2},
        {"gone, 刷新", Trouble::Gone, Action::Refresh, Told::Gone, rest, 0, Then::TypeAndClose, toQ2},
        {"gone, 删除", Trouble::Gone, Action::Delete, Told::Nothing, rest, 0, Then::TypeAndClose, toQ2},
        {"gone, close", Trouble::Gone, Action::Close, Told::Gone, {}, -1, Then::Nothing, rest},
    };
    // What the file holds: each quota's number, and its unit when it has one.
    auto held = [this] {
        QStringList quotas;
        for (const Row& row : db().readAll(table())) {
            QString quota = row.value(QStringLiteral("number")).toString();
            if (!row.value(QStringLiteral("unit")).toString().isEmpty())
                quota += u'=' + row.value(QStringLiteral("unit")).toString();
            quotas << quota;
        }
        return quotas;
    };
    int run = 0;
    for (bool inst : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(inst ? "installation, " : "building, ") + c.name);
            // A new file for every case, numbered by run, so one case's deletions and holds never
            // reach the next.
            openOnNewProject(QStringLiteral("moves%1.mdb").arg(++run), all, inst);
            chooseLine(0);
            // UONE stays in the box, not written. Whether it ever reaches the file depends on the
            // case.
            type(window->lineBox(3), QStringLiteral("UONE"));
            const QString path = f.ctx.ProjectPath;

            // The holder lives until it is reset after the action checks. For Gone, a separate
            // plain connection deletes Q1 behind the editor's back.
            auto other =
                c.trouble == Trouble::Held ? std::make_unique<test::FileHeldByAnother>(db()) : nullptr;
            if (c.trouble == Trouble::Gone)
                test::PlainConnection(path).exec(
                    QStringLiteral("DELETE FROM %1 WHERE number = 'Q1'").arg(table()));
            f.prompter.clear();
            switch (c.action) {
                case Action::ClickQ3:
                    chooseLine(2);
                    break;
                case Action::KeyDown:
                    window->List1->setFocus(Qt::MouseFocusReason);
                    QTest::keyClick(window->List1, Qt::Key_Down);
                    break;
                case Action::Refresh:
                    click(window->Command1[2]);
                    break;
                case Action::Delete:
                    click(window->Command1[1]);
                    break;
                case Action::Close:
                    // The queued Cancel answers the close prompt, so the window stays open for the
                    // checks below.
                    f.prompter.push(Prompter::Answer::Cancel);  // 取消: stay in the window
                    window->close();
                    break;
                case Action::Import:
                    type(window->Text4, inst ? QStringLiteral("g01005") : QStringLiteral("g10365"));
                    click(window->Command2);
                    break;
            }
            const QString title = inst ? kInstallationTitle : kBuildingTitle;
            const auto& asked = f.prompter.asked();
            switch (c.told) {
                case Told::Refused:
                    ASSERT_EQ(asked.size(), 1u);
                    EXPECT_EQ(asked[0].text,
                              QStringLiteral("您的操作出现错误，请正确操作！\n文件 %1 正被其他程序使用。")
                                  .arg(QDir::toNativeSeparators(path)));
                    EXPECT_EQ(asked[0].icon, Prompter::Icon::Critical);
                    break;
                case Told::RefusedAsked:
                    ASSERT_EQ(asked.size(), 1u);
                    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("正被其他程序使用")))
                        << asked[0].text.toStdString();
                    // Closing against a held file asks with retry, discard and cancel, instead of
                    // only reporting.
                    EXPECT_EQ(asked[0].buttons, Prompter::Buttons::RetryDiscardCancel);
                    break;
                case Told::Gone:
                    ASSERT_EQ(asked.size(), 1u);
                    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("已不在文件中")))
                        << asked[0].text.toStdString();
                    EXPECT_EQ(asked[0].icon, Prompter::Icon::Exclamation);
                    break;
                case Told::Nothing:
                    EXPECT_TRUE(asked.empty());
                    break;
            }
            if (!asked.empty()) {
                EXPECT_EQ(asked[0].title, title);
            }
            // While held, no write got through, not even UONE. When gone, only Q1 is missing.
            EXPECT_EQ(held(), c.trouble == Trouble::Held ? all : rest) << "nothing written meanwhile";

            // Only the "gone, close" case has no mark: the window has closed, so there is nothing
            // more to check.
            if (c.marked < 0) {
                EXPECT_TRUE(window.isNull() || !window->isVisible());
                continue;
            }
            ASSERT_TRUE(window && window->isVisible());
            // The mark, the selection and the boxes name one quota, the one the list says.
            EXPECT_EQ(lines(), c.lines);
            EXPECT_EQ(window->List1->currentRow(), c.marked);
            const QList<QListWidgetItem*> selected = window->List1->selectedItems();
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(window->List1->row(selected.front()), c.marked);
            EXPECT_EQ(window->lineBox(0)->text(), c.lines.value(c.marked));
            // A refused move keeps the unsaved UONE in the box. After a re-read the shown quota
            // comes from the file with no unit.
            EXPECT_EQ(window->lineBox(3)->text(), c.trouble == Trouble::Held ? "UONE" : "");

            // The other program lets go here. From now on each step must succeed without a message
            // and reach the quota shown.
            other.reset();
            f.prompter.clear();
            if (c.then == Then::TypeAndClose || c.then == Then::TypeAndRefresh)
                type(window->lineBox(3), QStringLiteral("UNEXT"));
            switch (c.then) {
                case Then::Delete:
                    click(window->Command1[1]);
                    break;
                case Then::Refresh:
                case Then::TypeAndRefresh:
                    click(window->Command1[2]);
                    break;
                case Then::Close:
                case Then::TypeAndClose:
                    window->close();
                    EXPECT_TRUE(window.isNull() || !window->isVisible());
                    break;
                case Then::Nothing:
                    break;
            }
            EXPECT_TRUE(f.prompter.asked().empty());
            EXPECT_EQ(held(), c.stored);
        }
    }
}

// Q3 shown, then 增加 while another program holds a read on the project: the row cannot be added. The
// list's mark, selection included, is on the quota the boxes show, whatever the refused 增加 read
// before it failed (the quotas again, one another program added meanwhile among them), and 删除 once the
// other program has let go deletes that quota and no other.
TEST_F(QuotaEditorTest, AnAddTheFileRefusesLeavesTheMarkOnTheQuotaShown) {
    // What happens before the refused 增加: nothing, another connection inserts Q7, or UONE is typed
    // into the unit box.
    enum class Before { Nothing, AnotherAddsAQuota, UnitTyped };
    const QStringList all{"Q1", "Q2", "Q3", "Q4", "Q5", "Q6"};
    int run = 0;
    for (bool inst : {false, true}) {
        for (const Before before : {Before::Nothing, Before::AnotherAddsAQuota, Before::UnitTyped}) {
            SCOPED_TRACE(std::string(inst ? "installation, " : "building, ") + std::to_string(int(before)));
            openOnNewProject(QStringLiteral("add%1.mdb").arg(++run), all, inst);
            chooseLine(2);
            ASSERT_EQ(window->lineBox(0)->text(), QStringLiteral("Q3"));
            // The insert goes through a separate connection, so only a re-read of the table shows
            // Q7.
            if (before == Before::AnotherAddsAQuota)
                test::PlainConnection(f.ctx.ProjectPath)
                    .exec(QStringLiteral("INSERT INTO %1 (number) VALUES ('Q7')").arg(table()));
            if (before == Before::UnitTyped) type(window->lineBox(3), QStringLiteral("UONE"));
            // Captured through the editor's database after the insert, so held includes Q7 in the
            // AnotherAddsAQuota case.
            const QStringList held = storedNumbers();
            {
                // The holder is destroyed at the end of this block, so the file is released before
                // 删除 below.
                test::FileHeldByAnother other(db());
                f.prompter.clear();
                click(window->Command1[0]);
                ASSERT_EQ(f.prompter.asked().size(), 1u);
                EXPECT_TRUE(f.prompter.asked()[0].text.startsWith(
                    QStringLiteral("您的操作出现错误，请正确操作！\n文件 ")));
                EXPECT_TRUE(f.prompter.asked()[0].text.contains(QStringLiteral("正被其他程序使用")));
            }
            EXPECT_EQ(storedNumbers(), held) << "nothing added";
            EXPECT_EQ(lines(), held);
            // The mark, the selection and the boxes name one quota.
            const int shown = lines().indexOf(window->lineBox(0)->text());
            ASSERT_GE(shown, 0) << window->lineBox(0)->text().toStdString();
            EXPECT_EQ(window->List1->currentRow(), shown);
            const QList<QListWidgetItem*> selected = window->List1->selectedItems();
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(window->List1->row(selected.front()), shown);

            f.prompter.clear();
            click(window->Command1[1]);
            EXPECT_TRUE(f.prompter.asked().empty());
            // Removing only the shown quota's entry from held proves that 删除 took that quota and
            // no other.
            QStringList rest = held;
            rest.removeAt(shown);
            EXPECT_EQ(storedNumbers(), rest);
            EXPECT_EQ(lines(), rest);
        }
    }
}

// Built on the main window fixture: here window is the main window, and the editor is reached
// through it.
class QuotaEditorSwitchTest : public test::MainWindowTest {};

TEST_F(QuotaEditorSwitchTest, EditsAreWrittenWhenAProjectSwitchClosesTheWindow) {
    for (const char* command : {"MENUADDJIANZHUDINGER", "MENUADDANZHUANGDINGER"}) {
        SCOPED_TRACE(command);
        const QString name = QString::fromLatin1(command).toLower();
        const QString first = openNewProject(name + QStringLiteral("_first.mdb"));
        const bool building = QString::fromLatin1(command) == QLatin1String("MENUADDJIANZHUDINGER");
        const QString table = building ? QStringLiteral("bujde") : QStringLiteral("buade");
        // One quota S1 in the first project, so the opened editor shows it.
        f.ctx.ProjectDatabase->addRow(table, {{QStringLiteral("number"), QStringLiteral("S1")}});
        window->runCommand(QString::fromLatin1(command));
        // Looks the editor up by its class name among the main window's open windows.
        auto* editor = qobject_cast<QuotaEditor*>(window->windows().find(
            building ? QStringLiteral("Formaddjianzhudinger") : QStringLiteral("Formaddanzhuangdinger")));
        ASSERT_TRUE(editor);
        QPointer<QuotaEditor> guard(editor);
        // The unit and count are typed without leaving either box, so no focus change has written
        // them yet.
        editor->lineBox(3)->setFocus();
        QTest::keyClicks(editor->lineBox(3), QStringLiteral("t"));
        QTest::keyClicks(editor->countBox(), QStringLiteral("3"));
        // Opening the second project must close the editor. Its pending edits are written to the
        // first project's file.
        const QString second = openNewProject(name + QStringLiteral("_second.mdb"));
        QApplication::processEvents();
        EXPECT_TRUE(guard.isNull() || !guard->isVisible());
        EXPECT_EQ(f.ctx.ProjectPath, second);
        // Opens the first file anew to read what the editor wrote there before the switch.
        const auto rows = Database::open(first)->readAll(table);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value(QStringLiteral("unit")).toString(), QStringLiteral("t"));
        EXPECT_EQ(rows[0].value(QStringLiteral("kindt")).toInt(), 3);
    }
}

// Both editors with quotas taken from the books list them all and show the chosen one in their boxes;
// the pictures are kept when ZV_SCREENSHOT_DIR names a folder.
TEST_F(QuotaEditorTest, BothEditorsListTheirQuotasAndShowTheChosenOne) {
    // Returns the folder named by ZV_SCREENSHOT_DIR, in which saveScreenshot keeps its pictures.
    const QString folder = test::screenshotFolder();
    open();
    // Four imports mixing the g and y books, so the building list holds four lines.
    for (const char* ref : {"g10365", "g20001", "y30001", "g10001"}) {
        type(window->Text4, QString::fromUtf8(ref));
        click(window->Command2);
    }
    chooseLine(1);
    EXPECT_EQ(window->lineBox(0)->text(), window->List1->item(1)->text());
    test::expectRowsInView(window->List1, 4);
    test::expectCaptionsShownWhole(window);
    test::saveScreenshot(window, folder, QStringLiteral("formaddjianzhudinger"));
    // The building editor is replaced by the installation editor on the same project.
    delete window.data();
    open(true);
    for (const char* ref : {"g01005", "g08001", "y02001"}) {
        type(window->Text4, QString::fromUtf8(ref));
        click(window->Command2);
    }
    test::expectRowsInView(window->List1, 3);
    test::expectCaptionsShownWhole(window);
    test::saveScreenshot(window, folder, QStringLiteral("formaddanzhuangdinger"));
    chooseLine(1);
    EXPECT_EQ(window->lineBox(0)->text(), window->List1->item(1)->text());
    test::saveScreenshot(window, folder, QStringLiteral("formaddanzhuangdinger_rate"));
}

}  // namespace
