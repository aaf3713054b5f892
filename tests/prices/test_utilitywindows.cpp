/*
 * Tests the air, water and electricity price input windows over a price project opened from
 * "w.mdb". Each test opens a window through the fixture's open<W>(), which keeps it in a QPointer,
 * so a window destroyed on closing reads as null afterwards, and TearDown deletes any window still
 * alive. The tests drive the window with focus, key presses, clicks and typing. They then check
 * the widgets, the rows of the elect and winwater tables read through stored(), and the messages
 * the prompter recorded. The air and water windows share one WinwaterInputWindow layout, so a
 * table of cases runs one test body over both, on rows 1 and 2. The last test runs the windows
 * inside the main window shell and checks what a project switch does to them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/database.h"
#include "common/databinding.h"
#include "prices/formcailiaoshuru_dian1.h"
#include "prices/formcailiaoshuru_feng1.h"
#include "prices/formcailiaoshuru_shui1.h"
#include "prices/pricefixture.h"
#include "prices/utilityprices.h"
#include "support/fixtures.h"

using namespace zv;
using test::click;
using test::typeOver;

namespace {

// The only message a refused number box may raise; expectRefused checks for exactly this text
// under the window's caption.
const QString kBadNumber = QStringLiteral("数据输入有误，请改正！");
const QString kElect = QStringLiteral("elect");
const QString kWinwater = QStringLiteral("winwater");

// Chooses a count from the list with the keyboard, as a user would.
void chooseCount(QComboBox* combo, int count) {
    combo->setFocus(Qt::OtherFocusReason);
    // Home lands on the first item, "0", and each Down moves one item on; the items run "0" to "6"
    // in order, so count 4 ends on "4". The event pass lets the window show or hide its pair boxes
    // before the caller checks them.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int k = 0; k < count; ++k) QTest::keyClick(combo, Qt::Key_Down);
    QApplication::processEvents();
}

template <size_t N>
QStringList texts(const std::array<QLineEdit*, N>& boxes) {
    QStringList list;
    // A null entry reads as "-", so arrays with a gap, like the electricity Text2 with no box at
    // index 4, still compare as one list.
    for (QLineEdit* box : boxes) list << (box ? box->text() : QStringLiteral("-"));
    return list;
}

// How many of the twelve machine boxes show; -1 when those that show are not the first ones.
int shownPairBoxes(const std::array<QLineEdit*, UtilityInputWindow::PairBoxCount>& boxes) {
    // isHidden is used rather than isVisible, so the count follows what the window hid, whether or
    // not the window itself is on screen.
    int shown = 0;
    while (shown < UtilityInputWindow::PairBoxCount && !boxes[shown]->isHidden()) ++shown;
    // Any shown box after the first hidden one makes the layout invalid: with boxes 0-3 shown, 4
    // hidden and 7 shown, the result is -1.
    for (int i = shown; i < UtilityInputWindow::PairBoxCount; ++i)
        if (!boxes[i]->isHidden()) return -1;
    return shown;
}

// The labels of a frame's boxes, top to bottom.
QStringList labelsOf(QWidget* frame) {
    std::vector<QLabel*> labels;
    // Only labels with a buddy count, so frame headings with no box of their own are left out.
    for (QLabel* label : frame->findChildren<QLabel*>())
        if (label->buddy()) labels.push_back(label);
    // Sorting by y gives the order on screen, not the order in which the labels were created.
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    QStringList list;
    for (QLabel* label : labels) {
        EXPECT_LT(label->x(), label->buddy()->x()) << "a label stands left of its box";
        list << label->text();
    }
    return list;
}

QStringList items(QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i) list << combo->itemText(i);
    return list;
}

// Fixture shared by every window test: each test gets a fresh project and at most one window
// tracked in `window`.
class UtilityWindowTest : public test::PriceProjectTest {
  public:
    void SetUp() override { openProject(QStringLiteral("w.mdb")); }
    void TearDown() override {
        // Deleting through a null QPointer does nothing, so a window already closed and destroyed
        // is skipped. The window goes before the project database is released.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
    }
    // Every pair of a winwater row filled, so that no pair box is empty.
    void fillPairs(int row, int count) {
        // Sets the shown count in kind, then P1..P6 to 8101..8106 and N1..N6 to 1..6; for k = 3
        // that is P3 = 8103 and N3 = 3.
        FieldValues values{{QStringLiteral("kind"), count}};
        for (int k = 1; k <= 6; ++k) {
            values.emplace_back(QStringLiteral("P%1").arg(k), 8100 + k);
            values.emplace_back(QStringLiteral("N%1").arg(k), k);
        }
        set(kWinwater, row, values);
    }

    template <class W>
    W* open() {
        auto* w = new W(f.ctx);
        // Storing the window in the QPointer lets TearDown delete it and lets tests see when a
        // close destroyed it.
        window = w;
        EXPECT_TRUE(test::showActive(w));
        return w;
    }

    void expectRefused(const QString& title) {
        expectOnlyMessage(title, kBadNumber);
        // On a fatal failure the prompter is left as it is, so its messages stay for the report.
        if (HasFatalFailure()) return;
        // Clearing lets the next step of the same test expect an empty prompter again.
        f.prompter.clear();
    }
    void pressEnterIn(QLineEdit* box, QWidget* expected) {
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, Qt::Key_Return);
        // Focus moves through queued events, so the check waits for it; a failure names the box
        // left and the box expected.
        EXPECT_TRUE(QTest::qWaitFor([&] { return expected->hasFocus(); }))
            << box->objectName().toStdString() << " -> " << expected->objectName().toStdString();
        QApplication::processEvents();
    }

    QPointer<QWidget> window;
};

// The two winwater windows, told apart by their wording and their row.
struct WinwaterWindowCase {
    const char* name;
    // Builds the window through the fixture's open<W>(), so it is tracked like any other opened
    // window.
    std::function<WinwaterInputWindow*(UtilityWindowTest&)> open;
    // The one-based winwater row the window edits: 1 for air, 2 for water.
    int row;
    const char* caption;
    const char* parameterFrame;
    QStringList labels;
    const char* codeHeading;
    QStringList values;  // the template's row: XS2, LOST, TANXIAO, VOL
    // The count the list should show for that row: "1" on the air row, "0" on the water row.
    const char* count;
};

class WinwaterWindowTest : public UtilityWindowTest {
  public:
    // The air case is winwater row 1 and the water case row 2; the values are the rows as the
    // template project holds them.
    static std::vector<WinwaterWindowCase> cases() {
        return {
            {"air",
             [](UtilityWindowTest& t) { return t.open<Formcailiaoshuru_feng1>(); },
             1,
             "风价输入",
             "Frame2",
             {"空压机能量利用系数", "供风损耗率（%）", "维修摊销费（元/立米）", "空压机总容量（立米/分）",
              "空压机和水泵种类"},
             "机械台时号",
             {"0.75", "10", "0.003", "27"},
             "1"},
            {"water",
             [](UtilityWindowTest& t) { return t.open<FormCAILIAOSHURU_SHUI1>(); },
             2,
             "水价输入",
             "Frame3",
             {"水泵能量利用系数", "供水损耗率（%）", "维修摊销费（元/立方米）", "水泵总流量（立米/小时）",
              "水泵种类"},
             "机械台班号",
             {"0.8", "8", "0.03", "200"},
             "0"},
        };
    }
};

TEST_F(WinwaterWindowTest, EachWindowShowsItsRowWithItsWording) {
    for (const WinwaterWindowCase& c : cases()) {
        SCOPED_TRACE(c.name);
        WinwaterInputWindow* w = c.open(*this);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        // Neither a maximise nor a minimise button may be offered.
        EXPECT_FALSE(w->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
        EXPECT_EQ(w->ParameterFrame->objectName(), QString::fromLatin1(c.parameterFrame));
        EXPECT_EQ(w->ParameterFrame->title(), QString::fromUtf8(c.caption));
        EXPECT_EQ(labelsOf(w->ParameterFrame), c.labels);
        EXPECT_EQ(w->Frame1->title(), QStringLiteral("机械台时数量"));
        QStringList headings;
        for (QLabel* label : w->Frame1->findChildren<QLabel*>()) headings << label->text();
        EXPECT_EQ(headings, (QStringList{QString::fromUtf8(c.codeHeading), "机械数量"}));
        EXPECT_LT(w->ParameterFrame->x(), w->Frame1->x());
        // y + height - 1 is the frame's last pixel row, so the first button must start below the
        // frame.
        EXPECT_GT(w->Command1[0]->y(), w->Frame1->y() + w->Frame1->height() - 1) << "buttons under the pairs";
        EXPECT_EQ(w->Command1[0]->text(), QStringLiteral("确定"));
        EXPECT_EQ(w->Command1[1]->text(), QStringLiteral("退出"));
        // The twelve boxes form six pairs: an even index holds a machine code and the odd index
        // after it holds its count.
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(w->Text2[i]->objectName(), QStringLiteral("Text2_%1").arg(i));
            if (i >= 2) {
                EXPECT_GT(w->Text2[i]->y(), w->Text2[i - 2]->y()) << "pairs top to bottom";
            }
            if (i % 2) {
                EXPECT_EQ(w->Text2[i]->y(), w->Text2[i - 1]->y()) << "code and count on one line";
            }
        }

        // The data position is zero-based, so row 1 is position 0 and row 2 is position 1.
        EXPECT_EQ(w->Data1->position(), c.row - 1);
        EXPECT_EQ(texts(w->Text1), c.values);
        EXPECT_FALSE(w->Combo1->isEditable());
        EXPECT_EQ(items(w->Combo1), (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
        EXPECT_EQ(w->Combo1->currentText(), QString::fromLatin1(c.count));
        // Each counted machine shows two boxes: the air count of 1 shows 2, the water count of 0
        // shows none.
        EXPECT_EQ(shownPairBoxes(w->Text2), 2 * w->Combo1->currentText().toInt());
        EXPECT_TRUE(f.prompter.asked().empty());
        // Deleting the window nulls the QPointer before the next case opens its own.
        delete w;
    }
    // The air window shows the sample compressors.
    auto* air = open<Formcailiaoshuru_feng1>();
    EXPECT_EQ(air->Text2[0]->text(), QStringLiteral("9030"));
    EXPECT_EQ(air->Text2[1]->text(), QStringLiteral("3"));
}

TEST_F(WinwaterWindowTest, TheCountShowsItsPairs) {
    set(kWinwater, 2, {{QStringLiteral("kind"), 3}});
    auto* water = open<FormCAILIAOSHURU_SHUI1>();
    EXPECT_EQ(shownPairBoxes(water->Text2), 6) << "the stored count of 3";
    // The counts go up and down, and through both ends of the list, 0 and 6.
    for (const auto& [count, shown] :
         std::vector<std::pair<int, int>>{{2, 4}, {5, 10}, {0, 0}, {6, 12}, {1, 2}}) {
        chooseCount(water->Combo1, count);
        EXPECT_EQ(shownPairBoxes(water->Text2), shown) << count;
    }
    // The size stays: hidden lines keep their place.
    const QSize size = water->size();
    chooseCount(water->Combo1, 4);
    QApplication::processEvents();
    EXPECT_EQ(water->size(), size);
    // 确定 stores the chosen count 4 in water row 2 and leaves the same eight boxes shown; air row 1
    // keeps its count of 1.
    click(water->Command1[0]);
    EXPECT_EQ(stored(kWinwater, 2, "kind").toInt(), 4);
    EXPECT_EQ(shownPairBoxes(water->Text2), 8);
    EXPECT_EQ(stored(kWinwater, 1, "kind").toInt(), 1);
    delete water;

    // An empty count chooses nothing: all six pairs show.
    set(kWinwater, 1, {{QStringLiteral("kind"), QVariant()}});
    auto* air = open<Formcailiaoshuru_feng1>();
    EXPECT_EQ(air->Combo1->currentText(), QString());
    EXPECT_EQ(shownPairBoxes(air->Text2), 12);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(WinwaterWindowTest, EditsGoIntoTheWindowsOwnRow) {
    auto* water = open<FormCAILIAOSHURU_SHUI1>();
    // Text1 follows the row's order XS2, LOST, TANXIAO, VOL, so index 1 is LOST.
    typeOver(water->Text1[1], QStringLiteral("6.5"));
    chooseCount(water->Combo1, 1);
    typeOver(water->Text2[0], QStringLiteral("8301"));
    typeOver(water->Text2[1], QStringLiteral("2"));
    // 确定 stores the edits and leaves the window open on its row.
    click(water->Command1[0]);
    EXPECT_TRUE(water->isVisible());
    EXPECT_EQ(water->Data1->position(), 1) << "back on the water row after 确定";
    EXPECT_EQ(water->Text1[1]->text(), QStringLiteral("6.5"));
    EXPECT_EQ(stored(kWinwater, 2, "LOST").toDouble(), 6.5);
    EXPECT_EQ(stored(kWinwater, 2, "P1").toInt(), 8301);
    EXPECT_EQ(stored(kWinwater, 2, "N1").toDouble(), 2);
    EXPECT_EQ(stored(kWinwater, 2, "kind").toInt(), 1);
    EXPECT_EQ(stored(kWinwater, 1, "LOST").toDouble(), 10) << "the air row is untouched";
    EXPECT_EQ(stored(kWinwater, 1, "P1").toInt(), 9030);
    delete water;

    auto* air = open<Formcailiaoshuru_feng1>();
    typeOver(air->Text1[3], QStringLiteral("36"));
    // 退出 stores the pending VOL of 36 in air row 1 before closing; water row 2 keeps 200.
    click(air->Command1[1]);
    EXPECT_TRUE(window.isNull()) << "退出 closes";
    EXPECT_EQ(stored(kWinwater, 1, "VOL").toDouble(), 36);
    EXPECT_EQ(stored(kWinwater, 2, "VOL").toDouble(), 200);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(WinwaterWindowTest, EnterMovesWithinTheGroupAndWraps) {
    // Filling all six pairs shows all twelve boxes with numbers in them, so leaving any box raises
    // no message.
    fillPairs(2, 6);
    auto* water = open<FormCAILIAOSHURU_SHUI1>();
    pressEnterIn(water->Text1[0], water->Text1[1]);
    // Enter in the last parameter box wraps to the first and selects its whole text.
    pressEnterIn(water->Text1[3], water->Text1[0]);
    EXPECT_EQ(water->Text1[0]->selectedText(), water->Text1[0]->text());
    // In the pairs Enter goes code to count to the next pair's code, and from box 11 back to box
    // 0.
    pressEnterIn(water->Text2[0], water->Text2[1]);
    pressEnterIn(water->Text2[1], water->Text2[2]);
    pressEnterIn(water->Text2[11], water->Text2[0]);
    // With two pairs shown the next box shown after the last is the first.
    chooseCount(water->Combo1, 2);
    // With two pairs only boxes 0-3 show, so Enter in box 3 skips the hidden boxes and wraps to
    // box 0.
    pressEnterIn(water->Text2[3], water->Text2[0]);
    EXPECT_TRUE(water->isVisible());
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(WinwaterWindowTest, ABoxThatIsNoNumberCannotBeLeft) {
    fillPairs(1, 6);
    fillPairs(2, 6);
    for (const WinwaterWindowCase& c : cases()) {
        SCOPED_TRACE(c.name);
        WinwaterInputWindow* w = c.open(*this);
        const QString title = QString::fromUtf8(c.caption);
        // One parameter box and one count box are checked; `other` is the first box of the same
        // group, the target of the click.
        for (QLineEdit* box : {w->Text1[2], w->Text2[3]}) {
            SCOPED_TRACE(box->objectName().toStdString());
            QLineEdit* other = box == w->Text1[2] ? w->Text1[0] : w->Text2[0];
            // Each refused text raises the message, keeps the focus in the box and leaves the text
            // as typed.
            for (const char* text : {"", "abc", "1e39", "5%", "1,5"}) {
                SCOPED_TRACE(text);
                typeOver(box, QString::fromUtf8(text));
                click(other);
                expectRefused(title);
                EXPECT_TRUE(box->hasFocus());
                EXPECT_EQ(box->text(), QString::fromUtf8(text)) << "left as typed";
            }
            // These texts are accepted: a sign, spaces around the number, an upper-case exponent
            // and no leading zero.
            for (const char* text : {"-3", " 2.5 ", "1E2", ".5"}) {
                SCOPED_TRACE(text);
                typeOver(box, QString::fromUtf8(text));
                click(other);
                EXPECT_TRUE(f.prompter.asked().empty());
            }
        }
        // A refused text holds 确定, 退出 and the close box, and never reaches the table.
        typeOver(w->Text1[1], QStringLiteral("x"));
        click(w->Command1[0]);
        expectRefused(title);
        click(w->Command1[1]);
        expectRefused(title);
        ASSERT_FALSE(window.isNull());
        EXPECT_FALSE(w->close());
        expectRefused(title);
        // The stored LOST is still the template's: 10 on the air row, 8 on the water row.
        EXPECT_EQ(stored(kWinwater, c.row, "LOST").toDouble(), c.row == 1 ? 10 : 8);
        // The refused text stands selected in its box, ready to be typed over.
        ASSERT_TRUE(w->Text1[1]->hasFocus());
        EXPECT_EQ(w->Text1[1]->selectedText(), QStringLiteral("x"));
        // The refused "x" is selected, so typing "7" replaces it and LOST becomes 7.
        QTest::keyClicks(w->Text1[1], QStringLiteral("7"));
        click(w->Command1[1]);
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_EQ(stored(kWinwater, c.row, "LOST").toDouble(), 7);
        // TANXIAO holds 0.5 because ".5" was the last text accepted in Text1[2], stored when 退出
        // closed the window.
        EXPECT_EQ(stored(kWinwater, c.row, "TANXIAO").toDouble(), 0.5);
    }
}

TEST_F(WinwaterWindowTest, AnEmptyStoredValueMustBeFilledBeforeItsBoxIsLeftButNotToClose) {
    set(kWinwater, 2, {{QStringLiteral("XS2"), QVariant()}});
    auto* water = open<FormCAILIAOSHURU_SHUI1>();
    // Entering the empty box and leaving it without typing is refused the same way as bad text.
    click(water->Text1[0]);
    click(water->Text1[1]);
    expectRefused(QStringLiteral("水价输入"));
    EXPECT_TRUE(water->Text1[0]->hasFocus());
    // Nothing was typed, so closing has nothing to refuse and nothing to store.
    click(water->Command1[1]);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_TRUE(stored(kWinwater, 2, "XS2").isNull());
}

TEST_F(UtilityWindowTest, TheElectricityWindowShowsBothRowsInThreeFrames) {
    auto* w = open<FormCAILIAOSHURU_DIAN1>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("电价输入"));
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(w->Frame1->title(), QStringLiteral("电网电价"));
    EXPECT_EQ(w->Frame2->title(), QStringLiteral("柴油机组发电"));
    EXPECT_EQ(w->Frame3->title(), QStringLiteral("机械台时数量"));
    // The three frames stand left to right and do not overlap.
    EXPECT_LT(w->Frame1->x() + w->Frame1->width(), w->Frame2->x());
    EXPECT_LT(w->Frame2->x() + w->Frame2->width(), w->Frame3->x());
    EXPECT_EQ(labelsOf(w->Frame1), (QStringList{"占总发电量的比例%", "基本电价（元/度）", "高压线路损耗率%",
                                                "变配电损耗率%", "维修摊销费（元/度）"}));
    EXPECT_EQ(labelsOf(w->Frame2),
              (QStringList{"占总发电量的比例%", "发电机出力系数", "厂用电率%", "变配电损耗率%",
                           "维修摊销费（元/度）", "发电机组总容量", "发电机种类"}));
    EXPECT_GT(w->Combo1->y(), w->Text2[6]->y()) << "the count at the foot of the generators";
    QStringList headings;
    for (QLabel* label : w->Frame3->findChildren<QLabel*>()) headings << label->text();
    EXPECT_EQ(headings, (QStringList{"机械台时号", "机械数量"}));
    // Text2 has no box at index 4, so texts() shows "-" in that place below.
    EXPECT_EQ(w->Text2[4], nullptr);
    EXPECT_EQ(w->Text2[6]->objectName(), QStringLiteral("Text2_6"));
    EXPECT_EQ(w->Text3[11]->objectName(), QStringLiteral("Text3_11"));
    EXPECT_GT(w->Command1[1]->x(), w->Frame3->x()) << "buttons at the bottom right";
    EXPECT_GT(w->Command1[1]->y(), w->Frame3->y() + w->Frame3->height() - 1);

    // Data1 sits on elect row 1 and Data2 on elect row 2.
    EXPECT_EQ(w->Data1->position(), 0);
    EXPECT_EQ(w->Data2->position(), 1);
    EXPECT_EQ(texts(w->Text1), (QStringList{"100", "0.55", "5", "6", "0.025"}));
    EXPECT_EQ(texts(w->Text2), (QStringList{"0", "0.8", "4", "6", "-", "0.03", "400"}));
    EXPECT_FALSE(w->Combo1->isEditable());
    EXPECT_EQ(items(w->Combo1), (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
    // The stored generator count is 0, so no machine line shows.
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("0"));
    EXPECT_EQ(shownPairBoxes(w->Text3), 0);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(UtilityWindowTest, TheGeneratorCountShowsItsMachineLines) {
    set(kElect, 2, {{QStringLiteral("kind"), 2}});
    auto* w = open<FormCAILIAOSHURU_DIAN1>();
    EXPECT_EQ(shownPairBoxes(w->Text3), 4) << "the stored count of 2";
    for (const auto& [count, shown] : std::vector<std::pair<int, int>>{{3, 6}, {0, 0}, {6, 12}}) {
        chooseCount(w->Combo1, count);
        EXPECT_EQ(shownPairBoxes(w->Text3), shown) << count;
    }
    // Hiding machine lines leaves the two column headings in place and shown.
    EXPECT_EQ(w->Frame3->findChildren<QLabel*>().size(), 2) << "the headings stay";
    for (QLabel* heading : w->Frame3->findChildren<QLabel*>()) EXPECT_FALSE(heading->isHidden());
}

TEST_F(UtilityWindowTest, ElectricityEditsGoIntoTheirRowsAndTheCalculationUsesThem) {
    set(kElect, 2,
        {{QStringLiteral("p1"), 8001},
         {QStringLiteral("n1"), 1},
         {QStringLiteral("p2"), 8001},
         {QStringLiteral("n2"), 1},
         {QStringLiteral("p3"), 8001},
         {QStringLiteral("n3"), 1}});
    auto* w = open<FormCAILIAOSHURU_DIAN1>();
    // Text1[1] is the basic price; Text2[0] is the generator share, Text2[6] the total capacity,
    // and Text3[6] and Text3[7] form pair 4.
    typeOver(w->Text1[1], QStringLiteral("0.6"));
    typeOver(w->Text2[0], QStringLiteral("10"));
    typeOver(w->Text2[6], QStringLiteral("500"));
    chooseCount(w->Combo1, 4);
    typeOver(w->Text3[6], QStringLiteral("8004"));
    typeOver(w->Text3[7], QStringLiteral("2"));
    click(w->Command1[0]);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Data2->position(), 1) << "Data2 back on row 2 after 确定";
    EXPECT_EQ(w->Text2[6]->text(), QStringLiteral("500"));
    // The grid fields go to row 1 and the generator fields to row 2; p4 is written only in row 2.
    EXPECT_EQ(stored(kElect, 1, "jbprice").toDouble(), 0.6);
    EXPECT_EQ(stored(kElect, 1, "blv").toDouble(), 100) << "the grid's share is row 1's";
    EXPECT_EQ(stored(kElect, 2, "blv").toDouble(), 10);
    EXPECT_EQ(stored(kElect, 2, "vol").toDouble(), 500);
    EXPECT_EQ(stored(kElect, 2, "kind").toInt(), 4);
    EXPECT_EQ(stored(kElect, 2, "p4").toInt(), 8004);
    EXPECT_EQ(stored(kElect, 2, "n4").toDouble(), 2);
    EXPECT_TRUE(stored(kElect, 1, "p4").isNull());
    click(w->Command1[1]);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(f.prompter.asked().empty());

    // Three machines of 200 and two of 100 an hour: 800.
    db().addRow(QStringLiteral("tdefeiyong"), {{QStringLiteral("nn"), 8001}, {QStringLiteral("price"), 200}});
    db().addRow(QStringLiteral("tdefeiyong"), {{QStringLiteral("nn"), 8004}, {QStringLiteral("price"), 100}});
    CalcElectricityPrice(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    // The grid formula is price .6 over (1 - 5%) and (1 - 6%), plus .025.
    EXPECT_EQ(stored(kElect, 1, "gongshi1").toString(), QStringLiteral(".6/(1-.05)/(1-.06)+.025"));
    // The generator formula is 800 over capacity 500 and factor .8, then over (1 - 4%) and (1 -
    // 6%), plus .03.
    EXPECT_EQ(stored(kElect, 2, "gongshi2").toString(), QStringLiteral("800/500/.8/(1-.04)/(1-.06)+.03"));
}

TEST_F(UtilityWindowTest, ElectricityEnterOrder) {
    set(kElect, 2, {{QStringLiteral("kind"), 6}});
    auto* w = open<FormCAILIAOSHURU_DIAN1>();
    pressEnterIn(w->Text1[0], w->Text1[1]);
    pressEnterIn(w->Text1[4], w->Text1[0]);
    pressEnterIn(w->Text2[1], w->Text2[2]);
    // Enter from Text2[3] goes to Text2[5] because index 4 has no box; from Text2[6] it wraps to
    // Text2[0] and selects its text.
    pressEnterIn(w->Text2[3], w->Text2[5]);
    pressEnterIn(w->Text2[6], w->Text2[0]);
    EXPECT_EQ(w->Text2[0]->selectedText(), w->Text2[0]->text());
    // Enter in a machine line does nothing.
    for (QLineEdit* line : {w->Text3[0], w->Text3[11]}) {
        line->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(line->hasFocus());
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(UtilityWindowTest, ElectricityNumberBoxesRefuseBadTextTheMachineLinesDoNot) {
    auto* w = open<FormCAILIAOSHURU_DIAN1>();
    const QString title = QStringLiteral("电价输入");
    for (QLineEdit* box : {w->Text1[2], w->Text2[5]}) {
        SCOPED_TRACE(box->objectName().toStdString());
        for (const char* text : {"", "abc", "1e39"}) {
            SCOPED_TRACE(text);
            typeOver(box, QString::fromUtf8(text));
            // The click target is another Text1 box, never the box under test.
            click(w->Text1[0] == box ? w->Text1[1] : w->Text1[0]);
            expectRefused(title);
            EXPECT_TRUE(box->hasFocus());
            EXPECT_EQ(box->text(), QString::fromUtf8(text));
        }
        // A good number in the box clears the refusal and leaving it raises nothing.
        typeOver(box, QStringLiteral("5"));
        click(w->Text1[0]);
        EXPECT_TRUE(f.prompter.asked().empty());
    }

    // A machine line is checked by the calculation, but letters cannot be stored as a code: the
    // window says so and stays open with the text, until it is put right.
    chooseCount(w->Combo1, 1);
    typeOver(w->Text3[0], QStringLiteral("abc"));
    // Leaving a machine line with letters raises nothing; the failure comes only when 退出 stores
    // the row.
    click(w->Text3[1]);
    EXPECT_TRUE(f.prompter.asked().empty());
    click(w->Command1[1]);
    ASSERT_FALSE(window.isNull());
    // The one message uses the window's caption and begins with the shown error prefix.
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked().front().title, title);
    EXPECT_TRUE(f.prompter.asked().front().text.startsWith(QStringLiteral("操作出错! ")));
    f.prompter.clear();
    EXPECT_EQ(w->Text3[0]->text(), QStringLiteral("abc"));
    typeOver(w->Text3[0], QStringLiteral("8001"));
    click(w->Command1[1]);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(f.prompter.asked().empty());
    // After the code is corrected, 退出 closes and stores the code and the two accepted 5s from
    // before.
    EXPECT_EQ(stored(kElect, 2, "p1").toInt(), 8001);
    EXPECT_EQ(stored(kElect, 1, "lost2").toDouble(), 6);
    EXPECT_EQ(stored(kElect, 1, "lost1").toDouble(), 5);
    EXPECT_EQ(stored(kElect, 2, "tanxiao2").toDouble(), 5);
}

TEST_F(UtilityWindowTest, WithoutTheirRowsTheWindowsDoNotOpen) {
    // Only row 1 is left in winwater and in elect.
    db().deleteRow(kWinwater, rowOf(kWinwater, 2).rowid);
    db().deleteRow(kElect, rowOf(kElect, 2).rowid);
    // Both the water window and the electricity window throw DbError when their row 2 is missing.
    EXPECT_THROW(FormCAILIAOSHURU_SHUI1 water(f.ctx), DbError) << "it would edit the air row";
    EXPECT_THROW(FormCAILIAOSHURU_DIAN1 electricity(f.ctx), DbError);
    // The air window needs only row 1 and opens on position 0.
    Formcailiaoshuru_feng1 air(f.ctx);
    EXPECT_EQ(air.Data1->position(), 0);
}

// The three windows over the worked examples show their captions whole and the examples' figures; the
// pictures are kept when ZV_SCREENSHOT_DIR names a folder.
TEST_F(UtilityWindowTest, ShowTheWorkedExamplesWithTheirCaptionsWhole) {
    const QString folder = test::screenshotFolder();
    // True if a box the window shows holds exactly the given text.
    const auto shows = [](QWidget* w, const char* text) {
        for (QLineEdit* box : w->findChildren<QLineEdit*>())
            if (box->isVisibleTo(w) && box->text() == QLatin1String(text)) return true;
        return false;
    };
    // The worked examples.
    setElectricityRows();
    set(kWinwater, 2,
        {{QStringLiteral("kind"), 2},
         {QStringLiteral("P1"), 8101},
         {QStringLiteral("N1"), 2},
         {QStringLiteral("P2"), 8102},
         {QStringLiteral("N2"), 1},
         {QStringLiteral("VOL"), 60},
         {QStringLiteral("LOST"), 5},
         {QStringLiteral("TANXIAO"), 0.02}});
    QWidget* shown = open<FormCAILIAOSHURU_DIAN1>();
    test::expectCaptionsShownWhole(shown);
    EXPECT_TRUE(shows(shown, "70") && shows(shown, "8001")) << "the electricity rows";
    test::saveScreenshot(shown, folder, QStringLiteral("dian"));
    // Each window is deleted before the next opens, so only one is on screen for its picture;
    // TearDown deletes the last.
    delete window.data();
    shown = open<FormCAILIAOSHURU_SHUI1>();
    test::expectCaptionsShownWhole(shown);
    EXPECT_TRUE(shows(shown, "60") && shows(shown, "8101")) << "the water row";
    test::saveScreenshot(shown, folder, QStringLiteral("shui"));
    delete window.data();
    shown = open<Formcailiaoshuru_feng1>();
    test::expectCaptionsShownWhole(shown);
    test::saveScreenshot(shown, folder, QStringLiteral("feng"));
}

// Runs the windows in the main window shell, where they are opened and tracked by name.
class UtilityWindowShellTest : public test::MainWindowTest {};

TEST_F(UtilityWindowShellTest, AProjectSwitchStoresTheEditAndClosesTheWindows) {
    const QString first = openNewProject(QStringLiteral("first.mdb"));
    AppContext& ctx = f.ctx;
    // showModeless opens the water window from its factory under its name; the cast checks that
    // the window returned is that type.
    auto* water = qobject_cast<FormCAILIAOSHURU_SHUI1*>(window->showModeless(
        QStringLiteral("FormCAILIAOSHURU_SHUI1"), [&ctx] { return new FormCAILIAOSHURU_SHUI1(ctx); }));
    ASSERT_TRUE(water);
    window->showModeless(QStringLiteral("FormCAILIAOSHURU_DIAN1"),
                         [&ctx] { return new FormCAILIAOSHURU_DIAN1(ctx); });
    water->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(water));
    // The TANXIAO edit is typed but not committed by 确定 or 退出.
    typeOver(water->Text1[2], QStringLiteral("0.025"));

    openNewProject(QStringLiteral("second.mdb"));
    // After the switch neither window is found under its name.
    EXPECT_FALSE(window->windows().find(QStringLiteral("FormCAILIAOSHURU_SHUI1")));
    EXPECT_FALSE(window->windows().find(QStringLiteral("FormCAILIAOSHURU_DIAN1")));
    auto firstDb = Database::open(first);
    // readAll is zero-based, so at(1) is water row 2, which holds the typed 0.025; at(0), air row
    // 1, keeps 0.003.
    EXPECT_EQ(firstDb->readAll(kWinwater).at(1).value(QStringLiteral("TANXIAO")).toDouble(), 0.025);
    EXPECT_EQ(firstDb->readAll(kWinwater).at(0).value(QStringLiteral("TANXIAO")).toDouble(), 0.003);
}

}  // namespace
