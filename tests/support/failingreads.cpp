/*
 * A SQLite file layer becomes the default while a FailingReads lives. It copies the system's
 * layer, replaces open and sleep, and wraps each opened file so its methods pass on to the
 * system's file beneath. Reads can fail one numbered read of one main database file, either with
 * SQLITE_IOERR_READ or through the replaced pread64 failing once with an errno. Writes of main
 * database files under a folder fail through the replaced pwrite64. All of this meets in one
 * static State, and RunAtEachFailingRead fails each read of a clean run in turn.
 */
#include "support/failingreads.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/types.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/database.h"
#include "support/fixtures.h"

namespace zv::test {

namespace {

struct State {
    // The default layer found at install; every open, pause and file call goes on to it.
    sqlite3_vfs* system = nullptr;
    // A copy of the system's layer with open and sleep replaced, registered under its own name.
    sqlite3_vfs layer{};
    // The system's read call as SQLite's own file layer makes it.
    sqlite3_syscall_ptr systemRead = nullptr;
    // The absolute path of the armed file, matched against SQLite's own name of each main
    // database.
    std::string target;
    // The read number to fail; 0 never matches, as the count is at least 1 once it is raised.
    int failing = 0;
    int reads = 0;
    bool failed = false;
    bool armed = false;
    // The errno of the failing read; the one the system's next read call then fails with.
    int systemError = 0;
    // Set by fileRead for the one failing read; the replaced pread64 takes and clears it, so only
    // that call fails.
    int refuseNextSystemRead = 0;
    // The system's write call, and the folder whose database files' writes fail with writeError.
    sqlite3_syscall_ptr systemWrite = nullptr;
    std::string writesFailIn;
    int writeError = 0;
    // Set before and cleared after each write into the folder, so no write of another file meets
    // it.
    int refuseNextSystemWrite = 0;
    // The path at whose next main-database open atOpen runs; the work is cleared as it runs.
    std::string opened;
    std::function<void()> atOpen;
    std::string afterOpened;
    std::function<void()> afterOpen;
    qint64 slept = 0;  // microseconds
};

// One state for the process, shared by the C callbacks, which carry no pointer of their own, and
// by FailingReads's members.
State& state() {
    static State s;
    return s;
}

// An open file of the layer: the system's own file follows it in the same allocation.
struct File {
    // The first member, so SQLite's pointer to the file is also a pointer to the File.
    sqlite3_file base;
    // SQLite keeps a file's name for as long as the file is open.
    const char* mainDatabase;
    // The system's file starts just past the File, which is why the layer's szOsFile is
    // sizeof(File) plus the system's.
    sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* of(sqlite3_file* file) {
    return reinterpret_cast<File*>(file);
}

// Counts only reads of the armed main database. On the matching read it answers SQLITE_IOERR_READ
// without reading when no system error was given; otherwise it arms pread64 and reads through the
// system layer, which turns the errno into its own answer. Traced: arm(path, 3) lets reads 1 and 2
// through, fails the third, and lets the fourth through, as 4 no longer equals 3.
int fileRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    File* f = of(file);
    State& s = state();
    if (s.armed && f->mainDatabase && s.target == f->mainDatabase && ++s.reads == s.failing) {
        s.failed = true;
        if (s.systemError == 0) return SQLITE_IOERR_READ;
        s.refuseNextSystemRead = s.systemError;
    }
    return f->system()->pMethods->xRead(f->system(), data, amount, offset);
}

// Called by SQLite's unix layer in place of pread64; std::exchange takes and clears the pending
// errno at once, so one call fails and later calls reach the saved system read.
ssize_t systemRead(int file, void* data, size_t amount, off64_t offset) {
    State& s = state();
    if (const int error = std::exchange(s.refuseNextSystemRead, 0)) {
        errno = error;
        return -1;
    }
    return reinterpret_cast<ssize_t (*)(int, void*, size_t, off64_t)>(s.systemRead)(file, data, amount,
                                                                                    offset);
}

// The same for pwrite64, except that fileWrite keeps the errno pending for each write into the
// folder.
ssize_t systemWrite(int file, const void* data, size_t amount, off64_t offset) {
    State& s = state();
    if (const int error = std::exchange(s.refuseNextSystemWrite, 0)) {
        errno = error;
        return -1;
    }
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(s.systemWrite)(file, data, amount,
                                                                                           offset);
}

int fileClose(sqlite3_file* file) {
    return of(file)->system()->pMethods->xClose(of(file)->system());
}
// A prefix match with a trailing slash: for the folder /a/b, /a/b/p.mdb fails but /a/bc/p.mdb does
// not. Only main database files match, as mainDatabase is null for journals and logs.
int fileWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    File* f = of(file);
    State& s = state();
    if (!s.writesFailIn.empty() && f->mainDatabase &&
        std::string(f->mainDatabase).rfind(s.writesFailIn + '/', 0) == 0)
        s.refuseNextSystemWrite = s.writeError;
    const int code = f->system()->pMethods->xWrite(f->system(), data, amount, offset);
    // Cleared whether or not pwrite64 took the errno, so a later write elsewhere is not refused.
    s.refuseNextSystemWrite = 0;
    return code;
}
int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return of(file)->system()->pMethods->xTruncate(of(file)->system(), size);
}
int fileSync(sqlite3_file* file, int flags) {
    return of(file)->system()->pMethods->xSync(of(file)->system(), flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return of(file)->system()->pMethods->xFileSize(of(file)->system(), size);
}
int fileLock(sqlite3_file* file, int lock) {
    return of(file)->system()->pMethods->xLock(of(file)->system(), lock);
}
int fileUnlock(sqlite3_file* file, int lock) {
    return of(file)->system()->pMethods->xUnlock(of(file)->system(), lock);
}
int fileCheckReservedLock(sqlite3_file* file, int* out) {
    return of(file)->system()->pMethods->xCheckReservedLock(of(file)->system(), out);
}
int fileControl(sqlite3_file* file, int op, void* arg) {
    return of(file)->system()->pMethods->xFileControl(of(file)->system(), op, arg);
}
int fileSectorSize(sqlite3_file* file) {
    return of(file)->system()->pMethods->xSectorSize(of(file)->system());
}
int fileDeviceCharacteristics(sqlite3_file* file) {
    return of(file)->system()->pMethods->xDeviceCharacteristics(of(file)->system());
}
int fileShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return of(file)->system()->pMethods->xShmMap(of(file)->system(), page, size, extend, out);
}
int fileShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return of(file)->system()->pMethods->xShmLock(of(file)->system(), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* file) {
    of(file)->system()->pMethods->xShmBarrier(of(file)->system());
}
int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
    return of(file)->system()->pMethods->xShmUnmap(of(file)->system(), deleteFlag);
}
// No memory-mapped pages: every page comes through xRead, where it can fail.
int fileFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}
int fileUnfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// Version 3 includes the shared-memory and fetch methods; only read, write, fetch and unfetch do
// more than pass the call on.
const sqlite3_io_methods kMethods = {3,
                                     fileClose,
                                     fileRead,
                                     fileWrite,
                                     fileTruncate,
                                     fileSync,
                                     fileSize,
                                     fileLock,
                                     fileUnlock,
                                     fileCheckReservedLock,
                                     fileControl,
                                     fileSectorSize,
                                     fileDeviceCharacteristics,
                                     fileShmMap,
                                     fileShmLock,
                                     fileShmBarrier,
                                     fileShmUnmap,
                                     fileFetch,
                                     fileUnfetch};

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    State& s = state();
    File* f = of(file);
    // pMethods stays null until the system's open succeeds, so SQLite does not close a file that
    // was never opened.
    f->base.pMethods = nullptr;
    // Runs only before the main database at that path opens; std::exchange clears the work before
    // it runs, so work that opens files does not run again.
    if (s.atOpen && name && (flags & SQLITE_OPEN_MAIN_DB) && s.opened == name) std::exchange(s.atOpen, {})();
    const int rc = s.system->xOpen(s.system, name, f->system(), flags, outFlags);
    // Matches any file at the path, a log among them, and runs whether or not the open succeeded.
    if (s.afterOpen && name && s.afterOpened == name) std::exchange(s.afterOpen, {})();
    if (rc != SQLITE_OK || !f->system()->pMethods) return rc;
    // Only main database files keep their name, which marks the files whose reads and writes can
    // fail.
    f->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) ? name : nullptr;
    f->base.pMethods = &kMethods;
    return rc;
}

int layerSleep(sqlite3_vfs*, int microseconds) {
    State& s = state();
    // The pause asked for is added, not the time the system then takes.
    s.slept += microseconds;
    return s.system->xSleep(s.system, microseconds);
}

}  // namespace

FailingReads::FailingReads() {
    State& s = state();
    // s.system marks an installed layer; the destructor resets State, so layers may follow one
    // another but never overlap.
    if (s.system) throw std::logic_error("one FailingReads at a time");
    s.system = sqlite3_vfs_find(nullptr);
    s.layer = *s.system;
    s.layer.zName = "zv-failing-reads";
    s.layer.pNext = nullptr;
    s.layer.szOsFile = static_cast<int>(sizeof(File)) + s.system->szOsFile;
    s.layer.xOpen = layerOpen;
    s.layer.xSleep = layerSleep;
    // SQLite's unix layer reads a file's pages with pread64, through a table of system calls it lets
    // a program replace.
    s.systemRead = s.system->xGetSystemCall ? s.system->xGetSystemCall(s.system, "pread64") : nullptr;
    if (!s.systemRead ||
        s.system->xSetSystemCall(s.system, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(systemRead)) !=
            SQLITE_OK)
        throw std::runtime_error("cannot take the system's read call");
    // And writes them with pwrite64.
    s.systemWrite = s.system->xGetSystemCall(s.system, "pwrite64");
    if (!s.systemWrite ||
        s.system->xSetSystemCall(s.system, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(systemWrite)) !=
            SQLITE_OK)
        throw std::runtime_error("cannot take the system's write call");
    // The second argument 1 makes it the default, so connections that name no layer use it.
    if (sqlite3_vfs_register(&s.layer, 1) != SQLITE_OK) throw std::runtime_error("cannot register the layer");
}

// Unregisters the layer and makes the system's the default again; a null pointer to xSetSystemCall
// restores SQLite's own pread64 and pwrite64, and State{} clears every counter and pending work.
FailingReads::~FailingReads() {
    State& s = state();
    sqlite3_vfs_unregister(&s.layer);
    sqlite3_vfs_register(s.system, 1);
    s.system->xSetSystemCall(s.system, "pread64", nullptr);
    s.system->xSetSystemCall(s.system, "pwrite64", nullptr);
    s = State{};
}

void FailingReads::arm(const QString& path, int failingRead, int systemError) {
    State& s = state();
    // The absolute path, as SQLite names the file, so a relative path still matches.
    s.target = QFileInfo(path).absoluteFilePath().toStdString();
    s.failing = failingRead;
    // The count restarts at each arm, so failingRead counts from the first read after this call.
    s.reads = 0;
    s.failed = false;
    s.armed = true;
    s.systemError = systemError;
    s.refuseNextSystemRead = 0;
}

void FailingReads::failWritesIn(const QString& folder, int systemError) {
    State& s = state();
    s.writesFailIn = folder.isEmpty() ? std::string() : QFileInfo(folder).absoluteFilePath().toStdString();
    s.writeError = systemError;
}

// Counts and the failed flag stay, for reads() and failed() to report.
void FailingReads::disarm() {
    state().armed = false;
}

void FailingReads::atNextOpen(const QString& path, std::function<void()> work) {
    State& s = state();
    s.opened = QFileInfo(path).absoluteFilePath().toStdString();
    s.atOpen = std::move(work);
}

void FailingReads::afterNextOpen(const QString& path, std::function<void()> work) {
    State& s = state();
    s.afterOpened = QFileInfo(path).absoluteFilePath().toStdString();
    s.afterOpen = std::move(work);
}

qint64 FailingReads::waitedMilliseconds() const {
    // Microseconds to milliseconds, rounded down: 2500 gives 2.
    return state().slept / 1000;
}

int FailingReads::reads() const {
    return state().reads;
}

bool FailingReads::failed() const {
    return state().failed;
}

QString UnreadableText(const QString& path) {
    return QStringLiteral("文件 %1 无法读取（读取出错）。").arg(QDir::toNativeSeparators(path));
}

ReadPoints RunAtEachFailingRead(ContextFixture& f, FailingReads& reads, const std::function<void()>& run,
                                const QString& title, const QString& lead, int systemError) {
    ReadPoints points;
    const QString path = f.ctx.ProjectDatabase->path();
    // The connection is closed before the file is read, so the bytes kept are the whole file;
    // reopen() writes them back before each run, so every run starts from the same project.
    f.ctx.ProjectDatabase.reset();
    const QByteArray inputs = contents(path);
    const auto reopen = [&] {
        f.ctx.ProjectDatabase.reset();
        writeFile(path, inputs);
        f.ctx.ProjectDatabase = Database::openProject(path);
    };
    const auto arm = [&](int point) {
        // Frees cached pages before arming, so the command's pages come from the file and are
        // counted.
        f.ctx.ProjectDatabase->exec(QStringLiteral("PRAGMA shrink_memory"));
        reads.arm(path, point, systemError);
    };
    reopen();
    const TableRows before = everyTable(*f.ctx.ProjectDatabase);
    // arm(0) counts without failing; this clean run's count is the number of runs that follow, one
    // per read.
    arm(0);
    run();
    reads.disarm();
    // Any message in the clean run is itself a failure.
    for (const auto& asked : f.prompter.asked())
        ADD_FAILURE() << "with every read answered: " << asked.title.toStdString() << ' '
                      << asked.text.toStdString();
    f.prompter.clear();
    const int count = reads.reads();
    const TableRows after = everyTable(*f.ctx.ProjectDatabase);

    const QString unreadable = UnreadableText(path);
    for (int point = 1; point <= count; ++point) {
        SCOPED_TRACE(point);
        reopen();
        arm(point);
        run();
        reads.disarm();
        ++points.tried;
        EXPECT_TRUE(reads.failed());
        const auto asked = f.prompter.asked();
        f.prompter.clear();
        Database& db = *f.ctx.ProjectDatabase;
        EXPECT_FALSE(db.inTransaction());
        const TableRows now = everyTable(db);
        // With no message, the command got past the failure and must leave the tables as the clean
        // run left them; otherwise it must give exactly one message, with the title, the lead and
        // the unreadable-file text, and leave the tables as they were before it.
        if (asked.empty()) {
            EXPECT_EQ(differingTables(after, now), QStringList());
            continue;
        }
        ++points.old;
        EXPECT_EQ(asked.size(), 1u) << asked.back().text.toStdString();
        EXPECT_EQ(asked.front().title, title);
        EXPECT_EQ(asked.front().text, lead + unreadable);
        EXPECT_EQ(differingTables(before, now), QStringList());
    }
    // The project is restored once more, as it was before this helper ran.
    reopen();
    return points;
}

}  // namespace zv::test
