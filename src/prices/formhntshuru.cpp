#include "prices/formhntshuru.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/widgets.h"
#include "prices/mixprices.h"

namespace zv {

namespace {

const QString kTitle = QStringLiteral("混凝土配合比");

const GridColumn kProjectColumns[] = {
    {"nn", "编号", 600},
    {"name", "混凝土名称", 3000},
    {"shuinih", "水泥材料号", 1150},
    {"shuini1", "水泥（t）", 1000},
    {"shi1", "石子（m3）", 1150},
    {"sha1", "砂（m3）", 1000},
    {"water1", "水（t）", 900},
    {"fen1", "粉煤灰（kg）", 1300},
    {"wai1", "外加剂（kg）", 1300},
};

const GridColumn kStandardColumns[] = {
    {"nn", "编号", 600},
    {"name", "混凝土名称", 3000},
    {"wcr", "水灰比", 750},
    {"shuinih", "水泥材料号", 1150},
    {"shuini1", "水泥（t）", 1000},
    {"shi1", "卵石（m3）", 1150},
    {"sha1", "粗砂（m3）", 1150},
    {"water1", "水（t）", 900},
    {"fen1", "粉煤灰（kg）", 1300},
    {"wai1", "外加剂（kg）", 1300},
};

// The mix numbers a quota line can name.
constexpr double kFirstMixNumber = 701;
constexpr double kLastMixNumber = 799;

// The cements the project grid names, by material code.
const std::pair<int, const char*> kCements[] = {
    {72, "水泥"}, {74, "水泥325#"}, {76, "水泥425#"}, {78, "水泥525#"}};

QString cementText(const QString& code) {
    for (const auto& [value, text] : kCements)
        if (code == QString::number(value)) return QString::fromUtf8(text);
    return code;
}

// The cement column shows the name of a known code and is edited by choosing a name; the code is
// what goes into the row. Any other code shows as it is.
class CementDelegate : public QStyledItemDelegate {
  public:
    explicit CementDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QString displayText(const QVariant& value, const QLocale&) const override {
        return cementText(value.toString());
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        for (const auto& [value, text] : kCements) combo->addItem(QString::fromUtf8(text), value);
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        combo->setCurrentIndex(combo->findData(vb::val(index.data(Qt::EditRole).toString())));
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const auto* combo = static_cast<QComboBox*>(editor);
        if (combo->currentIndex() < 0) return;
        grid_->commitCell(index.row(), index.column(), combo->currentData());
    }

  private:
    DataGrid* grid_;
};

}  // namespace

Formhntshuru::Formhntshuru(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(kTitle);

    Data1 = new DataBinding(this);
    Data2 = new DataBinding(this);

    TDBGrid1Caption = gridCaption(QStringLiteral("选用混凝土配合比"), this);
    TDBGrid1Caption->setObjectName(QStringLiteral("TDBGrid1Caption"));
    TDBGrid1 = new DataGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setBinding(Data1);
    TDBGrid1->setAllowUpdate(true);
    TDBGrid1->beforeColUpdate = [this](DataGrid::UpdateRequest& request) { checkProjectCell(request); };
    TDBGrid1->dropHandler = [this](DataGrid* source, const QString& text, int, int) {
        return dropStandardMix(source, text);
    };

    TDBGrid2Caption = gridCaption(QStringLiteral("标准混凝土配合比"), this);
    TDBGrid2Caption->setObjectName(QStringLiteral("TDBGrid2Caption"));
    TDBGrid2 = new DataGrid(this);
    TDBGrid2->setObjectName(QStringLiteral("TDBGrid2"));
    TDBGrid2->setBinding(Data2);
    TDBGrid2->setAllowUpdate(false);
    QPalette standardColours = TDBGrid2->palette();
    standardColours.setColor(QPalette::Base, QColor(252, 241, 220));
    TDBGrid2->setPalette(standardColours);
    TDBGrid2->dragText = [this](int row) { return dragTextOf(row); };

    HSplitterBar1 = new QSplitter(Qt::Vertical, this);
    HSplitterBar1->setObjectName(QStringLiteral("HSplitterBar1"));
    HSplitterBar1->setChildrenCollapsible(false);
    HSplitterBar1->addWidget(captionedGrid(TDBGrid1Caption, TDBGrid1));
    HSplitterBar1->addWidget(captionedGrid(TDBGrid2Caption, TDBGrid2));
    HSplitterBar1->setSizes({230, 270});

    aggregates_ = new QButtonGroup(this);
    const char* const aggregateCaptions[] = {"粗砂、卵石", "粗砂、碎石", "中细砂、卵石", "中细砂、碎石"};
    QRadioButton** options[] = {&Option1_0, &Option1_1, &Option1_2, &Option1_3};
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (int k = 0; k < kAggregateChoices; ++k) {
        auto* option = new QRadioButton(QString::fromUtf8(aggregateCaptions[k]), this);
        option->setObjectName(QStringLiteral("Option1_%1").arg(k));
        aggregates_->addButton(option, k);
        *options[k] = option;
        row->addWidget(option);
    }
    Option1_0->setChecked(true);
    row->addStretch(1);
    Command2_0 = namedButton(QStringLiteral("添加"), QStringLiteral("Command2_0"), this);
    Command2_1 = namedButton(QStringLiteral("删除"), QStringLiteral("Command2_1"), this);
    Command1_0 = namedButton(QStringLiteral("确定"), QStringLiteral("Command1_0"), this);
    Command1_1 = namedButton(QStringLiteral("退出"), QStringLiteral("Command1_1"), this);
    for (QPushButton* b : {Command2_0, Command2_1, Command1_0, Command1_1}) row->addWidget(b);
    connect(Command2_0, &QPushButton::clicked, this, &Formhntshuru::addMix);
    connect(Command2_1, &QPushButton::clicked, this, &Formhntshuru::deleteMix);
    connect(Command1_0, &QPushButton::clicked, this, &Formhntshuru::refreshGrids);
    connect(Command1_1, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(HSplitterBar1, 1);
    layout->addLayout(row);

    // 删除 has something to delete exactly while the project grid has a current mix.
    connect(Data1, &DataBinding::currentChanged, this,
            [this](int position) { Command2_1->setEnabled(position >= 0); });
    // An edit written on a row change or as the window closes that the table refuses.
    connect(Data1, &DataBinding::writeFailed, this, [this](const QString&) { operationFailed(); });

    // A grid whose table the file refused is told and stays empty; the window opens all the same.
    Data1->setDatabase(ctx_.ProjectDatabase.get());
    Data1->setRecordSource(QStringLiteral("HNT"));
    ReadForWindow(MessageTitle(this), ctx_.prompter, [this] { reloadProjectGrid(); });
    Command2_1->setEnabled(Data1->position() >= 0);
    Data2->setDatabase(ctx_.SharedDatabase.get());
    Data2->setRecordSource(QStringLiteral("bzHNT"));
    ReadForWindow(MessageTitle(this), ctx_.prompter, [this] { reloadStandardGrid(); });

    setFixedSize(QSize(900, 580).expandedTo(minimumSizeHint()));
}

int Formhntshuru::aggregateChoice() const {
    const int k = aggregates_->checkedId();
    return k < 0 ? 0 : k;
}

void Formhntshuru::reloadProjectGrid() {
    Data1->refresh();
    showProjectColumns();
}

void Formhntshuru::reloadStandardGrid() {
    Data2->refresh();
    showStandardColumns();
}

void Formhntshuru::showProjectColumns() {
    showGridColumns(TDBGrid1, kProjectColumns, "name");
    const int cement = Data1->model()->fieldIndex(QStringLiteral("shuinih"));
    if (cement >= 0 && !TDBGrid1->itemDelegateForColumn(cement))
        TDBGrid1->setItemDelegateForColumn(cement, new CementDelegate(TDBGrid1));
}

void Formhntshuru::showStandardColumns() {
    showGridColumns(TDBGrid2, kStandardColumns, "name");
}

void Formhntshuru::addMix() {
    try {
        if (!Data1->database() || !Data2->database() || Data2->position() < 0)
            throw DbError("no standard mix to add");
        // The edit under way goes in first, so that a refused edit adds nothing either.
        Data1->submit();
        const qint64 rowid =
            AddStandardMix(*Data1->database(), *Data2->database(), Data2->currentRowid(), aggregateChoice());
        reloadProjectGrid();
        // The new mix becomes the current one, at the end where the user looks for it.
        for (int row = 0; row < Data1->rowCount(); ++row) {
            if (Data1->model()->rowid(row) != rowid) continue;
            Data1->moveTo(row);
            TDBGrid1->scrollTo(TDBGrid1->model()->index(row, 0));
            break;
        }
    } catch (const std::exception& e) {
        operationFailed(e);
    }
}

void Formhntshuru::deleteMix() {
    try {
        if (Data1->position() < 0) throw DbError("no project mix to delete");
        Data1->deleteCurrent();
        reloadProjectGrid();
    } catch (const std::exception& e) {
        operationFailed(e);
    }
}

void Formhntshuru::refreshGrids() {
    try {
        reloadProjectGrid();
        reloadStandardGrid();
    } catch (const std::exception& e) {
        operationFailed(e);
    }
}

void Formhntshuru::operationFailed() {
    ctx_.prompter.critical(kTitle, QStringLiteral("操作出现错误，请改正"));
}

void Formhntshuru::operationFailed(const std::exception& e) {
    ctx_.prompter.critical(kTitle, FailureText(e, QStringLiteral("操作出现错误，请改正")));
}

// A number must read as a number before it reaches the row; a mix number must also be one a quota
// line can name and no other mix's, since the unit prices find a mix by its number alone.
void Formhntshuru::checkProjectCell(DataGrid::UpdateRequest& request) {
    const QString field = Data1->model()->fields().value(request.column).toLower();
    if (field == QStringLiteral("name") || field == QStringLiteral("shuinih")) return;
    const QString text = request.newValue.toString();
    double number = 0;
    bool good = vb::parseNumber(text, &number) && std::isfinite(number);
    if (field == QStringLiteral("nn")) {
        good = good && number == std::floor(number) && number >= kFirstMixNumber &&
               number <= kLastMixNumber && !numberTaken(number, request.row);
    } else if (vb::trim(text).isEmpty()) {
        good = true;  // an empty quantity: none of that material
    }
    if (good) return;
    request.cancel = true;
    ctx_.prompter.critical(kTitle, QStringLiteral("数据输入有误，请改正！"));
}

bool Formhntshuru::numberTaken(double number, int exceptRow) const {
    const BindingModel* rows = Data1->model();
    const int column = rows->fieldIndex(QStringLiteral("nn"));
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (row == exceptRow) continue;
        const vb::Num other = vb::Num::fromVariant(rows->value(row, column));
        if (!other.isEmpty() && other.value() == number) return true;
    }
    return false;
}

QString Formhntshuru::dragTextOf(int row) const {
    if (row < 0 || row >= Data2->rowCount()) return QString();
    return QStringLiteral("bzHNT:%1").arg(Data2->model()->rowid(row));
}

// Only the standard grid's current mix can be dropped: that is the one 添加 would take, and the drop
// is 添加 itself. A drag this program cannot name the source of is known by what it carries.
bool Formhntshuru::dropStandardMix(DataGrid* source, const QString& text) {
    if (source && source != TDBGrid2) return false;
    if (text.isEmpty() || text != dragTextOf(Data2->position())) return false;
    addMix();
    return true;
}

void Formhntshuru::reject() {
    if (WriteClosingWindow(this, ctx_.prompter)) QDialog::reject();
}

}  // namespace zv
