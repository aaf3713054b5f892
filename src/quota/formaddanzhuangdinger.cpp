#include "quota/formaddanzhuangdinger.h"

namespace zv {

Formaddanzhuangdinger::Formaddanzhuangdinger(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("补充安装定额"));
}

}  // namespace zv
