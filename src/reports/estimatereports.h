#pragma once

// The estimate tables: the total estimate, the five part tables, the yearly investment and the fund
// flow. Each draws one whole document in the money unit and number format of the context's options
// and returns; a source without rows shows its warning and leaves the document shown before.

#include <QSqlRecord>
#include <vector>

#include "reports/reportscheme.h"

namespace zv {

void PrintTotalEstimateTable(ReportContext& rc);
void PrintBuildingWorksTable(ReportContext& rc);
void PrintTemporaryWorksTable(ReportContext& rc);
void PrintIndependentCostsTable(ReportContext& rc);
void PrintElectromechanicalTable(ReportContext& rc);
void PrintMetalStructureTable(ReportContext& rc);
void PrintYearlyInvestmentTable(ReportContext& rc);
void PrintFundFlowTable(ReportContext& rc);

// The tables' forms and layouts, which the export writes as well. The part tables and the total
// estimate take the stage word of the project properties for their titles.
TableForm totalEstimateForm(const std::vector<QSqlRecord>& rows, const ReportOptions& options,
                            const QString& stageWord);
TableLayout totalEstimateLayout();

// Parts one and four share one table, parts two and three another.
enum class EstimatePart { Building, Electromechanical, MetalStructure, Temporary, Independent };
TableForm partTableForm(EstimatePart part, const std::vector<QSqlRecord>& rows, const ReportOptions& options,
                        const QString& stageWord);
TableLayout partTableLayout(EstimatePart part);

TableForm yearlyInvestmentForm(const std::vector<QSqlRecord>& rows, const ReportOptions& options);
TableLayout yearlyInvestmentLayout();
TableForm fundFlowForm(const std::vector<QSqlRecord>& rows, const ReportOptions& options);
TableLayout fundFlowLayout();

}  // namespace zv
