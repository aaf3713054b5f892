/*
 * Tests for Formfeilushuru, the window that edits the rate rows of the project table feilu, on
 * three tabs whose index is also the current row of its binding Data1. The fixture opens project
 * fees.mdb before each test. It then makes the window with WA_DeleteOnClose and watches it through
 * a QPointer. Tests drive the window only by mouse and keys, so focus-out, tab-change and close
 * handlers run as they would for a user. They then read the table back with stored() to see when
 * and where edits are written, and check through the fixture's prompter that a rate that is not a
 * single number is refused.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/database.h"
#include "common/databinding.h"
#include "prices/formfeilushuru.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// Table behind all three tabs; stored() reads its records ordered by id.
const QString kTable = QStringLiteral("feilu");

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    // Lets focus-out and click handlers finish before the caller checks their effect.
    QApplication::processEvents();
}

// Focus comes with the whole text selected, so typing replaces it; in the box that has the focus
// already, the text is selected by hand.
void typeOver(QLineEdit* box, const QString& text) {
    if (box->hasFocus()) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    } else {
        click(box);
        // Checks the window's select-all-on-focus; if it fails, the ASSERT leaves only this helper
        // and the calling test goes on.
        ASSERT_EQ(box->selectedText(), box->text());
    }
    // Backspace clears the selected text, so the typed text replaces all of it; typing "" leaves
    // the box empty, which the refusal test needs.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// Keeps the order of the boxes given, so a list can be compared field by field.
QStringList texts(const std::vector<QLineEdit*>& boxes) {
    QStringList list;
    for (QLineEdit* box : boxes) list << box->text();
    return list;
}

class FormfeilushuruTest : public ::testing::Test {
  protected:
    void SetUp() override { f.openProject(QStringLiteral("fees.mdb")); }
    void TearDown() override {
        // After a close, WA_DeleteOnClose has already destroyed the window and the QPointer reads
        // null, which makes this delete a no-op; the window goes before the database it is bound
        // to.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
    }
    Database& db() { return *f.ctx.ProjectDatabase; }
    // Row is 1-based: stored(2, "n3") reads the second record by id, the one tab 1 (Data1 position
    // 1) shows.
    QVariant stored(int row, const QString& field) {
        return db().readAll(kTable, QStringLiteral("id")).at(row - 1).value(field);
    }
    void open() {
        // WA_DeleteOnClose makes closing destroy the window, so tests can check window.isNull()
        // after Command1.
        window = new Formfeilushuru(f.ctx);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->activateWindow();
        // Key clicks and focus checks only reach an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Clicks the tab at its centre instead of calling setCurrentIndex, so a refused rate can hold
    // back the switch as it would for a user.
    void chooseTab(int tab) {
        QTabBar* bar = window->SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
    }
    // Tab 0 has the six boxes of Text1; tabs 1 and 2 have one box per category; any other index
    // gives Text3.
    std::vector<QLineEdit*> rateBoxes(int tab) const {
        if (tab == 0) return {window->Text1.begin(), window->Text1.end()};
        if (tab == 1) return {window->Text2.begin(), window->Text2.end()};
        return {window->Text3.begin(), window->Text3.end()};
    }
    void expectRefused() {
        // Exactly one prompt is required, and clearing it leaves the next check starting from
        // none.
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        const auto& asked = f.prompter.asked().front();
        EXPECT_EQ(asked.title, QStringLiteral("工程费率输入"));
        EXPECT_EQ(asked.text, QStringLiteral("数据输入有误，请改正！"));
        EXPECT_EQ(asked.icon, Prompter::Icon::Critical);
        EXPECT_EQ(asked.buttons, Prompter::Buttons::Ok);
        f.prompter.clear();
    }

    test::ContextFixture f;
    QPointer<Formfeilushuru> window;
};

TEST_F(FormfeilushuruTest, OpensOnTheGeneralRatesOfRowOne) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("工程单价费率输入"));
    // A fixed dialog: neither the maximize nor the minimize button is shown.
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    QStringList tabs;
    for (int i = 0; i < window->SSTab1->count(); ++i) tabs << window->SSTab1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"综合费率", "现场经费(%)", "间接费(%)"}));
    EXPECT_EQ(window->SSTab1->currentIndex(), 0);
    EXPECT_EQ(window->Command1->text(), QStringLiteral("确定"));

    QStringList bands;
    for (int i = 0; i < window->Combo1->count(); ++i) bands << window->Combo1->itemText(i);
    EXPECT_EQ(bands, (QStringList{"2000以下", "2000-2500", "2500-3000", "3000-3500", "3500-4000", "4000-4500",
                                  "4500-5000"}));
    EXPECT_EQ(window->Combo1->currentText(), QStringLiteral("2000以下"));
    EXPECT_EQ(texts(rateBoxes(0)), (QStringList{"1", "2.5", "3.2", "7", "3.22", "1"}));
    const QStringList labels{"工程所在地海拔高程",
                             "机械台时费一类费用调整系数",
                             "建筑工程其他直接费率(%)",
                             "安装工程其他直接费率(%)",
                             "计划利润(%)",
                             "税金(%)",
                             "百分率法安装定额人工调整系数"};
    for (int i = 0; i < labels.size(); ++i) {
        auto* label = window->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(i));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), labels[i]);
        // Label 0 belongs to the combo, so label i pairs with Text1[i - 1]; each caption stands
        // left of its field.
        EXPECT_EQ(label->buddy(), i == 0 ? static_cast<QWidget*>(window->Combo1) : window->Text1[i - 1]);
        EXPECT_LT(label->x(), label->buddy()->x());
    }
}

TEST_F(FormfeilushuruTest, EveryBandOfTheListHasItsAltitudeCoefficients) {
    // The band list must match column hb of table highxs in the shared gongyong.mdb, in stored
    // order.
    auto shared = Database::open(f.folder.file(QStringLiteral("gongyong.mdb")));
    QStringList stored;
    for (const Row& row : shared->readAll(QStringLiteral("highxs")))
        stored << row.value(QStringLiteral("hb")).toString();
    EXPECT_EQ(stored, Formfeilushuru::altitudeBands());
}

TEST_F(FormfeilushuruTest, RateTabsListTheFourteenCategoriesWithTheirBases) {
    open();
    const QStringList categories{"1、土石方工程",      "2、砂石备料工程",       "3、模板工程",
                                 "4、混凝土浇注工程",  "5、钻灌及锚固工程",     "6、其他工程",
                                 "7、土方工程",        "8、石方工程",           "9、模板工程",
                                 "10、混凝土浇注工程", "11、钻灌及锚固工程",    "12、疏浚工程",
                                 "13、其他工程",       "14、机电、金结安装工程"};
    // Only tabs 1 and 2 list the categories; tab 0 holds the general rates.
    for (int tab = 1; tab <= 2; ++tab) {
        SCOPED_TRACE(tab);
        chooseTab(tab);
        const auto boxes = rateBoxes(tab);
        const auto& checks = tab == 1 ? window->Check1 : window->Check2;
        const QString rateName = tab == 1 ? QStringLiteral("Text2_%1") : QStringLiteral("Text3_%1");
        const QString checkName = tab == 1 ? QStringLiteral("Check1_%1") : QStringLiteral("Check2_%1");
        for (int k = 0; k < Formfeilushuru::CategoryCount; ++k) {
            EXPECT_EQ(boxes[k]->objectName(), rateName.arg(k));
            EXPECT_EQ(checks[k]->objectName(), checkName.arg(k));
            EXPECT_EQ(checks[k]->text(), QStringLiteral("人工"));
            if (k > 0) {
                EXPECT_LT(boxes[k - 1]->y(), boxes[k]->y());
            }
            EXPECT_LT(boxes[k]->x(), checks[k]->x());
        }
        QStringList shownLabels, boldLabels;
        // Captions with a buddy are the category names; bold labels are the column headings, and
        // the last category caption counts as both.
        for (QLabel* l : window->SSTab1->currentWidget()->findChildren<QLabel*>()) {
            if (l->buddy()) shownLabels << l->text();
            if (l->font().bold()) boldLabels << l->text();
        }
        EXPECT_EQ(shownLabels, categories);
        EXPECT_EQ(boldLabels,
                  (QStringList{"名称", "费率(%)", "计算基础", "枢纽", "引水", "14、机电、金结安装工程"}));
    }
}

TEST_F(FormfeilushuruTest, TheTabShownChoosesTheRow) {
    open();
    chooseTab(2);
    // Showing tab 2 moves Data1 to position 2, so the boxes show the third record.
    EXPECT_EQ(window->Data1->position(), 2);
    EXPECT_EQ(texts(rateBoxes(2)),
              (QStringList{"9", "6", "6", "5", "7", "7", "4", "6", "6", "4", "7", "5", "5", "50"}));
    EXPECT_TRUE(window->Check2[13]->isChecked());
    EXPECT_FALSE(window->Check2[0]->isChecked());
    chooseTab(1);
    EXPECT_EQ(window->Data1->position(), 1);
    EXPECT_EQ(texts(rateBoxes(1)),
              (QStringList{"9", "2", "6", "8", "7", "7", "4", "6", "6", "7", "7", "5", "5", "45"}));
    chooseTab(0);
    EXPECT_EQ(window->Data1->position(), 0);
    EXPECT_EQ(window->Text1[4]->text(), QStringLiteral("3.22"));
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormfeilushuruTest, ARateTypedOnATabLandsInItsRow) {
    open();
    chooseTab(1);
    // Box k edits field n(k + 1): Text2[2] is n3 of row 2, and the value reaches the table when
    // tab 2 is chosen.
    typeOver(window->Text2[2], QStringLiteral("7"));
    chooseTab(2);
    EXPECT_EQ(stored(2, QStringLiteral("n3")).toDouble(), 7);
    EXPECT_EQ(window->Text3[2]->text(), QStringLiteral("6")) << "the same place on 间接费 is row 3's";
    EXPECT_EQ(stored(3, QStringLiteral("n3")).toDouble(), 6);
    // Row 1's n3 keeps 3.2, the value Text1[2] showed on opening.
    EXPECT_EQ(stored(1, QStringLiteral("n3")).toDouble(), 3.2);

    typeOver(window->Text3[9], QStringLiteral("4.5"));
    chooseTab(0);
    typeOver(window->Text1[1], QStringLiteral("2.25"));
    // Command1 writes the row shown, row 1, and closes; row 3's edit was already written when tab
    // 0 was chosen.
    click(window->Command1);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(stored(3, QStringLiteral("n10")).toDouble(), 4.5);
    EXPECT_EQ(stored(1, QStringLiteral("n2")).toDouble(), 2.25);
    EXPECT_EQ(stored(2, QStringLiteral("n10")).toDouble(), 7);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormfeilushuruTest, TickingLabourOnTheLastIndirectLineSetsItsBase) {
    // Clearing m14 on every row makes the tick the only change; Check2[13] pairs with m14.
    db().exec(QStringLiteral("UPDATE feilu SET m14 = 0"));
    open();
    chooseTab(2);
    EXPECT_FALSE(window->Check2[13]->isChecked());
    click(window->Check2[13]);
    // Two clicks on Check2[0] bring m1 back to 0.
    click(window->Check2[0]);
    click(window->Check2[0]);
    // close() returns true and writes row 3; row 2's m14 stays as cleared.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(stored(3, QStringLiteral("m14")).toInt(), 1);
    EXPECT_EQ(stored(3, QStringLiteral("m1")).toInt(), 0);
    EXPECT_EQ(stored(2, QStringLiteral("m14")).toInt(), 0);
}

TEST_F(FormfeilushuruTest, TheAltitudeBandComesFromTheList) {
    open();
    EXPECT_FALSE(window->Combo1->isEditable());
    window->Combo1->setFocus();
    // From "2000以下" two Down keys select index 2, "2500-3000", which Command1 writes as hb of row
    // 1.
    QTest::keyClick(window->Combo1, Qt::Key_Down);
    QTest::keyClick(window->Combo1, Qt::Key_Down);
    click(window->Command1);
    EXPECT_EQ(stored(1, QStringLiteral("hb")).toString(), QStringLiteral("2500-3000"));
}

TEST_F(FormfeilushuruTest, EnterCyclesThroughTheRateBoxesOfTheTabShown) {
    open();
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        chooseTab(tab);
        const auto boxes = rateBoxes(tab);
        // Starting on the last box, the first Enter wraps to box 0.
        click(boxes.back());
        // The loop presses Enter one time more than there are boxes, so the wrap is seen twice:
        // with the six boxes of tab 0, seven presses end on box 0.
        for (size_t step = 0; step <= boxes.size(); ++step) {
            const size_t expected = step % boxes.size();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[expected]->hasFocus(); })) << step;
            QApplication::processEvents();
            // Each box reached by Enter has its whole text selected.
            EXPECT_EQ(boxes[expected]->selectedText(), boxes[expected]->text());
        }
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormfeilushuruTest, ARateThatIsNoSingleNumberIsRefusedAsTheBoxIsLeft) {
    open();
    chooseTab(1);
    // Each of these texts is refused both when the box is left by a click and when Enter is
    // pressed.
    for (const char* text : {"", "abc", "1e39", "5%", "1,5", "."}) {
        SCOPED_TRACE(text);
        typeOver(window->Text2[4], QString::fromUtf8(text));
        click(window->Text2[5]);
        expectRefused();
        EXPECT_TRUE(window->Text2[4]->hasFocus());
        EXPECT_EQ(window->Text2[4]->text(), QString::fromUtf8(text)) << "left as typed";
        // Enter moves on too, and is held back the same way.
        QTest::keyClick(window->Text2[4], Qt::Key_Return);
        // Waits for the prompt instead of checking at once after the key event.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.prompter.asked().empty(); }));
        expectRefused();
        EXPECT_TRUE(window->Text2[4]->hasFocus());
    }
    // Accepted: a sign, surrounding spaces, an exponent, or a point with no digits on one side.
    for (const char* text : {"-3", " 2.5 ", "1E2", ".5", "5."}) {
        SCOPED_TRACE(text);
        typeOver(window->Text2[4], QString::fromUtf8(text));
        click(window->Text2[5]);
        EXPECT_TRUE(f.prompter.asked().empty());
    }
    // No tab change or close happened, so row 2 still holds its stored n5 even after accepted
    // edits.
    EXPECT_EQ(stored(2, QStringLiteral("n5")).toDouble(), 7) << "nothing written while the row is shown";
}

TEST_F(FormfeilushuruTest, ARefusedRateHoldsTheTabAndTheWindow) {
    open();
    chooseTab(1);
    typeOver(window->Text2[13], QStringLiteral("4o"));
    // The refused value blocks the switch: the tab, Data1's row and the focus all stay where they
    // were.
    chooseTab(2);
    expectRefused();
    EXPECT_EQ(window->SSTab1->currentIndex(), 1);
    EXPECT_EQ(window->Data1->position(), 1);
    EXPECT_TRUE(window->Text2[13]->hasFocus());

    // Command1, close() and Escape each prompt once more and leave the window open and the table
    // unchanged.
    click(window->Command1);
    expectRefused();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->close());
    expectRefused();
    QTest::keyClick(window->Text2[13], Qt::Key_Escape);
    ASSERT_FALSE(window.isNull());
    expectRefused();
    EXPECT_EQ(stored(2, QStringLiteral("n14")).toDouble(), 45);

    // Once the value is a number, the same switch passes without a prompt and writes 40 to n14 of
    // row 2.
    typeOver(window->Text2[13], QStringLiteral("40"));
    chooseTab(2);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(stored(2, QStringLiteral("n14")).toDouble(), 40);
}

// Each tab shows its captions whole and every rate box of its own; the pictures are kept when
// ZV_SCREENSHOT_DIR names a folder.
TEST_F(FormfeilushuruTest, EachTabShowsItsCaptionsAndRateBoxes) {
    const QString folder = test::screenshotFolder();
    open();
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        chooseTab(tab);
        test::expectCaptionsShownWhole(window);
        for (QLineEdit* box : rateBoxes(tab)) {
            // Maps the box to window coordinates, so the check fails for a box that lies partly
            // outside the window.
            const QRect at(box->mapTo(window, QPoint(0, 0)), box->size());
            EXPECT_TRUE(box->isVisible() && window->rect().contains(at)) << box->objectName().toStdString();
        }
        // Each tab's picture gets its own name: fees0, fees1, fees2.
        test::saveScreenshot(window, folder, QStringLiteral("fees%1").arg(tab));
    }
}

// Runs in a whole main window, so menu commands and project switches can be tested.
class FormfeilushuruMainWindowTest : public test::MainWindowTest {};

TEST_F(FormfeilushuruMainWindowTest, BothCommandsShowTheOneWindowAndASwitchWritesItsEdits) {
    const QString first = openNewProject(QStringLiteral("first.mdb"));
    // The menu item and command "x4" must reach the one window, found by its object name.
    trigger(QStringLiteral("menudanjiafeilushuru"));
    auto* fees = qobject_cast<Formfeilushuru*>(window->windows().find(QStringLiteral("Formfeilushuru")));
    ASSERT_TRUE(fees);
    window->runCommand(QStringLiteral("x4"));
    EXPECT_EQ(window->windows().find(QStringLiteral("Formfeilushuru")), fees);
    fees->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fees));
    typeOver(fees->Text1[3], QStringLiteral("7.5"));

    // Opening another project closes the window, and Text1[3]'s pending edit goes to n4 of the
    // first project's first record.
    openNewProject(QStringLiteral("second.mdb"));
    EXPECT_FALSE(window->windows().find(QStringLiteral("Formfeilushuru")));
    auto firstDb = Database::open(first);
    EXPECT_EQ(firstDb->readAll(kTable, QStringLiteral("id")).front().value(QStringLiteral("n4")).toDouble(),
              7.5);
}

}  // namespace
