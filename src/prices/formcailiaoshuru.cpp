#include "prices/formcailiaoshuru.h"

namespace zv {

formcailiaoshuru::formcailiaoshuru(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("材料价格"));
}

}  // namespace zv
