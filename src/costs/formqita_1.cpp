/*
 * Builds the 独立费用参数设置 dialog from two pages: one explaining the letters A to D used in
 * independent-cost formulas, and one with a box for each entry of kItems, grouped under bold
 * headings. The order of kItems sets three things at once: the grid layout, the Enter and Tab
 * order, and which jingchangfeiyong field each box is bound to. The constructor builds the pages,
 * chains the boxes, opens the row, binds box k to kItems[k].field, and gives focus to the tab bar.
 */
#include "costs/formqita_1.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/widgets.h"

namespace zv {

namespace {

// The items in their order: the group heading that opens a group (bold), the item's caption (none
// where the heading is the caption), and the formula field.
struct Item {
    // Null when the item continues the group opened by an earlier item.
    const char* heading;
    // Null when the heading serves as the caption, so every entry needs at least a heading or a
    // caption.
    const char* caption;
    // Read with fromLatin1 when binding, so field names must be ASCII.
    const char* field;
};
// Index k here matches Text1[k] and captions[k]; the array size stops more than BoxCount entries
// from compiling.
const Item kItems[Formqita_1::BoxCount] = {
    {"1 基本工资", "工人", "s2"},
    {nullptr, "干部", "s3"},
    {"2 辅助工资", "地区津贴", "s5"},
    {nullptr, "施工津贴", "s6"},
    {nullptr, "夜餐津贴", "s7"},
    {nullptr, "节日加班津贴", "s8"},
    {"3 工资附加费", "职工福利基金", "s10"},
    {nullptr, "工会经费", "s11"},
    {nullptr, "养老保险费", "s12"},
    {nullptr, "医疗保险费", "s13"},
    {nullptr, "工伤保险费", "s14"},
    {nullptr, "职工失业保险基金", "s15"},
    {nullptr, "住房公积金", "s16"},
    {nullptr, "职工教育经费", "s17"},
    {"4 劳动保护费", nullptr, "s18"},
    {"5 其他费用", nullptr, "s19"},
};

// Used both for group headings and for the two items whose heading is their caption.
QLabel* headingLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("宋体"), 9);
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

Formqita_1::Formqita_1(AppContext& ctx, QWidget* parent)
    : ParameterDialog(ctx, QStringLiteral("独立费用参数设置"), QStringLiteral("Formqita_1"), parent) {
    setPages({{buildLettersPage(), QStringLiteral("参数设置")},
              {buildFormulaPage(), QStringLiteral("建设单位人员经常费用")}},
             {5415, 7260}, 915);

    // Enter walks the boxes in the order of the items and wraps; none of them is checked here.
    addBoxGroup({Text1.begin(), Text1.end()}, true, false);
    // Tab starts from the tab bar, runs through the boxes in item order and ends on Command1.
    QWidget* previous = SSTab1->tabBar();
    for (QLineEdit* box : Text1) {
        QWidget::setTabOrder(previous, box);
        previous = box;
    }
    QWidget::setTabOrder(previous, Command1);

    openRow(QStringLiteral("jingchangfeiyong"));
    // Box k is bound to field kItems[k].field, e.g. Text1[2] to s5.
    for (int k = 0; k < BoxCount; ++k) Data1->bind(Text1[k], QString::fromLatin1(kItems[k].field));
    watchBindings({Data1});

    // The tab bar takes focus rather than the first box, so the letters page is read first.
    SSTab1->tabBar()->setFocus(Qt::OtherFocusReason);
}

QWidget* Formqita_1::buildLettersPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Twips are divided by 15 to get pixels. The left margin is 765 / 15 − 10 = 41 and the top is
    // 1080 / 15 − 36 = 36.
    layout->setContentsMargins(765 / 15 - 10, 1080 / 15 - 36, 20, 20);
    auto* title = new QLabel(QStringLiteral("独立费用计算式中引用的参数"), page);
    title->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(title);
    layout->addSpacing(12);
    const char* const letters[4] = {"“A”代表建安量", "“B”代表设备费", "“C”代表第一至第四部分合计",
                                    "“D”代表建设单位人员经常费用"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(letters[i]), page);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        // Indents each letter line by 120 / 15 = 8 pixels.
        label->setContentsMargins(120 / 15, 0, 0, 0);
        layout->addWidget(label);
    }
    layout->addStretch();
    return page;
}

// Uses a three-column grid. Column 0 is an indent at least 20 pixels wide, which headings span
// together with column 1. Column 1 holds right-aligned captions, and column 2 holds the boxes and
// takes the spare width. Three items open their group with a separate heading row, so the 16 boxes
// fill rows 0 to 18.
QWidget* Formqita_1::buildFormulaPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(4);
    int row = 0;
    for (int k = 0; k < BoxCount; ++k) {
        const Item& item = kItems[k];
        Text1[k] = newBox(page, QStringLiteral("Text1_%1").arg(k));
        Text1[k]->setMinimumWidth(3500 / 15);
        if (item.caption) {
            if (item.heading)
                grid->addWidget(headingLabel(QString::fromUtf8(item.heading), page), row++, 0, 1, 2);
            captions[k] = new QLabel(QString::fromUtf8(item.caption), page);
            captions[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(captions[k], row, 1);
        } else {
            // Labour protection and other costs are one item each: the heading is the caption.
            captions[k] = headingLabel(QString::fromUtf8(item.heading), page);
            grid->addWidget(captions[k], row, 0, 1, 2);
        }
        // Every caption, including a heading used as a caption, is linked to its box.
        captions[k]->setBuddy(Text1[k]);
        // The box shares the row of its caption and then moves row on; the row after the last box
        // stretches to push everything up.
        grid->addWidget(Text1[k], row++, 2);
    }
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
    return page;
}

}  // namespace zv
