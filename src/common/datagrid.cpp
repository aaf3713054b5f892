#include "common/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "common/databinding.h"

namespace zv {

namespace {
DataGrid* g_dragSource = nullptr;
constexpr int kButtonWidth = 16;

int twipsToPixels(int twips) {
    return (twips + 7) / 15;
}
}  // namespace

// Adds the row styles and the grid's own column captions to the binding's rows.
class DataGrid::StyleModel : public QIdentityProxyModel {
  public:
    explicit StyleModel(DataGrid* grid) : QIdentityProxyModel(grid), grid_(grid) {}

    QVariant data(const QModelIndex& index, int role) const override {
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole) &&
            grid_->fetchRowStyle) {
            const auto style = grid_->styles_.constFind(grid_->fetchRowStyle(index.row()));
            if (style != grid_->styles_.constEnd()) {
                if (role == Qt::BackgroundRole && style->back.isValid()) return style->back;
                if (role == Qt::ForegroundRole && style->fore.isValid()) return style->fore;
                if (role == Qt::FontRole) {
                    QFont font = grid_->font();
                    font.setBold(style->bold);
                    return font;
                }
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const auto caption = grid_->captions_.constFind(section);
            if (caption != grid_->captions_.constEnd()) return *caption;
        }
        if (orientation == Qt::Vertical && role == Qt::DisplayRole) return QString();
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

  private:
    DataGrid* grid_;
};

// Editors for value lists, the cell button, and the way every edit passes the grid's hooks.
class DataGrid::Delegate : public QStyledItemDelegate {
  public:
    explicit Delegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const auto list = grid_->valueLists_.constFind(index.column());
        if (list != grid_->valueLists_.constEnd()) {
            auto* combo = new QComboBox(parent);
            combo->addItems(*list);
            return combo;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A stored value the list lacks is offered as it stands, so confirming keeps it.
            const QString current = index.data(Qt::EditRole).toString();
            if (combo->findText(current) < 0) combo->insertItem(0, current);
            combo->setCurrentIndex(combo->findText(current));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        QVariant value;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            value = combo->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            value = line->text();
        else
            value = editor->property(editor->metaObject()->userProperty().name());
        grid_->commitCell(index.row(), index.column(), value);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!grid_->buttonColumns_.contains(index.column())) return;
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        grid_->style()->drawControl(QStyle::CE_PushButton, &button, painter, grid_);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (grid_->buttonColumns_.contains(index.column()) && event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(mouse->position().toPoint())) {
                emit grid_->buttonClicked(index.row(), index.column());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    static QRect buttonRect(const QRect& cell) {
        return QRect(cell.right() - kButtonWidth + 1, cell.top(), kButtonWidth, cell.height());
    }

  private:
    DataGrid* grid_;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    styleModel_ = new StyleModel(this);
    delegate_ = new Delegate(this);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setHighlightSections(false);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    tipTimer_.setSingleShot(true);
    tipTimer_.setInterval(100);
    connect(&tipTimer_, &QTimer::timeout, this, &DataGrid::showTip);
}

DataGrid::~DataGrid() {
    if (g_dragSource == this) g_dragSource = nullptr;
}

void DataGrid::setBinding(DataBinding* binding) {
    binding_ = binding;
    styleModel_->setSourceModel(binding->model());
    setModel(styleModel_);
    connect(binding, &DataBinding::currentChanged, this, [this](int position) {
        if (syncing_ || position < 0) return;
        syncing_ = true;
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(model()->index(position, column));
        syncing_ = false;
    });
}

void DataGrid::setColumnLocked(int column, bool locked) {
    if (locked)
        locked_.insert(column);
    else
        locked_.remove(column);
}

void DataGrid::setColumnCaption(int column, const QString& caption) {
    captions_.insert(column, caption);
    if (model()) emit model()->headerDataChanged(Qt::Horizontal, column, column);
}

void DataGrid::setColumnWidthTwips(int column, int twips) {
    setColumnWidth(column, twipsToPixels(twips));
}

void DataGrid::setValueList(int column, const QStringList& values) {
    valueLists_.insert(column, values);
}

void DataGrid::setButtonColumn(int column, bool on) {
    if (on)
        buttonColumns_.insert(column);
    else
        buttonColumns_.remove(column);
    viewport()->update();
}

bool DataGrid::commitCell(int row, int column, const QVariant& value) {
    if (!binding_ || row < 0 || row >= binding_->rowCount()) return false;
    BindingModel* rows = binding_->model();
    UpdateRequest request{row, column, value, rows->data(rows->index(row, column), Qt::EditRole)};
    const QVariant before = request.oldValue;
    if (beforeColUpdate) beforeColUpdate(request);
    if (request.cancel) {
        // The cell returns to the old value, or to the one the hook handed back.
        if (request.oldValue != before) rows->edit(row, column, request.oldValue);
        return false;
    }
    rows->edit(row, column, request.newValue);
    if (afterColUpdate) afterColUpdate(row, column);
    return true;
}

bool DataGrid::deleteCurrentRow() {
    if (!binding_ || !allowDelete_ || binding_->position() < 0) return false;
    if (beforeDelete && beforeDelete(binding_->position())) return false;
    binding_->deleteCurrent();
    return true;
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger != QAbstractItemView::NoEditTriggers && trigger != QAbstractItemView::CurrentChanged) {
        if (!allowUpdate_ || locked_.contains(index.column())) return false;
        if (beforeColEdit && beforeColEdit(index.row(), index.column())) return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState && allowDelete_) {
        deleteCurrentRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) return;
    if (binding_ && !syncing_ && current.row() != binding_->position()) {
        syncing_ = true;
        try {
            binding_->moveTo(current.row());
        } catch (const std::exception& e) {
            // The row could not be written: stay on it, as the grid always kept a row it could not store.
            emit binding_->writeFailed(QString::fromUtf8(e.what()));
            setCurrentIndex(model()->index(binding_->position(), current.column()));
        }
        syncing_ = false;
    }
    emit currentCellChanged(current.row(), current.column());
}

void DataGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && dragText) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            setCurrentIndex(index);
            startRowDrag(index.row());
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void DataGrid::startRowDrag(int row) {
    const QString text = dragText(row);
    if (text.isEmpty()) return;
    auto* mime = new QMimeData;
    mime->setData(dragMimeType(), text.toUtf8());
    mime->setText(text);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    g_dragSource = this;
    drag->exec(Qt::CopyAction);
    g_dragSource = nullptr;
}

DataGrid* DataGrid::dragSource() {
    return g_dragSource;
}

void DataGrid::mouseMoveEvent(QMouseEvent* event) {
    tipPos_ = event->position().toPoint();
    QToolTip::hideText();
    tipTimer_.start();
    QTableView::mouseMoveEvent(event);
}

void DataGrid::leaveEvent(QEvent* event) {
    tipTimer_.stop();
    QTableView::leaveEvent(event);
}

QString DataGrid::cellTipText(int row, int column) const {
    if (!model()) return QString();
    const QString proposed = model()->index(row, column).data(Qt::DisplayRole).toString();
    return cellTip ? cellTip(row, column, proposed) : proposed;
}

void DataGrid::showTip() {
    const QModelIndex index = indexAt(tipPos_);
    if (!index.isValid()) return;
    const QString tip = cellTipText(index.row(), index.column());
    if (!tip.isEmpty()) QToolTip::showText(viewport()->mapToGlobal(tipPos_), tip, viewport());
}

void DataGrid::dragEnterEvent(QDragEnterEvent* event) {
    if (dropHandler && event->mimeData()->hasFormat(dragMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DataGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (dropHandler && event->mimeData()->hasFormat(dragMimeType()) &&
        indexAt(event->position().toPoint()).isValid())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DataGrid::dropEvent(QDropEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!dropHandler || !event->mimeData()->hasFormat(dragMimeType())) {
        event->ignore();
        return;
    }
    const QString text = QString::fromUtf8(event->mimeData()->data(dragMimeType()));
    if (dropHandler(dragSource(), text, index.row(), index.column()))
        event->acceptProposedAction();
    else
        event->ignore();
}

}  // namespace zv
