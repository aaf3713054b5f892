#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/appcontext.h"
#include "common/filechooser.h"
#include "common/fileops.h"
#include "common/prompter.h"

namespace zv::test {

// Path of a file in the shipped data folder.
QString dataFile(const QString& name);

// A program folder in a temporary directory holding the four databases built from the shipped
// SQL, and the settings store emptied; what a fresh installation looks like.
class ProgramFolder {
  public:
    ProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const;
    // A new project file made from the template, as 新建工程 makes one.
    QString newProject(const QString& name) const;

  private:
    QTemporaryDir dir_;
};

// An application context over a fresh program folder, with scripted message boxes and dialogs.
struct ContextFixture {
    ContextFixture();
    ProgramFolder folder;
    ScriptedPrompter prompter;
    ScriptedFileChooser chooser;
    AppContext ctx;
    // Opens the three shared databases as start-up does.
    void openSharedDatabases();
    // A new project made from the template, opened as the open project.
    Database& openProject(const QString& name);
};

// A connection to a file as another program would open it, without the settings the program's own
// connections carry: how tests put into a file what the program itself never writes. Throws
// std::runtime_error when a statement fails.
class PlainConnection {
  public:
    explicit PlainConnection(const QString& path);
    ~PlainConnection();
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;
    void exec(const QString& sql);

  private:
    QString name_;
};

// Another program holding the file, as a second window or a file browser's preview does. With a read
// held, the program's connection can still write but cannot commit (SQLITE_BUSY); with a write held,
// it cannot write either; held exclusively, it cannot even read. That connection stops waiting for
// the lock at once, so a refused write or commit takes no time.
class FileHeldByAnother {
  public:
    enum class Hold { Read, Write, Exclusive };
    explicit FileHeldByAnother(Database& writer, Hold hold = Hold::Read);
    ~FileHeldByAnother();
    FileHeldByAnother(const FileHeldByAnother&) = delete;
    FileHeldByAnother& operator=(const FileHeldByAnother&) = delete;
    // Ends the hold; the writer waits for locks as before.
    void release();

  private:
    Database& writer_;
    int busyTimeout_ = 0;
    std::unique_ptr<PlainConnection> reader_;
};

// Each wait of a connection for a file another program holds runs the check, in the place of the busy
// timeout and on the thread that waits: what the program shows while it waits. The check is given
// how many times it ran before and returns whether to try again; until the end of the scope, after
// which the busy timeout is the one before.
class BusyWaitWatch {
  public:
    BusyWaitWatch(Database& db, std::function<bool(int before)> check);
    ~BusyWaitWatch();
    BusyWaitWatch(const BusyWaitWatch&) = delete;
    BusyWaitWatch& operator=(const BusyWaitWatch&) = delete;

  private:
    Database& db_;
    int busyTimeout_ = 0;
    std::function<bool(int)> check_;
};

// Another program holding the file exclusively (FileHeldByAnother) while each time the program's
// connection would wait for it is counted, and given up at once: how a test sees that a command asked
// for the held file once, not once per list.
class FileHeldCountingWaits {
  public:
    explicit FileHeldCountingWaits(Database& writer);
    int waits() const { return waits_; }

  private:
    FileHeldByAnother held_;
    int waits_ = 0;
    BusyWaitWatch watch_;
};

// The disk under a file filling up while the program writes it: the program's connection may let the
// file grow by the given number of pages, then SQLite refuses the write that needs one more with
// SQLITE_FULL, as on a full disk. The limit is lifted when the scope ends.
class DiskFillingAfter {
  public:
    DiskFillingAfter(Database& writer, int pages);
    ~DiskFillingAfter();
    DiskFillingAfter(const DiskFillingAfter&) = delete;
    DiskFillingAfter& operator=(const DiskFillingAfter&) = delete;

  private:
    Database& writer_;
};

// A command run again and again while the disk under the open project fills at each point of it in
// turn: first with no room for the file to grow, then a page more each time, until the command runs
// without a message. After each refused run, expect() checks the messages it showed and what it
// left, and the prompter is cleared for the next run. The number of refused runs; -1 when a check
// failed, or the command still found no room after more pages than any test writes.
int RunAsTheDiskFills(ContextFixture& f, const std::function<void()>& run,
                      const std::function<void(const std::vector<ScriptedPrompter::Asked>&)>& expect);

// Each statement a connection begins, as it begins, runs the check with the statement's text, until
// the end of the scope: how a test counts what a calculation reads, or stops at a point of it.
class StatementWatch {
  public:
    StatementWatch(Database& db, std::function<void(const char* sql)> check);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

  private:
    void* connection_;
    std::function<void(const char*)> check_;
};

// Another program saving the file beside the program's connection, as a second running copy of the
// program saves what its user typed: once in each transaction of that connection, with save (one
// statement, ?1 bound to the save's text, savedText(n) for the n-th). Its save waits for the file as
// the program's statements do: one the program holds up stays where it stopped and goes on once the
// program lets it. When says at what moment of the program's transaction it saves.
class OtherProgramSaving {
  public:
    enum class When {
        // Its save is written and not yet committed as the program's transaction begins; it commits
        // while the program waits for the file.
        UnderWay,
        // It saves as soon as the program's transaction holds the file: right after its begin when
        // the begin took the write lock, else between its first read and its first write. A save
        // held up goes on once the transaction has ended.
        Midway,
    };
    OtherProgramSaving(Database& program, When when, const QString& save);
    ~OtherProgramSaving();
    OtherProgramSaving(const OtherProgramSaving&) = delete;
    OtherProgramSaving& operator=(const OtherProgramSaving&) = delete;
    // Takes a save held up to its end, with the program's connection out of its transaction; a save
    // the file still refuses fails the test.
    void finish();
    // The saves that went through.
    int saved() const { return saved_; }
    static QString savedText(int n);

  private:
    void seeStatement(const char* sql);
    // Takes the save as far as the file lets it at once (to its commit when commit); true when it
    // has gone through, or none was under way.
    bool goOn(bool commit);
    void* program_;
    void* other_ = nullptr;
    When when_;
    QString save_;
    enum class Stage { None, Wanted, Written } stage_ = Stage::None;
    bool armed_ = true;
    int saved_ = 0;
    std::optional<BusyWaitWatch> waits_;
    std::optional<StatementWatch> statements_;
};

// A command run in a child process that is killed (SIGKILL, as by kill -9) as it begins its n-th
// statement on the open project, for n = 1, 2, ... until it runs through: after each kill, expect()
// checks what the file holds. The child works on the project's connection as fork copied it, which
// holds no lock while the test waits. The number of kills; -1 when a check failed or the child ended
// otherwise.
int RunKilledAtEachStatement(ContextFixture& f, const std::function<void()>& run,
                             const std::function<void()>& expect);

// A supplementary machine 1101 and a machine group 1201 of two of it: rows for the machine costs.
void addMachineGroup(Database& project);

// Every table of a database with its rows in stored order: what a file holds, to compare as a whole.
using TableRows = std::map<QString, std::vector<QVariantList>>;
TableRows everyTable(Database& db);
// The names of the tables whose rows differ between two such readings.
QStringList differingTables(const TableRows& a, const TableRows& b);
// What a run refused for a full disk shows and leaves: one message, under the title, naming the full
// disk under the file, and every table of the file as it was before.
void expectFullDiskRefusal(const std::vector<ScriptedPrompter::Asked>& asked, const QString& title,
                           Database& db, const TableRows& before);

// A file's bytes (empty when it cannot be read), and a file written with the given bytes.
QByteArray contents(const QString& path);
void writeFile(const QString& path, const QByteArray& data);
// Overwrites the first page of the table in the database's file, so that a read of the table finds
// it damaged; the connection sees it once it reads the page from the file again.
void damageTablePage(Database& db, const QString& table);

// Empties the per-user settings store.
void clearSettings();

// A file's permission bits (as `stat -c %a` shows them, read as octal), -1 when there is no file; and
// one set.
int fileMode(const QString& path);
void setFileMode(const QString& path, int mode);

// The process's umask set for a scope, as a user's shell would have it.
class ScopedUmask {
  public:
    explicit ScopedUmask(int mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    int before_;
};

// The test's thread held to the permission bits for a scope, as an ordinary user is: root (as the
// tests run) loses the powers that let it read and write past them and give a file away; with
// groups, it is a member of those besides its own, as a user in a team is. For an ordinary user
// nothing changes. Throws std::runtime_error when the system does not let the powers go.
class AsOrdinaryUser {
  public:
    explicit AsOrdinaryUser(const std::vector<unsigned>& groups = {});
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

  private:
    unsigned effective_[2] = {};
    std::vector<unsigned> groups_;
    bool groupsSet_ = false;
};

// A file's owner and group, as `stat -c %u:%g` shows them; and the two set.
QString fileOwner(const QString& path);
void setFileOwner(const QString& path, unsigned user, unsigned group);
// A refusal's text as a table of cases gives it: %1 the file, %2 its folder.
QString told(const QString& pattern, const QString& file, const QString& folder);
// An entry, a link itself included, made another user's (nobody's, 65534).
void giveToAnother(const QString& path);
// What a user may find at a name that is no plain file: a fifo, a socket, a device node (with the null
// device's numbers: root, as the tests run, may make one), or a link to a device node beside it (named
// path with "-device"). Throws std::runtime_error when the system refuses to make it.
enum class NoPlainFile { Fifo, Socket, Device, LinkToDevice };
void makeNoPlainFile(const QString& path, NoPlainFile kind);
const NoPlainFile kNoPlainFiles[] = {NoPlainFile::Fifo, NoPlainFile::Socket, NoPlainFile::Device,
                                     NoPlainFile::LinkToDevice};
// Where the system finds it: the device beside a link, else the path itself.
QString whereNoPlainFileIs(const QString& path, NoPlainFile kind);

// A path of exactly that many bytes, as the system holds it, under folder (where it really is) and
// ending in ending: folders of 100 characters made as deep as it takes, a name of 'p's filling the rest.
QString pathOfLength(const QString& folder, int bytes, const QString& ending);

// The folder made another user's, open to all with the sticky bit, as a shared folder often is: only
// the owner of an entry, or of the folder, may remove or replace it there.
void makeAnothersStickyFolder(const QString& folder);

// A folder on a disk of its own that is full: a small file system mounted over it for the scope
// (what was in the folder is hidden meanwhile), of size bytes. fill() takes the room left once the
// test has put its files there, with a file "filler". Root, as the tests run, may mount one; where
// the system refuses, mounted() is false and why() says so.
class FullDisk {
  public:
    explicit FullDisk(const QString& folder, qint64 size = 1024 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool mounted() const { return why_.isEmpty(); }
    const QString& why() const { return why_; }
    // Leaves room for about that many bytes more, in whole pages.
    void fill(qint64 room = 0) const;

  private:
    QString folder_;
    QString why_;
};

// The process's numbers in a locale whose decimal mark is a comma for the scope, as a user's
// LC_NUMERIC=de_DE.UTF-8 has them once Qt has set the process locale, and put back after: an installed
// one, else one made from the system's locale sources (LOCPATH, for the scope too). Where neither is
// to be had, set() is false and why() says so.
class CommaLocale {
  public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool set() const { return why_.isEmpty(); }
    const QString& why() const { return why_; }

  private:
    QByteArray before_;
    std::optional<QByteArray> locpath_;
    QString made_;
    QString why_;
};

// An environment variable set for the scope, as a user's shell would have it (TMPDIR, the folder the
// workbook library takes for its scratch files), and put back as it was after.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const QString& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    std::optional<QByteArray> before_;
};

// Another user's program, in a process of its own with the powers the tests run with, which works on a
// project in write-ahead-log mode when asked, as that user's program does while a colleague reads the
// file. Start it before the test's thread gives its powers up (AsOrdinaryUser).
class OwnersProgram {
  public:
    explicit OwnersProgram(const QString& path);
    ~OwnersProgram();
    OwnersProgram(const OwnersProgram&) = delete;
    OwnersProgram& operator=(const OwnersProgram&) = delete;
    // A save: opens the project, runs the statements in one transaction, commits and closes, which
    // folds the log into the file and removes the log and its index. True when all of it went.
    bool save(const QByteArray& sql);
    // Opens the project and commits the statements into its log, kept open (the log and its index
    // beside the file) until close(), which folds the log in and removes both.
    bool openAndWrite(const QByteArray& sql);
    // Commits the statements in one transaction into the project it has open (openAndWrite), which stays
    // open.
    bool write(const QByteArray& sql);
    bool close();
    // With the project open, the moment its program makes the log's index anew (as the open of a file
    // no other program has open does) and has not filled it yet: the index's header empty, as a reader
    // then finds it, until the owner's next statement fills it again.
    bool makeIndexAnew();
    // Statements that fill the table "saved" with 300 rows of ten thousand bytes marked with
    // generation, and set the labour rate price2 to it: pages at both ends of a file grown larger than
    // SQLite's page cache, so that a read of parts of two saves shows.
    static QByteArray generation(int generation);

  private:
    bool ask(char command, const QByteArray& sql);
    int child_ = -1;
    int requests_ = -1;
    int replies_ = -1;
};
// Runs work in a child process with mounts of its own, changed first by prepare, as a container or a
// chroot has them: the child's words, empty when work went through. Needs root; why not, in skipped.
QString inOwnMounts(const std::function<void()>& prepare, const std::function<QString()>& work,
                    QString& skipped);
// Mounts an empty file system of the memory's over folder, for inOwnMounts' prepare.
void mountOver(const QString& folder, const char* options, unsigned long flags = 0);

// The locks this process holds on the file at path, as the system lists them (/proc/locks): each as its
// kind, whether it reads or writes, and the range of bytes it holds, in order.
QStringList locksHeldOn(const QString& path);

// The generations the table "saved" and the labour rates of a project hold, each once (a generation
// whose 300 rows are not all there, negated).
QList<int> savedGenerations(Database& db);

// Another program's commit of the statements of sql in one transaction, by a connection of its own
// to the database file at path that does not wait for a lock: true when it went through, false when
// it was refused (the file held: SQLITE_BUSY) with nothing of it stored.
bool AnotherProgramCommits(const QString& path, const QByteArray& sql);

// The stamps of files taken for the scope (setStampWatch) see the times a file system with a clock of
// its own gives them: whole ticks of tick seconds, no fraction, ahead of this machine's clock by ahead
// seconds, as a file server's; a server's ticks begin at the scope's start (its clock has a phase of
// its own), this machine's at its whole seconds. Each pause of the wait for a stamp to settle is counted
// and runs atPause.
class FileSystemClock {
  public:
    FileSystemClock(qint64 ahead, int tick, std::function<void()> atPause = {});
    ~FileSystemClock();
    FileSystemClock(const FileSystemClock&) = delete;
    FileSystemClock& operator=(const FileSystemClock&) = delete;
    int pauses() const { return pauses_; }

  private:
    int pauses_ = 0;
};

// Another program's commit landing between two statements of a command, as it may at any moment:
// before the first statement on the database file at `watched` (path when empty) that `at` picks (each
// statement the layer runs on it, or on a copy of its state, is offered, until one is picked), the
// statements of `sql` are committed into the file at path as AnotherProgramCommits does. The watch
// (setStatementWatch) is there for the scope.
class CommitBetweenStatements {
  public:
    CommitBetweenStatements(const QString& path, std::function<bool(const QString& sql)> at, QByteArray sql,
                            const QString& watched = QString());
    ~CommitBetweenStatements();
    CommitBetweenStatements(const CommitBetweenStatements&) = delete;
    CommitBetweenStatements& operator=(const CommitBetweenStatements&) = delete;
    // Nothing until the statement picked came; then whether the commit went through, or was refused
    // because the file was held (SQLITE_BUSY), with nothing of it stored.
    std::optional<bool> committed() const { return committed_; }

  private:
    QString path_;
    QByteArray sql_;
    std::optional<bool> committed_;
};

// The statements of another program's commit that changes the decimals of the report options and
// every amount of the fund flow.
extern const char* const kOptionsAndFundFlowChange;

// An output of the project at path (a table drawn, a report run) made while another program commits a
// change of the report options and the fund flow (kOptionsAndFundFlowChange) just before the output's
// first read of the options, in the rollback-journal mode and then in the write-ahead-log mode
// (toLogMode switches the project): in both modes the commit goes through at once, since the output
// holds nothing of the project while it forms its reports (holder: what would hold the file), and the
// output is that of the state before the commit, options and table alike; an output made after it
// differs.
void ExpectOneStateWhileTheFundFlowChanges(const QString& path, const std::function<void()>& toLogMode,
                                           const std::function<std::string()>& output, const char* holder);

// The text of each page of a PDF, as the reader (pdftotext) extracts it, blanks run together.
QStringList pdfPages(const QString& path);

// replaceFile's system calls watched for the scope (setFileCallWatch), none after it: each is kept
// with the mode of the file it is made on, as lstat gives it (a link's is 0777; -1: nothing there;
// a partial file with no name yet: its own), and then passed to the check, whose error number fails it.
class FileCallsWatched {
  public:
    struct Seen {
        FileCall call;
        QString name;
        int mode;
    };
    explicit FileCallsWatched(FileCallWatch check = {});
    ~FileCallsWatched();
    FileCallsWatched(const FileCallsWatched&) = delete;
    FileCallsWatched& operator=(const FileCallsWatched&) = delete;
    const std::vector<Seen>& seen() const { return seen_; }
    // The calls in their order, one Write for each run of writes.
    std::vector<FileCall> order() const;

  private:
    std::vector<Seen> seen_;
};

// How replaceFile makes its partial file: without a name where the file system allows it, or under a
// name, as on a file system that does not.
enum class PartialMade { Unnamed, Named };
// A check for FileCallsWatched (or a watch) that makes the partial file as asked: for Named, the
// Create of a file without a name (the call names its folder) is refused as not supported there.
int partialMadeAs(PartialMade made, FileCall call, const QString& name);

// Work run in a child process that is killed (SIGKILL, as by kill -9) as replaceFile is about to make
// the call at() picks, which is not made: what a crash there leaves. The child's calls go through
// watch first. True when the child was killed there; a failure is added when it ended otherwise.
bool RunKilledAtFileCall(const std::function<bool(FileCall call, const QString& name)>& at,
                         const std::function<void()>& work, const FileCallWatch& watch = {});

// Work run in a child process that is killed (SIGKILL) as a connection it opens is about to commit a
// transaction after SQLite has written its rollback journal beside the file: a crash that leaves a hot
// journal. True when the child was killed there; a failure is added when it ended otherwise.
bool RunKilledAtJournaledCommit(const std::function<void()>& work);

// Work run in a child process that stops as replaceFile is about to make the call at() picks, until
// finish() lets it go on: another program's replacement under way. The child's calls go through watch
// first. Killed if never let go.
class PausedInChild {
  public:
    PausedInChild(const std::function<bool(FileCall call, const QString& name)>& at,
                  const std::function<void()>& work, const FileCallWatch& watch = {});
    ~PausedInChild();
    PausedInChild(const PausedInChild&) = delete;
    PausedInChild& operator=(const PausedInChild&) = delete;
    // Whether it stopped there, and the name of the file the call was to be made on.
    bool paused() const { return paused_; }
    const QString& at() const { return name_; }
    // Lets it go on; true when the work then ended without a failure.
    bool finish();

  private:
    int child_ = -1;
    int go_ = -1;
    bool paused_ = false;
    QString name_;
};

// The fifos in a folder and those under it, watched for the scope: a command that waits on one for
// longer than any command may (a hang) has its wait ended, the fifo opened for writing and closed, so
// that the test fails instead of waiting for ever. waitedOn() tells whether that was needed.
class FifosWatched {
  public:
    explicit FifosWatched(const QString& folder);
    ~FifosWatched();
    FifosWatched(const FifosWatched&) = delete;
    FifosWatched& operator=(const FifosWatched&) = delete;
    bool waitedOn() const { return waitedOn_; }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool over_ = false;
    std::atomic<bool> waitedOn_{false};
    std::thread watch_;
};

}  // namespace zv::test
