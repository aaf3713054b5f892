/*
 * Tests for the material price input window, formcailiaoshuru. MaterialWindowTest opens the shared
 * databases and a fresh project, makes sure winwater exists, then seeds jcailiao1 rows with
 * addMaterial before open() builds and shows the window. MaterialWindow wraps that window so a
 * test can click and type into the TDBGrid2 cells by field name, read back cell text, row colour
 * and which ">>" buttons show. Each test checks the grid and also the rows stored in the project
 * file. The fixture's prompter records every message the window shows and returns answers queued
 * with push() before the click that asks. The shell tests instead open the window through the main
 * window's MENUCAILIAO1 action.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/windowregistry.h"
#include "prices/formcailiaoshuru.h"
#include "prices/materiallist.h"
#include "support/fixtures.h"
#include "support/gridinput.h"

using namespace zv;

namespace {

// Source literals are UTF-8, so the Chinese captions and names are built with fromUtf8 to compare
// equal to the window's QStrings.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The title every refused-input message must carry.
const QString kTitle = QStringLiteral("材料价格输入");
// The foreground expected on a row that has no source price, whether yuanjia is 0 or empty.
const QColor kRed(250, 0, 0);

// The switches of the utility prices live in the first row of winwater, which the utility prices
// bring into the template; a template without it yet gets the two rows here.
void ensureWinwater(Database& db) {
    // A project that already has winwater keeps its table and rows untouched.
    if (db.hasTable(QStringLiteral("winwater"))) return;
    // Two rows are inserted; setSwitches edits only the first, which holds K1 to K3.
    db.execScript(QStringLiteral(
        "CREATE TABLE winwater (K1 BOOLEAN DEFAULT 0, K2 BOOLEAN DEFAULT 0, K3 BOOLEAN DEFAULT 0, XS2 REAL,"
        " LOST REAL, TANXIAO REAL, VOL REAL, kind INTEGER, P1 INTEGER, P2 INTEGER, P3 INTEGER, P4 INTEGER,"
        " P5 INTEGER, P6 INTEGER, N1 REAL, N2 REAL, N3 REAL, N4 REAL, N5 REAL, N6 REAL, gongshi TEXT,"
        " price REAL);"
        "INSERT INTO winwater (kind) VALUES (0);"
        "INSERT INTO winwater (kind) VALUES (0);"));
}

void setSwitches(Database& db, int k1, int k2, int k3) {
    // front() needs at least one row, which ensureWinwater provides.
    const Row first = db.readAll(QStringLiteral("winwater")).front();
    db.editRow(QStringLiteral("winwater"), first.rowid,
               {{QStringLiteral("K1"), k1}, {QStringLiteral("K2"), k2}, {QStringLiteral("K3"), k3}});
}

// Drives one material window over a fresh project.
class MaterialWindow {
  public:
    // Holds the window without owning it; the fixture's TearDown or a test deletes it.
    explicit MaterialWindow(formcailiaoshuru* window) : w(window) {}

    // Cells are addressed by field name, so the tests do not depend on column order or hidden
    // columns.
    void clickCell(int row, const char* field) const { test::clickCell(w->TDBGrid2, row, field); }
    bool typeInto(int row, const char* field, const QString& text) const {
        return test::typeInto(w->TDBGrid2, row, field, text);
    }
    QString cell(int row, const char* field) const {
        // column() turns the field name into the model column; the result is the display text, so
        // numbers come back as the grid formats them.
        return w->TDBGrid2->model()->index(row, w->column(field)).data().toString();
    }
    QColor textColour(int row) const {
        // A row drawn in the grid's normal style has no ForegroundRole data, so this gives an
        // invalid QColor, which the tests check with isValid().
        return w->TDBGrid2->model()->index(row, w->column("name")).data(Qt::ForegroundRole).value<QColor>();
    }
    void click(QAbstractButton* button) const { QTest::mouseClick(button, Qt::LeftButton); }
    void clickSwitch(int i) const {
        // The Check1 boxes sit on the second tab; making it current first lets the mouse click
        // reach a shown box.
        w->SSTab1->setCurrentIndex(1);
        click(w->Check1[i]);
    }
    // Which ">>" buttons show, as "101".
    QString shownButtons() const {
        // One character per Command3 button in order: with K1 on, K2 off and K3 on this gives
        // "101".
        QString shown;
        for (QPushButton* button : w->Command3) shown += button->isHidden() ? u'0' : u'1';
        return shown;
    }

    // Public so tests can reach the window's grids, buttons and bindings directly.
    formcailiaoshuru* w;
};

class MaterialWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Shared databases open before the project, and winwater is ensured after, since it lives
        // in the project file.
        f.openSharedDatabases();
        f.openProject(QStringLiteral("w.mdb"));
        ensureWinwater(db());
    }
    void TearDown() override {
        // data() is null once the window is gone, and deleting null does nothing; the window goes
        // before the project database is released.
        delete window.data();
        f.ctx.ProjectDatabase.reset();
    }

    Database& db() { return *f.ctx.ProjectDatabase; }
    // Every material gets unit "t"; yuanjia is a QVariant so a test can store an empty price.
    void addMaterial(int code, const char* name, const QVariant& yuanjia) {
        db().addRow(QStringLiteral("jcailiao1"), {{QStringLiteral("nn"), code},
                                                  {QStringLiteral("name"), s(name)},
                                                  {QStringLiteral("unit"), QStringLiteral("t")},
                                                  {QStringLiteral("yuanjia"), yuanjia}});
    }
    QList<int> storedCodes() {
        QList<int> codes;
        // Codes come back in stored order, which the delete and rebuild tests compare as lists.
        for (const Row& row : db().readAll(QStringLiteral("jcailiao1"))) codes << row.value("nn").toInt();
        return codes;
    }
    QVariant stored(int code, const char* field) {
        const auto row = db().seekFirst(QStringLiteral("jcailiao1"), QStringLiteral("nn"), code);
        // A code with no row yields a null QVariant, which the numeric-cell test tells apart from
        // 0 with isNull.
        return row ? row->value(QString::fromLatin1(field)) : QVariant();
    }
    MaterialWindow open() {
        // Each call builds a new window and overwrites the pointer, so a test opening twice
        // deletes the old one first.
        window = new formcailiaoshuru(f.ctx);
        window->show();
        QApplication::setActiveWindow(window);
        // EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions
        // returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return MaterialWindow(window);
    }

    test::ContextFixture f;
    QPointer<formcailiaoshuru> window;
};

TEST_F(MaterialWindowTest, LoadShowsTheListTheSwitchesAndTheCatalogue) {
    addMaterial(44, "钢筋", 3500);
    addMaterial(72, "水泥", 300);
    setSwitches(db(), 1, 0, 1);
    const MaterialWindow m = open();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("材料价格输入   "));
    EXPECT_EQ(window->SSTab1->currentIndex(), 0);
    EXPECT_EQ(window->SSTab1->tabText(1), s("风、水、电"));
    QStringList captions;
    QHeaderView* header = window->TDBGrid2->horizontalHeader();
    // Sections are walked in visual order and hidden ones skipped, so the list reads as the user
    // sees it; the price column must be hidden.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            captions << window->TDBGrid2->model()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(captions.join(u','), s("材料号,名称,单位,原价,运距,运价,采管费(%)")) << "no price column";
    EXPECT_EQ(m.cell(1, "name"), s("水泥"));
    EXPECT_TRUE(window->Command2[3]->isEnabled());

    // Seeded switches 1,0,1; turning K2 on gives "111", then turning K1 off gives "011".
    EXPECT_EQ(m.shownButtons(), QStringLiteral("101"));
    m.clickSwitch(1);
    EXPECT_EQ(m.shownButtons(), QStringLiteral("111"));
    m.clickSwitch(0);
    EXPECT_EQ(m.shownButtons(), QStringLiteral("011"));
    // The buttons follow the boxes at once, but winwater is written only when Command6[0] is
    // clicked.
    EXPECT_EQ(db().readAll(QStringLiteral("winwater")).front().value("K2").toInt(), 0) << "kept until 确定";
    m.click(window->Command6[0]);
    const Row first = db().readAll(QStringLiteral("winwater")).front();
    EXPECT_EQ(first.value("K1").toInt(), 0);
    EXPECT_EQ(first.value("K2").toInt(), 1);
    EXPECT_EQ(first.value("K3").toInt(), 1);
    EXPECT_EQ(m.shownButtons(), QStringLiteral("011"));

    EXPECT_EQ(window->TDBGrid1Caption->text(), s("材料"));
    QAbstractItemModel* catalogue = window->TDBGrid1->model();
    EXPECT_EQ(catalogue->headerData(0, Qt::Horizontal).toString(), s("材料编号"));
    EXPECT_EQ(catalogue->headerData(2, Qt::Horizontal).toString(), s("材料单位"));
    // The catalogue lists every row of the shared matname table, read-only and on its own
    // background colour.
    EXPECT_EQ(catalogue->rowCount(), f.ctx.SharedDatabase->count(QStringLiteral("matname")));
    EXPECT_EQ(catalogue->index(0, 1).data().toString(), s("汽油"));
    EXPECT_FALSE(window->TDBGrid1->allowUpdate());
    EXPECT_EQ(window->TDBGrid1->palette().color(QPalette::Base), QColor(252, 241, 220));
}

TEST_F(MaterialWindowTest, RowsWithoutASourcePriceAreRed) {
    addMaterial(1, "汽油", 0);
    addMaterial(2, "柴油", 4.3);
    addMaterial(3, "电", QVariant());
    const MaterialWindow m = open();

    // Row 0 has yuanjia 0, row 2 an empty yuanjia; both draw red, row 1 with 4.3 does not.
    EXPECT_EQ(m.textColour(0), kRed);
    EXPECT_FALSE(m.textColour(1).isValid()) << "the grid's normal style";
    EXPECT_EQ(m.textColour(2), kRed) << "an empty price is no price either";
    EXPECT_FALSE(window->TDBGrid2->model()->index(0, 1).data(Qt::FontRole).value<QFont>().bold());

    // The colour follows a typed price at once: 4.5 clears the red, 0 brings it back.
    ASSERT_TRUE(m.typeInto(0, "yuanjia", QStringLiteral("4.5")));
    EXPECT_FALSE(m.textColour(0).isValid()) << "drawn normally once a price is entered";
    ASSERT_TRUE(m.typeInto(1, "yuanjia", QStringLiteral("0")));
    EXPECT_EQ(m.textColour(1), kRed);
}

TEST_F(MaterialWindowTest, NumericCellsRefuseTextThatIsNoNumber) {
    addMaterial(44, "钢筋", 3500);
    // yju starts at 12, so a refused entry can be seen to leave that value in place.
    db().editRow(QStringLiteral("jcailiao1"), db().readAll(QStringLiteral("jcailiao1")).front().rowid,
                 {{QStringLiteral("yju"), 12}});
    const MaterialWindow m = open();
    struct Case {
        const char* field;
        const char* typed;
        bool refused;
        QVariant stored;  // after 确定
    };
    // Comma decimals and text are refused, as is 1e400, which overflows a double; spaces are
    // trimmed, "-.5" gives -0.5, "1E1" gives 10, and empty text stores null.
    const Case cases[] = {
        {"yju", "abc", true, 12.0},     {"yju", "1,5", true, 12.0},  {"yja", "1e400", true, 0.0},
        {"yju", " 2.5 ", false, 2.5},   {"yja", "-.5", false, -0.5}, {"cgf", "1E1", false, 10.0},
        {"yju", "", false, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared per case so the message count covers only this entry.
        f.prompter.clear();
        const QString before = m.cell(0, c.field);
        ASSERT_TRUE(m.typeInto(0, c.field, s(c.typed)));
        if (c.refused) {
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            EXPECT_EQ(f.prompter.asked()[0].title, kTitle);
            EXPECT_EQ(f.prompter.asked()[0].text, s("数据输入有误，请改正！"));
            EXPECT_EQ(m.cell(0, c.field), before) << "the cell keeps its value";
        } else {
            EXPECT_TRUE(f.prompter.asked().empty());
        }
        // Command2[1] writes the row, and the stored value is then read from the file.
        m.click(window->Command2[1]);
        const QVariant got = stored(44, c.field);
        EXPECT_EQ(got.isNull(), c.stored.isNull());
        if (!c.stored.isNull()) {
            EXPECT_EQ(got.toDouble(), c.stored.toDouble());
        }
    }
    EXPECT_TRUE(f.prompter.asked().empty()) << "names take any text";
    // The code column opens no editor, since the codes come from the rebuild.
    test::openEditor(window->TDBGrid2, 0, "nn");
    EXPECT_FALSE(window->TDBGrid2->isEditing()) << "the code comes from the rebuild";
}

// A figure typed on the locked code of a material goes nowhere, though another material's code begins
// with it: the name typed after Tab renames that material and no other, in the file too.
TEST_F(MaterialWindowTest, AFigureTypedOnTheLockedCodeRenamesNoOtherMaterial) {
    addMaterial(1, "汽油", 1);
    addMaterial(2, "柴油", 2);
    addMaterial(3, "电", 3);
    const struct {
        const char* how;
        std::function<void(const MaterialWindow&)> list;
        const char* typed;  // another material's code
    } cases[] = {
        {"the list as stored", [](const MaterialWindow&) {}, "2"},
        {"the list 统计材料 made",
         [&](const MaterialWindow& m) {
             f.prompter.push(Prompter::Answer::No);
             m.click(window->Command2[0]);
         },
         "9"},
    };
    // Each material's code and name, as the file holds them.
    const auto names = [&] {
        QStringList named;
        for (const Row& row : db().readAll(QStringLiteral("jcailiao1")))
            named << row.value("nn").toString() + u' ' + row.value("name").toString();
        return named;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The window opened afresh for each case: Qt joins keys typed in quick succession into one
        // search, so each case starts on a grid that has seen no key.
        delete window.data();
        const MaterialWindow m = open();
        DataGrid* grid = window->TDBGrid2;
        c.list(m);
        ASSERT_EQ(m.cell(0, "nn"), QStringLiteral("1"));
        // The expected file is the current one with only material 1 renamed to XYZ.
        QStringList expected = names();
        const qsizetype first = expected.indexOf(s("1 汽油"));
        ASSERT_GE(first, 0);
        expected[first] = QStringLiteral("1 XYZ");

        m.clickCell(0, "nn");
        test::typeAtCursor(grid, QString::fromLatin1(c.typed));
        // The typed figure must not move the cursor to the row whose code begins with it.
        EXPECT_EQ(grid->currentIndex(), test::cellIndex(grid, 0, "nn"));
        test::pressAtCursor(grid, Qt::Key_Tab);
        test::typeAtCursor(grid, QStringLiteral("XYZ"));
        test::pressAtCursor(grid, Qt::Key_Return);
        // Clicking another row commits the name edit before the file is read.
        m.clickCell(2, "name");

        // Joined into std::string so a failure prints both lists readably.
        EXPECT_EQ(names().join(u'|').toStdString(), expected.join(u'|').toStdString());
        EXPECT_EQ(m.cell(0, "name"), QStringLiteral("XYZ"));
    }
    // Only the second case asks anything: the rebuild question answered No.
    EXPECT_EQ(f.prompter.asked().size(), 1u) << "only 统计材料's question";
}

TEST_F(MaterialWindowTest, DeleteRemovesTheCurrentRowWithoutAskingUntilNoneIsLeft) {
    addMaterial(1, "汽油", 1);
    addMaterial(2, "柴油", 2);
    addMaterial(3, "电", 3);
    const MaterialWindow m = open();

    m.clickCell(1, "name");
    // Row 1, code 2, is current; Command2[3] deletes it without a question.
    m.click(window->Command2[3]);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(storedCodes(), QList<int>({1, 3}));
    // Data10, the grid's binding, moves on to the row after the one deleted.
    EXPECT_EQ(window->Data10->value(QStringLiteral("nn")).toInt(), 3) << "on to the next row";
    EXPECT_EQ(m.cell(1, "nn"), QStringLiteral("3")) << "the grid shows the rows that are left";
    EXPECT_EQ(window->TDBGrid2->currentIndex().row(), 1);
    m.click(window->Command2[3]);
    EXPECT_EQ(storedCodes(), QList<int>({1}));
    EXPECT_TRUE(window->Command2[3]->isEnabled());
    m.click(window->Command2[3]);
    EXPECT_TRUE(storedCodes().isEmpty());
    // Deleting the last row leaves position -1 and disables the delete button.
    EXPECT_EQ(window->Data10->position(), -1);
    EXPECT_FALSE(window->Command2[3]->isEnabled()) << "no current row to delete";
}

TEST_F(MaterialWindowTest, RebuildAsksWhetherTheEnteredPricesStay) {
    // A unit price B1 using material 44 and an input row naming it seed a rebuild that keeps 44;
    // code 300 is used by nothing and is dropped.
    db().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")},
                                          {QStringLiteral("kindt"), 1},
                                          {QStringLiteral("n1"), 44},
                                          {QStringLiteral("m1"), 2}});
    db().addRow(QStringLiteral("jdanjiashuru"),
                {{QStringLiteral("nn"), 1}, {QStringLiteral("de1"), QStringLiteral("B1")}});
    addMaterial(44, "螺纹钢", 3500);
    addMaterial(300, "旧料", 1);
    db().addRow(QStringLiteral("jcailiao2"), {{QStringLiteral("NN"), 9}});
    const MaterialWindow m = open();

    // Cancel must leave both jcailiao1 and jcailiao2 as they were.
    f.prompter.push(Prompter::Answer::Cancel);
    m.click(window->Command2[0]);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    const auto& question = f.prompter.asked()[0];
    EXPECT_EQ(question.title, s("统计材料"));
    EXPECT_EQ(question.text, s("已输入的材料价格是否有效？"));
    EXPECT_EQ(question.icon, Prompter::Icon::Question);
    EXPECT_EQ(question.buttons, Prompter::Buttons::YesNoCancel);
    EXPECT_EQ(storedCodes(), QList<int>({44, 300})) << "Cancel changes nothing";
    EXPECT_EQ(db().count(QStringLiteral("jcailiao2")), 1);

    // Yes keeps what was entered, the price still being typed included.
    ASSERT_TRUE(m.typeInto(0, "yuanjia", QStringLiteral("3600")));
    f.prompter.push(Prompter::Answer::Yes);
    m.click(window->Command2[0]);
    EXPECT_EQ(f.prompter.asked().size(), 2u);
    QList<int> expected;
    // The rebuild gives codes 1 to 15 followed by 44; the seeded 300 is gone.
    for (int code = 1; code <= 15; ++code) expected << code;
    expected << 44;
    EXPECT_EQ(storedCodes(), expected);
    EXPECT_EQ(stored(44, "name").toString(), s("螺纹钢"));
    EXPECT_EQ(stored(44, "yuanjia").toDouble(), 3600.0);
    // Yes keeps jcailiao2 with one more row; No below empties it.
    EXPECT_EQ(db().count(QStringLiteral("jcailiao2")), 2) << "the list as it stood";
    EXPECT_EQ(window->TDBGrid2->model()->rowCount(), 16) << "the grid shows the new list";
    EXPECT_EQ(m.cell(15, "name"), s("螺纹钢"));
    EXPECT_EQ(m.cell(0, "name"), s("汽油"));

    // No drops entered prices: material 44 is renamed from the catalogue, its price is 0 and its
    // row turns red.
    f.prompter.push(Prompter::Answer::No);
    m.click(window->Command2[0]);
    EXPECT_EQ(storedCodes(), expected);
    EXPECT_EQ(stored(44, "name").toString(), s("钢筋")) << "named from the catalogue";
    EXPECT_EQ(stored(44, "yuanjia").toDouble(), 0.0);
    EXPECT_EQ(db().count(QStringLiteral("jcailiao2")), 0);
    EXPECT_EQ(f.prompter.asked().size(), 3u) << "no message besides the questions";
    EXPECT_EQ(m.textColour(15), kRed);
}

class MaterialWindowShellTest : public test::MainWindowTest {};

// Over the main window on a large and a small screen the window shows the sample list with its
// figures, and its other two pages their captions whole; the pictures are kept when
// ZV_SCREENSHOT_DIR names a folder.
TEST_F(MaterialWindowShellTest, ShowsTheSampleListOnEveryScreenAndItsOtherPagesWhole) {
    const QString folder = test::screenshotFolder();
    openNewProject(QStringLiteral("w.mdb"));
    Database& db = *f.ctx.ProjectDatabase;
    ensureWinwater(db);
    struct Sample {
        int code;
        double yuanjia, yju, yja, cgf;
    };
    const Sample samples[] = {{1, 4.30, 30, 0.0006, 3}, {2, 3.90, 30, 0.0006, 3}, {3, 0.5, 0, 0, 0},
                              {4, 0.12, 0, 0, 0},       {5, 0.7, 0, 0, 0},        {6, 0, 0, 0, 0},
                              {10, 45, 12, 0.8, 3},     {11, 50, 12, 0.8, 3},     {44, 3400, 60, 0.6, 3},
                              {76, 330, 80, 0.55, 3},   {80, 6.2, 120, 0.0008, 3}};
    for (const Sample& sample : samples) {
        // Names and units come from the shared catalogue; each sample code must exist there, as
        // named is dereferenced unchecked.
        const auto named =
            f.ctx.SharedDatabase->seekFirst(QStringLiteral("matname"), QStringLiteral("nn"), sample.code);
        db.addRow(QStringLiteral("jcailiao1"), {{QStringLiteral("nn"), sample.code},
                                                {QStringLiteral("name"), named->value("name")},
                                                {QStringLiteral("unit"), named->value("unit")},
                                                {QStringLiteral("yuanjia"), sample.yuanjia},
                                                {QStringLiteral("yju"), sample.yju},
                                                {QStringLiteral("yja"), sample.yja},
                                                {QStringLiteral("cgf"), sample.cgf}});
    }
    setSwitches(db, 0, 1, 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The menu action opens the window, which is then looked up in the main window's registry by
    // class name.
    trigger(QStringLiteral("MENUCAILIAO1"));
    auto* materials =
        qobject_cast<formcailiaoshuru*>(window->windows().find(QStringLiteral("formcailiaoshuru")));
    ASSERT_TRUE(materials);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(materials));
    const MaterialWindow m(materials);
    for (const test::ScreenSize size : test::kScreenSizes) {
        window->resize(size.width, size.height);
        // Opened centred over the main window, as on a screen of that size.
        materials->move(window->mapToGlobal(window->rect().center()) - materials->rect().center());
        m.clickCell(2, "yuanjia");
        EXPECT_EQ(materials->TDBGrid2->currentIndex().row(), 2) << size.width << " wide";
        EXPECT_EQ(m.cell(2, "yuanjia").toDouble(), 0.5);
        // At least three rows must show, so the clicked third row is visible at each size.
        test::expectRowsInView(materials->TDBGrid2, 3);
        EXPECT_EQ(materials->TDBGrid2->model()->rowCount(), std::size(samples));
        test::saveScreenshot(window.get(), folder, QStringLiteral("materials"));
    }
    for (int page : {1, 2}) {
        // Pages 1 and 2 hold the switches and the catalogue; each must show its captions uncut.
        materials->SSTab1->setCurrentIndex(page);
        test::expectCaptionsShownWhole(materials);
        test::saveScreenshot(
            materials, folder,
            page == 1 ? QStringLiteral("materials_switches") : QStringLiteral("materials_catalogue"));
    }
}

TEST_F(MaterialWindowShellTest, TheArrowButtonsShowEachUtilityWindowOnce) {
    openNewProject(QStringLiteral("u.mdb"));
    ensureWinwater(*f.ctx.ProjectDatabase);
    setSwitches(*f.ctx.ProjectDatabase, 1, 1, 1);
    trigger(QStringLiteral("MENUCAILIAO1"));
    auto* materials =
        qobject_cast<formcailiaoshuru*>(window->windows().find(QStringLiteral("formcailiaoshuru")));
    ASSERT_TRUE(materials);
    // The ">>" buttons are on the switches tab, made current so the clicks reach them.
    materials->SSTab1->setCurrentIndex(1);
    const char* names[3] = {"Formcailiaoshuru_feng1", "FormCAILIAOSHURU_SHUI1", "FormCAILIAOSHURU_DIAN1"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        QTest::mouseClick(materials->Command3[i], Qt::LeftButton);
        QWidget* shown = window->windows().find(QString::fromLatin1(names[i]));
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(shown->isModal());
        // A second click on the same button must bring up the existing window; counting by
        // objectName checks exactly one is loaded.
        QTest::mouseClick(materials->Command3[i], Qt::LeftButton);
        int loaded = 0;
        for (QWidget* w : window->windows().windows()) loaded += w->objectName() == QLatin1String(names[i]);
        EXPECT_EQ(loaded, 1) << "shown once";
    }
    // On failure the last message text is printed to show what was asked.
    EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
}

}  // namespace
