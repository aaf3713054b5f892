/*
 * Turns the refusals the database layer meets, SQLite result codes and system error numbers, into
 * FileRefusedError and DbError values whose messages name the file or the folder and the cause in
 * the program's own words. Each FileRefusedError builds its message once, at construction, through
 * refusalText, so the text and the fields it keeps agree. fileCause and wordsFor map a SQLite code
 * to a cause and to words, and sqliteRefusal joins the two into an exception_ptr of the right
 * type. systemWords does the same for errno values, and readRefusal, writeRefusal, removalRefusal
 * and renameRefusal choose cause and subject by the error number. The remaining functions build
 * fixed refusals for particular conditions found elsewhere in the layer.
 */
#include "common/filerefusal.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace zv {

namespace {

// Builds the message as subject noun, path in native separators, then the cause's words; reason
// shows only for Unreadable and Other, and is ignored for every other cause.
QString refusalText(const QString& path, FileRefusedError::Cause cause, const QString& reason,
                    FileRefusedError::Subject subject) {
    QString what;
    switch (cause) {
        case FileRefusedError::Cause::Busy:
            what = QStringLiteral("正被其他程序使用");
            break;
        case FileRefusedError::Cause::ReadOnly:
            what = QStringLiteral("是只读的");
            break;
        case FileRefusedError::Cause::Full:
            what = QStringLiteral("所在的磁盘已满");
            break;
        case FileRefusedError::Cause::Moved:
            what = QStringLiteral("已被移动或删除");
            break;
        case FileRefusedError::Cause::Unreadable:
            what = QStringLiteral("无法读取（%1）").arg(reason);
            break;
        case FileRefusedError::Cause::Damaged:
            // Damaged has a message of its own shape, with no subject noun, so neither subject nor
            // reason shows in it.
            return QStringLiteral("数据库已损坏: %1").arg(QDir::toNativeSeparators(path));
        case FileRefusedError::Cause::Other:
            what = QStringLiteral("无法读写（%1）").arg(reason);
            break;
    }
    // Folder only when subject says so; a File subject is told as a file.
    const QString noun =
        subject == FileRefusedError::Subject::Folder ? QStringLiteral("文件夹") : QStringLiteral("文件");
    return QStringLiteral("%1 %2 %3。").arg(noun, QDir::toNativeSeparators(path), what);
}

}  // namespace

// The text of what() is fixed here from the same arguments the accessors return, so it cannot
// disagree with path(), cause() or subject() later.
FileRefusedError::FileRefusedError(const QString& path, Cause cause, const QString& reason, Subject subject)
    : DbError(refusalText(path, cause, reason, subject).toStdString()),
      path_(path),
      cause_(cause),
      reason_(reason),
      subject_(subject) {}

// Damage carries no reason: refusalText ignores it for this cause.
DamagedDatabaseError::DamagedDatabaseError(const QString& path)
    : FileRefusedError(path, Cause::Damaged, QString()) {}

// What the file refused, by SQLite's result code; nothing when the statement or its values were
// refused. The one classifier of every failure: a statement's, a step's and a page the check could
// not read.
std::optional<FileRefusedError::Cause> fileCause(int code) {
    // The extended codes name the same refusals more closely: the primary code decides.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return FileRefusedError::Cause::Busy;
        case SQLITE_READONLY:
            // The file moved or deleted under an open connection is refused as read-only by SQLite.
            if (code == SQLITE_READONLY_DBMOVED) return FileRefusedError::Cause::Moved;
            return FileRefusedError::Cause::ReadOnly;
        // SQLITE_PERM is told as ReadOnly, so the reason sqliteRefusal passes does not appear in
        // its message.
        case SQLITE_PERM:
            return FileRefusedError::Cause::ReadOnly;
        case SQLITE_FULL:
            return FileRefusedError::Cause::Full;
        case SQLITE_CORRUPT:
            return FileRefusedError::Cause::Damaged;
        case SQLITE_IOERR:
            // A read the system refused; SQLite names one a failing device refused (EIO) a corrupt
            // file system, though the file may be whole.
            if (code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ ||
                code == SQLITE_IOERR_CORRUPTFS)
                return FileRefusedError::Cause::Unreadable;
            // Other extended I/O codes become Other, so sqliteRefusal shows wordsFor's words:
            // SQLITE_IOERR_WRITE, for one, gives the write-error words as the reason.
            return FileRefusedError::Cause::Other;
        // A failed open, a failure of SQLite's locking protocol or a file past large-file support
        // is the file's refusal, worded by wordsFor.
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_NOLFS:
            return FileRefusedError::Cause::Other;
        // For example SQLITE_CONSTRAINT or SQLITE_MISMATCH: the statement or its values failed,
        // not the file; sqliteRefusal still treats these as Other.
        default:
            return std::nullopt;
    }
}

// SQLite's result code in the program's words, for a refusal whose cause has no words of its own:
// SQLite's own ("disk I/O error", "unable to open database file") are no message for a user, nor is a
// bare number.
QString wordsFor(int code) {
    // Extended codes are checked first, since a read, write or sync failure gets closer words than
    // the I/O primary's; SQLITE_IOERR_TRUNCATE, for example, matches nothing here and gets the
    // general I/O words below.
    switch (code) {
        case SQLITE_IOERR_READ:
        case SQLITE_IOERR_SHORT_READ:
        case SQLITE_IOERR_CORRUPTFS:
            return QStringLiteral("读取出错");
        case SQLITE_IOERR_WRITE:
            return QStringLiteral("写入出错");
        case SQLITE_IOERR_FSYNC:
            return QStringLiteral("同步到磁盘出错");
        default:
            break;
    }
    // Past the extended codes the primary code alone decides.
    switch (code & 0xff) {
        case SQLITE_IOERR:
            return QStringLiteral("读写出错");
        case SQLITE_CANTOPEN:
            return QStringLiteral("无法打开");
        case SQLITE_NOTADB:
            return QStringLiteral("不是数据库文件");
        case SQLITE_PROTOCOL:
            return QStringLiteral("无法加锁");
        case SQLITE_NOLFS:
            return QStringLiteral("文件太大");
        case SQLITE_BUSY:
            return QStringLiteral("正被其他程序使用");
        case SQLITE_LOCKED:
            return QStringLiteral("被锁定");
        case SQLITE_READONLY:
            return QStringLiteral("只读");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("没有权限");
        case SQLITE_FULL:
            return QStringLiteral("磁盘已满");
        case SQLITE_CORRUPT:
            return QStringLiteral("已损坏");
        case SQLITE_NOMEM:
            return QStringLiteral("内存不足");
        case SQLITE_ABORT:
        case SQLITE_INTERRUPT:
            return QStringLiteral("操作被中断");
        case SQLITE_SCHEMA:
            return QStringLiteral("结构被其他程序改变");
        case SQLITE_TOOBIG:
            return QStringLiteral("数据太大");
        case SQLITE_CONSTRAINT:
            return QStringLiteral("数据与表的约束不符");
        case SQLITE_MISMATCH:
            return QStringLiteral("数据类型不符");
        case SQLITE_FORMAT:
            return QStringLiteral("格式有误");
        case SQLITE_ERROR:
            return QStringLiteral("无法执行本程序的语句");
        default:
            // SQLITE_INTERNAL, SQLITE_MISUSE, SQLITE_RANGE and the codes SQLite no longer returns.
            return QStringLiteral("数据库程序出错");
    }
}

// Whether SQLite's message says that the file's format is newer than any SQLite here reads (its schema
// format number): SQLite tells it only by a plain error with these words.
bool unsupportedFormat(const QString& message) {
    // A prefix test: a message with other text before these words does not match.
    return message.startsWith(QLatin1String("unsupported file format"));
}

// For example SQLITE_CORRUPT_INDEX masks to SQLITE_CORRUPT and becomes a DamagedDatabaseError,
// while SQLITE_CONSTRAINT, which has no file cause, becomes Other with wordsFor's constraint
// words.
std::exception_ptr sqliteRefusal(const QString& path, int code) {
    const FileRefusedError::Cause cause = fileCause(code).value_or(FileRefusedError::Cause::Other);
    // Damage is thrown as the subclass so a caller can catch it apart; wordsFor is not needed for
    // it.
    if (cause == FileRefusedError::Cause::Damaged) return std::make_exception_ptr(DamagedDatabaseError(path));
    const QString reason = wordsFor(code);
    // The folder refused the journal beside the file: the refusal names the folder, with the
    // ReadOnly cause fileCause gives the READONLY primary.
    if (code == SQLITE_READONLY_DIRECTORY) {
        const QFileInfo file(path);
        // canonicalPath resolves links but is empty when the file does not exist; the folder's
        // absolute path stands in then.
        const QString folder = file.canonicalPath().isEmpty() ? file.absolutePath() : file.canonicalPath();
        return std::make_exception_ptr(
            FileRefusedError(folder, cause, reason, FileRefusedError::Subject::Folder));
    }
    return std::make_exception_ptr(FileRefusedError(path, cause, reason));
}

// Unknown numbers fall to a general phrase, so every errno yields some words.
QString systemWords(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return QStringLiteral("没有权限");
        case EROFS:
            return QStringLiteral("所在的文件系统是只读的");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("磁盘已满");
        case EIO:
            return QStringLiteral("读写出错");
        case ENOENT:
            return QStringLiteral("找不到它或它所在的文件夹");
        case ENOTDIR:
            return QStringLiteral("路径中有一段不是文件夹");
        case EISDIR:
            return QStringLiteral("是一个文件夹");
        case ELOOP:
            return QStringLiteral("链接太多或链接成环");
        case ENAMETOOLONG:
            return QStringLiteral("名称太长");
        case EXDEV:
            return QStringLiteral("不在同一个文件系统上");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("正被使用");
        case EEXIST:
            return QStringLiteral("已经存在");
        case ENOTEMPTY:
            return QStringLiteral("文件夹不是空的");
        case EFBIG:
        case EOVERFLOW:
            return QStringLiteral("文件太大");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("打开的文件太多");
        case ENOMEM:
            return QStringLiteral("内存不足");
        case ENXIO:
        case ENODEV:
            return QStringLiteral("设备不存在");
        case ESTALE:
            return QStringLiteral("网络上的文件已失效");
        case ETIMEDOUT:
            return QStringLiteral("等待超时");
        case EINTR:
            return QStringLiteral("被中断");
        case EAGAIN:
            return QStringLiteral("暂时不可用");
        case EOPNOTSUPP:
        case EINVAL:
            return QStringLiteral("文件系统不支持这个操作");
        default:
            return QStringLiteral("系统拒绝了这个操作");
    }
}

FileRefusedError readRefusal(const QString& path, int error) {
    // Permission failures get words that speak of reading, not systemWords' general permission
    // words.
    if (error == EACCES || error == EPERM)
        return {path, FileRefusedError::Cause::Unreadable, QStringLiteral("没有读取它的权限")};
    return {path, FileRefusedError::Cause::Unreadable, systemWords(error)};
}

std::optional<FileRefusedError> notPlainFile(const QString& path, unsigned mode) {
    // A folder is told as a read failed with EISDIR; a fifo, device or socket gets
    // notPlainFileRefusal instead.
    if (S_ISDIR(mode)) return readRefusal(path, EISDIR);
    if (!S_ISREG(mode)) return notPlainFileRefusal(path);
    return std::nullopt;
}

// EACCES, EPERM and EROFS share one ReadOnly cause and ENOSPC and EDQUOT one Full, both with no
// reason; any other number, EXDEV for one, is Other with systemWords' words.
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
            return {path, FileRefusedError::Cause::Other, systemWords(error), subject};
    }
}

// The folder named is the entry's absolute folder, links not resolved.
FileRefusedError removalRefusal(const QString& entry, bool link, int error) {
    const QString folder = QFileInfo(entry).absolutePath();
    switch (error) {
        case EACCES:
        case EROFS:
            // For an entry that is no link, no permission or a read-only file system is the
            // folder's ReadOnly refusal; a link goes on to the next case so it is named.
            if (!link) return writeRefusal(folder, error, FileRefusedError::Subject::Folder);
            [[fallthrough]];
        // EPERM, and a link refused with EACCES or EROFS, is an Other refusal of the folder that
        // names the entry it kept.
        case EPERM:
            return FileRefusedError(folder, FileRefusedError::Cause::Other,
                                    (link ? QStringLiteral("不允许删除其中的链接 %1")
                                          : QStringLiteral("不允许删除其中的日志文件 %1"))
                                        .arg(QDir::toNativeSeparators(entry)),
                                    FileRefusedError::Subject::Folder);
        // Any other error names the entry itself, without the system's words.
        default:
            return FileRefusedError(entry, FileRefusedError::Cause::Other, QStringLiteral("无法删除"));
    }
}

// EACCES and EROFS make the folder read-only, EPERM means the folder kept target, and anything
// else is a write refusal of target, ENOSPC becoming Full.
FileRefusedError renameRefusal(const QString& folder, const QString& target, int error) {
    switch (error) {
        case EACCES:
        case EROFS:
            return writeRefusal(folder, error, FileRefusedError::Subject::Folder);
        case EPERM:
            return {folder, FileRefusedError::Cause::Other,
                    QStringLiteral("不允许替换其中的文件 %1").arg(QDir::toNativeSeparators(target)),
                    FileRefusedError::Subject::Folder};
        default:
            return writeRefusal(target, error);
    }
}

// Only a plain SQLITE_ERROR's message is matched against known cases, the first match winning: "no
// such column" gives the missing table-or-field words.
QString statementFailureText(const QString& path, std::optional<int> code, const QString& message) {
    QString what;
    if (code && (*code & 0xff) == SQLITE_ERROR) {
        if (unsupportedFormat(message))
            what = QStringLiteral("的数据库格式本程序无法读取");
        else if (message.startsWith(QLatin1String("no such collation sequence")))
            what = QStringLiteral("含有本程序不认识的排序规则");
        else if (message.startsWith(QLatin1String("no such table")) ||
                 message.startsWith(QLatin1String("no such column")) ||
                 message.contains(QLatin1String("has no column named")))
            what = QStringLiteral("缺少本程序需要的表或字段");
        else if (message.startsWith(QLatin1String("integer overflow")))
            what = QStringLiteral("中的数值超出了范围");
    }
    // With no case matched, the code's words are shown; with no code at all, SQLITE_INTERNAL's
    // general words.
    if (what.isEmpty())
        what = QStringLiteral("无法读写（%1）").arg(code ? wordsFor(*code) : wordsFor(SQLITE_INTERNAL));
    return QStringLiteral("文件 %1 %2。").arg(QDir::toNativeSeparators(path), what);
}

// A plain DbError, not a FileRefusedError: it carries no path field or cause.
DbError notADatabase(const QString& path) {
    return DbError(
        QStringLiteral("文件 %1 不是数据库文件。").arg(QDir::toNativeSeparators(path)).toStdString());
}

FileRefusedError notPlainFileRefusal(const QString& path) {
    return {path, FileRefusedError::Cause::Other, QStringLiteral("不是普通文件")};
}

// compressed chooses which kind of the user's project the message names.
FileRefusedError usersFileAtJournalName(const QString& name, bool compressed) {
    return {name, FileRefusedError::Cause::Other,
            compressed ? QStringLiteral("是一个压缩工程文件，不是数据库的日志文件")
                       : QStringLiteral("是一个工程文件，不是数据库的日志文件")};
}

FileRefusedError journalNameOfFileBeside(const QString& name, const QString& owner) {
    return {name, FileRefusedError::Cause::Other,
            QStringLiteral("是文件 %1 的日志文件的名称").arg(QDir::toNativeSeparators(owner))};
}

FileRefusedError pathTooLongForSQLite(const QString& file) {
    return {file, FileRefusedError::Cause::Other, QStringLiteral("路径太长")};
}

FileRefusedError nameOfAFolder(const QString& name) {
    return {name, FileRefusedError::Cause::Other, QStringLiteral("是文件夹的名称，不是文件的名称")};
}

FileRefusedError journalOfACutWrite(const QString& journal) {
    return {journal, FileRefusedError::Cause::Other,
            QStringLiteral("是一次未完成的写入留下的日志，只读读取时不能写回文件")};
}

// newerFormat (from unsupportedFormat) chooses the unreadable-format words over SQLITE_NOTADB's.
FileRefusedError notADatabaseFile(const QString& path, bool newerFormat) {
    return {path, FileRefusedError::Cause::Other,
            newerFormat ? QStringLiteral("数据库格式本程序无法读取") : wordsFor(SQLITE_NOTADB)};
}

namespace {

// Shared by noProjectTable and notAProjectText so the copy's refusal and the open's message word
// the missing table alike.
QString noProjectTableWords(const QString& table) {
    return QStringLiteral("不是工程文件(没有表 %1)").arg(table);
}

}  // namespace

FileRefusedError noProjectTable(const QString& path, const QString& table) {
    return {path, FileRefusedError::Cause::Other, noProjectTableWords(table)};
}

QString notAProjectText(const QString& path, const QString& table) {
    return QStringLiteral("文件 %1 %2,不能打开。")
        .arg(QDir::toNativeSeparators(path), noProjectTableWords(table));
}

// Other, so its words are the reason shown in the message.
FileRefusedError transactionUndoneRefusal(const QString& path) {
    return {path, FileRefusedError::Cause::Other, QStringLiteral("事务已被撤销")};
}

}  // namespace zv
