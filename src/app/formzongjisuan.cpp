#include "app/formzongjisuan.h"

namespace zv {

Formzongjisuan::Formzongjisuan(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("工程总计算"));
}

}  // namespace zv
