#include "quota/formdaohang1.h"

namespace zv {

Formdaohang1::Formdaohang1(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("定额导航_1"));
}

}  // namespace zv
