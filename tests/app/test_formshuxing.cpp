/*
 * Tests the project-properties window, which edits the first row of the shuxing table in an open
 * project. The tests check that the row's values are shown and that stages outside the fixed list
 * are kept. They check that edits are stored however the window closes, with any other row left
 * alone, and that entering the name or description boxes selects their whole text. A main-window
 * test checks that pending edits go into the project that was open before a switch. Each test
 * creates a fresh project file and opens it into the context; the window is deleted when closed
 * and tracked through a QPointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/formshuxing.h"
#include "mainwindowfixture.h"
#include "support/fixtures.h"
#include "support/gridinput.h"

using namespace zv;

namespace {

const QString kTable = QStringLiteral("shuxing");

// Chinese text arrives from the input method, not as key presses.
void typeChinese(QWidget* box, const QString& text) {
    // Focus and event processing come first, so the box's focus-in handling (such as selecting its
    // text) has run before the committed text arrives.
    box->setFocus();
    QApplication::processEvents();
    test::commitFromInputMethod(box, text);
}

// Builds a field-name-to-value map of the first row that readAll returns, or an empty map when the
// table has no rows.
QVariantMap firstRow(Database& db) {
    const std::vector<Row> rows = db.readAll(kTable);
    QVariantMap map;
    if (rows.empty()) return map;
    for (int i = 0; i < rows.front().record.count(); ++i)
        map[rows.front().record.fieldName(i)] = rows.front().record.value(i);
    return map;
}

class FormshuxingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A new project starts with the template's row, whose date is null and whose stage is 概算,
        // as the template test shows.
        path = f.folder.newProject(QStringLiteral("properties.mdb"));
        f.ctx.ProjectDatabase = Database::open(path);
        f.ctx.ProjectIsOpen = true;
    }
    void TearDown() override {
        // After a close with WA_DeleteOnClose the QPointer is already null, and deleting null does
        // nothing. The database is reset only after the window is gone, so the window never
        // outlives it.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
    }
    Database& db() { return *f.ctx.ProjectDatabase; }
    // The first row as a compiler would have left it, and a second row nobody reads.
    void fillRows() {
        // Clearing first means the first row is the one added here; the second row only shows that
        // nothing beyond the first row is written.
        db().deleteAll(kTable);
        db().addRow(kTable, {{QStringLiteral("name"), QStringLiteral("王工")},
                             {QStringLiteral("date"), QStringLiteral("2023-05-06")},
                             {QStringLiteral("caption"), QStringLiteral("清水河水库")},
                             {QStringLiteral("jieduan"), QStringLiteral("预算")},
                             {QStringLiteral("shuoming"), QStringLiteral("第一行\n第二行")},
                             {QStringLiteral("biaozhun"), QStringLiteral("2002")}});
        db().addRow(kTable, {{QStringLiteral("name"), QStringLiteral("second")},
                             {QStringLiteral("jieduan"), QStringLiteral("报价")}});
    }
    void open() {
        window = new Formshuxing(f.ctx);
        // WA_DeleteOnClose makes closing delete the window, which the QPointer then reports as
        // null.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        // The window must be active so that key clicks and Escape reach it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    test::ContextFixture f;
    QString path;
    QPointer<Formshuxing> window;
};

TEST_F(FormshuxingTest, ShowsTheFirstRow) {
    fillRows();
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("工程属性"));
    EXPECT_EQ(window->Text2->text(), QStringLiteral("王工"));
    EXPECT_EQ(window->DTPicker1->date(), QDate(2023, 5, 6));
    EXPECT_TRUE(window->DTPicker1->calendarPopup());
    EXPECT_EQ(window->Text1_2->text(), QStringLiteral("清水河水库"));
    EXPECT_EQ(window->Combo1_0->currentText(), QStringLiteral("预算"));
    EXPECT_EQ(window->Text1_3->toPlainText(), QStringLiteral("第一行\n第二行"));
    QStringList stages;
    for (int i = 0; i < window->Combo1_0->count(); ++i) stages << window->Combo1_0->itemText(i);
    // The stage list holds exactly these five entries, in this order, and cannot be typed into.
    EXPECT_EQ(stages, (QStringList{"估算", "概算", "预算", "标底", "报价"}));
    EXPECT_FALSE(window->Combo1_0->isEditable());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1_4"))->text(), QStringLiteral("工程说明"));
}

TEST_F(FormshuxingTest, TheTemplateRowShowsItsStageAndClosingStoresTheDateShown) {
    QVariantMap expected = firstRow(db());
    // The template's date is null, which the window shows as today's date.
    ASSERT_TRUE(expected.value(QStringLiteral("date")).isNull());
    open();
    EXPECT_EQ(window->Combo1_0->currentText(), QStringLiteral("概算"));
    EXPECT_EQ(window->DTPicker1->date(), QDate::currentDate()) << "an empty date shows today";
    QTest::mouseClick(window->Command1, Qt::LeftButton);
    expected[QStringLiteral("date")] = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The row is compared as a whole map, so any field other than the date that changed would fail
    // the check.
    EXPECT_EQ(firstRow(db()), expected) << "the date shown is stored, nothing else changes";
}

TEST_F(FormshuxingTest, AStageOutsideTheListIsShownAsNoneAndKept) {
    fillRows();
    db().exec(
        QStringLiteral("UPDATE shuxing SET jieduan = '可研' WHERE rowid = (SELECT min(rowid) FROM shuxing)"));
    open();
    // Index -1 shows no stage; closing must store the original 可研 back rather than an empty value.
    EXPECT_EQ(window->Combo1_0->currentIndex(), -1);
    window->close();
    EXPECT_EQ(firstRow(db())[QStringLiteral("jieduan")].toString(), QStringLiteral("可研"));
}

TEST_F(FormshuxingTest, EditsGoIntoTheFirstRowHoweverTheWindowCloses) {
    enum class Way { OkButton, CloseBox, Escape };
    for (Way way : {Way::OkButton, Way::CloseBox, Way::Escape}) {
        SCOPED_TRACE(static_cast<int>(way));
        // The rows are refilled each round, so every way of closing starts from the same data.
        fillRows();
        open();
        window->Text2->setFocus();
        window->Text2->selectAll();  // the name box selects nothing by itself
        typeChinese(window->Text2, QStringLiteral("李四"));
        window->DTPicker1->setFocus();
        // With the year section current, Up moves 2023 to 2024, hence 2024-05-06 below.
        QTest::keyClick(window->DTPicker1, Qt::Key_Up);  // the year section
        typeChinese(window->Text1_2, QStringLiteral("东风渠"));
        window->Combo1_0->setFocus();
        // Down moves from 预算 to the next stage in the list, 标底.
        QTest::keyClick(window->Combo1_0, Qt::Key_Down);
        typeChinese(window->Text1_3, QStringLiteral("说明"));
        // Return in the description inserts a line break, which gives "说明\n2x".
        QTest::keyClick(window->Text1_3, Qt::Key_Return);
        QTest::keyClicks(window->Text1_3, QStringLiteral("2x"));

        switch (way) {
            case Way::OkButton:
                QTest::mouseClick(window->Command1, Qt::LeftButton);
                break;
            case Way::CloseBox:
                EXPECT_TRUE(window->close());
                break;
            case Way::Escape:
                QTest::keyClick(window->Text2, Qt::Key_Escape);
                break;
        }
        QApplication::processEvents();
        // The window may already be deleted or only hidden when this runs, so either state is
        // accepted.
        EXPECT_TRUE(window.isNull() || !window->isVisible());

        const QVariantMap row = firstRow(db());
        EXPECT_EQ(row[QStringLiteral("name")].toString(), QStringLiteral("李四"));
        EXPECT_EQ(row[QStringLiteral("date")].toString(), QStringLiteral("2024-05-06"));
        EXPECT_EQ(row[QStringLiteral("caption")].toString(), QStringLiteral("东风渠"));
        EXPECT_EQ(row[QStringLiteral("jieduan")].toString(), QStringLiteral("标底"));
        // The whole description was selected on entering the box, so the typing replaced it.
        EXPECT_EQ(row[QStringLiteral("shuoming")].toString(), QStringLiteral("说明\n2x"));
        EXPECT_EQ(row[QStringLiteral("biaozhun")].toString(), QStringLiteral("2002"));
        // There are still two rows, and the second keeps its name: only the first row was written.
        EXPECT_EQ(db().readAll(kTable).size(), 2u);
        EXPECT_EQ(db().readAll(kTable)[1].value(QStringLiteral("name")).toString(), QStringLiteral("second"));
        EXPECT_TRUE(f.prompter.asked().empty());
    }
}

TEST_F(FormshuxingTest, EnteringTheNameOrDescriptionSelectsItsWholeText) {
    fillRows();
    open();
    window->Text1_2->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(window->Text1_2->selectedText(), QStringLiteral("清水河水库"));
    window->Text1_3->setFocus();
    QApplication::processEvents();
    // QTextCursor::selectedText reports a line break as U+2029, the paragraph separator.
    EXPECT_EQ(window->Text1_3->textCursor().selectedText(), QStringLiteral("第一行\u2029第二行"));
}

class FormshuxingWindowTest : public test::MainWindowTest {};

TEST_F(FormshuxingWindowTest, APendingEditGoesIntoTheProjectThatWasOpenBeforeASwitch) {
    const QString first = openNewProject(QStringLiteral("first.mdb"));
    window->runCommand(QStringLiteral("menushuxing"));
    auto* properties = qobject_cast<Formshuxing*>(window->windows().find(QStringLiteral("Formshuxing")));
    ASSERT_TRUE(properties);
    typeChinese(properties->Text1_3, QStringLiteral("引水工程"));
    typeChinese(properties->Text1_2, QStringLiteral("一期"));

    // Opening another project closes the properties window, and its pending edits go to first.mdb
    // rather than the new project.
    const QString second = openNewProject(QStringLiteral("second.mdb"));
    EXPECT_EQ(f.ctx.ProjectPath, second);
    EXPECT_FALSE(window->windows().find(QStringLiteral("Formshuxing")));
    // The first project is opened on its own here, because the context now holds the second one.
    auto firstDb = Database::open(first);
    EXPECT_EQ(firstRow(*firstDb)[QStringLiteral("shuoming")].toString(), QStringLiteral("引水工程"));
    EXPECT_EQ(firstRow(*firstDb)[QStringLiteral("caption")].toString(), QStringLiteral("一期"));
    EXPECT_TRUE(firstRow(*f.ctx.ProjectDatabase)[QStringLiteral("shuoming")].isNull())
        << "the new project's row is untouched";

    // The next window belongs to the project now open.
    window->runCommand(QStringLiteral("menushuxing"));
    properties = qobject_cast<Formshuxing*>(window->windows().find(QStringLiteral("Formshuxing")));
    ASSERT_TRUE(properties);
    EXPECT_TRUE(properties->Text1_3->toPlainText().isEmpty());
    typeChinese(properties->Text2, QStringLiteral("赵"));
    properties->close();
    EXPECT_EQ(firstRow(*f.ctx.ProjectDatabase)[QStringLiteral("name")].toString(), QStringLiteral("赵"));
}

}  // namespace
