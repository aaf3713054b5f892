#include "app/formxuanxiang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "app/totalcalculation.h"
#include "common/appcontext.h"
#include "common/database.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/widgets.h"

namespace zv {

namespace {

const char* const kPriceCaptions[3] = {"砂子（元/m3）", "石子、碎石、砾石（元/m3）", "块石、料石（元/m3）"};
const int kPriceRows[3] = {OptionRow::SandPrice, OptionRow::StonePrice, OptionRow::BlockStonePrice};

QLabel* namedLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QString priceText(const vb::Num& price) {
    return price.isEmpty() ? QString() : vb::cstr(price.value());
}

}  // namespace

Formxuanxiang::Formxuanxiang(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setWindowTitle(QStringLiteral("选项......"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto* page0 = new QWidget;
    auto* label1 = namedLabel(QStringLiteral("概算表采用单位"), QStringLiteral("Label1"), page0);
    Combo1[0] = new QComboBox(page0);
    Combo1[0]->addItems({QStringLiteral("元"), QStringLiteral("万元")});
    auto* label2 = namedLabel(QStringLiteral("概算表精度（小数位数）"), QStringLiteral("Label2_0"), page0);
    Combo1[1] = new QComboBox(page0);
    Combo1[1]->addItems({QStringLiteral("0 位"), QStringLiteral("1 位"), QStringLiteral("2 位"),
                         QStringLiteral("3 位"), QStringLiteral("4 位")});
    for (int i = 0; i < 2; ++i) {
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[i]->setCurrentIndex(-1);
    }
    label1->setBuddy(Combo1[0]);
    label2->setBuddy(Combo1[1]);

    Frame1 = new QGroupBox(QStringLiteral("材料基价"), page0);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QGridLayout(Frame1);
    for (int i = 0; i < 3; ++i) {
        auto* label =
            namedLabel(QString::fromUtf8(kPriceCaptions[i]), QStringLiteral("Label3_%1").arg(i), Frame1);
        Text1[i] = new QLineEdit(Frame1);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->installEventFilter(this);
        label->setBuddy(Text1[i]);
        frameLayout->addWidget(label, i, 0);
        frameLayout->addWidget(Text1[i], i, 1);
    }
    frameLayout->setColumnStretch(1, 1);

    auto* page0Layout = new QGridLayout(page0);
    page0Layout->addWidget(label1, 0, 0);
    page0Layout->addWidget(Combo1[0], 0, 1);
    page0Layout->addWidget(label2, 1, 0);
    page0Layout->addWidget(Combo1[1], 1, 1);
    page0Layout->addWidget(Frame1, 2, 0, 1, 2);
    page0Layout->setColumnStretch(1, 1);
    page0Layout->setRowStretch(3, 1);
    SSTab1->addTab(page0, QStringLiteral(" 显示打印及材差 "));

    auto* page1 = new QWidget;
    auto* page1Layout = new QVBoxLayout(page1);
    for (int i = 0; i < OptionRow::StepCount; ++i) {
        // The boxes name the steps of the total calculation, in its order.
        Check1[i] = new QCheckBox(calculationSteps().at(i).caption, page1);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        page1Layout->addWidget(Check1[i]);
    }
    page1Layout->addStretch();
    SSTab1->addTab(page1, QStringLiteral("总计算"));
    SSTab1->setCurrentIndex(0);

    const char* buttonCaptions[2] = {"确定", "取消"};
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (int i = 0; i < 2; ++i) {
        // Enter belongs to the base-price boxes; it must never save or close the window by accident.
        Command1[i] =
            namedButton(QString::fromUtf8(buttonCaptions[i]), QStringLiteral("Command1_%1").arg(i), this);
        buttonRow->addWidget(Command1[i]);
    }
    connect(Command1[0], &QPushButton::clicked, this, &Formxuanxiang::save);
    connect(Command1[1], &QPushButton::clicked, this, &Formxuanxiang::cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(SSTab1);
    layout->addLayout(buttonRow);

    load();
}

void Formxuanxiang::load() {
    if (!ctx_.ProjectDatabase) throw DbError("没有打开的工程");
    loaded_ = readEstimateOptions(*ctx_.ProjectDatabase);
    const EstimateOptions& o = loaded_;
    // A control whose row the table lacks has nowhere to go: it stays blank and cannot be changed.
    Combo1[0]->setEnabled(o.hasRow(OptionRow::MoneyUnit));
    Combo1[1]->setEnabled(o.hasRow(OptionRow::Decimals));
    if (o.hasRow(OptionRow::MoneyUnit)) Combo1[0]->setCurrentIndex(Combo1[0]->findText(o.moneyUnit));
    if (o.hasRow(OptionRow::Decimals)) Combo1[1]->setCurrentIndex(Combo1[1]->findText(o.decimalsText));
    for (int i = 0; i < OptionRow::StepCount; ++i) {
        Check1[i]->setEnabled(o.hasRow(OptionRow::FirstStep + i));
        Check1[i]->setChecked(o.stepChosen(i));
    }
    const vb::Num prices[3] = {o.sandBasePrice, o.stoneBasePrice, o.blockStoneBasePrice};
    for (int i = 0; i < 3; ++i) {
        Text1[i]->setEnabled(priceBoxInUse(i));
        // The stored number as it is, decimals included: 确定 writes back what is shown.
        Text1[i]->setText(priceText(prices[i]));
    }
}

bool Formxuanxiang::priceBoxInUse(int i) const {
    return loaded_.hasRow(kPriceRows[i]);
}

EstimateOptions Formxuanxiang::shown() const {
    EstimateOptions o;
    o.rowsPresent = loaded_.rowsPresent;
    // A list without a chosen item (a stored text it does not hold) leaves the stored text alone.
    o.moneyUnit = Combo1[0]->currentIndex() >= 0 ? Combo1[0]->currentText() : QString();
    o.decimalsText = Combo1[1]->currentIndex() >= 0 ? Combo1[1]->currentText() : QString();
    for (int i = 0; i < OptionRow::StepCount; ++i) o.stepFlags[i] = Check1[i]->isChecked() ? 1.0 : 0.0;
    vb::Num* prices[3] = {&o.sandBasePrice, &o.stoneBasePrice, &o.blockStoneBasePrice};
    for (int i = 0; i < 3; ++i) {
        double value = 0;
        if (vb::parseNumber(Text1[i]->text(), &value)) *prices[i] = value;
    }
    return o;
}

void Formxuanxiang::save() {
    pendingCheck_ = -1;
    // Every box is checked before any row is written, whichever box had the focus last.
    for (int i = 0; i < 3; ++i) {
        if (priceBoxInUse(i) && !vb::isSingleText(Text1[i]->text())) {
            refuse(i);
            return;
        }
    }
    try {
        if (!ctx_.ProjectDatabase) throw DbError("没有打开的工程");
        writeEstimateOptions(*ctx_.ProjectDatabase, shown());
    } catch (const std::exception& e) {
        // Nothing was written: the rows are saved all together or not at all.
        ctx_.prompter.critical(windowTitle(), OperationFailedText(e));
        return;
    }
    close();
}

void Formxuanxiang::cancel() {
    // Leaving without saving needs no valid input: a pending check of the box just left is dropped.
    pendingCheck_ = -1;
    close();
}

void Formxuanxiang::checkPendingBox() {
    const int i = std::exchange(pendingCheck_, -1);
    if (i < 0 || !isVisible()) return;
    if (!vb::isSingleText(Text1[i]->text())) refuse(i);
}

void Formxuanxiang::refuse(int i) {
    ctx_.prompter.critical(QStringLiteral("材料价差输入"), QStringLiteral("数据输入有误，请改正！"));
    SSTab1->setCurrentIndex(0);
    // The box that loses the focus now is not checked: two wrong boxes would pass it back and forth.
    refocusing_ = true;
    Text1[i]->setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
}

bool Formxuanxiang::eventFilter(QObject* watched, QEvent* event) {
    int i = 0;
    while (i < 3 && watched != Text1[i]) ++i;
    if (i == 3) return QDialog::eventFilter(watched, event);

    switch (event->type()) {
        case QEvent::FocusIn:
            // Queued, so that the click that brought the focus does not undo the selection.
            QTimer::singleShot(0, Text1[i], &QLineEdit::selectAll);
            break;
        case QEvent::FocusOut: {
            // Only a move inside this window counts: not another window taking over, a menu or the
            // message box of the check itself.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (refocusing_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            // Checked once the focus has settled: a click on 确定 or 取消 is handled first.
            pendingCheck_ = i;
            QMetaObject::invokeMethod(this, &Formxuanxiang::checkPendingBox, Qt::QueuedConnection);
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Text1[(i + 1) % 3]->setFocus(Qt::OtherFocusReason);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void Formxuanxiang::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_) return;
    centred_ = true;
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

}  // namespace zv
