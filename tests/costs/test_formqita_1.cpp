/*
 * Tests the Formqita_1 parameter dialog on row 1 of the jingchangfeiyong table through the
 * ParameterDialogTest fixture, where open() builds the dialog, row() and rowOf() read what is
 * stored and f.prompter records every message shown. The tests check the two tabs and the sixteen
 * formula boxes in item order, Enter and Tab moving through those boxes, and formulas stored
 * exactly as typed in the s-fields with no other field touched. They also check that opening and
 * leaving without typing changes nothing, and that a missing row makes the constructor throw.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "common/database.h"
#include "costs/formqita_1.h"
#include "costs/parameterfixture.h"

using namespace zv;
using test::click;
using test::typeOver;

namespace {

const QString kTitle = QStringLiteral("独立费用参数设置");
// Box k of Text1 is stored in kFields[k], so box 0 is s2, box 7 is s11 and box 15 is s19; s4 and
// s9 have no box.
const char* const kFields[Formqita_1::BoxCount] = {"s2",  "s3",  "s5",  "s6",  "s7",  "s8",  "s10", "s11",
                                                   "s12", "s13", "s14", "s15", "s16", "s17", "s18", "s19"};

class Formqita_1Test : public test::ParameterDialogTest<Formqita_1> {
  protected:
    // The fixture's open(), row() and rowOf() all read this table.
    QString table() const override { return QStringLiteral("jingchangfeiyong"); }

    // The sixteen boxes sit on the second tab, index 1; the first tab holds only the legend of the
    // letters.
    Formqita_1* openFormulaPage() {
        Formqita_1* d = open();
        d->SSTab1->setCurrentIndex(1);
        return d;
    }
};

TEST_F(Formqita_1Test, ShowsTheLettersAndTheSixteenFormulas) {
    Formqita_1* d = open();
    EXPECT_EQ(d->windowTitle(), kTitle);
    EXPECT_FALSE(d->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(d->SSTab1->tabText(0), QStringLiteral("参数设置"));
    EXPECT_EQ(d->SSTab1->tabText(1), QStringLiteral("建设单位人员经常费用"));
    EXPECT_EQ(d->SSTab1->currentIndex(), 0);
    // The dialog opens with the focus on the tab strip, not in a box.
    EXPECT_TRUE(d->SSTab1->tabBar()->hasFocus());
    EXPECT_EQ(d->Command1->text(), QStringLiteral("确定"));
    QStringList letters;
    for (QLabel* label : d->SSTab1->widget(0)->findChildren<QLabel*>()) letters << label->text();
    EXPECT_EQ(letters, (QStringList{"独立费用计算式中引用的参数", "“A”代表建安量", "“B”代表设备费",
                                    "“C”代表第一至第四部分合计", "“D”代表建设单位人员经常费用"}));

    d->SSTab1->setCurrentIndex(1);
    const QStringList captions{"工人",       "干部",         "地区津贴",     "施工津贴",
                               "夜餐津贴",   "节日加班津贴", "职工福利基金", "工会经费",
                               "养老保险费", "医疗保险费",   "工伤保险费",   "职工失业保险基金",
                               "住房公积金", "职工教育经费", "4 劳动保护费", "5 其他费用"};
    for (int k = 0; k < Formqita_1::BoxCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(d->captions[k]->text(), captions[k]);
        EXPECT_EQ(d->captions[k]->buddy(), d->Text1[k]);
        // Only the last two captions, k = 14 and 15, are bold, because those items are also the
        // headings of groups 4 and 5.
        EXPECT_EQ(d->captions[k]->font().bold(), k >= 14);
        if (k) {
            EXPECT_GT(d->Text1[k]->y(), d->Text1[k - 1]->y()) << "top to bottom in the order of the items";
        }
        // Each box opens showing its own field of the stored row, matched through kFields.
        EXPECT_EQ(d->Text1[k]->text(), row(kFields[k]).toString());
    }
    QStringList headings;
    for (QLabel* label : d->SSTab1->widget(1)->findChildren<QLabel*>())
        if (label->font().bold()) headings << label->text();
    EXPECT_EQ(headings,
              (QStringList{"1 基本工资", "2 辅助工资", "3 工资附加费", "4 劳动保护费", "5 其他费用"}));
    // Box 7 maps to s11, so this is the formula stored in s11 of the fixture's row.
    EXPECT_EQ(d->Text1[7]->text(), QStringLiteral("({1}+{2})*0.02"));
    // Opening the dialog shows no message.
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(Formqita_1Test, EnterWalksTheItemsAndWraps) {
    Formqita_1* d = openFormulaPage();
    // Enter in the last box wraps to the first; anywhere else it moves to the next box in item
    // order.
    pressEnterIn(d->Text1[15], d->Text1[0]);
    pressEnterIn(d->Text1[12], d->Text1[13]);
    pressEnterIn(d->Text1[0], d->Text1[1]);
    QApplication::processEvents();
    // Once pending events have run, the box reached by Enter has its whole text selected, so
    // typing replaces it.
    EXPECT_EQ(d->Text1[1]->selectedText(), d->Text1[1]->text());
    // Tab follows the items too, from the tab strip to 确定.
    d->SSTab1->tabBar()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(d->SSTab1->tabBar(), Qt::Key_Tab);
    EXPECT_TRUE(d->Text1[0]->hasFocus());
    d->Text1[15]->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(d->Text1[15], Qt::Key_Tab);
    EXPECT_TRUE(d->Command1->hasFocus());
    EXPECT_TRUE(d->isVisible());
}

TEST_F(Formqita_1Test, FormulasAreStoredAsTypedAndNothingElseChanges) {
    // Snapshot taken before any edit, so every field that is not an s-field can be compared
    // afterwards.
    const Row before = rowOf(table(), 1);
    Formqita_1* d = openFormulaPage();
    // Nothing is checked: a placeholder the group cannot fill is the calculation's business.
    typeOver(d->Text1[0], QStringLiteral("{4}*12"));
    typeOver(d->Text1[6], QStringLiteral("  ({1}+{2}) * 0.15 "));
    // Unbalanced parentheses and leading or trailing spaces are kept as typed too.
    typeOver(d->Text1[15], QStringLiteral("Abs(-3"));
    // An emptied box is stored as NULL, not as an empty string.
    typeOver(d->Text1[2], QString());
    click(d->Command1);
    // The dialog pointer is null once 确定 has closed and deleted the window.
    ASSERT_TRUE(dialog.isNull());
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(row("s2"), QVariant(QStringLiteral("{4}*12")));
    EXPECT_EQ(row("s10"), QVariant(QStringLiteral("  ({1}+{2}) * 0.15 ")));
    EXPECT_EQ(row("s19"), QVariant(QStringLiteral("Abs(-3")));
    EXPECT_TRUE(row("s5").isNull()) << "an emptied box holds no formula";

    // The close box stores the same way.
    d = openFormulaPage();
    typeOver(d->Text1[13], QStringLiteral("({1}+{2})*0.02"));
    // close() returning true means the close box accepted the window and saved it like 确定 does.
    EXPECT_TRUE(d->close());
    EXPECT_EQ(row("s17"), QVariant(QStringLiteral("({1}+{2})*0.02")));

    // The substituted texts, the values and the total wait for the calculation.
    const Row after = rowOf(table(), 1);
    for (int i = 0; i < after.record.count(); ++i) {
        const QString field = after.record.fieldName(i);
        // Fields starting with 's' may change; every other field must equal its value before the
        // edits.
        if (field.startsWith(u's')) continue;
        EXPECT_EQ(after.value(field), before.value(field)) << field.toStdString();
    }
}

TEST_F(Formqita_1Test, OpeningAndClosingWithoutTypingLeavesTheRowAsItWas) {
    const Row before = rowOf(table(), 1);
    Formqita_1* d = openFormulaPage();
    click(d->Text1[3]);
    // Clicking a box and pressing Enter selects text and moves focus but must not write anything.
    pressEnterIn(d->Text1[3], d->Text1[4]);
    click(d->Command1);
    ASSERT_TRUE(dialog.isNull());
    const Row after = rowOf(table(), 1);
    for (int i = 0; i < after.record.count(); ++i)
        EXPECT_EQ(after.record.value(i), before.record.value(i)) << after.record.fieldName(i).toStdString();
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(Formqita_1Test, WithoutItsRowTheWindowDoesNotOpen) {
    db().deleteAll(table());
    // The constructor throws DbError when the row is absent, and the table stays empty afterwards,
    // so opening does not create the row.
    EXPECT_THROW(Formqita_1 d(f.ctx), DbError);
    EXPECT_TRUE(db().readAll(table()).empty());
}

}  // namespace
