#pragma once

// Widgets the windows build alike: grid captions, bold labels, buttons that leave Enter alone,
// and the columns a grid shows of its row set.

#include <QString>
#include <functional>
#include <span>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zv {

class DataBinding;
class DataGrid;

// A data control's bar: its caption between buttons that move to the first, previous, next and last
// row of the binding (about 2000 twips wide). The buttons are named First, Previous, Next and Last.
QWidget* dataControl(DataBinding* rows, const QString& caption, QWidget* parent);

// The raised caption bar above a grid.
QLabel* gridCaption(const QString& text, QWidget* parent = nullptr);

// A grid under its caption bar, in a box of their own.
QWidget* captionedGrid(QLabel* caption, DataGrid* grid);

QLabel* boldLabel(const QString& text, QWidget* parent);

// A named button that is never the default: Enter belongs to the boxes and grids, and must not
// press a button by accident.
QPushButton* namedButton(const QString& caption, const QString& name, QWidget* parent);

// A button that closes its window takes no focus from a click, only from Tab: the cell being typed
// into is then ended by the window's closing, which keeps the window open over a value refused, as
// the close box does, instead of by the click, which would have dropped the value first.
void closesWindow(QPushButton* button);

// The up-down beside a box: two small arrow buttons, named name_up and name_down, that step by +1
// and -1 (held down, again and again). They never take the focus from the box.
QWidget* upDownButtons(QLineEdit* box, const QString& name, const std::function<void(int delta)>& step);

// A column a grid shows: the field, its caption and its starting width in twips (0: as it is).
struct GridColumn {
    const char* field;
    const char* caption;
    int twips = 0;
};

// Hides the other fields of the grid's row set and shows the listed ones, in the listed order,
// with their captions and widths; a listed field the row set lacks is passed over. stretch names
// the field that takes the grid's spare width, if any.
void showGridColumns(DataGrid* grid, std::span<const GridColumn> columns, const char* stretch = nullptr);

}  // namespace zv
