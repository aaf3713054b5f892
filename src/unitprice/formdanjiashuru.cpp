#include "unitprice/formdanjiashuru.h"

namespace zv {

Formdanjiashuru::Formdanjiashuru(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("工程单价输入"));
}

}  // namespace zv
