#include "prices/formfeilushuru.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/widgets.h"

namespace zv {

namespace {

const QString kTitle = QStringLiteral("工程费率输入");

const char* const kGeneralLabels[Formfeilushuru::GeneralRateCount] = {"机械台时费一类费用调整系数",
                                                                      "建筑工程其他直接费率(%)",
                                                                      "安装工程其他直接费率(%)",
                                                                      "计划利润(%)",
                                                                      "税金(%)",
                                                                      "百分率法安装定额人工调整系数"};

const char* const kCategoryLabels[Formfeilushuru::CategoryCount] = {
    "1、土石方工程",      "2、砂石备料工程", "3、模板工程",  "4、混凝土浇注工程",     "5、钻灌及锚固工程",
    "6、其他工程",        "7、土方工程",     "8、石方工程",  "9、模板工程",           "10、混凝土浇注工程",
    "11、钻灌及锚固工程", "12、疏浚工程",    "13、其他工程", "14、机电、金结安装工程"};

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

const QStringList& Formfeilushuru::altitudeBands() {
    static const QStringList bands{QStringLiteral("2000以下"),  QStringLiteral("2000-2500"),
                                   QStringLiteral("2500-3000"), QStringLiteral("3000-3500"),
                                   QStringLiteral("3500-4000"), QStringLiteral("4000-4500"),
                                   QStringLiteral("4500-5000")};
    return bands;
}

Formfeilushuru::Formfeilushuru(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setWindowTitle(QStringLiteral("工程单价费率输入"));
    if (!ctx_.ProjectDatabase) throw DbError("没有打开的工程");

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildGeneralTab(), QStringLiteral("综合费率"));
    SSTab1->addTab(buildCategoryTab(Text2, Check1, QStringLiteral("Text2"), QStringLiteral("Check1")),
                   QStringLiteral("现场经费(%)"));
    SSTab1->addTab(buildCategoryTab(Text3, Check2, QStringLiteral("Text3"), QStringLiteral("Check2")),
                   QStringLiteral("间接费(%)"));
    SSTab1->setCurrentIndex(0);

    // Enter moves between the rate boxes; it must never close the window.
    Command1 = namedButton(QStringLiteral("确定"), QStringLiteral("Command1"), this);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(Command1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(SSTab1);
    layout->addLayout(buttonRow);

    Data1 = new DataBinding(this);
    Data1->setDatabase(ctx_.ProjectDatabase.get());
    // Stored order and id order are one: id is the rowid.
    Data1->setRecordSource(QStringLiteral("feilu"), QStringLiteral("id"));
    Data1->refresh();
    Data1->bind(Combo1, QStringLiteral("HB"));
    for (int i = 0; i < GeneralRateCount; ++i) Data1->bind(Text1[i], QStringLiteral("N%1").arg(i + 1));
    for (int i = 0; i < CategoryCount; ++i) {
        const QString rate = QStringLiteral("N%1").arg(i + 1);
        const QString base = QStringLiteral("M%1").arg(i + 1);
        Data1->bind(Text2[i], rate);
        Data1->bind(Check1[i], base);
        Data1->bind(Text3[i], rate);
        Data1->bind(Check2[i], base);
    }
    connect(SSTab1, &QTabWidget::currentChanged, this, &Formfeilushuru::tabChosen);
    // Installed after the binding's own filter, so this one sees a close first and can stop it
    // before any refused text reaches the table.
    installEventFilter(this);
}

QLineEdit* Formfeilushuru::addRateBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->installEventFilter(this);
    return box;
}

QWidget* Formfeilushuru::buildGeneralTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(12);
    auto* altitudeLabel = new QLabel(QStringLiteral("工程所在地海拔高程"), page);
    altitudeLabel->setObjectName(QStringLiteral("Label1_0"));
    // A list without free text: a band the altitude table does not name would fail every unit price.
    Combo1 = new QComboBox(page);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(altitudeBands());
    altitudeLabel->setBuddy(Combo1);
    grid->addWidget(altitudeLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(Combo1, 0, 1);
    for (int i = 0; i < GeneralRateCount; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kGeneralLabels[i]), page);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i + 1));
        Text1[i] = addRateBox(page, QStringLiteral("Text1_%1").arg(i));
        label->setBuddy(Text1[i]);
        grid->addWidget(label, i + 1, 0, Qt::AlignRight);
        grid->addWidget(Text1[i], i + 1, 1);
    }
    grid->setColumnMinimumWidth(1, 140);
    grid->setRowStretch(GeneralRateCount + 1, 1);
    return page;
}

QWidget* Formfeilushuru::buildCategoryTab(std::array<QLineEdit*, CategoryCount>& rates,
                                          std::array<QCheckBox*, CategoryCount>& bases,
                                          const QString& rateName, const QString& baseName) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->addWidget(boldLabel(QStringLiteral("名称"), page), 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(boldLabel(QStringLiteral("费率(%)"), page), 0, 2, Qt::AlignCenter);
    grid->addWidget(boldLabel(QStringLiteral("计算基础"), page), 0, 3, Qt::AlignCenter);

    // Lines 1-6 are the hub works, 7-13 the water-diversion works and 14 the installation works, each
    // group between rules. A category's line sits in grid row lineRow[k].
    int row = 1;
    int lineRow[CategoryCount];
    for (int k = 0; k < CategoryCount; ++k) {
        if (k == 0 || k == 6 || k == 13) grid->addWidget(separator(page), row++, 0, 1, 4);
        lineRow[k] = row++;
    }
    grid->addWidget(boldLabel(QStringLiteral("枢纽"), page), lineRow[0], 0, 6, 1, Qt::AlignCenter);
    grid->addWidget(boldLabel(QStringLiteral("引水"), page), lineRow[6], 0, 7, 1, Qt::AlignCenter);

    for (int k = 0; k < CategoryCount; ++k) {
        const QString caption = QString::fromUtf8(kCategoryLabels[k]);
        const bool last = k == CategoryCount - 1;
        auto* label = last ? boldLabel(caption, page) : new QLabel(caption, page);
        rates[k] = addRateBox(page, QStringLiteral("%1_%2").arg(rateName).arg(k));
        rates[k]->setMaximumWidth(90);
        label->setBuddy(rates[k]);
        bases[k] = new QCheckBox(QStringLiteral("人工"), page);
        bases[k]->setObjectName(QStringLiteral("%1_%2").arg(baseName).arg(k));
        if (last)
            grid->addWidget(label, lineRow[k], 0, 1, 2);
        else
            grid->addWidget(label, lineRow[k], 1);
        grid->addWidget(rates[k], lineRow[k], 2);
        grid->addWidget(bases[k], lineRow[k], 3, Qt::AlignCenter);
    }
    grid->setColumnMinimumWidth(0, 40);
    return page;
}

std::vector<QLineEdit*> Formfeilushuru::boxesOf(int tab) const {
    switch (tab) {
        case 0:
            return {Text1.begin(), Text1.end()};
        case 1:
            return {Text2.begin(), Text2.end()};
        default:
            return {Text3.begin(), Text3.end()};
    }
}

int Formfeilushuru::tabOf(QLineEdit* box) const {
    for (int tab = 0; tab < 3; ++tab) {
        const std::vector<QLineEdit*> boxes = boxesOf(tab);
        if (std::find(boxes.begin(), boxes.end(), box) != boxes.end()) return tab;
    }
    return -1;
}

void Formfeilushuru::tabChosen(int tab) {
    if (switchingBack_) return;
    const int left = shownTab_;
    const auto goBack = [this, left] {
        switchingBack_ = true;
        SSTab1->setCurrentIndex(left);
        switchingBack_ = false;
    };
    // The row left must take what its boxes hold before the binding moves.
    if (QLineEdit* box = uncheckedBox(); box && !textIsRate(box)) {
        goBack();
        refuse(box);
        return;
    }
    try {
        Data1->moveFirst();
        for (int step = 0; step < tab; ++step) Data1->moveNext();
        shownTab_ = tab;
        // The box left was checked here; it shows the new row's value now.
        pendingCheck_ = nullptr;
    } catch (const std::exception& e) {
        goBack();
        ctx_.prompter.critical(kTitle, OperationFailedText(e));
    }
}

QLineEdit* Formfeilushuru::uncheckedBox() const {
    // Only a box of the row shown counts: the rows of the other tabs were written as they were left.
    QLineEdit* box = pendingCheck_ ? pendingCheck_ : qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return box && tabOf(box) == shownTab_ ? box : nullptr;
}

bool Formfeilushuru::textIsRate(QLineEdit* box) const {
    return vb::isSingleText(box->text());
}

void Formfeilushuru::checkPendingBox() {
    QLineEdit* box = std::exchange(pendingCheck_, nullptr);
    if (!box || !isVisible()) return;
    if (!textIsRate(box)) refuse(box);
}

void Formfeilushuru::refuse(QLineEdit* box) {
    pendingCheck_ = nullptr;
    ctx_.prompter.critical(kTitle, QStringLiteral("数据输入有误，请改正！"));
    // The box that loses the focus now is not checked: two wrong boxes would pass it back and forth.
    refocusing_ = true;
    box->setFocus(Qt::OtherFocusReason);
    refocusing_ = false;
}

bool Formfeilushuru::storeShown() {
    if (QLineEdit* box = uncheckedBox(); box && !textIsRate(box)) {
        refuse(box);
        return false;
    }
    try {
        // A write the file refuses asks whether to try again, close without the edits, or stay.
        return WriteAsWindowCloses(this, ctx_.prompter, [this] { Data1->submit(); });
    } catch (const std::exception& e) {
        ctx_.prompter.critical(kTitle, OperationFailedText(e));
        return false;
    }
}

void Formfeilushuru::reject() {
    if (storeShown()) QDialog::reject();
}

bool Formfeilushuru::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this) {
        if (event->type() == QEvent::Close && !storeShown()) {
            event->ignore();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    const int tab = box ? tabOf(box) : -1;
    if (tab < 0) return QDialog::eventFilter(watched, event);

    switch (event->type()) {
        case QEvent::FocusIn:
            // Queued, so that the click that brought the focus does not undo the selection.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
            break;
        case QEvent::FocusOut: {
            // Only a move inside this window counts: not another window taking over, a menu or the
            // message box of the check itself.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (refocusing_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            // Checked once the focus has settled: a tab or 确定 clicked is handled first.
            pendingCheck_ = box;
            QMetaObject::invokeMethod(this, &Formfeilushuru::checkPendingBox, Qt::QueuedConnection);
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const std::vector<QLineEdit*> boxes = boxesOf(tab);
                const auto at = std::find(boxes.begin(), boxes.end(), box) - boxes.begin();
                boxes[(at + 1) % boxes.size()]->setFocus(Qt::OtherFocusReason);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zv
