#include "quota/formdaohang2.h"

namespace zv {

Formdaohang2::Formdaohang2(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("定额导航_2"));
}

}  // namespace zv
