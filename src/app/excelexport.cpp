#include "app/excelexport.h"

#include <QDir>
#include <QFileInfo>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/fileops.h"
#include "common/prompter.h"
#include "reports/estimatereports.h"
#include "reports/pricereports.h"
#include "reports/summaryreports.h"
#include "reports/unitpricesheets.h"
#include "reports/workbookwriter.h"

namespace zv {

const std::vector<ExportTable>& exportTables() {
    static const std::vector<ExportTable> tables = {
        {0, "总概算表", {PrintTotalEstimateTable}},
        {1, "建筑工程概算表", {PrintBuildingWorksTable}},
        {2, "机电设备安装工程概算表", {PrintElectromechanicalTable}},
        {3, "金属结构设备安装概算表", {PrintMetalStructureTable}},
        {4, "临时工程概算表", {PrintTemporaryWorksTable}},
        {5, "其他费用概算表", {PrintIndependentCostsTable}},
        {6, "分年投资表", {PrintYearlyInvestmentTable}},
        {20, "资金流量表", {PrintFundFlowTable}},
        {7, "建筑工程单价汇总表", {PrintBuildingUnitPriceSummary}},
        {8, "安装工程单价汇总表", {PrintInstallUnitPriceSummary}},
        {9, "材料预算价格汇总表", {PrintMaterialPriceTable}},
        {10, "机械台时费汇总表", {PrintMachineHourCostTable}},
        {11, "工程量汇总表", {PrintQuantitySummaryTable}},
        {12, "材料量汇总表", {PrintMainMaterialSummary}},
        {13, "总工日、砂石料汇总表", {PrintLabourHourSummary, PrintSandStoneSummary}},
        {14, "人工工资计算表", {PrintLabourRateSheets}},
        {15, "风、水、电价计算表", {PrintUtilityPriceSheet}},
        {16, "混凝土单价计算表", {PrintConcreteMixTable}},
        {19, "机械组时计算表", {PrintMachineGroupCostTable}},
        {21, "建设单位人员经常费用指标表", {PrintOwnerStaffCostSheet}},
        {17, "建筑工程单位估价表", {PrintBuildingUnitPriceSheets}},
        {18, "安装工程单位估价表", {PrintInstallUnitPriceSheets}},
    };
    return tables;
}

QString defaultWorkbookName(const QString& projectPath) {
    const QFileInfo project(projectPath);
    return QDir(project.path()).filePath(project.completeBaseName() + QStringLiteral(".xlsx"));
}

QString workbookPath(const QString& typed, const QString& projectPath) {
    QString name = typed.trimmed();
    // An old-style name keeps its base and takes the workbook's own ending, in the usual case.
    if (name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        name = name.chopped(4) + QStringLiteral(".xlsx");
    else if (!name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        name += QStringLiteral(".xlsx");
    return QDir::cleanPath(QDir(QFileInfo(projectPath).absolutePath()).absoluteFilePath(name));
}

void judgeWorkbookDestination(const AppContext& ctx, const QString& path) {
    refuseProgramDatabase(ctx, path, {ctx.ProjectPath});
    judgeDestinationName(fileNamedBy(path), Holding::Other);
}

namespace {

// The worksheets of the ticked boxes read from one state, and how long the project was held for it.
struct WorkbookTables {
    std::vector<WorksheetContent> sheets;
    std::chrono::nanoseconds projectHeld{};
};

WorkbookTables ReadWorkbookTables(AppContext& ctx, const std::vector<int>& boxes) {
    return ReadOneState(ProjectDatabaseOf(ctx), ctx.SharedDatabase.get(), [&](Database& state) {
        WorkbookTables read;
        read.projectHeld = state.fileHeldFor();
        const ReportOptions options = readReportOptions(state);
        for (const ExportTable& table : exportTables()) {
            if (std::find(boxes.begin(), boxes.end(), table.box) == boxes.end()) continue;
            WorksheetContent sheet;
            sheet.name = sheet.title = QString::fromUtf8(table.caption);
            HeldPrompter prompter;
            PageSurface scratch;
            for (const auto report : table.reports) {
                ReportContext rc{state, prompter, scratch, options, &sheet.tables, ctx.SharedDatabase.get()};
                report(rc);
                // A report the file refused formed only part of its tables: the export ends with the
                // file's cause before it writes anything.
                if (rc.failure && RefusedByTheFile(rc.failure)) std::rethrow_exception(rc.failure);
            }
            // A report that forms no table says why in its warning or its failure message.
            if (sheet.tables.empty()) sheet.message = prompter.lastText();
            read.sheets.push_back(std::move(sheet));
        }
        return read;
    });
}

}  // namespace

FileReplaced ExportWorkbook(AppContext& ctx, const std::vector<int>& boxes, const QString& path,
                            std::chrono::nanoseconds* projectHeld) {
    judgeWorkbookDestination(ctx, path);
    // The file is written once every table has been read, with nothing of the project held.
    WorkbookTables read = ReadWorkbookTables(ctx, boxes);
    if (projectHeld) *projectHeld = read.projectHeld;
    return writeWorkbook(path, read.sheets);
}

}  // namespace zv
