#include "prices/formfeilushuru.h"

namespace zv {

Formfeilushuru::Formfeilushuru(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("工程单价费率"));
}

}  // namespace zv
