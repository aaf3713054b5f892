#include "reportrunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "app/excelexport.h"
#include "common/appcontext.h"
#include "common/database.h"
#include "common/prompter.h"
#include "reports/pricereports.h"
#include "reports/unitpricesheets.h"
#include "runnersupport.h"

namespace zv::bench {

namespace {

const QString kSheets = QStringLiteral("sheets");
const QString kExport = QStringLiteral("export");
// The title of the runner's own messages, which the printing prompter writes as "reportrun: text".
const QString kRunner = QStringLiteral("reportrun");

// Every unit price's sheet; the number of sheets drawn.
int printEverySheet(ReportContext& rc) {
    return PrintEveryUnitPriceSheet(rc, UnitPriceKind::Building) +
           PrintEveryUnitPriceSheet(rc, UnitPriceKind::Install);
}

// The kind and number of a one-sheet report name, "building-sheet=12" or "install-sheet=3".
std::optional<std::pair<UnitPriceKind, QString>> oneSheet(const QString& name) {
    for (const auto& [prefix, kind] : {std::pair{"building-sheet=", UnitPriceKind::Building},
                                       std::pair{"install-sheet=", UnitPriceKind::Install}})
        if (name.startsWith(QLatin1String(prefix)))
            return std::pair{kind, name.mid(static_cast<qsizetype>(strlen(prefix)))};
    return std::nullopt;
}

int usage(const QString& problem) {
    QStringList names;
    for (const NamedReport& r : namedReports()) names << QString::fromLatin1(r.name);
    names << kSheets << kExport;
    write(
        stderr,
        QStringLiteral(
            "reportrun: %1\nusage: reportrun [--program-dir DIR] PROJECT.mdb OUTDIR REPORT...\nreports: %2\n")
            .arg(problem, names.join(QStringLiteral(", "))));
    return 2;
}

// The workbook of every table into OUTDIR/export.xlsx, as 转换开始 of 输出结果到"EXCEL"文件 writes it with
// every box ticked: "export SHEETS SECONDS HELD_SECONDS", the whole export's time and how long it held the
// project (the copy of the one state its tables are read from), as the export itself measured it.
// The exit status.
int exportWorkbook(AppContext& ctx, const QString& outFolder) {
    std::vector<int> boxes;
    for (const ExportTable& table : exportTables()) boxes.push_back(table.box);
    const QString path = QDir(outFolder).absoluteFilePath(kExport + QStringLiteral(".xlsx"));
    try {
        QElapsedTimer timer;
        timer.start();
        std::chrono::nanoseconds held{};
        const FileReplaced written = ExportWorkbook(ctx, boxes, path, &held);
        const double whole = timer.nsecsElapsed() / 1e9;
        if (!written.synced()) ctx.prompter.warning(kRunner, RefusalText(*written.unsyncedFolder));
        write(stdout, QStringLiteral("%1 %2 %3 %4\n")
                          .arg(kExport)
                          .arg(boxes.size())
                          .arg(whole, 0, 'f', 3)
                          .arg(std::chrono::duration<double>(held).count(), 0, 'f', 3));
        return 0;
    } catch (const std::exception& e) {
        ctx.prompter.critical(kRunner, FailureText(e, QString::fromUtf8(e.what())));
        return 1;
    }
}

// Draws the reports in turn; the exit status.
int drawReports(AppContext& ctx, const QString& outFolder, const QStringList& names) {
    Database& db = *ctx.ProjectDatabase;
    Database* shared = ctx.SharedDatabase.get();
    Prompter& prompter = ctx.prompter;
    PageSurface surface;
    int status = 0;
    for (const QString& name : names) {
        if (name == kExport) {
            status = std::max(status, exportWorkbook(ctx, outFolder));
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        const auto before = surface.document();
        int sheets = 0;
        // Each report, its options with it, is drawn from one state of the project, read before its
        // PDF is written. The options refused end the run.
        const std::exception_ptr failure =
            DrawFromOneState(db, shared, prompter, surface, [&](ReportContext& rc) {
                rc.options = readReportOptions(rc.db);
                if (name == kSheets)
                    sheets = printEverySheet(rc);
                else if (const auto sheet = oneSheet(name))
                    PrintUnitPriceSheet(rc, sheet->first, sheet->second);
                else
                    findNamedReport(name)->print(rc);
            });
        const double drawing = timer.nsecsElapsed() / 1e9;
        // A report that failed has said why; what it drew is not all its table holds. The reports
        // after it read nothing it made, so they are drawn all the same.
        if (failure) {
            status = 1;
            continue;
        }
        // A report of an empty table draws nothing: no pages and no file.
        if (surface.document() == before) {
            write(stdout, QStringLiteral("%1 0 %2 0.000\n").arg(name).arg(drawing, 0, 'f', 3));
            continue;
        }
        timer.restart();
        const QString pdf = QDir(outFolder).filePath(name + QStringLiteral(".pdf"));
        if (!writePdf(pdf, *surface.document())) {
            prompter.critical(kRunner, QStringLiteral("cannot write %1").arg(pdf));
            return 1;
        }
        write(stdout, QStringLiteral("%1 %2 %3 %4\n")
                          .arg(name)
                          .arg(name == kSheets ? sheets : surface.document()->pageCount())
                          .arg(drawing, 0, 'f', 3)
                          .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3));
    }
    return status;
}

}  // namespace

int RunReports(const QStringList& arguments, Prompter& prompter) {
    QStringList args = arguments;
    QString programFolder;
    if (!args.isEmpty() && args.front() == QLatin1String("--program-dir")) {
        if (args.size() < 2) return usage(QStringLiteral("--program-dir needs a folder"));
        programFolder = args.at(1);
        args = args.mid(2);
    }
    if (args.size() < 3)
        return usage(QStringLiteral("a project, a folder and at least one report are needed"));
    const QString projectPath = args.takeFirst();
    const QString outFolder = args.takeFirst();
    for (const QString& name : args)
        if (name != kSheets && name != kExport && !oneSheet(name) && !findNamedReport(name))
            return usage(QStringLiteral("unknown report: %1").arg(name));
    QDir().mkpath(outFolder);

    // What fails outside a report (the open, the report options) ends the run with its reason.
    try {
        NoFileChooser chooser;
        AppContext ctx(prompter, chooser);
        ctx.ProjectDatabase = Database::openProject(projectPath);  // refused as the program refuses it
        ctx.ProjectPath = QDir(projectPath).absolutePath();
        ctx.ProjectIsOpen = true;
        if (!programFolder.isEmpty()) {
            ctx.ProgramFolder = QDir(programFolder).absolutePath();
            ctx.SharedDatabase =
                Database::open(ctx.programFile(QStringLiteral("gongyong.mdb")), Database::Access::ReadOnly);
        }
        return drawReports(ctx, outFolder, args);
    } catch (const std::exception& e) {
        prompter.critical(kRunner, QString::fromUtf8(e.what()));
        return 1;
    }
}

}  // namespace zv::bench
