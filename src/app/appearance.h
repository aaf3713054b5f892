#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QApplication;

namespace zv {

// Chinese text looks the same under every locale: the font families the program names are mapped
// to installed CJK faces, and Qt's own buttons read 是/否/取消.
void setUpChineseAppearance(QApplication& app);

// A small picture: a coloured rounded tile with one white character, as the toolbar's buttons show.
QIcon tileIcon(const QString& character, const QColor& colour);
// The program's own icon, on its windows and in the task bar.
QIcon programIcon();

}  // namespace zv
