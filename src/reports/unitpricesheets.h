#pragma once

// The analysis sheet (单位估价表) of one calculated unit price: a page head on every page, the
// labour, material and machine lines, the fee chain and the totals. One routine per kind serves the
// report window and the unit-price display window alike: it draws on the context's surface.

#include <QVariant>
#include <optional>

#include "reports/pricereports.h"

namespace zv {

// The building sheet from jdanjia1 and jdanjia2. A table without rows, or a number without its two
// rows, shows its warning titled "打印建筑单位估价表" and leaves the document shown before.
void PrintBuildingUnitPriceSheet(ReportContext& rc, qint16 nn);
// The installation sheet from adanjia1 and adanjia2: the one-page rate form for a quota in rate
// form (bj "%"), else the sheet with the unpriced device materials; warnings titled
// "打印安装单位估价表".
void PrintInstallUnitPriceSheet(ReportContext& rc, qint16 nn);

// The sheet of the unit price whose number a caller holds as a value (a tree leaf, a list row). A
// value that is no 16-bit whole number names no unit price: the not-found warning of the kind.
void PrintUnitPriceSheet(ReportContext& rc, UnitPriceKind kind, const QVariant& number);

// The sheet of every calculated unit price of the kind, in the order of their numbers, each a
// document of its own; the number of sheets drawn. An empty table shows its warning.
int PrintEveryUnitPriceSheet(ReportContext& rc, UnitPriceKind kind);
void PrintBuildingUnitPriceSheets(ReportContext& rc);
void PrintInstallUnitPriceSheets(ReportContext& rc);

}  // namespace zv
