#include "app/formshuxing.h"

namespace zv {

Formshuxing::Formshuxing(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("工程属性"));
}

}  // namespace zv
