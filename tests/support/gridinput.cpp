/*
 * Drives a DataGrid as a user would, for tests. Cells are found by field name through the grid's
 * binding model, clicked at the centre of their visual rect, and edited by a double click, typing
 * and Return. Plain ASCII text is typed as key clicks; any other text is sent as one input-method
 * commit. The editor is found through the grid's current index widget or the focus widget. confirm
 * waits for the editor to close before processing pending events, and a drop is played as enter,
 * move and then drop or leave events on the target's viewport.
 */
#include "support/gridinput.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTest>

#include "common/databinding.h"
#include "common/datagrid.h"

namespace zv::test {

// The column is taken from the binding's model, and cellIndex then uses it as it stands on the
// grid's own model.
int fieldColumn(DataGrid* grid, const char* field) {
    return grid->binding()->model()->fieldIndex(QString::fromLatin1(field));
}

QModelIndex cellIndex(DataGrid* grid, int row, const char* field) {
    return grid->model()->index(row, fieldColumn(grid, field));
}

QPoint cellCentre(DataGrid* grid, const QModelIndex& index) {
    return grid->visualRect(index).center();
}

QPoint cellCentre(DataGrid* grid, int row, const char* field) {
    return cellCentre(grid, cellIndex(grid, row, field));
}

void clickCell(DataGrid* grid, const QModelIndex& index) {
    // Scrolling comes first so the cell's visual rect lies inside the viewport; otherwise the
    // click could land on another cell or on none.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, index));
}

void clickCell(DataGrid* grid, int row, int column) {
    clickCell(grid, grid->model()->index(row, column));
}

void clickCell(DataGrid* grid, int row, const char* field) {
    clickCell(grid, cellIndex(grid, row, field));
}

QWidget* openEditor(DataGrid* grid, const QModelIndex& index) {
    clickCell(grid, index);
    // The earlier single click makes the cell current, so this double click opens its editor. The
    // result is null when the grid is not editing afterwards.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, index));
    return grid->isEditing() ? grid->indexWidget(grid->currentIndex()) : nullptr;
}

QWidget* openEditor(DataGrid* grid, int row, int column) {
    return openEditor(grid, grid->model()->index(row, column));
}

QWidget* openEditor(DataGrid* grid, int row, const char* field) {
    return openEditor(grid, cellIndex(grid, row, field));
}

QComboBox* openList(DataGrid* grid, const QModelIndex& index) {
    return qobject_cast<QComboBox*>(openEditor(grid, index));
}

QComboBox* openList(DataGrid* grid, int row, int column) {
    return openList(grid, grid->model()->index(row, column));
}

QComboBox* openList(DataGrid* grid, int row, const char* field) {
    return openList(grid, cellIndex(grid, row, field));
}

void confirm(QWidget* editor) {
    // Return may delete the editor, so a guarded pointer lets the wait end either when the editor
    // is gone or when it is hidden.
    QPointer<QWidget> open = editor;
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull() || !open->isVisible(); }))
        << "the editor stayed open";
    // Runs the work the commit posted before the test goes on to check what it left.
    QApplication::processEvents();
}

namespace {
QWidget* replaceText(DataGrid* grid, const QModelIndex& index, const QString& text) {
    QWidget* editor = openEditor(grid, index);
    auto* combo = qobject_cast<QComboBox*>(editor);
    // A combo box takes its typing through its line edit. An editor with no line edit yields null,
    // and nothing is typed into it.
    QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(editor);
    if (!line) return nullptr;
    // Selecting all and then pressing Backspace empties the line, so the typed text replaces the
    // old value instead of adding to it.
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    typeText(line, text);
    return editor;
}
}  // namespace

bool typeInto(DataGrid* grid, const QModelIndex& index, const QString& text) {
    QWidget* editor = replaceText(grid, index, text);
    if (!editor) return false;
    confirm(editor);
    return true;
}

bool typeInto(DataGrid* grid, int row, int column, const QString& text) {
    return typeInto(grid, grid->model()->index(row, column), text);
}

bool typeInto(DataGrid* grid, int row, const char* field, const QString& text) {
    return typeInto(grid, cellIndex(grid, row, field), text);
}

// Leaves the editor open and returns it, so a test can act while the value is typed but not yet
// committed.
QWidget* typePending(DataGrid* grid, int row, const char* field, const QString& text) {
    return replaceText(grid, cellIndex(grid, row, field), text);
}

void typeAcross(DataGrid* grid, int row, const std::vector<std::pair<const char*, QString>>& cells,
                bool backwards) {
    if (cells.empty()) return;
    // Only the first cell is opened by mouse. Each later editor comes from the Tab or Backtab
    // below and is found as the focus widget.
    ASSERT_TRUE(openEditor(grid, row, cells.front().first)) << cells.front().first;
    for (size_t k = 0; k < cells.size(); ++k) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isEditing(); })) << cells[k].first;
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        auto* combo = qobject_cast<QComboBox*>(editor);
        typeText(combo && combo->lineEdit() ? combo->lineEdit() : editor, cells[k].second);
        // The last cell is committed with Return instead of being left by Tab.
        if (k + 1 == cells.size()) {
            confirm(editor);
            return;
        }
        // Shift+Tab arrives as Backtab, as the platform delivers it.
        QTest::keyClick(editor, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents();
    }
}

namespace {
QWidget* keyTarget(DataGrid* grid) {
    // With no editor open, keys go to the grid itself.
    QWidget* editor = grid->isEditing() ? grid->indexWidget(grid->currentIndex()) : nullptr;
    if (!editor) return grid;
    // A list's typing goes to its line.
    QWidget* focus = editor->focusWidget();
    return focus ? focus : editor;
}
}  // namespace

void typeAtCursor(DataGrid* grid, const QString& text) {
    // The check is true only for plain ASCII. For example, "é" is one byte in Latin-1 but two in
    // UTF-8, so it is sent as a commit.
    if (text.toLatin1() != text.toUtf8()) {
        commitFromInputMethod(keyTarget(grid), text);
        return;
    }
    // One key at a time: the first may open the editor the rest go to.
    for (const QChar c : text) QTest::keyClicks(keyTarget(grid), QString(c));
}

void pressAtCursor(DataGrid* grid, Qt::Key key) {
    QWidget* target = keyTarget(grid);
    // With an editor open, Return and Enter go through confirm, so the call returns only once the
    // editor has closed.
    if (target != grid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        confirm(target);
        return;
    }
    QTest::keyClick(target, key);
    QApplication::processEvents();
}

void commitFromInputMethod(QWidget* target, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

void typeText(QWidget* lineEdit, const QString& text) {
    if (text.toLatin1() == text.toUtf8())
        QTest::keyClicks(lineEdit, text);
    else
        commitFromInputMethod(lineEdit, text);
}

void pick(QComboBox* combo, int entry, int listColumn) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The popup must be shown on screen before its rows have visual rects that a click can hit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QModelIndex index = view->model()->index(entry, listColumn);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }));
}

bool dropAt(DataGrid* source, DataGrid* target, const QPoint& at, const QString& text) {
    QMimeData mime;
    mime.setData(DataGrid::dragMimeType(), text.toUtf8());
    // The source is set only for this call and reset afterwards, so the target sees it as it would
    // during a real drag from that grid.
    DataGrid::setDragSource(source);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::RightButton, {});
    QApplication::sendEvent(target->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::RightButton, {});
    QApplication::sendEvent(target->viewport(), &move);
    // Qt's drag drops at the release only where the last move was accepted; elsewhere the drag leaves.
    bool dropped = false;
    if (move.isAccepted()) {
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::RightButton, {});
        QApplication::sendEvent(target->viewport(), &drop);
        // The result is whether the target accepted the drop event.
        dropped = drop.isAccepted();
    } else {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target->viewport(), &leave);
    }
    DataGrid::setDragSource(nullptr);
    return dropped;
}

bool dropOnCell(DataGrid* source, DataGrid* target, const QModelIndex& index, const QString& text) {
    return dropAt(source, target, cellCentre(target, index), text);
}

QPoint belowTheRows(DataGrid* grid) {
    const int rows = grid->model()->rowCount();
    // The bottom edge of the last row in viewport coordinates, or 0 with no rows. For example, a
    // last row at 70 that is 20 high with a 200-high viewport gives top 90 and a point at y 145.
    const int top = rows == 0 ? 0 : grid->rowViewportPosition(rows - 1) + grid->rowHeight(rows - 1);
    const QPoint below(grid->viewport()->width() / 2, (top + grid->viewport()->height()) / 2);
    EXPECT_LT(top, grid->viewport()->height()) << "the rows fill the grid";
    EXPECT_FALSE(grid->cellAt(below).isValid());
    return below;
}

}  // namespace zv::test
