#include "common/appcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace zv {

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

QString AppContext::programFile(const QString& name) const {
    return QDir(ProgramFolder).filePath(name);
}

}  // namespace zv
