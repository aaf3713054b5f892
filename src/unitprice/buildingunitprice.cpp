/*
 * Calculates one building unit price and stores its result and analysis rows. The work runs in
 * calculate, which runUnitPrice hands a Run. It reads the flattened input row of number nn and
 * prices up to five quota lines into the per-line scratch list, appending each to the unit-price
 * scratch list. It then merges those lines into the analysis, adds the sand and stone price
 * difference, and runs the fee chain. The fee rates come from fee row 1 and from the row of the
 * unit price's fee category.
 */
#include "unitprice/buildingunitprice.h"

#include <array>
#include <cmath>
#include <optional>

#include "common/vbnum.h"
#include "unitprice/unitpriceengine.h"

namespace zv {

namespace {

using namespace unitprice;

// The flattened input row is read from kFlat, and the result and analysis rows go to kResult and
// kAnalysis. The two scratch names select the Run's per-quota-line and per-unit-price lists.
const QString kFlat = QStringLiteral("jdanjiashuru");
const QString kResult = QStringLiteral("jdanjia1");
const QString kAnalysis = QStringLiteral("jdanjia2");
const QString kLineScratch = QStringLiteral("lsjdanjia");
const QString kUnitScratch = QStringLiteral("lsjiandanjia");
// slot() reads by position, so this must match the five slots the flattening writes for each row.
constexpr int kQuotaLines = 5;

// The fields of the flattened row, taken by position: nn, name, fei, then per quota line its
// reference, coefficient text and value, concrete and mortar mix.
enum FlatField { kFlatNn, kFlatName, kFlatFei, kFlatSlots };
enum SlotField { kSlotDe, kSlotXs, kSlotXsEval, kSlotHnt, kSlotSha, kSlotFields };

// Built once, in the order the FlatField and SlotField enums index into.
const QStringList& flatColumns() {
    static const QStringList columns = [] {
        QStringList list{QStringLiteral("nn"), QStringLiteral("name"), QStringLiteral("fei")};
        for (int i = 1; i <= kQuotaLines; ++i)
            list << slotField("de", i) << slotField("xs", i) << slotField("xs", i, "eval")
                 << slotField("hnt", i) << slotField("sha", i);
        return list;
    }();
    return columns;
}

// The fee category: the number the first two characters of the fee text begin with, 1 to 14.
int feeCategory(const QVariant& fei) {
    // Text beginning "03" gives 3. A fraction, 0, 15 or no number throws, so the unit price is not
    // calculated.
    const double k = vb::val(vb::trim(vb::nzText(fei)).left(2));
    if (k != std::floor(k) || k < 1 || k > 14) throw UnitPriceError("no fee category");
    return static_cast<int>(k);
}

// A mix number as the quota line names it: the first three characters of the text, 0 when none.
int mixNumber(const QVariant& text) {
    return vb::cint(vb::val(vb::trim(vb::nzText(text)).left(3)));
}

// The sand and stone price difference: the budget price above the base price, times the quantity
// of the material and of the sand and stone inside the unit price's mixes, with the tax.
float priceDifference(Run& run, const std::vector<MergedLine>& materials, const BasePrices& bases,
                      float tax) {
    // The budget price is price4 of the material with that code, 0 when the Run has no such
    // material. The quantity is that of the first merged line with the code, 0 when none.
    const auto budget = [&](int code) {
        const Material* material = run.material(code);
        return material ? vb::nz(material->price4) : 0.0;
    };
    const auto quantity = [&](int code) {
        for (const MergedLine& line : materials)
            if (line.nn == code) return vb::nz(line.shuliang);
        return 0.0;
    };
    // Sand accumulates in double and stone is rounded to single at each step. Changing either
    // precision changes the stored difference.
    double sandInMixes = 0;
    float stoneInMixes = 0;
    for (const MergedLine& line : materials) {
        if (!isMixCode(line.nn)) continue;
        const Mix* mix = run.mix(line.nn);
        if (!mix) continue;
        const float w = single(vb::nz(line.shuliang));
        sandInMixes += w * need(mix->sha1, "sand of a mix");
        stoneInMixes = single(stoneInMixes + w * need(mix->shi1, "stone of a mix"));
    }

    float d = 0;
    // With a budget of 80, a base of 60, 10 of sand and 5 of sand inside mixes: (80 - 60) * 15 =
    // 300.
    if (budget(10) > bases.sand) d = single((budget(10) - bases.sand) * (quantity(10) + sandInMixes));
    if (budget(11) > bases.stone)
        d = single(d + (budget(11) - bases.stone) * (static_cast<double>(stoneInMixes) + quantity(11)));
    for (int code : {15, 16, 17, 27, 28, 31})
        if (budget(code) > bases.stone) d = single(d + (budget(code) - bases.stone) * quantity(code));
    for (int code : {12, 21, 22})
        if (budget(code) > bases.block) d = single(d + (budget(code) - bases.block) * quantity(code));
    // With a tax of 0.09 and d = 300, the result is 1.09 * 300 = 327.
    return single((static_cast<double>(tax) + 1) * d);
}

void calculate(Run& run, qint16 nn) {
    const std::array<float, 4>& rates = run.labourRates();
    const FeeRow& general = run.feeRow(1);
    if (general.hb.isNull()) throw UnitPriceError("no altitude band");
    // All five general fee rates must be present, though only rates 2, 4 and 5 are read here, as
    // percentages: 9 becomes 0.09.
    for (int k = 1; k <= 5; ++k) need(general.n[k], "general fee rate");
    const float otherDirect = single(general.n[2].value() / 100);
    const float profit = single(general.n[4].value() / 100);
    const float tax = single(general.n[5].value() / 100);
    const Altitude& altitude = run.altitude();
    const EstimateOptions& options = run.options();
    if (!options.hasRow(OptionRow::Last)) throw UnitPriceError("base prices missing from the options");
    const BasePrices bases{vb::nz(options.sandBasePrice), vb::nz(options.stoneBasePrice),
                           single(vb::nz(options.blockStoneBasePrice))};

    // Held until the function returns, across every write below.
    UnitPriceTransaction transaction(run);
    std::vector<ScratchLine>& lineScratch = run.scratch(kLineScratch);
    std::vector<ScratchLine>& unitScratch = run.scratch(kUnitScratch);
    // Cleared so that lines of a previously calculated unit price do not carry into this one.
    lineScratch.clear();
    unitScratch.clear();

    const std::optional<std::vector<QVariant>> flat = run.firstRowOf(kFlat, flatColumns(), nn);
    if (!flat) throw UnitPriceError("no flattened input");
    const auto slot = [&](int line, SlotField field) -> const QVariant& {
        return (*flat)[kFlatSlots + (line - 1) * kSlotFields + field];
    };
    // Looked up before anything is written; saveResultRows receives them at the end.
    const ResultRows rows = run.findResultRows(kResult, kAnalysis, nn);
    FieldValues result{{QStringLiteral("nn"), (*flat)[kFlatNn]},
                       {QStringLiteral("name"), (*flat)[kFlatName]}};
    FieldValues analysis{{QStringLiteral("nn"), (*flat)[kFlatNn]}};

    const int category = feeCategory((*flat)[kFlatFei]);
    FeeRates fees;
    fees.otherDirect = otherDirect;
    readCategoryFees(run, category, fees);
    // Profit and tax are assigned after readCategoryFees, so the fee chain uses the general row's
    // values for these two.
    fees.profit = profit;
    fees.tax = tax;
    addFeeRateFields(result, otherDirect, fees);

    std::array<double, 4> hours{};
    QString quotaText;
    // Starts as an engaged empty string. It is stored as a null string once any used quota has no
    // method.
    std::optional<QString> method = QString();
    std::optional<double> unitCount;
    QString unitText;

    for (int i = 1; i <= kQuotaLines; ++i) {
        const QString ref = vb::trim(vb::nzText(slot(i, kSlotDe)));
        // An empty reference adds nothing. Each used line prefixes "+", which mid(1) later drops:
        // "+[1001]×1.2+[2002]×0.5" is stored as "[1001]×1.2+[2002]×0.5".
        if (ref.isEmpty()) continue;
        quotaText +=
            QStringLiteral("+[") + ref + QStringLiteral("]×") + vb::trim(vb::nzText(slot(i, kSlotXs)));
        const Quota& quota = run.quota(QuotaKind::Building, ref);
        const double c = vb::nz(slot(i, kSlotXsEval));
        const int concrete = mixNumber(slot(i, kSlotHnt));
        const int mortar = mixNumber(slot(i, kSlotSha));

        // One quota without a method empties the method text for good.
        if (method) {
            if (quota.method.isNull())
                method.reset();
            else
                *method += u' ' + vb::trim(quota.method.toString());
        }
        const double kd = need(altitude.day, "altitude labour coefficient");
        for (int g = 0; g < 4; ++g) hours[g] += c * (kd * vb::nz(quota.day[g]));
        // Only the first used quota sets the unit count and unit text. An empty unitc counts as 1.
        if (!unitCount) {
            unitCount = quota.unitc.isEmpty() ? 1.0 : quota.unitc.value();
            unitText = vb::trim(vb::nzText(quota.unit));
        }

        lineScratch.clear();
        // A quota without resource lines still adds its hours and may set the unit, but it prices
        // nothing.
        if (quota.lines.empty()) continue;

        PercentSums percents;
        for (const QuotaLine& resource : quota.lines) {
            int code = vb::cint(vb::nz(resource.code));
            // The placeholder codes take this line's concrete or mortar mix number, which is 0
            // when that slot is empty.
            if (code == kConcretePlaceholder)
                code = concrete;
            else if (code == kMortarPlaceholder)
                code = mortar;
            const double q = vb::nz(resource.quantity);
            if (isBuildingMachine(code)) run.ensureMachine(code);
            // Codes that percents.add takes are not priced one by one. appendPercentItems adds
            // them after the loop, given this line's labour cost.
            if (percents.add(code, q, QuotaKind::Building)) continue;
            lineScratch.push_back(priceBuildingLine(run, code, c, q, bases));
        }
        double labour = 0;
        // The labour cost of the quota line is c * rate * kd * day, summed over the four labour
        // grades.
        for (int g = 0; g < 4; ++g) labour += c * (rates[g] * (kd * vb::nz(quota.day[g])));
        appendPercentItems(lineScratch, percents, single(labour), QuotaKind::Building);
        unitScratch.insert(unitScratch.end(), lineScratch.begin(), lineScratch.end());
    }

    result.emplace_back(QStringLiteral("dinge"), quotaText.mid(1));
    result.emplace_back(QStringLiteral("unit"), unitCount.value_or(1.0));
    result.emplace_back(QStringLiteral("unitc"), vb::decimalText(unitCount.value_or(1.0)) + unitText);
    result.emplace_back(QStringLiteral("method"),
                        method ? QVariant(*method) : QVariant(QMetaType::fromType<QString>()));

    const MergedCosts merged = mergeIntoAnalysis(run, unitScratch, analysis);
    const float difference = priceDifference(run, merged.materials, bases, tax);

    const Labour labour = labourAt(rates, hours);
    const FeeChain chain =
        runFeeChain(labour.cost, merged.materialCost, merged.machineCost, fees, difference, std::nullopt);
    // With no quota line used there is no unit count to divide by.
    if (!unitCount) throw UnitPriceError("no quota line");
    // With price1 = 1234.5 and a unit count of 100, the price per unit is 12.345.
    const float perUnit = single(chain.price1 / *unitCount);

    addLineCounts(analysis, merged);
    analysis.emplace_back(QStringLiteral("rgdj"), 0);
    addLabourFields(analysis, labour);
    addCostFields(result, chain, merged, labour.cost);
    result.emplace_back(QStringLiteral("priceshashijiacha"), wide(difference));
    // Rounded to three decimals by formatting as text and reading that text back as a number.
    result.emplace_back(QStringLiteral("price2"),
                        vb::formatSingle(perUnit, QStringLiteral("0.000")).toDouble());

    // Written last, only after every throwing check above has passed.
    run.saveResultRows(kResult, kAnalysis, rows, result, analysis);
}

}  // namespace

void CalcBuildingUnitPrice(AppContext& ctx, qint16 nn) {
    // Supplies the failure title and message prefix that runUnitPrice uses around calculate.
    unitprice::runUnitPrice(ctx, QStringLiteral("计算建筑单价"), QStringLiteral("建筑工程单价第"), nn,
                            calculate);
}

}  // namespace zv
