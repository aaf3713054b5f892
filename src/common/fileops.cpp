#include "common/fileops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/appcontext.h"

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

// As many links as Linux follows in one name before it gives up with ELOOP.
constexpr int kMaxLinksFollowed = 40;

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

// A short name in folder, hidden and random, for a file that stands beside another for a moment: it
// fits beside any name the other may have. Whoever makes it makes sure that no file has it.
QString shortNameIn(const QString& folder) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString file = QStringLiteral(".zv");
    for (int i = 0; i < 8; ++i)
        file += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)]);
    return QDir(folder).filePath(file);
}

// Moves file to a short name beside it that no file has, returned; empty when the system refused.
QString setAside(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString aside = shortNameIn(folder);
        const QByteArray from = QFile::encodeName(file), to = QFile::encodeName(aside);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST) continue;
        // A file system that cannot refuse to replace: a random name no file had a moment ago.
        if ((errno == EINVAL || errno == ENOSYS) && !QFileInfo::exists(aside) &&
            !QFileInfo(aside).isSymLink() && renameOver(file, aside))
            return aside;
        break;
    }
    return QString();
}

// Makes the partial file in folder as mkstemp does: a short name no file has (so that it fits beside
// any name the target may have), created exclusively, never through a link, readable and writable by
// the owner alone from the first moment. Returns its handle and sets name; a folder that will not
// take it for want of permission is refused as the folder, any other cause as the destination.
int createPartial(const QString& folder, const QString& destination, QString& name) {
    for (int attempt = 0;; ++attempt) {
        name = shortNameIn(folder);
        int handle = -1;
        int error = watched(FileCall::Create, name);
        if (error == 0) {
            handle = ::open(QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (handle >= 0) return handle;
            error = errno;
        }
        if (error == EEXIST && attempt < 100) continue;
        const FileRefusedError refusal = writeRefusal(destination, error);
        if (refusal.cause() != FileRefusedError::Cause::ReadOnly) throw refusal;
        throw FileRefusedError(folder, refusal.cause(), QString(), FileRefusedError::Subject::Folder);
    }
}

// Syncs the folder, so that the rename that put a file in place survives a power cut. A folder the
// user may not open for reading cannot be synced by them: the file's data itself already is.
void syncFolder(const QString& folder, const QString& destination) {
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return;
    int error = watched(FileCall::SyncFolder, folder);
    if (error == 0 && ::fsync(handle) != 0) error = errno;
    ::close(handle);
    // A file system that cannot sync a folder keeps no more than it does.
    if (error != 0 && error != EINVAL) throw writeRefusal(destination, error);
}

}  // namespace

FileRefusedError writeRefusal(const QString& path, int error, FileRefusedError::Subject subject) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return {path, FileRefusedError::Cause::ReadOnly, QString(), subject};
        case ENOSPC:
        case EDQUOT:
            return {path, FileRefusedError::Cause::Full, QString(), subject};
        default:
            return {path, FileRefusedError::Cause::Other, QString::fromLocal8Bit(std::strerror(error)),
                    subject};
    }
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

void setFileCallWatch(FileCallWatch watch) {
    fileCallWatch() = std::move(watch);
}

void PartialFile::write(const char* data, qint64 size) {
    while (size > 0) {
        ssize_t written = -1;
        if (const int error = watched(FileCall::Write, name_, size))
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

void replaceFile(const QString& destination, const std::function<void(PartialFile& partial)>& write) {
    const QString target = fileNamedBy(destination);
    const QString folder = QFileInfo(target).absolutePath();
    QString partial;
    int handle = createPartial(folder, destination, partial);
    // A step on the open partial file: its failure is named by the cause the system gives at once.
    const auto step = [&](FileCall call, const std::function<int()>& make) {
        int error = watched(call, partial);
        if (error == 0 && make() != 0) error = errno;
        if (error != 0) throw writeRefusal(destination, error);
    };
    try {
        PartialFile file(handle, partial, destination);
        write(file);
        takeOwnerAndModeOfReplaced(target, handle, partial);
        // On the disk before it takes the old file's name: after a power cut the name leads to the
        // old file or the whole new one, never to one whose data never arrived.
        step(FileCall::Sync, [&] { return ::fsync(handle); });
        step(FileCall::Close, [&] { return ::close(std::exchange(handle, -1)); });
        // rename() puts the file in place in one step: at no moment is there no file at the target.
        replaceWithJournals(target, [&] {
            if (const int error = watched(FileCall::Rename, partial)) {
                errno = error;
                return false;
            }
            return renameOver(partial, target);
        });
    } catch (...) {
        if (handle >= 0) ::close(handle);
        ::unlink(QFile::encodeName(partial).constData());
        throw;
    }
    syncFolder(folder, destination);
}

void copyFileReplacing(const QString& source, const QString& destination) {
    if (sameFile(source, destination)) throw failure(QStringLiteral("不能把文件复制到它自身:"), destination);
    replaceFile(destination, [&](PartialFile& partial) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) throw failure(QStringLiteral("无法读取文件"), source);
        QByteArray chunk(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(chunk.data(), chunk.size());
            if (n < 0) throw failure(QStringLiteral("无法读取文件"), source);
            if (n == 0) break;
            partial.write(chunk.constData(), n);
        }
    });
}

void replaceWithJournals(const QString& destination, const std::function<bool()>& putInPlace) {
    std::vector<std::pair<QString, QString>> aside;  // journal, its name while set aside
    const auto putBack = [&] {
        for (const auto& [journal, moved] : aside) renameOver(moved, journal);
    };
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString journal = destination + QLatin1String(suffix);
        if (!QFileInfo(journal).exists() && !QFileInfo(journal).isSymLink()) continue;
        // Set aside under a short name: the journal's own name may be as long as a name may be.
        const QString moved = setAside(journal);
        if (moved.isEmpty()) {
            putBack();
            throw failure(QStringLiteral("无法删除日志文件"), journal);
        }
        aside.emplace_back(journal, moved);
    }
    errno = 0;
    if (!putInPlace()) {
        const int error = errno;
        putBack();
        if (error != 0) throw writeRefusal(destination, error);
        throw failure(QStringLiteral("无法替换文件"), destination);
    }
    for (const auto& entry : aside) QFile::remove(entry.second);
}

bool isSharedDatabaseFile(const AppContext& ctx, const QString& path) {
    for (const Database* db :
         {ctx.EstimateQuotaDatabase.get(), ctx.BudgetQuotaDatabase.get(), ctx.SharedDatabase.get()})
        if (db && sameFile(path, db->path())) return true;
    return false;
}

}  // namespace zv
