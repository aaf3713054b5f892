#pragma once

// The unit price and amount of every item of a part-cost run: an item's hao names a unit price by
// its number, or is "=" followed by an item-price formula in which "{n}" stands for the price of
// unit price n. Parts one and four price from the building unit prices, parts two and three from
// the installation unit prices.

#include <QString>
#include <unordered_map>

#include "common/database.h"
#include "common/evaluator.h"
#include "common/vbnum.h"

namespace zv {

enum class PriceSource { Building, Installation };

// The unit-price results of one source, read once per run.
class UnitPriceResults {
  public:
    static UnitPriceResults read(Database& project, PriceSource source);

    // The price of unit price n for an item with the given equipment price: 0 when no unit price
    // has the number; for an installation unit price on a rate-form quota (bj "%"), its price2 in
    // percent of the item's equipment price; otherwise price2, empty when it is empty.
    vb::Num price(double n, const vb::Num& itemUnitprice) const;

  private:
    struct Entry {
        vb::Num price2;
        bool rate = false;
    };
    std::unordered_map<double, Entry> rows_;
};

// The value of a formula body (the text after "="): each brace group is replaced by its unit
// price as Str writes it, and the text evaluated. A group without a number ("{" alone) or with an
// empty price, and a text the evaluator refuses, throw.
double EvaluateItemPriceFormula(const QString& body, const vb::Num& itemUnitprice,
                                const UnitPriceResults& prices, const Evaluator& evaluator);

// Prices every row of grad6 into danjia, in stored order, and then sets the amounts: heji for the
// building source; shebeiheji, anzhuangheji and their sum heji for the installation source.
void PricePartItems(Database& project, const UnitPriceResults& prices, const Evaluator& evaluator,
                    PriceSource source);

}  // namespace zv
