/*
 * Builds the print-project window, with a tree of printable tables on the left, a page preview on
 * the right, and a button row for paging, several pages, print, close and refresh. The tree comes
 * from the fixed kNodes list plus one leaf per unit price read from the jdanjia1 and adanjia1
 * tables of the project database. A double-click on a leaf tagged "last" picks a drawing procedure
 * by the first letter of its key. It draws that procedure on surface_ through DrawOneState, after
 * reading the report options, and then hands the surface's document to the preview. Every button
 * press goes first to controls_, and only presses it declines reach this window's own switch.
 */
#include "reports/formprint.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSqlQuery>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <utility>
#include <vector>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/widgets.h"
#include "common/windowregistry.h"
#include "reports/estimatereports.h"
#include "reports/pagepreview.h"
#include "reports/previewcontrols.h"
#include "reports/pricereports.h"
#include "reports/summaryreports.h"
#include "reports/unitpricesheets.h"

namespace zv {

namespace {

// Tag value that marks a node as a drawable table; drawNode ignores every node whose TagRole
// differs, so group nodes never draw.
const QString kLast = QStringLiteral("last");

// An empty parent finds no entry in byKey, so add() receives null and puts the node at the top
// level; a non-empty parent must be the key of a node listed earlier.
struct Node {
    const char* key;
    const char* parent;
    const char* text;
    bool last;
};

// The tree in the order its nodes are added; the unit-price leaves follow under p1 and p2.
const Node kNodes[] = {
    {"root1", "", "正件表单", false},
    {"root2", "", "附件表单", false},
    {"a", "root1", "总概算表", true},
    {"b", "root1", "建筑工程概算表", true},
    {"c", "root1", "机电及设备安装工程概算表", true},
    {"d", "root1", "金属结构及安装工程概算表", true},
    {"e", "root1", "临时工程概算表", true},
    {"f", "root1", "独立费用概算表", true},
    {"w", "root1", "分年投资表", true},
    {"z", "root1", "资金流量表", true},
    {"g", "root1", "工程量汇总表", true},
    {"h", "root1", "材料量汇总表", true},
    {"r", "root1", "人工工时汇总表", true},
    {"i", "root1", "砂石量汇总表", true},
    {"j", "root1", "材料价格汇总", true},
    {"k", "root1", "机械台时汇总", true},
    {"l", "root1", "工程单价汇总表", false},
    {"l1", "l", "建筑工程单价汇总表", true},
    {"l2", "l", "安装工程单价汇总表", true},
    {"m", "root2", "人工单价计算表", true},
    {"n", "root2", "混凝土单价计算表", true},
    {"o", "root2", "风、水、电计算表", true},
    {"q", "root2", "机械组时计算表", true},
    {"s", "root2", "建设单位人员经常费用指标表", true},
    {"p", "root2", "工程单价", false},
    {"p1", "p", "建筑工程单价表", false},
    {"p2", "p", "安装工程单价表", false},
};

using Procedure = void (*)(ReportContext&);

// The tables drawn by a key letter. Letters of tables not drawn here yet draw nothing.
const QHash<QChar, Procedure>& procedures() {
    // Built once, on the first call. Letters missing here ('l', 'p', 'x', 'y') get a null
    // procedure from value(); drawNode replaces it for 'x', 'y' and the two 'l' summaries and
    // returns without drawing otherwise.
    static const QHash<QChar, Procedure> table = {
        {u'j', PrintMaterialPriceTable},
        {u'k', PrintMachineHourCostTable},
        {u'm', PrintLabourRateSheets},
        {u'n', PrintConcreteMixTable},
        {u'o', PrintUtilityPriceSheet},
        {u'q', PrintMachineGroupCostTable},
        {u's', PrintOwnerStaffCostSheet},
        {u'g', PrintQuantitySummaryTable},
        {u'h', PrintMainMaterialSummary},
        {u'r', PrintLabourHourSummary},
        {u'i', PrintSandStoneSummary},
        // The estimate tables follow the options read at the double-click.
        {u'a', PrintTotalEstimateTable},
        {u'b', PrintBuildingWorksTable},
        {u'c', PrintElectromechanicalTable},
        {u'd', PrintMetalStructureTable},
        {u'e', PrintTemporaryWorksTable},
        {u'f', PrintIndependentCostsTable},
        {u'w', PrintYearlyInvestmentTable},
        {u'z', PrintFundFlowTable},
    };
    return table;
}

// Tables show a page, groups a folder.
QIcon nodeIcon(QWidget* w, bool last) {
    return w->style()->standardIcon(last ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
}

}  // namespace

// Builds the widgets, sends each button's index to onButton and a double-click to drawNode, lays
// them out, then fills the tree through load().
Formprint::Formprint(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("打印工程"));
    choosePrinter = printDialogChooser(this);

    Label1 = new QLabel(QStringLiteral("打印工程列表"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    const char* captions[] = {"上一页", "下一页", "多页显示", "打印", "关闭", "刷新"};
    for (int i = 0; i < 6; ++i) {
        Command1[i] = namedButton(QString::fromUtf8(captions[i]), QStringLiteral("Command1_%1").arg(i), this);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { onButton(i); });
    }
    Label2 = new QLabel(QStringLiteral("显示比例"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(true);
    TreeView1->setExpandsOnDoubleClick(true);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { drawNode(item); });

    VSPrinter1 = new PagePreview(this);
    previewArea = new QScrollArea(this);
    previewArea->setObjectName(QStringLiteral("previewArea"));
    previewArea->setWidgetResizable(true);
    previewArea->setWidget(VSPrinter1);
    Combo1 = makeZoomBox(VSPrinter1, QStringLiteral("50"), this);
    // controls_ receives the preview, the previous and next buttons and the zoom box, so paging
    // and zoom changes go through it.
    controls_ = {VSPrinter1, Command1[0], Command1[1], Combo1};

    VSplitterBar1 = new QSplitter(Qt::Horizontal, this);
    VSplitterBar1->setObjectName(QStringLiteral("VSplitterBar1"));
    VSplitterBar1->addWidget(TreeView1);
    VSplitterBar1->addWidget(previewArea);
    VSplitterBar1->setStretchFactor(1, 1);
    // Sizes in twips divided by 15 give pixels: 3816/15 = 254 for the tree and 8040/15 = 536 for
    // the preview.
    VSplitterBar1->setSizes({3816 / 15, 8040 / 15});

    auto* bar = new QHBoxLayout;
    bar->addWidget(Label1);
    // Refresh (index 5) sits beside the list label, ahead of buttons 0 to 4.
    bar->addWidget(Command1[5]);
    bar->addSpacing(40);
    for (int i = 0; i <= 4; ++i) bar->addWidget(Command1[i]);
    bar->addSpacing(20);
    bar->addWidget(Label2);
    bar->addWidget(Combo1);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(VSplitterBar1, 1);
    load();
}

// Linear walk over every item, returning the first whose KeyRole equals key, or nullptr;
// unit-price leaves have keys such as "x0" or "y3".
QTreeWidgetItem* Formprint::node(const QString& key) const {
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key) return *it;
    return nullptr;
}

void Formprint::load() {
    // Refresh also resets the zoom to 50 before rebuilding the tree; controls_ is then asked to
    // show the zoom.
    VSPrinter1->setZoom(50);
    buildTree();
    controls_.showZoom();
}

void Formprint::buildTree() {
    // Clearing drops every item, including the unit-price leaves of an earlier load, so a refresh
    // never duplicates leaves.
    TreeView1->clear();
    QHash<QString, QTreeWidgetItem*> byKey;
    const auto add = [&](QTreeWidgetItem* parent, const QString& key, const QString& text, bool last) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
        item->setText(0, text);
        item->setData(0, KeyRole, key);
        item->setData(0, TagRole, last ? kLast : QString());
        item->setIcon(0, nodeIcon(this, last));
        byKey.insert(key, item);
        return item;
    };
    // byKey only holds the nodes added so far, so a parent must come before its children in kNodes
    // or the child lands at the top level.
    for (const Node& n : kNodes)
        add(byKey.value(QString::fromLatin1(n.parent)), QString::fromLatin1(n.key), QString::fromUtf8(n.text),
            n.last);
    // One leaf per calculated unit price, in order of number: " 12   土方开挖".
    if (ctx_.ProjectDatabase) {
        // The table read, the key letter of its leaves, the key of the group node they go under,
        // and the (nn, name) rows read.
        struct UnitPrices {
            const char* table;
            const char* letter;
            const char* parent;
            std::vector<std::pair<double, QString>> read;
        };
        UnitPrices lists[] = {{"jdanjia1", "x", "p1", {}}, {"adanjia1", "y", "p2", {}}};
        // A project without the table lists no unit price; a list the file refused, none either. A file
        // that refuses both is told once.
        std::vector<std::function<void()>> reads;
        // Each lambda captures its entry of lists by reference, so lists must outlive every call
        // made through reads.
        for (UnitPrices& list : lists)
            reads.push_back([this, &list] {
                Query q = ctx_.ProjectDatabase->exec(QStringLiteral("select nn, name from ") +
                                                     QString::fromLatin1(list.table) +
                                                     QStringLiteral(" order by nn, rowid"));
                std::vector<std::pair<double, QString>> read;
                while (q.next()) read.emplace_back(vb::nz(q.value(0)), vb::nzText(q.value(1)));
                // list.read is replaced only after every row has been read, ordered by nn and,
                // among equal nn, by rowid.
                list.read = std::move(read);
            });
        ReadListsForWindow(MessageTitle(this), ctx_.prompter, reads);
        for (const UnitPrices& list : lists) {
            QTreeWidgetItem* parent = byKey.value(QString::fromLatin1(list.parent));
            // counter is the position in the read order, so the first building leaf gets key "x0"
            // and the third install leaf "y2".
            for (size_t counter = 0; counter < list.read.size(); ++counter) {
                const auto& [nn, name] = list.read[counter];
                QTreeWidgetItem* leaf =
                    add(parent, QString::fromLatin1(list.letter) + QString::number(counter),
                        vb::str(nn) + QStringLiteral("   ") + name, true);
                // The raw nn is kept on the leaf so that drawNode can pass it to
                // PrintUnitPriceSheet unchanged.
                leaf->setData(0, NumberRole, nn);
            }
        }
    }
    // root1 and root2 always come from kNodes, so both lookups find an item.
    for (const char* key : {"root1", "root2"}) byKey.value(QString::fromLatin1(key))->setExpanded(true);
}

void Formprint::drawNode(QTreeWidgetItem* item) {
    // Paging is enabled before any check, so even a double-click on a group re-enables the page
    // buttons.
    controls_.enablePaging();
    if (!item || item->data(0, TagRole).toString() != kLast) return;
    const QString key = vb::trim(item->data(0, KeyRole).toString());
    if (key.isEmpty()) return;
    // A report shows what the windows show, typed but not yet stored included.
    if (!WritePendingEditsFirst(ctx_, this)) return;
    // The first character picks the procedure: "l1" gives 'l' and "x4" gives 'x'.
    const QChar letter = key.front();
    std::function<void(ReportContext&)> draw;
    // A unit-price leaf draws the analysis sheet of the number it keeps.
    if (letter == u'x' || letter == u'y') {
        const QVariant number = item->data(0, NumberRole);
        const UnitPriceKind kind = letter == u'x' ? UnitPriceKind::Building : UnitPriceKind::Install;
        draw = [kind, number](ReportContext& rc) { PrintUnitPriceSheet(rc, kind, number); };
    } else {
        Procedure procedure = procedures().value(letter);
        // Both summary leaves share 'l' and are told apart only by their text; any other text
        // leaves procedure null, so the function returns.
        if (letter == u'l') {
            if (item->text(0) == QStringLiteral("建筑工程单价汇总表")) procedure = PrintBuildingUnitPriceSummary;
            if (item->text(0) == QStringLiteral("安装工程单价汇总表")) procedure = PrintInstallUnitPriceSummary;
        }
        if (!procedure) return;
        draw = procedure;
    }
    // The estimate tables follow the options, read in the same state of the project as the table.
    const QString title = windowTitle();
    // A failure to read the options is stored in rc.failure and reported, and the table is then
    // not drawn.
    DrawOneState(ctx_, surface_, title, [&title, &draw](ReportContext& rc) {
        try {
            rc.options = readReportOptions(rc.db);
        } catch (const std::exception& e) {
            rc.failure = std::current_exception();
            rc.prompter.critical(title, QStringLiteral("读取选项出错! ") + QString::fromStdString(e.what()));
            return;
        }
        draw(rc);
    });
    // What was drawn, or no page when the drawing failed; a table's warning leaves what was shown.
    showDocument();
}

void Formprint::showDocument() {
    // setDocument resets the shown page to 1, so it is called only when the surface holds a
    // different document object from the one the preview shows.
    if (VSPrinter1->document() == surface_.document().get()) return;
    VSPrinter1->setDocument(surface_.document());
}

void Formprint::onButton(int index) {
    // press returns true for the indexes it handles; only the others reach the switch.
    if (controls_.press(index, ctx_, choosePrinter, windowTitle())) return;
    switch (index) {
        case 4:
            // Inside an MDI frame the frame is closed rather than this widget alone, so no empty
            // sub-window is left behind.
            if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
                frame->close();
            else
                close();
            break;
        case 5:
            load();
            break;
    }
}

}  // namespace zv
