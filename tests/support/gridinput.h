#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <utility>
#include <vector>

class QComboBox;
class QWidget;

namespace zv {
class DataGrid;
}

namespace zv::test {

// Driving a DataGrid's cells as a user does: a cell is named by its model index, by row and column,
// or by row and the field of the grid's binding.

int fieldColumn(DataGrid* grid, const char* field);
QModelIndex cellIndex(DataGrid* grid, int row, const char* field);
QPoint cellCentre(DataGrid* grid, const QModelIndex& index);
QPoint cellCentre(DataGrid* grid, int row, const char* field);

// Scrolls the cell into view and clicks it.
void clickCell(DataGrid* grid, const QModelIndex& index);
void clickCell(DataGrid* grid, int row, int column);
void clickCell(DataGrid* grid, int row, const char* field);

// A click, then a double click; the cell's open editor, or null when none opened.
QWidget* openEditor(DataGrid* grid, const QModelIndex& index);
QWidget* openEditor(DataGrid* grid, int row, int column);
QWidget* openEditor(DataGrid* grid, int row, const char* field);
// The cell's editor when it is a list; null otherwise.
QComboBox* openList(DataGrid* grid, const QModelIndex& index);
QComboBox* openList(DataGrid* grid, int row, int column);
QComboBox* openList(DataGrid* grid, int row, const char* field);

// Return stores the cell; the editor closes a turn later, and the grid settles after it.
void confirm(QWidget* editor);

// Opens the cell's editor, replaces its whole text and confirms; false when no text editor opened.
bool typeInto(DataGrid* grid, const QModelIndex& index, const QString& text);
bool typeInto(DataGrid* grid, int row, int column, const QString& text);
bool typeInto(DataGrid* grid, int row, const char* field, const QString& text);
// Opens the cell's editor and replaces its whole text, leaving the editor open: a value still being
// typed. The editor, or null when no text editor opened.
QWidget* typePending(DataGrid* grid, int row, const char* field, const QString& text);

// Types a value into each named cell of a row in turn as the user does: the first cell's editor opened,
// then each value typed into the editor that has the focus and followed by Tab (Shift+Tab when
// backwards), the last one by Return. The cells are named in the order Tab reaches them.
void typeAcross(DataGrid* grid, int row, const std::vector<std::pair<const char*, QString>>& cells,
                bool backwards = false);

// Keys pressed where the grid's cursor stands, as the user presses them: each goes to the cell's open
// editor, or to the grid when none is open (a key there may open one). Return waits for the editor
// to close, as confirm does.
void typeAtCursor(DataGrid* grid, const QString& text);
void pressAtCursor(DataGrid* grid, Qt::Key key);

// Text other than Latin-1 arrives as an input method's commit, not as key presses.
void commitFromInputMethod(QWidget* target, const QString& text);
// Types the text into a line editor: key presses for Latin-1, an input method's commit otherwise.
void typeText(QWidget* lineEdit, const QString& text);

// Clicks the entry in the given row and column of an open list's popup.
void pick(QComboBox* combo, int entry, int listColumn = 0);

// A right-button drag from the source grid carrying the text, delivered at a point of the target
// grid's viewport with the events a drag brings on its way in and at the release, since QDrag::exec
// returns at once off screen. Whether the target took the drop.
bool dropAt(DataGrid* source, DataGrid* target, const QPoint& at, const QString& text);
// The same, dropped on the centre of a cell.
bool dropOnCell(DataGrid* source, DataGrid* target, const QModelIndex& index, const QString& text);
// A point of the grid's viewport below its last row, where no cell is.
QPoint belowTheRows(DataGrid* grid);

}  // namespace zv::test
