#include "common/inputdialog.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/prompter.h"
#include "common/vbnum.h"

namespace zv {

InputDialog::InputDialog(AppContext& ctx, const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      title_(title) {
    setWindowTitle(title);
    if (!ctx_.ProjectDatabase) throw DbError("没有打开的工程");
}

QLineEdit* InputDialog::newBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

void InputDialog::addBoxGroup(const std::vector<QWidget*>& boxes, bool enterMoves, bool numbers) {
    groups_.push_back({boxes, enterMoves, numbers});
    for (QWidget* box : boxes) box->installEventFilter(this);
}

void InputDialog::watchBindings(const std::vector<DataBinding*>& bindings) {
    bindings_ = bindings;
    // Edits are written as the window closes too; a failure there must not pass unseen.
    for (DataBinding* binding : bindings_)
        connect(binding, &DataBinding::writeFailed, this, [this](const QString& message) {
            ctx_.prompter.critical(title_, QStringLiteral("操作出错! ") + message);
        });
    installEventFilter(this);
}

const InputDialog::Group* InputDialog::groupOf(QWidget* box) const {
    for (const Group& group : groups_)
        if (std::find(group.boxes.begin(), group.boxes.end(), box) != group.boxes.end()) return &group;
    return nullptr;
}

void InputDialog::moveOn(const Group& group, QWidget* box) {
    // Hidden boxes cannot take the focus: the next box shown does, wrapping to the first.
    const auto at = std::find(group.boxes.begin(), group.boxes.end(), box) - group.boxes.begin();
    const auto size = static_cast<std::ptrdiff_t>(group.boxes.size());
    for (std::ptrdiff_t step = 1; step < size; ++step) {
        QWidget* next = group.boxes[(at + step) % size];
        if (!next->isHidden()) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QLineEdit* InputDialog::boxInHand() const {
    // The window's own focus box, also when another window is active (a project switch closing it).
    QLineEdit* box = pendingCheck_ ? pendingCheck_ : qobject_cast<QLineEdit*>(focusWidget());
    const Group* group = box ? groupOf(box) : nullptr;
    return group && group->numbers ? box : nullptr;
}

bool InputDialog::acceptBoxInHand() {
    // Only what was typed is held back: a box that still shows its stored value writes nothing.
    if (QLineEdit* box = boxInHand(); box && box->isModified() && !vb::isSingleText(box->text())) {
        refuse(box);
        return false;
    }
    return true;
}

bool InputDialog::storeEdits() {
    // What the window shows is stored and checked: a cell still being typed into ends first.
    for (DataGrid* grid : findChildren<DataGrid*>())
        if (!grid->commitEditor()) return false;
    bool accepted = true;
    try {
        // A read or write the file refuses asks whether to try again, close without the edits, or stay.
        const bool written = WriteAsWindowCloses(this, ctx_.prompter, [this, &accepted] {
            // Nothing typed, nothing to store: a window whose edits were let go closes without a read.
            const bool pending = std::any_of(bindings_.begin(), bindings_.end(),
                                             [](const DataBinding* b) { return b->hasPendingEdits(); });
            if (pending) aboutToStore();
            accepted = acceptBoxInHand();
            if (!accepted || !pending) return;
            for (DataBinding* binding : bindings_) binding->submit();
        });
        return written && accepted;
    } catch (const std::exception& e) {
        reportFailure(e);
        return false;
    }
}

void InputDialog::reject() {
    if (storeEdits()) QDialog::reject();
}

void InputDialog::checkPendingBox() {
    QLineEdit* box = std::exchange(pendingCheck_, nullptr);
    if (!box || !isVisible()) return;
    if (!vb::isSingleText(box->text())) refuse(box);
}

void InputDialog::refuse(QLineEdit* box) {
    pendingCheck_ = nullptr;
    ctx_.prompter.critical(title_, QStringLiteral("数据输入有误，请改正！"));
    // A box on a page of a tab control that another page hides is brought into view first.
    for (QWidget* w = box; w && w != this; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0) tabs->setCurrentWidget(w);
    }
    // The box that loses the focus now is not checked: two wrong boxes would pass it back and forth.
    refocusing_ = true;
    box->setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
    // Ready to be typed over, also when the box kept the focus (a refused 确定 or close).
    box->selectAll();
}

void InputDialog::reportFailure(const std::exception& e) {
    ctx_.prompter.critical(title_, OperationFailedText(e));
}

bool InputDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this) {
        if (event->type() == QEvent::Close && !storeEdits()) {
            event->ignore();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* box = qobject_cast<QWidget*>(watched);
    const Group* group = box ? groupOf(box) : nullptr;
    if (!group) return QDialog::eventFilter(watched, event);
    auto* line = qobject_cast<QLineEdit*>(box);

    switch (event->type()) {
        case QEvent::FocusIn:
            // Queued, so that the click that brought the focus does not undo the selection.
            if (line) QTimer::singleShot(0, line, &QLineEdit::selectAll);
            break;
        case QEvent::FocusOut: {
            if (!group->numbers || !line) break;
            // Only a move inside this window counts: not another window taking over, a menu or the
            // message box of the check itself.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (refocusing_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            // Checked once the focus has settled: a button clicked is handled first.
            pendingCheck_ = line;
            QMetaObject::invokeMethod(this, &InputDialog::checkPendingBox, Qt::QueuedConnection);
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (group->enterMoves) moveOn(*group, box);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void InputDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_) return;
    centred_ = true;
    // On the window it is opened from, else on the screen.
    QRect area;
    if (QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr; opener && opener->isVisible())
        area = opener->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isValid()) move(area.center() - rect().center());
}

}  // namespace zv
