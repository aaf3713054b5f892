#pragma once

#include "unitprice/unitpricecalculationdialog.h"

namespace zv {

// The installation unit-price calculation dialog, over the installation unit prices. A selection
// asks for 部分计算; without one only 全部计算 applies.
class Formandanjiajisuan : public UnitPriceCalculationDialog {
    Q_OBJECT
  public:
    // Throws DbError when the unit-price list cannot be read.
    explicit Formandanjiajisuan(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zv
