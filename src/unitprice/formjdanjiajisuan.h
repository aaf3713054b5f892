#pragma once

#include "unitprice/unitpricecalculationdialog.h"

namespace zv {

// The building unit-price calculation dialog, over the building unit prices.
class Formjdanjiajisuan : public UnitPriceCalculationDialog {
    Q_OBJECT
  public:
    // Throws DbError when the unit-price list cannot be read.
    explicit Formjdanjiajisuan(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zv
