/*
 * Implements the parts shared by the utility price windows, and the window built over one row of
 * WINWATER. UtilityInputWindow supplies the 确定/退出 row, the rule that shows machine pairs by count,
 * and a 确定 handler. That handler checks the box in hand and then calls the subclass's reload.
 * WinwaterInputWindow builds a parameter frame and a machine-pairs frame from its Wording, then
 * reads WINWATER and checks that its row exists. It moves to that row before binding any box.
 * Formcailiaoshuru_feng1 uses the air-compressor wording with row 0.
 */
#include "prices/formcailiaoshuru_feng1.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/widgets.h"

namespace zv {

// ---- UtilityInputWindow

UtilityInputWindow::UtilityInputWindow(AppContext& ctx, const QString& title, QWidget* parent)
    : InputDialog(ctx, title, parent) {}

// Passes the boxes on unchanged, with the same Enter and number switches.
void UtilityInputWindow::addBoxGroup(const std::vector<QLineEdit*>& boxes, bool enterMoves, bool numbers) {
    InputDialog::addBoxGroup({boxes.begin(), boxes.end()}, enterMoves, numbers);
}

// Both buttons are named Command1_0 and Command1_1. 退出 calls close, so it takes the same closing
// path as the close box.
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

// A text that is not one character is ignored, and so is the empty text of an unselected list. For
// a count k, the first 2k boxes show. For example, "4" shows boxes 0 to 7 and hides 8 to 11, and
// "0" hides all twelve.
void UtilityInputWindow::showPairs(const QString& count, const std::array<QLineEdit*, PairBoxCount>& boxes) {
    if (count.size() != 1 || count[0] < u'0' || count[0] > u'6') return;
    const int shown = 2 * (count[0].unicode() - u'0');
    for (int i = 0; i < PairBoxCount; ++i) boxes[i]->setHidden(i >= shown);
}

// When the box in hand is refused, nothing is read again. A failed reload is reported here instead
// of leaving the slot as an exception.
void UtilityInputWindow::confirm() {
    if (!acceptBoxInHand()) return;
    try {
        reload();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

// ---- WinwaterInputWindow

WinwaterInputWindow::WinwaterInputWindow(AppContext& ctx, const Wording& wording, int row, QWidget* parent)
    : UtilityInputWindow(ctx, wording.caption, parent), row_(row) {
    ParameterFrame = new QGroupBox(wording.caption, this);
    ParameterFrame->setObjectName(wording.parameterFrame);
    auto* parameters = new QGridLayout(ParameterFrame);
    parameters->setHorizontalSpacing(10);
    parameters->setVerticalSpacing(10);
    // QStringList::value gives an empty label when the wording has fewer than four entries.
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
    // Row 5 stretches, so the four parameters and the count list stay at the top.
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
    // Unlike the electricity window, the machine pairs here form a numeric group that Enter moves
    // through.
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
    // The field order matches Text1 and the order of Wording::parameters.
    const char* const parameterFields[4] = {"XS2", "LOST", "TANXIAO", "VOL"};
    for (int i = 0; i < 4; ++i) Data1->bind(Text1[i], QString::fromLatin1(parameterFields[i]));
    Data1->bind(Combo1, QStringLiteral("kind"));
    for (int k = 1; k <= 6; ++k) {
        Data1->bind(Text2[2 * k - 2], QStringLiteral("P%1").arg(k));
        Data1->bind(Text2[2 * k - 1], QStringLiteral("N%1").arg(k));
    }
    watchBindings({Data1});
}

// Moves back to row_ after reading again, so the boxes keep editing this window's own row.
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
