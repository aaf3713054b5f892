#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/appearance.h"
#include "app/commandtable.h"
#include "app/formtoexcel.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "costs/formlinshi_1.h"
#include "costs/formqita_1.h"
#include "items/formshuru.h"
#include "items/partpages.h"
#include "reports/formprint.h"
#include "support/failingreads.h"
#include "support/gridinput.h"
#include "unitprice/formdanjiashuru.h"

using namespace zv;
using namespace zv::test;

namespace {

class PartEditor : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        openNewProject(QStringLiteral("parts.mdb"));
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void open() {
        trigger(QStringLiteral("menushuru"));
        form = window->windows().find<Formshuru>();
        ASSERT_TRUE(form);
    }
    Database& project() { return *f.ctx.ProjectDatabase; }
    void seed(const QString& table, const std::vector<FieldValues>& rows) {
        for (const FieldValues& row : rows) project().addRow(table, row);
    }
    QStringList stored(const QString& table, const char* field) {
        QStringList values;
        for (const Row& row : project().readAll(table, QStringLiteral("xu, rowid")))
            values << row.value(QString::fromLatin1(field)).toString();
        return values;
    }

    DataGrid* grid(int page) { return form->TDBGrid[page]; }
    int column(int page, const char* field) {
        return form->Data[page]->model()->fieldIndex(QString::fromLatin1(field));
    }
    QModelIndex index(int page, int row, const char* field) {
        return grid(page)->model()->index(row, column(page, field));
    }
    QString cell(int page, int row, const char* field) { return index(page, row, field).data().toString(); }
    void showPage(int page) {
        QTabBar* bar = form->SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        ASSERT_EQ(form->currentPage(), page);
    }
    void press(int page, PartCommand command) {
        QPushButton* b = form->button(page, command);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void clickSelector(int page, int row) {
        QHeaderView* selectors = grid(page)->verticalHeader();
        const int y = selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2;
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {}, QPoint(selectors->width() / 2, y));
    }
    std::vector<FieldValues> numbered(int n) {
        std::vector<FieldValues> rows;
        for (int i = 1; i <= n; ++i) rows.push_back({{"xu", i}, {"name", QStringLiteral("r%1").arg(i)}});
        return rows;
    }

    Formshuru* form = nullptr;
};

TEST_F(PartEditor, OpensOnceFromTheMenuTheToolbarAndItsDropDown) {
    open();
    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("第一至第五部分输入"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("第一至第五部分工程输入"));
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(form->parentWidget())->isMaximized());
    EXPECT_FALSE(QApplication::overrideCursor());
    const char* const tabs[] = {"建筑工程", "机电工程", "金结工程", "临时工程", "独立费用"};
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(form->SSTab1->tabText(page), QString::fromUtf8(tabs[page]));
    EXPECT_EQ(form->currentPage(), 0);

    window->runToolbarButton(8);
    window->runDropDownEntry(QStringLiteral("a"));
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window->windows().find<Formshuru>(), form);
}

// Each page shows its columns in order with their lists; headings, freight rows and quantity types
// look as they should.
TEST_F(PartEditor, PagesShowTheirColumnsListsAndRowStyles) {
    seed("jianzhu", {{{"xu", 1}, {"bianhao", "(三)"}, {"name", "挡水工程"}},
                     {{"xu", 2}, {"bianhao", "   "}, {"name", "土方开挖"}, {"gcl", 1}},
                     {{"xu", 3}, {"name", "钢筋"}, {"gcl", 6}}});
    seed("jidian", {{{"xu", 1}, {"bianhao", "一"}, {"name", "发电设备"}, {"fuzhu", " 设备运杂费 "}},
                    {{"xu", 2}, {"bianhao", "1"}, {"name", "水轮机"}}});
    seed("linshi", {{{"xu", 1}, {"name", "办公生活建筑"}, {"fuzhu", "生活建筑"}}});
    open();

    const char* const building[] = {
        "序号", "编号", "工程项目及名称", "单位", "数量", "建筑单价或单价号", "工程量类型", "附注"};
    const char* const install[] = {"序号", "编号",     "工程项目及名称",   "单位",
                                   "数量", "设备单价", "安装单价或单价号", "工程量类型",
                                   "附注"};
    const char* const independent[] = {"序号", "编号", "工程项目及名称", "单位", "计算公式", "附注"};
    const std::span<const char* const> captions[] = {building, install, install, building, independent};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        showPage(page);
        QHeaderView* header = grid(page)->horizontalHeader();
        QStringList shown;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                shown << grid(page)->model()->headerData(logical, Qt::Horizontal).toString();
        }
        QStringList expected;
        for (const char* c : captions[page]) expected << QString::fromUtf8(c);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(grid(page)->columnWidth(column(page, "name")), 200) << "3000 twips";
    }

    // Heading: bold, dark blue on beige; a label of blanks is an item; the quantity type by name.
    const QModelIndex heading = index(0, 0, "name");
    EXPECT_TRUE(heading.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(heading.data(Qt::BackgroundRole).value<QColor>(), QColor(252, 241, 220));
    EXPECT_EQ(heading.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 180));
    EXPECT_FALSE(index(0, 1, "name").data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(cell(0, 1, "gcl"), QStringLiteral("土方开挖"));
    EXPECT_EQ(cell(0, 2, "gcl"), QStringLiteral("钢筋制安"));
    // A freight row is green and not bold, heading or not; page 4's markers keep the normal look.
    const QModelIndex freight = index(1, 0, "name");
    EXPECT_EQ(freight.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 100, 0));
    EXPECT_FALSE(freight.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(index(1, 1, "name").data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(index(3, 0, "name").data(Qt::ForegroundRole).isValid());

    // The lists: fifty labels, the units of the page, the notes of page 4, the eight quantity types.
    showPage(0);
    auto* labels = qobject_cast<QComboBox*>(openEditor(grid(0), 2, "bianhao"));
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->count(), 50);
    EXPECT_EQ(labels->maxVisibleItems(), 16);
    EXPECT_GE(labels->findText(QStringLiteral("(十)")), 0);
    EXPECT_GE(labels->findText(QStringLiteral("10)")), 0);
    QTest::keyClick(labels, Qt::Key_Escape);
    auto* types = qobject_cast<QComboBox*>(openEditor(grid(0), 2, "gcl"));
    ASSERT_TRUE(types);
    EXPECT_EQ(types->count(), 8);
    types->setCurrentIndex(types->findText(QStringLiteral("灌浆工程")));
    confirm(types);
    clickCell(grid(0), 0, "name");
    EXPECT_EQ(stored("jianzhu", "gcl")[2], QStringLiteral("8"));
    showPage(1);
    auto* units = qobject_cast<QComboBox*>(openEditor(grid(1), 1, "unit"));
    ASSERT_TRUE(units);
    EXPECT_GE(units->findText(QStringLiteral("双10m")), 0);
    QTest::keyClick(units, Qt::Key_Escape);
    showPage(3);
    auto* notes = qobject_cast<QComboBox*>(openEditor(grid(3), 0, "fuzhu"));
    ASSERT_TRUE(notes);
    EXPECT_GE(notes->findText(QStringLiteral("其他临时")), 0);
    QTest::keyClick(notes, Qt::Key_Escape);
}

// An item without a name takes the name of the unit price its hao names; a name written stays.
TEST_F(PartEditor, ItemNamesComeFromTheUnitPriceOfThePage) {
    seed("jdanjia1",
         {{{"nn", 12}, {"name", "坝体混凝土"}, {"price2", 410.5}}, {{"nn", 7}, {"name", "土方开挖"}}});
    seed("adanjia1", {{{"nn", 12}, {"name", "水轮机安装"}}});
    seed("jianzhu", {{{"xu", 1}}, {{"xu", 2}}, {{"xu", 3}}, {{"xu", 4}, {"name", "我的名称"}}});
    seed("jidian", {{{"xu", 1}}});
    open();
    const struct {
        int row;
        const char* hao;
        const char* name;
    } cases[] = {
        {0, "12", "坝体混凝土"}, {1, "12A", "坝体混凝土"}, {2, "={12}*1.1", ""}, {3, "12", "我的名称"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(typeInto(grid(0), c.row, "hao", QString::fromUtf8(c.hao)));
        EXPECT_EQ(cell(0, c.row, "name"), QString::fromUtf8(c.name)) << c.hao;
    }
    clickCell(grid(0), 0, "xu");
    EXPECT_EQ(stored("jianzhu", "name"), (QStringList{"坝体混凝土", "坝体混凝土", "", "我的名称"}));

    // The drop-down lists the calculated unit prices; choosing 7 puts 7 into the cell.
    ASSERT_TRUE(typeInto(grid(0), 2, "hao", QString()));
    auto* list = qobject_cast<QComboBox*>(openEditor(grid(0), 2, "hao"));
    ASSERT_TRUE(list);
    const int seven = list->findText(QStringLiteral("7"));
    ASSERT_GE(seven, 0);
    list->setCurrentIndex(seven);
    confirm(list);
    EXPECT_EQ(cell(0, 2, "hao"), QStringLiteral("7"));
    EXPECT_EQ(cell(0, 2, "name"), QStringLiteral("土方开挖"));

    // Page 2 names come from the installation unit prices; page 5 leaves the list where it was.
    showPage(1);
    ASSERT_TRUE(typeInto(grid(1), 0, "hao", QStringLiteral("12")));
    EXPECT_EQ(cell(1, 0, "name"), QStringLiteral("水轮机安装"));
    showPage(4);
    EXPECT_EQ(form->Data7->table(), QStringLiteral("adanjia1"));
    showPage(3);
    EXPECT_EQ(form->Data7->table(), QStringLiteral("jdanjia1"));

    // A number field refuses a text that is no number.
    showPage(0);
    ASSERT_TRUE(typeInto(grid(0), 0, "num", QStringLiteral("abc")));
    EXPECT_EQ(lastText(), QStringLiteral("数据输入有误，请改正！"));
    EXPECT_EQ(lastTitle(), QStringLiteral("建筑工程输入"));
    EXPECT_EQ(cell(0, 0, "num"), QString());
}

// One read of the project fails, once, at each point of opening the items editor and turning from
// 建筑工程 to 机电工程: the window names the file and the cause, or the 单价号 drop-down of 机电工程
// offers every installation unit price. It never offers the building unit prices there, whose numbers
// would name other unit prices, nor a part of the installation ones.
TEST_F(PartEditor, AReadFailingAsThePageTurnsIsToldOrTheUnitPriceListIsThePagesWhole) {
    const int building = 70, installation = 50;
    {
        Transaction transaction(project());
        for (int n = 1; n <= building; ++n)
            project().addRow(QStringLiteral("jdanjia1"), {{"nn", n}, {"name", QString(80, u'坝')}});
        for (int n = 1; n <= installation; ++n)
            project().addRow(QStringLiteral("adanjia1"), {{"nn", 500 + n}, {"name", QString(80, u'机')}});
        transaction.commit();
    }
    seed("jidian", {{{"xu", 1}, {"hao", 501}}});
    std::vector<FieldValues> items;
    for (int i = 1; i <= 40; ++i) items.push_back({{"xu", i}, {"name", QString(80, u'土')}});
    seed("jianzhu", items);
    QStringList installationNumbers;
    for (int n = 1; n <= installation; ++n) installationNumbers << QString::number(500 + n);
    // The rows of each page as the run in which every read was answered showed them.
    std::vector<int> wholePages;
    test::FailingReads reads;
    const test::ReadPoints points = test::RunAtEachFailingRead(
        f, reads,
        [&] {
            open();
            showPage(1);
            QStringList offered;
            const int nn = form->Data7->model()->fieldIndex(QStringLiteral("nn"));
            for (int row = 0; row < form->Data7->rowCount(); ++row)
                offered << form->Data7->model()->value(row, nn).toString();
            std::vector<int> pages;
            for (int page = 0; page < kPartPages; ++page) pages.push_back(form->Data[page]->rowCount());
            window->CloseChildForms();
            if (wholePages.empty()) wholePages = pages;
            if (f.prompter.asked().empty()) {
                EXPECT_EQ(offered, installationNumbers);
                EXPECT_EQ(pages, wholePages);
                return;
            }
            EXPECT_TRUE(offered == installationNumbers || offered.isEmpty())
                << offered.join(' ').toStdString();
            for (int page = 0; page < kPartPages; ++page)
                EXPECT_TRUE(pages[page] == wholePages[page] || pages[page] == 0)
                    << page << ": " << pages[page];
        },
        QStringLiteral("第一至第五部分工程输入"));
    EXPECT_EQ(wholePages, (std::vector<int>{40, 1, 0, 0, 0}));
    std::printf("read points %d: %d told the cause, %d offered every installation unit price\n", points.tried,
                points.old, points.tried - points.old);
    EXPECT_GT(points.tried, 5);
    EXPECT_GT(points.old, 0);
}

// Opened while another program holds the project, the items editor tells the file's refusal once and
// waits for the file once, not once per page and list; opened again once the file is free, it lists
// the items.
TEST_F(PartEditor, OpenedWhileTheFileIsHeldTellsItOnce) {
    seed("jianzhu", numbered(2));
    {
        FileHeldCountingWaits other(project());
        f.prompter.clear();
        open();
        EXPECT_EQ(other.waits(), 1);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("第一至第五部分工程输入"));
        EXPECT_TRUE(f.prompter.asked().front().text.contains(QStringLiteral("正被其他程序使用")));
        EXPECT_EQ(form->Data[0]->rowCount(), 0);
    }
    window->CloseChildForms();
    f.prompter.clear();
    open();
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(stored("jianzhu", "name"), (QStringList{"r1", "r2"}));
    EXPECT_EQ(cell(0, 1, "name"), QStringLiteral("r2"));
}

TEST_F(PartEditor, RecordButtonsFollowThePosition) {
    open();
    const auto enabled = [&](int page) {
        QStringList on;
        for (PartCommand c : {PartCommand::Sort, PartCommand::Delete, PartCommand::DeleteAll,
                              PartCommand::StandardItems, PartCommand::Parameters, PartCommand::Close,
                              PartCommand::Insert, PartCommand::Copy, PartCommand::Paste})
            if (QPushButton* b = form->button(page, c); b && b->isEnabled()) on << b->text().trimmed();
        return on;
    };
    EXPECT_EQ(enabled(0), (QStringList{"排序", "关闭"}));
    showPage(3);
    EXPECT_EQ(enabled(3), (QStringList{"排序", "标准项目", "参数设置", "关闭"}));
    EXPECT_EQ(form->Command[3][4]->text(), QStringLiteral("标准项目"));
    EXPECT_EQ(form->Command[4][3]->toolTip(), QStringLiteral("生成标准独立费用项目"));
    EXPECT_EQ(form->Command[1][0]->text(), QStringLiteral("排序 "));

    // A first row typed into the new-row line enables them.
    showPage(0);
    ASSERT_TRUE(typeInto(grid(0), 0, "name", QStringLiteral("土方开挖")));
    const QStringList all{"排序", "删除", "全部删除", "关闭", "插入行", "复制数据", "粘贴数据"};
    EXPECT_EQ(enabled(0), all);
    EXPECT_EQ(stored("jianzhu", "name"), QStringList{"土方开挖"});
    // 排序 ends past the last row: only 全部删除 of the four stays on until a row is clicked.
    press(0, PartCommand::Sort);
    EXPECT_EQ(enabled(0), (QStringList{"排序", "全部删除", "关闭"}));
    EXPECT_TRUE(grid(0)->isNewRowLine(grid(0)->currentIndex().row()));
    clickCell(grid(0), 0, "name");
    EXPECT_EQ(enabled(0), all);
}

// The worked examples, through the buttons and the record selectors.
TEST_F(PartEditor, RecordCommandsOnThePages) {
    seed("jianzhu", numbered(10));
    seed("qita", {{{"xu", 1}, {"name", "建设管理费"}, {"gongshi", "A*0.01"}}});
    open();
    // Delete of a selection: rows 2, 5 and 9; the current row 4 survives.
    clickCell(grid(0), 3, "name");
    for (int row : {1, 4, 8}) clickSelector(0, row);
    clickCell(grid(0), 3, "name");
    press(0, PartCommand::Delete);
    EXPECT_EQ(stored("jianzhu", "name"), (QStringList{"r1", "r3", "r4", "r6", "r7", "r8", "r10"}));
    EXPECT_TRUE(grid(0)->selectedRowIds().isEmpty());

    // Insert before the fourth row shown (xu 6), then sort.
    press(0, PartCommand::Sort);
    clickCell(grid(0), 3, "name");
    press(0, PartCommand::Insert);
    EXPECT_EQ(form->Data[0]->position(), 0);
    EXPECT_EQ(stored("jianzhu", "xu"), (QStringList{"1", "2", "3", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(stored("jianzhu", "name")[3], QString());
    press(0, PartCommand::Sort);
    EXPECT_EQ(stored("jianzhu", "xu"), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));

    // Paste before any copy writes empty texts and zeros; a copy on page 1 pastes on page 5.
    project().editRow("jianzhu", project().readAll("jianzhu", "xu, rowid")[0].rowid,
                      {{"bianhao", "一"}, {"num", 0.1}, {"fuzhu", "附"}});
    press(0, PartCommand::Sort);  // re-reads the page
    showPage(4);
    clickCell(grid(4), 0, "name");
    press(4, PartCommand::Paste);
    EXPECT_EQ(stored("qita", "name"), QStringList{""});
    EXPECT_EQ(stored("qita", "gongshi"), QStringList{""});
    showPage(0);
    clickCell(grid(0), 0, "name");
    press(0, PartCommand::Copy);
    clickCell(grid(0), 1, "name");
    press(0, PartCommand::Paste);
    EXPECT_EQ(project().readAll("jianzhu", "xu, rowid")[1].value("num").toDouble(), 0.1);
    showPage(4);
    press(4, PartCommand::Paste);
    EXPECT_EQ(stored("qita", "name"), QStringList{"r1"});
    EXPECT_EQ(stored("qita", "bianhao"), QStringList{"一"});
    EXPECT_EQ(stored("qita", "fuzhu"), QStringList{"附"});

    // 全部删除: No changes nothing, Yes empties the page.
    showPage(0);
    f.prompter.push(Prompter::Answer::No);
    press(0, PartCommand::DeleteAll);
    EXPECT_EQ(lastText(), QStringLiteral("请确认是否删除全部记录？"));
    EXPECT_EQ(lastTitle(), QStringLiteral("建筑工程输入"));
    EXPECT_EQ(project().count("jianzhu"), 8);
    f.prompter.push(Prompter::Answer::Yes);
    press(0, PartCommand::DeleteAll);
    EXPECT_EQ(project().count("jianzhu"), 0);
    EXPECT_FALSE(form->button(0, PartCommand::DeleteAll)->isEnabled());

    // The buffer outlives the editor.
    press(0, PartCommand::Close);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windows().find<Formshuru>(); }));
    EXPECT_EQ(f.ctx.RecordCopyBuffer.value("name").toString(), QStringLiteral("r1"));
}

// 插入行 on rows typed into the page shows the blank row in front of the current row at once: between
// rows 6 and 7 when row 7 is current, first when row 1 is.
TEST_F(PartEditor, InsertShowsTheBlankRowInFrontOfTheCurrentRow) {
    open();
    for (int row = 0; row < 10; ++row)
        ASSERT_TRUE(typeInto(grid(0), row, "name", QStringLiteral("r%1").arg(row + 1)));
    const auto shown = [&](const char* field) {
        QStringList cells;
        for (int row = 0; row < form->Data[0]->rowCount(); ++row) cells << cell(0, row, field);
        return cells;
    };
    clickCell(grid(0), 6, "name");
    press(0, PartCommand::Insert);
    EXPECT_EQ(shown("name"), (QStringList{"r1", "r2", "r3", "r4", "r5", "r6", "", "r7", "r8", "r9", "r10"}));
    EXPECT_EQ(shown("xu")[6], QStringLiteral("6"));
    EXPECT_EQ(grid(0)->currentIndex().row(), 0) << "the first row is current";
    EXPECT_FALSE(grid(0)->isNewRowLine(10));

    clickCell(grid(0), 0, "name");
    press(0, PartCommand::Insert);
    EXPECT_EQ(shown("name").mid(0, 3), (QStringList{"", "r1", "r2"}));
    EXPECT_EQ(shown("xu")[0], QStringLiteral("0"));
}

// An item typed on the new-row line below heading 二 stays under it when the page is sorted and read
// again, and counts in that heading's part cost; a number typed into the line is kept.
TEST_F(PartEditor, ARowTypedOnTheNewRowLineStaysWhereItWasTyped) {
    seed("jdanjia1", {{{"nn", 1}, {"name", "混凝土"}, {"price2", 10.0}}});
    seed("jianzhu", {{{"xu", 1}, {"bianhao", "一"}, {"name", "主体"}},
                     {{"xu", 2}, {"name", "a"}, {"num", 5}, {"hao", "1"}},
                     {{"xu", 3}, {"bianhao", "二"}, {"name", "其他"}},
                     {{"xu", 4}, {"name", "b"}, {"num", 100}, {"hao", "1"}}});
    open();
    ASSERT_TRUE(typeInto(grid(0), 4, "name", QStringLiteral("新增")));
    ASSERT_TRUE(typeInto(grid(0), 4, "num", QStringLiteral("2")));
    ASSERT_TRUE(typeInto(grid(0), 4, "hao", QStringLiteral("1")));
    clickCell(grid(0), 0, "name");
    const QStringList order{"主体", "a", "其他", "b", "新增"};
    EXPECT_EQ(stored("jianzhu", "name"), order);
    EXPECT_EQ(stored("jianzhu", "xu")[4], QStringLiteral("5"));

    press(0, PartCommand::Sort);
    EXPECT_EQ(cell(0, 4, "name"), QStringLiteral("新增"));
    press(0, PartCommand::Close);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->windows().find<Formshuru>(); }));
    open();
    EXPECT_EQ(cell(0, 4, "name"), QStringLiteral("新增"));

    // Heading 二 holds b (100 × 10) and the new item (2 × 10).
    trigger(QStringLiteral("menujsjianzhufei"));
    double second = 0;
    for (const Row& row : project().readAll("jianzhugrad1"))
        if (row.value("bianhao").toString() == QStringLiteral("二")) second = row.value("heji").toDouble();
    EXPECT_EQ(second, 1020.0);

    // A number typed first stays: the row goes where that number puts it.
    ASSERT_TRUE(typeInto(grid(0), 5, "xu", QStringLiteral("2")));
    ASSERT_TRUE(typeInto(grid(0), 5, "name", QStringLiteral("编号二")));
    clickCell(grid(0), 0, "name");
    EXPECT_EQ(stored("jianzhu", "xu"), (QStringList{"1", "2", "2", "3", "4", "5"}));
    EXPECT_EQ(stored("jianzhu", "name")[2], QStringLiteral("编号二"));
}

// An item typed across the new-row line with Tab (or Shift+Tab from its last cell) is one row holding
// every value typed, on each page, in an empty table and below rows: after the first value the keys
// move within the row that value added.
TEST_F(PartEditor, AnItemTypedAcrossTheNewRowLineWithTabIsOneRow) {
    using Cells = std::vector<std::pair<const char*, QString>>;
    const Cells building{
        {"bianhao", "一"}, {"name", "主体工程"}, {"unit", "m3"}, {"num", "12.5"}, {"hao", "7"}};
    const Cells install{{"bianhao", "一"}, {"name", "主体工程"}, {"unit", "台"},
                        {"num", "3"},      {"unitprice", "800"}, {"hao", "7"}};
    const Cells independent{{"bianhao", "一"}, {"name", "主体工程"}, {"unit", "元"}, {"gongshi", "A*0.01"}};
    const Cells* items[] = {&building, &install, &install, &building, &independent};
    open();
    for (int page = 0; page < kPartPages; ++page) {
        const QString table = QString::fromLatin1(partPage(page).table);
        showPage(page);
        for (const bool backwards : {false, true}) {
            for (const bool empty : {true, false}) {
                SCOPED_TRACE(std::to_string(page) + (backwards ? " Shift+Tab" : " Tab") +
                             (empty ? " empty" : " below rows"));
                if (empty)
                    project().exec(QStringLiteral("DELETE FROM ") + table);
                else
                    seed(table, numbered(2));
                press(page, PartCommand::Sort);  // reads the page again
                const int before = project().count(table);
                const int line = form->Data[page]->rowCount();
                ASSERT_TRUE(grid(page)->isNewRowLine(line));
                Cells order = *items[page];
                if (backwards) std::reverse(order.begin(), order.end());
                typeAcross(grid(page), line, order, backwards);
                // Leaving the row for the new-row line writes it.
                clickCell(grid(page), form->Data[page]->rowCount(), "name");
                ASSERT_EQ(project().count(table), before + 1);
                const Row added = project().readAll(table).back();
                for (const auto& [field, text] : *items[page])
                    EXPECT_EQ(added.value(QString::fromLatin1(field)).toString(), text) << field;
            }
        }
    }
}

TEST_F(PartEditor, StandardItemsAndParameterDialogsOnPagesFourAndFive) {
    seed("linshi", numbered(20));
    seed("qita", numbered(3));
    open();
    showPage(3);
    f.prompter.push(Prompter::Answer::No);
    press(3, PartCommand::StandardItems);
    EXPECT_EQ(lastText(), QStringLiteral("是否生成临时工程标准项目"));
    EXPECT_EQ(lastTitle(), QStringLiteral("临时工程输入"));
    EXPECT_EQ(project().count("linshi"), 20);

    f.prompter.push(Prompter::Answer::Yes);
    press(3, PartCommand::StandardItems);
    EXPECT_EQ(project().count("linshi"), f.ctx.SharedDatabase->count("bzlinshi"));
    EXPECT_EQ(form->Data[3]->position(), 0);
    EXPECT_EQ(cell(3, 0, "name"), f.ctx.SharedDatabase->readAll("bzlinshi")[0].value("name").toString());
    EXPECT_EQ(project().count("qita"), 3) << "page 5 is left alone";

    // 参数设置 opens the page's own dialog over the editor; what is typed there is stored on 确定.
    const auto setParameter = [&](auto* dialog, QLineEdit* box, const QString& text) {
        ASSERT_TRUE(dialog) << "the page's dialog is the modal window";
        EXPECT_EQ(dialog->parentWidget(), form);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    };
    const auto answerDialog = [&](std::function<void(QWidget*)> answer) {
        QTimer::singleShot(0, form, [answer] { answer(QApplication::activeModalWidget()); });
    };
    clickCell(grid(3), 2, "name");
    answerDialog([&](QWidget* modal) {
        auto* temporary = qobject_cast<Formlinshi_1*>(modal);
        setParameter(temporary, temporary ? temporary->Text1[1] : nullptr, QStringLiteral("950"));
        if (modal && modal->isVisible()) modal->close();
    });
    press(3, PartCommand::Parameters);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(project().readAll("linshixs")[0].value("lsxsp").toDouble(), 950);
    showPage(4);
    answerDialog([&](QWidget* modal) {
        auto* independent = qobject_cast<Formqita_1*>(modal);
        if (independent) independent->SSTab1->setCurrentIndex(1);
        setParameter(independent, independent ? independent->Text1[0] : nullptr, QStringLiteral("{4}*12"));
        if (modal && modal->isVisible()) modal->close();
    });
    press(4, PartCommand::Parameters);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(project().readAll("jingchangfeiyong")[0].value("s2").toString(), QStringLiteral("{4}*12"));
    EXPECT_EQ(form->Data[3]->position(), 2) << "the page keeps its rows and its current row";
    EXPECT_EQ(project().count("linshi"), f.ctx.SharedDatabase->count("bzlinshi"));
    EXPECT_EQ(f.prompter.asked().size(), 2u) << "no message beyond the two questions";

    // An empty standard table empties the page; one that cannot be read leaves it and says why.
    f.ctx.SharedDatabase->deleteAll("bzqita");
    f.prompter.push(Prompter::Answer::Yes);
    press(4, PartCommand::StandardItems);
    EXPECT_EQ(project().count("qita"), 0);
    f.ctx.SharedDatabase->exec("DROP TABLE bzlinshi");
    showPage(3);
    f.prompter.push(Prompter::Answer::Yes);
    press(3, PartCommand::StandardItems);
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("生成标准项目出错! "))) << lastText().toStdString();
    EXPECT_EQ(lastTitle(), QStringLiteral("临时工程输入"));
    EXPECT_GT(project().count("linshi"), 0);
}

// The main window's paste and append act on the editor's page and column only when it is active.
TEST_F(PartEditor, ClipboardCommandsActOnTheActiveEditor) {
    seed("jianzhu", numbered(3));
    open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("1.5\r\nabc\r\n"));
    clickCell(grid(0), 0, "num");
    ASSERT_EQ(form->currentField(0), QStringLiteral("num"))
        << "the field under the cell, not the model column";
    trigger(QStringLiteral("menu_zhantie"));
    EXPECT_EQ(stored("jianzhu", "num"), (QStringList{"1.5", "", ""}));
    EXPECT_EQ(form->Data[0]->position(), 2);

    clipboard->setText(QStringLiteral("x\ny"));
    clickCell(grid(0), 1, "name");
    trigger(QStringLiteral("menu_zhuijia"));
    EXPECT_EQ(stored("jianzhu", "name"), (QStringList{"r1", "r2", "r3", "x", "y"}));
    EXPECT_EQ(stored("jianzhu", "xu"), (QStringList{"1", "2", "3", "4", "5"}));

    // A column without a field takes nothing.
    clickCell(grid(0), 0, "hao");
    trigger(QStringLiteral("menu_zhantie"));
    trigger(QStringLiteral("menu_zhuijia"));
    EXPECT_EQ(project().count("jianzhu"), 5);
    EXPECT_EQ(stored("jianzhu", "hao"), (QStringList{"", "", "", "", ""}));

    // Another child window active: nothing happens.
    trigger(QStringLiteral("menugongchengshuru"));
    trigger(QStringLiteral("menu_zhuijia"));
    EXPECT_EQ(project().count("jianzhu"), 5);
}

// A paste or an append whose write the file refuses (another program reads or writes the project)
// says so, and the page shows what the file holds: no row that was never stored, no line that was
// never written, no id of a missing row.
TEST_F(PartEditor, AClipboardWriteTheFileRefusesShowsTheFailureAndWhatTheFileHolds) {
    seed("jianzhu", numbered(3));
    open();
    const auto shownAsStored = [&] {
        const std::vector<Row> rows =
            project().readAll(QStringLiteral("jianzhu"), QStringLiteral("xu, rowid"));
        DataBinding& page = *form->Data[0];
        if (page.rowCount() != static_cast<int>(rows.size())) return false;
        for (int r = 0; r < page.rowCount(); ++r)
            if (page.model()->rowid(r) != rows[static_cast<size_t>(r)].rowid ||
                cell(0, r, "name") != rows[static_cast<size_t>(r)].value(QStringLiteral("name")).toString())
                return false;
        return true;
    };
    using Hold = FileHeldByAnother::Hold;
    const struct {
        const char* what;
        const char* command;
        Hold hold;  // a read refuses the commit, a write the first statement
    } cases[] = {{"paste, commit refused", "menu_zhantie", Hold::Read},
                 {"append, commit refused", "menu_zhuijia", Hold::Read},
                 {"paste, write refused", "menu_zhantie", Hold::Write},
                 {"append, write refused", "menu_zhuijia", Hold::Write}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.prompter.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb\r\n"));
        clickCell(grid(0), 0, "name");
        {
            FileHeldByAnother other(project(), c.hold);
            trigger(QString::fromLatin1(c.command));
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            EXPECT_EQ(f.prompter.asked()[0].title, QString::fromUtf8(partPage(0).messageTitle));
            // The file's cause, not the statement that met it.
            EXPECT_EQ(
                f.prompter.asked()[0].text,
                QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(project().path())));
            EXPECT_EQ(stored("jianzhu", "name"), (QStringList{"r1", "r2", "r3"}));
            EXPECT_TRUE(shownAsStored());
        }
    }
    // With the file free again the same append is stored and shown.
    f.prompter.clear();
    clickCell(grid(0), 0, "name");
    trigger(QStringLiteral("menu_zhuijia"));
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(stored("jianzhu", "name"), (QStringList{"r1", "r2", "r3", "a", "b"}));
    EXPECT_TRUE(shownAsStored());
}

// Each command of the page that works on its rows (标准项目 among them, which reads the page again
// through the same way), pressed while another program reads the project and a name typed into a row
// waits to be written: the file's refusal is told once, the file stays as it was, and the name is
// stored once the other program lets go and the row is left. With nothing
// typed and the file held so that it cannot even be read, 全部删除 tells it once too and the page
// keeps its rows, on the row the cursor shows.
TEST_F(PartEditor, ACommandTheFileRefusesTellsItOnce) {
    const auto refusal = [&] {
        return QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(project().path()));
    };
    // The messages shown, without the questions asked before the work.
    const auto messages = [&] {
        QStringList texts;
        for (const auto& asked : f.prompter.asked())
            if (asked.buttons == Prompter::Buttons::Ok) texts << asked.text;
        return texts.join(u'|').toStdString();
    };
    const struct {
        const char* what;
        PartCommand command;
    } cases[] = {{"插入行", PartCommand::Insert},         {"排序", PartCommand::Sort},
                 {"删除", PartCommand::Delete},           {"粘贴数据", PartCommand::Paste},
                 {"参数设置", PartCommand::Parameters},   {"全部删除", PartCommand::DeleteAll},
                 {"标准项目", PartCommand::StandardItems}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(window->CloseChildForms());
        project().exec(QStringLiteral("DELETE FROM linshi"));
        seed("linshi", numbered(3));
        open();
        showPage(3);
        ASSERT_TRUE(typeInto(grid(3), 1, "name", QStringLiteral("VONE")));
        // A paste of the row onto itself: what it writes is what was typed.
        if (c.command == PartCommand::Paste) press(3, PartCommand::Copy);
        const TableRows before = everyTable(project());
        {
            FileHeldByAnother other(project());
            f.prompter.clear();
            if (c.command == PartCommand::DeleteAll || c.command == PartCommand::StandardItems)
                f.prompter.push(Prompter::Answer::Yes);
            // The parameter dialog is closed as it opens.
            if (c.command == PartCommand::Parameters)
                QTimer::singleShot(0, form, [] {
                    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
                });
            press(3, c.command);
            EXPECT_EQ(messages(), refusal().toStdString());
            EXPECT_EQ(differingTables(before, everyTable(project())), QStringList());
            EXPECT_EQ(cell(3, 1, "name"), QStringLiteral("VONE"));
        }
        f.prompter.clear();
        clickCell(grid(3), 0, "name");
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_EQ(stored("linshi", "name"), (QStringList{"r1", "VONE", "r3"}));
    }

    clickCell(grid(3), 2, "name");
    const TableRows before = everyTable(project());
    {
        FileHeldByAnother other(project(), FileHeldByAnother::Hold::Exclusive);
        f.prompter.clear();
        f.prompter.push(Prompter::Answer::Yes);
        press(3, PartCommand::DeleteAll);
        EXPECT_EQ(messages(), refusal().toStdString());
    }
    EXPECT_EQ(differingTables(before, everyTable(project())), QStringList());
    EXPECT_EQ(form->Data[3]->rowCount(), 3);
    EXPECT_GE(form->Data[3]->position(), 0);
    EXPECT_EQ(grid(3)->currentIndex().row(), form->Data[3]->position());
}

// More lines than rows from the current row down: the rows to the end take the first lines, the
// others find no row and are dropped; no row is added and the last row keeps its line.
TEST_F(PartEditor, PastedLinesBeyondTheLastRowAreDropped) {
    seed("jianzhu", numbered(4));
    open();
    QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    clickCell(grid(0), 2, "name");
    trigger(QStringLiteral("menu_zhantie"));
    EXPECT_EQ(stored("jianzhu", "name"), (QStringList{"r1", "r2", "a", "b"}));
    EXPECT_EQ(cell(0, 3, "name"), QStringLiteral("b"));
    EXPECT_EQ(project().count("jianzhu"), 4);
}

// 复制数据 of a row whose numbers are stored empty holds 0 for them, and 粘贴数据 writes 0, not empty.
TEST_F(PartEditor, EmptyNumbersAreCopiedAndPastedAsZero) {
    seed("jianzhu", {{{"xu", 1}, {"name", "empty"}},
                     {{"xu", 2}, {"name", "full"}, {"num", 5.0}, {"unitprice", 7.0}, {"gcl", 3}}});
    open();
    clickCell(grid(0), 0, "name");
    press(0, PartCommand::Copy);
    clickCell(grid(0), 1, "name");
    press(0, PartCommand::Paste);
    const Row pasted = project().readAll("jianzhu", "xu, rowid")[1];
    for (const char* field : {"num", "unitprice", "gcl"}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(f.ctx.RecordCopyBuffer.value(QString::fromLatin1(field)).toDouble(), 0.0);
        EXPECT_FALSE(f.ctx.RecordCopyBuffer.value(QString::fromLatin1(field)).isNull());
        EXPECT_FALSE(pasted.isNull(QString::fromLatin1(field)));
        EXPECT_EQ(pasted.value(QString::fromLatin1(field)).toDouble(), 0.0);
    }
    EXPECT_EQ(pasted.value("name").toString(), QStringLiteral("empty"));
}

// A number emptied in the window and written holds 0 in the copy buffer too, however it became empty.
TEST_F(PartEditor, ANumberEmptiedInTheWindowIsCopiedAndPastedAsZero) {
    seed("jianzhu", {{{"xu", 1}, {"name", "emptied"}, {"num", 5.0}, {"unitprice", 7.0}, {"gcl", 3}},
                     {{"xu", 2}, {"name", "target"}, {"num", 9.0}, {"unitprice", 9.0}, {"gcl", 2}}});
    open();
    ASSERT_TRUE(typeInto(grid(0), 0, "num", QString()));
    clickCell(grid(0), 1, "name");  // leaving the row writes it
    ASSERT_TRUE(project().readAll("jianzhu", "xu, rowid")[0].isNull("num"));
    clickCell(grid(0), 0, "name");
    press(0, PartCommand::Copy);
    clickCell(grid(0), 1, "name");
    press(0, PartCommand::Paste);
    const Row pasted = project().readAll("jianzhu", "xu, rowid")[1];
    EXPECT_EQ(f.ctx.RecordCopyBuffer.value("num").typeId(), QMetaType::Double);
    EXPECT_EQ(f.ctx.RecordCopyBuffer.value("num").toDouble(), 0.0);
    EXPECT_FALSE(pasted.isNull("num"));
    EXPECT_EQ(pasted.value("num").toDouble(), 0.0);
    EXPECT_EQ(pasted.value("unitprice").toDouble(), 7.0);
    EXPECT_EQ(pasted.value("name").toString(), QStringLiteral("emptied"));
}

// A key typed over a cell replaces its text, in the drop-down and list cells as in a plain one:
// typing 7 over 单价号 12 stores 7, not 127.
TEST_F(PartEditor, AKeyTypedOverACellReplacesItsText) {
    seed("jianzhu", {{{"xu", 1}, {"name", "土方"}, {"unit", "m3"}, {"hao", "12"}, {"num", 5.0}},
                     {{"xu", 2}, {"name", "r2"}}});
    open();
    for (const char* field : {"name", "unit", "hao", "bianhao", "num"}) {
        SCOPED_TRACE(field);
        clickCell(grid(0), 0, field);
        ASSERT_EQ(grid(0)->currentIndex(), index(0, 0, field));
        QTest::keyClick(grid(0), Qt::Key_7);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid(0)->isEditing(); }));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        confirm(editor);
        EXPECT_FALSE(grid(0)->isEditing());
        clickCell(grid(0), 1, "name");  // leaving the row writes it
        EXPECT_EQ(stored("jianzhu", field)[0], QStringLiteral("7"));
    }
}

// While another program reads the file a row cannot be left: 77 typed into 数量 of row 2, a click on
// 名称 of the new-row line is refused with the file's cause, and the cursor stays in 数量 of row 2,
// the cell shown as the user's. Keys typed next go there (a name is no number), not into 名称, and
// once the other program lets go row 2 is stored with 77, under its own name, and no row is added.
TEST_F(PartEditor, ARefusedMoveKeepsTheCursorInTheCellTheUserWasIn) {
    seed("jianzhu", numbered(2));
    open();
    ASSERT_TRUE(typeInto(grid(0), 1, "num", QStringLiteral("77")));
    {
        FileHeldByAnother other(project(), FileHeldByAnother::Hold::Read);
        f.prompter.clear();
        clickCell(grid(0), 2, "name");
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_TRUE(f.prompter.asked()[0].text.contains(QStringLiteral("正被其他程序使用")));
        EXPECT_EQ(grid(0)->currentIndex(), index(0, 1, "num"));
        EXPECT_EQ(grid(0)->selectionModel()->selectedIndexes(), QModelIndexList{index(0, 1, "num")});
        EXPECT_EQ(form->Data[0]->position(), 1);

        f.prompter.clear();
        QTest::keyClick(grid(0), 'N');
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid(0)->isEditing(); }));
        EXPECT_EQ(grid(0)->currentIndex(), index(0, 1, "num"));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, QStringLiteral("EWROW"));
        confirm(editor);
        EXPECT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_TRUE(!f.prompter.asked().empty() &&
                    f.prompter.asked()[0].text == QStringLiteral("数据输入有误，请改正！"));
        EXPECT_EQ(cell(0, 1, "name"), QStringLiteral("r2"));

        f.prompter.clear();
        f.prompter.push(Prompter::Answer::Retry, [&] { other.release(); });
        EXPECT_TRUE(window->CloseChildForms());
    }
    EXPECT_EQ(stored("jianzhu", "name"), (QStringList{"r1", "r2"}));
    EXPECT_EQ(stored("jianzhu", "num"), (QStringList{"", "77"}));
}

// A row being typed is written when the window closes, and when a project switch closes it.
TEST_F(PartEditor, PendingEditsAreWrittenWhenTheWindowCloses) {
    seed("jianzhu", numbered(2));
    open();
    ASSERT_TRUE(typeInto(grid(0), 0, "unit", QStringLiteral("m3")));
    EXPECT_EQ(stored("jianzhu", "unit")[0], QString()) << "still pending on its row";
    EXPECT_TRUE(form->Data[0]->model()->isDirty(0));
    ASSERT_TRUE(window->CloseChildForms());
    EXPECT_EQ(stored("jianzhu", "unit")[0], QStringLiteral("m3"));

    open();
    ASSERT_TRUE(typeInto(grid(0), 1, "num", QStringLiteral("42")));
    openNewProject(QStringLiteral("other.mdb"));
    EXPECT_FALSE(window->windows().find<Formshuru>());
    auto first = Database::open(f.folder.file(QStringLiteral("parts.mdb")));
    EXPECT_EQ(first->readAll("jianzhu", "xu, rowid")[1].value("num").toDouble(), 42.0);
}

// What is being typed into a cell is written before the clipboard lines are appended after it.
TEST_F(PartEditor, AppendWritesTheCellBeingTypedFirst) {
    seed("jianzhu", numbered(3));
    open();
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
    ASSERT_TRUE(typePending(grid(0), 1, "name", QStringLiteral("typed")));
    trigger(QStringLiteral("menu_zhuijia"));
    EXPECT_FALSE(grid(0)->isEditing());
    EXPECT_EQ(stored("jianzhu", "name"), (QStringList{"r1", "typed", "r3", "x", "y"}));
    EXPECT_EQ(stored("jianzhu", "xu"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(cell(0, 1, "name"), QStringLiteral("typed"));
}

// A value still in its cell's editor is written by every way the window goes, as leaving the cell
// would write it.
TEST_F(PartEditor, AValueStillBeingTypedSurvivesEveryWayTheWindowCloses) {
    const QString path = f.ctx.ProjectPath;
    seed("jianzhu", numbered(1));
    const auto storedUnit = [&] {
        return Database::open(path)->readAll("jianzhu").front().value("unit").toString();
    };
    const struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"close box", [&] { ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(form->parentWidget())->close()); }},
        {"关闭 on the page", [&] { press(0, PartCommand::Close); }},
        {"closing all windows", [&] { ASSERT_TRUE(window->CloseChildForms()); }},
        {"opening another project", [&] { openNewProject(QStringLiteral("other.mdb")); }},
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        open();
        const QString typed = QStringLiteral("m%1").arg(++n);
        ASSERT_TRUE(typePending(grid(0), 0, "unit", typed));
        way.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windows().find<Formshuru>(); }));
        EXPECT_EQ(storedUnit(), typed);
    }

    // The main window closing, on a project opened again.
    f.chooser.push(path);
    f.prompter.push(Prompter::Answer::Yes);
    trigger(QStringLiteral("menudakai"));
    open();
    ASSERT_TRUE(typePending(grid(0), 0, "unit", QStringLiteral("t")));
    f.prompter.push(Prompter::Answer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(storedUnit(), QStringLiteral("t"));
}

// A value the table refuses, still in its editor, keeps the window open with its message, and the
// project switch that would have closed it does not happen.
TEST_F(PartEditor, AValueTheTableRefusesKeepsTheWindowOpen) {
    const QString path = f.ctx.ProjectPath;
    seed("jianzhu", numbered(1));
    open();
    ASSERT_TRUE(typePending(grid(0), 0, "num", QStringLiteral("abc")));
    f.prompter.clear();
    EXPECT_FALSE(qobject_cast<QMdiSubWindow*>(form->parentWidget())->close());
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("数据输入有误，请改正！"));
    EXPECT_EQ(window->windows().find<Formshuru>(), form);

    ASSERT_TRUE(typePending(grid(0), 0, "num", QStringLiteral("abc")));
    f.prompter.clear();
    openNewProject(QStringLiteral("other.mdb"));
    EXPECT_EQ(f.ctx.ProjectPath, path);
    EXPECT_EQ(window->windows().find<Formshuru>(), form);
    EXPECT_EQ(lastText(), QStringLiteral("数据输入有误，请改正！"));

    ASSERT_TRUE(typeInto(grid(0), 0, "num", QStringLiteral("12")));
    EXPECT_TRUE(window->CloseChildForms());
    EXPECT_EQ(stored("jianzhu", "num")[0].toDouble(), 12.0);
}

TEST_F(PartEditor, PendingEditsAreWrittenBeforeACalculationCommand) {
    seed("jianzhu", numbered(1));
    seed("qita", numbered(1));
    open();
    ASSERT_TRUE(typeInto(grid(0), 0, "num", QStringLiteral("7.5")));
    showPage(4);
    ASSERT_TRUE(typeInto(grid(4), 0, "gongshi", QStringLiteral("A*0.02")));
    EXPECT_EQ(stored("jianzhu", "num")[0], QString()) << "still pending on its row";

    trigger(QStringLiteral("menujsrengong"));
    EXPECT_EQ(stored("jianzhu", "num")[0].toDouble(), 7.5);
    EXPECT_EQ(stored("qita", "gongshi")[0], QStringLiteral("A*0.02"));
}

// Every command of the menus that reads the project's tables first writes what a window holds, the
// cell still being typed into included: each entry of 计算, 显示及打印, the workbook and the import.
TEST_F(PartEditor, EveryCommandThatReadsTheTablesWritesTheCellBeingTypedFirst) {
    seed("jianzhu", numbered(1));
    const QStringList outside = {"menuprint", "menuouttoexcel", "menu_daoru"};
    // Dialogs the commands hold open are closed as soon as they show.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(10);
    QStringList run;
    for (const MenuEntry& e : menuTable()) {
        if (e.kind == MenuEntry::Kind::Menu || e.kind == MenuEntry::Kind::Separator) continue;
        if (e.parent != QLatin1String("menucalc") && !outside.contains(e.name)) continue;
        SCOPED_TRACE(e.name.toStdString());
        open();
        const QString typed = QStringLiteral("u%1").arg(run.size());
        ASSERT_TRUE(typePending(grid(0), 0, "unit", typed));
        trigger(e.name);
        EXPECT_EQ(stored("jianzhu", "unit")[0], typed);
        ASSERT_TRUE(window->CloseChildForms());
        run << e.name;
    }
    EXPECT_EQ(run.size(), 13 + outside.size()) << "every entry of the 计算 menu";
}

// The windows those commands open write it again before their own work: the user may have typed on
// meanwhile.
TEST_F(PartEditor, TheWorkbookAndReportWindowsWriteTheCellBeingTypedBeforeTheirWork) {
    seed("jianzhu", numbered(1));
    open();
    trigger(QStringLiteral("menuouttoexcel"));
    auto* workbook = window->windows().find<formtoexcel>();
    ASSERT_TRUE(workbook);
    workbook->openFile = [](const QString&) { return true; };
    workbook->Text1->setText(f.folder.file(QStringLiteral("out.xlsx")));
    trigger(QStringLiteral("menushuru"));
    ASSERT_TRUE(typePending(grid(0), 0, "unit", QStringLiteral("m3")));
    QTest::mouseClick(workbook->Command2[0], Qt::LeftButton);
    EXPECT_EQ(stored("jianzhu", "unit")[0], QStringLiteral("m3"));

    trigger(QStringLiteral("menuprint"));
    auto* reports = window->windows().find<Formprint>();
    ASSERT_TRUE(reports);
    trigger(QStringLiteral("menushuru"));
    ASSERT_TRUE(typePending(grid(0), 0, "unit", QStringLiteral("t")));
    QTreeWidgetItem* item = reports->node(QStringLiteral("b"));
    ASSERT_TRUE(item);
    window->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(reports->parentWidget()));
    const QPoint at = reports->TreeView1->visualItemRect(item).center();
    QTest::mouseClick(reports->TreeView1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(reports->TreeView1->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(stored("jianzhu", "unit")[0], QStringLiteral("t"));
}

// On the main window, page 1 of the editor shows a part table of every kind of row with its figures
// in place; the picture is kept when ZV_SCREENSHOT_DIR names a folder.
TEST_F(PartEditor, PageOneShowsEveryKindOfRowWithItsFigures) {
    const QString folder = test::screenshotFolder();
    seed("jdanjia1", {{{"nn", 1}, {"name", "土方开挖"}, {"price2", 12.35}},
                      {{"nn", 2}, {"name", "石方开挖"}, {"price2", 58.2}},
                      {{"nn", 3}, {"name", "C20混凝土"}, {"price2", 410.6}}});
    const struct {
        const char* bianhao;
        const char* name;
        const char* unit;
        double num;
        const char* hao;
        int gcl;
        const char* fuzhu;
    } rows[] = {{"一", "挡水工程", "", 0, "", 0, ""},
                {"(一)", "混凝土重力坝", "", 0, "", 0, ""},
                {"", "土方开挖", "m3", 125000, "1", 1, ""},
                {"", "石方开挖", "m3", 86000, "2", 2, ""},
                {"", "坝体C20混凝土", "m3", 243000, "3", 5, ""},
                {"", "钢筋制作与安装", "t", 2150, "={3}*0.02", 6, ""},
                {"(二)", "帷幕灌浆", "", 0, "", 0, ""},
                {"", "帷幕灌浆", "m", 12400, "", 8, ""},
                {"二", "泄洪工程", "", 0, "", 0, ""},
                {"", "溢洪道土方开挖", "m3", 45000, "1", 1, ""},
                {"", "溢洪道混凝土", "m3", 18000, "3", 5, ""},
                {"三", "其他建筑工程", "", 0, "", 0, ""},
                {"", "安全监测工程", "元", 1, "", 0, "0"}};
    int xu = 0;
    for (const auto& r : rows) {
        FieldValues values{{"xu", ++xu}, {"name", QString::fromUtf8(r.name)}};
        if (r.bianhao[0]) values.emplace_back("bianhao", QString::fromUtf8(r.bianhao));
        if (r.unit[0]) values.emplace_back("unit", QString::fromUtf8(r.unit));
        if (r.num) values.emplace_back("num", r.num);
        if (r.hao[0]) values.emplace_back("hao", QString::fromUtf8(r.hao));
        if (r.gcl) values.emplace_back("gcl", r.gcl);
        if (r.fuzhu[0]) values.emplace_back("fuzhu", QString::fromUtf8(r.fuzhu));
        project().addRow("jianzhu", values);
    }
    open();
    clickCell(grid(0), 4, "num");
    EXPECT_EQ(grid(0)->currentIndex(), index(0, 4, "num"));
    test::expectRowsInView(grid(0), std::size(rows));
    EXPECT_EQ(cell(0, 2, "name"), QStringLiteral("土方开挖"));
    EXPECT_EQ(cell(0, 4, "num").toDouble(), 243000);
    EXPECT_EQ(cell(0, 5, "hao"), QStringLiteral("={3}*0.02"));
    EXPECT_EQ(cell(0, 8, "bianhao"), QStringLiteral("二"));
    test::saveScreenshot(window.get(), folder, QStringLiteral("shuru"));
}

}  // namespace
