/*
 * Tests the calculator window. The expression in Text1 is evaluated with the decimals count typed
 * in Text2, and either " =result" or an error text is appended to the expression. Return, Enter,
 * "=" and button 0 each start a calculation, button 1 clears and button 2 closes, and the up/down
 * buttons step the decimals within 0 to 6. The last test opens the window from the main window and
 * checks that it stays on top at a fixed place and size, is reused while open, and starts afresh
 * once closed. The fixture builds a new window for each test and finds the two edit boxes by
 * object name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/formcalc.h"
#include "app/mdiform1.h"
#include "common/windowregistry.h"
#include "mainwindowfixture.h"
#include "support/fixtures.h"
#include "support/gridinput.h"

namespace zv {
namespace {

class FormcalcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The unique_ptr destroys the window when the fixture ends, so no window carries over into
        // the next test.
        window = std::make_unique<Formcalc>(ctx);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        text1 = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        text2 = window->findChild<QLineEdit*>(QStringLiteral("Text2"));
        ASSERT_TRUE(text1 && text2);
    }

    QPushButton* button(int i) const {
        // From the tests below: button 0 calculates, button 1 clears Text1 and button 2 closes the
        // window.
        return window->findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(i));
    }
    void typeDecimals(const QString& text) {
        // Selecting all and deleting empties the box whatever it held; the new text then arrives
        // as key presses, as a user would type it.
        text2->selectAll();
        QTest::keyClick(text2, Qt::Key_Delete);
        QTest::keyClicks(text2, text);
    }
    // As the user pastes it: "=" and line breaks go in as they are.
    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        // Focus is moved to Text1 so that the key press which follows in the test lands there,
        // after the pasted text.
        text1->setFocus();
        text1->paste();
    }

    ScriptedPrompter prompter;
    ScriptedFileChooser chooser;
    // ctx holds references to prompter and chooser, so both must be declared before it.
    AppContext ctx{prompter, chooser};
    std::unique_ptr<Formcalc> window;
    QPlainTextEdit* text1 = nullptr;
    QLineEdit* text2 = nullptr;
};

TEST_F(FormcalcTest, CalculatesFormatsAndReportsFailuresInTheBox) {
    struct Case {
        const char* text;
        const char* decimals;
        int key;  // pressed in Text1; 0 clicks 计算
        const char* expected;
    };
    // Rounding is half away from zero: with 0 decimals, 2.5 gives 3 and -2.5 gives -3, and
    // -1/10000 with 3 decimals gives 0.000 with no sign. When decimals are not exactly "0" to "6",
    // at most 15 significant digits are shown with trailing zeros dropped, so √2 gives
    // 1.4142135623731. A true comparison gives -1 and a false one 0.
    const Case cases[] = {
        {"2*(3+4)", "3", Qt::Key_Return, "2*(3+4) =14.000"},
        {"10/4", "3", Qt::Key_Enter, "10/4 =2.500"},
        {"10/4", "1", Qt::Key_Equal, "10/4 =2.5"},
        {"2/3", "0", 0, "2/3 =1"},
        {"2.5", "0", 0, "2.5 =3"},
        {"-2.5", "0", 0, "-2.5 =-3"},
        {"2/3", "6", 0, "2/3 =0.666667"},
        {"-1/10000", "3", 0, "-1/10000 =0.000"},
        {"5 Mod 3", "2", 0, "5 Mod 3 =2.00"},
        // Any decimals text but "0" to "6" exactly keeps every significant digit.
        {"2/3", "7", 0, "2/3 =0.666666666666667"},
        {"2/3", "", 0, "2/3 =0.666666666666667"},
        {"2/3", "03", 0, "2/3 =0.666666666666667"},
        {"2/3", " 3", 0, "2/3 =0.666666666666667"},
        {"2^0.5", "x", 0, "2^0.5 =1.4142135623731"},
        {"1E+16", "", 0, "1E+16 =1E+16"},
        {"1/8", "", 0, "1/8 =0.125"},
        {"Empty+1", "1", 0, "Empty+1 =1.0"},
        // Blanks around the expression go; inside they stay.
        {"  1 + 1  ", "1", 0, "1 + 1 =2.0"},
        // "=" compares: a second 计算 evaluates the earlier result too.
        {"1+2 =3.000", "3", 0, "1+2 =3.000 =-1.000"},
        {"1+2=4", "3", Qt::Key_Return, "1+2=4 =0.000"},
        // Failures keep the text as it stands, blanks included.
        {"1/0", "3", 0, "1/0 = 计算错误! "},
        {"  1/0 ", "3", Qt::Key_Return, "  1/0  = 计算错误! "},
        {"", "3", 0, " = 计算错误! "},
        {"   ", "3", 0, "    = 计算错误! "},
        {"abc", "3", 0, "abc = 计算错误! "},
        {"2*(3+4", "3", 0, "2*(3+4 = 计算错误! "},
        {"10^400", "3", 0, "10^400 = 计算错误! "},
        {"Sqr(-1)", "", 0, "Sqr(-1) = 计算错误! "},
        {"Null*2", "3", 0, "Null*2 = 计算错误! "},  // no number to show
        {"1+2 = 计算错误! ", "3", 0, "1+2 = 计算错误!  = 计算错误! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.decimals);
        // Clearing first means each case starts from an empty box instead of appending to the
        // previous result.
        button(1)->click();
        typeDecimals(QString::fromUtf8(c.decimals));
        paste(QString::fromUtf8(c.text));
        if (c.key)
            QTest::keyClick(text1, Qt::Key(c.key));
        else
            QTest::mouseClick(button(0), Qt::LeftButton);
        EXPECT_EQ(text1->toPlainText(), QString::fromUtf8(c.expected));
        // The calculation never rewrites the decimals box, even when its text is not a usable
        // count.
        EXPECT_EQ(text2->text(), QString::fromUtf8(c.decimals));
    }
    // Failures are written into the box itself; no dialog is ever raised.
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(FormcalcTest, EqualsAndEnterCalculateAndNeverEnterTheBox) {
    QTest::keyClicks(text1, QStringLiteral("1+2"));
    QTest::keyClick(text1, Qt::Key_Equal);
    EXPECT_EQ(text1->toPlainText(), QStringLiteral("1+2 =3.000"));
    // Typing goes on after the result.
    QTest::keyClicks(text1, QStringLiteral("+4"));
    // With Shift held, Return still calculates. The text now reads "1+2 = 3.000+4", which compares
    // 3 with 7; the comparison is false, so the result is 0.000.
    QTest::keyClick(text1, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(text1->toPlainText(), QStringLiteral("1+2 =3.000+4 =0.000"));
    // An input method handing over "=" counts as the key.
    button(1)->click();
    QTest::keyClicks(text1, QStringLiteral("6*7"));
    // An "=" committed by an input method, rather than pressed as a key, also triggers the
    // calculation.
    test::commitFromInputMethod(text1, QStringLiteral("="));
    EXPECT_EQ(text1->toPlainText(), QStringLiteral("6*7 =42.000"));
    EXPECT_FALSE(text1->toPlainText().contains(u'\n'));
}

TEST_F(FormcalcTest, UpDownStepsTheDecimalsBetweenZeroAndSix) {
    auto* up = window->findChild<QToolButton*>(QStringLiteral("UpDown1_up"));
    auto* down = window->findChild<QToolButton*>(QStringLiteral("UpDown1_down"));
    ASSERT_TRUE(up && down);
    struct Step {
        const char* typed;  // nullptr: leave Text2 as it is
        QToolButton* button;
        const char* expected;
    };
    // Steps are clamped to 0..6 after moving: "9" down gives 6 and "-3" up gives 0. A leading
    // blank is accepted here (" 2" up gives 3), and the sequence expects "x" down to give 2, one
    // below the 3 shown before it.
    const Step steps[] = {
        {nullptr, up, "4"}, {nullptr, up, "5"},   {nullptr, up, "6"},   {nullptr, up, "6"},
        {"1", down, "0"},   {nullptr, down, "0"}, {"9", down, "6"},     {"-3", up, "0"},
        {" 2", up, "3"},    {"x", down, "2"},     {nullptr, down, "1"},
    };
    for (const Step& s : steps) {
        if (s.typed) typeDecimals(QString::fromUtf8(s.typed));
        // The trace records the decimals text as it was before the click.
        SCOPED_TRACE(text2->text().toStdString());
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(text2->text(), QString::fromUtf8(s.expected));
    }
}

TEST_F(FormcalcTest, ClearEmptiesTheBoxAndExitCloses) {
    QTest::keyClicks(text1, QStringLiteral("1+1"));
    // Focus is placed on another button first, so the check that Text1 has focus shows that
    // clearing moves focus back to Text1.
    button(2)->setFocus();
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_TRUE(text1->toPlainText().isEmpty());
    EXPECT_TRUE(text1->hasFocus());
    QTest::mouseClick(button(2), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

using FormcalcFromMainWindow = test::MainWindowTest;

TEST_F(FormcalcFromMainWindow, OpensOnTopAtItsPlaceOnceAndStartsAfreshAfterClosing) {
    // No project needed.
    trigger(QStringLiteral("menuxscalc"));
    // The QPointer turns null once the window is deleted, which the check after closing relies on.
    QPointer<QWidget> calc = window->windows().find(QStringLiteral("Formcalc"));
    ASSERT_TRUE(calc);
    ASSERT_TRUE(QTest::qWaitForWindowActive(calc));
    EXPECT_TRUE(calc->isWindow());
    EXPECT_TRUE(calc->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(calc->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(calc->pos(), QPoint(200, 180));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(calc->minimumSize(), calc->maximumSize());
    auto* text1 = calc->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    EXPECT_EQ(QApplication::focusWidget(), text1);
    QTest::keyClicks(text1, QStringLiteral("1+1"));

    // A second trigger finds the open window and reuses it, so the typed "1+1" is still there.
    trigger(QStringLiteral("menuxscalc"));
    EXPECT_EQ(window->windows().find(QStringLiteral("Formcalc")), calc.data());
    EXPECT_EQ(text1->toPlainText(), QStringLiteral("1+1"));

    calc->close();
    // close() only schedules the deletion; delivering the posted DeferredDelete events carries it
    // out before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(calc.isNull());
    // Toolbar button 15 opens the calculator as well. The new window starts with an empty Text1
    // and the default of 3 decimals.
    window->runToolbarButton(15);
    QWidget* again = window->windows().find(QStringLiteral("Formcalc"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText().isEmpty());
    EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("Text2"))->text(), QStringLiteral("3"));
}

}  // namespace
}  // namespace zv
