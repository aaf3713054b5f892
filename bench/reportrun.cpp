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
// Each report writes "REPORT PAGES DRAW_SECONDS PDF_SECONDS" to standard output and OUTDIR/REPORT.pdf
// (a report whose table is empty draws nothing: 0 pages and no file);
// messages go to standard error as "title: text". Exit status: 0 when every report drew, 1 when the
// project will not open or a file cannot be written, 2 on a bad argument.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <cstring>
#include <optional>

#include "app/appearance.h"
#include "common/appcontext.h"
#include "common/database.h"
#include "reports/pricereports.h"
#include "reports/unitpricesheets.h"
#include "runnersupport.h"

using zv::bench::write;

namespace {

const QString kSheets = QStringLiteral("sheets");

// Every unit price's sheet; the number of sheets drawn.
int printEverySheet(zv::ReportContext& rc) {
    return zv::PrintEveryUnitPriceSheet(rc, zv::UnitPriceKind::Building) +
           zv::PrintEveryUnitPriceSheet(rc, zv::UnitPriceKind::Install);
}

// The kind and number of a one-sheet report name, "building-sheet=12" or "install-sheet=3".
std::optional<std::pair<zv::UnitPriceKind, QString>> oneSheet(const QString& name) {
    for (const auto& [prefix, kind] : {std::pair{"building-sheet=", zv::UnitPriceKind::Building},
                                       std::pair{"install-sheet=", zv::UnitPriceKind::Install}})
        if (name.startsWith(QLatin1String(prefix)))
            return std::pair{kind, name.mid(static_cast<qsizetype>(strlen(prefix)))};
    return std::nullopt;
}

int usage(const QString& problem) {
    QStringList names;
    for (const zv::NamedReport& r : zv::namedReports()) names << QString::fromLatin1(r.name);
    names << kSheets;
    write(
        stderr,
        QStringLiteral(
            "reportrun: %1\nusage: reportrun [--program-dir DIR] PROJECT.mdb OUTDIR REPORT...\nreports: %2\n")
            .arg(problem, names.join(QStringLiteral(", "))));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::setUpChineseAppearance(app);

    QStringList args = QCoreApplication::arguments().mid(1);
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
        if (name != kSheets && !oneSheet(name) && !zv::findNamedReport(name))
            return usage(QStringLiteral("unknown report: %1").arg(name));
    QDir().mkpath(outFolder);

    zv::bench::PrintingPrompter prompter;
    std::unique_ptr<zv::Database> db, shared;
    try {
        db = zv::Database::openProject(projectPath);  // refused as the program refuses it
        if (!programFolder.isEmpty())
            shared = zv::Database::open(QDir(programFolder).filePath(QStringLiteral("gongyong.mdb")),
                                        zv::Database::Access::ReadOnly);
    } catch (const std::exception& e) {
        write(stderr, QStringLiteral("reportrun: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    zv::PageSurface surface;
    for (const QString& name : args) {
        zv::ReportContext rc{*db, prompter, surface, zv::readReportOptions(*db)};
        rc.shared = shared.get();
        QElapsedTimer timer;
        timer.start();
        const auto before = surface.document();
        int sheets = 0;
        if (name == kSheets)
            sheets = printEverySheet(rc);
        else if (const auto sheet = oneSheet(name))
            zv::PrintUnitPriceSheet(rc, sheet->first, sheet->second);
        else
            zv::findNamedReport(name)->print(rc);
        const double drawing = timer.nsecsElapsed() / 1e9;
        // A report of an empty table draws nothing: no pages and no file.
        if (surface.document() == before) {
            write(stdout, QStringLiteral("%1 0 %2 0.000\n").arg(name).arg(drawing, 0, 'f', 3));
            continue;
        }
        timer.restart();
        const QString pdf = QDir(outFolder).filePath(name + QStringLiteral(".pdf"));
        if (!zv::writePdf(pdf, *surface.document())) {
            write(stderr, QStringLiteral("reportrun: cannot write %1\n").arg(pdf));
            return 1;
        }
        write(stdout, QStringLiteral("%1 %2 %3 %4\n")
                          .arg(name)
                          .arg(name == kSheets ? sheets : surface.document()->pageCount())
                          .arg(drawing, 0, 'f', 3)
                          .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3));
    }
    return 0;
}
