/*
 * Tests the options form and the estimate-options reader against a project database whose
 * xuanxiang table holds one option per row. Row 0 holds the money unit and row 1 the decimals,
 * then come the step flags, then the sand, stone and block-stone base prices in rows 14 to 16.
 * Each fixture test rewrites that table with setRows, opens the form with open() and works its
 * widgets with real focus, key and mouse events. It then reads the table back with storedRows to
 * compare both values and column types. Messages go to a scripted prompter, whose asked() list
 * records each one the code raised.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/formxuanxiang.h"
#include "common/estimateoptions.h"
#include "mainwindowfixture.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// One stored row: x1 carries the number (a step flag or a base price), and y1 carries the text
// (the unit or decimals caption, or kNoText).
struct OptionRowValue {
    QVariant x1;
    QVariant y1;
};

// A null QVariant of string type, used where a row's y1 has no text; storedRows reads it back as
// an empty field.
const QVariant kNoText = QVariant(QMetaType::fromType<QString>());

// The template's options with distinct base prices and a few steps switched off.
std::vector<OptionRowValue> sampleRows(int count) {
    std::vector<OptionRowValue> rows = {{0.0, QStringLiteral("万元")}, {0.0, QStringLiteral("3 位")}};
    // After the unit 万元 and the decimals 3 位, each step row is off when its step number is a
    // multiple of 3 (steps 0, 3, 6, 9) and on otherwise.
    for (int step = 0; step < OptionRow::StepCount; ++step)
        rows.push_back({step % 3 == 0 ? 0.0 : 1.0, kNoText});
    // After the two leading rows and the step rows, this price lands at row 14 (box 0). The 0.5 in
    // row 15 lets a test see that the leading zero survives display.
    rows.push_back({70.5, kNoText});
    rows.push_back({0.5, kNoText});
    rows.push_back({71.5, kNoText});
    // Rows 17 to 19 lie past the options the code reads, with distinct values 1809, 1909.5 and
    // 2010, so a test can see they are never touched.
    for (int extra = 18; extra <= 20; ++extra) rows.push_back({extra * 100.5, QStringLiteral("spare")});
    // Cuts the list down to count rows, so a short table loses its later options first. A count
    // above 20 would pad the list with rows of null QVariants.
    rows.resize(static_cast<size_t>(count));
    return rows;
}

class FormxuanxiangTest : public ::testing::Test {
  protected:
    // Each test starts from the template opened as options.mdb; tests that need other values
    // overwrite its table with setRows.
    void SetUp() override { f.openProject(QStringLiteral("options.mdb")); }
    void TearDown() override {
        // A form closed with WA_DeleteOnClose has already nulled the QPointer, and deleting null
        // does nothing. The form is removed before the project database is dropped.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
    }

    Database& db() { return *f.ctx.ProjectDatabase; }
    void setRows(const std::vector<OptionRowValue>& rows) {
        // Empties the table first, so the added rows are the only ones, in insertion order, which
        // storedRows reads back by rowid.
        db().deleteAll(QStringLiteral("xuanxiang"));
        for (const OptionRowValue& r : rows)
            db().addRow(QStringLiteral("xuanxiang"),
                        {{QStringLiteral("x1"), r.x1}, {QStringLiteral("y1"), r.y1}});
    }
    // Each row as "x1|y1|type of x1", in stored order.
    QStringList storedRows() {
        QStringList rows;
        // The SQL typeof of x1 lets a test tell a number written back as real from one written as
        // text or integer.
        Query q = db().exec(QStringLiteral("SELECT x1, y1, typeof(x1) FROM xuanxiang ORDER BY rowid"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return rows;
    }
    void open() {
        window = new Formxuanxiang(f.ctx);
        // Closing the form deletes it, after which window reads null.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->activateWindow();
        // Focus changes, and the checks made when a box is left, take effect only in the active
        // window, so the tests wait for activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Text1 holds the three base-price boxes, matching rows 14, 15 and 16 in that order.
    QLineEdit* box(int i) { return window->Text1[i]; }
    // Clicks into a box and types over its whole text.
    void typeInto(int i, const QString& text) {
        box(i)->setFocus(Qt::MouseFocusReason);
        // Lets the focus-in reach the box before its text is selected, so the typing replaces the
        // whole text.
        QApplication::processEvents();
        box(i)->selectAll();
        // An empty text is typed as a single Backspace, which deletes the selection and leaves the
        // box blank.
        if (text.isEmpty())
            QTest::keyClick(box(i), Qt::Key_Backspace);
        else
            QTest::keyClicks(box(i), text);
    }
    void leaveBox(int i) {
        // Tab takes the focus out of the box, which is when the form checks that its text is a
        // number.
        QTest::keyClick(box(i), Qt::Key_Tab);
        QApplication::processEvents();
    }
    void showTab(int index) {
        window->SSTab1->setCurrentIndex(index);
        QApplication::processEvents();  // lays out the page that comes into view
    }
    // A check box takes clicks on its box and caption only, not on the rest of its width.
    void tick(QCheckBox* check) {
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        QApplication::processEvents();
    }
    void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Matches only the form's wrong-input message: critical icon, that exact title and text, and a
    // lone Ok button.
    bool isRefusal(const ScriptedPrompter::Asked& a) {
        return a.title == QStringLiteral("材料价差输入") &&
               a.text == QStringLiteral("数据输入有误，请改正！") && a.icon == Prompter::Icon::Critical &&
               a.buttons == Prompter::Buttons::Ok;
    }

    test::ContextFixture f;
    QPointer<Formxuanxiang> window;
};

TEST_F(FormxuanxiangTest, ReaderTakesTheTemplatesOptions) {
    const EstimateOptions o = readEstimateOptions(db());
    // The template as opened: 17 rows, the unit 元 (no division, two decimals), every step chosen
    // and each base price 70.
    EXPECT_EQ(o.rowsPresent, 17);
    EXPECT_EQ(o.moneyUnit, QStringLiteral("元"));
    EXPECT_EQ(o.amountDivisor(), 1.0);
    EXPECT_EQ(o.amountFormat(), QStringLiteral("0.00"));
    for (int step = 0; step < OptionRow::StepCount; ++step) EXPECT_TRUE(o.stepChosen(step)) << step;
    EXPECT_EQ(vb::nz(o.sandBasePrice), 70);
    EXPECT_EQ(vb::nz(o.stoneBasePrice), 70);
    EXPECT_EQ(vb::nz(o.blockStoneBasePrice), 70);
}

TEST_F(FormxuanxiangTest, ReaderReadsTheUnitAndDecimalsTheEstimateTablesUse) {
    struct Case {
        QVariant unit, decimals;
        double divisor;
        QString format;
    };
    // The divisor is 1 only for the exact text 元; 万元, 元 with a trailing space, or no text all give
    // 10000. A leading digit of 0, 1 or 4 gives that many zeros after the point. 5 and 9 give an
    // empty format, and x or no text falls back to 0.00.
    const Case cases[] = {
        {QStringLiteral("元"), QStringLiteral("0 位"), 1, QStringLiteral("0")},
        {QStringLiteral("万元"), QStringLiteral("4 位"), 10000, QStringLiteral("0.0000")},
        {QStringLiteral("元 "), QStringLiteral("1"), 10000, QStringLiteral("0.0")},
        {kNoText, QStringLiteral("5 位"), 10000, QString()},
        {QStringLiteral("元"), QStringLiteral("9"), 1, QString()},
        {QStringLiteral("元"), QStringLiteral("x"), 1, QStringLiteral("0.00")},
        {QStringLiteral("元"), kNoText, 1, QStringLiteral("0.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.unit.toString() + u'/' + c.decimals.toString()).toStdString());
        std::vector<OptionRowValue> rows = sampleRows(17);
        // Only the unit and decimals rows vary; the other fifteen rows stay as in the sample.
        rows[0].y1 = c.unit;
        rows[1].y1 = c.decimals;
        setRows(rows);
        const EstimateOptions o = readEstimateOptions(db());
        EXPECT_EQ(o.amountDivisor(), c.divisor);
        EXPECT_EQ(o.amountFormat(), c.format);
    }
}

TEST_F(FormxuanxiangTest, ReaderLeavesAnEmptyBasePriceEmpty) {
    std::vector<OptionRowValue> rows = sampleRows(20);
    // A null double in the stone row: the reader keeps it empty, and nz reads it as 0.
    rows[15].x1 = QVariant(QMetaType::fromType<double>());
    setRows(rows);
    const EstimateOptions o = readEstimateOptions(db());
    EXPECT_EQ(o.rowsPresent, 17) << "rows after the 17th mean nothing";
    EXPECT_TRUE(o.stoneBasePrice.isEmpty());
    EXPECT_EQ(vb::nz(o.stoneBasePrice), 0);
    EXPECT_EQ(vb::nz(o.blockStoneBasePrice), 71.5);
    // Sample step 0 is off, since 0 is a multiple of 3, while step 1 is on.
    EXPECT_FALSE(o.stepChosen(0));
    EXPECT_TRUE(o.stepChosen(1));
}

TEST_F(FormxuanxiangTest, ShowsTheStoredOptionsOnTheFirstTab) {
    setRows(sampleRows(20));
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("选项......"));
    EXPECT_EQ(window->SSTab1->currentIndex(), 0);
    EXPECT_EQ(window->SSTab1->tabText(0), QStringLiteral(" 显示打印及材差 "));
    EXPECT_EQ(window->Combo1[0]->currentText(), QStringLiteral("万元"));
    EXPECT_EQ(window->Combo1[1]->currentText(), QStringLiteral("3 位"));
    // Sample flags: a step is on unless its number is a multiple of 3.
    for (int i = 0; i < OptionRow::StepCount; ++i) EXPECT_EQ(window->Check1[i]->isChecked(), i % 3 != 0) << i;
    EXPECT_EQ(window->Check1[11]->text(), QStringLiteral("计算资源"));
    // Base prices keep their decimals, the leading zero included.
    EXPECT_EQ(box(0)->text(), QStringLiteral("70.5"));
    EXPECT_EQ(box(1)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(box(2)->text(), QStringLiteral("71.5"));
}

TEST_F(FormxuanxiangTest, OkWithoutChangesWritesBackWhatWasStored) {
    setRows(sampleRows(20));
    const QStringList before = storedRows();
    open();
    // Command1[0] is 确定, which saves and closes the form.
    click(window->Command1[0]);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    // The column types must match too, so the values are written back as the reals they were read
    // as.
    EXPECT_EQ(storedRows(), before);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormxuanxiangTest, OkWritesRowsOneToSeventeenByPositionOnly) {
    setRows(sampleRows(20));
    const QStringList before = storedRows();
    open();
    // Index 0 of each list is 元 and 0 位, as the rows stored after OK show.
    window->Combo1[0]->setCurrentIndex(0);
    window->Combo1[1]->setCurrentIndex(0);
    showTab(1);
    // The check boxes sit on the second tab, which must be shown and laid out before a click can
    // hit them. Check1[0] goes from off to on, and Check1[1] from on to off.
    tick(window->Check1[0]);
    tick(window->Check1[1]);
    showTab(0);
    typeInto(0, QStringLiteral("80.25"));
    // Surrounding spaces and an exponent are accepted: -1.5E2 is stored as -150.
    typeInto(1, QStringLiteral(" -1.5E2 "));
    typeInto(2, QStringLiteral(".5"));
    click(window->Command1[0]);

    const QStringList after = storedRows();
    ASSERT_EQ(after.size(), 20) << "no row added or deleted";
    EXPECT_EQ(after[0], QStringLiteral("0|元|real"));
    EXPECT_EQ(after[1], QStringLiteral("0|0 位|real"));
    // Step rows store 1 for a ticked box and 0 for a cleared one, as reals.
    EXPECT_EQ(after[2], QStringLiteral("1||real"));
    EXPECT_EQ(after[3], QStringLiteral("0||real"));
    EXPECT_EQ(after.mid(4, 10), before.mid(4, 10));
    EXPECT_EQ(after[14], QStringLiteral("80.25||real"));
    EXPECT_EQ(after[15], QStringLiteral("-150||real"));
    EXPECT_EQ(after[16], QStringLiteral("0.5||real"));
    EXPECT_EQ(after.mid(17), before.mid(17)) << "rows after the 17th are never touched";
}

TEST_F(FormxuanxiangTest, AShortTableIsShownAndWrittenAsFarAsItGoes) {
    // The counts cut the table before the unit, before the decimals, inside the step rows, and
    // just before the block-stone price.
    for (int count : {0, 1, 2, 9, 16}) {
        SCOPED_TRACE(count);
        f.prompter.clear();
        setRows(sampleRows(count));
        open();
        // A widget whose row is missing is disabled. Combo1[0] needs row 0, Check1[6] needs row 8,
        // box 1 needs row 15, and box 2 needs row 16, which none of these counts reaches.
        EXPECT_EQ(window->Combo1[0]->isEnabled(), count >= 1);
        EXPECT_EQ(window->Combo1[1]->currentIndex() >= 0, count >= 2);
        EXPECT_EQ(window->Check1[6]->isEnabled(), count >= 9);
        EXPECT_EQ(window->Check1[11]->isChecked(), count >= 14) << "a missing flag stays clear";
        EXPECT_EQ(box(0)->text(), count >= 16 ? QStringLiteral("70.5") : QString());
        EXPECT_EQ(box(1)->isEnabled(), count >= 16);
        EXPECT_FALSE(box(2)->isEnabled());

        // The boxes of missing rows are blank, yet they do not stop the rows that exist being saved.
        window->Combo1[0]->setCurrentIndex(0);
        window->Check1[6]->setChecked(false);
        click(window->Command1[0]);
        EXPECT_TRUE(f.prompter.asked().empty());
        const QStringList after = storedRows();
        // Saving adds no row for the missing options.
        EXPECT_EQ(after.size(), count);
        if (count >= 1) {
            EXPECT_EQ(after[0], QStringLiteral("0|元|real"));
        }
        if (count >= 9) {
            EXPECT_EQ(after[8], QStringLiteral("0||real"));
        }
    }
}

TEST_F(FormxuanxiangTest, AStoredTextOutsideTheListsIsKept) {
    std::vector<OptionRowValue> rows = sampleRows(17);
    // 千元 is not in the unit list and a null is not in the decimals list, so neither combo shows a
    // selection. OK still leaves both stored texts as they were.
    rows[0].y1 = QStringLiteral("千元");
    rows[1].y1 = kNoText;
    setRows(rows);
    open();
    EXPECT_EQ(window->Combo1[0]->currentIndex(), -1);
    EXPECT_EQ(window->Combo1[1]->currentIndex(), -1);
    click(window->Command1[0]);
    const QStringList after = storedRows();
    EXPECT_EQ(after[0], QStringLiteral("0|千元|real"));
    EXPECT_EQ(after[1], QStringLiteral("0||real"));
}

TEST_F(FormxuanxiangTest, ABasePriceThatIsNoNumberIsRefusedWhenTheBoxIsLeft) {
    setRows(sampleRows(17));
    const QStringList before = storedRows();
    open();
    // Refused texts: blank, a lone space, letters, a number too large for a double (1e400) and a
    // decimal comma.
    for (const QString& text : {QString(), QStringLiteral(" "), QStringLiteral("abc"),
                                QStringLiteral("1e400"), QStringLiteral("1,5")}) {
        SCOPED_TRACE(text.toStdString());
        f.prompter.clear();
        typeInto(1, text);
        leaveBox(1);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_TRUE(isRefusal(f.prompter.asked()[0]));
        EXPECT_EQ(QApplication::focusWidget(), box(1)) << "the focus goes back to the box";
        EXPECT_EQ(box(1)->text(), text) << "the text stays as typed";
    }
    EXPECT_EQ(storedRows(), before);

    for (const QString& text :
         {QStringLiteral("-5"), QStringLiteral("1.5e3"), QStringLiteral("5."), QStringLiteral("3.4E38")}) {
        SCOPED_TRACE(text.toStdString());
        f.prompter.clear();
        typeInto(1, text);
        leaveBox(1);
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_EQ(QApplication::focusWidget(), box(2));
    }
    EXPECT_EQ(storedRows(), before) << "leaving a box stores nothing";
}

TEST_F(FormxuanxiangTest, TwoWrongBoxesDoNotPassTheFocusBackAndForth) {
    setRows(sampleRows(17));
    open();
    // setText puts a wrong value in box 1 without box 1 ever taking the focus.
    box(1)->setText(QStringLiteral("xyz"));
    typeInto(0, QStringLiteral("abc"));
    leaveBox(0);
    QApplication::processEvents();
    EXPECT_EQ(f.prompter.asked().size(), 1u) << "box 1, left for box 0 again, is not checked";
    EXPECT_EQ(QApplication::focusWidget(), box(0));
}

TEST_F(FormxuanxiangTest, OkChecksEveryBoxBeforeWritingAnyRow) {
    setRows(sampleRows(17));
    const QStringList before = storedRows();
    open();
    showTab(1);
    // Changes on both tabs are pending while box 2 holds letters.
    tick(window->Check1[1]);
    showTab(0);
    typeInto(0, QStringLiteral("99"));
    typeInto(2, QStringLiteral("abc"));
    click(window->Command1[0]);
    QApplication::processEvents();

    ASSERT_EQ(f.prompter.asked().size(), 1u) << "one message, not one from the box and one from 确定";
    EXPECT_TRUE(isRefusal(f.prompter.asked()[0]));
    // Neither the tick nor the valid 99 in box 0 is written.
    EXPECT_EQ(storedRows(), before);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box(2));

    // Once box 2 holds a number, 确定 saves both prices without another message.
    typeInto(2, QStringLiteral("65"));
    click(window->Command1[0]);
    EXPECT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(storedRows()[14], QStringLiteral("99||real"));
    EXPECT_EQ(storedRows()[16], QStringLiteral("65||real"));
}

TEST_F(FormxuanxiangTest, CancelAndTheCloseBoxWriteNothing) {
    for (bool byCloseBox : {false, true}) {
        SCOPED_TRACE(byCloseBox);
        f.prompter.clear();
        // 18 rows, so one row past the options must also stay as it was.
        setRows(sampleRows(18));
        const QStringList before = storedRows();
        open();
        window->Combo1[0]->setCurrentIndex(0);
        window->Check1[0]->setChecked(true);
        typeInto(0, QStringLiteral("12"));
        typeInto(1, QStringLiteral("abc"));  // a wrong box does not hold up leaving without saving
        if (byCloseBox) {
            // close() returns true, so a wrong box does not block the close.
            EXPECT_TRUE(window->close());
        } else {
            click(window->Command1[1]);
        }
        QApplication::processEvents();
        EXPECT_TRUE(window.isNull() || !window->isVisible());
        EXPECT_EQ(storedRows(), before);
        // Leaving box 0 for box 1 was fine; box 1 itself is never checked on the way out.
        EXPECT_TRUE(f.prompter.asked().empty());
    }
}

TEST_F(FormxuanxiangTest, EnterMovesThroughTheBasePricesAndWraps) {
    setRows(sampleRows(17));
    open();
    box(0)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box(0)->selectedText(), QStringLiteral("70.5")) << "the whole text is selected";
    // Return moves the focus from box 0 to 1 to 2, then wraps to 0 and on to 1.
    for (int next : {1, 2, 0, 1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The focus may move in a later event, so each step waits up to a second.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box(next); }, 1000)) << next;
    }
    QApplication::processEvents();
    EXPECT_EQ(box(1)->selectedText(), QStringLiteral("0.5"));
    EXPECT_TRUE(window->isVisible()) << "Enter neither saves nor closes";
    EXPECT_TRUE(f.prompter.asked().empty());
}

class FormxuanxiangWindowTest : public test::MainWindowTest {};

TEST_F(FormxuanxiangWindowTest, ShowingItAgainKeepsUnsavedChanges) {
    openNewProject(QStringLiteral("shown.mdb"));
    // The command shows the form as a child of the main window, registered under its name.
    window->runCommand(QStringLiteral("menuxuanxiang"));
    auto* options = qobject_cast<Formxuanxiang*>(window->windows().find(QStringLiteral("Formxuanxiang")));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->parentWidget(), window.get());
    options->Text1[0]->setText(QStringLiteral("88"));
    // Running the command again finds the same form rather than building a new one, so the typed
    // 88 is kept.
    window->runCommand(QStringLiteral("menuxuanxiang"));
    EXPECT_EQ(window->windows().find(QStringLiteral("Formxuanxiang")), options);
    EXPECT_EQ(options->Text1[0]->text(), QStringLiteral("88"));
}

}  // namespace
