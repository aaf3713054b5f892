#include "prices/formcailiaoshuru_feng1.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/widgets.h"

namespace zv {

// ---- UtilityInputWindow

UtilityInputWindow::UtilityInputWindow(AppContext& ctx, const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      title_(title) {
    setWindowTitle(title);
    if (!ctx_.ProjectDatabase) throw DbError("没有打开的工程");
}

QLineEdit* UtilityInputWindow::newBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->installEventFilter(this);
    return box;
}

void UtilityInputWindow::addBoxGroup(const std::vector<QLineEdit*>& boxes, bool enterMoves, bool numbers) {
    groups_.push_back({boxes, enterMoves, numbers});
}

QHBoxLayout* UtilityInputWindow::buttonRow() {
    const char* captions[2] = {"确定", "退出"};
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < 2; ++i) {
        // Enter moves between the boxes; it must never store or close by accident.
        Command1[i] = namedButton(QString::fromUtf8(captions[i]), QStringLiteral("Command1_%1").arg(i), this);
        row->addWidget(Command1[i]);
    }
    connect(Command1[0], &QPushButton::clicked, this, &UtilityInputWindow::confirm);
    connect(Command1[1], &QPushButton::clicked, this, &QWidget::close);
    return row;
}

void UtilityInputWindow::watchBindings(const std::vector<DataBinding*>& bindings) {
    bindings_ = bindings;
    // Edits are written as the window closes too; a failure there must not pass unseen.
    for (DataBinding* binding : bindings_)
        connect(binding, &DataBinding::writeFailed, this, [this](const QString& message) {
            ctx_.prompter.critical(title_, QStringLiteral("操作出错! ") + message);
        });
    installEventFilter(this);
}

void UtilityInputWindow::showPairs(const QString& count, const std::array<QLineEdit*, PairBoxCount>& boxes) {
    if (count.size() != 1 || count[0] < u'0' || count[0] > u'6') return;
    const int shown = 2 * (count[0].unicode() - u'0');
    for (int i = 0; i < PairBoxCount; ++i) boxes[i]->setHidden(i >= shown);
}

const UtilityInputWindow::Group* UtilityInputWindow::groupOf(QLineEdit* box) const {
    for (const Group& group : groups_)
        if (std::find(group.boxes.begin(), group.boxes.end(), box) != group.boxes.end()) return &group;
    return nullptr;
}

void UtilityInputWindow::moveOn(const Group& group, QLineEdit* box) {
    // Hidden machine lines cannot take the focus: the next box shown does, wrapping to the first.
    const auto at = std::find(group.boxes.begin(), group.boxes.end(), box) - group.boxes.begin();
    const auto size = static_cast<std::ptrdiff_t>(group.boxes.size());
    for (std::ptrdiff_t step = 1; step < size; ++step) {
        QLineEdit* next = group.boxes[(at + step) % size];
        if (!next->isHidden()) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QLineEdit* UtilityInputWindow::boxInHand() const {
    // The window's own focus box, also when another window is active (a project switch closing it).
    QLineEdit* box = pendingCheck_ ? pendingCheck_ : qobject_cast<QLineEdit*>(focusWidget());
    const Group* group = box ? groupOf(box) : nullptr;
    return group && group->numbers ? box : nullptr;
}

bool UtilityInputWindow::storeEdits() {
    // Only what was typed is held back: a box that still shows its stored value writes nothing.
    if (QLineEdit* box = boxInHand(); box && box->isModified() && !vb::isSingleText(box->text())) {
        refuse(box);
        return false;
    }
    try {
        for (DataBinding* binding : bindings_) binding->submit();
        return true;
    } catch (const std::exception& e) {
        reportFailure(e);
        return false;
    }
}

void UtilityInputWindow::confirm() {
    if (QLineEdit* box = boxInHand(); box && box->isModified() && !vb::isSingleText(box->text())) {
        refuse(box);
        return;
    }
    try {
        reload();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void UtilityInputWindow::reject() {
    if (storeEdits()) QDialog::reject();
}

void UtilityInputWindow::checkPendingBox() {
    QLineEdit* box = std::exchange(pendingCheck_, nullptr);
    if (!box || !isVisible()) return;
    if (!vb::isSingleText(box->text())) refuse(box);
}

void UtilityInputWindow::refuse(QLineEdit* box) {
    pendingCheck_ = nullptr;
    ctx_.prompter.critical(title_, QStringLiteral("数据输入有误，请改正！"));
    // The box that loses the focus now is not checked: two wrong boxes would pass it back and forth.
    refocusing_ = true;
    box->setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
    // Ready to be typed over, also when the box kept the focus (a refused 确定 or close).
    box->selectAll();
}

void UtilityInputWindow::reportFailure(const std::exception& e) {
    ctx_.prompter.critical(title_, QStringLiteral("操作出错! ") + QString::fromUtf8(e.what()));
}

bool UtilityInputWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this) {
        if (event->type() == QEvent::Close && !storeEdits()) {
            event->ignore();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    const Group* group = box ? groupOf(box) : nullptr;
    if (!group) return QDialog::eventFilter(watched, event);

    switch (event->type()) {
        case QEvent::FocusIn:
            // Queued, so that the click that brought the focus does not undo the selection.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
            break;
        case QEvent::FocusOut: {
            if (!group->numbers) break;
            // Only a move inside this window counts: not another window taking over, a menu or the
            // message box of the check itself.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (refocusing_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            // Checked once the focus has settled: 确定 or 退出 clicked is handled first.
            pendingCheck_ = box;
            QMetaObject::invokeMethod(this, &UtilityInputWindow::checkPendingBox, Qt::QueuedConnection);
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

void UtilityInputWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// ---- WinwaterInputWindow

WinwaterInputWindow::WinwaterInputWindow(AppContext& ctx, const Wording& wording, int row, QWidget* parent)
    : UtilityInputWindow(ctx, wording.caption, parent), row_(row) {
    ParameterFrame = new QGroupBox(wording.caption, this);
    ParameterFrame->setObjectName(wording.parameterFrame);
    auto* parameters = new QGridLayout(ParameterFrame);
    parameters->setHorizontalSpacing(10);
    parameters->setVerticalSpacing(10);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(wording.parameters.value(i), ParameterFrame);
        Text1[i] = newBox(ParameterFrame, QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setFixedWidth(90);
        label->setBuddy(Text1[i]);
        parameters->addWidget(label, i, 0);
        parameters->addWidget(Text1[i], i, 1);
    }
    auto* countLabel = new QLabel(wording.count, ParameterFrame);
    Combo1 = new QComboBox(ParameterFrame);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    for (int k = 0; k <= 6; ++k) Combo1->addItem(QString::number(k));
    // Nothing chosen until the row is shown: a stored count of 0 must hide the lines too.
    Combo1->setCurrentIndex(-1);
    Combo1->setFixedWidth(90);
    countLabel->setBuddy(Combo1);
    parameters->addWidget(countLabel, 4, 0);
    parameters->addWidget(Combo1, 4, 1);
    parameters->setRowStretch(5, 1);

    Frame1 = new QGroupBox(QStringLiteral("机械台时数量"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* pairs = new QGridLayout(Frame1);
    pairs->setHorizontalSpacing(8);
    pairs->addWidget(new QLabel(wording.codeHeading, Frame1), 0, 0, Qt::AlignCenter);
    pairs->addWidget(new QLabel(QStringLiteral("机械数量"), Frame1), 0, 1, Qt::AlignCenter);
    for (int i = 0; i < PairBoxCount; ++i) {
        Text2[i] = newBox(Frame1, QStringLiteral("Text2_%1").arg(i));
        Text2[i]->setFixedWidth(80);
        // A hidden line keeps its place, so the frame does not change size with the count.
        QSizePolicy policy = Text2[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        Text2[i]->setSizePolicy(policy);
        pairs->addWidget(Text2[i], 1 + i / 2, i % 2);
    }
    addBoxGroup({Text1.begin(), Text1.end()}, true, true);
    addBoxGroup({Text2.begin(), Text2.end()}, true, true);

    auto* right = new QVBoxLayout;
    right->addWidget(Frame1);
    right->addStretch();
    right->addLayout(buttonRow());
    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ParameterFrame);
    layout->addLayout(right);

    connect(Combo1, &QComboBox::currentIndexChanged, this,
            [this] { showPairs(Combo1->currentText(), Text2); });

    Data1 = new DataBinding(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->setDatabase(ctx_.ProjectDatabase.get());
    Data1->setRecordSource(QStringLiteral("WINWATER"));
    Data1->refresh();
    // Without its own row the window would edit the other utility's.
    if (Data1->rowCount() <= row_) throw DbError("winwater 缺少记录");
    Data1->moveTo(row_);
    const char* const parameterFields[4] = {"XS2", "LOST", "TANXIAO", "VOL"};
    for (int i = 0; i < 4; ++i) Data1->bind(Text1[i], QString::fromLatin1(parameterFields[i]));
    Data1->bind(Combo1, QStringLiteral("kind"));
    for (int k = 1; k <= 6; ++k) {
        Data1->bind(Text2[2 * k - 2], QStringLiteral("P%1").arg(k));
        Data1->bind(Text2[2 * k - 1], QStringLiteral("N%1").arg(k));
    }
    watchBindings({Data1});
}

void WinwaterInputWindow::reload() {
    Data1->refresh();
    Data1->moveTo(row_);
}

// ---- Formcailiaoshuru_feng1

Formcailiaoshuru_feng1::Formcailiaoshuru_feng1(AppContext& ctx, QWidget* parent)
    : WinwaterInputWindow(
          ctx,
          {QStringLiteral("风价输入"),
           QStringLiteral("Frame2"),
           {QStringLiteral("空压机能量利用系数"), QStringLiteral("供风损耗率（%）"),
            QStringLiteral("维修摊销费（元/立米）"), QStringLiteral("空压机总容量（立米/分）")},
           QStringLiteral("空压机和水泵种类"),
           QStringLiteral("机械台时号")},
          0, parent) {}

}  // namespace zv
