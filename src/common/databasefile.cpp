#include "common/databasefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "common/filerefusal.h"

namespace zv {

namespace {

// The first 16 bytes of every SQLite database file, the ending zero included.
constexpr char kDatabaseMagic[] = "SQLite format 3";
static_assert(sizeof kDatabaseMagic == 16);

// A descriptor the process has open on the file of that device and inode that reads it: -1 where it
// has none. Listed by /proc where the system shows it, else each number the process may hold is asked.
// SQLite opens every file it locks for reading.
int readingDescriptorOf(const struct stat& file) {
    const auto reads = [&](int handle) {
        struct stat open {};
        if (::fstat(handle, &open) != 0 || open.st_dev != file.st_dev || open.st_ino != file.st_ino)
            return false;
        const int flags = ::fcntl(handle, F_GETFL);
        return flags != -1 && (flags & O_PATH) == 0 && (flags & O_ACCMODE) != O_WRONLY;
    };
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        int found = -1;
        while (const dirent* entry = ::readdir(listing)) {
            bool number = false;
            const int handle = QByteArray(entry->d_name).toInt(&number);
            if (number && reads(handle)) {
                found = handle;
                break;
            }
        }
        ::closedir(listing);
        return found;
    }
    struct rlimit limit {};
    const long most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? long(std::min<rlim_t>(limit.rlim_cur, INT_MAX))
                          : ::sysconf(_SC_OPEN_MAX);
    for (int handle = 0; handle < most; ++handle)
        if (reads(handle)) return handle;
    return -1;
}

}  // namespace

std::optional<QByteArray> headOf(const QByteArray& name, qsizetype size) {
    struct stat file {};
    if (::lstat(name.constData(), &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
    // A file the process has no descriptor of holds no lock of the process's for a close to drop.
    const int held = readingDescriptorOf(file);
    const int handle =
        held >= 0 ? held
                  : ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) return std::nullopt;
    QByteArray head(size, Qt::Uninitialized);
    ssize_t n = -1;
    do n = ::pread(handle, head.data(), size_t(size), 0);
    while (n < 0 && errno == EINTR);
    if (held < 0) ::close(handle);
    if (n < 0) return std::nullopt;
    head.truncate(n);
    return head;
}

namespace {

// Whether SQLite's refusal of a file's first read says that no open of the program can read it as a
// database: damaged, no database, or of a format no SQLite here reads.
bool unreadableAsDatabase(int code, const QString& message) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        case SQLITE_ERROR:
            return unsupportedFormat(message);
        default:
            return false;
    }
}

// Whether the user may do what mode asks of the file at name, by the ids the process acts with.
bool mayAccess(const QByteArray& name, int mode) {
    return ::faccessat(AT_FDCWD, name.constData(), mode, AT_EACCESS) == 0;
}

// Whether the thread may pass over the owners of files (root's power), which a folder with the sticky
// bit asks of whoever removes a file that is neither theirs nor in a folder of theirs.
bool passesOverOwners() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// What the system would answer to the removal of the entry at name (as lstat found it), asked without
// removing it: 0 when it may go. The folder must let the user write in it; one with the sticky bit
// lets go only the user's own entries, or any in a folder of the user's, or any to root.
int removalError(const QByteArray& name, const struct stat& named) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath());
    if (!mayAccess(folder, W_OK | X_OK)) return errno == EROFS ? EROFS : EACCES;
    struct stat held {};
    if (::stat(folder.constData(), &held) != 0) return errno;
    const uid_t user = ::geteuid();
    if ((held.st_mode & S_ISVTX) && named.st_uid != user && held.st_uid != user && !passesOverOwners())
        return EPERM;
    return 0;
}

// The folder a new file is to be put in place of target in (the file replaceFile replaces), judged
// without writing there, as replaceFile meets it: its partial file made in the folder, then renamed
// over what stands at target, which must go from the folder as a removal would (removalError).
void judgeDestinationFolder(const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray name = QFile::encodeName(target);
    struct stat held {};
    struct stat named {};
    // No folder there (a file in its place, nothing at all) is the file's refusal, told by the write; a
    // folder the user may not even look into takes no file either.
    if (::stat(QFile::encodeName(folder).constData(), &held) != 0 ? errno != EACCES : !S_ISDIR(held.st_mode))
        return;
    int error = 0;
    if (::lstat(name.constData(), &named) == 0)
        error = removalError(name, named);
    else if (!mayAccess(QFile::encodeName(folder), W_OK | X_OK))
        error = errno == EPERM ? EACCES : errno;  // an immutable folder, as one of no permission
    if (error == EACCES || error == EROFS || error == EPERM) throw renameRefusal(folder, target, error);
}

// Removes the entry at a journal's name; one the system will not let go is refused, never passed over:
// a journal left beside a new file would refuse every write into it.
void removeEntry(const QByteArray& name, bool link) {
    if (::unlink(name.constData()) == 0 || errno == ENOENT) return;
    throw removalRefusal(QFile::decodeName(name), link, errno);
}

// Removes the journal files still beside a file, a plain file or a link in each name.
void removeJournalFiles(const QByteArray& file) {
    for (const char* suffix : kJournalSuffixes) {
        const QByteArray journal = file + suffix;
        struct stat named {};
        if (::lstat(journal.constData(), &named) == 0 && (S_ISREG(named.st_mode) || S_ISLNK(named.st_mode)))
            removeEntry(journal, S_ISLNK(named.st_mode));
    }
}

// A plain file at a journal's name that is the user's own, by its first bytes: a project (an SQLite
// database) or a compressed project (a gzip stream) the user saved under that name, which SQLite would
// take for a journal of the file beside it and delete. It is refused, naming it, and kept. None of
// SQLite's journals begins so; a file that cannot be read is left to SQLite.
void refuseUsersFile(const QByteArray& name) {
    // Read as every look at a database's files is: SQLite's own log and index beside a database the
    // process has open keep their locks.
    const std::optional<QByteArray> head = headOf(name, 16);
    if (!head) return;
    if (*head == QByteArrayView(kDatabaseMagic, 16))
        throw usersFileAtJournalName(QFile::decodeName(name), false);
    if (head->startsWith("\x1f\x8b")) throw usersFileAtJournalName(QFile::decodeName(name), true);
}

// What stands at a journal's name beside a database file (as lstat found it), judged before SQLite
// meets it: a link is no journal of SQLite's (the caller decides what becomes of it), and anything but
// a plain file (a fifo SQLite would wait on for ever, a socket, a device, a folder) is refused naming
// it, as is a project of the user's saved there. True for a link.
bool judgeAtJournalName(const QByteArray& name, const struct stat& named) {
    if (S_ISLNK(named.st_mode)) return true;
    if (!S_ISREG(named.st_mode)) throw notPlainFileRefusal(QFile::decodeName(name));
    refuseUsersFile(name);
    return false;
}

// As many links as Linux follows in one name before it gives up with ELOOP.
constexpr int kMaxLinksFollowed = 40;

}  // namespace

QString realFile(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

QString fileNamedBy(const QString& path) {
    if (!QFileInfo(path).isSymLink()) return path;
    const QByteArray link = QFile::encodeName(path);
    if (char* resolved = ::realpath(link.constData(), nullptr)) {
        const QString canonical = QFile::decodeName(resolved);
        std::free(resolved);
        return canonical;
    }
    if (const int error = errno; error != ENOENT) throw writeRefusal(path, error);
    // A link to a file not there yet: followed link by link as the system follows it to make the
    // file. The folder is left to the system to find: tidying the text would misread ".." after a
    // linked folder.
    QByteArray named = link;
    QByteArray held(PATH_MAX, Qt::Uninitialized);
    for (int hops = 0;; ++hops) {
        if (hops == kMaxLinksFollowed) throw writeRefusal(path, ELOOP);
        const ssize_t size = ::readlink(named.constData(), held.data(), static_cast<size_t>(held.size()));
        if (size < 0) break;  // no link: the file to make
        const QByteArray next = held.left(size);
        named = next.startsWith('/') ? next : named.left(named.lastIndexOf('/') + 1) + next;
    }
    const qsizetype slash = named.lastIndexOf('/');
    const QByteArray folderName = slash < 0 ? QByteArray(".") : named.left(slash + 1);
    char* folder = ::realpath(folderName.constData(), nullptr);
    if (!folder) {
        const int error = errno;
        throw writeRefusal(QFile::decodeName(named), error);
    }
    const QString file = QDir(QFile::decodeName(folder)).filePath(QFile::decodeName(named.mid(slash + 1)));
    std::free(folder);
    return file;
}

void refuseNameWithoutJournals(const QString& path) {
    const QByteArray name = QFile::encodeName(realFile(path));
    for (const char* suffix : kJournalSuffixes) {
        struct stat named {};
        if (::lstat((name + suffix).constData(), &named) != 0 && errno == ENAMETOOLONG)
            throw writeRefusal(path, ENAMETOOLONG);
    }
    refusePathPastSQLitesLimit(path);
}

namespace {

// SQLite's Unix layer holds a path of at most 512 bytes (MAX_PATHNAME in os_unix.c), its ending zero
// included, and follows at most 100 links on the way (SQLITE_MAX_SYMLINK).
constexpr qsizetype kSQLitePathLimit = 512;
constexpr int kSQLiteLinkLimit = 100;

// SQLite's walk of a path it is given (unixFullPathname): element by element into its room, "." and ".."
// taken by the text walked so far, and each link met replaced there by the text it holds, a link to a
// link too. Every path the walk holds on the way must fit, the links' own paths among them.
class SQLitesWalk {
  public:
    // The first path past the limit on the way, as the walk then holds it with what remains of the
    // path after it; nothing when the whole walk fits or meets what SQLite refuses for another cause.
    static std::optional<QByteArray> firstPathTooLong(const QByteArray& path) {
        SQLitesWalk walk;
        if (!path.startsWith('/')) walk.appendAll(QFile::encodeName(QDir::currentPath()), path);
        if (!walk.tooLong_ && !walk.stopped_) walk.appendAll(path, QByteArray());
        return walk.tooLong_;
    }

  private:
    // Appends each element of text; after is what remains to walk once text is walked.
    void appendAll(const QByteArray& text, const QByteArray& after) {
        qsizetype begin = 0;
        while (begin < text.size() && !tooLong_ && !stopped_) {
            qsizetype end = text.indexOf('/', begin);
            if (end < 0) end = text.size();
            if (end > begin) appendOne(text.mid(begin, end - begin), text.mid(end) + after);
            begin = end + 1;
        }
    }
    void appendOne(const QByteArray& name, const QByteArray& rest) {
        if (name == ".") return;
        if (name == "..") {
            if (walked_.size() > 1) walked_.truncate(walked_.lastIndexOf('/'));
            return;
        }
        if (walked_.size() + 1 + name.size() >= kSQLitePathLimit) {
            tooLong_ = walked_ + '/' + name + rest;
            return;
        }
        walked_ += '/' + name;
        struct stat found {};
        // What SQLite cannot look at, or a loop of links, it refuses for that cause, which others name.
        if (::lstat(walked_.constData(), &found) != 0) {
            stopped_ = errno != ENOENT;
            return;
        }
        if (!S_ISLNK(found.st_mode)) return;
        if (++links_ > kSQLiteLinkLimit) {
            stopped_ = true;
            return;
        }
        QByteArray held(PATH_MAX + 1, Qt::Uninitialized);
        const ssize_t got = ::readlink(walked_.constData(), held.data(), size_t(held.size()));
        if (got <= 0 || got >= held.size()) {
            stopped_ = true;
            return;
        }
        held.truncate(got);
        if (held.startsWith('/'))
            walked_.clear();
        else
            walked_.chop(name.size() + 1);
        appendAll(held, rest);
    }

    QByteArray walked_;
    int links_ = 0;
    bool stopped_ = false;
    std::optional<QByteArray> tooLong_;
};

}  // namespace

void refusePathPastSQLitesLimit(const QString& path) {
    // Its pager opens no file whose path, links followed, with "-journal" (8 bytes) passes the limit:
    // 505 bytes refuse.
    const QString file = realFile(path);
    if (QFile::encodeName(file).size() + qsizetype(qstrlen(kJournalSuffixes[0])) > kSQLitePathLimit)
        throw pathTooLongForSQLite(file);
    // Before that it walks the path as given: a link whose own path is 512 bytes or more, met anywhere
    // on the way, opens nothing, however short its file's path.
    if (const std::optional<QByteArray> tooLong = SQLitesWalk::firstPathTooLong(QFile::encodeName(path)))
        throw pathTooLongForSQLite(QDir::cleanPath(QFile::decodeName(*tooLong)));
}

LogMode logModeOf(const QString& path) {
    const QByteArray file = QFile::encodeName(realFile(path));
    const std::optional<QByteArray> header = headOf(file, 20);
    // The header's read and write versions are 2 in write-ahead-log mode.
    if (!header || header->size() != 20 || !header->startsWith(QByteArrayView(kDatabaseMagic, 16)) ||
        header->at(18) != 2 || header->at(19) != 2)
        return LogMode::None;
    // A program that has the file open keeps the log's index beside it, even while the log is empty.
    struct stat log {};
    struct stat index {};
    if (::lstat((file + "-wal").constData(), &log) != 0) return LogMode::WithoutLog;
    if (log.st_size == 0 && ::lstat((file + "-shm").constData(), &index) != 0 && errno == ENOENT)
        return LogMode::WithoutLog;
    return LogMode::WithLog;
}

namespace {

// Whether the user may write the file at name, where something stands there; nothing there asks nothing.
bool mayWriteWhereThere(const QByteArray& name) {
    struct stat named {};
    return ::lstat(name.constData(), &named) != 0 || mayAccess(name, W_OK);
}

// SQLite's file layer for a connection that reads another user's file in place through its owner's
// log: the default layer in all but its open, which opens the log only where it stands, never makes it
// (a read-only connection would otherwise make its own, empty, beside the file once the owner's went).
// Its index is kept from being made by SQLite's own "readonly_shm" (readingThroughLogName).
int throughLogOpen(sqlite3_vfs* layer, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if (flags & SQLITE_OPEN_WAL) flags &= ~SQLITE_OPEN_CREATE;
    auto* const under = static_cast<sqlite3_vfs*>(layer->pAppData);
    return under->xOpen(under, name, file, flags, outFlags);
}

// The layer, registered (never as the default) as a copy of the default layer as it is now, and made
// again over the default when another was made default since (a test's layer, under the program).
const char* throughLogLayer() {
    static sqlite3_vfs layer{};
    sqlite3_vfs* const under = sqlite3_vfs_find(nullptr);
    if (layer.pAppData != under) {
        sqlite3_vfs_unregister(&layer);
        layer = *under;
        layer.pNext = nullptr;
        layer.zName = "zarnvale-through-log";
        layer.pAppData = under;
        layer.xOpen = throughLogOpen;
        sqlite3_vfs_register(&layer, 0);
    }
    return layer.zName;
}

}  // namespace

ReadWay howToRead(const QString& path, ReadFor purpose) {
    const LogMode mode = logModeOf(path);
    if (mode == LogMode::None) return ReadWay::InPlace;
    const QByteArray file = QFile::encodeName(realFile(path));
    const bool mayWrite = mayAccess(file, W_OK);
    if (mode == LogMode::WithoutLog)
        return mayWrite && purpose == ReadFor::Writing ? ReadWay::InPlace : ReadWay::Unlocked;
    // A log the user may fold in is the user's to read as SQLite does; another's is read through, as
    // it stands, while the owner's program keeps its index beside it, and copied with the file when
    // no program has it open.
    if (mayWrite && mayWriteWhereThere(file + "-wal") && mayWriteWhereThere(file + "-shm"))
        return ReadWay::InPlace;
    struct stat index {};
    if (::lstat((file + "-shm").constData(), &index) != 0 && errno == ENOENT) return ReadWay::Unlocked;
    return ReadWay::ThroughLog;
}

QString readingThroughLogName(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QStringLiteral("?mode=ro&readonly_shm=1&vfs=") + QLatin1String(throughLogLayer());
}

QString immutableName(const QString& path) {
    // A URI carries SQLite's immutable flag; the path is percent-encoded into it.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QStringLiteral("?mode=ro&immutable=1");
}

ChangedWhileRead::ChangedWhileRead(const QString& path)
    : FileRefusedError(path, FileRefusedError::Cause::Busy, QString()) {}

bool metTheOwnersIndexChanging(int code) {
    // The index found being made (its header not yet written, and no writer on it), or one that could
    // not be set up or locked because its owner's program was making or giving it up. A plain
    // SQLITE_READONLY is what the connection's own write meets.
    return code == SQLITE_READONLY_RECOVERY || code == SQLITE_READONLY_CANTINIT ||
           code == SQLITE_READONLY_CANTLOCK;
}

namespace {

StampWatch& stampWatch() {
    static StampWatch watch;
    return watch;
}

FileStamp::Entry entryOf(const struct stat& found) {
    FileStamp::Entry entry;
    entry.present = true;
    entry.device = quint64(found.st_dev);
    entry.inode = quint64(found.st_ino);
    entry.size = qint64(found.st_size);
    entry.modified[0] = found.st_mtim.tv_sec;
    entry.modified[1] = found.st_mtim.tv_nsec;
    entry.changed[0] = found.st_ctim.tv_sec;
    entry.changed[1] = found.st_ctim.tv_nsec;
    if (const auto& stamped = stampWatch().stamped) {
        stamped(entry.modified);
        stamped(entry.changed);
    }
    return entry;
}

// The coarsest tick a file system stamps times with (two seconds), in milliseconds; and how long a
// file may go on changing before the wait for its times to settle gives up.
constexpr qint64 kCoarsestTick = 2000;
constexpr qint64 kLongestSettling = 2 * kCoarsestTick;
// A file system stamps a write with a clock that lags the true time by up to a tick of the kernel's
// timer (Linux's coarse clock), so a stamp first seen just after its tick began may have stood the
// coarsest tick by this machine's count while the next save still falls in it: the wait goes this
// much longer.
constexpr qint64 kStampLag = 100;

// Whether a write after now is sure to give the file a time other than this one. The system stamps
// a write with its clock's tick, so the tick must have passed it; a time with no fraction of a second
// comes from a file system that keeps whole seconds (or two), which must have passed it in full.
bool passed(const qint64 time[2], const timespec& now) {
    if (time[1] == 0) return time[0] + 2 <= now.tv_sec;
    return time[0] < now.tv_sec || (time[0] == now.tv_sec && time[1] < now.tv_nsec);
}

// Whether the time is ahead of the clock read after the look: no write of this machine's gave it, and
// a write from now on gives a time before it until the clock reaches it.
bool ahead(const qint64 time[2], const timespec& after) {
    return time[0] > after.tv_sec || (time[0] == after.tv_sec && time[1] > after.tv_nsec);
}

}  // namespace

FileStamp FileStamp::of(const QString& path) {
    FileStamp stamp;
    const QByteArray file = QFile::encodeName(realFile(path));
    struct stat found {};
    if (::lstat(file.constData(), &found) == 0) stamp.entries[0] = entryOf(found);
    for (size_t i = 0; i < std::size(kJournalSuffixes); ++i)
        if (::lstat((file + kJournalSuffixes[i]).constData(), &found) == 0)
            stamp.entries[i + 1] = entryOf(found);
    return stamp;
}

bool FileStamp::logCameOrWentSince(const FileStamp& earlier, ReadWay way) const {
    // The entries of -wal and -shm, after the file's and the rollback journal's. A log that went and
    // came again stands at the same names: only its stamp tells, another file or one made anew.
    const auto same = [&](size_t i) {
        return way == ReadWay::InPlace ? entries[i].present == earlier.entries[i].present
                                       : entries[i] == earlier.entries[i];
    };
    return !same(2) || !same(3);
}

std::optional<FileStamp> FileStamp::settled(const QString& path) {
    QElapsedTimer waited;
    waited.start();
    std::optional<FileStamp> standing;
    qint64 standingSince = 0;
    for (;;) {
        // The clock the system stamps a file's times with, read before the look: a write after it
        // has a time at least this.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const FileStamp stamp = of(path);
        timespec after{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &after);
        if (stamp != standing) {
            standing = stamp;
            standingSince = waited.elapsed();
        }
        // A time ahead came from a clock this one does not read: the stamp has stood through any tick
        // of it once it has stood for the coarsest.
        const bool stood = waited.elapsed() - standingSince >= kCoarsestTick + kStampLag;
        const auto settledTime = [&](const qint64 time[2]) {
            return passed(time, now) || (stood && ahead(time, after));
        };
        const bool settled = std::all_of(stamp.entries.begin(), stamp.entries.end(), [&](const Entry& entry) {
            return !entry.present || (settledTime(entry.modified) && settledTime(entry.changed));
        });
        if (settled) return stamp;
        if (waited.elapsed() > kLongestSettling) return std::nullopt;
        if (const auto& paused = stampWatch().paused) paused();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void setStampWatch(StampWatch watch) {
    stampWatch() = std::move(watch);
}

void readLookingAgain(const QString& path, ReadFor purpose, const std::function<void(ReadWay way)>& read) {
    const QString file = realFile(path);
    for (int tried = 1;; ++tried) {
        const FileStamp looked = FileStamp::of(file);
        const ReadWay way = howToRead(file, purpose);
        // What the owner's program did meanwhile (its log made or gone) is no fault of the file, whatever
        // the read met of it. A read that held a lock changed nothing but what SQLite itself did to the
        // file on the way (a cut write rolled back).
        const auto ownersDoing = [&] { return FileStamp::of(file).logCameOrWentSince(looked, way); };
        try {
            read(way);
            return;
        } catch (const ChangedWhileRead&) {
            // Read again below.
        } catch (const FileRefusedError& e) {
            if (e.cause() == FileRefusedError::Cause::Busy || !ownersDoing()) throw;
        } catch (const DbError&) {
            if (!ownersDoing()) throw;
        }
        if (tried == kUnlockedReadTries)
            throw FileRefusedError(file, FileRefusedError::Cause::Busy, QString());
        pauseBeforeReadingAgain(tried);
    }
}

void pauseBeforeReadingAgain(int tried) {
    // Long enough for the owner's program to end a save it was in.
    std::this_thread::sleep_for(std::chrono::milliseconds(100 * tried));
}

void judgeDestinationName(const QString& destination, Holding holding) {
    // A name whose last part is empty, "." or ".." is a folder's, whatever stands there: the system
    // makes no file by it, and would say so only once the partial file is to be made.
    const QString last = destination.section(u'/', -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        throw nameOfAFolder(destination);
    const QString file = realFile(destination);
    const QByteArray name = QFile::encodeName(file);
    // A fifo, a socket or a device is no file to put another in place of, whatever follows the name.
    struct stat found {};
    if (::stat(name.constData(), &found) == 0 && !S_ISDIR(found.st_mode))
        if (const std::optional<FileRefusedError> refused = notPlainFile(file, found.st_mode)) throw *refused;
    if (holding == Holding::Database) refuseNameWithoutJournals(destination);
    for (const char* suffix : kJournalSuffixes) {
        struct stat named {};
        if (holding == Holding::Database && ::lstat((name + suffix).constData(), &named) == 0)
            judgeAtJournalName(name + suffix, named);
        // The journal's name of a file beside it is SQLite's: a file saved there is taken for that
        // file's journal at its next open, and deleted.
        if (!file.endsWith(QLatin1String(suffix))) continue;
        const QString owner = file.left(file.size() - qsizetype(qstrlen(suffix)));
        struct stat beside {};
        if (!QFileInfo(owner).fileName().isEmpty() &&
            ::lstat(QFile::encodeName(owner).constData(), &beside) == 0)
            throw journalNameOfFileBeside(file, owner);
    }
    judgeDestinationFolder(fileNamedBy(destination));
}

void refuseWorkFilePastSQLitesLimit(const QString& workFile, const QString& chosen) {
    try {
        refusePathPastSQLitesLimit(workFile);
    } catch (const FileRefusedError& e) {
        throw FileRefusedError(chosen, e.cause(), e.reason());
    }
}

JournalNames judgeJournalNames(const QString& path, JournalNames::Use use) {
    JournalNames judged{realFile(path), {}};
    const QByteArray file = QFile::encodeName(judged.file);
    std::vector<QByteArray> links;
    for (const char* suffix : kJournalSuffixes) {
        const QByteArray name = file + suffix;
        struct stat named {};
        // What cannot even be looked at is left to SQLite, whose refusal names it when it meets it.
        if (::lstat(name.constData(), &named) != 0) continue;
        // SQLite reads a journal by its name, and would wait for ever on a fifo; a project the user
        // saved at that name is never handed to SQLite, which would delete it.
        const bool link = judgeAtJournalName(name, named);
        if (link || use == JournalNames::Use::Replace)
            if (const int error = removalError(name, named))
                throw removalRefusal(QFile::decodeName(name), link, error);
        if (link)
            links.push_back(name);
        else
            judged.journals << QFile::decodeName(name);
    }
    // SQLite opens a journal without following a link: a link at a journal's name is none of its
    // journals, and would only make SQLite refuse the file. The link goes, never what it leads to.
    for (const QByteArray& link : links) removeEntry(link, true);
    return judged;
}

FileRefusedError databaseFileRefusal(const QString& path, int code, Reading reading) {
    const std::optional<FileRefusedError::Cause> cause = fileCause(code);
    if (cause == FileRefusedError::Cause::Busy || cause == FileRefusedError::Cause::Full)
        return FileRefusedError(path, *cause, QString());
    // An allocation that failed says nothing of the file or its modes.
    if ((code & 0xff) == SQLITE_NOMEM)
        return FileRefusedError(path, FileRefusedError::Cause::Other, wordsFor(code));
    const QStringList journals = journalFilesBeside(path);
    // A connection that only reads cannot roll a hot journal or a log in, however writable the file:
    // the journal is what it met. One that was to read only would not write the file whatever its mode.
    const auto leftByACutWrite = [&]() -> std::optional<FileRefusedError> {
        if (code != SQLITE_READONLY_ROLLBACK && code != SQLITE_READONLY_RECOVERY) return std::nullopt;
        const QString journal = path + QLatin1String(code == SQLITE_READONLY_ROLLBACK ? "-journal" : "-wal");
        if (!journals.contains(journal)) return std::nullopt;
        return journalOfACutWrite(journal);
    };
    if (reading == Reading::Only)
        if (std::optional<FileRefusedError> journal = leftByACutWrite()) return *journal;
    // A file, a journal or a folder is read-only only for a write: what refused a read that writes
    // nothing is what it met, whatever the modes.
    const bool writes = reading == Reading::ToWrite;
    const QByteArray file = QFile::encodeName(path);
    if (!mayAccess(file, R_OK)) return readRefusal(path, EACCES);
    if (writes && !mayAccess(file, W_OK))
        return FileRefusedError(path, FileRefusedError::Cause::ReadOnly, QString());
    // SQLite could not make a journal or a log beside a file it may write: the folder refuses.
    const QString folder = QFileInfo(path).absolutePath();
    if (code == SQLITE_READONLY_DIRECTORY)
        return FileRefusedError(folder, FileRefusedError::Cause::ReadOnly, QString(),
                                FileRefusedError::Subject::Folder);
    for (const QString& journal : journals) {
        if (!mayAccess(QFile::encodeName(journal), R_OK)) return readRefusal(journal, EACCES);
        if (writes && !mayAccess(QFile::encodeName(journal), W_OK))
            return FileRefusedError(journal, FileRefusedError::Cause::ReadOnly, QString());
    }
    // A journal rolled in is deleted: the folder must let it go. One with the sticky bit lets only the
    // owner of a file, or of the folder, remove it, which SQLite meets only as it deletes.
    if (writes && !journals.empty() && !mayAccess(QFile::encodeName(folder), W_OK | X_OK))
        return FileRefusedError(folder, FileRefusedError::Cause::ReadOnly, QString(),
                                FileRefusedError::Subject::Folder);
    if (code == SQLITE_IOERR_DELETE)
        return removalRefusal(journals.empty() ? path + QLatin1String(kJournalSuffixes[0]) : journals.front(),
                              false, EPERM);
    if (std::optional<FileRefusedError> journal = leftByACutWrite()) return *journal;
    const FileRefusedError::Cause kind = cause.value_or(FileRefusedError::Cause::Other);
    return FileRefusedError(path,
                            kind == FileRefusedError::Cause::Damaged ? FileRefusedError::Cause::Other : kind,
                            wordsFor(code));
}

namespace {

// A connection of SQLite's own to a file, none of the program's settings: it rolls a hot journal
// back at its first read, and its locks are SQLite's. The result code of each step; 0 once all went.
// SQLite's message of the step that failed is kept, for the judge of what it says of the file.
class RawConnection {
  public:
    ~RawConnection() { close(); }
    int open(const QByteArray& file, int flags) {
        close();
        int code = sqlite3_open_v2(file.constData(), &db_, flags, nullptr);
        if (code == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
        } else {
            code = db_ ? sqlite3_extended_errcode(db_) : code;
            keepMessage();
            close();
        }
        return code;
    }
    // Runs the statement to its end; the first column of its first row is put in first, when asked.
    int run(const char* sql, QByteArray* first = nullptr) {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        while (code == SQLITE_OK) {
            code = sqlite3_step(statement);
            if (code == SQLITE_ROW) {
                if (first && first->isNull())
                    *first = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                code = SQLITE_OK;
            }
        }
        sqlite3_finalize(statement);
        if (code == SQLITE_DONE) return SQLITE_OK;
        keepMessage();
        return sqlite3_extended_errcode(db_);
    }
    bool readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }
    // SQLite's message of the last step that failed.
    const QString& message() const { return message_; }
    void close() {
        if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
    }
    sqlite3* release() { return std::exchange(db_, nullptr); }
    sqlite3* handle() const { return db_; }

  private:
    void keepMessage() { message_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString(); }
    sqlite3* db_ = nullptr;
    QString message_;
};

// Leaves write-ahead-log mode, folding the log into the file, which SQLite refuses (busy) while another
// program has the file open in that mode; the first read also rolls a hot journal back.
int leaveLogMode(RawConnection& connection) {
    QByteArray mode;
    const int code = connection.run("PRAGMA journal_mode = DELETE", &mode);
    if (code != SQLITE_OK) return code;
    return qstricmp(mode.constData(), "delete") == 0 ? SQLITE_OK : SQLITE_BUSY;
}

// Whether the write-ahead log beside a file holds anything: an empty one, or none, holds no page the
// file lacks.
bool logHoldsPages(const QByteArray& file) {
    struct stat log {};
    return ::lstat((file + "-wal").constData(), &log) == 0 && log.st_size > 0;
}

// Folds what the write-ahead log holds into the file and empties the log, as SQLite's own checkpoint
// does, leaving the file in log mode; busy when another program's read or write keeps part of it.
int foldLogIn(RawConnection& connection) {
    QByteArray busy;
    const int code = connection.run("PRAGMA wal_checkpoint(TRUNCATE)", &busy);
    if (code != SQLITE_OK) return code;
    return busy == "0" ? SQLITE_OK : SQLITE_BUSY;
}

// Refuses a file no open of the program can read as a database, naming it: damaged, no database, or
// of a format no SQLite here reads.
[[noreturn]] void refuseUnreadable(const QString& path, int code, const QString& message) {
    if ((code & 0xff) == SQLITE_CORRUPT) throw DamagedDatabaseError(path);
    throw notADatabaseFile(path, unsupportedFormat(message));
}

}  // namespace

const QStringList& projectTableNames() {
    static const QStringList tables = {QStringLiteral("xuanxiang"), QStringLiteral("shuxing"),
                                       QStringLiteral("man"),       QStringLiteral("feilu"),
                                       QStringLiteral("jcailiao1"), QStringLiteral("jianzhu"),
                                       QStringLiteral("jidian"),    QStringLiteral("jinjie"),
                                       QStringLiteral("linshi"),    QStringLiteral("qita")};
    return tables;
}

void refuseUnlessPlainFile(const QString& path) {
    // Named where it really is, the links on the way followed, as every refusal of a database file.
    struct stat found {};
    if (::stat(QFile::encodeName(path).constData(), &found) != 0) throw readRefusal(realFile(path), errno);
    if (const std::optional<FileRefusedError> refused = notPlainFile(realFile(path), found.st_mode))
        throw *refused;
}

QStringList journalFilesBeside(const QString& path) {
    QStringList found;
    const QString file = realFile(path);
    for (const char* suffix : kJournalSuffixes) {
        const QString journal = file + QLatin1String(suffix);
        struct stat named {};
        if (::lstat(QFile::encodeName(journal).constData(), &named) == 0) found << journal;
    }
    return found;
}

JournalsRolledIn::JournalsRolledIn(const QString& path) {
    // What stands beside the file is judged before anything changes: a journal the user could not
    // remove would be left beside the new file.
    const JournalNames beside = judgeJournalNames(path, JournalNames::Use::Replace);
    if (beside.journals.empty()) return;
    const QByteArray file = QFile::encodeName(beside.file);
    struct stat owner {};
    if (::lstat(file.constData(), &owner) != 0 && errno == ENOENT) {
        removeJournalFiles(file);
        return;
    }
    // What SQLite makes of the file at its next open decides: the first read rolls a hot journal back.
    // A journal is rolled in by writing the file, so one SQLite could open only for reading keeps it.
    RawConnection connection;
    int code = connection.open(file, SQLITE_OPEN_READWRITE);
    if (code == SQLITE_OK && connection.readOnly()) code = SQLITE_READONLY;
    if (code == SQLITE_OK) code = leaveLogMode(connection);
    if (code == SQLITE_OK) code = connection.run("BEGIN EXCLUSIVE");
    if (code != SQLITE_OK) {
        connection.close();
        // A file no open can read as a database cannot be read whatever stands beside it: the user
        // chose to replace it, and its journals go with it.
        if (!unreadableAsDatabase(code, connection.message())) throw databaseFileRefusal(beside.file, code);
    }
    // No other connection can be writing now: what is still beside the file belongs to no write.
    removeJournalFiles(file);
    connection_ = connection.release();
}

JournalsRolledIn::~JournalsRolledIn() {
    // Closing ends the transaction, which wrote nothing, and lets go of the lock.
    if (connection_) sqlite3_close_v2(connection_);
}

DatabaseReadWhole::DatabaseReadWhole(const QString& path, const QStringList& tables) {
    file_ = judgeJournalNames(path, JournalNames::Use::Read).file;
    readLookingAgain(file_, ReadFor::Writing, [&](ReadWay way) { open(way, tables); });
}

void DatabaseReadWhole::open(ReadWay way, const QStringList& tables) {
    throughSQLite_ = false;
    logCopied_ = false;
    unlocked_.reset();
    const QByteArray file = QFile::encodeName(file_);
    RawConnection connection;
    int code = SQLITE_OK;
    if (way == ReadWay::Unlocked) {
        // No lock holds its owner's writes off: what it was before the read is kept, to compare after.
        unlocked_ = FileStamp::settled(file_);
        if (!unlocked_) throw FileRefusedError(file_, FileRefusedError::Cause::Busy, QString());
        // A program that opened the file while the read waited keeps the log's index beside it, and
        // what it committed is in a log the immutable read does not look at: looked at again.
        if (unlocked_->entries[3].present) throw ChangedWhileRead(file_);
        // A log with no index is no program's: what it holds is copied with the file (copyInto).
        logCopied_ = unlocked_->entries[2].present && unlocked_->entries[2].size > 0;
        throughSQLite_ = logCopied_;
        code =
            connection.open(QFile::encodeName(immutableName(file_)), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    } else if (way == ReadWay::ThroughLog) {
        code = connection.open(QFile::encodeName(readingThroughLogName(file_)),
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    } else {
        code = connection.open(file, SQLITE_OPEN_READWRITE);
        // A file the user may only read is read all the same, as long as nothing needs rolling into it.
        if (fileCause(code) == FileRefusedError::Cause::ReadOnly || (code & 0xff) == SQLITE_CANTOPEN)
            code = connection.open(file, SQLITE_OPEN_READONLY);
    }
    QByteArray mode;
    if (code == SQLITE_OK) code = connection.run("PRAGMA journal_mode", &mode);
    // A file in write-ahead-log mode read in place stays so: only what its log holds is folded in, as
    // SQLite's own checkpoint would, and a file whose log is empty is not written at all.
    const bool logged =
        way != ReadWay::Unlocked && code == SQLITE_OK && qstricmp(mode.constData(), "wal") == 0;
    // A log the user may not fold into the file (another user's project, only read here) is read
    // through SQLite instead: the copy is made of what SQLite reads, the file and its log untouched.
    if (logged && logHoldsPages(file)) {
        if (!connection.readOnly()) code = foldLogIn(connection);
        throughSQLite_ = connection.readOnly() || fileCause(code) == FileRefusedError::Cause::ReadOnly;
        if (throughSQLite_) code = SQLITE_OK;
    }
    // A read in a transaction holds SQLite's lock until it ends: in rollback-journal mode no write
    // reaches the file, in log mode no page of the log is folded into it meanwhile.
    if (code == SQLITE_OK) code = connection.run("BEGIN");
    QByteArray held;
    if (code == SQLITE_OK)
        code = connection.run("SELECT group_concat(name, char(10)) FROM sqlite_master WHERE type = 'table'",
                              &held);
    // A commit of another program's into the log between the fold and the read would be read from the
    // log, not the file.
    if (code == SQLITE_OK && logged && !throughSQLite_ && logHoldsPages(file)) code = SQLITE_BUSY;
    // What a read with no lock met in a file that changed under it is no fault of the file.
    const auto changed = [&] { return unlocked_ && FileStamp::of(file_) != *unlocked_; };
    if (code != SQLITE_OK) {
        connection.close();
        if (changed() || (way == ReadWay::ThroughLog && metTheOwnersIndexChanging(code)))
            throw ChangedWhileRead(file_);
        if (unreadableAsDatabase(code, connection.message()))
            refuseUnreadable(file_, code, connection.message());
        // Only a read in place may write the file (a journal rolled in, a log folded in).
        throw databaseFileRefusal(file_, code, way == ReadWay::InPlace ? Reading::ToWrite : Reading::Only);
    }
    const QStringList names = QString::fromUtf8(held).split(u'\n');
    for (const QString& table : tables)
        if (!names.contains(table, Qt::CaseInsensitive)) {
            if (changed()) throw ChangedWhileRead(file_);
            throw noProjectTable(file_, table);
        }
    connection_ = connection.release();
}

bool DatabaseReadWhole::unchanged(int handle) const {
    if (!unlocked_) return true;
    if (FileStamp::of(file_) != *unlocked_) return false;
    struct stat read {};
    return handle < 0 ||
           (::fstat(handle, &read) == 0 && quint64(read.st_dev) == unlocked_->entries[0].device &&
            quint64(read.st_ino) == unlocked_->entries[0].inode);
}

DatabaseReadWhole::~DatabaseReadWhole() {
    if (connection_) sqlite3_close_v2(connection_);
}

void DatabaseReadWhole::copyInto(const QString& copy, const QString& destination) const {
    // SQLite opens the copy by its partial file's name, longer than the destination's: a name it cannot
    // open is the destination's too long, not a copy that would not open.
    refuseWorkFilePastSQLitesLimit(copy, destination);
    if (logCopied_) {
        copyWithLogInto(copy, destination);
        return;
    }
    RawConnection into;
    int code = into.open(QFile::encodeName(copy), SQLITE_OPEN_READWRITE);
    // The copy is the program's alone until it is put in place, and synced then: no journal of its own.
    if (code == SQLITE_OK) code = into.run("PRAGMA journal_mode = OFF");
    if (code == SQLITE_OK) code = into.run("PRAGMA synchronous = OFF");
    bool copying = code == SQLITE_OK;
    if (copying) {
        // Inside the read transaction this holds, a few pages at a time: the page cache stays its size.
        sqlite3_backup* backup = sqlite3_backup_init(into.handle(), "main", connection_, "main");
        code = backup ? SQLITE_OK : sqlite3_extended_errcode(into.handle());
        while (code == SQLITE_OK) code = sqlite3_backup_step(backup, 256);
        if (code == SQLITE_DONE) code = SQLITE_OK;
        if (backup && sqlite3_backup_finish(backup) != SQLITE_OK && code == SQLITE_OK)
            code = sqlite3_extended_errcode(into.handle());
    }
    if (code == SQLITE_OK) return;
    // The file was opened, and any journal of it rolled in, before the copy: its backup only reads it.
    if (copying && !backupFailedWritingTheCopy(code)) throw databaseFileRefusal(file_, code, Reading::Only);
    const FileRefusedError::Cause cause = fileCause(code).value_or(FileRefusedError::Cause::Other);
    if (cause == FileRefusedError::Cause::Full) throw FileRefusedError(destination, cause, QString());
    throw FileRefusedError(destination, FileRefusedError::Cause::Other, wordsFor(code));
}

namespace {

// Copies the bytes of the file at from into the file at into (made, the user's alone, where asked),
// each read and write checked: a read refused names the file read, a write the destination.
void copyBytes(const QByteArray& from, const QString& read, const QByteArray& into, bool make,
               const QString& destination) {
    const int in = ::open(from.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (in < 0) throw readRefusal(read, errno);
    const int out = ::open(into.constData(),
                           O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | (make ? O_CREAT | O_EXCL : 0), 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        throw writeRefusal(destination, error);
    }
    const auto done = [&] {
        ::close(in);
        return ::close(out);
    };
    std::vector<char> chunk(256 * 1024);
    for (;;) {
        const ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            done();
            throw readRefusal(read, error);
        }
        if (n == 0) break;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, chunk.data() + written, size_t(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                const int error = errno;
                done();
                throw writeRefusal(destination, error);
            }
            written += w;
        }
    }
    if (done() != 0) throw writeRefusal(destination, errno);
}

}  // namespace

void DatabaseReadWhole::copyWithLogInto(const QString& copy, const QString& destination) const {
    // The file and its log as they stand, copied with no lock and checked after, then the log folded
    // into the copy where it is the program's alone: the copy holds what SQLite reads of the file.
    const QByteArray into = QFile::encodeName(copy);
    const QByteArray from = QFile::encodeName(file_);
    const auto removeLogCopy = [&] {
        for (const char* suffix : kJournalSuffixes) ::unlink((into + suffix).constData());
    };
    std::exception_ptr failed;
    try {
        copyBytes(from, file_, into, false, destination);
        copyBytes(from + "-wal", file_, into + "-wal", true, destination);
    } catch (...) {
        failed = std::current_exception();
    }
    // An owner's save meanwhile (which folds the log in and removes it) is the file changed, read
    // again, never a read that failed: what the copy met is told only of a file that stood still.
    const bool changed = !unchanged();
    if (failed || changed) removeLogCopy();
    if (changed) throw ChangedWhileRead(file_);
    if (failed) std::rethrow_exception(failed);
    RawConnection folding;
    int code = folding.open(into, SQLITE_OPEN_READWRITE);
    if (code == SQLITE_OK) code = leaveLogMode(folding);
    folding.close();
    removeLogCopy();
    if (code == SQLITE_OK) return;
    const FileRefusedError::Cause cause = fileCause(code).value_or(FileRefusedError::Cause::Other);
    if (cause == FileRefusedError::Cause::Full) throw FileRefusedError(destination, cause, QString());
    throw FileRefusedError(destination, FileRefusedError::Cause::Other, wordsFor(code));
}

bool backupFailedWritingTheCopy(int code) {
    return (code & 0xff) == SQLITE_FULL || code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_TRUNCATE ||
           code == SQLITE_IOERR_FSYNC;
}

bool mayBeReadThroughSQLite(const QString& path) {
    // As DatabaseReadWhole meets them: a log another's program keeps, or one with no index that the
    // user may not fold in, is left unfolded.
    return logModeOf(path) == LogMode::WithLog && howToRead(path, ReadFor::Writing) != ReadWay::InPlace;
}

}  // namespace zv
