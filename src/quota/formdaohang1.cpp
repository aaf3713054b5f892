#include "quota/formdaohang1.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/shell.h"
#include "common/vbnum.h"
#include "quota/quotaview.h"

namespace zv {

namespace {

enum class Source { Estimate, Budget, Project, Shared };

struct QuotaList {
    const char* name;
    Source source;
    const char* sql;
};

// The book chapters list the five columns the quota browser shows; the fifth is the quota's note.
#define ZV_CHAPTER(table, where)                       \
    "SELECT " table ".number AS \"定额号\", " table    \
    ".title AS \"标题\", syfw AS \"适用范围\", " \
    "gznr AS \"工作内容\", tip AS \"提示\" FROM " table where " ORDER BY " table ".number"

const char* const kChapter1 = ZV_CHAPTER("de", " WHERE de.number LIKE '1%'");
const char* const kChapter2 = ZV_CHAPTER("de", " WHERE de.number LIKE '2%'");
const char* const kChapter3 = ZV_CHAPTER("de", " WHERE de.number LIKE '3%'");
const char* const kChapter4 = ZV_CHAPTER("de", " WHERE de.number LIKE '4%'");
const char* const kChapter5to9 =
    ZV_CHAPTER("de",
               " WHERE de.number LIKE '5%' OR de.number LIKE '6%' OR de.number LIKE '7%' OR de.number LIKE "
               "'8%' OR de.number LIKE '9%'");
const char* const kInstallation = ZV_CHAPTER("anzh", "");
#undef ZV_CHAPTER

const std::array<QuotaList, 18> kLists{{
    {"建筑概算第一章", Source::Estimate, kChapter1},
    {"建筑概算第二章", Source::Estimate, kChapter2},
    {"建筑概算第三章", Source::Estimate, kChapter3},
    {"建筑概算第四章", Source::Estimate, kChapter4},
    {"建筑概算第五～九章", Source::Estimate, kChapter5to9},
    {"建筑预算第一章", Source::Budget, kChapter1},
    {"建筑预算第二章", Source::Budget, kChapter2},
    {"建筑预算第三章", Source::Budget, kChapter3},
    {"建筑预算第四章", Source::Budget, kChapter4},
    {"建筑预算第五～九章", Source::Budget, kChapter5to9},
    // The supplementary building quotas come in the table's own order, every other list by its key.
    {"补充建筑定额", Source::Project,
     "SELECT bujde.number AS \"定额号\", bujde.method AS \"标题\" FROM bujde ORDER BY rowid"},
    {"安装概算定额", Source::Estimate, kInstallation},
    {"安装预算定额", Source::Budget, kInstallation},
    {"补充安装定额", Source::Project,
     "SELECT buade.number AS \"定额号\", buade.type AS \"标题\" FROM buade ORDER BY buade.number"},
    {"材料编号", Source::Shared,
     "SELECT matname.nn AS \"材料号\", matname.name AS \"标题\", matname.unit AS \"单位\" FROM matname "
     "ORDER BY matname.nn"},
    {"机械台时编号", Source::Shared,
     "SELECT tde.nn AS \"机械号\", tde.name AS \"机械名称\" FROM tde ORDER BY tde.nn"},
    {"补充机械台时定额", Source::Project,
     "SELECT bujjixie.nn AS \"机械号\", bujjixie.name AS \"机械名称\" FROM bujjixie ORDER BY bujjixie.nn"},
    {"补充机械组时定额", Source::Project,
     "SELECT bujjixiezushi.nn AS \"机械号\", bujjixiezushi.name AS \"机械名称\" FROM bujjixiezushi "
     "ORDER BY bujjixiezushi.nn"},
}};

const QuotaList* listNamed(const QString& name) {
    for (const QuotaList& list : kLists)
        if (name == QString::fromUtf8(list.name)) return &list;
    return nullptr;
}

// Kind and book follow from the list's name alone, so the four code lists count as installation lists
// of the supplementary table.
QuotaKind kindOfList(const QString& name) {
    const QString head = name.left(4);
    return head == QStringLiteral("建筑概算") || head == QStringLiteral("建筑预算") ||
                   head == QStringLiteral("补充建筑")
               ? QuotaKind::Building
               : QuotaKind::Installation;
}

QuotaBook bookOfList(const QString& name) {
    const QString head = name.left(4);
    if (head == QStringLiteral("建筑概算") || head == QStringLiteral("安装概算")) return QuotaBook::Estimate;
    if (head == QStringLiteral("建筑预算") || head == QStringLiteral("安装预算")) return QuotaBook::Budget;
    return QuotaBook::Supplementary;
}

// The letter a drag puts before the quota number; empty for the lists that do not drag.
QString dragLetterOfList(const QString& name) {
    const QuotaBook book = bookOfList(name);
    if (name == QStringLiteral("补充建筑定额") || name == QStringLiteral("补充安装定额")) return QString();
    if (book == QuotaBook::Estimate) return QStringLiteral("g");
    if (book == QuotaBook::Budget) return QStringLiteral("y");
    return QString();
}

bool isCodeList(const QString& name) {
    const QuotaList* list = listNamed(name);
    return list && (list - kLists.data()) >= 14;
}

}  // namespace

const QStringList& Formdaohang1::listNames() {
    static const QStringList names = [] {
        QStringList result;
        for (const QuotaList& list : kLists) result << QString::fromUtf8(list.name);
        return result;
    }();
    return names;
}

Formdaohang1::Formdaohang1(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("定额导航_1"));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(listNames());
    Combo1->setCurrentIndex(-1);
    Combo1->setPlaceholderText(QStringLiteral("请选择定额或编号列表"));
    Combo1->setMaxVisibleItems(18);
    connect(Combo1, &QComboBox::activated, this, [this] { chooseList(); });

    Data1 = new DataBinding(this);
    TDBGrid1 = new DataGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setBinding(Data1);
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowDelete(false);
    TDBGrid1->setTipDelay(50);
    TDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    QPalette palette = TDBGrid1->palette();
    palette.setColor(QPalette::Base, QColor(252, 241, 220));
    TDBGrid1->setPalette(palette);
    TDBGrid1->addRowStyle(QStringLiteral("xmgs1"), {true, QColor(), QColor(0, 100, 0)});
    TDBGrid1->fetchRowStyle = [this](int row) { return rowStyle(row); };
    TDBGrid1->dragText = [this](int row) { return dragTextOf(row); };
    TDBGrid1->installEventFilter(this);
    connect(TDBGrid1, &DataGrid::currentCellChanged, this, [this] { showCurrentQuota(); });
    // A press or a key selects the row it went to after the cell changed: a mark put back stays.
    connect(TDBGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (markPutBack_) selectMark();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(Combo1);
    layout->addWidget(TDBGrid1, 1);
}

void Formdaohang1::chooseList() {
    const QString name = vb::trim(Combo1->currentText());
    const QuotaList* list = listNamed(name);
    if (!list) return;
    Database* db = nullptr;
    switch (list->source) {
        case Source::Estimate:
            db = ctx_.EstimateQuotaDatabase.get();
            break;
        case Source::Budget:
            db = ctx_.BudgetQuotaDatabase.get();
            break;
        case Source::Project:
            db = ctx_.ProjectIsOpen ? ctx_.ProjectDatabase.get() : nullptr;
            break;
        case Source::Shared:
            db = ctx_.SharedDatabase.get();
            break;
    }
    // Without its database (a project list while no project is open), or when its table cannot be
    // read, the list shows no rows rather than those of the list before.
    const auto showNothing = [this] {
        auto* empty = new DataBinding(this);
        TDBGrid1->setBinding(empty);
        Data1->deleteLater();
        Data1 = empty;
    };
    if (!db) return showNothing();
    Data1->setDatabase(db);
    Data1->setQuery(QString::fromUtf8(list->sql));
    if (!ReadForWindow(MessageTitle(this), ctx_.prompter, [this] { Data1->refresh(); })) return showNothing();
    if (name == QStringLiteral("材料编号")) {
        TDBGrid1->setColumnWidthTwips(1, 2200);
        TDBGrid1->setColumnWidthTwips(2, 500);
    } else {
        TDBGrid1->setColumnWidthTwips(0, 900);
        TDBGrid1->setColumnWidthTwips(1, 2800);
    }
    // The quota column carries the button of the unit-price window's quota column; the codes none.
    TDBGrid1->setButtonColumn(0, !isCodeList(name));
    // A quota list is there to be dragged into the unit-price window, so it is opened as well.
    if (!isCodeList(name) && ctx_.shell) ctx_.shell->openUnitPriceWindow();
}

void Formdaohang1::showCurrentQuota() {
    if (puttingMarkBack_) return;
    markPutBack_ = false;
    const QString name = vb::trim(Combo1->currentText());
    if (!listNamed(name)) return;
    const QModelIndex current = TDBGrid1->currentIndex();
    const QString number = current.isValid()
                               ? vb::trim(TDBGrid1->model()->index(current.row(), 0).data().toString())
                               : QString();
    if (FillQuotaView(ctx_, kindOfList(name), bookOfList(name), number, number)) {
        shown_ = current;
        selectMark();
        return;
    }
    // The view still shows the quota before: the mark goes back to it (none when that quota is not
    // in this list), so that the user never edits one quota believing it is another, and a click on
    // the quota refused fills the view.
    puttingMarkBack_ = true;
    if (shown_.isValid()) Data1->moveTo(shown_.row());
    TDBGrid1->setCurrentIndex(shown_);
    puttingMarkBack_ = false;
    selectMark();
    markPutBack_ = true;
}

void Formdaohang1::selectMark() {
    const bool putBack = std::exchange(markPutBack_, false);
    if (shown_.isValid())
        TDBGrid1->selectionModel()->select(shown_,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        TDBGrid1->clearSelection();
    markPutBack_ = putBack;
}

QString Formdaohang1::rowStyle(int row) const {
    const QString name = vb::trim(Combo1->currentText());
    const BindingModel* rows = Data1->model();
    if (bookOfList(name) == QuotaBook::Supplementary || rows->columnCount() < 5) return QString();
    // A note of blanks only still marks the row.
    return rows->index(row, 4).data().toString().isEmpty() ? QString() : QStringLiteral("xmgs1");
}

QString Formdaohang1::dragTextOf(int row) {
    const QString letter = dragLetterOfList(vb::trim(Combo1->currentText()));
    if (letter.isEmpty() || row < 0 || row >= Data1->rowCount()) return QString();
    // The number exactly as the book stores it, blanks included.
    ctx_.DraggedQuotaRef = letter + DataBinding::displayText(Data1->model()->value(row, 0), FieldKind::Text);
    return ctx_.DraggedQuotaRef;
}

bool Formdaohang1::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys move between rows only, as the list always did.
    if (watched == TDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zv
