/*
 * Builds the 总概算及分年投资 dialog. Data2 binds ten boxes to fields x1 to x10 of the single year1 row,
 * and each box has up-down buttons that step it within a per-box range. Data1 feeds a grid showing
 * the name and y1 to y8 columns of year. 确定 runs the percentage check, stores the edits and
 * rereads both tables. Every close goes through reject, which first accepts the box being edited
 * and then refuses while any row's eight percentages miss 100.
 */
#include "costs/formzgs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/widgets.h"

namespace zv {

namespace {

// Sizes below are given in twips; dividing by this gives pixels.
constexpr int kTwipsPerPixel = 15;

// Entry k captions box k, which is bound to x(k + 1).
const char* const kLabels[Formzgs::BoxCount] = {
    "施工工期",
    "基本预备费率(%)",
    "物价指数(%)",
    "建设期融资利率(%)",
    "融资贷款比率(%)",
    "工程预付款比率(%)",
    "工程预付款扣回比率(%)",
    "材料预付款比率(%)",
    "主要设备占设备比率(%)",
    "主要设备到货周期(年)",
};

const GridColumn kColumns[] = {
    {"name", "项目名称", 3400}, {"y1", "一年", 540}, {"y2", "二年", 540},
    {"y3", "三年", 540},        {"y4", "四年", 540}, {"y5", "五年", 540},
    {"y6", "六年", 540},        {"y7", "七年", 540}, {"y8", "八年", 540},
};

// Converts the 0-based box index to a 1-based field name: k = 9 gives "x10".
QString parameterField(int k) {
    return QStringLiteral("x%1").arg(k + 1);
}

}  // namespace

double PercentageSum(const QStringList& cells) {
    double sum = 0;
    for (const QString& cell : cells) sum += vb::val(cell);
    return sum;
}

Formzgs::Formzgs(AppContext& ctx, QWidget* parent)
    : InputDialog(ctx, QStringLiteral("总概算及分年投资"), parent) {
    setObjectName(QStringLiteral("Formzgs"));
    setMessageTitle(QStringLiteral("工程总概算及分年投资"));

    auto* parameters = new QGroupBox(this);
    parameters->setObjectName(QStringLiteral("Frame1"));
    auto* boxes = new QGridLayout(parameters);
    boxes->setHorizontalSpacing(6);
    for (int k = 0; k < BoxCount; ++k) {
        Label2[k] = new QLabel(QString::fromUtf8(kLabels[k]), parameters);
        Label2[k]->setObjectName(QStringLiteral("Label2_%1").arg(k));
        Text1[k] = newBox(parameters, QStringLiteral("Text1_%1").arg(k));
        // Gives each box a fixed width of 1100 / 15 = 73 pixels.
        Text1[k]->setFixedWidth(1100 / kTwipsPerPixel);
        Label2[k]->setBuddy(Text1[k]);
        // Each click passes its delta to step for this box.
        UpDown1[k] = upDownButtons(Text1[k], QStringLiteral("UpDown1_%1").arg(k),
                                   [this, k](int delta) { step(k, delta); });
        // Two columns of five: x1 to x5 on the left, x6 to x10 on the right.
        const int column = k < 5 ? 0 : 4;
        auto* upDownRow = new QHBoxLayout;
        upDownRow->setSpacing(0);
        upDownRow->addWidget(Text1[k]);
        upDownRow->addWidget(UpDown1[k]);
        // Places boxes by k % 5, so box 7 (x8) sits in row 2 with its label in column 4 and its
        // box in column 5. Column 2 is the stretching gap between the two halves.
        boxes->addWidget(Label2[k], k % 5, column, Qt::AlignRight);
        boxes->addLayout(upDownRow, k % 5, column + 1);
    }
    boxes->setColumnMinimumWidth(2, 24);
    boxes->setColumnStretch(2, 1);
    addBoxGroup(std::vector<QWidget*>(Text1.begin(), Text1.end()), true, true);

    auto* shares = new QGroupBox(this);
    shares->setObjectName(QStringLiteral("Frame2"));
    Data1 = new DataBinding(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    TDBGrid1 = new DataGrid(shares);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setBinding(Data1);
    // The grid can only edit the five existing rows.
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    auto* sharesLayout = new QVBoxLayout(shares);
    sharesLayout->addWidget(
        captionedGrid(gridCaption(QStringLiteral("分年投资比率（%）"), shares), TDBGrid1));

    Command1[0] = namedButton(QStringLiteral("确定"), QStringLiteral("Command1_0"), this);
    Command1[1] = namedButton(QStringLiteral("退出"), QStringLiteral("Command1_1"), this);
    connect(Command1[0], &QPushButton::clicked, this, &Formzgs::confirm);
    // Closing leads to reject, so 退出 goes through the same percentage check.
    connect(Command1[1], &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[0]);
    buttons->addSpacing(24);
    buttons->addWidget(Command1[1]);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(parameters);
    layout->addWidget(shares, 1);
    layout->addLayout(buttons);
    resize(7830 / kTwipsPerPixel, 5715 / kTwipsPerPixel);

    Data1->setDatabase(ctx_.ProjectDatabase.get());
    Data1->setRecordSource(QStringLiteral("year"));
    Data1->refresh();
    // Called after refresh, once the fields of year are known.
    showGridColumns(TDBGrid1, kColumns, "name");
    for (int y = 1; y <= 8; ++y)
        TDBGrid1->setFiguresColumn(Data1->model()->fieldIndex(QStringLiteral("y%1").arg(y)));
    // The five parts and their eight years in full, whatever the font.
    const int frame = 2 * TDBGrid1->frameWidth() + 2;
    TDBGrid1->setMinimumSize(
        TDBGrid1->horizontalHeader()->length() + TDBGrid1->verticalHeader()->sizeHint().width() + frame,
        TDBGrid1->horizontalHeader()->sizeHint().height() +
            5 * TDBGrid1->verticalHeader()->defaultSectionSize() + frame);

    Data2 = new DataBinding(this);
    Data2->setObjectName(QStringLiteral("Data2"));
    Data2->setDatabase(ctx_.ProjectDatabase.get());
    Data2->setRecordSource(QStringLiteral("year1"));
    Data2->refresh();
    // Checked before binding, so a missing year1 row stops construction. An empty year table is
    // allowed; the grid is then empty and the check finds nothing wrong.
    if (Data2->isEmpty()) throw DbError("year1 缺少记录");
    for (int k = 0; k < BoxCount; ++k) Data2->bind(Text1[k], parameterField(k));
    watchBindings({Data1, Data2});
    Text1[0]->setFocus(Qt::OtherFocusReason);
}

// Sets the step range: box 0 (施工工期, x1) steps from 1 to 6, box 9 (主要设备到货周期, x10) from 1 to 4, and
// every other box from 0 to 100.
int Formzgs::stepMinimum(int k) {
    return k == 0 || k == 9 ? 1 : 0;
}

int Formzgs::stepMaximum(int k) {
    return k == 0 ? 6 : k == 9 ? 4 : 100;
}

void Formzgs::step(int k, int delta) {
    // From the number the box holds ("50.5", "1e1" as well); text that is no number starts from the
    // bottom of the range.
    double held = 0;
    const bool number = vb::parseNumber(Text1[k]->text(), &held) && std::isfinite(held);
    // Starting from min − delta means any non-number lands on the minimum. For box 0 holding
    // "abc", a step of +1 gives 0 + 1 = 1, and a step of −1 gives 2 − 1 = 1.
    const double from = number ? held : stepMinimum(k) - delta;
    // A held value outside the range is pulled back. For example, box 9 holding "7" and stepping
    // −1 gives 6, which is clamped to 4; box 0 holding "5.5" and stepping +1 gives 6.5, which is
    // clamped to 6.
    const double value = std::clamp(from + delta, double(stepMinimum(k)), double(stepMaximum(k)));
    // The value is written to the year1 row and shown in the box.
    Data2->setValue(parameterField(k), value);
    Text1[k]->setText(vb::cstr(value));
}

int Formzgs::checkPercentages() {
    // What the grid shows is checked: a percentage still being typed ends its edit first.
    TDBGrid1->commitEditor();
    const BindingModel* rows = Data1->model();
    int failed = 0;
    for (int row = 0; row < rows->rowCount(); ++row) {
        QStringList cells;
        for (int y = 1; y <= 8; ++y) {
            const int column = rows->fieldIndex(QStringLiteral("y%1").arg(y));
            // Sums the cells as the grid displays them. A field missing from the table gives an
            // empty cell.
            cells << (column < 0 ? QString()
                                 : DataBinding::displayText(rows->value(row, column), rows->kind(column)));
        }
        // Compares with exactly 100 and shows one message for each failing row, so three bad parts
        // give three messages.
        if (PercentageSum(cells) != 100) {
            ++failed;
            ctx_.prompter.critical(QStringLiteral("工程总概算"), QStringLiteral("数据填写有错误，请检查！"));
        }
    }
    return failed;
}

void Formzgs::confirm() {
    // Here the count is not used, so the messages only warn and storing goes ahead.
    checkPercentages();
    // When storing fails, nothing is reread.
    if (!storeEdits()) return;
    try {
        Data1->refresh();
        Data2->refresh();
        showGridColumns(TDBGrid1, kColumns, "name");
    } catch (const std::exception& e) {
        // A failed reread is reported inside the dialog instead of leaving the slot.
        reportFailure(e);
    }
}

void Formzgs::reject() {
    // Leaves the window open when the box being edited cannot be accepted.
    if (!acceptBoxInHand()) return;
    // Keeps the window open once the failing rows have been reported.
    if (checkPercentages() > 0) return;
    InputDialog::reject();
}

}  // namespace zv
