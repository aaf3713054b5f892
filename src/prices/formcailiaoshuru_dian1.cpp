#include "prices/formcailiaoshuru_dian1.h"

namespace zv {

FormCAILIAOSHURU_DIAN1::FormCAILIAOSHURU_DIAN1(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("电价"));
}

}  // namespace zv
