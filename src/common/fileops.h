#pragma once

#include <QString>
#include <functional>

#include "common/database.h"

namespace zv {

struct AppContext;

// True when both names lead to one existing file (links and relative parts resolved). A file that
// is open as a database is never copied over: callers compare with this first.
bool sameFile(const QString& a, const QString& b);

// The file a new file put in place of path replaces: path itself, or, where path is a link, the file
// the link names (also one not there yet), so that the link stays a link and leads to the new file.
// A link whose file could not be made is refused as a FileRefusedError naming that file (its folder
// is not there) or the link (the links go round).
QString fileNamedBy(const QString& path);

// The file replaceFile writes: made new beside the file it is to replace, under a name no other
// file had (no link followed), the owner's alone until it is put in place, and open for writing.
class PartialFile {
  public:
    PartialFile(int handle, const QString& name, const QString& destination)
        : handle_(handle), name_(name), destination_(destination) {}
    // Its name, for a check that reads the new file back before it replaces anything.
    const QString& name() const { return name_; }
    // Writes all of data. A write the system refuses is a FileRefusedError naming the destination and
    // the cause, read at the call that failed (writeRefusal).
    void write(const char* data, qint64 size);

  private:
    int handle_;
    QString name_;
    QString destination_;
};

// Puts a new file in place of destination, or of the file it names where it is a link (fileNamedBy):
// write() makes it whole in a partial file beside that file, which replaceFile then gives the owner,
// group and mode of the file it replaces (as far as the system lets the user), syncs to the disk and
// closes, checking each, and puts in place in one rename, the replaced file's journals going with it
// (replaceWithJournals); the folder is synced after. A failure leaves the file as it was, byte for
// byte, and no partial file behind; it is passed on, except that a partial file the folder will not
// take for want of permission is the refusal of the folder: the file itself may well be writable.
void replaceFile(const QString& destination, const std::function<void(PartialFile& partial)>& write);

// The system calls replaceFile makes on the partial file and its folder, in their order.
enum class FileCall { Create, Write, Mode, Owner, Sync, Close, Rename, SyncFolder };
// Runs before each of those calls with the name of the file (the folder for SyncFolder) and, for a
// write, its size; an error number it returns fails the call with it, which is then not made. For
// tests, to see the order of the calls and the file as each is made, and to fail one as a full disk
// or a planted file would. An empty watch (the default) sees nothing.
using FileCallWatch = std::function<int(FileCall call, const QString& name, qint64 size)>;
void setFileCallWatch(FileCallWatch watch);

// The refusal of a write into path that failed with the system's error number, naming the cause:
// read-only (no permission, a read-only file system), the disk full, or the system's own words. Path
// is the file, or the folder (subject) where the write was into a file of the folder's.
FileRefusedError writeRefusal(const QString& path, int error,
                              FileRefusedError::Subject subject = FileRefusedError::Subject::File);

// Copies source to destination, replacing a file there (replaceFile): a failed copy leaves the
// destination as it was. The copy takes its owner and mode from the destination, not from the
// source. Throws std::runtime_error with a message naming the file on failure, a write the system
// refused being a FileRefusedError naming the cause.
void copyFileReplacing(const QString& source, const QString& destination);

// Puts a complete new file in place of destination through putInPlace (one rename, true when it
// worked). A journal (-journal, -wal, -shm) left beside the new file would be rolled into it by
// SQLite on the next open, so the destination's journals leave with the file they belong to; if
// putInPlace fails they are put back for the old file. The destination must not be open as a
// database. Throws std::runtime_error naming the destination on failure; a rename the system refused
// is a FileRefusedError naming the cause.
void replaceWithJournals(const QString& destination, const std::function<bool()>& putInPlace);

// True when the file is one of the three shared databases, which stay open for the whole run.
bool isSharedDatabaseFile(const AppContext& ctx, const QString& path);

}  // namespace zv
