#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "common/calculation.h"
#include "common/database.h"
#include "common/databasefile.h"
#include "support/failingreads.h"
#include "support/fixtures.h"

using namespace zv;

// Texts as readable text in the failure messages of these tests.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = Database::create(dir.filePath(QStringLiteral("t.mdb")));
        db->execScript(
            QStringLiteral("CREATE TABLE cl (number TEXT COLLATE NOCASE, mc TEXT, price REAL);"
                           "INSERT INTO cl VALUES ('A1', 'first', 1.5);"
                           "INSERT INTO cl VALUES ('a1', 'second', NULL);"
                           "INSERT INTO cl VALUES ('B2', 'third; with semicolon', 3);"));
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

TEST_F(DatabaseTest, SeekTakesTheFirstRowInStoredOrderIgnoringCase) {
    auto row = db->seekFirst(QStringLiteral("cl"), QStringLiteral("number"), QStringLiteral("a1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("mc")).toString(), QStringLiteral("first"));
    // Field names are case-insensitive too.
    EXPECT_EQ(row->value(QStringLiteral("MC")).toString(), QStringLiteral("first"));
    EXPECT_FALSE(db->seekFirst(QStringLiteral("cl"), QStringLiteral("number"), QStringLiteral("zz")));
}

TEST_F(DatabaseTest, RowsComeInStoredOrderAndAnAddedRowGoesLast) {
    db->addRow(QStringLiteral("cl"), {{QStringLiteral("number"), QStringLiteral("0")},
                                      {QStringLiteral("mc"), QStringLiteral("new")}});
    const auto rows = db->readAll(QStringLiteral("cl"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].value(QStringLiteral("mc")).toString(), QStringLiteral("first"));
    EXPECT_EQ(rows[2].value(QStringLiteral("mc")).toString(), QStringLiteral("third; with semicolon"));
    EXPECT_EQ(rows[3].value(QStringLiteral("mc")).toString(), QStringLiteral("new"));
    EXPECT_TRUE(rows[1].isNull(QStringLiteral("price")));
    // The rowid is not part of the record.
    EXPECT_EQ(rows[0].record.count(), 3);
}

TEST_F(DatabaseTest, EditAndDeleteByRowidWithBoundValues) {
    const QString hostile = QStringLiteral("x'); DROP TABLE cl; --");
    auto rows = db->readAll(QStringLiteral("cl"));
    db->editRow(QStringLiteral("cl"), rows[0].rowid,
                {{QStringLiteral("mc"), hostile}, {QStringLiteral("price"), QVariant()}});
    db->deleteRow(QStringLiteral("cl"), rows[1].rowid);
    rows = db->readAll(QStringLiteral("cl"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(QStringLiteral("mc")).toString(), hostile);
    EXPECT_TRUE(rows[0].isNull(QStringLiteral("price")));
    EXPECT_EQ(db->seekFirst(QStringLiteral("cl"), QStringLiteral("mc"), hostile)->rowid, rows[0].rowid);
    // A write that reaches no row is a failure, not a write that silently stored nothing.
    EXPECT_THROW(db->editRow(QStringLiteral("cl"), rows[1].rowid + 100, {{QStringLiteral("mc"), hostile}}),
                 DbError);
}

TEST_F(DatabaseTest, NamesOutsideThePlainFormAreRefused) {
    EXPECT_THROW(db->readAll(QStringLiteral("cl; DROP TABLE cl")), DbError);
    EXPECT_THROW(db->seekFirst(QStringLiteral("cl"), QStringLiteral("mc\""), 1), DbError);
    EXPECT_EQ(Database::quoteName(QStringLiteral("bzhnt-1")), QStringLiteral("\"bzhnt-1\""));
    EXPECT_THROW(db->exec(QStringLiteral("SELECT * FROM nosuchtable")), DbError);
}

// A read by a field the file's table lacks fails: SQLite would otherwise take the quoted name for a
// text and find no rows, as if the table held none.
TEST_F(DatabaseTest, AReadByAFieldTheTableLacksFailsRatherThanFindingNoRows) {
    const QString field = QStringLiteral("nosuchfield");
    EXPECT_THROW(db->readWhere(QStringLiteral("cl"), field, field), DbError);
    EXPECT_THROW(db->seekFirst(QStringLiteral("cl"), field, field), DbError);
}

// A failed statement's message reaches the user behind "操作出错! " or a command's own words: it names
// the file and says in the program's words what is wrong with it, never in SQLite's or the driver's
// English, never by a bare number, and never quotes the statement, which can run to thousands of
// characters. A file of another program's making is told so: a table or field the program needs is
// not there, an index names a collation the program does not know.
TEST_F(DatabaseTest, AFailedStatementIsToldInTheProgramsWordsNamingTheFile) {
    const QString cannotRun = QStringLiteral("无法读写（无法执行本程序的语句）");
    const QString lacking = QStringLiteral("缺少本程序需要的表或字段");
    const std::pair<std::function<void()>, QString> failures[] = {
        {[&] { db->exec(QStringLiteral("SELECT json_each.value FROM cl, json_each('[Inf]')")); }, cannotRun},
        {[&] {
             db->readFirst(QStringLiteral("SELECT mc FROM cl WHERE number = ? AND nosuchfield = 1"), {1});
         },
         lacking},
        {[&] {
             db->addRow(QStringLiteral("cl"), {{QStringLiteral("nosuchfield"), 1}});
         },
         lacking},
        {[&] { db->execScript(QStringLiteral("UPDATE cl SET price = json('[Inf]')")); }, cannotRun},
        {[&] {
             db->execScript(QStringLiteral("CREATE UNIQUE INDEX one_mc ON cl (mc)"));
             db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("first")}});
         },
         QStringLiteral("无法读写（数据与表的约束不符）")},
        {[&] {
             {
                 zv::test::PlainConnection other(db->path());
                 other.exec(QStringLiteral("CREATE INDEX cl_mc ON cl (mc COLLATE NOCASE)"));
                 other.exec(QStringLiteral("PRAGMA writable_schema = ON"));
                 other.exec(QStringLiteral(
                     "UPDATE sqlite_master SET sql = replace(sql, 'NOCASE', 'zvodd') WHERE name = 'cl_mc'"));
             }
             Database::open(db->path())->exec(QStringLiteral("VACUUM INTO ?"), {dir.filePath("copy.mdb")});
         },
         QStringLiteral("含有本程序不认识的排序规则")},
    };
    for (size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(i);
        try {
            failures[i].first();
            ADD_FAILURE() << "the statement ran";
        } catch (const DbError& e) {
            EXPECT_EQ(
                QString::fromUtf8(e.what()),
                QStringLiteral("文件 %1 %2。").arg(QDir::toNativeSeparators(db->path()), failures[i].second));
        }
    }
}

// A statement that fails on its values (a sum past the largest whole number) fails so at whichever
// row: at its first step or at a later one it is the statement's own failure, never the file's, so
// the work keeps what it wrote before it, as after any failure of its own, and no retrying is offered.
TEST_F(DatabaseTest, AStatementFailingOnItsValuesIsItsOwnFailureAtItsFirstRowAndAtALaterOne) {
    db->execScript(
        QStringLiteral("CREATE TABLE big (g INTEGER, v INTEGER);"
                       "INSERT INTO big VALUES (1, 1), (2, 9223372036854775807), (2, 1)"));
    const std::pair<const char*, const char*> cases[] = {
        {"first row", "SELECT g, sum(v) FROM big WHERE g = 2 GROUP BY g"},
        {"later row", "SELECT g, sum(v) FROM big GROUP BY g ORDER BY g"},
    };
    for (const auto& [what, sql] : cases) {
        SCOPED_TRACE(what);
        int rows = 0;
        try {
            KeepingWrites(*db, [&] {
                db->deleteRow(QStringLiteral("cl"), db->readAll(QStringLiteral("cl")).front().rowid);
                Query sums = db->exec(QString::fromUtf8(sql));
                while (sums.next()) ++rows;
            });
            ADD_FAILURE() << "the sums were read";
        } catch (const FileRefusedError& e) {
            ADD_FAILURE() << "blamed on the file: " << e.what();
        } catch (const DbError& e) {
            EXPECT_EQ(
                QString::fromUtf8(e.what()),
                QStringLiteral("文件 %1 中的数值超出了范围。").arg(QDir::toNativeSeparators(db->path())));
        }
        EXPECT_EQ(rows, std::string(what) == "first row" ? 0 : 1);
        EXPECT_FALSE(db->holdsTransaction());
        EXPECT_EQ(Database::open(db->path())->count(QStringLiteral("cl")), 2) << "the delete is kept";
        db->addRow(QStringLiteral("cl"), {{QStringLiteral("number"), QStringLiteral("A1")}});
    }
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    {
        Transaction t(*db);
        db->deleteAll(QStringLiteral("cl"));
    }
    EXPECT_EQ(db->count(QStringLiteral("cl")), 3);
    {
        Transaction t(*db);
        db->deleteAll(QStringLiteral("cl"));
        t.commit();
    }
    EXPECT_EQ(db->count(QStringLiteral("cl")), 0);
}

TEST_F(DatabaseTest, KeptWritesStayWhenTheWorkFailsAndItsFailureIsPassedOn) {
    EXPECT_THROW(KeepingWrites(*db,
                               [&] {
                                   db->deleteRow(QStringLiteral("cl"),
                                                 db->readAll(QStringLiteral("cl"))[0].rowid);
                                   db->exec(QStringLiteral("SELECT * FROM nosuchtable"));
                               }),
                 DbError);
    EXPECT_FALSE(db->inTransaction());
    auto other = Database::open(db->path());
    EXPECT_EQ(other->count(QStringLiteral("cl")), 2);
}

// A refusal by the file is no failure of the work's own: nothing written before it is kept.
TEST_F(DatabaseTest, KeptWritesAreNotKeptWhenTheFileRefusedTheWork) {
    EXPECT_THROW(KeepingWrites(*db,
                               [&] {
                                   db->deleteAll(QStringLiteral("cl"));
                                   throw FileRefusedError(db->path(), FileRefusedError::Cause::Busy,
                                                          QString());
                               }),
                 FileRefusedError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->count(QStringLiteral("cl")), 3);
}

TEST_F(DatabaseTest, ASavepointUndoesItsOwnWritesAndKeepsTheTransactionsOthers) {
    KeepingWrites(*db, [&] {
        db->deleteRow(QStringLiteral("cl"), db->readAll(QStringLiteral("cl"))[0].rowid);
        try {
            Savepoint results(*db);
            db->deleteAll(QStringLiteral("cl"));
            db->exec(QStringLiteral("SELECT * FROM nosuchtable"));
            results.release();
        } catch (const DbError&) {
        }
        // Kept writes nest inside the open transaction, which alone commits.
        KeepingWrites(*db, [&] {
            db->addRow(QStringLiteral("cl"), {{QStringLiteral("number"), QStringLiteral("C3")}});
        });
        EXPECT_TRUE(db->inTransaction());
    });
    const auto rows = db->readAll(QStringLiteral("cl"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value(QStringLiteral("mc")).toString(), QStringLiteral("second"));
    EXPECT_EQ(rows[2].value(QStringLiteral("number")).toString(), QStringLiteral("C3"));
}

// Another program reading the file keeps the commit from happening: each way of committing throws
// and leaves the connection out of the transaction, so its next writes are stored.
TEST_F(DatabaseTest, ACommitRefusedByABusyFileThrowsAndLeavesTheConnectionOutOfTheTransaction) {
    const std::pair<const char*, std::function<void()>> commits[] = {
        {"transaction",
         [&] {
             Transaction t(*db);
             db->deleteAll(QStringLiteral("cl"));
             t.commit();
         }},
        {"savepoint",
         [&] {
             Savepoint s(*db);
             db->deleteAll(QStringLiteral("cl"));
             s.release();
         }},
        {"kept writes", [&] { KeepingWrites(*db, [&] { db->deleteAll(QStringLiteral("cl")); }); }},
        {"kept writes of failed work",
         [&] {
             KeepingWrites(*db, [&] {
                 db->deleteAll(QStringLiteral("cl"));
                 throw std::runtime_error("the work failed");
             });
         }},
    };
    for (const auto& [what, commit] : commits) {
        SCOPED_TRACE(what);
        {
            test::FileHeldByAnother reader(*db);
            EXPECT_THROW(commit(), DbError);
            EXPECT_FALSE(db->inTransaction());
        }
        EXPECT_EQ(db->count(QStringLiteral("cl")), 3);
    }
    db->addRow(QStringLiteral("cl"), {{QStringLiteral("number"), QStringLiteral("9")}});
    EXPECT_EQ(Database::open(db->path())->count(QStringLiteral("cl")), 4);
}

// A statement the file refuses, whatever the values, is told from one whose values are refused: the
// first names the file and the cause, for the windows to say and to offer trying again.
TEST_F(DatabaseTest, AStatementTheFileRefusesNamesTheFileAndTheCause) {
    const QString path = QDir::toNativeSeparators(db->path());
    const auto refusal = [](const std::function<void()>& write) -> std::optional<FileRefusedError> {
        try {
            write();
        } catch (const FileRefusedError& e) {
            return e;
        } catch (const DbError&) {
        }
        return std::nullopt;
    };
    const auto edit = [this] {
        db->editRow(QStringLiteral("cl"), 1, {{QStringLiteral("mc"), QStringLiteral("edited")}});
    };
    for (const auto hold : {test::FileHeldByAnother::Hold::Read, test::FileHeldByAnother::Hold::Write,
                            test::FileHeldByAnother::Hold::Exclusive}) {
        SCOPED_TRACE(int(hold));
        test::FileHeldByAnother other(*db, hold);
        const auto e = refusal(edit);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->cause(), FileRefusedError::Cause::Busy);
        EXPECT_EQ(QString::fromUtf8(e->what()), QStringLiteral("文件 %1 正被其他程序使用。").arg(path));
        EXPECT_FALSE(db->inTransaction());
    }
    {
        const auto e = refusal([&] {
            Database::open(db->path(), Database::Access::ReadOnly)
                ->editRow(QStringLiteral("cl"), 1, {{QStringLiteral("mc"), QStringLiteral("edited")}});
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->cause(), FileRefusedError::Cause::ReadOnly);
        EXPECT_EQ(QString::fromUtf8(e->what()), QStringLiteral("文件 %1 是只读的。").arg(path));
    }
    // A value the table refuses is no refusal of the file.
    db->execScript(QStringLiteral("CREATE UNIQUE INDEX one_number ON cl (mc)"));
    EXPECT_FALSE(refusal([&] {
        db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("first")}});
    }));
    EXPECT_THROW(db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("first")}}),
                 DbError);
    // Once the other program has gone, the same write goes through.
    edit();
    EXPECT_EQ(db->readRow(QStringLiteral("cl"), 1)->value(QStringLiteral("mc")).toString(),
              QStringLiteral("edited"));
}

sqlite3* nativeOf(Database& db) {
    return *static_cast<sqlite3* const*>(db.handle().driver()->handle().constData());
}

std::optional<FileRefusedError> refusalOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const FileRefusedError& e) {
        return e;
    }
    return std::nullopt;
}

// A transaction larger than the page cache, while another program reads the file: it asks for the
// file at its commit, once, and is refused with the cause; waiting for each page it writes out would
// keep a run waiting for ever.
TEST_F(DatabaseTest, ALargeTransactionWaitsForAReaderOnceAtItsCommit) {
    db->exec(QStringLiteral("PRAGMA cache_size = 10"));
    test::FileHeldByAnother reader(*db);
    int waits = 0;
    sqlite3_busy_handler(
        nativeOf(*db),
        [](void* count, int) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &waits);
    const auto refused = refusalOf([&] {
        Transaction transaction(*db);
        for (int i = 0; i < 2000; ++i)
            db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QString(200, u'x')}});
        transaction.commit();
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->cause(), FileRefusedError::Cause::Busy);
    EXPECT_LE(waits, 1);
    EXPECT_FALSE(db->inTransaction());
    reader.release();
    EXPECT_EQ(db->count(QStringLiteral("cl")), 3);
}

// Another program saving the file beside the program (a second running copy saving what its user
// typed), in both journal modes: its save under way as the program's transaction begins, or begun
// between the transaction's first read and its first write. Every way of writing takes the write lock
// as it begins, waiting for the other's save as any statement waits for the file: its read and write
// go through, and so does the other's save. A read takes no write lock: it never waits for the
// other's save, and in log mode the other saves while it reads.
TEST_F(DatabaseTest, AWriteWaitsForAnotherProgramsSaveAndAReadLetsItSave) {
    using When = test::OtherProgramSaving::When;
    const auto readThenWrite = [&] {
        db->count(QStringLiteral("cl"));
        db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("added")}});
    };
    int savedWhileReading = 0;
    struct Way {
        const char* what;
        bool writes;
        std::function<void(test::OtherProgramSaving&)> run;
    };
    const Way ways[] = {
        {"transaction", true,
         [&](test::OtherProgramSaving&) {
             Transaction transaction(*db);
             readThenWrite();
             transaction.commit();
         }},
        {"savepoint", true,
         [&](test::OtherProgramSaving&) {
             Savepoint savepoint(*db);
             readThenWrite();
             savepoint.release();
         }},
        {"kept writes", true, [&](test::OtherProgramSaving&) { KeepingWrites(*db, readThenWrite); }},
        {"read", false,
         [&](test::OtherProgramSaving& other) {
             ReadTransaction reads(db.get());
             db->count(QStringLiteral("cl"));
             db->count(QStringLiteral("cl"));
             savedWhileReading = other.saved();
             reads.end();
         }},
    };
    for (const char* mode : {"delete", "wal"}) {
        db->exec(QStringLiteral("PRAGMA journal_mode = %1").arg(QString::fromLatin1(mode)));
        for (const When when : {When::UnderWay, When::Midway}) {
            for (const Way& way : ways) {
                SCOPED_TRACE(std::string(mode) + (when == When::UnderWay ? ", under way, " : ", midway, ") +
                             way.what);
                db->editRow(QStringLiteral("cl"), 3, {{QStringLiteral("mc"), QStringLiteral("before")}});
                const qint64 rows = db->count(QStringLiteral("cl"));
                test::OtherProgramSaving other(*db, when,
                                               QStringLiteral("UPDATE cl SET mc = ?1 WHERE rowid = 3"));
                EXPECT_NO_THROW(way.run(other));
                other.finish();
                EXPECT_EQ(other.saved(), 1);
                EXPECT_FALSE(db->inTransaction());
                EXPECT_EQ(db->count(QStringLiteral("cl")), rows + (way.writes ? 1 : 0));
                EXPECT_EQ(db->readRow(QStringLiteral("cl"), 3)->value(QStringLiteral("mc")).toString(),
                          test::OtherProgramSaving::savedText(1));
                if (!way.writes) {
                    EXPECT_EQ(savedWhileReading,
                              when == When::Midway && QLatin1String(mode) == "wal" ? 1 : 0);
                }
            }
        }
    }
}

// On a full disk SQLite rolls the whole transaction back itself. Whatever catches the failure on the
// way, nothing of the work goes on in autocommit: every later statement of the scope fails with the
// same cause, the end of the scope reports it too, and the file keeps what it held before.
TEST_F(DatabaseTest, ATransactionTheDiskCannotHoldEndsWithItsCauseAndNothingAfterItRuns) {
    const QString full = QStringLiteral("文件 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(db->path()));
    Query pages = db->exec(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.next());
    const int limit = pages.value(0).toInt() + 2;
    pages.finish();
    const auto fill = [&] {
        for (int i = 0; i < 1000; ++i)
            db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QString(500, u'x')}});
    };
    // The work of a step that traps its failure and goes on, as a calculation once did.
    const auto work = [&] {
        db->exec(QStringLiteral("DELETE FROM cl WHERE rowid = 1"));
        const auto filled = refusalOf(fill);
        EXPECT_TRUE(filled && QString::fromUtf8(filled->what()) == full);
        EXPECT_FALSE(db->inTransaction()) << "SQLite has rolled it back";
        EXPECT_TRUE(db->holdsTransaction());
        for (const auto& [what, statement] :
             std::initializer_list<std::pair<const char*, std::function<void()>>>{
                 {"add",
                  [&] {
                      db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("after")}});
                  }},
                 {"read", [&] { db->count(QStringLiteral("cl")); }},
                 {"delete", [&] { db->deleteAll(QStringLiteral("cl")); }},
                 {"inner savepoint", [&] { Savepoint inner(*db); }}}) {
            const auto refused = refusalOf(statement);
            EXPECT_TRUE(refused && QString::fromUtf8(refused->what()) == full) << what;
        }
    };
    const std::pair<const char*, std::function<void()>> scopes[] = {
        {"transaction",
         [&] {
             Transaction transaction(*db);
             work();
             transaction.commit();
         }},
        {"savepoint",
         [&] {
             Savepoint outer(*db);
             work();
             outer.release();
         }},
        {"kept writes", [&] { KeepingWrites(*db, work); }},
        {"a savepoint inside kept writes",
         [&] {
             KeepingWrites(*db, [&] {
                 Savepoint inner(*db);
                 work();
                 inner.release();
             });
         }},
    };
    for (const auto& [what, scope] : scopes) {
        SCOPED_TRACE(what);
        db->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(limit));
        const auto refused = refusalOf(scope);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->cause(), FileRefusedError::Cause::Full);
        EXPECT_EQ(QString::fromUtf8(refused->what()), full) << "not a savepoint that is no longer there";
        EXPECT_FALSE(db->holdsTransaction());
        db->exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
        EXPECT_EQ(db->count(QStringLiteral("cl")), 3);
        EXPECT_FALSE(db->seekFirst(QStringLiteral("cl"), QStringLiteral("mc"), QStringLiteral("after")));
    }
    // Once the scope has ended the connection works as before.
    KeepingWrites(*db, [&] {
        db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("later")}});
    });
    EXPECT_EQ(Database::open(db->path())->count(QStringLiteral("cl")), 4);
}

// A file moved away or deleted while open is named as such, not as read-only; a refusal given with
// an extended result code is a refusal of the file all the same.
// In a container or chroot that shows no /proc, the looks at a database held in write-ahead-log mode
// (the header that tells its mode, what stands at its journals' names) still read it through the
// descriptors the process has: another program sees the connection's locks on the file and on the
// log's index after them as before.
TEST(DatabaseFile, WithoutProcTheLooksAtAHeldFileKeepItsLocks) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.mdb"));
    // Opened only in the child: a connection is never carried over a fork.
    sqlite3* made = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &made), SQLITE_OK);
    sqlite3_exec(made, "PRAGMA journal_mode = WAL; CREATE TABLE t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(made);
    // Whether another process sees a lock of this one on the file at name.
    const auto lockSeen = [](const QByteArray& name) {
        const pid_t holder = ::getpid();
        const pid_t other = ::fork();
        if (other == 0) {
            const int handle = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            struct flock asked {};
            asked.l_type = F_WRLCK;
            asked.l_whence = SEEK_SET;
            const bool seen = handle >= 0 && ::fcntl(handle, F_GETLK, &asked) == 0 &&
                              asked.l_type != F_UNLCK && asked.l_pid == holder;
            ::_exit(seen ? 0 : 1);
        }
        int status = -1;
        return other > 0 && ::waitpid(other, &status, 0) == other && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    };
    QString skipped;
    const QString said = test::inOwnMounts(
        [] {
            test::mountOver(QStringLiteral("/proc"), "size=16k");
            if (::access("/proc/self/fd", F_OK) == 0) throw std::runtime_error("/proc still there");
        },
        [&]() -> QString {
            const QByteArray file = QFile::encodeName(path);
            const auto locks = [&] {
                return QStringLiteral("the file's lock %1, the index's %2")
                    .arg(lockSeen(file) ? "seen" : "gone", lockSeen(file + "-shm") ? "seen" : "gone");
            };
            try {
                const std::unique_ptr<Database> held = Database::open(path);
                const QString before = locks();
                if (logModeOf(path) != LogMode::WithLog) return QStringLiteral("not in log mode");
                judgeJournalNames(path, JournalNames::Use::Read);
                const QString after = locks();
                return after == before && !before.contains(QLatin1String("gone")) ? QString() : after;
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        },
        skipped);
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
    EXPECT_EQ(said, QString());
}

TEST_F(DatabaseTest, AFileMovedAwayWhileOpenIsNamedSo) {
    const QString moved = dir.filePath(QStringLiteral("moved.mdb"));
    ASSERT_TRUE(QFile::rename(db->path(), moved));
    const auto refused = refusalOf([&] {
        db->editRow(QStringLiteral("cl"), 1, {{QStringLiteral("mc"), QStringLiteral("edited")}});
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->cause(), FileRefusedError::Cause::Moved);
    EXPECT_EQ(QString::fromUtf8(refused->what()),
              QStringLiteral("文件 %1 已被移动或删除。").arg(QDir::toNativeSeparators(db->path())));
    EXPECT_FALSE(QFile::exists(db->path())) << "trying again creates no empty file in its place";
    EXPECT_THROW(db->editRow(QStringLiteral("cl"), 1, {{QStringLiteral("mc"), QStringLiteral("again")}}),
                 FileRefusedError);
    EXPECT_FALSE(QFile::exists(db->path()));
}

// A table of many pages, so that a read of it reads the file at many steps, not only at its first.
void fillPages(Database& db) {
    Transaction transaction(db);
    for (int i = 0; i < 200; ++i)
        db.addRow(QStringLiteral("cl"), {{QStringLiteral("number"), QStringLiteral("N%1").arg(i)},
                                         {QStringLiteral("mc"), QString(500, u'x')}});
    transaction.commit();
}

// The ways a read of the file fails: as a sector or a network share that cannot be read, and as the
// system's read call refused with an errno, which SQLite answers by its kind (EIO, a failing device,
// and ENXIO and ERANGE, a device gone or a read beyond it, end the statement as if the file were
// damaged; ESTALE, a share gone, as a failed read).
const std::pair<const char*, int> kFailedReads[] = {
    {"a read that fails", 0}, {"EIO", EIO}, {"ENXIO", ENXIO}, {"ERANGE", ERANGE}, {"ESTALE", ESTALE}};

// A read of the file that fails partway (a sector or a network share that cannot be read, a disk that
// refuses it) ends the read with the file and the cause, in every way the program reads rows, whether
// the failure comes at the statement's first step or at a later one; it is never taken for the end of
// the rows, nor for damage.
TEST_F(DatabaseTest, AReadThatFailsPartwayNamesTheFileAndTheCauseInsteadOfEndingTheRows) {
    fillPages(*db);
    test::FailingReads reads;
    const QString path = db->path();
    const QString unreadable = test::UnreadableText(path);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the rows of a statement",
         [&] {
             Query rows = db->exec(QStringLiteral("SELECT mc FROM cl ORDER BY rowid"));
             while (rows.next()) {
             }
         }},
        {"every row", [&] { db->readAll(QStringLiteral("cl")); }},
        {"the rows of a value",
         [&] { db->readWhere(QStringLiteral("cl"), QStringLiteral("mc"), QString(500, u'x')); }},
        {"a seek",
         [&] { db->seekFirst(QStringLiteral("cl"), QStringLiteral("number"), QStringLiteral("N199")); }},
        {"a count", [&] { db->count(QStringLiteral("cl")); }},
    };
    for (const auto& [failure, error] : kFailedReads) {
        for (const auto& [what, read] : ways) {
            for (int failing : {1, 2, 5, 12}) {
                SCOPED_TRACE(std::string(failure) + ", " + what + " at read " + std::to_string(failing));
                db = Database::open(path);
                reads.arm(path, failing, error);
                const auto refused = refusalOf(read);
                reads.disarm();
                if (!reads.failed()) continue;  // the read needed fewer pages
                ASSERT_TRUE(refused);
                EXPECT_EQ(refused->cause(), FileRefusedError::Cause::Unreadable);
                EXPECT_EQ(QString::fromUtf8(refused->what()), unreadable);
            }
            read();  // the file reads again once the disk does
        }
    }
}

// A page found damaged partway through a read ends it with the damaged-file text.
TEST_F(DatabaseTest, ADamagedPageFoundPartwayThroughAReadNamesTheFileAsDamaged) {
    fillPages(*db);
    const QString path = db->path();
    Query size = db->exec(QStringLiteral("PRAGMA page_size"));
    ASSERT_TRUE(size.next());
    const int pageSize = size.value(0).toInt();
    size.finish();
    db.reset();
    // A leaf page of the table near the end of the file, its page type no longer one SQLite knows.
    QByteArray bytes = test::contents(path);
    const qsizetype page = bytes.size() / pageSize - 2;
    bytes[page * pageSize] = char(0x42);
    test::writeFile(path, bytes);
    db = Database::open(path);
    const auto refused = refusalOf([&] {
        Query rows = db->exec(QStringLiteral("SELECT mc FROM cl ORDER BY rowid"));
        while (rows.next()) {
        }
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->cause(), FileRefusedError::Cause::Damaged);
    EXPECT_EQ(QString::fromUtf8(refused->what()),
              QStringLiteral("数据库已损坏: %1").arg(QDir::toNativeSeparators(path)));
}

// SQLite rolls a transaction back itself when a read of it fails. A failure that went unnoticed (a
// statement of the program's own outside the layer) is noticed before the next statement: that
// statement, a savepoint made then, and the commit all fail, nothing goes on in autocommit, and the
// file holds what it held before the transaction.
TEST_F(DatabaseTest, ATransactionSQLiteEndedUnnoticedEndsAtTheNextStatementAndNoSavepointTakesItsPlace) {
    fillPages(*db);
    test::FailingReads reads;
    const QString path = db->path();
    db = Database::open(path);
    const auto scope = [&](const std::function<void()>& after) {
        db->exec(QStringLiteral("PRAGMA shrink_memory"));
        Transaction transaction(*db);
        db->exec(QStringLiteral("DELETE FROM cl WHERE rowid = 1"));
        reads.arm(path, 2);
        QSqlQuery passedOver(db->handle());
        passedOver.exec(QStringLiteral("SELECT mc FROM cl ORDER BY rowid"));
        while (passedOver.next()) {
        }
        reads.disarm();
        ASSERT_TRUE(reads.failed());
        EXPECT_FALSE(db->inTransaction()) << "SQLite has rolled it back";
        after();
        transaction.commit();
    };
    const std::pair<const char*, std::function<void()>> nexts[] = {
        {"a write",
         [&] {
             db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("after")}});
         }},
        {"a savepoint",
         [&] {
             Savepoint kept(*db);
             db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("after")}});
             kept.release();
         }},
        {"the commit", [] {}},
    };
    for (const auto& [what, next] : nexts) {
        SCOPED_TRACE(what);
        const auto refused = refusalOf([&] { scope(next); });
        ASSERT_TRUE(refused);
        EXPECT_FALSE(db->holdsTransaction());
        EXPECT_EQ(db->count(QStringLiteral("cl")), 203);
        EXPECT_FALSE(db->seekFirst(QStringLiteral("cl"), QStringLiteral("mc"), QStringLiteral("after")));
    }
}

// A refusal by the file that the run saw inside its transaction is what the run is told after SQLite
// ended the transaction, at the next statement and at the commit; only when none was seen is the
// transaction told as undone. Ended by the refusal itself (a read of the file failing, passed over by
// the run), or later by a failure the run did not see, after a refusal that left it going (a write
// refused while the connection only read).
TEST_F(DatabaseTest, TheRefusalSeenInATransactionSQLiteEndedIsWhatTheRestOfItSays) {
    fillPages(*db);
    test::FailingReads reads;
    const QString path = QDir::toNativeSeparators(db->path());
    db = Database::open(db->path());
    const auto failingRead = [&](const std::function<void()>& read) {
        db->exec(QStringLiteral("PRAGMA shrink_memory"));
        reads.arm(db->path(), 2);
        refusalOf(read);
        reads.disarm();
        EXPECT_TRUE(reads.failed());
    };
    const auto readThroughTheLayer = [&] { db->readAll(QStringLiteral("cl")); };
    const auto readRoundTheLayer = [&] {
        QSqlQuery passedOver(db->handle());
        passedOver.exec(QStringLiteral("SELECT mc FROM cl ORDER BY rowid"));
        while (passedOver.next()) {
        }
    };
    struct Case {
        const char* what;
        std::function<void()> passedOver;
        QString told;
    };
    const auto write = [&] { db->exec(QStringLiteral("DELETE FROM cl WHERE rowid = 1")); };
    const Case cases[] = {
        {"a read of the file failing",
         [&] {
             write();
             failingRead(readThroughTheLayer);
         },
         test::UnreadableText(path)},
        {"a write refused, then a failure unseen",
         [&] {
             // Another program's hold cannot refuse it: the transaction holds the write lock.
             db->exec(QStringLiteral("PRAGMA query_only = 1"));
             EXPECT_TRUE(refusalOf(write));
             db->exec(QStringLiteral("PRAGMA query_only = 0"));
             EXPECT_TRUE(db->inTransaction());
             write();
             failingRead(readRoundTheLayer);
         },
         QStringLiteral("文件 %1 是只读的。").arg(path)},
        {"a failure unseen alone",
         [&] {
             write();
             failingRead(readRoundTheLayer);
         },
         QStringLiteral("文件 %1 无法读写（事务已被撤销）。").arg(path)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList told;
        try {
            Transaction transaction(*db);
            c.passedOver();
            EXPECT_FALSE(db->inTransaction()) << "SQLite has rolled it back";
            if (const auto refused = refusalOf([&] { db->count(QStringLiteral("cl")); }))
                told << QString::fromUtf8(refused->what());
            transaction.commit();
        } catch (const FileRefusedError& e) {
            told << QString::fromUtf8(e.what());
        }
        EXPECT_EQ(told, QStringList({c.told, c.told}));
        EXPECT_FALSE(db->holdsTransaction());
        EXPECT_EQ(db->count(QStringLiteral("cl")), 203);
    }
}

// While it lives, root is refused a write to a file whose mode forbids it, as any other user is.
class WithoutOverridingModes {
  public:
    WithoutOverridingModes() {
        if (::geteuid() != 0) return;
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutOverridingModes() {
        if (lowered_) ::syscall(SYS_capset, &header_, saved_);
    }
    bool works() const { return ::geteuid() != 0 || lowered_; }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

// A project opened while its file was read-only is refused as read-only; once the file can be
// written, trying again writes, without opening the project again.
TEST_F(DatabaseTest, TryingAgainWritesOnceAReadOnlyFileCanBeWritten) {
    const QString path = db->path();
    db.reset();
    test::setFileMode(path, 0444);
    WithoutOverridingModes ordinaryUser;
    if (!ordinaryUser.works()) GTEST_SKIP() << "the file's mode cannot refuse this user";
    db = Database::open(path);
    const auto edit = [&] {
        db->editRow(QStringLiteral("cl"), 1, {{QStringLiteral("mc"), QStringLiteral("edited")}});
    };
    const auto refused = refusalOf(edit);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->cause(), FileRefusedError::Cause::ReadOnly);
    EXPECT_TRUE(refusalOf(edit)) << "still read-only";
    test::setFileMode(path, 0644);
    edit();
    EXPECT_EQ(Database::open(path)->readRow(QStringLiteral("cl"), 1)->value(QStringLiteral("mc")).toString(),
              QStringLiteral("edited"));
}

// A file put at the project's path after the project was opened (a copy a sync tool renamed there),
// or none there, is never written in its place: trying again after a read-only refusal names the file
// as moved and writes nothing anywhere; so is a read-only file moved away while open.
TEST_F(DatabaseTest, TryingAgainAfterAReadOnlyRefusalNeverWritesAnotherFileAtThePath) {
    const QString path = db->path();
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    db.reset();
    ASSERT_TRUE(QFile::copy(path, other));
    const QByteArray otherBefore = test::contents(other);
    test::setFileMode(path, 0444);
    WithoutOverridingModes ordinaryUser;
    if (!ordinaryUser.works()) GTEST_SKIP() << "the file's mode cannot refuse this user";
    const QString moved = QStringLiteral("文件 %1 已被移动或删除。").arg(QDir::toNativeSeparators(path));
    const auto edit = [&] {
        db->editRow(QStringLiteral("cl"), 1, {{QStringLiteral("mc"), QStringLiteral("edited")}});
    };

    db = Database::open(path);
    ASSERT_EQ(refusalOf(edit)->cause(), FileRefusedError::Cause::ReadOnly);
    ASSERT_TRUE(QFile::rename(path, dir.filePath(QStringLiteral("old.mdb"))));
    ASSERT_TRUE(QFile::rename(other, path));
    test::setFileMode(path, 0644);
    auto refused = refusalOf(edit);
    ASSERT_TRUE(refused);
    EXPECT_EQ(QString::fromUtf8(refused->what()), moved);
    EXPECT_EQ(test::contents(path), otherBefore) << "the other file is not written";

    // Opened read-only, then moved away: nothing at the path.
    db = Database::open(path);
    test::setFileMode(path, 0444);
    db = Database::open(path);
    ASSERT_TRUE(QFile::rename(path, dir.filePath(QStringLiteral("away.mdb"))));
    refused = refusalOf(edit);
    ASSERT_TRUE(refused);
    EXPECT_EQ(QString::fromUtf8(refused->what()), moved);
    EXPECT_FALSE(QFile::exists(path));
}

// The file opened again after a read-only refusal is checked once open, not only its path before:
// a file renamed into place just as it is opened (a copy a sync tool puts there) is closed unwritten
// and named as moved, and the file first opened is still read.
TEST_F(DatabaseTest, AFileRenamedIntoPlaceAsTheProjectIsOpenedAgainIsClosedAndNamedAsMoved) {
    const QString path = db->path();
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    const QString aside = dir.filePath(QStringLiteral("old.mdb"));
    db.reset();
    ASSERT_TRUE(QFile::copy(path, other));
    const QByteArray before = test::contents(path);
    test::FailingReads layer;
    test::setFileMode(path, 0444);
    WithoutOverridingModes ordinaryUser;
    if (!ordinaryUser.works()) GTEST_SKIP() << "the file's mode cannot refuse this user";
    const auto edit = [&] {
        db->editRow(QStringLiteral("cl"), 1, {{QStringLiteral("mc"), QStringLiteral("edited")}});
    };
    db = Database::open(path);
    ASSERT_EQ(refusalOf(edit)->cause(), FileRefusedError::Cause::ReadOnly);
    test::setFileMode(path, 0644);
    layer.atNextOpen(path, [&] {
        ASSERT_TRUE(QFile::rename(path, aside));
        ASSERT_TRUE(QFile::rename(other, path));
    });
    const QString moved = QStringLiteral("文件 %1 已被移动或删除。").arg(QDir::toNativeSeparators(path));
    for (int attempt : {1, 2}) {
        SCOPED_TRACE(attempt);
        const auto refused = refusalOf(edit);
        ASSERT_TRUE(refused);
        EXPECT_EQ(QString::fromUtf8(refused->what()), moved);
    }
    EXPECT_EQ(test::contents(path), before) << "the file put in place is not written";
    EXPECT_EQ(test::contents(aside), before);
    EXPECT_EQ(db->readRow(QStringLiteral("cl"), 1)->value(QStringLiteral("mc")).toString(),
              QStringLiteral("first"));
}

// A project the user may write, in a folder that takes no new file (a share, another user's
// folder): a write needs its journal beside the file, so the folder refuses, and is named. Once it
// takes new files, trying again writes.
TEST_F(DatabaseTest, AWriteTheFolderRefusesNamesTheFolderAsReadOnly) {
    const QString folder = dir.filePath(QStringLiteral("share"));
    const QString path = QDir(folder).filePath(QStringLiteral("p.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(db->path(), path));
    db = Database::open(path);
    test::setFileMode(folder, 0555);
    const auto edit = [&] {
        db->editRow(QStringLiteral("cl"), 1, {{QStringLiteral("mc"), QStringLiteral("edited")}});
    };
    {
        WithoutOverridingModes ordinaryUser;
        if (!ordinaryUser.works()) GTEST_SKIP() << "the folder's mode cannot refuse this user";
        const auto refused = refusalOf(edit);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->cause(), FileRefusedError::Cause::ReadOnly);
        EXPECT_EQ(refused->subject(), FileRefusedError::Subject::Folder);
        EXPECT_EQ(QString::fromUtf8(refused->what()),
                  QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(folder)));
        test::setFileMode(folder, 0755);
        edit();
    }
    EXPECT_EQ(Database::open(path)->readRow(QStringLiteral("cl"), 1)->value(QStringLiteral("mc")).toString(),
              QStringLiteral("edited"));
}

TEST(DatabaseOpen, RefusesMissingFilesAndFilesThatAreNotDatabases) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    EXPECT_THROW(Database::open(missing), DbError);
    EXPECT_FALSE(QFile::exists(missing)) << "opening must not create the file";

    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("This is not a database, only a text file that is long enough to look like one.\n")
                .repeated(20));
    f.close();
    EXPECT_THROW(Database::open(text), DbError);

    EXPECT_THROW(Database::open(dir.path()), DbError);
}

// A file whose header names a schema format no SQLite here reads is named so, not in SQLite's words.
TEST(DatabaseOpen, AFileOfAFormatNoSQLiteHereReadsIsToldSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("newer.mdb"));
    Database::create(path)->execScript(QStringLiteral("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x')"));
    QByteArray bytes = zv::test::contents(path);
    bytes.replace(44, 4, QByteArray("\0\0\0\x05", 4));
    zv::test::writeFile(path, bytes);
    for (const auto access : {Database::Access::ReadWrite, Database::Access::ReadOnly}) {
        try {
            (void)Database::open(path, access);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(
                QString::fromUtf8(e.what()),
                QStringLiteral("文件 %1 的数据库格式本程序无法读取。").arg(QDir::toNativeSeparators(path)));
        }
    }
}

// What stands at a journal's name beside a file is judged before SQLite opens the file, by the rule
// that judges a file a command copies or replaces: a fifo (SQLite would wait on it for ever) or a
// folder is refused at once naming it; a link (none of SQLite's journals, which would refuse the file)
// goes, never what it leads to, wherever the user may remove it (the user's own in a folder with the
// sticky bit, any to root, any in a folder open to all without it), and where the user may not, it is
// refused naming its folder and itself; a journal that is not hot stays, in a folder the user may only
// read; a file opened through a link in another folder is judged, and named, where it really is.
// A project whose path SQLite cannot hold (505 bytes) is refused as too long before anything beside it
// is touched: a link at its journal's name stays, whether the file is opened for work or only read.
TEST(DatabaseOpen, APathTooLongIsRefusedBeforeALinkAtItsJournalsNameGoes) {
    QTemporaryDir dir;
    const QString project = test::pathOfLength(dir.path(), 505, QStringLiteral(".mdb"));
    Database::create(dir.filePath(QStringLiteral("short.mdb")));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("short.mdb")), project));
    const QString link = project + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), link));
    for (const Database::Access access : {Database::Access::ReadWrite, Database::Access::ReadOnly}) {
        try {
            Database::open(project, access);
            ADD_FAILURE() << "opened";
        } catch (const FileRefusedError& e) {
            EXPECT_EQ(
                QString::fromUtf8(e.what()),
                QStringLiteral("文件 %1 无法读写（路径太长）。").arg(QDir::toNativeSeparators(project)));
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// The judge of a path too long for SQLite agrees with SQLite itself, which walks the path it is given
// element by element, each link it meets replaced by what the link holds, in 512 bytes: wherever on the
// way a path of 512 bytes comes (a short link to a long link, a long link reached through a link to
// its folder, a relative link whose own path is long, a long link reached through two short links, the
// first leading through the second to the long link's folder), SQLite opens nothing and the judge
// refuses the path, naming that path; at 511 bytes both go on.
TEST(DatabaseOpen, APathIsJudgedTooLongExactlyWhereSQLitesWalkOfItIs) {
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString file = base + QStringLiteral("/short.mdb");
    Database::create(file)->exec(QStringLiteral("CREATE TABLE t (a TEXT)"));
    enum class Way {
        ShortLinkToALongLink,
        ThroughALinkToItsFolder,
        RelativeLinkThroughAShortLink,
        ThroughTwoShortLinks
    };
    int made = 0;
    for (const Way way : {Way::ShortLinkToALongLink, Way::ThroughALinkToItsFolder,
                          Way::RelativeLinkThroughAShortLink, Way::ThroughTwoShortLinks}) {
        for (const int bytes : {511, 512}) {
            SCOPED_TRACE(static_cast<int>(way));
            SCOPED_TRACE(bytes);
            const QString deep = base + QStringLiteral("/deep") + QString::number(++made);
            const QString longLink = test::pathOfLength(deep, bytes, QString());
            const QString folder = QFileInfo(longLink).path();
            const QString given = base + QStringLiteral("/given") + QString::number(made);
            if (way == Way::RelativeLinkThroughAShortLink) {
                ASSERT_TRUE(QFile::link(QDir(folder).relativeFilePath(file), longLink));
            } else {
                ASSERT_TRUE(QFile::link(file, longLink));
            }
            QString opened = given;
            if (way == Way::ThroughALinkToItsFolder) {
                ASSERT_TRUE(QFile::link(folder, given));
                opened = given + u'/' + QFileInfo(longLink).fileName();
            } else if (way == Way::ThroughTwoShortLinks) {
                // given holds "second/<the long link's name>", and second leads to its folder.
                const QString second = base + QStringLiteral("/second") + QString::number(made);
                ASSERT_TRUE(QFile::link(folder, second));
                ASSERT_EQ(::symlink(QFile::encodeName(QFileInfo(second).fileName() + u'/' +
                                                      QFileInfo(longLink).fileName())
                                        .constData(),
                                    QFile::encodeName(given).constData()),
                          0);
            } else {
                ASSERT_TRUE(QFile::link(longLink, given));
            }
            sqlite3* connection = nullptr;
            const bool sqliteOpens =
                sqlite3_open_v2(QFile::encodeName(opened).constData(), &connection, SQLITE_OPEN_READONLY,
                                nullptr) == SQLITE_OK &&
                sqlite3_exec(connection, "SELECT count(*) FROM t", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(connection);
            EXPECT_EQ(sqliteOpens, bytes < 512);
            try {
                refusePathPastSQLitesLimit(opened);
                EXPECT_TRUE(sqliteOpens) << "not refused";
            } catch (const FileRefusedError& e) {
                EXPECT_FALSE(sqliteOpens) << "refused";
                EXPECT_EQ(
                    QString::fromUtf8(e.what()),
                    QStringLiteral("文件 %1 无法读写（路径太长）。").arg(QDir::toNativeSeparators(longLink)));
            }
        }
    }
}

// The user's own project in log mode whose log, beside it, holds commits and no index (the user's
// program ended without folding it in): it opens for work, in place, as SQLite opens it, the log's
// commits read and a write taken; never read-only from a snapshot in the work folder.
TEST(DatabaseOpen, TheUsersOwnProjectWithALogAndNoIndexOpensForWork) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    {
        test::PlainConnection made(file);
        made.exec(QStringLiteral("CREATE TABLE t (a TEXT)"));
        made.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    QByteArray bytes, log;
    {
        test::PlainConnection writer(file);
        writer.exec(QStringLiteral("INSERT INTO t VALUES ('in the log')"));
        bytes = test::contents(file);
        log = test::contents(file + QStringLiteral("-wal"));
    }
    ASSERT_FALSE(log.isEmpty());
    test::writeFile(file, bytes);
    test::writeFile(file + QStringLiteral("-wal"), log);
    ASSERT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
    {
        const test::AsOrdinaryUser user;
        const std::unique_ptr<Database> db = Database::open(file, Database::Access::ReadWrite, dir.path());
        EXPECT_EQ(db->count(QStringLiteral("t")), 1);
        EXPECT_NO_THROW(db->addRow(QStringLiteral("t"), {{QStringLiteral("a"), QStringLiteral("written")}}));
    }
    EXPECT_EQ(Database::open(file)->count(QStringLiteral("t")), 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".zv")),
              QStringList());
}

TEST(DatabaseOpen, WhatStandsAtAJournalsNameIsJudgedBeforeSQLiteOpensTheFile) {
    const auto fifo = [](const QString& name) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    };
    // Another program in the middle of a commit into the file.
    std::unique_ptr<zv::test::PlainConnection> committing;
    const struct {
        const char* what;
        std::function<void(const QString& file)> put;
        QString refusal;  // %1 the file where it really is, %2 its folder; empty: opened
        bool throughLink = false;
        bool ordinaryUser = false;
    } cases[] = {
        {"a fifo at the journal's name",
         [&](const QString& file) { fifo(file + QStringLiteral("-journal")); },
         QStringLiteral("文件 %1-journal 无法读写（不是普通文件）。")},
        {"a fifo at the log's name", [&](const QString& file) { fifo(file + QStringLiteral("-wal")); },
         QStringLiteral("文件 %1-wal 无法读写（不是普通文件）。")},
        // In use is what refuses it, not its mode.
        {"a file the user may only read, while another program commits into it",
         [&](const QString& file) {
             committing = std::make_unique<zv::test::PlainConnection>(file);
             committing->exec(QStringLiteral("BEGIN EXCLUSIVE"));
             zv::test::setFileMode(file, 0444);
         },
         QStringLiteral("文件 %1 正被其他程序使用。"), false, true},
        {"a folder at the journal's name",
         [](const QString& file) { ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("-journal"))); },
         QStringLiteral("文件 %1-journal 无法读写（不是普通文件）。")},
        {"a link at the journal's name",
         [](const QString& file) {
             ASSERT_TRUE(QFile::link(QFileInfo(file).path() + QStringLiteral("/document"),
                                     file + QStringLiteral("-journal")));
         },
         {}},
        {"another's link at the journal's name, in their folder with the sticky bit",
         [](const QString& file) {
             const QString link = file + QStringLiteral("-journal");
             ASSERT_TRUE(QFile::link(QFileInfo(file).path() + QStringLiteral("/document"), link));
             zv::test::giveToAnother(link);
             zv::test::makeAnothersStickyFolder(QFileInfo(file).path());
         },
         QStringLiteral("文件夹 %2 无法读写（不允许删除其中的链接 %1-journal）。"), false, true},
        {"opened through a link in another folder, a fifo at the journal's name",
         [&](const QString& file) { fifo(file + QStringLiteral("-journal")); },
         QStringLiteral("文件 %1-journal 无法读写（不是普通文件）。"), true},
        {"a link at the journal's name, in a folder the user may only read",
         [](const QString& file) {
             ASSERT_TRUE(QFile::link(QStringLiteral("document"), file + QStringLiteral("-journal")));
             zv::test::setFileMode(QFileInfo(file).path(), 0555);
         },
         QStringLiteral("文件夹 %2 无法读写（不允许删除其中的链接 %1-journal）。"), false, true},
        {"the user's own link at the journal's name, in another's folder with the sticky bit",
         [](const QString& file) {
             ASSERT_TRUE(QFile::link(QStringLiteral("document"), file + QStringLiteral("-journal")));
             zv::test::makeAnothersStickyFolder(QFileInfo(file).path());
         },
         {},
         false,
         true},
        {"another's link at the journal's name, in their folder with the sticky bit, opened by root",
         [](const QString& file) {
             const QString link = file + QStringLiteral("-journal");
             ASSERT_TRUE(QFile::link(QStringLiteral("document"), link));
             zv::test::giveToAnother(link);
             zv::test::makeAnothersStickyFolder(QFileInfo(file).path());
         },
         {}},
        {"another's link at the journal's name, in their folder open to all without the sticky bit",
         [](const QString& file) {
             const QString link = file + QStringLiteral("-journal");
             ASSERT_TRUE(QFile::link(QStringLiteral("document"), link));
             zv::test::giveToAnother(link);
             zv::test::setFileOwner(QFileInfo(file).path(), 65534, 65534);
             zv::test::setFileMode(QFileInfo(file).path(), 0777);
         },
         {},
         false,
         true},
        // A journal that is not hot is read past, never removed: a read needs no folder it may write.
        {"an empty journal, in a folder the user may only read",
         [](const QString& file) {
             zv::test::writeFile(file + QStringLiteral("-journal"), QByteArray());
             zv::test::setFileMode(QFileInfo(file).path(), 0555);
         },
         {},
         false,
         true},
        {"a journal whose header is zeros, in a folder the user may only read",
         [](const QString& file) {
             zv::test::writeFile(file + QStringLiteral("-journal"), QByteArray(512, '\0'));
             zv::test::setFileMode(QFileInfo(file).path(), 0555);
         },
         {},
         false,
         true},
    };
    for (const auto& c : cases) {
        for (const auto access : {Database::Access::ReadWrite, Database::Access::ReadOnly}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(access == Database::Access::ReadWrite ? "read and write" : "read only");
            QTemporaryDir dir;
            const QString folder = dir.filePath(QStringLiteral("real"));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = folder + QStringLiteral("/p.mdb");
            Database::create(file)->execScript(QStringLiteral("CREATE TABLE t (a TEXT)"));
            zv::test::writeFile(folder + QStringLiteral("/document"), "the user's");
            QString opened = file;
            if (c.throughLink) {
                opened = dir.filePath(QStringLiteral("p.mdb"));
                ASSERT_TRUE(QFile::link(file, opened));
            }
            c.put(file);
            const bool linked = QFileInfo(file + QStringLiteral("-journal")).isSymLink();
            try {
                const zv::test::FifosWatched fifos(dir.path());
                std::optional<zv::test::AsOrdinaryUser> user;
                if (c.ordinaryUser) user.emplace();
                EXPECT_TRUE(Database::open(opened, access)->hasTable(QStringLiteral("t")));
                EXPECT_TRUE(c.refusal.isEmpty()) << "opened";
                EXPECT_FALSE(fifos.waitedOn());
            } catch (const FileRefusedError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), zv::test::told(c.refusal, file, folder));
            }
            committing.reset();
            zv::test::setFileMode(folder, 0700);
            EXPECT_EQ(zv::test::contents(folder + QStringLiteral("/document")), QByteArray("the user's"));
            EXPECT_EQ(QFileInfo(file + QStringLiteral("-journal")).isSymLink(),
                      linked && !c.refusal.isEmpty() && c.ordinaryUser);
        }
    }
}

// What is not there or is no plain file is refused at once, naming it and why in the program's words,
// and nothing is made or changed at its name: SQLite would make an empty database at a missing name
// and wait for ever on a fifo. A project the user may not read is told so. A project whose journal's
// name is longer than the system allows takes no write, so it is refused as a name too long when
// opened to write, and opened when only read; a name one character shorter opens and takes a write.
TEST(DatabaseOpen, WhatCannotBeOpenedIsNamedAtOnceInTheProgramsWords) {
    // A project of the table t, made under a short name: one whose journal's name is too long takes
    // no table.
    const auto project = [](const QString& path) {
        const QString made = QFileInfo(path).path() + QStringLiteral("/made.mdb");
        Database::create(made)->execScript(QStringLiteral("CREATE TABLE t (a TEXT)"));
        EXPECT_TRUE(QFile::rename(made, path));
        return path;
    };
    // Each of these characters is three bytes of a name: 82 of them and ".mdb" make 250.
    const auto named = [](const QString& folder, int characters) {
        return folder + u'/' + QString(characters, QChar(0x5de5)) + QStringLiteral(".mdb");
    };
    const auto anothersUnreadable = [&](const QString& path) {
        project(path);
        test::setFileMode(path, 0600);
        test::giveToAnother(path);
        return path;
    };
    const struct {
        const char* what;
        std::function<QString(const QString& folder)> put;  // the path to open
        // The refusal of an open of each access, %1 the path, %2 the folder; empty: opened.
        QString readWrite;
        QString readOnly;
        bool ordinaryUser = false;
    } cases[] = {
        {"nothing there", [](const QString& folder) { return folder + QStringLiteral("/missing.mdb"); },
         QStringLiteral("文件 %1 无法读取（找不到它或它所在的文件夹）。"),
         QStringLiteral("文件 %1 无法读取（找不到它或它所在的文件夹）。")},
        {"a folder",
         [](const QString& folder) {
             EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/folder.mdb")));
             return folder + QStringLiteral("/folder.mdb");
         },
         QStringLiteral("文件 %1 无法读取（是一个文件夹）。"),
         QStringLiteral("文件 %1 无法读取（是一个文件夹）。")},
        {"a link to itself",
         [](const QString& folder) {
             const QString link = folder + QStringLiteral("/loop.mdb");
             EXPECT_EQ(::symlink("loop.mdb", QFile::encodeName(link).constData()), 0);
             return link;
         },
         QStringLiteral("文件 %1 无法读取（链接太多或链接成环）。"),
         QStringLiteral("文件 %1 无法读取（链接太多或链接成环）。")},
        {"a fifo",
         [](const QString& folder) {
             const QString fifo = folder + QStringLiteral("/fifo.mdb");
             EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
             return fifo;
         },
         QStringLiteral("文件 %1 无法读写（不是普通文件）。"),
         QStringLiteral("文件 %1 无法读写（不是普通文件）。")},
        {"a name longer than the system allows",
         [](const QString& folder) { return folder + u'/' + QString(300, u'x') + QStringLiteral(".mdb"); },
         QStringLiteral("文件 %1 无法读取（名称太长）。"), QStringLiteral("文件 %1 无法读取（名称太长）。")},
        {"another's project the user may not read",
         [&](const QString& folder) { return anothersUnreadable(folder + QStringLiteral("/p.mdb")); },
         QStringLiteral("文件 %1 无法读取（没有读取它的权限）。"),
         QStringLiteral("文件 %1 无法读取（没有读取它的权限）。"), true},
        {"another's project the user may not read, through a link in another folder",
         [&](const QString& folder) {
             const QString link = folder + QStringLiteral("/linked/p.mdb");
             EXPECT_TRUE(QDir().mkpath(QFileInfo(link).path()));
             EXPECT_TRUE(QFile::link(anothersUnreadable(folder + QStringLiteral("/p.mdb")), link));
             return link;
         },
         QStringLiteral("文件 %2/p.mdb 无法读取（没有读取它的权限）。"),
         QStringLiteral("文件 %2/p.mdb 无法读取（没有读取它的权限）。"), true},
        {"a project whose journal's name is too long",
         [&](const QString& folder) { return project(named(folder, 82)); },
         QStringLiteral("文件 %1 无法读写（名称太长）。"),
         {}},
        {"a project whose journal's name is the longest allowed",
         [&](const QString& folder) { return project(named(folder, 81)); },
         {},
         {}},
    };
    for (const auto& c : cases) {
        for (const auto access : {Database::Access::ReadWrite, Database::Access::ReadOnly}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(access == Database::Access::ReadWrite ? "read and write" : "read only");
            QTemporaryDir dir;
            const QString path = c.put(dir.path());
            const QString refusal = access == Database::Access::ReadWrite ? c.readWrite : c.readOnly;
            const QStringList before =
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            try {
                const test::FifosWatched fifos(dir.path());
                std::optional<test::AsOrdinaryUser> user;
                if (c.ordinaryUser) user.emplace();
                const auto db = Database::open(path, access);
                if (access == Database::Access::ReadWrite)
                    db->addRow(QStringLiteral("t"), {{QStringLiteral("a"), QStringLiteral("written")}});
                EXPECT_EQ(db->count(QStringLiteral("t")), access == Database::Access::ReadWrite ? 1 : 0);
                EXPECT_TRUE(refusal.isEmpty()) << "opened";
                EXPECT_FALSE(fifos.waitedOn());
            } catch (const DbError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          test::told(refusal, QDir::toNativeSeparators(path), dir.path()));
            }
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                      before);
        }
    }
}

// A file of the table t whose update of every row a crash cut short: part of the write is in the
// file, and the hot journal beside it undoes it at the next open that may write the file. Made once,
// and copied with its journal for each case.
void putHotJournal(const QString& file) {
    static const std::pair<QByteArray, QByteArray> made = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.mdb"));
        {
            test::PlainConnection db(path);
            db.exec(QStringLiteral("CREATE TABLE t (a TEXT)"));
            db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO t SELECT hex(zeroblob(200)) FROM n"));
        }
        // A cache of a few pages: the write reaches the file before its commit.
        EXPECT_TRUE(test::RunKilledAtJournaledCommit([&] {
            test::PlainConnection writer(path);
            writer.exec(QStringLiteral("PRAGMA cache_size = 2"));
            writer.exec(QStringLiteral("BEGIN"));
            writer.exec(QStringLiteral("UPDATE t SET a = 'cut short'"));
            writer.exec(QStringLiteral("COMMIT"));
        }));
        return std::pair{test::contents(path), test::contents(path + QStringLiteral("-journal"))};
    }();
    test::writeFile(file, made.first);
    test::writeFile(file + QStringLiteral("-journal"), made.second);
}

// A project beside a hot journal (a write a crash cut short) that the open may not roll in is refused
// naming what refused, where it really is, in the very words a copy of the same project says: the
// journal the user may not write or read, the folder that will not let it go. An open that only reads
// (an import's source) never writes the file, so the journal is what it meets, however writable the
// file is. Reached through a link in another folder, the project is named where it really is.
TEST(DatabaseOpen, AHotJournalTheOpenMayNotRollInIsNamedAsTheCopyNamesIt) {
    const auto anothersJournal = [](int mode) {
        return [mode](const QString& file) {
            const QString journal = file + QStringLiteral("-journal");
            test::setFileMode(journal, mode);
            test::giveToAnother(journal);
        };
    };
    const struct {
        const char* what;
        std::function<void(const QString& file)> put;  // beside the hot journal
        Database::Access access;
        QString refusal;        // %1 the file where it really is, %2 its folder
        bool asTheCopy = true;  // else the copy, which may write, rolls the journal in
    } cases[] = {
        {"another's hot journal the user may not write", anothersJournal(0644), Database::Access::ReadWrite,
         QStringLiteral("文件 %1-journal 是只读的。")},
        {"another's hot journal the user may not read", anothersJournal(0600), Database::Access::ReadWrite,
         QStringLiteral("文件 %1-journal 无法读取（没有读取它的权限）。")},
        {"another's hot journal open to all, in their folder with the sticky bit",
         [&](const QString& file) {
             anothersJournal(0666)(file);
             test::makeAnothersStickyFolder(QFileInfo(file).path());
         },
         Database::Access::ReadWrite,
         QStringLiteral("文件夹 %2 无法读写（不允许删除其中的日志文件 %1-journal）。")},
        {"in another's folder the user may only read",
         [](const QString& file) {
             test::setFileOwner(QFileInfo(file).path(), 65534, 65534);
             test::setFileMode(QFileInfo(file).path(), 0755);
         },
         Database::Access::ReadWrite, QStringLiteral("文件夹 %2 是只读的。")},
        {"another's project the user may not read",
         [](const QString& file) {
             test::setFileMode(file, 0600);
             test::giveToAnother(file);
         },
         Database::Access::ReadWrite, QStringLiteral("文件 %1 无法读取（没有读取它的权限）。")},
        {"a project the user may write, opened only to read", [](const QString&) {},
         Database::Access::ReadOnly,
         QStringLiteral("文件 %1-journal 无法读写（是一次未完成的写入留下的日志，只读读取时不能写回文件）。"),
         false},
    };
    for (const auto& c : cases) {
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(throughLink ? "through a link in another folder" : "at its own path");
            QTemporaryDir dir;
            const QString folder = dir.filePath(QStringLiteral("real"));
            const QString file = folder + QStringLiteral("/p.mdb");
            const QString opened = throughLink ? dir.filePath(QStringLiteral("linked/p.mdb")) : file;
            ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("linked"))));
            if (throughLink) {
                ASSERT_TRUE(QFile::link(file, opened));
            }
            // Each road meets the project afresh: a roll-in refused at its end has written the file.
            const auto refusalOf = [&](const std::function<void()>& read) {
                EXPECT_TRUE(QDir().mkpath(folder));
                putHotJournal(file);
                c.put(file);
                QString refusal;
                try {
                    test::AsOrdinaryUser user;
                    read();
                    ADD_FAILURE() << "read";
                } catch (const std::exception& e) {
                    refusal = QString::fromUtf8(e.what());
                }
                test::setFileOwner(folder, 0, 0);
                test::setFileMode(folder, 0700);
                EXPECT_TRUE(QDir(folder).removeRecursively());
                return refusal;
            };
            const QString opening = refusalOf([&] { (void)Database::open(opened, c.access); });
            EXPECT_EQ(opening, test::told(c.refusal, file, folder));
            if (c.asTheCopy) {
                EXPECT_EQ(refusalOf([&] {
                              (void)copyFileReplacing(opened, dir.filePath(QStringLiteral("copy.mdb")));
                          }),
                          opening);
            }
        }
    }
}

TEST(DatabaseOpen, AFileRunsNoCodeOfItsOwnAndItsSchemaCannotBeWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foreign.mdb"));
    {
        // What someone else's tool can put into a project file.
        test::PlainConnection other(path);
        other.exec(QStringLiteral("CREATE TABLE cl (mc TEXT)"));
        other.exec(QStringLiteral("CREATE TABLE log (mc TEXT)"));
        other.exec(
            QStringLiteral("CREATE TRIGGER cl_added AFTER INSERT ON cl BEGIN "
                           "INSERT INTO log VALUES (new.mc); END"));
        // Without its limit this view would never end.
        other.exec(
            QStringLiteral("CREATE VIEW counting AS WITH RECURSIVE n(i) AS "
                           "(SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 1000) SELECT i FROM n"));
    }
    auto db = Database::open(path);
    db->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("甲")}});
    EXPECT_EQ(db->count(QStringLiteral("cl")), 1);
    EXPECT_EQ(db->count(QStringLiteral("log")), 0) << "the trigger did not run";
    EXPECT_THROW(db->exec(QStringLiteral("SELECT count(*) FROM counting")), DbError) << "nor does the view";
    db->exec(QStringLiteral("PRAGMA writable_schema = ON"));  // ignored in defensive mode
    EXPECT_THROW(db->exec(QStringLiteral("DELETE FROM sqlite_master WHERE name = 'log'")), DbError);
    EXPECT_TRUE(db->hasTable(QStringLiteral("log")));
}

TEST(DatabaseOpen, AProjectWhoseSchemaRunsExpressionsOfItsOwnIsRefused) {
    struct Case {
        const char* what;
        const char* sql;
        bool refused;
        // Ids that are no row keys matter only in a file the program writes: a source it only reads
        // for an import may repeat them.
        bool whenWrittenOnly = false;
    };
    const Case cases[] = {
        {"virtual generated column", "CREATE TABLE jianzhu (a REAL, b REAL AS (a * 2))", true},
        {"stored generated column", "CREATE TABLE jianzhu (a REAL, b BLOB AS (zeroblob(4000000)) STORED)",
         true},
        {"expression index", "CREATE INDEX grad6_e ON cl (length(mc) * 2)", true},
        {"index mixing a column and an expression", "CREATE INDEX grad6_m ON cl (mc, lower(mc))", true},
        {"plain index", "CREATE INDEX cl_mc ON cl (mc COLLATE NOCASE)", false},
        {"hidden rowid alias", "CREATE TABLE jianzhu (id INTEGER PRIMARY KEY, a REAL)", false},
        {"partial index", "CREATE INDEX cl_some ON cl (mc) WHERE length(mc) > 2", true},
        {"table CHECK", "CREATE TABLE jianzhu1 (a REAL, CHECK (length(a) < 1e9))", true},
        {"column CHECK", "CREATE TABLE jianzhu1 (a REAL CONSTRAINT c check(a >= 0))", true},
        {"the word in quotes, a comment and a name",
         "CREATE TABLE jianzhu1 (\"check\" TEXT DEFAULT 'check', "
         "[`check`] REAL, -- check\n a /* CHECK */ REAL, checked REAL)",
         false},
        {"expression default",
         "CREATE TABLE grad6 (id INTEGER PRIMARY KEY, a BLOB DEFAULT (zeroblob(400000)))", true},
        {"default of a function of a literal", "CREATE TABLE grad6 (a TEXT DEFAULT (upper('x')))", true},
        {"default of a sum", "CREATE TABLE grad6 (a REAL DEFAULT (1 + 1))", true},
        {"long literal default",
         "CREATE TABLE grad6 (a TEXT DEFAULT 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xx"
         "xxxxxxxxxxxxxxx')",
         true},
        {"literal defaults",
         "CREATE TABLE grad6 (a REAL DEFAULT 0, b REAL DEFAULT (-1.5e3), c TEXT DEFAULT '1', "
         "d TEXT DEFAULT 'it''s', e BLOB DEFAULT x'00ff', f TEXT DEFAULT NULL, g TEXT DEFAULT CURRENT_DATE, "
         "h INTEGER DEFAULT TRUE, i INTEGER DEFAULT 0x1F)",
         false},
        {"virtual table", "CREATE VIRTUAL TABLE grad6 USING fts4(id, hao, unitprice, danjia)", true},
        {"id that is not the row key", "CREATE TABLE grad6 (id INTEGER, hao TEXT, danjia REAL)", true, true},
        {"id key of another type", "CREATE TABLE grad6 (ID INT PRIMARY KEY, danjia REAL)", true, true},
        {"descending id key", "CREATE TABLE grad6 (id INTEGER PRIMARY KEY DESC, danjia REAL)", true, true},
        {"id in a key of two", "CREATE TABLE grad6 (id INTEGER, k TEXT, danjia REAL, PRIMARY KEY (id, k))",
         true, true},
        {"id key without rowid", "CREATE TABLE grad6 (id INTEGER PRIMARY KEY, danjia REAL) WITHOUT ROWID",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("foreign.mdb"));
        {
            test::PlainConnection other(path);
            other.exec(QStringLiteral("CREATE TABLE cl (mc TEXT)"));
            other.exec(QString::fromUtf8(c.sql));
            for (const QString& table : Database::projectTables())
                other.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (x)").arg(table));
        }
        for (const auto access :
             {Database::Access::ReadWrite, Database::Access::ReadOnly, Database::Access::Immutable}) {
            if (!c.refused || (c.whenWrittenOnly && access != Database::Access::ReadWrite)) {
                EXPECT_NO_THROW(Database::openProject(path, access));
                continue;
            }
            try {
                Database::openProject(path, access);
                ADD_FAILURE() << "opened";
            } catch (const ForeignSchemaError& e) {
                EXPECT_EQ(e.path(), path);
            }
        }
    }
}

TEST(DatabaseOpen, TheSchemaIsCheckedBeforeTheRows) {
    // A CHECK that the stored rows fail: the quick check would evaluate it on every row and call the
    // file damaged, and a costly one would hold the open for as long as the file likes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foreign.mdb"));
    {
        test::PlainConnection other(path);
        other.exec(QStringLiteral("CREATE TABLE jianzhu1 (a REAL)"));
        other.exec(QStringLiteral("INSERT INTO jianzhu1 VALUES (5)"));
        other.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        other.exec(
            QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE jianzhu1 (a REAL CHECK (a < 0))' "
                           "WHERE name = 'jianzhu1'"));
    }
    EXPECT_THROW(Database::openProject(path), ForeignSchemaError);
}

// A file that lacks the project's tables is no project, however empty: refused at open naming it and
// the first table it lacks, in every way a project is opened; never told as damaged, since no repair
// gives it the tables.
TEST(DatabaseOpen, AFileWithoutTheProjectsTablesIsRefusedAsNoProject) {
    QTemporaryDir dir;
    const std::pair<const char*, QByteArray> files[] = {{"empty", QByteArray()},
                                                        {"one byte", QByteArray("\n")}};
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const QString path = dir.filePath(QString::fromUtf8(what) + QStringLiteral(".mdb"));
        test::writeFile(path, bytes);
        for (const auto access :
             {Database::Access::ReadWrite, Database::Access::ReadOnly, Database::Access::Immutable})
            EXPECT_THROW(Database::openProject(path, access), DbError);
        try {
            Database::openProject(path);
            ADD_FAILURE() << "opened";
        } catch (const NotAProjectError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.table(), QStringLiteral("xuanxiang"));
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("文件 %1 不是工程文件(没有表 xuanxiang),不能打开。")
                          .arg(QDir::toNativeSeparators(path)));
        } catch (const DbError& e) {
            // A file too short for a database header is no database at all.
            EXPECT_EQ(bytes.size(), 1) << e.what();
            EXPECT_FALSE(dynamic_cast<const FileRefusedError*>(&e)) << e.what();
        }
        EXPECT_EQ(test::contents(path), bytes) << "opening leaves the file as it was";
    }
    // Tables short of a project: the first the project's list names is told.
    test::ProgramFolder program;
    const QString project = program.newProject(QStringLiteral("short.mdb"));
    EXPECT_NO_THROW(Database::openProject(project));
    for (const char* table : {"qita", "jinjie"})
        test::PlainConnection(project).exec(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table));
    for (const auto access :
         {Database::Access::ReadWrite, Database::Access::ReadOnly, Database::Access::Immutable}) {
        try {
            Database::openProject(project, access);
            ADD_FAILURE() << "opened";
        } catch (const NotAProjectError& e) {
            EXPECT_EQ(e.table(), QStringLiteral("jinjie"));
        }
    }
}

// An index that disagrees with its table passes SQLite's quick check, and a material looked up
// through it is not found and priced 0: the open finds the damage and refuses the file.
TEST(DatabaseOpen, AProjectWhoseIndexDisagreesWithItsRowsIsRefused) {
    test::ProgramFolder program;
    const QString path = program.newProject(QStringLiteral("index.mdb"));
    {
        test::PlainConnection other(path);
        other.exec(QStringLiteral("INSERT INTO jcailiao1 (nn, name) VALUES (101, 'a'), (102, 'b')"));
        other.exec(QStringLiteral("DROP INDEX jcailiao1_nn"));
        other.exec(QStringLiteral("CREATE INDEX jcailiao1_nn ON jcailiao1 (name COLLATE NOCASE)"));
        other.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        other.exec(
            QStringLiteral("UPDATE sqlite_master SET sql = "
                           "'CREATE INDEX jcailiao1_nn ON jcailiao1 (nn COLLATE NOCASE)' "
                           "WHERE name = 'jcailiao1_nn'"));
    }
    EXPECT_TRUE(Database::open(path)->isIntact(Database::Check::Quick))
        << "the damage the quick check misses";
    for (const auto access :
         {Database::Access::ReadWrite, Database::Access::ReadOnly, Database::Access::Immutable})
        EXPECT_THROW(Database::openProject(path, access), DamagedDatabaseError);
}

// A read of the file that fails once while the open checks the project (a network share timing out,
// a disk that refuses a sector with EIO) is told as the file unreadable, at every read of the open:
// the check did not see the page, so it is no damage, and the file opens and checks well once it
// reads. A page the check reads and finds damaged is damage, also with the disk's reads watched.
TEST(DatabaseOpen, AReadFailingDuringTheChecksIsTheFileUnreadableNotDamage) {
    test::ProgramFolder program;
    const QString path = program.newProject(QStringLiteral("check.mdb"));
    const QString unreadable = test::UnreadableText(path);
    test::FailingReads reads;
    reads.arm(path, 0);
    Database::openProject(path);
    const int count = reads.reads();
    ASSERT_GT(count, 10);
    for (const auto& [failure, error] : kFailedReads) {
        for (int point = 1; point <= count; ++point) {
            SCOPED_TRACE(std::string(failure) + " at read " + std::to_string(point));
            reads.arm(path, point, error);
            try {
                Database::openProject(path);
                ADD_FAILURE() << "opened";
            } catch (const FileRefusedError& e) {
                EXPECT_EQ(e.cause(), FileRefusedError::Cause::Unreadable);
                EXPECT_EQ(QString::fromUtf8(e.what()), unreadable) << e.what();
            }
            EXPECT_TRUE(reads.failed());
        }
    }
    reads.disarm();
    EXPECT_NO_THROW(Database::openProject(path));

    // The options table's page, its page type no longer one SQLite knows.
    int page = 0, pageSize = 0;
    {
        auto db = Database::open(path);
        page = db->readFirst(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'xuanxiang'"))
                   ->front()
                   .toInt();
        pageSize = db->readFirst(QStringLiteral("PRAGMA page_size"))->front().toInt();
    }
    QByteArray bytes = test::contents(path);
    bytes[qsizetype(page - 1) * pageSize] = char(0x42);
    test::writeFile(path, bytes);
    EXPECT_THROW(Database::openProject(path), DamagedDatabaseError);
}

TEST_F(DatabaseTest, AReadOnlyConnectionReadsAndNeverWritesTheFile) {
    for (const QString& table : Database::projectTables())
        db->exec(QStringLiteral("CREATE TABLE %1 (x)").arg(table));
    const QString path = db->path();
    db.reset();
    const QByteArray before = test::contents(path);
    {
        auto reader = Database::openProject(path, Database::Access::ReadOnly);
        EXPECT_EQ(reader->readAll(QStringLiteral("cl")).size(), 3u);
        EXPECT_THROW(reader->addRow(QStringLiteral("cl"), {{QStringLiteral("mc"), QStringLiteral("x")}}),
                     DbError);
        EXPECT_THROW(reader->exec(QStringLiteral("CREATE TABLE other (x)")), DbError);
    }
    EXPECT_EQ(test::contents(path), before);
}

TEST(DatabaseScript, SplitsAtSemicolonsOutsideQuotesAndComments) {
    const QStringList parts =
        splitSqlScript(QStringLiteral("-- a comment; not a statement\n"
                                      "CREATE TABLE t (a TEXT);\n"
                                      "INSERT INTO t VALUES ('it''s; fine'); /* block; comment */\n"
                                      "INSERT INTO \"t\" VALUES ('x')"));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], QStringLiteral("CREATE TABLE t (a TEXT)"));
    EXPECT_EQ(parts[1], QStringLiteral("INSERT INTO t VALUES ('it''s; fine')"));
    EXPECT_EQ(parts[2], QStringLiteral("INSERT INTO \"t\" VALUES ('x')"));
}

TEST(DatabaseScript, TheShippedDatabasesBuildFromTheirSql) {
    test::ProgramFolder folder;
    for (const char* name : {"newsg.mdb", "GD.mdb", "YD.mdb", "gongyong.mdb"})
        EXPECT_NO_THROW(Database::open(folder.file(QString::fromLatin1(name)))) << name;
}

}  // namespace

namespace {

// A calculation reads each shared database inside one transaction, its nested steps inside the same
// one, and ends them all when it ends, also when it fails: another program can then write them.
TEST(SharedDatabaseReads, ACalculationHoldsOneReadOnEachSharedDatabaseAndEndsIt) {
    test::ContextFixture f;
    f.openSharedDatabases();
    const std::vector<Database*> shared = {f.ctx.EstimateQuotaDatabase.get(), f.ctx.BudgetQuotaDatabase.get(),
                                           f.ctx.SharedDatabase.get()};
    const auto reading = [&] {
        for (Database* db : shared)
            if (!db->inTransaction()) return false;
        return true;
    };
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        bool outer = false, inner = false;
        RunCalculation(f.ctx, QStringLiteral("t"), QStringLiteral("failed"), [&] {
            outer = reading();
            RunCalculation(f.ctx, QStringLiteral("t"), QStringLiteral("failed"), [&] { inner = reading(); });
            // The nested step ended nothing of the run's.
            outer = outer && reading();
            if (fails) throw DbError("the step failed");
        });
        EXPECT_TRUE(outer);
        EXPECT_TRUE(inner);
        for (Database* db : shared) {
            EXPECT_FALSE(db->inTransaction());
            test::PlainConnection other(db->path());
            EXPECT_NO_THROW(other.exec(QStringLiteral("CREATE TABLE written%1 (x)").arg(int(fails))));
        }
    }
}

}  // namespace

namespace {

// Writes the text over the file's first bytes, where it is: the same file, its size kept.
void writeInPlace(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(text), text.size());
}

void setTimes(const QString& path, time_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

// The stamp a read with no lock compares shows every write after it, also on a file system that keeps
// whole seconds, where a save in the same tick leaves the times as they were: a time of this machine's
// clock settles once the clock has passed its second in full; a time ahead of the clock (a file
// server's clock ahead, which stamps its next save in the same tick alike) once it has stood unchanged
// for the coarsest tick a file system keeps. Either way the wait is made, and a write right after the
// stamp, stamped by that file system's clock, shows. A file rewritten in place with its modification
// time put back shows by its change time.
TEST(FileStampTest, EveryWriteAfterTheSettledStampShows) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    const struct {
        const char* what;
        qint64 ahead;
        int tick;
    } clocks[] = {
        {"this machine's clock, whole seconds", 0, 1},
        {"a file server's clock an hour ahead, whole seconds", 3600, 1},
        {"a file server's clock an hour ahead, two seconds", 3600, 2},
    };
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.what);
        const test::FileSystemClock clock(c.ahead, c.tick);
        test::writeFile(file, "first");
        const std::optional<FileStamp> settled = FileStamp::settled(file);
        ASSERT_TRUE(settled);
        EXPECT_GT(clock.pauses(), 0) << "the stamp was taken before a later write could show";
        writeInPlace(file, "other");
        EXPECT_TRUE(FileStamp::of(file) != *settled) << "the write shows";
    }

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    setTimes(file, now.tv_sec - 10, 0);
    const std::optional<FileStamp> stamped = FileStamp::settled(file);
    ASSERT_TRUE(stamped);
    writeInPlace(file, "third");
    setTimes(file, now.tv_sec - 10, 0);
    EXPECT_TRUE(FileStamp::of(file) != *stamped) << "its change time shows the write";
}

// A file another program writes without pause on a file system that keeps whole seconds has no stamp
// that a write after it would surely change: a read with no lock is never made of it, and its open is
// refused as in use, naming it, rather than read as a state the check cannot stand behind.
TEST(FileStampTest, AFileWhoseTimesNeverSettleIsRefusedAsInUse) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    {
        test::PlainConnection made(file);
        made.exec(QStringLiteral("CREATE TABLE t (x)"));
        made.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    ASSERT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    // Another user's, which the user may only read: no lock may be taken of it.
    test::setFileMode(file, 0644);
    test::giveToAnother(file);
    const auto write = [name = QFile::encodeName(file)] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const timespec times[2] = {{now.tv_sec, 0}, {now.tv_sec, 0}};
        ::utimensat(AT_FDCWD, name.constData(), times, 0);
    };
    write();
    std::atomic<bool> touching{true};
    std::thread toucher([&] {
        while (touching) {
            write();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    EXPECT_FALSE(FileStamp::settled(file));
    try {
        const test::AsOrdinaryUser user;
        Database::open(file, Database::Access::ReadOnly, dir.path());
        ADD_FAILURE() << "read with no stamp to check it by";
    } catch (const FileRefusedError& e) {
        EXPECT_EQ(e.cause(), FileRefusedError::Cause::Busy);
        EXPECT_EQ(e.path(), realFile(file));
    }
    touching = false;
    toucher.join();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.mdb")});
}

namespace {

// The rows of cl as a copy reads them, in stored order.
QStringList namesIn(Database& db) {
    QStringList names;
    for (const Row& row : db.readAll(QStringLiteral("cl")))
        names << row.value(QStringLiteral("number")).toString();
    return names;
}

}  // namespace

// A copy of one state holds the rows the file had when it was taken, in memory or in the work folder,
// in either journal mode; once taken, another program's save goes through at once while the copy is
// read, and the copy still reads the state it was taken in. It only reads, and the work folder keeps
// nothing of it once it goes.
TEST_F(DatabaseTest, ACopyOfOneStateHoldsThatStateWithNothingOfTheFileHeld) {
    fillPages(*db);
    const QString path = db->path();
    QTemporaryDir work;
    for (const bool logMode : {false, true}) {
        for (const qint64 largestInMemory : {Database::kLargestCopyInMemory, qint64(0)}) {
            SCOPED_TRACE(std::string(logMode ? "log mode" : "rollback mode") +
                         (largestInMemory ? ", in memory" : ", in the work folder"));
            db.reset();
            {
                sqlite3* setUp = nullptr;
                ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &setUp), SQLITE_OK);
                sqlite3_exec(setUp, logMode ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE",
                             nullptr, nullptr, nullptr);
                sqlite3_close(setUp);
            }
            db = Database::open(path, Database::Access::ReadWrite, work.path());
            const QStringList before = namesIn(*db);
            std::unique_ptr<Database> copy = db->copyOfOneState(largestInMemory);
            // The owner saves while the copy is being read, with no wait allowed.
            Query rows = copy->exec(QStringLiteral("SELECT number FROM cl ORDER BY rowid"));
            ASSERT_TRUE(rows.next());
            auto owner = Database::open(path);
            owner->setBusyTimeout(0);
            owner->exec(QStringLiteral("DELETE FROM cl WHERE number = 'A1'"));
            rows.finish();
            EXPECT_EQ(namesIn(*copy), before);
            EXPECT_NE(namesIn(*owner), before);
            EXPECT_THROW(copy->exec(QStringLiteral("DELETE FROM cl")), DbError);
            copy.reset();
            owner->exec(QStringLiteral("INSERT INTO cl (number) VALUES ('A1')"));
            EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
}

namespace {

// Sets the file's journal mode as another SQLite program would, with nothing open on it.
void setJournalMode(const QString& path, bool logMode) {
    sqlite3* setUp = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &setUp), SQLITE_OK);
    sqlite3_exec(setUp, logMode ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE", nullptr,
                 nullptr, nullptr);
    sqlite3_close(setUp);
}

// What the work folder holds.
QStringList entriesOf(const QTemporaryDir& folder) {
    return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// A read of the file that fails while the copy is taken ends it with the file and the cause, never
// with a copy of part of the file, at each read the copy makes: in either journal mode, in memory or
// in the work folder, a read refused (a sector or a share that cannot be read) or the device failing
// (EIO, which SQLite's file layer calls a corrupt file system). It is the file's failure, never the
// work folder's, and nothing of the copy is left there.
TEST_F(DatabaseTest, AReadThatFailsWhileACopyIsTakenNamesTheFile) {
    for (int i = 0; i < 5; ++i) fillPages(*db);
    const QString path = db->path();
    QTemporaryDir work;
    test::FailingReads reads;
    for (const bool logMode : {false, true}) {
        for (const qint64 largestInMemory : {Database::kLargestCopyInMemory, qint64(0)}) {
            for (const auto& [failure, systemError] :
                 {std::pair{"a read that fails", 0}, std::pair{"EIO", EIO}}) {
                SCOPED_TRACE(std::string(logMode ? "log mode" : "rollback mode") +
                             (largestInMemory ? ", in memory, " : ", in the work folder, ") + failure);
                db.reset();
                setJournalMode(path, logMode);
                int failedAt = 0;
                for (int failing = 1; failing < 1000; ++failing) {
                    SCOPED_TRACE("read " + std::to_string(failing));
                    db = Database::open(path, Database::Access::ReadWrite, work.path());
                    reads.arm(path, failing, systemError);
                    const auto refused = refusalOf([&] { db->copyOfOneState(largestInMemory); });
                    reads.disarm();
                    if (!reads.failed()) break;
                    ++failedAt;
                    ASSERT_TRUE(refused);
                    EXPECT_EQ(refused->cause(), FileRefusedError::Cause::Unreadable);
                    EXPECT_EQ(QString::fromUtf8(refused->what()), test::UnreadableText(path));
                    EXPECT_EQ(entriesOf(work), QStringList());
                }
                EXPECT_GT(failedAt, 5) << "the copy's own reads failed too";
                EXPECT_EQ(db->copyOfOneState(largestInMemory)->count(QStringLiteral("cl")), 1003);
            }
        }
    }
}

// A write of the copy that the work folder's disk refuses (full, or failing) ends the copy naming the
// folder and the cause, in either journal mode, and leaves nothing there: the file copied is not named
// for it, and the next copy is made.
TEST_F(DatabaseTest, AWriteOfACopyTheWorkFolderRefusesNamesTheFolder) {
    fillPages(*db);
    const QString path = db->path();
    QTemporaryDir work;
    const QString folder = QDir(work.path()).absolutePath();
    test::FailingReads layer;
    for (const bool logMode : {false, true}) {
        for (const auto& [failure, systemError, cause] :
             {std::tuple{"a full disk", ENOSPC, FileRefusedError::Cause::Full},
              std::tuple{"a failing disk", EIO, FileRefusedError::Cause::Other}}) {
            SCOPED_TRACE(std::string(logMode ? "log mode, " : "rollback mode, ") + failure);
            db.reset();
            setJournalMode(path, logMode);
            db = Database::open(path, Database::Access::ReadWrite, work.path());
            std::optional<FileRefusedError> refused;
            {
                // Whether the copy is written by SQLite or by the program's own writes.
                layer.failWritesIn(folder, systemError);
                const test::FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
                    return call == FileCall::Write ? systemError : 0;
                });
                refused = refusalOf([&] { db->copyOfOneState(0); });
                layer.failWritesIn(QString(), 0);
            }
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->subject(), FileRefusedError::Subject::Folder);
            EXPECT_EQ(refused->path(), folder);
            EXPECT_EQ(refused->cause(), cause);
            EXPECT_EQ(entriesOf(work), QStringList());
            EXPECT_EQ(db->copyOfOneState(0)->count(QStringLiteral("cl")), 203);
        }
    }
}

// An output's copy of one state (oneStateNow) is given again, with no second copy, only while the file
// is unchanged: in the rollback-journal mode, while the file's header read under a read lock is what
// it was copied at. After another program's save or the user's own, the next output reads the state
// the file has now. In write-ahead-log mode, where a commit leaves the header as it was, each output's
// copy is made afresh, and none is kept once its output has let it go.
TEST_F(DatabaseTest, AnOutputsCopyIsGivenAgainOnlyWhileTheFileIsUnchanged) {
    const QString path = db->path();
    QTemporaryDir work;
    const QString added = QStringLiteral("INSERT INTO cl (number) VALUES ('N')");
    const struct {
        const char* what;
        std::function<void()> save;
    } saves[] = {
        {"another program's save", [&] { EXPECT_TRUE(test::AnotherProgramCommits(path, added.toUtf8())); }},
        {"the user's own save", [&] { db->exec(added); }},
    };
    for (const bool logMode : {false, true}) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(logMode ? "log mode, " : "rollback mode, ") + save.what);
            db.reset();
            setJournalMode(path, logMode);
            db = Database::open(path, Database::Access::ReadWrite, work.path());
            db->exec(QStringLiteral("DELETE FROM cl WHERE number = 'N'"));
            QStringList before;
            std::weak_ptr<Database> first;
            {
                const std::shared_ptr<Database> state = db->oneStateNow();
                before = namesIn(*state);
                first = state;
            }
            EXPECT_EQ(first.expired(), logMode) << (logMode ? "a copy kept that is never given again"
                                                            : "a copy that can be given again let go");
            {
                const std::shared_ptr<Database> again = db->oneStateNow();
                EXPECT_EQ(namesIn(*again), before);
                if (!logMode) {
                    EXPECT_EQ(again, first.lock()) << "copied again while the file was unchanged";
                }
            }
            save.save();
            EXPECT_EQ(namesIn(*db->oneStateNow()), before + QStringList{QStringLiteral("N")});
        }
    }
}

// Another program's save grows the file after the look that readies the copy's memory (and reads the
// file into it first) and before the read lock the copy is taken under: the copy holds the file as
// that save left it, every page of it, in memory and in the work folder.
TEST_F(DatabaseTest, AFileThatGrowsBeforeTheCopysReadLockIsCopiedWhole) {
    const QString path = db->path();
    QTemporaryDir work;
    for (const qint64 largestInMemory : {Database::kLargestCopyInMemory, qint64(0)}) {
        SCOPED_TRACE(largestInMemory ? "in memory" : "in the work folder");
        db = Database::open(path, Database::Access::ReadWrite, work.path());
        const qint64 rows = db->count(QStringLiteral("cl"));
        // At the moment the copy asks for the file's read lock (the layer's first statement of it).
        const test::CommitBetweenStatements grows(
            path, [](const QString& sql) { return sql == QLatin1String("-- one state"); },
            "INSERT INTO cl (number, mc) WITH RECURSIVE c (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
            "WHERE n < 500) SELECT 'G', hex(randomblob(2000)) FROM c");
        const std::unique_ptr<Database> copy = db->copyOfOneState(largestInMemory);
        ASSERT_EQ(grows.committed(), std::optional<bool>(true));
        EXPECT_EQ(copy->count(QStringLiteral("cl")), rows + 500);
        EXPECT_TRUE(copy->isIntact(Database::Check::Full));
    }
}
