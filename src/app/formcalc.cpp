#include "app/formcalc.h"

namespace zv {

Formcalc::Formcalc(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("计算器"));
}

}  // namespace zv
