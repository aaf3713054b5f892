#include "unitprice/formandanjiajisuan.h"

namespace zv {

Formandanjiajisuan::Formandanjiajisuan(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("安装单价计算"));
}

}  // namespace zv
