#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class QDockWidget;
class QMainWindow;
class QWidget;

namespace zv {

class WindowRegistry;

// The two docked navigator panes beside the main window: pane "f1" at position 1 and "f2" at
// position 2, both along the left edge and hidden at start. A pane's window is made by its factory
// and counts as a loaded window (the registry closes it with the others); a pane shown again after
// its window was closed gets a new one. The host reports every change between shown and hidden.
class PaneHost : public QObject {
    Q_OBJECT
  public:
    using Factory = std::function<QWidget*()>;
    PaneHost(QMainWindow* window, WindowRegistry& registry);

    // Adds a pane under its key, with its window made at once.
    void addPane(const QString& key, const QString& title, Factory factory);
    void show(const QString& key);
    void show(int position);
    void hide(int position);
    bool isShown(int position) const;
    QDockWidget* dock(int position) const;
    QWidget* content(int position) const;
    // While the program is ending no new pane windows are made.
    void setShuttingDown(bool shuttingDown) { shuttingDown_ = shuttingDown; }

  signals:
    void paneShown(const QString& key);
    void paneHidden(const QString& key);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Pane {
        QString key;
        QDockWidget* dock = nullptr;
        Factory factory;
        QPointer<QWidget> content;
        bool shown = false;
        bool sized = false;
    };
    int positionOf(const QString& key) const;
    void ensureContent(int position);
    void report(int position);

    QMainWindow* window_;
    WindowRegistry& registry_;
    std::vector<Pane> panes_;
    bool shuttingDown_ = false;
};

}  // namespace zv
