/*
 * Builds the quota query browser: a fixed list of 43 book chapters fills a tree, and a
 * double-click on a chapter node binds the grid to a query over that chapter's table in the budget
 * or estimate quota database. Every node carries its key in KeyRole, and chapter nodes also carry
 * the tag "last"; showChapter checks that tag before it looks the key up with FindQuotaChapter.
 * The grid and the four text labels share one DataBinding, so the labels follow the grid's current
 * row. Resource-code cells get tips from the shared database.
 */
#include "quota/formchaxun.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/quotadata.h"

namespace zv {

namespace {

constexpr int kFirstCodeColumn = 13;  // "机材号1"; the codes sit in every second column up to "机材号26"
constexpr int kLastCodeColumn = 63;
const QColor kGridBack(252, 241, 220);

// Covers 1 to 19. Below ten the result is the digit itself; from ten up it is 十 followed by the
// units digit, so 14 gives 十四 and 10 gives 十 alone.
QString chineseNumeral(int n) {
    static const QStringList digits = {QString(),
                                       QStringLiteral("一"),
                                       QStringLiteral("二"),
                                       QStringLiteral("三"),
                                       QStringLiteral("四"),
                                       QStringLiteral("五"),
                                       QStringLiteral("六"),
                                       QStringLiteral("七"),
                                       QStringLiteral("八"),
                                       QStringLiteral("九")};
    if (n < 10) return digits[n];
    return QStringLiteral("十") + digits[n - 10];
}

// Appends one chapter per name, numbered from 1. Book "e", chapter 11 gets key "e11" and prefix
// "11". In the anzh table the prefix is zero-padded to two digits, so "d3" gets prefix "03", while
// de chapter 3 gets plain "3".
void addBook(std::vector<QuotaChapter>& chapters, const QString& letter, const QString& book, bool budget,
             const QString& table, const QStringList& names) {
    const bool twoDigits = table == QLatin1String("anzh");
    for (int k = 1; k <= names.size(); ++k)
        chapters.push_back(
            {letter + QString::number(k), book,
             QStringLiteral("第") + chineseNumeral(k) + QStringLiteral("章 ") + names[k - 1], budget, table,
             twoDigits ? QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) : QString::number(k)});
}

// The books are added in tree order a, b, d, e, giving 9 + 9 + 14 + 11 = 43 chapters.
std::vector<QuotaChapter> makeChapters() {
    std::vector<QuotaChapter> chapters;
    addBook(chapters, QStringLiteral("a"), QStringLiteral("root1"), true, QStringLiteral("de"),
            {QStringLiteral("土方工程"), QStringLiteral("石方工程"), QStringLiteral("砌石工程"),
             QStringLiteral("混凝土工程"), QStringLiteral("模板工程"), QStringLiteral("砂石备料工程"),
             QStringLiteral("钻孔灌浆及锚固工程"), QStringLiteral("疏浚工程"), QStringLiteral("其他工程")});
    addBook(chapters, QStringLiteral("b"), QStringLiteral("root2"), false, QStringLiteral("de"),
            {QStringLiteral("土方开挖工程"), QStringLiteral("石方开挖工程"), QStringLiteral("土石填筑工程"),
             QStringLiteral("混凝土工程"), QStringLiteral("模板工程"), QStringLiteral("砂石备料工程"),
             QStringLiteral("钻孔灌浆及锚固工程"), QStringLiteral("疏浚工程"), QStringLiteral("其他工程")});
    addBook(
        chapters, QStringLiteral("d"), QStringLiteral("root4"), true, QStringLiteral("anzh"),
        {QStringLiteral("水轮机安装"), QStringLiteral("调速系统安装"), QStringLiteral("水轮发电机安装"),
         QStringLiteral("大型水泵安装"), QStringLiteral("进水阀安装"), QStringLiteral("水利机械辅助设备安装"),
         QStringLiteral("电气设备安装"), QStringLiteral("变电站设备安装"), QStringLiteral("通信设备安装"),
         QStringLiteral("电气调整"), QStringLiteral("起重设备安装"), QStringLiteral("闸门安装"),
         QStringLiteral("压力钢管制作及安装"), QStringLiteral("设备工地运输")});
    addBook(
        chapters, QStringLiteral("e"), QStringLiteral("root5"), false, QStringLiteral("anzh"),
        {QStringLiteral("水轮机安装"), QStringLiteral("水轮发电机安装"), QStringLiteral("大型水泵安装"),
         QStringLiteral("进水阀安装"), QStringLiteral("水利机械辅助设备安装"), QStringLiteral("电气设备安装"),
         QStringLiteral("变电站设备安装"), QStringLiteral("通信设备安装"), QStringLiteral("起重设备安装"),
         QStringLiteral("闸门安装"), QStringLiteral("压力钢管制作及安装")});
    return chapters;
}

}  // namespace

// Built on the first call and never changed afterwards. This keeps the pointers that
// FindQuotaChapter returns valid for the whole run.
const std::vector<QuotaChapter>& QuotaChapters() {
    static const std::vector<QuotaChapter> chapters = makeChapters();
    return chapters;
}

// A linear scan that returns the first chapter whose key matches.
const QuotaChapter* FindQuotaChapter(const QString& key) {
    for (const QuotaChapter& chapter : QuotaChapters())
        if (chapter.key == key) return &chapter;
    return nullptr;
}

// The column order is relied on elsewhere: setColumnLayout hides columns 2–5, and codeTip expects
// the codes at 13..63. title is read twice: once as 标题 at column 1, and once raw at column 3 for
// the 施工方法 label.
QString ChapterQuerySql(const QString& table) {
    QString sql = QStringLiteral(
        "SELECT number AS [定额号], title AS [标题], syfw, title, gznr, tip, unit AS [单位], "
        "unitc AS [单位系数], kindt AS [机械材料个数], day1 AS [工长], day2 AS [高级工], day3 AS [中级工], "
        "day4 AS [初级工]");
    // Each pass adds a code column and an amount column, 26 pairs in all, giving 13 + 52 = 65
    // columns.
    for (int i = 1; i <= 26; ++i) sql += QStringLiteral(", n%1 AS [机材号%1], m%1 AS [机材量%1]").arg(i);
    // The prefix is bound; the rows come in the order the book stores them.
    return sql +
           QStringLiteral(" FROM %1 WHERE number LIKE ? ORDER BY rowid").arg(Database::quoteName(table));
}

Formchaxun::Formchaxun(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("定额查询"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    const auto makeLabel = [this](const QString& name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        return label;
    };
    Label1[0] = makeLabel(QStringLiteral("Label1_0"), QStringLiteral("定额查询"));
    Label1[1] = makeLabel(QStringLiteral("Label1_1"), QStringLiteral("定额选择"));
    for (QLabel* caption : Label1) caption->setAlignment(Qt::AlignCenter);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(true);
    TreeView1->setFrameShape(QFrame::StyledPanel);
    // Mouse events reach the viewport rather than the tree itself, so the filter has to sit on the
    // viewport to see double-clicks.
    TreeView1->viewport()->installEventFilter(this);

    Data1 = new DataBinding(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    TDBGrid1 = new DataGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setBinding(Data1);
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowDelete(false);
    TDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette back = TDBGrid1->palette();
    back.setColor(QPalette::Base, kGridBack);
    TDBGrid1->setPalette(back);
    // The grid asks for a tip per cell; codeTip decides whether the column holds a resource code.
    TDBGrid1->cellTip = [this](int, int column, const QString& proposed) {
        return codeTip(column, proposed);
    };

    static const char* const captions[] = {"适用范围:", "施工方法:", "工作内容:", "注意事项:"};
    static const char* const fields[] = {"syfw", "title", "gznr", "tip"};
    auto* texts = new QGridLayout;
    texts->setContentsMargins(0, 4, 0, 0);
    texts->setHorizontalSpacing(2);
    texts->setVerticalSpacing(6);
    texts->setColumnStretch(1, 1);
    for (int k = 0; k < 4; ++k) {
        Label2[k] = makeLabel(QStringLiteral("Label2_%1").arg(k), QString::fromUtf8(captions[k]));
        // Sizes are written as twips over 15, so this is 975/15 = 65 pixels.
        Label2[k]->setMinimumWidth(975 / 15);
        Label2[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Label3[k] = makeLabel(QStringLiteral("Label3_%1").arg(k), QString());
        // A long text wraps onto further lines rather than being cut off.
        Label3[k]->setWordWrap(true);
        Label3[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Label3[k]->setMinimumHeight(375 / 15);
        Label3[k]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The label is bound to the field, so its text changes whenever the shared binding moves
        // to another row.
        Data1->bind(Label3[k], QString::fromLatin1(fields[k]));
        texts->addWidget(Label2[k], k, 0);
        texts->addWidget(Label3[k], k, 1);
    }

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(Label1[1]);
    leftLayout->addWidget(TreeView1, 1);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(Label1[0]);
    rightLayout->addWidget(TDBGrid1, 1);
    rightLayout->addLayout(texts);

    VSplitterBar1 = new QSplitter(Qt::Horizontal, this);
    VSplitterBar1->setObjectName(QStringLiteral("VSplitterBar1"));
    VSplitterBar1->addWidget(left);
    VSplitterBar1->addWidget(right);
    VSplitterBar1->setChildrenCollapsible(false);
    VSplitterBar1->setStretchFactor(1, 1);
    // The tree pane starts at 256 pixels and the grid pane at 340; stretch factor 1 gives any
    // extra width to the grid side.
    VSplitterBar1->setSizes({3840 / 15, 5100 / 15});
    left->setMinimumWidth(60);
    right->setMinimumWidth(120);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 6, 9, 9);
    layout->addWidget(VSplitterBar1);

    // The tree is filled before the first resize, with the root already expanded.
    buildTree();
    resize(9600 / 15, 5200 / 15);
}

void Formchaxun::buildTree() {
    const QIcon rootIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon bookIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon openBookIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon chapterIcon = style()->standardIcon(QStyle::SP_FileIcon);

    // Keys decide what a double-click does: "root" and the book keys have no chapter, so
    // showChapter ignores them.
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("定额目录")});
    root->setData(0, KeyRole, QStringLiteral("root"));
    root->setIcon(0, rootIcon);
    static const char* const books[][2] = {{"root1", "水利部建筑工程预算定额"},
                                           {"root2", "水利部建筑工程概算定额"},
                                           {"root4", "水利部安装工程预算定额"},
                                           {"root5", "水利部安装工程概算定额"}};
    // The books must exist before the chapters, which find their parent through
    // node(chapter.book).
    for (const auto& [key, text] : books) {
        auto* book = new QTreeWidgetItem(root, {QString::fromUtf8(text)});
        book->setData(0, KeyRole, QString::fromLatin1(key));
        book->setIcon(0, bookIcon);
    }
    // The root is open, the books start closed.
    root->setExpanded(true);
    for (const QuotaChapter& chapter : QuotaChapters()) {
        // If no node has the chapter's book key, node returns nullptr and the item is created
        // without a parent.
        auto* item = new QTreeWidgetItem(node(chapter.book), {chapter.text});
        item->setData(0, KeyRole, chapter.key);
        item->setData(0, TagRole, QStringLiteral("last"));
        item->setIcon(0, chapterIcon);
    }
    // Only the direct children of the root, which are the books, swap between the open and closed
    // folder icons. Chapters keep their file icon.
    const auto bookOpened = [=](QTreeWidgetItem* item, bool open) {
        if (item->parent() == root) item->setIcon(0, open ? openBookIcon : bookIcon);
    };
    connect(TreeView1, &QTreeWidget::itemExpanded, this,
            [=](QTreeWidgetItem* item) { bookOpened(item, true); });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this,
            [=](QTreeWidgetItem* item) { bookOpened(item, false); });
}

// Walks the whole tree depth-first and returns the first node whose KeyRole matches, or nullptr.
// Each chapter added in buildTree therefore costs a full walk.
QTreeWidgetItem* Formchaxun::node(const QString& key) const {
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key) return *it;
    return nullptr;
}

bool Formchaxun::eventFilter(QObject* watched, QEvent* event) {
    // The node a double-click acts on is the one its first click selected, also when the pointer
    // is over empty space; the tree opens or closes the node on its own.
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonDblClick)
        showChapter(TreeView1->currentItem());
    return QWidget::eventFilter(watched, event);
}

// The budget flag chooses the budget quota database; otherwise the estimate one is used.
Database* Formchaxun::bookDatabase(bool budget) const {
    return budget ? ctx_.BudgetQuotaDatabase.get() : ctx_.EstimateQuotaDatabase.get();
}

void Formchaxun::showChapter(QTreeWidgetItem* item) {
    // The root, the books and an empty selection all return here before any query runs.
    if (!item || item->data(0, TagRole).toString() != QLatin1String("last")) return;
    const QuotaChapter* chapter = FindQuotaChapter(item->data(0, KeyRole).toString());
    if (!chapter) return;
    Data1->setDatabase(bookDatabase(chapter->budget));
    // The prefix plus "%" is the single bound value. Chapter "d3", for example, queries anzh with
    // "03%".
    Data1->setQuery(ChapterQuerySql(chapter->table), {chapter->prefix + QLatin1Char('%')});
    // A chapter the book's file refused is told and shows no rows, never those of the chapter before.
    RefreshForWindow(MessageTitle(this), ctx_.prompter, *Data1);
    // The layout runs after the refresh because the column count comes from the model the query
    // produced. When there is no model, the count is zero.
    setColumnLayout();
}

void Formchaxun::setColumnLayout() {
    // syfw, title, gznr and tip are read in the labels under the grid, not in it.
    for (int column = 2; column <= 5; ++column) TDBGrid1->setColumnHidden(column, true);
    const int columns = TDBGrid1->model() ? TDBGrid1->model()->columnCount() : 0;
    QHeaderView* header = TDBGrid1->horizontalHeader();
    for (int column = 0; column < columns; ++column) {
        // The title column is 2000 twips wide; every other column is 900.
        TDBGrid1->setColumnWidthTwips(column, column == 1 ? 2000 : 900);
        // A caption longer than the column (机械材料个数) widens it: it is read whole.
        if (!TDBGrid1->isColumnHidden(column))
            TDBGrid1->setColumnWidth(
                column, std::max(TDBGrid1->columnWidth(column), header->sectionSizeHint(column)));
    }
}

// Only odd offsets from column 13 are codes. Column 15 (n2) gets a tip, while column 14 (m1) keeps
// the grid's proposed text.
QString Formchaxun::codeTip(int column, const QString& proposed) const {
    if (column < kFirstCodeColumn || column > kLastCodeColumn || (column - kFirstCodeColumn) % 2 != 0)
        return proposed;
    if (!ctx_.SharedDatabase) return proposed;
    // Without a shared database, or when the lookup finds nothing, the grid's proposed tip is
    // kept.
    return ResourceCodeTip(*ctx_.SharedDatabase, proposed).value_or(proposed);
}

}  // namespace zv
