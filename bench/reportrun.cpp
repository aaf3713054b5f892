// The headless report runner: draws named reports of a project with the very procedures the
// report window calls, and writes each into a PDF file.
//
//   reportrun [--program-dir DIR] PROJECT.mdb OUTDIR REPORT...
//
// With --program-dir the sheets read the shared database gongyong.mdb of that folder, as the report
// window does, for the units of machines the machine-hour costs lack.
//
// The report "sheets" draws the analysis sheet of every calculated unit price, building and
// installation, one after the other as the report window would; it writes the number of sheets in
// place of PAGES, and its PDF holds the last sheet. "building-sheet=N" and "install-sheet=N" draw
// the sheet of the one unit price N.
//
// The report "export" writes the workbook of every table into OUTDIR/export.xlsx as 输出结果到"EXCEL"文件
// does with every box ticked, and "export SHEETS SECONDS HELD_SECONDS": the whole export, and how long
// it held the project, as the export measured it: the copy of the one state its tables are read from,
// which another program's save waits for in the rollback-journal mode.
//
// Each report writes "REPORT PAGES DRAW_SECONDS PDF_SECONDS" to standard output and OUTDIR/REPORT.pdf
// (a report whose table is empty draws nothing: 0 pages and no file);
// messages go to standard error as "title: text". A report that failed (a read the file refused, a
// value of its own data) writes no line; the reports after it are drawn. Exit status: 0 when every
// report drew, 1 when the project will not open, a report failed or a file cannot be written, 2 on a
// bad argument.

#include <QApplication>

#include "app/appearance.h"
#include "reportrunner.h"
#include "runnersupport.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::setUpChineseAppearance(app);
    zv::bench::PrintingPrompter prompter;
    return zv::bench::RunReports(QCoreApplication::arguments().mid(1), prompter);
}
