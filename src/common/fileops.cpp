#include "common/fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "common/prompter.h"

namespace zv {

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

namespace {

std::runtime_error failure(const QString& what, const QString& path) {
    return std::runtime_error(
        QStringLiteral("%1 %2").arg(what, QDir::toNativeSeparators(path)).toStdString());
}

// The process's umask. umask() reads it only by changing it for a moment, in which a file another
// thread makes would get the wrong mode, so it is read from /proc where that can be.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return static_cast<mode_t>(mask & 0777);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Renames from over to, replacing a file there in one step; false when it fails.
bool renameOver(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

FileCallWatch& fileCallWatch() {
    static FileCallWatch watch;
    return watch;
}

// What the watch says of a call about to be made: 0 to make it, else the error number it fails with.
int watched(FileCall call, const QString& name, qint64 size = 0) {
    const FileCallWatch& watch = fileCallWatch();
    return watch ? watch(call, name, size) : 0;
}

// Gives the partial file that is about to be put in place of destination the owner, group and
// permission bits of the file it replaces, so that a project shared in a folder stays the team's and
// readable by those who could read it. The owner as far as the system lets the user: root hands the
// file to the replaced file's owner and group, anyone else keeps it but gives it the group when they
// are in it. With no file there, the mode of any new file: read and write for all, less the umask.
// What the system refuses here (a file system that keeps no owners or modes) costs nothing, so it is
// not a failure.
void takeOwnerAndModeOfReplaced(const QString& destination, int handle, const QString& partial) {
    struct stat replaced {};
    if (::stat(QFile::encodeName(destination).constData(), &replaced) != 0) {
        if (watched(FileCall::Mode, partial) == 0) ::fchmod(handle, 0666 & ~currentUmask());
        return;
    }
    // The mode first, while the file is still the user's own to change.
    if (watched(FileCall::Mode, partial) == 0) ::fchmod(handle, replaced.st_mode & 0777);
    if (watched(FileCall::Owner, partial) == 0 && ::fchown(handle, replaced.st_uid, replaced.st_gid) != 0)
        ::fchown(handle, static_cast<uid_t>(-1), replaced.st_gid);
}

// The names of files that stand beside another for a moment (a partial file, a work copy): ".zv", a random
// part and a check, in lower-case base32 letters.
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz234567";
constexpr int kRandomLetters = 10;
constexpr int kCheckLetters = 8;
constexpr int kMarkedNameLength = 3 + kRandomLetters + kCheckLetters;

// The check a marked name carries: it ties the random part to the user who made the file, so that
// no name a user gives by chance, nor one another user's run made, passes as this user's leftover.
QByteArray makersCheck(QByteArrayView random, uint maker) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("Zarnvale: made to stand beside a file for a moment, by user "));
    hash.addData(QByteArray::number(maker) + ':');
    hash.addData(random);
    const QByteArray digest = hash.result();
    quint64 bits = 0;
    for (int i = 0; i < kCheckLetters * 5 / 8; ++i) bits = bits << 8 | static_cast<unsigned char>(digest[i]);
    QByteArray check;
    for (int i = kCheckLetters - 1; i >= 0; --i) check += kLetters[(bits >> (5 * i)) & 31];
    return check;
}

// A marked name in folder, random, for a file of this user's that stands beside another for a moment:
// short, so that it fits beside any name the other may have. Whoever makes it makes sure that no file
// has it.
QString markedNameIn(const QString& folder) {
    QByteArray random;
    for (int i = 0; i < kRandomLetters; ++i)
        random += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)];
    return QDir(folder).filePath(markedName(random, ::geteuid()));
}

// Whether a name has the form markedNameIn gives, whatever user's check it carries: only a file of
// such a name can be taken by some user's clearing.
bool hasMarkedForm(const char* name) {
    if (std::strlen(name) != kMarkedNameLength || std::strncmp(name, ".zv", 3) != 0) return false;
    for (const char* c = name + 3; *c; ++c)
        if (!std::strchr(kLetters, *c)) return false;
    return true;
}

// Whether a name in a folder is one markedNameIn gave in a run of this user's: the program's mark.
bool isMarkedByMe(const char* name) {
    if (!hasMarkedForm(name)) return false;
    return makersCheck(QByteArrayView(name + 3, kRandomLetters), ::geteuid()) ==
           QByteArrayView(name + 3 + kRandomLetters, kCheckLetters);
}

// Removes a file of the program's making with the journals SQLite may have left beside it, these
// first, so that no journal outlives its file; the caller holds the file's lock.
void removeWithJournals(int at, const QByteArray& name) {
    for (const char* suffix : kJournalSuffixes) ::unlinkat(at, (name + suffix).constData(), 0);
    ::unlinkat(at, name.constData(), 0);
}

bool sameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The files the process uses (FileInUse), by device and inode, each with how many hold it and the
// handle that holds its shared lock, if it has one.
using FileId = std::pair<quint64, quint64>;
struct FilesInUse {
    struct Held {
        int count = 0;
        int lock = -1;
    };
    std::mutex mutex;
    std::map<FileId, Held> held;
};
FilesInUse& filesInUse() {
    static FilesInUse files;
    return files;
}

bool isInUse(const struct stat& file) {
    FilesInUse& files = filesInUse();
    const std::lock_guard lock(files.mutex);
    return files.held.count({quint64(file.st_dev), quint64(file.st_ino)}) != 0;
}

// The name /proc gives an open handle: it leads to the file also while the file has no name.
QByteArray handleName(int handle) {
    return "/proc/self/fd/" + QByteArray::number(handle);
}

// Whether a partial file made without a name could be named: by its handle, through /proc. Asked
// each time: /proc may be hidden from the process later (a container, a chroot, a test).
bool unnamedFilesPossible() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

// The refusal of a partial file the folder would not take: the folder's for want of permission, any
// other cause the destination's.
[[noreturn]] void refuseNewFile(const QString& folder, const QString& destination, int error) {
    const FileRefusedError refusal = writeRefusal(destination, error);
    if (refusal.cause() != FileRefusedError::Cause::ReadOnly) throw refusal;
    throw writeRefusal(folder, error, FileRefusedError::Subject::Folder);
}

// Makes a partial file in folder with no name (O_TMPFILE): nothing is left of it if the process dies
// before it is named. The handle, or -1 where the file system does not allow it.
int createUnnamed(const QString& folder, const QString& destination) {
    if (!unnamedFilesPossible()) return -1;
    int error = watched(FileCall::Create, folder);
    if (error == 0) {
        const int handle =
            ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (handle >= 0) {
            ::flock(handle, LOCK_EX);  // no one else can know it yet
            return handle;
        }
        error = errno;
    }
    // Not supported by the kernel (which then takes the flag for O_DIRECTORY) or the file system.
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) return -1;
    refuseNewFile(folder, destination, error);
}

// Makes a partial file in folder as mkstemp does: a marked name no file has (so that it fits beside
// any name the target may have), created exclusively, never through a link, readable and writable by
// the owner alone from the first moment, and locked. Returns its handle and sets name.
int createNamed(const QString& folder, const QString& destination, QString& name) {
    for (int attempt = 0;; ++attempt) {
        name = markedNameIn(folder);
        const QByteArray path = QFile::encodeName(name);
        int error = watched(FileCall::Create, name);
        if (error == 0) {
            const int handle =
                ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (handle < 0) {
                error = errno;
            } else {
                // Between the create and the lock a clearing of leftovers may have taken it: it holds the
                // lock only for a moment, and then the name leads nowhere, or elsewhere.
                struct stat made {};
                struct stat named {};
                ::flock(handle, LOCK_EX);
                if (::fstat(handle, &made) == 0 && ::lstat(path.constData(), &named) == 0 &&
                    sameInode(made, named))
                    return handle;
                ::close(handle);
                error = EEXIST;
            }
        }
        if (error == EEXIST && attempt < 100) continue;
        refuseNewFile(folder, destination, error);
    }
}

// Syncs the folder, so that the rename that put a file in place survives a power cut; the refusal of
// the system, if any. A folder the user may not open for reading cannot be synced by them: the file's
// data itself already is.
std::optional<FileRefusedError> syncFolder(const QString& folder) {
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return std::nullopt;
    int error = watched(FileCall::SyncFolder, folder);
    if (error == 0 && ::fsync(handle) != 0) error = errno;
    ::close(handle);
    // A file system that cannot sync a folder keeps no more than it does.
    if (error == 0 || error == EINVAL) return std::nullopt;
    return writeRefusal(folder, error, FileRefusedError::Subject::Folder);
}

}  // namespace

FileInUse::FileInUse(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) == 0) hold(path, file.st_dev, file.st_ino);
}

FileInUse::FileInUse(const QString& path, quint64 device, quint64 inode) {
    hold(path, device, inode);
}

void FileInUse::hold(const QString& path, quint64 device, quint64 inode) {
    file_.emplace(device, inode);
    FilesInUse& files = filesInUse();
    const std::lock_guard lock(files.mutex);
    FilesInUse::Held& held = files.held[*file_];
    if (held.count++ > 0) return;
    // Another running copy of the program sees the file in use by a shared lock: its clearing takes
    // only a file it can lock exclusively. Only a file named with a mark, any user's (a leftover of
    // another user's opened to recover it is theirs to clear), is locked, as only such a file can be
    // taken: a network file system makes a flock a lock of the whole file's bytes, which would stand
    // in the way of SQLite's own locks of every project open in another copy.
    const QByteArray name = QFile::encodeName(QFileInfo(QFileInfo(path).canonicalFilePath()).fileName());
    if (!hasMarkedForm(name.constData())) return;
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) return;
    struct stat opened {};
    // Closed only once no one holds the file: closing any handle of a file lets go of every lock
    // SQLite holds on it in the process.
    if (::fstat(handle, &opened) == 0 && quint64(opened.st_dev) == device &&
        quint64(opened.st_ino) == inode) {
        ::flock(handle, LOCK_SH | LOCK_NB);
        held.lock = handle;
    } else {
        ::close(handle);
    }
}

FileInUse::~FileInUse() {
    if (!file_) return;
    FilesInUse& files = filesInUse();
    const std::lock_guard lock(files.mutex);
    const auto held = files.held.find(*file_);
    if (held == files.held.end() || --held->second.count > 0) return;
    if (held->second.lock >= 0) ::close(held->second.lock);
    files.held.erase(held);
}

SourceFile::SourceFile(const QString& path, Read how) : path_(path), how_(how) {
    open();
}

void SourceFile::open() {
    const QString& path = path_;
    const Read how = how_;
    // What the system refuses is named where the file really is, as the database layer names it.
    const QString real = realFile(path);
    // Opened without waiting: a fifo chosen as the file would hold the open until a writer came.
    handle_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat file {};
    if (handle_ < 0 || ::fstat(handle_, &file) != 0) {
        const int error = errno;
        if (handle_ >= 0) ::close(std::exchange(handle_, -1));
        throw readRefusal(real, error);
    }
    try {
        if (const std::optional<FileRefusedError> refused = notPlainFile(real, file.st_mode)) throw *refused;
        // A plain file's reads never wait: the flag goes, so that a read is never taken as cut short.
        if (::fcntl(handle_, F_SETFL, O_RDONLY) != 0) throw readRefusal(real, errno);
        inUse_.emplace(path, quint64(file.st_dev), quint64(file.st_ino));
        if (how == Read::Bytes) return;
        // A read the system refuses is told as such, before SQLite would take the file for no database.
        char head[16] = {};
        ssize_t n = -1;
        do n = ::pread(handle_, head, sizeof head, 0);
        while (n < 0 && errno == EINTR);
        if (n < 0) throw readRefusal(real, errno);
        // A project is read as SQLite reads it, whatever its first bytes: one that is no database is
        // refused before anything is written.
        asRead_ = std::make_unique<DatabaseReadWhole>(
            path, how == Read::AsProject ? projectTableNames() : QStringList());
    } catch (...) {
        close();
        throw;
    }
}

void SourceFile::close() {
    // SQLite's lock goes with its own connection first: closing any other handle of the file would
    // let go of it behind SQLite's back.
    asRead_.reset();
    inUse_.reset();
    if (handle_ >= 0) ::close(std::exchange(handle_, -1));
}

SourceFile::~SourceFile() {
    close();
}

qint64 SourceFile::read(char* data, qint64 size) {
    // Its bytes are not the file SQLite reads.
    if (readThroughSQLite()) throw std::logic_error("a file read through SQLite is only copied");
    for (;;) {
        const ssize_t n = ::read(handle_, data, static_cast<size_t>(size));
        if (n >= 0) return n;
        if (errno != EINTR) throw readRefusal(path_, errno);
    }
}

void SourceFile::copyInto(PartialFile& partial) {
    readWhole(
        partial,
        [](SourceFile& in, PartialFile& out) {
            QByteArray chunk(256 * 1024, Qt::Uninitialized);
            while (const qint64 n = in.read(chunk.data(), chunk.size())) out.write(chunk.constData(), n);
        },
        true);
}

void SourceFile::readInto(PartialFile& partial,
                          const std::function<void(SourceFile& in, PartialFile& partial)>& write) {
    readWhole(partial, write, false);
}

void SourceFile::readWhole(PartialFile& partial,
                           const std::function<void(SourceFile& in, PartialFile& partial)>& write,
                           bool copies) {
    for (int tried = 1;; ++tried) {
        try {
            if (!readThroughSQLite()) {
                write(*this, partial);
                if (!asRead_ || asRead_->unchanged(handle_)) return;
            } else if (copies) {
                // A read through SQLite holds its own read transaction: the copy is one state of the file.
                asRead_->copyInto(partial.name(), partial.destination());
                return;
            }
            // Else bytes are asked of a file the owner's program now has open, whose log they lack:
            // read again once it has closed it.
        } catch (const ChangedWhileRead&) {
            // Read again.
        }
        if (tried == kUnlockedReadTries)
            throw FileRefusedError(realFile(path_), FileRefusedError::Cause::Busy, QString());
        pauseBeforeReadingAgain(tried);
        partial.rewind();
        close();
        open();
    }
}

void setFileCallWatch(FileCallWatch watch) {
    fileCallWatch() = std::move(watch);
}

PartialFile::PartialFile(const QString& folder, const QString& destination)
    : folder_(folder), destination_(destination) {
    handle_ = createUnnamed(folder, destination);
    if (handle_ < 0) handle_ = createNamed(folder, destination, name_);
    // A second handle on the same open file keeps its lock once the first is closed, before the rename.
    lock_ = ::fcntl(handle_, F_DUPFD_CLOEXEC, 0);
    if (lock_ < 0) {
        const int error = errno;
        ::close(handle_);
        if (!name_.isEmpty()) ::unlink(QFile::encodeName(name_).constData());
        throw writeRefusal(destination, error);
    }
}

PartialFile::~PartialFile() {
    if (handle_ >= 0) ::close(handle_);
    // Removed before its lock goes, so that no other replacement sees it unlocked; with what SQLite
    // left beside a work copy.
    if (!placed_ && !name_.isEmpty()) removeWithJournals(AT_FDCWD, QFile::encodeName(name_));
    if (lock_ >= 0) ::close(lock_);
}

QString PartialFile::seenAs() const {
    return name_.isEmpty() ? QFile::decodeName(handleName(lock_)) : name_;
}

const QString& PartialFile::name() {
    if (!name_.isEmpty()) return name_;
    // Linked by its handle under a marked name no file has; the lock it holds keeps it from the
    // clearing of leftovers until it is put in place.
    const QByteArray from = handleName(lock_);
    for (int attempt = 0;; ++attempt) {
        const QString name = markedNameIn(folder_);
        int error = watched(FileCall::Link, name);
        if (error == 0) {
            if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return name_;
            }
            error = errno;
        }
        if (error == EEXIST && attempt < 100) continue;
        throw writeRefusal(destination_, error);
    }
}

void PartialFile::write(const char* data, qint64 size) {
    while (size > 0) {
        ssize_t written = -1;
        if (const int error = watched(FileCall::Write, seenAs(), size))
            errno = error;
        else
            written = ::write(handle_, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw writeRefusal(destination_, errno);
        if (written == 0) throw failure(QStringLiteral("无法写入文件"), destination_);
        data += written;
        size -= written;
    }
}

void PartialFile::rewind() {
    if (::ftruncate(handle_, 0) != 0 || ::lseek(handle_, 0, SEEK_SET) != 0)
        throw writeRefusal(destination_, errno);
}

void PartialFile::syncAndClose() {
    // On the disk before it takes the old file's name: after a power cut the name leads to the old
    // file or the whole new one, never to one whose data never arrived.
    int error = watched(FileCall::Sync, seenAs());
    if (error == 0 && ::fsync(handle_) != 0) error = errno;
    if (error != 0) throw writeRefusal(destination_, error);
    // The close may be the first to hear of a write that failed (a network file system): the handle
    // is gone whatever it says, and what it says is the file's.
    error = watched(FileCall::Close, seenAs());
    if (::close(std::exchange(handle_, -1)) != 0 && error == 0) error = errno;
    if (error != 0) throw writeRefusal(destination_, error);
}

FileReplaced replaceFile(const QString& destination, Holding holding,
                         const std::function<void(PartialFile& partial)>& write) {
    const QString target = fileNamedBy(destination);
    judgeDestinationName(target, holding);
    const QString folder = QFileInfo(target).absolutePath();
    clearLeftovers(folder, target);
    {
        PartialFile file(folder, destination);
        write(file);
        takeOwnerAndModeOfReplaced(target, file.handle_, file.seenAs());
        file.syncAndClose();
        const QString named = file.name();
        // What SQLite would roll into the old file at its next open is rolled in now, and the file is
        // held until the new one has its name: no journal of the old file is left beside the new one,
        // and the old one never needs a journal that is not beside it. Beside a file that is no
        // database the names are the user's.
        std::optional<JournalsRolledIn> rolledIn;
        if (holding == Holding::Database) rolledIn.emplace(target);
        // rename() puts the file in place in one step: at no moment is there no file at the target.
        int error = watched(FileCall::Rename, named);
        if (error == 0 && !renameOver(named, target)) error = errno;
        if (error != 0) throw renameRefusal(folder, target, error);
        file.placed_ = true;
    }
    // Once the file is in place the command is done: the folder's refusal is only told.
    return {destination, syncFolder(folder)};
}

void TellUnsyncedFolder(const QString& title, Prompter& prompter, const FileReplaced& replaced) {
    if (replaced.synced()) return;
    prompter.warning(title, QStringLiteral("文件 %1 已写入，但它所在的文件夹未能同步到磁盘：\n%2\n"
                                           "在系统自行同步之前断电，仍可能使这次写入失效。")
                                .arg(QDir::toNativeSeparators(replaced.file),
                                     QString::fromUtf8(replaced.unsyncedFolder->what())));
}

FileRefusedError folderRefusal(const QString& folder, const FileRefusedError& refused) {
    return FileRefusedError(folder, refused.cause(), refused.reason(), FileRefusedError::Subject::Folder);
}

std::unique_ptr<PartialFile> makeWorkFile(const QString& folder) {
    clearLeftovers(folder);
    try {
        auto file = std::make_unique<PartialFile>(folder, folder);
        file->name();
        return file;
    } catch (const FileRefusedError& e) {
        throw folderRefusal(folder, e);
    }
}

QString partialNameIn(const QString& folder) {
    return markedNameIn(folder);
}

void judgeWorkFileName(const QString& folder, const QString& chosen) {
    refuseWorkFilePastSQLitesLimit(partialNameIn(folder), chosen);
}

void judgeCopysWorkFileName(const QString& source, const QString& destination) {
    if (mayBeReadThroughSQLite(source))
        judgeWorkFileName(QFileInfo(fileNamedBy(destination)).absolutePath(), destination);
}

QString markedName(const QByteArray& random, uint maker) {
    return QStringLiteral(".zv") + QLatin1String(random) + QLatin1String(makersCheck(random, maker));
}

namespace {

// A leftover of this user's runs in a folder being cleared: a marked plain file that the process does
// not use, opened under its name; lock() then tells whether no running command holds it. Nothing
// when the name leads to anything else.
struct Leftover {
    explicit Leftover(int at, const char* name, const struct stat* keep) : at(at), name(name) {
        if (!isMarkedByMe(name)) return;
        if (::fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            (keep && sameInode(named, *keep)) || isInUse(named))
            return;
        // Opened for writing where it may be: a network file system locks a file open for reading
        // only for reading.
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        handle = ::openat(at, name, O_RDWR | flags);
        if (handle < 0) handle = ::openat(at, name, O_RDONLY | flags);
        struct stat opened {};
        if (handle >= 0 && (::fstat(handle, &opened) != 0 || !sameInode(opened, named))) {
            ::close(handle);
            handle = -1;
        }
    }
    ~Leftover() {
        if (handle >= 0) ::close(handle);
    }
    Leftover(const Leftover&) = delete;
    Leftover& operator=(const Leftover&) = delete;
    // Only a file no running command holds, still under that name once the lock is taken.
    bool lock() const {
        struct stat still {};
        return handle >= 0 && ::flock(handle, LOCK_EX | LOCK_NB) == 0 &&
               ::fstatat(at, name, &still, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(still, named);
    }
    int at;
    const char* name;
    struct stat named {};
    int handle = -1;
};

}  // namespace

void clearLeftovers(const QString& folder, const QString& keep) {
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing) return;
    const int at = ::dirfd(listing);
    // The file being replaced, by its name and by its inode: never a leftover, whatever its name.
    const QByteArray kept = keep.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(keep).fileName());
    struct stat keptFile {};
    const bool keptThere = !keep.isEmpty() && ::lstat(QFile::encodeName(keep).constData(), &keptFile) == 0;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (name == kept) continue;
        const Leftover leftover(at, name, keptThere ? &keptFile : nullptr);
        if (leftover.lock()) removeWithJournals(at, QByteArray(name));
    }
    ::closedir(listing);
}

FileReplaced copyFileReplacing(const QString& source, const QString& destination, SourceFile::Read how) {
    if (sameFile(source, destination)) throw failure(QStringLiteral("不能把文件复制到它自身:"), destination);
    judgeDestinationName(fileNamedBy(destination), Holding::Database);
    SourceFile in(source, how);
    return replaceFile(destination, Holding::Database, [&](PartialFile& partial) { in.copyInto(partial); });
}

}  // namespace zv
