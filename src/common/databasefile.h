#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "common/filerefusal.h"

struct sqlite3;

// A database file on the disk and what stands beside it: the journals SQLite keeps at names of its own,
// judged by one rule before SQLite opens the file, the file's journals rolled in before it is replaced,
// and the file read whole as SQLite reads it before it is copied.

namespace zv {

// The files SQLite may keep beside a database file: its rollback journal, its write-ahead log and
// the log's index.
inline constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// The file at path where it really is, the links on the way followed, as SQLite follows them to find
// the journals beside it; a file not there yet, in its folder where that really is. A refusal of a
// database file names it so.
QString realFile(const QString& path);

// The file a new file put in place of path replaces: path itself, or, where path is a link, the file
// the link names (also one not there yet), so that the link stays a link and leads to the new file.
// A link whose file could not be made is refused as a FileRefusedError naming that file (its folder
// is not there) or the link (the links go round).
QString fileNamedBy(const QString& path);

// The tables every project has had from its template on: a database without them is no project file.
const QStringList& projectTableNames();

// A file a command reads, before it is opened: anything but a plain file (a fifo, a folder, a device),
// and a file the system will not look at (missing, a link loop, a name too long), is refused with its
// cause, named where it really is: only a plain file is opened, never waited on.
void refuseUnlessPlainFile(const QString& path);

// The names of the journal files that stand beside the file at path (where it really is, the links on
// the way followed), whatever stands at each name.
QStringList journalFilesBeside(const QString& path);

// What stands at the journals' names beside a database file, judged by one rule before SQLite opens
// the file, whether a command reads it or replaces it: the file where it really is (the links on the
// way followed, as SQLite follows them) and the plain journal files beside it. Anything but a plain
// file or a link at a journal's name (a fifo SQLite would wait on for ever, a folder) is refused as a
// FileRefusedError naming it. A link there is none of SQLite's journals: it is removed, never what it
// leads to, where the user may remove it, and refused naming its folder and itself where not. Beside
// a file to be replaced, every journal must go with it: one the user may not remove is refused the
// same way. A project or a compressed project at a journal's name is the user's, never SQLite's: it is
// refused naming it and kept. Nothing is removed before everything is judged, and a removal that fails
// is a refusal.
struct JournalNames {
    enum class Use { Read, Replace };
    QString file;
    QStringList journals;
};
JournalNames judgeJournalNames(const QString& path, JournalNames::Use use);

// The refusal of a file SQLite could not open, read or roll its journals into, with SQLite's result
// code: the one maker of it for every command that reads a database file (打开工程 and the other opens,
// an import's source, the copies, the replaced file's roll-in). SQLite tells "unable to open database
// file" or "disk I/O error" alike for the file the user may not read or write, a journal the user may
// not write and the folder that will not let a journal go, so each is looked for in the order SQLite
// needs them, and named in the program's words. The file is named where it really is
// (judgeJournalNames), beside the journals found there.
// A connection that writes nothing (Reading::Only: an import's source, a read through the owner's log
// or with no lock) meets a hot journal as what refuses it, and is refused by what it met, whatever the
// modes: no write was asked of the file, a journal or the folder, so none of them is read-only for it.
FileRefusedError databaseFileRefusal(const QString& path, int code, Reading reading = Reading::ToWrite);

// The first size bytes of the plain file at name (fewer where it is shorter), with no link at name
// followed; nothing where anything else stands there (a fifo is never opened, nor waited on) or the
// read is refused. Every look of the program's at the bytes of a database file, or of what stands at
// its journals' names, reads through it. Closing any descriptor of a file lets go of every lock the
// process holds on it, SQLite's included (on a database in write-ahead-log mode for as long as its
// connection is open, on the log's index while it is mapped): a file the process has open is read
// through a descriptor already open on it, and only a file it has no descriptor of is opened and
// closed here.
std::optional<QByteArray> headOf(const QByteArray& name, qsizetype size);

// Whether a database file is in write-ahead-log mode (by its header, where it really is), and whether
// a log stands beside it: with none, all it holds is in the file. An empty log with no index beside
// it (no program has the file open: each keeps the index while it does) is none.
enum class LogMode { None, WithoutLog, WithLog };
LogMode logModeOf(const QString& path);

// How a database file that another program may write is read: the one judge that every open, copy,
// import and output of such a file asks, at one look at the file and at what stands beside it.
//  InPlace: as SQLite reads any file, with its locks. A file not in write-ahead-log mode; one the
//    read may write, with the log's files beside it (the user's own).
//  ThroughLog: in place, through the log and its index that the owner's program keeps beside the file,
//    by a connection that only reads, opened by readingThroughLogName: it makes nothing beside the
//    file, and a log gone since the look refuses it (SQLITE_CANTOPEN), and an index its owner's program
//    is making at that moment tells it read-only (metTheOwnersIndexChanging), which the read then looks
//    again at (readLookingAgain). Another user's file in log mode whose owner's program has it open.
//  Unlocked: a read that takes no lock and is checked afterwards (FileStamp), made again while the
//    file changes: the file read as immutable, or copied whole into a snapshot so. A file in log mode
//    the user may not write with no log beside it (any lock would leave the reader's -wal and -shm
//    beside it, which the owner's program could not write); one with a log that holds commits and no
//    index beside it (no program has it open, and none keeps the log's index), whose log
//    is copied with it and folded into the copy; and, for a read that never writes (ReadFor::Reading:
//    an open only read, an import's source), a file in log mode with no log, whoever may write it.
enum class ReadWay { InPlace, ThroughLog, Unlocked };
enum class ReadFor { Writing, Reading };
ReadWay howToRead(const QString& path, ReadFor purpose);
// The name by which SQLite opens a file read through its owner's log (ReadWay::ThroughLog): read-only,
// its log opened only where it stands (never made), its index only read (never made).
QString readingThroughLogName(const QString& path);
// The name by which SQLite opens the file as immutable: it takes no lock and reads no journal. Only
// for a file nobody changes while it is open (a private copy), or a read that checks afterwards that
// the file did not change (FileStamp) and reads it again.
QString immutableName(const QString& path);

// Whether what SQLite told a connection that reads through the owner's log (ReadWay::ThroughLog) is the
// owner's program making or giving up the log's index at that moment: one of SQLite's read-only codes
// of the index, which a connection that writes nothing meets for no fault of the file. Such a read is
// a ChangedWhileRead, looked at again, never told read-only.
bool metTheOwnersIndexChanging(int code);

// A read that took no lock met a file that changed under it (its owner saved, or opened or closed it):
// it is made again (readLookingAgain), and stands as the file in use once the tries are spent.
class ChangedWhileRead : public FileRefusedError {
  public:
    explicit ChangedWhileRead(const QString& path);
};
// Reads the file the way howToRead decides at a look, and looks again when the read failed, whatever
// it met, while the owner's log came or went since that look (FileStamp::logCameOrWentSince: the
// owner's program opened or closed the file between the look and SQLite's open, or closed and opened
// it again before the look after), or when a read with no lock met the file changed
// (ChangedWhileRead): never told read-only, damaged or no database for what its owner did meanwhile.
// Still changing after kUnlockedReadTries, it is refused as in use, naming it where it really is. A
// refusal as in use from the read itself is final: it waited for the file already.
void readLookingAgain(const QString& path, ReadFor purpose, const std::function<void(ReadWay way)>& read);

// What a database file and the files beside it at its journals' names are on the disk at one moment:
// each one's device, inode, size and times, or that none is there. A read that takes no lock (the
// file read as immutable) compares the stamps taken before and after it: another program's write
// meanwhile, its log made beside the file or gone, shows as a stamp that changed.
struct FileStamp {
    struct Entry {
        bool present = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0;
        qint64 modified[2] = {}, changed[2] = {};  // seconds, nanoseconds
        bool operator==(const Entry&) const = default;
    };
    std::array<Entry, 1 + std::size(kJournalSuffixes)> entries{};
    bool operator==(const FileStamp&) const = default;
    // Whether a program opened or closed the file in write-ahead-log mode since the earlier stamp, as
    // a read of it the way given can tell: its log or the log's index came or went. A read that writes
    // nothing (ThroughLog, Unlocked) leaves both as it found them, so any change of theirs is another
    // program's, also a log gone and made again between two looks that both saw one; a read in place
    // may make and write them itself, and only their coming or going tells.
    bool logCameOrWentSince(const FileStamp& earlier, ReadWay way) const;

    // The stamp of the file where it really is, now.
    static FileStamp of(const QString& path);
    // The stamp once a write after it is sure to show: a write within the same tick of the clock the
    // file system stamps times with would leave the times as they were. A time up to this machine's
    // clock settles once the clock has passed it (a time of whole seconds, in full). A time ahead of
    // it was stamped by another clock (a file server's, whose next save in the same tick gives the
    // same time) or by this one before it was set back: it settles once the stamp has stood unchanged
    // for the coarsest tick a file system keeps. Nothing when the file is still written to after
    // about four seconds: a file whose change no stamp would show is never read.
    static std::optional<FileStamp> settled(const QString& path);
};

// What a test stands in for in the stamps of files: the times a file system gave an entry, as the
// system tells them, made what another clock would have stamped (a file server's, ahead of this
// machine's, in whole seconds); and each pause of FileStamp::settled's wait, before it looks again.
struct StampWatch {
    std::function<void(qint64 time[2])> stamped;
    std::function<void()> paused;
};
void setStampWatch(StampWatch watch);

// How often a read that takes no lock is made again when the file changed under it, before the file is
// refused as in use; and the pause before the next try.
inline constexpr int kUnlockedReadTries = 5;
void pauseBeforeReadingAgain(int tried);

// A database file whose journals' names the system cannot hold (its own name is near the longest
// allowed) takes no write: it is refused as a FileRefusedError naming it, as a name too long is. So is
// one SQLite cannot open at all (refusePathPastSQLitesLimit).
void refuseNameWithoutJournals(const QString& path);

// A database file whose path is too long for SQLite to open it, whatever the system holds: SQLite walks
// the path it is given, links and all, in room of its own, and refuses a file whose journal's path,
// where the file really is, would pass its limit. Refused as a FileRefusedError naming the path too
// long: where the file really is, or the first path on the walk past the limit (a long link to a file
// whose own path is short, also reached through a short link, with what remains of the path after it).
void refusePathPastSQLitesLimit(const QString& path);

// A file of the program's that SQLite opens by its own name in place of the file the user chose (a
// partial file, a work copy, whose names are longer than most), judged as refusePathPastSQLitesLimit
// judges any: refused as too long naming the file chosen, for which it stands.
void refuseWorkFilePastSQLitesLimit(const QString& workFile, const QString& chosen);

// The name of a file a command is to put in place, judged before anything is written: a folder's name
// (q.mdb/, ending in a slash), by which no file is made, is refused naming it as given; anything but a
// plain file or a folder there (a fifo, a socket, a device, also through a link) is refused naming it
// where it really is; the journal's name of a file beside it (SQLite's: at that file's next open it
// would take the new file for its journal and delete it) is refused naming it; and, for a database, so
// is anything at one of its own journals' names that judgeJournalNames refuses (a fifo, a socket, a
// device, a folder, a project or compressed project of the user's), named in the same words, and a name
// whose journals' names the system or SQLite cannot hold (refuseNameWithoutJournals). Beside a file that is
// no database nothing at a journal's name is judged: no SQLite ever looks there. Last, the folder of the
// file it names (fileNamedBy, whose refusal of a link is told as is) is judged as replaceFile meets it,
// naming the folder in the same words: one that takes no new file of the user's (no permission, a
// read-only file system) is read-only, and one with the sticky bit keeps a file there that is neither
// the user's nor in a folder of the user's from being replaced (the rename's refusal, renameRefusal);
// anything else (no folder there) is left to the write, which names its cause.
enum class Holding { Database, Other };
void judgeDestinationName(const QString& destination, Holding holding);

// A file about to be replaced, made what SQLite would make of it at its next open and held so while
// it is replaced. What stands at its journals' names is judged first (judgeJournalNames): anything
// but a plain file or a link there, and a journal or link the user may not remove, refuses it before
// anything changes, and a link goes (never what it leads to). A hot journal beside the file (a write a
// crash cut short) is then rolled back into it and a write-ahead log folded in, the file left in
// rollback-journal mode; SQLite's exclusive lock is held on it while this lives, so that no other
// program begins a write into it, and the journal files still beside it, which no write needs now, are
// removed, each removal checked. The new file put in its place then never meets a journal of the old
// one, and at no moment does the old file need a journal that is not beside it. A file with no journal
// file beside it is left alone; journal files beside no file belong to none and are removed, and so
// are those of a file no open can read as a database (damaged, no database, or of a schema format no
// SQLite here reads): the user chose to replace a file nothing can read. A file whose journals cannot
// be rolled in is refused, a FileRefusedError naming what refused and why: another program holds it,
// the user may not read or write it or a journal, the folder will not let a journal go.
class JournalsRolledIn {
  public:
    explicit JournalsRolledIn(const QString& path);
    ~JournalsRolledIn();
    JournalsRolledIn(const JournalsRolledIn&) = delete;
    JournalsRolledIn& operator=(const JournalsRolledIn&) = delete;

  private:
    sqlite3* connection_ = nullptr;
};

// A database file whose bytes are about to be read as they stand (to copy or compress it), read the
// way howToRead decides (readLookingAgain), after what stands at its journals' names was judged
// (judgeJournalNames). Read in place: a hot journal beside it rolled back into it, what a write-ahead
// log holds folded in, as SQLite's own checkpoint would, the file left in that mode; nothing else is
// written: a file whose log is empty, or that has none, is only read, also where the user may only
// read it, and one whose log the user may not fold in is read through SQLite (copyInto). SQLite's
// lock is then held on it while this lives, so that no other program's write reaches the file while
// its bytes are read. Read with no lock (ReadWay::Unlocked): stamped before (FileStamp), the reader
// checks after its read that nothing changed (unchanged) and reads it again; a log that came while
// the read waited for the stamp to settle is looked at again, never left out of the read; and a log
// with no index beside it is copied with the file and folded into the copy (copyInto). A file that
// changed while it was looked at and opened is read again here; one still changing after
// kUnlockedReadTries is refused as in use, never as damaged or read-only for what its owner's program
// did meanwhile. A file SQLite cannot read so is refused naming it where it really is: another program
// holds it, a journal that needs rolling in cannot be, it is damaged (DamagedDatabaseError), no
// database, or of a schema format no SQLite here reads.
class DatabaseReadWhole {
  public:
    // A file that lacks one of tables (a project another program emptied, or wrote over with another
    // database) is refused naming it, before anything is read of it.
    explicit DatabaseReadWhole(const QString& path, const QStringList& tables = {});
    ~DatabaseReadWhole();
    DatabaseReadWhole(const DatabaseReadWhole&) = delete;
    DatabaseReadWhole& operator=(const DatabaseReadWhole&) = delete;
    // Whether the bytes on the disk do not hold the file as SQLite reads it: its write-ahead log holds
    // commits that the user may not fold into it (another user's project, which the user may only
    // read). Such a file is copied by copyInto.
    bool readThroughSQLite() const { return throughSQLite_; }
    // Whether the file is still what it was when this read began, and the open file handle (when one
    // is given) is still the file at its name: always, while a lock holds other programs' writes off.
    bool unchanged(int handle = -1) const;
    // Copies the file as the read sees it, the log's pages included, into the empty file at copy, page
    // by page (SQLite's backup), so that memory stays the same at any size; a log read with no lock
    // is copied beside the copy and folded into it there, and a file that changed meanwhile is a
    // ChangedWhileRead, the copy emptied. What the copy's writes met is refused naming destination,
    // and so is a copy's name SQLite cannot open (refuseWorkFilePastSQLitesLimit); what the read met,
    // the file.
    void copyInto(const QString& copy, const QString& destination) const;

  private:
    // One open of the file, the way decided: the refusal of what it met, thrown.
    void open(ReadWay way, const QStringList& tables);
    void copyWithLogInto(const QString& copy, const QString& destination) const;
    QString file_;
    sqlite3* connection_ = nullptr;
    bool throughSQLite_ = false;
    bool logCopied_ = false;
    std::optional<FileStamp> unlocked_;
};

// Whose failure SQLite's backup of a database into a copy reports, by its extended result code: SQLite
// keeps either side's on the copy's connection. Only what a write meets (the disk full, a write, a
// truncation or a sync the system refused) is the copy's; anything else is the read of the file
// copied, a read the system refused for a failing device among them (EIO, ENXIO and ERANGE, which
// SQLite's file layer calls a corrupt file system). The one judge for every copy SQLite's backup makes.
bool backupFailedWritingTheCopy(int code);

// Whether a read of the file as DatabaseReadWhole reads it may go through SQLite (readThroughSQLite),
// told before it is read: a write-ahead log beside it, where another program may keep rows, and the
// file, the log or its index the user may not write, so that no log could be folded in. For a command
// that judges, before it closes the project, the name its copy will be written under.
bool mayBeReadThroughSQLite(const QString& path);
}  // namespace zv
