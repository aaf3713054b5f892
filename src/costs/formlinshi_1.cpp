/*
 * A parameter dialog over the current row of the linshixs table, on two pages. On the first page,
 * a pair of radio buttons chooses the kind of project. One kind shows the formula with seven
 * coefficient boxes, and the other shows a single percentage box. The second page holds a second
 * percentage box. The constructor builds both pages, then sets the tab order and binds every box
 * through Data1, so the pages must come first. Box edits stay in the binding. The kind flag
 * lsxstrue is written to the database at once by storeKind, and showKind keeps hub_ and the shown
 * widgets in step with it.
 */
#include "costs/formlinshi_1.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/vbnum.h"
#include "common/widgets.h"

namespace zv {

namespace {

// The table whose current row every box in this window is bound to.
const QString kTable = QStringLiteral("linshixs");

struct Coefficient {
    const char* caption;
    const char* field;
};
// Entries 0 to 5 go to Text1[k] and entry 6 goes to Combo1, and entry k captions Label5[k]; the
// loops in the constructor and in buildFormulaPage rely on this order.
const Coefficient kCoefficients[7] = {
    {"U—人均建筑面积综合指标(m2)", "lsxsu"},
    {"P—单位造价指标(元/m2)", "lsxsp"},
    {"N—施工年限(年)", "lsxsn"},
    {"L—全员劳动生产率(元/人年)", "lsxsl"},
    {"K1—施工高峰人数调整系数", "lsxsk1"},
    {"K2—室外工程系数", "lsxsk2"},
    {"K3—单位造价指标调整系数", "lsxsk3"},
};

// Starting widths of the boxes, from the window's design in twips.
constexpr int kBoxWidth = 855 / 15 + 8;

QLabel* formulaLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // A fixed font at 10.5 points, whatever the dialog's own font.
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A control that keeps its place while the other kind of project hides it, so the page keeps its size.
void keepPlace(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    // With this set, the layout keeps room for the widget while it is hidden.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

Formlinshi_1::Formlinshi_1(AppContext& ctx, QWidget* parent)
    : ParameterDialog(ctx, QStringLiteral("临时工程参数设置"), QStringLiteral("Formlinshi_1"), parent) {
    setPages({{buildFormulaPage(), QStringLiteral("施工及设计用房")},
              {buildOtherWorksPage(), QStringLiteral("其他临时工程")}},
             {4815, 5055}, 1095);

    addBoxGroup({Text1[0], Text1[1], Text1[2], Text1[3], Text1[4], Text1[5], Combo1}, true, true);

    // Command1 comes first, then the tab bar, then the two options; the loop then links each
    // listed box to the one before it.
    QWidget::setTabOrder(Command1, SSTab1->tabBar());
    QWidget::setTabOrder(SSTab1->tabBar(), Option1[0]);
    QWidget::setTabOrder(Option1[0], Option1[1]);
    QWidget* previous = Option1[1];
    for (QWidget* next : std::initializer_list<QWidget*>{Text1[0], Text1[1], Text1[2], Text1[3], Text1[4],
                                                         Text1[5], Combo1, Text3, Text2}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }

    openRow(kTable);
    // Text1[k] is bound to field k, for example Text1[2] to lsxsn.
    for (int k = 0; k < 6; ++k) Data1->bind(Text1[k], QString::fromLatin1(kCoefficients[k].field));
    Data1->bind(Combo1, QString::fromLatin1(kCoefficients[6].field));
    Data1->bind(Text3, QStringLiteral("lsxshdxs"));
    Data1->bind(Text2, QStringLiteral("lsxsqtxs"));
    watchBindings({Data1});
    // Combo1 has a line edit only because buildFormulaPage made it editable; lineEdit() is null
    // otherwise.
    for (QLineEdit* box : {Combo1->lineEdit(), Text3, Text2})
        connect(box, &QLineEdit::editingFinished, this, [this] {
            // Leaving a box reads the file; a read it refuses is reported and the box stays as it is.
            try {
                putBackEmptied();
            } catch (const std::exception& e) {
                reportFailure(e);
            }
        });

    // Only a stored true opens as hub works. Choosing the option counts as clicking it, so a flag
    // that was empty or anything else is stored as false from here on.
    bool isNumber = false;
    const QVariant stored = Data1->value(QStringLiteral("lsxstrue"));
    // Stored 1 or 2 opens as hub works. Stored 0, null, or text that does not read as a number
    // (isNumber false) opens as river works.
    const bool hub = !stored.isNull() && stored.toDouble(&isNumber) != 0 && isNumber;
    Option1[hub ? 0 : 1]->setChecked(true);
    // Opening as hub works writes nothing; only the other kind stores 0 here.
    if (!hub) storeKind(false);
    showKind(hub);

    Command1->setFocus(Qt::OtherFocusReason);
}

QWidget* Formlinshi_1::buildFormulaPage() {
    auto* page = new QWidget;
    const char* const options[2] = {"枢纽和大型引水工程", "河道治理工程"};
    auto* optionRow = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf8(options[i]), page);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        // clicked, not toggled: setChecked from code (here, in the constructor and in the
        // roll-backs) emits no clicked, so optionClicked never runs for it.
        connect(Option1[i], &QRadioButton::clicked, this, &Formlinshi_1::optionClicked);
        optionRow->addWidget(Option1[i]);
    }
    optionRow->addStretch();

    // I = A×U×P / (N×L) × K1×K2×K3, with the fraction drawn as it is written on paper.
    Frame1 = new QGroupBox(page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* formula = new QGridLayout(Frame1);
    formula->setVerticalSpacing(0);
    // "I=" and the K terms span the three rows of numerator, bar and denominator, so they centre
    // on the whole fraction.
    formula->addWidget(formulaLabel(QStringLiteral("I="), QStringLiteral("Label1"), Frame1), 0, 0, 3, 1);
    formula->addWidget(formulaLabel(QStringLiteral("A×U×P"), QStringLiteral("Label2"), Frame1), 0, 1);
    auto* bar = new QFrame(Frame1);
    bar->setObjectName(QStringLiteral("Line1"));
    bar->setFrameShape(QFrame::HLine);
    bar->setFrameShadow(QFrame::Plain);
    formula->addWidget(bar, 1, 1);
    formula->addWidget(formulaLabel(QStringLiteral("N×L"), QStringLiteral("Label3"), Frame1), 2, 1);
    formula->addWidget(formulaLabel(QStringLiteral("×K1×K2×K3"), QStringLiteral("Label4"), Frame1), 0, 2, 3,
                       1);
    // The empty stretching column 3 keeps the formula at its left.
    formula->setColumnStretch(3, 1);

    Frame2 = percentageFrame(page, QStringLiteral("Frame2"),
                             QStringLiteral("占第一至第四部分建安量之和的百分率(%)"), 1815,
                             QStringLiteral("Label7"), Text3, QStringLiteral("Text3"));

    auto* grid = new QGridLayout(page);
    grid->addLayout(optionRow, 0, 0, 1, 2);
    // The two frames share their place: one kind of project shows the one, the other the other.
    grid->addWidget(Frame1, 1, 0, 1, 2);
    // AlignTop keeps Frame2 at its own height at the top of the shared cell instead of filling the
    // cell.
    grid->addWidget(Frame2, 1, 0, 1, 2, Qt::AlignTop);
    for (int k = 0; k < 7; ++k) {
        Label5[k] = new QLabel(QString::fromUtf8(kCoefficients[k].caption), page);
        Label5[k]->setObjectName(QStringLiteral("Label5_%1").arg(k));
        QWidget* box = nullptr;
        if (k < 6) {
            Text1[k] = newBox(page, QStringLiteral("Text1_%1").arg(k));
            box = Text1[k];
        } else {
            Combo1 = new QComboBox(page);
            Combo1->setObjectName(QStringLiteral("Combo1"));
            Combo1->setEditable(true);
            Combo1->setInsertPolicy(QComboBox::NoInsert);
            // NoInsert: a typed value is not added to the list of five.
            Combo1->addItems({"0.25", "0.40", "0.55", "0.70", "0.80"});
            box = Combo1;
        }
        // kBoxWidth is 855/15+8 = 65 pixels; the combo box gets 12 more, 77.
        box->setFixedWidth(kBoxWidth + (k < 6 ? 0 : 12));
        Label5[k]->setBuddy(box);
        keepPlace(Label5[k]);
        keepPlace(box);
        // The coefficients fill grid rows 2 to 8; row 9 takes the spare height.
        grid->addWidget(Label5[k], 2 + k, 0);
        grid->addWidget(box, 2 + k, 1);
    }
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(9, 1);
    return page;
}

QWidget* Formlinshi_1::buildOtherWorksPage() {
    auto* page = new QWidget;
    Frame3 = percentageFrame(
        page, QStringLiteral("Frame3"),
        QStringLiteral("其他临时工程占第一至第四部分建安量(不包括其他临时工程)之和的百分率(%)"), 2655,
        QStringLiteral("Label6"), Text2, QStringLiteral("Text2"));

    auto* layout = new QVBoxLayout(page);
    // 1080/15 - 24 = 48 pixels above the frame.
    layout->addSpacing(1080 / 15 - 24);
    layout->addWidget(Frame3);
    layout->addStretch();
    return page;
}

QGroupBox* Formlinshi_1::percentageFrame(QWidget* page, const QString& name, const QString& caption,
                                         int captionTwips, const QString& labelName, QLineEdit*& box,
                                         const QString& boxName) {
    auto* frame = new QGroupBox(page);
    frame->setObjectName(name);
    auto* layout = new QHBoxLayout(frame);
    auto* label = new QLabel(caption, frame);
    label->setObjectName(labelName);
    label->setWordWrap(true);
    // For example 1815/15 = 121 pixels for Frame2's caption and 2655/15 = 177 for Frame3's.
    label->setMinimumWidth(captionTwips / 15);
    // box is a reference to the caller's member, so Text3 or Text2 is set here.
    box = newBox(frame, boxName);
    box->setFixedWidth(kBoxWidth);
    label->setBuddy(box);
    layout->addWidget(label, 1);
    layout->addWidget(box, 0, Qt::AlignVCenter);
    return frame;
}

void Formlinshi_1::optionClicked() {
    if (!Option1[0]->isChecked() && !Option1[1]->isChecked()) return;
    const bool hub = Option1[0]->isChecked();
    // A coefficient typed wrong holds the switch, as it holds 确定: it is corrected where it shows.
    if (hub != hub_ && !acceptBoxInHand()) {
        Option1[hub_ ? 0 : 1]->setChecked(true);
        return;
    }
    try {
        storeKind(hub);
    } catch (const std::exception& e) {
        reportFailure(e);
        // A refused write puts the radio back on the kind still shown, and the widgets stay as
        // they are.
        Option1[hub_ ? 0 : 1]->setChecked(true);
        return;
    }
    showKind(hub);
}

void Formlinshi_1::putBackEmptied() {
    // An empty result (no such row) leaves the boxes as they are.
    const std::optional<Row> held = ctx_.ProjectDatabase->readRow(kTable, Data1->currentRowid());
    if (!held) return;
    const std::pair<QString, QString> boxes[] = {{Combo1->currentText(), QStringLiteral("lsxsk3")},
                                                 {Text3->text(), QStringLiteral("lsxshdxs")},
                                                 {Text2->text(), QStringLiteral("lsxsqtxs")}};
    // Only a box that is blank after trimming ASCII spaces gets the stored value back; "0" or any
    // other text stays.
    for (const auto& [text, field] : boxes)
        if (vb::trim(text).isEmpty()) Data1->setValue(field, held->value(field));
}

void Formlinshi_1::storeKind(bool hub) {
    // Stored at once, apart from the boxes, whose edits wait for the window to close.
    ctx_.ProjectDatabase->editRow(kTable, Data1->currentRowid(), {{QStringLiteral("lsxstrue"), hub ? 1 : 0}});
}

void Formlinshi_1::showKind(bool hub) {
    // hub_ is set first; optionClicked reads it to put the radio back.
    hub_ = hub;
    Frame1->setHidden(!hub);
    Frame2->setHidden(hub);
    for (int k = 0; k < 6; ++k) {
        Text1[k]->setHidden(!hub);
        Label5[k]->setHidden(!hub);
    }
    Label5[6]->setHidden(!hub);
    Combo1->setHidden(!hub);
}

}  // namespace zv
