#include "common/databinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/datagrid.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"

namespace zv {

namespace {

const QString kDateForm = QStringLiteral("yyyy-MM-dd");

}  // namespace

FieldKind kindOfDeclaredType(const QString& declared) {
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("YESNO"))) return FieldKind::Boolean;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) return FieldKind::Date;
    if (t.contains(QLatin1String("INT"))) return FieldKind::Integer;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM")) ||
        t.contains(QLatin1String("SINGLE")) || t.contains(QLatin1String("CURRENCY")))
        return FieldKind::Real;
    return FieldKind::Text;
}

// ---- BindingModel

int BindingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BindingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fields_.size();
}

int BindingModel::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant BindingModel::value(int row, int column) const {
    return rows_.at(row).values.value(column);
}

QVariant BindingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const QVariant v = value(index.row(), index.column());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return DataBinding::displayText(v, kind(index.column()));
    return {};
}

bool BindingModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    edit(index.row(), index.column(), value);
    return true;
}

QVariant BindingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal) return fields_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags BindingModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool BindingModel::edit(int row, int column, const QVariant& value) {
    Entry& entry = rows_.at(row);
    const QVariant old = entry.values.value(column);
    // A box hands back text: it is an edit only when it differs from what the box was shown.
    if (DataBinding::displayText(old, kind(column)) == DataBinding::displayText(value, kind(column)))
        return false;
    if (!entry.dirty.contains(column)) entry.before.insert(column, old);
    entry.values[column] = value;
    entry.dirty.insert(column);
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

bool BindingModel::holdsRefusedValue(int row) const {
    const Entry& entry = rows_.at(row);
    for (int column : entry.dirty) {
        try {
            storedValue(entry.values.value(column), kind(column), fields_.value(column));
        } catch (const DbError&) {
            return true;
        }
    }
    return false;
}

void BindingModel::dropEdits(int row) {
    Entry& entry = rows_.at(row);
    if (entry.dirty.isEmpty()) return;
    for (int column : std::as_const(entry.dirty)) entry.values[column] = entry.before.value(column);
    entry.dirty.clear();
    entry.before.clear();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---- DataBinding

DataBinding::DataBinding(QWidget* window) : QObject(window), window_(window) {
    if (window) window->installEventFilter(this);
}

DataBinding::~DataBinding() = default;

void DataBinding::setRecordSource(const QString& table, const QString& orderBy, const QString& filterField,
                                  const QVariant& filterValue) {
    // Pending edits belong to the rows held now, whatever the next source is.
    if (position_ >= 0) writeRow(position_);
    query_.clear();
    queryValues_.clear();
    table_ = table;
    orderBy_ = orderBy;
    filterField_ = filterField;
    filterValue_ = filterValue;
}

void DataBinding::setMaster(DataBinding* master, const QString& masterField) {
    masterField_ = masterField;
    if (master) master->details_.emplace_back(this);
}

void DataBinding::setQuery(const QString& sql, const QVariantList& values) {
    if (position_ >= 0) writeRow(position_);
    table_.clear();
    query_ = sql;
    queryValues_ = values;
}

QString DataBinding::displayText(const QVariant& value, FieldKind kind) {
    if (value.isNull() || !value.isValid()) return QString();
    switch (kind) {
        case FieldKind::Integer:
        case FieldKind::Real:
            if (vb::isNumber(value)) return vb::cstr(value.toDouble());
            return value.toString();
        case FieldKind::Boolean:
            return vb::nz(value) != 0 ? QStringLiteral("True") : QStringLiteral("False");
        case FieldKind::Date:
            if (value.typeId() == QMetaType::QDate) return value.toDate().toString(kDateForm);
            return value.toString();
        case FieldKind::Text:
            return value.toString();
    }
    return value.toString();
}

QVariant DataBinding::storedForm(const QVariant& value, FieldKind kind, const QString& field) const {
    return storedValue(value, kind, field);
}

QVariant storedValue(const QVariant& value, FieldKind kind, const QString& field) {
    if (value.isNull() || !value.isValid()) return QVariant();
    switch (kind) {
        case FieldKind::Text: {
            const QString text = value.toString();
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case FieldKind::Integer:
        case FieldKind::Real: {
            double number = 0;
            if (vb::isNumber(value)) {
                number = value.toDouble();
                if (!std::isfinite(number))
                    throw DbError(QStringLiteral("数据类型不匹配: %1 \"%2\"")
                                      .arg(field, vb::cstr(number))
                                      .toStdString());
            } else {
                const QString text = value.toString();
                if (text.trimmed().isEmpty()) return QVariant();
                // A text that is not a number is refused: it would otherwise be stored as text.
                if (!vb::parseNumber(text, &number) || !std::isfinite(number))
                    throw DbError(QStringLiteral("数据类型不匹配: %1 \"%2\"").arg(field, text).toStdString());
            }
            if (kind == FieldKind::Integer) {
                const double whole = vb::roundHalfEven(number);
                if (!(std::fabs(whole) < 9.2e18))
                    throw DbError(QStringLiteral("数据类型不匹配: %1 \"%2\"")
                                      .arg(field, value.toString())
                                      .toStdString());
                return static_cast<qlonglong>(whole);
            }
            return number;
        }
        case FieldKind::Boolean:
            if (value.typeId() == QMetaType::QString) {
                const QString text = value.toString().trimmed();
                if (text.isEmpty()) return QVariant();
                return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || vb::val(text) != 0
                           ? 1
                           : 0;
            }
            return vb::nz(value) != 0 ? 1 : 0;
        case FieldKind::Date: {
            QDate date = value.typeId() == QMetaType::QDate
                             ? value.toDate()
                             : QDate::fromString(value.toString().trimmed(), kDateForm);
            if (!date.isValid()) {
                if (value.toString().trimmed().isEmpty()) return QVariant();
                throw DbError(
                    QStringLiteral("日期不正确: %1 \"%2\"").arg(field, value.toString()).toStdString());
            }
            return date.toString(kDateForm);
        }
    }
    return value;
}

void DataBinding::refresh() {
    if (!db_) throw DbError("没有打开数据库");
    if (!query_.isEmpty()) {
        refreshFromQuery();
        showFirst();
        return;
    }
    // The edits are written before anything is read, so that a read that fails finds none left;
    // everything is read before anything is shown: a read that fails leaves the rows as they were.
    if (position_ >= 0) writeRow(position_);
    writeDetails();
    TableRows read = readTable(filterValue_);
    std::vector<DetailRows> details;
    if (!details_.empty()) {
        const Row* first = read.rows.empty() ? nullptr : &read.rows.front();
        details = readDetails(
            [first](const QString& field) { return first ? first->value(field) : QVariant(); }, false);
    }
    showTable(std::move(read));
    showDetails(details);
    showFirst();
}

void DataBinding::showFirst() {
    position_ = model_.rows_.empty() ? -1 : 0;
    pastEnd_ = false;
    showCurrent();
    emit currentChanged(position_);
}

void DataBinding::reread() {
    // Standing on no row, the refresh writes none; a read that fails leaves the rows and the current
    // row as they were.
    const int kept = std::exchange(position_, -1);
    try {
        refresh();
    } catch (...) {
        position_ = kept;
        throw;
    }
}

DataBinding::TableRows DataBinding::readTable(const QVariant& filterValue) {
    TableRows read;
    read.columns = db_->columns(table_);
    read.rows = filterField_.isEmpty() ? db_->readAll(table_, orderBy_)
                                       : db_->readWhere(table_, filterField_, filterValue, orderBy_);
    return read;
}

void DataBinding::showTable(TableRows read) {
    model_.beginResetModel();
    // Rows of no table (a detail's table the file does not hold) keep the fields held, for the headings.
    if (!read.columns.empty()) {
        model_.fields_.clear();
        model_.kinds_.clear();
    }
    for (const auto& [name, type] : read.columns) {
        model_.fields_ << name;
        model_.kinds_ << kindOfDeclaredType(type);
    }
    model_.rows_.clear();
    for (const Row& row : read.rows) {
        BindingModel::Entry entry;
        entry.rowid = row.rowid;
        for (const QString& field : std::as_const(model_.fields_)) entry.values << row.value(field);
        model_.rows_.push_back(std::move(entry));
    }
    model_.endResetModel();
}

void DataBinding::refreshFromQuery() {
    Query query = db_->exec(query_, queryValues_);
    const QSqlRecord record = query.record();
    // Every row is read before the model changes: a read that fails partway shows none of them.
    std::vector<BindingModel::Entry> rows;
    while (query.next()) {
        BindingModel::Entry entry;
        for (int i = 0; i < record.count(); ++i) entry.values << query.value(i);
        rows.push_back(std::move(entry));
    }
    model_.beginResetModel();
    model_.fields_.clear();
    model_.kinds_.clear();
    for (int i = 0; i < record.count(); ++i) {
        model_.fields_ << record.fieldName(i);
        const int type = record.field(i).metaType().id();
        model_.kinds_ << (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int
                              ? FieldKind::Real
                              : FieldKind::Text);
    }
    model_.rows_ = std::move(rows);
    model_.endResetModel();
}

std::vector<DataBinding::DetailRows> DataBinding::readDetails(
    const std::function<QVariant(const QString&)>& next, bool writeFirst) {
    std::vector<DetailRows> rows;
    if (writeFirst) writeDetails();
    for (const QPointer<DataBinding>& detail : details_) {
        if (!detail || !detail->db_ || detail->isReadOnly()) continue;
        const QVariant key = next(detail->masterField_);
        rows.push_back({detail, key, detail->readDetailTable(key)});
    }
    return rows;
}

DataBinding::TableRows DataBinding::readDetailTable(const QVariant& filterValue) {
    try {
        return readTable(filterValue);
    } catch (const FileRefusedError&) {
        throw;
    } catch (const DbError&) {
        // A table the file does not hold has no rows, as a list of a window whose table is not there
        // shows none: the master's rows are read and shown all the same.
        if (db_->hasTable(table_)) throw;
        return {};
    }
}

void DataBinding::writeDetails() {
    for (const QPointer<DataBinding>& detail : details_)
        if (detail && detail->position_ >= 0) detail->writeRow(detail->position_);
}

void DataBinding::showDetails(std::vector<DetailRows>& rows) {
    for (DetailRows& shown : rows) {
        if (!shown.detail) continue;
        shown.detail->filterValue_ = shown.key;
        shown.detail->showTable(std::move(shown.read));
        shown.detail->showFirst();
    }
}

QVariant DataBinding::valueAt(int row, const QString& field) const {
    const int column = model_.fieldIndex(field);
    return row < 0 || row >= rowCount() || column < 0 ? QVariant() : model_.value(row, column);
}

void DataBinding::moveTo(int position) {
    if (removing_) return;
    if (pastEndAllowed_ && position == rowCount()) return movePastEnd();
    if (position < 0 || position >= rowCount() || position == position_) return;
    if (position_ >= 0) writeRow(position_);
    // The details' edits are written and their next rows read before anything moves.
    std::vector<DetailRows> details =
        readDetails([this, position](const QString& field) { return valueAt(position, field); }, true);
    position_ = position;
    pastEnd_ = false;
    showDetails(details);
    showCurrent();
    emit currentChanged(position_);
}

void DataBinding::moveNext() {
    if (!pastEnd_) moveTo(position_ + 1);
}

void DataBinding::movePrevious() {
    moveTo(pastEnd_ ? rowCount() - 1 : position_ - 1);
}

void DataBinding::movePastEnd() {
    if (!pastEndAllowed_ || pastEnd_ || removing_) return;
    if (position_ >= 0) writeRow(position_);
    std::vector<DetailRows> details = readDetails([](const QString&) { return QVariant(); }, true);
    position_ = -1;
    pastEnd_ = true;
    showDetails(details);
    showCurrent();
    emit currentChanged(position_);
}

QVariant DataBinding::value(const QString& field) const {
    const int column = model_.fieldIndex(field);
    if (position_ < 0 || column < 0) return {};
    return model_.value(position_, column);
}

void DataBinding::setValue(const QString& field, const QVariant& value) {
    const int column = model_.fieldIndex(field);
    if (position_ < 0 || column < 0) return;
    if (model_.edit(position_, column, value)) showCurrent();
}

bool DataBinding::takes(const QString& field, const QVariant& value) const {
    const int column = model_.fieldIndex(field);
    if (column < 0) return false;
    try {
        storedForm(value, model_.kind(column), field);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

qint64 DataBinding::currentRowid() const {
    return position_ < 0 ? 0 : model_.rowid(position_);
}

qint64 DataBinding::addNew(const FieldValues& values) {
    if (!db_) throw DbError("没有打开数据库");
    if (isReadOnly()) throw DbError("只读的记录集");
    if (position_ >= 0) writeRow(position_);
    FieldValues stored = values;
    if (!filterField_.isEmpty()) stored.emplace_back(filterField_, filterValue_);
    qint64 rowid = 0;
    std::optional<Row> row;
    std::vector<DetailRows> details;
    if (details_.empty()) {
        rowid = db_->addRow(table_, stored);
        row = db_->readRow(table_, rowid);
    } else {
        writeDetails();
        // The row is kept only once its details are read: the new row current with all of them.
        Savepoint adding(*db_);
        rowid = db_->addRow(table_, stored);
        row = db_->readRow(table_, rowid);
        details =
            readDetails([&row](const QString& field) { return row ? row->value(field) : QVariant(); }, false);
        adding.release();
    }
    BindingModel::Entry entry;
    entry.rowid = rowid;
    for (const QString& field : std::as_const(model_.fields_))
        entry.values << (row ? row->value(field) : QVariant());
    const int last = rowCount();
    model_.beginInsertRows(QModelIndex(), last, last);
    model_.rows_.push_back(std::move(entry));
    model_.endInsertRows();
    position_ = last;
    pastEnd_ = false;
    showDetails(details);
    showCurrent();
    emit currentChanged(position_);
    return rowid;
}

void DataBinding::deleteCurrent(const std::function<void()>& alongWith) {
    if (position_ < 0 || !db_) return;
    if (isReadOnly()) throw DbError("只读的记录集");
    const int removed = position_;
    // The row after the deleted one becomes current; after the last row, the position past it.
    const bool toPastEnd = pastEndAllowed_ && removed == rowCount() - 1;
    const int next = toPastEnd ? -1 : (removed + 1 < rowCount() ? removed + 1 : removed - 1);
    // The details of the row deleted go with it; those of the next row are read first.
    std::vector<DetailRows> details =
        readDetails([this, next](const QString& field) { return valueAt(next, field); }, false);
    {
        Savepoint deleting(*db_);
        if (alongWith) alongWith();
        db_->deleteRow(table_, model_.rowid(removed));
        deleting.release();
    }
    // A grid on the rows moves its current cell while the row goes; that is no move of ours.
    removing_ = true;
    model_.beginRemoveRows(QModelIndex(), removed, removed);
    model_.rows_.erase(model_.rows_.begin() + removed);
    model_.endRemoveRows();
    removing_ = false;
    pastEnd_ = toPastEnd;
    position_ = pastEnd_ ? -1 : std::min(removed, rowCount() - 1);
    showDetails(details);
    showCurrent();
    emit currentChanged(position_);
}

void DataBinding::submit() {
    if (position_ >= 0 && !removing_) writeRow(position_);
}

void DataBinding::submitWithDetails() {
    submit();
    if (!removing_) writeDetails();
}

bool DataBinding::isWriteFailedShown() const {
    return isSignalConnected(QMetaMethod::fromSignal(&DataBinding::writeFailed));
}

void DataBinding::writeRow(int row) {
    if (!db_ || row < 0 || row >= rowCount() || !model_.isDirty(row) || isReadOnly()) return;
    BindingModel::Entry& entry = model_.rows_[row];
    FieldValues values;
    QList<int> columns(entry.dirty.begin(), entry.dirty.end());
    std::sort(columns.begin(), columns.end());
    for (int column : columns)
        values.emplace_back(model_.fields_[column],
                            storedForm(entry.values[column], model_.kind(column), model_.fields_[column]));
    {
        // A file another program holds is waited for (the busy timeout): the user sees the wait.
        WaitCursor wait;
        try {
            db_->editRow(table_, entry.rowid, values);
        } catch (const FileRefusedError&) {
            throw;
        } catch (const DbError&) {
            if (db_->readRow(table_, entry.rowid)) throw;
            // Another program deleted the row: nothing typed into it can be stored any more, and the
            // screen shows what the file holds.
            removeGoneRow(row);
            throw RowGoneError(table_);
        }
    }
    for (size_t i = 0; i < values.size(); ++i) entry.values[columns[static_cast<int>(i)]] = values[i].second;
    entry.dirty.clear();
    entry.before.clear();
}

void DataBinding::removeGoneRow(int row) {
    const bool current = row == position_;
    const int kept = row < position_ ? position_ - 1 : position_;
    // A grid on the rows moves its current cell while the row goes; that is no move of ours, and
    // what it asks of the current row meanwhile finds none.
    removing_ = true;
    position_ = -1;
    model_.beginRemoveRows(QModelIndex(), row, row);
    model_.rows_.erase(model_.rows_.begin() + row);
    model_.endRemoveRows();
    removing_ = false;
    position_ = kept;
    if (!current) return;
    // A master's next row would need its details read, which may fail in turn: it stands on no row,
    // and its details, which belonged to the row gone, go too (unless they hold edits still to write).
    if (details_.empty()) {
        position_ = std::min(row, rowCount() - 1);
    } else {
        position_ = -1;
        clearDetails();
    }
    pastEnd_ = false;
    showCurrent();
    emit currentChanged(position_);
}

void DataBinding::reportFailure(const std::exception& e) {
    Prompter* prompter = Prompter::program();
    if (const auto* refused = dynamic_cast<const FileRefusedError*>(&e); prompter && refused) {
        TellFileRefused(MessageTitle(window_), *prompter, *refused);
        return;
    }
    // Nor does it fit a row another program deleted: the user is told the edits cannot be kept.
    if (const auto* gone = dynamic_cast<const RowGoneError*>(&e); prompter && gone) {
        TellRowGone(window_, *prompter, *gone);
        return;
    }
    emit writeFailed(QString::fromUtf8(e.what()));
}

bool DataBinding::hasPendingEdits() const {
    for (int row = 0; row < rowCount(); ++row)
        if (model_.isDirty(row)) return true;
    return std::any_of(details_.begin(), details_.end(), [](const QPointer<DataBinding>& detail) {
        return detail && detail->hasPendingEdits();
    });
}

void DataBinding::dropPendingEdits() {
    for (int row = 0; row < rowCount(); ++row) model_.dropEdits(row);
    showCurrent();
}

void DataBinding::submitQuietly() {
    try {
        submit();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

bool DataBinding::writeAsWindowCloses() {
    if (Prompter* prompter = Prompter::program()) return WriteClosingWindow(window_, *prompter);
    // A cell still being typed into ends as leaving it would end it; a refusal has been shown.
    for (DataGrid* grid : window_->findChildren<DataGrid*>())
        if (grid->binding() == this && !grid->commitEditor()) return false;
    try {
        submit();
    } catch (const std::exception& e) {
        // Where the window shows the failure, it stays open with it; a window that does not show it
        // writes its rows in its own close handling, which reports the failure itself.
        emit writeFailed(QString::fromUtf8(e.what()));
        return !isWriteFailedShown();
    }
    return true;
}

QString MessageTitle(const QWidget* window) {
    return !window || window->windowTitle().isEmpty() ? QStringLiteral("Zarnvale") : window->windowTitle();
}

void TellRowGone(const QWidget* window, Prompter& prompter, const RowGoneError& gone) {
    TellRowGone(MessageTitle(window), prompter, gone);
}

void TellRowGone(const QString& title, Prompter& prompter, const RowGoneError& gone) {
    prompter.warning(title, FailureText(gone, QString()));
}

bool WriteAsWindowCloses(QWidget* window, Prompter& prompter, const std::function<void()>& write) {
    for (;;) {
        try {
            write();
            return true;
        } catch (const RowGoneError& e) {
            // The row's edits went with it; the window may close, once the rest is written.
            TellRowGone(window, prompter, e);
        } catch (const FileRefusedError& e) {
            const QString title = MessageTitle(window);
            const Prompter::Answer answer = prompter.ask(
                title,
                RefusalText(e) +
                    QStringLiteral(
                        "\n\n重试：再写一次。\n放弃：关闭“%1”，不保存尚未写入的修改。\n取消：留在窗口中。")
                        .arg(title),
                Prompter::Icon::Exclamation, Prompter::Buttons::RetryDiscardCancel);
            if (answer == Prompter::Answer::Retry) continue;
            if (answer != Prompter::Answer::Discard) return false;
            if (window) {
                for (DataBinding* binding : window->findChildren<DataBinding*>()) binding->dropPendingEdits();
                for (DataGrid* grid : window->findChildren<DataGrid*>()) grid->dropNewRow();
            }
            return true;
        }
    }
}

bool WriteClosingWindow(QWidget* window, Prompter& prompter) {
    if (!window) return true;
    // A cell still being typed into ends as leaving it would end it; a refusal has been shown. A row
    // of a new-row line that the file refuses is asked about as any other write.
    for (DataGrid* grid : window->findChildren<DataGrid*>()) {
        bool stored = true;
        if (!WriteAsWindowCloses(window, prompter, [grid, &stored] { stored = grid->storeEditor(); }))
            return false;
        if (!stored) return false;
    }
    for (DataBinding* binding : window->findChildren<DataBinding*>()) {
        try {
            if (!WriteAsWindowCloses(window, prompter, [binding] { binding->submit(); })) return false;
        } catch (const std::exception& e) {
            // Where the window shows the failure, it stays open with it; a window that does not show
            // it writes its rows in its own close handling, which reports the failure itself.
            binding->reportFailure(e);
            if (binding->isWriteFailedShown()) return false;
        }
    }
    return true;
}

bool DataBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && !writeAsWindowCloses()) {
        event->ignore();
        return true;
    }
    // A window hidden without closing keeps its edits as well.
    if (watched == window_ && event->type() == QEvent::Hide) submitQuietly();
    return QObject::eventFilter(watched, event);
}

void DataBinding::addBound(QWidget* widget, const QString& field,
                           std::function<void(const QVariant&, FieldKind)> show) {
    bound_.push_back({widget, field, std::move(show)});
    const Bound& b = bound_.back();
    const int column = model_.fieldIndex(field);
    showing_ = true;
    b.show(position_ >= 0 && column >= 0 ? model_.value(position_, column) : QVariant(),
           column >= 0 ? model_.kind(column) : FieldKind::Text);
    showing_ = false;
}

void DataBinding::showCurrent() {
    showing_ = true;
    for (const Bound& b : bound_) {
        if (!b.widget) continue;
        const int column = model_.fieldIndex(b.field);
        b.show(position_ >= 0 && column >= 0 ? model_.value(position_, column) : QVariant(),
               column >= 0 ? model_.kind(column) : FieldKind::Text);
    }
    showing_ = false;
}

void DataBinding::userEdit(const QString& field, const QVariant& value) {
    if (showing_) return;
    const int column = model_.fieldIndex(field);
    if (position_ < 0 || column < 0) return;
    model_.edit(position_, column, value);
}

void DataBinding::bind(QLineEdit* box, const QString& field) {
    connect(box, &QLineEdit::textEdited, this, [this, field](const QString& text) { userEdit(field, text); });
    addBound(box, field, [box](const QVariant& v, FieldKind kind) { box->setText(displayText(v, kind)); });
}

void DataBinding::bind(QPlainTextEdit* box, const QString& field) {
    connect(box, &QPlainTextEdit::textChanged, this,
            [this, box, field] { userEdit(field, box->toPlainText()); });
    addBound(box, field,
             [box](const QVariant& v, FieldKind kind) { box->setPlainText(displayText(v, kind)); });
}

void DataBinding::bind(QComboBox* box, const QString& field) {
    connect(box, &QComboBox::activated, this, [this, box, field] { userEdit(field, box->currentText()); });
    if (box->isEditable())
        connect(box, &QComboBox::editTextChanged, this,
                [this, field](const QString& text) { userEdit(field, text); });
    addBound(box, field, [box](const QVariant& v, FieldKind kind) {
        const QString text = displayText(v, kind);
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentIndex(box->findText(text));
    });
}

void DataBinding::bind(QCheckBox* box, const QString& field) {
    connect(box, &QCheckBox::clicked, this,
            [this, field](bool checked) { userEdit(field, checked ? 1 : 0); });
    addBound(box, field, [box](const QVariant& v, FieldKind) { box->setChecked(vb::nz(v) != 0); });
}

void DataBinding::bind(QDateEdit* box, const QString& field) {
    connect(box, &QDateEdit::dateChanged, this, [this, field](const QDate& date) { userEdit(field, date); });
    addBound(box, field, [box](const QVariant& v, FieldKind) {
        // An empty date shows today, as the date picker always did; it is written only when edited.
        const QDate date =
            v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString(), kDateForm);
        box->setDate(date.isValid() ? date : QDate::currentDate());
    });
}

void DataBinding::bind(QLabel* label, const QString& field) {
    addBound(label, field,
             [label](const QVariant& v, FieldKind kind) { label->setText(displayText(v, kind)); });
}

void DataBinding::clear() {
    model_.beginResetModel();
    model_.rows_.clear();
    model_.endResetModel();
    position_ = -1;
    pastEnd_ = false;
    clearDetails();
    showCurrent();
    emit currentChanged(position_);
}

void DataBinding::holdFields(const QStringList& fields) {
    if (!model_.fields_.isEmpty()) return;
    model_.beginResetModel();
    model_.fields_ = fields;
    model_.kinds_ = QList<FieldKind>(fields.size(), FieldKind::Text);
    model_.endResetModel();
}

void DataBinding::clearDetails() {
    for (const QPointer<DataBinding>& detail : details_)
        if (detail && !detail->hasPendingEdits()) detail->clear();
}

void TellFileRefused(const QString& title, Prompter& prompter, const FileRefusedError& refused,
                     const QString& lead) {
    prompter.critical(title, RefusalText(refused, lead));
}

namespace {

// A window's read; a refusal by the file goes to refused(), which tells it.
bool readForWindow(const QString& title, Prompter& prompter, const std::function<void()>& read,
                   const std::function<void(const FileRefusedError&)>& refused) {
    try {
        read();
        return true;
    } catch (const FileRefusedError& e) {
        refused(e);
    } catch (const RowGoneError& e) {
        TellRowGone(title, prompter, e);
    } catch (const std::exception&) {
        // A table the file does not hold has no rows to show.
    }
    return false;
}

}  // namespace

bool ReadForWindow(const QString& title, Prompter& prompter, const std::function<void()>& read) {
    return readForWindow(title, prompter, read,
                         [&](const FileRefusedError& e) { TellFileRefused(title, prompter, e); });
}

bool ReadListsForWindow(const QString& title, Prompter& prompter,
                        const std::vector<std::function<void()>>& reads) {
    bool whole = true;
    bool held = false;
    QStringList told;
    for (const std::function<void()>& read : reads) {
        if (held) return false;
        whole = readForWindow(title, prompter, read,
                              [&](const FileRefusedError& e) {
                                  held = e.cause() == FileRefusedError::Cause::Busy;
                                  const QString text = QString::fromUtf8(e.what());
                                  if (told.contains(text)) return;
                                  told << text;
                                  TellFileRefused(title, prompter, e);
                              }) &&
                whole;
    }
    return whole;
}

void RetryAfterGoneRows(const std::function<void()>& work,
                        const std::function<void(const RowGoneError&)>& tell) {
    for (int gone = 0;; ++gone) {
        try {
            work();
            return;
        } catch (const RowGoneError& e) {
            if (gone == kGoneRowsPerMove) throw;
            tell(e);
        }
    }
}

bool RefreshForWindow(const QString& title, Prompter& prompter, DataBinding& rows) {
    const auto refresh = [&] {
        RetryAfterGoneRows([&rows] { rows.refresh(); },
                           [&](const RowGoneError& gone) { TellRowGone(title, prompter, gone); });
    };
    if (ReadForWindow(title, prompter, refresh)) return true;
    // Edits the file refused stay with the rows they belong to, for the user to write later.
    if (!rows.hasPendingEdits()) rows.clear();
    return false;
}

}  // namespace zv
