#pragma once

#include <QColor>
#include <QHash>
#include <QIdentityProxyModel>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/databinding.h"

namespace zv {

// The grid of the program: a table view over a binding's rows. The current row of the grid is the
// binding's current row. What the windows decide per cell or row comes in through hooks: before a
// cell is edited, before an edited value is stored (cancel, or hand back the value the cell returns
// to), after it was stored, before a row is deleted, the style of each row, the tip of each cell.
// A right-button drag carries a text and names the grid it came from.
class DataGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setBinding(DataBinding* binding);
    DataBinding* binding() const { return binding_; }

    // Editing rights of the whole grid; a locked column is never edited.
    void setAllowUpdate(bool allow) { allowUpdate_ = allow; }
    void setAllowDelete(bool allow) { allowDelete_ = allow; }
    // A new-row line under the last row: the first value typed into it stores a new row (the
    // binding's addNew), which then runs afterInsert. When the file refuses the row (busy, read-only,
    // full), what was typed stays on the line, and is stored with the row when the line is typed into
    // again, when the editor is committed, or when the window closes.
    void setAllowAddNew(bool allow);
    bool allowUpdate() const { return allowUpdate_; }
    bool allowAddNew() const { return allowAddNew_; }
    bool isNewRowLine(int row) const;
    void setColumnLocked(int column, bool locked);

    void setColumnCaption(int column, const QString& caption);
    // Figures sit at the right of their cells, as estimators read them, and text at the left. A
    // number field's column holds figures; so does a text column named here (coefficients kept as
    // expression text).
    void setFiguresColumn(int column, bool on = true);
    bool showsFigures(int column) const;
    void setColumnWidthTwips(int column, int twips);
    // A column edited by choosing from fixed values, so many of them visible at once; an editable
    // list also takes a value typed in.
    void setValueList(int column, const QStringList& values, int visibleItems = 10, bool editable = false);
    // A value list that shows a name for each stored value and stores the value of the name chosen;
    // a stored value without a name shows as it is.
    void setValueNames(int column, const std::vector<std::pair<QVariant, QString>>& names,
                       int visibleItems = 10);
    // A column edited by typing or by choosing a row of another binding's rows, listed in several
    // columns (field and caption); the chosen row's valueField goes into the cell.
    struct DropDown {
        QPointer<DataBinding> rows;
        QString valueField;
        std::vector<std::pair<QString, QString>> columns;
    };
    void setDropDown(int column, const DropDown& dropDown);
    // A column whose cells show a small button; pressing it emits buttonClicked. A grid showing
    // another row set may take the button off again.
    void setButtonColumn(int column, bool on = true);

    // Named row styles on the grid's normal look, chosen per row by fetchRowStyle.
    struct RowStyle {
        bool bold = false;
        QColor back;
        QColor fore;
    };
    void addRowStyle(const QString& name, const RowStyle& style) { styles_.insert(name, style); }

    // Hooks. Each may be left empty.
    struct UpdateRequest {
        int row;
        int column;
        QVariant newValue;  // what the user entered
        QVariant oldValue;  // what the cell held; a hook that cancels may set the value it returns to
        bool cancel = false;
    };
    std::function<bool(int row, int column)> beforeColEdit;  // true cancels
    std::function<void(UpdateRequest&)> beforeColUpdate;
    std::function<void(int row, int column)> afterColUpdate;
    std::function<bool(int row)> beforeDelete;  // true cancels
    // A row typed into the new-row line has been stored and is the current row.
    std::function<void(int row)> afterInsert;
    std::function<QString(int row)> fetchRowStyle;
    std::function<QString(int row, int column, const QString& proposed)> cellTip;
    // Right-button drag: the text a row carries; empty means no drag from that row.
    std::function<QString(int row)> dragText;
    // A drop from another grid: the source grid, the carried text, the target cell (row and column
    // -1 below the last row, so an empty grid takes drops too). True accepts.
    std::function<bool(DataGrid* source, const QString& text, int row, int column)> dropHandler;

    void setTipDelay(int ms) { tipTimer_.setInterval(ms); }
    // The tip a cell shows when the pointer rests on it; empty for none.
    QString cellTipText(int row, int column) const;

    // The cell at a position of the viewport, for tests and drops.
    QModelIndex cellAt(const QPoint& viewportPos) const { return indexAt(viewportPos); }
    // Stores a value into a cell as if the user had typed it (runs the update hooks).
    bool commitCell(int row, int column, const QVariant& value);
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Stores what is being typed into a cell and closes its editor, as leaving the cell does, then a
    // row kept on the new-row line. False when the value was refused (a hook cancelled it without
    // handing back a value to put in its place, or its write failed and was reported).
    bool commitEditor();
    // The same for a window that asks what to do when the file refuses a write (WriteAsWindowCloses):
    // a row of the new-row line that the file refuses throws FileRefusedError, kept on the line.
    bool storeEditor();
    // Whether the new-row line keeps values typed into it that the file has not taken yet.
    bool holdsNewRow() const { return !newRow_.isEmpty(); }
    // Lets them go: a window closing without the edits the file refused.
    void dropNewRow();
    // Deletes the current row as the Delete key does (runs the delete hook).
    bool deleteCurrentRow();
    // Does nothing: a key or an input method's text that a cell refuses goes nowhere, never moving
    // the cursor to a row whose text begins with it, where what is typed next would land.
    void keyboardSearch(const QString& search) override;

    // Opt-in: rows picked several at a time by their record selectors (the row headers), each click
    // picking or dropping one row. Picks are kept by rowid and dropped when the rows are read again.
    void setMultiRowSelect(bool on);
    // The picked rows' rowids, in the order the grid shows them.
    QList<qint64> selectedRowIds() const;
    void clearSelectedRows();
    bool isRowSelected(int row) const;

    static QString dragMimeType() { return QStringLiteral("application/x-zarnvale-grid-row"); }
    // The grid a running drag came from, known to any drop target.
    static DataGrid* dragSource();
    // Names the source of a drag this grid did not start itself, until it is set back to null: a
    // test delivers the drag's events by hand, since QDrag::exec returns at once off screen.
    static void setDragSource(DataGrid* grid);

  signals:
    void buttonClicked(int row, int column);
    void currentCellChanged(int row, int column);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    // Drops the current row's pending edits when one holds a value its field refuses, or, on the
    // new-row line, the values kept there; false when none.
    bool dropRefusedRow();
    // Runs a hook or a write; a failure becomes the binding's writeFailed and false.
    bool reported(const std::function<bool()>& work);
    bool storeCell(int row, int column, const QVariant& value);
    class StyleModel;
    class Delegate;
    void showTip();
    void startRowDrag(int row);
    bool commitNewRow(int column, const QVariant& value);
    bool addNewRow();
    void showBindingRow();
    void showPastEnd();

    QPointer<DataBinding> binding_;
    StyleModel* styleModel_ = nullptr;
    Delegate* delegate_ = nullptr;
    bool allowUpdate_ = true;
    bool allowDelete_ = false;
    bool allowAddNew_ = false;
    QSet<int> locked_;
    QHash<QString, RowStyle> styles_;
    struct ValueList {
        QStringList values;
        int visibleItems = 10;
        bool editable = false;
    };
    QHash<int, ValueList> valueLists_;
    QHash<int, DropDown> dropDowns_;
    // Per value-named column: stored value's text and its name.
    QHash<int, std::vector<std::pair<QString, QString>>> valueNames_;
    QString shownName(int column, const QString& stored) const;
    QString storedOfName(int column, const QString& shown) const;
    bool multiRowSelect_ = false;
    QSet<qint64> selectedRows_;
    void toggleRowSelection(int row);
    QSet<int> buttonColumns_;
    QHash<int, QString> captions_;
    QSet<int> figures_;
    QTimer tipTimer_;
    QPoint tipPos_;
    bool syncing_ = false;
    // Set when a move to another row was refused, or a row went on its way, for the press or key that
    // asked for it: it then selects the cell the cursor stands on.
    bool moveRefused_ = false;
    void selectKeptCell();
    // Where the cursor goes back to after a refused move: the cell left when it is on the binding's row.
    QModelIndex keptIndex(const QModelIndex& previous, int column) const;
    // Edits refused or failed so far: tells commitEditor whether the value it stored was taken.
    int refusals_ = 0;
    // Values typed into the new-row line, by column, until the file takes the row.
    QHash<int, QVariant> newRow_;
    // Set while storeEditor runs: where a refusal of the file is kept to be thrown, not reported.
    std::exception_ptr* fileRefusal_ = nullptr;

    friend class Delegate;
    friend class StyleModel;
};

}  // namespace zv
