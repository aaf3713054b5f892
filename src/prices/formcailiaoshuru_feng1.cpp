#include "prices/formcailiaoshuru_feng1.h"

namespace zv {

Formcailiaoshuru_feng1::Formcailiaoshuru_feng1(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("风价"));
}

}  // namespace zv
