/*
 * Builds the building unit-price calculation dialog by giving the shared calculation dialog its
 * captions, the jdanjiashuru1 list table, its sizes in twips, and the building routines for
 * calculating all unit prices, calculating the selected ones and flattening the input.
 */
#include "unitprice/formjdanjiajisuan.h"

#include "unitprice/flattening.h"

namespace zv {

Formjdanjiajisuan::Formjdanjiajisuan(AppContext& ctx, QWidget* parent)
    : UnitPriceCalculationDialog(ctx,
                                 {.caption = QStringLiteral("建筑工程单价计算"),
                                  .listCaption = QStringLiteral("建筑工程单价列表"),
                                  .listTable = QStringLiteral("jdanjiashuru1"),
                                  .listTwips = QSize(2355, 2580),
                                  .buttonTwips = QSize(1155, 375),
                                  .calcAll = CalcAllBuildingUnitPrices,
                                  .calcSelected = CalcSelectedBuildingUnitPrices,
                                  .flatten = FlattenBuildingUnitPriceInput},
                                 parent) {}

}  // namespace zv
