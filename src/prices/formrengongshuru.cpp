/*
 * A dialog for the labour budget unit price, where each of the four worker grades is one row of
 * the MAN table. The grade buttons move Data1 to that grade's row. The fourteen formula boxes are
 * bound to fields S2 to S17, and Text2 is bound to PRICE1. 确定 rereads the table. Every way of
 * closing goes through reject, which tries to store the edits first and keeps the window open when
 * that fails. An event filter on the boxes selects their text on focus and turns Enter into a step
 * to the next formula box.
 */
#include "prices/formrengongshuru.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/widgets.h"

namespace zv {

namespace {

const QString kTitle = QStringLiteral("人工预算单价输入");

// The index of a grade is also its row position: chooseGrade moves to row g counted from the
// first, and 初级工 is taken as the last row.
const char* const kGrades[4] = {"工长", "高级工", "中级工", "初级工"};

// The formula boxes top to bottom: their fields, their labels and the group heading above each group.
const char* const kFields[formrengongshuru::FormulaCount] = {"S2",  "S4",  "S5",  "S6",  "S7",  "S9",  "S10",
                                                             "S11", "S12", "S13", "S14", "S15", "S16", "S17"};
const char* const kLabels[formrengongshuru::FormulaCount] = {
    "基本工资",         "地区津贴",   "施工津贴",         "夜餐津贴",        "节日加班津贴",
    "职工福利基金",     "工会经费",   "养老保险费",       "医疗保险费",      "工伤保险费",
    "职工失业保险基金", "住房公积金", "人工工日预算单价", "人工工时预算单价"};

// Boxes 1 to 4 form the second group and boxes 5 to 11 the third. Boxes 12 and 13 get no heading
// and are shown as totals.
const char* headingBefore(int box) {
    switch (box) {
        case 0:
            return "1 基本工资";
        case 1:
            return "2 辅助工资";
        case 5:
            return "3 工资附加费";
        default:
            return nullptr;
    }
}

}  // namespace

formrengongshuru::formrengongshuru(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setWindowTitle(kTitle);
    // This check runs before any widget exists, so a missing project fails the construction with
    // DbError rather than leaving a window with nothing bound.
    if (!ctx_.ProjectDatabase) throw DbError("没有打开的工程");

    auto* gradeRow = new QHBoxLayout;
    for (int g = 0; g < 4; ++g) {
        Option2[g] = new QRadioButton(QString::fromUtf8(kGrades[g]), this);
        Option2[g]->setObjectName(QStringLiteral("Option2_%1").arg(g));
        connect(Option2[g], &QRadioButton::clicked, this, [this, g] { chooseGrade(g); });
        gradeRow->addWidget(Option2[g]);
        gradeRow->addSpacing(24);
    }
    gradeRow->addStretch();
    Option2[0]->setChecked(true);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* grid = new QGridLayout(Frame2);
    grid->setHorizontalSpacing(12);
    // Headings take grid rows of their own, so line runs ahead of i. For example, heading 1 is on
    // row 0 and box 0 on row 1, heading 2 on row 2, boxes 1 to 4 on rows 3 to 6, heading 3 on row
    // 7 and box 5 on row 8.
    int line = 0;
    for (int i = 0; i < FormulaCount; ++i) {
        if (const char* heading = headingBefore(i)) {
            auto* label = boldLabel(QString::fromUtf8(heading), Frame2);
            label->setObjectName(QStringLiteral("Label2_%1").arg(line));
            grid->addWidget(label, line++, 0, 1, 2);
        }
        const bool total = i >= 12;  // the day and hour rates stand out in bold
        const QString caption = QString::fromUtf8(kLabels[i]);
        auto* label = total ? boldLabel(caption, Frame2) : new QLabel(caption, Frame2);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        if (!total) label->setIndent(16);
        Text1[i] = new QLineEdit(Frame2);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setMinimumWidth(380);
        // This filter gives the box select-all on focus and Enter stepping.
        Text1[i]->installEventFilter(this);
        label->setBuddy(Text1[i]);
        grid->addWidget(label, line, 0);
        grid->addWidget(Text1[i], line++, 1);
    }
    grid->setColumnStretch(1, 1);

    auto* forcedLabel = boldLabel(QStringLiteral("强制指定人工工时预算单价（元/工时）"), this);
    forcedLabel->setObjectName(QStringLiteral("Label3"));
    forcedLabel->setStyleSheet(QStringLiteral("color: #0000FF;"));
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setStyleSheet(QStringLiteral("QLineEdit { color: #0000FF; background-color: #FFE0C0; }"));
    Text2->installEventFilter(this);
    forcedLabel->setBuddy(Text2);
    auto* forcedRow = new QHBoxLayout;
    forcedRow->addWidget(forcedLabel);
    forcedRow->addWidget(Text2, 1);

    // Enter belongs to the boxes: it must never press a button.
    Command1[1] = namedButton(QStringLiteral("确定"), QStringLiteral("Command1_1"), this);
    // Index 0 is 退出 and index 1 is 确定. They are added 1 then 0, so 确定 sits to the left.
    Command1[0] = namedButton(QStringLiteral("退出"), QStringLiteral("Command1_0"), this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (int b : {1, 0}) buttonRow->addWidget(Command1[b]);
    connect(Command1[1], &QPushButton::clicked, this, &formrengongshuru::confirm);
    connect(Command1[0], &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    // With SetFixedSize the dialog takes the layout's size hint and cannot be resized, which
    // matches the fixed-size window hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(gradeRow);
    layout->addWidget(Frame2);
    layout->addLayout(forcedRow);
    layout->addLayout(buttonRow);

    Data1 = new DataBinding(this);
    Data1->setDatabase(ctx_.ProjectDatabase.get());
    Data1->setRecordSource(QStringLiteral("MAN"));
    Data1->refresh();
    // The boxes are bound after the refresh so they show the binding's current row while 工长 is
    // checked.
    for (int i = 0; i < FormulaCount; ++i) Data1->bind(Text1[i], QString::fromLatin1(kFields[i]));
    Data1->bind(Text2, QStringLiteral("PRICE1"));
}

void formrengongshuru::chooseGrade(int grade) {
    try {
        // Grades 2 and 3 are reached by stepping on from the first row, 初级工 is the last row.
        switch (grade) {
            case 3:
                Data1->moveLast();
                break;
            default:
                Data1->moveFirst();
                // For grade 2 this runs moveFirst and then moveNext twice, which lands on the
                // third row.
                for (int step = 0; step < grade; ++step) Data1->moveNext();
                break;
        }
        shownGrade_ = grade;
    } catch (const std::exception& e) {
        // A failed move puts the check back on the grade still shown, because the click has
        // already checked the new button.
        Option2[shownGrade_]->setChecked(true);
        refuseWrite(e);
    }
}

void formrengongshuru::confirm() {
    try {
        // When the reread fails, the grade shown stays as it was.
        Data1->refresh();
    } catch (const std::exception& e) {
        refuseWrite(e);
        return;
    }
    // After the reread, the buttons and shownGrade_ go back to 工长.
    shownGrade_ = 0;
    Option2[0]->setChecked(true);
}

bool formrengongshuru::storeShown() {
    try {
        // A write the file refuses asks whether to try again, close without the edits, or stay.
        return WriteAsWindowCloses(this, ctx_.prompter, [this] { Data1->submit(); });
    } catch (const std::exception& e) {
        // An exception from WriteAsWindowCloses itself is reported, and false keeps the window
        // open.
        refuseWrite(e);
        return false;
    }
}

void formrengongshuru::refuseWrite(const std::exception& error) {
    // The forced rate is the only box of a number: text that does not read as one is not stored.
    if (!vb::trim(Text2->text()).isEmpty() && !vb::parseNumber(Text2->text())) {
        // An empty forced rate is allowed. Text that is not a number gets this message instead of
        // the write error, and focus moves to the box so it can be corrected.
        ctx_.prompter.critical(kTitle, QStringLiteral("数据输入有误，请改正！"));
        Text2->setFocus(Qt::OtherFocusReason);
        return;
    }
    ctx_.prompter.critical(kTitle, OperationFailedText(error));
}

// Esc, 退出, the close box and a project switch all end here: a dialog's close event rejects it. A
// window whose edits cannot be stored stays open with them.
void formrengongshuru::reject() {
    if (storeShown()) QDialog::reject();
}

bool formrengongshuru::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // Queued, so that the click that brought the focus does not undo the selection.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const auto it = std::find(Text1.begin(), Text1.end(), box);
            if (it != Text1.end())
                Text1[(it - Text1.begin() + 1) % FormulaCount]->setFocus(Qt::OtherFocusReason);
            // Returning true consumes Enter, so it never reaches a button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void formrengongshuru::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring happens only on the first show, so a dialog that is hidden and shown again keeps
    // the place the user gave it.
    if (centred_) return;
    centred_ = true;
    // Taking the rect's centre from the available area's centre gives the top-left corner that
    // centres the window.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

}  // namespace zv
