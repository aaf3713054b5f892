#pragma once

#include <QString>
#include <exception>

namespace zv {

struct AppContext;
class RecentFiles;

// The commands that switch the open project: new, open, reopen from the recent list and save as,
// and the two steps other commands share, OpenProjectFile and the switch away from the open
// project. Each command traps its own errors and reports them with its own text and title. Save as
// switches only once its copy is in place: refused, it leaves the project open as it was.
class ProjectFiles {
  public:
    ProjectFiles(AppContext& ctx, RecentFiles& recent);

    void newProject();
    void openProject();
    void reopen(int index);
    void saveAs();

    // Makes the file the open project. recentIndex is the recent entry it came from, if any. A file
    // without a project's tables is refused with NotAProjectError, and one that fails SQLite's full
    // check with DamagedDatabaseError: calculations on a damaged file give results no one can explain.
    void OpenProjectFile(const QString& path, int recentIndex = -1);

    // Opens again the project a command let go of once it had read its file (压缩工程文件), as it is
    // now, the windows and panes as the command left them: a failure is told as 打开工程 tells a
    // failed open of it, and leaves no project open. False then.
    bool reopenProject();

    // Ends the work on the open project: child windows, panes (when hidePanes), the database.
    // False when a window refused to close; then nothing else has changed.
    bool closeProject(bool hidePanes);
    // Before a command reads the open project's file whole (另存为, 压缩工程文件), its windows closed:
    // a project whose connection holds the file between statements (Database::holdsFileBetweenStatements)
    // is let go of, the project still open in name, so that the read neither shares nor drops that
    // hold; true then, and the command opens it again (reopenProject) when it is refused. Any other
    // project stays open as it is while its file is read.
    bool letGoOfAHeldFile();
    // The state after a failed switch: no project open, commands disabled, the bare title.
    void enterNoProjectState();

    static QString projectFilter() { return QStringLiteral("造价文件(*.mdb)|*.mdb"); }

    // The message of a command that could not open a project: a damaged file is named and the repair
    // command pointed out; a file that is no project is named with a table it lacks; a refusal by a
    // file or folder is named under the command's own text; any other failure keeps the command's own
    // text.
    static QString failureText(const std::exception& error, const QString& commandText);

  private:
    // Tells a failed open of a project as 打开工程 does.
    void tellOpenFailed(const std::exception& error);

    AppContext& ctx_;
    RecentFiles& recent_;
};

}  // namespace zv
