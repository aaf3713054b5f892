#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

namespace zv {

class WindowRegistry;

// What windows need of the main window. The main window implements it; windows and commands reach
// it through the application context.
class Shell {
  public:
    virtual ~Shell() = default;

    // Status-bar panel 4: the name of the last command run.
    virtual void setStatusText(const QString& text) = 0;

    // The docked navigator panes, by key ("f1", "f2") or by position (1, 2).
    virtual void showPane(const QString& key) = 0;
    virtual void hidePane(int position) = 0;
    virtual void setNavigatorChecked(int position, bool checked) = 0;

    // The context menu other windows pop up at a screen position.
    virtual void popupContextMenu(const QPoint& globalPos) = 0;

    // The caption: "Zarnvale", three blanks and the bracketed project path; the bare title when empty.
    virtual void setProjectTitle(const QString& path) = 0;

    virtual void EnableProjectCommands() = 0;
    virtual void DisableProjectCommands() = 0;
    // Closes every window but the main window; false when one refused (it stays open).
    virtual bool CloseChildForms() = 0;

    // Writes the pending edits of every open window, so that a calculation sees what the windows
    // show. False when one could not be written: that window has shown its message, and the
    // calculation does not run. Every calculation command calls it first.
    virtual bool WritePendingEdits() = 0;

    // The unit-price window, loaded and shown as a child window when it is not open; the open one is
    // left where it is. Nothing happens without an open project.
    virtual void openUnitPriceWindow() = 0;

    virtual WindowRegistry& windows() = 0;
    // Shows a window once: the open one is raised, else factory() makes it. As a maximised child of
    // the main window or as a modeless window beside it.
    virtual QWidget* showChild(const QString& name, const std::function<QWidget*()>& factory) = 0;
    virtual QWidget* showModeless(const QString& name, const std::function<QWidget*()>& factory) = 0;
    // The same for a window of its own without an owner: it stands apart from the main window (its
    // own entry among the desktop's windows) and is still closed with the other windows.
    virtual QWidget* showTopLevel(const QString& name, const std::function<QWidget*()>& factory) = 0;
};

}  // namespace zv
