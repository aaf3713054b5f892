#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QTableView>
#include <QWidget>
#include <algorithm>

#include "app/appearance.h"

namespace zv::test {

// The screens a window is looked at on: a large one and a small one.
struct ScreenSize {
    int width;
    int height;
};
inline constexpr ScreenSize kScreenSizes[] = {{1600, 1000}, {1024, 768}};

// The folder ZV_SCREENSHOT_DIR names, with the program's Chinese appearance set up; empty when the
// variable is unset and no screenshots are wanted.
inline QString screenshotFolder() {
    const QString folder = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (!folder.isEmpty()) setUpChineseAppearance(*qApp);
    return folder;
}

// Saves what the screen shows of a top-level window, with its own windows open over it (dialogs,
// then open lists) drawn where they stand, as "<name>_<width>x<height>.png" in the folder; nothing
// without a folder. The tests that save pictures assert what the pictures show, so they run either way.
inline void saveScreenshot(QWidget* window, const QString& folder, const QString& name) {
    if (folder.isEmpty()) return;
    QApplication::processEvents();
    QPixmap shot = window->grab();
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    QPainter painter(&shot);
    for (bool popups : {false, true}) {
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == window || !other->isVisible() || (other->windowType() == Qt::Popup) != popups)
                continue;
            // Only the window's own dialogs and lists stand over it.
            QWidget* owner = other->parentWidget();
            while (owner && owner != window) owner = owner->parentWidget();
            if (!owner) continue;
            painter.drawPixmap(other->mapToGlobal(QPoint(0, 0)) - origin, other->grab());
        }
    }
    painter.end();
    shot.save(QStringLiteral("%1/%2_%3x%4.png").arg(folder, name).arg(window->width()).arg(window->height()));
}

// What a picture of the window must show: every visible caption of a label or a button lies inside
// the window with room for its text.
inline void expectCaptionsShownWhole(QWidget* window) {
    int captions = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || Qt::mightBeRichText(label->text())) continue;
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
        }
        text.remove(u'&');
        if (text.trimmed().isEmpty()) continue;
        ++captions;
        // Rows of a scrolled panel stand outside it until scrolled to: its frame hides them.
        bool scrolled = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            const QRect inside(w->mapTo(p, QPoint(0, 0)), w->size());
            scrolled = scrolled || !p->rect().contains(inside);
        }
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!scrolled) {
            EXPECT_TRUE(window->rect().contains(at)) << text.toStdString() << " lies inside the window";
        }
        int widest = 0;
        for (const QString& line : text.split(u'\n'))
            widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
        EXPECT_GE(w->width(), widest) << text.toStdString() << " has room for its text";
    }
    EXPECT_GT(captions, 0) << "the window shows captions";
}

// What a picture of a grid must show: at least `rows` rows, the first `rows` of them in its view.
inline void expectRowsInView(QAbstractItemView* grid, int rows) {
    ASSERT_GE(grid->model()->rowCount(), rows);
    int column = 0;
    if (auto* table = qobject_cast<QTableView*>(grid))
        while (column + 1 < grid->model()->columnCount() && table->isColumnHidden(column)) ++column;
    for (int row : {0, rows - 1}) {
        const QRect at = grid->visualRect(grid->model()->index(row, column));
        EXPECT_TRUE(at.isValid() && grid->viewport()->rect().intersects(at)) << "row " << row << " in view";
    }
}

}  // namespace zv::test
