#include "common/appcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "common/fileops.h"
#include "common/prompter.h"

namespace zv {

AppContext::AppContext(Prompter& prompter, FileChooser& fileChooser)
    : prompter(prompter), fileChooser(fileChooser) {
    Prompter::setProgram(&prompter);
}

AppContext::~AppContext() {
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
    return folder + u'/';
}

QPrinter* AppContext::printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageSize(QPageSize(QPageSize::A4));
    }
    return printer_.get();
}

QString AppContext::programFile(const QString& name) const {
    return QDir(ProgramFolder).filePath(name);
}

bool isSharedDatabaseFile(const AppContext& ctx, const QString& path) {
    for (const Database* db :
         {ctx.EstimateQuotaDatabase.get(), ctx.BudgetQuotaDatabase.get(), ctx.SharedDatabase.get()})
        if (db && sameFile(path, db->path())) return true;
    return false;
}

}  // namespace zv
