#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>

// What the program says when a file refuses it: the errors of the database layer and of the files on
// the disk, and every word of their causes, made in one place whichever road met the refusal (a
// statement, an open, a copy, a replacement). Below everything else of the layer: it looks at nothing
// on the disk but the file a caller names.

namespace zv {

// Every failure of the database layer: a file that will not open, a statement that fails, a bad name.
class DbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A statement the file itself refused, whatever the values: another program holds it (busy or
// locked), it is read-only, the disk is full, it was moved or deleted while open, reading or writing
// it failed, or a page read from it is damaged. Retyping cannot help; trying again may, once the
// cause has gone. The message names the file and the cause; where the folder refused a new file
// beside the file (the file itself may be writable), it names the folder.
class FileRefusedError : public DbError {
  public:
    enum class Cause { Busy, ReadOnly, Full, Moved, Unreadable, Damaged, Other };
    enum class Subject { File, Folder };
    FileRefusedError(const QString& path, Cause cause, const QString& reason,
                     Subject subject = Subject::File);
    const QString& path() const { return path_; }
    Cause cause() const { return cause_; }
    Subject subject() const { return subject_; }
    // The system's own words for a cause of its own (Other); empty for the others.
    const QString& reason() const { return reason_; }

  private:
    QString path_;
    Cause cause_;
    QString reason_;
    Subject subject_;
};

// SQLite's result codes in the program's terms, for the connection's statements and for what is done
// to the file on the disk alike. What the file refused, by the code: nothing when the statement or its
// values were refused.
std::optional<FileRefusedError::Cause> fileCause(int code);
// The code in the program's words, for a refusal whose cause has no words of its own.
QString wordsFor(int code);
// Whether SQLite's message says that a file's format is newer than any SQLite here reads.
bool unsupportedFormat(const QString& message);

// A file that is a database but fails SQLite's structural checks, at open or at a page a statement
// reads: damaged, perhaps recoverable by rebuilding it. A refusal by the file, since no input helps.
class DamagedDatabaseError : public FileRefusedError {
  public:
    explicit DamagedDatabaseError(const QString& path);
};

// What a connection to a database file is opened for: a refusal of its opening is judged by it.
enum class Reading { ToWrite, Only };

// How long SQLite waits for a file another program holds before the file refuses a statement, in
// milliseconds.
inline constexpr int kBusyTimeoutMilliseconds = 2000;

// The refusal of a file SQLite refused with a result code, in the program's words, ready to be thrown
// as what it is: damage is a DamagedDatabaseError, and a file that is read-only for want of a new file
// beside it (its journal) in a folder the user may not write is the folder's refusal, the folder named
// where it really is.
std::exception_ptr sqliteRefusal(const QString& path, int code);

// The system's error number in the program's words, for a refusal whose cause has no words of its own:
// the system's own are English under most locales, and a number is no message.
QString systemWords(int error);

// The refusal of a read of path that failed with the system's error number, in the words the database
// layer uses for a file it could not read.
FileRefusedError readRefusal(const QString& path, int error);

// The refusal of a file a command reads that is no plain file, by its mode as the system gave it: a
// folder, or a fifo, device or socket, which a read would wait on for ever or never end. Nothing for a
// plain file.
std::optional<FileRefusedError> notPlainFile(const QString& path, unsigned mode);

// The refusal of a write into path that failed with the system's error number, naming the cause:
// read-only (no permission, a read-only file system), the disk full, or the system's own words. Path
// is the file, or the folder (subject) where the write was into a file of the folder's.
FileRefusedError writeRefusal(const QString& path, int error,
                              FileRefusedError::Subject subject = FileRefusedError::Subject::File);

// The refusal of the removal of the entry at a journal's name, by the system's error number: a folder
// the user may not write is read-only; one with the sticky bit keeps the files of others, and is named
// with the entry it keeps. A link is always named: it is none of SQLite's, and the user put it there.
FileRefusedError removalRefusal(const QString& entry, bool link, int error);

// The refusal of the rename that was to put a file in place of target. Permission to rename is the
// folder's: a folder the user may not write is read-only, and one with the sticky bit keeps the file
// of another user in it, however writable the file itself.
FileRefusedError renameRefusal(const QString& folder, const QString& target, int error);

// What a statement's failure that the file did not refuse says of the file, in the program's words:
// "文件 … 的数据库格式本程序无法读取。" and the like. SQLite's message tells apart the few a user can act
// on (a file of another program's making, a sum past the largest number), but is never shown: it is
// English, and so is the driver's text around it.
QString statementFailureText(const QString& path, std::optional<int> code, const QString& message);
// A file SQLite does not take for a database, opened by the program: "文件 … 不是数据库文件。".
DbError notADatabase(const QString& path);

// The refusals of a database file by what stands beside it or what it holds, each named where it is.
// Anything at a name SQLite reads as a file that is no plain file: a fifo it would wait on for ever, a
// socket, a device, a folder where a journal should be.
FileRefusedError notPlainFileRefusal(const QString& path);
// A project or a compressed project of the user's, saved at a journal's name of a file beside it.
FileRefusedError usersFileAtJournalName(const QString& name, bool compressed);
// A name that is SQLite's for a journal of the file owner beside it.
FileRefusedError journalNameOfFileBeside(const QString& name, const QString& owner);
// A database file whose path, with its journal's ending, is longer than SQLite opens.
FileRefusedError pathTooLongForSQLite(const QString& file);
// A name chosen for a new file that is a folder's (q.mdb/): the system makes no file by it.
FileRefusedError nameOfAFolder(const QString& name);
// The journal a write cut short left, met by a connection that may only read the file.
FileRefusedError journalOfACutWrite(const QString& journal);
// A file no open can read as a database: no database at all, or of a newer format.
FileRefusedError notADatabaseFile(const QString& path, bool newerFormat);
// A database read to be copied as a project that lacks one of a project's tables.
FileRefusedError noProjectTable(const QString& path, const QString& table);
// The same database refused at its open: "文件 … 不是工程文件(没有表 …),不能打开。".
QString notAProjectText(const QString& path, const QString& table);
// A transaction SQLite ended itself when no refusal by the file was seen in it.
FileRefusedError transactionUndoneRefusal(const QString& path);

}  // namespace zv
