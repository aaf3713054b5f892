#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/panehost.h"
#include "app/screenshots.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/quotadata.h"
#include "quota/formdaohang1.h"
#include "quota/formdaohang2.h"
#include "support/failingreads.h"
#include "support/fixtures.h"
#include "support/gridinput.h"
#include "unitprice/formdanjiashuru.h"

using namespace zv;
using namespace zv::test;
using Answer = Prompter::Answer;

namespace {

class Navigators : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        openNewProject(QStringLiteral("nav.mdb"));
        window->resize(1100, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->showPane(QStringLiteral("f1"));
        window->showPane(QStringLiteral("f2"));
        findNavigators();
    }
    void findNavigators() {
        nav1 = window->windows().find<Formdaohang1>();
        nav2 = window->windows().find<Formdaohang2>();
        ASSERT_TRUE(nav1 && nav2);
    }
    Database& project() { return *f.ctx.ProjectDatabase; }

    // Picks a list from the drop-down as the user does, in its popup.
    void choose(const QString& name) {
        QComboBox* combo = nav1->Combo1;
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }));
        ASSERT_EQ(combo->currentText(), name);
    }
    static QStringList columnTexts(DataGrid* grid, int column) {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }
    static QStringList captions(DataGrid* grid) {
        QStringList result;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c)) result << grid->model()->headerData(c, Qt::Horizontal).toString();
        return result;
    }
    // Navigator 2's rows as the grid shows them: code, name, unit, quantity.
    QString nav2Cell(int row, const char* field) {
        const int column = nav2->Data1->model()->fieldIndex(QString::fromLatin1(field));
        return nav2->TDBGrid1->model()->index(row, column).data().toString();
    }
    int nav2Column(const char* field) { return nav2->Data1->model()->fieldIndex(QString::fromLatin1(field)); }
    int nav2RowOfCode(const QString& code) {
        return columnTexts(nav2->TDBGrid1, nav2Column("nn")).indexOf(code);
    }

    Formdaohang1* nav1 = nullptr;
    Formdaohang2* nav2 = nullptr;
};

TEST_F(Navigators, TheEighteenListsEachShowTheirRowsUnderTheirCaptions) {
    project().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B2")},
                                               {QStringLiteral("method"), QStringLiteral("补充甲")}});
    project().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")}});
    project().addRow(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("A2")}});
    project().addRow(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("A1")}});
    project().addRow(QStringLiteral("bujjixie"),
                     {{QStringLiteral("nn"), 3002}, {QStringLiteral("name"), QStringLiteral("乙")}});
    project().addRow(QStringLiteral("bujjixie"),
                     {{QStringLiteral("nn"), 3001}, {QStringLiteral("name"), QStringLiteral("甲")}});
    project().addRow(QStringLiteral("bujjixiezushi"), {{QStringLiteral("nn"), 4001}});

    const QStringList chapter{"定额号", "标题", "适用范围", "工作内容", "提示"};
    const QStringList twoColumns{"定额号", "标题"};
    const QStringList machines{"机械号", "机械名称"};
    struct Case {
        const char* list;
        Database* db;
        const char* table;
        QStringList prefixes;  // quota numbers beginning so; empty: every row
        bool sorted;           // by key; else the table's own order
        QStringList captions;
    };
    Database* gd = f.ctx.EstimateQuotaDatabase.get();
    Database* yd = f.ctx.BudgetQuotaDatabase.get();
    Database* shared = f.ctx.SharedDatabase.get();
    Database* own = &project();
    const Case cases[] = {
        {"建筑概算第一章", gd, "de", {"1"}, true, chapter},
        {"建筑概算第二章", gd, "de", {"2"}, true, chapter},
        {"建筑概算第三章", gd, "de", {"3"}, true, chapter},
        {"建筑概算第四章", gd, "de", {"4"}, true, chapter},
        {"建筑概算第五～九章", gd, "de", {"5", "6", "7", "8", "9"}, true, chapter},
        {"建筑预算第一章", yd, "de", {"1"}, true, chapter},
        {"建筑预算第二章", yd, "de", {"2"}, true, chapter},
        {"建筑预算第三章", yd, "de", {"3"}, true, chapter},
        {"建筑预算第四章", yd, "de", {"4"}, true, chapter},
        {"建筑预算第五～九章", yd, "de", {"5", "6", "7", "8", "9"}, true, chapter},
        {"补充建筑定额", own, "bujde", {}, false, twoColumns},
        {"安装概算定额", gd, "anzh", {}, true, chapter},
        {"安装预算定额", yd, "anzh", {}, true, chapter},
        {"补充安装定额", own, "buade", {}, true, twoColumns},
        {"材料编号", shared, "matname", {}, true, {"材料号", "标题", "单位"}},
        {"机械台时编号", shared, "tde", {}, true, machines},
        {"补充机械台时定额", own, "bujjixie", {}, true, machines},
        {"补充机械组时定额", own, "bujjixiezushi", {}, true, machines},
    };
    ASSERT_EQ(Formdaohang1::listNames().size(), 18);
    for (int i = 0; i < 18; ++i) {
        const Case& c = cases[i];
        const QString list = QString::fromUtf8(c.list);
        SCOPED_TRACE(c.list);
        EXPECT_EQ(Formdaohang1::listNames()[i], list) << "the lists in their order";
        choose(list);
        const QString table = QString::fromLatin1(c.table);
        const bool quotas =
            table == QLatin1String("de") || table == QLatin1String("anzh") ||
            (table.startsWith(QLatin1String("bu")) && !table.startsWith(QLatin1String("bujj")));
        QStringList expected;
        std::vector<double> codes;
        for (const Row& row : c.db->readAll(table)) {
            if (quotas) {
                const QString number = row.value(QStringLiteral("number")).toString();
                if (c.prefixes.isEmpty() ||
                    std::any_of(c.prefixes.begin(), c.prefixes.end(),
                                [&](const QString& p) { return number.startsWith(p); }))
                    expected << number;
            } else {
                codes.push_back(row.value(QStringLiteral("nn")).toDouble());
            }
        }
        if (!quotas) {
            std::sort(codes.begin(), codes.end());
            for (double code : codes) expected << QString::number(code);
        } else if (c.sorted) {
            expected.sort();
        }
        ASSERT_FALSE(expected.isEmpty()) << "the sample data shows every list";
        EXPECT_EQ(columnTexts(nav1->TDBGrid1, 0), expected);
        EXPECT_EQ(captions(nav1->TDBGrid1), c.captions);
        if (list == QStringLiteral("材料编号")) {
            EXPECT_EQ(nav1->TDBGrid1->columnWidth(1), 147) << "2200 twips";
            EXPECT_EQ(nav1->TDBGrid1->columnWidth(2), 33) << "500 twips";
        } else {
            EXPECT_EQ(nav1->TDBGrid1->columnWidth(0), 60) << "900 twips";
            EXPECT_EQ(nav1->TDBGrid1->columnWidth(1), 187) << "2800 twips";
        }
    }
    choose(QStringLiteral("补充建筑定额"));
    EXPECT_EQ(columnTexts(nav1->TDBGrid1, 1), (QStringList{"补充甲", ""}));
}

TEST_F(Navigators, MovingInTheListShowsTheQuotaInNavigator2) {
    EXPECT_EQ(nav1->windowTitle(), QStringLiteral("定额导航_1"));
    EXPECT_EQ(nav2->windowTitle(), QStringLiteral("定额导航_2"));
    EXPECT_EQ(nav1->Combo1->currentIndex(), -1) << "no list chosen at start";
    choose(QStringLiteral("建筑概算第四章"));
    const int row = columnTexts(nav1->TDBGrid1, 0).indexOf(QStringLiteral("40001"));
    ASSERT_GE(row, 0);
    clickCell(nav1->TDBGrid1, row, 1);
    EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("jianzhu"));
    EXPECT_EQ(nav2->TDBGrid1Caption->text(), QStringLiteral("定额查询、修改"));
    EXPECT_EQ(captions(nav2->TDBGrid1), (QStringList{"编号", "名称", "单位", "数量"}));
    // Header rows first, then the resource lines by code.
    EXPECT_EQ(columnTexts(nav2->TDBGrid1, nav2Column("name")).mid(0, 7),
              (QStringList{"定额号", "单位", "单位系数", "工长", "高级工", "中级工", "初级工"}));
    EXPECT_EQ(nav2Cell(0, "num"), QStringLiteral("40001")) << "navigator 1 shows the bare number";
    EXPECT_EQ(columnTexts(nav2->TDBGrid1, nav2Column("nn")).mid(7),
              (QStringList{"5", "700", "999", "2047", "2080", "9999"}));
    EXPECT_EQ(nav2Cell(nav2RowOfCode(QStringLiteral("5")), "name"), QStringLiteral("水"));

    // Another column of the same row fills the view again.
    project().deleteAll(QStringLiteral("viewde"));
    clickCell(nav1->TDBGrid1, row, 2);
    EXPECT_EQ(project().count(QStringLiteral("viewde")), 13);

    choose(QStringLiteral("安装预算定额"));
    clickCell(nav1->TDBGrid1, 1, 0);
    EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("anzhuang"));
    EXPECT_EQ(nav2Cell(3, "name"), QStringLiteral("定额类型"));

    // A code list looks the code up as an installation quota number: the view stays empty.
    choose(QStringLiteral("机械台时编号"));
    clickCell(nav1->TDBGrid1, 2, 1);
    EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("anzhuang"));
    EXPECT_EQ(nav2->TDBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(project().count(QStringLiteral("viewde")), 0);
}

// One read of the project, or of the shared database the names of materials and machines come from,
// fails, once, at each point of showing a quota of a code list in the quota view: the view is written
// whole, each resource line with its name, or the file and the cause are told and the file holds the
// view it held before, or the whole one navigator 2 could not show. Never a line without the name
// the file refused to give.
TEST_F(Navigators, AReadFailingAsTheQuotaViewIsWrittenIsToldOrTheViewIsWhole) {
    test::FailingReads reads;
    // The project and the shared database opened under the failing layer, as the program opens them.
    const QString path = openNewProject(QStringLiteral("reads.mdb"));
    const QString shared = f.ctx.SharedDatabase->path();
    f.ctx.SharedDatabase = Database::open(shared);
    window->showPane(QStringLiteral("f1"));
    window->showPane(QStringLiteral("f2"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->windows().find<Formdaohang1>() && window->windows().find<Formdaohang2>(); }));
    findNavigators();
    choose(QStringLiteral("机械台时编号"));
    ASSERT_GE(nav1->TDBGrid1->model()->rowCount(), 2);
    const QString number = nav1->TDBGrid1->model()->index(1, 0).data().toString().trimmed();
    {
        // Machines of the project's own with long names, so that looking one up reads pages of its own;
        // the other codes are named from the shared database.
        Transaction transaction(project());
        for (int code = 1001; code <= 1200; ++code)
            project().addRow(QStringLiteral("bujjixie"),
                             {{QStringLiteral("nn"), code}, {QStringLiteral("name"), QString(100, u'机')}});
        FieldValues quota{{QStringLiteral("number"), number}, {QStringLiteral("kindt"), 8}};
        const int codes[] = {1025, 5, 2047, 1050, 10, 2080, 1100, 130};
        for (int i = 1; i <= 8; ++i) {
            quota.emplace_back(QStringLiteral("n%1").arg(i), codes[i - 1]);
            quota.emplace_back(QStringLiteral("m%1").arg(i), i);
        }
        project().addRow(QStringLiteral("buade"), quota);
        transaction.commit();
    }
    // The view's rows as code|name|quantity|unit.
    const auto view = [&] {
        QStringList rows;
        for (const Row& row : project().readAll(QStringLiteral("viewde"), QStringLiteral("id"))) {
            QStringList fields;
            for (const char* field : {"nn", "name", "num", "unit"})
                fields << row.value(QString::fromLatin1(field)).toString();
            rows << fields.join(u'|');
        }
        return rows;
    };
    // Another row first: the view of a code no quota has, empty. Then the quota, every page it needs
    // read from the files.
    const auto showQuota = [&](const QString& file, int failingRead) {
        clickCell(nav1->TDBGrid1, 0, 1);
        f.prompter.clear();
        project().exec(QStringLiteral("PRAGMA shrink_memory"));
        f.ctx.SharedDatabase->exec(QStringLiteral("PRAGMA shrink_memory"));
        reads.arm(file, failingRead);
        clickCell(nav1->TDBGrid1, 1, 1);
        reads.disarm();
    };
    for (const QString& file : {path, shared}) {
        SCOPED_TRACE(file.toStdString());
        showQuota(file, 0);
        ASSERT_TRUE(f.prompter.asked().empty());
        const auto whole = view();
        ASSERT_EQ(whole.size(), 8 + 8);
        EXPECT_EQ(whole[8].section(u'|', 1, 1), QString(100, u'机'));
        EXPECT_EQ(whole[9].section(u'|', 1, 1), QStringLiteral("水"));
        const int count = reads.reads();
        const QString unreadable = test::UnreadableText(file);
        int told = 0;
        for (int point = 1; point <= count; ++point) {
            SCOPED_TRACE(point);
            showQuota(file, point);
            EXPECT_TRUE(reads.failed());
            const auto now = view();
            const int shown = nav2->TDBGrid1->model()->rowCount();
            if (f.prompter.asked().empty()) {
                EXPECT_EQ(now, whole);
                EXPECT_EQ(shown, whole.size());
                continue;
            }
            ++told;
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("定额导航_2"));
            EXPECT_EQ(f.prompter.asked().front().text, unreadable);
            EXPECT_TRUE(now.empty() || now == whole) << now.join(u'\n').toStdString();
            EXPECT_TRUE(shown == 0 || shown == now.size()) << shown;
        }
        std::printf("%s: read points %d: %d told the cause, %d wrote the whole view\n",
                    qPrintable(QFileInfo(file).fileName()), count, told, count - told);
        EXPECT_GT(count, 3);
        EXPECT_GT(told, 0);
    }
}

// What another program does to the project while a handler of the navigators or the unit-price
// window reaches it: reads it (no write of ours can be committed), or deletes the line of the view
// being edited.
enum class Other { Reads, DeletesTheLine };

class RefusedFills : public Navigators {
  protected:
    void SetUp() override {
        Navigators::SetUp();
        // A building unit price with a line of quota 10050, an installation one of quota 01001.
        const qint64 building =
            project().addRow(QStringLiteral("jdanjiashuru1"),
                             {{QStringLiteral("nn"), 1}, {QStringLiteral("name"), QStringLiteral("甲")}});
        buildingLine = project().addRow(
            QStringLiteral("jdanjiashuru2"),
            {{QStringLiteral("nn"), building}, {QStringLiteral("de"), QStringLiteral("g10050")}});
        project().addRow(QStringLiteral("adanjiashuru1"), {{QStringLiteral("nn"), 2},
                                                           {QStringLiteral("name"), QStringLiteral("乙")},
                                                           {QStringLiteral("de"), QStringLiteral("g01001")}});
        choose(QStringLiteral("建筑概算第一章"));
        unitPrices = window->windows().find<Formdanjiashuru>();
        ASSERT_TRUE(unitPrices);
        clickQuota(QStringLiteral("10001"));
        ASSERT_EQ(viewedQuota(), QStringLiteral("10001"));
    }
    int rowOf(const QString& number) { return columnTexts(nav1->TDBGrid1, 0).indexOf(number); }
    void clickQuota(const QString& number) {
        const int row = rowOf(number);
        ASSERT_GE(row, 0) << number.toStdString();
        clickCell(nav1->TDBGrid1, row, 1);
    }
    // The quota the view in the file holds, by its 定额号 row.
    QString viewedQuota() {
        const auto rows = project().readAll(QStringLiteral("viewde"), QStringLiteral("id"));
        return rows.empty() ? QString() : rows.front().value(QStringLiteral("num")).toString();
    }
    // The quota navigator 2 shows, and the one navigator 1 marks: its cursor and every row selected.
    QString shownQuota() { return nav2->TDBGrid1->model()->rowCount() ? nav2Cell(0, "num") : QString(); }
    QString markedQuota() {
        const QModelIndex current = nav1->TDBGrid1->currentIndex();
        QStringList selected;
        for (const QModelIndex& row : nav1->TDBGrid1->selectionModel()->selectedRows())
            selected << nav1->TDBGrid1->model()->index(row.row(), 0).data().toString().trimmed();
        const QString mark =
            current.isValid() ? nav1->TDBGrid1->model()->index(current.row(), 0).data().toString().trimmed()
                              : QString();
        return selected == QStringList{mark} || (selected.isEmpty() && mark.isEmpty())
                   ? mark
                   : QStringLiteral("cursor %1, selected %2").arg(mark, selected.join(u','));
    }
    // 77 typed into the first resource line's 数量 and confirmed: an edit the view has not written.
    qint64 typeIntoTheView() {
        const int line = 7;
        EXPECT_TRUE(typeInto(nav2->TDBGrid1, line, nav2Column("num"), QStringLiteral("77")));
        EXPECT_EQ(nav2Cell(line, "num"), QStringLiteral("77"));
        return nav2->Data1->model()->rowid(line);
    }
    // The line's quantity in the file; empty when the line is not there.
    QString storedQuantity(qint64 rowid) {
        const auto row = project().readRow(QStringLiteral("viewde"), rowid);
        return row ? row->value(QStringLiteral("num")).toString() : QStringLiteral("gone");
    }
    // One message, telling what the other program did in the file's words.
    void expectToldOnce(Other other) {
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        const QString text = f.prompter.asked().front().text;
        if (other == Other::Reads)
            EXPECT_EQ(text.toStdString(), QStringLiteral("文件 %1 正被其他程序使用。")
                                              .arg(QDir::toNativeSeparators(f.ctx.ProjectPath))
                                              .toStdString());
        else
            EXPECT_TRUE(text.contains(QStringLiteral("其他程序删除")) &&
                        text.contains(QStringLiteral("对这条记录的修改不能保存。")))
                << text.toStdString();
    }
    // Clicks the "…" of the 定额 cell in the first row of a unit-price grid.
    void pressQuotaButton(DataGrid* grid) {
        const QRect cell = grid->visualRect(cellIndex(grid, 0, "de"));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    }
    void showTab(int index) {
        QTabBar* bar = unitPrices->SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(unitPrices->SSTab1->currentIndex(), index);
    }

    // The quota of the building unit price's line in the file; empty when the line is not there.
    QString storedLineQuota() {
        const auto row = project().readRow(QStringLiteral("jdanjiashuru2"), buildingLine);
        return row ? row->value(QStringLiteral("de")).toString() : QStringLiteral("gone");
    }
    // Navigator 1's current row dragged with the right button and dropped on the first line of the
    // building unit prices, with the events a drag delivers there.
    void dropCurrentQuotaOnTheLines() {
        DataGrid* source = nav1->TDBGrid1;
        const QPoint from = cellCentre(source, source->currentIndex());
        QTest::mousePress(source->viewport(), Qt::RightButton, {}, from);
        QTest::mouseRelease(source->viewport(), Qt::RightButton, {}, from);
        DataGrid* target = unitPrices->TDBGrid2;
        EXPECT_TRUE(dropOnCell(source, target, cellIndex(target, 0, "de"), f.ctx.DraggedQuotaRef));
    }

    Formdanjiashuru* unitPrices = nullptr;
    qint64 buildingLine = 0;
};

// A click on another quota that the file refuses to show leaves the view on the quota before, and
// navigator 1's cursor and selection go back to it; once the file lets go, the same click shows it.
// A line another program deleted is told, its edit let go, and the click shows the quota clicked.
TEST_F(RefusedFills, NavigatorOnesMarkStaysOnTheQuotaTheViewShows) {
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a line typed in the view" : "nothing typed");
        clickQuota(QStringLiteral("10001"));
        const qint64 line = typed ? typeIntoTheView() : 0;
        f.prompter.clear();
        {
            test::FileHeldByAnother reader(project());
            clickQuota(QStringLiteral("10050"));
            expectToldOnce(Other::Reads);
            EXPECT_EQ(markedQuota(), QStringLiteral("10001"));
            EXPECT_EQ(shownQuota(), QStringLiteral("10001"));
            EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("jianzhu"));
            // The Down key is refused alike.
            f.prompter.clear();
            QTest::keyClick(nav1->TDBGrid1, Qt::Key_Down);
            expectToldOnce(Other::Reads);
            EXPECT_EQ(markedQuota(), QStringLiteral("10001"));
        }
        EXPECT_EQ(viewedQuota(), QStringLiteral("10001"));
        if (typed) {
            EXPECT_EQ(nav2Cell(7, "num"), QStringLiteral("77")) << "what was typed stays on the line";
            EXPECT_NE(storedQuantity(line), QStringLiteral("77"));
        }
        f.prompter.clear();
        clickQuota(QStringLiteral("10050"));
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_EQ(viewedQuota(), QStringLiteral("10050"));
        EXPECT_EQ(shownQuota(), QStringLiteral("10050"));
        EXPECT_EQ(markedQuota(), QStringLiteral("10050"));
    }

    clickQuota(QStringLiteral("10001"));
    const qint64 line = typeIntoTheView();
    f.prompter.clear();
    test::PlainConnection(f.ctx.ProjectPath)
        .exec(QStringLiteral("DELETE FROM viewde WHERE rowid = %1").arg(line));
    clickQuota(QStringLiteral("10050"));
    expectToldOnce(Other::DeletesTheLine);
    EXPECT_EQ(viewedQuota(), QStringLiteral("10050"));
    EXPECT_EQ(shownQuota(), QStringLiteral("10050"));
    EXPECT_EQ(markedQuota(), QStringLiteral("10050"));
}

// Every handler of the navigators and of the unit-price window's quota cells that writes the quota
// view, the line being edited in it or, for a quota dropped, a unit price's line, run while another
// program reads the project and while another program deletes the line written: the program goes on
// (no failure leaves the handler into Qt's dispatch), the cause is told once, and the file shows
// where each value went.
TEST_F(RefusedFills, EveryHandlerReachingTheViewLivesThroughTheFileAndTellsItOnce) {
    struct Case {
        const char* handler;
        std::function<void()> act;
        // The quota the view holds after the act when the line was gone and let go.
        const char* viewedAfterGone;
        // The quota navigator 1 marks after the act, in either run; null when the act is not its.
        const char* markedWhenHeld;
        const char* markedWhenGone;
        // Whether the act writes the building unit price's line instead of the view's: that line is
        // the one another program deletes.
        bool writesTheLines = false;
    };
    const Case cases[] = {
        {"定额导航_1: a click on another quota", [&] { clickQuota(QStringLiteral("10050")); }, "10050",
         "10001", "10050"},
        {"定额导航_1: the Down key", [&] { QTest::keyClick(nav1->TDBGrid1, Qt::Key_Down); }, "10002", "10001",
         "10002"},
        {"定额导航_1: another list chosen", [&] { choose(QStringLiteral("安装概算定额")); }, "01001", "",
         "01001"},
        {"工程单价输入: … of a building line's 定额", [&] { pressQuotaButton(unitPrices->TDBGrid2); },
         "g10050", nullptr, nullptr},
        {"工程单价输入: … of an installation unit price's 定额",
         [&] {
             showTab(1);
             pressQuotaButton(unitPrices->TDBGrid3);
         },
         "g01001", nullptr, nullptr},
        {"定额导航_2: 存入补充定额", [&] { QTest::mouseClick(nav2->Command1, Qt::LeftButton); }, "10001",
         nullptr, nullptr},
        {"定额导航_2: Insert (增加一行)", [&] { QTest::keyClick(nav2->TDBGrid1, Qt::Key_Insert); }, "10001",
         nullptr, nullptr},
        {"工程单价输入: a quota dropped from 定额导航_1 on a building line",
         [&] { dropCurrentQuotaOnTheLines(); }, "10001", "10001", "10001", true},
    };
    const int installationQuotas = f.ctx.EstimateQuotaDatabase->count(QStringLiteral("anzh"));
    const int chapterQuotas = nav1->TDBGrid1->model()->rowCount();
    ASSERT_GT(installationQuotas, 0);
    ASSERT_GT(chapterQuotas, 0);
    // One run of a case; a failure that escapes it fails the case, and the next case still runs.
    const auto run = [&](const Case& c, Other other) {
        showTab(0);
        if (nav1->Combo1->currentText() != QStringLiteral("建筑概算第一章"))
            choose(QStringLiteral("建筑概算第一章"));
        clickQuota(QStringLiteral("10001"));
        ASSERT_EQ(viewedQuota(), QStringLiteral("10001"));
        const int views = project().count(QStringLiteral("viewde"));
        const qint64 line = typeIntoTheView();
        f.prompter.clear();
        std::unique_ptr<test::FileHeldByAnother> reader;
        if (other == Other::Reads)
            reader = std::make_unique<test::FileHeldByAnother>(project());
        else if (c.writesTheLines)
            test::PlainConnection(f.ctx.ProjectPath)
                .exec(QStringLiteral("DELETE FROM jdanjiashuru2 WHERE rowid = %1").arg(buildingLine));
        else
            test::PlainConnection(f.ctx.ProjectPath)
                .exec(QStringLiteral("DELETE FROM viewde WHERE rowid = %1").arg(line));
        EXPECT_NO_THROW(c.act());
        expectToldOnce(other);
        reader.reset();
        // The list chosen shows every quota of its table, whatever became of the view.
        const bool installation = nav1->Combo1->currentText() == QStringLiteral("安装概算定额");
        EXPECT_EQ(nav1->TDBGrid1->model()->rowCount(), installation ? installationQuotas : chapterQuotas);
        if (other == Other::Reads) {
            EXPECT_EQ(viewedQuota(), QStringLiteral("10001")) << "the view as it was";
            EXPECT_EQ(project().count(QStringLiteral("viewde")), views);
            EXPECT_NE(storedQuantity(line), QStringLiteral("77"));
            EXPECT_EQ(shownQuota(), QStringLiteral("10001"));
            EXPECT_EQ(nav2Cell(7, "num"), QStringLiteral("77")) << "what was typed stays on the line";
            EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("jianzhu")) << "a store keeps the view's kind";
            if (c.markedWhenHeld) {
                EXPECT_EQ(markedQuota(), QString::fromUtf8(c.markedWhenHeld));
            }
            if (c.writesTheLines) {
                EXPECT_EQ(storedLineQuota(), QStringLiteral("g10050"));
            }
        } else if (c.writesTheLines) {
            EXPECT_EQ(storedLineQuota(), QStringLiteral("gone"));
            EXPECT_EQ(viewedQuota(), QStringLiteral("10001"));
            EXPECT_EQ(nav2Cell(7, "num"), QStringLiteral("77")) << "the view's line is not the one gone";
        } else {
            EXPECT_EQ(storedQuantity(line), QStringLiteral("gone"));
            EXPECT_EQ(viewedQuota(), QString::fromUtf8(c.viewedAfterGone));
            EXPECT_EQ(shownQuota(), viewedQuota());
            if (c.markedWhenGone) {
                EXPECT_EQ(markedQuota(), QString::fromUtf8(c.markedWhenGone));
            }
        }
        EXPECT_EQ(project().count(QStringLiteral("bujde")), 0) << "nothing stored from a view not shown";
        // The program goes on: the next click shows its quota, with no word.
        f.prompter.clear();
        showTab(0);
        if (nav1->Combo1->currentText() != QStringLiteral("建筑概算第一章"))
            choose(QStringLiteral("建筑概算第一章"));
        clickQuota(QStringLiteral("10470"));
        EXPECT_EQ(viewedQuota(), QStringLiteral("10470"));
        EXPECT_EQ(shownQuota(), QStringLiteral("10470"));
        EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
    };
    for (const Case& c : cases) {
        for (const Other other : {Other::Reads, Other::DeletesTheLine}) {
            SCOPED_TRACE(std::string(c.handler) + (other == Other::Reads ? ", file read" : ", line deleted"));
            EXPECT_NO_THROW(run(c, other));
        }
    }
}

// With nothing typed in 定额导航_2, which shows a building quota, a fill of an installation quota that
// the file refuses (another program reads the project) leaves the store's target on the view's kind:
// 存入补充定额 once the file is free stores the building quota shown among the building supplementary
// quotas, none among the installation ones.
TEST_F(RefusedFills, AFillOfTheOtherKindTheFileRefusesLeavesTheStoreOnTheViewsKind) {
    const struct {
        const char* handler;
        std::function<void()> act;
    } cases[] = {
        {"定额导航_1: the installation list chosen", [&] { choose(QStringLiteral("安装概算定额")); }},
        {"工程单价输入: … of an installation unit price's 定额",
         [&] {
             showTab(1);
             pressQuotaButton(unitPrices->TDBGrid3);
         }},
    };
    // One case; a failure that ends it leaves the next case to run.
    const auto run = [&](const std::function<void()>& act) {
        project().deleteAll(QStringLiteral("bujde"));
        showTab(0);
        if (nav1->Combo1->currentText() != QStringLiteral("建筑概算第一章"))
            choose(QStringLiteral("建筑概算第一章"));
        clickQuota(QStringLiteral("10001"));
        ASSERT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("jianzhu"));
        f.prompter.clear();
        {
            test::FileHeldByAnother reader(project());
            act();
            expectToldOnce(Other::Reads);
        }
        EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("jianzhu"));
        EXPECT_EQ(shownQuota(), QStringLiteral("10001"));
        f.prompter.clear();
        QTest::mouseClick(nav2->Command1, Qt::LeftButton);
        EXPECT_EQ(lastText(), QStringLiteral("追加补充定额成功!"));
        const auto stored = project().readAll(QStringLiteral("bujde"));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].value(QStringLiteral("number")).toString(), QStringLiteral("10001"));
        EXPECT_EQ(project().count(QStringLiteral("buade")), 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        run(c.act);
    }
}

TEST_F(Navigators, QuotasWithANoteAreBoldAndDarkGreenInTheBookListsOnly) {
    choose(QStringLiteral("建筑概算第一章"));
    DataGrid* grid = nav1->TDBGrid1;
    int marked = 0;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const auto quota = f.ctx.EstimateQuotaDatabase->seekFirst(
            QStringLiteral("de"), QStringLiteral("number"), grid->model()->index(row, 0).data());
        ASSERT_TRUE(quota);
        // A note of blanks only counts as a note.
        const bool note = !quota->value(QStringLiteral("tip")).toString().isEmpty();
        const QModelIndex cell = grid->model()->index(row, 1);
        EXPECT_EQ(cell.data(Qt::FontRole).value<QFont>().bold(), note) << row;
        EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>() == QColor(0, 100, 0), note) << row;
        marked += note;
    }
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, grid->model()->rowCount());
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(252, 241, 220));

    project().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")}});
    choose(QStringLiteral("补充建筑定额"));
    EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(Navigators, ARightButtonDragCarriesTheBookLetterAndTheQuotaNumber) {
    struct Case {
        const char* list;
        const char* letter;  // empty: no drag
    };
    const Case cases[] = {{"建筑概算第三章", "g"}, {"建筑预算第五～九章", "y"}, {"安装概算定额", "g"},
                          {"安装预算定额", "y"},   {"补充建筑定额", ""},        {"补充安装定额", ""},
                          {"材料编号", ""},        {"补充机械组时定额", ""}};
    project().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")}});
    project().addRow(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("A1")}});
    project().addRow(QStringLiteral("bujjixiezushi"), {{QStringLiteral("nn"), 4001}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        choose(QString::fromUtf8(c.list));
        f.ctx.DraggedQuotaRef = QStringLiteral("before");
        const QString text = nav1->TDBGrid1->dragText(0);
        if (*c.letter) {
            const QString expected = QString::fromLatin1(c.letter) + columnTexts(nav1->TDBGrid1, 0).at(0);
            EXPECT_EQ(text, expected);
            EXPECT_EQ(f.ctx.DraggedQuotaRef, expected);
        } else {
            EXPECT_TRUE(text.isEmpty());
            EXPECT_EQ(f.ctx.DraggedQuotaRef, QStringLiteral("before"))
                << "no drag leaves the reference alone";
        }
    }
}

TEST_F(Navigators, TheArrowKeysMoveBetweenRowsOnly) {
    choose(QStringLiteral("建筑概算第一章"));
    DataGrid* grid = nav1->TDBGrid1;
    clickCell(grid, 0, 1);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(nav2Cell(0, "num"), grid->model()->index(1, 0).data().toString());
}

TEST_F(Navigators, Navigator2GuardsTheHeaderRowsAndNamesATypedCode) {
    project().addRow(QStringLiteral("bujjixie"), {{QStringLiteral("nn"), 1009},
                                                  {QStringLiteral("name"), QStringLiteral("本工程挖掘机")}});
    choose(QStringLiteral("建筑概算第四章"));
    clickCell(nav1->TDBGrid1, columnTexts(nav1->TDBGrid1, 0).indexOf(QStringLiteral("40001")), 0);
    DataGrid* grid = nav2->TDBGrid1;
    const int nn = nav2Column("nn");

    // Header rows: the code stays, the value may change, the row cannot be deleted.
    EXPECT_FALSE(typeInto(grid, 2, nn, QStringLiteral("5")));
    EXPECT_TRUE(typeInto(grid, 2, nav2Column("num"), QStringLiteral("10")));
    EXPECT_EQ(nav2Cell(2, "num"), QStringLiteral("10"));
    clickCell(grid, 1, nav2Column("name"));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->model()->rowCount(), 13);
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(252, 241, 220));
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(250, 50, 80));

    // The mix placeholder stands out; an ordinary material does not.
    const int mix = nav2RowOfCode(QStringLiteral("700"));
    EXPECT_TRUE(grid->model()->index(mix, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(grid->model()
                     ->index(nav2RowOfCode(QStringLiteral("999")), 1)
                     .data(Qt::FontRole)
                     .value<QFont>()
                     .bold());

    // A code that is no number, or 0, is refused and the cell returns to 1.
    const int water = nav2RowOfCode(QStringLiteral("5"));
    for (const QString& bad : {QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("")}) {
        SCOPED_TRACE(bad.toStdString());
        ASSERT_TRUE(typeInto(grid, water, nn, QStringLiteral("5")));
        ASSERT_TRUE(typeInto(grid, water, nn, bad));
        EXPECT_EQ(nav2Cell(water, "nn"), QStringLiteral("1"));
    }
    // A typed code brings its name and unit, the project's machine before the catalogue's.
    ASSERT_TRUE(typeInto(grid, water, nn, QStringLiteral("1009")));
    EXPECT_EQ(nav2Cell(water, "name"), QStringLiteral("本工程挖掘机"));
    EXPECT_EQ(nav2Cell(water, "unit"), QStringLiteral("台时"));
    ASSERT_TRUE(typeInto(grid, water, nn, QStringLiteral("10")));
    EXPECT_EQ(nav2Cell(water, "name"), QStringLiteral("砂子"));
    EXPECT_EQ(nav2Cell(water, "unit"), QStringLiteral("m3"));
    ASSERT_TRUE(typeInto(grid, water, nn, QStringLiteral("1000")));
    EXPECT_EQ(nav2Cell(water, "name"), QStringLiteral("砂子")) << "1000 is looked up nowhere";
    ASSERT_TRUE(typeInto(grid, water, nn, QStringLiteral("9876")));
    EXPECT_EQ(nav2Cell(water, "name"), QString());
    EXPECT_TRUE(grid->model()->index(water, 1).data(Qt::FontRole).value<QFont>().bold()) << "codes from 98";

    // A resource line can be deleted; Insert appends a line without a code.
    const int before = grid->model()->rowCount();
    clickCell(grid, water, nav2Column("name"));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->model()->rowCount(), before - 1);
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(grid->model()->rowCount(), before);
    EXPECT_EQ(grid->currentIndex().row(), before - 1);
    EXPECT_EQ(nav2Cell(before - 1, "nn"), QString());
}

// Figures typed on a header line's code, reached by a click or by Tab wrapping round from the last
// line, go nowhere, though a resource line's code begins with them: the text typed after Tab lands on
// the header line, and no other line changes, on the screen or in the file.
TEST_F(Navigators, FiguresTypedOnAHeaderLinesCodeChangeNoOtherLine) {
    choose(QStringLiteral("建筑概算第四章"));
    const int quota = columnTexts(nav1->TDBGrid1, 0).indexOf(QStringLiteral("40001"));
    ASSERT_GE(quota, 0);
    DataGrid* grid = nav2->TDBGrid1;
    const struct {
        const char* how;
        std::function<void()> reach;
    } ways[] = {
        {"clicked", [&] { clickCell(grid, 0, "nn"); }},
        {"Tab from the last cell of the last line",
         [&] {
             clickCell(grid, grid->model()->rowCount() - 1, "num");
             pressAtCursor(grid, Qt::Key_Tab);
         }},
    };
    const auto text = [](const QStringList& lines) { return lines.join(u';').toStdString(); };
    const auto lines = [&] {
        QStringList texts;
        for (const Row& row : project().readAll(QStringLiteral("viewde")))
            texts << QStringList{row.value("nn").toString(), row.value("name").toString(),
                                 row.value("unit").toString(), row.value("num").toString()}
                         .join(u'|');
        return texts;
    };
    const auto shown = [&] {
        QStringList texts;
        for (const char* field : {"nn", "name", "unit", "num"}) texts << columnTexts(grid, nav2Column(field));
        return texts;
    };
    for (size_t k = 0; k < std::size(ways); ++k) {
        SCOPED_TRACE(ways[k].how);
        // Another column of the quota's row shows it afresh.
        clickCell(nav1->TDBGrid1, quota, int(k));
        ASSERT_EQ(nav2Cell(0, "name"), QStringLiteral("定额号"));
        ASSERT_GE(nav2RowOfCode(QStringLiteral("999")), 0) << "a line whose code begins with 9";
        QStringList fileExpected = lines();
        const int header = fileExpected.indexOf(QRegularExpression(QStringLiteral("0\\|定额号\\|.*")));
        ASSERT_GE(header, 0);
        fileExpected[header].replace(QStringLiteral("定额号"), QStringLiteral("KBS"));
        QStringList shownExpected = shown();
        shownExpected[grid->model()->rowCount()] = QStringLiteral("KBS");

        ways[k].reach();
        EXPECT_EQ(grid->currentIndex(), cellIndex(grid, 0, "nn"));
        typeAtCursor(grid, QStringLiteral("99902"));
        EXPECT_EQ(grid->currentIndex(), cellIndex(grid, 0, "nn"));
        pressAtCursor(grid, Qt::Key_Tab);
        EXPECT_EQ(grid->currentIndex(), cellIndex(grid, 0, "name"));
        typeAtCursor(grid, QStringLiteral("KBS"));
        pressAtCursor(grid, Qt::Key_Return);
        clickCell(grid, nav2RowOfCode(QStringLiteral("5")), "name");

        EXPECT_EQ(text(shown()), text(shownExpected));
        EXPECT_EQ(text(lines()), text(fileExpected));
    }
    EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
}

TEST_F(Navigators, StoringTheShownQuotaWritesWhatTheGridHolds) {
    choose(QStringLiteral("建筑预算第四章"));
    const int row = columnTexts(nav1->TDBGrid1, 0).indexOf(QStringLiteral("40001"));
    ASSERT_GE(row, 0);
    clickCell(nav1->TDBGrid1, row, 0);
    DataGrid* grid = nav2->TDBGrid1;
    const int water = nav2RowOfCode(QStringLiteral("5"));
    // The quantity is still being typed when the button is pressed.
    auto* editor = qobject_cast<QLineEdit*>(openEditor(grid, water, nav2Column("num")));
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("2*1.5"));
    QTest::mouseClick(nav2->Command1, Qt::LeftButton);

    const auto rows = project().readAll(QStringLiteral("bujde"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("number")).toString(), QStringLiteral("40001"));
    int line = 0;
    for (int i = 1; i <= rows[0].value(QStringLiteral("kindt")).toInt(); ++i)
        if (rows[0].value(pairCodeField(i)).toDouble() == 5) line = i;
    ASSERT_GT(line, 0);
    EXPECT_EQ(rows[0].value(pairQuantityField(line)).toDouble(), 3);
    EXPECT_EQ(lastText(), QStringLiteral("追加补充定额成功!"));
    EXPECT_EQ(lastTitle(), QStringLiteral("补充定额"));

    // The stored quota is in the supplementary list at once.
    choose(QStringLiteral("补充建筑定额"));
    EXPECT_EQ(columnTexts(nav1->TDBGrid1, 0), (QStringList{"40001"}));
}

TEST_F(Navigators, AProjectSwitchGivesFreshNavigatorsAndForgetsTheTarget) {
    choose(QStringLiteral("建筑概算第一章"));
    clickCell(nav1->TDBGrid1, 0, 0);
    ASSERT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("jianzhu"));
    // Navigator 2 loaded again in the same project shows the quota of the last fill.
    QPointer<Formdaohang2> closed = nav2;
    nav2->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull() && window->windows().find<Formdaohang2>(); }));
    nav2 = window->windows().find<Formdaohang2>();
    EXPECT_EQ(nav2->TDBGrid1->model()->rowCount(), project().count(QStringLiteral("viewde")));
    EXPECT_GT(nav2->TDBGrid1->model()->rowCount(), 0);

    openNewProject(QStringLiteral("other.mdb"));
    EXPECT_TRUE(f.ctx.SuppQuotaTarget.isEmpty());
    window->showPane(QStringLiteral("f1"));
    window->showPane(QStringLiteral("f2"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->windows().find<Formdaohang1>() && window->windows().find<Formdaohang2>(); }));
    findNavigators();
    EXPECT_EQ(nav1->Combo1->currentIndex(), -1);
    EXPECT_EQ(nav2->TDBGrid1->model()->rowCount(), 0);
    f.prompter.clear();
    QTest::mouseClick(nav2->Command1, Qt::LeftButton);
    EXPECT_TRUE(f.prompter.asked().empty()) << "a store before any fill does nothing";
    EXPECT_EQ(project().count(QStringLiteral("bujde")), 0);
}

TEST_F(Navigators, ChoosingAQuotaListOpensTheUnitPriceWindowAndACodeListDoesNot) {
    const auto unitPriceWindow = [&] { return window->windows().find<Formdanjiashuru>(); };
    for (const QString& list : Formdaohang1::listNames()) {
        SCOPED_TRACE(list.toStdString());
        const bool quotaList = Formdaohang1::listNames().indexOf(list) < 14;
        choose(list);
        Formdanjiashuru* opened = unitPriceWindow();
        EXPECT_EQ(opened != nullptr, quotaList);
        if (!opened) continue;
        EXPECT_TRUE(opened->parentWidget()->isMaximized()) << "a child window of the main window";
        // Open already, it stays the one window; closed, the next list opens it again.
        choose(list);
        EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
        opened->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(unitPriceWindow());
    }
    // Without a project there is nothing for the window to show.
    f.ctx.ProjectIsOpen = false;
    choose(QStringLiteral("建筑概算第一章"));
    EXPECT_FALSE(unitPriceWindow());
    f.ctx.ProjectIsOpen = true;
}

TEST_F(Navigators, WithoutAProjectTheProjectListsAreEmptyAndNothingIsFilled) {
    // The panes can stay on screen after the open project was compacted.
    f.ctx.ProjectIsOpen = false;
    choose(QStringLiteral("补充机械台时定额"));
    EXPECT_EQ(nav1->TDBGrid1->model()->rowCount(), 0);
    choose(QStringLiteral("建筑概算第一章"));
    ASSERT_GT(nav1->TDBGrid1->model()->rowCount(), 0) << "the books still list";
    clickCell(nav1->TDBGrid1, 1, 0);
    EXPECT_EQ(project().count(QStringLiteral("viewde")), 0);
    QTest::mouseClick(nav2->Command1, Qt::LeftButton);
    EXPECT_EQ(lastText(), QStringLiteral("追入补充定额出错! "));
    f.ctx.ProjectIsOpen = true;
}

// On the main window both navigators are on screen: the chosen quota's row in the first, its heading
// rows and resource lines in the second. The picture is kept when ZV_SCREENSHOT_DIR names a folder.
TEST_F(Navigators, BothShowTheChosenQuotaOnTheMainWindow) {
    const QString folder = test::screenshotFolder();
    window->resize(1280, 800);
    choose(QStringLiteral("建筑概算第四章"));
    const int row = columnTexts(nav1->TDBGrid1, 0).indexOf(QStringLiteral("40001"));
    ASSERT_GE(row, 0);
    clickCell(nav1->TDBGrid1, row, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return nav2Cell(0, "num") == QStringLiteral("40001"); }));
    const QRect chosen = nav1->TDBGrid1->visualRect(nav1->TDBGrid1->model()->index(row, 0));
    EXPECT_TRUE(nav1->TDBGrid1->viewport()->rect().intersects(chosen)) << "the chosen row in view";
    test::expectRowsInView(nav2->TDBGrid1, 7);  // its heading rows
    for (QWidget* pane : {static_cast<QWidget*>(nav1), static_cast<QWidget*>(nav2)})
        EXPECT_TRUE(pane->isVisible());
    test::saveScreenshot(window.get(), folder, QStringLiteral("navigators"));
}

}  // namespace
