#include "app/databasemaintenance.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <exception>
#include <memory>
#include <stdexcept>

#include "app/projectfiles.h"
#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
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

// Whether a refusal met copying the file into the work copy is a read of the file's. VACUUM INTO
// only reads the chosen file, whose journal the open rolled back, and writes nothing but the work
// copy: a full disk, a read-only file system or a failed write is the work copy's, told as the work
// folder's, which is what the user must free or fix.
bool refusedReading(const FileRefusedError& refused) {
    switch (refused.cause()) {
        case FileRefusedError::Cause::Busy:
        case FileRefusedError::Cause::Moved:
        case FileRefusedError::Cause::Unreadable:
        case FileRefusedError::Cause::Damaged:
            return true;
        case FileRefusedError::Cause::ReadOnly:
        case FileRefusedError::Cause::Full:
        case FileRefusedError::Cause::Other:
            return false;
    }
    return false;
}

// Compacts the file into a work copy in the work folder (with repair: checks it first and rebuilds
// what the check found wrong in the copy) and puts the copy in place only when it is whole. The
// work copy has a name no other file has, so it can never be a project kept in the work folder. A
// folder sync refused after the rename is handed back.
FileReplaced rebuild(const QString& path, const QString& workFolder, bool repair) {
    // The file is in use from before the work folder is cleared, whatever its name. Its journal stays
    // beside it, and SQLite rolls it in when the file is opened to be read.
    const FileInUse reading(path);
    // VACUUM INTO writes into a new or empty file only. The work copy is locked for as long as it is
    // used and removed with its journals at the end; what a killed compaction left goes first.
    const std::unique_ptr<PartialFile> work = makeWorkFile(workFolder);
    bool damaged = false;
    {
        std::unique_ptr<Database> db = Database::open(path);
        damaged = repair && !db->isIntact(Database::Check::Full);
        try {
            db->exec(QStringLiteral("VACUUM INTO ?"), {work->name()});
        } catch (const FileRefusedError& e) {
            if (refusedReading(e)) throw;
            throw folderRefusal(workFolder, e);
        }
    }
    if (repair) {
        // VACUUM copies indexes page by page; only REINDEX builds them again from the rows. What the
        // copy refuses is told as the user's file, or the work folder's: the copy is the program's.
        try {
            std::unique_ptr<Database> copy = Database::open(work->name());
            if (damaged) copy->exec(QStringLiteral("REINDEX"));
            if (!copy->isIntact(Database::Check::Full)) throw DamagedDatabaseError(path);
        } catch (const DamagedDatabaseError&) {
            fail(QStringLiteral("数据库已损坏,无法修复:"), path);
        } catch (const FileRefusedError& e) {
            throw folderRefusal(workFolder, e);
        }
    }
    return copyFileReplacing(work->name(), path);
}

void maintain(AppContext& ctx, ProjectFiles& projectFiles, const Texts& texts, bool repair) {
    try {
        const QString path = ctx.fileChooser.choose(
            {FileChooser::Mode::Open, texts.dialogTitle, QStringLiteral("数据库文件(*.mdb)|*.mdb")});
        if (path.isEmpty()) return;
        // What the rebuilt file's replacement would refuse (its folder, what stands beside it) is told
        // before the open project closes for it, and before the rebuild.
        judgeDestinationName(path, Holding::Database);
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
        FileReplaced rebuilt;
        {
            WaitCursor wait;
            rebuilt = rebuild(path, ctx.TempFolder, repair);
        }
        ctx.prompter.warning(texts.word, texts.done);
        TellUnsyncedFolder(texts.word, ctx.prompter, rebuilt);
    } catch (const FileRefusedError& e) {
        TellFileRefused(texts.word, ctx.prompter, e, texts.error);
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
