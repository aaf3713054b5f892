#include "quota/formchaxun.h"

namespace zv {

Formchaxun::Formchaxun(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("定额查询"));
}

}  // namespace zv
