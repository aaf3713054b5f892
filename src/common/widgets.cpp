/*
 * Builds the small widgets that windows share: caption bars and boxes for grids, bold labels,
 * buttons that are never the default, up-down arrow pairs, and a bar that moves a DataBinding's
 * current row. Each function makes its widgets under the given parent, or under none, and hands
 * them back for the caller to lay out. showGridColumns works on a grid's existing columns. It
 * hands the listed fields to the binding before reading its model, hides every column, shows and
 * orders the listed ones, then sets which single column stretches.
 */
#include "common/widgets.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "common/databinding.h"
#include "common/datagrid.h"

namespace zv {

QLabel* gridCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    label->setAutoFillBackground(true);
    // Auto-filled with the button colour, so the raised caption stands apart from the grid below
    // it.
    label->setBackgroundRole(QPalette::Button);
    label->setContentsMargins(0, 2, 0, 2);
    return label;
}

QWidget* captionedGrid(QLabel* caption, DataGrid* grid) {
    // The box has no parent until the caller places it; the caption and grid become its children
    // through its layout.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption);
    // Stretch factor 1 gives the grid all spare height, and the caption keeps its hinted height.
    layout->addWidget(grid, 1);
    return box;
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* namedButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a dialog, an auto-default button becomes the default when it has focus; turning this off
    // keeps Enter from pressing it.
    button->setAutoDefault(false);
    return button;
}

void closesWindow(QPushButton* button) {
    // Qt::TabFocus leaves out click focus, so the widget typed into keeps the focus when the
    // button is clicked.
    button->setFocusPolicy(Qt::TabFocus);
}

QWidget* upDownButtons(QLineEdit* box, const QString& name, const std::function<void(int delta)>& step) {
    // Parented to the box's own parent, so the pair can sit beside the box; the caller places it.
    auto* upDown = new QWidget(box->parentWidget());
    upDown->setObjectName(name);
    auto* layout = new QVBoxLayout(upDown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // For name "spin" this makes "spin_up", which steps +1, and "spin_down", which steps -1.
    for (const auto& [suffix, arrow, delta] :
         {std::tuple{"_up", Qt::UpArrow, 1}, std::tuple{"_down", Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(upDown);
        button->setObjectName(name + QLatin1String(suffix));
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Each button is half the box's hinted height, so the stacked pair matches the box; the
        // width is fixed at 18 pixels.
        button->setFixedSize(18, box->sizeHint().height() / 2);
        // step is captured by copy, so the caller's function object need not outlive this call;
        // upDown as context ends the connection with it.
        QObject::connect(button, &QToolButton::clicked, upDown, [step, d = delta] { step(d); });
        layout->addWidget(button);
    }
    return upDown;
}

void showGridColumns(DataGrid* grid, std::span<const GridColumn> columns, const char* stretch) {
    // A list the file refused to read shows the columns it would have had.
    QStringList fields;
    for (const GridColumn& column : columns) fields << QString::fromLatin1(column.field);
    grid->binding()->holdFields(fields);
    const BindingModel* rows = grid->binding()->model();
    QHeaderView* header = grid->horizontalHeader();
    // Every column is hidden first, so any field that is not listed stays hidden.
    for (int c = 0; c < rows->columnCount(); ++c) grid->setColumnHidden(c, true);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int c = rows->fieldIndex(QString::fromLatin1(columns[i].field));
        // A missing field leaves its visual place to a hidden column; for a, b, c with b missing,
        // a goes to 0 and c to 2, and the shown order is still a, c.
        if (c < 0) continue;
        grid->setColumnHidden(c, false);
        grid->setColumnCaption(c, QString::fromUtf8(columns[i].caption));
        // Earlier listed columns already hold visual places 0 to i-1, so moving this one to i
        // leaves them where they are.
        header->moveSection(header->visualIndex(c), static_cast<int>(i));
        if (columns[i].twips > 0) grid->setColumnWidthTwips(c, columns[i].twips);
    }
    // A null stretch or a field the model lacks gives -1, and then no column stretches.
    const int stretched = stretch ? rows->fieldIndex(QString::fromLatin1(stretch)) : -1;
    // A mode stays with its place, not its field: the column stretched for the headings held before
    // the rows were read may be another field now.
    for (int c = 0; c < rows->columnCount(); ++c)
        if (c != stretched && header->sectionResizeMode(c) == QHeaderView::Stretch)
            header->setSectionResizeMode(c, QHeaderView::Interactive);
    if (stretched >= 0) header->setSectionResizeMode(stretched, QHeaderView::Stretch);
}

QWidget* dataControl(DataBinding* rows, const QString& caption, QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // Each call appends one auto-raised tool button with the style's icon, so the call order sets
    // the left-to-right order.
    const auto arrow = [bar, layout](QStyle::StandardPixmap icon, const char* name, auto move) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(bar->style()->standardIcon(icon));
        button->setAutoRaise(true);
        QObject::connect(button, &QToolButton::clicked, bar, move);
        layout->addWidget(button);
    };
    // A move that cannot write the row left stays where it is; the binding reports the failure.
    const auto guarded = [rows](void (DataBinding::*move)()) {
        return [rows, move] {
            try {
                (rows->*move)();
            } catch (const std::exception& e) {
                rows->reportFailure(e);
            }
        };
    };
    arrow(QStyle::SP_MediaSkipBackward, "First", guarded(&DataBinding::moveFirst));
    arrow(QStyle::SP_MediaSeekBackward, "Previous", guarded(&DataBinding::movePrevious));
    auto* label = new QLabel(caption, bar);
    label->setAlignment(Qt::AlignCenter);
    // Stretch 1 lets the caption take the width left between the two pairs of arrows.
    layout->addWidget(label, 1);
    arrow(QStyle::SP_MediaSeekForward, "Next", guarded(&DataBinding::moveNext));
    arrow(QStyle::SP_MediaSkipForward, "Last", guarded(&DataBinding::moveLast));
    // 2000 twips at 15 twips a pixel: 133 pixels after integer division.
    bar->setMinimumWidth(2000 / 15);
    return bar;
}

}  // namespace zv
