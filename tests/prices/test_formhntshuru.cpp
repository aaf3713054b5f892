/*
 * Tests for Formhntshuru, the window with two grids: TDBGrid1 over the project's hnt mixes through
 * Data1, and TDBGrid2 over the standard mixes of bzHNT through Data2. The fixture replaces bzHNT
 * with three mixes and bzhnt-1 with four coefficient rows, so each expected quantity can be worked
 * out by hand. An aggregate option picks one coefficient row. Command2_0 or a right-button drag
 * adds the current standard mix scaled by it, and Command2_1 deletes the current project mix. Cell
 * edits are checked, refused ones raise the critical prompt, and accepted ones are written when
 * the window is confirmed or closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTest>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/vbnum.h"
#include "prices/formhntshuru.h"
#include "support/fixtures.h"
#include "support/gridinput.h"

using namespace zv;
using namespace zv::test;

namespace {

// Window title, also the title of every prompt.
const QString kTitle = QStringLiteral("混凝土配合比");
// Prompt for a failed add: a duplicate mix number or a missing coefficient row.
const QString kOperationFailed = QStringLiteral("操作出现错误，请改正");
// Prompt for a cell whose text is refused.
const QString kBadInput = QStringLiteral("数据输入有误，请改正！");

class MixWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("mixwindow.mdb"));
        // Standard mixes and coefficients of the tests' own, so that the figures are worked out here.
        Database& shared = *f.ctx.SharedDatabase;
        // Columns in bzHNT order: number, name, water-cement ratio, cement code, cement, stone,
        // sand, water, fly ash, admixture; mix 751 has no ratio, fly ash or admixture.
        shared.deleteAll(QStringLiteral("bzHNT"));
        shared.execScript(QStringLiteral(
            "INSERT INTO bzHNT VALUES (705, 'C20混凝土 一级配', 0.55, 74, 0.321, 0.69, 0.54, 0.125, 12.5, "
            "0.3333);"
            "INSERT INTO bzHNT VALUES (710, 'C25混凝土 二级配', 0.5, NULL, 0.1235, 0.87, 0.44, 0.15, 0, 0);"
            "INSERT INTO bzHNT VALUES (751, 'M7.5水泥砂浆', NULL, 78, 0.261, 0, 1.11, 0.157, NULL, NULL);"));
        // The table name holds a hyphen, so it is quoted; a, b, c, d scale cement, sand, stone and
        // water, and Option1_k picks row k + 1.
        shared.deleteAll(QStringLiteral("bzhnt-1"));
        shared.execScript(
            QStringLiteral("INSERT INTO \"bzhnt-1\" (a, b, c, d) VALUES (1, 1, 1, 1);"
                           "INSERT INTO \"bzhnt-1\" (a, b, c, d) VALUES (1.1, 1.1, 1.06, 1.1);"
                           "INSERT INTO \"bzhnt-1\" (a, b, c, d) VALUES (1.07, 0.98, 0.98, 1.07);"
                           "INSERT INTO \"bzhnt-1\" (a, b, c, d) VALUES (1.17, 1.06, 1.04, 1.3);"));
    }
    void TearDown() override {
        // open() sets no delete-on-close, so a closed window still exists and is deleted here,
        // before the database it uses.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
    }

    Database& db() { return *f.ctx.ProjectDatabase; }
    // Adds a project mix directly to hnt, with fixed sand, stone and water and no fly ash,
    // admixture or price.
    void addProjectMix(int nn, int cement, double cementQuantity) {
        db().addRow(QStringLiteral("hnt"), {{QStringLiteral("nn"), nn},
                                            {QStringLiteral("name"), QStringLiteral("C15混凝土 二级配")},
                                            {QStringLiteral("shuinih"), cement},
                                            {QStringLiteral("shuini1"), cementQuantity},
                                            {QStringLiteral("sha1"), 0.48},
                                            {QStringLiteral("shi1"), 0.9},
                                            {QStringLiteral("water1"), 0.15}});
    }
    std::vector<Row> mixes() { return db().readAll(QStringLiteral("hnt")); }

    void open() {
        window = new Formhntshuru(f.ctx);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void chooseRow(DataGrid* grid, int row) {
        // Clicks the number cell of the row, making it the grid's current row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, "nn"));
    }
    // The captions of the columns shown, left to right.
    QStringList shownCaptions(DataGrid* grid) {
        QStringList captions;
        QHeaderView* header = grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            // Turns each visual position into its logical column, so moved columns are listed
            // where they appear.
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                captions << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
        return captions;
    }
    // What a cell shows, through the column's own delegate.
    QString shownText(DataGrid* grid, int row, const char* field) {
        const QModelIndex index = cellIndex(grid, row, field);
        // Goes through the delegate, which shows a cement code by name in the project grid, e.g.
        // 74 as 水泥325#, while the standard grid shows the bare 74.
        auto* delegate = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(index));
        return delegate->displayText(index.data(), QLocale());
    }
    // Carries the standard grid's row across to the project grid as the right-button drag does.
    bool drop(const QString& carried, const QPoint& at) {
        QMimeData mime;
        mime.setData(DataGrid::dragMimeType(), carried.toUtf8());
        QWidget* target = window->TDBGrid1->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::RightButton, {});
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::RightButton, {});
        QCoreApplication::sendEvent(target, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::RightButton, {});
        QCoreApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
    void expectAsked(const QString& text) {
        // Exactly one prompt, with the window's title and the critical icon; clearing it leaves
        // the next check starting from none.
        ASSERT_EQ(f.prompter.asked().size(), 1u) << "exactly one message";
        EXPECT_EQ(f.prompter.asked()[0].title, kTitle);
        EXPECT_EQ(f.prompter.asked()[0].text, text);
        EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
        f.prompter.clear();
    }

    test::ContextFixture f;
    QPointer<Formhntshuru> window;
};

TEST_F(MixWindowTest, OpensWithBothGridsTheirColumnsAndTheFirstAggregate) {
    open();
    EXPECT_EQ(window->windowTitle(), kTitle);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a fixed size";
    EXPECT_EQ(window->TDBGrid1Caption->text(), QStringLiteral("选用混凝土配合比"));
    EXPECT_EQ(window->TDBGrid2Caption->text(), QStringLiteral("标准混凝土配合比"));
    EXPECT_EQ(shownCaptions(window->TDBGrid1),
              QStringList({"编号", "混凝土名称", "水泥材料号", "水泥（t）", "石子（m3）", "砂（m3）",
                           "水（t）", "粉煤灰（kg）", "外加剂（kg）"}));
    EXPECT_EQ(shownCaptions(window->TDBGrid2),
              QStringList({"编号", "混凝土名称", "水灰比", "水泥材料号", "水泥（t）", "卵石（m3）",
                           "粗砂（m3）", "水（t）", "粉煤灰（kg）", "外加剂（kg）"}));
    EXPECT_EQ(window->TDBGrid2->palette().color(QPalette::Base), QColor(252, 241, 220));
    // All three seeded standard mixes are listed.
    EXPECT_EQ(window->TDBGrid2->binding()->rowCount(), 3);
    EXPECT_EQ(shownText(window->TDBGrid2, 0, "shuinih"), QStringLiteral("74")) << "the bare code below";
    EXPECT_TRUE(window->Option1_0->isChecked());
    EXPECT_EQ(window->aggregateChoice(), 0);
    EXPECT_FALSE(window->Command2_1->isEnabled()) << "nothing to delete in a new project";
    // The splitter parts the grids: the project grid above.
    ASSERT_EQ(window->HSplitterBar1->count(), 2);
    EXPECT_TRUE(window->HSplitterBar1->widget(0)->isAncestorOf(window->TDBGrid1));
    EXPECT_TRUE(window->HSplitterBar1->widget(1)->isAncestorOf(window->TDBGrid2));
}

TEST_F(MixWindowTest, AddScalesTheCurrentStandardMixForTheChosenAggregate) {
    open();
    click(window->Option1_3);  // 中细砂、碎石
    chooseRow(window->TDBGrid2, 0);
    // With Option1_3, Command2_0 adds the current standard mix scaled by coefficient row 4 and
    // rounded to three decimals.
    click(window->Command2_0);
    EXPECT_TRUE(f.prompter.asked().empty());
    auto rows = mixes();
    ASSERT_EQ(rows.size(), 1u);
    const Row& added = rows[0];
    EXPECT_EQ(added.value(QStringLiteral("nn")).toInt(), 705);
    EXPECT_EQ(added.value(QStringLiteral("name")).toString(), QStringLiteral("C20混凝土 一级配"));
    EXPECT_EQ(added.value(QStringLiteral("shuinih")).toInt(), 74);
    // Row 4: 0.321 × 1.17 = 0.37557, 0.54 × 1.06 = 0.5724, 0.69 × 1.04 = 0.7176; the water coefficient
    // 1.3 as a single is 1.29999995..., so 0.125 × it is 0.1624999..., not the tie 0.1625.
    EXPECT_EQ(added.value(QStringLiteral("shuini1")).toDouble(), 0.376);
    EXPECT_EQ(added.value(QStringLiteral("sha1")).toDouble(), 0.572);
    EXPECT_EQ(added.value(QStringLiteral("shi1")).toDouble(), 0.718);
    EXPECT_EQ(added.value(QStringLiteral("water1")).toDouble(), 0.162);
    EXPECT_EQ(added.value(QStringLiteral("fen1")).toDouble(), 12.5) << "no coefficient";
    EXPECT_EQ(added.value(QStringLiteral("wai1")).toDouble(), 0.3333) << "and no rounding";
    // The price column stays null until the mix calculation runs.
    EXPECT_TRUE(added.isNull(QStringLiteral("price"))) << "prices wait for 计算混凝土";
    EXPECT_EQ(window->Data1->position(), 0);
    EXPECT_EQ(shownText(window->TDBGrid1, 0, "shuinih"), QStringLiteral("水泥325#"));
    EXPECT_TRUE(window->Command2_1->isEnabled());

    // A standard mix without a cement code takes 水泥425#; the first aggregate still rounds.
    click(window->Option1_0);
    chooseRow(window->TDBGrid2, 1);
    click(window->Command2_0);
    rows = mixes();
    ASSERT_EQ(rows.size(), 2u);
    // Mix 710 has a null cement code, which becomes 76, shown as 水泥425#; 0.1235 × 1 comes out as
    // 0.124.
    EXPECT_EQ(rows[1].value(QStringLiteral("shuinih")).toInt(), 76);
    EXPECT_EQ(rows[1].value(QStringLiteral("shuini1")).toDouble(), 0.124);
    EXPECT_EQ(window->Data1->position(), 1) << "the new mix is the current one";
    EXPECT_EQ(shownText(window->TDBGrid1, 1, "shuinih"), QStringLiteral("水泥425#"));

    // A mix number the project has already is refused and nothing is added.
    click(window->Command2_0);
    expectAsked(kOperationFailed);
    EXPECT_EQ(mixes().size(), 2u);
}

// Delete asks nothing and removes the current mix; with the last one gone, the button is disabled.
TEST_F(MixWindowTest, DeleteRemovesTheCurrentMixAtOnceAndIsOffOnceNoneIsLeft) {
    addProjectMix(703, 74, 0.273);
    addProjectMix(704, 76, 0.242);
    open();
    EXPECT_TRUE(window->Command2_1->isEnabled());
    chooseRow(window->TDBGrid1, 1);
    click(window->Command2_1);
    EXPECT_TRUE(f.prompter.asked().empty()) << "no question";
    auto rows = mixes();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("nn")).toInt(), 703);
    EXPECT_EQ(window->Data1->rowCount(), 1);
    click(window->Command2_1);
    EXPECT_TRUE(mixes().empty());
    EXPECT_FALSE(window->Command2_1->isEnabled());
}

TEST_F(MixWindowTest, RightButtonDragOfAStandardMixOntoTheProjectGridAddsIt) {
    open();
    click(window->Option1_1);  // 粗砂、碎石
    // The right button makes the pressed standard row current and starts the drag from it.
    QTest::mousePress(window->TDBGrid2->viewport(), Qt::RightButton, {},
                      cellCentre(window->TDBGrid2, 2, "nn"));
    QTest::mouseRelease(window->TDBGrid2->viewport(), Qt::RightButton, {},
                        cellCentre(window->TDBGrid2, 2, "nn"));
    ASSERT_EQ(window->Data2->position(), 2);
    const QString carried = window->TDBGrid2->dragText(2);

    // Dropped on the empty project grid: the first mix needs no row to land on.
    EXPECT_TRUE(drop(carried, QPoint(20, 20)));
    auto rows = mixes();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("nn")).toInt(), 751);
    // Row 2: 0.261 × 1.1 = 0.2871, 1.11 × 1.1 = 1.221, 0 × 1.06; water 0.157 × 1.10000002 = 0.1727...
    EXPECT_EQ(rows[0].value(QStringLiteral("shuini1")).toDouble(), 0.287);
    EXPECT_EQ(rows[0].value(QStringLiteral("sha1")).toDouble(), 1.221);
    EXPECT_EQ(rows[0].value(QStringLiteral("shi1")).toDouble(), 0);
    EXPECT_EQ(rows[0].value(QStringLiteral("water1")).toDouble(), 0.173);
    // A null fly ash in the standard mix stays null in the project.
    EXPECT_TRUE(rows[0].isNull(QStringLiteral("fen1")));

    // Onto a row of the grid, as 添加: the standard grid's current mix.
    chooseRow(window->TDBGrid2, 0);
    EXPECT_TRUE(drop(window->TDBGrid2->dragText(0), cellCentre(window->TDBGrid1, 0, "name")));
    rows = mixes();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value(QStringLiteral("nn")).toInt(), 705);
    // The drop lands on a row and adds the standard grid's current mix, as Command2_0 does.
    EXPECT_EQ(window->Data1->rowCount(), 2);

    // Anything but the standard grid's current row is not taken.
    EXPECT_FALSE(drop(window->TDBGrid2->dragText(1), cellCentre(window->TDBGrid1, 0, "name")));
    // A text not taken from the standard grid, dropped on empty space, is refused too.
    EXPECT_FALSE(drop(QStringLiteral("g10365"), QPoint(20, 100)));
    EXPECT_EQ(mixes().size(), 2u);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MixWindowTest, NumericCellsRefuseBadTextWithTheMessage) {
    addProjectMix(703, 74, 0.273);
    addProjectMix(704, 76, 0.242);
    open();
    struct Case {
        const char* field;
        const char* text;
        bool taken;
    };
    // The mix number is refused when it duplicates 704 of row 2, is 700, 800 or 720.5, or is
    // empty; an empty fly ash is accepted, as null.
    const Case cases[] = {
        {"shuini1", "abc", false}, {"shuini1", "0.3x", false}, {"water1", "1e400", false},
        {"nn", "704", false},      {"nn", "700", false},       {"nn", "800", false},
        {"nn", "720.5", false},    {"nn", "", false},          {"shuini1", "0.35", true},
        {"fen1", "", true},        {"wai1", "1.2E-1", true},   {"nn", "720", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        // The cell's value before the edit, to check that a refused edit puts it back.
        const QString before = cellIndex(window->TDBGrid1, 0, c.field).data().toString();
        ASSERT_TRUE(typeInto(window->TDBGrid1, 0, c.field, QString::fromLatin1(c.text)));
        const QString shown = cellIndex(window->TDBGrid1, 0, c.field).data().toString();
        if (c.taken) {
            EXPECT_TRUE(f.prompter.asked().empty());
            // vb::val compares the values as numbers, so "1.2E-1" typed and 0.12 shown count as
            // equal.
            EXPECT_EQ(vb::val(shown), vb::val(QString::fromLatin1(c.text)));
        } else {
            expectAsked(kBadInput);
            EXPECT_EQ(shown, before) << "the cell goes back to what it held";
        }
    }
    // The accepted edits go into the table when the window closes.
    click(window->Command1_1);
    EXPECT_FALSE(window->isVisible());
    const Row first = mixes()[0];
    EXPECT_EQ(first.value(QStringLiteral("nn")).toInt(), 720);
    EXPECT_EQ(first.value(QStringLiteral("shuini1")).toDouble(), 0.35);
    EXPECT_TRUE(first.isNull(QStringLiteral("fen1")));
    EXPECT_EQ(first.value(QStringLiteral("wai1")).toDouble(), 0.12);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(MixWindowTest, CementIsChosenByNameAndStoredAsItsCode) {
    addProjectMix(703, 74, 0.273);
    open();
    DataGrid* grid = window->TDBGrid1;
    QComboBox* combo = openList(grid, 0, "shuinih");
    ASSERT_TRUE(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    // The list offers cements by name; index 3, 水泥525#, is stored as code 78.
    EXPECT_EQ(items, QStringList({"水泥", "水泥325#", "水泥425#", "水泥525#"}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("水泥325#"));
    combo->setCurrentIndex(3);
    confirm(combo);
    EXPECT_EQ(shownText(grid, 0, "shuinih"), QStringLiteral("水泥525#"));
    // Command1_0 writes the chosen code, without closing the window.
    click(window->Command1_0);
    EXPECT_EQ(mixes()[0].value(QStringLiteral("shuinih")).toInt(), 78);
}

TEST_F(MixWindowTest, ConfirmReadsBothGridsAgainAndStaysOpen) {
    open();
    // Edits made behind the window show only after Command1_0 reads both grids again.
    addProjectMix(703, 74, 0.273);
    f.ctx.SharedDatabase->exec(QStringLiteral("DELETE FROM bzHNT WHERE nn = 751"));
    EXPECT_EQ(window->Data1->rowCount(), 0);
    click(window->Command1_0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Data1->rowCount(), 1);
    EXPECT_EQ(window->Data2->rowCount(), 2);
    EXPECT_TRUE(window->Command2_1->isEnabled());
    // Reading the tables again keeps the nine shown columns as they were.
    EXPECT_EQ(shownCaptions(window->TDBGrid1).size(), 9) << "the columns stay as laid out";
}

TEST_F(MixWindowTest, AddWithoutCoefficientsFailsWithTheMessage) {
    // Deletes only coefficient row 4 (a = 1.17), so Option1_3, which needs that row, cannot scale
    // the mix.
    f.ctx.SharedDatabase->execScript(QStringLiteral("DELETE FROM \"bzhnt-1\" WHERE a > 1.1"));
    open();
    click(window->Option1_3);
    click(window->Command2_0);
    expectAsked(kOperationFailed);
    EXPECT_TRUE(mixes().empty());
}

// Five mixes added from the template's standard ones stand in view in the project's grid under the
// window's captions; the picture is kept when ZV_SCREENSHOT_DIR names a folder.
TEST(MixWindow, ShowsTheAddedMixesInViewUnderItsCaptions) {
    const QString folder = test::screenshotFolder();
    // Builds its own fixture on the shared databases as they are, without the seeded mixes, so the
    // project may already hold mixes.
    test::ContextFixture f;
    f.openSharedDatabases();
    f.openProject(QStringLiteral("shot.mdb"));
    Formhntshuru window(f.ctx);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int mixesBefore = window.Data1->rowCount();
    // Adds standard rows 1, 5, 9 and 13 with the default aggregate, then row 7 with Option1_3:
    // five new mixes in all.
    for (int row : {1, 5, 9, 13}) {
        window.Data2->moveTo(row);
        QTest::mouseClick(window.Command2_0, Qt::LeftButton);
    }
    QTest::mouseClick(window.Option1_3, Qt::LeftButton);
    window.Data2->moveTo(7);
    QTest::mouseClick(window.Command2_0, Qt::LeftButton);
    EXPECT_EQ(window.Data1->rowCount(), mixesBefore + 5);
    // All the mixes, old and new, must lie in view in the project grid.
    test::expectRowsInView(window.TDBGrid1, mixesBefore + 5);
    const QRect chosen = window.TDBGrid2->visualRect(window.TDBGrid2->currentIndex());
    EXPECT_TRUE(window.TDBGrid2->viewport()->rect().intersects(chosen)) << "the standard mix chosen last";
    test::expectCaptionsShownWhole(&window);
    test::saveScreenshot(&window, folder, QStringLiteral("mixes"));
    window.close();
    // The window closes before the project database is reset.
    f.ctx.ProjectDatabase.reset();
}

class MixCommandTest : public test::MainWindowTest {};

TEST_F(MixCommandTest, MenuShowsTheWindowOnceAndTheCalculationPricesTheMixes) {
    openNewProject(QStringLiteral("commands.mdb"));
    // The menu item and command "x2" must reach the one window, found by its object name.
    trigger(QStringLiteral("menuhnt"));
    auto* mixWindow = qobject_cast<Formhntshuru*>(window->windows().find(QStringLiteral("Formhntshuru")));
    ASSERT_TRUE(mixWindow);
    EXPECT_TRUE(mixWindow->isVisible());
    EXPECT_GT(mixWindow->Data2->rowCount(), 0) << "the shipped standard mixes";
    trigger(QStringLiteral("x2"));
    EXPECT_EQ(window->windows().find(QStringLiteral("Formhntshuru")), mixWindow)
        << "raised, not a second one";
    // Adds the first shipped standard mix to the project.
    QTest::mouseClick(mixWindow->Command2_0, Qt::LeftButton);

    Database& db = *f.ctx.ProjectDatabase;
    // Only material 74 gets a price, so the mix price is its cement alone.
    db.deleteAll(QStringLiteral("jcailiao1"));
    db.addRow(QStringLiteral("jcailiao1"), {{QStringLiteral("nn"), 74}, {QStringLiteral("price4"), 400}});
    // menujshnt prices the project's mixes: 0.237 t × 400 = 94.8.
    trigger(QStringLiteral("menujshnt"));
    const auto rows = db.readAll(QStringLiteral("hnt"));
    ASSERT_EQ(rows.size(), 1u);
    // The first shipped standard mix, C10 一级配 with 0.237 t of cement 74 at 400; the other
    // materials are not in the list and cost nothing.
    EXPECT_EQ(rows[0].value(QStringLiteral("nn")).toInt(), 701);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("price")).toDouble(), 94.8);
    EXPECT_TRUE(f.prompter.asked().empty());
}

}  // namespace
