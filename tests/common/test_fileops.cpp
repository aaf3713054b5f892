#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/fileops.h"
#include "support/failingreads.h"
#include "support/fixtures.h"

using namespace zv;
using namespace zv::test;

namespace {

// Work run once, just after the next lock the process takes on a file without waiting (a clearing's
// lock of a leftover): what another program does at that moment.
std::function<void()>& afterNextTry() {
    static std::function<void()> work;
    return work;
}

}  // namespace

// Every lock goes to the C library; the one after which work is planned runs it first.
extern "C" int flock(int handle, int operation) noexcept {
    using Lock = int (*)(int, int);
    static const auto system = reinterpret_cast<Lock>(::dlsym(RTLD_NEXT, "flock"));
    const int result = system(handle, operation);
    if ((operation & LOCK_NB) && afterNextTry())
        if (const std::function<void()> work = std::exchange(afterNextTry(), {})) work();
    return result;
}

namespace {

// A connection to a file as any other SQLite program opens it, none of the program's settings.
class Plain {
  public:
    explicit Plain(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(db_);
    }
    ~Plain() { sqlite3_close_v2(db_); }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    // The first column of the first row, or SQLite's words for the failure.
    QString first(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const int step = sqlite3_step(statement);
            if (step == SQLITE_ROW)
                value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            else if (step != SQLITE_DONE)
                value = QString::fromUtf8(sqlite3_errmsg(db_));
        } else {
            value = QString::fromUtf8(sqlite3_errmsg(db_));
        }
        sqlite3_finalize(statement);
        return value;
    }
    void exec(const QByteArray& sql) {
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(db_);
    }

  private:
    sqlite3* db_ = nullptr;
};

// What plain SQLite reads of a file of the table t: its check, its rows and those of each text.
QString plainRead(const QString& path) {
    Plain file(path);
    return file.first("PRAGMA integrity_check") + u' ' +
           file.first(
               "SELECT group_concat(a || ':' || n, ' ') FROM (SELECT a, count(*) AS n FROM t GROUP BY a "
               "ORDER BY a)");
}

// A file of the table t holding one row of the text.
void putOneRow(const QString& path, const char* text) {
    Plain made(path);
    made.exec("CREATE TABLE t (a TEXT)");
    made.exec(QByteArray("INSERT INTO t VALUES ('") + text + "')");
}

// A file of the table t holding about size bytes of rows, as a project of that size is.
void putRowsOfSize(const QString& path, qint64 size) {
    Plain made(path);
    made.exec("CREATE TABLE t (a BLOB)");
    made.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO t SELECT zeroblob(1000) FROM n")
                  .arg(size / 1000)
                  .toUtf8());
}

// A file of 2000 rows of 'b' whose update of every row a crash cut short: it holds part of the write
// (1995 rows read 'cut short' on their own), and the hot journal beside it rolls that back. Made
// once, and copied with its journal for each case.
void putCutWrite(const QString& file) {
    static const std::pair<QByteArray, QByteArray> made = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.mdb"));
        {
            Plain db(path);
            db.exec("CREATE TABLE t (a TEXT)");
            db.exec(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO t SELECT replace(hex(zeroblob(200)), '00', 'b') FROM n");
        }
        // A cache of a few pages: the write reaches the file before its commit.
        EXPECT_TRUE(RunKilledAtJournaledCommit([&] {
            PlainConnection writer(path);
            writer.exec(QStringLiteral("PRAGMA cache_size = 2"));
            writer.exec(QStringLiteral("BEGIN"));
            writer.exec(QStringLiteral("UPDATE t SET a = 'cut short'"));
            writer.exec(QStringLiteral("COMMIT"));
        }));
        return std::pair{contents(path), contents(path + QStringLiteral("-journal"))};
    }();
    writeFile(file, made.first);
    writeFile(file + QStringLiteral("-journal"), made.second);
}

// The file of putCutWrite as its journal rolls it back, and as it is without it.
const QString kRolledBack = QStringLiteral("ok %1:2000").arg(QString(200, u'b'));

// A file of the table t in write-ahead-log mode whose last rows were committed into the log by a
// program still running: the file alone holds one row, the file with its log three.
void putLoggedRows(const QString& file) {
    const QTemporaryDir dir;
    const QString writing = dir.filePath(QStringLiteral("writing"));
    Plain db(writing);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("CREATE TABLE t (a TEXT)");
    db.exec("INSERT INTO t VALUES ('in the file')");
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    db.exec("PRAGMA wal_autocheckpoint = 0");
    db.exec("INSERT INTO t VALUES ('in the log')");
    db.exec("INSERT INTO t VALUES ('in the log')");
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        writeFile(file + suffix, contents(writing + suffix));
}

// The file, its log and the log's index made another user's (0644), in that user's folder (0755): the
// user may only read them, and a copy of the file whose log holds rows is made of what SQLite reads.
void giveLoggedFileToAnother(const QString& file) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        setFileMode(file + suffix, 0644);
        giveToAnother(file + suffix);
    }
    setFileOwner(QFileInfo(file).path(), 65534, 65534);
    setFileMode(QFileInfo(file).path(), 0755);
}

// A file of the table t whose header names a schema format no SQLite here reads: plain SQLite refuses
// it as "unsupported file format".
void putNewerFormat(const QString& path) {
    putOneRow(path, "earlier");
    QByteArray bytes = contents(path);
    bytes.replace(44, 4, QByteArray("\0\0\0\x05", 4));
    writeFile(path, bytes);
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// Before the rename SQLite rolls into the file it replaces whatever it would roll in at the file's
// next open, so that no journal of the old file is ever left beside the new one: a hot journal of a
// cut write, a write-ahead log of committed rows,
// stale journal files of no write (a journal whose first bytes are no journal's, a log and an index of
// junk), and journals beside no file. Where the rename then fails the old file holds what its journals
// held, and nothing is lost. A file SQLite reads as damaged or no database is replaced with its journals,
// whatever stands beside it, and a link at a journal's name goes, never what it leads to. A file whose
// journals cannot be rolled in is refused naming what refused, in the program's words, and left as it
// was, with nothing beside it but what was: a fifo at a journal's name (SQLite would wait on it for
// ever) or a folder, a file another program holds in write-ahead-log mode, a file the user may not
// write or read (also while another program writes it: its journal and its commit stand), a hot
// journal or a log the user may not write, in a folder open to all or one with the sticky bit. What the
// user may not remove (another user's link, stale journal or writable hot journal in that user's
// folder with the sticky bit) is refused naming the folder and what it keeps, before anything changes:
// left beside the new file, a journal would refuse every write into it. So is the rename such a folder
// refuses of another user's file there, writable as it is.
TEST(ReplaceFile, TheReplacedFilesJournalsAreRolledInFirstOrTheFileIsRefusedWithTheCause) {
    const QString fresh = QStringLiteral("ok fresh:1");
    // Another user's file open to all, beside that user's hot journal, in a folder of the mode given.
    const auto anothersHotJournalIn = [](int folderMode) {
        return [folderMode](const QString& file) {
            putCutWrite(file);
            setFileMode(file, 0666);
            setFileMode(file + QStringLiteral("-journal"), 0644);
            for (const QString& name : {file, file + QStringLiteral("-journal")})
                setFileOwner(name, 65534, 65534);
            setFileMode(QFileInfo(file).path(), folderMode);
        };
    };
    std::unique_ptr<Plain> another;
    const struct {
        const char* what;
        std::function<void(const QString& file)> put;
        int renameError;  // the rename refused with it
        QString old;      // what plain SQLite then reads of the file; empty: not read
        QString refusal;  // the text of the refusal, %1 the file, %2 its folder; empty: replaced
        bool ordinaryUser = false;
        QStringList kept = {};                               // files beside it that stay as they were
        std::function<void(const QString& file)> then = {};  // what another program does after
    } cases[] = {
        {"a hot journal", putCutWrite, 0, {}, {}},
        {"a hot journal, the rename refused", putCutWrite, EXDEV, kRolledBack, {}},
        {"a log", putLoggedRows, 0, {}, {}},
        {"a log, the rename refused",
         putLoggedRows,
         EXDEV,
         QStringLiteral("ok in the file:1 in the log:2"),
         {}},
        {"stale journal files",
         [](const QString& file) {
             putLoggedRows(file);
             for (const char* suffix : {"-journal", "-wal", "-shm"})
                 writeFile(file + QLatin1String(suffix), QByteArray(4096, 'w'));
         },
         0,
         {},
         {}},
        {"journals beside no file",
         [](const QString& file) {
             putCutWrite(file);
             QFile::remove(file);
         },
         0,
         {},
         {}},
        {"no database beside a journal",
         [](const QString& file) {
             writeFile(file, "earlier");
             writeFile(file + QStringLiteral("-journal"), "a journal");
         },
         0,
         {},
         {}},
        {"a database's first bytes and no database beside a journal",
         [](const QString& file) {
             writeFile(file, QByteArray("SQLite format 3\0", 16) + QByteArray(4080, 'x'));
             writeFile(file + QStringLiteral("-journal"), QByteArray(512, 'j'));
         },
         0,
         {},
         {}},
        {"a damaged file beside a stale journal",
         [](const QString& file) {
             putOneRow(file, "earlier");
             QByteArray bytes = contents(file);
             bytes.replace(16, 84, QByteArray(84, '\xff'));
             writeFile(file, bytes);
             writeFile(file + QStringLiteral("-journal"), QByteArray(512, '\0'));
         },
         0,
         {},
         {}},
        {"a link at a journal's name",
         [](const QString& file) {
             putOneRow(file, "earlier");
             writeFile(QFileInfo(file).path() + QStringLiteral("/document"), "the user's");
             ASSERT_TRUE(QFile::link(QStringLiteral("document"), file + QStringLiteral("-journal")));
         },
         0,
         {},
         {},
         false,
         {QStringLiteral("document")}},
        {"a schema format no SQLite here reads beside a stale journal",
         [](const QString& file) {
             putNewerFormat(file);
             writeFile(file + QStringLiteral("-journal"), QByteArray(512, '\0'));
         },
         0,
         {},
         {}},
        {"a fifo for a journal",
         [](const QString& file) {
             putLoggedRows(file);
             QFile::remove(file + QStringLiteral("-wal"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(file + QStringLiteral("-wal")).constData(), 0600), 0);
         },
         0,
         {},
         QStringLiteral("文件 %1-wal 无法读写（不是普通文件）。")},
        {"a folder at a journal's name",
         [](const QString& file) {
             putOneRow(file, "earlier");
             ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("-journal")));
         },
         0,
         {},
         QStringLiteral("文件 %1-journal 无法读写（不是普通文件）。")},
        {"a link at the journal's name and a fifo at the log's",
         [](const QString& file) {
             putOneRow(file, "earlier");
             ASSERT_TRUE(QFile::link(QStringLiteral("p.mdb"), file + QStringLiteral("-journal")));
             ASSERT_EQ(::mkfifo(QFile::encodeName(file + QStringLiteral("-wal")).constData(), 0600), 0);
         },
         0,
         {},
         QStringLiteral("文件 %1-wal 无法读写（不是普通文件）。")},
        {"another's link at a journal's name, in their folder with the sticky bit",
         [](const QString& file) {
             putOneRow(file, "earlier");
             ASSERT_TRUE(QFile::link(QStringLiteral("p.mdb"), file + QStringLiteral("-journal")));
             giveToAnother(file + QStringLiteral("-journal"));
             makeAnothersStickyFolder(QFileInfo(file).path());
         },
         0,
         {},
         QStringLiteral("文件夹 %2 无法读写（不允许删除其中的链接 %1-journal）。"),
         true},
        {"another's stale journal, in their folder with the sticky bit",
         [](const QString& file) {
             putOneRow(file, "earlier");
             writeFile(file + QStringLiteral("-journal"), QByteArray(512, '\0'));
             giveToAnother(file + QStringLiteral("-journal"));
             makeAnothersStickyFolder(QFileInfo(file).path());
         },
         0,
         {},
         QStringLiteral("文件夹 %2 无法读写（不允许删除其中的日志文件 %1-journal）。"),
         true},
        {"another's hot journal open to all, in their folder with the sticky bit",
         [](const QString& file) {
             putCutWrite(file);
             setFileMode(file + QStringLiteral("-journal"), 0666);
             giveToAnother(file + QStringLiteral("-journal"));
             makeAnothersStickyFolder(QFileInfo(file).path());
         },
         0,
         {},
         QStringLiteral("文件夹 %2 无法读写（不允许删除其中的日志文件 %1-journal）。"),
         true},
        {"another's file open to all, in their folder with the sticky bit",
         [](const QString& file) {
             putOneRow(file, "earlier");
             setFileMode(file, 0666);
             giveToAnother(file);
             makeAnothersStickyFolder(QFileInfo(file).path());
         },
         0,
         {},
         QStringLiteral("文件夹 %2 无法读写（不允许替换其中的文件 %1）。"),
         true},
        {"another's log the user may not write",
         [](const QString& file) {
             putLoggedRows(file);
             setFileMode(file + QStringLiteral("-wal"), 0644);
             giveToAnother(file + QStringLiteral("-wal"));
         },
         0,
         {},
         QStringLiteral("文件 %1-wal 是只读的。"),
         true},
        {"a file the user may not write, while another program writes it",
         [&](const QString& file) {
             putOneRow(file, "earlier");
             another = std::make_unique<Plain>(file);
             another->exec("BEGIN IMMEDIATE");
             another->exec("INSERT INTO t VALUES ('written')");
             setFileMode(file, 0444);
         },
         0,
         {},
         QStringLiteral("文件 %1 是只读的。"),
         true,
         {},
         [&](const QString& file) {
             another->exec("COMMIT");
             another.reset();
             EXPECT_EQ(plainRead(file), QStringLiteral("ok earlier:1 written:1"));
         }},
        {"held by another program in write-ahead-log mode",
         [&](const QString& file) {
             putLoggedRows(file);
             another = std::make_unique<Plain>(file);
             EXPECT_EQ(another->first("SELECT count(*) FROM t"), QStringLiteral("3"));
         },
         0,
         {},
         QStringLiteral("文件 %1 正被其他程序使用。")},
        {"a file the user may not write",
         [](const QString& file) {
             putCutWrite(file);
             setFileMode(file, 0444);
         },
         0,
         {},
         QStringLiteral("文件 %1 是只读的。"),
         true},
        {"a file the user may not read",
         [](const QString& file) {
             putCutWrite(file);
             setFileMode(file, 0200);
             setFileMode(QFileInfo(file).path(), 0777);
         },
         0,
         {},
         QStringLiteral("文件 %1 无法读取（没有读取它的权限）。"),
         true},
        {"another's hot journal the user may not write, in a folder open to all",
         anothersHotJournalIn(0777),
         0,
         {},
         QStringLiteral("文件 %1-journal 是只读的。"),
         true},
        {"another's hot journal the user may not write, in a folder with the sticky bit",
         anothersHotJournalIn(01777),
         0,
         {},
         QStringLiteral("文件 %1-journal 是只读的。"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.mdb"));
        const QString source = dir.filePath(QStringLiteral("source"));
        putOneRow(source, "fresh");
        c.put(file);
        const QStringList before = entriesOf(dir.path());
        // A log's index is SQLite's to change whenever the log is read.
        QMap<QString, QByteArray> bytes;
        for (const QString& name : before)
            if (QFileInfo(dir.filePath(name)).isFile() && !name.endsWith(QStringLiteral("-shm")))
                bytes[name] = contents(dir.filePath(name));
        const QStringList handles = entriesOf(QStringLiteral("/proc/self/fd"));
        try {
            const FifosWatched fifos(dir.path());
            std::optional<AsOrdinaryUser> user;
            if (c.ordinaryUser) user.emplace();
            const FileCallsWatched watch([&](FileCall call, const QString&, qint64) {
                return call == FileCall::Rename ? c.renameError : 0;
            });
            (void)copyFileReplacing(source, file);
            EXPECT_TRUE(c.refusal.isEmpty() && c.renameError == 0) << "replaced";
        } catch (const std::exception& e) {
            if (c.renameError != 0) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          QString::fromUtf8(writeRefusal(file, c.renameError).what()));
            } else {
                EXPECT_EQ(QString::fromUtf8(e.what()), told(c.refusal, file, dir.path()));
            }
        }
        // No connection or handle of the replacement is left open, whatever became of it. (SQLite keeps
        // a handle it closed while another connection of the process holds locks on the file.)
        if (!another) {
            EXPECT_EQ(entriesOf(QStringLiteral("/proc/self/fd")), handles);
        }
        setFileMode(dir.path(), 0700);
        // What stands beside the file is seen before SQLite reads it, which would delete a journal.
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(entriesOf(dir.path()), before);
            for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
                EXPECT_EQ(contents(dir.filePath(it.key())), it.value()) << it.key().toStdString();
        } else {
            QStringList left = QStringList{QStringLiteral("p.mdb"), QStringLiteral("source")} + c.kept;
            left.sort();
            EXPECT_EQ(entriesOf(dir.path()), left);
            for (const QString& name : c.kept) EXPECT_EQ(contents(dir.filePath(name)), bytes.value(name));
            EXPECT_EQ(plainRead(file), c.old.isEmpty() || c.renameError == 0 ? fresh : c.old);
        }
        if (c.then) c.then(file);
        another.reset();
    }
}

// A name SQLite keeps for a journal of a file beside it is no destination, for a copy of a project as
// for any other file: at that file's next open SQLite would take the new file for its journal and
// delete it. It is refused naming the file beside it, before anything is written; where no file stands
// beside it, it is a name like any other. A project or a compressed project the user keeps at one of
// the destination's own journals' names is the user's, not SQLite's: it is refused naming it and kept,
// whether the destination is there yet or not, where SQLite would have deleted it as a journal. A stale
// journal and a log there are removed as before.
TEST(ReplaceFile, AJournalsNameIsNoDestinationAndAUsersProjectThereIsKept) {
    QTemporaryDir made;
    const QString madeProject = made.filePath(QStringLiteral("project"));
    putOneRow(madeProject, "kept");
    const QByteArray project = contents(madeProject);
    const QByteArray compressed = QByteArray("\x1f\x8b\x08\x00", 4) + QByteArray(60, 'z');
    const QString madeLog = made.filePath(QStringLiteral("logged"));
    putLoggedRows(madeLog);
    const QByteArray log = contents(madeLog + QStringLiteral("-wal"));
    const QByteArray index = contents(madeLog + QStringLiteral("-shm"));
    const QString journalsName = QStringLiteral("文件 %2/%1 无法读写（是文件 %2/p.mdb 的日志文件的名称）。");
    const QString users = QStringLiteral("文件 %2/%1 无法读写（是一个工程文件，不是数据库的日志文件）。");
    const QString usersCompressed =
        QStringLiteral("文件 %2/%1 无法读写（是一个压缩工程文件，不是数据库的日志文件）。");
    const struct {
        const char* what;
        std::vector<std::pair<QString, QByteArray>> put;  // the folder's files before
        QString destination;
        QString refusal;  // %1 the file named, %2 the folder; empty: written
        QString named = {};
    } cases[] = {
        {"the journal's name of a project beside it",
         {{"p.mdb", project}},
         "p.mdb-journal",
         journalsName,
         "p.mdb-journal"},
        {"the log's name of a project beside it",
         {{"p.mdb", project}},
         "p.mdb-wal",
         journalsName,
         "p.mdb-wal"},
        {"the index's name of any file beside it",
         {{"p.mdb", "a note"}},
         "p.mdb-shm",
         journalsName,
         "p.mdb-shm"},
        {"a journal's name with no file beside it", {}, "p.mdb-journal", {}},
        {"a project at the journal's name",
         {{"x.mdb", project}, {"x.mdb-journal", project}},
         "x.mdb",
         users,
         "x.mdb-journal"},
        {"a compressed project at the log's name",
         {{"x.mdb", project}, {"x.mdb-wal", compressed}},
         "x.mdb",
         usersCompressed,
         "x.mdb-wal"},
        {"a project at the index's name, the destination not there yet",
         {{"x.mdb-shm", project}},
         "x.mdb",
         users,
         "x.mdb-shm"},
        {"a compressed project at the journal's name, the destination not there yet",
         {{"x.mdb-journal", compressed}},
         "x.mdb",
         usersCompressed,
         "x.mdb-journal"},
        {"a stale journal and a log, the destination not there yet",
         {{"x.mdb-journal", QByteArray(512, '\0')}, {"x.mdb-wal", log}, {"x.mdb-shm", index}},
         "x.mdb",
         {}},
    };
    for (const bool copy : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(copy ? "a copy" : "a file written");
            SCOPED_TRACE(c.what);
            QTemporaryDir dir;
            QTemporaryDir elsewhere;
            const QString source = elsewhere.filePath(QStringLiteral("source"));
            putOneRow(source, "new");
            const QByteArray written = copy ? contents(source) : QByteArray("new");
            for (const auto& [name, bytes] : c.put) writeFile(dir.filePath(name), bytes);
            const QStringList before = entriesOf(dir.path());
            const QString destination = dir.filePath(c.destination);
            std::optional<FileCallsWatched> watch(std::in_place);
            try {
                if (copy)
                    (void)copyFileReplacing(source, destination);
                else
                    (void)replaceFile(destination, Holding::Database, [&](PartialFile& partial) {
                        partial.write(written.constData(), written.size());
                    });
                EXPECT_TRUE(c.refusal.isEmpty()) << "written";
            } catch (const FileRefusedError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), told(c.refusal, c.named, dir.path()));
                EXPECT_TRUE(watch->seen().empty()) << "refused before anything is written";
            }
            watch.reset();
            if (c.refusal.isEmpty()) {
                EXPECT_EQ(entriesOf(dir.path()), QStringList{c.destination});
                EXPECT_EQ(contents(destination), written);
            } else {
                EXPECT_EQ(entriesOf(dir.path()), before);
                for (const auto& [name, bytes] : c.put) EXPECT_EQ(contents(dir.filePath(name)), bytes);
            }
        }
    }
}

namespace {

// A file mounted over another's name for the scope, as the system does with a bind mount: the name
// cannot be removed meanwhile (busy), though its folder lets the user remove files. Root, as the
// tests run, may mount one; where the system refuses, why() says so.
class MountedOver {
  public:
    MountedOver(const QString& file, const QString& name) : name_(QFile::encodeName(name)) {
        if (::mount(QFile::encodeName(file).constData(), name_.constData(), nullptr, MS_BIND, nullptr) != 0)
            why_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~MountedOver() {
        if (why_.isEmpty()) ::umount2(name_.constData(), MNT_DETACH);
    }
    MountedOver(const MountedOver&) = delete;
    MountedOver& operator=(const MountedOver&) = delete;
    const QString& why() const { return why_; }

  private:
    QByteArray name_;
    QString why_;
};

}  // namespace

// A journal the system will not remove, though its folder lets the user remove files, refuses the
// replacement naming it, beside a file as beside none: left beside the new file, it would refuse every
// write into it. The old file stays as it was, with the journal beside it.
TEST(ReplaceFile, AJournalTheSystemWillNotRemoveRefusesTheReplacement) {
    for (const bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "beside the file" : "beside no file");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.mdb"));
        const QString journal = file + QStringLiteral("-journal");
        if (fileThere) putOneRow(file, "earlier");
        const QByteArray earlier = contents(file);
        writeFile(journal, QByteArray(512, '\0'));
        writeFile(dir.filePath(QStringLiteral("over")), QByteArray(512, '\0'));
        const MountedOver mounted(dir.filePath(QStringLiteral("over")), journal);
        if (!mounted.why().isEmpty())
            GTEST_SKIP() << "no file can be mounted over a journal here: " << mounted.why().toStdString();
        const QStringList before = entriesOf(dir.path());
        try {
            (void)replaceFile(file, Holding::Database, [](PartialFile& partial) { partial.write("new", 3); });
            ADD_FAILURE() << "refused";
        } catch (const FileRefusedError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("文件 %1 无法读写（无法删除）。").arg(journal));
        }
        EXPECT_EQ(contents(file), earlier);
        EXPECT_EQ(entriesOf(dir.path()), before);
    }
}

// Another program inside a write to the file (its reserved lock and live journal) holds the
// replacement off: it waits the busy timeout once and is refused as in use, and the other program's
// journal and commit are kept. Once the journals are rolled in, the file is held up to the rename: no
// other program begins a write into it meanwhile.
TEST(ReplaceFile, AWriteUnderWayInTheFileRefusesItAsInUseAndNoWriteBeginsBeforeTheRename) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    const QString source = dir.filePath(QStringLiteral("source"));
    putOneRow(source, "fresh");
    putOneRow(file, "earlier");
    {
        Plain writer(file);
        writer.exec("BEGIN IMMEDIATE");
        writer.exec("INSERT INTO t VALUES ('written')");
        const QByteArray journal = contents(file + QStringLiteral("-journal"));
        ASSERT_FALSE(journal.isEmpty());
        const FailingReads waits;
        try {
            (void)copyFileReplacing(source, file);
            ADD_FAILURE() << "replaced";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("文件 %1 正被其他程序使用。").arg(file));
        }
        EXPECT_EQ(waits.waitedMilliseconds(), Database::kBusyTimeout);
        EXPECT_EQ(contents(file + QStringLiteral("-journal")), journal);
        writer.exec("COMMIT");
    }
    EXPECT_EQ(plainRead(file), QStringLiteral("ok earlier:1 written:1"));

    writeFile(file + QStringLiteral("-journal"), QByteArray(512, '\0'));
    QString atRename;
    {
        const FileCallsWatched watch([&](FileCall call, const QString&, qint64) {
            if (call == FileCall::Rename) atRename = Plain(file).first("BEGIN IMMEDIATE");
            return 0;
        });
        EXPECT_TRUE(copyFileReplacing(source, file).synced());
    }
    EXPECT_EQ(atRename, QStringLiteral("database is locked"));
    EXPECT_EQ(plainRead(file), QStringLiteral("ok fresh:1"));
}

// A write the system refused says why in the words the database layer uses for a file it refused: a
// user who cannot write there, or whose disk is full, is told so; any other cause in the program's words,
// one it has no words of its own for too: never the system's English, never a number.
TEST(WriteRefusal, NamesTheFileAndTheCause) {
    const QString path = QStringLiteral("/srv/projects/dam.zrv");
    const struct {
        int error;
        FileRefusedError::Cause cause;
        QString text;
    } cases[] = {
        {EACCES, FileRefusedError::Cause::ReadOnly, QStringLiteral("文件 /srv/projects/dam.zrv 是只读的。")},
        {EPERM, FileRefusedError::Cause::ReadOnly, QStringLiteral("文件 /srv/projects/dam.zrv 是只读的。")},
        {EROFS, FileRefusedError::Cause::ReadOnly, QStringLiteral("文件 /srv/projects/dam.zrv 是只读的。")},
        {ENOSPC, FileRefusedError::Cause::Full,
         QStringLiteral("文件 /srv/projects/dam.zrv 所在的磁盘已满。")},
        {EDQUOT, FileRefusedError::Cause::Full,
         QStringLiteral("文件 /srv/projects/dam.zrv 所在的磁盘已满。")},
        {ENOENT, FileRefusedError::Cause::Other,
         QStringLiteral("文件 /srv/projects/dam.zrv 无法读写（找不到它或它所在的文件夹）。")},
        {EXDEV, FileRefusedError::Cause::Other,
         QStringLiteral("文件 /srv/projects/dam.zrv 无法读写（不在同一个文件系统上）。")},
        {EHWPOISON, FileRefusedError::Cause::Other,
         QStringLiteral("文件 /srv/projects/dam.zrv 无法读写（系统拒绝了这个操作）。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const FileRefusedError refusal = writeRefusal(path, c.error);
        EXPECT_EQ(refusal.cause(), c.cause);
        EXPECT_EQ(refusal.path(), path);
        EXPECT_EQ(QString::fromUtf8(refusal.what()), c.text);
    }
}

// A rename the system refuses leaves the file as it was and says why.
TEST(ReplaceFile, ARefusedRenameNamesTheCauseAndLeavesNothingBehind) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.zrv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/inside"), "kept");
    try {
        (void)replaceFile(folder, Holding::Database, [](PartialFile& partial) { partial.write("new", 3); });
        ADD_FAILURE() << "a folder is no file to replace";
    } catch (const FileRefusedError& e) {
        EXPECT_EQ(e.path(), folder);
        EXPECT_EQ(e.cause(), FileRefusedError::Cause::Other);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("folder.zrv")});
    EXPECT_EQ(contents(folder + QStringLiteral("/inside")), QByteArray("kept"));
}

// Over a link the file it names is replaced, keeping its mode, and the link stays a link to it: a
// link to a file, one through another link, a relative one, and one to a file not there yet whose
// folder is.
TEST(ReplaceFile, OverALinkTheFileItNamesIsWrittenAndTheLinkKept) {
    const struct {
        const char* name;
        const char* linkText;  // what the link holds, from the folder "here"
        bool through;          // by way of a second link, "here/via.zrv"
        bool earlier;          // the named file is there before
    } cases[] = {
        {"link", "/there/p.zrv", false, true},
        {"link to a link", "/there/p.zrv", true, true},
        {"relative link", "../there/p.zrv", false, true},
        {"link to no file yet", "/there/p.zrv", false, false},
        {"relative link to no file yet", "../there/p.zrv", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString here = dir.filePath(QStringLiteral("here"));
        const QString named = dir.filePath(QStringLiteral("there/p.zrv"));
        ASSERT_TRUE(QDir().mkpath(here) && QDir().mkpath(dir.filePath(QStringLiteral("there"))));
        if (c.earlier) {
            writeFile(named, "earlier");
            setFileMode(named, 0640);
        }
        const QString held = QString::fromLatin1(c.linkText);
        const QString link = here + QStringLiteral("/link.zrv");
        const QString first = c.through ? here + QStringLiteral("/via.zrv") : link;
        ASSERT_TRUE(QFile::link(held.startsWith(u'/') ? dir.path() + held : held, first));
        if (c.through) {
            ASSERT_TRUE(QFile::link(first, link));
        }

        EXPECT_TRUE(replaceFile(link, Holding::Database, [](PartialFile& partial) {
                        partial.write("new", 3);
                    }).synced());
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).canonicalFilePath(), QFileInfo(named).canonicalFilePath());
        EXPECT_EQ(contents(named), QByteArray("new"));
        if (c.earlier) {
            EXPECT_EQ(fileMode(named), 0640);
        }
        const QStringList links = c.through ? QStringList{"link.zrv", "via.zrv"} : QStringList{"link.zrv"};
        EXPECT_EQ(QDir(here).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                                       QDir::Name),
                  links);
        EXPECT_EQ(
            QDir(dir.filePath(QStringLiteral("there"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("p.zrv")});
    }
}

// A link whose file cannot be made is refused naming what is wrong, and stays as it was: one to a
// folder that is not there names the file it names; links that go round name the link.
TEST(ReplaceFile, ALinkWhoseFileCannotBeMadeIsRefusedAndKept) {
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("gone/p.zrv"));
    const QString toGone = dir.filePath(QStringLiteral("to-gone.zrv"));
    const QString round = dir.filePath(QStringLiteral("round.zrv"));
    const QString back = dir.filePath(QStringLiteral("back.zrv"));
    ASSERT_TRUE(QFile::link(gone, toGone));
    ASSERT_TRUE(QFile::link(back, round));
    ASSERT_TRUE(QFile::link(round, back));
    const struct {
        QString link;
        QString named;      // the file the message names
        const char* error;  // in the program's words
    } cases[] = {{toGone, gone, "找不到它或它所在的文件夹"}, {round, round, "链接太多或链接成环"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        bool written = false;
        try {
            (void)replaceFile(c.link, Holding::Database, [&](PartialFile& partial) {
                written = true;
                partial.write("new", 3);
            });
            ADD_FAILURE() << "refused";
        } catch (const FileRefusedError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("文件 %1 无法读写（%2）。")
                          .arg(QDir::toNativeSeparators(c.named), QString::fromUtf8(c.error)));
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
    }
    EXPECT_EQ(
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
        (QStringList{"back.zrv", "round.zrv", "to-gone.zrv"}));
}

// The new file is made beside the one it replaces, so a folder that takes no new file refuses the
// write, not the file, which its owner may write: the message names the folder, also when the way
// there is a link from a folder that does take files.
TEST(ReplaceFile, AFolderThatTakesNoNewFileIsNamedAsWhatRefuses) {
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    const QString file = locked + QStringLiteral("/c.zrv");
    const QString link = dir.filePath(QStringLiteral("link.zrv"));
    ASSERT_TRUE(QDir().mkpath(locked));
    writeFile(file, "earlier");
    setFileMode(file, 0644);
    ASSERT_TRUE(QFile::link(file, link));
    setFileMode(locked, 0555);
    for (const QString& destination : {file, link}) {
        SCOPED_TRACE(destination.toStdString());
        const AsOrdinaryUser user;
        try {
            (void)replaceFile(destination, Holding::Database,
                              [&](PartialFile& partial) { partial.write("new", 3); });
            ADD_FAILURE() << "refused";
        } catch (const FileRefusedError& e) {
            EXPECT_EQ(e.subject(), FileRefusedError::Subject::Folder);
            EXPECT_EQ(e.cause(), FileRefusedError::Cause::ReadOnly);
            EXPECT_EQ(QFileInfo(e.path()).canonicalFilePath(), QFileInfo(locked).canonicalFilePath());
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(e.path())));
        }
        EXPECT_EQ(contents(file), QByteArray("earlier"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    setFileMode(locked, 0755);
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("c.zrv")});
}

// The new file takes the owner and group of the file it replaces as far as the system lets the user:
// root hands it on whole; a user keeps it, giving it the group when a member and keeping their own
// group when not. The mode is the replaced file's in each case.
TEST(ReplaceFile, TheNewFileTakesTheOwnerAndGroupOfTheReplacedOneAsFarAsTheUserMay) {
    constexpr unsigned kOther = 65534, kTeam = 65533;
    const QString user = QString::number(::geteuid());
    const struct {
        const char* who;
        bool root;
        std::vector<unsigned> groups;  // the user's besides their own
        QString owner;                 // the new file's
    } cases[] = {
        {"root", true, {}, QStringLiteral("65534:65533")},
        {"a user in the group", false, {kTeam}, user + QStringLiteral(":65533")},
        {"a user not in it", false, {}, user + u':' + QString::number(::getegid())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.mdb"));
        writeFile(file, "earlier");
        setFileOwner(file, kOther, kTeam);
        setFileMode(file, 0660);
        {
            std::unique_ptr<AsOrdinaryUser> asUser;
            if (!c.root) asUser = std::make_unique<AsOrdinaryUser>(c.groups);
            EXPECT_TRUE(replaceFile(file, Holding::Database, [](PartialFile& partial) {
                            partial.write("new", 3);
                        }).synced());
        }
        EXPECT_EQ(contents(file), QByteArray("new"));
        EXPECT_EQ(fileOwner(file), c.owner);
        EXPECT_EQ(fileMode(file), 0660);
    }
}

// Whatever the mode of the file replaced, the partial file is the owner's alone (0600, under the
// usual umask) from its first write to its last; it takes the replaced file's mode after them, and
// reaches the disk and is closed before the rename puts it in place; the folder is synced after. A
// new file there takes the mode of any new file of the user. Where the file system allows it, the
// partial file has no name while it is written and is named only after its close.
TEST(ReplaceFile, ThePartialFileIsTheOwnersAloneWhileWrittenAndOnTheDiskBeforeTheRename) {
    const ScopedUmask umask(022);
    for (const PartialMade made : {PartialMade::Unnamed, PartialMade::Named}) {
        for (const int mode : {0600, 0640, 0644, 0660, -1}) {
            SCOPED_TRACE(static_cast<int>(made));
            SCOPED_TRACE(QString::number(mode, 8).toStdString());
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("p.mdb"));
            if (mode >= 0) {
                writeFile(file, "earlier");
                setFileMode(file, mode);
            }
            const QStringList before =
                QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
            std::vector<QStringList> whileWritten;
            auto watch = std::make_unique<FileCallsWatched>([&](FileCall call, const QString& name, qint64) {
                if (call == FileCall::Write)
                    whileWritten.push_back(QDir(dir.path())
                                               .entryList(QDir::AllEntries | QDir::System |
                                                          QDir::NoDotAndDotDot | QDir::Hidden));
                return partialMadeAs(made, call, name);
            });
            const FileReplaced replaced = replaceFile(file, Holding::Database, [](PartialFile& partial) {
                partial.write("new", 3);
                partial.write(" file", 5);
            });
            const std::vector<FileCallsWatched::Seen> seen = watch->seen();
            const std::vector<FileCall> calls = watch->order();
            watch.reset();
            EXPECT_TRUE(replaced.synced());
            EXPECT_EQ(contents(file), QByteArray("new file"));
            EXPECT_EQ(fileMode(file), mode >= 0 ? mode : 0644);
            // Named: the Create of a file without a name refused, then one under a name.
            std::vector<FileCall> expected{FileCall::Create};
            if (made == PartialMade::Named) expected.push_back(FileCall::Create);
            for (const FileCall call : {FileCall::Write, FileCall::Mode}) expected.push_back(call);
            if (mode >= 0) expected.push_back(FileCall::Owner);
            for (const FileCall call : {FileCall::Sync, FileCall::Close}) expected.push_back(call);
            if (made == PartialMade::Unnamed) expected.push_back(FileCall::Link);
            for (const FileCall call : {FileCall::Rename, FileCall::SyncFolder}) expected.push_back(call);
            EXPECT_EQ(calls, expected);
            for (const auto& s : seen) {
                if (s.call == FileCall::Write || s.call == FileCall::Mode) {
                    EXPECT_EQ(s.mode, 0600);
                }
                if (s.call == FileCall::Sync || s.call == FileCall::Rename) {
                    EXPECT_EQ(s.mode, mode >= 0 ? mode : 0644);
                }
            }
            ASSERT_EQ(whileWritten.size(), 2u);
            if (made == PartialMade::Unnamed) {
                EXPECT_EQ(whileWritten[0], before);
                EXPECT_EQ(whileWritten[1], before);
            }
            EXPECT_EQ(QDir(dir.path())
                          .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList{QStringLiteral("p.mdb")});
        }
    }
}

// Another user of a shared folder puts a link, or a file, at the very name the partial file is about
// to take (made under it, or named by it after it was written without one): the link is never
// followed (the file it names, or would make, stays as it was), nothing planted is written or
// removed, and the project is a plain file holding the new bytes.
TEST(ReplaceFile, AFileOrLinkPlantedAtThePartialFilesNameIsNeverFollowedOrWritten) {
    enum class Planted { LinkToAFile, LinkToNoFileYet, File };
    for (const PartialMade made : {PartialMade::Unnamed, PartialMade::Named}) {
        for (const Planted planted : {Planted::LinkToAFile, Planted::LinkToNoFileYet, Planted::File}) {
            SCOPED_TRACE(static_cast<int>(made));
            SCOPED_TRACE(static_cast<int>(planted));
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("p.mdb"));
            const QString victim = dir.filePath(QStringLiteral("victim"));
            writeFile(file, "earlier");
            setFileMode(file, 0640);
            if (planted == Planted::LinkToAFile) writeFile(victim, "victim's");
            QString at;
            {
                const FileCallsWatched watch([&](FileCall call, const QString& name, qint64) {
                    if (const int error = partialMadeAs(made, call, name)) return error;
                    const bool naming = call == FileCall::Create || call == FileCall::Link;
                    if (!naming || QFileInfo(name).isDir() || !at.isEmpty()) return 0;
                    at = name;
                    if (planted == Planted::File)
                        writeFile(name, "planted");
                    else
                        EXPECT_TRUE(QFile::link(victim, name));
                    return 0;
                });
                EXPECT_TRUE(replaceFile(file, Holding::Database, [](PartialFile& partial) {
                                partial.write("new", 3);
                            }).synced());
            }
            ASSERT_FALSE(at.isEmpty());
            EXPECT_EQ(QFileInfo(at).path(), QFileInfo(file).path()) << "made beside the file it replaces";
            EXPECT_FALSE(QFileInfo(file).isSymLink());
            EXPECT_EQ(contents(file), QByteArray("new"));
            EXPECT_EQ(fileMode(file), 0640);
            if (planted == Planted::File) {
                EXPECT_EQ(contents(at), QByteArray("planted"));
            } else {
                EXPECT_TRUE(QFileInfo(at).isSymLink());
                EXPECT_EQ(QFileInfo(victim).exists(), planted == Planted::LinkToAFile);
                if (planted == Planted::LinkToAFile) {
                    EXPECT_EQ(contents(victim), QByteArray("victim's"));
                }
            }
        }
    }
}

// A name as long as a name may be (83 characters of three bytes, ".mdb": 253 bytes) is replaced as
// any other: the partial file's name does not grow with it. So is a project whose journal's name is as
// long as a name may be (81 characters: 255 bytes), its journals rolled in and gone.
TEST(ReplaceFile, TheLongestNameWhoseJournalsTheSystemCanHoldIsReplaced) {
    // A database whose journal's name the system cannot hold would refuse every write: its name is
    // refused before anything is written, as a name too long is. Any other file takes the longest name.
    const struct {
        int characters;
        bool database;
        bool replaced;
    } cases[] = {{83, false, true}, {83, true, false}, {82, true, false}, {81, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        QTemporaryDir dir;
        const QString name = QString(c.characters, QChar(u'水')) + QStringLiteral(".mdb");
        const QString file = dir.filePath(name);
        const QString source = dir.filePath(QStringLiteral("source"));
        writeFile(file, "earlier");
        putOneRow(source, "new");
        if (c.characters == 81) {
            ASSERT_EQ(QFile::encodeName(name + QStringLiteral("-journal")).size(), NAME_MAX);
            putLoggedRows(file);
            writeFile(file + QStringLiteral("-journal"), "-journal");
        }
        const QByteArray before = contents(file);
        try {
            if (c.database)
                EXPECT_TRUE(copyFileReplacing(source, file).synced());
            else
                EXPECT_TRUE(replaceFile(file, Holding::Other, [&](PartialFile& partial) {
                                partial.write(contents(source).constData(), contents(source).size());
                            }).synced());
            EXPECT_TRUE(c.replaced);
        } catch (const FileRefusedError& e) {
            EXPECT_FALSE(c.replaced);
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QString::fromUtf8(writeRefusal(file, ENAMETOOLONG).what()));
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("名称太长")));
        }
        EXPECT_EQ(contents(file), c.replaced ? contents(source) : before);
        EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("source"), name}));
    }
}

// Every step of a replacement that the system may refuse (making the partial file, a write, the sync,
// the close, the naming of a partial file made without a name, the rename) ends it with the cause
// named for the destination; the old file stays byte for byte and nothing is left beside it. A write
// that fails once the disk has filled after part of the file was written ends it the same way. A close
// that reports a failed write (as a network file system's may) is heard, though the handle is gone.
TEST(ReplaceFile, AStepTheSystemRefusesLeavesTheOldFileAndNothingBeside) {
    const struct {
        FileCall call;
        int error;
        qint64 room;  // bytes written before a write fails
    } cases[] = {
        {FileCall::Create, ENOSPC, 0}, {FileCall::Write, ENOSPC, 0}, {FileCall::Write, ENOSPC, 300000},
        {FileCall::Write, EIO, 5},     {FileCall::Sync, EIO, 0},     {FileCall::Close, EDQUOT, 0},
        {FileCall::Close, EIO, 0},     {FileCall::Link, ENOSPC, 0},  {FileCall::Rename, EXDEV, 0},
    };
    const qint64 large = 600000;
    for (const PartialMade made : {PartialMade::Unnamed, PartialMade::Named}) {
        for (const auto& c : cases) {
            if (made == PartialMade::Named && c.call == FileCall::Link) continue;
            SCOPED_TRACE(static_cast<int>(made));
            SCOPED_TRACE(static_cast<int>(c.call));
            SCOPED_TRACE(c.room);
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("p.zrv"));
            const QString source = dir.filePath(QStringLiteral("source"));
            const QByteArray earlier(20000, 'e');
            writeFile(file, earlier);
            putRowsOfSize(source, large);
            qint64 written = 0;
            try {
                const FileCallsWatched watch([&](FileCall call, const QString& name, qint64 size) {
                    if (const int error = partialMadeAs(made, call, name)) return error;
                    if (call != c.call) return 0;
                    if (call == FileCall::Write && written + size <= c.room) {
                        written += size;
                        return 0;
                    }
                    return c.error;
                });
                (void)copyFileReplacing(source, file);
                ADD_FAILURE() << "refused";
            } catch (const FileRefusedError& e) {
                EXPECT_EQ(e.path(), file);
                EXPECT_EQ(QString::fromUtf8(e.what()), writeRefusal(file, c.error).what());
            }
            EXPECT_EQ(contents(file), earlier);
            EXPECT_EQ(QDir(dir.path())
                          .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                                     QDir::Name),
                      (QStringList{QStringLiteral("p.zrv"), QStringLiteral("source")}));
        }
    }
}

// Once the new file is in place the replacement is done: a folder sync the system refuses after the
// rename is handed back, naming the folder and the cause, not thrown; the new file is in place and
// nothing is left beside it. A file system that cannot sync a folder at all (EINVAL) refuses nothing.
TEST(ReplaceFile, AFolderSyncRefusedAfterTheRenameIsHandedBackWithTheNewFileInPlace) {
    for (const int error : {EIO, ENOSPC, EINVAL}) {
        SCOPED_TRACE(error);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.zrv"));
        writeFile(file, "earlier");
        std::optional<FileReplaced> replaced;
        {
            const FileCallsWatched watch([&](FileCall call, const QString&, qint64) {
                return call == FileCall::SyncFolder ? error : 0;
            });
            replaced =
                replaceFile(file, Holding::Database, [](PartialFile& partial) { partial.write("new", 3); });
        }
        ASSERT_TRUE(replaced);
        EXPECT_EQ(replaced->file, file);
        if (error == EINVAL) {
            EXPECT_TRUE(replaced->synced());
        } else {
            ASSERT_FALSE(replaced->synced());
            const FileRefusedError& refusal = *replaced->unsyncedFolder;
            EXPECT_EQ(refusal.subject(), FileRefusedError::Subject::Folder);
            EXPECT_EQ(QFileInfo(refusal.path()).canonicalFilePath(),
                      QFileInfo(dir.path()).canonicalFilePath());
            EXPECT_EQ(QString::fromUtf8(refusal.what()),
                      QString::fromUtf8(
                          writeRefusal(refusal.path(), error, FileRefusedError::Subject::Folder).what()));
        }
        EXPECT_EQ(contents(file), QByteArray("new"));
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("p.zrv")});
    }
}

// A replacement of a file beside its hot journal (a write a crash cut short) killed (SIGKILL, as a
// crash) before each of its calls, its partial file made with or without a name: the old file on its
// own is the file as its journal rolls it back (or the new one stands, once renamed), read by plain
// SQLite right after the kill, or only after a replacement of another file in that folder, which
// then leaves it so too. One replacement of the file after it leaves nothing beside it, neither the
// killed run's partial file nor a journal. Also where root replaces another user's file, handing the
// partial file to that user before it is put in place.
TEST(ReplaceFile, AKillAtAnyCallLeavesTheOldFileWholeOnItsOwnAndNothingTheNextReplacementDoesNotClear) {
    const FileCall steps[] = {FileCall::Create, FileCall::Write,  FileCall::Mode,
                              FileCall::Owner,  FileCall::Sync,   FileCall::Close,
                              FileCall::Link,   FileCall::Rename, FileCall::SyncFolder};
    // Another user's file can be made only by root.
    std::vector<uint> owners{::geteuid()};
    if (::geteuid() == 0) owners.push_back(4242);
    for (const uint owner : owners) {
        for (const PartialMade made : {PartialMade::Unnamed, PartialMade::Named}) {
            for (const FileCall step : steps) {
                for (const bool readFirst : {true, false}) {
                    if (made == PartialMade::Named && step == FileCall::Link) continue;
                    SCOPED_TRACE(owner);
                    SCOPED_TRACE(static_cast<int>(made));
                    SCOPED_TRACE(static_cast<int>(step));
                    SCOPED_TRACE(readFirst);
                    QTemporaryDir dir;
                    const QString file = dir.filePath(QStringLiteral("p.mdb"));
                    const QString source = dir.filePath(QStringLiteral("source"));
                    putCutWrite(file);
                    putRowsOfSize(source, 300000);
                    for (const QString& of : {file, file + QStringLiteral("-journal")})
                        if (owner != ::geteuid()) setFileOwner(of, owner, owner);

                    const bool killed = RunKilledAtFileCall(
                        // Named: the Create that makes the partial file, not the one refused before it.
                        [&](FileCall call, const QString& name) {
                            return call == step && partialMadeAs(made, call, name) == 0;
                        },
                        [&] { (void)copyFileReplacing(source, file); },
                        [&](FileCall call, const QString& name, qint64) {
                            return partialMadeAs(made, call, name);
                        });
                    ASSERT_TRUE(killed);
                    const auto expectOld = [&] {
                        if (step == FileCall::SyncFolder) {
                            EXPECT_EQ(contents(file), contents(source));
                        } else {
                            EXPECT_EQ(plainRead(file), kRolledBack);
                        }
                    };
                    // Left by the kill: a partial file with a name (made under one, or named before the
                    // rename).
                    const bool named =
                        made == PartialMade::Named ? step != FileCall::Create : step == FileCall::Rename;
                    EXPECT_EQ(QDir(dir.path())
                                  .entryList({QStringLiteral(".zv*")}, QDir::Files | QDir::Hidden)
                                  .size(),
                              named && step != FileCall::SyncFolder ? 1 : 0);
                    if (readFirst) expectOld();
                    EXPECT_TRUE(
                        copyFileReplacing(source, dir.filePath(QStringLiteral("other.mdb"))).synced());
                    expectOld();
                    QFile::remove(dir.filePath(QStringLiteral("other.mdb")));

                    EXPECT_TRUE(copyFileReplacing(source, file).synced());
                    EXPECT_EQ(contents(file), contents(source));
                    EXPECT_EQ(fileOwner(file),
                              QStringLiteral("%1:%1").arg(owner == ::geteuid() ? ::getegid() : owner));
                    EXPECT_EQ(entriesOf(dir.path()),
                              (QStringList{QStringLiteral("p.mdb"), QStringLiteral("source")}));
                }
            }
        }
    }
}

// After a replacement of a file beside its hot journal was killed at its rename, what the user then
// does with the file is what the next command in that folder finds: rows written into it, another
// project put at its name (made anew, its inode perhaps the old one's), or copied over it in place.
TEST(ReplaceFile, WhatTheUserDoesWithTheFileAfterAKillIsKeptByTheNextCommand) {
    const QString another = QStringLiteral("ok another:1");
    const struct {
        const char* what;
        std::function<void(const QString& file, const QString& other)> does;
        QString reads;
    } cases[] = {
        {"rows written",
         [](const QString& file, const QString&) {
             const std::unique_ptr<Database> db = Database::open(file);
             Transaction rows(*db);
             db->exec(QStringLiteral("UPDATE t SET a = 'edited' WHERE rowid <= 10"));
             rows.commit();
         },
         QStringLiteral("ok %1:1990 edited:10").arg(QString(200, u'b'))},
        {"another made at its name",
         [](const QString& file, const QString& other) {
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QFile::copy(other, file));
         },
         another},
        {"another copied over it in place",
         [](const QString& file, const QString& other) { writeFile(file, contents(other)); }, another},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.mdb"));
        const QString other = dir.filePath(QStringLiteral("another"));
        putOneRow(other, "another");
        putCutWrite(file);
        ASSERT_TRUE(
            RunKilledAtFileCall([](FileCall call, const QString&) { return call == FileCall::Rename; },
                                [&] { (void)copyFileReplacing(other, file); }));
        c.does(file, other);
        EXPECT_TRUE(copyFileReplacing(other, dir.filePath(QStringLiteral("next.mdb"))).synced());
        EXPECT_EQ(plainRead(file), c.reads);
        EXPECT_EQ(entriesOf(dir.path()), (QStringList{"another", "next.mdb", "p.mdb"}));
    }
}

// The file replaced is never taken for a leftover, nor is a file of the user's, whatever their names:
// a project named as the program once named its partial files (".zvproject1") or with the mark of
// this user's own runs, or reached also under such a name, beside a file of notes of the old pattern
// (".zvnotes123"). A write refused (the disk full) leaves each byte for byte, and so does a
// replacement that ends well, but for the new file in place.
TEST(ReplaceFile, NeitherTheFileReplacedNorAUsersFileIsTakenForALeftover) {
    const struct {
        const char* what;
        QString name;       // the file replaced
        QString alsoNamed;  // a second name of its own
    } cases[] = {
        {"of the old pattern", QStringLiteral(".zvproject1"), QString()},
        {"of the mark", markedName("myprojectx", ::geteuid()), QString()},
        {"also of the mark", QStringLiteral("p.mdb"), markedName("hardlinkab", ::geteuid())},
    };
    for (const auto& c : cases) {
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(refused);
            QTemporaryDir dir;
            const QString file = dir.filePath(c.name);
            const QString notes = dir.filePath(QStringLiteral(".zvnotes123"));
            writeFile(file, "earlier");
            writeFile(notes, "the user's notes");
            if (!c.alsoNamed.isEmpty()) {
                ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                                 QFile::encodeName(dir.filePath(c.alsoNamed)).constData()),
                          0);
            }
            const QStringList before =
                QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                               QDir::Name);
            try {
                const FileCallsWatched watch([&](FileCall call, const QString&, qint64) {
                    return refused && call == FileCall::Write ? ENOSPC : 0;
                });
                EXPECT_TRUE(replaceFile(file, Holding::Database, [](PartialFile& partial) {
                                partial.write("new", 3);
                            }).synced());
                EXPECT_FALSE(refused);
            } catch (const FileRefusedError& e) {
                EXPECT_TRUE(refused);
                EXPECT_EQ(QString::fromUtf8(e.what()), writeRefusal(file, ENOSPC).what());
            }
            EXPECT_EQ(contents(file), refused ? QByteArray("earlier") : QByteArray("new"));
            EXPECT_EQ(contents(notes), QByteArray("the user's notes"));
            if (!c.alsoNamed.isEmpty()) {
                EXPECT_EQ(contents(dir.filePath(c.alsoNamed)), QByteArray("earlier"));
            }
            EXPECT_EQ(QDir(dir.path())
                          .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                                     QDir::Name),
                      before);
        }
    }
}

// The partial file's close may fail by itself, as a network file system's does when it hears there
// that a write failed: here the watch lets the close through but first closes the partial file's
// write handle itself (the first handle on it), so that the real close fails. That refuses the file
// as any failed close does: the old file stays byte for byte, with nothing beside it.
TEST(ReplaceFile, ACloseThatFailsByItselfRefusesTheFile) {
    for (const PartialMade made : {PartialMade::Unnamed, PartialMade::Named}) {
        SCOPED_TRACE(static_cast<int>(made));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.zrv"));
        writeFile(file, "earlier");
        bool closedFirst = false;
        try {
            const FileCallsWatched watch([&](FileCall call, const QString& name, qint64) {
                if (const int error = partialMadeAs(made, call, name)) return error;
                if (call != FileCall::Close) return 0;
                struct stat partial {};
                if (::stat(QFile::encodeName(name).constData(), &partial) != 0) return 0;
                const QDir handles(QStringLiteral("/proc/self/fd"));
                std::vector<int> numbers;
                for (const QString& entry :
                     handles.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                    numbers.push_back(entry.toInt());
                std::sort(numbers.begin(), numbers.end());
                for (const int handle : numbers) {
                    struct stat open {};
                    if (::fstat(handle, &open) == 0 && open.st_dev == partial.st_dev &&
                        open.st_ino == partial.st_ino) {
                        closedFirst = ::close(handle) == 0;
                        break;
                    }
                }
                return 0;
            });
            (void)replaceFile(file, Holding::Database, [](PartialFile& partial) { partial.write("new", 3); });
            ADD_FAILURE() << "refused";
        } catch (const FileRefusedError& e) {
            EXPECT_EQ(e.path(), file);
            EXPECT_EQ(QString::fromUtf8(e.what()), writeRefusal(file, EBADF).what());
        }
        EXPECT_TRUE(closedFirst);
        EXPECT_EQ(contents(file), QByteArray("earlier"));
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("p.zrv")});
    }
}

// What the next replacement clears of the killed runs, and nothing more. Goes: what this user's
// killed runs left (the partial file of a replacement killed before its rename; a work copy with the
// journals SQLite left beside it), also once handed to the owner of the file it was to replace. Stays:
// whatever carries no mark of this user's runs (another user's partial file with their mark, plain files of
// other users, the old pattern and other look-alikes, a marked name with one character more, names of the
// length with letters outside the mark's, a marked name with a wrong or upper-case check), a folder, fifo or
// link of a marked name, a marked file locked as a running command locks it, and the partial files of two
// replacements under way in other processes, which then end well. The folder is listed before any of those
// replacements clears it.
TEST(ClearLeftovers, OnlyWhatKilledRunsOfTheUserLeftGoes) {
    constexpr uint kOther = 4242;
    const uint me = ::geteuid();
    QTemporaryDir dir;
    const auto entries = [&] {
        QStringList names =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        return names;
    };
    const auto marked = [&](const QByteArray& random, uint maker) {
        return dir.filePath(markedName(random, maker));
    };
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    writeFile(file, "earlier");

    // A replacement of another file killed before its rename: its partial file is left.
    const QString killedTarget = dir.filePath(QStringLiteral("killed.mdb"));
    writeFile(killedTarget, "killed's");
    ASSERT_TRUE(RunKilledAtFileCall([](FileCall call, const QString&) { return call == FileCall::Rename; },
                                    [&] {
                                        (void)replaceFile(
                                            killedTarget, Holding::Database,
                                            [](PartialFile& partial) { partial.write("new", 3); });
                                    }));
    QStringList gone = entries();
    for (const QString& name : {QStringLiteral("killed.mdb"), QStringLiteral("p.mdb")}) gone.removeOne(name);
    ASSERT_EQ(gone.size(), 1) << "the partial file";
    // A killed compaction's work copy, and a partial file root handed to the replaced file's owner.
    const QString workCopy = marked("workcopyab", me);
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        writeFile(workCopy + suffix, "work copy");
        gone << QFileInfo(workCopy + suffix).fileName();
    }
    const QString handedOn = marked("handedonab", me);
    writeFile(handedOn, "handed on");
    gone << QFileInfo(handedOn).fileName();
    if (me == 0) setFileOwner(handedOn, kOther, kOther);

    // What stays.
    const QString others = marked("otheruserx", kOther);
    writeFile(others, "another user's partial file");
    for (const QString& name : {QStringLiteral(".zvothers00"), QStringLiteral("notes.txt")})
        writeFile(dir.filePath(name), "another user's");
    // Another user's files can be made only by root.
    if (me == 0) {
        for (const QString& name : {QStringLiteral(".zvothers00"), QStringLiteral("notes.txt")})
            setFileOwner(dir.filePath(name), kOther, kOther);
        setFileOwner(others, kOther, kOther);
    }
    const QString named = dir.filePath(QStringLiteral("named"));
    writeFile(named, "named by a link");
    ASSERT_TRUE(QFile::link(named, marked("alinkabcde", me)));
    ASSERT_TRUE(QDir().mkpath(marked("afolderabc", me)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(marked("afifoabcde", me)).constData(), 0600), 0);
    QString upperCheck = markedName("checkcased", me);
    upperCheck = upperCheck.left(13) + upperCheck.mid(13).toUpper();
    ASSERT_NE(upperCheck, markedName("checkcased", me));
    QString wrongCheck = markedName("wrongcheck", me);
    wrongCheck[wrongCheck.size() - 1] = wrongCheck.endsWith(u'a') ? u'b' : u'a';
    const QStringList alike{".zvnotes123",
                            ".zvABCDEFGH",
                            ".zvabcdefg",
                            ".zvabcdefghi",
                            "zvabcdefghi",
                            ".zwabcdefgh",
                            ".zv-bcdefgh",
                            ".zvabcdefgh.mdb",
                            markedName("onemoreabc", me) + u'a',
                            markedName("ONEMOREABC", me),
                            markedName("digits0189", me),
                            markedName("dash-dot.x", me),
                            upperCheck,
                            wrongCheck};
    for (const QString& name : alike) writeFile(dir.filePath(name), "alike");
    const QString held = marked("heldbyacmd", me);
    writeFile(held, "held");
    const int holder = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const QStringList before = entries();

    // Two replacements under way in other processes, each stopped with its partial file under a name:
    // one made under it, one named just before its rename. Each has cleared the folder first.
    const QString theirs = dir.filePath(QStringLiteral("theirs.mdb"));
    const QString alsoTheirs = dir.filePath(QStringLiteral("also-theirs.mdb"));
    const auto running = [](const QString& target, PartialMade made, FileCall at) {
        return std::make_unique<PausedInChild>(
            [at](FileCall call, const QString& name) { return call == at && !QFileInfo(name).isDir(); },
            [target] {
                if (!replaceFile(target, Holding::Database, [](PartialFile& partial) {
                         partial.write("theirs", 6);
                     }).synced())
                    throw std::runtime_error("not synced");
            },
            [made](FileCall call, const QString& name, qint64) { return partialMadeAs(made, call, name); });
    };
    auto writing = running(theirs, PartialMade::Named, FileCall::Write);
    auto renaming = running(alsoTheirs, PartialMade::Unnamed, FileCall::Rename);
    ASSERT_TRUE(writing->paused() && renaming->paused());
    ASSERT_TRUE(QFileInfo::exists(writing->at()) && QFileInfo::exists(renaming->at()));

    EXPECT_TRUE(
        replaceFile(file, Holding::Database, [](PartialFile& partial) { partial.write("new", 3); }).synced());
    QStringList left = before;
    for (const QString& name : gone) left.removeOne(name);
    left << QFileInfo(writing->at()).fileName() << QFileInfo(renaming->at()).fileName();
    left.sort();
    EXPECT_EQ(entries().join(u' ').toStdString(), left.join(u' ').toStdString());
    EXPECT_EQ(contents(file), QByteArray("new"));
    EXPECT_EQ(contents(killedTarget), QByteArray("killed's"));
    EXPECT_EQ(contents(named), QByteArray("named by a link"));
    EXPECT_EQ(contents(held), QByteArray("held"));
    EXPECT_EQ(contents(others), QByteArray("another user's partial file"));

    EXPECT_TRUE(writing->finish());
    EXPECT_TRUE(renaming->finish());
    EXPECT_EQ(contents(theirs), QByteArray("theirs"));
    EXPECT_EQ(contents(alsoTheirs), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(writing->at()));
    EXPECT_FALSE(QFileInfo::exists(renaming->at()));
    ::close(holder);
}

// A leftover the clearing has opened may be gone from its name by the time it holds the lock (another
// clearing took it) and the name taken by a running command's partial file: the clearing takes a file
// only while the name still leads to the one it locked. Here the name changes at that moment.
TEST(ClearLeftovers, AFileNoLongerUnderTheNameItLockedIsNotTaken) {
    QTemporaryDir dir;
    const QString name = dir.filePath(markedName("lockedthen", ::geteuid()));
    writeFile(name, "left by a killed run");
    const QString theirs = dir.filePath(QStringLiteral("theirs"));
    writeFile(theirs, "a running command's");
    const int holder = ::open(QFile::encodeName(theirs).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    afterNextTry() = [&] {
        ASSERT_EQ(std::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(name).constData()), 0);
    };
    clearLeftovers(dir.path());
    EXPECT_FALSE(afterNextTry());
    EXPECT_EQ(contents(name), QByteArray("a running command's"));
    ::close(holder);
}

// A file a command reads, or a database open in the process, is never taken for a leftover, whatever
// its name, and though it holds no lock; once let go, a leftover of that name is.
TEST(ClearLeftovers, AFileInUseIsNotTaken) {
    QTemporaryDir dir;
    const QString read = dir.filePath(markedName("beingreadx", ::geteuid()));
    const QString open = dir.filePath(markedName("openasadbx", ::geteuid()));
    writeFile(read, "read");
    Database::create(open).reset();
    const QByteArray database = contents(open);
    {
        const SourceFile reading(read);
        const std::unique_ptr<Database> db = Database::open(open);
        clearLeftovers(dir.path());
        EXPECT_EQ(contents(read), QByteArray("read"));
        EXPECT_EQ(contents(open), database);
    }
    clearLeftovers(dir.path());
    EXPECT_FALSE(QFileInfo::exists(read));
    EXPECT_FALSE(QFileInfo::exists(open));
}

// A file another running copy of the program uses, open as a database or read as the source of a
// command, is never taken by this copy's clearing, whatever its name; once that copy lets go, a
// leftover of that name is. The other copy stops in the middle of a replacement elsewhere.
TEST(ClearLeftovers, AFileAnotherRunningCopyUsesIsNotTaken) {
    for (const bool asDatabase : {true, false}) {
        SCOPED_TRACE(asDatabase ? "open as a database" : "read as a source");
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString used = dir.filePath(markedName("usedbyacpy", ::geteuid()));
        Database::create(used)->exec(QStringLiteral("CREATE TABLE t (a TEXT)"));
        const QByteArray bytes = contents(used);
        ASSERT_FALSE(bytes.isEmpty());
        PausedInChild another([](FileCall call, const QString&) { return call == FileCall::Write; },
                              [&] {
                                  std::unique_ptr<Database> db;
                                  std::optional<SourceFile> source;
                                  if (asDatabase)
                                      db = Database::open(used);
                                  else
                                      source.emplace(used);
                                  (void)replaceFile(elsewhere.filePath(QStringLiteral("x")),
                                                    Holding::Database,
                                                    [](PartialFile& partial) { partial.write("x", 1); });
                              });
        ASSERT_TRUE(another.paused());
        clearLeftovers(dir.path());
        EXPECT_EQ(contents(used), bytes);
        EXPECT_TRUE(another.finish());
        clearLeftovers(dir.path());
        EXPECT_FALSE(QFileInfo::exists(used));
    }
}

// A clearing of a folder by another running copy of the program, run by the given user, forked before
// the test holds anything: a copy forked while this process held a file would know it from this
// process's own record of the files it uses. Killed if never let go.
class ClearingInAnotherCopy {
  public:
    ClearingInAnotherCopy(const QString& folder, uint user) {
        int go[2];
        if (::pipe(go) != 0) throw std::runtime_error("pipe failed");
        std::fflush(nullptr);
        child_ = ::fork();
        if (child_ < 0) throw std::runtime_error("fork failed");
        if (child_ == 0) {
            ::close(go[1]);
            char answer = 0;
            if (::read(go[0], &answer, 1) != 1) ::_exit(2);
            if (user != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                                        ::setresuid(user, user, user) != 0))
                ::_exit(3);
            clearLeftovers(folder);
            ::_exit(0);
        }
        ::close(go[0]);
        go_ = go[1];
    }
    ~ClearingInAnotherCopy() {
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        ::close(go_);
    }
    ClearingInAnotherCopy(const ClearingInAnotherCopy&) = delete;
    ClearingInAnotherCopy& operator=(const ClearingInAnotherCopy&) = delete;
    // Lets it clear; true when it ran through.
    bool clear() {
        const char go = 1;
        const bool sent = ::write(go_, &go, 1) == 1;
        ::close(go_);
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        return sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    pid_t child_ = -1;
    int go_ = -1;
};

// A file of a marked name that this process holds in use is left by the clearing of another running
// copy, whoever's mark it carries: another user's leftover opened to recover it, by that user's
// clearing; a file held twice (the open project and a command's hold) of which one hold is let go; a
// file opened through a link of another name. Once this process lets it go, that clearing takes it.
// Another user's clearing needs root, as the tests run.
TEST(ClearLeftovers, AMarkedFileThisProcessHoldsIsLeftByAnotherCopysClearing) {
    constexpr uint kOther = 4242;
    const uint me = ::geteuid();
    using Hold = std::function<std::shared_ptr<void>(const QString& file, const QString& folder)>;
    const struct {
        const char* what;
        uint maker;
        Hold hold;
    } cases[] = {
        {"another user's leftover open as the project", kOther,
         [](const QString& file, const QString&) { return std::shared_ptr<void>(Database::open(file)); }},
        {"open as the project, a command's hold let go", me,
         [](const QString& file, const QString&) {
             std::shared_ptr<void> project(Database::open(file));
             { const FileInUse command(file); }
             return project;
         }},
        {"open through a link of another name", me,
         [](const QString& file, const QString& folder) {
             const QString link = QDir(folder).filePath(QStringLiteral("project.mdb"));
             EXPECT_TRUE(QFile::link(file, link));
             return std::shared_ptr<void>(Database::open(link));
         }},
    };
    bool skipped = false;
    for (const auto& [what, maker, hold] : cases) {
        SCOPED_TRACE(what);
        if (maker != me && me != 0) {
            skipped = true;
            continue;
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(markedName("heldinusea", maker));
        Database::create(file)->exec(QStringLiteral("CREATE TABLE t (a TEXT)"));
        const QByteArray bytes = contents(file);
        ASSERT_FALSE(bytes.isEmpty());
        if (maker != me) {
            setFileOwner(dir.path(), maker, maker);
            setFileOwner(file, maker, maker);
        }
        {
            ClearingInAnotherCopy another(dir.path(), maker);
            const std::shared_ptr<void> held = hold(file, dir.path());
            EXPECT_TRUE(another.clear());
            EXPECT_EQ(contents(file), bytes);
        }
        EXPECT_TRUE(ClearingInAnotherCopy(dir.path(), maker).clear());
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    if (skipped) GTEST_SKIP() << "another user's clearing needs root";
}

// Two clearings of one folder at once, after a replacement of a file beside its hot journal was killed
// at its rename: the partial file goes, and the file on its own is as its journal rolls it back.
TEST(ClearLeftovers, TwoClearingsAtOnceLeaveTheFileWhole) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    putCutWrite(file);
    ASSERT_TRUE(RunKilledAtFileCall([](FileCall call, const QString&) { return call == FileCall::Rename; },
                                    [&] {
                                        (void)replaceFile(file, Holding::Database, [](PartialFile& partial) {
                                            partial.write("n", 1);
                                        });
                                    }));
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::fflush(nullptr);
    std::vector<pid_t> clearing;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            char go = 0;
            (void)::read(start[0], &go, 1);
            clearLeftovers(dir.path());
            ::_exit(0);
        }
        clearing.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);  // both begin at once
    for (const pid_t child : clearing) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("p.mdb")});
    EXPECT_EQ(plainRead(file), kRolledBack);
}

// A replacement of a file beside its hot journal on a disk that fills, at each write in turn: refused
// naming the file and the full disk, with the old file on its own as its journal rolls it back, or
// done; either way nothing else is left beside it.
TEST(ReplaceFile, AFullDiskAtAnyWriteBesideAHotJournalIsToldWithTheFile) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    const FullDisk disk(folder, 4 * 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
    const QString file = folder + QStringLiteral("/p.mdb");
    const QString source = dir.filePath(QStringLiteral("source"));
    putRowsOfSize(source, 300000);
    int refused = 0;
    // A page more each time: once there is room for the new file, there is none for anything else.
    for (qint64 room = 0;; room += 4096) {
        SCOPED_TRACE(room);
        ASSERT_LT(room, 1024 * 1024) << "never replaced";
        putCutWrite(file);
        disk.fill(room);
        bool replaced = false;
        try {
            replaced = copyFileReplacing(source, file).synced();
        } catch (const FileRefusedError& e) {
            ++refused;
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(writeRefusal(file, ENOSPC).what()));
        }
        QFile::remove(folder + QStringLiteral("/filler"));
        if (replaced) {
            EXPECT_EQ(contents(file), contents(source));
            EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("p.mdb")});
            break;
        }
        EXPECT_EQ(entriesOf(folder), (QStringList{QStringLiteral("p.mdb"), QStringLiteral("p.mdb-journal")}));
        EXPECT_EQ(plainRead(file), kRolledBack);
    }
    EXPECT_GT(refused, 70);
}

// A source the system will not read is told as the file unreadable with the system's cause, in the
// words the database layer uses: a folder, and memory that cannot be read from where the file begins.
// A source that is no plain file is refused at once: a fifo (an open that waited for a writer would
// hang the command for ever) and a device. The file it was to replace stays byte for byte with nothing
// beside it.
TEST(CopyFileReplacing, ASourceTheSystemWillNotReadIsNamedWithTheCause) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    writeFile(file, "earlier");
    const QString unreadable = QStringLiteral("文件 %1 无法读取（%2）。");
    const QString noPlainFile = QStringLiteral("文件 %1 无法读写（不是普通文件）。");
    const struct {
        QString source;
        FileRefusedError::Cause cause;
        QString refusal;
    } cases[] = {
        {folder, FileRefusedError::Cause::Unreadable, unreadable.arg(folder, QStringLiteral("是一个文件夹"))},
        // Named where it really is, as the database layer names a file.
        {QStringLiteral("/proc/self/mem"), FileRefusedError::Cause::Unreadable,
         unreadable.arg(realFile(QStringLiteral("/proc/self/mem")), QStringLiteral("读写出错"))},
        {fifo, FileRefusedError::Cause::Other, noPlainFile.arg(fifo)},
        {QStringLiteral("/dev/null"), FileRefusedError::Cause::Other,
         noPlainFile.arg(QStringLiteral("/dev/null"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const FifosWatched fifos(dir.path());
        try {
            (void)copyFileReplacing(c.source, file);
            ADD_FAILURE() << "refused";
        } catch (const FileRefusedError& e) {
            EXPECT_EQ(e.cause(), c.cause);
            EXPECT_EQ(QString::fromUtf8(e.what()), c.refusal);
        }
        EXPECT_FALSE(fifos.waitedOn());
        EXPECT_EQ(contents(file), QByteArray("earlier"));
        EXPECT_EQ(entriesOf(dir.path()),
                  (QStringList{QStringLiteral("fifo"), QStringLiteral("folder"), QStringLiteral("p.mdb")}));
    }
}

// A copy holds what SQLite reads of its source, never the bytes of a write cut short: a hot journal
// beside the source is rolled back into it first and a write-ahead log folded in, and no other
// program's write reaches the source while it is read. What stands at the source's journals' names is
// judged by the rule that judges a file replaced, before SQLite opens anything: a fifo or a folder is
// refused at once naming it, a link goes (never what it leads to) where the user may remove it and is
// refused naming it where not, a project the user keeps at a journal's name is refused naming it and
// kept (SQLite would delete it), and a source reached through a link is judged, and named, where it
// really is. A source whose journal cannot be rolled in, that is damaged, or that no SQLite here reads
// as a database (whatever its first bytes) is refused naming it, and the destination stays byte for
// byte with nothing beside it. The copy writes nothing into its source that no open would: a file in
// write-ahead-log mode stays so, one whose log is empty is copied even where the user may only read it,
// and another user's project whose log holds rows the user may not fold in is copied as SQLite reads
// it, the project, its log and the log's index untouched. No handle of the source is left open,
// whatever became of the copy.
TEST(CopyFileReplacing, TheCopyIsTheSourceAsSQLiteReadsItOrTheSourceIsNamed) {
    const QString earlier = QStringLiteral("ok earlier:1");
    const QString logged = QStringLiteral("ok in the file:1 in the log:2");
    // The first bytes of a project overwritten: SQLite's header is gone.
    const auto overwritten = [](const QByteArray& by) {
        return [by](const QString& source) {
            putOneRow(source, "earlier");
            writeFile(source, by + contents(source).mid(by.size()));
        };
    };
    // Another user's project in write-ahead-log mode, its log holding rows, in that user's folder which
    // the user may only read; with the writer still running or as a killed writer leaves it.
    std::unique_ptr<Plain> writer;
    const auto anothersLoggedRows = [&](bool running) {
        return [&writer, running](const QString& source) {
            putLoggedRows(source);
            if (running) {
                writer = std::make_unique<Plain>(source);
                EXPECT_EQ(writer->first("SELECT count(*) FROM t"), QStringLiteral("3"));
            }
            giveLoggedFileToAnother(source);
        };
    };
    const struct {
        const char* what;
        std::function<void(const QString& source)> put;
        QString copied;   // what plain SQLite reads of the copy; empty: refused
        QString refusal;  // %1 the source where it really is, %2 its folder
        bool ordinaryUser = false;
        QString read = {};          // the source to copy, when not the file put
        bool writesSource = false;  // a journal is rolled into the source, or a link beside it goes
    } cases[] = {
        {"a hot journal", putCutWrite, kRolledBack, {}, false, {}, true},
        {"a log", putLoggedRows, logged, {}, false, {}, true},
        {"another's log holding rows, its writer running", anothersLoggedRows(true), logged, {}, true},
        {"another's log holding rows, as a killed writer leaves it",
         anothersLoggedRows(false),
         logged,
         {},
         true},
        {"a hot journal the user may not roll in",
         [](const QString& source) {
             putCutWrite(source);
             setFileMode(source, 0444);
             setFileMode(QFileInfo(source).path(), 0777);
         },
         {},
         QStringLiteral("文件 %1 是只读的。"),
         true},
        {"a hot journal in a folder the user may not write",
         [](const QString& source) {
             putCutWrite(source);
             setFileMode(QFileInfo(source).path(), 0555);
         },
         {},
         QStringLiteral("文件夹 %2 是只读的。"),
         true,
         {},
         true},
        {"another's hot journal open to all, in their folder with the sticky bit",
         [](const QString& source) {
             putCutWrite(source);
             setFileMode(source + QStringLiteral("-journal"), 0666);
             giveToAnother(source + QStringLiteral("-journal"));
             makeAnothersStickyFolder(QFileInfo(source).path());
         },
         {},
         QStringLiteral("文件夹 %2 无法读写（不允许删除其中的日志文件 %1-journal）。"),
         true,
         {},
         true},
        {"no database beside a journal",
         [](const QString& source) {
             writeFile(source, "a note");
             writeFile(source + QStringLiteral("-journal"), QByteArray(512, '\0'));
         },
         {},
         QStringLiteral("文件 %1 无法读写（不是数据库文件）。")},
        {"a project whose first 16 bytes were zeroed",
         overwritten(QByteArray(16, '\0')),
         {},
         QStringLiteral("文件 %1 无法读写（不是数据库文件）。")},
        {"a project whose first 100 bytes are text",
         overwritten(QByteArray(100, 'T')),
         {},
         QStringLiteral("文件 %1 无法读写（不是数据库文件）。")},
        {"a damaged schema",
         [](const QString& source) {
             putOneRow(source, "earlier");
             QByteArray bytes = contents(source);
             bytes.replace(100, 900, QByteArray(900, 'Z'));
             writeFile(source, bytes);
         },
         {},
         QStringLiteral("数据库已损坏: %1")},
        {"a schema format no SQLite here reads",
         putNewerFormat,
         {},
         QStringLiteral("文件 %1 无法读写（数据库格式本程序无法读取）。")},
        {"a log-mode file with nothing beside it, that the user may only read",
         [](const QString& source) {
             putLoggedRows(source);
             for (const char* suffix : {"-wal", "-shm"}) QFile::remove(source + QLatin1String(suffix));
             setFileMode(source, 0444);
         },
         QStringLiteral("ok in the file:1"),
         {},
         true},
        {"another's log-mode file with nothing beside it, in their folder with the sticky bit",
         [](const QString& source) {
             putLoggedRows(source);
             for (const char* suffix : {"-wal", "-shm"}) QFile::remove(source + QLatin1String(suffix));
             setFileMode(source, 0644);
             giveToAnother(source);
             makeAnothersStickyFolder(QFileInfo(source).path());
         },
         QStringLiteral("ok in the file:1"),
         {},
         true},
        {"a log-mode file with nothing beside it, in a folder the user may not write",
         [](const QString& source) {
             putLoggedRows(source);
             for (const char* suffix : {"-wal", "-shm"}) QFile::remove(source + QLatin1String(suffix));
             setFileMode(source, 0666);
             setFileMode(QFileInfo(source).path(), 0555);
         },
         {},
         QStringLiteral("文件夹 %2 是只读的。"),
         true},
        {"a file the user may only read, while another program commits into it",
         [&writer](const QString& source) {
             putOneRow(source, "earlier");
             writer = std::make_unique<Plain>(source);
             writer->exec("BEGIN EXCLUSIVE");
             setFileMode(source, 0444);
         },
         {},
         QStringLiteral("文件 %1 正被其他程序使用。"),
         true},
        {"a fifo at a journal's name",
         [](const QString& source) {
             putOneRow(source, "earlier");
             ASSERT_EQ(::mkfifo(QFile::encodeName(source + QStringLiteral("-journal")).constData(), 0600), 0);
         },
         {},
         QStringLiteral("文件 %1-journal 无法读写（不是普通文件）。")},
        {"a folder at a log's name",
         [](const QString& source) {
             putOneRow(source, "earlier");
             ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("-wal")));
         },
         {},
         QStringLiteral("文件 %1-wal 无法读写（不是普通文件）。")},
        {"a link at a journal's name",
         [](const QString& source) {
             putOneRow(source, "earlier");
             writeFile(QFileInfo(source).path() + QStringLiteral("/document"), "the user's");
             ASSERT_TRUE(QFile::link(QStringLiteral("document"), source + QStringLiteral("-journal")));
         },
         earlier,
         {},
         false,
         {},
         true},
        {"a project at a journal's name",
         [](const QString& source) {
             putOneRow(source, "earlier");
             putOneRow(source + QStringLiteral("-journal"), "kept");
         },
         {},
         QStringLiteral("文件 %1-journal 无法读写（是一个工程文件，不是数据库的日志文件）。")},
        {"another's link at a journal's name, in their folder with the sticky bit",
         [](const QString& source) {
             putOneRow(source, "earlier");
             ASSERT_TRUE(QFile::link(QStringLiteral("source.mdb"), source + QStringLiteral("-journal")));
             giveToAnother(source + QStringLiteral("-journal"));
             makeAnothersStickyFolder(QFileInfo(source).path());
         },
         {},
         QStringLiteral("文件夹 %2 无法读写（不允许删除其中的链接 %1-journal）。"),
         true},
        {"reached through a link in another folder, beside a fifo",
         [](const QString& source) {
             putOneRow(source, "earlier");
             ASSERT_EQ(::mkfifo(QFile::encodeName(source + QStringLiteral("-journal")).constData(), 0600), 0);
         },
         {},
         QStringLiteral("文件 %1-journal 无法读写（不是普通文件）。"),
         false,
         QStringLiteral("linked/source.mdb")},
        {"reached through a link in another folder, beside a hot journal in a folder the user may not "
         "write",
         [](const QString& source) {
             putCutWrite(source);
             setFileMode(QFileInfo(source).path(), 0555);
         },
         {},
         QStringLiteral("文件夹 %2 是只读的。"),
         true,
         QStringLiteral("linked/source.mdb"),
         true},
        {"reached through a link in another folder, its first bytes overwritten",
         overwritten(QByteArray(100, 'T')),
         {},
         QStringLiteral("文件 %1 无法读写（不是数据库文件）。"),
         false,
         QStringLiteral("linked/source.mdb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("sources"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString source = folder + QStringLiteral("/source.mdb");
        const QString file = dir.filePath(QStringLiteral("p.mdb"));
        putOneRow(file, "earlier");
        setFileMode(file, 0666);
        QString read = source;
        if (!c.read.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("linked"))));
            read = dir.filePath(c.read);
            ASSERT_TRUE(QFile::link(source, read));
        }
        c.put(source);
        const QByteArray mode = contents(source).mid(18, 2);
        const QString document = folder + QStringLiteral("/document");
        const QByteArray documentBefore = contents(document);
        const QStringList listed = entriesOf(dir.path());
        const QByteArray fileBefore = contents(file);
        const QStringList sources = entriesOf(folder);
        QMap<QString, QByteArray> sourceBytes;
        for (const QString& name : sources)
            if (QFileInfo(folder + u'/' + name).isFile()) sourceBytes[name] = contents(folder + u'/' + name);
        const QStringList handles = entriesOf(QStringLiteral("/proc/self/fd"));
        try {
            const FifosWatched fifos(dir.path());
            std::optional<AsOrdinaryUser> user;
            if (c.ordinaryUser) user.emplace();
            EXPECT_TRUE(copyFileReplacing(read, file).synced());
            EXPECT_FALSE(fifos.waitedOn());
            EXPECT_TRUE(c.refusal.isEmpty()) << "copied";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), told(c.refusal, source, folder));
        }
        // SQLite keeps a handle it closed while another connection of the process holds locks on the
        // file.
        if (!writer) {
            EXPECT_EQ(entriesOf(QStringLiteral("/proc/self/fd")), handles);
        }
        setFileMode(folder, 0700);
        // The copy alone: nothing beside it, and no log it would need.
        EXPECT_EQ(entriesOf(dir.path()), listed);
        if (c.copied.isEmpty()) {
            EXPECT_EQ(contents(file), fileBefore);
        }
        // What stood beside the source stays as it was, a project at a journal's name as any other,
        // and nothing of the read's is left beside it.
        if (!c.writesSource) {
            EXPECT_EQ(entriesOf(folder), sources);
            for (auto it = sourceBytes.cbegin(); it != sourceBytes.cend(); ++it)
                EXPECT_EQ(contents(folder + u'/' + it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(plainRead(file), c.copied.isEmpty() ? earlier : c.copied);
        EXPECT_EQ(contents(source).mid(18, 2), mode) << "the source's journal mode";
        EXPECT_EQ(contents(document), documentBefore);
        if (!c.copied.isEmpty()) {
            EXPECT_FALSE(QFileInfo(source + QStringLiteral("-journal")).isSymLink());
        }
        writer.reset();
    }
}

// Another user's project of about 24 MB in write-ahead-log mode whose log holds rows, in their folder,
// which the user may only read: its copy is made of what SQLite reads, in SQLite's memory of no more
// than a few megabytes, as the copy of a writable project. With no room for SQLite's memory at all the
// copy is refused naming the project and the want of memory, not the project as read-only, and the
// file it was to replace stays byte for byte.
TEST(CopyFileReplacing, AProjectReadThroughItsLogIsCopiedInMemoryThatDoesNotGrowWithIt) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString source = folder + QStringLiteral("/source.mdb");
    {
        // As a killed writer leaves it: the row in the log, which no one folded in.
        const QString writing = dir.filePath(QStringLiteral("writing"));
        Plain db(writing);
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("CREATE TABLE t (a TEXT, b BLOB)");
        db.exec(
            "INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24000) "
            "SELECT 'in the file', randomblob(1000) FROM n");
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        db.exec("PRAGMA wal_autocheckpoint = 0");
        db.exec("INSERT INTO t VALUES ('in the log', randomblob(1000))");
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            writeFile(source + suffix, contents(writing + suffix));
    }
    ASSERT_GT(QFileInfo(source).size(), 24 * 1000 * 1000);
    giveLoggedFileToAnother(source);
    const QString file = dir.filePath(QStringLiteral("p.mdb"));
    const struct {
        const char* what;
        sqlite3_int64 room;  // SQLite's memory allowed beyond what it uses before the copy
        QString copied;      // empty: refused
    } cases[] = {
        {"room for a few megabytes", 6 * 1024 * 1024, QStringLiteral("ok in the file:24000 in the log:1")},
        {"no room", 1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putOneRow(file, "earlier");
        const QByteArray before = contents(file);
        {
            const AsOrdinaryUser user;
            const sqlite3_int64 limit = sqlite3_hard_heap_limit64(sqlite3_memory_used() + c.room);
            try {
                (void)copyFileReplacing(source, file);
                EXPECT_FALSE(c.copied.isEmpty()) << "refused";
            } catch (const std::exception& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          c.copied.isEmpty() ? QStringLiteral("文件 %1 无法读写（内存不足）。").arg(source)
                                             : QString());
            }
            sqlite3_hard_heap_limit64(limit);
        }
        EXPECT_EQ(plainRead(file).replace(QStringLiteral("ok "), QString()),
                  c.copied.isEmpty() ? QStringLiteral("earlier:1") : c.copied.mid(3));
        if (c.copied.isEmpty()) {
            EXPECT_EQ(contents(file), before);
        }
        QFile::remove(file);
    }
}

// No other program's commit reaches the source while its bytes are read, whatever stands beside it:
// with nothing beside it and beside a hot journal SQLite's lock refuses that commit; in log mode the
// commit goes into the log and none of it into the file. The copy holds the source as before it.
TEST(CopyFileReplacing, NoOtherProgramsCommitReachesTheSourceWhileItIsRead) {
    const struct {
        const char* what;
        std::function<void(const QString& source)> put;
        QString copied;      // what plain SQLite reads of the copy
        bool commitRefused;  // else it goes into the log
    } cases[] = {
        {"nothing beside", [](const QString& source) { putOneRow(source, "earlier"); },
         QStringLiteral("ok earlier:1"), true},
        {"a hot journal", putCutWrite, kRolledBack, true},
        {"a log", putLoggedRows, QStringLiteral("ok in the file:1 in the log:2"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.mdb"));
        const QString file = dir.filePath(QStringLiteral("p.mdb"));
        c.put(source);
        std::optional<QString> committed;
        {
            const FileCallsWatched watch([&](FileCall call, const QString&, qint64) {
                if (call == FileCall::Write && !committed) {
                    Plain other(source);
                    other.first("BEGIN IMMEDIATE");
                    other.first("INSERT INTO t VALUES ('committed meanwhile')");
                    committed = other.first("COMMIT");
                    if (!committed->isEmpty()) other.first("ROLLBACK");
                }
                return 0;
            });
            EXPECT_TRUE(copyFileReplacing(source, file).synced());
        }
        ASSERT_TRUE(committed.has_value());
        EXPECT_EQ(*committed, c.commitRefused ? QStringLiteral("database is locked") : QString());
        EXPECT_EQ(plainRead(file), c.copied);
    }
}

}  // namespace

// Nothing is put in place of what is no plain file, whatever the caller and whatever the new file
// holds: a fifo, a socket, a device node, or a link to a device, is refused before anything is
// written, naming it where it really is, and stays what it was with nothing beside it.
TEST(ReplaceFile, WhatIsNoPlainFileIsNeverReplaced) {
    for (const NoPlainFile kind : kNoPlainFiles) {
        for (const Holding holding : {Holding::Database, Holding::Other}) {
            SCOPED_TRACE(static_cast<int>(kind));
            SCOPED_TRACE(static_cast<int>(holding));
            QTemporaryDir dir;
            const QString destination = dir.filePath(QStringLiteral("p.mdb"));
            makeNoPlainFile(destination, kind);
            const QString where = whereNoPlainFileIs(destination, kind);
            struct stat before {};
            ASSERT_EQ(::lstat(QFile::encodeName(where).constData(), &before), 0);
            const QStringList beside = entriesOf(dir.path());
            bool written = false;
            try {
                const FifosWatched fifos(dir.path());
                (void)replaceFile(destination, holding, [&](PartialFile& partial) {
                    written = true;
                    partial.write("new", 3);
                });
                ADD_FAILURE() << "replaced";
            } catch (const FileRefusedError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("文件 %1 无法读写（不是普通文件）。")
                                                           .arg(QDir::toNativeSeparators(where)));
            }
            EXPECT_FALSE(written);
            struct stat after {};
            EXPECT_EQ(::lstat(QFile::encodeName(where).constData(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(entriesOf(dir.path()), beside);
        }
    }
}

// Only a database's journals are judged and rolled in: beside a file that is no database (a compressed
// project, a workbook) what stands at a journal's name is the user's. It is neither removed nor read, and
// does not stop the replacement where the user could not remove it (another user's, in a folder with the
// sticky bit, as an ordinary user); beside a database the same file is still taken for its journal.
TEST(ReplaceFile, NothingAtAJournalsNameBesideAFileThatIsNoDatabaseIsTouched) {
    const struct {
        const char* what;
        bool sticky;  // the names another user's in a shared folder, the replacement made as a plain user
    } places[] = {{"the user's own folder", false}, {"a shared folder", true}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/x.zrv");
        writeFile(file, "earlier");
        for (const char* suffix : kJournalSuffixes) {
            writeFile(file + QLatin1String(suffix), QByteArray("notes ") + suffix);
            if (place.sticky) giveToAnother(file + QLatin1String(suffix));
        }
        if (place.sticky) makeAnothersStickyFolder(folder);
        const QStringList beside = entriesOf(folder);
        {
            std::optional<AsOrdinaryUser> user;
            if (place.sticky) user.emplace();
            EXPECT_TRUE(replaceFile(file, Holding::Other, [](PartialFile& partial) {
                            partial.write("new", 3);
                        }).synced());
        }
        EXPECT_EQ(contents(file), QByteArray("new"));
        EXPECT_EQ(entriesOf(folder), beside);
        for (const char* suffix : kJournalSuffixes)
            EXPECT_EQ(contents(file + QLatin1String(suffix)), QByteArray("notes ") + suffix);
        if (place.sticky) continue;
        // A database's name: its journals go with the file they belong to.
        EXPECT_TRUE(replaceFile(file, Holding::Database, [](PartialFile& partial) {
                        partial.write("newer", 5);
                    }).synced());
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("x.zrv")});
    }
}

// SQLite opens no database whose path with "-journal" passes 512 bytes (its Unix layer's limit), where it
// really is, nor any by a path as given of 512 bytes or more, which it walks in that room link by link:
// a database's path of 505 bytes or more, also reached through a short link, is refused as too long
// before anything is written, naming it, and a database there is refused by every open alike, whatever
// it may do to the file; so is one opened by a link of 512 bytes, however short its own path, naming
// the link. 504 bytes, and a link of 511, are copied and open. A copy read through SQLite (another
// user's project with rows in its log) is written by SQLite under its partial file's name, 16 bytes
// longer than x.mdb: in a folder of 483 bytes it is refused as the destination's path too long, not as
// a file that would not open, and nothing is written; in one of 482 bytes, or made of the source's
// bytes, it is written.
TEST(CopyFileReplacing, APathSQLiteCannotOpenIsRefusedBeforeAnythingIsWritten) {
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString plain = dir.filePath(QStringLiteral("source.mdb"));
    putOneRow(plain, "new");
    const QString logged = dir.filePath(QStringLiteral("theirs/source.mdb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(logged).path()));
    putLoggedRows(logged);
    giveLoggedFileToAnother(logged);
    enum class Named { Directly, ShortLinkToIt, LongLinkToAShortFile, ShortNameInIt };
    const struct {
        int bytes;  // of the long path: the file's, the link's, or the folder's
        Named named;
        bool throughSQLite;
        bool refused;
    } cases[] = {
        {504, Named::Directly, false, false},
        {505, Named::Directly, false, true},
        {520, Named::Directly, false, true},
        {504, Named::ShortLinkToIt, false, false},
        {505, Named::ShortLinkToIt, false, true},
        {511, Named::LongLinkToAShortFile, false, false},
        {512, Named::LongLinkToAShortFile, false, true},
        {482, Named::ShortNameInIt, true, false},
        {483, Named::ShortNameInIt, true, true},
        {483, Named::ShortNameInIt, false, false},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        SCOPED_TRACE(static_cast<int>(c.named));
        SCOPED_TRACE(c.throughSQLite ? "read through SQLite" : "read by its bytes");
        const QString deep = base + QStringLiteral("/d") + QString::number(++made);
        const QString longPath =
            pathOfLength(deep, c.bytes, c.named == Named::ShortNameInIt ? QString() : QStringLiteral(".mdb"));
        ASSERT_EQ(QFile::encodeName(longPath).size(), c.bytes);
        QString destination = longPath;  // the name given
        QString file = longPath;         // where the file is
        switch (c.named) {
            case Named::ShortLinkToIt:
                destination = base + QStringLiteral("/link%1.mdb").arg(made);
                ASSERT_TRUE(QFile::link(file, destination));
                break;
            case Named::LongLinkToAShortFile:
                file = base + QStringLiteral("/short%1.mdb").arg(made);
                ASSERT_TRUE(QFile::link(file, destination));
                break;
            case Named::ShortNameInIt:
                ASSERT_TRUE(QDir().mkpath(longPath));
                destination = file = longPath + QStringLiteral("/x.mdb");
                break;
            case Named::Directly:
                break;
        }
        const QString folder = QFileInfo(file).path();
        QStringList beside = entriesOf(folder);
        QStringList besideTheCopy = beside + QStringList{QFileInfo(file).fileName()};
        beside.sort();
        besideTheCopy.sort();
        const auto entriesNow = [&folder] {
            QStringList entries = entriesOf(folder);
            entries.sort();
            return entries;
        };
        // Named where it really is, or as given where the name given is what is too long.
        const QString tooLong =
            QStringLiteral("文件 %1 无法读写（路径太长）。")
                .arg(QDir::toNativeSeparators(c.named == Named::ShortLinkToIt ? file : destination));
        // The file a link of any length leads to is copied where it is: only opening it by the link
        // is refused.
        const bool copyRefused = c.refused && c.named != Named::LongLinkToAShortFile;
        try {
            std::optional<AsOrdinaryUser> user;
            if (c.throughSQLite) user.emplace();
            EXPECT_TRUE(copyFileReplacing(c.throughSQLite ? logged : plain,
                                          c.named == Named::LongLinkToAShortFile ? file : destination)
                            .synced());
            EXPECT_FALSE(copyRefused);
        } catch (const FileRefusedError& e) {
            EXPECT_TRUE(copyRefused);
            EXPECT_EQ(QString::fromUtf8(e.what()), tooLong);
        }
        EXPECT_EQ(entriesNow(), copyRefused ? beside : besideTheCopy);
        if (!copyRefused) {
            EXPECT_EQ(plainRead(file), c.throughSQLite ? QStringLiteral("ok in the file:1 in the log:2")
                                                       : QStringLiteral("ok new:1"));
        }
        if (c.named == Named::ShortNameInIt) continue;
        // A database put there by another program.
        if (copyRefused) writeFile(file, contents(plain));
        for (const Database::Access access :
             {Database::Access::ReadWrite, Database::Access::ReadOnly, Database::Access::Immutable}) {
            SCOPED_TRACE(static_cast<int>(access));
            try {
                EXPECT_EQ(Database::open(destination, access)->count(QStringLiteral("t")), 1);
                EXPECT_FALSE(c.refused);
            } catch (const FileRefusedError& e) {
                EXPECT_TRUE(c.refused);
                EXPECT_EQ(QString::fromUtf8(e.what()), tooLong);
            }
        }
        EXPECT_EQ(entriesNow(), besideTheCopy);
    }
}
