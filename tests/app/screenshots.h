#pragma once

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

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
// then open lists) drawn where they stand, as "<name>_<width>x<height>.png" in the folder.
inline void saveScreenshot(QWidget* window, const QString& folder, const QString& name) {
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

}  // namespace zv::test
