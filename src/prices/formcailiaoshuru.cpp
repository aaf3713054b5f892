/*
 * Builds the material price dialog with three tabs: an editable grid of the project's jcailiao1
 * list, three switches kept in winwater's first row, and a read-only view of the shared MATNAME
 * catalogue. The constructor creates each page with its binding, and load() then attaches those
 * bindings to the databases, so the pages must exist before load runs. Edits to the four price
 * columns must read as numbers before they are accepted, and rows with no 原价 are drawn in red.
 * Rebuilding the list backs up the entries first and then regenerates it, and each switch's button
 * opens the matching wind, water or electricity window through the shell.
 */
#include "prices/formcailiaoshuru.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/prompter.h"
#include "common/shell.h"
#include "common/vbnum.h"
#include "common/widgets.h"
#include "common/windowregistry.h"
#include "prices/formcailiaoshuru_dian1.h"
#include "prices/formcailiaoshuru_feng1.h"
#include "prices/formcailiaoshuru_shui1.h"
#include "prices/materiallist.h"

namespace zv {

namespace {

const QString kTitle = QStringLiteral("材料价格输入");
const QString kRebuildTitle = QStringLiteral("统计材料");
const QString kBadNumber = QStringLiteral("数据输入有误，请改正！");
const QString kZeroPriceStyle = QStringLiteral("xmgs1");

const GridColumn kMaterialColumns[] = {
    {"nn", "材料号", 900}, {"name", "名称", 2400}, {"unit", "单位", 900},      {"yuanjia", "原价", 1200},
    {"yju", "运距", 1000}, {"yja", "运价", 1000},  {"cgf", "采管费(%)", 1200},
};
const char* const kNumericFields[] = {"yuanjia", "yju", "yja", "cgf"};
const char* const kUnits[] = {"kg", "t", "m3", "m2", "m", "kw.h", "个", "套", "根", "付", "台", "千块"};
const char* const kSwitchCaptions[3] = {"风价", "水价", "电价"};
const char* const kSwitchFields[3] = {"K1", "K2", "K3"};

// The unit column offers the usual units but keeps any other: the catalogue has units outside the
// list (kWh, %), and confirming the cell must not blank them.
class UnitDelegate : public QStyledItemDelegate {
  public:
    explicit UnitDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (const char* unit : kUnits) combo->addItem(QString::fromUtf8(unit));
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        grid_->commitCell(index.row(), index.column(), static_cast<QComboBox*>(editor)->currentText());
    }

  private:
    DataGrid* grid_;
};

}  // namespace

formcailiaoshuru::formcailiaoshuru(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setWindowTitle(QStringLiteral("材料价格输入   "));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The tab order sets the indexes: 0 is prices, 1 is switches and 2 is the catalogue.
    SSTab1->addTab(makePricePage(), QStringLiteral("材料价格"));
    SSTab1->addTab(makeSwitchPage(), QStringLiteral("风、水、电"));
    SSTab1->addTab(makeCataloguePage(), QStringLiteral("材料查询"));
    SSTab1->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(SSTab1);

    // Edits are also written as the window closes; a failure there must not pass unseen.
    for (DataBinding* binding : {Data10, Data4})
        connect(binding, &DataBinding::writeFailed, this, [this](const QString& message) {
            // This runs for both the price list binding and the switch binding; they can only be
            // connected here because the page builders above created them.
            ctx_.prompter.critical(kTitle, QStringLiteral("操作出错! ") + message);
        });

    // load comes last because it uses every binding and widget the page builders made. It throws
    // DbError when no project is open, which makes construction fail.
    load();
}

QWidget* formcailiaoshuru::makePricePage() {
    auto* page = new QWidget;
    Data10 = new DataBinding(this);
    TDBGrid2 = new DataGrid(page);
    TDBGrid2->setObjectName(QStringLiteral("TDBGrid2"));
    TDBGrid2->setBinding(Data10);
    TDBGrid2->setAllowUpdate(true);
    TDBGrid2->setMinimumSize(660, 380);
    // The parent style is the grid's normal look: only the text turns red.
    TDBGrid2->addRowStyle(kZeroPriceStyle, {false, QColor(), QColor(250, 0, 0)});
    // The grid asks for a style name row by row, and an empty name means the normal look.
    TDBGrid2->fetchRowStyle = [this](int row) { return rowStyle(row); };
    // One delegate is kept and attached again to the unit column each time the columns are laid
    // out.
    unitDelegate_ = new UnitDelegate(TDBGrid2);
    TDBGrid2->beforeColUpdate = [this](DataGrid::UpdateRequest& request) {
        bool numeric = false;
        // The check covers only edits to 原价, 运距, 运价 and 采管费; a field the table lacks yields an
        // index that matches no edited column.
        for (const char* field : kNumericFields) numeric = numeric || request.column == column(field);
        if (!numeric) return;
        // An empty cell is an empty input; anything else must read as a number.
        const QString text = request.newValue.toString();
        double value = 0;
        // For example, "12.5" and a blank cell pass, while text that vb::parseNumber rejects, or
        // that gives a non-finite value, is refused with a message.
        if (text.trimmed().isEmpty() || (vb::parseNumber(text, &value) && std::isfinite(value))) return;
        request.cancel = true;
        ctx_.prompter.critical(kTitle, kBadNumber);
    };
    TDBGrid2->afterColUpdate = [this](int, int col) {
        // After 原价 changes, the grid is repainted so that rowStyle re-evaluates whether the row is
        // red.
        if (col == column("yuanjia")) TDBGrid2->viewport()->update();
    };

    const char* captions[4] = {"统计材料", "确定", "退出", "删除"};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 4; ++i) {
        // The button indexes are 0 rebuild, 1 confirm, 2 exit and 3 delete, which the connections
        // below rely on.
        Command2[i] = namedButton(QString::fromUtf8(captions[i]), QStringLiteral("Command2_%1").arg(i), page);
        buttons->addWidget(Command2[i]);
    }
    connect(Command2[0], &QPushButton::clicked, this, &formcailiaoshuru::rebuildList);
    connect(Command2[1], &QPushButton::clicked, this, &formcailiaoshuru::saveList);
    connect(Command2[2], &QPushButton::clicked, this, &QWidget::close);
    connect(Command2[3], &QPushButton::clicked, this, &formcailiaoshuru::deleteRow);
    // Delete is enabled only while a row is current.
    connect(Data10, &DataBinding::currentChanged, this,
            [this](int position) { Command2[3]->setEnabled(position >= 0); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(TDBGrid2, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* formcailiaoshuru::makeSwitchPage() {
    auto* page = new QWidget;
    Data4 = new DataBinding(this);
    Frame1 = new QGroupBox(QStringLiteral("单独计算风、水、电价格"), page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QGridLayout(Frame1);
    frameLayout->setHorizontalSpacing(24);
    frameLayout->setVerticalSpacing(14);
    for (int i = 0; i < 3; ++i) {
        // The same index i chooses the caption, the field K1 to K3 and, through showUtilityWindow,
        // the window to open.
        Check1[i] = new QCheckBox(QString::fromUtf8(kSwitchCaptions[i]), Frame1);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Command3[i] = namedButton(QStringLiteral(">>"), QStringLiteral("Command3_%1").arg(i), Frame1);
        Command3[i]->setFixedWidth(48);
        // A hidden button keeps its place, so the boxes do not move when a switch changes.
        QSizePolicy policy = Command3[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        Command3[i]->setSizePolicy(policy);
        frameLayout->addWidget(Check1[i], i, 0);
        frameLayout->addWidget(Command3[i], i, 1);
        // clicked fires only on user clicks, not on programmatic changes. State loaded from the
        // table is therefore shown through showSwitchButtons.
        connect(Check1[i], &QCheckBox::clicked, this, [this, i](bool on) { Command3[i]->setVisible(on); });
        connect(Command3[i], &QPushButton::clicked, this, [this, i] { showUtilityWindow(i); });
    }
    // The empty third column takes the spare width, keeping the boxes and buttons packed to the
    // left.
    frameLayout->setColumnStretch(2, 1);

    const char* captions[2] = {"确定", "退出"};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        Command6[i] = namedButton(QString::fromUtf8(captions[i]), QStringLiteral("Command6_%1").arg(i), page);
        buttons->addWidget(Command6[i]);
    }
    connect(Command6[0], &QPushButton::clicked, this, &formcailiaoshuru::saveSwitches);
    connect(Command6[1], &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Frame1);
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}

QWidget* formcailiaoshuru::makeCataloguePage() {
    auto* page = new QWidget;
    Data2 = new DataBinding(this);
    TDBGrid1Caption = gridCaption(QStringLiteral("材料"), page);
    TDBGrid1Caption->setObjectName(QStringLiteral("TDBGrid1Caption"));
    TDBGrid1 = new DataGrid(page);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setBinding(Data2);
    // For looking codes up only: the catalogue is shared by every project.
    TDBGrid1->setAllowUpdate(false);
    QPalette palette = TDBGrid1->palette();
    palette.setColor(QPalette::Base, QColor(252, 241, 220));
    TDBGrid1->setPalette(palette);
    Command7 = namedButton(QStringLiteral("退出"), QStringLiteral("Command7"), page);
    connect(Command7, &QPushButton::clicked, this, &QWidget::close);

    auto* gridBox = new QVBoxLayout;
    gridBox->setSpacing(0);
    gridBox->addWidget(TDBGrid1Caption);
    gridBox->addWidget(TDBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command7);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(gridBox, 1);
    layout->addLayout(buttons);
    return page;
}

void formcailiaoshuru::load() {
    // Nothing is bound without a project; the error goes to the caller.
    if (!ctx_.ProjectDatabase) throw DbError("没有打开的工程");
    Data10->setDatabase(ctx_.ProjectDatabase.get());
    Data10->setRecordSource(QStringLiteral("jcailiao1"));
    refreshList();
    // The initial state is set here from the position after the first read; later moves reach the
    // button through currentChanged.
    Command2[3]->setEnabled(Data10->position() >= 0);

    // Without a shared database the catalogue tab stays empty and no error is raised.
    if (ctx_.SharedDatabase) {
        Data2->setDatabase(ctx_.SharedDatabase.get());
        // The columns are aliased to the captions shown and listed in the catalogue's stored
        // order.
        Data2->setQuery(
            QStringLiteral("SELECT MATNAME.NN AS 材料编号,MATNAME.NAME AS 材料名称,"
                           "MATNAME.UNIT AS 材料单位 FROM MATNAME ORDER BY MATNAME.rowid"));
        Data2->refresh();
        // Section 1, the name column, takes the spare width.
        TDBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    }

    Data4->setDatabase(ctx_.ProjectDatabase.get());
    Data4->setRecordSource(QStringLiteral("winwater"));
    Data4->refresh();
    // The switches live in the first row, so it is made current before the boxes are bound.
    Data4->moveFirst();
    for (int i = 0; i < 3; ++i) {
        Data4->bind(Check1[i], QString::fromLatin1(kSwitchFields[i]));
        // Without its first row there is nowhere to keep a switch.
        Check1[i]->setEnabled(Data4->position() >= 0);
    }
    // The button visibility is brought into line with the boxes just loaded.
    showSwitchButtons();
}

void formcailiaoshuru::refreshList() {
    Data10->refresh();
    // Column captions, the code lock and the unit delegate are applied again after every read.
    showMaterialColumns();
}

void formcailiaoshuru::showMaterialColumns() {
    showGridColumns(TDBGrid2, kMaterialColumns);
    // The code is the material's key: it comes from the rebuild, not from typing.
    TDBGrid2->setColumnLocked(column("nn"), true);
    if (column("unit") >= 0) TDBGrid2->setItemDelegateForColumn(column("unit"), unitDelegate_);
    TDBGrid2->horizontalHeader()->setStretchLastSection(true);
}

// Returns a negative index when the list has no such field, as the callers' checks assume.
int formcailiaoshuru::column(const char* field) const {
    return Data10->model()->fieldIndex(QString::fromLatin1(field));
}

QString formcailiaoshuru::rowStyle(int row) const {
    const int c = column("yuanjia");
    // A row out of range, or a list without 原价, gets no style.
    if (c < 0 || row < 0 || row >= Data10->rowCount()) return QString();
    // An empty 原价 is marked like a zero one: either way the material has no price yet.
    const vb::Num price = vb::Num::fromVariant(Data10->model()->value(row, c));
    // For example, 原价 empty or 0 gives xmgs1 and red text, while 3.5 gives the normal look.
    return price.isEmpty() || price.value() == 0 ? kZeroPriceStyle : QString();
}

void formcailiaoshuru::rebuildList() {
    // The list comes from the unit prices' quota lines: those still being typed count too.
    if (!WritePendingEditsFirst(ctx_, this)) return;
    const Prompter::Answer answer =
        ctx_.prompter.ask(kRebuildTitle, QStringLiteral("已输入的材料价格是否有效？"),
                          Prompter::Icon::Question, Prompter::Buttons::YesNoCancel);
    // Cancel, or closing the box, ends the command; Yes sets keepInputs and No clears it.
    if (answer != Prompter::Answer::Yes && answer != Prompter::Answer::No) return;
    const bool keepInputs = answer == Prompter::Answer::Yes;
    bool backedUp = false;
    try {
        // Stored together: a file that refuses them ends the command with one message, and the
        // flattenings report only what fails for the unit prices' own inputs.
        KeepingWrites(ProjectDatabaseOf(ctx_), [&] {
            FlattenUnitPriceInputsForMaterialList(ctx_);
            // The entry being typed counts as entered: into the table first, and so into the backup.
            Data10->submit();
            BackUpMaterialInputs(ctx_, keepInputs);
        });
        // This is reached only when the whole block returned without throwing.
        backedUp = true;
    } catch (const std::exception& e) {
        ctx_.prompter.critical(kRebuildTitle, FailureText(e, QStringLiteral("统计材料出错! ")));
    }
    // Without its backup the list is not rebuilt: the inputs it would drop could not be kept.
    if (backedUp) BuildMaterialList(ctx_);
    try {
        // The list is read again even after a failure, so the grid shows what the table holds.
        refreshList();
    } catch (const std::exception& e) {
        ctx_.prompter.critical(kRebuildTitle, FailureText(e, QStringLiteral("统计材料出错! ")));
    }
}

void formcailiaoshuru::saveList() {
    try {
        // Confirming reads the list again through refreshList, and any failure goes into a message
        // box.
        refreshList();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void formcailiaoshuru::deleteRow() {
    // Nothing happens without a current row.
    if (Data10->position() < 0) return;
    try {
        Data10->deleteCurrent();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void formcailiaoshuru::saveSwitches() {
    try {
        // Confirming reads winwater again and returns to its first row; the button visibility is
        // resynced below even when that read fails.
        Data4->refresh();
        Data4->moveFirst();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
    showSwitchButtons();
}

void formcailiaoshuru::showSwitchButtons() {
    // Each button is visible exactly when its box is checked.
    for (int i = 0; i < 3; ++i) Command3[i]->setVisible(Check1[i]->isChecked());
}

void formcailiaoshuru::showUtilityWindow(int i) {
    // Without a shell no window is opened.
    if (!ctx_.shell) return;
    AppContext& ctx = ctx_;
    try {
        switch (i) {
            case 0:
                // Case i opens the window for Check1[i]: 0 wind, 1 water, 2 electricity.
                ctx.shell->showModeless(QStringLiteral("Formcailiaoshuru_feng1"),
                                        [&ctx] { return new Formcailiaoshuru_feng1(ctx); });
                break;
            case 1:
                ctx.shell->showModeless(QStringLiteral("FormCAILIAOSHURU_SHUI1"),
                                        [&ctx] { return new FormCAILIAOSHURU_SHUI1(ctx); });
                break;
            case 2:
                ctx.shell->showModeless(QStringLiteral("FormCAILIAOSHURU_DIAN1"),
                                        [&ctx] { return new FormCAILIAOSHURU_DIAN1(ctx); });
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void formcailiaoshuru::reportFailure(const std::exception& e) {
    ctx_.prompter.critical(kTitle, OperationFailedText(e));
}

void formcailiaoshuru::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring happens only on the first show; later shows keep where the user left the dialog.
    if (centred_) return;
    centred_ = true;
    // The dialog is centred in the available area of the screen it is on.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void formcailiaoshuru::reject() {
    // The dialog closes only when WriteClosingWindow returns true; otherwise it stays open.
    if (WriteClosingWindow(this, ctx_.prompter)) QDialog::reject();
}

}  // namespace zv
