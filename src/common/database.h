#pragma once

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/filerefusal.h"

struct sqlite3;

namespace zv {

// Whether a trapped failure is a refusal by the file (a read or write it refused), not one of the
// data.
inline bool RefusedByTheFile(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const FileRefusedError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The row an edit was to be written into is no longer in the file: another program deleted it. Its
// edits can never be written, so the binding has let them go; retyping cannot help.
class RowGoneError : public DbError {
  public:
    explicit RowGoneError(const QString& table);
};

// The text of a refusal by the file, the one way it is built: the file and its cause, after the words
// of a command that keeps a text of its own (lead, with its own separator).
QString RefusalText(const FileRefusedError& refused, const QString& lead = QString());
// The message of a failed read or write: a refusal by the file names its cause, and a row another
// program deleted says so, since retyping cannot help; any other failure gets the caller's own
// message.
QString FailureText(const std::exception& e, const QString& otherwise);
// The same with the general message of an operation that failed: "操作出错! " and the reason.
inline QString OperationFailedText(const std::exception& e) {
    return FailureText(e, QStringLiteral("操作出错! ") + QString::fromUtf8(e.what()));
}
// A command's own text for its failure, with the file and its cause under it when the file refused
// (busy, read-only, full): what failed in the command's words, and why in the file's.
QString FailureTextWithCause(const std::exception& e, const QString& commandText);

// A database that lacks a table every project has (an empty file is one): no project file, which no
// rebuild can make one. Not a refusal by the file: trying again or repairing cannot help.
class NotAProjectError : public DbError {
  public:
    NotAProjectError(const QString& path, const QString& table);
    const QString& path() const { return path_; }
    const QString& table() const { return table_; }

  private:
    QString path_;
    QString table_;
};

// A file whose schema holds what this program never creates and what would run code of the file's
// own on every read or write of a table (a generated column, an index on an expression or with a
// WHERE, a CHECK constraint, a default that is an expression), a virtual table, or, in a file opened
// for writing, an id column that is not its table's row key.
class ForeignSchemaError : public DbError {
  public:
    explicit ForeignSchemaError(const QString& path);
    const QString& path() const { return path_; }

  private:
    QString path_;
};

// A row read from a table together with its rowid, which is how a row is edited or deleted later.
struct Row {
    qint64 rowid = 0;
    QSqlRecord record;

    QVariant value(const QString& field) const { return record.value(field); }
    bool isNull(const QString& field) const { return record.isNull(field); }
};

using FieldValues = std::vector<std::pair<QString, QVariant>>;

class CopyMemory;
class Database;
class FileInUse;
class PartialFile;
enum class ReadWay;

// The rows of a statement run through the layer. Its next() is the one rule of every read: a step
// that fails (an I/O error, a damaged page, no memory) throws the file's failure and is never taken
// for the end of the rows.
class Query {
  public:
    bool next();
    QVariant value(int index) const { return query_.value(index); }
    QVariant value(const QString& name) const { return query_.value(name); }
    bool isNull(int index) const { return query_.isNull(index); }
    QSqlRecord record() const { return query_.record(); }
    QVariant lastInsertId() const { return query_.lastInsertId(); }
    int numRowsAffected() const { return query_.numRowsAffected(); }
    // Ends the read before the statement goes, so that a later statement is not held up by it.
    void finish() { query_.finish(); }

  private:
    friend class Database;
    Query(Database& db, QSqlQuery query) : db_(&db), query_(std::move(query)) {}
    Database* db_;
    QSqlQuery query_;
};

// One SQLite file opened under a connection name of its own. Values are always bound; table and
// field names come from the program's own code and are checked and quoted, never taken from input.
class Database {
  public:
    // Opens an existing SQLite file for reading and writing. A missing file, or one that is not an
    // SQLite database, throws DbError: SQLite would otherwise create an empty database in its place;
    // one whose schema cannot be read for damage throws DamagedDatabaseError.
    // Files come from other people, so a file's schema never runs code of its own: triggers and views
    // are off and SQLite's defensive mode is on for every connection. A read-only connection never
    // writes the file: every statement that would is refused. An immutable connection takes no locks
    // and makes no journal, -wal or -shm file beside the file, so that it leaves a write-ahead-log file
    // exactly as it found it; only for a file that nothing writes while it is open.
    // Any other file is read the way howToRead decides (readLookingAgain: looked at again when its
    // owner's program opened or closed it between the look and SQLite's open). A file in
    // write-ahead-log mode read with no lock (read only with no log beside it, or another user's file
    // the user may not write, with no log or with a log no program keeps an index of) is never read in
    // place: any lock would leave the reader's -wal and -shm beside it, which its owner could not
    // write, and no lock lets its owner's saves in halfway. It is read from a snapshot instead, a
    // private copy of one state the file had (SourceFile::copyInto: read again while its owner saves,
    // refused as in use when that goes on, a log with no index folded into it), made in workFolder
    // (the program's own work folder, AppContext::defaultTempFolder, when empty) and removed with the
    // connection; the connection still names the file. A work folder whose snapshot's path SQLite
    // could not open, or whose disk is full, is refused naming the folder. Its owner's later saves are
    // seen at the next open. Another user's file whose owner's program has it open is read in place
    // through its log, read-only, making nothing beside it (ReadWay::ThroughLog).
    enum class Access { ReadWrite, ReadOnly, Immutable };
    static std::unique_ptr<Database> open(const QString& path, Access access = Access::ReadWrite,
                                          const QString& workFolder = QString());
    // A project file: opened as open() does, and refused with NotAProjectError naming the first of
    // the project's tables it lacks, with DamagedDatabaseError when it fails SQLite's full check,
    // since calculations on a damaged file give results no one can explain, and, before both, with
    // ForeignSchemaError when its schema holds what holdsForeignSchema names.
    static std::unique_ptr<Database> openProject(const QString& path, Access access = Access::ReadWrite,
                                                 const QString& workFolder = QString());
    // Those checks of a project, applied to the database this connection reads: for a copy of one
    // state (copyOfOneState), to the state copied, named by the file it was taken from. rowsWrittenBack
    // as holdsForeignSchema takes it.
    void refuseUnlessProject(bool rowsWrittenBack);
    // The tables every project has had from its template on: a file without them (an empty file is
    // an empty database to SQLite) is no project, and every command would fail on it.
    static const QStringList& projectTables();
    // Creates (or truncates) a database file and runs an SQL script in it; used by the build and tests.
    static std::unique_ptr<Database> create(const QString& path);

    // A private copy of the state the file has now, taken under one read of it and read from then on
    // with nothing of the file held: another program's save waits for the copy alone, however long the
    // reads of the copy take. A file in the rollback-journal mode is copied as its bytes stand under
    // the read's lock, through the connection's own file layer; one read through a write-ahead log,
    // whose state holds the log's pages too, page by page by SQLite's backup. In memory for a file of
    // up to kLargestCopyInMemory bytes (made ready, and the file's bytes read into it once, before the
    // file is held), else in the work folder the file was opened with, removed with the copy. The copy
    // only reads, and names the file it was taken from in what it tells: a read the file refused while
    // it was copied (the first read before the lock too) is the file's refusal, with its cause; the
    // work folder's own refusal (a write of the copy) names the folder.
    static constexpr qint64 kLargestCopyInMemory = qint64(256) << 20;
    std::unique_ptr<Database> copyOfOneState(qint64 largestInMemory = kLargestCopyInMemory);
    // Whether this connection reads one state of its file with nothing of it held, so that an output
    // or an import reads it as it is, with no copy: an immutable one (a private file of the program's,
    // or the snapshot another user's file is read from), which nothing writes while it is open.
    bool readsOneState() const { return access_ == Access::Immutable; }
    // One state of the file as it is now, for an output to read with nothing of the file held
    // (ReadOneState): this connection itself when it reads one already (readsOneState), else a copy of
    // the state (copyOfOneState). The copy is kept and given again while the file is unchanged: in the
    // rollback-journal mode every commit changes the file's header (its change counter), which is read
    // again under a read lock, as SQLite keeps its own page cache by it; a file read through a
    // write-ahead log is copied again each time, and its copy goes with its output. A second table
    // drawn of a project nobody saved meanwhile costs no copy. The copy kept goes with this connection,
    // once this connection writes the file, or at the first output after another program changed it,
    // before the next copy is made.
    // A file read in place whose path now names another file, or none (the owner's compaction, a file
    // renamed over it), is refused as moved, as a write of it is: the file opened is not printed as the
    // project. One another program set to write-ahead-log mode since this connection opened it in the
    // rollback-journal mode is read as an open would read it now (howToRead), never told read-only for
    // the log and index this connection could not make beside it.
    std::shared_ptr<Database> oneStateNow();
    // For a copy of one state: how long the file it was taken from was held the last time it was
    // given, from the read lock taken to the end of the copy's read (or of the look that found the file
    // unchanged); zero for any other connection.
    std::chrono::nanoseconds fileHeldFor() const { return fileHeldFor_; }

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return path_; }
    QSqlDatabase handle() const;
    // Whether the connection holds its file between statements: in write-ahead-log mode, read in place
    // or through its owner's log, SQLite keeps a lock on the file and the log's index mapped for as long
    // as the connection is open. Another connection of the program to the file shares that hold (it
    // reads what this one holds mapped, not what is beside the file now), and a read of the file's bytes
    // outside SQLite lets go of its lock behind SQLite's back. A snapshot holds nothing of the file, and
    // a file in rollback-journal mode is held only while a statement or a transaction runs. Told by the
    // header of the file the connection has open, read through its own handle.
    bool holdsFileBetweenStatements() const;

    // Runs one statement with bound values; throws on failure.
    Query exec(const QString& sql, const QVariantList& values = {});
    // The next row of a statement run on this connection: false after the last row, and the file's
    // failure thrown when the step fails. Every read of rows goes through it, also that of a
    // statement a calculation prepares and keeps.
    bool next(QSqlQuery& query);
    // Runs a script of several statements separated by ";" (quotes and comments respected).
    void execScript(const QString& script);

    // The first row, in stored order, whose field equals the value. Text compares case-insensitively.
    std::optional<Row> seekFirst(const QString& table, const QString& field, const QVariant& value);
    // One field of that first row: nothing when no row matches, else the field's value (null when
    // empty). Reads only the one field, where a wide table's whole row would cost far more.
    std::optional<QVariant> seekField(const QString& table, const QString& keyField, const QVariant& key,
                                      const QString& field);
    // The values of the first row a query of the program's own returns, nothing when none: a
    // single-row read whose statement is prepared once per connection and SQL text.
    std::optional<QVariantList> readFirst(const QString& sql, const QVariantList& values = {});
    // Every row in stored (rowid) order, or in the given order when one is named.
    std::vector<Row> readAll(const QString& table, const QString& orderBy = QString());
    // The rows whose field equals the value (text ignoring case), in stored or the given order.
    std::vector<Row> readWhere(const QString& table, const QString& field, const QVariant& value,
                               const QString& orderBy = QString());
    std::optional<Row> readRow(const QString& table, qint64 rowid);
    qint64 count(const QString& table);
    // The table's columns with their declared types, in table order.
    std::vector<std::pair<QString, QString>> columns(const QString& table);

    qint64 addRow(const QString& table, const FieldValues& values);
    // Writes the fields of the row with that rowid; a row that is not there throws DbError.
    void editRow(const QString& table, qint64 rowid, const FieldValues& values);
    void deleteRow(const QString& table, qint64 rowid);
    void deleteAll(const QString& table);

    bool hasTable(const QString& table);

    // SQLite's consistency check of the whole file. Quick checks the structure of every page but not
    // that each index agrees with its table, which the full check does too, in some tens of
    // milliseconds for a large project. A file too damaged for the check to run is not intact either.
    enum class Check { Quick, Full };
    bool isIntact(Check check);
    // Whether the schema holds what the program never makes: a generated column, an index on an
    // expression or with a WHERE, a CHECK constraint, or a default other than a short literal (each
    // runs the file's own expression on every read or write of its table), a virtual table, or, when
    // rowsWrittenBack, an id column that is not the row key (the program reads ids and writes back by
    // rowid; a file only read may repeat its ids). A file too damaged for its catalogue to be read
    // throws DamagedDatabaseError.
    bool holdsForeignSchema(bool rowsWrittenBack = true);

    // What a transaction is for. One that writes takes the file's write lock as it begins, waiting
    // for another program's save as every statement waits (the busy timeout): begun with a read, its
    // first write would be refused at once, since SQLite neither waits to turn a read into a write nor
    // writes over a state older than another program's last save. One that only reads takes no write
    // lock, so that another program saves meanwhile.
    enum class Purpose { Writing, Reading };
    void begin(Purpose purpose = Purpose::Writing);
    // A commit that fails (the file busy, or the transaction already rolled back by SQLite) throws
    // with the connection out of the transaction and nothing of it stored.
    void commit();
    void rollback();
    // True while the connection is inside a transaction (or a savepoint).
    bool inTransaction() const;
    // True from the start of a transaction begun through this layer (a Transaction or an outermost
    // Savepoint) to its end, also when SQLite has already rolled it back for a full disk or an I/O
    // error: until that scope ends, every statement throws the failure that ended the transaction,
    // so that nothing of the run goes on in autocommit.
    bool holdsTransaction() const { return owned_; }
    // How long a statement waits for a file another program holds before the file refuses it: the
    // busy timeout, kBusyTimeout unless set otherwise; 0 refuses at once.
    static constexpr int kBusyTimeout = kBusyTimeoutMilliseconds;
    void setBusyTimeout(int milliseconds);

    // Quotes a name from the program's own fixed lists; anything that is not a plain name throws.
    static QString quoteName(const QString& name);

    // Throws the failure of a statement run on this connection outside the layer's own methods (a
    // prepared statement a calculation keeps): a refusal by the file is a FileRefusedError with its
    // cause, anything else a DbError naming the file and what is wrong with it, in the program's words.
    [[noreturn]] void raise(const QSqlError& error);
    // Throws the failure that ended the transaction this connection holds, if SQLite has rolled it
    // back, whether or not a statement of the run saw the failure; a statement run outside the
    // layer's methods calls it first.
    void checkTransaction();

  private:
    friend class Transaction;
    friend class Savepoint;
    Database(QString path, QString connection);
    // Opens the connection of the handle as set up, hardened against the file's own code. At the first
    // open, opening is the file where it really is, which a refusal of the open names.
    void connect(const QString& opening = QString(), Reading reading = Reading::ToWrite);
    // One open of a file read the way decided, and the snapshot a read with no lock is made from.
    static std::unique_ptr<Database> openAs(const QString& path, Access access, ReadWay way,
                                            const QString& workFolder);
    static std::unique_ptr<PartialFile> makeSnapshot(const QString& path, const QString& workFolder);
    // A private file in the work folder for a copy of a file (a snapshot, a copy of one state), its
    // path judged against SQLite's limit before anything is made; what refuses it names the folder.
    static std::unique_ptr<PartialFile> makeWorkCopy(const QString& workFolder);
    // Runs work inside one read transaction of the file, its lock taken first, waited for and refused as
    // every read's is: the state work reads is one. How long the file was held for it.
    std::chrono::nanoseconds holdingTheFile(const std::function<void()>& work);
    // The header of the file this connection reads, through its own file layer: under a read lock, as
    // it stands.
    QByteArray fileHeader();
    // Copies the state this connection reads now, inside the read transaction it holds, into the empty
    // database of another connection by SQLite's backup; what the copy's writes met names copyNamed.
    void backupInto(sqlite3* copy, const QString& copyNamed);
    // What every statement of the layer does first: the statement watch sees it, the failure of a
    // transaction SQLite has ended is thrown again, and a connection left read-only is opened again.
    void beforeStatement(const QString& sql);
    // Runs one statement of transaction control, its failure classified as any other's.
    void control(const QString& sql);
    // Throws a failure of the file; while the connection holds a transaction SQLite has ended, the
    // failure that ended it is what every later statement throws.
    [[noreturn]] void throwFailure(std::exception_ptr thrown, bool refusedByFile);
    // The failure told for a transaction SQLite ended after no refusal of the run ended it: the last
    // refusal by the file seen in it, or, with none seen, that the transaction was undone.
    std::exception_ptr undoneBy() const;
    // The end of the transaction the connection holds, by whatever way it ended.
    void endTransaction() {
        owned_ = false;
        lost_ = nullptr;
        lastRefusal_ = nullptr;
    }
    // Whether the file at the path is still the one opened: a file put in its place, or none, is
    // never opened again in its stead.
    bool sameFileAtPath() const;
    // Refuses the file as moved or deleted, as a write is refused, when another file stands at the
    // path or none: what this connection reads is no longer the project's.
    void refuseIfReplaced() const;
    // Whether the file is in write-ahead-log mode by its header while this connection, which opened
    // it in place, still reads it in the rollback-journal mode: another program set the mode since.
    bool fileTurnedToLogMode();
    // Whether the file the connection holds open is the one opened and checked, and still at the path.
    bool openedFileAtPath() const;
    // Whether the system refused a read of the file for a failing device (EIO), which SQLite reports
    // as damage.
    bool readRefusedBySystem() const;
    bool owned_ = false;
    std::exception_ptr lost_;
    // The last refusal by the file inside the transaction held, which is what ended it when SQLite
    // rolls it back after a failure the run did not pass on.
    std::exception_ptr lastRefusal_;
    Access access_ = Access::ReadWrite;
    // Read through its owner's log (ReadWay::ThroughLog): it writes nothing of the file.
    bool throughLog_ = false;
    bool reopen_ = false;
    sqlite3* native_ = nullptr;
    // The device and inode of the file as opened and checked.
    std::optional<std::pair<quint64, quint64>> identity_;
    // That file, held in use while the connection is open: the clearing of what killed runs left never
    // takes it, whatever its name.
    std::unique_ptr<FileInUse> inUse_;
    // The private copy read in the file's stead, removed once the connection has closed.
    std::unique_ptr<PartialFile> snapshot_;
    // The memory a copy of one state held in memory is read from, given back once the connection has
    // closed.
    std::unique_ptr<CopyMemory> memory_;
    // For a copy of a file in the rollback-journal mode: the file's header as it was copied, by which
    // the file is known unchanged (oneStateNow); empty for any other.
    QByteArray copiedHeader_;
    // The copy oneStateNow gave last, and the rows this connection had changed by then.
    std::shared_ptr<Database> keptCopy_;
    qint64 keptCopyChanges_ = 0;
    // The single-row reads and the row writes run again and again with other values: each SQL text
    // is prepared once per connection. The caller reads the result at once and finishes it.
    QSqlQuery& runCached(const QString& sql, const QVariantList& values);
    QHash<QString, QSqlQuery> cache_;
    struct {
        QString table;
        QStringList fields;
        QString sql;
    } lastInsert_;
    QString path_;
    QString connection_;
    // The work folder the file was opened with, where a copy too large for memory is made.
    QString workFolder_;
    std::chrono::nanoseconds fileHeldFor_{};
};

// Keeps a transaction open for a scope. Its writes are stored only by commit(), whose failure (the
// file busy) throws with the transaction rolled back; a scope left without commit() rolls back.
class Transaction {
  public:
    explicit Transaction(Database& db, Database::Purpose purpose = Database::Purpose::Writing);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

  private:
    Database& db_;
    bool open_ = true;
};

// A part of a transaction that is written all or nothing: on exit without release() everything
// written since it began is undone, while the enclosing transaction goes on. Savepoints nest. One
// begun outside any transaction is a transaction of its own, which writes (Database::begin):
// release() commits it, and a commit that fails throws with everything rolled back.
class Savepoint {
  public:
    explicit Savepoint(Database& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();

  private:
    Database& db_;
    QString name_;
    bool outermost_ = false;
    bool open_ = true;
};

// The reads of a run held in one transaction on a database, so that SQLite takes its lock and looks
// for a journal once instead of at every statement; a read (Purpose::Reading), which takes no write
// lock. Nothing is begun when the connection is inside a transaction already (an enclosing run holds
// it), or when there is no database. end() ends it; a scope left without end() rolls back, which
// undoes nothing since the run only reads.
class ReadTransaction {
  public:
    explicit ReadTransaction(Database* db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    void end();

  private:
    std::optional<Transaction> transaction_;
};

// The reads of one output of the project (a workbook, a table drawn for the window, the printer or a
// PDF, a report of the runner) made from one state of each file: reads gets the state the project has
// now (oneStateNow: a copy, or the project's own connection when that reads one state already), and
// the shared database, when there is one, is read in one read transaction, as a calculation run reads
// it: it is the program's own reference data, which no command writes. Every statement reads that one
// state, whatever another program commits meanwhile.
// The project is held only while the copy is taken: in the rollback-journal mode another program's
// save waits for the copy alone, never for the forming of the reports. The copy only reads: a write
// inside reads fails. What reads throws is passed on with the shared read rolled back, which undoes
// nothing; an end that fails (the transaction SQLite ended for a read's failure) throws that failure.
// The caller writes its file, or shows a box, once reads has returned.
template <typename Reads>
auto ReadOneState(Database& project, Database* shared, Reads&& reads)
    -> std::invoke_result_t<Reads&, Database&> {
    const std::shared_ptr<Database> state = project.oneStateNow();
    ReadTransaction sharedReads(shared);
    if constexpr (std::is_void_v<std::invoke_result_t<Reads&, Database&>>) {
        reads(*state);
        sharedReads.end();
    } else {
        auto read = reads(*state);
        sharedReads.end();
        return read;
    }
}

// Runs before each statement the layer runs on a connection (a read, a write, the begin of a
// transaction) with the connection and the statement's text. For tests, to let another program commit
// between two statements of a command, as it may at any moment. An empty watch (the default) sees
// nothing.
using StatementWatch = std::function<void(Database& db, const QString& sql)>;
void setStatementWatch(StatementWatch watch);

// Runs work whose writes are kept also when it fails, as a calculation keeps the rows it wrote before
// a failure: inside one transaction that writes (a savepoint of the open one, when there is one) that
// is committed before the work's failure is passed on. A commit that fails is a failure too, and then
// nothing the work wrote is stored; so is a refusal by the file.
template <typename Work>
void KeepingWrites(Database& db, Work&& work) {
    Savepoint writes(db);
    try {
        work();
    } catch (const FileRefusedError&) {
        // The file refused a write: what came before is no finished part of the work, and may be
        // only part of a statement. Nothing is kept.
        throw;
    } catch (...) {
        writes.release();
        throw;
    }
    writes.release();
}

// A text key as the database's NOCASE comparison sees it (ASCII letters folded), for lookups that a
// calculation makes in rows it has read once.
QString nocaseKey(const QString& text);

// Splits an SQL script into statements at ";" outside quotes and comments.
QStringList splitSqlScript(const QString& script);

// Builds a database file from SQL text files run in order; used by test fixtures (the build runs the
// same files).
void buildDatabaseFromSqlFiles(const QStringList& sqlPaths, const QString& dbPath);

}  // namespace zv
