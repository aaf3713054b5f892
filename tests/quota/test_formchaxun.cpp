/*
 * Tests Formchaxun, a window with a tree of quota books and chapters above a read-only grid of
 * quotas and labels, using the shared sample quota books. Double-clicks reach the tree through its
 * viewport, as a user's would, after the node is expanded and scrolled into view. Each chapter in
 * QuotaChapters is checked against its tree node and against the numbers read straight from its
 * book with a prefix filter. Other tests cover the grid's columns and widths, the labels that
 * follow the current row, a single failing read under a test read layer, cell tips taken from the
 * shared catalogue, and the window opened by the main window's command.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/shell.h"
#include "common/windowregistry.h"
#include "quota/formchaxun.h"
#include "support/failingreads.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// A double-click on a node as the user makes it: the node must be in view.
void doubleClickNode(Formchaxun* w, const QString& key) {
    QTreeWidgetItem* item = w->node(key);
    ASSERT_TRUE(item) << key.toStdString();
    // Only the direct parent is opened; chapters sit under a book whose parent, the root, starts
    // expanded.
    if (item->parent()) item->parent()->setExpanded(true);
    w->TreeView1->scrollToItem(item);
    const QPoint at = w->TreeView1->visualItemRect(item).center();
    // The single click first makes the node current, as a user's first click would, before the
    // double-click acts on it.
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->TreeView1->viewport(), Qt::LeftButton, {}, at);
}

class FormchaxunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        w = std::make_unique<Formchaxun>(f.ctx);
        // A fixed size gives the grid and labels room, and waiting for exposure makes the item
        // rectangles used for clicks valid.
        w->resize(1100, 600);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    void doubleClick(const QString& key) { doubleClickNode(w.get(), key); }
    int rows() const { return w->TDBGrid1->model()->rowCount(); }
    QString cell(int row, int column) const {
        return w->TDBGrid1->model()->index(row, column).data().toString();
    }
    QStringList labels() const {
        QStringList texts;
        for (QLabel* label : w->Label3) texts << label->text();
        return texts;
    }
    // Each chapter names its book by its budget flag: true reads the budget quota book, false the
    // estimate book.
    Database& book(bool budget) { return budget ? *f.ctx.BudgetQuotaDatabase : *f.ctx.EstimateQuotaDatabase; }
    // The quota numbers of a chapter read straight from its book, in stored order.
    QStringList numbersInBook(const QuotaChapter& chapter) {
        QStringList numbers;
        for (const Row& row : book(chapter.budget).readAll(chapter.table)) {
            const QString number = row.value(QStringLiteral("number")).toString();
            // A plain prefix match inside one table; in anzh the two-digit prefixes keep 01 apart
            // from 10.
            if (number.startsWith(chapter.prefix)) numbers << number;
        }
        return numbers;
    }

    test::ContextFixture f;
    std::unique_ptr<Formchaxun> w;
};

// One chapter as expected: its node key, its parent book's key, the node text, which book, the
// table and the quota number prefix.
struct ChapterCase {
    const char* key;
    const char* book;
    const char* text;
    bool budget;
    const char* table;
    const char* prefix;
};

// In QuotaChapters order: 9 chapters each under root1 and root2, 14 under root4 and 11 under
// root5, 43 in all; there is no root3.
const ChapterCase kChapters[] = {
    {"a1", "root1", "第一章 土方工程", true, "de", "1"},
    {"a2", "root1", "第二章 石方工程", true, "de", "2"},
    {"a3", "root1", "第三章 砌石工程", true, "de", "3"},
    {"a4", "root1", "第四章 混凝土工程", true, "de", "4"},
    {"a5", "root1", "第五章 模板工程", true, "de", "5"},
    {"a6", "root1", "第六章 砂石备料工程", true, "de", "6"},
    {"a7", "root1", "第七章 钻孔灌浆及锚固工程", true, "de", "7"},
    {"a8", "root1", "第八章 疏浚工程", true, "de", "8"},
    {"a9", "root1", "第九章 其他工程", true, "de", "9"},
    {"b1", "root2", "第一章 土方开挖工程", false, "de", "1"},
    {"b2", "root2", "第二章 石方开挖工程", false, "de", "2"},
    {"b3", "root2", "第三章 土石填筑工程", false, "de", "3"},
    {"b4", "root2", "第四章 混凝土工程", false, "de", "4"},
    {"b5", "root2", "第五章 模板工程", false, "de", "5"},
    {"b6", "root2", "第六章 砂石备料工程", false, "de", "6"},
    {"b7", "root2", "第七章 钻孔灌浆及锚固工程", false, "de", "7"},
    {"b8", "root2", "第八章 疏浚工程", false, "de", "8"},
    {"b9", "root2", "第九章 其他工程", false, "de", "9"},
    {"d1", "root4", "第一章 水轮机安装", true, "anzh", "01"},
    {"d2", "root4", "第二章 调速系统安装", true, "anzh", "02"},
    {"d3", "root4", "第三章 水轮发电机安装", true, "anzh", "03"},
    {"d4", "root4", "第四章 大型水泵安装", true, "anzh", "04"},
    {"d5", "root4", "第五章 进水阀安装", true, "anzh", "05"},
    {"d6", "root4", "第六章 水利机械辅助设备安装", true, "anzh", "06"},
    {"d7", "root4", "第七章 电气设备安装", true, "anzh", "07"},
    {"d8", "root4", "第八章 变电站设备安装", true, "anzh", "08"},
    {"d9", "root4", "第九章 通信设备安装", true, "anzh", "09"},
    {"d10", "root4", "第十章 电气调整", true, "anzh", "10"},
    {"d11", "root4", "第十一章 起重设备安装", true, "anzh", "11"},
    {"d12", "root4", "第十二章 闸门安装", true, "anzh", "12"},
    {"d13", "root4", "第十三章 压力钢管制作及安装", true, "anzh", "13"},
    {"d14", "root4", "第十四章 设备工地运输", true, "anzh", "14"},
    {"e1", "root5", "第一章 水轮机安装", false, "anzh", "01"},
    {"e2", "root5", "第二章 水轮发电机安装", false, "anzh", "02"},
    {"e3", "root5", "第三章 大型水泵安装", false, "anzh", "03"},
    {"e4", "root5", "第四章 进水阀安装", false, "anzh", "04"},
    {"e5", "root5", "第五章 水利机械辅助设备安装", false, "anzh", "05"},
    {"e6", "root5", "第六章 电气设备安装", false, "anzh", "06"},
    {"e7", "root5", "第七章 变电站设备安装", false, "anzh", "07"},
    {"e8", "root5", "第八章 通信设备安装", false, "anzh", "08"},
    {"e9", "root5", "第九章 起重设备安装", false, "anzh", "09"},
    {"e10", "root5", "第十章 闸门安装", false, "anzh", "10"},
    {"e11", "root5", "第十一章 压力钢管制作及安装", false, "anzh", "11"},
};

TEST_F(FormchaxunTest, TheTreeHoldsFourBooksAndTheirFortyThreeChapters) {
    // One expanded root holds the four books, each closed and without a tag, while each chapter
    // node carries the tag "last".
    ASSERT_EQ(w->TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w->TreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("定额目录"));
    EXPECT_TRUE(root->isExpanded());
    const QStringList bookKeys = {"root1", "root2", "root4", "root5"};
    const QStringList bookTexts = {"水利部建筑工程预算定额", "水利部建筑工程概算定额",
                                   "水利部安装工程预算定额", "水利部安装工程概算定额"};
    ASSERT_EQ(root->childCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(root->child(i)->data(0, Formchaxun::KeyRole).toString(), bookKeys[i]);
        EXPECT_EQ(root->child(i)->text(0), bookTexts[i]);
        EXPECT_FALSE(root->child(i)->isExpanded());
        EXPECT_TRUE(root->child(i)->data(0, Formchaxun::TagRole).toString().isEmpty());
    }

    // Checked first so QuotaChapters()[i] below stays within range.
    ASSERT_EQ(QuotaChapters().size(), std::size(kChapters));
    QHash<QString, int> place;
    for (size_t i = 0; i < std::size(kChapters); ++i) {
        const ChapterCase& c = kChapters[i];
        SCOPED_TRACE(c.key);
        const QuotaChapter& chapter = QuotaChapters()[i];
        EXPECT_EQ(chapter.key, QString::fromLatin1(c.key));
        EXPECT_EQ(chapter.budget, c.budget);
        EXPECT_EQ(chapter.table, QString::fromLatin1(c.table));
        EXPECT_EQ(chapter.prefix, QString::fromLatin1(c.prefix));
        EXPECT_EQ(FindQuotaChapter(QString::fromLatin1(c.key)), &chapter);

        QTreeWidgetItem* item = w->node(QString::fromLatin1(c.key));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(0), QString::fromUtf8(c.text));
        EXPECT_EQ(item->data(0, Formchaxun::TagRole).toString(), QStringLiteral("last"));
        EXPECT_EQ(item->parent()->data(0, Formchaxun::KeyRole).toString(), QString::fromLatin1(c.book));
        // Counts per book give each chapter's expected index among its siblings: a1 at 0 under
        // root1, d14 at 13 under root4.
        EXPECT_EQ(item->parent()->indexOfChild(item), place[QString::fromLatin1(c.book)]++);
    }
    // A book key is no chapter, so the lookup gives null.
    EXPECT_EQ(FindQuotaChapter(QStringLiteral("root1")), nullptr);
}

TEST_F(FormchaxunTest, AChapterListsExactlyItsQuotasFromItsBook) {
    // First, middle and last chapters of each book; the grid's first column must equal the book's
    // numbers in stored order, with Data1 bound to that book and at row 0.
    for (const char* key : {"a1", "a4", "a9", "b1", "b4", "b9", "d1", "d10", "d14", "e1", "e6", "e11"}) {
        SCOPED_TRACE(key);
        const QuotaChapter& chapter = *FindQuotaChapter(QString::fromLatin1(key));
        doubleClick(chapter.key);
        const QStringList expected = numbersInBook(chapter);
        // Keeps the comparison from passing on two empty lists.
        EXPECT_FALSE(expected.isEmpty()) << "the sample books have quotas in every chapter";
        QStringList shown;
        for (int row = 0; row < rows(); ++row) shown << cell(row, 0);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(w->Data1->database(), &book(chapter.budget));
        EXPECT_EQ(w->Data1->position(), 0);
    }
    // "1" is a building chapter's prefix, not a match for installation numbers such as "10-1".
    doubleClick(QStringLiteral("e1"));
    for (int row = 0; row < rows(); ++row) EXPECT_TRUE(cell(row, 0).startsWith(QLatin1String("01")));
}

// One read of a quota book fails, once, at each point of showing a chapter after another: the window
// names the file and the cause and shows no rows, or shows the chapter whole; never the rows of the
// chapter before, nor a part of the chapter's own.
TEST_F(FormchaxunTest, AReadFailingAsAChapterIsShownIsToldOrTheChapterIsWhole) {
    test::FailingReads reads;
    // The book opened under the failing layer, as the program opens it.
    const QString path = book(true).path();
    // Replaces the fixture's budget book with one opened on the same path, so its reads pass
    // through the failing layer.
    f.ctx.BudgetQuotaDatabase = Database::open(path);
    const auto numbers = [&] {
        QStringList shown;
        for (int row = 0; row < rows(); ++row) shown << cell(row, 0);
        return shown;
    };
    const auto showChapter = [&](int failingRead) {
        doubleClick(QStringLiteral("a1"));
        f.prompter.clear();
        book(true).exec(QStringLiteral("PRAGMA shrink_memory"));
        reads.arm(path, failingRead);
        doubleClick(QStringLiteral("a4"));
        reads.disarm();
    };
    // Point 0 is a run expected to raise no prompt: it gives the whole chapter and, through
    // reads(), the number of read points tried below.
    showChapter(0);
    ASSERT_TRUE(f.prompter.asked().empty());
    const QStringList whole = numbers();
    ASSERT_FALSE(whole.isEmpty());
    const int count = reads.reads();
    const QString unreadable = test::UnreadableText(path);
    int told = 0;
    for (int point = 1; point <= count; ++point) {
        SCOPED_TRACE(point);
        // Point n fails the n-th read of the a4 display; a failure the window recovers from must
        // leave the chapter whole, and a reported one must leave the grid empty with the file's
        // unreadable message.
        showChapter(point);
        EXPECT_TRUE(reads.failed());
        const auto asked = f.prompter.asked();
        if (asked.empty()) {
            EXPECT_EQ(numbers(), whole);
            continue;
        }
        ++told;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().title, QStringLiteral("定额查询"));
        EXPECT_EQ(asked.front().text, unreadable);
        EXPECT_EQ(rows(), 0) << numbers().join(u' ').toStdString();
    }
    std::printf("read points %d: %d told the cause, %d showed the chapter whole\n", count, told,
                count - told);
    // At least one failing read must be reported, so the loop reaches the error path at all.
    EXPECT_GT(told, 0);
}

TEST_F(FormchaxunTest, TheGridShowsSixtyFiveColumnsWithTheirCaptionsAndWidthsAndIsReadOnly) {
    doubleClick(QStringLiteral("b4"));
    ASSERT_GT(rows(), 0);
    QAbstractItemModel* model = w->TDBGrid1->model();
    // 13 named columns, then 26 pairs of code and quantity: pair k sits at 11+2k and 12+2k, so
    // pair 1 at 13 and 14 and pair 26 at 63 and 64, 65 columns in all.
    ASSERT_EQ(model->columnCount(), 65);
    const QStringList first = {"定额号",   "标题",         "syfw", "title",  "gznr",   "tip",   "单位",
                               "单位系数", "机械材料个数", "工长", "高级工", "中级工", "初级工"};
    for (int column = 0; column < first.size(); ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), first[column]);
    for (int k = 1; k <= 26; ++k) {
        EXPECT_EQ(model->headerData(11 + 2 * k, Qt::Horizontal).toString(),
                  QStringLiteral("机材号%1").arg(k));
        EXPECT_EQ(model->headerData(12 + 2 * k, Qt::Horizontal).toString(),
                  QStringLiteral("机材量%1").arg(k));
    }
    // Each column as wide as its twips, or as its caption where that is longer: no caption is cut off.
    QHeaderView* header = w->TDBGrid1->horizontalHeader();
    for (int column = 0; column < 65; ++column) {
        SCOPED_TRACE(column);
        // Columns 2 to 5, syfw, title, gznr and tip, stay hidden in the grid.
        EXPECT_EQ(w->TDBGrid1->isColumnHidden(column), column >= 2 && column <= 5);
        if (w->TDBGrid1->isColumnHidden(column)) continue;
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        // Twips divide by 15 to pixels: 2000 gives 133 for the title and 900 gives 60, unless the
        // header asks for more.
        const int twips = column == 1 ? 2000 : 900;
        EXPECT_EQ(w->TDBGrid1->columnWidth(column), std::max(twips / 15, header->sectionSizeHint(column)));
        EXPECT_GT(w->TDBGrid1->columnWidth(column), header->fontMetrics().horizontalAdvance(caption));
    }
    EXPECT_GT(w->TDBGrid1->columnWidth(8), 900 / 15) << "机械材料个数 needs more than 900 twips";
    EXPECT_EQ(w->TDBGrid1->palette().color(QPalette::Base), QColor(252, 241, 220));

    // A double-click on a cell opens no editor and Delete removes nothing.
    const QPoint at = w->TDBGrid1->visualRect(model->index(0, 1)).center();
    QTest::mouseClick(w->TDBGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->TDBGrid1->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(w->TDBGrid1->isEditing());
    const int before = rows();
    // b4 is an estimate chapter, so the estimate book's de table must keep its row count after
    // Delete.
    const qint64 stored = book(false).count(QStringLiteral("de"));
    QTest::keyClick(w->TDBGrid1, Qt::Key_Delete);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(book(false).count(QStringLiteral("de")), stored);
}

TEST_F(FormchaxunTest, TheLabelsFollowTheCurrentRow) {
    const QuotaChapter& chapter = *FindQuotaChapter(QStringLiteral("a1"));
    doubleClick(chapter.key);
    ASSERT_GE(rows(), 2);
    const std::vector<Row> quotas = book(true).readAll(QStringLiteral("de"));
    const auto quota = [&](const QString& number) {
        for (const Row& row : quotas)
            if (row.value(QStringLiteral("number")).toString() == number) return row;
        return Row{};
    };
    // Row 0, then 1, then back to 0, so the labels must follow a move back as well as forward; the
    // click hits column 6, which is shown.
    for (int row : {0, 1, 0}) {
        SCOPED_TRACE(row);
        QTest::mouseClick(w->TDBGrid1->viewport(), Qt::LeftButton, {},
                          w->TDBGrid1->visualRect(w->TDBGrid1->model()->index(row, 6)).center());
        ASSERT_EQ(w->Data1->position(), row);
        // Finds the quota by the number in column 0; a number not in the book gives an empty Row
        // and so empty expected labels.
        const Row expected = quota(cell(row, 0));
        EXPECT_EQ(labels(), (QStringList{expected.value(QStringLiteral("syfw")).toString(),
                                         expected.value(QStringLiteral("title")).toString(),
                                         expected.value(QStringLiteral("gznr")).toString(),
                                         expected.value(QStringLiteral("tip")).toString()}));
        EXPECT_EQ(w->Label3[1]->text(), cell(row, 1)) << "施工方法 shows the title";
    }
    EXPECT_EQ(w->Label2[0]->text(), QStringLiteral("适用范围:"));
    EXPECT_EQ(w->Label2[3]->text(), QStringLiteral("注意事项:"));
}

TEST_F(FormchaxunTest, TheRootAndTheBooksQueryNothingAndEmptySpaceRepeatsTheSelectedChapter) {
    // Before any chapter: the grid stays empty, the book opens.
    doubleClick(QStringLiteral("root2"));
    // No chapter has been shown yet, so the grid has no columns at all.
    EXPECT_EQ(w->TDBGrid1->model()->columnCount(), 0);
    EXPECT_TRUE(w->node(QStringLiteral("root2"))->isExpanded());

    doubleClick(QStringLiteral("a1"));
    ASSERT_GE(rows(), 2);
    w->Data1->moveTo(1);
    const int shown = rows();
    const QStringList texts = labels();
    // After a1 at row 1, double-clicking the root or a book must keep rows, position and labels;
    // only the node opens or closes.
    for (const char* key : {"root", "root1", "root5"}) {
        SCOPED_TRACE(key);
        const bool open = w->node(QString::fromLatin1(key))->isExpanded();
        doubleClick(QString::fromLatin1(key));
        EXPECT_EQ(rows(), shown);
        EXPECT_EQ(w->Data1->position(), 1);
        EXPECT_EQ(labels(), texts);
        EXPECT_NE(w->node(QString::fromLatin1(key))->isExpanded(), open) << "the tree opens or closes it";
    }

    // Empty space below the nodes: the selected node is the chapter, which is read again.
    doubleClick(QStringLiteral("a1"));
    w->Data1->moveTo(1);
    w->TreeView1->collapseAll();
    // collapseAll leaves the closed root as the only row, so a point 5 pixels above the viewport's
    // bottom holds no item.
    const QPoint below(10, w->TreeView1->viewport()->height() - 5);
    ASSERT_FALSE(w->TreeView1->itemAt(below));
    QTest::mouseDClick(w->TreeView1->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(w->TreeView1->currentItem(), w->node(QStringLiteral("a1")));
    // Position 0 after the earlier moveTo(1) shows the chapter was read again.
    EXPECT_EQ(w->Data1->position(), 0);
}

TEST_F(FormchaxunTest, AChapterWithoutQuotasShowsAnEmptyGridAndEmptyLabels) {
    // d1 is shown first so the empty d14 must replace rows and columns already in the grid.
    doubleClick(QStringLiteral("d1"));
    ASSERT_GT(rows(), 0);
    // Removes every quota of the fourteenth installation chapter from the budget book before it is
    // shown.
    book(true).exec(QStringLiteral("DELETE FROM anzh WHERE number LIKE '14%'"));
    doubleClick(QStringLiteral("d14"));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(w->TDBGrid1->model()->columnCount(), 65);
    EXPECT_EQ(labels(), QStringList(4, QString()));
    EXPECT_TRUE(w->TDBGrid1->isColumnHidden(3));
    // The empty chapter still gets the full column layout: column 3 hidden and the title at 2000
    // twips, 133 pixels.
    EXPECT_EQ(w->TDBGrid1->columnWidth(1), 2000 / 15);
}

TEST_F(FormchaxunTest, CodeCellsTipTheNameOfTheirMaterialOrMachine) {
    Database& shared = *f.ctx.SharedDatabase;
    // Neither code 777 nor 778 is left in matname; 777 comes back with no unit and 778 stays
    // absent.
    shared.exec(QStringLiteral("DELETE FROM matname WHERE nn IN (777, 778)"));
    shared.exec(QStringLiteral("INSERT INTO matname (nn, name, unit) VALUES (777, '试验材料', NULL)"));
    // Material 10 and machine 1008 are read from the catalogue so the expected tips follow the
    // sample data.
    const std::optional<Row> material = shared.seekFirst(QStringLiteral("matname"), QStringLiteral("nn"), 10);
    const std::optional<Row> machine = shared.seekFirst(QStringLiteral("tde"), QStringLiteral("nn"), 1008);
    ASSERT_TRUE(material && machine);
    const QString materialTip = material->value(QStringLiteral("name")).toString() + QLatin1Char('(') +
                                material->value(QStringLiteral("unit")).toString() + QLatin1Char(')');
    const QString machineTip = machine->value(QStringLiteral("name")).toString();

    struct TipCase {
        int column;
        const char* text;
        QString tip;
    };
    const TipCase cases[] = {
        {13, "10", materialTip},    // 机材号1: a material, name(unit)
        {63, "1008", machineTip},   // 机材号26: a machine, the name alone
        {15, "1000", "1000"},       // neither: the cell's own text
        {17, "778", ""},            // absent from the catalogue
        {19, "777", "试验材料()"},  // a material without a unit
        {13, "", ""},               // an empty cell has no tip
        {13, "abc", "abc"},         // not a number: the cell's text
        {14, "2.5", "2.5"},         // 机材量1: a quantity keeps its text
        {0, "1008", "1008"},        // 定额号
        {12, "10", "10"},           // 初级工
        {64, "1008", "1008"},       // 机材量26
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " " + c.text);
        // Each case passes the cell text itself, so no chapter needs to be shown for these checks.
        EXPECT_EQ(w->TDBGrid1->cellTip(0, c.column, QString::fromUtf8(c.text)), c.tip);
    }

    // On a real quota: the first code cell of the chapter's first quota names its resource.
    doubleClick(QStringLiteral("b4"));
    ASSERT_GT(rows(), 0);
    // Column 13 is the first code of the pair columns; the test picks matname below 1000 and tde
    // from 1000 on, and the tip must start with the name found.
    const QString code = cell(0, 13);
    ASSERT_FALSE(code.isEmpty());
    const int nn = code.toInt();
    const std::optional<Row> named =
        nn < 1000 ? shared.seekFirst(QStringLiteral("matname"), QStringLiteral("nn"), nn)
                  : shared.seekFirst(QStringLiteral("tde"), QStringLiteral("nn"), nn);
    ASSERT_TRUE(named);
    EXPECT_TRUE(w->TDBGrid1->cellTipText(0, 13).startsWith(named->value(QStringLiteral("name")).toString()));
    // The title column's tip is its own text.
    EXPECT_EQ(w->TDBGrid1->cellTipText(0, 1), cell(0, 1));
}

using FormchaxunMainWindow = test::MainWindowTest;

TEST_F(FormchaxunMainWindow, TheCommandShowsOneMaximisedWindowAndRaisesItAgain) {
    window->show();
    window->runCommand(QStringLiteral("menuchaxun"));
    // The window is found by its registered name; its parent must be the MDI subwindow that holds
    // it, maximised and titled 定额查询.
    auto* query = qobject_cast<Formchaxun*>(f.ctx.shell->windows().find(QStringLiteral("Formchaxun")));
    ASSERT_TRUE(query);
    auto* sub = qobject_cast<QMdiSubWindow*>(query->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("定额查询"));

    window->mdiArea()->activatePreviousSubWindow();
    // Running the command again must reuse and raise the same window, leaving one subwindow.
    window->runCommand(QStringLiteral("menuchaxun"));
    EXPECT_EQ(qobject_cast<Formchaxun*>(f.ctx.shell->windows().find(QStringLiteral("Formchaxun"))), query);
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window->mdiArea()->activeSubWindow(), sub);

    // It reads the books without a project.
    ASSERT_FALSE(f.ctx.ProjectIsOpen);
    query->node(QStringLiteral("root2"))->setExpanded(true);
    QTreeWidgetItem* chapter = query->node(QStringLiteral("b1"));
    query->TreeView1->setCurrentItem(chapter);
    QTest::mouseDClick(query->TreeView1->viewport(), Qt::LeftButton, {},
                       query->TreeView1->visualItemRect(chapter).center());
    EXPECT_GT(query->TDBGrid1->model()->rowCount(), 0);
}

// On a large and a small screen the query shows a chapter's quotas with the clicked one in view and
// its title under the grid; the pictures are kept when ZV_SCREENSHOT_DIR names a folder.
TEST_F(FormchaxunMainWindow, ShowsAChaptersQuotasAndTheClickedOnesTitleOnEveryScreen) {
    const QString folder = test::screenshotFolder();
    window->show();
    window->runCommand(QStringLiteral("menuchaxun"));
    auto* query = qobject_cast<Formchaxun*>(f.ctx.shell->windows().find(QStringLiteral("Formchaxun")));
    ASSERT_TRUE(query);
    // For each screen size the main window is resized, b4 shown and its second quota clicked; the
    // title label may update later, so the test waits for it.
    for (const test::ScreenSize size : test::kScreenSizes) {
        window->resize(size.width, size.height);
        QApplication::processEvents();
        doubleClickNode(query, QStringLiteral("b4"));
        ASSERT_GT(query->TDBGrid1->model()->rowCount(), 1);
        const QModelIndex second = query->TDBGrid1->model()->index(1, 1);
        QTest::mouseClick(query->TDBGrid1->viewport(), Qt::LeftButton, {},
                          query->TDBGrid1->visualRect(second).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return query->Label3[1]->text() == second.data().toString(); }))
            << size.width << " wide";
        // At least two grid rows must be in view, with the title label still visible, before the
        // picture is saved.
        test::expectRowsInView(query->TDBGrid1, 2);
        EXPECT_TRUE(query->Label3[1]->isVisible());
        test::saveScreenshot(window.get(), folder, QStringLiteral("chaxun"));
    }
}

}  // namespace
