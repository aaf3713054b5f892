#pragma once

// The export of the project's result tables into a spreadsheet file: each ticked table of the
// export dialog becomes one worksheet holding the tables its report forms for the pages.

#include <QString>
#include <chrono>
#include <vector>

#include "common/fileops.h"
#include "reports/workbookwriter.h"

namespace zv {

struct AppContext;
struct ReportContext;

// A table of the export dialog: its box index, caption, and the reports that fill its worksheet.
struct ExportTable {
    int box;
    const char* caption;
    std::vector<void (*)(ReportContext&)> reports;
};
// The 22 tables in the order their worksheets follow in the file.
const std::vector<ExportTable>& exportTables();

// The output name the dialog starts with: the project's name with ".xlsx", in its folder.
QString defaultWorkbookName(const QString& projectPath);
// The file a typed name stands for: blanks around removed, ".xlsx" added unless it ends so (".xls"
// becomes ".xlsx"), a relative name taken in the project's folder.
QString workbookPath(const QString& typed, const QString& projectPath);

// The workbook's destination, judged before anything is asked or written: the open project and the
// program's databases are refused as a DbError naming the file, whatever name leads to them
// (refuseProgramDatabase), and so is anything but a plain file there and a folder that will not take
// the workbook (judgeDestinationName): before any table is read.
void judgeWorkbookDestination(const AppContext& ctx, const QString& path);

// Writes the worksheets of the ticked boxes into `path`, its destination judged first
// (judgeWorkbookDestination), once they are all read: every table and the report options read from
// one state of the project and of the shared database (ReadOneState), whatever another program saves
// meanwhile, the project held only while that state is copied, and nothing of either held while the
// workbook is written. How long the project was held for them goes into projectHeld, when given.
// Throws that refusal, WorkbookError with the reason, or the FileRefusedError of a read of the project
// the file refused; on a failure no file has been written. A folder sync refused once the workbook is
// in place is handed back.
FileReplaced ExportWorkbook(AppContext& ctx, const std::vector<int>& boxes, const QString& path,
                            std::chrono::nanoseconds* projectHeld = nullptr);

}  // namespace zv
