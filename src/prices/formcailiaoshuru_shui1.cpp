#include "prices/formcailiaoshuru_shui1.h"

namespace zv {

FormCAILIAOSHURU_SHUI1::FormCAILIAOSHURU_SHUI1(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("水价"));
}

}  // namespace zv
