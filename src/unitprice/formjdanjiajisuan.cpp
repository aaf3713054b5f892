#include "unitprice/formjdanjiajisuan.h"

namespace zv {

Formjdanjiajisuan::Formjdanjiajisuan(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("建筑单价计算"));
}

}  // namespace zv
