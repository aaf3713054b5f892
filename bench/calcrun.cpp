// The headless calculation runner: runs calculation steps on a project file with the very
// procedures the program's commands run, without windows.
//
//   calcrun [--program-dir DIR] PROJECT.mdb STEP...
//
// The steps are those of the total calculation by their short names (labour, materials, mixes,
// building, install, ...), total, the total calculation itself, and building=N or install=N, the
// 计算 of unit price N in the unit-price window. Every message a procedure would
// show goes to standard error as "title: text"; each step writes "STEP seconds" to standard output.
// A step that stopped before it stored its results, or that a failure escaped, ends the run there,
// as in the total calculation: the steps after it read its results.
// Exit status: 0 when every step ran and none reported a failure; 1 when the databases will not
// open or a step stopped; 3 when every step ran but one reported a failure (of an item's own data,
// the step going on past it); 2 on a bad argument.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "app/totalcalculation.h"
#include "common/appcontext.h"
#include "common/database.h"
#include "common/filechooser.h"
#include "common/prompter.h"
#include "runnersupport.h"
#include "unitprice/flattening.h"

namespace {

using zv::bench::NoFileChooser;
using zv::bench::PrintingPrompter;
using zv::bench::write;

const QString kTotal = QStringLiteral("total");

// "building=N" or "install=N": the kind and the number of one unit price to calculate on its own.
struct SingleUnitPrice {
    bool building = true;
    QVariant number;
};

std::optional<SingleUnitPrice> singleUnitPrice(const QString& name) {
    const qsizetype equals = name.indexOf(u'=');
    if (equals < 0) return std::nullopt;
    const QString kind = name.left(equals);
    bool ok = false;
    const int number = name.mid(equals + 1).toInt(&ok);
    if (!ok || (kind != QLatin1String("building") && kind != QLatin1String("install"))) return std::nullopt;
    return SingleUnitPrice{kind == QLatin1String("building"), number};
}

QString stepNames() {
    QStringList names;
    for (const zv::CalculationStep& step : zv::calculationSteps())
        if (step.run) names << step.name;
    names << kTotal << QStringLiteral("building=N") << QStringLiteral("install=N");
    return names.join(QStringLiteral(", "));
}

int usage(const QString& problem) {
    write(stderr, QStringLiteral("calcrun: %1\n"
                                 "usage: calcrun [--program-dir DIR] PROJECT.mdb STEP...\n"
                                 "steps: %2\n")
                      .arg(problem, stepNames()));
    return 2;
}

bool knownStep(const QString& name) {
    if (name == kTotal || singleUnitPrice(name)) return true;
    const zv::CalculationStep* step = zv::findCalculationStep(name);
    return step && step->run;
}

}  // namespace

int main(int argc, char** argv) {
    // The procedures set the hourglass, which needs a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QStringList args = QCoreApplication::arguments().mid(1);
    QString programFolder;
    if (!args.isEmpty() && args.front() == QLatin1String("--program-dir")) {
        if (args.size() < 2) return usage(QStringLiteral("--program-dir needs a folder"));
        programFolder = args.at(1);
        args = args.mid(2);
    }
    if (args.size() < 2) return usage(QStringLiteral("a project and at least one step are needed"));
    const QString projectPath = args.takeFirst();
    for (const QString& step : args)
        if (!knownStep(step)) return usage(QStringLiteral("unknown step: %1").arg(step));

    PrintingPrompter prompter;
    NoFileChooser chooser;
    zv::AppContext ctx(prompter, chooser);
    ctx.ProgramFolder =
        programFolder.isEmpty() ? zv::AppContext::defaultProgramFolder() : QDir(programFolder).absolutePath();
    ctx.TempFolder = zv::AppContext::defaultTempFolder();
    try {
        ctx.EstimateQuotaDatabase = zv::Database::open(ctx.programFile(QStringLiteral("GD.mdb")));
        ctx.BudgetQuotaDatabase = zv::Database::open(ctx.programFile(QStringLiteral("YD.mdb")));
        ctx.SharedDatabase = zv::Database::open(ctx.programFile(QStringLiteral("gongyong.mdb")));
        // The project as the program opens one: a damaged or foreign file is refused.
        ctx.ProjectDatabase = zv::Database::openProject(projectPath);
    } catch (const std::exception& e) {
        write(stderr, QStringLiteral("calcrun: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    ctx.ProjectPath = QDir(projectPath).absolutePath();
    ctx.ProjectIsOpen = true;

    int status = 0;
    for (const QString& name : args) {
        QElapsedTimer timer;
        timer.start();
        ctx.calculationReport = {};
        bool failed = false;
        bool stopped = false;
        try {
            if (name == kTotal) {
                const zv::TotalCalculationOutcome outcome = zv::RunTotalCalculation(ctx);
                failed = !outcome.failedSteps.isEmpty();
                stopped = outcome.stopped;
            } else {
                if (const auto single = singleUnitPrice(name))
                    single->building ? zv::CalcSelectedBuildingUnitPrices(ctx, {single->number})
                                     : zv::CalcSelectedInstallUnitPrices(ctx, {single->number});
                else
                    zv::findCalculationStep(name)->run(ctx);
                failed = ctx.calculationReport.failures > 0;
                stopped = ctx.calculationReport.stopped;
            }
        } catch (const std::exception& e) {
            write(stderr, QStringLiteral("calcrun: %1: %2\n").arg(name, QString::fromUtf8(e.what())));
            return 1;
        }
        write(stdout,
              QStringLiteral("%1 %2\n").arg(name, QString::number(timer.nsecsElapsed() / 1e9, 'f', 3)));
        if (stopped) {
            write(stderr, QStringLiteral("calcrun: %1: stopped\n").arg(name));
            return 1;
        }
        if (failed) status = 3;
    }
    return status;
}
