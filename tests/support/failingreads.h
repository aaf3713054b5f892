#pragma once

#include <QString>
#include <functional>

namespace zv::test {

struct ContextFixture;

// A file system layer under SQLite that reads files as the system does, except that it can fail one
// read of one database file once, as a disk or a network share does when a sector cannot be read, or
// the writes of the database files in a folder:
// the read returns SQLITE_IOERR_READ, or, armed with a system error, the system's read call itself
// fails with that errno under SQLite's own file layer, which answers as it does for a real disk (EIO:
// SQLITE_IOERR_CORRUPTFS and the file's last errno EIO; ESTALE: SQLITE_IOERR_READ); and it can run
// work at the moment a database file is opened, as another program renaming a file into place then
// would; and it counts the pauses SQLite makes. Installed as SQLite's default layer for the scope, so the
// program's own connections opened in it go through it; the reads of other files, journals among them, are
// never failed.
class FailingReads {
  public:
    FailingReads();
    ~FailingReads();
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

    // From now on, counts the reads of the file at the path (as SQLite names it: the absolute path)
    // and fails the one with that number (1 is the next read); 0 only counts. A systemError other
    // than 0 is the errno the system's read call fails with.
    void arm(const QString& path, int failingRead, int systemError = 0);
    // From now on, every write SQLite makes into a database file in the folder fails at the system's
    // write call with the errno, under SQLite's own file layer, as a full disk (ENOSPC: SQLITE_FULL) or
    // a failing one (EIO: SQLITE_IOERR_WRITE) refuses it; an empty folder fails none.
    void failWritesIn(const QString& folder, int systemError);
    // Stops counting and failing.
    void disarm();
    // The reads counted since arm().
    int reads() const;
    // Whether the failing read came.
    bool failed() const;
    // Runs the work once, when the database file at the path is next opened, just before the system
    // opens it.
    void atNextOpen(const QString& path, std::function<void()> work);
    // Runs the work once, just after the system opened the file at the path, or refused to: a database
    // file or one SQLite keeps beside it (its log), as another program's doing right then would.
    void afterNextOpen(const QString& path, std::function<void()> work);
    // How long SQLite has waited through the layer since it was installed, in milliseconds: the sum of
    // the pauses it asked for while a file was busy, whatever the machine's load.
    qint64 waitedMilliseconds() const;
};

// The message of a read of path that the layer failed: the file named, "无法读取" and the system's
// words for the failure.
QString UnreadableText(const QString& path);

// How the runs of a command at each failing read ended.
struct ReadPoints {
    int tried = 0;
    int old = 0;  // ended with one message naming the cause, and the project as it was
};

// A command run on the open project as it is now, first with every read of the file answered, then
// once for each read of that run failing in turn, each time on the project as it was and opened
// afresh with nothing of it in memory, so that every page the command needs is read from the file.
// Each run that failed must end with one message, with the title given and the file's cause (after
// the command's own lead text, when it keeps one), and every table as it was; or with no message and
// every table as the run that nothing failed left it. Never rows read only in part and taken for all
// there were. What a command writes elsewhere than the project, run() checks itself.
// Each failing read fails with the system error given, as FailingReads::arm takes it.
ReadPoints RunAtEachFailingRead(ContextFixture& f, FailingReads& reads, const std::function<void()>& run,
                                const QString& title, const QString& lead = QString(), int systemError = 0);

}  // namespace zv::test
