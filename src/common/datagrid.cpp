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
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "common/databinding.h"

namespace zv {

namespace {
DataGrid* g_dragSource = nullptr;
constexpr int kButtonWidth = 16;

int twipsToPixels(int twips) {
    return (twips + 7) / 15;
}

void setMember(QSet<int>& columns, int column, bool on) {
    if (on)
        columns.insert(column);
    else
        columns.remove(column);
}

bool holdsFigures(FieldKind kind) {
    return kind == FieldKind::Integer || kind == FieldKind::Real;
}
}  // namespace

// Adds the row styles, the grid's own column captions and the new-row line to the binding's rows.
class DataGrid::StyleModel : public QIdentityProxyModel {
  public:
    explicit StyleModel(DataGrid* grid) : QIdentityProxyModel(grid), grid_(grid) {}

    void setSourceModel(QAbstractItemModel* source) override {
        disconnect(appended_);
        QIdentityProxyModel::setSourceModel(source);
        // After the proxy's own handling, which has moved what stood on the new-row line below the
        // added row.
        if (source)
            appended_ =
                connect(source, &QAbstractItemModel::rowsInserted, this, &StyleModel::keepLineOnAddedRow);
    }

    // The new-row line is one row more than the binding holds, with no row of the binding behind it.
    void setNewRowLine(bool on) {
        if (on == newRowLine_) return;
        beginResetModel();
        newRowLine_ = on;
        endResetModel();
    }
    bool isNewRow(int row) const { return newRowLine_ && sourceModel() && row == sourceModel()->rowCount(); }
    bool isNewRowLine(const QModelIndex& index) const { return index.isValid() && isNewRow(index.row()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        const int rows = QIdentityProxyModel::rowCount(parent);
        return parent.isValid() || !newRowLine_ || !sourceModel() ? rows : rows + 1;
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
        if (!parent.isValid() && isNewRow(row) && column >= 0 && column < columnCount())
            return createIndex(row, column);
        return QIdentityProxyModel::index(row, column, parent);
    }
    QModelIndex sibling(int row, int column, const QModelIndex& idx) const override {
        return index(row, column, idx.parent());
    }
    QModelIndex parent(const QModelIndex& child) const override {
        return isNewRowLine(child) ? QModelIndex() : QIdentityProxyModel::parent(child);
    }
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override {
        return isNewRowLine(proxyIndex) ? QModelIndex() : QIdentityProxyModel::mapToSource(proxyIndex);
    }
    QModelIndex buddy(const QModelIndex& index) const override {
        return isNewRowLine(index) ? index : QIdentityProxyModel::buddy(index);
    }
    bool hasChildren(const QModelIndex& parent) const override {
        return !isNewRowLine(parent) && QIdentityProxyModel::hasChildren(parent);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (isNewRowLine(index)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
        return QIdentityProxyModel::flags(index);
    }

    // The values kept on the new-row line (the file refused their row) have changed.
    void newRowChanged() {
        if (!newRowLine_ || !sourceModel()) return;
        const int line = sourceModel()->rowCount();
        emit dataChanged(index(line, 0), index(line, columnCount() - 1));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (isNewRowLine(index)) {
            if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
            const auto kept = grid_->newRow_.constFind(index.column());
            if (kept == grid_->newRow_.constEnd()) return QVariant();
            const QString text = DataBinding::displayText(*kept, FieldKind::Text);
            return grid_->valueNames_.contains(index.column()) ? grid_->shownName(index.column(), text)
                                                               : text;
        }
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && grid_->valueNames_.contains(index.column()))
            return grid_->shownName(index.column(), QIdentityProxyModel::data(index, role).toString());
        if (role == Qt::BackgroundRole && grid_->isRowSelected(index.row()))
            return grid_->palette().color(QPalette::Highlight).lighter(160);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                Qt::AlignVCenter | (grid_->showsFigures(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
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
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return isNewRow(section) ? QStringLiteral("*") : QString();
        if (orientation == Qt::Vertical && isNewRow(section)) return QVariant();
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

  private:
    // A row added at the end while the new-row line is current is the row typed there: the current
    // cell, its editor and the selection stay on it, and the line moves on below it. Otherwise the
    // cell being typed would stand on the next new-row line, and Tab from it would leave the row.
    void keepLineOnAddedRow(const QModelIndex& parent, int first, int last) {
        if (parent.isValid() || !newRowLine_ || last != sourceModel()->rowCount() - 1) return;
        QModelIndexList from, to;
        for (const QModelIndex& index : persistentIndexList())
            if (index.row() == last + 1) {
                from << index;
                to << this->index(first, index.column());
            }
        changePersistentIndexList(from, to);
    }

    DataGrid* grid_;
    bool newRowLine_ = false;
    QMetaObject::Connection appended_;
};

// Editors for value lists, the cell button, and the way every edit passes the grid's hooks.
class DataGrid::Delegate : public QStyledItemDelegate {
  public:
    explicit Delegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const auto dropDown = grid_->dropDowns_.constFind(index.column());
        if (dropDown != grid_->dropDowns_.constEnd()) return createDropDown(parent, *dropDown);
        const auto list = grid_->valueLists_.constFind(index.column());
        if (list != grid_->valueLists_.constEnd()) {
            auto* combo = new QComboBox(parent);
            combo->addItems(list->values);
            combo->setMaxVisibleItems(list->visibleItems);
            if (list->editable) {
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                combo->setCompleter(nullptr);
            }
            return combo;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A figure is typed where it is shown.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setAlignment(grid_->showsFigures(index.column()) ? Qt::AlignRight : Qt::AlignLeft);
        return editor;
    }

    // An editable box whose list shows the drop-down's rows in its columns; what is typed stays as
    // typed, a chosen row puts its value field into the box.
    static QWidget* createDropDown(QWidget* parent, const DropDown& dropDown) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        QStringList fields, captions;
        for (const auto& [field, caption] : dropDown.columns) {
            fields << field;
            captions << caption;
        }
        int valueColumn = -1;
        for (int c = 0; c < fields.size(); ++c)
            if (fields[c].compare(dropDown.valueField, Qt::CaseInsensitive) == 0) valueColumn = c;
        const bool valueShown = valueColumn >= 0;
        if (!valueShown) {
            valueColumn = fields.size();
            fields << dropDown.valueField;
            captions << QString();
        }
        auto* list = new QStandardItemModel(0, fields.size(), combo);
        list->setHorizontalHeaderLabels(captions);
        if (dropDown.rows) {
            const BindingModel* rows = dropDown.rows->model();
            QList<int> sources;
            for (const QString& field : std::as_const(fields)) sources << rows->fieldIndex(field);
            for (int r = 0; r < rows->rowCount(); ++r) {
                QList<QStandardItem*> items;
                for (int source : std::as_const(sources)) {
                    auto* item =
                        new QStandardItem(source < 0 ? QString() : rows->index(r, source).data().toString());
                    if (source >= 0 && holdsFigures(rows->kind(source)))
                        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    items << item;
                }
                list->appendRow(items);
            }
        }
        auto* view = new QTableView;
        combo->setView(view);
        combo->setModel(list);
        combo->setModelColumn(valueColumn);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(parent->fontMetrics().height() + 6);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setColumnHidden(valueColumn, !valueShown);
        view->resizeColumnsToContents();
        // Each column as wide as its contents; what the list is wider than that goes to the widest
        // column (the name), so a short column such as the unit stays narrow.
        int width = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        int widest = -1;
        for (int c = 0; c < fields.size(); ++c) {
            if (view->isColumnHidden(c)) continue;
            width += view->columnWidth(c);
            if (widest < 0 || view->columnWidth(c) > view->columnWidth(widest)) widest = c;
        }
        if (widest >= 0) view->horizontalHeader()->setSectionResizeMode(widest, QHeaderView::Stretch);
        view->setMinimumWidth(width);
        combo->setMaxVisibleItems(12);
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // An editable box opens with its text selected, as a plain cell does: a key typed over the
        // cell replaces the value rather than adding to it.
        if (grid_->dropDowns_.contains(index.column())) {
            auto* combo = static_cast<QComboBox*>(editor);
            combo->setEditText(index.data(Qt::EditRole).toString());
            combo->lineEdit()->selectAll();
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A stored value the list lacks is offered as it stands, so confirming keeps it.
            const QString current = index.data(Qt::EditRole).toString();
            if (combo->isEditable()) {
                combo->setCurrentIndex(combo->findText(current));
                combo->setEditText(current);
                combo->lineEdit()->selectAll();
                return;
            }
            if (combo->findText(current) < 0) {
                combo->insertItem(0, current);
                // A list shown whole still is, with the value it lacked.
                if (combo->count() - 1 <= combo->maxVisibleItems()) combo->setMaxVisibleItems(combo->count());
            }
            combo->setCurrentIndex(combo->findText(current));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        QVariant value;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            value = grid_->storedOfName(index.column(), combo->currentText());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            value = line->text();
        else
            value = editor->property(editor->metaObject()->userProperty().name());
        grid_->commitCell(index.row(), index.column(), value);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!grid_->buttonColumns_.contains(index.column()) || grid_->isNewRowLine(index.row())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The text keeps clear of the button, also when it sits at the right.
        QStyleOptionViewItem text = option;
        text.rect.setRight(option.rect.right() - kButtonWidth);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        grid_->style()->drawControl(QStyle::CE_PushButton, &button, painter, grid_);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (grid_->buttonColumns_.contains(index.column()) && !grid_->isNewRowLine(index.row()) &&
            event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(mouse->position().toPoint())) {
                emit grid_->buttonClicked(index.row(), index.column());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        // The focus gone to the window's frame (a click on a button that takes none, as a button that
        // closes the window) leaves the cell being typed as it is: the closing ends it, as the close
        // box does, and the frame gives the focus back to it otherwise.
        // Nor does a question the program asks in a box of its own (是否关闭…?): the command that
        // asks it writes the cell once answered, or the user comes back to it.
        if (event->type() == QEvent::FocusOut) {
            auto* editor = qobject_cast<QWidget*>(object);
            QWidget* now = QApplication::focusWidget();
            if (editor && now && now->isAncestorOf(editor)) return false;
            QWidget* modal = QApplication::activeModalWidget();
            if (editor && modal && !modal->isAncestorOf(editor)) return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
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
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::toggleRowSelection);
}

DataGrid::~DataGrid() {
    if (g_dragSource == this) g_dragSource = nullptr;
}

void DataGrid::setBinding(DataBinding* binding) {
    binding_ = binding;
    styleModel_->setSourceModel(binding->model());
    setModel(styleModel_);
    // Picked rows are rows of the row set read: reading it again drops them.
    connect(binding->model(), &QAbstractItemModel::modelReset, this, &DataGrid::clearSelectedRows);
    connect(binding->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) selectedRows_.remove(binding_->model()->rowid(row));
            });
    connect(binding, &DataBinding::currentChanged, this, [this](int position) {
        if (syncing_) return;
        if (position < 0) {
            showPastEnd();
            return;
        }
        // A move made while an edit is being stored (a row added from the new-row line) is shown
        // once the editor has closed: moving the current cell now would close it under the view.
        if (state() == QAbstractItemView::EditingState) {
            QMetaObject::invokeMethod(
                this, [this] { showBindingRow(); }, Qt::QueuedConnection);
            return;
        }
        showBindingRow();
    });
}

// Past the last row the grid stands on its new-row line, where there is one; with no row current
// (the binding's row gone) on no row of the binding either.
void DataGrid::showPastEnd() {
    if (!binding_ || state() == QAbstractItemView::EditingState) return;
    if (!binding_->isPastEnd()) {
        if (currentIndex().isValid() && !isNewRowLine(currentIndex().row())) {
            syncing_ = true;
            setCurrentIndex(QModelIndex());
            syncing_ = false;
        }
        return;
    }
    if (!allowAddNew_) return;
    syncing_ = true;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model()->index(binding_->rowCount(), column));
    syncing_ = false;
}

void DataGrid::showBindingRow() {
    if (!binding_ || binding_->position() < 0) return;
    syncing_ = true;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model()->index(binding_->position(), column));
    syncing_ = false;
}

void DataGrid::setColumnLocked(int column, bool locked) {
    setMember(locked_, column, locked);
}

void DataGrid::setColumnCaption(int column, const QString& caption) {
    captions_.insert(column, caption);
    if (model()) emit model()->headerDataChanged(Qt::Horizontal, column, column);
}

void DataGrid::setFiguresColumn(int column, bool on) {
    setMember(figures_, column, on);
    viewport()->update();
}

bool DataGrid::showsFigures(int column) const {
    if (figures_.contains(column)) return true;
    // A number shown through its name (the quantity types) reads as text.
    if (valueNames_.contains(column)) return false;
    return binding_ && holdsFigures(binding_->model()->kind(column));
}

void DataGrid::setColumnWidthTwips(int column, int twips) {
    setColumnWidth(column, twipsToPixels(twips));
}

void DataGrid::setAllowAddNew(bool allow) {
    allowAddNew_ = allow;
    styleModel_->setNewRowLine(allow);
}

bool DataGrid::isNewRowLine(int row) const {
    return styleModel_->isNewRow(row);
}

void DataGrid::setValueList(int column, const QStringList& values, int visibleItems, bool editable) {
    valueLists_.insert(column, {values, visibleItems, editable});
}

void DataGrid::setValueNames(int column, const std::vector<std::pair<QVariant, QString>>& names,
                             int visibleItems) {
    QStringList shown;
    std::vector<std::pair<QString, QString>> pairs;
    for (const auto& [stored, name] : names) {
        shown << name;
        pairs.emplace_back(stored.toString(), name);
    }
    valueNames_.insert(column, pairs);
    setValueList(column, shown, visibleItems);
}

QString DataGrid::shownName(int column, const QString& stored) const {
    for (const auto& [value, name] : valueNames_.value(column))
        if (value == stored) return name;
    return stored;
}

QString DataGrid::storedOfName(int column, const QString& shown) const {
    for (const auto& [value, name] : valueNames_.value(column))
        if (name == shown) return value;
    return shown;
}

void DataGrid::setMultiRowSelect(bool on) {
    multiRowSelect_ = on;
    clearSelectedRows();
}

void DataGrid::toggleRowSelection(int row) {
    if (!multiRowSelect_ || !binding_ || row < 0 || row >= binding_->rowCount()) return;
    const qint64 rowid = binding_->model()->rowid(row);
    if (!selectedRows_.remove(rowid)) selectedRows_.insert(rowid);
    viewport()->update();
}

bool DataGrid::isRowSelected(int row) const {
    if (selectedRows_.isEmpty() || !binding_ || row < 0 || row >= binding_->rowCount()) return false;
    return selectedRows_.contains(binding_->model()->rowid(row));
}

QList<qint64> DataGrid::selectedRowIds() const {
    QList<qint64> ids;
    if (!binding_) return ids;
    for (int row = 0; row < binding_->rowCount() && ids.size() < selectedRows_.size(); ++row)
        if (selectedRows_.contains(binding_->model()->rowid(row))) ids << binding_->model()->rowid(row);
    return ids;
}

void DataGrid::clearSelectedRows() {
    if (selectedRows_.isEmpty()) return;
    selectedRows_.clear();
    viewport()->update();
}

void DataGrid::setDropDown(int column, const DropDown& dropDown) {
    dropDowns_.insert(column, dropDown);
}

void DataGrid::setButtonColumn(int column, bool on) {
    setMember(buttonColumns_, column, on);
    viewport()->update();
}

bool DataGrid::reported(const std::function<bool()>& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        // A window's hook or a write that fails is reported like any failed write: nothing may
        // cross into Qt's event loop.
        ++refusals_;
        if (binding_) binding_->reportFailure(e);
        return false;
    }
}

bool DataGrid::commitEditor() {
    return reported([this] { return storeEditor(); });
}

bool DataGrid::storeEditor() {
    const int before = refusals_;
    std::exception_ptr refused;
    {
        fileRefusal_ = &refused;
        const auto done = qScopeGuard([this] { fileRefusal_ = nullptr; });
        if (state() == QAbstractItemView::EditingState) {
            if (QWidget* editor = indexWidget(currentIndex())) {
                commitData(editor);
                closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
        }
        // A row the file refused before is tried again, as if its cell were left once more.
        if (!refused && refusals_ == before && binding_ && holdsNewRow())
            reported([this] { return addNewRow(); });
    }
    if (refused) std::rethrow_exception(refused);
    return refusals_ == before;
}

void DataGrid::dropNewRow() {
    if (!holdsNewRow()) return;
    newRow_.clear();
    styleModel_->newRowChanged();
}

bool DataGrid::commitCell(int row, int column, const QVariant& value) {
    return reported([&] { return storeCell(row, column, value); });
}

bool DataGrid::storeCell(int row, int column, const QVariant& value) {
    if (binding_ && isNewRowLine(row)) return commitNewRow(column, value);
    if (!binding_ || row < 0 || row >= binding_->rowCount()) return false;
    BindingModel* rows = binding_->model();
    UpdateRequest request{row, column, value, rows->data(rows->index(row, column), Qt::EditRole)};
    const QVariant before = request.oldValue;
    if (beforeColUpdate) beforeColUpdate(request);
    if (request.cancel) {
        // The cell returns to the old value, or to the one the hook handed back: that corrects the
        // edit rather than refusing it, so a window may still close over it.
        if (request.oldValue != before)
            rows->edit(row, column, request.oldValue);
        else
            ++refusals_;
        return false;
    }
    rows->edit(row, column, request.newValue);
    if (afterColUpdate) afterColUpdate(row, column);
    return true;
}

// The first value put into the new-row line stores the new row at once, holding that value; a
// confirmed empty cell adds nothing. A value the row's field refuses is reported as any write is, and
// the stored row stays current with the value pending. A row the file refuses keeps the value on the
// line, with those typed there before.
bool DataGrid::commitNewRow(int column, const QVariant& value) {
    UpdateRequest request{binding_->rowCount(), column, value, newRow_.value(column)};
    if (beforeColUpdate) beforeColUpdate(request);
    if (request.cancel) {
        ++refusals_;
        return false;
    }
    if (request.newValue.toString().isEmpty())
        newRow_.remove(column);
    else
        newRow_.insert(column, request.newValue);
    styleModel_->newRowChanged();
    return addNewRow();
}

bool DataGrid::addNewRow() {
    if (newRow_.isEmpty()) return false;
    try {
        // A row written first that another program deleted (a detail's, edited by the program) is
        // told and its edits let go; the row typed is added all the same, with everything on the line.
        RetryAfterGoneRows([this] { binding_->addNew(); },
                           [this](const RowGoneError& gone) { binding_->reportFailure(gone); });
    } catch (const FileRefusedError& e) {
        ++refusals_;
        if (fileRefusal_)
            *fileRefusal_ = std::current_exception();
        else
            binding_->reportFailure(e);
        return false;
    } catch (const std::exception& e) {
        ++refusals_;
        newRow_.clear();
        styleModel_->newRowChanged();
        binding_->reportFailure(e);
        return false;
    }
    const int row = binding_->rowCount() - 1;
    QList<int> columns = newRow_.keys();
    std::sort(columns.begin(), columns.end());
    for (int column : std::as_const(columns)) binding_->model()->edit(row, column, newRow_.value(column));
    newRow_.clear();
    try {
        binding_->submit();
    } catch (const std::exception& e) {
        ++refusals_;
        binding_->reportFailure(e);
    }
    if (afterColUpdate)
        for (int column : std::as_const(columns)) afterColUpdate(row, column);
    if (afterInsert) afterInsert(row);
    return true;
}

bool DataGrid::deleteCurrentRow() {
    if (!binding_ || !allowDelete_ || binding_->position() < 0) return false;
    // On the new-row line there is no row to delete.
    if (currentIndex().isValid() && isNewRowLine(currentIndex().row())) return false;
    return reported([&] {
        if (beforeDelete && beforeDelete(binding_->position())) return false;
        binding_->deleteCurrent();
        return true;
    });
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger != QAbstractItemView::NoEditTriggers && trigger != QAbstractItemView::CurrentChanged) {
        if (!allowUpdate_ || locked_.contains(index.column())) return false;
        // Only the current cell is typed into: a double click or Tab onto a cell whose row could not
        // be left opens no editor there.
        if (index != currentIndex()) return false;
        if (beforeColEdit && beforeColEdit(index.row(), index.column())) return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    // Esc on a row holding a value its field refuses puts back what the file holds: the way out of
    // an edit the window cannot store. Any other Esc goes on to the window.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && dropRefusedRow())
        return;
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState && allowDelete_) {
        deleteCurrentRow();
        return;
    }
    moveRefused_ = false;
    QTableView::keyPressEvent(event);
    selectKeptCell();
}

void DataGrid::keyboardSearch(const QString&) {}

bool DataGrid::dropRefusedRow() {
    // On the new-row line: the values kept there since the file refused their row.
    if (holdsNewRow() && currentIndex().isValid() && isNewRowLine(currentIndex().row())) {
        dropNewRow();
        return true;
    }
    if (!binding_ || binding_->position() < 0) return false;
    BindingModel* rows = binding_->model();
    if (!rows->holdsRefusedValue(binding_->position())) return false;
    rows->dropEdits(binding_->position());
    return true;
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Esc in the cell: the typing is undone, and so is the row's edit its field refused.
    if (hint == QAbstractItemDelegate::RevertModelCache) dropRefusedRow();
}

void DataGrid::currentChanged(const QModelIndex& chosen, const QModelIndex& previous) {
    QTableView::currentChanged(chosen, previous);
    if (!chosen.isValid()) return;
    // A row gone on the way leaves the screen: the cell chosen is followed to where it then stands.
    const QPersistentModelIndex current(chosen);
    const QPersistentModelIndex left(previous);
    if (binding_ && !syncing_ && current.row() != binding_->position()) {
        syncing_ = true;
        const auto move = [&] {
            // The new-row line has no row of the binding: going there writes the row left with its
            // details' rows, as a move to another row does, and puts a binding that may stand past
            // its last row there.
            if (isNewRowLine(current.row()) && binding_->pastEndAllowed())
                binding_->movePastEnd();
            else if (isNewRowLine(current.row()))
                binding_->submitWithDetails();
            else
                binding_->moveTo(current.row());
        };
        try {
            // A row another program deleted (this one or a detail's) is told, its edits let go, and
            // the move goes on.
            RetryAfterGoneRows(move, [this](const RowGoneError& gone) {
                binding_->reportFailure(gone);
                // The press or key selects the cell it chose, wherever the rows left it.
                moveRefused_ = true;
            });
        } catch (const std::exception& e) {
            // The row could not be written: the user stays in the cell left, as the grid always kept
            // a row it could not store, so that what is typed next goes where the cursor is seen.
            // The cursor names the binding's row whatever the failure left, never another one.
            binding_->reportFailure(e);
            moveRefused_ = true;
            setCurrentIndex(keptIndex(left, current.column()));
            syncing_ = false;
            return;
        }
        syncing_ = false;
    }
    emit currentCellChanged(current.row(), current.column());
}

QModelIndex DataGrid::keptIndex(const QModelIndex& previous, int column) const {
    const int row = binding_->isPastEnd() ? binding_->rowCount() : binding_->position();
    // The cell left, on the binding's row or on the new-row line the binding stands beside.
    if (previous.isValid() && (previous.row() == row || isNewRowLine(previous.row()))) return previous;
    return model()->index(row, column);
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
    moveRefused_ = false;
    QTableView::mousePressEvent(event);
    selectKeptCell();
}

// A press or a key selects the cell it moved to after the move there was refused: the cell kept is
// the one shown as the user's.
void DataGrid::selectKeptCell() {
    if (std::exchange(moveRefused_, false) && currentIndex().isValid())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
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

void DataGrid::setDragSource(DataGrid* grid) {
    g_dragSource = grid;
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
    dragMoveEvent(event);
}

void DataGrid::dragMoveEvent(QDragMoveEvent* event) {
    // Taken anywhere over the rows, below the last one too: the handler chooses the row it writes.
    if (dropHandler && event->mimeData()->hasFormat(dragMimeType()))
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
    if (reported([&] { return dropHandler(dragSource(), text, index.row(), index.column()); }))
        event->acceptProposedAction();
    else
        event->ignore();
}

}  // namespace zv
