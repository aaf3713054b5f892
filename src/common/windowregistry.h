#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace zv {

class Prompter;

// A window that keeps edits somewhere other than its bindings and grids writes them itself when
// pending edits are written (before every calculation); every other window takes part as it is.
class PendingEditsWriter {
  public:
    virtual ~PendingEditsWriter() = default;
    // False when an edit could not be written; the window has then shown its message.
    virtual bool writePendingEdits() = 0;
};

// Writes what one window holds but has not stored yet: the cell being typed into in each of its
// grids, then the changed fields of each binding's current row. Stops at the first edit that cannot
// be written and gives false, once the window's own message (or, when it has none, a general one)
// has been shown. A row another program deleted is told and the rest written without its edits.
bool WriteWindowEdits(QWidget* window, Prompter& prompter);

struct AppContext;
// What a command that reads the project's tables calls first, so that it sees what the windows show:
// the shell's WritePendingEdits over every open window, or, with no shell (a window on its own), the
// edits of the calling window. False when an edit could not be written; it has been reported, and
// the command does not run.
bool WritePendingEditsFirst(AppContext& ctx, QWidget* caller);

// The loaded windows other than the main window, in the order they were loaded. A window exists
// once: it is found again by its name (its form name) and raised instead of being loaded twice.
class WindowRegistry {
  public:
    // Records a window under its name. frame is what is closed (an MDI child's sub-window), and
    // defaults to the window itself. The entry goes when the window is destroyed or closed.
    void add(const QString& name, QWidget* window, QWidget* frame = nullptr);
    QWidget* find(const QString& name) const;
    // By the form's class: windows are registered under their form name, without the namespace.
    template <class W>
    W* find() const {
        const QString name = QString::fromLatin1(W::staticMetaObject.className());
        return qobject_cast<W*>(find(name.mid(name.lastIndexOf(u':') + 1)));
    }
    std::vector<QWidget*> windows() const;

    // Asks each window once, in load order, to close. A window that refuses stops the round there
    // and false comes back; the windows after it stay open.
    bool closeAll();

    // As the program ends without the windows' closing steps: writes what each window holds, the cell
    // being typed included; a value its field refuses is let go, and a row another program deleted is
    // told, when there is a prompter, as a closing window tells it. A write the file refuses asks, when
    // there is a prompter, whether to try again, go on without it, or stay (false); without one it is
    // let go, and the writes after it refuse at once instead of waiting for that file again (its busy
    // timeout stays 0: the program is ending).
    bool writeBeforeEnd(Prompter* prompter) const;
    // Deletes every window at once, without asking it to close.
    void unloadAll();

    // WriteWindowEdits for each window in load order; false at the first that fails.
    bool writePendingEdits(Prompter& prompter) const;

  private:
    struct Entry {
        QString name;
        QPointer<QWidget> window;
        QPointer<QWidget> frame;
    };
    void prune() const;
    mutable std::vector<Entry> entries_;
};

}  // namespace zv
