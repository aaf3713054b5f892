#include "unitprice/formdanjiashuru.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/prompter.h"
#include "common/quotadata.h"
#include "common/shell.h"
#include "common/vbnum.h"
#include "common/widgets.h"
#include "common/windowregistry.h"
#include "quota/formdaohang1.h"
#include "quota/quotaview.h"
#include "unitprice/flattening.h"

namespace zv {

namespace {

const QString kTitle = QStringLiteral("单价输入");

const GridColumn kBuildingMaster[] = {
    {"nn", "单价号", 900}, {"name", "单价名称", 4200}, {"fei", "现场经费及间接费率", 3300}};
const GridColumn kBuildingLines[] = {
    {"de", "定额号", 2000}, {"xs", "系数", 2600}, {"hnt", "混凝土号", 1500}, {"sha", "砂浆号", 1500}};
const GridColumn kInstallMaster[] = {
    {"nn", "单价号", 900}, {"name", "单价名称", 4200}, {"de", "定额号", 2000}, {"xs", "系数", 2600}};
const GridColumn kInstallLines[] = {{"cnn", "材料号", 1000},
                                    {"ctype", "材料名称", 3600},
                                    {"cdw", "单位", 1000},
                                    {"cnum", "数量", 1500},
                                    {"cprice", "单价", 1500}};

const QStringList kFeeCategories{"01、枢纽土石方工程",     "02、枢纽砂石备料工程",  "03、枢纽模板工程",
                                 "04、枢纽混凝土浇筑工程", "05、枢纽基础处理工程",  "06、枢纽其他工程",
                                 "07、河道土方工程",       "08、河道石方工程",      "09、河道模板工程",
                                 "10、河道混凝土浇筑工程", "11、河道基础处理工程",  "12、河道疏浚工程",
                                 "13、河道其他工程",       "14、机电、金结安装工程"};
const QStringList kUnits{"%", "m3", "m2", "m", "km", "t", "kg", "双10m", "kwh", "元", "套"};

// A quota reference's first 15 resource codes are all the row style looks at.
constexpr int kStyledCodes = 15;
constexpr double kConcreteCode = 700;
constexpr double kMortarCode = 251;

int fieldOf(const DataBinding* binding, const char* field) {
    return const_cast<DataBinding*>(binding)->model()->fieldIndex(QString::fromLatin1(field));
}

// The text a row's field shows; empty for a row or field the binding does not have.
QString cellText(DataBinding* binding, int row, const char* field) {
    const int column = fieldOf(binding, field);
    if (column < 0 || row < 0 || row >= binding->rowCount()) return QString();
    return binding->model()->index(row, column).data().toString();
}

// The captions of this window's grids are bold, with a little more room than elsewhere.
QLabel* boldGridCaption(const QString& text, const QString& name) {
    QLabel* label = gridCaption(text);
    label->setObjectName(name);
    label->setContentsMargins(0, 3, 0, 3);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

bool QuotaLineLacksMix(AppContext& ctx, const QString& reference, const QString& concrete,
                       const QString& mortar) {
    try {
        const std::optional<Row> quota = findQuota(ctx, QuotaKind::Building, ParseQuotaRef(reference, true));
        if (!quota) return false;
        for (int i = 1; i <= kStyledCodes; ++i) {
            const QVariant code = quota->value(pairCodeField(i));
            if (code.isNull() || !code.isValid()) continue;
            if (code.toDouble() == kConcreteCode && vb::trim(concrete).isEmpty()) return true;
            if (code.toDouble() == kMortarCode && vb::trim(mortar).isEmpty()) return true;
        }
    } catch (const FileRefusedError&) {
        throw;
    } catch (const std::exception&) {
        // A quota table the file does not hold leaves the line in the ordinary style.
    }
    return false;
}

Formdanjiashuru::Formdanjiashuru(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("工程单价"));

    Data1 = new DataBinding(this);
    Data2 = new DataBinding(this);
    Data3 = new DataBinding(this);
    Data4 = new DataBinding(this);
    Data5 = new DataBinding(this);
    Data6 = new DataBinding(this);
    DataGrid** grids[] = {&TDBGrid1, &TDBGrid2, &TDBGrid3, &TDBGrid4};
    for (int k = 0; k < 4; ++k) {
        *grids[k] = new DataGrid(this);
        (*grids[k])->setObjectName(QStringLiteral("TDBGrid%1").arg(k + 1));
    }
    building_ = {Data1,
                 Data2,
                 TDBGrid1,
                 TDBGrid2,
                 &Command1,
                 QStringLiteral("jdanjiashuru1"),
                 QStringLiteral("jdanjiashuru2"),
                 5,
                 true};
    install_ = {Data3,
                Data4,
                TDBGrid3,
                TDBGrid4,
                &Command2,
                QStringLiteral("adanjiashuru1"),
                QStringLiteral("adanjiashuru2"),
                9,
                false};

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildPage(building_, 0, QStringLiteral("建筑工程单价主表 "),
                             QStringLiteral("建筑工程单价细表（定额输入）")),
                   QStringLiteral("建筑工程单价"));
    SSTab1->addTab(buildPage(install_, 1, QStringLiteral("安装工程单价主表 "),
                             QStringLiteral("安装工程单价细表（未计价装置性材料）")),
                   QStringLiteral("安装工程单价"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(SSTab1);

    setUpGrids();
    loadLists();
    // What the user presses anywhere in the window reaches it here first (eventFilter).
    QCoreApplication::instance()->installEventFilter(this);
}

QWidget* Formdanjiashuru::buildPage(Tab& tab, int index, const QString& masterCaption,
                                    const QString& lineCaption) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SSTab1_%1").arg(index));
    const char* const texts[] = {"删除", "刷新", "计算", "退出"};
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (int k = 0; k < 4; ++k) {
        QPushButton* button = namedButton(QString::fromUtf8(texts[k]),
                                          QStringLiteral("Command%1_%2").arg(index + 1).arg(k), page);
        button->setMinimumWidth(950 / 15);
        (*tab.buttons)[k] = button;
        if (k == 3) {
            closesWindow(button);
            row->addSpacing(24);
        }
        row->addWidget(button);
    }
    row->addStretch(1);
    connect((*tab.buttons)[0], &QPushButton::clicked, this, [this, &tab] { deleteUnitPrice(tab); });
    connect((*tab.buttons)[1], &QPushButton::clicked, this, [this, &tab] { refreshList(tab); });
    connect((*tab.buttons)[2], &QPushButton::clicked, this, [this, &tab] { calculate(tab); });
    connect((*tab.buttons)[3], &QPushButton::clicked, this, [this] { quit(); });

    captions[2 * index] =
        boldGridCaption(masterCaption, tab.masterGrid->objectName() + QStringLiteral("Caption"));
    captions[2 * index + 1] =
        boldGridCaption(lineCaption, tab.lineGrid->objectName() + QStringLiteral("Caption"));
    auto* splitter = new QSplitter(Qt::Vertical, page);
    splitter->setObjectName(QStringLiteral("HSplitterBar%1").arg(index + 1));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(captionedGrid(captions[2 * index], tab.masterGrid));
    splitter->addWidget(captionedGrid(captions[2 * index + 1], tab.lineGrid));
    // The lines of one unit price are few: the list takes what the window grows by.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({400, tab.building ? 170 : 260});
    (index == 0 ? HSplitterBar1 : HSplitterBar2) = splitter;

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 8, 6, 6);
    layout->setSpacing(8);
    layout->addLayout(row);
    layout->addWidget(splitter, 1);
    return page;
}

void Formdanjiashuru::setUpGrids() {
    for (Tab* tab : {&building_, &install_}) {
        DataGrid* master = tab->masterGrid;
        master->setBinding(tab->master);
        master->setAllowUpdate(true);
        master->setAllowDelete(true);
        master->setAllowAddNew(true);
        // The grid's own deletion is the window's: the unit price goes with its lines.
        master->beforeDelete = [this, tab](int) {
            deleteUnitPrice(*tab);
            return true;
        };
        master->afterInsert = [this, tab](int) { addLines(*tab); };
        master->beforeColUpdate = [this, tab](DataGrid::UpdateRequest& request) {
            checkCell(tab->master, request);
        };

        DataGrid* lines = tab->lineGrid;
        // The lines hang on the unit price's counter as stored, not on its number (an id that is no
        // whole number, in a file made elsewhere, still finds its lines); they move with the unit price.
        tab->lines->setMaster(tab->master, QStringLiteral("id"));
        lines->setBinding(tab->lines);
        lines->setAllowUpdate(true);
        // A building unit price keeps its five lines; device-material lines may go.
        lines->setAllowDelete(!tab->building);
        lines->beforeColUpdate = [this, tab](DataGrid::UpdateRequest& request) {
            checkCell(tab->lines, request);
        };

        connect(tab->master, &DataBinding::currentChanged, this, [this, tab] { followMaster(*tab); });
        connect(master, &DataGrid::currentCellChanged, this,
                [this, tab] { (*tab->buttons)[0]->setEnabled(hasCurrentUnitPrice(*tab)); });
        for (DataBinding* binding : {tab->master, tab->lines})
            connect(binding, &DataBinding::writeFailed, this, [this] { writeFailed(); });
    }

    // A coefficient left empty is pointed out once the edit has ended; it is stored all the same.
    const auto coefficientCheck = [this](DataBinding* binding) {
        return [this, binding](int row, int column) {
            if (column != fieldOf(binding, "xs")) return;
            if (!vb::trim(cellText(binding, row, "xs")).isEmpty()) return;
            QTimer::singleShot(0, this, [this] {
                ctx_.prompter.critical(kTitle, QStringLiteral("系数输入不得为空，请改正！"));
            });
        };
    };
    TDBGrid2->afterColUpdate = coefficientCheck(Data2);
    TDBGrid3->afterColUpdate = coefficientCheck(Data3);

    const QColor red(250, 0, 0);
    TDBGrid1->addRowStyle(QStringLiteral("xmgs1"), {true, QColor(), red});
    TDBGrid1->fetchRowStyle = [this](int row) {
        // No fee category, and the unit price cannot be calculated. Blanks count as a category.
        return cellText(Data1, row, "fei").isEmpty() ? QStringLiteral("xmgs1") : QString();
    };
    TDBGrid2->addRowStyle(QStringLiteral("xmgs2"), {true, QColor(), red});
    TDBGrid2->fetchRowStyle = [this](int row) { return quotaLineStyle(row); };
    // The mix list is read again when a mix cell is edited, so a mix added meanwhile is offered.
    TDBGrid2->beforeColEdit = [this](int, int column) {
        if (column == fieldOf(Data2, "hnt") || column == fieldOf(Data2, "sha"))
            RefreshForWindow(kTitle, ctx_.prompter, *Data5);
        return false;
    };

    connect(TDBGrid2, &DataGrid::buttonClicked, this,
            [this](int row, int column) { showQuotaView(building_, row, column); });
    connect(TDBGrid3, &DataGrid::buttonClicked, this,
            [this](int row, int column) { showQuotaView(install_, row, column); });
    TDBGrid2->dropHandler = [this](DataGrid* source, const QString&, int, int) {
        return dropQuota(building_, source);
    };
    TDBGrid3->dropHandler = [this](DataGrid* source, const QString&, int, int) {
        return dropQuota(install_, source);
    };
}

void Formdanjiashuru::loadLists() {
    Database* project = ctx_.ProjectDatabase.get();
    Data6->setDatabase(ctx_.SharedDatabase.get());
    Data6->setRecordSource(QStringLiteral("bzxm"));
    if (Data6->database()) RefreshForWindow(kTitle, ctx_.prompter, *Data6);
    Data5->setDatabase(project);
    Data5->setRecordSource(QStringLiteral("hnt"));
    for (Tab* tab : {&building_, &install_}) {
        tab->lines->setDatabase(project);
        // No lines until a unit price: the master's reads read them.
        tab->lines->setRecordSource(tab->lineTable, QString(), QStringLiteral("nn"), QVariant());
        tab->master->setDatabase(project);
        tab->master->setRecordSource(tab->masterTable);
    }
    // Each list read on its own: one the file does not hold (a project without its mixes) or cannot
    // read shows nothing, with its headings, and hides none of the others. A file that refuses them is
    // told once; the window opens all the same.
    if (project)
        ReadListsForWindow(kTitle, ctx_.prompter,
                           {[this] { Data5->refresh(); }, [this] { building_.master->refresh(); },
                            [this] { install_.master->refresh(); }});
    for (Tab* tab : {&building_, &install_}) {
        followMaster(*tab);
        showColumns(*tab);
    }
}

// The unit price the tab's commands act on: the master's current row, unless the user stands on the
// new-row line.
bool Formdanjiashuru::hasCurrentUnitPrice(const Tab& tab) const {
    return tab.master->position() >= 0 && !tab.masterGrid->isNewRowLine(tab.masterGrid->currentIndex().row());
}

// The lines binding has followed the unit price already (it is the master's detail, on the id as
// stored); the buttons and columns follow here.
void Formdanjiashuru::followMaster(Tab& tab) {
    (*tab.buttons)[0]->setEnabled(hasCurrentUnitPrice(tab));
    showColumns(tab);
}

void Formdanjiashuru::addLines(Tab& tab) {
    // The new unit price is current and its line set, still empty, is shown: its lines start blank.
    const QVariant id = tab.master->value(QStringLiteral("id"));
    Database* db = tab.lines->database();
    try {
        if (!db) throw DbError("没有打开的工程");
        // A project without the tab's lines table keeps its unit prices without lines, as it lists them.
        if (!db->hasTable(tab.lineTable)) return;
        Transaction transaction(*db);
        for (int k = 0; k < tab.lineCount; ++k) db->addRow(tab.lineTable, {{QStringLiteral("nn"), id}});
        transaction.commit();
    } catch (const std::exception& e) {
        writeFailed(e);
    }
    RefreshForWindow(kTitle, ctx_.prompter, *tab.lines);
    showColumns(tab);
}

void Formdanjiashuru::deleteUnitPrice(Tab& tab) {
    if (!hasCurrentUnitPrice(tab)) return;
    Database* db = tab.master->database();
    if (!db) return;
    const QVariant id = tab.master->value(QStringLiteral("id"));
    try {
        // The unit price and its lines go together or not at all; the lines shown, edits still
        // pending among them, go once they are gone from the file, and the next one's lines follow.
        tab.master->deleteCurrent([&] {
            if (!db->hasTable(tab.lineTable)) return;
            for (const Row& line : db->readWhere(tab.lineTable, QStringLiteral("nn"), id))
                db->deleteRow(tab.lineTable, line.rowid);
        });
    } catch (const std::exception& e) {
        // Nothing was deleted, and the window shows what it showed, edits included: say why.
        writeFailed(e);
    }
    if (tab.master->position() < 0) showColumns(tab);
}

void Formdanjiashuru::refreshList(Tab& tab) {
    RefreshForWindow(kTitle, ctx_.prompter, *tab.master);
    showColumns(tab);
}

void Formdanjiashuru::calculate(Tab& tab) {
    // What the windows show is what is calculated, as for the main window's calculation commands;
    // a unit price still being typed in is then the current one.
    if (!WritePendingEditsFirst(ctx_, this)) return;
    if (!hasCurrentUnitPrice(tab)) return;
    // The machine costs and the flattened input of every unit price of the kind are rebuilt, then
    // this one unit price is calculated; the results of the others stay as they are.
    const QVariantList numbers{tab.master->value(QStringLiteral("nn"))};
    const bool ran = tab.building ? CalcSelectedBuildingUnitPrices(ctx_, numbers)
                                  : CalcSelectedInstallUnitPrices(ctx_, numbers);
    // A run that a failure ended has told why; its sheet would only tell it again.
    if (ran && ctx_.ShowUnitPriceSheet) ctx_.ShowUnitPriceSheet(ctx_, tab.building, numbers.front());
}

void Formdanjiashuru::quit() {
    // A window kept open (a value its field refuses) keeps its navigators too.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!(frame ? frame->close() : close())) return;
    if (!ctx_.shell) return;
    ctx_.shell->setNavigatorChecked(1, false);
    ctx_.shell->setNavigatorChecked(2, false);
    ctx_.shell->hidePane(1);
    ctx_.shell->hidePane(2);
}

void Formdanjiashuru::showColumns(const Tab& tab) {
    const DataGrid::DropDown names{Data6,
                                   QStringLiteral("name"),
                                   {{QStringLiteral("xu"), QStringLiteral("序号")},
                                    {QStringLiteral("name"), QStringLiteral("名称")},
                                    {QStringLiteral("unit"), QStringLiteral("单位")}}};
    // A coefficient is kept as expression text, and read as a figure.
    for (DataGrid* grid : {TDBGrid2, TDBGrid3})
        if (const int xs = fieldOf(grid->binding(), "xs"); xs >= 0) grid->setFiguresColumn(xs);
    if (tab.building) {
        showGridColumns(TDBGrid1, kBuildingMaster, "name");
        // The coefficient takes the spare width: it may be a long expression.
        showGridColumns(TDBGrid2, kBuildingLines, "xs");
        if (const int name = fieldOf(Data1, "name"); name >= 0) TDBGrid1->setDropDown(name, names);
        if (const int fei = fieldOf(Data1, "fei"); fei >= 0)
            TDBGrid1->setValueList(fei, kFeeCategories, kFeeCategories.size());
        if (const int de = fieldOf(Data2, "de"); de >= 0) TDBGrid2->setButtonColumn(de);
        const DataGrid::DropDown mixes{Data5,
                                       QStringLiteral("nn"),
                                       {{QStringLiteral("nn"), QStringLiteral("编号")},
                                        {QStringLiteral("name"), QStringLiteral("名称")}}};
        for (const char* field : {"hnt", "sha"})
            if (const int mix = fieldOf(Data2, field); mix >= 0) TDBGrid2->setDropDown(mix, mixes);
    } else {
        showGridColumns(TDBGrid3, kInstallMaster, "name");
        showGridColumns(TDBGrid4, kInstallLines, "ctype");
        if (const int name = fieldOf(Data3, "name"); name >= 0) TDBGrid3->setDropDown(name, names);
        if (const int de = fieldOf(Data3, "de"); de >= 0) TDBGrid3->setButtonColumn(de);
        if (const int unit = fieldOf(Data4, "cdw"); unit >= 0) TDBGrid4->setValueList(unit, kUnits, 10);
    }
}

// A number field takes a number or nothing; anything else would be refused when the row is
// written, so it is refused here, where the user still sees what was typed.
void Formdanjiashuru::checkCell(DataBinding* binding, DataGrid::UpdateRequest& request) {
    const FieldKind kind = binding->model()->kind(request.column);
    if (kind != FieldKind::Integer && kind != FieldKind::Real) return;
    const QString text = request.newValue.toString();
    double number = 0;
    if (vb::trim(text).isEmpty() || (vb::parseNumber(text, &number) && std::isfinite(number))) return;
    request.cancel = true;
    writeFailed();
}

QString Formdanjiashuru::quotaLineStyle(int row) {
    const QString reference = cellText(Data2, row, "de");
    const QString concrete = cellText(Data2, row, "hnt");
    const QString mortar = cellText(Data2, row, "sha");
    const QString key = reference + u'\n' + concrete + u'\n' + mortar;
    const auto known = lineStyles_.constFind(key);
    if (known != lineStyles_.constEnd()) return *known;
    // Worked out once per drawing: the quota tables may change between two drawings.
    if (lineStyles_.isEmpty()) QTimer::singleShot(0, this, [this] { lineStyles_.clear(); });
    QString style;
    const QuotaTable where = quotaTable(ctx_, QuotaKind::Building, ParseQuotaRef(reference, true).book);
    if (!where.db || !styleRefusedFiles_.contains(where.db->path())) {
        try {
            style =
                QuotaLineLacksMix(ctx_, reference, concrete, mortar) ? QStringLiteral("xmgs2") : QString();
        } catch (const FileRefusedError&) {
            // A drawing is no action of the user's, and the window system draws when it likes: the
            // action that met the refusal tells it. The line has the ordinary style meanwhile.
            styleRefusedFiles_.insert(where.db->path());
        }
    }
    lineStyles_.insert(key, style);
    return style;
}

void Formdanjiashuru::showQuotaView(Tab& tab, int row, int column) {
    DataBinding* binding = tab.building ? tab.lines : tab.master;
    if (column != fieldOf(binding, "de")) return;
    // The reference exactly as the cell holds it: blanks and the book letter are the view's too.
    viewedQuotaRef_ = cellText(binding, row, "de");
    const QuotaRef ref = ParseQuotaRef(viewedQuotaRef_, false);
    FillQuotaView(ctx_, tab.building ? QuotaKind::Building : QuotaKind::Installation, ref.book, ref.number,
                  viewedQuotaRef_);
}

// Only a quota row dragged from navigator 1 is taken, and it goes into the current line whatever
// line it was dropped on.
bool Formdanjiashuru::dropQuota(Tab& tab, DataGrid* source) {
    Formdaohang1* navigator = ctx_.shell ? ctx_.shell->windows().find<Formdaohang1>() : nullptr;
    if (!navigator || !source || source != navigator->TDBGrid1) return false;
    DataBinding* target = tab.building ? tab.lines : tab.master;
    if (target->position() < 0 || (!tab.building && !hasCurrentUnitPrice(tab))) return false;
    target->setValue(QStringLiteral("de"), ctx_.DraggedQuotaRef);
    try {
        target->submit();
    } catch (const std::exception& e) {
        writeFailed(e);
    }
    return true;
}

void Formdanjiashuru::writeFailed() {
    ctx_.prompter.critical(kTitle, QStringLiteral("数据输入有错误，请改正！"));
}

void Formdanjiashuru::writeFailed(const std::exception& e) {
    ctx_.prompter.critical(kTitle, FailureText(e, QStringLiteral("数据输入有错误，请改正！")));
}

bool Formdanjiashuru::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Drop:
            // A new action of the user's in the window: its drawings may ask a refusing file again.
            if (watched->isWidgetType() && (watched == this || isAncestorOf(static_cast<QWidget*>(watched))))
                styleRefusedFiles_.clear();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void Formdanjiashuru::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) return QWidget::mousePressEvent(event);
    // The window's own surface and the tab control's, not the controls on them.
    const QWidget* at = childAt(event->position().toPoint());
    const bool surface = !at || at == SSTab1 || at == SSTab1->tabBar() ||
                         qobject_cast<const QStackedWidget*>(at) ||
                         SSTab1->indexOf(const_cast<QWidget*>(at)) >= 0;
    if (surface && ctx_.shell) {
        ctx_.shell->popupContextMenu(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace zv
