#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/databinding.h"
#include "support/failingreads.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

class DataBindingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = Database::create(dir.filePath(QStringLiteral("b.mdb")));
        db->execScript(
            QStringLiteral("CREATE TABLE cl (number TEXT, mc TEXT, price REAL, qty INTEGER, zhu BOOLEAN, "
                           "riqi DATE, sm TEXT);"
                           "INSERT INTO cl VALUES ('3', 'sand', 70.5, 2, 1, '2026-01-05', 'line one');"
                           "INSERT INTO cl VALUES ('1', 'stone', NULL, NULL, 0, NULL, NULL);"
                           "INSERT INTO cl VALUES ('2', 'cement', 400, 1, 0, '2025-12-31', 'x');"));
        window = std::make_unique<QWidget>();
        binding = new DataBinding(window.get());
        binding->setDatabase(db.get());
        binding->setRecordSource(QStringLiteral("cl"));
    }
    QVariant stored(int index, const char* field) {
        return db->readAll(QStringLiteral("cl")).at(index).value(QString::fromLatin1(field));
    }
    // Units m 1..3, each with its lines d (nn the unit's id, t the text given), opened again so that
    // the reads go through a FailingReads layer made before.
    void addUnits(int lines, const std::function<QString(int id, int line)>& text) {
        db->execScript(
            QStringLiteral("CREATE TABLE m (id INTEGER PRIMARY KEY, name TEXT);"
                           "CREATE TABLE d (nn INTEGER, t TEXT);"));
        for (int id = 1; id <= 3; ++id) {
            db->addRow(QStringLiteral("m"), {{QStringLiteral("name"), QStringLiteral("M%1").arg(id)}});
            for (int k = 0; k < lines; ++k)
                db->addRow(QStringLiteral("d"),
                           {{QStringLiteral("nn"), id}, {QStringLiteral("t"), text(id, k)}});
        }
        db = Database::open(db->path());
        binding->setDatabase(db.get());
    }
    // A master binding of the units and its detail of their lines, read, as a window of two grids.
    std::pair<DataBinding*, DataBinding*> bindUnits() {
        auto* master = new DataBinding(window.get());
        auto* detail = new DataBinding(window.get());
        detail->setDatabase(db.get());
        detail->setRecordSource(QStringLiteral("d"), QString(), QStringLiteral("nn"), QVariant());
        detail->setMaster(master, QStringLiteral("id"));
        master->setDatabase(db.get());
        master->setRecordSource(QStringLiteral("m"));
        master->refresh();
        return {master, detail};
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<QWidget> window;
    DataBinding* binding = nullptr;
};

TEST_F(DataBindingTest, BoxesShowTheCurrentRowAndMovesFollowStoredOrder) {
    auto* name = new QLineEdit(window.get());
    auto* price = new QLineEdit(window.get());
    auto* label = new QLabel(window.get());
    auto* flag = new QCheckBox(window.get());
    auto* date = new QDateEdit(window.get());
    binding->bind(name, QStringLiteral("mc"));
    binding->bind(price, QStringLiteral("PRICE"));  // field names ignore case
    binding->bind(label, QStringLiteral("qty"));
    binding->bind(flag, QStringLiteral("zhu"));
    binding->bind(date, QStringLiteral("riqi"));
    binding->refresh();
    EXPECT_EQ(binding->position(), 0);
    EXPECT_EQ(name->text(), QStringLiteral("sand"));
    EXPECT_EQ(price->text(), QStringLiteral("70.5"));
    EXPECT_EQ(label->text(), QStringLiteral("2"));
    EXPECT_TRUE(flag->isChecked());
    EXPECT_EQ(date->date(), QDate(2026, 1, 5));

    binding->moveNext();
    EXPECT_EQ(name->text(), QStringLiteral("stone"));
    EXPECT_EQ(price->text(), QString()) << "an empty value shows empty";
    EXPECT_FALSE(flag->isChecked());
    binding->moveLast();
    EXPECT_EQ(name->text(), QStringLiteral("cement"));
    binding->moveNext();  // past the end: stays
    EXPECT_EQ(binding->position(), 2);
    binding->moveTo(-1);
    EXPECT_EQ(binding->position(), 2);

    binding->setRecordSource(QStringLiteral("cl"), QStringLiteral("number"));
    binding->refresh();
    EXPECT_EQ(name->text(), QStringLiteral("stone"));
}

TEST_F(DataBindingTest, EditsAreWrittenWhenTheRowChangesOnRefreshAndOnClose) {
    auto* name = new QLineEdit(window.get());
    auto* price = new QLineEdit(window.get());
    auto* note = new QPlainTextEdit(window.get());
    binding->bind(name, QStringLiteral("mc"));
    binding->bind(price, QStringLiteral("price"));
    binding->bind(note, QStringLiteral("sm"));
    binding->refresh();
    window->show();

    name->selectAll();
    QTest::keyClicks(name, "river sand");
    EXPECT_EQ(stored(0, "mc").toString(), QStringLiteral("sand")) << "nothing written before the row changes";
    binding->moveNext();
    EXPECT_EQ(stored(0, "mc").toString(), QStringLiteral("river sand"));

    QTest::keyClicks(price, "12.25");
    binding->refresh();
    EXPECT_EQ(stored(1, "price").toDouble(), 12.25);
    EXPECT_EQ(stored(1, "price").typeId(), QMetaType::Double) << "a number, not text";

    binding->moveLast();
    note->setPlainText(QStringLiteral("two\nlines"));
    window->close();
    EXPECT_EQ(stored(2, "sm").toString(), QStringLiteral("two\nlines"));
}

TEST_F(DataBindingTest, OnlyTheUsersEditsAreWritten) {
    auto* unit = new QComboBox(window.get());
    unit->addItems({QStringLiteral("cement"), QStringLiteral("sand")});
    auto* price = new QLineEdit(window.get());
    binding->bind(unit, QStringLiteral("mc"));  // "stone" is not in the list
    binding->bind(price, QStringLiteral("price"));
    binding->refresh();
    binding->moveNext();
    EXPECT_EQ(unit->currentIndex(), -1);
    binding->moveNext();
    binding->moveFirst();
    window->close();
    EXPECT_EQ(stored(1, "mc").toString(), QStringLiteral("stone")) << "a value the list lacks survives";
    EXPECT_EQ(stored(0, "price").toDouble(), 70.5);
    EXPECT_EQ(stored(0, "mc").toString(), QStringLiteral("sand"));
}

TEST_F(DataBindingTest, TextThatIsNotANumberIsRefusedAndKept) {
    auto* price = new QLineEdit(window.get());
    binding->bind(price, QStringLiteral("price"));
    binding->refresh();
    price->setText(QString());
    QTest::keyClicks(price, "abc");
    EXPECT_THROW(binding->moveNext(), DbError);
    EXPECT_EQ(binding->position(), 0);
    EXPECT_EQ(stored(0, "price").toDouble(), 70.5);

    price->clear();
    QTest::keyClick(price, Qt::Key_Backspace);
    binding->setValue(QStringLiteral("price"), QString());
    binding->moveNext();
    EXPECT_TRUE(stored(0, "price").isNull()) << "an emptied number is NULL, never text";
}

// A row's write that waits for a file another program holds shows the hourglass while it waits; the
// row is written once the other program lets go, and the cursor is the normal one again.
TEST_F(DataBindingTest, TheHourglassShowsWhileARowsWriteWaitsForABusyFile) {
    auto* name = new QLineEdit(window.get());
    binding->bind(name, QStringLiteral("mc"));
    binding->refresh();
    window->show();
    name->selectAll();
    QTest::keyClicks(name, "gravel");
    test::PlainConnection other(db->path());
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    std::vector<bool> hourglass;
    {
        test::BusyWaitWatch watch(*db, [&](int before) {
            const QCursor* cursor = QApplication::overrideCursor();
            hourglass.push_back(cursor && cursor->shape() == Qt::WaitCursor);
            if (before == 1) other.exec(QStringLiteral("ROLLBACK"));
            return true;
        });
        binding->moveNext();
    }
    EXPECT_EQ(hourglass, (std::vector<bool>{true, true}));
    EXPECT_EQ(stored(0, "mc").toString(), QStringLiteral("gravel"));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(DataBindingTest, AWholeNumberBeyondItsFieldIsRefused) {
    binding->refresh();
    binding->setValue(QStringLiteral("qty"), QStringLiteral("1e20"));
    EXPECT_THROW(binding->moveNext(), DbError);
    EXPECT_EQ(stored(0, "qty").toInt(), 2);
}

TEST_F(DataBindingTest, AnAddedRowStaysLastUntilRefreshedAndDeletingMovesOn) {
    auto* name = new QLineEdit(window.get());
    binding->bind(name, QStringLiteral("mc"));
    binding->setRecordSource(QStringLiteral("cl"), QStringLiteral("number"));
    binding->refresh();
    binding->addNew({{QStringLiteral("number"), QStringLiteral("0")}});
    EXPECT_EQ(binding->rowCount(), 4);
    EXPECT_EQ(binding->position(), 3);
    EXPECT_EQ(binding->value(QStringLiteral("number")).toString(), QStringLiteral("0"));
    EXPECT_EQ(db->count(QStringLiteral("cl")), 4) << "stored at once";
    binding->setValue(QStringLiteral("mc"), QStringLiteral("gravel"));
    EXPECT_EQ(name->text(), QStringLiteral("gravel"));
    binding->refresh();
    EXPECT_EQ(name->text(), QStringLiteral("gravel")) << "sorted first after the refresh";

    binding->moveTo(1);
    binding->deleteCurrent();
    EXPECT_EQ(binding->rowCount(), 3);
    EXPECT_EQ(binding->position(), 1);
    EXPECT_EQ(db->count(QStringLiteral("cl")), 3);
    binding->moveLast();
    binding->deleteCurrent();
    EXPECT_EQ(binding->position(), 1);
}

// A detail binding holds the rows of its master's current row. A move of the master, or a row added
// to it, whose detail write or read fails at any read of the file leaves the master and the detail
// where they were, with the detail's edit kept or written; one that goes through moves both.
TEST_F(DataBindingTest, ADetailMovesWithItsMasterWholeOrNotAtAll) {
    test::FailingReads reads;
    addUnits(3, [](int, int line) { return QString(300, QChar(char16_t(u'a' + line))); });
    const QString path = db->path();
    const auto detailOf = [](DataBinding* rows) {
        QList<qint64> owners;
        for (int row = 0; row < rows->rowCount(); ++row)
            owners << rows->model()->value(row, rows->model()->fieldIndex(QStringLiteral("nn"))).toLongLong();
        return owners;
    };
    const struct {
        const char* what;
        std::function<void(DataBinding*)> move;
        int position;           // the master's row once moved
        QList<qint64> details;  // the owners of the detail's rows then
    } moves[] = {
        {"move", [](DataBinding* m) { m->moveTo(1); }, 1, {2, 2, 2}},
        {"added row", [](DataBinding* m) { m->addNew(); }, 3, {}},
    };
    for (const auto& move : moves) {
        const auto [master, detail] = bindUnits();
        ASSERT_EQ(detailOf(detail), (QList<qint64>{1, 1, 1}));
        int refused = 0;
        for (int failing = 1;; ++failing) {
            SCOPED_TRACE(std::string(move.what) + " at read " + std::to_string(failing));
            ASSERT_LT(failing, 200);
            detail->setValue(QStringLiteral("t"), QStringLiteral("typed%1").arg(failing));
            db->exec(QStringLiteral("PRAGMA shrink_memory"));
            reads.arm(path, failing);
            try {
                move.move(master);
            } catch (const FileRefusedError& e) {
                EXPECT_EQ(e.cause(), FileRefusedError::Cause::Unreadable);
                ++refused;
            }
            reads.disarm();
            if (reads.failed()) {
                EXPECT_EQ(master->position(), 0);
                EXPECT_EQ(master->rowCount(), 3);
                EXPECT_EQ(db->count(QStringLiteral("m")), 3);
                EXPECT_EQ(detailOf(detail), (QList<qint64>{1, 1, 1}));
                continue;
            }
            EXPECT_EQ(master->position(), move.position);
            EXPECT_EQ(detailOf(detail), move.details);
            EXPECT_EQ(db->readWhere(QStringLiteral("d"), QStringLiteral("nn"), 1)
                          .front()
                          .value(QStringLiteral("t")),
                      QStringLiteral("typed%1").arg(failing));
            break;
        }
        EXPECT_GT(refused, 2) << "the reads of the write and of the detail's rows were tried";
    }
}

// A detail whose table the file does not hold has no rows and keeps the fields it held: its master's
// rows are read, moved through, written, added to and deleted as usual. A read of the detail the file
// refuses is still one of the master's move (above).
TEST_F(DataBindingTest, ADetailWhoseTableIsNotThereHoldsNoRowsAndItsMasterWorksAsUsual) {
    addUnits(2, [](int id, int line) { return QStringLiteral("%1-%2").arg(id).arg(line); });
    db->exec(QStringLiteral("DROP TABLE d"));
    auto* master = new DataBinding(window.get());
    auto* detail = new DataBinding(window.get());
    detail->setDatabase(db.get());
    detail->setRecordSource(QStringLiteral("d"), QString(), QStringLiteral("nn"), QVariant());
    detail->setMaster(master, QStringLiteral("id"));
    detail->holdFields({QStringLiteral("nn"), QStringLiteral("t")});
    master->setDatabase(db.get());
    master->setRecordSource(QStringLiteral("m"));
    ASSERT_NO_THROW(master->refresh());
    EXPECT_EQ(master->rowCount(), 3);
    EXPECT_EQ(master->position(), 0);
    const auto expectNoLines = [&] {
        EXPECT_EQ(detail->rowCount(), 0);
        EXPECT_EQ(detail->model()->fields(), (QStringList{"nn", "t"}));
    };
    expectNoLines();

    master->setValue(QStringLiteral("name"), QStringLiteral("typed"));
    ASSERT_NO_THROW(master->moveTo(2));
    EXPECT_EQ(master->position(), 2);
    expectNoLines();
    ASSERT_NO_THROW(master->addNew({{QStringLiteral("name"), QStringLiteral("M4")}}));
    EXPECT_EQ(master->position(), 3);
    ASSERT_NO_THROW(master->moveTo(1));
    ASSERT_NO_THROW(master->deleteCurrent());
    expectNoLines();
    QStringList names;
    for (const Row& row : db->readAll(QStringLiteral("m")))
        names << row.value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList{"typed", "M3", "M4"}));
    EXPECT_EQ(master->rowCount(), 3);
}

// Units m1..m3 with their lines d (a master and its detail bindings), as a window with two grids
// holds them.
class MasterDetailTest : public DataBindingTest {
  protected:
    void SetUp() override {
        DataBindingTest::SetUp();
        addUnits(2, [](int id, int line) { return QStringLiteral("%1-%2").arg(id).arg(line); });
        std::tie(master, detail) = bindUnits();
    }
    // The texts the rows show, field by field.
    static QStringList shown(DataBinding* rows, const char* field) {
        QStringList texts;
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->model()
                         ->value(row, rows->model()->fieldIndex(QString::fromLatin1(field)))
                         .toString();
        return texts;
    }
    QStringList held(const char* table, const char* field) {
        QStringList texts;
        for (const Row& row : db->readAll(QString::fromLatin1(table)))
            texts << row.value(QString::fromLatin1(field)).toString();
        return texts;
    }
    void deleteByAnother(const char* table, qint64 rowid) {
        test::PlainConnection other(db->path());
        other.exec(
            QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(QString::fromLatin1(table)).arg(rowid));
    }
    test::FailingReads reads;
    DataBinding* master = nullptr;
    DataBinding* detail = nullptr;
    ScriptedPrompter prompter;
};

// 刷新 over a line typed into: a write the file refuses leaves both row sets, the current rows and
// the edit as they were, told once; a read that fails once the edits are written leaves the master
// and its details empty, told once.
TEST_F(MasterDetailTest, ARefreshKeepsEditsTheFileRefusesAndEmptiesTheDetailsWithAFailedMaster) {
    master->moveTo(1);
    detail->setValue(QStringLiteral("t"), QStringLiteral("typed"));
    {
        test::FileHeldByAnother other(*db);
        EXPECT_FALSE(RefreshForWindow(QStringLiteral("W"), prompter, *master));
    }
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked().front().text.contains(QStringLiteral("正被其他程序使用")));
    EXPECT_EQ(shown(master, "name"), (QStringList{"M1", "M2", "M3"}));
    EXPECT_EQ(master->position(), 1);
    EXPECT_EQ(shown(detail, "t"), (QStringList{"typed", "2-1"}));
    EXPECT_EQ(held("d", "t"), (QStringList{"1-0", "1-1", "2-0", "2-1", "3-0", "3-1"}));

    detail->submit();
    EXPECT_EQ(held("d", "t"), (QStringList{"1-0", "1-1", "typed", "2-1", "3-0", "3-1"}));
    prompter.clear();
    db->exec(QStringLiteral("PRAGMA shrink_memory"));
    reads.arm(db->path(), 1);
    EXPECT_FALSE(RefreshForWindow(QStringLiteral("W"), prompter, *master));
    reads.disarm();
    ASSERT_TRUE(reads.failed());
    EXPECT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(master->rowCount(), 0);
    EXPECT_EQ(master->position(), -1);
    EXPECT_EQ(detail->rowCount(), 0) << "no unit, no lines";
}

// A row another program deleted while it held an edit leaves the rows held when it is found gone:
// a detail's line, and the refresh goes on, told once; the master's own row, and with no master row
// current its details go too.
TEST_F(MasterDetailTest, ARowFoundGoneLeavesTheRowsAndARefreshGoesOn) {
    detail->setValue(QStringLiteral("t"), QStringLiteral("typed"));
    deleteByAnother("d", detail->currentRowid());
    EXPECT_TRUE(RefreshForWindow(QStringLiteral("W"), prompter, *master));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked().front().text.contains(QStringLiteral("已不在文件中")));
    EXPECT_EQ(shown(master, "name"), (QStringList{"M1", "M2", "M3"}));
    EXPECT_EQ(shown(detail, "t"), (QStringList{"1-1"}));

    master->moveTo(1);
    master->setValue(QStringLiteral("name"), QStringLiteral("typed"));
    deleteByAnother("m", master->currentRowid());
    std::vector<int> moves;
    QObject::connect(master, &DataBinding::currentChanged, [&](int position) { moves.push_back(position); });
    EXPECT_THROW(master->moveTo(2), RowGoneError);
    EXPECT_EQ(shown(master, "name"), (QStringList{"M1", "M3"}));
    EXPECT_EQ(master->position(), -1);
    EXPECT_EQ(moves, std::vector<int>{-1});
    EXPECT_EQ(detail->rowCount(), 0);
    master->moveTo(1);
    EXPECT_EQ(shown(detail, "t"), (QStringList{"3-0", "3-1"}));

    // A binding of its own rows stands on the row after the one gone.
    binding->refresh();
    binding->setValue(QStringLiteral("mc"), QStringLiteral("typed"));
    deleteByAnother("cl", binding->currentRowid());
    EXPECT_THROW(binding->submit(), RowGoneError);
    EXPECT_EQ(binding->rowCount(), 2);
    EXPECT_EQ(binding->position(), 0);
    EXPECT_EQ(binding->value(QStringLiteral("mc")), QStringLiteral("stone"));
}

// A window's read that meets a row gone as the edits are written tells it, once.
TEST_F(MasterDetailTest, AWindowsReadTellsARowGone) {
    detail->setValue(QStringLiteral("t"), QStringLiteral("typed"));
    deleteByAnother("d", detail->currentRowid());
    EXPECT_FALSE(ReadForWindow(QStringLiteral("W"), prompter, [&] { detail->submit(); }));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(
        prompter.asked().front().text,
        QStringLiteral("要修改的记录已不在文件中，可能已被其他程序删除: d\n\n对这条记录的修改不能保存。"));
}

// A detail whose table is there but cannot be read, at any read the system refuses or at a damaged
// page of its table, fails its master's move: told once with the file's cause, the master and the
// detail stay where they were. Only a table the file does not hold has no rows without a word.
TEST_F(MasterDetailTest, ADetailTableThatIsThereButCannotBeReadFailsTheMastersMove) {
    const QString path = db->path();
    const auto expectStayed = [&] {
        EXPECT_EQ(master->position(), 0);
        EXPECT_EQ(shown(detail, "t"), (QStringList{"1-0", "1-1"}));
    };
    int refused = 0;
    for (int failing = 1;; ++failing) {
        SCOPED_TRACE(failing);
        ASSERT_LT(failing, 50);
        prompter.clear();
        db->exec(QStringLiteral("PRAGMA shrink_memory"));
        reads.arm(path, failing);
        const bool moved = ReadForWindow(QStringLiteral("W"), prompter, [&] { master->moveTo(1); });
        reads.disarm();
        if (!reads.failed()) {
            EXPECT_TRUE(moved);
            break;
        }
        ++refused;
        EXPECT_FALSE(moved);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked().front().text, test::UnreadableText(path));
        expectStayed();
    }
    EXPECT_GT(refused, 0) << "the move reads the detail's rows from the file";
    EXPECT_EQ(master->position(), 1);
    EXPECT_EQ(shown(detail, "t"), (QStringList{"2-0", "2-1"}));

    master->moveTo(0);
    test::damageTablePage(*db, QStringLiteral("d"));
    db->exec(QStringLiteral("PRAGMA shrink_memory"));
    prompter.clear();
    EXPECT_FALSE(ReadForWindow(QStringLiteral("W"), prompter, [&] { master->moveTo(2); }));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked().front().text, QString::fromUtf8(DamagedDatabaseError(path).what()));
    expectStayed();
}

// A window's lists are read each on its own: a list that cannot be read hides none of the others, one
// the file does not hold is not told, a refusal is told once however many lists meet it, and once
// another program holds the file the lists after it are not asked for.
TEST(WindowLists, EachIsReadOnItsOwnAndARefusalIsToldOnce) {
    enum class Read { Whole, NoTable, Unreadable, Damaged, Held };
    const struct {
        const char* name;
        std::vector<Read> lists;
        int asked;  // lists asked for
        int told;   // messages
    } cases[] = {
        {"every list read", {Read::Whole, Read::Whole, Read::Whole}, 3, 0},
        {"a table the file does not hold", {Read::NoTable, Read::Whole, Read::Whole}, 3, 0},
        {"one list unreadable", {Read::Whole, Read::Unreadable, Read::Whole}, 3, 1},
        {"every list unreadable alike", {Read::Unreadable, Read::Unreadable, Read::Unreadable}, 3, 1},
        {"two causes", {Read::Unreadable, Read::Damaged, Read::Whole}, 3, 2},
        {"the file held", {Read::Whole, Read::Held, Read::Whole}, 2, 1},
    };
    const QString path = QStringLiteral("/p/w.mdb");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;
        int asked = 0;
        std::vector<int> shown;
        std::vector<std::function<void()>> reads;
        for (size_t k = 0; k < c.lists.size(); ++k)
            reads.push_back([&, k, read = c.lists[k]] {
                ++asked;
                switch (read) {
                    case Read::Whole:
                        shown.push_back(static_cast<int>(k));
                        return;
                    case Read::NoTable:
                        throw DbError("no such table: hnt");
                    case Read::Unreadable:
                        throw FileRefusedError(path, FileRefusedError::Cause::Unreadable,
                                               QStringLiteral("I/O"));
                    case Read::Damaged:
                        throw FileRefusedError(path, FileRefusedError::Cause::Damaged, QString());
                    case Read::Held:
                        throw FileRefusedError(path, FileRefusedError::Cause::Busy, QString());
                }
            });
        const bool whole = std::count(c.lists.begin(), c.lists.end(), Read::Whole) == 3;
        EXPECT_EQ(ReadListsForWindow(QStringLiteral("W"), prompter, reads), whole);
        EXPECT_EQ(asked, c.asked);
        std::vector<int> expected;
        for (int k = 0; k < c.asked; ++k)
            if (c.lists[static_cast<size_t>(k)] == Read::Whole) expected.push_back(k);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(static_cast<int>(prompter.asked().size()), c.told);
        for (const auto& told : prompter.asked()) EXPECT_EQ(told.title, QStringLiteral("W"));
    }
}

// A deletion lets the details' edits go only once it is stored: refused, every row and edit stays.
TEST_F(MasterDetailTest, ADeletionTheFileRefusesKeepsTheRowsAndTheirEdits) {
    detail->setValue(QStringLiteral("t"), QStringLiteral("typed"));
    const auto deleteWithLines = [&] {
        master->deleteCurrent([&] {
            db->exec(QStringLiteral("DELETE FROM d WHERE nn = ?"), {master->value(QStringLiteral("id"))});
        });
    };
    {
        test::FileHeldByAnother other(*db);
        EXPECT_THROW(deleteWithLines(), FileRefusedError);
    }
    EXPECT_EQ(shown(master, "name"), (QStringList{"M1", "M2", "M3"}));
    EXPECT_EQ(shown(detail, "t"), (QStringList{"typed", "1-1"}));
    EXPECT_EQ(held("m", "name"), (QStringList{"M1", "M2", "M3"}));
    EXPECT_EQ(held("d", "t").size(), 6);

    deleteWithLines();
    EXPECT_EQ(shown(master, "name"), (QStringList{"M2", "M3"}));
    EXPECT_EQ(shown(detail, "t"), (QStringList{"2-0", "2-1"}));
    EXPECT_FALSE(master->hasPendingEdits());
    EXPECT_EQ(held("d", "t"), (QStringList{"2-0", "2-1", "3-0", "3-1"}));
}

// Past the last master row there is no master row, and so no details.
TEST_F(MasterDetailTest, PastTheLastRowTheDetailsHoldNoRows) {
    master->setPastEndAllowed(true);
    master->moveLast();
    ASSERT_EQ(detail->rowCount(), 2);
    master->moveNext();
    EXPECT_TRUE(master->isPastEnd());
    EXPECT_EQ(detail->rowCount(), 0);
}

TEST_F(DataBindingTest, ARecordSourceCanBeLimitedToMatchingRows) {
    binding->setRecordSource(QStringLiteral("cl"), QString(), QStringLiteral("zhu"), 0);
    binding->refresh();
    EXPECT_EQ(binding->rowCount(), 2);
    binding->addNew();
    EXPECT_EQ(db->readAll(QStringLiteral("cl")).back().value(QStringLiteral("zhu")).toInt(), 0);
    EXPECT_EQ(binding->model()->data(binding->model()->index(0, 0)).toString(), QStringLiteral("1"));
}

TEST_F(DataBindingTest, AFixedQueryIsAReadOnlyRowSetWithBoundValues) {
    auto* label = new QLabel(window.get());
    binding->bind(label, QStringLiteral("mc"));
    binding->setQuery(
        QStringLiteral("SELECT number AS [号], mc, price FROM cl WHERE price > ? ORDER BY rowid"), {100});
    binding->refresh();
    ASSERT_EQ(binding->rowCount(), 1);
    EXPECT_EQ(binding->model()->fields().first(), QStringLiteral("号"));
    EXPECT_EQ(label->text(), QStringLiteral("cement"));
    EXPECT_THROW(binding->addNew(), DbError);

    // A query that fails leaves the rows and the current row as they were.
    binding->setQuery(QStringLiteral("SELECT nosuchfield FROM cl"));
    EXPECT_THROW(binding->refresh(), DbError);
    EXPECT_EQ(binding->rowCount(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("cement"));

    binding->setQuery(QStringLiteral("SELECT mc FROM cl WHERE price IS NULL"));
    binding->refresh();
    EXPECT_EQ(binding->position(), 0);
    EXPECT_EQ(label->text(), QStringLiteral("stone"));
}

// A query's rows read with one read of the file failing at each point in turn, partway through the
// rows among them: the failure is passed on and the binding keeps the rows it held, or it holds every
// row; never the rows read before the failure as if they were all.
TEST_F(DataBindingTest, AQueryWhoseReadFailsPartwayKeepsTheRowsHeldOrHoldsEveryRow) {
    {
        Transaction transaction(*db);
        for (int i = 0; i < 400; ++i)
            db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QString(200, u'x')}});
        transaction.commit();
    }
    test::FailingReads reads;
    const QString path = db->path();
    binding = nullptr;
    window = std::make_unique<QWidget>();
    db = Database::open(path);
    binding = new DataBinding(window.get());
    binding->setDatabase(db.get());
    const auto readAll = [&](int failingRead) {
        binding->setQuery(QStringLiteral("SELECT number FROM cl WHERE price > 0"));
        binding->refresh();
        binding->setQuery(QStringLiteral("SELECT mc FROM cl ORDER BY rowid"));
        db->exec(QStringLiteral("PRAGMA shrink_memory"));
        reads.arm(path, failingRead);
        bool refused = false;
        try {
            binding->refresh();
        } catch (const FileRefusedError&) {
            refused = true;
        }
        reads.disarm();
        return refused;
    };
    ASSERT_FALSE(readAll(0));
    const int every = binding->rowCount();
    ASSERT_EQ(every, 403);
    const int count = reads.reads();
    int refused = 0;
    for (int point = 1; point <= count; ++point) {
        SCOPED_TRACE(point);
        if (readAll(point)) {
            ++refused;
            EXPECT_EQ(binding->rowCount(), 2) << "the rows held before";
        } else {
            EXPECT_EQ(binding->rowCount(), every);
        }
    }
    EXPECT_GT(refused, 5);
}

}  // namespace

namespace {

// A loop of "write, move next" ends past the last row only where the binding allows it; a delete of
// the last row goes there too, and any move, refresh or added row leaves it.
TEST_F(DataBindingTest, ThePositionPastTheLastRowIsOptIn) {
    binding->refresh();
    binding->moveLast();
    binding->moveNext();
    EXPECT_EQ(binding->position(), 2) << "without the opt-in the last row stays current";
    EXPECT_FALSE(binding->isPastEnd());

    binding->setPastEndAllowed(true);
    binding->setValue(QStringLiteral("mc"), QStringLiteral("cement 42.5"));
    std::vector<int> reported;
    QObject::connect(binding, &DataBinding::currentChanged,
                     [&](int position) { reported.push_back(position); });
    binding->moveNext();
    EXPECT_TRUE(binding->isPastEnd());
    EXPECT_EQ(binding->position(), -1);
    EXPECT_EQ(reported, std::vector<int>{-1});
    EXPECT_EQ(stored(2, "mc"), QStringLiteral("cement 42.5")) << "the row left is written";
    EXPECT_FALSE(binding->value(QStringLiteral("mc")).isValid());
    binding->moveNext();
    EXPECT_TRUE(binding->isPastEnd()) << "moving next past the end stays there";
    binding->movePrevious();
    EXPECT_EQ(binding->position(), 2);

    binding->moveTo(3);  // the position just past the last row
    EXPECT_TRUE(binding->isPastEnd());
    binding->addNew();
    EXPECT_FALSE(binding->isPastEnd());
    EXPECT_EQ(binding->position(), 3);
    binding->deleteCurrent();
    EXPECT_TRUE(binding->isPastEnd()) << "deleting the last row leaves no row current";
    binding->refresh();
    EXPECT_FALSE(binding->isPastEnd());
    EXPECT_EQ(binding->position(), 0);
    binding->deleteCurrent();
    EXPECT_EQ(binding->position(), 0) << "deleting another row makes the next one current";
    EXPECT_EQ(binding->value(QStringLiteral("mc")), QStringLiteral("stone"));
}

TEST_F(DataBindingTest, TakesTellsWhetherAFieldWouldStoreAValue) {
    binding->refresh();
    EXPECT_TRUE(binding->takes(QStringLiteral("price"), QStringLiteral(" 12.5 ")));
    EXPECT_TRUE(binding->takes(QStringLiteral("price"), QString()));
    EXPECT_FALSE(binding->takes(QStringLiteral("price"), QStringLiteral("12a")));
    EXPECT_FALSE(binding->takes(QStringLiteral("qty"), QStringLiteral("abc")));
    EXPECT_TRUE(binding->takes(QStringLiteral("mc"), QStringLiteral("anything")));
    EXPECT_FALSE(binding->takes(QStringLiteral("nosuch"), QStringLiteral("1")));
}

}  // namespace
