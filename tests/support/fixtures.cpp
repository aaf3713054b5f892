/*
 * Helpers for tests that put the program in hard situations. They cover a program folder of
 * databases built from SQL sources, a context fixture, other connections and processes that hold
 * or change the project file, and disks that fill. They also kill or pause forked children at a
 * statement or file call, lower the thread's capabilities, provide a decimal-comma locale and
 * private mounts, and read the kernel's lock list. Most are scoped: the constructor changes
 * something and the destructor puts it back. Each helper that forks flushes stdio first and ends
 * its child with _exit.
 */
#include "support/fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <linux/capability.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "common/database.h"

namespace zv::test {

// Relative to the data folder fixed at build time through ZV_DATA_DIR.
QString dataFile(const QString& name) {
    return QDir(QStringLiteral(ZV_DATA_DIR)).filePath(name);
}

ProgramFolder::ProgramFolder() {
    // Stored settings are cleared so no earlier test's choices carry over.
    clearSettings();
    for (const char* name : {"newsg", "GD", "YD", "gongyong"}) {
        const QString base = QString::fromLatin1(name);
        // The main file, then the files of its parts in name order, as the build runs them.
        QStringList sources{dataFile(base + QStringLiteral(".sql"))};
        const QDir data(QStringLiteral(ZV_DATA_DIR));
        // For GD the sources are GD.sql and then every GD_*.sql sorted by name, all built into
        // GD.mdb in the folder.
        for (const QString& part : data.entryList({base + QStringLiteral("_*.sql")}, QDir::Files, QDir::Name))
            sources << data.filePath(part);
        buildDatabaseFromSqlFiles(sources, file(base + QStringLiteral(".mdb")));
    }
    QFile::copy(dataFile(QStringLiteral("zarnvale.ini")), file(QStringLiteral("zarnvale.ini")));
}

QString ProgramFolder::file(const QString& name) const {
    return QDir(dir_.path()).filePath(name);
}

QString ProgramFolder::newProject(const QString& name) const {
    const QString path = file(name);
    // QFile::copy does not overwrite, so an older file of the name goes first; the copy then gets
    // owner read and write only, whatever mode the template has.
    QFile::remove(path);
    QFile::copy(file(QStringLiteral("newsg.mdb")), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

ContextFixture::ContextFixture() : ctx(prompter, chooser) {
    ctx.ProgramFolder = folder.path();
    ctx.TempFolder = folder.file(QStringLiteral("temp/"));
    // The temp folder's path ends with a slash and is made at once.
    QDir().mkpath(ctx.TempFolder);
}

void ContextFixture::openSharedDatabases() {
    ctx.EstimateQuotaDatabase = Database::open(folder.file(QStringLiteral("GD.mdb")));
    ctx.BudgetQuotaDatabase = Database::open(folder.file(QStringLiteral("YD.mdb")));
    ctx.SharedDatabase = Database::open(folder.file(QStringLiteral("gongyong.mdb")));
}

// Each project is a fresh copy of newsg.mdb under the name given, opened and marked as the open
// project.
Database& ContextFixture::openProject(const QString& name) {
    ctx.ProjectPath = folder.newProject(name);
    ctx.ProjectDatabase = Database::open(ctx.ProjectPath);
    ctx.ProjectIsOpen = true;
    return *ctx.ProjectDatabase;
}

// A Qt SQLite connection apart from the program's own, under a name unique in the process
// (plain-1, plain-2 and so on), as another program's connection would be; it throws if the file
// cannot be opened.
PlainConnection::PlainConnection(const QString& path) {
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("plain-%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
}

PlainConnection::~PlainConnection() {
    // Closed first; removeDatabase then runs with no copy of the connection kept in this scope.
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
}

void PlainConnection::exec(const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(name_, false));
    if (!query.exec(sql)) throw std::runtime_error((sql + u' ' + query.lastError().text()).toStdString());
}

FileHeldByAnother::FileHeldByAnother(Database& writer, Hold hold) : writer_(writer) {
    // The writer's busy timeout is kept and set to 0, so the writer meets the lock at once instead
    // of waiting; release() puts it back.
    Query timeout = writer_.exec(QStringLiteral("PRAGMA busy_timeout"));
    if (timeout.next()) busyTimeout_ = timeout.value(0).toInt();
    writer_.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    reader_ = std::make_unique<PlainConnection>(writer.path());
    // A read transaction keeps its shared lock until it ends; an immediate one takes the write lock.
    reader_->exec(hold == Hold::Read    ? QStringLiteral("BEGIN")
                  : hold == Hold::Write ? QStringLiteral("BEGIN IMMEDIATE")
                                        : QStringLiteral("BEGIN EXCLUSIVE"));
    // A plain BEGIN takes no lock until something is read; this read takes the shared lock for
    // Hold::Read.
    reader_->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

FileHeldByAnother::~FileHeldByAnother() {
    // release() can throw from exec, and a destructor must not let it out.
    try {
        release();
    } catch (const std::exception&) {
    }
}

void FileHeldByAnother::release() {
    // Released once only: after the first call reader_ is empty.
    if (!reader_) return;
    reader_->exec(QStringLiteral("ROLLBACK"));
    reader_.reset();
    writer_.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeout_));
}

namespace {

// The SQLite connection under the layer's connection.
sqlite3* sqliteConnection(Database& db) {
    // Qt's SQLite driver hands its connection out as a QVariant holding a sqlite3*; any other type
    // name means no SQLite connection.
    const QVariant native = db.handle().driver()->handle();
    if (qstrcmp(native.typeName(), "sqlite3*") != 0) throw std::runtime_error("no SQLite connection");
    return *static_cast<sqlite3* const*>(native.constData());
}

}  // namespace

BusyWaitWatch::BusyWaitWatch(Database& db, std::function<bool(int before)> check)
    : db_(db), check_(std::move(check)) {
    // A busy handler replaces the busy timeout, so the timeout is saved, and the destructor's
    // setBusyTimeout puts it back, which also removes this handler.
    Query timeout = db_.exec(QStringLiteral("PRAGMA busy_timeout"));
    if (timeout.next()) busyTimeout_ = timeout.value(0).toInt();
    // The handler gets how many times it was already called for this lock; check_ returning true
    // has SQLite try again, false returns SQLITE_BUSY.
    sqlite3_busy_handler(
        sqliteConnection(db_),
        [](void* watch, int before) { return static_cast<BusyWaitWatch*>(watch)->check_(before) ? 1 : 0; },
        this);
}

BusyWaitWatch::~BusyWaitWatch() {
    db_.setBusyTimeout(busyTimeout_);
}

FileHeldCountingWaits::FileHeldCountingWaits(Database& writer)
    : held_(writer, FileHeldByAnother::Hold::Exclusive), watch_(writer, [this](int before) {
          // before is 0 only at the first call for a lock that was met, so each refused attempt
          // counts once; false refuses at once.
          waits_ += before == 0;
          return false;
      }) {}

DiskFillingAfter::DiskFillingAfter(Database& writer, int pages) : writer_(writer) {
    // The file may grow by that many pages, after which SQLite answers as for a full disk: at 120
    // pages, pages = 3 sets the limit to 123.
    Query count = writer_.exec(QStringLiteral("PRAGMA page_count"));
    const qint64 now = count.next() ? count.value(0).toLongLong() : 0;
    count.finish();
    writer_.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(now + pages));
}

DiskFillingAfter::~DiskFillingAfter() {
    try {
        // The limit is raised high again; an error here cannot leave a destructor.
        writer_.exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    } catch (const std::exception&) {
    }
}

int RunAsTheDiskFills(ContextFixture& f, const std::function<void()>& run,
                      const std::function<void(const std::vector<ScriptedPrompter::Asked>&)>& expect) {
    Database& db = *f.ctx.ProjectDatabase;
    int refused = 0;
    // Room grows one page each run until a run asks nothing; the count returned is the runs
    // refused before it, and -1 when a check failed or 400 pages were not enough.
    for (int room = 0; room < 400; ++room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " pages");
        {
            // The block lifts the limit before the results are checked.
            DiskFillingAfter full(db, room);
            run();
        }
        EXPECT_FALSE(db.inTransaction());
        if (f.prompter.asked().empty()) return refused;
        ++refused;
        expect(f.prompter.asked());
        f.prompter.clear();
        if (::testing::Test::HasFailure()) return -1;
    }
    return -1;
}

StatementWatch::StatementWatch(Database& db, std::function<void(const char* sql)> check)
    : connection_(sqliteConnection(db)), check_(std::move(check)) {
    // SQLITE_TRACE_STMT calls back as each statement begins to run, with its text as the last
    // argument.
    sqlite3_trace_v2(
        static_cast<sqlite3*>(connection_), SQLITE_TRACE_STMT,
        [](unsigned, void* watch, void*, void* sql) {
            static_cast<StatementWatch*>(watch)->check_(static_cast<const char*>(sql));
            return 0;
        },
        this);
}

StatementWatch::~StatementWatch() {
    // Tracing is turned off so no callback reaches a destroyed watch.
    sqlite3_trace_v2(static_cast<sqlite3*>(connection_), 0, nullptr, nullptr);
}

OtherProgramSaving::OtherProgramSaving(Database& program, When when, const QString& save)
    : program_(sqliteConnection(program)), when_(when), save_(save) {
    sqlite3* other = nullptr;
    // A second connection of its own to the program's file, standing for another program.
    const int opened = sqlite3_open_v2(QFile::encodeName(program.path()).constData(), &other,
                                       SQLITE_OPEN_READWRITE, nullptr);
    other_ = other;
    if (opened != SQLITE_OK) {
        sqlite3_close(other);
        throw std::runtime_error("the other program cannot open the file");
    }
    // Where the program holds the file, the save stops at once and goes on later.
    sqlite3_busy_timeout(other, 0);
    // The program's wait is where a save under way goes through; with none, the program waits no more.
    if (when_ == When::UnderWay)
        waits_.emplace(program, [this](int) { return stage_ != Stage::None && goOn(true); });
    statements_.emplace(program, [this](const char* sql) { seeStatement(sql); });
}

OtherProgramSaving::~OtherProgramSaving() {
    // The watches go first, so none of the program's callbacks reaches the other connection once
    // it is closed.
    statements_.reset();
    waits_.reset();
    sqlite3_close_v2(static_cast<sqlite3*>(other_));
}

// Bound as the save's one parameter: the nth committed save writes save n.
QString OtherProgramSaving::savedText(int n) {
    return QStringLiteral("save %1").arg(n);
}

void OtherProgramSaving::seeStatement(const char* sql) {
    sqlite3* program = static_cast<sqlite3*>(program_);
    // Traced at a statement's start, autocommit still shows the state before it, so a BEGIN is
    // seen here, while the program holds no transaction.
    if (sqlite3_get_autocommit(program)) {
        // Outside a transaction the program has let the file go: a save it held up goes on. One begun
        // here is a transaction the other program saves in.
        goOn(true);
        armed_ = true;
        const QString statement = QString::fromUtf8(sql).trimmed();
        const bool begins = statement.startsWith(QStringLiteral("BEGIN"), Qt::CaseInsensitive) ||
                            statement.startsWith(QStringLiteral("SAVEPOINT"), Qt::CaseInsensitive);
        // The save is written but not committed, so the program then meets the other's lock; the
        // busy watch above commits it and has the program try again.
        if (when_ == When::UnderWay && begins && stage_ == Stage::None) {
            stage_ = Stage::Wanted;
            goOn(false);
        }
        return;
    }
    // For Midway the save runs once in each of the program's transactions, at the first statement
    // after the transaction holds the file; armed_ is set again only outside a transaction.
    if (when_ != When::Midway || !armed_ || sqlite3_txn_state(program, "main") == SQLITE_TXN_NONE) return;
    armed_ = false;
    stage_ = Stage::Wanted;
    goOn(true);
}

// Moves a save from Wanted through Written to None as far as the locks allow, and returns true
// only when nothing is pending. A busy answer leaves the stage as it is, to try again later; any
// other failure fails the test.
bool OtherProgramSaving::goOn(bool commit) {
    sqlite3* other = static_cast<sqlite3*>(other_);
    const auto run = [&](const QString& sql, const QString& text = QString()) {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(other, sql.toUtf8().constData(), -1, &statement, nullptr);
        if (code == SQLITE_OK) {
            const QByteArray bound = text.toUtf8();
            // A null text binds nothing; SQLITE_TRANSIENT has SQLite copy the bytes before bound
            // goes.
            if (!text.isNull()) sqlite3_bind_text(statement, 1, bound.constData(), -1, SQLITE_TRANSIENT);
            code = sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        if (code == SQLITE_DONE) return true;
        // The low byte is the primary result code, so the extended busy codes count as busy too.
        if ((code & 0xff) != SQLITE_BUSY)
            ADD_FAILURE() << "the other program's save: " << sqlite3_errmsg(other);
        return false;
    };
    if (stage_ == Stage::Wanted) {
        if (!run(QStringLiteral("BEGIN IMMEDIATE"))) return false;
        // A refused save is rolled back and dropped with saved_ unchanged, so the next save writes
        // the same number.
        if (!run(save_, savedText(saved_ + 1))) {
            run(QStringLiteral("ROLLBACK"));
            stage_ = Stage::None;
            return false;
        }
        stage_ = Stage::Written;
    }
    // Without commit the save stays written and keeps the other's write lock.
    if (stage_ == Stage::Written && commit) {
        if (!run(QStringLiteral("COMMIT"))) return false;
        ++saved_;
        stage_ = Stage::None;
    }
    return stage_ == Stage::None;
}

void OtherProgramSaving::finish() {
    // Ends a save still pending; one that cannot commit now fails the test.
    if (!goOn(true)) ADD_FAILURE() << "the other program's save is still held up";
}

int RunKilledAtEachStatement(ContextFixture& f, const std::function<void()>& run,
                             const std::function<void()>& expect) {
    Database& db = *f.ctx.ProjectDatabase;
    // Each pass forks a child that runs the command and kills itself as statement number point
    // begins, and the parent checks the file with expect(). Traced: a command of 5 statements is
    // killed at 1 to 5, ends well at point 6, and 5 is returned.
    for (int point = 1; point < 10000; ++point) {
        SCOPED_TRACE("killed at statement " + std::to_string(point));
        // What the test has written so far is not written twice by the child.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return -1;
        }
        // _exit skips the destructors and atexit work of the copied test state; an exception in
        // run() ends the child with 2, which fails the test.
        if (child == 0) {
            int begun = 0;
            StatementWatch watch(db, [&](const char*) {
                if (++begun == point) ::raise(SIGKILL);
            });
            try {
                run();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child) {
            ADD_FAILURE() << "no child to wait for";
            return -1;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return point - 1;
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            ADD_FAILURE() << "the child ended with status " << status;
            return -1;
        }
        expect();
        if (::testing::Test::HasFailure()) return -1;
    }
    return -1;
}

void addMachineGroup(Database& project) {
    // A machine row nn 1101, and a group row 1201 whose n1 names 1101 with m1 = 2.
    project.addRow(QStringLiteral("bujjixie"), {{QStringLiteral("nn"), 1101},
                                                {QStringLiteral("name"), QStringLiteral("机")},
                                                {QStringLiteral("unit"), QStringLiteral("台时")},
                                                {QStringLiteral("zhejiu"), 3}});
    project.addRow(QStringLiteral("bujjixiezushi"), {{QStringLiteral("nn"), 1201},
                                                     {QStringLiteral("name"), QStringLiteral("组")},
                                                     {QStringLiteral("unit"), QStringLiteral("组时")},
                                                     {QStringLiteral("kindt"), 1},
                                                     {QStringLiteral("n1"), 1101},
                                                     {QStringLiteral("m1"), 2}});
}

// A snapshot of every table but SQLite's own, rows in rowid order, for comparing before and after.
TableRows everyTable(Database& db) {
    QStringList names;
    Query tables = db.exec(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    while (tables.next()) names << tables.value(0).toString();
    // The names were read to the end first, so no table's query runs while that query is open.
    TableRows all;
    for (const QString& name : names) {
        std::vector<QVariantList>& rows = all[name];
        Query query =
            db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Database::quoteName(name)));
        const int columns = query.record().count();
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i) row << query.value(i);
            rows.push_back(std::move(row));
        }
    }
    return all;
}

QStringList differingTables(const TableRows& a, const TableRows& b) {
    QStringList names;
    for (const auto& [name, rows] : a) {
        const auto other = b.find(name);
        if (other == b.end() || other->second != rows) names << name;
    }
    for (const auto& [name, rows] : b)
        if (!a.count(name)) names << name;
    return names;
}

void expectFullDiskRefusal(const std::vector<ScriptedPrompter::Asked>& asked, const QString& title,
                           Database& db, const TableRows& before) {
    // Exactly one message, titled, naming the file with native separators, and no table changed.
    ASSERT_EQ(asked.size(), 1u) << asked.back().title.toStdString() << ' ' << asked.back().text.toStdString();
    EXPECT_EQ(asked.front().title, title);
    EXPECT_EQ(asked.front().text,
              QStringLiteral("文件 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(db.path())));
    EXPECT_EQ(differingTables(before, everyTable(db)), QStringList());
}

QByteArray contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int fileMode(const QString& path) {
    struct stat info {};
    // Permission bits with the set-id and sticky bits; -1 when the file is not there.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void setFileMode(const QString& path, int mode) {
    if (::chmod(QFile::encodeName(path).constData(), mode_t(mode)) != 0)
        throw std::runtime_error(("cannot set the mode of " + path).toStdString());
}

// umask returns the mask it replaces, kept for the destructor.
ScopedUmask::ScopedUmask(int mask) : before_(int(::umask(mode_t(mask)))) {}

ScopedUmask::~ScopedUmask() {
    ::umask(mode_t(before_));
}

namespace {

// The capabilities of the calling thread (not the process), as the kernel keeps them in two words.
struct ThreadCapabilities {
    // Version 3 takes two data words for 64 capability bits; pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ThreadCapabilities() {
        if (::syscall(SYS_capget, &header, data) != 0) throw std::runtime_error("capget failed");
    }
    void set() {
        // The header is written afresh, as capget may have changed it.
        header = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capset, &header, data) != 0) throw std::runtime_error("capset failed");
    }
};

}  // namespace

AsOrdinaryUser::AsOrdinaryUser(const std::vector<unsigned>& groups) {
    if (!groups.empty()) {
        // The thread's own list, by the system call: the C library would change every thread's.
        std::vector<gid_t> held(static_cast<size_t>(::getgroups(0, nullptr)));
        if (::getgroups(static_cast<int>(held.size()), held.data()) < 0)
            throw std::runtime_error("getgroups failed");
        groups_.assign(held.begin(), held.end());
        std::vector<gid_t> member(held);
        member.insert(member.end(), groups.begin(), groups.end());
        if (::syscall(SYS_setgroups, member.size(), member.data()) != 0)
            throw std::runtime_error("setgroups failed");
        groupsSet_ = true;
    }
    ThreadCapabilities caps;
    // The effective words are kept for the destructor.
    for (int i = 0; i < 2; ++i) effective_[i] = caps.data[i].effective;
    // Only the effective set shrinks: the permitted set keeps them, so they can be taken back.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_CHOWN})
        caps.data[cap / 32].effective &= ~(1u << (cap % 32));
    // Each capability's bit is cap % 32 in word cap / 32: capability 33 would be bit 1 of word 1.
    // Without these in the effective set, file permissions and ownership bind the thread even when
    // it runs as root.
    caps.set();
}

// Capabilities first, then the group list as it was; a failure becomes a test failure, as a
// destructor cannot throw.
AsOrdinaryUser::~AsOrdinaryUser() {
    try {
        ThreadCapabilities caps;
        for (int i = 0; i < 2; ++i) caps.data[i].effective = effective_[i];
        caps.set();
        const std::vector<gid_t> held(groups_.begin(), groups_.end());
        if (groupsSet_ && ::syscall(SYS_setgroups, held.size(), held.data()) != 0)
            throw std::runtime_error("setgroups failed");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the powers were not taken back: " << e.what();
    }
}

QString fileOwner(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return QString();
    // As uid:gid, empty when the file is not there.
    return QStringLiteral("%1:%2").arg(info.st_uid).arg(info.st_gid);
}

void setFileOwner(const QString& path, unsigned user, unsigned group) {
    if (::chown(QFile::encodeName(path).constData(), user, group) != 0)
        throw std::runtime_error(("cannot set the owner of " + path).toStdString());
}

QString told(const QString& pattern, const QString& file, const QString& folder) {
    // %2 is replaced as plain text and %1 only when present, since arg on a text with no marker
    // warns: told("%1 in %2", "a.mdb", "/p") gives "a.mdb in /p".
    const QString text = QString(pattern).replace(QStringLiteral("%2"), folder);
    return text.contains(QStringLiteral("%1")) ? text.arg(file) : text;
}

void giveToAnother(const QString& path) {
    // lchown changes a link itself, not what it points to.
    if (::lchown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
        throw std::runtime_error(("cannot give away " + path).toStdString());
}

void makeNoPlainFile(const QString& path, NoPlainFile kind) {
    const QByteArray name = QFile::encodeName(path);
    bool made = false;
    switch (kind) {
        case NoPlainFile::Fifo:
            made = ::mkfifo(name.constData(), 0600) == 0;
            break;
        case NoPlainFile::Socket: {
            // A socket bound to the name stays in the folder once it is closed.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // The name must fit sun_path with room for the zero after it, which the zeroed address
            // supplies.
            made = handle >= 0 && size_t(name.size()) < sizeof address.sun_path;
            if (made) {
                std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
                made = ::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            }
            if (handle >= 0) ::close(handle);
            break;
        }
        case NoPlainFile::Device:
            made = ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
            break;
        case NoPlainFile::LinkToDevice: {
            // The device is made beside the path, at path-device, and the path becomes a symbolic
            // link to it.
            const QString device = whereNoPlainFileIs(path, kind);
            makeNoPlainFile(device, NoPlainFile::Device);
            made = QFile::link(device, path);
            break;
        }
    }
    if (!made) throw std::runtime_error(("cannot make " + path).toStdString());
}

QString whereNoPlainFileIs(const QString& path, NoPlainFile kind) {
    return kind == NoPlainFile::LinkToDevice ? path + QStringLiteral("-device") : path;
}

QString pathOfLength(const QString& folder, int bytes, const QString& ending) {
    const auto size = [](const QString& text) { return int(QFile::encodeName(text).size()); };
    // Folders of 100 characters are added while more than 150 bytes would be left for the file's
    // name, so no part grows too long. Traced for a 20-byte folder, 300 bytes and .mdb: 275 left
    // adds a folder (121), 174 adds another (222), 73 stops, and the name is 73 p's and .mdb, 300
    // bytes in all.
    QString path = folder;
    while (bytes - size(path) - 1 - size(ending) > 150) path += u'/' + QString(100, u'd');
    if (!QDir().mkpath(path)) throw std::runtime_error(("cannot make " + path).toStdString());
    return path + u'/' + QString(bytes - size(path) - 1 - size(ending), u'p') + ending;
}

void makeAnothersStickyFolder(const QString& folder) {
    // Another user's folder that everyone may write, where the sticky bit lets only a file's owner
    // remove or rename it.
    setFileOwner(folder, 65534, 65534);
    setFileMode(folder, 01777);
}

FullDisk::FullDisk(const QString& folder, qint64 size) : folder_(folder) {
    QDir().mkpath(folder);
    // Room for the files a test puts there before it fills the rest.
    const QByteArray options = "size=" + QByteArray::number(size);
    // A tmpfs of the size given; a refused mount is recorded in why_, not thrown.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
        why_ = QStringLiteral("no small disk can be mounted here: ") +
               QString::fromLocal8Bit(std::strerror(errno));
}

FullDisk::~FullDisk() {
    // A lazy unmount, so files still open there do not keep it mounted.
    if (mounted()) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

void FullDisk::fill(qint64 room) const {
    // A file of the room's size holds it while the rest fills, and gives it back after.
    const QString held = folder_ + QStringLiteral("/room");
    // The room is held by a file while the rest fills and freed after, leaving about that many
    // bytes free.
    if (room > 0) writeFile(held, QByteArray(room, 'x'));
    QFile filler(folder_ + QStringLiteral("/filler"));
    // Unbuffered, so each write reaches the disk and a refusal shows at that call.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot fill the disk");
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last pages of the disk may take less than a block.
    while (filler.write("x", 1) == 1) {
    }
    if (room > 0) QFile::remove(held);
}

namespace {

bool decimalCommaIn(const char* name) {
    // A locale object of its own, so the process's locale stays as it is while names are tried.
    const locale_t l = ::newlocale(LC_NUMERIC_MASK, name, nullptr);
    if (!l) return false;
    const bool comma = std::strcmp(::nl_langinfo_l(RADIXCHAR, l), ",") == 0;
    ::freelocale(l);
    return comma;
}

}  // namespace

// The current LC_NUMERIC name is saved first; installed locales with a decimal comma are tried
// before one is built.
CommaLocale::CommaLocale() : before_(std::setlocale(LC_NUMERIC, nullptr)) {
    const char* installed[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8"};
    for (const char* name : installed)
        if (decimalCommaIn(name) && std::setlocale(LC_NUMERIC, name)) return;
    // None installed: German made from the locale sources into a folder of the test's.
    constexpr const char* kSources = "/usr/share/i18n/locales/de_DE";
    if (!QFileInfo::exists(QString::fromLatin1(kSources))) {
        why_ = QStringLiteral(
            "no locale with a decimal comma is installed, nor the locale sources (package locales)");
        return;
    }
    // Built into a per-process temp folder, with LOCPATH pointing the C library there; the
    // destructor undoes both.
    made_ = QDir::temp().filePath(QStringLiteral("zvlocale-%1").arg(::getpid()));
    QDir().mkpath(made_);
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                     QStringLiteral("UTF-8"), made_ + QStringLiteral("/de_DE.UTF-8")});
    localedef.waitForFinished(-1);
    // An earlier LOCPATH is kept, to be put back rather than unset.
    if (qEnvironmentVariableIsSet("LOCPATH")) locpath_ = qgetenv("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(made_));
    if (decimalCommaIn("de_DE.UTF-8") && std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
    // why_ tells the test why it cannot run.
    why_ = QStringLiteral("localedef made no German locale: ") +
           QString::fromLocal8Bit(localedef.readAllStandardError());
}

CommaLocale::~CommaLocale() {
    std::setlocale(LC_NUMERIC, before_.constData());
    if (!made_.isEmpty()) {
        if (locpath_)
            qputenv("LOCPATH", *locpath_);
        else
            qunsetenv("LOCPATH");
        QDir(made_).removeRecursively();
    }
}

ScopedEnvironment::ScopedEnvironment(const char* name, const QString& value) : name_(name) {
    // The earlier value, if any, is kept so the destructor restores it or unsets the name.
    if (qEnvironmentVariableIsSet(name)) before_ = qgetenv(name);
    qputenv(name, QFile::encodeName(value));
}

ScopedEnvironment::~ScopedEnvironment() {
    if (before_)
        qputenv(name_, *before_);
    else
        qunsetenv(name_);
}

bool AnotherProgramCommits(const QString& path, const QByteArray& sql) {
    sqlite3* other = nullptr;
    bool done = sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE,
                                nullptr) == SQLITE_OK;
    if (done) {
        // With a zero timeout, a file the program holds refuses the commit at once and false is
        // returned.
        sqlite3_busy_timeout(other, 0);
        const QByteArray work = "BEGIN IMMEDIATE; " + sql + "; COMMIT";
        done = sqlite3_exec(other, work.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // A failed statement leaves the transaction open, so it is rolled back before closing.
        if (!done) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(other);
    return done;
}

CommitBetweenStatements::CommitBetweenStatements(const QString& path,
                                                 std::function<bool(const QString& sql)> at, QByteArray sql,
                                                 const QString& watched)
    : path_(path), sql_(std::move(sql)) {
    // Called for each statement any Database runs; at the first one on the watched file for which
    // at() holds, another connection commits the SQL once. committed_ stays empty until then and
    // afterwards holds whether the commit went through.
    setStatementWatch([this, at = std::move(at), watched = watched.isEmpty() ? path : watched](
                          Database& db, const QString& statement) {
        if (db.path() == watched && !committed_ && at(statement))
            committed_ = AnotherProgramCommits(path_, sql_);
    });
}

CommitBetweenStatements::~CommitBetweenStatements() {
    setStatementWatch({});
}

// Flips the second xuanxiang row's y1 between 2 位 and 4 位 and adds 1000 to every zongliuliang
// heji.
const char* const kOptionsAndFundFlowChange =
    "UPDATE xuanxiang SET y1 = CASE WHEN y1 LIKE '4%' THEN '2 位' ELSE '4 位' END "
    "WHERE rowid = (SELECT rowid FROM xuanxiang ORDER BY rowid LIMIT 1 OFFSET 1); "
    "UPDATE zongliuliang SET heji = heji + 1000";

void ExpectOneStateWhileTheFundFlowChanges(const QString& path, const std::function<void()>& toLogMode,
                                           const std::function<std::string()>& output, const char* holder) {
    // Once with the rollback journal, then after toLogMode switches to the write-ahead log.
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead log" : "rollback journal");
        if (logMode) toLogMode();
        const std::string before = output();
        CommitBetweenStatements commit(
            path, [](const QString& sql) { return sql.contains(QLatin1String("xuanxiang")); },
            kOptionsAndFundFlowChange);
        // The commit lands during this output, as its first statement naming xuanxiang begins.
        const std::string during = output();
        ASSERT_TRUE(commit.committed().has_value()) << "no statement read the options";
        EXPECT_TRUE(*commit.committed()) << holder << " held the project while it formed its reports";
        // The output must come from one state, the one before the commit; the next output sees the
        // change.
        EXPECT_EQ(during, before);
        EXPECT_NE(output(), before);
    }
}

QStringList pdfPages(const QString& path) {
    QProcess reader;
    // -layout keeps columns apart; the text goes to standard output.
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) return {QStringLiteral("unreadable")};
    // Each page ends with a form feed, so the part after the last one is empty and dropped.
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    for (QString& page : pages) page = page.simplified();
    return pages;
}

FileCallsWatched::FileCallsWatched(FileCallWatch check) {
    setFileCallWatch([this, check = std::move(check)](FileCall call, const QString& name, qint64 size) {
        struct stat info {};
        // A partial file with no name yet is seen through its handle's name, which is a link to it.
        const QByteArray path = QFile::encodeName(name);
        // Other names are looked at with lstat, so a link is seen as itself.
        const bool there =
            (name.startsWith(QStringLiteral("/proc/self/fd/")) ? ::stat(path.constData(), &info)
                                                               : ::lstat(path.constData(), &info)) == 0;
        // The mode at the moment of the call, -1 when nothing is there.
        seen_.push_back({call, name, there ? int(info.st_mode & 07777) : -1});
        // The watch's answer is check's, 0 without one.
        return check ? check(call, name, size) : 0;
    });
}

FileCallsWatched::~FileCallsWatched() {
    setFileCallWatch({});
}

std::vector<FileCall> FileCallsWatched::order() const {
    std::vector<FileCall> calls;
    // Runs of writes count once: Create, Write, Write, Sync gives Create, Write, Sync.
    for (const Seen& s : seen_)
        if (calls.empty() || s.call != FileCall::Write || calls.back() != FileCall::Write)
            calls.push_back(s.call);
    return calls;
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

void damageTablePage(Database& db, const QString& table) {
    const auto root =
        db.readFirst(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table});
    const auto size = db.readFirst(QStringLiteral("PRAGMA page_size"));
    if (!root || !size) throw std::runtime_error(("no page of " + table).toStdString());
    const qint64 pageSize = size->front().toLongLong();
    QFile file(db.path());
    // Pages are numbered from 1: root page 5 of 4096 bytes starts at 16384, and the whole page is
    // overwritten.
    if (!file.open(QIODevice::ReadWrite) || !file.seek((root->front().toLongLong() - 1) * pageSize) ||
        file.write(QByteArray(qsizetype(pageSize), 'Z')) != pageSize)
        throw std::runtime_error(("cannot damage " + db.path()).toStdString());
}

void clearSettings() {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zarnvale"),
                    QStringLiteral("Zarnvale"));
    // The program's user-scope settings are emptied and written out at once.
    store.clear();
    store.sync();
}

int partialMadeAs(PartialMade made, FileCall call, const QString& name) {
    // EOPNOTSUPP for a Create on a folder when made is Named; 0 otherwise.
    return made == PartialMade::Named && call == FileCall::Create && QFileInfo(name).isDir() ? EOPNOTSUPP : 0;
}

namespace {

// Waits for a child process to end, killing it after a generous time: a test never hangs on it.
int waitForChild(pid_t child) {
    int status = 0;
    // Polls every 5 ms; after 24000 polls, about two minutes, the child is killed and reaped.
    for (int waited = 0; waited < 120000; waited += 5) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return status;
        if (ended < 0) return -1;
        ::usleep(5000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ADD_FAILURE() << "the child did not end";
    return -1;
}

// Runs work in the child of a fork with the watch, ending it with 0 when the work ends well.
[[noreturn]] void runInChild(const std::function<void()>& work, const FileCallWatch& watch) {
    // The watch is installed in the child only, so the test's process sees none of it.
    setFileCallWatch(watch);
    try {
        work();
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(0);
}

}  // namespace

bool RunKilledAtFileCall(const std::function<bool(FileCall call, const QString& name)>& at,
                         const std::function<void()>& work, const FileCallWatch& watch) {
    // What the test has written so far is not written twice by the child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0)
        runInChild(work, [&](FileCall call, const QString& name, qint64 size) {
            // Each file call asks at(); a match kills the child there, otherwise the watch's
            // answer, or 0, is returned.
            if (at(call, name)) ::raise(SIGKILL);
            return watch ? watch(call, name, size) : 0;
        });
    const int status = waitForChild(child);
    // Only a kill counts: a child that ran to its end never met the call at() waited for.
    if (status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    ADD_FAILURE() << "the child was not killed at the call: status " << status;
    return false;
}

namespace {

// Installed in each connection opened after it is registered: kills the process at the commit of a
// transaction whose rollback journal is there beside the file.
int killAtJournaledCommit(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(
        db,
        [](void* connection) {
            // The hook runs as a commit begins; a -journal file beside the database marks a
            // rollback-journal commit, killed with its journal left in place.
            const char* file = sqlite3_db_filename(static_cast<sqlite3*>(connection), "main");
            if (file && *file && QFileInfo::exists(QFile::decodeName(file) + QStringLiteral("-journal")))
                ::raise(SIGKILL);
            // 0 lets the commit go on.
            return 0;
        },
        db);
    return SQLITE_OK;
}

}  // namespace

bool RunKilledAtJournaledCommit(const std::function<void()>& work) {
    return RunKilledAtFileCall(
        [](FileCall, const QString&) { return false; },
        [&] {
            // Registered inside the child, so only the child's connections opened after it get the
            // hook; at() never matches, so only the hook kills.
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&killAtJournaledCommit));
            work();
        });
}

PausedInChild::PausedInChild(const std::function<bool(FileCall call, const QString& name)>& at,
                             const std::function<void()>& work, const FileCallWatch& watch) {
    // ready carries the name of the call the child stopped at, and go the byte that lets it go on.
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        bool stopped = false;
        runInChild(work, [&](FileCall call, const QString& name, qint64 size) {
            // Only the first matching call stops the child: it sends the name, closes its end so
            // the test's read sees the end, and waits for go. A broken pipe ends it with 3.
            if (!stopped && at(call, name)) {
                stopped = true;
                const QByteArray said = QFile::encodeName(name);
                char answer = 0;
                if (::write(ready[1], said.constData(), static_cast<size_t>(said.size())) != said.size() ||
                    ::close(ready[1]) != 0 || ::read(go[0], &answer, 1) != 1)
                    ::_exit(3);
            }
            return watch ? watch(call, name, size) : 0;
        });
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    // The name, then the end of the pipe once the child stops; an end alone when it never does.
    QByteArray said;
    char buffer[4096];
    // Read to the end: the name and then the end once the child stops, or the end alone when it
    // finishes without stopping.
    for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        said.append(buffer, n);
    }
    ::close(ready[0]);
    // An empty name means the child never paused.
    paused_ = !said.isEmpty();
    name_ = QFile::decodeName(said);
}

PausedInChild::~PausedInChild() {
    // After finish() child_ is -1 and nothing is left to end.
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    waitForChild(child_);
    ::close(go_);
}

bool PausedInChild::finish() {
    const char go = 1;
    // Lets the paused child go on and waits for it; true only if the byte went and the child ended
    // with 0.
    const bool sent = ::write(go_, &go, 1) == 1;
    ::close(go_);
    const int status = waitForChild(child_);
    child_ = -1;
    return sent && status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

FifosWatched::FifosWatched(const QString& folder) {
    watch_ = std::thread([this, folder] {
        std::unique_lock lock(mutex_);
        // Waits up to 20 s, ending at once if the destructor sets over_; only then walks the
        // folder, once.
        if (ended_.wait_for(lock, std::chrono::seconds(20), [this] { return over_; })) return;
        QDirIterator entries(folder, QDir::System | QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QByteArray name = QFile::encodeName(entries.next());
            struct stat named {};
            if (::lstat(name.constData(), &named) != 0 || !S_ISFIFO(named.st_mode)) continue;
            // Marked before the open that would wake a command waiting on it: once woken, the command
            // may end, and the test look, before anything after the open runs. Opened without waiting:
            // it opens only while a reader waits on it.
            const bool before = waitedOn_.exchange(true);
            // A fifo opened for writing without blocking opens only while a reader waits, and the
            // open wakes that reader.
            const int handle = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (handle < 0) {
                waitedOn_ = before;
                continue;
            }
            ::close(handle);
        }
    });
}

FifosWatched::~FifosWatched() {
    {
        const std::lock_guard lock(mutex_);
        // over_ is set under the lock so the thread's wait cannot miss it.
        over_ = true;
    }
    ended_.notify_all();
    watch_.join();
}

}  // namespace zv::test

namespace zv::test {

namespace {

bool readAll(int handle, char* data, size_t size) {
    // Goes on after partial reads and interrupted calls; false at end of file or on an error
    // before size bytes came.
    while (size > 0) {
        const ssize_t n = ::read(handle, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int handle, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(handle, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The owner's side: one request at a time, until the test's side closes the pipe.
[[noreturn]] void runOwnersProgram(const QByteArray& file, int requests, int replies) {
    sqlite3* open = nullptr;
    // A handle of the log's index of the program's own: closing it would let go of every lock the
    // program holds on the index, so it goes only with the connection.
    int index = -1;
    const auto close = [&] {
        const bool closed = !open || sqlite3_close(open) == SQLITE_OK;
        open = nullptr;
        if (index >= 0) ::close(std::exchange(index, -1));
        return closed;
    };
    for (;;) {
        // A request is one command byte, a four-byte size in host byte order and that many bytes
        // of SQL; the answer is one byte, 1 when it succeeded.
        char command = 0;
        quint32 size = 0;
        if (!readAll(requests, &command, 1) ||
            !readAll(requests, reinterpret_cast<char*>(&size), sizeof size))
            break;
        QByteArray sql(int(size), '\0');
        if (!readAll(requests, sql.data(), size)) break;
        char done = 1;
        // c closes the connection and i clears the start of the -shm index. w runs the SQL in a
        // transaction on the open connection. Any other command closes, opens afresh, switches to
        // the write-ahead log and runs the SQL, and s closes again after.
        if (command == 'c') {
            done = close();
        } else if (command == 'i') {
            // The header of the index, and the reading marks after it, as a new index has them.
            if (index < 0) index = ::open((file + "-shm").constData(), O_WRONLY | O_CLOEXEC);
            const QByteArray empty(136, '\0');
            // Fails when nothing is open or the index cannot be opened or written in full.
            done = open && index >= 0 && ::pwrite(index, empty.constData(), size_t(empty.size()), 0) == 136;
        } else if (command == 'w') {
            const QByteArray work = "BEGIN; " + sql + "; COMMIT";
            done = open && sqlite3_exec(open, work.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        } else {
            done = close() &&
                   sqlite3_open_v2(file.constData(), &open, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
            sqlite3_busy_timeout(open, 5000);
            const QByteArray work = "PRAGMA journal_mode = WAL; BEGIN; " + sql + "; COMMIT";
            done = done && sqlite3_exec(open, work.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            if (command == 's') done = close() && done;
        }
        if (!writeAll(replies, &done, 1)) break;
    }
    // The test's side closed its pipe or a read failed: the connection goes and the child ends.
    close();
    ::_exit(0);
}

}  // namespace

OwnersProgram::OwnersProgram(const QString& path) {
    int requests[2], replies[2];
    // O_CLOEXEC keeps the pipes out of any program started later.
    if (::pipe2(requests, O_CLOEXEC) != 0) return;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        return;
    }
    std::fflush(nullptr);
    child_ = ::fork();
    if (child_ == 0) {
        // The test's ends go, so that the owner's program ends with the test's side.
        ::close(requests[1]);
        ::close(replies[0]);
        runOwnersProgram(QFile::encodeName(path), requests[0], replies[1]);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    requests_ = requests[1];
    replies_ = replies[0];
}

OwnersProgram::~OwnersProgram() {
    // Closing the requests pipe ends the child's loop, and the child is then waited for.
    if (requests_ >= 0) ::close(requests_);
    if (replies_ >= 0) ::close(replies_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
}

bool OwnersProgram::ask(char command, const QByteArray& sql) {
    // False without a child; otherwise true only when the whole request went and the answer is 1.
    if (child_ <= 0) return false;
    const quint32 size = quint32(sql.size());
    char done = 0;
    return writeAll(requests_, &command, 1) &&
           writeAll(requests_, reinterpret_cast<const char*>(&size), sizeof size) &&
           writeAll(requests_, sql.constData(), size) && readAll(replies_, &done, 1) && done == 1;
}

bool OwnersProgram::save(const QByteArray& sql) {
    return ask('s', sql);
}

bool OwnersProgram::openAndWrite(const QByteArray& sql) {
    return ask('o', sql);
}

bool OwnersProgram::write(const QByteArray& sql) {
    return ask('w', sql);
}

bool OwnersProgram::close() {
    return ask('c', QByteArray());
}

bool OwnersProgram::makeIndexAnew() {
    return ask('i', QByteArray());
}

FileSystemClock::FileSystemClock(qint64 ahead, int tick, std::function<void()> atPause) {
    timespec start{};
    ::clock_gettime(CLOCK_REALTIME, &start);
    // A server's ticks begin at the scope's start; this machine's at its whole seconds.
    const qint64 phase = ahead == 0 ? 0 : qint64(start.tv_nsec);
    // Each file stamp moves to the start of its tick, counted from the scope's start, and is
    // shifted ahead seconds: with ahead 0, tick 2 and a start at 100 s, 103.7 s becomes 102 s.
    // Times before the start round down too: 99.5 s gives 98 s.
    setStampWatch({[=](qint64 time[2]) {
                       const qint64 since = (time[0] - start.tv_sec) * 1000000000 + time[1] - phase;
                       const qint64 span = qint64(tick) * 1000000000;
                       const qint64 ticks = since >= 0 ? since / span : -((-since + span - 1) / span);
                       time[0] = start.tv_sec + ahead + ticks * tick;
                       time[1] = 0;
                   },
                   [this, atPause = std::move(atPause)] {
                       // Counts each pause and runs atPause at it.
                       ++pauses_;
                       if (atPause) atPause();
                   }});
}

FileSystemClock::~FileSystemClock() {
    setStampWatch({});
}

QString inOwnMounts(const std::function<void()>& prepare, const std::function<QString()>& work,
                    QString& skipped) {
    int pipe[2];
    if (::pipe(pipe) != 0) return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        QByteArray said;
        // A mount namespace of the child's own with every mount made private, so nothing that
        // prepare and work mount reaches the test's process.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            said = "SKIP no mounts of its own: " + QByteArray(std::strerror(errno));
        } else {
            try {
                prepare();
                said = work().toUtf8();
            } catch (const std::exception& e) {
                // An exception, such as a refused mount, becomes a skip with its message.
                said = "SKIP " + QByteArray(e.what());
            }
        }
        if (::write(pipe[1], said.constData(), static_cast<size_t>(said.size())) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray said;
    char buffer[4096];
    // Read until the child's end closes as it ends.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A reply starting SKIP gives its reason through skipped; the whole reply is returned either
    // way.
    if (said.startsWith("SKIP ")) skipped = QString::fromUtf8(said.mid(5));
    return QString::fromUtf8(said);
}

void mountOver(const QString& folder, const char* options, unsigned long flags) {
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, options) != 0)
        throw std::runtime_error("cannot mount over " + folder.toStdString() + ": " + std::strerror(errno));
}

QStringList locksHeldOn(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) return {};
    const QByteArray owner = QByteArray::number(::getpid());
    // /proc/locks names a file by its device as hex major:minor and its inode, in the form this
    // builds.
    const QByteArray held = QString::asprintf("%02x:%02x:%llu", ::major(file.st_dev), ::minor(file.st_dev),
                                              static_cast<unsigned long long>(file.st_ino))
                                .toLatin1();
    // The kernel lists the locks of every process a page at a time: other programs taking and
    // releasing theirs between two pages shift the list, so a lock may be listed twice or not at all.
    // The list is read until two reads agree.
    const auto read = [&] {
        QStringList locks;
        QFile list(QStringLiteral("/proc/locks"));
        if (!list.open(QIODevice::ReadOnly)) return locks;
        // "1: POSIX  ADVISORY  READ 4242 fe:00:1234 128 128"; a lock waited for has "->" after its number.
        for (const QByteArray& line : list.readAll().split('\n')) {
            const QByteArrayList fields = line.simplified().split(' ');
            // Field 1 is the lock's kind, 3 its type, 4 the owning process, 5 the file and 6 and 7
            // the range; the sample line gives POSIX READ 128-128.
            if (fields.size() >= 8 && fields[1] != "->" && fields[4] == owner && fields[5] == held)
                locks << QString::fromLatin1(fields[1] + ' ' + fields[3] + ' ' + fields[6] + '-' + fields[7]);
        }
        locks.sort();
        locks.removeDuplicates();
        return locks;
    };
    QStringList locks = read();
    // At most 51 reads in all.
    for (int tried = 0; tried < 50; ++tried) {
        QStringList again = read();
        if (again == locks) break;
        locks = std::move(again);
    }
    return locks;
}

QByteArray OwnersProgram::generation(int generation) {
    // Each save replaces the saved table with 300 rows of its generation, each holding 10000
    // random bytes, and sets every man price2 to the generation.
    return "CREATE TABLE IF NOT EXISTS saved (g INTEGER, n INTEGER, b BLOB); DELETE FROM saved; "
           "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 300) "
           "INSERT INTO saved SELECT " +
           QByteArray::number(generation) +
           ", n, randomblob(10000) FROM c; UPDATE man SET price2 = " + QByteArray::number(generation);
}

QList<int> savedGenerations(Database& db) {
    QList<int> generations;
    if (!db.hasTable(QStringLiteral("saved"))) return generations;
    Query rows = db.exec(QStringLiteral("SELECT g, count(*) FROM saved GROUP BY g ORDER BY g"));
    // A generation with fewer or more than 300 rows is listed negated: 300 rows of 2 give 2, and
    // 120 rows of 3 give -3.
    while (rows.next()) {
        // A generation whose rows are not all there is no save's.
        if (rows.value(1).toInt() != 300)
            generations << -rows.value(0).toInt();
        else
            generations << rows.value(0).toInt();
    }
    // Then each price2 not already listed: a complete save 2 whose price2 is 2 gives just [2].
    Query rates = db.exec(QStringLiteral("SELECT DISTINCT price2 FROM man"));
    while (rates.next())
        if (!generations.contains(rates.value(0).toInt())) generations << rates.value(0).toInt();
    return generations;
}

}  // namespace zv::test
