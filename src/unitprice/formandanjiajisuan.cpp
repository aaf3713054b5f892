/*
 * Opens the installation unit-price calculation dialog. It configures the shared
 * UnitPriceCalculationDialog with the adanjiashuru1 list and with the installation flattening,
 * full-run and selected-run functions.
 */
#include "unitprice/formandanjiajisuan.h"

#include "unitprice/flattening.h"

namespace zv {

// The list and button sizes are given in twips, and selectionDisablesCalcAll ties the choice
// between the two commands to the list selection.
Formandanjiajisuan::Formandanjiajisuan(AppContext& ctx, QWidget* parent)
    : UnitPriceCalculationDialog(ctx,
                                 {.caption = QStringLiteral("安装单价计算"),
                                  .listCaption = QStringLiteral("安装单价列表"),
                                  .listTable = QStringLiteral("adanjiashuru1"),
                                  .listTwips = QSize(2265, 2400),
                                  .buttonTwips = QSize(1260, 405),
                                  .calcAll = CalcAllInstallUnitPrices,
                                  .calcSelected = CalcSelectedInstallUnitPrices,
                                  .flatten = FlattenInstallUnitPriceInput,
                                  .selectionDisablesCalcAll = true},
                                 parent) {}

}  // namespace zv
