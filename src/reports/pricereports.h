#pragma once

// The price and unit-price summaries and the sheets of the basic prices. Each draws one whole
// document on the report context's surface and returns; a source without rows shows its warning
// and leaves the document shown before.

#include <QSqlRecord>
#include <vector>

#include "reports/reportscheme.h"

namespace zv {

void PrintBuildingUnitPriceSummary(ReportContext& rc);
void PrintInstallUnitPriceSummary(ReportContext& rc);
void PrintMaterialPriceTable(ReportContext& rc);
void PrintMachineHourCostTable(ReportContext& rc);
void PrintMachineGroupCostTable(ReportContext& rc);
void PrintConcreteMixTable(ReportContext& rc);
void PrintUtilityPriceSheet(ReportContext& rc);
void PrintLabourRateSheets(ReportContext& rc);
void PrintOwnerStaffCostSheet(ReportContext& rc);

// The reports by a name of their own, for the runner that draws them without the window.
struct NamedReport {
    const char* name;
    void (*print)(ReportContext&);
};
const std::vector<NamedReport>& namedReports();
const NamedReport* findNamedReport(const QString& name);

// The tables' forms and layouts, which the export writes as well.
enum class UnitPriceKind { Building, Install };
TableForm unitPriceSummaryForm(UnitPriceKind kind, const std::vector<QSqlRecord>& rows);
TableLayout unitPriceSummaryLayout(UnitPriceKind kind);
TableForm materialPriceForm(const std::vector<QSqlRecord>& rows);
TableLayout materialPriceLayout();
TableForm machineHourCostForm(const std::vector<QSqlRecord>& rows);
TableLayout machineHourCostLayout();
TableForm concreteMixForm(const std::vector<QSqlRecord>& rows);
TableLayout concreteMixLayout();

// A number field of a row: empty for Null or text that does not read.
std::optional<double> numberField(const QSqlRecord& row, const QString& field);

}  // namespace zv
