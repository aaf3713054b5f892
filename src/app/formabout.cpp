#include "app/formabout.h"

namespace zv {

formAbout::formAbout(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("关于Zarnvale"));
}

}  // namespace zv
