#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zv {

struct AppContext;

// One step of the total calculation: a calculation of the 计算 menu, in the order in which the
// calculations read each other's results. The steps are the rows 3 to 14 of the estimate options,
// in the same order.
struct CalculationStep {
    QString caption;  // as the options window names the step
    QString name;     // as the calculation runner names it
    // The procedure its command runs; empty for a calculation the program does not have yet.
    std::function<void(AppContext&)> run;
};

// The twelve steps, the one with flag row 3 first.
const std::vector<CalculationStep>& calculationSteps();

// The step the runner names so, or null.
const CalculationStep* findCalculationStep(const QString& name);

// What the total calculation tells its window as it goes.
struct TotalCalculationProgress {
    // Before the steps: how many of them will run.
    std::function<void(int count)> started;
    // Before each step that runs, and after it with done counted up.
    std::function<void(const CalculationStep& step, int done)> stepStarted;
    std::function<void(const CalculationStep& step, int done)> stepFinished;
};

// What a total calculation did: the captions of the steps that reported a failure, in the order they
// ran, and whether a failure ended it before the ticked steps after that one.
struct TotalCalculationOutcome {
    QStringList failedSteps;
    bool stopped = false;
};

// 总计算: every step ticked in the estimate options that the program has, in order, each with the
// procedure of its own command, which reports its own failures. A step whose calculation stopped
// before it stored its results (or that a failure escaped) ends the run there, since the steps
// after it read its results; one that reported a failure of an item's own data and completed lets
// the next one run. Steps the program does not have yet are passed over. Options that cannot be
// read are reported and nothing runs.
TotalCalculationOutcome RunTotalCalculation(AppContext& ctx, const TotalCalculationProgress& progress = {});

// The total calculation window's last line: 计算完成 only when no step reported a failure; otherwise
// whether the run ended or was stopped, and the steps that failed.
QString TotalCalculationEndText(const TotalCalculationOutcome& outcome);

}  // namespace zv
