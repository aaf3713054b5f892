#pragma once

// The quantity and resource summary tables: the project quantity table zonggcl and the project
// resource table zongcll, drawn row by row in the order the summaries wrote them, amounts as whole
// numbers. Each draws one whole document on the report context's surface; an empty table shows its
// warning and leaves the document shown before.

#include <QSqlRecord>
#include <vector>

#include "reports/reportscheme.h"

namespace zv {

void PrintQuantitySummaryTable(ReportContext& rc);
void PrintSandStoneSummary(ReportContext& rc);
void PrintLabourHourSummary(ReportContext& rc);
void PrintMainMaterialSummary(ReportContext& rc);

// The tables' forms and layouts, which the export writes as well.
TableForm quantitySummaryForm(const std::vector<QSqlRecord>& rows);
TableLayout quantitySummaryLayout();
enum class ResourceSummaryKind { SandStone, LabourHours, MainMaterials };
TableForm resourceSummaryForm(ResourceSummaryKind kind, const std::vector<QSqlRecord>& rows);
TableLayout resourceSummaryLayout(ResourceSummaryKind kind);

}  // namespace zv
