#include "common/fileops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Gives a file that is about to be put in place of destination the owner, group and permission bits
// of the file it replaces, so that a project shared in a folder stays the team's and readable by
// those who could read it. The owner as far as the system lets the user: root hands the file to the
// replaced file's owner and group, anyone else keeps it but gives it the group when they are in it.
// With no file there, the mode of any new file: read and write for all, less the umask. What the
// system refuses here (a file system that keeps no owners or modes) costs nothing, so it is not a
// failure.
void takeOwnerAndModeOfReplaced(const QString& destination, const QString& replacement) {
    const QByteArray name = QFile::encodeName(replacement);
    struct stat replaced {};
    if (::stat(QFile::encodeName(destination).constData(), &replaced) != 0) {
        ::chmod(name.constData(), 0666 & ~currentUmask());
        return;
    }
    // The mode first, while the file is still the user's own to change.
    ::chmod(name.constData(), replaced.st_mode & 0777);
    if (::chown(name.constData(), replaced.st_uid, replaced.st_gid) != 0)
        ::chown(name.constData(), static_cast<uid_t>(-1), replaced.st_gid);
}

}  // namespace

FileRefusedError writeRefusal(const QString& path, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return {path, FileRefusedError::Cause::ReadOnly, QString()};
        case ENOSPC:
        case EDQUOT:
            return {path, FileRefusedError::Cause::Full, QString()};
        default:
            return {path, FileRefusedError::Cause::Other, QString::fromLocal8Bit(std::strerror(error))};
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

void replaceFile(const QString& destination, const std::function<void(const QString& partial)>& write) {
    const QString target = fileNamedBy(destination);
    const QString partial = target + QStringLiteral(".zvpart");
    QFile::remove(partial);
    try {
        try {
            write(partial);
        } catch (const FileRefusedError& e) {
            // A file made beside the target is the folder's to take: the target itself is not written.
            if (e.cause() != FileRefusedError::Cause::ReadOnly) throw;
            throw FileRefusedError(QFileInfo(partial).absolutePath(), e.cause(), QString(),
                                   FileRefusedError::Subject::Folder);
        }
        takeOwnerAndModeOfReplaced(target, partial);
        // rename() puts the file in place in one step: at no moment is there no file at the target.
        replaceWithJournals(target, [&] { return renameOver(partial, target); });
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

void writeStep(const QString& path, const std::function<bool()>& step) {
    errno = 0;
    if (step()) return;
    const int error = errno;
    if (error != 0) throw writeRefusal(path, error);
    throw failure(QStringLiteral("无法写入文件"), path);
}

void copyFileReplacing(const QString& source, const QString& destination) {
    if (sameFile(source, destination)) throw failure(QStringLiteral("不能把文件复制到它自身:"), destination);
    replaceFile(destination, [&](const QString& partial) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) throw failure(QStringLiteral("无法读取文件"), source);
        // Unbuffered, so that the write the disk refuses is the one whose error number is read.
        QFile out(partial);
        writeStep(destination, [&] { return out.open(QIODevice::WriteOnly | QIODevice::Unbuffered); });
        QByteArray chunk(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(chunk.data(), chunk.size());
            if (n < 0) throw failure(QStringLiteral("无法读取文件"), source);
            if (n == 0) break;
            writeStep(destination, [&] { return out.write(chunk.constData(), n) == n; });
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
        const QString moved = journal + QStringLiteral(".zvold");
        QFile::remove(moved);
        if (!renameOver(journal, moved)) {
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
