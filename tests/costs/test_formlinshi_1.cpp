/*
 * Tests the temporary-works parameter dialog: what it shows on opening, and what it writes to row
 * 1 of linshixs. Each test opens the dialog through the shared parameter fixture, drives it with
 * clicks and keys, then reads the stored row back. When the QPointer dialog becomes null, the
 * window was destroyed after closing with 确定. The stored lsxstrue picks hub or river mode, which
 * decides which frames, boxes and labels show. A coefficient the dialog refuses shows as a single
 * titled message while focus stays in its box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "common/database.h"
#include "common/databinding.h"
#include "costs/formlinshi_1.h"
#include "costs/parameterfixture.h"

using namespace zv;
using test::click;
using test::typeOver;

namespace {

// The dialog's window title, which the tests also expect as the title of the messages it raises.
const QString kTitle = QStringLiteral("临时工程参数设置");
// The only message text expected when a coefficient box refuses what was typed.
const QString kBadNumber = QStringLiteral("数据输入有误，请改正！");

class Formlinshi_1Test : public test::ParameterDialogTest<Formlinshi_1> {
  protected:
    // The fixture reads stored values through this name, so row("...") always means row 1 of
    // linshixs.
    QString table() const override { return QStringLiteral("linshixs"); }
    // Tests call this before open(), so the dialog starts from the kind written here.
    void setKind(const QVariant& kind) { set(table(), 1, {{QStringLiteral("lsxstrue"), kind}}); }

    // Hub works show the formula and the seven coefficient rows; river works the river frame alone.
    void expectKindShown(Formlinshi_1* d, bool hub) {
        // Both radio buttons are checked, so a mode with neither or both set fails.
        EXPECT_EQ(d->Option1[0]->isChecked(), hub);
        EXPECT_EQ(d->Option1[1]->isChecked(), !hub);
        EXPECT_EQ(d->Frame1->isVisible(), hub);
        EXPECT_EQ(d->Frame2->isVisible(), !hub);
        // Only six boxes, indices 0 to 5: the seventh coefficient, K3, is Combo1, checked below
        // with the labels.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(d->Text1[k]->isVisible(), hub) << k;
        for (QLabel* label : d->Label5) EXPECT_EQ(label->isVisible(), hub);
        EXPECT_EQ(d->Combo1->isVisible(), hub);
    }
    // The percentage boxes keep the cursor where the click put it: their text is replaced by hand.
    static void typeInto(QLineEdit* box, const QString& text) {
        click(box);
        // The click leaves nothing selected, so Ctrl+A is needed first; without it the typed text
        // would be inserted at the cursor.
        EXPECT_TRUE(box->selectedText().isEmpty());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    void refused(QLineEdit* box) {
        // After a refusal the focus must be back in the offending box, and the prompter is cleared
        // so later checks count messages from zero.
        expectOnlyMessage(kTitle, kBadNumber);
        EXPECT_TRUE(box->hasFocus());
        f.prompter.clear();
    }
};

TEST_F(Formlinshi_1Test, OpensOnTheTemplatesRowInHubMode) {
    Formlinshi_1* d = open();
    EXPECT_EQ(d->windowTitle(), kTitle);
    // The window must offer neither a maximize nor a minimize button.
    EXPECT_FALSE(d->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(d->SSTab1->tabText(0), QStringLiteral("施工及设计用房"));
    EXPECT_EQ(d->SSTab1->tabText(1), QStringLiteral("其他临时工程"));
    EXPECT_EQ(d->SSTab1->currentIndex(), 0);
    EXPECT_TRUE(d->Command1->hasFocus());
    EXPECT_EQ(d->Option1[0]->text(), QStringLiteral("枢纽和大型引水工程"));
    EXPECT_EQ(d->Option1[1]->text(), QStringLiteral("河道治理工程"));
    expectKindShown(d, true);

    const QStringList captions{"U—人均建筑面积综合指标(m2)", "P—单位造价指标(元/m2)",   "N—施工年限(年)",
                               "L—全员劳动生产率(元/人年)",  "K1—施工高峰人数调整系数", "K2—室外工程系数",
                               "K3—单位造价指标调整系数"};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(d->Label5[k]->text(), captions[k]);
        // Each caption sits left of its buddy box, and each row below the one before it.
        EXPECT_LT(d->Label5[k]->x(), d->Label5[k]->buddy()->x());
        if (k) {
            EXPECT_GT(d->Label5[k]->y(), d->Label5[k - 1]->y());
        }
    }
    QStringList shown;
    for (QLineEdit* box : d->Text1) shown << box->text();
    // The template's U, P, N, L, K1 and K2 in that order; K3 is Combo1, Text3 the river percentage
    // and Text2 the other-works percentage.
    EXPECT_EQ(shown, (QStringList{"12", "800", "4", "100000", "1.1", "1.1"}));
    EXPECT_TRUE(d->Combo1->isEditable());
    QStringList list;
    for (int i = 0; i < d->Combo1->count(); ++i) list << d->Combo1->itemText(i);
    EXPECT_EQ(list, (QStringList{"0.25", "0.40", "0.55", "0.70", "0.80"}));
    EXPECT_EQ(d->Combo1->currentText(), QStringLiteral("0.55"));
    EXPECT_EQ(d->Text3->text(), QStringLiteral("1.5"));
    EXPECT_EQ(d->Text2->text(), QStringLiteral("3"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label6"))->text(),
              QStringLiteral("其他临时工程占第一至第四部分建安量(不包括其他临时工程)之和的百分率(%)"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Label7"))->text(),
              QStringLiteral("占第一至第四部分建安量之和的百分率(%)"));
    for (const char* formula : {"Label1", "Label2", "Label3", "Label4"})
        EXPECT_EQ(d->findChild<QLabel*>(QString::fromLatin1(formula))->font().pointSizeF(), 10.5) << formula;
    EXPECT_TRUE(f.prompter.asked().empty());
    // The template row is stored as hub, matching the mode shown.
    EXPECT_EQ(row("lsxstrue").toInt(), 1);
}

TEST_F(Formlinshi_1Test, AnythingButAStoredTrueOpensInRiverModeAndIsStoredFalse) {
    const struct {
        const char* name;
        QVariant stored;
        bool hub;
    } cases[] = {
        {"true", 1, true}, {"any non-zero", -1, true}, {"false", 0, false}, {"empty", QVariant(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setKind(c.stored);
        Formlinshi_1* d = open();
        expectKindShown(d, c.hub);
        // Stored the moment the window is open, before the user does anything.
        if (!c.hub) {
            // Only the river cases are checked here; a stored -1 is not asserted either way.
            EXPECT_EQ(row("lsxstrue"), QVariant(0));
        }
        // Deleting the dialog also nulls the QPointer, so TearDown does not delete it again when
        // the next case opens a new one.
        delete d;
    }
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(Formlinshi_1Test, AChosenKindIsStoredAtOnceAndSurvivesTheCloseBox) {
    Formlinshi_1* d = open();
    // Taken so the test can show that switching frames does not resize the window.
    const QSize size = d->size();
    click(d->Option1[1]);
    expectKindShown(d, false);
    EXPECT_EQ(row("lsxstrue").toInt(), 0) << "before the window closes";
    EXPECT_EQ(d->size(), size) << "the window keeps its size";

    // Another page and back changes neither the kind nor what shows.
    d->SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(d->Text2->isVisible());
    d->SSTab1->setCurrentIndex(0);
    expectKindShown(d, false);
    EXPECT_EQ(row("lsxstrue").toInt(), 0);

    click(d->Option1[0]);
    expectKindShown(d, true);
    EXPECT_EQ(row("lsxstrue").toInt(), 1);
    click(d->Option1[1]);
    // The close box is accepted and stores the river kind just chosen.
    EXPECT_TRUE(d->close());
    EXPECT_EQ(row("lsxstrue").toInt(), 0);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(Formlinshi_1Test, EnterRunsFromUToK3AndBack) {
    Formlinshi_1* d = open();
    // Enter walks U to K2, then into Combo1, then wraps round to U.
    for (int k = 0; k < 5; ++k) pressEnterIn(d->Text1[k], d->Text1[k + 1]);
    pressEnterIn(d->Text1[5], d->Combo1);
    pressEnterIn(d->Combo1, d->Text1[0]);
    QApplication::processEvents();
    // Events are processed so the focus-in selection has happened before it is read.
    EXPECT_EQ(d->Text1[0]->selectedText(), QStringLiteral("12")) << "a box is entered with its text selected";
    // The percentage boxes have no Enter of their own, and Enter never presses 确定.
    pressEnterIn(d->Text2, d->Text2);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(Formlinshi_1Test, ACoefficientThatIsNoSingleCannotBeLeft) {
    Formlinshi_1* d = open();
    // Refused: empty, letters, 1e39 (beyond single-precision range, about 3.4e38), and trailing
    // junk.
    for (const char* text : {"", "abc", "1e39", "12.5a"}) {
        SCOPED_TRACE(text);
        typeOver(d->Text1[0], QString::fromUtf8(text));
        click(d->Text1[1]);
        refused(d->Text1[0]);
        EXPECT_EQ(d->Text1[0]->text(), QString::fromUtf8(text)) << "left as typed";
    }
    // Accepted: a negative, surrounding blanks, and an exponent.
    for (const char* text : {"12.5", "-3", " 2.5 ", "1E2"}) {
        SCOPED_TRACE(text);
        typeOver(d->Text1[0], QString::fromUtf8(text));
        click(d->Text1[1]);
        EXPECT_TRUE(f.prompter.asked().empty());
    }

    // Enter, another page, the other kind and 确定 are all held by a wrong coefficient.
    typeOver(d->Text1[2], QStringLiteral("x"));
    QTest::keyClick(d->Text1[2], Qt::Key_Return);
    QApplication::processEvents();
    refused(d->Text1[2]);
    d->SSTab1->tabBar()->setCurrentIndex(1);
    QApplication::processEvents();
    refused(d->Text1[2]);
    // The page change is undone so the box stays in view.
    EXPECT_EQ(d->SSTab1->currentIndex(), 0) << "back where the box shows";
    click(d->Option1[1]);
    refused(d->Text1[2]);
    // The other kind is refused too: the hub button stays checked and lsxstrue stays 1.
    expectKindShown(d, true);
    EXPECT_EQ(row("lsxstrue").toInt(), 1);
    click(d->Command1);
    refused(d->Text1[2]);
    EXPECT_FALSE(dialog.isNull());
    // Text1[2] is N, stored as lsxsn; the template's 4 stays.
    EXPECT_EQ(row("lsxsn").toDouble(), 4) << "a refused text never reaches the table";

    // The refused text comes back selected, so typing 5 replaces the x instead of appending to it.
    QTest::keyClicks(d->Text1[2], QStringLiteral("5"));
    click(d->Command1);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(f.prompter.asked().empty());
    // 1E2, the last text accepted in the loop above.
    EXPECT_EQ(row("lsxsu").toDouble(), 1E2);
    EXPECT_EQ(row("lsxsn").toDouble(), 5);
}

TEST_F(Formlinshi_1Test, EveryBoxIsStoredWhenTheWindowCloses) {
    Formlinshi_1* d = open();
    typeOver(d->Text1[1], QStringLiteral("950"));
    typeOver(d->Text1[5], QStringLiteral("1.15"));
    // K3 may be typed outside the list, or chosen from it.
    d->Combo1->setFocus(Qt::OtherFocusReason);
    d->Combo1->lineEdit()->selectAll();
    QTest::keyClicks(d->Combo1, QStringLiteral("0.6"));
    d->SSTab1->setCurrentIndex(1);
    typeInto(d->Text2, QStringLiteral("3.5"));
    d->SSTab1->setCurrentIndex(0);
    // The kind is switched after Text2 was edited, yet both percentages are still stored on
    // closing.
    click(d->Option1[1]);
    typeInto(d->Text3, QStringLiteral("2"));
    click(d->Command1);
    ASSERT_TRUE(dialog.isNull());
    EXPECT_EQ(row("lsxsp").toDouble(), 950);
    EXPECT_EQ(row("lsxsk2").toDouble(), 1.15);
    EXPECT_EQ(row("lsxsk3").toDouble(), 0.6);
    EXPECT_EQ(row("lsxsqtxs").toDouble(), 3.5);
    EXPECT_EQ(row("lsxshdxs").toDouble(), 2);
    EXPECT_EQ(row("lsxstrue").toInt(), 0);
    EXPECT_EQ(row("lsxsu").toDouble(), 12) << "untouched";

    d = open();
    d->Combo1->setFocus(Qt::OtherFocusReason);
    d->Option1[0]->click();
    d->Combo1->setCurrentIndex(d->Combo1->findText(QStringLiteral("0.70")));
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand.
    emit d->Combo1->activated(d->Combo1->currentIndex());
    EXPECT_TRUE(d->close()) << "the close box stores as 确定 does";
    EXPECT_EQ(row("lsxsk3").toDouble(), 0.7);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(Formlinshi_1Test, APercentageThatIsNoNumberIsTakenButNeverStored) {
    Formlinshi_1* d = open();
    d->SSTab1->setCurrentIndex(1);
    typeInto(d->Text2, QStringLiteral("abc"));
    click(d->Command1);
    // Leaving the box says nothing; only the table refuses it, and the window stays so it is not lost.
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].title, kTitle);
    EXPECT_TRUE(f.prompter.asked()[0].text.startsWith(QStringLiteral("操作出错! ")));
    EXPECT_FALSE(dialog.isNull());
    // The template's 3 stays, and the dialog stays open so the entry is not lost.
    EXPECT_EQ(row("lsxsqtxs").toDouble(), 3);
    f.prompter.clear();
    typeInto(d->Text2, QStringLiteral("4"));
    click(d->Command1);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(row("lsxsqtxs").toDouble(), 4);
}

TEST_F(Formlinshi_1Test, AnEmptiedK3OrPercentageShowsItsValueAgainAndIsNeverStored) {
    // Empties a box by selecting all of its text and deleting it.
    const auto empty = [](QLineEdit* box) {
        click(box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_TRUE(box->text().isEmpty());
    };
    Formlinshi_1* d = open();
    // Left for another box: the value comes back at once.
    empty(d->Combo1->lineEdit());
    click(d->Text1[0]);
    // Waits, since the old value may come back only after the focus change is processed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->Combo1->currentText() == QStringLiteral("0.55"); }))
        << d->Combo1->currentText().toStdString();
    // Closed with the box in hand; blanks alone are no value either.
    d->SSTab1->setCurrentIndex(1);
    typeInto(d->Text2, QStringLiteral("  "));
    EXPECT_TRUE(d->close());
    // Neither the emptied K3 nor the blank percentage replaces the stored 0.55 and 3.
    EXPECT_EQ(row("lsxsk3"), QVariant(0.55));
    EXPECT_EQ(row("lsxsqtxs"), QVariant(3.0));

    d = open();
    click(d->Option1[1]);
    empty(d->Text3);
    click(d->Command1);
    ASSERT_TRUE(dialog.isNull());
    EXPECT_EQ(row("lsxshdxs"), QVariant(1.5));
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(Formlinshi_1Test, OpeningAndClosingWithoutTypingLeavesTheRowAsItWas) {
    // A snapshot of the row before opening; clicking through boxes without typing must change none
    // of the ten fields.
    const Row before = rowOf(table(), 1);
    Formlinshi_1* d = open();
    click(d->Text1[0]);
    click(d->Text1[3]);
    click(d->Command1);
    EXPECT_TRUE(dialog.isNull());
    const Row after = rowOf(table(), 1);
    for (const char* field : {"lsxstrue", "lsxsu", "lsxsp", "lsxsn", "lsxsl", "lsxsk1", "lsxsk2", "lsxsk3",
                              "lsxshdxs", "lsxsqtxs"})
        EXPECT_EQ(after.value(field), before.value(field)) << field;
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(Formlinshi_1Test, WithoutItsRowTheWindowDoesNotOpen) {
    db().deleteAll(table());
    // The constructor throws DbError when the row is missing, and adds no row of its own.
    EXPECT_THROW(Formlinshi_1 d(f.ctx), DbError);
    EXPECT_TRUE(db().readAll(table()).empty()) << "no row is made";
}

}  // namespace
