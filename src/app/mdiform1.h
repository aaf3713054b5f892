#pragma once

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "common/shell.h"
#include "common/windowregistry.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class QDockWidget;

namespace zv {

struct AppContext;
class Formshuru;
class PaneHost;
class ProjectFiles;
class RecentFiles;
class ToolbarAnimation;

// The main window: menus, toolbar, status bar, the two navigator panes and the child windows. It
// dispatches commands from the command table and holds no work of its own.
class MDIForm1 : public QMainWindow, public Shell {
    Q_OBJECT
  public:
    explicit MDIForm1(AppContext& ctx);
    ~MDIForm1() override;

    // The load steps: work folder, recent list, shared databases, start date, panes. False when a
    // shared database would not open; the message naming the file has then been shown.
    bool load();

    // Runs a command by its menu entry's object name: its status text first, then its handler,
    // under a last guard that reports any failure and keeps the program running.
    void runCommand(const QString& name);
    void runToolbarButton(int number);
    void runDropDownEntry(const QString& key);

    QAction* action(const QString& name) const { return actions_.value(name); }
    QMenu* menu(const QString& name) const { return menus_.value(name); }
    QToolButton* toolButton(int number) const { return buttons_.value(number); }
    QLabel* statusPanel(int number) const { return panels_.at(number - 1); }
    int statusPanelTwips(int number) const { return panelTwips_.at(number - 1); }
    QMenu* popupMenu() const { return popcaidan_; }
    QToolBar* toolbar() const { return toolbar_; }
    ToolbarAnimation* animation() const { return animation_; }
    QMdiArea* mdiArea() const { return mdiArea_; }
    PaneHost& panes() { return *panes_; }
    RecentFiles& recentFiles() { return *recent_; }
    ProjectFiles& projectFiles() { return *projectFiles_; }

    // The splash window keeps the About button off while it is up.
    void setAboutButtonEnabled(bool enabled);

    // Shell
    void setStatusText(const QString& text) override;
    void showPane(const QString& key) override;
    void hidePane(int position) override;
    void setNavigatorChecked(int position, bool checked) override;
    void popupContextMenu(const QPoint& globalPos) override;
    void setProjectTitle(const QString& path) override;
    void EnableProjectCommands() override;
    void DisableProjectCommands() override;
    bool CloseChildForms() override;
    bool WritePendingEdits() override;
    void openUnitPriceWindow() override;
    WindowRegistry& windows() override { return registry_; }
    QWidget* showChild(const QString& name, const std::function<QWidget*()>& factory) override;
    QWidget* showModeless(const QString& name, const std::function<QWidget*()>& factory) override;
    QWidget* showTopLevel(const QString& name, const std::function<QWidget*()>& factory) override;

    static QString title() { return QStringLiteral("Zarnvale"); }

    // Ends the program as the desktop ends it (a signal to end, the session's end): what every window
    // holds is written as far as the file takes it, with no question, and the program ends.
    void endForDesktop();

    // The panes change only through the navigator entries: no menu of docks and toolbars.
    QMenu* createPopupMenu() override { return nullptr; }

  signals:
    // The program is to end: the main window has closed its databases and closed itself.
    void ended();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // 退出: once answered Yes, the program ends without the windows' closing steps, having written
    // what they hold; a write the file refuses asks first (asking), or is let go.
    void endProgram(Prompter* asking);
    // Closes the databases and says the program is to end.
    void closeDatabasesAndEnd();
    bool ended_ = false;
    // Shows a window once, as a modeless window owned by this one or as a window of its own.
    QWidget* showWindow(const QString& name, const std::function<QWidget*()>& factory, bool owned);
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void registerHandlers();
    void setProjectCommandsEnabled(bool enabled);
    void applyViewToggle(const QString& name);
    void toggleNavigator(int position);
    void insertSpecialCharacter(const QString& text);
    // The part items editor when it is the active child window.
    Formshuru* activePartEditor() const;
    void openHelpFile(const QString& fileName);
    void layoutResizeSteps();
    QWidget* showUnitPriceWindow();

    AppContext& ctx_;
    WindowRegistry registry_;
    QMdiArea* mdiArea_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    ToolbarAnimation* animation_ = nullptr;
    QMenu* popcaidan_ = nullptr;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QHash<int, QToolButton*> buttons_;
    QHash<QString, std::function<void()>> handlers_;
    std::array<QLabel*, 4> panels_{};
    std::array<int, 4> panelTwips_{1500, 2500, 1000, 0};
    PaneHost* panes_ = nullptr;
    std::unique_ptr<RecentFiles> recent_;
    std::unique_ptr<ProjectFiles> projectFiles_;
};

}  // namespace zv
