#pragma once

#include <QDialog>
#include <QString>
#include <exception>
#include <vector>

class QLineEdit;

namespace zv {

struct AppContext;
class DataBinding;

// What the small fixed input windows over bound rows have in common: a window without minimise and
// maximise buttons, centred on the window it is opened from (or on the screen); boxes in groups that
// select their text on entry and move on with Enter, wrapping; a box of a number group cannot be
// left holding anything but a single-precision number ("数据输入有误，请改正！" under the window's
// title). Closing stores the bindings' edits, and a refused text holds the close.
class InputDialog : public QDialog {
    Q_OBJECT
  public slots:
    void reject() override;

  protected:
    // title: the caption, also the title of the window's messages unless one of their own is set.
    InputDialog(AppContext& ctx, const QString& title, QWidget* parent);
    void setMessageTitle(const QString& title) { title_ = title; }

    QLineEdit* newBox(QWidget* parent, const QString& name);
    // A group of boxes (line edits, or combo boxes that only take part in the Enter order) in their
    // Enter order. Enter moves to the next box shown when enterMoves; numbers: each line edit must
    // hold a single-precision number when it is left.
    void addBoxGroup(const std::vector<QWidget*>& boxes, bool enterMoves, bool numbers);
    // Called last by a window's constructor, once its bindings exist: the window sees a close before
    // they do, so a refused text never reaches the table.
    void watchBindings(const std::vector<DataBinding*>& bindings);

    // The box of a number group that holds the focus, or whose check is pending, when what it holds
    // was typed and is no number: refused (message, focus back) and false. True otherwise.
    bool acceptBoxInHand();
    // Checks the box in hand and writes every binding's row; false (after saying so) when either fails.
    bool storeEdits();
    // Called first by storeEdits: a window's last word on what its boxes hold before they are written.
    virtual void aboutToStore() {}
    void reportFailure(const std::exception& e);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    AppContext& ctx_;

  private:
    struct Group {
        std::vector<QWidget*> boxes;
        bool enterMoves = false;
        bool numbers = false;
    };
    const Group* groupOf(QWidget* box) const;
    void moveOn(const Group& group, QWidget* box);
    QLineEdit* boxInHand() const;
    void checkPendingBox();
    void refuse(QLineEdit* box);

    QString title_;
    std::vector<Group> groups_;
    std::vector<DataBinding*> bindings_;
    QLineEdit* pendingCheck_ = nullptr;  // the box whose focus-out check is queued
    bool refocusing_ = false;
    bool centred_ = false;
};

}  // namespace zv
