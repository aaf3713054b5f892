#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "common/database.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zv {

class Prompter;

// How a field's values are read and written, from the column's declared type.
enum class FieldKind { Text, Integer, Real, Boolean, Date };
FieldKind kindOfDeclaredType(const QString& declared);
// A value as a field of the kind stores it: empty text is NULL, a number field takes a number or a
// text that reads strictly as one (a whole-number field rounds it, halves to even); anything else
// throws DbError naming the field.
QVariant storedValue(const QVariant& value, FieldKind kind, const QString& field);

// The rows of one table (or a filtered part of it) held for a window: the binding's row set, also
// the model that grids show. Edits are kept per row until the binding writes them.
class BindingModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QStringList& fields() const { return fields_; }
    int fieldIndex(const QString& field) const;  // -1 when the row set has no such field
    FieldKind kind(int column) const { return kinds_.value(column, FieldKind::Text); }

    // The stored or edited value of a row's field, as the database holds it (numbers as numbers).
    QVariant value(int row, int column) const;
    // Records an edit; false when the value is the one already held.
    bool edit(int row, int column, const QVariant& value);
    qint64 rowid(int row) const { return rows_.at(row).rowid; }
    bool isDirty(int row) const { return !rows_.at(row).dirty.isEmpty(); }
    // Whether a pending edit of the row holds a value its field refuses (text in a number field).
    bool holdsRefusedValue(int row) const;
    // Puts back the values the row held before its pending edits and drops them.
    void dropEdits(int row);

  private:
    friend class DataBinding;
    struct Entry {
        qint64 rowid = 0;
        QVariantList values;
        QSet<int> dirty;
        QHash<int, QVariant> before;  // a dirty field's value as stored
    };
    QStringList fields_;
    QList<FieldKind> kinds_;
    std::vector<Entry> rows_;
};

// A window's link to the rows of one table, as the data-binding control was: a current row, moves
// first/next/last/by position, the changed fields of the current row written when the current row
// changes, when the binding is refreshed and when its window closes. A window closing first ends the
// edit of a cell still being typed into on the binding's rows; an edit that cannot be written, where
// the window shows why, keeps it open. A row added stays last until the next refresh. Bound boxes
// show the current row; only edits the user makes are written.
class DataBinding : public QObject {
    Q_OBJECT
  public:
    // The binding writes the pending edits of its current row when window closes or hides.
    explicit DataBinding(QWidget* window);
    ~DataBinding() override;

    void setDatabase(Database* db) { db_ = db; }
    Database* database() const { return db_; }
    // The table (a name from the program's own list), optionally in another order than stored order
    // and limited to the rows whose filterField equals filterValue.
    void setRecordSource(const QString& table, const QString& orderBy = QString(),
                         const QString& filterField = QString(), const QVariant& filterValue = QVariant());
    // A fixed query of the program's own (values bound) as a read-only row set, as the query browser
    // shows a chapter of a quota book.
    void setQuery(const QString& sql, const QVariantList& values = {});
    bool isReadOnly() const { return !query_.isEmpty(); }
    const QString& table() const { return table_; }
    // Makes this binding the detail of another: its rows are those whose filter field (given to
    // setRecordSource) holds the master's masterField in the master's current row, none when the
    // master has no current row or the file does not hold the detail's table. Each move of the
    // master (a refresh, an added or a deleted row among them) first writes the detail's pending
    // edits and reads its rows for the master's next row: when the file refuses either, neither
    // binding moves. A deleted master row's details let their edits go with it, once the deletion is
    // stored.
    void setMaster(DataBinding* master, const QString& masterField);

    // Writes pending edits (the details' too), then reads the rows again and moves to the first; a
    // write that fails leaves every row as it was. Throws DbError.
    void refresh();
    // Reads the rows again as the file holds them and moves to the first, dropping edits not yet
    // written: what is on screen after a write that failed. Throws DbError; a read that fails leaves
    // the rows and the current row as they were.
    void reread();
    // Holds no rows and no current row, as after a read that failed: rows shown from the source
    // held before, or a part of those asked for, would be taken for what the file holds. Edits not
    // yet written go with the rows. The details have no master row then, and hold no rows either,
    // unless they hold edits not yet written.
    void clear();

    // Until rows are read, the row set holds these fields and no rows, so that a list the file refused
    // to read still shows its headings. Fields read are kept.
    void holdFields(const QStringList& fields);

    int rowCount() const { return model_.rowCount(); }
    // The current row's position from 0, or -1 when there is none (an empty row set).
    int position() const { return position_; }
    bool isEmpty() const { return model_.rowCount() == 0; }

    // Moves write the current row's pending edits first. Positions outside the row set are ignored.
    void moveFirst() { moveTo(0); }
    void moveLast() { moveTo(rowCount() - 1); }
    void moveNext();
    void movePrevious();
    void moveTo(int position);

    // Opt-in: the position may stand past the last row, with no current row, as a loop of "write,
    // move next" needs to end. Moving next from the last row, or deleting the last row, goes there;
    // any move to a row, a refresh or an added row leaves it.
    void setPastEndAllowed(bool allowed) { pastEndAllowed_ = allowed; }
    bool pastEndAllowed() const { return pastEndAllowed_; }
    bool isPastEnd() const { return pastEnd_; }
    void movePastEnd();

    QVariant value(const QString& field) const;
    void setValue(const QString& field, const QVariant& value);
    // Whether the field would store the value (a text that is no number is refused by a number).
    bool takes(const QString& field, const QVariant& value) const;
    qint64 currentRowid() const;

    // Stores a new row at once (with the given values) and makes it current; it stays last.
    qint64 addNew(const FieldValues& values = {});
    // Deletes the current row, with whatever alongWith deletes, all or nothing (its own transaction
    // unless one is open); the row after it (or the new last row) becomes current. Until the deletion
    // is stored, the rows and their edits, the details' among them, stay as they were.
    void deleteCurrent(const std::function<void()>& alongWith = {});
    // Writes the current row's pending edits now. Throws DbError when a value does not fit its field,
    // and RowGoneError when another program deleted the row: the row then leaves the rows shown, with
    // its edits, and the next row becomes current (no row, for a master: its details go with it).
    void submit();
    // The same, then the details' pending edits: all that belongs to the current row, written as it is
    // left for no other row (a grid's new-row line). Throws as submit() does, for a detail's row too.
    void submitWithDetails();
    // Whether a window shows what writeFailed reports; one that does not leaves that to the caller.
    bool isWriteFailedShown() const;
    // Reports a failed read or write: one the file refused (busy, read-only, full) names its cause,
    // and a row another program deleted is told as gone, each in a message of the binding's own,
    // since no window's message for wrong input fits them; any other goes to writeFailed.
    void reportFailure(const std::exception& e);
    // Whether a row, of this binding or of a detail, holds edits not yet written.
    bool hasPendingEdits() const;
    // Drops the pending edits of every row, putting back what the file holds: a window closing
    // without the edits the file refused.
    void dropPendingEdits();

    void bind(QLineEdit* box, const QString& field);
    void bind(QPlainTextEdit* box, const QString& field);
    void bind(QComboBox* box, const QString& field);
    void bind(QCheckBox* box, const QString& field);
    void bind(QDateEdit* box, const QString& field);
    void bind(QLabel* label, const QString& field);

    BindingModel* model() { return &model_; }

    // The text a box shows for a stored value: numbers as VB's CStr writes them, empty for NULL.
    static QString displayText(const QVariant& value, FieldKind kind);

  signals:
    void currentChanged(int position);
    // A write that could not be made where nobody could be told (a window closing).
    void writeFailed(const QString& message);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Bound {
        QPointer<QWidget> widget;
        QString field;
        std::function<void(const QVariant&, FieldKind)> show;
    };
    void addBound(QWidget* widget, const QString& field,
                  std::function<void(const QVariant&, FieldKind)> show);
    void showCurrent();
    // The first row current, or none in an empty row set, as after a refresh.
    void showFirst();
    struct TableRows {
        std::vector<std::pair<QString, QString>> columns;
        std::vector<Row> rows;
    };
    TableRows readTable(const QVariant& filterValue);
    // A detail's rows for its master's row: none, and no columns, when the file does not hold its table.
    TableRows readDetailTable(const QVariant& filterValue);
    void showTable(TableRows read);
    void refreshFromQuery();
    // The rows of each detail for the master's next current row (a field's value in it; none when
    // empty), read before the master moves; the details' pending edits written first if asked.
    struct DetailRows {
        QPointer<DataBinding> detail;
        QVariant key;
        TableRows read;
    };
    std::vector<DetailRows> readDetails(const std::function<QVariant(const QString&)>& next, bool writeFirst);
    void writeDetails();
    static void showDetails(std::vector<DetailRows>& rows);
    // The details of no master row: empty, unless they hold edits still to write.
    void clearDetails();
    QVariant valueAt(int row, const QString& field) const;
    void userEdit(const QString& field, const QVariant& value);
    void writeRow(int row);
    // Another program deleted the current row: it goes from the rows shown.
    void removeGoneRow(int row);
    void submitQuietly();
    // The window is closing: false when an edit could not be written and the window stays open.
    bool writeAsWindowCloses();
    QVariant storedForm(const QVariant& value, FieldKind kind, const QString& field) const;

    QPointer<QWidget> window_;
    Database* db_ = nullptr;
    QString table_, orderBy_, filterField_;
    QVariant filterValue_;
    QString query_;
    QVariantList queryValues_;
    BindingModel model_;
    int position_ = -1;
    std::vector<Bound> bound_;
    bool showing_ = false;
    bool removing_ = false;
    bool pastEndAllowed_ = false;
    bool pastEnd_ = false;
    QString masterField_;
    std::vector<QPointer<DataBinding>> details_;
};

// Writes a closing window's edits through write(). When the file refuses them (busy, read-only, full)
// the message names the cause and asks whether to try again, to close without the edits not yet
// written (naming the window; they are dropped from every binding of the window and from the new-row
// lines of its grids), or to stay. A row another program deleted is told, and the rest is written
// without its edits. True when the window may close. A value refused is passed on to the caller.
bool WriteAsWindowCloses(QWidget* window, Prompter& prompter, const std::function<void()>& write);
// A closing window's own edits: the cell being typed in each grid with the row kept on its new-row
// line, then each binding's current row, each through WriteAsWindowCloses. A value refused is
// reported by its binding, and keeps the window open when the window shows such failures. True when
// the window may close.
bool WriteClosingWindow(QWidget* window, Prompter& prompter);
// The caption of a window's messages: its title, else the program's name.
QString MessageTitle(const QWidget* window);
// Tells the user, under the window's caption, that a row's edits cannot be stored: another program
// deleted the row. The one message of a row gone, whatever the user was doing.
void TellRowGone(const QWidget* window, Prompter& prompter, const RowGoneError& gone);
void TellRowGone(const QString& title, Prompter& prompter, const RowGoneError& gone);
// Tells the user, under the caption of the window's messages, the file and its cause when the file
// refused what the window asked of it (busy, unreadable, moved away): the one message of a refusal.
// A command that keeps a text of its own gives it as the lead, which the cause follows.
void TellFileRefused(const QString& title, Prompter& prompter, const FileRefusedError& refused,
                     const QString& lead = QString());

// Reads what a window shows. A read the file refused is told (TellFileRefused) and a row another
// program deleted as it was written first is told as gone; any other failure, as of a table the file
// does not hold, shows nothing without a word. False when the read failed: the window then shows
// nothing of what it asked for, never a part of it taken for the whole.
bool ReadForWindow(const QString& title, Prompter& prompter, const std::function<void()>& read);
// A window's lists, each read on its own as ReadForWindow reads: a list that cannot be read shows
// nothing and hides none of the others. A refusal is told once, however many lists the file refuses
// with it; once another program holds the file, the lists after it are not asked for, since each
// would wait for the file and be refused alike. False when a list was not read.
bool ReadListsForWindow(const QString& title, Prompter& prompter,
                        const std::vector<std::function<void()>>& reads);
// How many rows another program deleted one move or refresh may meet (its own and its details'),
// each told and let go, before it is taken for a failure.
constexpr int kGoneRowsPerMove = 4;
// The one way work goes on past rows another program deleted: each row gone it meets is told (tell)
// and the work runs again, since the row's edits went with it; one gone row more than
// kGoneRowsPerMove is passed on, as any other failure.
void RetryAfterGoneRows(const std::function<void()>& work,
                        const std::function<void(const RowGoneError&)>& tell);
// A binding's rows read again through ReadForWindow. A row another program deleted as its edits were
// written first is told, goes, and the refresh goes on. When the read fails, the binding holds no rows
// (it clear()s), unless it or a detail holds edits not yet written (a write the file refused): then
// every row, the current one and the edits stay as they were.
bool RefreshForWindow(const QString& title, Prompter& prompter, DataBinding& rows);

// Writes made through the binding in one transaction, kept also when the work fails (KeepingWrites).
// When the work or its commit fails, the rows are read again so that the screen shows what the file
// holds, with no row or id the failed write left behind; the failure is then passed on.
template <typename Work>
void WriteThroughBinding(DataBinding& rows, Work&& work) {
    try {
        if (!rows.database()) throw DbError("没有打开数据库");
        KeepingWrites(*rows.database(), work);
    } catch (...) {
        rows.reread();
        throw;
    }
}

}  // namespace zv
