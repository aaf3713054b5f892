#include "common/fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

#include "common/appcontext.h"

namespace zv {

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

void copyFileReplacing(const QString& source, const QString& destination) {
    const auto failure = [&](const QString& what) {
        return std::runtime_error(
            QStringLiteral("%1 %2").arg(what, QDir::toNativeSeparators(destination)).toStdString());
    };
    if (sameFile(source, destination)) throw failure(QStringLiteral("不能把文件复制到它自身:"));
    const QString partial = destination + QStringLiteral(".zvpart");
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) throw failure(QStringLiteral("无法复制文件到"));
    QFile::setPermissions(partial, QFile::permissions(partial) | QFile::ReadOwner | QFile::WriteOwner);
    // rename() puts the copy in place in one step: at no moment is there no file at the destination.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) !=
        0) {
        QFile::remove(partial);
        throw failure(QStringLiteral("无法替换文件"));
    }
}

bool isSharedDatabaseFile(const AppContext& ctx, const QString& path) {
    for (const Database* db :
         {ctx.EstimateQuotaDatabase.get(), ctx.BudgetQuotaDatabase.get(), ctx.SharedDatabase.get()})
        if (db && sameFile(path, db->path())) return true;
    return false;
}

}  // namespace zv
