/*
 * A fixed-size dialog for editing the project's supplementary machines (bujjixie) and machine
 * groups (bujjixiezushi), one tab each. Each tab pairs a list and its three buttons with edit
 * boxes that a DataBinding binds to table fields and that BoxRules checks. A RecordList ties list,
 * binding, buttons, boxes and rules together. The constructor's order matters: bindings and rules
 * exist before the tabs bind boxes to them, and the tabs exist before the RecordLists copy their
 * widget pointers. Leaving settles both rules, then closeEvent submits both bindings and keeps the
 * window open on failure.
 */
#include "quota/formaddjixie.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/widgets.h"
#include "quota/quotaeditor.h"

namespace zv {

namespace {

// The list titles head the RecordLists and the close-failure messages; the check titles head the
// BoxRules messages.
const QString kMachineListTitle = QStringLiteral("补充机械台班输入");
const QString kGroupListTitle = QStringLiteral("补充机械组班输入");
const QString kMachineCheckTitle = QStringLiteral("补充机械台时费输入");
const QString kGroupCheckTitle = QStringLiteral("补充机械组时费输入");

// A box's bound table field and the caption of its label.
struct BoxDef {
    const char* field;
    const char* caption;
};

// The position here is the box's index in Text1: index 1 and 2 are the text boxes, and the first
// seven fill the left column, the last seven the right.
const BoxDef kMachineBoxes[14] = {{"nn", "机械号"},         {"name", "机械名称"}, {"unit", "单位"},
                                  {"zhejiu", "折旧费"},     {"xiuli", "修理费"},  {"anchai", "安拆费"},
                                  {"day1", "人工（工时）"}, {"m1", "汽油(kg)"},   {"m2", "柴油(kg)"},
                                  {"m3", "电(kwh)"},        {"m4", "风(m3)"},     {"m5", "水(m3)"},
                                  {"m6", "煤(kg)"},         {"qita", "三类费用"}};

// These fill Text2[0] to Text2[3]; name and unit sit at index 1 and 2 here too, so one
// isNumericBox serves both tabs.
const BoxDef kGroupBoxes[4] = {
    {"nn", "组班号"}, {"name", "组班名称"}, {"unit", "单位"}, {"kindt", "机械种类"}};

// The boxes with index 1 and 2 (name and unit) take any text; every other box takes a number.
bool isNumericBox(int index) {
    return index != 1 && index != 2;
}

// A record's line: its code, one blank and its name, an empty field adding nothing.
std::function<QString(int)> codeAndName(DataBinding* binding) {
    // The model is read on each call, so a line follows the binding's current data; e.g. code 12
    // with no name column gives "12 ".
    return [binding](int row) {
        BindingModel* model = binding->model();
        auto text = [&](const char* field) {
            const int column = model->fieldIndex(QString::fromLatin1(field));
            return column < 0 ? QString()
                              : DataBinding::displayText(model->value(row, column), model->kind(column));
        };
        return text("nn") + QLatin1Char(' ') + text("name");
    };
}

// What the record list of a tab works with.
template <std::size_t N>
RecordList::Parts listParts(QListWidget* list, DataBinding* binding,
                            const std::array<QPushButton*, 3>& buttons,
                            const std::array<QLineEdit*, N>& boxes, BoxRules* rules, const QString& title) {
    // Button order is add, remove, refresh, as listColumn creates them.
    RecordList::Parts parts;
    parts.list = list;
    parts.binding = binding;
    parts.add = buttons[0];
    parts.remove = buttons[1];
    parts.refresh = buttons[2];
    // Boxes go in index order, matching the order in which they were bound.
    for (QLineEdit* box : boxes) parts.boxes << box;
    parts.rules = rules;
    parts.title = title;
    parts.lineText = codeAndName(binding);
    return parts;
}

QLineEdit* newBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// The list of a tab with its 增加, 删除 and 刷新 under it.
QVBoxLayout* listColumn(QListWidget* list, std::array<QPushButton*, 3>& buttons, const QString& prefix,
                        QWidget* parent) {
    // Caption order fixes which index listParts takes as add, remove or refresh; object names run
    // prefix_0 to prefix_2, e.g. Command1_1 for 删除.
    const char* captions[3] = {"增加", "删除", "刷新"};
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        buttons[i] =
            namedButton(QString::fromUtf8(captions[i]), QStringLiteral("%1_%2").arg(prefix).arg(i), parent);
        row->addWidget(buttons[i]);
    }
    auto* column = new QVBoxLayout;
    column->addWidget(list, 1);
    column->addLayout(row);
    return column;
}

}  // namespace

// Only a title and a close button; the layout's SetFixedSize fixes the size.
Formaddjixie::Formaddjixie(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setWindowTitle(QStringLiteral("补充机械台时、组时费用"));
    // Bindings and rules must exist before the tab builders, which bind boxes and register them.
    Data1 = new DataBinding(this);
    Data2 = new DataBinding(this);
    machineRules_ = new BoxRules(ctx_.prompter, kMachineCheckTitle, this);
    groupRules_ = new BoxRules(ctx_.prompter, kGroupCheckTitle, this);
    // A tab's boxes are checked only while its binding has a current row; an empty table has none,
    // so nothing is checked.
    machineRules_->setCheckedWhile([this] { return Data1->position() >= 0; });
    groupRules_->setCheckedWhile([this] { return Data2->position() >= 0; });

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Tab 0 is machines and tab 1 groups; closeEvent selects a failing tab by this order.
    SSTab1->addTab(buildMachineTab(), QStringLiteral("补充机械台时费用"));
    SSTab1->addTab(buildGroupTab(), QStringLiteral("补充机械组时费用"));

    Command3 = namedButton(QStringLiteral("退出"), QStringLiteral("Command3"), this);
    // Closing proceeds only when neither tab has a box failing its check; closeEvent then writes
    // the rows.
    connect(Command3, &QPushButton::clicked, this, [this] {
        if (machineRules_->settle() && groupRules_->settle()) close();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Command3);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(SSTab1);
    layout->addLayout(bottom);

    // Built after the tabs because listParts copies the List, Command and Text pointers that the
    // builders fill.
    machines_ = new RecordList(
        ctx_.prompter, listParts(List1, Data1, Command1, Text1, machineRules_, kMachineListTitle), this);
    groups_ = new RecordList(ctx_.prompter,
                             listParts(List2, Data2, Command2, Text2, groupRules_, kGroupListTitle), this);

    // The database and record source must be set before load.
    Data1->setDatabase(ctx_.ProjectDatabase.get());
    Data1->setRecordSource(QStringLiteral("bujjixie"));
    Data2->setDatabase(ctx_.ProjectDatabase.get());
    Data2->setRecordSource(QStringLiteral("bujjixiezushi"));
    machines_->load();
    groups_->load();
    List1->setFocus();
}

QWidget* Formaddjixie::buildMachineTab() {
    auto* page = new QWidget;
    List1 = new QListWidget(page);
    List1->setObjectName(QStringLiteral("List1"));
    auto* grid = new QGridLayout;
    // Two columns of seven: the machine and its costs, then what it uses per machine-hour.
    for (int i = 0; i < 14; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kMachineBoxes[i].caption), page);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Text1[i] = newBox(QStringLiteral("Text1_%1").arg(i), page);
        label->setBuddy(Text1[i]);
        Data1->bind(Text1[i], QString::fromLatin1(kMachineBoxes[i].field));
        machineRules_->addBox(Text1[i], isNumericBox(i), true);
        // E.g. i = 9 gives row 2, with its label in column 2 and its box in column 3.
        const int row = i % 7, column = (i / 7) * 2;
        grid->addWidget(label, row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(Text1[i], row, column + 1);
    }
    // Columns 1 and 3 hold boxes, column 2 the second column's labels.
    grid->setColumnMinimumWidth(1, 150);
    grid->setColumnMinimumWidth(3, 110);
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(2, 70);
    // The stretch below the seven rows keeps them at the top.
    grid->setRowStretch(7, 1);

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(listColumn(List1, Command1, QStringLiteral("Command1"), page));
    layout->addLayout(grid, 1);
    return page;
}

QWidget* Formaddjixie::buildGroupTab() {
    auto* page = new QWidget;
    List2 = new QListWidget(page);
    List2->setObjectName(QStringLiteral("List2"));
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kGroupBoxes[i].caption), page);
        label->setObjectName(QStringLiteral("Label3_%1").arg(i));
        Text2[i] = newBox(QStringLiteral("Text2_%1").arg(i), page);
        label->setBuddy(Text2[i]);
        grid->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(Text2[i], i, 1);
    }
    grid->setColumnMinimumWidth(1, 150);

    // The members: row i is the pair of boxes 2i+2 (machine code) and 2i+3 (quantity per group-hour).
    Frame1 = new QGroupBox(page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* members = new QGridLayout(Frame1);
    Label2[0] = new QLabel(QStringLiteral("机械号"), Frame1);
    Label2[1] = new QLabel(QStringLiteral("消耗量"), Frame1);
    for (int i = 0; i < 2; ++i) {
        Label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        Label2[i]->setAlignment(Qt::AlignCenter);
        members->addWidget(Label2[i], 0, i);
    }
    // Box 4 goes to row 1, column 0 and box 5 to row 1, column 1, up to box 15 in row 6; row 0
    // holds the headings.
    for (int i = 4; i < 16; ++i) {
        Text2[i] = newBox(QStringLiteral("Text2_%1").arg(i), Frame1);
        members->addWidget(Text2[i], 1 + (i - 4) / 2, (i - 4) % 2);
    }
    for (int i = 0; i < 16; ++i) {
        // Integer division pairs boxes: 4 and 5 give member 1, 14 and 15 member 6, so even boxes
        // bind n1 to n6 and odd boxes m1 to m6; for i < 4 member is unused.
        const int member = (i - 2) / 2;
        Data2->bind(Text2[i], i < 4        ? QString::fromLatin1(kGroupBoxes[i].field)
                              : i % 2 == 0 ? QStringLiteral("n%1").arg(member)
                                           : QStringLiteral("m%1").arg(member));
        groupRules_->addBox(Text2[i], isNumericBox(i), true);
    }

    auto* right = new QVBoxLayout;
    right->addLayout(grid);
    right->addWidget(Frame1);
    right->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(listColumn(List2, Command2, QStringLiteral("Command2"), page));
    layout->addLayout(right, 1);
    return page;
}

void Formaddjixie::closeEvent(QCloseEvent* event) {
    // Both tabs' shown rows are written as the window goes; one that cannot be written keeps the
    // window open, so that no edit is lost (also when a project switch closes it).
    const std::pair<DataBinding*, QString> tabs[2] = {{Data1, kMachineListTitle}, {Data2, kGroupListTitle}};
    for (const auto& [binding, title] : tabs) {
        try {
            binding->submit();
        } catch (const std::exception&) {
            ctx_.prompter.critical(title, QStringLiteral("您的操作出现错误，请正确操作！"));
            // Shows the tab whose row failed so the user can correct it.
            SSTab1->setCurrentIndex(binding == Data1 ? 0 : 1);
            event->ignore();
            return;
        }
    }
    // Not QDialog::closeEvent: it would reject(), which closes through here again.
    event->accept();
}

void Formaddjixie::reject() {
    // Escape and the title bar route through close, so closeEvent writes the rows instead of the
    // dialog just being rejected.
    close();
}

void Formaddjixie::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres only on the first show; later shows keep wherever the window was moved.
    if (centred_) return;
    centred_ = true;
    // Centres in the screen's available area; with no screen the position is left as it is.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

}  // namespace zv
