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

// Puts a new file in place of destination, or of the file it names where it is a link (fileNamedBy):
// write() makes it whole in a file beside that file (the name it is given), which then takes the
// owner, group and mode of the file it replaces, as far as the system lets the user, and is put in
// place in one rename, the replaced file's journals going with it (replaceWithJournals). A failure
// leaves the file as it was and no partial file behind; it is passed on, except that a write()
// refused for want of permission is the refusal of the folder, which would not take the new file:
// the file itself may well be writable.
void replaceFile(const QString& destination, const std::function<void(const QString& partial)>& write);

// Runs one step of writing the file that is to become path (an open, a write, a close): false from
// it is refused with the cause the system's error number names, read at once (writeRefusal), or,
// with no number, as a failure naming path.
void writeStep(const QString& path, const std::function<bool()>& step);

// The refusal of a write into path that failed with the system's error number, naming the cause:
// read-only (no permission, a read-only file system), the disk full, or the system's own words.
FileRefusedError writeRefusal(const QString& path, int error);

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
