#include "common/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include "common/appcontext.h"
#include "common/databasefile.h"
#include "common/fileops.h"

// Turning views off needs SQLite 3.35 (Debian 12 ships 3.40); without it a file's view could run.
#if SQLITE_VERSION_NUMBER < 3035000
#error "SQLite 3.35 or later is needed to switch views off"
#endif

namespace zv {

namespace {

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("zv-%1").arg(++counter);
}

// SQLite's result code of a failed statement or step, extended as the driver passes it on.
std::optional<int> resultCode(const QSqlError& error) {
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    if (!number) return std::nullopt;
    return code;
}

}  // namespace

namespace {

std::optional<FileRefusedError::Cause> errorCause(const QSqlError& error) {
    const std::optional<int> code = resultCode(error);
    return code ? fileCause(*code) : std::nullopt;
}

// A failure the file refused (busy, read-only, full) names the file and its cause; any other names
// the file and says what is wrong with it (statementFailureText). A statement's text is no message
// for a user, so it is never part of one.
std::exception_ptr failure(const QString& path, const QSqlError& error) {
    const std::optional<int> code = resultCode(error);
    if (code)
        if (const auto cause = fileCause(*code)) return sqliteRefusal(path, *code);
    return std::make_exception_ptr(
        DbError(statementFailureText(path, code, error.databaseText()).toStdString()));
}

// A failure before the connection is ready: it holds no transaction yet.
[[noreturn]] void fail(const QString& path, const QSqlError& error) {
    std::rethrow_exception(failure(path, error));
}

// The failure of a file's first open or read, before the program ran any statement of its own: what
// the file, its journals or its folder refused is told by the one maker of such refusals, naming it
// where it really is, as a copy of the same file tells it. Damage and a read the system refused are
// the statements' own, as every later statement's.
void refuseOpening(const QString& real, const QSqlError& error, Reading reading) {
    const std::optional<int> code = resultCode(error);
    if (!code) return;
    switch (fileCause(*code).value_or(FileRefusedError::Cause::Damaged)) {
        case FileRefusedError::Cause::Damaged:
        case FileRefusedError::Cause::Unreadable:
            return;
        default:
            throw databaseFileRefusal(real, *code, reading);
    }
}

// What a connection that reads through its owner's log met of the owner's program making or giving up
// the log's index: no refusal of the file, which the open looks at again.
bool metTheOwnersIndex(bool throughLog, const QSqlError& error) {
    const std::optional<int> code = resultCode(error);
    return throughLog && code && metTheOwnersIndexChanging(*code);
}

QString orderClause(const QString& orderBy) {
    if (orderBy.isEmpty()) return QStringLiteral(" ORDER BY rowid");
    QStringList parts;
    for (const QString& name : orderBy.split(u',')) parts << Database::quoteName(name.trimmed());
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// Rows carry their rowid under a name no table uses, taken out of the record again.
const QString kRowidAlias = QStringLiteral("zv_rowid");

Row takeRow(const QSqlQuery& query) {
    Row row;
    row.record = query.record();
    row.rowid = row.record.value(kRowidAlias).toLongLong();
    row.record.remove(row.record.indexOf(kRowidAlias));
    return row;
}

// A project file can carry a view or trigger that runs an endless query inside a calculation. The
// program creates neither, so they are switched off, and defensive mode keeps statements from
// writing the schema or the file's pages directly. Qt's driver hands out the sqlite3 connection of
// the system library this program links against.
sqlite3* nativeConnection(const QSqlDatabase& handle) {
    const QVariant native = handle.driver() ? handle.driver()->handle() : QVariant();
    if (!native.isValid() || qstrcmp(native.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(native.constData());
}

void hardenConnection(const QSqlDatabase& handle, const QString& path) {
    const DbError failure(
        QStringLiteral("无法设置数据库 %1").arg(QDir::toNativeSeparators(path)).toStdString());
    sqlite3* connection = nativeConnection(handle);
    if (!connection) throw failure;
    const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                            {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                            {SQLITE_DBCONFIG_DEFENSIVE, 1},
                                            // A quoted name the table lacks is an error, never a
                                            // text: a read by a field a file's table has lost would
                                            // otherwise find no rows.
                                            {SQLITE_DBCONFIG_DQS_DML, 0}};
    for (const auto& [option, value] : settings) {
        int now = -1;
        if (sqlite3_db_config(connection, option, value, &now) != SQLITE_OK || now != value) throw failure;
    }
}

// A column default as SQLite lists it (outer parentheses gone): a number, a text, a blob, NULL, TRUE,
// FALSE or the current date or time, as the program's own tables have; anything else is an
// expression. A literal past a few hundred characters is refused too: every row added carries it.
bool isPlainLiteral(const QString& value) {
    constexpr qsizetype kLongest = 255;
    if (value.size() > kLongest) return false;
    QString text = value.trimmed();
    while (text.startsWith(u'(') && text.endsWith(u')')) text = text.mid(1, text.size() - 2).trimmed();
    static const QRegularExpression literal(
        QStringLiteral(
            "\\A(?:[+-]? *(?:(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?|0[xX][0-9a-fA-F]+)"
            "|'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|[xX]'(?:[0-9a-fA-F]{2})*'"
            "|NULL|TRUE|FALSE|CURRENT_TIME|CURRENT_DATE|CURRENT_TIMESTAMP)\\z"),
        QRegularExpression::CaseInsensitiveOption);
    return literal.match(text).hasMatch();
}

// Whether a keyword stands in an SQL text as a word of its own, outside quotes, quoted names and
// comments.
bool holdsKeyword(const QString& sql, QLatin1String keyword) {
    const qsizetype n = sql.size();
    const auto wordChar = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A doubled quote stays inside; a bracketed name ends at its first "]".
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < n; ++i) {
                if (sql[i] != close) continue;
                if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                    ++i;
                    continue;
                }
                break;
            }
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (wordChar(c)) {
            const qsizetype start = i;
            while (i < n && wordChar(sql[i])) ++i;
            if (QStringView(sql).mid(start, i - start).compare(keyword, Qt::CaseInsensitive) == 0)
                return true;
        } else {
            ++i;
        }
    }
    return false;
}

// The failure of a transaction SQLite ended itself when no refusal by the file was seen in it.
std::exception_ptr transactionUndone(const QString& path) {
    return std::make_exception_ptr(transactionUndoneRefusal(path));
}

}  // namespace

NotAProjectError::NotAProjectError(const QString& path, const QString& table)
    : DbError(notAProjectText(path, table).toStdString()), path_(path), table_(table) {}

ForeignSchemaError::ForeignSchemaError(const QString& path)
    : DbError(QStringLiteral("数据库含有本程序不使用的对象: %1")
                  .arg(QDir::toNativeSeparators(path))
                  .toStdString()),
      path_(path) {}

RowGoneError::RowGoneError(const QString& table)
    : DbError(QStringLiteral("要修改的记录已不在文件中，可能已被其他程序删除: %1").arg(table).toStdString()) {
}

QString RefusalText(const FileRefusedError& refused, const QString& lead) {
    return lead + QString::fromUtf8(refused.what());
}

QString FailureText(const std::exception& e, const QString& otherwise) {
    if (const auto* refused = dynamic_cast<const FileRefusedError*>(&e)) return RefusalText(*refused);
    if (dynamic_cast<const RowGoneError*>(&e))
        return QString::fromUtf8(e.what()) + QStringLiteral("\n\n对这条记录的修改不能保存。");
    return otherwise;
}

QString FailureTextWithCause(const std::exception& e, const QString& commandText) {
    if (const auto* refused = dynamic_cast<const FileRefusedError*>(&e))
        return RefusalText(*refused, commandText + u'\n');
    return commandText;
}

// Memory for a copy of a file's state, its pages made present as it is mapped: it is made before the
// file is held, so that the copy under the file's lock only copies bytes, and the system's work of
// finding the memory (on a busy machine, most of what a copy into memory costs) keeps nobody waiting.
class CopyMemory {
  public:
    // Nothing when the system has no such memory to give.
    static std::unique_ptr<CopyMemory> make(qint64 size) {
        void* data = ::mmap(nullptr, size_t(std::max<qint64>(size, 1)), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (data == MAP_FAILED) return nullptr;
        return std::unique_ptr<CopyMemory>(new CopyMemory(static_cast<char*>(data), size));
    }
    ~CopyMemory() { ::munmap(data_, size_t(std::max<qint64>(size_, 1))); }
    CopyMemory(const CopyMemory&) = delete;
    CopyMemory& operator=(const CopyMemory&) = delete;
    char* data() const { return data_; }
    qint64 size() const { return size_; }

  private:
    CopyMemory(char* data, qint64 size) : data_(data), size_(size) {}
    char* data_;
    qint64 size_;
};

Database::Database(QString path, QString connection)
    : path_(std::move(path)), connection_(std::move(connection)) {}

Database::~Database() {
    cache_.clear();  // prepared statements go before their connection
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(connection_, false);
}

std::unique_ptr<Database> Database::open(const QString& path, Access access, const QString& workFolder) {
    // Only a plain file is opened; anything else at the path is refused at once, naming it and why.
    refuseUnlessPlainFile(path);
    // The program's private files (Immutable) are nobody else's: no look at what stands beside them.
    if (access == Access::Immutable) return openAs(path, access, ReadWay::InPlace, workFolder);
    // Another program may write the file: how it is read is decided at a look, and looked at again
    // when the owner's program opened or closed it between that look and SQLite's open.
    std::unique_ptr<Database> db;
    readLookingAgain(path, access == Access::ReadWrite ? ReadFor::Writing : ReadFor::Reading,
                     [&](ReadWay way) { db = openAs(path, access, way, workFolder); });
    return db;
}

std::unique_ptr<Database> Database::openAs(const QString& path, Access access, ReadWay way,
                                           const QString& workFolder) {
    // A file read with no lock is read from a snapshot, as immutable: a connection that does not
    // write it would leave -wal and -shm files beside it.
    const bool snapshot = access != Access::Immutable && way == ReadWay::Unlocked;
    // A file whose journal cannot be made beside it would refuse every write; one whose path SQLite
    // cannot hold is no file it opens at all. Judged before anything beside it is touched.
    if (access == Access::ReadWrite && way == ReadWay::InPlace)
        refuseNameWithoutJournals(path);
    else
        refusePathPastSQLitesLimit(path);
    std::unique_ptr<PartialFile> copy;
    if (snapshot) copy = makeSnapshot(path, workFolder);
    if (snapshot) access = Access::Immutable;
    // SQLite would wait for ever on a fifo at a journal's name, and refuse the file for a link there.
    // An immutable connection reads no journal. What refuses the open is named where it really is.
    const QString real =
        access == Access::Immutable ? path : judgeJournalNames(path, JournalNames::Use::Read).file;
    // Read through the owner's log or from a snapshot, the file is written by no statement of this open.
    const Reading reading =
        access == Access::ReadWrite && way == ReadWay::InPlace ? Reading::ToWrite : Reading::Only;
    const QString connection = nextConnectionName();
    std::unique_ptr<Database> db(new Database(path, connection));
    db->snapshot_ = std::move(copy);
    db->workFolder_ = workFolder;
    {
        QSqlDatabase handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeout);
        if (access == Access::Immutable) {
            handle.setDatabaseName(immutableName(db->snapshot_ ? db->snapshot_->name() : path));
            options += QStringLiteral(";QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY");
        } else if (way == ReadWay::ThroughLog) {
            // Another user's file read through its owner's log makes nothing beside it.
            handle.setDatabaseName(readingThroughLogName(path));
            options += QStringLiteral(";QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY");
            db->throughLog_ = true;
        } else {
            handle.setDatabaseName(path);
            if (access == Access::ReadOnly) options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        }
        handle.setConnectOptions(options);
        db->access_ = access;
        db->connect(real, reading);
    }
    // SQLite opens any file lazily; reading the schema is what tells a database from other files.
    QSqlQuery probe(db->handle());
    // Damage found there is a DamagedDatabaseError, as every statement's is.
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        // SQLite's words for it are no message for a user.
        if (resultCode(probe.lastError()) == SQLITE_NOTADB) throw notADatabase(path);
        if (metTheOwnersIndex(db->throughLog_, probe.lastError())) db->raise(probe.lastError());
        refuseOpening(real, probe.lastError(), reading);
        db->raise(probe.lastError());
    }
    struct stat opened {};
    if (::stat(QFile::encodeName(path).constData(), &opened) == 0) {
        db->identity_.emplace(quint64(opened.st_dev), quint64(opened.st_ino));
        db->inUse_ = std::make_unique<FileInUse>(path, db->identity_->first, db->identity_->second);
    }
    return db;
}

void Database::connect(const QString& opening, Reading reading) {
    QSqlDatabase connection = handle();
    if (!connection.open()) {
        QSqlError error = connection.lastError();
        // Opening reads the file's header before SQLite gives extended codes: an I/O error there is
        // that read failing.
        if (resultCode(error) == SQLITE_IOERR)
            error = QSqlError(error.driverText(), error.databaseText(), error.type(),
                              QString::number(SQLITE_IOERR_READ));
        if (!opening.isEmpty()) refuseOpening(opening, error, reading);
        fail(path_, error);
    }
    hardenConnection(connection, path_);
    native_ = nativeConnection(connection);
    // A transaction larger than the page cache would otherwise write pages out before its commit,
    // and each page would wait the busy timeout while another program reads the file: kept in
    // memory, it waits once, at the commit.
    if (access_ == Access::ReadWrite) control(QStringLiteral("PRAGMA cache_spill = OFF"));
}

namespace {
StatementWatch& statementWatch() {
    static StatementWatch watch;
    return watch;
}
}  // namespace

void setStatementWatch(StatementWatch watch) {
    statementWatch() = std::move(watch);
}

void Database::beforeStatement(const QString& sql) {
    if (const StatementWatch& watch = statementWatch()) watch(*this, sql);
    checkTransaction();
    // The copy kept of the file (oneStateNow) is stale once this connection wrote the file: it goes
    // at once, so that the owner editing his project keeps no second one in memory meanwhile.
    if (keptCopy_ && native_ && sqlite3_total_changes64(native_) != keptCopyChanges_) keptCopy_.reset();
    // A connection SQLite opened read-only, because the file was, stays so: once the file refused a
    // write for that, the next statement outside a transaction opens the file again, so that trying
    // again succeeds once the file can be written. Only the file opened and checked is opened again:
    // another put in its place (a copy a sync tool renamed there) would take the writes meant for
    // this one, and with none there SQLite would create an empty database.
    if (!reopen_ || owned_ || inTransaction()) return;
    reopen_ = false;
    if (!sameFileAtPath()) return;
    cache_.clear();
    lastInsert_ = {};
    // The path is opened beside the read-only connection, and the file opened is checked again: one
    // renamed into place between the check and the open is closed and named as moved, and the
    // read-only connection stays, still reading the file opened first.
    const QString readOnly = std::exchange(connection_, nextConnectionName());
    sqlite3* const readOnlyNative = std::exchange(native_, nullptr);
    QSqlDatabase::cloneDatabase(readOnly, connection_);
    const auto drop = [](const QString& connection) {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    };
    const auto keepReadOnly = [&] {
        drop(std::exchange(connection_, readOnly));
        native_ = readOnlyNative;
    };
    try {
        connect();
    } catch (...) {
        keepReadOnly();
        throw;
    }
    if (!openedFileAtPath()) {
        keepReadOnly();
        throw FileRefusedError(path_, FileRefusedError::Cause::Moved, QString());
    }
    drop(readOnly);
}

std::unique_ptr<PartialFile> Database::makeWorkCopy(const QString& workFolder) {
    // In the program's work folder, where the clearing of what killed runs left finds it; never beside
    // the project or in the system's folder for temporary files. The folder is named in what refuses
    // it: SQLite's limit on the copy's path, judged before anything is copied, and a full disk.
    const QString folder = workFolder.isEmpty() ? AppContext::defaultTempFolder() : workFolder;
    const QString named = QDir(folder).absolutePath();
    try {
        judgeWorkFileName(folder, named);
    } catch (const FileRefusedError& e) {
        throw folderRefusal(named, e);
    }
    return makeWorkFile(folder);
}

std::unique_ptr<PartialFile> Database::makeSnapshot(const QString& path, const QString& workFolder) {
    SourceFile in(path, SourceFile::Read::AsDatabase);
    std::unique_ptr<PartialFile> copy = makeWorkCopy(workFolder);
    try {
        in.copyInto(*copy);
    } catch (const FileRefusedError& e) {
        // What the snapshot's own writes met is the folder's; what the read met names the project.
        if (e.path() != copy->destination()) throw;
        throw folderRefusal(QDir(copy->destination()).absolutePath(), e);
    }
    return copy;
}

namespace {

// Reads size bytes of the file a connection reads, from offset on, through the connection's own file
// layer: as SQLite reads the file's pages, under the lock the connection holds, in chunks of whole
// pages of any size. SQLite's result code; a read past the file's end gives zeros, as it gives SQLite.
int readFileBytes(sqlite3* connection, char* into, qint64 size, qint64 offset) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return SQLITE_MISUSE;
    constexpr qint64 kChunk = qint64(64) << 10;
    for (qint64 done = 0; done < size; done += kChunk) {
        const int code =
            file->pMethods->xRead(file, into + done, int(std::min(kChunk, size - done)), offset + done);
        if (code != SQLITE_OK && code != SQLITE_IOERR_SHORT_READ) return code;
    }
    return SQLITE_OK;
}

// The bytes of a database file's header: in the rollback-journal mode every commit changes them (the
// file's change counter).
constexpr qint64 kHeaderBytes = 100;

// A failure of the copy met outside a statement, as SQLite's result code: told as a statement's.
QSqlError copyFailure(int code) {
    return QSqlError(QStringLiteral("copy"), QString::fromUtf8(sqlite3_errstr(code)),
                     QSqlError::StatementError, QString::number(code));
}

}  // namespace

void Database::backupInto(sqlite3* copy, const QString& copyNamed) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", native_, "main");
    int code = SQLITE_NOMEM;
    if (backup) {
        code = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (code == SQLITE_DONE) code = finished;
    } else {
        code = sqlite3_extended_errcode(copy);
    }
    if (code == SQLITE_OK || code == SQLITE_DONE) return;
    // SQLite keeps a backup's failure on the copy's connection, whichever side met it.
    const int extended = sqlite3_extended_errcode(copy) ? sqlite3_extended_errcode(copy) : code;
    if (backupFailedWritingTheCopy(extended)) fail(copyNamed, copyFailure(extended));
    raise(copyFailure(extended));
}

std::chrono::nanoseconds Database::holdingTheFile(const std::function<void()>& work) {
    beforeStatement(QStringLiteral("-- one state"));
    const auto started = std::chrono::steady_clock::now();
    ReadTransaction reads(this);
    readFirst(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // Judged under the lock: what is read from here on is the project's state, not that of a file
    // another was put in place of before the lock.
    refuseIfReplaced();
    work();
    reads.end();
    return std::chrono::steady_clock::now() - started;
}

bool Database::holdsFileBetweenStatements() const {
    if (access_ == Access::Immutable) return false;
    if (throughLog_) return true;
    // By the header of the file the connection has open, read through the connection's own handle:
    // the file leaves write-ahead-log mode only while no connection has it open in that mode, and a
    // handle of another's, closed, would let go of the lock this one holds. A header that cannot be
    // read is taken as held: letting go costs only an open again.
    char header[kHeaderBytes] = {};
    if (!native_ || readFileBytes(native_, header, kHeaderBytes, 0) != SQLITE_OK) return true;
    return header[18] == 2 && header[19] == 2;
}

void Database::refuseIfReplaced() const {
    // The judge of a write refused for it (raise): the file at the path is no longer the one opened.
    if (!sameFileAtPath()) throw FileRefusedError(path_, FileRefusedError::Cause::Moved, QString());
}

bool Database::fileTurnedToLogMode() {
    if (throughLog_ || access_ == Access::Immutable || !native_ || inTransaction()) return false;
    // A connection in write-ahead-log mode keeps its log open; one in the rollback-journal mode has no
    // journal open outside a transaction. Asked of SQLite, so that nothing outside it opens the file.
    sqlite3_file* journal = nullptr;
    if (sqlite3_file_control(native_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK ||
        (journal && journal->pMethods))
        return false;
    // The header through the connection's own file layer, with no lock: its read and write versions
    // are 2 once another program set the file to write-ahead-log mode.
    const QByteArray header = fileHeader();
    return header.at(18) == 2 || header.at(19) == 2;
}

QByteArray Database::fileHeader() {
    QByteArray header(int(kHeaderBytes), '\0');
    if (const int code = readFileBytes(native_, header.data(), kHeaderBytes, 0)) raise(copyFailure(code));
    return header;
}

std::unique_ptr<Database> Database::copyOfOneState(qint64 largestInMemory) {
    // What the state this connection reads is, looked at before the file is held and again under its
    // lock: its size, and whether it is the file's bytes as they stand under a read lock. It is not for
    // a file read through a write-ahead log, whose state holds the log's latest pages too, nor inside
    // a transaction of this connection's, which reads its own writes: SQLite's backup copies those page
    // by page as the connection reads them. Nor is it for a file whose header says write-ahead log
    // (one read as immutable): SQLite opens no such copy from its bytes alone.
    struct Looked {
        bool asBytes = false;
        qint64 size = 0;
        QByteArray header;
    };
    const bool ownWrites = inTransaction();
    const auto looked = [this, ownWrites] {
        const std::optional<QVariantList> mode = readFirst(QStringLiteral("PRAGMA journal_mode"));
        const std::optional<QVariantList> pages = readFirst(QStringLiteral("PRAGMA page_count"));
        const std::optional<QVariantList> pageSize = readFirst(QStringLiteral("PRAGMA page_size"));
        const QByteArray header = fileHeader();
        const bool logged = (mode && mode->value(0).toString().compare(u"wal", Qt::CaseInsensitive) == 0) ||
                            header.at(18) != 1 || header.at(19) != 1;
        const qint64 size =
            pages && pageSize ? pages->value(0).toLongLong() * pageSize->value(0).toLongLong() : 0;
        return Looked{!logged && !ownWrites, size, header};
    };
    // Where the copy is made, and the memory or the file it is made in, are settled before the file is
    // held; a file that grew meanwhile is given more memory under the lock.
    const Looked before = looked();
    const bool inMemory = before.size <= largestInMemory;
    std::unique_ptr<CopyMemory> memory;
    if (inMemory && before.asBytes) {
        memory = CopyMemory::make(before.size);
        // The system's first write into the memory, which on a virtual machine whose host gives memory
        // as it is first written costs far more than the copy itself (mapped and made present or not),
        // and the first read of the file's pages, paid with nothing held: a first read of the file into
        // the memory, which the read under the lock repeats.
        if (memory)
            if (const int code = readFileBytes(native_, memory->data(), before.size, 0))
                raise(copyFailure(code));
    }
    const QString connection = nextConnectionName();
    std::unique_ptr<Database> db(new Database(path_, connection));
    db->workFolder_ = workFolder_;
    db->access_ = Access::Immutable;
    QSqlDatabase handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    // Too large for memory: a private file in the work folder, read as immutable once made, since
    // nothing else ever writes it. What its writes meet names the folder.
    QString folder;
    if (!inMemory) {
        db->snapshot_ = makeWorkCopy(workFolder_);
        folder = QDir(db->snapshot_->destination()).absolutePath();
    }
    sqlite3* writer = nullptr;
    const auto closeWriter = [&writer] { sqlite3_close_v2(std::exchange(writer, nullptr)); };
    Looked now;
    try {
        // One read of the file around the whole copy: the copy holds the one state it began in.
        db->fileHeldFor_ = holdingTheFile([&] {
            now = looked();
            if (!now.asBytes && inMemory) {
                handle.setDatabaseName(QStringLiteral(":memory:"));
                db->connect();
                backupInto(db->native_, path_);
            } else if (!now.asBytes) {
                const int opened =
                    sqlite3_open_v2(QFile::encodeName(db->snapshot_->name()).constData(), &writer,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
                if (opened != SQLITE_OK)
                    fail(folder, QSqlError(QStringLiteral("open"), QString(), QSqlError::ConnectionError,
                                           QString::number(sqlite3_extended_errcode(writer))));
                sqlite3_exec(writer, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
                             nullptr);
                backupInto(writer, folder);
            } else if (inMemory) {
                // A file in the rollback-journal mode is, under a read lock, the state itself, page for
                // page: its bytes are copied as they stand, with no page cache between.
                if (!memory || memory->size() < now.size) memory = CopyMemory::make(now.size);
                if (!memory) raise(copyFailure(SQLITE_NOMEM));
                if (const int code = readFileBytes(native_, memory->data(), now.size, 0))
                    raise(copyFailure(code));
            } else {
                std::vector<char> chunk(size_t(1) << 20);
                for (qint64 done = 0; done < now.size; done += qint64(chunk.size())) {
                    const qint64 n = std::min(qint64(chunk.size()), now.size - done);
                    if (const int code = readFileBytes(native_, chunk.data(), n, done))
                        raise(copyFailure(code));
                    db->snapshot_->write(chunk.data(), n);
                }
            }
        });
        if (now.asBytes) db->copiedHeader_ = now.header;
        if (inMemory && now.asBytes) {
            handle.setDatabaseName(QStringLiteral(":memory:"));
            db->connect();
            // SQLite reads the copy from the memory as it stands, and never writes it.
            const int code =
                sqlite3_deserialize(db->native_, "main", reinterpret_cast<unsigned char*>(memory->data()),
                                    now.size, memory->size(), SQLITE_DESERIALIZE_READONLY);
            if (code != SQLITE_OK) db->raise(copyFailure(code));
            db->memory_ = std::move(memory);
        }
    } catch (const FileRefusedError& e) {
        closeWriter();
        if (inMemory || e.path() == path_) throw;
        throw folderRefusal(folder, e);
    } catch (...) {
        closeWriter();
        throw;
    }
    closeWriter();
    if (!inMemory) {
        handle.setDatabaseName(immutableName(db->snapshot_->name()));
        handle.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        db->connect();
    }
    // The copy is only read, as the file it stands for is by the outputs.
    db->control(QStringLiteral("PRAGMA query_only = ON"));
    return db;
}

std::shared_ptr<Database> Database::oneStateNow() {
    // Nothing of a file read as one state is held: it is read as it is.
    if (readsOneState()) return std::shared_ptr<Database>(std::shared_ptr<Database>(), this);
    // Another file put at the path (the owner's compaction or 另存为 onto the name, a file renamed over
    // it), or none, is told as a write is told it: the file opened is no longer the project.
    refuseIfReplaced();
    // A file another program set to write-ahead-log mode since this connection opened it in the
    // rollback-journal mode is read as an open would read it now (howToRead: through its owner's
    // log, or a checked snapshot): this connection would make the log and its index beside it, which
    // another user's folder refuses. It holds nothing of the file meanwhile: outside a transaction, in
    // the rollback-journal mode. The state is read anew each time, as any state read through a log is.
    if (fileTurnedToLogMode()) {
        std::shared_ptr<Database> now = open(path_, Access::ReadOnly, workFolder_);
        if (now->readsOneState()) return now;
        return now->copyOfOneState();
    }
    if (keptCopy_ && !keptCopy_->copiedHeader_.isEmpty() && !inTransaction()) {
        // The header is read under a read lock, as the copy's bytes were: the file is held for the
        // look alone.
        QByteArray header;
        const std::chrono::nanoseconds held = holdingTheFile([&] { header = fileHeader(); });
        // The look's own statement lets the copy go when this connection has written since it.
        if (keptCopy_ && header == keptCopy_->copiedHeader_) {
            keptCopy_->fileHeldFor_ = held;
            return keptCopy_;
        }
    }
    // The copy kept is let go before the next is made: at most one is kept, and only one whose header
    // can tell that the file is unchanged: any other is never given again, and goes with its output.
    keptCopy_.reset();
    std::shared_ptr<Database> copy = copyOfOneState();
    if (copy->copiedHeader_.isEmpty()) return copy;
    keptCopy_ = copy;
    keptCopyChanges_ = native_ ? sqlite3_total_changes64(native_) : 0;
    return keptCopy_;
}

const QStringList& Database::projectTables() {
    return projectTableNames();
}

std::unique_ptr<Database> Database::openProject(const QString& path, Access access,
                                                const QString& workFolder) {
    std::unique_ptr<Database> db = open(path, access, workFolder);
    db->refuseUnlessProject(access == Access::ReadWrite);
    return db;
}

void Database::refuseUnlessProject(bool rowsWrittenBack) {
    // The schema goes first: the check evaluates every CHECK constraint on every row, which a file
    // can make take as long as it likes.
    if (holdsForeignSchema(rowsWrittenBack)) throw ForeignSchemaError(path_);
    for (const QString& table : projectTables())
        if (!hasTable(table)) throw NotAProjectError(path_, table);
    // The full check: an index that disagrees with its table passes the quick one, and a lookup
    // through it then finds nothing, so prices come out wrong without a word.
    if (!isIntact(Check::Full)) throw DamagedDatabaseError(path_);
}

std::unique_ptr<Database> Database::create(const QString& path) {
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("无法创建文件 %1").arg(QDir::toNativeSeparators(path)).toStdString());
    file.close();
    return open(path);
}

Query Database::exec(const QString& sql, const QVariantList& values) {
    beforeStatement(sql);
    QSqlQuery query(handle());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) raise(query.lastError());
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) raise(query.lastError());
    return Query(*this, std::move(query));
}

bool Query::next() {
    return db_->next(query_);
}

bool Database::next(QSqlQuery& query) {
    if (query.next()) return true;
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::NoError) return false;
    // Whatever stopped the step, the rows after it were not read: the work that wanted them cannot go
    // on as if they were not there. It is told as the same failure at the statement's first step is:
    // the file's refusal with its cause, or the statement's own failure (a sum too large), which no
    // retrying helps.
    raise(error);
}

void Database::raise(const QSqlError& error) {
    auto cause = errorCause(error);
    if (cause == FileRefusedError::Cause::ReadOnly && access_ == Access::ReadWrite) {
        reopen_ = native_ && sqlite3_db_readonly(native_, "main") == 1;
        // SQLite calls a file read-only when another stands at its path, or none: it was moved.
        if (!sameFileAtPath()) cause = FileRefusedError::Cause::Moved;
    }
    std::exception_ptr thrown;
    if (metTheOwnersIndex(throughLog_, error))
        thrown = std::make_exception_ptr(ChangedWhileRead(path_));
    else if (cause == FileRefusedError::Cause::Moved)
        thrown = std::make_exception_ptr(FileRefusedError(path_, *cause, QString()));
    else if (cause == FileRefusedError::Cause::Damaged && readRefusedBySystem())
        thrown = std::make_exception_ptr(
            FileRefusedError(path_, FileRefusedError::Cause::Unreadable, wordsFor(SQLITE_IOERR_CORRUPTFS)));
    else
        thrown = failure(path_, error);
    throwFailure(thrown, cause.has_value());
}

bool Database::readRefusedBySystem() const {
    // SQLite's file layer answers these errnos of a read as a corrupt file system, and the statement
    // then ends as damaged, keeping no system error of its own: the file's last errno tells. It stays
    // with the open file, so a connection whose disk once refused a read tells later damage as the
    // disk's too, the likelier cause on a failing disk.
    int error = 0;
    if (!native_ || sqlite3_file_control(native_, "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK)
        return false;
    return error == EIO || error == ENXIO || error == ERANGE;
}

void Database::throwFailure(std::exception_ptr thrown, bool refusedByFile) {
    if (owned_) {
        // A step of a read begun before SQLite ended the transaction fails for that end: its cause,
        // as every later statement of the scope.
        if (lost_) std::rethrow_exception(lost_);
        // SQLite rolls the whole transaction back itself on a full disk, an I/O error and a few
        // others: from here on every statement of the scope that began it fails with this cause, so
        // that nothing goes on in autocommit and no later error (a savepoint no longer there) hides
        // why.
        if (!inTransaction()) {
            lost_ = refusedByFile ? thrown : undoneBy();
            std::rethrow_exception(lost_);
        }
        if (refusedByFile) lastRefusal_ = thrown;
    }
    std::rethrow_exception(thrown);
}

std::exception_ptr Database::undoneBy() const {
    return lastRefusal_ ? lastRefusal_ : transactionUndone(path_);
}

void Database::checkTransaction() {
    // A transaction can end without the run seeing a statement fail: a failure caught and passed
    // over, or a read whose rows were taken as all there were. It is noticed here, before the next
    // statement, rather than at the commit.
    if (owned_ && !lost_ && !inTransaction()) lost_ = undoneBy();
    if (lost_) std::rethrow_exception(lost_);
}

bool Database::openedFileAtPath() const {
    // SQLite compares the file it holds open with the one at its path now; that one must be the file
    // first opened.
    int moved = 1;
    if (!native_ || sqlite3_file_control(native_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return !moved && sameFileAtPath();
}

bool Database::sameFileAtPath() const {
    if (!identity_) return true;
    struct stat now {};
    if (::stat(QFile::encodeName(path_).constData(), &now) != 0) return false;
    return *identity_ == std::pair(quint64(now.st_dev), quint64(now.st_ino));
}

void Database::control(const QString& sql) {
    QSqlQuery query(handle());
    if (!query.exec(sql)) raise(query.lastError());
}

QSqlQuery& Database::runCached(const QString& sql, const QVariantList& values) {
    beforeStatement(sql);
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        QSqlQuery query(handle());
        query.setForwardOnly(true);
        if (!query.prepare(sql)) raise(query.lastError());
        it = cache_.insert(sql, query);
    }
    QSqlQuery& query = *it;
    for (int i = 0; i < values.size(); ++i) query.bindValue(i, values[i]);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        query.finish();
        raise(error);
    }
    return query;
}

void Database::execScript(const QString& script) {
    Transaction transaction(*this);
    for (const QString& statement : splitSqlScript(script)) {
        QSqlQuery query(handle());
        if (!query.exec(statement)) raise(query.lastError());
    }
    transaction.commit();
}

std::optional<Row> Database::seekFirst(const QString& table, const QString& field, const QVariant& value) {
    QSqlQuery& query = runCached(
        QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE %3 = ? COLLATE NOCASE ORDER BY rowid LIMIT 1")
            .arg(kRowidAlias, quoteName(table), quoteName(field)),
        {value});
    std::optional<Row> row;
    if (next(query)) row = takeRow(query);
    query.finish();
    return row;
}

std::optional<QVariant> Database::seekField(const QString& table, const QString& keyField,
                                            const QVariant& key, const QString& field) {
    QSqlQuery& query =
        runCached(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? COLLATE NOCASE ORDER BY rowid LIMIT 1")
                      .arg(quoteName(field), quoteName(table), quoteName(keyField)),
                  {key});
    std::optional<QVariant> value;
    if (next(query)) value = query.value(0);
    query.finish();
    return value;
}

std::optional<QVariantList> Database::readFirst(const QString& sql, const QVariantList& values) {
    QSqlQuery& query = runCached(sql, values);
    std::optional<QVariantList> row;
    if (next(query)) {
        const int n = query.record().count();
        row.emplace();
        row->reserve(n);
        for (int i = 0; i < n; ++i) row->push_back(query.value(i));
    }
    query.finish();
    return row;
}

std::vector<Row> Database::readAll(const QString& table, const QString& orderBy) {
    Query query = exec(QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(kRowidAlias, quoteName(table)) +
                       orderClause(orderBy));
    std::vector<Row> rows;
    while (query.next()) rows.push_back(takeRow(query.query_));
    return rows;
}

std::vector<Row> Database::readWhere(const QString& table, const QString& field, const QVariant& value,
                                     const QString& orderBy) {
    Query query = exec(QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE %3 = ? COLLATE NOCASE")
                               .arg(kRowidAlias, quoteName(table), quoteName(field)) +
                           orderClause(orderBy),
                       {value});
    std::vector<Row> rows;
    while (query.next()) rows.push_back(takeRow(query.query_));
    return rows;
}

std::optional<Row> Database::readRow(const QString& table, qint64 rowid) {
    QSqlQuery& query = runCached(
        QStringLiteral("SELECT rowid AS %1, * FROM %2 WHERE rowid = ?").arg(kRowidAlias, quoteName(table)),
        {rowid});
    std::optional<Row> row;
    if (next(query)) row = takeRow(query);
    query.finish();
    return row;
}

std::vector<std::pair<QString, QString>> Database::columns(const QString& table) {
    Query query = exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table)));
    std::vector<std::pair<QString, QString>> result;
    while (query.next()) result.emplace_back(query.value(1).toString(), query.value(2).toString());
    if (result.empty()) throw DbError(("没有这个表: " + table).toStdString());
    return result;
}

qint64 Database::count(const QString& table) {
    Query query = exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(table)));
    return query.next() ? query.value(0).toLongLong() : 0;
}

qint64 Database::addRow(const QString& table, const FieldValues& values) {
    if (values.empty()) {
        Query query = exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(table)));
        return query.lastInsertId().toLongLong();
    }
    // Rows added one after another to one table with the same fields (a copy, an import) take the
    // statement's text of the row before instead of building it again.
    bool same = lastInsert_.table == table && lastInsert_.fields.size() == qsizetype(values.size());
    for (qsizetype i = 0; same && i < lastInsert_.fields.size(); ++i)
        same = lastInsert_.fields[i] == values[size_t(i)].first;
    if (!same) {
        QStringList names, marks;
        lastInsert_.fields.clear();
        for (const auto& [name, value] : values) {
            names << quoteName(name);
            marks << QStringLiteral("?");
            lastInsert_.fields << name;
        }
        lastInsert_.table = table;
        lastInsert_.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quoteName(table), names.join(u','), marks.join(u','));
    }
    QVariantList bound;
    bound.reserve(qsizetype(values.size()));
    for (const auto& entry : values) bound << entry.second;
    QSqlQuery& query = runCached(lastInsert_.sql, bound);
    const qint64 rowid = query.lastInsertId().toLongLong();
    query.finish();
    return rowid;
}

void Database::editRow(const QString& table, qint64 rowid, const FieldValues& values) {
    if (values.empty()) return;
    QStringList sets;
    QVariantList bound;
    for (const auto& [name, value] : values) {
        sets << quoteName(name) + QStringLiteral(" = ?");
        bound << value;
    }
    bound << rowid;
    QSqlQuery& query = runCached(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                     .arg(quoteName(table), sets.join(QStringLiteral(", "))),
                                 bound);
    const int changed = query.numRowsAffected();
    query.finish();
    // A write that reaches no row would let a calculation end as if it had stored its result.
    if (changed < 1) throw DbError(QStringLiteral("要修改的记录不存在: %1").arg(table).toStdString());
}

void Database::deleteRow(const QString& table, qint64 rowid) {
    runCached(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(table)), {rowid}).finish();
}

void Database::deleteAll(const QString& table) {
    exec(QStringLiteral("DELETE FROM %1").arg(quoteName(table)));
}

bool Database::hasTable(const QString& table) {
    Query query =
        exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
             {table});
    return query.next();
}

bool Database::isIntact(Check check) {
    QSqlQuery query(handle());
    query.setForwardOnly(true);
    const QString sql = check == Check::Quick ? QStringLiteral("PRAGMA quick_check")
                                              : QStringLiteral("PRAGMA integrity_check");
    // Damage can stop the check itself; a busy or locked file is another failure.
    QStringList found;
    try {
        if (!query.exec(sql)) raise(query.lastError());
        while (next(query)) found << query.value(0).toString();
    } catch (const DamagedDatabaseError&) {
        return false;
    }
    if (found == QStringList{QStringLiteral("ok")}) return true;
    // A page the check could not read is no damage it found: the check did not see the page, and the
    // file may read and check well when the disk or the share answers again. SQLite lists such a page
    // with the result code of the read.
    static const QRegularExpression unread(QStringLiteral("error code=(\\d+)"));
    for (const QString& line : found) {
        for (auto it = unread.globalMatch(line); it.hasNext();) {
            const int code = it.next().captured(1).toInt();
            const auto cause = fileCause(code);
            if (cause && *cause != FileRefusedError::Cause::Damaged)
                throwFailure(sqliteRefusal(path_, code), true);
        }
    }
    return false;
}

bool Database::holdsForeignSchema(bool rowsWrittenBack) {
    // Statements over the catalogue only: they run at every open, before the quick check, so they
    // read no row. A virtual table (root page 0) is only named, since reading its columns would load
    // its module; the other statements pass over it.
    const auto catalogue = [this](const QString& sql) {
        QSqlQuery query(handle());
        query.setForwardOnly(true);
        if (!query.exec(sql)) raise(query.lastError());
        return query;
    };
    // Virtual tables, generated columns, indexes on expressions and partial indexes.
    QSqlQuery objects = catalogue(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND coalesce(rootpage, 0) = 0 "
                       "UNION ALL SELECT 1 FROM sqlite_master AS s, pragma_table_xinfo(s.name) AS c "
                       "WHERE s.type = 'table' AND s.rootpage > 0 AND c.hidden IN (2, 3) "
                       "UNION ALL SELECT 1 FROM sqlite_master AS s, pragma_index_xinfo(s.name) AS c "
                       "WHERE s.type = 'index' AND c.cid = -2 "
                       "UNION ALL SELECT 1 FROM sqlite_master AS s, pragma_index_list(s.name) AS i "
                       "WHERE s.type = 'table' AND s.rootpage > 0 AND i.partial LIMIT 1"));
    if (next(objects)) return true;
    // Only a file the program writes needs its ids to be row keys: a source read for an import may
    // repeat them, as files from older programs do.
    if (rowsWrittenBack) {
        QSqlQuery ids = catalogue(
            QStringLiteral("SELECT 1 FROM sqlite_master AS s, pragma_table_info(s.name) AS c "
                           "WHERE s.type = 'table' AND s.rootpage > 0 AND c.name = 'id' COLLATE NOCASE "
                           "AND (c.pk <> 1 OR c.type <> 'INTEGER' COLLATE NOCASE OR EXISTS "
                           "(SELECT 1 FROM pragma_index_list(s.name) AS k WHERE k.origin = 'pk')) LIMIT 1"));
        if (next(ids)) return true;
    }
    // A default that is an expression runs on every row added; a long literal fills the file as fast.
    QSqlQuery defaults = catalogue(
        QStringLiteral("SELECT c.dflt_value FROM sqlite_master AS s, pragma_table_info(s.name) AS c "
                       "WHERE s.type = 'table' AND s.rootpage > 0 AND c.dflt_value IS NOT NULL"));
    while (next(defaults))
        if (!isPlainLiteral(defaults.value(0).toString())) return true;
    // SQLite lists no CHECK constraint; the keyword outside quotes and comments is one.
    QSqlQuery tables = catalogue(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND rootpage > 0 AND sql LIKE '%check%'"));
    while (next(tables))
        if (holdsKeyword(tables.value(0).toString(), QLatin1String("check"))) return true;
    return false;
}

// Transactions are begun and ended by statements of our own rather than the driver's calls, whose
// failures carry no result code: a COMMIT refused by the file is then the file's refusal, with its cause.
void Database::begin(Purpose purpose) {
    const QString begin =
        purpose == Purpose::Writing ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    beforeStatement(begin);
    control(begin);
    owned_ = true;
}

void Database::commit() {
    try {
        checkTransaction();
        control(QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        // A commit that fails (the file is busy) must not leave the connection inside the
        // transaction: every later write would join it and be lost when the file closes.
        try {
            rollback();
        } catch (const DbError&) {
        }
        throw;
    }
    endTransaction();
}

void Database::rollback() {
    // A transaction SQLite has rolled back itself leaves nothing to roll back.
    if (lost_ || !inTransaction()) return endTransaction();
    control(QStringLiteral("ROLLBACK"));
    endTransaction();
}

bool Database::inTransaction() const {
    return native_ && sqlite3_get_autocommit(native_) == 0;
}

void Database::setBusyTimeout(int milliseconds) {
    if (native_) sqlite3_busy_timeout(native_, milliseconds);
}

QString Database::quoteName(const QString& name) {
    // Names are the short pinyin table and field names; a few carry a hyphen (bzhnt-1).
    const auto letter = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    bool plain = !name.isEmpty() && letter(name.front());
    for (QChar c : name) plain = plain && (letter(c) || (c >= u'0' && c <= u'9') || c == u'-');
    if (!plain) throw DbError(("不合法的名称: " + name).toStdString());
    return u'"' + name + u'"';
}

Transaction::Transaction(Database& db, Database::Purpose purpose) : db_(db) {
    db_.begin(purpose);
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        rollback();
    } catch (const DbError&) {
        // Reported by the next statement; the connection is out of the transaction either way.
    }
}

void Transaction::commit() {
    if (!open_) return;
    open_ = false;
    db_.commit();
}

void Transaction::rollback() {
    if (!open_) return;
    open_ = false;
    db_.rollback();
}

ReadTransaction::ReadTransaction(Database* db) {
    if (db && !db->inTransaction()) transaction_.emplace(*db, Database::Purpose::Reading);
}

ReadTransaction::~ReadTransaction() = default;

void ReadTransaction::end() {
    if (transaction_) transaction_->commit();
    transaction_.reset();
}

Savepoint::Savepoint(Database& db) : db_(db) {
    static quint64 counter = 0;
    name_ = QStringLiteral("zv_savepoint_%1").arg(++counter);
    // A transaction SQLite ended itself is not there for this one to join: taking itself for the
    // outermost, its end would end the run's own.
    db_.checkTransaction();
    outermost_ = !db_.inTransaction();
    if (outermost_)
        db_.begin();
    else
        db_.exec(QStringLiteral("SAVEPOINT ") + name_);
}

Savepoint::~Savepoint() {
    if (!open_) return;
    try {
        if (outermost_) {
            db_.rollback();
        } else {
            db_.exec(QStringLiteral("ROLLBACK TO ") + name_);
            db_.exec(QStringLiteral("RELEASE ") + name_);
        }
    } catch (const DbError&) {
        // Reported by the next statement.
    }
}

void Savepoint::release() {
    if (!open_) return;
    open_ = false;
    if (!outermost_) {
        db_.exec(QStringLiteral("RELEASE ") + name_);
        return;
    }
    // The outermost savepoint is the transaction: releasing it commits, as a Transaction does.
    db_.commit();
}

QString nocaseKey(const QString& text) {
    QString folded = text;
    for (QChar& ch : folded)
        if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + (u'a' - u'A'));
    return folded;
}

QStringList splitSqlScript(const QString& script) {
    QStringList statements;
    QString current;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"') {
            // Quoted text or name; a doubled quote stays inside.
            const QChar quote = c;
            current += c;
            for (++i; i < n; ++i) {
                current += script[i];
                if (script[i] == quote) {
                    if (i + 1 < n && script[i + 1] == quote) {
                        current += script[++i];
                    } else {
                        break;
                    }
                }
            }
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            while (i < n && script[i] != u'\n') ++i;
            current += u'\n';
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
            current += u' ';
        } else if (c == u';') {
            if (!current.trimmed().isEmpty()) statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

void buildDatabaseFromSqlFiles(const QStringList& sqlPaths, const QString& dbPath) {
    std::unique_ptr<Database> db = Database::create(dbPath);
    for (const QString& sqlPath : sqlPaths) {
        QFile file(sqlPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw DbError(QStringLiteral("无法读取 %1").arg(sqlPath).toStdString());
        db->execScript(QString::fromUtf8(file.readAll()));
    }
}

}  // namespace zv
