#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

#include "app/appearance.h"
#include "app/formxuanxiang.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "reportfixture.h"
#include "reports/formprint.h"
#include "reports/formxianshi.h"
#include "reports/pagepreview.h"
#include "reports/previewcontrols.h"
#include "support/failingreads.h"

namespace zv {
namespace {

// Double-clicks a node of the report window's tree as the user does, opening its parents first.
void doubleClickNode(Formprint& window, const QString& key) {
    QTreeWidgetItem* item = window.node(key);
    ASSERT_TRUE(item) << key.toStdString();
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    window.TreeView1->scrollToItem(item);
    const QPoint at = window.TreeView1->visualItemRect(item).center();
    QWidget* viewport = window.TreeView1->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

class FormprintTest : public test::ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        window = std::make_unique<Formprint>(f.ctx);
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void doubleClick(const QString& key) { doubleClickNode(*window, key); }
    void press(int index) { QTest::mouseClick(window->Command1[index], Qt::LeftButton); }
    PagePreview& preview() { return *window->VSPrinter1; }
    QStringList childKeys(const QString& key) {
        QStringList keys;
        QTreeWidgetItem* n = window->node(key);
        for (int i = 0; i < n->childCount(); ++i) keys << n->child(i)->data(0, Formprint::KeyRole).toString();
        return keys;
    }
    void addMaterials(int count) {
        clearTable("jcailiao1");
        for (int n = 1; n <= count; ++n) add("jcailiao1", {{"nn", n}});
    }

    std::unique_ptr<Formprint> window;
};

TEST_F(FormprintTest, ListsEveryTableAndTheCalculatedUnitPricesAfterRefresh) {
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(childKeys("root1"),
              (QStringList{"a", "b", "c", "d", "e", "f", "w", "z", "g", "h", "r", "i", "j", "k", "l"}));
    EXPECT_EQ(childKeys("root2"), (QStringList{"m", "n", "o", "q", "s", "p"}));
    EXPECT_EQ(childKeys("l"), (QStringList{"l1", "l2"}));
    EXPECT_TRUE(window->node("root1")->isExpanded());
    EXPECT_TRUE(window->node("root2")->isExpanded());
    EXPECT_FALSE(window->node("l")->isExpanded());
    EXPECT_FALSE(window->node("p")->isExpanded());
    EXPECT_TRUE(childKeys("p1").isEmpty());
    EXPECT_EQ(window->Combo1->currentText(), QStringLiteral("50"));

    add("jdanjia1", {{"nn", 12}, {"name", QStringLiteral("土方开挖")}});
    add("jdanjia1", {{"nn", 3}, {"name", QStringLiteral("123混凝土")}});
    add("adanjia1", {{"nn", 1}});
    press(5);
    EXPECT_EQ(childKeys("p1"), (QStringList{"x0", "x1"}));
    EXPECT_EQ(window->node("x0")->text(0), QStringLiteral(" 3   123混凝土"));
    EXPECT_EQ(window->node("x1")->text(0), QStringLiteral(" 12   土方开挖"));
    EXPECT_EQ(window->node("x1")->data(0, Formprint::NumberRole).toInt(), 12);
    EXPECT_EQ(window->node("y0")->text(0), QStringLiteral(" 1   "));
    EXPECT_EQ(window->node("y0")->data(0, Formprint::TagRole).toString(), QStringLiteral("last"));
}

TEST_F(FormprintTest, AGroupNodeDrawsNothingButEnablesThePageButtons) {
    addMaterials(1);
    doubleClick("j");
    ASSERT_EQ(preview().pageCount(), 1);
    press(1);  // one page: 下一页 stays on it, then gives way to 上一页
    EXPECT_EQ(preview().previewPage(), 1);
    EXPECT_FALSE(window->Command1[1]->isEnabled());
    EXPECT_TRUE(window->Command1[0]->isEnabled());
    const PageDocument* shown = preview().document();
    for (const char* key : {"root1", "l", "p", "p1"}) {
        doubleClick(key);
        EXPECT_EQ(preview().document(), shown) << key;
        EXPECT_TRUE(window->Command1[0]->isEnabled());
        EXPECT_TRUE(window->Command1[1]->isEnabled()) << key;
    }
    doubleClick("l1");  // no unit prices: its box, the document stays
    EXPECT_EQ(f.prompter.asked().back().text, QStringLiteral("建筑工程单价汇总库无记录!"));
    EXPECT_EQ(preview().document(), shown);
}

TEST_F(FormprintTest, PagesThroughFivePagesAsThePageButtonsSay) {
    addMaterials(150);
    doubleClick("j");
    ASSERT_EQ(preview().pageCount(), 5);
    press(0);
    EXPECT_EQ(preview().previewPage(), 1);
    EXPECT_FALSE(window->Command1[0]->isEnabled());
    for (int page = 2; page <= 4; ++page) {
        press(1);
        EXPECT_EQ(preview().previewPage(), page);
        EXPECT_FALSE(window->Command1[0]->isEnabled()) << "上一页 waits for the last page";
    }
    press(1);
    EXPECT_EQ(preview().previewPage(), 5);
    EXPECT_TRUE(window->Command1[0]->isEnabled());
    EXPECT_FALSE(window->Command1[1]->isEnabled());
    press(0);
    EXPECT_EQ(preview().previewPage(), 4);
    EXPECT_FALSE(window->Command1[1]->isEnabled()) << "下一页 waits for page 1";
}

TEST_F(FormprintTest, ZoomsByTheListAndShowsSeveralPages) {
    addMaterials(150);
    doubleClick("j");
    const int hundred = window->Combo1->findText(QStringLiteral("100"));
    window->Combo1->setCurrentIndex(hundred);
    emit window->Combo1->activated(hundred);
    EXPECT_EQ(preview().zoom(), 100);
    EXPECT_EQ(preview().zoomMode(), 0);
    EXPECT_GE(preview().minimumWidth(), 11906 * preview().logicalDpiX() / 1440);

    window->Combo1->setEditText(QStringLiteral("77"));  // typing changes nothing
    EXPECT_EQ(preview().zoom(), 100);

    // A typed zoom beyond the list goes to its nearest end; one beyond every number changes nothing.
    for (const auto& [typed, zoom] : {std::pair{"1e20", 400}, {"-1e20", 10}, {"1e999", 10}, {"100", 100}}) {
        SCOPED_TRACE(typed);
        window->Combo1->lineEdit()->selectAll();
        QTest::keyClicks(window->Combo1->lineEdit(), QString::fromLatin1(typed));
        QTest::keyClick(window->Combo1->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(preview().zoom(), zoom);
        EXPECT_EQ(window->Combo1->currentText(), QString::number(zoom));
    }

    press(1);
    press(2);
    EXPECT_EQ(preview().previewPage(), 1);
    EXPECT_EQ(preview().zoomMode(), 1);
    EXPECT_LT(preview().zoom(), 100);
    EXPECT_EQ(window->Combo1->currentText(), QString::number(preview().zoom()));

    press(5);  // 刷新: the zoom back to 50, the document stays
    EXPECT_EQ(preview().zoom(), 50);
    EXPECT_EQ(preview().pageCount(), 5);
}

TEST_F(FormprintTest, AFailingReportLeavesNoPageAndPrintingWritesEveryPage) {
    addMaterials(31);
    doubleClick("j");
    ASSERT_EQ(preview().pageCount(), 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    int offered = 0;
    window->choosePrinter = [&](QPrinter& printer, int pageCount) {
        offered = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    f.ctx.printer()->setPageOrientation(QPageLayout::Landscape);
    press(3);
    EXPECT_EQ(test::pdfPages(pdf).size(), 2);
    EXPECT_EQ(f.ctx.printer()->pageLayout().orientation(), QPageLayout::Landscape)
        << "the user's set-up comes back";

    // The table asked for failed: the material prices drawn before are not shown in its place, and
    // 打印 has nothing to print.
    db().exec(QStringLiteral("drop table hnt"));
    doubleClick("n");
    ASSERT_FALSE(f.prompter.asked().empty());
    EXPECT_EQ(f.prompter.asked().back().title, QStringLiteral("打印混凝土配合比计算表"));
    EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
    EXPECT_EQ(preview().pageCount(), 0);
    offered = 0;
    press(3);
    EXPECT_EQ(offered, 0) << "no print dialog for no page";
}

// Another program holds the project as a table, or the sheet of the unit-price window, is drawn
// again: the window tells the file's refusal and shows no page, so 打印 prints nothing, never the
// pages drawn before, an older state, as if they were drawn now. Once the file is free the same
// table is drawn.
TEST_F(FormprintTest, ADrawTheFileRefusedLeavesNoOlderPagesToPrint) {
    addMaterials(31);
    add("jdanjia1", {{"nn", 1}, {"name", QStringLiteral("土方开挖")}});
    add("jdanjia2", {{"nn", 1}});
    press(5);
    formxianshi display(f.ctx);
    struct Window {
        const char* name;
        std::function<void()> draw;
        PagePreview* preview;
        PrinterChooser& choosePrinter;
        QPushButton* print;
    };
    const Window windows[] = {
        {"report window, a table", [&] { doubleClick(QStringLiteral("j")); }, window->VSPrinter1,
         window->choosePrinter, window->Command1[3]},
        {"report window, an analysis sheet", [&] { doubleClick(QStringLiteral("x0")); }, window->VSPrinter1,
         window->choosePrinter, window->Command1[3]},
        {"unit-price display window", [&] { display.showSheet(UnitPriceKind::Building, 1); },
         display.VSPrinter1, display.choosePrinter, display.Command1[3]},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        w.draw();
        const int pages = w.preview->pageCount();
        ASSERT_GT(pages, 0);
        f.prompter.clear();
        {
            test::FileHeldByAnother other(db(), test::FileHeldByAnother::Hold::Exclusive);
            w.draw();
        }
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_TRUE(f.prompter.asked().front().text.contains(QStringLiteral("正被其他程序使用")))
            << f.prompter.asked().front().text.toStdString();
        EXPECT_EQ(w.preview->pageCount(), 0);
        int offered = 0;
        w.choosePrinter = [&](QPrinter&, int pageCount) {
            offered = pageCount;
            return false;
        };
        QTest::mouseClick(w.print, Qt::LeftButton);
        EXPECT_EQ(offered, 0) << "打印 offered the older pages";
        f.prompter.clear();
        w.draw();
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_EQ(w.preview->pageCount(), pages);
    }
}

// Every text of a document, page by page: what a reader sees of it.
QStringList textsOf(const PageDocument& document) {
    QStringList texts;
    for (const auto& page : document.pages) {
        for (const PageOp& op : page)
            if (op.kind == PageOp::Kind::Text) texts << op.text;
        texts << QStringLiteral("--");
    }
    return texts;
}

// One read of the project fails, once, at each point of drawing a report in turn (a part table, the
// material prices, the labour sheets and a unit price's analysis sheet): the window ends with one
// message naming the file and the cause and shows no page, neither a table drawn from part of its rows
// as if whole nor the one shown before; or the read came where nothing was lost and the report is drawn
// whole.
TEST_F(FormprintTest, AReadThatFailsWhileAReportDrawsIsToldAndNothingOfItShown) {
    addMaterials(31);
    for (int n = 1; n <= 40; ++n)
        add("jianzhu1",
            {{"number", QString::number(n)}, {"name", QStringLiteral("项目%1").arg(n)}, {"heji", n * 10.0}});
    add("jdanjia1", {{"nn", 1}, {"name", QStringLiteral("土方开挖")}, {"price2", 14.925}});
    add("jdanjia2", {{"nn", 1}, {"kindm", 0}, {"kindc", 0}, {"day1", 1.25}, {"pay1", 12.5}});
    press(5);
    const QString path = db().path();
    const QString unreadable = test::UnreadableText(path);
    test::FailingReads reads;
    // Opened again over the layer that fails the reads.
    f.ctx.ProjectDatabase.reset();
    f.ctx.ProjectDatabase = Database::openProject(path);
    // Each run starts from another report shown and nothing of the project in memory.
    const auto drawAt = [&](const QString& key, int point) {
        doubleClick(QStringLiteral("o"));
        f.prompter.clear();
        db().exec(QStringLiteral("PRAGMA shrink_memory"));
        reads.arm(path, point);
        doubleClick(key);
        reads.disarm();
    };
    for (const char* key : {"b", "j", "m", "x0"}) {
        SCOPED_TRACE(key);
        drawAt(QString::fromLatin1(key), 0);
        ASSERT_TRUE(f.prompter.asked().empty()) << f.prompter.asked().front().text.toStdString();
        const QStringList whole = textsOf(*preview().document());
        ASSERT_GT(preview().pageCount(), 0);
        const int count = reads.reads();
        int told = 0;
        for (int point = 1; point <= count; ++point) {
            SCOPED_TRACE(point);
            drawAt(QString::fromLatin1(key), point);
            EXPECT_TRUE(reads.failed());
            const auto asked = f.prompter.asked();
            if (asked.empty()) {
                EXPECT_EQ(textsOf(*preview().document()), whole);
                continue;
            }
            ++told;
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked.front().icon, Prompter::Icon::Critical);
            EXPECT_TRUE(asked.front().text.endsWith(unreadable)) << asked.front().text.toStdString();
            EXPECT_EQ(preview().pageCount(), 0);
        }
        std::printf("%s: read points %d, %d told\n", key, count, told);
        EXPECT_GT(told, 0);
    }
}

// A report drawn for a window that failed is not drawn, whatever else failed with it: a report that met
// the shared database's read failing (which ends that read, whose end then fails alike) is told once,
// by the report; a report that failed for a cause of its own while the shared read's end failed for
// another is told, and so is the end's failure, under the window's title.
TEST_F(FormprintTest, AReportThatFailedIsNotDrawnAndAnotherFailureOfTheReadsEndIsTold) {
    f.openSharedDatabases();
    const QString shared = f.ctx.SharedDatabase->path();
    test::FailingReads reads;
    // Opened again over the layer that fails the reads.
    f.ctx.SharedDatabase = Database::open(shared, Database::Access::ReadOnly);
    const QString unreadable = test::UnreadableText(shared);
    const QString ownCause =
        QStringLiteral("文件 %1 中有不是有限数的金额。").arg(QDir::toNativeSeparators(db().path()));
    struct Case {
        const char* name;
        bool reportMeetsIt;
        QStringList told;
    };
    for (const Case& c : {Case{"the report met it", true, {QStringLiteral("报表出错! ") + unreadable}},
                          Case{"the report failed for its own",
                               false,
                               {QStringLiteral("报表出错! ") + ownCause, unreadable}}}) {
        SCOPED_TRACE(c.name);
        f.prompter.clear();
        f.ctx.SharedDatabase->exec(QStringLiteral("PRAGMA shrink_memory"));
        reads.arm(shared, 1);
        const bool drawn = DrawOneState(f.ctx, surface, QStringLiteral("打印"), [&](ReportContext& rc) {
            runReport(rc, QStringLiteral("报表"), [&] {
                try {
                    rc.shared->count(QStringLiteral("tde"));
                } catch (const FileRefusedError&) {
                    if (c.reportMeetsIt) throw;
                }
                throw ReportSourceError(QStringLiteral("中有不是有限数的金额"));
            });
        });
        reads.disarm();
        EXPECT_TRUE(reads.failed());
        EXPECT_FALSE(drawn);
        QStringList told;
        for (const auto& asked : f.prompter.asked()) told << asked.text;
        EXPECT_EQ(told, c.told);
    }
}

// Another program commits a change of the options' decimals and of the fund flow together just before
// the report window reads the options to draw the fund flow: the pages show the state before that
// commit, never the new figures in the old format nor the old in the new. In either journal mode the
// commit goes through at once: the window holds nothing of the project while it forms the table.
TEST_F(FormprintTest, ATableDrawnIsOneStateOfTheProjectWhileAnotherProgramCommits) {
    db().exec(QStringLiteral("UPDATE zongliuliang SET heji = 1234.56789"));
    const auto drawn = [&] {
        f.prompter.clear();
        doubleClick(QStringLiteral("z"));
        for (const auto& a : f.prompter.asked()) ADD_FAILURE() << a.text.toStdString();
        return textsOf(*preview().document()).join(u'|').toStdString();
    };
    test::ExpectOneStateWhileTheFundFlowChanges(
        db().path(), [&] { db().exec(QStringLiteral("PRAGMA journal_mode = WAL")).next(); }, drawn,
        "the window");
}

// The box a report asks as the window draws it, its warning of an empty table or its failure, is
// shown once the drawing's reads have ended: while it is on the screen no read of the project or of
// the shared database is open, and another program commits to either file at once.
TEST_F(FormprintTest, AReportsBoxIsShownOnceTheDrawingsReadsHaveEnded) {
    f.openSharedDatabases();
    Database& shared = *f.ctx.SharedDatabase;
    struct Case {
        const char* key;
        Prompter::Icon icon;
    };
    for (const Case& c : {Case{"l1", Prompter::Icon::Exclamation}, Case{"n", Prompter::Icon::Critical}}) {
        SCOPED_TRACE(c.key);
        if (c.icon == Prompter::Icon::Critical) db().exec(QStringLiteral("drop table hnt"));
        f.prompter.clear();
        std::vector<bool> whileShown;
        f.prompter.push(Prompter::Answer::Ok, [&] {
            const QByteArray probe = "CREATE TABLE zv_probe (x); DROP TABLE zv_probe";
            whileShown = {db().inTransaction(), shared.inTransaction(),
                          test::AnotherProgramCommits(db().path(), probe),
                          test::AnotherProgramCommits(shared.path(), probe)};
        });
        doubleClick(QString::fromLatin1(c.key));
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked().front().icon, c.icon);
        EXPECT_EQ(whileShown, (std::vector<bool>{false, false, true, true}))
            << "project read, shared read, commit to the project, commit to the shared database";
    }
}

// 打印 prints the pages chosen in the print dialog, in the report window and in the display window
// alike; the dialog offers the document's pages.
TEST_F(FormprintTest, PrintingPrintsThePagesChosen) {
    formxianshi display(f.ctx);
    struct Window {
        const char* name;
        PageSurface& surface;
        PagePreview* preview;
        PrinterChooser& choosePrinter;
        QPushButton* print;
    };
    const Window windows[] = {
        {"report", window->reportPrinter(), window->VSPrinter1, window->choosePrinter, window->Command1[3]},
        {"display", display.displayPrinter(), display.VSPrinter1, display.choosePrinter, display.Command1[3]},
    };
    const struct {
        QPrinter::PrintRange range;
        int from, to;
        QStringList printed;
    } cases[] = {{QPrinter::AllPages, 0, 0, {"page 1", "page 2", "page 3", "page 4"}},
                 {QPrinter::PageRange, 2, 3, {"page 2", "page 3"}},
                 {QPrinter::PageRange, 4, 4, {"page 4"}},
                 {QPrinter::PageRange, 3, 9, {"page 3", "page 4"}}};
    QTemporaryDir dir;
    for (const Window& w : windows) {
        w.surface.startDoc(Orientation::Portrait);
        for (int page = 1; page <= 4; ++page) {
            if (page > 1) w.surface.newPage();
            w.surface.text(1000, 1000, QStringLiteral("page %1").arg(page));
        }
        w.surface.endDoc();
        w.preview->setDocument(w.surface.document());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + " from " + std::to_string(c.from));
            const QString pdf = dir.filePath(QStringLiteral("%1-%2.pdf").arg(w.name).arg(c.from));
            int offered = 0;
            w.choosePrinter = [&](QPrinter& printer, int pageCount) {
                offered = pageCount;
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                printer.setPrintRange(c.range);
                printer.setFromTo(c.from, c.to);
                return true;
            };
            QTest::mouseClick(w.print, Qt::LeftButton);
            EXPECT_EQ(offered, 4);
            EXPECT_EQ(test::pdfPages(pdf), c.printed);
        }
    }
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormprintTest, AUnitPriceLeafDrawsTheSheetOfTheNumberItKeeps) {
    // The name begins with digits: the leaf text " 3   123混凝土" must not open unit price 3123.
    for (int nn : {3, 3123}) {
        add("jdanjia1",
            {{"nn", nn}, {"name", nn == 3 ? QStringLiteral("123混凝土") : QStringLiteral("别的")}});
        add("jdanjia2", {{"nn", nn}});
    }
    add("adanjia1", {{"nn", 4}, {"bj", QStringLiteral("%")}});
    add("adanjia2", {{"nn", 4}});
    press(5);
    doubleClick("x0");
    ASSERT_EQ(preview().pageCount(), 1);
    EXPECT_TRUE(test::findText(preview().document()->pages[0], QStringLiteral(" 3  123混凝土 ")));
    doubleClick("y0");
    EXPECT_TRUE(test::findText(preview().document()->pages[0], QStringLiteral("设备规格型号及施工方法: ")));
    EXPECT_TRUE(test::findText(preview().document()->pages[0], QStringLiteral("   装置性材料费")));
    EXPECT_TRUE(f.prompter.asked().empty());
}

// The building unit-price summary of 24 unit prices shows at 60 percent beside the tree opened on the
// calculated unit prices; the picture is kept when ZV_SCREENSHOT_DIR names a folder.
TEST_F(FormprintTest, ShowsTheSummaryAtTheChosenZoomBesideTheUnitPrices) {
    const QString folder = test::screenshotFolder();
    const char* names[] = {"土方开挖", "石方开挖", "坝体混凝土", "钢筋制作安装", "帷幕灌浆", "砌石护坡"};
    for (int i = 0; i < 24; ++i)
        add("jdanjia1", {{"nn", i + 1},
                         {"name", QString::fromUtf8(names[i % 6])},
                         {"unit", 100},
                         {"price2", 12.345 * (i + 3)},
                         {"pricerengong", 310.5 * (i + 1)},
                         {"pricecailiao", 820.25 + i},
                         {"pricejixie", 99.9 * i},
                         {"priceshuijin", 40.1}});
    press(5);
    doubleClick("l1");
    const int zoom = window->Combo1->findText(QStringLiteral("60"));
    emit window->Combo1->activated(zoom);
    window->node("p")->setExpanded(true);
    window->node("p1")->setExpanded(true);
    EXPECT_EQ(preview().zoom(), 60);
    ASSERT_GE(preview().pageCount(), 1);
    EXPECT_TRUE(test::findText(preview().document()->pages[0], QStringLiteral("土方开挖")));
    EXPECT_EQ(childKeys("p1").size(), 24);
    const QRect first = window->TreeView1->visualItemRect(window->node("p1")->child(0));
    EXPECT_TRUE(window->TreeView1->viewport()->rect().intersects(first)) << "the first unit price in view";
    test::saveScreenshot(window.get(), folder, QStringLiteral("formprint"));
}

class PrintCommandTest : public test::MainWindowTest {};

TEST_F(PrintCommandTest, ShowAndPrintOpensTheReportWindowOnce) {
    openNewProject(QStringLiteral("p.mdb"));
    trigger(QStringLiteral("menuprint"));
    auto* form = window->windows().find<Formprint>();
    ASSERT_TRUE(form);
    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("打印工程"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("打印工程"));
    trigger(QStringLiteral("menuprint"));
    EXPECT_EQ(window->windows().find<Formprint>(), form);
}

// One read of the project fails, once, at each point of opening 显示及打印 over calculated unit prices
// spanning many pages: the window names the file and the cause, or lists every unit price. A list the
// file refused shows none of its unit prices, never a part of them as if the file held no more.
TEST_F(PrintCommandTest, AReadFailingAsTheWindowOpensIsToldOrEveryUnitPriceIsListed) {
    openNewProject(QStringLiteral("p.mdb"));
    Database& db = *f.ctx.ProjectDatabase;
    const int count = 120;
    {
        Transaction transaction(db);
        for (int n = 1; n <= count; ++n)
            for (const char* table : {"jdanjia1", "adanjia1"})
                db.addRow(QString::fromLatin1(table), {{"nn", n}, {"name", QString(80, u'土')}});
        transaction.commit();
    }
    test::FailingReads reads;
    const test::ReadPoints points = test::RunAtEachFailingRead(
        f, reads,
        [&] {
            trigger(QStringLiteral("menuprint"));
            auto* form = window->windows().find<Formprint>();
            ASSERT_TRUE(form);
            const int building = form->node("p1")->childCount();
            const int installation = form->node("p2")->childCount();
            window->CloseChildForms();
            if (f.prompter.asked().empty()) {
                EXPECT_EQ(building, count);
                EXPECT_EQ(installation, count);
                return;
            }
            // The one list the file refused shows nothing; the other is whole.
            EXPECT_TRUE(building == 0 || building == count) << building;
            EXPECT_EQ(building + installation, count) << building << ' ' << installation;
        },
        QStringLiteral("打印工程"));
    std::printf("read points %d: %d told the cause, %d listed every unit price\n", points.tried, points.old,
                points.tried - points.old);
    EXPECT_GT(points.tried, 10);
    EXPECT_GT(points.old, 0);
}

// Opened while another program holds the project, 显示及打印 tells the file's refusal once and waits for
// the file once, not once per list of unit prices; 刷新 once the file is free lists them.
TEST_F(PrintCommandTest, OpenedWhileTheFileIsHeldTellsItOnce) {
    openNewProject(QStringLiteral("p.mdb"));
    Database& db = *f.ctx.ProjectDatabase;
    for (const char* table : {"jdanjia1", "adanjia1"}) db.addRow(QString::fromLatin1(table), {{"nn", 1}});
    Formprint* form = nullptr;
    {
        test::FileHeldCountingWaits other(db);
        f.prompter.clear();
        trigger(QStringLiteral("menuprint"));
        form = window->windows().find<Formprint>();
        ASSERT_TRUE(form);
        EXPECT_EQ(other.waits(), 1);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("打印工程"));
        EXPECT_TRUE(f.prompter.asked().front().text.contains(QStringLiteral("正被其他程序使用")));
        EXPECT_EQ(form->node("p1")->childCount() + form->node("p2")->childCount(), 0);
    }
    f.prompter.clear();
    QTest::mouseClick(form->Command1[5], Qt::LeftButton);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(form->node("p1")->childCount(), 1);
    EXPECT_EQ(form->node("p2")->childCount(), 1);
}

// The report window's estimate tables follow 选项: the money unit and decimals chosen there and kept
// with 确定 are those of the next table drawn, while the report window stays open.
TEST_F(PrintCommandTest, TheTablesDrawnFollowTheOptionsChosen) {
    showWindow();
    openNewProject(QStringLiteral("p.mdb"));
    f.ctx.ProjectDatabase->exec(QStringLiteral("UPDATE zongliuliang SET heji = 1234567.891"));
    trigger(QStringLiteral("menuprint"));
    auto* form = window->windows().find<Formprint>();
    ASSERT_TRUE(form);
    const auto fundFlowShows = [&](const QString& amount) {
        doubleClickNode(*form, QStringLiteral("z"));
        const PageDocument* shown = form->VSPrinter1->document();
        return shown && !shown->pages.empty() && test::findText(shown->pages.front(), amount);
    };
    EXPECT_TRUE(fundFlowShows(QStringLiteral("1234567.89")));
    window->runCommand(QStringLiteral("menuxuanxiang"));
    auto* options = qobject_cast<Formxuanxiang*>(window->windows().find(QStringLiteral("Formxuanxiang")));
    ASSERT_TRUE(options);
    options->Combo1[0]->setCurrentIndex(options->Combo1[0]->findText(QStringLiteral("万元")));
    options->Combo1[1]->setCurrentIndex(options->Combo1[1]->findText(QStringLiteral("4 位")));
    QTest::mouseClick(options->Command1[0], Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windows().find(QStringLiteral("Formxuanxiang")); }));
    EXPECT_EQ(window->windows().find<Formprint>(), form);
    EXPECT_TRUE(fundFlowShows(QStringLiteral("123.4568")));
    for (const auto& a : f.prompter.asked()) ADD_FAILURE() << a.text.toStdString();
}

}  // namespace
}  // namespace zv
