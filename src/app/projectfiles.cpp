/*
 * Runs the project-file commands: new, open, reopen from the recent list and save as. Each one
 * asks the user, closes the open project through the shell and then calls OpenProjectFile. That
 * call sets the database, title, open flag, path and recent list, and then enables the project
 * commands. Each command catches its own failure, turns it into a message with failureText, and
 * drops to the no-project state when the old project had already been closed. When CloseChildForms
 * refuses, the command stops and nothing changes.
 */
#include "app/projectfiles.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <memory>
#include <utility>

#include "app/recentfiles.h"
#include "common/appcontext.h"
#include "common/filechooser.h"
#include "common/fileops.h"
#include "common/prompter.h"
#include "common/shell.h"

namespace zv {

namespace {
const QString kOverwrite = QStringLiteral("文件已存在,是否覆盖?");
const QString kNewTitle = QStringLiteral("新建工程造价文件");
const QString kOpenQuestionTitle = QStringLiteral("打开造价工程文件");
const QString kOpenQuestion = QStringLiteral("现有工程正在使用,是否打开其他工程?");
const QString kOperationError = QStringLiteral("您的操作或其他原因出现错误，请改正后再执行");
}  // namespace

ProjectFiles::ProjectFiles(AppContext& ctx, RecentFiles& recent) : ctx_(ctx), recent_(recent) {}

// Returns true at once when no project is open. When a child window will not close it returns
// false and the project stays open. On success it drops the database but leaves ProjectIsOpen set;
// callers follow with OpenProjectFile or enterNoProjectState.
bool ProjectFiles::closeProject(bool hidePanes) {
    if (!ctx_.ProjectIsOpen) return true;
    if (!ctx_.shell->CloseChildForms()) return false;
    if (hidePanes) {
        ctx_.shell->hidePane(1);
        ctx_.shell->hidePane(2);
    }
    ctx_.ProjectDatabase.reset();
    return true;
}

// Drops the database only when its file is held between statements, and reports whether it did.
// saveAs uses that answer to reopen the project after a failed copy.
bool ProjectFiles::letGoOfAHeldFile() {
    if (!ctx_.ProjectDatabase || !ctx_.ProjectDatabase->holdsFileBetweenStatements()) return false;
    ctx_.ProjectDatabase.reset();
    return true;
}

void ProjectFiles::enterNoProjectState() {
    ctx_.ProjectDatabase.reset();
    ctx_.ProjectIsOpen = false;
    ctx_.shell->DisableProjectCommands();
    ctx_.shell->setProjectTitle(QString());
}

QString ProjectFiles::failureText(const std::exception& error, const QString& commandText) {
    // The more specific error types are tested first. FileRefusedError is kept out of the plain
    // DbError branch, so it falls through to FailureTextWithCause.
    if (const auto* damaged = dynamic_cast<const DamagedDatabaseError*>(&error))
        return QStringLiteral("工程文件 %1 已损坏,不能打开。\n用 工具 菜单的 修复工程数据库 也许能够恢复它。")
            .arg(QDir::toNativeSeparators(damaged->path()));
    // No project file: repair cannot give it the tables, so none is pointed out.
    if (dynamic_cast<const NotAProjectError*>(&error)) return QString::fromUtf8(error.what());
    if (const auto* foreign = dynamic_cast<const ForeignSchemaError*>(&error))
        return QStringLiteral(
                   "工程文件 %1 含有本程序不使用的数据库对象(生成列或表达式索引),不能打开。\n"
                   "它可能被其他程序改动过。")
            .arg(QDir::toNativeSeparators(foreign->path()));
    // What refused (a folder, a full disk, the file a link names) is told under the command's text,
    // and so is what the layer found wrong with the file (no database, a newer format).
    if (dynamic_cast<const DbError*>(&error) && !dynamic_cast<const FileRefusedError*>(&error))
        return commandText + u'\n' + QString::fromUtf8(error.what());
    return FailureTextWithCause(error, commandText);
}

void ProjectFiles::OpenProjectFile(const QString& path, int recentIndex) {
    // Navigator 2 never stores one project's view into another project's table.
    ctx_.SuppQuotaTarget.clear();
    // This call can throw, and it comes first. On failure the title, open flag, path and recent
    // list therefore keep their old values.
    ctx_.ProjectDatabase = Database::openProject(path, Database::Access::ReadWrite, ctx_.TempFolder);
    ctx_.shell->setProjectTitle(path);
    ctx_.ProjectIsOpen = true;
    ctx_.ProjectPath = path;
    // A caller that knows the recent-list index passes it and skips the lookup. For example,
    // reopen(3) leads to UPDATERECENTFILES(3), while a path not yet listed is added with
    // WRITERECENTFILES.
    const int listed = recentIndex >= 0 ? recentIndex : recent_.INRECENTFILES(path);
    if (listed == RecentFiles::NotListed)
        recent_.WRITERECENTFILES(path);
    else
        recent_.UPDATERECENTFILES(listed);
    ctx_.shell->EnableProjectCommands();
}

void ProjectFiles::newProject() {
    // Tells the catch block whether the old project was already closed and must give way to the
    // no-project state.
    bool projectClosed = false;
    try {
        if (ctx_.ProjectIsOpen && !ctx_.prompter.yesNo(QStringLiteral("新建造价工程文件"),
                                                       QStringLiteral("现有工程正在使用,是否新建其他工程?")))
            return;
        const QString path = ctx_.fileChooser.choose({FileChooser::Mode::Open, kNewTitle, projectFilter()});
        if (path.isEmpty()) return;
        // These checks throw on a name they refuse, which ends the command in the catch below.
        refuseProgramDatabase(ctx_, path);
        judgeDestinationName(path, Holding::Database);
        const bool existed = QFileInfo::exists(path);
        if (existed && !ctx_.prompter.yesNo(kNewTitle, kOverwrite)) return;
        const QString templateFile = ctx_.programFile(QStringLiteral("newsg.mdb"));
        FileReplaced made;
        // When the target is the open project's own file, the project must close before the
        // template overwrites that file. Otherwise the copy is made first, so a failed copy leaves
        // the open project as it was. Panes are then hidden only when the file did not exist
        // before.
        if (ctx_.ProjectIsOpen && sameFile(path, ctx_.ProjectPath)) {
            // The open project's own file: close it before the template replaces it.
            if (!closeProject(false)) return;
            projectClosed = true;
            made = copyFileReplacing(templateFile, path);
        } else {
            made = copyFileReplacing(templateFile, path);
            if (ctx_.ProjectIsOpen) {
                if (!closeProject(!existed)) return;
                projectClosed = true;
            }
        }
        OpenProjectFile(path);
        TellUnsyncedFolder(QStringLiteral("新建工程"), ctx_.prompter, made);
    } catch (const std::exception& e) {
        ctx_.prompter.critical(QStringLiteral("新建工程"), failureText(e, kOperationError));
        if (projectClosed) enterNoProjectState();
    }
}

void ProjectFiles::openProject() {
    bool projectClosed = false;
    try {
        if (ctx_.ProjectIsOpen && !ctx_.prompter.yesNo(kOpenQuestionTitle, kOpenQuestion)) return;
        const QString path = ctx_.fileChooser.choose(
            {FileChooser::Mode::Open, QStringLiteral("打开工程造价文件"), projectFilter()});
        if (path.isEmpty()) return;
        // The old project closes before the new one opens, so a failed open leaves no project at
        // all.
        if (ctx_.ProjectIsOpen) {
            if (!closeProject(true)) return;
            projectClosed = true;
        }
        OpenProjectFile(path);
    } catch (const std::exception& e) {
        tellOpenFailed(e);
        if (projectClosed) enterNoProjectState();
    }
}

void ProjectFiles::tellOpenFailed(const std::exception& error) {
    ctx_.prompter.critical(QStringLiteral("打开文件"),
                           failureText(error, QStringLiteral("文件有错误，请改正！")));
}

// Opens ctx_.ProjectPath again with Database::open. On failure it reports the error, drops to the
// no-project state and returns false.
bool ProjectFiles::reopenProject() {
    try {
        ctx_.ProjectDatabase = Database::open(ctx_.ProjectPath, Database::Access::ReadWrite, ctx_.TempFolder);
        return true;
    } catch (const std::exception& e) {
        tellOpenFailed(e);
        enterNoProjectState();
        return false;
    }
}

void ProjectFiles::reopen(int index) {
    try {
        const QString path = recent_.pathOf(index);
        // A missing file only draws a warning; the open project is kept.
        if (!QFileInfo::exists(path)) {
            ctx_.prompter.warning(QStringLiteral("打开工程造价文件"), QStringLiteral("文件不存在,请检查!"));
            return;
        }
        if (ctx_.ProjectIsOpen && !ctx_.prompter.yesNo(kOpenQuestionTitle, kOpenQuestion)) return;
        // Called even when no project is open, in which case it simply returns true.
        if (!closeProject(true)) return;
        OpenProjectFile(path, index);
    } catch (const std::exception& e) {
        ctx_.prompter.critical(QStringLiteral("打开历史文件"),
                               failureText(e, QStringLiteral("您的文件有问题，请改正!")));
        // Reached even when the close never happened, so any failure here ends with no project
        // open.
        enterNoProjectState();
    }
}

void ProjectFiles::saveAs() {
    bool projectClosed = false;
    // letGo records that the database was dropped to free its file. If the copy then fails, the
    // catch reopens the project instead of closing it.
    bool letGo = false;
    try {
        if (!ctx_.ProjectIsOpen) return;
        const QString path =
            ctx_.fileChooser.choose({FileChooser::Mode::Save, QStringLiteral("另存为..."), projectFilter()});
        if (path.isEmpty()) return;
        refuseProgramDatabase(ctx_, path);
        const QString source = ctx_.ProjectPath;
        // Onto the open file itself nothing is written: it is opened again as it is.
        const bool ontoItself = sameFile(path, source);
        // Saving onto the open file makes no copy and skips the destination-name checks.
        if (!ontoItself) {
            judgeDestinationName(path, Holding::Database);
            judgeCopysWorkFileName(source, path);
        }
        if (QFileInfo::exists(path) && !ctx_.prompter.yesNo(kNewTitle, kOverwrite)) return;
        // The windows close first, writing what they hold into the project the copy is made of; the
        // project itself stays open until the copy is in place, so that a copy refused leaves it open
        // as it was (one whose file is held between statements opened again).
        if (!ctx_.shell->CloseChildForms()) return;
        letGo = letGoOfAHeldFile();
        // Saving onto the open file itself reopens it unchanged.
        const FileReplaced saved =
            ontoItself ? FileReplaced{} : copyFileReplacing(source, path, SourceFile::Read::AsProject);
        // Set only once the copy is in place; from here on a failure leaves no project open.
        projectClosed = true;
        ctx_.ProjectDatabase.reset();
        OpenProjectFile(path);
        TellUnsyncedFolder(QStringLiteral("另存为"), ctx_.prompter, saved);
    } catch (const std::exception& e) {
        ctx_.prompter.critical(QStringLiteral("另存为"), failureText(e, kOperationError));
        if (projectClosed)
            enterNoProjectState();
        else if (letGo)
            reopenProject();
    }
}

}  // namespace zv
