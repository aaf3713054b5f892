#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "common/databasefile.h"

namespace zv {

class Prompter;

// True when both names lead to one existing file (links and relative parts resolved). A file that
// is open as a database is never copied over: callers compare with this first.
bool sameFile(const QString& a, const QString& b);

// A file a command reads, a database open in the process, or the project open when a command
// begins: while it lives, the clearing of what killed runs left (clearLeftovers) never takes that
// file, whatever its name, in this process or in another running copy of the program. SQLite's own
// locks would not say so (they are fcntl locks, taken only while a statement runs), and a file read
// holds no lock at all. The file is held by its device and inode for the whole process; one whose name
// carries a mark, this user's or another's, also by a shared flock, which another copy's clearing
// meets, whoever runs it.
class FileInUse {
  public:
    // The file the path leads to now; nothing when there is none.
    explicit FileInUse(const QString& path);
    // The file of that device and inode, which the path led to when it was opened.
    FileInUse(const QString& path, quint64 device, quint64 inode);
    ~FileInUse();
    FileInUse(const FileInUse&) = delete;
    FileInUse& operator=(const FileInUse&) = delete;

  private:
    void hold(const QString& path, quint64 device, quint64 inode);
    std::optional<std::pair<quint64, quint64>> file_;
};

// A file a command makes another from (a project copied or compressed, a compressed project expanded):
// opened for reading and held in use (FileInUse) until it is let go, so that the clearing the new
// file's replacement begins with never takes it. A read the system refuses, the open's too, is a
// FileRefusedError naming the file and the cause, and so is anything but a plain file, at once (a
// fifo is never waited on). A project is read as SQLite reads it (DatabaseReadWhole): its journals
// rolled in first and no other program's write let in while its bytes are read, or, where no lock can
// be taken (ReadWay::Unlocked), read again whole until it is one state the file had; one SQLite
// cannot read as a database, whatever its first bytes, is refused naming it.
// A project (AsProject) is read so too, and one that lacks a table of the project's (another program
// emptied it, or wrote another database over it) is refused naming it.
class PartialFile;
class SourceFile {
  public:
    enum class Read { Bytes, AsDatabase, AsProject };
    explicit SourceFile(const QString& path, Read how = Read::Bytes);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    const QString& path() const { return path_; }
    // Whether the file's bytes on the disk are not what SQLite reads of it (DatabaseReadWhole): it is
    // then copied by copyInto alone, never read.
    bool readThroughSQLite() const { return asRead_ && asRead_->readThroughSQLite(); }
    // Reads up to size bytes into data: how many, 0 at the end of the file.
    qint64 read(char* data, qint64 size);
    // Copies the whole file into the partial file, as SQLite reads it, read again as readInto reads
    // and, once it comes to be read through SQLite on the way, copied so.
    void copyInto(PartialFile& partial);
    // Makes the partial file of the whole file with write, which reads it from its start. A file read
    // without a lock that changed meanwhile (its owner saved) is opened and written again from the
    // start, and refused as in use, naming it, when it is still changing after kUnlockedReadTries:
    // what write made is one state the file had. A file that comes to be read through SQLite on the
    // way (the owner's program has it open) is looked at again within those tries: write reads bytes.
    void readInto(PartialFile& partial,
                  const std::function<void(SourceFile& in, PartialFile& partial)>& write);

  private:
    void readWhole(PartialFile& partial,
                   const std::function<void(SourceFile& in, PartialFile& partial)>& write, bool copies);
    void open();
    void close();
    QString path_;
    Read how_;
    int handle_ = -1;
    std::optional<FileInUse> inUse_;
    std::unique_ptr<DatabaseReadWhole> asRead_;
};

// What a replacement that put the new file in place still has to tell: the folder the system would
// not sync after the rename. The command is done all the same; a power cut may still undo it.
struct [[nodiscard]] FileReplaced {
    QString file;  // the destination as it was named
    std::optional<FileRefusedError> unsyncedFolder;
    bool synced() const { return !unsyncedFolder; }
};

// The file replaceFile writes: made new beside the file it is to replace, with no name while it is
// written where the file system allows it (else under a marked name no other file had, no link
// followed), the owner's alone until it is put in place, open for writing, and locked (flock) from
// its making until it is put in place or removed, so that the clearing of what killed runs left never
// takes it (one made under a name is made again should a clearing take it before its lock). The same
// serves as a work copy that SQLite writes by its name (compaction, repair): removed when it ends,
// with the journals SQLite left beside it, unless it was put in place.
class PartialFile {
  public:
    // Makes it in folder: a refusal names the destination and the cause, or the folder where it will
    // not take a new file for want of permission.
    PartialFile(const QString& folder, const QString& destination);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    // Its name, for a check that reads the new file back before it replaces anything: one made without
    // a name is given one when first asked (FileCall::Link).
    const QString& name();
    // Writes all of data. A write the system refuses is a FileRefusedError naming the destination and
    // the cause, read at the call that failed (writeRefusal).
    void write(const char* data, qint64 size);
    // Empties it, for a write made again from the start.
    void rewind();
    // The file it is to replace, which a refusal of its writes names.
    const QString& destination() const { return destination_; }

  private:
    friend FileReplaced replaceFile(const QString& destination, Holding holding,
                                    const std::function<void(PartialFile& partial)>& write);
    // The name the watch is given for it (FileCallWatch).
    QString seenAs() const;
    // Syncs and closes it, checking each.
    void syncAndClose();

    int handle_ = -1;  // written and closed before the rename
    int lock_ = -1;    // the same open file, holding the lock until the end
    QString folder_;
    QString name_;  // empty while it has none
    QString destination_;
    bool placed_ = false;
};

// Puts a new file in place of destination, or of the file it names where it is a link (fileNamedBy),
// whose name and folder are judged first (judgeDestinationName: no fifo, socket or device replaced,
// nothing begun in a folder that refuses it): first clears what runs killed earlier left in that folder,
// never the file it replaces (clearLeftovers); write() then makes the new file whole in a partial file
// beside the file it replaces, which replaceFile gives the owner, group and mode of that file (as far
// as the system lets the user), syncs to the disk and closes, checking each, names if it has no name
// yet, and puts in place in one rename; a database's journals are first rolled into the file it
// replaces, held meanwhile (JournalsRolledIn), while beside a file that is no database nothing at a
// journal's name is touched; the folder is synced after. A failure before the rename leaves no partial file
// behind and the file as it was, byte for byte, but for the rolling in of its journals that any open
// would do; it is passed on, except that a partial file the folder will not take for want of
// permission is the refusal of the folder: the file itself may well be writable. A folder sync refused
// after the rename is no failure: it is handed back, for the command to tell once it has gone on as
// after any run (TellUnsyncedFolder).
FileReplaced replaceFile(const QString& destination, Holding holding,
                         const std::function<void(PartialFile& partial)>& write);

// Tells, under the command's title, a folder the system would not sync after a file was put in place
// (a warning: the file is written, but a power cut may still undo it); nothing when it was synced.
void TellUnsyncedFolder(const QString& title, Prompter& prompter, const FileReplaced& replaced);

// A refusal met making or writing a file of the program's own in folder (a work copy, a scratch file),
// told as the folder's: the folder is what will not take it.
FileRefusedError folderRefusal(const QString& folder, const FileRefusedError& refused);

// A work file of the program's in folder that another writer (SQLite, the workbook library) writes by
// its name: what killed runs left in folder is cleared first, then a partial file is made there and
// named. It is locked while held and removed, with the journals SQLite left beside it, when let go. A
// refusal names the folder and its cause (folderRefusal).
std::unique_ptr<PartialFile> makeWorkFile(const QString& folder);

// The name of a file that the user maker's run makes to stand beside another for a moment (a partial
// file, a work copy): ".zv", the random part, and a check of the random part and the maker, which is the
// program's mark. For tests, to make the names a clearing must or must not take.
QString markedName(const QByteArray& random, uint maker);

// A name of the kind a partial file made in folder takes, as long as any it may have: for a judge of a
// name SQLite is to open the partial file by before it is put in place.
QString partialNameIn(const QString& folder);

// The name SQLite is to open a partial file or work file made in folder by (partialNameIn: 21 bytes,
// longer than most a user gives), judged before anything is written: a path SQLite cannot open
// (refuseWorkFilePastSQLitesLimit) is refused as too long naming chosen, the file the user chose.
void judgeWorkFileName(const QString& folder, const QString& chosen);
// The same for the copy of source a command is to put in place of destination, judged before the
// command closes the project: where the copy may go through SQLite (mayBeReadThroughSQLite), SQLite
// writes it under such a name beside destination, and a path too long is refused naming destination.
// A copy made of the source's bytes is opened by no SQLite, and its name is not judged.
void judgeCopysWorkFileName(const QString& source, const QString& destination);

// Removes from folder what runs of this user's left when they were killed: the partial files and the
// work copies, with the journals SQLite left beside a work copy. Taken is a file whose name carries
// the mark of this user's runs (markedName with the effective user, whoever owns the file now), that
// is a plain file, that no running command of any copy of the program holds (its lock taken without
// waiting, and the name still leading to the file locked) and that the process does not use
// (FileInUse: a source read, a database open). Nothing else is touched: not keep (the file being
// replaced, by its name or its inode), no link, folder or other kind of file, no name without the mark
// (a user's, whatever it looks like), no file another user's run made, no file another command is
// still writing or using.
void clearLeftovers(const QString& folder, const QString& keep = QString());

// The system calls replaceFile makes on the partial file and its folder, in their order: Link names a
// partial file made without a name (where the file system allows that); a Create refused as not
// supported there makes it under a name instead.
enum class FileCall { Create, Write, Mode, Owner, Sync, Close, Link, Rename, SyncFolder };
// Runs before each of those calls with the name of the file and, for a write, its size: for Create of
// a file without a name and for SyncFolder the folder, for a call on a partial file while it has no
// name /proc/self/fd/N, which leads to it. An error number it returns fails the call with it, which is
// then not made; Close alone is made all the same (the handle is gone whatever it reports) and reports
// the error, as a file system whose close finds a write failed does. For tests, to see the order of the
// calls and the file as each is made, and to fail one as a full disk or a planted file would. An empty
// watch (the default) sees nothing.
using FileCallWatch = std::function<int(FileCall call, const QString& name, qint64 size)>;
void setFileCallWatch(FileCallWatch watch);

// Copies source to destination, replacing a file there (replaceFile): a failed copy leaves the
// destination as it was, and a folder sync refused after it is handed back. The copy takes its owner
// and mode from the destination, not from the source; the source is held in use (SourceFile) from
// before the clearing of the destination's folder, and read as SQLite reads it. Throws
// std::runtime_error with a message naming the file on failure, a read or write the system refused
// being a FileRefusedError naming the cause.
// A project's copy (AsProject) refuses a source that lacks a table of the project's.
FileReplaced copyFileReplacing(const QString& source, const QString& destination,
                               SourceFile::Read how = SourceFile::Read::AsDatabase);

}  // namespace zv
