#include "app/databasemaintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <exception>
#include <stdexcept>

#include "app/projectfiles.h"
#include "common/appcontext.h"
#include "common/database.h"
#include "common/filechooser.h"
#include "common/fileops.h"
#include "common/prompter.h"
#include "common/shell.h"
#include "common/waitcursor.h"

namespace zv {

namespace {

struct Texts {
    QString word;  // the question's and messages' title
    QString dialogTitle;
    QString done;
    QString error;
};

const Texts kCompact{QStringLiteral("压缩数据库"), QStringLiteral("压缩工程数据库"),
                     QStringLiteral("数据库已经顺利压缩完毕!"), QStringLiteral("压缩数据库出错! ")};
const Texts kRepair{QStringLiteral("修复数据库"), QStringLiteral("修复工程数据库"),
                    QStringLiteral("数据库已经顺利修复完毕!"), QStringLiteral("修复数据库出错! ")};

[[noreturn]] void fail(const QString& what, const QString& path) {
    throw std::runtime_error(QStringLiteral("%1 %2").arg(what, QDir::toNativeSeparators(path)).toStdString());
}

bool intact(Database& db) {
    QSqlQuery check = db.exec(QStringLiteral("PRAGMA integrity_check"));
    return check.next() && check.value(0).toString() == QLatin1String("ok") && !check.next();
}

bool isOpenDatabaseFile(const AppContext& ctx, const QString& path) {
    return (ctx.ProjectDatabase && sameFile(path, ctx.ProjectDatabase->path())) ||
           isSharedDatabaseFile(ctx, path);
}

// The work copy is the chosen file's name in the work folder. A project expanded from a compressed
// file lives there already, so that name may be the chosen file itself or the open project: the
// copy then takes a name of its own rather than deleting either.
QString workCopyFor(const AppContext& ctx, const QString& path) {
    const QString name = ctx.TempFolder + QFileInfo(path).fileName();
    for (const QString& candidate : {name, name + QStringLiteral(".work")})
        if (!sameFile(candidate, path) && !isOpenDatabaseFile(ctx, candidate)) return candidate;
    fail(QStringLiteral("无法建立工作副本"), name);
}

// Compacts the file into the work copy (with repair: checks it first and rebuilds what the check
// found wrong in the copy) and puts the copy in place only when it is whole.
void rebuild(const QString& path, const QString& work, bool repair) {
    if (QFile::exists(work) && !QFile::remove(work)) fail(QStringLiteral("无法删除文件"), work);
    bool damaged = false;
    {
        std::unique_ptr<Database> db = Database::open(path);
        damaged = repair && !intact(*db);
        db->exec(QStringLiteral("VACUUM INTO ?"), {work});
    }
    if (repair) {
        // VACUUM copies indexes page by page; only REINDEX builds them again from the rows.
        std::unique_ptr<Database> copy = Database::open(work);
        if (damaged) copy->exec(QStringLiteral("REINDEX"));
        if (!intact(*copy)) fail(QStringLiteral("数据库已损坏,无法修复:"), path);
    }
    copyFileReplacing(work, path);
}

void maintain(AppContext& ctx, ProjectFiles& projectFiles, const Texts& texts, bool repair) {
    try {
        const QString path = ctx.fileChooser.choose(
            {FileChooser::Mode::Open, texts.dialogTitle, QStringLiteral("数据库文件(*.mdb)|*.mdb")});
        if (path.isEmpty()) return;
        if (ctx.ProjectIsOpen && sameFile(path, ctx.ProjectPath)) {
            if (!ctx.prompter.yesNo(texts.word, QStringLiteral("该数据库已经在使用,是否继续?"),
                                    Prompter::Icon::Question))
                return;
            if (!projectFiles.closeProject(false)) return;
            // The caption keeps the path, so the user sees what to reopen.
            ctx.shell->DisableProjectCommands();
            ctx.ProjectIsOpen = false;
        }
        // The shared databases stay open for the whole run; nothing else would stop the copy.
        if (isSharedDatabaseFile(ctx, path)) fail(QStringLiteral("该数据库正在使用:"), path);
        if (QFileInfo::exists(path) && !QFileInfo(path).isWritable()) fail(QStringLiteral("文件只读:"), path);
        const QString work = workCopyFor(ctx, path);
        {
            WaitCursor wait;
            rebuild(path, work, repair);
        }
        ctx.prompter.warning(texts.word, texts.done);
    } catch (const std::exception& e) {
        ctx.prompter.critical(texts.word, texts.error + QString::fromStdString(e.what()));
    }
}

}  // namespace

void CompactDatabase(AppContext& ctx, ProjectFiles& projectFiles) {
    maintain(ctx, projectFiles, kCompact, false);
}

void RepairDatabase(AppContext& ctx, ProjectFiles& projectFiles) {
    maintain(ctx, projectFiles, kRepair, true);
}

}  // namespace zv
