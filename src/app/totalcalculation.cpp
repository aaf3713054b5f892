/*
 * Defines the ordered list of calculation steps that the total calculation and the runner share,
 * and runs the ticked ones in that order. RunTotalCalculation reads the estimate options and keeps
 * each chosen step that has a procedure. It then runs them one by one, clearing the context's
 * calculation report before each so that the failures and stop flag it reads afterwards belong to
 * that step alone. TotalCalculationEndText turns the resulting outcome into the window's last
 * line.
 */
#include "app/totalcalculation.h"

#include <exception>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/estimateoptions.h"
#include "common/prompter.h"
#include "costs/partcosts.h"
#include "costs/totalestimate.h"
#include "prices/labourrates.h"
#include "prices/machinecosts.h"
#include "prices/materialprices.h"
#include "prices/mixprices.h"
#include "prices/utilityprices.h"
#include "summary/resourcesummary.h"
#include "unitprice/flattening.h"

namespace zv {

namespace {

// This is both the step's caption and the title of its failure messages, so the two agree.
const QString kMaterialsCaption = QStringLiteral("计算材料价格");

// 计算材料: the machine costs first, since the material prices of the utilities use them. One step:
// the six calculations are stored together or not at all.
void calculateMaterials(AppContext& ctx) {
    RunCalculationStep(ctx, kMaterialsCaption, kMaterialsCaption + QStringLiteral("出错! "), [&] {
        CalcSupplementaryMachineCosts(ctx);
        CalcMachineGroupCosts(ctx);
        CalcMaterialPrices(ctx);
        CalcElectricityPrice(ctx);
        CalcWaterPrice(ctx);
        CalcAirPrice(ctx);
    });
}

// The order here is the order of the option flags: RunTotalCalculation reads stepChosen(i) for the
// entry at index i.
std::vector<CalculationStep> makeSteps() {
    return {
        {QStringLiteral("计算人工单价"), QStringLiteral("labour"), &CalcLabourRates},
        {kMaterialsCaption, QStringLiteral("materials"), &calculateMaterials},
        {QStringLiteral("计算混凝土价格"), QStringLiteral("mixes"), &CalcConcreteMixPrices},
        {QStringLiteral("计算建筑单价"), QStringLiteral("building"),
         [](AppContext& ctx) { CalcAllBuildingUnitPrices(ctx); }},
        {QStringLiteral("计算安装单价"), QStringLiteral("install"),
         [](AppContext& ctx) { CalcAllInstallUnitPrices(ctx); }},
        {QStringLiteral("计算建筑工程费用"), QStringLiteral("part1"), &CalcBuildingWorksCost},
        {QStringLiteral("计算机电安装工程费用"), QStringLiteral("part2"), &CalcElectromechanicalCost},
        {QStringLiteral("计算金属结构安装工程费用"), QStringLiteral("part3"), &CalcMetalStructureCost},
        {QStringLiteral("计算临时工程费用"), QStringLiteral("part4"), &CalcTemporaryWorksCost},
        {QStringLiteral("计算独立费用"), QStringLiteral("part5"), &CalcIndependentCosts},
        {QStringLiteral("计算总概算"), QStringLiteral("estimate"), &CalcTotalEstimate},
        {QStringLiteral("计算资源"), QStringLiteral("resources"), &CalcQuantitiesAndResources},
    };
}

}  // namespace

const std::vector<CalculationStep>& calculationSteps() {
    // Built once on the first call and kept for the program's life, so the pointers that
    // findCalculationStep and RunTotalCalculation hand out stay valid.
    static const std::vector<CalculationStep> steps = makeSteps();
    return steps;
}

const CalculationStep* findCalculationStep(const QString& name) {
    for (const CalculationStep& step : calculationSteps())
        if (step.name == name) return &step;
    return nullptr;
}

TotalCalculationOutcome RunTotalCalculation(AppContext& ctx, const TotalCalculationProgress& progress) {
    const QString title = QStringLiteral("工程总计算");
    TotalCalculationOutcome outcome;
    std::vector<const CalculationStep*> chosen;
    try {
        const EstimateOptions options = readEstimateOptions(ProjectDatabaseOf(ctx));
        const std::vector<CalculationStep>& steps = calculationSteps();
        for (int i = 0; i < static_cast<int>(steps.size()); ++i)
            if (options.stepChosen(i) && steps[static_cast<size_t>(i)].run)
                chosen.push_back(&steps[static_cast<size_t>(i)]);
    } catch (const std::exception& e) {
        ctx.prompter.critical(title, FailureText(e, QStringLiteral("工程总计算出错! ")));
        outcome.stopped = true;
        return outcome;
    }
    // When the options could not be read, this is not reached: that path has already returned with
    // stopped set.
    if (progress.started) progress.started(static_cast<int>(chosen.size()));
    int done = 0;
    for (const CalculationStep* step : chosen) {
        if (progress.stepStarted) progress.stepStarted(*step, done);
        ctx.calculationReport = {};
        try {
            step->run(ctx);
        } catch (const std::exception& e) {
            // Steps report their own failures; one that escapes ended its step where it was.
            ReportCalculationFailure(ctx, title,
                                     FailureText(e, QStringLiteral("操作出错! ") + step->caption + u' ' +
                                                        QString::fromUtf8(e.what())),
                                     true);
        }
        // Called for a failed step too, so done reaches the count given to started unless a step
        // ends the run.
        if (progress.stepFinished) progress.stepFinished(*step, ++done);
        if (ctx.calculationReport.failures > 0) outcome.failedSteps << step->caption;
        // An escaped failure is reported as stopped, so it ends the run here.
        if (ctx.calculationReport.stopped) {
            outcome.stopped = true;
            break;
        }
    }
    return outcome;
}

QString TotalCalculationEndText(const TotalCalculationOutcome& outcome) {
    // For example, failed steps 计算材料价格 and 计算总概算 with stopped set give 计算中止，以下步骤出错: 计算材料价格、计算总概算.
    if (outcome.failedSteps.isEmpty())
        return outcome.stopped ? QStringLiteral("计算中止") : QStringLiteral("计算完成");
    return (outcome.stopped ? QStringLiteral("计算中止，以下步骤出错: ")
                            : QStringLiteral("计算结束，以下步骤出错: ")) +
           outcome.failedSteps.join(QStringLiteral("、"));
}

}  // namespace zv
