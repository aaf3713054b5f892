#include "prices/formrengongshuru.h"

namespace zv {

formrengongshuru::formrengongshuru(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("人工单价"));
}

}  // namespace zv
