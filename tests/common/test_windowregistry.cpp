/*
 * Tests the registry that tracks open windows by name. It checks lookup by name and by form class,
 * and that an entry goes once its window is destroyed. closeAll asks windows to close in the order
 * they were added and stops at the first that ignores the close event. writePendingEdits stores
 * each window's typed edits in the same order, through its DataBinding or through the window
 * itself when it is a PendingEditsWriter. It stops at the first failure. The ScriptedPrompter
 * records any message shown; none appears when a handler is connected to the binding's writeFailed
 * or when the failing window is a PendingEditsWriter.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/prompter.h"
#include "common/windowregistry.h"

using namespace zv;

namespace {

// A window that keeps itself open while refuse is set, as a window holding bad input does.
class StubbornWindow : public QWidget {
  public:
    // refuse decides whether closeEvent ignores or accepts; asked counts close attempts.
    bool refuse = true;
    int asked = 0;

  protected:
    void closeEvent(QCloseEvent* event) override {
        ++asked;
        refuse ? event->ignore() : event->accept();
    }
};

// WA_DeleteOnClose makes an accepted close delete the widget through a deferred delete, which the
// QPointers in the closeAll test observe.
QWidget* closingWindow(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

TEST(WindowRegistry, FindsAWindowByNameUntilItIsGone) {
    WindowRegistry registry;
    QWidget* w = closingWindow(QStringLiteral("Formcalc"));
    registry.add(QStringLiteral("Formcalc"), w);
    EXPECT_EQ(registry.find(QStringLiteral("Formcalc")), w);
    // Deleting the widget directly must drop it from the registry without any call to the
    // registry.
    delete w;
    EXPECT_EQ(registry.find(QStringLiteral("Formcalc")), nullptr);
    EXPECT_TRUE(registry.windows().empty());
}

TEST(WindowRegistry, FindsAWindowByItsFormClass) {
    // A class in the program's namespace is found under its bare form name.
    WindowRegistry registry;
    auto* grid = new DataGrid;
    registry.add(QStringLiteral("DataGrid"), grid);
    EXPECT_EQ(registry.find<DataGrid>(), grid);
    delete grid;
}

TEST(WindowRegistry, CloseAllClosesInLoadOrderAndStopsAtARefusal) {
    WindowRegistry registry;
    QPointer<QWidget> first = closingWindow(QStringLiteral("a"));
    QPointer<StubbornWindow> stubborn = new StubbornWindow;
    QPointer<QWidget> last = closingWindow(QStringLiteral("c"));
    registry.add(QStringLiteral("a"), first);
    registry.add(QStringLiteral("b"), stubborn.data());
    registry.add(QStringLiteral("c"), last);

    // Window a closes and is dropped, b ignores the close after one attempt, and c is never asked.
    EXPECT_FALSE(registry.closeAll());
    EXPECT_EQ(stubborn->asked, 1);
    EXPECT_EQ(registry.find(QStringLiteral("a")), nullptr);
    EXPECT_EQ(registry.find(QStringLiteral("b")), stubborn.data());
    EXPECT_EQ(registry.find(QStringLiteral("c")), last.data()) << "windows after a refusal stay open";

    stubborn->refuse = false;
    EXPECT_TRUE(registry.closeAll());
    EXPECT_TRUE(registry.windows().empty());
    // Deletes from WA_DeleteOnClose are deferred, so they are flushed here before the QPointers
    // are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(last.isNull());
    EXPECT_TRUE(stubborn.isNull()) << "a closed window is unloaded";
}

// Windows with edits typed but not yet stored, each over a table of its own with one price.
class PendingEditsTest : public ::testing::Test {
  protected:
    // Each test gets a fresh database file in its own temporary directory, with four tables of one
    // row whose price is 1.
    void SetUp() override {
        db = Database::create(dir.filePath(QStringLiteral("p.mdb")));
        for (const char* table : {"t1", "t2", "t3", "t4"})
            db->execScript(QStringLiteral("CREATE TABLE %1 (price REAL); INSERT INTO %1 VALUES (1);")
                               .arg(QLatin1String(table)));
    }
    void TearDown() override {
        // The bindings write what they hold as their windows go; the database goes last.
        windows.clear();
    }
    // A window of the given title whose box, bound to the table's price, the user has typed into.
    QWidget* boxWindow(const QString& title, const QString& table, const QString& typed) {
        auto* w = new QWidget;
        w->setWindowTitle(title);
        windows.emplace_back(w);
        auto* binding = new DataBinding(w);
        binding->setDatabase(db.get());
        binding->setRecordSource(table);
        binding->refresh();
        auto* box = new QLineEdit(w);
        binding->bind(box, QStringLiteral("price"));
        // Selecting all first makes the typed text replace the bound 1 instead of adding to it.
        box->selectAll();
        QTest::keyClicks(box, typed);
        // The window is registered under its title, and a prompted message shows that title.
        registry.add(title, w);
        return w;
    }
    double price(const QString& table) {
        // Each table holds one row, so the first row's price is the stored value.
        return db->readAll(table).front().value(QStringLiteral("price")).toDouble();
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::vector<std::unique_ptr<QWidget>> windows;
    WindowRegistry registry;
    ScriptedPrompter prompter;
};

TEST_F(PendingEditsTest, EveryWindowIsWrittenInLoadOrderUntilOneCannotBe) {
    boxWindow(QStringLiteral("甲"), QStringLiteral("t1"), QStringLiteral("12"));
    QWidget* refusing = boxWindow(QStringLiteral("乙"), QStringLiteral("t2"), QStringLiteral("abc"));
    boxWindow(QStringLiteral("丙"), QStringLiteral("t3"), QStringLiteral("7"));

    // A window that shows no message of its own gets the general one, under its title.
    EXPECT_FALSE(registry.writePendingEdits(prompter));
    EXPECT_EQ(price(QStringLiteral("t1")), 12);
    EXPECT_EQ(price(QStringLiteral("t3")), 1) << "the windows after it are left as they are";
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, QStringLiteral("乙"));
    EXPECT_TRUE(prompter.asked()[0].text.startsWith(QStringLiteral("操作出错! ")));

    // A window that shows its own message is left to show it.
    QStringList shown;
    auto* binding = refusing->findChild<DataBinding*>();
    QObject::connect(binding, &DataBinding::writeFailed, [&](const QString& message) { shown << message; });
    EXPECT_FALSE(registry.writePendingEdits(prompter));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(prompter.asked().size(), 1u);

    // Replacing the bad text with a number lets the next pass succeed. That pass stores t2 and
    // then the waiting t3.
    auto* box = refusing->findChild<QLineEdit*>();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("5"));
    EXPECT_TRUE(registry.writePendingEdits(prompter));
    EXPECT_EQ(price(QStringLiteral("t2")), 5);
    EXPECT_EQ(price(QStringLiteral("t3")), 7);
}

// A window that keeps its edits elsewhere writes them itself.
class WriterWindow : public QWidget, public PendingEditsWriter {
  public:
    bool writes = true;
    int asked = 0;
    bool writePendingEdits() override {
        ++asked;
        return writes;
    }
};

TEST_F(PendingEditsTest, ACellBeingTypedIntoIsStoredAndAWindowMayWriteItsOwn) {
    auto* w = new QWidget;
    windows.emplace_back(w);
    auto* binding = new DataBinding(w);
    binding->setDatabase(db.get());
    binding->setRecordSource(QStringLiteral("t4"));
    binding->refresh();
    auto* grid = new DataGrid(w);
    grid->setBinding(binding);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QModelIndex cell = grid->model()->index(0, 0);
    grid->setCurrentIndex(cell);
    // The cast reaches QAbstractItemView's edit(index), which opens an editor on the cell, so the
    // test can type into a live cell editor.
    static_cast<QAbstractItemView*>(grid)->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("9"));
    registry.add(QStringLiteral("grid"), w);

    auto* writer = new WriterWindow;
    windows.emplace_back(writer);
    registry.add(QStringLiteral("writer"), writer);

    // The open cell editor is committed first, so the typed 9 reaches t4 and the grid leaves edit
    // mode. The writer window is then asked once.
    EXPECT_TRUE(registry.writePendingEdits(prompter));
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(price(QStringLiteral("t4")), 9);
    EXPECT_EQ(writer->asked, 1);
    writer->writes = false;
    EXPECT_FALSE(registry.writePendingEdits(prompter));
    EXPECT_TRUE(prompter.asked().empty()) << "the window has shown its own message";
}

}  // namespace
