#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace zv {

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
