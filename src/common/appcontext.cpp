/*
 * Sets up the program-wide context: its default folders and the printer it makes on first use. It
 * also checks a path against the shared databases and the program's own database files. These
 * checks compare with sameFile, so a file reached by another name still matches.
 */
#include "common/appcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>

#include "common/fileops.h"
#include "common/prompter.h"

namespace zv {

AppContext::AppContext(Prompter& prompter, FileChooser& fileChooser)
    : prompter(prompter), fileChooser(fileChooser) {
    Prompter::setProgram(&prompter);
}

AppContext::~AppContext() {
    // Cleared only while it is still this context's prompter, so a later context's registration
    // survives.
    if (Prompter::program() == &prompter) Prompter::setProgram(nullptr);
}

QString AppContext::defaultProgramFolder() {
    const QString fromEnvironment = qEnvironmentVariable("ZARNVALE_PROGRAM_DIR");
    if (!fromEnvironment.isEmpty()) return QDir(fromEnvironment).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString AppContext::defaultTempFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    const QString folder = QDir(base).filePath(QStringLiteral("Zarnvale/temp"));
    QDir().mkpath(folder);
    // The trailing slash lets callers append a file name directly.
    return folder + u'/';
}

QPrinter* AppContext::printer() {
    // Made on the first call, as A4 at high resolution. Later calls return the same printer, with
    // whatever 打印设置 has changed.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageSize(QPageSize(QPageSize::A4));
    }
    return printer_.get();
}

QString AppContext::programFile(const QString& name) const {
    return QDir(ProgramFolder).filePath(name);
}

namespace {

// The files of the three shared databases open for the run.
QStringList sharedDatabaseFiles(const AppContext& ctx) {
    QStringList files;
    for (const Database* db :
         {ctx.EstimateQuotaDatabase.get(), ctx.BudgetQuotaDatabase.get(), ctx.SharedDatabase.get()})
        if (db) files << db->path();
    return files;
}

}  // namespace

bool isSharedDatabaseFile(const AppContext& ctx, const QString& path) {
    const QStringList files = sharedDatabaseFiles(ctx);
    return std::any_of(files.begin(), files.end(), [&](const QString& file) { return sameFile(path, file); });
}

void refuseProgramDatabase(const AppContext& ctx, const QString& path, const QStringList& alsoGuarded) {
    QStringList guarded = alsoGuarded + sharedDatabaseFiles(ctx);
    // These four are guarded by name in the program folder whether or not they are open. The first
    // match throws, naming the guarded file rather than the path given.
    for (const char* name : {"newsg.mdb", "GD.mdb", "YD.mdb", "gongyong.mdb"})
        guarded << ctx.programFile(QString::fromLatin1(name));
    for (const QString& file : guarded)
        if (sameFile(path, file))
            throw DbError(QStringLiteral("不能写入工程或系统数据库文件 %1")
                              .arg(QDir::toNativeSeparators(file))
                              .toStdString());
}

}  // namespace zv
