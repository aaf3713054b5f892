#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/panehost.h"
#include "app/screenshots.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "prices/formcailiaoshuru.h"
#include "quota/formdaohang1.h"
#include "quota/formdaohang2.h"
#include "reports/formxianshi.h"
#include "reports/pagepreview.h"
#include "reports/reportfixture.h"
#include "support/failingreads.h"
#include "support/fixtures.h"
#include "support/gridinput.h"
#include "unitprice/formdanjiashuru.h"
#include "unitprice/formjdanjiajisuan.h"

using namespace zv;
using namespace zv::test;

namespace {

const QString kFee = QStringLiteral("01、枢纽土石方工程");
const QColor kRed(250, 0, 0);

class UnitPriceWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        openWindow(QStringLiteral("danjia.mdb"));
    }
    // A new project opened, with two mixes, and the window opened on it.
    void openWindow(const QString& projectName) {
        openNewProject(projectName);
        project().addRow(
            QStringLiteral("hnt"),
            {{QStringLiteral("nn"), 701}, {QStringLiteral("name"), QStringLiteral("C15混凝土 二级配")}});
        project().addRow(QStringLiteral("hnt"), {{QStringLiteral("nn"), 702},
                                                 {QStringLiteral("name"), QStringLiteral("M7.5水泥砂浆")}});
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        trigger(QStringLiteral("menugongchengshuru"));
        form = window->windows().find<Formdanjiashuru>();
        nav1 = window->windows().find<Formdaohang1>();
        nav2 = window->windows().find<Formdaohang2>();
        ASSERT_TRUE(form && nav1 && nav2);
    }
    void TearDown() override {
        // The windows write what they hold while the project is still open, as a project switch does.
        window->CloseChildForms();
        MainWindowTest::TearDown();
    }
    // The program started afresh on a new project, as for a case after one that ended it.
    void restart(const QString& projectName) {
        UnitPriceWindow::TearDown();
        MainWindowTest::SetUp();
        openWindow(projectName);
    }

    Database& project() { return *f.ctx.ProjectDatabase; }
    // The captions of the grids' columns shown, in the order shown.
    void expectHeadings() {
        const auto shown = [](DataGrid* grid) {
            QStringList result;
            QHeaderView* header = grid->horizontalHeader();
            for (int v = 0; v < header->count(); ++v) {
                const int c = header->logicalIndex(v);
                if (!grid->isColumnHidden(c))
                    result << grid->model()->headerData(c, Qt::Horizontal).toString();
            }
            return result;
        };
        EXPECT_EQ(shown(form->TDBGrid1), (QStringList{"单价号", "单价名称", "现场经费及间接费率"}));
        EXPECT_EQ(shown(form->TDBGrid2), (QStringList{"定额号", "系数", "混凝土号", "砂浆号"}));
        EXPECT_EQ(shown(form->TDBGrid3), (QStringList{"单价号", "单价名称", "定额号", "系数"}));
        EXPECT_EQ(shown(form->TDBGrid4), (QStringList{"材料号", "材料名称", "单位", "数量", "单价"}));
        // One column takes the spare width, also once the rows read have other columns than the
        // headings shown before them.
        const auto stretched = [](DataGrid* grid) {
            QStringList result;
            QHeaderView* header = grid->horizontalHeader();
            for (int c = 0; c < header->count(); ++c)
                if (!grid->isColumnHidden(c) && header->sectionResizeMode(c) == QHeaderView::Stretch)
                    result << grid->model()->headerData(c, Qt::Horizontal).toString();
            return result;
        };
        EXPECT_EQ(stretched(form->TDBGrid1), QStringList{"单价名称"});
        EXPECT_EQ(stretched(form->TDBGrid2), QStringList{"系数"});
        EXPECT_EQ(stretched(form->TDBGrid3), QStringList{"单价名称"});
        EXPECT_EQ(stretched(form->TDBGrid4), QStringList{"材料名称"});
    }
    static QString cell(DataGrid* grid, int row, const char* field) {
        return cellIndex(grid, row, field).data().toString();
    }
    bool isRed(DataGrid* grid, int row) {
        const QModelIndex index = cellIndex(grid, row, grid == form->TDBGrid1 ? "nn" : "de");
        return index.data(Qt::FontRole).value<QFont>().bold() &&
               index.data(Qt::ForegroundRole).value<QColor>() == kRed;
    }
    // A unit price typed into the new-row line of a master grid.
    void addUnitPrice(DataGrid* master, const QString& number) {
        ASSERT_TRUE(typeInto(master, master->model()->rowCount() - 1, "nn", number));
    }
    std::vector<Row> linesOf(const QString& table, qint64 id) {
        return project().readWhere(table, QStringLiteral("nn"), id);
    }
    qint64 idOfRow(DataGrid* master, int row) {
        return master->binding()->model()->value(row, fieldColumn(master, "id")).toLongLong();
    }
    void showInstallationTab() {
        QTabBar* bar = form->SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        ASSERT_EQ(form->SSTab1->currentIndex(), 1);
    }
    // A master row with lines written straight into the project, then listed with 刷新.
    qint64 seedBuilding(const QVariant& nn, const QVariant& fei, const std::vector<FieldValues>& lines,
                        const QString& name = QStringLiteral("单价")) {
        const qint64 id = project().addRow(
            QStringLiteral("jdanjiashuru1"),
            {{QStringLiteral("nn"), nn}, {QStringLiteral("name"), name}, {QStringLiteral("fei"), fei}});
        for (FieldValues line : lines) {
            line.emplace_back(QStringLiteral("nn"), id);
            project().addRow(QStringLiteral("jdanjiashuru2"), line);
        }
        return id;
    }
    void chooseNavigatorList(const QString& name) {
        QComboBox* combo = nav1->Combo1;
        const int index = combo->findText(name);
        ASSERT_GE(index, 0);
        pick(combo, index);
        ASSERT_EQ(combo->currentText(), name);
    }
    // The events a drag from the given grid delivers on its way into the target grid and at the release.
    bool dropOn(DataGrid* source, DataGrid* target, int row) {
        return dropOnCell(source, target, target->model()->index(row, 0), f.ctx.DraggedQuotaRef);
    }
    // A right-button press on navigator 1's row starts its drag and sets the dragged reference.
    void startDragFromNavigator(const QString& number) {
        DataGrid* grid = nav1->TDBGrid1;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->model()->index(row, 0).data().toString() != number) continue;
            grid->scrollTo(grid->model()->index(row, 0));
            QTest::mousePress(grid->viewport(), Qt::RightButton, {},
                              cellCentre(grid, grid->model()->index(row, 0)));
            QTest::mouseRelease(grid->viewport(), Qt::RightButton, {},
                                cellCentre(grid, grid->model()->index(row, 0)));
            return;
        }
        FAIL() << "no quota " << number.toStdString();
    }
    void clickCellButton(DataGrid* grid, int row) {
        grid->scrollTo(grid->model()->index(row, fieldColumn(grid, "de")));
        const QRect rect = grid->visualRect(grid->model()->index(row, fieldColumn(grid, "de")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
    }
    QString nav2Cell(int row, const char* field) {
        const int c = nav2->Data1->model()->fieldIndex(QString::fromLatin1(field));
        return nav2->TDBGrid1->model()->index(row, c).data().toString();
    }

    Formdanjiashuru* form = nullptr;
    Formdaohang1* nav1 = nullptr;
    Formdaohang2* nav2 = nullptr;
};

TEST_F(UnitPriceWindow, OpensMaximisedBesideBothNavigatorsWithTheDescribedGrids) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("工程单价"));
    EXPECT_TRUE(form->parentWidget()->isMaximized());
    EXPECT_TRUE(window->panes().isShown(1));
    EXPECT_TRUE(window->panes().isShown(2));
    EXPECT_EQ(form->SSTab1->tabText(0), QStringLiteral("建筑工程单价"));
    EXPECT_EQ(form->SSTab1->tabText(1), QStringLiteral("安装工程单价"));
    QStringList titles;
    for (QLabel* caption : form->captions) titles << caption->text();
    EXPECT_EQ(titles, (QStringList{"建筑工程单价主表 ", "建筑工程单价细表（定额输入）", "安装工程单价主表 ",
                                   "安装工程单价细表（未计价装置性材料）"}));
    expectHeadings();
    QStringList buttons;
    for (QPushButton* b : form->Command1) buttons << b->objectName() + u':' + b->text();
    EXPECT_EQ(buttons,
              (QStringList{"Command1_0:删除", "Command1_1:刷新", "Command1_2:计算", "Command1_3:退出"}));
    EXPECT_EQ(form->Command2[3]->objectName(), QStringLiteral("Command2_3"));
}

TEST_F(UnitPriceWindow, EveryGridFillsItsWidthAndFiguresSitAtTheRight) {
    addUnitPrice(form->TDBGrid1, QStringLiteral("1"));
    showInstallationTab();
    addUnitPrice(form->TDBGrid3, QStringLiteral("21"));
    struct Case {
        DataGrid* grid;
        const char* figures;  // the shown fields drawn at the right, the others at the left
    };
    const Case cases[] = {{form->TDBGrid1, "nn"},
                          {form->TDBGrid2, "xs"},
                          {form->TDBGrid3, "nn xs"},
                          {form->TDBGrid4, "cnn cnum cprice"}};
    for (const test::ScreenSize size : test::kScreenSizes) {
        window->resize(size.width, size.height);
        for (int tab : {0, 1}) {
            form->SSTab1->setCurrentIndex(tab);
            QApplication::processEvents();
            for (const Case& c : cases) {
                if (!c.grid->isVisible()) continue;
                SCOPED_TRACE(c.grid->objectName().toStdString() + " at " + std::to_string(size.width));
                int used = 0;
                for (int column = 0; column < c.grid->model()->columnCount(); ++column)
                    if (!c.grid->isColumnHidden(column)) used += c.grid->columnWidth(column);
                EXPECT_NEAR(used, c.grid->viewport()->width(), 1);
            }
        }
    }
    const QStringList figures = {"nn", "xs", "cnn", "cnum", "cprice"};
    for (const Case& c : cases) {
        const QStringList expected = QString::fromLatin1(c.figures).split(u' ');
        for (int column = 0; column < c.grid->model()->columnCount(); ++column) {
            if (c.grid->isColumnHidden(column)) continue;
            const QString field = c.grid->binding()->model()->fields().at(column);
            SCOPED_TRACE(field.toStdString());
            EXPECT_EQ(c.grid->showsFigures(column), expected.contains(field));
            EXPECT_EQ(c.grid->model()->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                          Qt::AlignRight,
                      expected.contains(field) ? Qt::AlignRight : Qt::Alignment());
        }
    }
}

TEST_F(UnitPriceWindow, TheNameListShowsWholeNamesAndANarrowUnit) {
    addUnitPrice(form->TDBGrid1, QStringLiteral("1"));
    QComboBox* names = openList(form->TDBGrid1, 0, "name");
    ASSERT_TRUE(names);
    names->showPopup();
    auto* view = qobject_cast<QTableView*>(names->view());
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const int longest = view->fontMetrics().horizontalAdvance(QStringLiteral("钢筋制作与安装"));
    EXPECT_GE(view->columnWidth(1), longest) << "名称";
    EXPECT_LE(view->columnWidth(2), view->fontMetrics().horizontalAdvance(QStringLiteral("单位")) + 24)
        << "单位 is as narrow as its caption";
    EXPECT_LE(view->columnWidth(0), view->fontMetrics().horizontalAdvance(QStringLiteral("序号")) + 24);
    EXPECT_EQ(view->model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight)
        << "序号 is a figure";
    names->hidePopup();
    QTest::keyClick(names, Qt::Key_Escape);
}

TEST_F(UnitPriceWindow, AUnitPriceTypedIntoTheNewRowLineGetsItsBlankLines) {
    DataGrid* master = form->TDBGrid1;
    DataGrid* lines = form->TDBGrid2;
    // An empty project: nothing to delete, no lines, only the new-row line.
    EXPECT_FALSE(form->Command1[0]->isEnabled());
    EXPECT_EQ(lines->model()->rowCount(), 0);
    ASSERT_EQ(master->model()->rowCount(), 1);
    EXPECT_EQ(master->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));

    // A project that has made many unit prices: ids beyond 16 bits still carry their lines.
    project().addRow(QStringLiteral("jdanjiashuru1"),
                     {{QStringLiteral("id"), 40000}, {QStringLiteral("nn"), 9}});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    ASSERT_EQ(master->model()->rowCount(), 2);

    addUnitPrice(master, QStringLiteral("1"));
    ASSERT_EQ(master->model()->rowCount(), 3);
    EXPECT_EQ(master->binding()->position(), 1) << "the new unit price is current";
    EXPECT_EQ(idOfRow(master, 1), 40001);
    EXPECT_EQ(linesOf(QStringLiteral("jdanjiashuru2"), 40001).size(), 5u);
    ASSERT_EQ(lines->model()->rowCount(), 5) << "the lines show at once, with no new-row line";
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(cell(lines, row, "de"), QString());
        EXPECT_EQ(cell(lines, row, "xs"), QStringLiteral("1"));
    }
    EXPECT_TRUE(form->Command1[0]->isEnabled());
    ASSERT_TRUE(typeInto(master, 1, "name", QStringLiteral("坝体混凝土")));

    // A line can be neither deleted nor added.
    clickCell(lines, 2, "xs");
    QTest::keyClick(lines, Qt::Key_Delete);
    EXPECT_EQ(project().count(QStringLiteral("jdanjiashuru2")), 5);

    // A second one typed in by its name.
    ASSERT_TRUE(typeInto(master, 2, "name", QStringLiteral("浆砌块石护坡")));
    EXPECT_EQ(idOfRow(master, 2), 40002);
    EXPECT_EQ(linesOf(QStringLiteral("jdanjiashuru2"), 40002).size(), 5u);
    EXPECT_EQ(project().count(QStringLiteral("jdanjiashuru2")), 10);
    const auto stored = project().readAll(QStringLiteral("jdanjiashuru1"));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].value(QStringLiteral("name")).toString(), QStringLiteral("坝体混凝土"));
    EXPECT_EQ(stored[2].value(QStringLiteral("name")).toString(), QStringLiteral("浆砌块石护坡"));

    // The lines follow the current unit price.
    ASSERT_TRUE(typeInto(lines, 0, "de", QStringLiteral("g40070")));
    clickCell(master, 1, "nn");
    EXPECT_EQ(cell(lines, 0, "de"), QString());
    clickCell(master, 2, "nn");
    EXPECT_EQ(cell(lines, 0, "de"), QStringLiteral("g40070"));
    clickCell(master, 0, "nn");
    EXPECT_EQ(lines->model()->rowCount(), 0) << "a unit price without lines shows none";

    // A unit-price number must read as a number.
    f.prompter.clear();
    EXPECT_TRUE(typeInto(master, 1, "nn", QStringLiteral("abc")));
    EXPECT_EQ(cell(master, 1, "nn"), QStringLiteral("1"));
    EXPECT_EQ(lastText(), QStringLiteral("数据输入有错误，请改正！"));
}

// A unit price typed across a master grid's new-row line with Tab, or Shift+Tab from its last cell, is
// one unit price holding every value, with its blank lines, in an empty list and below unit prices.
TEST_F(UnitPriceWindow, AUnitPriceTypedAcrossTheNewRowLineWithTabIsOne) {
    using Cells = std::vector<std::pair<const char*, QString>>;
    const struct {
        DataGrid* master;
        const char* table;
        const char* lineTable;
        size_t lines;
        Cells cells;
    } tabs[] = {{form->TDBGrid1, "jdanjiashuru1", "jdanjiashuru2", 5, {{"nn", "3"}, {"name", "坝体混凝土"}}},
                {form->TDBGrid3,
                 "adanjiashuru1",
                 "adanjiashuru2",
                 9,
                 {{"nn", "4"}, {"name", "水轮机安装"}, {"de", "g01001"}, {"xs", "2"}}}};
    for (const auto& tab : tabs) {
        if (tab.master == form->TDBGrid3) showInstallationTab();
        const QString table = QString::fromLatin1(tab.table);
        for (const bool backwards : {false, true}) {
            for (const bool empty : {true, false}) {
                SCOPED_TRACE(std::string(tab.table) + (backwards ? " Shift+Tab" : " Tab") +
                             (empty ? " empty" : " below rows"));
                if (empty)
                    project().exec(QStringLiteral("DELETE FROM ") + table);
                else
                    project().addRow(table, {{QStringLiteral("nn"), 99}});
                QTest::mouseClick(tab.master == form->TDBGrid1 ? form->Command1[1] : form->Command2[1],
                                  Qt::LeftButton);  // 刷新
                const int before = project().count(table);
                const int line = tab.master->binding()->rowCount();
                ASSERT_TRUE(tab.master->isNewRowLine(line));
                Cells order = tab.cells;
                if (backwards) std::reverse(order.begin(), order.end());
                typeAcross(tab.master, line, order, backwards);
                // Leaving the row for the new-row line writes it.
                clickCell(tab.master, tab.master->binding()->rowCount(), "name");
                ASSERT_EQ(project().count(table), before + 1);
                const Row added = project().readAll(table).back();
                for (const auto& [field, text] : tab.cells)
                    EXPECT_EQ(added.value(QString::fromLatin1(field)).toString(), text) << field;
                EXPECT_EQ(linesOf(QString::fromLatin1(tab.lineTable),
                                  added.value(QStringLiteral("id")).toLongLong())
                              .size(),
                          tab.lines);
            }
        }
    }
}

TEST_F(UnitPriceWindow, QuotaLinesTakeReferencesCoefficientsAndMixes) {
    DataGrid* lines = form->TDBGrid2;
    addUnitPrice(form->TDBGrid1, QStringLiteral("3"));
    ASSERT_TRUE(typeInto(lines, 0, "de", QStringLiteral("g40001")));
    EXPECT_TRUE(isRed(lines, 0)) << "the concrete quota names no mix yet";
    ASSERT_TRUE(typeInto(lines, 0, "xs", QStringLiteral("1.05*2")));

    // The mix list lists the project's mixes; the chosen one's number goes into the cell.
    QComboBox* mixes = openList(lines, 0, "hnt");
    ASSERT_TRUE(mixes);
    auto* view = qobject_cast<QTableView*>(mixes->view());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    ASSERT_EQ(view->model()->rowCount(), 2);
    pick(mixes, 1, 1);
    EXPECT_EQ(mixes->currentText(), QStringLiteral("702"));
    confirm(mixes);
    EXPECT_EQ(cell(lines, 0, "hnt"), QStringLiteral("702"));
    EXPECT_FALSE(isRed(lines, 0));
    // A mix number can be typed as well.
    ASSERT_TRUE(typeInto(lines, 1, "sha", QStringLiteral("701")));

    // Clearing a coefficient is pointed out after the edit, and stored all the same.
    f.prompter.clear();
    ASSERT_TRUE(typeInto(lines, 2, "xs", QStringLiteral("  ")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.prompter.asked().empty(); }));
    EXPECT_EQ(lastTitle(), QStringLiteral("单价输入"));
    EXPECT_EQ(lastText(), QStringLiteral("系数输入不得为空，请改正！"));
    clickCell(lines, 3, "de");

    const auto stored = linesOf(QStringLiteral("jdanjiashuru2"), idOfRow(form->TDBGrid1, 0));
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0].value(QStringLiteral("de")).toString(), QStringLiteral("g40001"));
    EXPECT_EQ(stored[0].value(QStringLiteral("xs")).toString(), QStringLiteral("1.05*2"));
    EXPECT_EQ(stored[0].value(QStringLiteral("hnt")).toString(), QStringLiteral("702"));
    EXPECT_EQ(stored[1].value(QStringLiteral("sha")).toString(), QStringLiteral("701"));
    EXPECT_EQ(stored[2].value(QStringLiteral("xs")).toString().trimmed(), QString());
}

TEST_F(UnitPriceWindow, RowStylesMarkUnitPricesWithoutFeeCategoryOrMix) {
    // Supplementary quotas with the concrete placeholder as the 15th and as the 16th code.
    FieldValues at15{{QStringLiteral("number"), QStringLiteral("B15")}, {QStringLiteral("kindt"), 15}};
    FieldValues at16{{QStringLiteral("number"), QStringLiteral("B16")}, {QStringLiteral("kindt"), 16}};
    for (int i = 1; i <= 14; ++i) {
        at15.emplace_back(QStringLiteral("n%1").arg(i), 5);
        at16.emplace_back(QStringLiteral("n%1").arg(i), 5);
    }
    at15.emplace_back(QStringLiteral("n15"), 700);
    at16.emplace_back(QStringLiteral("n15"), 5);
    at16.emplace_back(QStringLiteral("n16"), 700);
    project().addRow(QStringLiteral("bujde"), at15);
    project().addRow(QStringLiteral("bujde"), at16);

    struct Line {
        const char* de;
        const char* hnt;
        const char* sha;
        bool red;
    };
    const Line cases[] = {
        {"g40001", "", "", true},      // concrete, no mix
        {"g40001", "701", "", false},  // concrete with its mix
        {" G40001 ", "", "", true},    // the reference is trimmed
        {"g40001", "  ", "", true},    // a mix of blanks names none
        {"y40001", "", "", true},      // the budget book
        {"g30012", "701", "", true},   // mortar, no mortar mix
        {"g30012", "", "702", false},  // mortar with its mix
        {"B15", "", "", true},         // a supplementary quota, code 15
        {"B16", "", "", false},        // codes beyond the 15th are not looked at
        {"g10001", "", "", false},     // no placeholder
        {"x40001", "", "", false},     // names no quota
        {"", "", "", false},
    };
    std::vector<FieldValues> lines;
    for (const Line& c : cases)
        lines.push_back({{QStringLiteral("de"), QString::fromUtf8(c.de)},
                         {QStringLiteral("hnt"), QString::fromUtf8(c.hnt)},
                         {QStringLiteral("sha"), QString::fromUtf8(c.sha)}});
    seedBuilding(1, kFee, lines);
    seedBuilding(2, QVariant(), {});
    seedBuilding(3, QStringLiteral(""), {});
    seedBuilding(4, QStringLiteral("  "), {});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);

    DataGrid* grid = form->TDBGrid2;
    ASSERT_EQ(grid->model()->rowCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        SCOPED_TRACE(cases[row].de);
        EXPECT_EQ(isRed(grid, row), cases[row].red);
    }
    const bool feeRed[] = {false, true, true, false};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(isRed(form->TDBGrid1, row), feeRed[row]);
    }
    EXPECT_FALSE(form->TDBGrid1->model()->index(4, 0).data(Qt::FontRole).value<QFont>().bold())
        << "the new-row line has no style";
}

TEST_F(UnitPriceWindow, DropDownsOfferFeeCategoriesNamesAndUnits) {
    addUnitPrice(form->TDBGrid1, QStringLiteral("1"));
    auto* fees = qobject_cast<QComboBox*>(openEditor(form->TDBGrid1, 0, "fei"));
    ASSERT_TRUE(fees);
    // The empty cell's value is offered too, so confirming keeps it; all the categories show at once.
    ASSERT_EQ(fees->count(), 15);
    EXPECT_EQ(fees->itemText(0), QString());
    EXPECT_EQ(fees->itemText(14), QStringLiteral("14、机电、金结安装工程"));
    EXPECT_EQ(fees->maxVisibleItems(), 15);
    pick(fees, 4);
    confirm(fees);
    EXPECT_EQ(cell(form->TDBGrid1, 0, "fei"), QStringLiteral("04、枢纽混凝土浇筑工程"));

    // Standard item names, listed with their order number and unit; the name goes into the cell.
    QComboBox* names = openList(form->TDBGrid1, 0, "name");
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->isEditable());
    auto* view = qobject_cast<QTableView*>(names->view());
    ASSERT_TRUE(view);
    QStringList headers;
    for (int c = 0; c < 3; ++c) headers << view->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"序号", "名称", "单位"}));
    const int standardItems = view->model()->rowCount();
    EXPECT_EQ(standardItems, f.ctx.SharedDatabase->count(QStringLiteral("bzxm")));
    pick(names, 7, 2);
    EXPECT_EQ(names->currentText(), QStringLiteral("混凝土"));
    confirm(names);
    EXPECT_EQ(cell(form->TDBGrid1, 0, "name"), QStringLiteral("混凝土"));

    showInstallationTab();
    addUnitPrice(form->TDBGrid3, QStringLiteral("21"));
    QComboBox* installNames = openList(form->TDBGrid3, 0, "name");
    ASSERT_TRUE(installNames);
    EXPECT_EQ(installNames->view()->model()->rowCount(), standardItems);
    QTest::keyClick(installNames, Qt::Key_Escape);
    auto* units = qobject_cast<QComboBox*>(openEditor(form->TDBGrid4, 0, "cdw"));
    ASSERT_TRUE(units);
    QStringList items;
    for (int i = 1; i < units->count(); ++i) items << units->itemText(i);
    EXPECT_EQ(items, (QStringList{"%", "m3", "m2", "m", "km", "t", "kg", "双10m", "kwh", "元", "套"}));
    EXPECT_EQ(units->maxVisibleItems(), 10);
}

TEST_F(UnitPriceWindow, DeletingAUnitPriceTakesItsLinesAndNoOthers) {
    struct Case {
        int tab;
        bool byKey;  // the Delete key on the master grid instead of 删除
    };
    for (const Case c : {Case{0, false}, Case{0, true}, Case{1, false}, Case{1, true}}) {
        SCOPED_TRACE(c.tab * 10 + c.byKey);
        if (c.tab == 1) showInstallationTab();
        DataGrid* master = c.tab == 0 ? form->TDBGrid1 : form->TDBGrid3;
        DataGrid* lines = c.tab == 0 ? form->TDBGrid2 : form->TDBGrid4;
        QPushButton* remove = c.tab == 0 ? form->Command1[0] : form->Command2[0];
        const QString lineTable =
            c.tab == 0 ? QStringLiteral("jdanjiashuru2") : QStringLiteral("adanjiashuru2");
        const int perUnitPrice = c.tab == 0 ? 5 : 9;
        for (const char* number : {"1", "2", "3"}) addUnitPrice(master, QString::fromLatin1(number));
        const qint64 second = idOfRow(master, 1);
        const qint64 third = idOfRow(master, 2);
        clickCell(master, 1, "nn");
        if (c.byKey)
            QTest::keyClick(master, Qt::Key_Delete);
        else
            QTest::mouseClick(remove, Qt::LeftButton);
        EXPECT_EQ(master->binding()->rowCount(), 2);
        EXPECT_EQ(cell(master, 1, "nn"), QStringLiteral("3")) << "the next unit price is current";
        EXPECT_EQ(master->binding()->position(), 1);
        EXPECT_TRUE(linesOf(lineTable, second).empty());
        EXPECT_EQ(project().count(lineTable), 2 * perUnitPrice);
        EXPECT_EQ(lines->model()->rowCount(), perUnitPrice);
        EXPECT_EQ(lines->binding()->model()->value(0, fieldColumn(lines, "nn")).toLongLong(), third);

        // The new-row line holds nothing to delete.
        clickCell(master, 2, "nn");
        QTest::keyClick(master, Qt::Key_Delete);
        EXPECT_EQ(master->binding()->rowCount(), 2);

        // Deleting them all leaves nothing to delete and no lines.
        for (int k = 0; k < 2; ++k) {
            clickCell(master, 0, "nn");
            QTest::mouseClick(remove, Qt::LeftButton);
        }
        EXPECT_EQ(master->binding()->rowCount(), 0);
        EXPECT_EQ(project().count(lineTable), 0);
        EXPECT_EQ(lines->model()->rowCount(), 0);
        EXPECT_FALSE(remove->isEnabled());
    }
}

TEST_F(UnitPriceWindow, InstallationUnitPricesCarryTheirQuotaAndDeviceMaterials) {
    showInstallationTab();
    DataGrid* master = form->TDBGrid3;
    DataGrid* lines = form->TDBGrid4;
    addUnitPrice(master, QStringLiteral("21"));
    ASSERT_EQ(lines->model()->rowCount(), 9);
    EXPECT_EQ(cell(lines, 0, "cprice"), QStringLiteral("0")) << "an untouched line counts for nothing";
    ASSERT_TRUE(typeInto(master, 0, "name", QStringLiteral("水轮机安装")));
    ASSERT_TRUE(typeInto(master, 0, "de", QStringLiteral("g01001")));
    ASSERT_TRUE(typeInto(master, 0, "xs", QStringLiteral("2")));

    ASSERT_TRUE(typeInto(lines, 0, "cnn", QStringLiteral("100")));
    ASSERT_TRUE(typeInto(lines, 0, "ctype", QStringLiteral("钢板")));
    auto* units = qobject_cast<QComboBox*>(openEditor(lines, 0, "cdw"));
    ASSERT_TRUE(units);
    pick(units, units->findText(QStringLiteral("t")));
    confirm(units);
    ASSERT_TRUE(typeInto(lines, 0, "cnum", QStringLiteral("1.5")));
    ASSERT_TRUE(typeInto(lines, 0, "cprice", QStringLiteral("4500")));
    f.prompter.clear();
    ASSERT_TRUE(typeInto(lines, 1, "cnum", QStringLiteral("x")));
    EXPECT_EQ(lastText(), QStringLiteral("数据输入有错误，请改正！")) << "a quantity is a number";
    EXPECT_EQ(cell(lines, 1, "cnum"), QString());

    // A line can be deleted, none added.
    clickCell(lines, 8, "ctype");
    QTest::keyClick(lines, Qt::Key_Delete);
    EXPECT_EQ(lines->model()->rowCount(), 8);
    EXPECT_FALSE(lines->isNewRowLine(8));

    // An empty coefficient of the unit price is pointed out too.
    f.prompter.clear();
    ASSERT_TRUE(typeInto(master, 0, "xs", QString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.prompter.asked().empty(); }));
    EXPECT_EQ(lastText(), QStringLiteral("系数输入不得为空，请改正！"));
    ASSERT_TRUE(typeInto(master, 0, "xs", QStringLiteral("2")));
    clickCell(master, 1, "nn");

    const qint64 id = idOfRow(master, 0);
    const auto unitPrice = project().readAll(QStringLiteral("adanjiashuru1"));
    ASSERT_EQ(unitPrice.size(), 1u);
    EXPECT_EQ(unitPrice[0].value(QStringLiteral("name")).toString(), QStringLiteral("水轮机安装"));
    EXPECT_EQ(unitPrice[0].value(QStringLiteral("de")).toString(), QStringLiteral("g01001"));
    const auto stored = linesOf(QStringLiteral("adanjiashuru2"), id);
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored[0].value(QStringLiteral("cnn")).toInt(), 100);
    EXPECT_EQ(stored[0].value(QStringLiteral("ctype")).toString(), QStringLiteral("钢板"));
    EXPECT_EQ(stored[0].value(QStringLiteral("cdw")).toString(), QStringLiteral("t"));
    EXPECT_EQ(stored[0].value(QStringLiteral("cnum")).toDouble(), 1.5);
    EXPECT_EQ(stored[0].value(QStringLiteral("cprice")).toDouble(), 4500);
}

TEST_F(UnitPriceWindow, AQuotaDraggedFromNavigator1GoesIntoTheCurrentLine) {
    DataGrid* lines = form->TDBGrid2;
    addUnitPrice(form->TDBGrid1, QStringLiteral("1"));
    ASSERT_TRUE(typeInto(lines, 3, "de", QStringLiteral("g10001")));
    chooseNavigatorList(QStringLiteral("建筑概算第四章"));
    startDragFromNavigator(QStringLiteral("40070"));
    ASSERT_EQ(f.ctx.DraggedQuotaRef, QStringLiteral("g40070"));

    // Dropped on line 3, or below the last line, it goes into the current line and is stored at once.
    const struct {
        const char* where;
        QPoint at;
        int current;
    } drops[] = {{"on line 3", cellCentre(lines, 3, "de"), 1}, {"below the lines", belowTheRows(lines), 4}};
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.where);
        clickCell(lines, drop.current, "xs");
        EXPECT_TRUE(dropAt(nav1->TDBGrid1, lines, drop.at, f.ctx.DraggedQuotaRef));
        EXPECT_EQ(cell(lines, drop.current, "de"), QStringLiteral("g40070"));
        EXPECT_EQ(cell(lines, 3, "de"), QStringLiteral("g10001"));
        const auto stored = linesOf(QStringLiteral("jdanjiashuru2"), idOfRow(form->TDBGrid1, 0));
        EXPECT_EQ(stored[drop.current].value(QStringLiteral("de")).toString(), QStringLiteral("g40070"));
        EXPECT_EQ(stored[drop.current].value(QStringLiteral("xs")).toString(), QStringLiteral("1"))
            << "the rest stays";
    }

    // A drag from anywhere else is refused.
    clickCell(lines, 2, "xs");
    EXPECT_FALSE(dropOn(form->TDBGrid1, lines, 2));
    EXPECT_FALSE(dropOn(nullptr, lines, 2));
    EXPECT_EQ(cell(lines, 2, "de"), QString());

    // The installation master takes the drop into its current unit price.
    showInstallationTab();
    DataGrid* master = form->TDBGrid3;
    for (const char* number : {"21", "22"}) addUnitPrice(master, QString::fromLatin1(number));
    clickCell(master, 0, "nn");
    chooseNavigatorList(QStringLiteral("安装预算定额"));
    startDragFromNavigator(QStringLiteral("01001"));
    EXPECT_TRUE(dropOn(nav1->TDBGrid1, master, 1));
    EXPECT_EQ(cell(master, 0, "de"), QStringLiteral("y01001"));
    EXPECT_EQ(cell(master, 1, "de"), QString());
    // On the new-row line there is no unit price to take it.
    clickCell(master, 2, "nn");
    EXPECT_FALSE(dropOn(nav1->TDBGrid1, master, 1));
    EXPECT_EQ(project().count(QStringLiteral("adanjiashuru1")), 2);
    EXPECT_EQ(cell(master, 1, "de"), QString());
    // Below the last row it goes into the current unit price too.
    clickCell(master, 1, "nn");
    EXPECT_TRUE(dropAt(nav1->TDBGrid1, master, belowTheRows(master), f.ctx.DraggedQuotaRef));
    EXPECT_EQ(cell(master, 1, "de"), QStringLiteral("y01001"));
    EXPECT_EQ(project().count(QStringLiteral("adanjiashuru1")), 2);
}

TEST_F(UnitPriceWindow, TheCellButtonShowsTheQuotaInNavigator2WhereItCanBeStored) {
    DataGrid* lines = form->TDBGrid2;
    addUnitPrice(form->TDBGrid1, QStringLiteral("1"));
    ASSERT_TRUE(typeInto(lines, 0, "de", QStringLiteral("g40001")));
    ASSERT_TRUE(typeInto(lines, 1, "de", QStringLiteral(" g40001")));
    clickCellButton(lines, 0);
    EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("jianzhu"));
    ASSERT_EQ(nav2->TDBGrid1->model()->rowCount(), 13) << "seven header rows and six resources";
    EXPECT_EQ(nav2Cell(0, "name"), QStringLiteral("定额号"));
    EXPECT_EQ(nav2Cell(0, "num"), QStringLiteral("g40001")) << "the whole reference";
    EXPECT_EQ(nav2->TDBGrid1Caption->text(), QStringLiteral("定额查询、修改"));

    f.prompter.clear();
    QTest::mouseClick(nav2->Command1, Qt::LeftButton);
    EXPECT_EQ(lastText(), QStringLiteral("追加补充定额成功!"));
    const auto stored = project().readAll(QStringLiteral("bujde"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].value(QStringLiteral("number")).toString(), QStringLiteral("40001"));

    // A reference with a leading blank names a supplementary quota, and an empty one nothing.
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        clickCellButton(lines, row);
        EXPECT_EQ(nav2->TDBGrid1->model()->rowCount(), 0);
    }

    // The installation master's button: a rate-form quota shows its four rates.
    showInstallationTab();
    addUnitPrice(form->TDBGrid3, QStringLiteral("21"));
    ASSERT_TRUE(typeInto(form->TDBGrid3, 0, "de", QStringLiteral("G08001")));
    clickCellButton(form->TDBGrid3, 0);
    EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("anzhuang"));
    ASSERT_EQ(nav2->TDBGrid1->model()->rowCount(), 8);
    EXPECT_EQ(nav2Cell(0, "num"), QStringLiteral("G08001"));
    EXPECT_EQ(nav2Cell(4, "name"), QStringLiteral("人工费(%)"));
}

TEST_F(UnitPriceWindow, CalculateWorksOutTheCurrentUnitPriceOnly) {
    // A supplementary quota of labour alone, so the unit price can be calculated.
    project().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")},
                                               {QStringLiteral("unit"), QStringLiteral("m3")},
                                               {QStringLiteral("unitc"), 100.0},
                                               {QStringLiteral("day3"), 10.0}});
    seedBuilding(5, kFee, {{{QStringLiteral("de"), QStringLiteral("B1")}}});
    seedBuilding(6, kFee, {{{QStringLiteral("de"), QStringLiteral("B1")}}});
    seedBuilding(40000, kFee, {{{QStringLiteral("de"), QStringLiteral("B1")}}});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);

    f.prompter.clear();
    QTest::mouseClick(form->Command1[2], Qt::LeftButton);
    auto results = project().readAll(QStringLiteral("jdanjia1"));
    ASSERT_EQ(results.size(), 1u) << (f.prompter.asked().empty() ? std::string() : lastText().toStdString());
    EXPECT_EQ(results[0].value(QStringLiteral("nn")).toInt(), 5);
    EXPECT_EQ(project().count(QStringLiteral("jdanjia2")), 1);

    clickCell(form->TDBGrid1, 1, "nn");
    QTest::mouseClick(form->Command1[2], Qt::LeftButton);
    QTest::mouseClick(form->Command1[2], Qt::LeftButton);
    results = project().readAll(QStringLiteral("jdanjia1"));
    ASSERT_EQ(results.size(), 2u) << "one result each; the first one kept";
    EXPECT_EQ(results[1].value(QStringLiteral("nn")).toInt(), 6);

    // A number beyond 16 bits names no unit price that can be calculated.
    f.prompter.clear();
    clickCell(form->TDBGrid1, 2, "nn");
    QTest::mouseClick(form->Command1[2], Qt::LeftButton);
    ASSERT_EQ(f.prompter.asked().size(), 2u);
    EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("计算建筑单价"));
    EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("建筑工程单价第[40000]号有错误!"));
    // The display window still opens, and its sheet names no unit price.
    EXPECT_EQ(lastTitle(), QStringLiteral("打印建筑单位估价表"));
    EXPECT_EQ(lastText(), QStringLiteral("建筑单价库有错,请检查!"));

    // Without a current unit price there is nothing to calculate.
    showInstallationTab();
    f.prompter.clear();
    QTest::mouseClick(form->Command2[2], Qt::LeftButton);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(project().count(QStringLiteral("adanjia1")), 0);
}

// The main window's calculation commands see what the windows show: a line confirmed but still
// pending (the row was not left) and a cell still being typed into are written before the run.
TEST_F(UnitPriceWindow, ACalculationCommandWritesWhatIsTypedButPendingFirst) {
    project().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")},
                                               {QStringLiteral("unit"), QStringLiteral("m3")},
                                               {QStringLiteral("unitc"), 100.0},
                                               {QStringLiteral("day3"), 10.0}});
    const qint64 id = seedBuilding(3, kFee, {{{QStringLiteral("xs"), 1}}});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    DataGrid* lines = form->TDBGrid2;
    ASSERT_TRUE(typeInto(lines, 0, "de", QStringLiteral("B1")));
    ASSERT_TRUE(linesOf(QStringLiteral("jdanjiashuru2"), id)[0].value(QStringLiteral("de")).isNull())
        << "confirmed, but pending until the row changes";
    auto* editor = qobject_cast<QLineEdit*>(openEditor(lines, 0, "xs"));
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("2"));

    f.prompter.clear();
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Formjdanjiajisuan*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (int row = 0; row < dialog->List1->count(); ++row) listed << dialog->List1->item(row)->text();
        QTest::mouseClick(dialog->Command1[0], Qt::LeftButton);
        QTest::mouseClick(dialog->Command1[2], Qt::LeftButton);
    });
    trigger(QStringLiteral("menujsjdanjia"));
    EXPECT_EQ(listed, QStringList{QStringLiteral(" 3   单价")});
    EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
    const Row line = linesOf(QStringLiteral("jdanjiashuru2"), id)[0];
    EXPECT_EQ(line.value(QStringLiteral("de")).toString(), QStringLiteral("B1"));
    EXPECT_EQ(line.value(QStringLiteral("xs")).toString(), QStringLiteral("2"));
    const auto results = project().readAll(QStringLiteral("jdanjia1"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value(QStringLiteral("nn")).toInt(), 3);
}

// 统计材料 in the material window counts the materials of a quota line still being typed here.
TEST_F(UnitPriceWindow, TheMaterialListCountsAQuotaLineStillBeingTyped) {
    const qint64 id = seedBuilding(3, kFee, {{{QStringLiteral("xs"), 1}}});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    ASSERT_TRUE(typePending(form->TDBGrid2, 0, "de", QStringLiteral("g20001")));
    trigger(QStringLiteral("MENUCAILIAO1"));
    auto* materials = window->windows().find<formcailiaoshuru>();
    ASSERT_TRUE(materials);

    f.prompter.clear();
    f.prompter.push(Prompter::Answer::No);
    QTest::mouseClick(materials->Command2[0], Qt::LeftButton);
    EXPECT_EQ(f.prompter.asked().size(), 1u) << lastText().toStdString();
    EXPECT_EQ(linesOf(QStringLiteral("jdanjiashuru2"), id)[0].value(QStringLiteral("de")).toString(),
              QStringLiteral("g20001"));
    QList<int> listed;
    for (const Row& row : project().readAll(QStringLiteral("jcailiao1")))
        listed << row.value(QStringLiteral("nn")).toInt();
    for (int code : {80, 90, 91, 130}) EXPECT_TRUE(listed.contains(code)) << code;
}

// An edit that cannot be written shows the window's message, and neither the menu's calculation nor
// the window's own runs.
TEST_F(UnitPriceWindow, AnEditThatCannotBeWrittenStopsTheCalculation) {
    seedBuilding(3, kFee, {});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    const auto typeOpen = [&](const QString& text) {
        auto* editor = qobject_cast<QLineEdit*>(openEditor(form->TDBGrid1, 0, "nn"));
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    };
    typeOpen(QStringLiteral("abc"));
    f.prompter.clear();
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    trigger(QStringLiteral("menujsjdanjia"));
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("建筑工程单价计算"))
        << "the status text still first";
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("数据输入有错误，请改正！"));
    EXPECT_EQ(cell(form->TDBGrid1, 0, "nn"), QStringLiteral("3"));

    // The window's own 计算 goes through the same writing of every window's edits.
    const qint64 stored = project().readAll(QStringLiteral("jdanjiashuru1"))[0].rowid;
    form->Data1->setValue(QStringLiteral("nn"), QStringLiteral("abc"));
    f.prompter.clear();
    QTest::mouseClick(form->Command1[2], Qt::LeftButton);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("数据输入有错误，请改正！"));
    EXPECT_EQ(project().count(QStringLiteral("jdanjia1")), 0) << "nothing calculated";
    EXPECT_EQ(project().readRow(QStringLiteral("jdanjiashuru1"), stored)->value(QStringLiteral("nn")).toInt(),
              3);
    form->Data1->setValue(QStringLiteral("nn"), 3);
}

TEST_F(UnitPriceWindow, RefreshPopupAndQuit) {
    seedBuilding(7, kFee, {});
    EXPECT_EQ(form->TDBGrid1->binding()->rowCount(), 0);
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    EXPECT_EQ(form->TDBGrid1->binding()->rowCount(), 1);
    EXPECT_TRUE(form->Command1[0]->isEnabled());

    // The main window's popup menu on the tab strip and the page, not on the controls.
    auto* popup = window->findChild<QMenu*>(QStringLiteral("popcaidan"));
    ASSERT_TRUE(popup);
    QTabBar* bar = form->SSTab1->tabBar();
    QTest::mousePress(bar, Qt::RightButton, {}, bar->tabRect(0).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    popup->close();
    QWidget* page = form->SSTab1->widget(0);
    QTest::mousePress(page, Qt::RightButton, {}, QPoint(page->width() - 10, 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    popup->close();
    // The menu shows within the press, as above; a press on a control shows none.
    QTest::mousePress(form->Command1[1], Qt::RightButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());

    QPointer<Formdanjiashuru> closing = form;
    QTest::mouseClick(form->Command1[3], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
    EXPECT_FALSE(window->windows().find<Formdanjiashuru>());
    EXPECT_FALSE(window->action(QStringLiteral("menu_daohang1"))->isChecked());
    EXPECT_FALSE(window->action(QStringLiteral("menu_daohang2"))->isChecked());
    EXPECT_FALSE(window->panes().isShown(1));
    EXPECT_FALSE(window->panes().isShown(2));

    // Opened again it starts afresh, with the panes shown again.
    trigger(QStringLiteral("menugongchengshuru"));
    EXPECT_TRUE(window->windows().find<Formdanjiashuru>());
    EXPECT_TRUE(window->panes().isShown(1));
}

// One read of the project fails, once, at each point of opening the unit-price window and of listing
// it again with 刷新: the window names the file and the cause, or shows every unit price, line and
// mix. A list the file refused shows none of its rows, never a part of them as if the file held no
// more, so that no one types the unit prices again.
TEST_F(UnitPriceWindow, AReadFailingAsTheListsAreReadIsToldOrEveryListIsWhole) {
    const int count = 60;
    {
        Transaction transaction(project());
        for (int n = 1; n <= count; ++n) {
            seedBuilding(n, kFee, std::vector<FieldValues>(5, {{QStringLiteral("xs"), 1}}),
                         QString(60, u'坝'));
            const qint64 id =
                project().addRow(QStringLiteral("adanjiashuru1"),
                                 {{QStringLiteral("nn"), n}, {QStringLiteral("name"), QString(60, u'机')}});
            for (int k = 0; k < 9; ++k)
                project().addRow(QStringLiteral("adanjiashuru2"), {{QStringLiteral("nn"), id}});
        }
        transaction.commit();
    }
    window->CloseChildForms();
    const auto shown = [&] {
        return std::vector<int>{form->Data1->rowCount(), form->Data2->rowCount(), form->Data3->rowCount(),
                                form->Data4->rowCount(), form->Data5->rowCount()};
    };
    const int mixes = static_cast<int>(project().count(QStringLiteral("hnt")));
    const std::vector<int> whole{count, 5, count, 9, mixes};
    const auto expectToldOrWhole = [&](const char* step) {
        SCOPED_TRACE(step);
        const std::vector<int> now = shown();
        if (f.prompter.asked().empty()) {
            EXPECT_EQ(now, whole);
            return;
        }
        for (size_t list = 0; list < whole.size(); ++list)
            EXPECT_TRUE(now[list] == whole[list] || now[list] == 0) << "list " << list << ": " << now[list];
        // Each list is read on its own: the read that failed hides no other list.
        const int unread = (now[0] != whole[0]) + (now[2] != whole[2]) + (now[4] != whole[4]);
        EXPECT_LE(unread, 1) << now[0] << ", " << now[2] << ", " << now[4];
        // Lines are shown only under the unit price they belong to.
        EXPECT_TRUE(now[0] > 0 || now[1] == 0) << now[1];
        EXPECT_TRUE(now[2] > 0 || now[3] == 0) << now[3];
    };
    test::FailingReads reads;
    const test::ReadPoints points = test::RunAtEachFailingRead(
        f, reads,
        [&] {
            trigger(QStringLiteral("menugongchengshuru"));
            form = window->windows().find<Formdanjiashuru>();
            ASSERT_TRUE(form);
            expectToldOrWhole("opened");
            QTest::mouseClick(form->Command1[1], Qt::LeftButton);
            expectToldOrWhole("刷新");
            window->CloseChildForms();
        },
        QStringLiteral("单价输入"));
    std::printf("read points %d: %d told the cause, %d showed every list whole\n", points.tried, points.old,
                points.tried - points.old);
    EXPECT_GT(points.tried, 10);
    EXPECT_GT(points.old, 0);
}

// A project file without the mix table (the open check does not ask for it): 工程编辑 → 单价输入 shows
// every unit price of both tabs with its lines, without a word, and offers no mixes. A table the file
// does not hold is one the window keeps quiet about, and it hides no other list.
TEST_F(UnitPriceWindow, AProjectWithoutItsMixesShowsItsUnitPricesOnBothTabs) {
    window->CloseChildForms();
    const QString path = f.folder.newProject(QStringLiteral("nomixes.mdb"));
    PlainConnection(path).exec(QStringLiteral("DROP TABLE hnt"));
    f.prompter.push(Prompter::Answer::Yes);
    f.chooser.push(path);
    trigger(QStringLiteral("menudakai"));
    ASSERT_EQ(f.ctx.ProjectPath, path);
    seedBuilding(1, kFee,
                 {{{QStringLiteral("de"), QStringLiteral("g10001")}},
                  {{QStringLiteral("de"), QStringLiteral("g10002")}}});
    seedBuilding(2, kFee, {{{QStringLiteral("de"), QStringLiteral("g10003")}}});
    const qint64 install =
        project().addRow(QStringLiteral("adanjiashuru1"),
                         {{QStringLiteral("nn"), 3}, {QStringLiteral("de"), QStringLiteral("g01001")}});
    for (const char* material : {"钢板", "钢管"})
        project().addRow(
            QStringLiteral("adanjiashuru2"),
            {{QStringLiteral("nn"), install}, {QStringLiteral("ctype"), QString::fromUtf8(material)}});
    f.prompter.clear();

    trigger(QStringLiteral("menugongchengshuru"));
    form = window->windows().find<Formdanjiashuru>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
    EXPECT_EQ(form->Data5->rowCount(), 0);
    ASSERT_EQ(form->Data1->rowCount(), 2);
    EXPECT_EQ(cell(form->TDBGrid1, 1, "nn"), QStringLiteral("2"));
    ASSERT_EQ(form->TDBGrid2->binding()->rowCount(), 2);
    EXPECT_EQ(cell(form->TDBGrid2, 1, "de"), QStringLiteral("g10002"));
    expectHeadings();
    showInstallationTab();
    ASSERT_EQ(form->Data3->rowCount(), 1);
    EXPECT_EQ(cell(form->TDBGrid3, 0, "de"), QStringLiteral("g01001"));
    ASSERT_EQ(form->TDBGrid4->binding()->rowCount(), 2);
    EXPECT_EQ(cell(form->TDBGrid4, 1, "ctype"), QStringLiteral("钢管"));
    EXPECT_TRUE(form->Command2[0]->isEnabled());
}

// A project file without a tab's lines table (the open check does not ask for it): 单价输入 lists the
// tab's unit prices without a word, their lines empty under their headings, and what is typed on them
// is stored as usual: a name typed over a unit price, written as the user moves on, and a unit price
// typed on the new-row line, which gets no lines since there is no table to hold them. 删除 takes a
// unit price on its own.
TEST_F(UnitPriceWindow, AProjectWithoutATabsLinesTableListsItsUnitPricesAndStoresWhatIsTyped) {
    const struct {
        const char* lines;
        const char* master;
        bool installation;
    } cases[] = {{"jdanjiashuru2", "jdanjiashuru1", false}, {"adanjiashuru2", "adanjiashuru1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const QString master = QString::fromLatin1(c.master);
        window->CloseChildForms();
        const QString path = f.folder.newProject(QString::fromLatin1(c.lines) + QStringLiteral(".mdb"));
        PlainConnection(path).exec(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(c.lines)));
        f.prompter.push(Prompter::Answer::Yes);
        f.chooser.push(path);
        trigger(QStringLiteral("menudakai"));
        ASSERT_EQ(f.ctx.ProjectPath, path);
        for (const char* name : {"U1", "U2"})
            project().addRow(master, {{QStringLiteral("nn"), name[1] - '0'},
                                      {QStringLiteral("name"), QString::fromLatin1(name)}});
        f.prompter.clear();

        trigger(QStringLiteral("menugongchengshuru"));
        form = window->windows().find<Formdanjiashuru>();
        ASSERT_TRUE(form);
        if (c.installation) showInstallationTab();
        DataGrid* grid = c.installation ? form->TDBGrid3 : form->TDBGrid1;
        DataBinding* lines = c.installation ? form->Data4 : form->Data2;
        EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
        ASSERT_EQ(grid->binding()->rowCount(), 2);
        EXPECT_EQ(cell(grid, 1, "name"), QStringLiteral("U2"));
        EXPECT_EQ(lines->rowCount(), 0);
        expectHeadings();

        ASSERT_TRUE(typeInto(grid, 0, "name", QStringLiteral("甲")));
        clickCell(grid, 1, "nn");
        EXPECT_EQ(grid->binding()->position(), 1);
        addUnitPrice(grid, QStringLiteral("3"));
        clickCell(grid, 0, "nn");
        EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
        QStringList stored;
        for (const Row& row : project().readAll(master))
            stored << row.value(QStringLiteral("nn")).toString() +
                          row.value(QStringLiteral("name")).toString();
        EXPECT_EQ(stored, (QStringList{"1甲", "2U2", "3"}));
        EXPECT_EQ(lines->rowCount(), 0);

        QTest::mouseClick((c.installation ? form->Command2 : form->Command1)[0], Qt::LeftButton);
        EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
        EXPECT_EQ(project().count(master), 2);
        EXPECT_EQ(grid->binding()->rowCount(), 2);
        expectHeadings();
    }
}

// Opened while another program holds the project, the window tells the file's refusal once, not once
// per list, and waits for the file once, not once per list; its empty grids keep their headings; 刷新
// once the file is free lists the unit prices.
TEST_F(UnitPriceWindow, OpenedWhileTheFileIsHeldTellsItOnceAndKeepsTheHeadings) {
    seedBuilding(1, kFee, {{{QStringLiteral("de"), QStringLiteral("g10001")}}});
    window->CloseChildForms();
    {
        FileHeldCountingWaits other(project());
        f.prompter.clear();
        trigger(QStringLiteral("menugongchengshuru"));
        form = window->windows().find<Formdanjiashuru>();
        ASSERT_TRUE(form);
        EXPECT_EQ(other.waits(), 1);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("单价输入"));
        EXPECT_TRUE(f.prompter.asked().front().text.contains(QStringLiteral("正被其他程序使用")));
        EXPECT_EQ(form->Data1->rowCount(), 0);
        expectHeadings();
    }
    f.prompter.clear();
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(form->Data1->rowCount(), 1);
    EXPECT_EQ(cell(form->TDBGrid2, 0, "de"), QStringLiteral("g10001"));
    expectHeadings();
}

// A line's colour whose quota the file refuses to read (another program holds the quota book, or the
// project with its supplementary quotas) is drawn plain and not told: a drawing is no action of the
// user's. The file is asked, and waited for, once per action of the user's in the window, not once
// per drawing: repaints, a resize and a grab ask nothing more, and a tab switch asks once. Once the
// file is free, the line is red again at the user's next action, a click or a key typed.
TEST_F(UnitPriceWindow, ALineWhoseQuotaTheFileRefusesIsDrawnPlainAndAskedOncePerAction) {
    FieldValues quota{{QStringLiteral("number"), QStringLiteral("B15")}, {QStringLiteral("kindt"), 1}};
    quota.emplace_back(QStringLiteral("n1"), 700);
    project().addRow(QStringLiteral("bujde"), quota);
    const struct {
        const char* file;
        Database* db;
        const char* reference;
    } files[] = {{"quota book", f.ctx.EstimateQuotaDatabase.get(), "g40001"}, {"project", &project(), "B15"}};
    QTabBar* bar = form->SSTab1->tabBar();
    const auto clickTab = [&](int index) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    };
    DataGrid* grid = form->TDBGrid2;
    const auto repaint = [&] { grid->viewport()->repaint(); };
    // The drawings asked for so far done, and the styles they worked out let go.
    const auto settle = [] {
        QApplication::processEvents();
        QApplication::processEvents();
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        project().deleteAll(QStringLiteral("jdanjiashuru2"));
        project().deleteAll(QStringLiteral("jdanjiashuru1"));
        const QString ref = QString::fromLatin1(file.reference);
        seedBuilding(1, kFee, {{{QStringLiteral("de"), ref}}, {{QStringLiteral("de"), ref + u' '}}});
        QTest::mouseClick(form->Command1[1], Qt::LeftButton);
        ASSERT_TRUE(isRed(grid, 0));
        f.prompter.clear();
        {
            FileHeldCountingWaits other(*file.db);
            // What the user does and what the window system draws, each with the file's asks so far.
            const struct {
                const char* what;
                std::function<void()> step;
                int asked;
            } steps[] = {
                {"a drawing after the file was taken", repaint, 1},
                {"three more",
                 [&] {
                     for (int k = 0; k < 3; ++k) {
                         repaint();
                         QApplication::processEvents();
                     }
                 },
                 1},
                {"the other tab", [&] { clickTab(1); }, 1},
                {"back to the lines",
                 [&] {
                     clickTab(0);
                     repaint();
                 },
                 2},
                {"a resize",
                 [&] {
                     window->resize(window->width() + 40, window->height() + 20);
                     QApplication::processEvents();
                     repaint();
                 },
                 2},
                {"a grab", [&] { form->grab(); }, 2},
                {"a click on a line",
                 [&] {
                     clickCell(grid, 0, "xs");
                     repaint();
                     repaint();
                 },
                 3},
            };
            for (const auto& step : steps) {
                SCOPED_TRACE(step.what);
                settle();
                step.step();
                settle();
                EXPECT_EQ(other.waits(), step.asked);
                if (form->SSTab1->currentIndex() == 0) {
                    EXPECT_FALSE(isRed(grid, 0));
                    EXPECT_FALSE(isRed(grid, 1));
                }
            }
        }
        EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
        // Refused and then free again: still plain until the user acts, then red.
        const struct {
            const char* what;
            std::function<void()> act;
        } actions[] = {
            {"a click on a line", [&] { clickCell(grid, 0, "xs"); }},
            {"a key typed into the lines",
             [&] {
                 grid->setFocus();
                 ASSERT_TRUE(grid->hasFocus());
                 QTest::keyClick(grid, Qt::Key_Right);
             }},
        };
        for (const auto& action : actions) {
            SCOPED_TRACE(action.what);
            {
                FileHeldCountingWaits other(*file.db);
                settle();
                clickCell(grid, 0, "xs");
                repaint();
                ASSERT_EQ(other.waits(), 1);
            }
            settle();
            repaint();
            EXPECT_FALSE(isRed(grid, 0));
            action.act();
            EXPECT_TRUE(QTest::qWaitFor([&] { return isRed(grid, 0) && isRed(grid, 1); }));
        }
        EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
        window->resize(1280, 800);
    }
}

// One press of the … of a quota cell while another program holds the quota book (an exclusive
// transaction) tells the book's refusal once, under 定额导航_2, whichever comes first on the screen:
// the drawing of the lines the press made current, whose colour reads the book too, or the press's
// fill of the quota view. Each press is told once, a quota chosen in 定额导航_1 too, 定额导航_2 keeps
// the quota it showed, and what is typed in the window is kept. Once the book is free, the press
// shows the quota.
TEST_F(UnitPriceWindow, OnePressOfAQuotaCellsButtonTellsTheQuotaBookHeldOnce) {
    const struct {
        const char* name;
        std::unique_ptr<Database> AppContext::*db;
        QChar letter;
    } books[] = {{"GD.mdb", &AppContext::EstimateQuotaDatabase, u'G'},
                 {"YD.mdb", &AppContext::BudgetQuotaDatabase, u'Y'}};
    for (const auto& book : books) {
        for (const bool drawnFirst : {true, false}) {
            for (const bool building : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QString::fromLatin1(book.name),
                                      drawnFirst ? "drawn first" : "filled first",
                                      building ? "building" : "installation")
                                 .toStdString());
                restart(QStringLiteral("press.mdb"));
                const QString shown = book.letter + QString::fromLatin1(building ? "10001" : "01001");
                const QString pressed = book.letter + QString::fromLatin1(building ? "10002" : "02001");
                if (building) {
                    seedBuilding(1, kFee,
                                 {{{QStringLiteral("de"), shown}}, {{QStringLiteral("de"), pressed}}});
                    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
                } else {
                    for (const QString& quota : {shown, pressed})
                        project().addRow(QStringLiteral("adanjiashuru1"),
                                         {{QStringLiteral("nn"), 2}, {QStringLiteral("de"), quota}});
                    showInstallationTab();
                    QTest::mouseClick(form->Command2[1], Qt::LeftButton);
                }
                DataGrid* grid = building ? form->TDBGrid2 : form->TDBGrid3;
                chooseNavigatorList(book.letter == u'G' ? QStringLiteral("安装概算定额")
                                                        : QStringLiteral("安装预算定额"));
                clickCellButton(grid, 0);
                ASSERT_EQ(nav2Cell(0, "num"), shown);
                ASSERT_TRUE(typePending(grid, 0, "xs", QStringLiteral("2*3")));
                f.prompter.clear();
                Database& db = *(f.ctx.*book.db);
                const QString held =
                    QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(db.path()));
                {
                    FileHeldCountingWaits other(db);
                    for (size_t press = 1; press <= 5; ++press) {
                        SCOPED_TRACE(press);
                        QApplication::processEvents();
                        QApplication::processEvents();
                        const QModelIndex at = cellIndex(grid, 1, "de");
                        const QRect rect = grid->visualRect(at);
                        const QPoint button(rect.right() - 4, rect.center().y());
                        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, button);
                        // A real display may draw what the press made current before the release
                        // reaches the grid.
                        if (drawnFirst) grid->viewport()->repaint();
                        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, button);
                        for (int turn = 0; turn < 3; ++turn) {
                            grid->viewport()->repaint();
                            QApplication::processEvents();
                        }
                        ASSERT_EQ(f.prompter.asked().size(), press) << lastText().toStdString();
                        EXPECT_EQ(f.prompter.asked().back().title, QStringLiteral("定额导航_2"));
                        EXPECT_EQ(f.prompter.asked().back().text, held);
                        EXPECT_EQ(nav2Cell(0, "num"), shown);
                    }
                    // A quota chosen in 定额导航_1 meanwhile is told once as well.
                    clickCell(nav1->TDBGrid1, 1, 0);
                    grid->viewport()->repaint();
                    QApplication::processEvents();
                    ASSERT_EQ(f.prompter.asked().size(), 6u) << lastText().toStdString();
                    EXPECT_EQ(lastTitle(), QStringLiteral("定额导航_2"));
                    EXPECT_EQ(lastText(), held);
                    EXPECT_EQ(nav2Cell(0, "num"), shown);
                }
                EXPECT_EQ(cell(grid, 0, "xs"), QStringLiteral("2*3"));
                f.prompter.clear();
                clickCellButton(grid, 1);
                QApplication::processEvents();
                EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
                EXPECT_EQ(nav2Cell(0, "num"), pressed);
                const QString table =
                    building ? QStringLiteral("jdanjiashuru2") : QStringLiteral("adanjiashuru1");
                EXPECT_EQ(project().readAll(table)[0].value(QStringLiteral("xs")).toString(),
                          QStringLiteral("2*3"));
            }
        }
    }
}

// 退出 over a value its field refuses, still in its cell, keeps the window with its message as the close
// box does, and the navigators with it; once the value is put right, 退出 closes.
TEST_F(UnitPriceWindow, QuitOverAValueItsFieldRefusesKeepsTheWindow) {
    seedBuilding(7, kFee, {});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    const struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"退出", [&] { QTest::mouseClick(form->Command1[3], Qt::LeftButton); }},
        {"close box", [&] { qobject_cast<QMdiSubWindow*>(form->parentWidget())->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(typePending(form->TDBGrid1, 0, "nn", QStringLiteral("abc")));
        f.prompter.clear();
        way.close();
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(lastText(), QStringLiteral("数据输入有错误，请改正！"));
        EXPECT_EQ(window->windows().find<Formdanjiashuru>(), form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(window->panes().isShown(1));
        EXPECT_TRUE(window->action(QStringLiteral("menu_daohang1"))->isChecked());
        EXPECT_EQ(
            project().readAll(QStringLiteral("jdanjiashuru1")).front().value(QStringLiteral("nn")).toInt(),
            7);
    }
    ASSERT_TRUE(typePending(form->TDBGrid1, 0, "nn", QStringLiteral("8")));
    QPointer<Formdanjiashuru> closing = form;
    QTest::mouseClick(form->Command1[3], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
    EXPECT_EQ(project().readAll(QStringLiteral("jdanjiashuru1")).front().value(QStringLiteral("nn")).toInt(),
              8);
}

// Beside both navigators on a large and a small screen the window shows the sample unit prices and
// the chosen one's lines, its name list opens over it, and the installation tab shows a typed unit
// price with its lines; the pictures are kept when ZV_SCREENSHOT_DIR names a folder.
TEST_F(UnitPriceWindow, ShowsTheSampleUnitPricesAndTheirLinesOnEveryScreen) {
    const QString folder = test::screenshotFolder();
    const struct {
        int nn;
        const char* name;
        const char* fei;
    } prices[] = {{1, "坝体混凝土", "04、枢纽混凝土浇筑工程"},
                  {2, "浆砌块石护坡", "06、枢纽其他工程"},
                  {3, "土方开挖", "01、枢纽土石方工程"},
                  {4, "石方开挖", "01、枢纽土石方工程"},
                  {5, "平面模板", ""},
                  {6, "帷幕灌浆", "05、枢纽基础处理工程"}};
    for (const auto& p : prices) {
        std::vector<FieldValues> lines(5);
        if (p.nn == 1) {
            lines[0] = {{QStringLiteral("de"), QStringLiteral("g40001")},
                        {QStringLiteral("hnt"), QStringLiteral("701")}};
            lines[1] = {{QStringLiteral("de"), QStringLiteral("g40135")},
                        {QStringLiteral("xs"), QStringLiteral("1.03")}};
            lines[2] = {{QStringLiteral("de"), QStringLiteral("g40070")},
                        {QStringLiteral("xs"), QStringLiteral("0.5")}};
            lines[3] = {{QStringLiteral("de"), QStringLiteral("g40310")},
                        {QStringLiteral("xs"), QStringLiteral("1.05*0.98")}};
        }
        seedBuilding(p.nn, p.fei[0] ? QVariant(QString::fromUtf8(p.fei)) : QVariant(), lines,
                     QString::fromUtf8(p.name));
    }
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    chooseNavigatorList(QStringLiteral("建筑概算第四章"));
    clickCellButton(form->TDBGrid2, 2);
    EXPECT_EQ(form->TDBGrid1->binding()->rowCount(), std::size(prices));
    for (const test::ScreenSize size : test::kScreenSizes) {
        SCOPED_TRACE(size.width);
        window->resize(size.width, size.height);
        clickCell(form->TDBGrid2, 2, "xs");
        EXPECT_EQ(form->TDBGrid2->currentIndex().row(), 2);
        EXPECT_EQ(cell(form->TDBGrid2, 2, "xs"), QStringLiteral("0.5"));
        test::expectRowsInView(form->TDBGrid1, 1);
        test::expectRowsInView(form->TDBGrid2, 4);
        EXPECT_TRUE(window->panes().isShown(1) && window->panes().isShown(2));
        test::saveScreenshot(window.get(), folder, QStringLiteral("danjia"));
    }
    QComboBox* names = openList(form->TDBGrid1, 0, "name");
    ASSERT_TRUE(names);
    names->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(names->view()->window()));
    test::saveScreenshot(window.get(), folder, QStringLiteral("danjia_names"));
    names->hidePopup();

    showInstallationTab();
    addUnitPrice(form->TDBGrid3, QStringLiteral("21"));
    ASSERT_TRUE(typeInto(form->TDBGrid3, 0, "name", QStringLiteral("水轮机安装")));
    ASSERT_TRUE(typeInto(form->TDBGrid3, 0, "de", QStringLiteral("g01001")));
    ASSERT_TRUE(typeInto(form->TDBGrid4, 0, "cnn", QStringLiteral("44")));
    ASSERT_TRUE(typeInto(form->TDBGrid4, 0, "ctype", QStringLiteral("钢筋")));
    ASSERT_TRUE(typeInto(form->TDBGrid4, 0, "cnum", QStringLiteral("1.05")));
    ASSERT_TRUE(typeInto(form->TDBGrid4, 0, "cprice", QStringLiteral("3400")));
    for (const test::ScreenSize size : test::kScreenSizes) {
        SCOPED_TRACE(size.width);
        window->resize(size.width, size.height);
        EXPECT_EQ(cell(form->TDBGrid3, 0, "name"), QStringLiteral("水轮机安装"));
        EXPECT_EQ(cell(form->TDBGrid4, 0, "cprice").toDouble(), 3400);
        test::expectRowsInView(form->TDBGrid3, 1);
        test::expectRowsInView(form->TDBGrid4, 1);
        test::saveScreenshot(window.get(), folder, QStringLiteral("danjia_install"));
    }
}

// ---- The unit-price display window that 计算 shows

TEST_F(UnitPriceWindow, CalculateShowsTheSheetInTheDisplayWindowThatPagesAndZooms) {
    // A quota of labour alone, and two of 30 and 6 materials: one page and a sheet of three.
    const auto addQuota = [&](const char* number, int first, int count) {
        FieldValues fields{
            {"number", number}, {"unit", "m3"}, {"unitc", 100.0}, {"day3", 10.0}, {"kindt", count}};
        for (int i = 1; i <= count; ++i) {
            fields.emplace_back(QStringLiteral("n%1").arg(i), first + i - 1);
            fields.emplace_back(QStringLiteral("m%1").arg(i), 1.0);
        }
        project().addRow(QStringLiteral("bujde"), fields);
    };
    addQuota("B1", 1, 0);
    addQuota("B2", 1, 30);
    addQuota("B3", 31, 6);
    seedBuilding(1, kFee, {{{"de", "B1"}}});
    seedBuilding(2, kFee, {{{"de", "B2"}}, {{"de", "B3"}}});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    f.prompter.clear();

    QTest::mouseClick(form->Command1[2], Qt::LeftButton);
    auto* shown = window->windows().find<formxianshi>();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isWindow());
    EXPECT_FALSE(shown->parentWidget()) << "a window of its own, without an owner";
    EXPECT_TRUE(shown->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("建筑单价显示"));
    PagePreview& preview = *shown->VSPrinter1;
    EXPECT_EQ(preview.zoom(), 80);
    EXPECT_EQ(shown->Combo1->currentText(), QStringLiteral("80"));
    ASSERT_EQ(preview.pageCount(), 1);
    ASSERT_TRUE(test::findText(preview.document()->pages[0], QStringLiteral(" 1  单价 ")));
    // The preview fills the window below its button row.
    EXPECT_GT(shown->previewArea->geometry().top(), shown->Command1[0]->geometry().bottom());
    EXPECT_GE(shown->previewArea->geometry().bottom(), shown->height() - 2);

    const auto press = [&](int index) { QTest::mouseClick(shown->Command1[index], Qt::LeftButton); };
    const auto flags = [&] {
        return std::pair{shown->Command1[0]->isEnabled(), shown->Command1[1]->isEnabled()};
    };
    press(1);  // one page: the page stays, and 下一页 gives way to 上一页
    EXPECT_EQ(preview.previewPage(), 1);
    EXPECT_EQ(flags(), std::pair(true, false));

    // A new sheet in the open window enables both page buttons again.
    clickCell(form->TDBGrid1, 1, "nn");
    QTest::mouseClick(form->Command1[2], Qt::LeftButton);
    ASSERT_EQ(window->windows().find<formxianshi>(), shown);
    ASSERT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.previewPage(), 1);
    EXPECT_EQ(flags(), std::pair(true, true));
    const std::vector<std::tuple<int, int, std::pair<bool, bool>>> steps = {
        {1, 2, {true, true}}, {1, 3, {true, false}}, {0, 2, {true, false}}, {0, 1, {false, true}}};
    for (const auto& [button, page, expected] : steps) {
        press(button);
        EXPECT_EQ(preview.previewPage(), page);
        EXPECT_EQ(flags(), expected) << page;
    }

    // Only a pick from the list zooms.
    const int entry = shown->Combo1->findText(QStringLiteral("150"));
    shown->Combo1->setCurrentIndex(entry);
    emit shown->Combo1->activated(entry);
    EXPECT_EQ(preview.zoom(), 150);
    EXPECT_EQ(shown->Combo1->currentText(), QStringLiteral("150"));
    shown->Combo1->setEditText(QStringLiteral("75"));
    EXPECT_EQ(preview.zoom(), 150);

    press(1);  // page 2: 上一页 waits for the last page
    ASSERT_EQ(flags(), std::pair(false, true));
    press(2);  // 多页显示: page 1 in the view of several pages, the flags as they were
    EXPECT_EQ(preview.previewPage(), 1);
    EXPECT_EQ(preview.zoomMode(), 1);
    EXPECT_EQ(flags(), std::pair(false, true));

    // 关闭 unloads it; the next 计算 opens it afresh.
    press(4);
    QApplication::processEvents();
    EXPECT_FALSE(window->windows().find<formxianshi>());
    showInstallationTab();
    project().addRow(QStringLiteral("adanjiashuru1"),
                     {{"nn", 3}, {"name", QStringLiteral("安装")}, {"de", "Z9"}});
    QTest::mouseClick(form->Command2[1], Qt::LeftButton);
    f.prompter.clear();
    QTest::mouseClick(form->Command2[2], Qt::LeftButton);
    shown = window->windows().find<formxianshi>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("安装单价显示"));
    EXPECT_EQ(shown->VSPrinter1->zoom(), 80);
    EXPECT_EQ(shown->VSPrinter1->pageCount(), 0) << "a unit price that did not calculate draws nothing";
    EXPECT_EQ(lastTitle(), QStringLiteral("打印安装单位估价表"));

    // A project switch closes it with the other windows.
    EXPECT_TRUE(window->CloseChildForms());
    EXPECT_FALSE(window->windows().find<formxianshi>());
}

// 计算 on a file that refuses the run (another program holds the quota book the unit price reads, or
// the project; a read of the project fails as on a bad disk) tells the cause once, under the
// command's title, and shows no sheet, which would only tell it again; nor do the drawings after it.
// With the file free, 计算 shows the sheet without a word.
TEST_F(UnitPriceWindow, CalculateOnAFileThatRefusesTheRunTellsItOnceAndShowsNoSheet) {
    test::FailingReads reads;
    restart(QStringLiteral("refused.mdb"));
    seedBuilding(1, kFee, {{{QStringLiteral("de"), QStringLiteral("G10001")}}});
    project().addRow(QStringLiteral("adanjiashuru1"), {{QStringLiteral("nn"), 2},
                                                       {QStringLiteral("name"), QStringLiteral("安装")},
                                                       {QStringLiteral("de"), QStringLiteral("G01001")}});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    QTest::mouseClick(form->Command2[1], Qt::LeftButton);
    const auto sheet = [&] { return window->windows().find<formxianshi>(); };
    const auto closeSheet = [&] {
        if (formxianshi* shown = sheet()) QTest::mouseClick(shown->Command1[4], Qt::LeftButton);
        QApplication::processEvents();
    };
    const QString projectPath = project().path();
    for (const bool building : {true, false}) {
        const QString title = building ? QStringLiteral("计算建筑单价") : QStringLiteral("计算安装单价");
        SCOPED_TRACE(title.toStdString());
        if (!building) showInstallationTab();
        QPushButton* calculate = (building ? form->Command1 : form->Command2)[2];
        const auto press = [&] {
            QTest::mouseClick(calculate, Qt::LeftButton);
            // The drawings that follow the run, and whatever is told after them.
            form->TDBGrid2->viewport()->repaint();
            QApplication::processEvents();
        };
        // Exactly one message, the file's cause under the command's title, and no sheet.
        const auto expectToldOnce = [&](const QString& cause) {
            ASSERT_EQ(f.prompter.asked().size(), 1u)
                << lastTitle().toStdString() << ": " << lastText().toStdString();
            EXPECT_EQ(lastTitle(), title);
            EXPECT_TRUE(lastText().contains(cause)) << lastText().toStdString();
            EXPECT_FALSE(sheet());
            f.prompter.clear();
            closeSheet();
        };
        f.prompter.clear();
        press();
        EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
        ASSERT_TRUE(sheet());
        closeSheet();

        for (Database* held : {f.ctx.EstimateQuotaDatabase.get(), &project()}) {
            SCOPED_TRACE(held->path().toStdString());
            {
                FileHeldCountingWaits other(*held);
                press();
            }
            expectToldOnce(
                QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(held->path())));
        }

        // One read of the project failing with EIO at each point of the press in turn, up to the sheet,
        // whose own reads are its own.
        int count = -1;
        const auto showSheet = f.ctx.ShowUnitPriceSheet;
        f.ctx.ShowUnitPriceSheet = [&](AppContext& ctx, bool kind, const QVariant& number) {
            count = reads.reads();
            showSheet(ctx, kind, number);
        };
        reads.arm(projectPath, 0);
        project().exec(QStringLiteral("PRAGMA shrink_memory"));
        press();
        reads.disarm();
        f.ctx.ShowUnitPriceSheet = showSheet;
        ASSERT_GT(count, 0);
        closeSheet();
        f.prompter.clear();
        int told = 0;
        for (int point = 1; point <= count; ++point) {
            SCOPED_TRACE(point);
            project().exec(QStringLiteral("PRAGMA shrink_memory"));
            reads.arm(projectPath, point, EIO);
            press();
            reads.disarm();
            if (f.prompter.asked().empty()) {
                EXPECT_TRUE(sheet());
                closeSheet();
                continue;
            }
            ++told;
            expectToldOnce(QStringLiteral("无法读取"));
        }
        EXPECT_GT(told, 0) << count;
    }

    // The main menu's command tells a read of its list that fails under its own title too.
    window->CloseChildForms();
    f.prompter.clear();
    reads.arm(projectPath, 1, EIO);
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    trigger(QStringLiteral("menujsjdanjia"));
    reads.disarm();
    EXPECT_TRUE(reads.failed());
    ASSERT_EQ(f.prompter.asked().size(), 1u) << lastTitle().toStdString();
    EXPECT_EQ(lastTitle(), QStringLiteral("计算建筑单价"));
    EXPECT_TRUE(lastText().contains(QStringLiteral("无法读取"))) << lastText().toStdString();
}

// A quota line typed into, then another program deletes that line: moving to another unit price
// says once that the line is gone, not that the input is wrong.
TEST_F(UnitPriceWindow, MovingOnFromALineAnotherProgramDeletedSaysOnceThatItIsGone) {
    const qint64 first = seedBuilding(1, kFee, {{{QStringLiteral("xs"), 1}}});
    seedBuilding(2, kFee, {{{QStringLiteral("de"), QStringLiteral("B2")}}});
    QTest::mouseClick(form->Command1[1], Qt::LeftButton);
    DataGrid* master = form->TDBGrid1;
    DataGrid* lines = form->TDBGrid2;
    clickCell(master, 0, "nn");
    ASSERT_TRUE(typeInto(lines, 0, "xs", QStringLiteral("2")));
    {
        test::PlainConnection other(f.ctx.ProjectPath);
        other.exec(QStringLiteral("DELETE FROM jdanjiashuru2 WHERE nn = %1").arg(first));
    }
    f.prompter.clear();
    clickCell(master, 1, "nn");
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(
        f.prompter.asked().front().text,
        QStringLiteral(
            "要修改的记录已不在文件中，可能已被其他程序删除: jdanjiashuru2\n\n对这条记录的修改不能保存。"));
    EXPECT_EQ(master->binding()->position(), 1);
}

// The two tabs as the tests of the unit price the window acts on drive them: a master grid of unit
// prices over a grid of the chosen one's lines, which hang on its id; a text field of the lines.
struct TabParts {
    int tab;
    const char* masterTable;
    const char* lineTable;
    const char* lineField;
    int lineCount;
};
const TabParts kTabs[] = {{0, "jdanjiashuru1", "jdanjiashuru2", "de", 5},
                          {1, "adanjiashuru1", "adanjiashuru2", "ctype", 9}};

class UnitPriceActedOn : public UnitPriceWindow {
  protected:
    DataGrid* master(const TabParts& t) const { return t.tab == 0 ? form->TDBGrid1 : form->TDBGrid3; }
    DataGrid* lines(const TabParts& t) const { return t.tab == 0 ? form->TDBGrid2 : form->TDBGrid4; }
    QPushButton* button(const TabParts& t, int k) const {
        return t.tab == 0 ? form->Command1[k] : form->Command2[k];
    }
    // The tab shown with unit prices U1 and U2, each with its lines U1-0, U1-1, ..., listed by 刷新.
    void seed(const TabParts& t) {
        if (t.tab == 1) showInstallationTab();
        for (int k = 1; k <= 2; ++k) {
            const QString name = QStringLiteral("U%1").arg(k);
            const qint64 id = project().addRow(QString::fromLatin1(t.masterTable),
                                               {{QStringLiteral("nn"), k}, {QStringLiteral("name"), name}});
            for (int line = 0; line < t.lineCount; ++line)
                project().addRow(
                    QString::fromLatin1(t.lineTable),
                    {{QStringLiteral("nn"), id},
                     {QString::fromLatin1(t.lineField), QStringLiteral("%1-%2").arg(name).arg(line)}});
        }
        QTest::mouseClick(button(t, 1), Qt::LeftButton);
        ASSERT_EQ(master(t)->binding()->rowCount(), 2);
    }
    // What the file holds: each unit price's name with the texts of its lines, in stored order.
    static std::map<QString, QStringList> unitPrices(Database& db, const TabParts& t) {
        std::map<QString, QStringList> held;
        for (const Row& unitPrice : db.readAll(QString::fromLatin1(t.masterTable))) {
            QStringList& texts = held[unitPrice.value(QStringLiteral("name")).toString()];
            for (const Row& line :
                 db.readWhere(QString::fromLatin1(t.lineTable), QStringLiteral("nn"), unitPrice.rowid))
                texts << line.value(QString::fromLatin1(t.lineField)).toString();
        }
        return held;
    }
    static QStringList seeded(const TabParts& t, const QString& name) {
        QStringList texts;
        for (int line = 0; line < t.lineCount; ++line) texts << QStringLiteral("%1-%2").arg(name).arg(line);
        return texts;
    }
    // The unit price the window acts on is the one the user sees: the master binding's row, the
    // master grid's cursor and the lines shown (every line of its id the file holds) all name it.
    void expectTogether(const TabParts& t, int row) {
        DataGrid* m = master(t);
        EXPECT_EQ(m->binding()->position(), row);
        EXPECT_EQ(m->currentIndex().row(), row);
        const qint64 id = idOfRow(m, row);
        DataBinding* shown = lines(t)->binding();
        EXPECT_EQ(shown->rowCount(), static_cast<int>(linesOf(QString::fromLatin1(t.lineTable), id).size()));
        for (int line = 0; line < shown->rowCount(); ++line)
            EXPECT_EQ(shown->model()->value(line, fieldColumn(lines(t), "nn")).toLongLong(), id) << line;
    }
    int told(const QString& part) const {
        return static_cast<int>(std::count_if(f.prompter.asked().begin(), f.prompter.asked().end(),
                                              [&](const auto& a) { return a.text.contains(part); }));
    }
    // Another program deletes the first line shown.
    void deleteFirstLineElsewhere(const TabParts& t) {
        PlainConnection other(f.ctx.ProjectPath);
        other.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = %2")
                       .arg(QString::fromLatin1(t.lineTable))
                       .arg(lines(t)->binding()->model()->rowid(0)));
    }
    // On the tab (the program started afresh for the second), U1's first line typed into, then deleted
    // by another program; the messages so far cleared.
    void typeIntoALineAnotherProgramDeletes(const TabParts& t) {
        if (t.tab > 0) restart(QStringLiteral("danjia%1.mdb").arg(t.tab));
        seed(t);
        clickCell(master(t), 0, "nn");
        ASSERT_TRUE(typeInto(lines(t), 0, t.lineField, QStringLiteral("G20001")));
        deleteFirstLineElsewhere(t);
        f.prompter.clear();
    }
};

// A line typed into, then deleted by another program: moving to the other unit price tells once that
// the line is gone, and the lines shown, typed into and deleted next are the other unit price's.
TEST_F(UnitPriceActedOn, AfterALineAnotherProgramDeletedTheLinesFollowTheUnitPriceChosen) {
    for (const TabParts& t : kTabs) {
        SCOPED_TRACE(t.tab);
        ASSERT_NO_FATAL_FAILURE(typeIntoALineAnotherProgramDeletes(t));
        clickCell(master(t), 1, "nn");
        EXPECT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(told(QStringLiteral("要修改的记录已不在文件中")), 1);
        expectTogether(t, 1);
        QStringList u1 = seeded(t, QStringLiteral("U1")), u2 = seeded(t, QStringLiteral("U2"));
        u1.removeFirst();
        const auto held = [&] { return std::map<QString, QStringList>{{"U1", u1}, {"U2", u2}}; };
        EXPECT_EQ(unitPrices(project(), t), held());

        // The second line shown is U2's: typed into and left, and on the installation tab deleted.
        ASSERT_TRUE(typeInto(lines(t), 1, t.lineField, QStringLiteral("G30001")));
        clickCell(lines(t), 2, t.lineField);
        u2[1] = QStringLiteral("G30001");
        EXPECT_EQ(unitPrices(project(), t), held());
        if (t.tab == 1) {
            QTest::keyClick(lines(t), Qt::Key_Delete);
            u2.removeAt(2);
            EXPECT_EQ(unitPrices(project(), t), held());
        }
        expectTogether(t, 1);
    }
}

// A line of U1 typed into, then deleted by another program; the master's new-row line clicked and a
// unit price typed across it: the line is told gone once, as the row is left for the line, and the
// unit price is stored with everything typed on the line, its number as well as its name.
TEST_F(UnitPriceActedOn, ANewUnitPriceTypedAfterALineAnotherProgramDeletedKeepsAllThatWasTyped) {
    for (const TabParts& t : kTabs) {
        SCOPED_TRACE(t.tab);
        ASSERT_NO_FATAL_FAILURE(typeIntoALineAnotherProgramDeletes(t));
        const int line = master(t)->binding()->rowCount();
        clickCell(master(t), line, "nn");
        EXPECT_EQ(told(QStringLiteral("要修改的记录已不在文件中")), 1);
        typeAcross(master(t), line, {{"nn", QStringLiteral("7")}, {"name", QStringLiteral("UN")}});
        EXPECT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(cell(master(t), line, "nn"), QStringLiteral("7"));
        EXPECT_EQ(cell(master(t), line, "name"), QStringLiteral("UN"));
        clickCell(master(t), 1, "nn");
        const std::vector<Row> stored = project().readAll(QString::fromLatin1(t.masterTable));
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored.back().value(QStringLiteral("nn")).toString(), QStringLiteral("7"));
        EXPECT_EQ(stored.back().value(QStringLiteral("name")).toString(), QStringLiteral("UN"));
        EXPECT_EQ(f.prompter.asked().size(), 1u);
    }
}

// A move to U2 the file refuses (another program reads the project while a line of U1 waits to be
// written) leaves the unit price, the cursor and the lines on U1, at each try; once the other program
// lets go, a name typed into U1 and its line are written by whatever the user does next, and 删除
// deletes U1, the unit price the user sees.
TEST_F(UnitPriceActedOn, AMoveTheFileRefusesLeavesTheUnitPriceTheCursorAndTheLinesTogether) {
    enum class Next { ClickU2, Delete, CloseBox, Quit };
    int run = 0;
    for (const TabParts& t : kTabs) {
        for (const Next next : {Next::ClickU2, Next::Delete, Next::CloseBox, Next::Quit}) {
            SCOPED_TRACE(t.tab * 10 + static_cast<int>(next));
            if (run++ > 0) restart(QStringLiteral("refused%1.mdb").arg(run));
            seed(t);
            const QString path = f.ctx.ProjectPath;
            clickCell(master(t), 0, "nn");
            ASSERT_TRUE(typeInto(lines(t), 0, t.lineField, QStringLiteral("G20001")));
            {
                FileHeldByAnother other(project());
                for (int click = 0; click < 2; ++click) {
                    f.prompter.clear();
                    clickCell(master(t), 1, "nn");
                    EXPECT_EQ(f.prompter.asked().size(), 1u) << click;
                    EXPECT_EQ(told(QStringLiteral("正被其他程序使用")), 1) << click;
                    expectTogether(t, 0);
                    EXPECT_EQ(cell(lines(t), 0, t.lineField), QStringLiteral("G20001"));
                    EXPECT_EQ(unitPrices(project(), t),
                              (std::map<QString, QStringList>{{"U1", seeded(t, QStringLiteral("U1"))},
                                                              {"U2", seeded(t, QStringLiteral("U2"))}}));
                }
                ASSERT_TRUE(typeInto(master(t), 0, "name", QStringLiteral("U1 new")));
            }
            f.prompter.clear();
            QStringList u1 = seeded(t, QStringLiteral("U1"));
            u1[0] = QStringLiteral("G20001");
            std::map<QString, QStringList> expected{{"U1 new", u1}, {"U2", seeded(t, QStringLiteral("U2"))}};
            QPointer<Formdanjiashuru> closing = form;
            switch (next) {
                case Next::ClickU2:
                    clickCell(master(t), 1, "nn");
                    expectTogether(t, 1);
                    break;
                case Next::Delete:
                    QTest::mouseClick(button(t, 0), Qt::LeftButton);
                    expected.erase("U1 new");
                    expectTogether(t, 0);
                    EXPECT_EQ(cell(master(t), 0, "name"), QStringLiteral("U2"));
                    break;
                case Next::CloseBox:
                    qobject_cast<QMdiSubWindow*>(form->parentWidget())->close();
                    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
                    break;
                case Next::Quit:
                    f.prompter.push(Prompter::Answer::Yes);
                    trigger(QStringLiteral("menutuichu"));
                    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
                    break;
            }
            EXPECT_EQ(told(QStringLiteral("正被其他程序使用")), 0);
            const std::unique_ptr<Database> file = Database::open(path);
            EXPECT_EQ(unitPrices(*file, t), expected);
        }
    }
}

// 刷新 and 删除 while a line typed into U1 cannot be written. With the file held by another program,
// either tells the file's refusal once and leaves both lists, the cursor and the typed value as they
// were, which the next move writes once the file is free. With the line deleted by another program,
// 刷新 tells it once and lists what the file holds, and 删除 deletes U1 with its lines.
TEST_F(UnitPriceActedOn, RefreshAndDeleteWithALineThatCannotBeWrittenKeepWhatWasTypedOrTellItGone) {
    enum class Press { Delete = 0, Refresh = 1 };
    int run = 0;
    for (const TabParts& t : kTabs) {
        for (const bool held : {true, false}) {
            for (const Press press : {Press::Refresh, Press::Delete}) {
                SCOPED_TRACE(QStringLiteral("tab %1 %2 %3")
                                 .arg(t.tab)
                                 .arg(held ? "held" : "gone")
                                 .arg(press == Press::Refresh ? "刷新" : "删除")
                                 .toStdString());
                if (run++ > 0) restart(QStringLiteral("typed%1.mdb").arg(run));
                seed(t);
                clickCell(master(t), 0, "nn");
                ASSERT_TRUE(typeInto(lines(t), 0, t.lineField, QStringLiteral("G20001")));
                QStringList u1 = seeded(t, QStringLiteral("U1"));
                const QStringList u2 = seeded(t, QStringLiteral("U2"));
                if (held) {
                    {
                        FileHeldByAnother other(project());
                        f.prompter.clear();
                        QTest::mouseClick(button(t, static_cast<int>(press)), Qt::LeftButton);
                        EXPECT_EQ(f.prompter.asked().size(), 1u);
                        EXPECT_EQ(told(QStringLiteral("正被其他程序使用")), 1);
                        EXPECT_EQ(master(t)->binding()->rowCount(), 2);
                        expectTogether(t, 0);
                        EXPECT_EQ(cell(lines(t), 0, t.lineField), QStringLiteral("G20001"));
                        EXPECT_EQ(unitPrices(project(), t),
                                  (std::map<QString, QStringList>{{"U1", u1}, {"U2", u2}}));
                    }
                    f.prompter.clear();
                    clickCell(master(t), 1, "nn");
                    EXPECT_TRUE(f.prompter.asked().empty());
                    expectTogether(t, 1);
                    u1[0] = QStringLiteral("G20001");
                    EXPECT_EQ(unitPrices(project(), t),
                              (std::map<QString, QStringList>{{"U1", u1}, {"U2", u2}}));
                    continue;
                }
                deleteFirstLineElsewhere(t);
                u1.removeFirst();
                f.prompter.clear();
                QTest::mouseClick(button(t, static_cast<int>(press)), Qt::LeftButton);
                if (press == Press::Refresh) {
                    EXPECT_EQ(f.prompter.asked().size(), 1u);
                    EXPECT_EQ(told(QStringLiteral("要修改的记录已不在文件中")), 1);
                    EXPECT_EQ(master(t)->binding()->rowCount(), 2);
                    expectTogether(t, 0);
                    EXPECT_EQ(cell(lines(t), 0, t.lineField), u1.front());
                    EXPECT_EQ(unitPrices(project(), t),
                              (std::map<QString, QStringList>{{"U1", u1}, {"U2", u2}}));
                } else {
                    EXPECT_TRUE(f.prompter.asked().empty());
                    EXPECT_EQ(master(t)->binding()->rowCount(), 1);
                    expectTogether(t, 0);
                    EXPECT_EQ(cell(master(t), 0, "name"), QStringLiteral("U2"));
                    EXPECT_EQ(unitPrices(project(), t), (std::map<QString, QStringList>{{"U2", u2}}));
                }
            }
        }
    }
}

}  // namespace
