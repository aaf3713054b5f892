#pragma once

class QApplication;

namespace zv {

// Chinese text looks the same under every locale: the font families the program names are mapped
// to installed CJK faces, and Qt's own buttons read 是/否/取消.
void setUpChineseAppearance(QApplication& app);

}  // namespace zv
