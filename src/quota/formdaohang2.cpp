#include "quota/formdaohang2.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/prompter.h"
#include "common/quotadata.h"
#include "common/vbnum.h"
#include "common/widgets.h"
#include "quota/quotaview.h"

namespace zv {

namespace {
// The name takes the spare width.
const GridColumn kColumns[] = {
    {"nn", "编号", 750}, {"name", "名称"}, {"unit", "单位", 600}, {"num", "数量", 900}};
}  // namespace

Formdaohang2::Formdaohang2(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("定额导航_2"));

    Command1 = new QPushButton(QStringLiteral("存入补充定额"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    connect(Command1, &QPushButton::clicked, this, [this] { store(); });

    TDBGrid1Caption = gridCaption(QStringLiteral("定额查询、修改"), this);
    TDBGrid1Caption->setObjectName(QStringLiteral("TDBGrid1Caption"));

    Data1 = new DataBinding(this);
    TDBGrid1 = new DataGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setBinding(Data1);
    TDBGrid1->setAllowUpdate(true);
    TDBGrid1->setAllowDelete(true);
    TDBGrid1->addRowStyle(QStringLiteral("xmgs1"), {false, QColor(252, 241, 220), QColor(250, 50, 80)});
    TDBGrid1->addRowStyle(QStringLiteral("xmgs2"), {true, QColor(), QColor(0, 100, 0)});
    TDBGrid1->fetchRowStyle = [this](int row) { return rowStyle(row); };
    // A header row keeps its code: it is what marks the row as a header for the store.
    TDBGrid1->beforeColEdit = [this](int row, int col) {
        double code = 1;
        return col == column("nn") && codeOf(row, &code) && code == 0;
    };
    TDBGrid1->beforeColUpdate = [this](DataGrid::UpdateRequest& request) {
        if (request.column != column("nn")) return;
        double code = 0;
        if (!vb::parseNumber(request.newValue.toString(), &code) || code == 0) {
            request.cancel = true;
            request.oldValue = 1;
        }
    };
    TDBGrid1->afterColUpdate = [this](int row, int col) {
        if (col == column("nn")) lookUpTypedCode(row);
    };
    TDBGrid1->beforeDelete = [this](int row) {
        double code = 1;
        return codeOf(row, &code) && code == 0;
    };
    TDBGrid1->installEventFilter(this);
    TDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!Data1->database()) return;
        QMenu menu(this);
        QAction* append = menu.addAction(QStringLiteral("增加一行"));
        QAction* remove = menu.addAction(QStringLiteral("删除本行"));
        remove->setEnabled(Data1->position() >= 0);
        QAction* chosen = menu.exec(TDBGrid1->viewport()->mapToGlobal(pos));
        if (chosen == append) appendRow();
        if (chosen == remove) TDBGrid1->deleteCurrentRow();
    });
    connect(Data1, &DataBinding::writeFailed, this, [this](const QString& message) {
        ctx_.prompter.critical(QStringLiteral("定额导航_2"), QStringLiteral("操作出错! ") + message);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(Command1);
    auto* gridBox = new QVBoxLayout;
    gridBox->setSpacing(0);
    gridBox->addWidget(TDBGrid1Caption);
    gridBox->addWidget(TDBGrid1, 1);
    layout->addLayout(gridBox, 1);

    // A pane loaded again after a fill in this project shows that fill's quota.
    if (ctx_.ProjectIsOpen && !ctx_.SuppQuotaTarget.isEmpty()) showQuotaView();
}

bool Formdaohang2::writeEditedLine() {
    // A line another program deleted is told, and its edit let go with it: nothing is left to keep.
    return ReadForWindow(MessageTitle(this), ctx_.prompter, [this] { Data1->submit(); }) ||
           !Data1->hasPendingEdits();
}

void Formdaohang2::showQuotaView() {
    if (!ctx_.ProjectIsOpen || !ctx_.ProjectDatabase) return;
    if (!writeEditedLine()) return;
    Data1->setDatabase(ctx_.ProjectDatabase.get());
    Data1->setRecordSource(QStringLiteral("viewde"), QStringLiteral("nn,id"));
    // A view the file refused is told and shows nothing, never the quota before it.
    RefreshForWindow(MessageTitle(this), ctx_.prompter, *Data1);
    TDBGrid1Caption->setText(QStringLiteral("定额查询、修改"));
    showColumns();
}

void Formdaohang2::showColumns() {
    showGridColumns(TDBGrid1, kColumns, "name");
}

int Formdaohang2::column(const char* field) const {
    return Data1->model()->fieldIndex(QString::fromLatin1(field));
}

bool Formdaohang2::codeOf(int row, double* code) const {
    const int c = column("nn");
    if (c < 0 || row < 0 || row >= Data1->rowCount()) return false;
    const QVariant value = Data1->model()->value(row, c);
    if (value.isNull() || !value.isValid()) return false;
    if (value.typeId() == QMetaType::QString) return vb::parseNumber(value.toString(), code);
    *code = value.toDouble();
    return true;
}

void Formdaohang2::lookUpTypedCode(int row) {
    double code = 0;
    if (!codeOf(row, &code) || code == 1000) return;
    // A lookup that fails leaves the row as it is; one the file refused says so.
    std::optional<ResourceName> found;
    if (!ReadForWindow(MessageTitle(this), ctx_.prompter, [&] { found = LookupResourceName(ctx_, code); }) ||
        !found)
        return;
    Data1->model()->edit(row, column("name"), found->name);
    Data1->model()->edit(row, column("unit"), found->unit);
}

QString Formdaohang2::rowStyle(int row) const {
    double code = 0;
    if (!codeOf(row, &code)) return QString();
    if (code == 0) return QStringLiteral("xmgs1");
    // The mixes and the percent items stand out among the resource lines.
    const QString text = DataBinding::displayText(Data1->model()->value(row, column("nn")), FieldKind::Real);
    const double head = vb::val(text.left(2));
    if (code == 700 || code == 251 || code == 910 || code == 920 || code == 930 || head == 97 || head == 98)
        return QStringLiteral("xmgs2");
    return QString();
}

void Formdaohang2::appendRow() {
    if (!Data1->database()) return;
    try {
        // An appended line has no code yet: it is neither a header row nor a resource line.
        Data1->addNew({{QStringLiteral("nn"), QVariant()}});
    } catch (const std::exception& e) {
        ctx_.prompter.critical(QStringLiteral("定额导航_2"), OperationFailedText(e));
        return;
    }
    TDBGrid1->setCurrentIndex(TDBGrid1->model()->index(Data1->position(), column("nn")));
    TDBGrid1->setFocus();
}

void Formdaohang2::store() {
    // What the grid shows is what is stored: a value still being typed goes into its row first.
    if (TDBGrid1->isEditing()) {
        const QModelIndex index = TDBGrid1->currentIndex();
        if (QWidget* editor = TDBGrid1->indexWidget(index))
            TDBGrid1->itemDelegate()->setModelData(editor, TDBGrid1->model(), index);
    }
    // A line the file refused, or another program deleted, is told, and nothing is stored: the
    // quota would not be the one the grid shows.
    if (!ReadForWindow(QStringLiteral("追入补充定额"), ctx_.prompter, [this] { Data1->submit(); })) return;
    StoreQuotaView(ctx_);
}

bool Formdaohang2::eventFilter(QObject* watched, QEvent* event) {
    // Insert appends a line, as the context menu's 增加一行 does.
    if (watched == TDBGrid1 && event->type() == QEvent::KeyPress && !TDBGrid1->isEditing() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        appendRow();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zv
