/*
 * Calculates one installation unit price, chosen by its nn, and saves its result row to adanjia1
 * and its analysis row to adanjia2. calculate reads the general fee rates and the category fees,
 * then opens a transaction and clears the scratch lines. It reads the flattened input row and
 * looks up the installation quota that the row's reference names. It then branches on the quota's
 * bj. The rate form runs the fee chain directly on the quota's four rates. The physical form
 * prices resource lines into scratch, merges them into the analysis row, adds the device
 * materials, and then runs the shared fee chain.
 */
#include "unitprice/installunitprice.h"

#include <array>
#include <optional>

#include "common/vbnum.h"
#include "unitprice/unitpriceengine.h"

namespace zv {

namespace {

using namespace unitprice;

// These are the flattened input table, the result and analysis tables, and the scratch table that
// priced resource lines collect in before they are merged.
const QString kFlat = QStringLiteral("adanjiashuru");
const QString kResult = QStringLiteral("adanjia1");
const QString kAnalysis = QStringLiteral("adanjia2");
const QString kScratch = QStringLiteral("lsadanjia");
// Installation unit prices always take the fee category of 机电、金结安装工程.
constexpr int kInstallCategory = 14;

// The fields of the flattened row, taken by position: its own, then per device material its
// number, name, unit, quantity and price.
constexpr int kDeviceSlots = 9;
// The row's six fields of its own come first, so kFlatSlots (6) is where device slot 1 starts.
// Each slot then takes kSlotFields (5) values in SlotField order.
enum FlatField { kFlatNn, kFlatName, kFlatDe, kFlatXs, kFlatXsEval, kFlatKindt, kFlatSlots };
enum SlotField { kSlotCnn, kSlotCtype, kSlotCdw, kSlotCnum, kSlotCprice, kSlotFields };

// The list is built once, on first use. Its order must follow FlatField and SlotField, because
// deviceField reads values by position. It holds 6 + 9 × 5 = 51 names.
const QStringList& flatColumns() {
    static const QStringList columns = [] {
        QStringList list{QStringLiteral("nn"), QStringLiteral("name"),   QStringLiteral("de"),
                         QStringLiteral("xs"), QStringLiteral("xseval"), QStringLiteral("kindt")};
        for (int i = 1; i <= kDeviceSlots; ++i)
            list << slotField("cnn", i) << slotField("ctype", i) << slotField("cdw", i)
                 << slotField("cnum", i) << slotField("cprice", i);
        return list;
    }();
    return columns;
}

using FlatRow = std::vector<QVariant>;

// Slot i counts from 1. For example, slot 2's price sits at 6 + (2 − 1) × 5 + 4 = 15. physicalForm
// throws before reading if kindt is above kDeviceSlots.
const QVariant& deviceField(const FlatRow& flat, int i, SlotField field) {
    return flat[kFlatSlots + (i - 1) * kSlotFields + field];
}

// What both forms read before they part.
struct Inputs {
    // calculate points this at the run's labour rates before either form reads them.
    const std::array<float, 4>* labourRates = nullptr;
    float otherDirect = 0;   // r3
    float labourFactor = 0;  // F6, for quotas in rate form
    FeeRates fees;
    // This is the flattened row's evaluated coefficient (xseval), narrowed to float.
    float coefficient = 0;
    QString ref;
};

// A quota in rate form: the four rates scaled by the coefficient run through the fee chain in
// double precision on the stored values, an empty rate leaving every sum built on it empty.
void rateForm(const Quota& quota, const Inputs& in, const FlatRow& flat, FieldValues& result) {
    // dinge records the reference and the evaluated coefficient. unitc and bj are both set to "%".
    result.emplace_back(QStringLiteral("dinge"), QStringLiteral("[") + in.ref + QStringLiteral("]×") +
                                                     vb::decimalText(vb::nz(flat[kFlatXsEval])));
    result.emplace_back(QStringLiteral("unitc"), QStringLiteral("%"));
    result.emplace_back(QStringLiteral("unit"), quota.unitc.toVariant());
    result.emplace_back(QStringLiteral("bj"), QStringLiteral("%"));

    // Each rate is scaled by the coefficient, and labour is also scaled by the labour factor. Site
    // and indirect fees take labour as their base when their flags say so, and the wider sum
    // otherwise. For example, with rates 100, 0, 0, 0, coefficient 1, factor 1 and other direct
    // 0.02, direct is 100 and other direct is 2.
    const Num c = static_cast<double>(in.coefficient);
    const Num labour = quota.day[0] * static_cast<double>(in.labourFactor) * c;
    const Num materials = quota.day[1] * c;
    const Num deviceMaterials = quota.day[2] * c;
    const Num machines = quota.day[3] * c;
    const Num direct = labour + materials + deviceMaterials + machines;
    const Num otherDirect = direct * static_cast<double>(in.otherDirect);
    const Num site = static_cast<double>(in.fees.site) * (in.fees.siteOnLabour ? labour : direct);
    const Num directWorks = direct + otherDirect + site;
    const Num indirect =
        static_cast<double>(in.fees.indirect) * (in.fees.indirectOnLabour ? labour : directWorks);
    const Num profit = (directWorks + indirect) * static_cast<double>(in.fees.profit);
    const Num tax = (directWorks + indirect + profit) * static_cast<double>(in.fees.tax);
    const Num price1 = directWorks + indirect + profit + tax;
    const Num price2 = price1 / quota.unitc;

    // The four cost figures are written twice, once under the feilu names and once under the price
    // names.
    const std::pair<const char*, const Num*> fields[] = {{"feilurengong", &labour},
                                                         {"feilucailiao", &materials},
                                                         {"feiluzzcailiao", &deviceMaterials},
                                                         {"feilujixie", &machines},
                                                         {"pricerengong", &labour},
                                                         {"pricecailiao", &materials},
                                                         {"pricezzcailiao", &deviceMaterials},
                                                         {"pricejixie", &machines},
                                                         {"pricezhijie", &direct},
                                                         {"priceqitazhijie", &otherDirect},
                                                         {"pricexianchang", &site},
                                                         {"pricezhijiegongcheng", &directWorks},
                                                         {"pricejianjie", &indirect},
                                                         {"pricejihualirun", &profit},
                                                         {"priceshuijin", &tax},
                                                         {"price1", &price1},
                                                         {"price2", &price2}};
    for (const auto& [name, value] : fields)
        result.emplace_back(QString::fromLatin1(name), value->toVariant());
}

// A physical quota: labour hours, priced resource lines and percent items, merged into the
// analysis row, with the device materials taxed and added after the fee chain.
void physicalForm(Run& run, const Quota& quota, const Inputs& in, const FlatRow& flat, FieldValues& result,
                  FieldValues& analysis) {
    const Altitude& altitude = run.altitude();
    const double c = in.coefficient;
    // kd, the altitude labour coefficient, scales every labour-hour group.
    const double kd = need(altitude.day, "altitude labour coefficient");
    std::array<double, 4> hours{};
    for (int g = 0; g < 4; ++g) hours[g] = kd * vb::nz(quota.day[g]) * c;
    // An empty unit count is taken as 1, so the per-unit price then equals the total.
    const double unitCount = quota.unitc.isEmpty() ? 1.0 : quota.unitc.value();
    const QString unitText = vb::trim(vb::nzText(quota.unit));

    // Resource lines are priced into scratch, except for percent codes. PercentSums collects
    // those, and they become lines only after the labour cost is known.
    if (!quota.lines.empty()) {
        PercentSums percents;
        std::vector<ScratchLine>& lines = run.scratch(kScratch);
        for (const QuotaLine& resource : quota.lines) {
            const int code = vb::cint(vb::nz(resource.code));
            const double q = vb::nz(resource.quantity);
            // Machine codes go through ensureMachine first, whatever percents.add then decides.
            if (isInstallMachine(code)) run.ensureMachine(code);
            if (percents.add(code, q, QuotaKind::Installation)) continue;
            lines.push_back(priceInstallLine(run, code, c, q));
        }
        double labour = 0;
        // This is the base for the percent items: each group's rate × kd × day × coefficient,
        // summed over the four groups.
        for (int g = 0; g < 4; ++g) labour += c * ((*in.labourRates)[g] * (kd * vb::nz(quota.day[g])));
        appendPercentItems(lines, percents, labour, QuotaKind::Installation);
    }

    // This uses the coefficient as typed (xs), not the evaluated value that the rate form shows. A
    // null is shown as 0.
    const QVariant coefficientText = flat[kFlatXs];
    result.emplace_back(
        QStringLiteral("dinge"),
        QStringLiteral("[") + in.ref + QStringLiteral("]×") +
            (coefficientText.isNull() ? QStringLiteral("0") : vb::trim(coefficientText.toString())));
    result.emplace_back(QStringLiteral("method"), QStringLiteral(""));
    result.emplace_back(QStringLiteral("unit"), unitCount);
    result.emplace_back(QStringLiteral("unitc"), vb::decimalText(unitCount) + unitText);
    result.emplace_back(QStringLiteral("bj"), textOrEmpty(quota.bj));

    // The merge yields the material and machine costs that both the device-material shares and the
    // fee chain need, so it has to come before them.
    const MergedCosts merged = mergeIntoAnalysis(run, run.scratch(kScratch), analysis);

    // Device materials: a line in "%" is that share of the material cost, as a plain factor.
    const int deviceCount = vb::cint(vb::nz(flat[kFlatKindt]));
    if (deviceCount > kDeviceSlots)
        throw UnitPriceError("more device materials than the flattened row holds");
    double deviceTotal = 0;
    for (int i = 1; i <= deviceCount; ++i) {
        const QString unit = textOrEmpty(deviceField(flat, i, kSlotCdw));
        const double price = vb::nz(deviceField(flat, i, kSlotCprice));
        // A "%" line gets code 0, a fixed name, and the merged material cost as its quantity. For
        // example, a material cost of 200 with price 0.05 gives an amount of 10.
        const bool share = unit == QStringLiteral("%");
        const int code = share ? 0 : vb::cint(vb::nz(deviceField(flat, i, kSlotCnn)));
        const QString name =
            share ? QStringLiteral("未计价装置性材料费") : textOrEmpty(deviceField(flat, i, kSlotCtype));
        const double quantity =
            share ? static_cast<double>(merged.materialCost) : vb::nz(deviceField(flat, i, kSlotCnum));
        const double amount = quantity * price;
        deviceTotal += amount;
        analysis.emplace_back(numberedField(QStringLiteral("zn"), i), code);
        analysis.emplace_back(numberedField(QStringLiteral("znm"), i), name);
        analysis.emplace_back(numberedField(QStringLiteral("zdw"), i), unit);
        analysis.emplace_back(numberedField(QStringLiteral("zm"), i), quantity);
        analysis.emplace_back(numberedField(QStringLiteral("znj"), i), price);
        analysis.emplace_back(numberedField(QStringLiteral("zp"), i), amount);
    }
    analysis.emplace_back(QStringLiteral("zkindt"), deviceCount);
    result.emplace_back(QStringLiteral("pricezzcailiao"), deviceTotal);

    // otherDirect is copied into the fees here because Inputs keeps it separately. The device
    // total goes into the chain after the other costs.
    const Labour labour = labourAt(*in.labourRates, hours);
    FeeRates fees = in.fees;
    fees.otherDirect = in.otherDirect;
    const FeeChain chain =
        runFeeChain(labour.cost, merged.materialCost, merged.machineCost, fees, 0, deviceTotal);
    // The per-unit price is narrowed to float before it is widened for storage, so price2 keeps
    // single precision.
    const float perUnit = single(chain.price1 / unitCount);

    addLineCounts(analysis, merged);
    addLabourFields(analysis, labour);
    addCostFields(result, chain, merged, labour.cost);
    // This form always writes priceshashijiacha as 0.
    result.emplace_back(QStringLiteral("priceshashijiacha"), 0.0);
    result.emplace_back(QStringLiteral("price2"), wide(perUnit));
}

// General fee row 1 must have an altitude band, and need is applied to each of rates 1 to 6. Rates
// 3 to 5 are percents turned into fractions, so 3 becomes 0.03. Rate 6 is taken as it stands, as
// the labour factor.
void calculate(Run& run, qint16 nn) {
    Inputs in;
    in.labourRates = &run.labourRates();
    const FeeRow& general = run.feeRow(1);
    if (general.hb.isNull()) throw UnitPriceError("no altitude band");
    for (int k = 1; k <= 6; ++k) need(general.n[k], "general fee rate");
    in.otherDirect = single(general.n[3].value() / 100);
    in.fees.profit = single(general.n[4].value() / 100);
    in.fees.tax = single(general.n[5].value() / 100);
    in.labourFactor = single(general.n[6].value());
    // Altitude is read here, before the transaction opens. physicalForm reads it again through
    // run.altitude().
    run.altitude();

    // Everything from clearing the scratch lines to saving the rows runs inside this transaction.
    UnitPriceTransaction transaction(run);
    // Clearing keeps lines left by an earlier unit price out of this one's merge.
    run.scratch(kScratch).clear();

    const std::optional<FlatRow> flat = run.firstRowOf(kFlat, flatColumns(), nn);
    if (!flat) throw UnitPriceError("no flattened input");
    in.coefficient = single(vb::nz((*flat)[kFlatXsEval]));
    // The existing result and analysis rows for nn are looked up before computing and are handed
    // to saveResultRows.
    const ResultRows rows = run.findResultRows(kResult, kAnalysis, nn);
    FieldValues result{{QStringLiteral("nn"), (*flat)[kFlatNn]},
                       {QStringLiteral("name"), (*flat)[kFlatName]}};
    FieldValues analysis{{QStringLiteral("nn"), (*flat)[kFlatNn]}};

    // This fills in.fees from category 14 before its rates are copied into the result row.
    readCategoryFees(run, kInstallCategory, in.fees);
    addFeeRateFields(result, in.otherDirect, in.fees);

    in.ref = vb::trim(vb::nzText((*flat)[kFlatDe]));
    if (in.ref.isEmpty()) throw UnitPriceError("no quota reference");
    const Quota& quota = run.quota(QuotaKind::Installation, in.ref);
    // The quota's bj chooses the form. Only the physical form adds fields to the analysis row
    // beyond nn.
    if (IsRateFormQuota(quota.bj))
        rateForm(quota, in, *flat, result);
    else
        physicalForm(run, quota, in, *flat, result, analysis);

    run.saveResultRows(kResult, kAnalysis, rows, result, analysis);
}

}  // namespace

// runUnitPrice receives the title and the caption prefix for unit price nn, and calls calculate
// with a Run.
void CalcInstallUnitPrice(AppContext& ctx, qint16 nn) {
    unitprice::runUnitPrice(ctx, QStringLiteral("计算安装单价"), QStringLiteral("安装工程单价第"), nn,
                            calculate);
}

}  // namespace zv
