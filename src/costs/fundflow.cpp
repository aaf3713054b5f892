#include "costs/fundflow.h"

#include <cmath>
#include <optional>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "costs/totalestimate.h"

namespace zv {

namespace {

using vb::Num;

const QString kFlow = QStringLiteral("zongliuliang");
const QString kHeji = QStringLiteral("heji");
constexpr int kTotal = YearSeries::Total;

// The conversions that an empty value cannot go through: it ends the run.
float single(const Num& x) {
    if (x.isEmpty()) throw vb::TypeMismatchError();
    return vb::toSingle(x.value());
}
Num widened(float x) {
    return vb::widenSingle(x);
}
vb::Currency fourDecimals(const Num& x) {
    if (x.isEmpty()) throw vb::TypeMismatchError();
    return vb::Currency::fromDouble(x.value());
}

Num power(const Num& base, int exponent) {
    if (base.isEmpty()) return {};
    const double result = std::pow(base.value(), exponent);
    if (!std::isfinite(result)) throw vb::OverflowError();
    return result;
}

bool isWholeBetween(const Num& x, int low, int high) {
    return !x.isEmpty() && x.value() == std::floor(x.value()) && x.value() >= low && x.value() <= high;
}

// Sums entries in the order given, starting from the first.
Num sumOf(std::initializer_list<Num> terms) {
    std::optional<Num> sum;
    for (const Num& term : terms) sum = sum ? *sum + term : term;
    return sum.value_or(Num(0.0));
}

// A year loop that runs past year 8 reaches a field the table does not have.
void requireYearField(int year) {
    if (year > 8) throw DbError(QStringLiteral("zongliuliang 没有字段 x%1").arg(year).toStdString());
}

YearSeries seriesOf(const Row& row) {
    YearSeries series;
    for (int k = 1; k <= 8; ++k) series[k] = Num::fromVariant(row.value(yearField(k)));
    series[kTotal] = Num::fromVariant(row.value(kHeji));
    return series;
}

// The payment rows of one works group (rows first to first + 5: fund flow, works, advances paid,
// advance recovery, retention withheld, retention repaid); returns the group's fund flow.
YearSeries worksGroup(FundFlowRun& run, const YearSeries& w, int first) {
    const Num& x1 = run.x[1];
    const Num& x6 = run.x[6];
    const Num& x7 = run.x[7];
    const Num& x8 = run.x[8];
    const Num& W = w[kTotal];

    // Advances paid: the works advance, halved over years 1 and 2 when the period is above three
    // years, and each year's material advance on the next year's works.
    Num A1 = 0.0;
    Num A2 = 0.0;
    if (x1 <= 3) {
        A1 = (W * x6) / 100.0;
    } else {
        A1 = ((W * x6) / 100.0) / 2.0;
        A2 = A1;
    }
    Num M[9];
    M[0] = 0.0;
    for (int k = 1; k <= 7; ++k) M[k] = (w[k + 1] * x8) / 100.0;
    M[8] = (Num(0.0) * x8) / 100.0;
    YearSeries advances;
    advances[1] = A1 + M[1];
    advances[2] = A2 + M[2];
    for (int k = 3; k <= 8; ++k) advances[k] = M[k];
    Num advancesTotal = A1 + A2;
    for (int k = 1; k <= 8; ++k) advancesTotal = advancesTotal + M[k];
    advances[kTotal] = advancesTotal;
    run.writeRow(first + 2, advances);

    // Advance recovery: x7 % of each year's works once the cumulative works pass 30 % of the
    // total (in the crossing year only the part above it), until the advance is repaid; with it the
    // material advance of the year before. Instalments and their running sum are singles.
    const Num advance = (W * x6) / 100.0;
    const Num threshold = W * 0.3;
    if (x1.isEmpty()) throw vb::TypeMismatchError();
    YearSeries recovery;
    float R[9] = {};
    Num cumulative = 0.0;
    float S = 0;
    bool started = false;
    int written = 0;
    for (int i = 1; Num(i) <= x1; ++i) {
        requireYearField(i);
        cumulative = cumulative + w[i];
        bool last = false;
        if (started && cumulative > threshold) {
            R[i] = single((w[i] * x7) / 100.0);
            S = vb::toSingle(double(S) + double(R[i]));
            if (Num(S) > advance) {
                R[i] = single(advance - Num(vb::toSingle(double(S) - double(R[i]))));
                last = true;
            }
        } else if (!started && cumulative > threshold) {
            started = true;
            R[i] = single(((cumulative - threshold) * x7) / 100.0);
            if (Num(R[i]) > advance) {
                R[i] = single(advance);
                last = true;
            } else {
                S = vb::toSingle(double(S) + double(R[i]));
            }
        } else {
            R[i] = 0;
        }
        recovery[i] = -widened(R[i]) - M[i - 1];
        written = i;
        if (last) break;
    }
    for (int j = written + 1; j <= 8; ++j) {
        R[j] = 0;
        recovery[j] = -M[j - 1];
    }
    double instalments = 0;
    for (int k = 1; k <= 8; ++k) instalments += R[k];
    Num recoveryTotal = widened(vb::toSingle(instalments));
    for (int k = 1; k <= 8; ++k) recoveryTotal = recoveryTotal + M[k];
    recovery[kTotal] = -recoveryTotal;
    run.writeRow(first + 3, recovery);

    // Retention: 5 % of each year's works until 2.5 % of the total is withheld, all of it repaid
    // in the last year of the period.
    const Num cap = W * 0.025;
    YearSeries retention;
    Num T[9];
    Num withheld = 0.0;
    written = 0;
    for (int i = 1; Num(i) <= x1; ++i) {
        requireYearField(i);
        T[i] = w[i] * 0.05;
        withheld = withheld + T[i];
        bool last = false;
        if (withheld > cap) {
            T[i] = T[i] + (cap - withheld);
            last = true;
        }
        retention[i] = -T[i];
        written = i;
        if (last) break;
    }
    for (int j = written + 1; j <= 8; ++j) {
        T[j] = 0.0;
        retention[j] = 0.0;
    }
    const Num U = sumOf({T[1], T[2], T[3], T[4], T[5], T[6], T[7], T[8]});
    retention[kTotal] = -U;
    run.writeRow(first + 4, retention);

    YearSeries repaid;
    for (int j = 1; j <= 8; ++j) repaid[j] = Num(j) == x1 ? U : Num(0.0);
    repaid[kTotal] = isWholeBetween(x1, 1, 8) ? U : Num(0.0);
    run.writeRow(first + 5, repaid);

    // The group's fund flow from the five rows as stored.
    YearSeries rows[5];
    for (int r = 0; r < 5; ++r) rows[r] = run.readRow(first + 1 + r);
    YearSeries flow;
    for (int k = 1; k <= kTotal; ++k)
        flow[k] = sumOf({rows[0][k], rows[1][k], rows[2][k], rows[3][k], rows[4][k]});
    run.writeRow(first, flow);
    return flow;
}

// The share of year j's main equipment paid in year k, for a delivery period of 1 to 4 years:
// [d - 1][k - 1][j - 1]. Shares falling before year 1 or after year 8 are paid in those years.
constexpr double kMainEquipmentShares[4][8][8] = {
    {{0.90, 0.15, 0, 0, 0, 0, 0, 0},
     {0.10, 0.75, 0.15, 0, 0, 0, 0, 0},
     {0, 0.10, 0.75, 0.15, 0, 0, 0, 0},
     {0, 0, 0.10, 0.75, 0.15, 0, 0, 0},
     {0, 0, 0, 0.10, 0.75, 0.15, 0, 0},
     {0, 0, 0, 0, 0.10, 0.75, 0.15, 0},
     {0, 0, 0, 0, 0, 0.10, 0.75, 0.15},
     {0, 0, 0, 0, 0, 0, 0.10, 0.85}},
    {{0.90, 0.40, 0.15, 0, 0, 0, 0, 0},
     {0.10, 0.50, 0.25, 0.15, 0, 0, 0, 0},
     {0, 0.10, 0.50, 0.25, 0.15, 0, 0, 0},
     {0, 0, 0.10, 0.50, 0.25, 0.15, 0, 0},
     {0, 0, 0, 0.10, 0.50, 0.25, 0.15, 0},
     {0, 0, 0, 0, 0.10, 0.50, 0.25, 0.15},
     {0, 0, 0, 0, 0, 0.10, 0.50, 0.25},
     {0, 0, 0, 0, 0, 0, 0.10, 0.60}},
    {{0.90, 0.50, 0.40, 0.15, 0, 0, 0, 0},
     {0.10, 0.40, 0.10, 0.25, 0.15, 0, 0, 0},
     {0, 0.10, 0.40, 0.10, 0.25, 0.15, 0, 0},
     {0, 0, 0.10, 0.40, 0.10, 0.25, 0.15, 0},
     {0, 0, 0, 0.10, 0.40, 0.10, 0.25, 0.15},
     {0, 0, 0, 0, 0.10, 0.40, 0.10, 0.25},
     {0, 0, 0, 0, 0, 0.10, 0.40, 0.10},
     {0, 0, 0, 0, 0, 0, 0.10, 0.50}},
    {{0.90, 0.60, 0.50, 0.40, 0.15, 0, 0, 0},
     {0.10, 0.30, 0.10, 0.10, 0.25, 0.15, 0, 0},
     {0, 0.10, 0.30, 0.10, 0.10, 0.25, 0.15, 0},
     {0, 0, 0.10, 0.30, 0.10, 0.10, 0.25, 0.15},
     {0, 0, 0, 0.10, 0.30, 0.10, 0.10, 0.25},
     {0, 0, 0, 0, 0.10, 0.30, 0.10, 0.10},
     {0, 0, 0, 0, 0, 0.10, 0.30, 0.10},
     {0, 0, 0, 0, 0, 0, 0.10, 0.40}},
};

void requireDeliveryPeriod(const Num& x10) {
    if (!isWholeBetween(x10, 1, 4))
        throw ScheduleInputError(QStringLiteral("主要设备到货周期(年)只能是1、2、3或4"));
}

Num totalOfYears(const YearSeries& s) {
    return sumOf({s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]});
}

}  // namespace

ScheduleInputError::ScheduleInputError(const QString& reason)
    : std::runtime_error(reason.toStdString()), reason_(reason) {}

FundFlowRun::FundFlowRun(Database& db) : db(db) {
    for (const Row& row : db.readAll(kFlow)) rows_.push_back(row.rowid);
}

qint64 FundFlowRun::rowid(int row) const {
    if (row < 1 || row > static_cast<int>(rows_.size()))
        throw DbError(QStringLiteral("zongliuliang 没有第 %1 行").arg(row).toStdString());
    return rows_[static_cast<size_t>(row - 1)];
}

void FundFlowRun::writeRow(int row, const YearSeries& values) {
    FieldValues fields;
    for (int k = 1; k <= 8; ++k) fields.emplace_back(yearField(k), values[k].toVariant());
    fields.emplace_back(kHeji, values[kTotal].toVariant());
    db.editRow(kFlow, rowid(row), fields);
}

YearSeries FundFlowRun::readRow(int row) {
    const std::optional<Row> stored = db.readRow(kFlow, rowid(row));
    if (!stored) throw DbError("zongliuliang 的行已不在");
    return seriesOf(*stored);
}

void LoadFundFlowInputs(FundFlowRun& run) {
    run.x = ReadScheduleParameters(run.db);
    requireDeliveryPeriod(run.x[10]);
    const std::vector<Row> yearly = run.db.readAll(QStringLiteral("zongyear"));
    const auto yearlyRow = [&yearly](int row) {
        if (row > static_cast<int>(yearly.size()))
            throw DbError(QStringLiteral("zongyear 没有第 %1 行").arg(row).toStdString());
        return seriesOf(yearly[static_cast<size_t>(row - 1)]);
    };
    run.building = yearlyRow(1);
    run.writeRow(2, run.building);
    run.installation = yearlyRow(4);
    run.writeRow(8, run.installation);
    run.equipment = yearlyRow(7);
    run.independent = yearlyRow(10);
    run.writeRow(16, run.independent);
}

void CalcWorksPaymentRows(FundFlowRun& run) {
    run.buildingFlow = worksGroup(run, run.building, 1);
    run.installationFlow = worksGroup(run, run.installation, 7);
}

void CalcEquipmentPaymentRows(FundFlowRun& run) {
    const Num& x1 = run.x[1];
    const Num& x9 = run.x[9];
    requireDeliveryPeriod(run.x[10]);
    const auto& shares = kMainEquipmentShares[static_cast<int>(run.x[10].value()) - 1];
    const YearSeries& Y7 = run.equipment;

    // Main equipment: paid ahead of its year by the delivery schedule; what falls in the year
    // after the construction period is paid in its last year.
    YearSeries main;
    for (int k = 1; k <= 8; ++k) {
        std::optional<Num> paid;
        for (int j = 8; j >= 1; --j) {
            const double share = shares[k - 1][j - 1];
            if (share == 0) continue;
            const Num term = ((Y7[j] * x9) / 100.0) * share;
            paid = paid ? *paid + term : term;
        }
        main[k] = *paid;
    }
    if (!isWholeBetween(x1, 1, 8)) throw DbError("施工工期不是1至8年");
    const int period = static_cast<int>(x1.value());
    if (period < 8) {
        main[period] = main[period] + main[period + 1];
        main[period + 1] = 0.0;
    }
    main[kTotal] = totalOfYears(main);
    run.writeRow(14, main);

    // The rest of the equipment: 15 % a year ahead.
    Num r[10];
    for (int j = 1; j <= 8; ++j) r[j] = Y7[j] * (Num(1.0) - (x9 / 100.0));
    YearSeries rest;
    rest[1] = r[1] + r[2] * 0.15;
    for (int k = 2; k <= 7; ++k) rest[k] = r[k] * 0.85 + r[k + 1] * 0.15;
    rest[8] = r[8] * 0.85;
    rest[kTotal] = totalOfYears(rest);
    run.writeRow(15, rest);

    const YearSeries storedMain = run.readRow(14);
    const YearSeries storedRest = run.readRow(15);
    for (int i = 1; i <= kTotal; ++i) run.equipmentFlow[i] = storedMain[i] + storedRest[i];
    run.writeRow(13, run.equipmentFlow);
}

void CalcContingencyAndInterestRows(FundFlowRun& run) {
    const ScheduleParameters& x = run.x;
    const YearSeries& F1 = run.buildingFlow;
    const YearSeries& F7 = run.installationFlow;
    const YearSeries& F13 = run.equipmentFlow;

    // The independent costs enter the fund-flow total and the static total as singles.
    YearSeries E;
    for (int k = 1; k <= kTotal; ++k) E[k] = widened(single(run.independent[k]));

    YearSeries flowTotal;
    for (int k = 1; k <= kTotal; ++k) flowTotal[k] = ((F1[k] + F7[k]) + F13[k]) + E[k];
    run.writeRow(17, flowTotal);

    // The basic contingency is a rate on the yearly investment, not on the fund flow.
    YearSeries& C = run.basicContingency;
    for (int k = 1; k <= kTotal; ++k)
        C[k] = ((((run.building[k] + run.installation[k]) + run.equipment[k]) + run.independent[k]) * x[2]) /
               100.0;
    run.writeRow(18, C);

    YearSeries& S = run.staticTotal;
    for (int k = 1; k <= kTotal; ++k) S[k] = (((F1[k] + F7[k]) + F13[k]) + E[k]) + C[k];
    run.writeRow(19, S);

    // Year n carries n full years of price rise.
    YearSeries& P = run.priceContingency;
    for (int n = 1; n <= 8; ++n) P[n] = S[n] * (power(Num(1.0) + x[3] / 100.0, n) - 1.0);
    P[kTotal] = totalOfYears(P);
    run.writeRow(20, P);

    // Interest during construction: each year's base is the loans and interest of the years before
    // and half of its own loan, in four decimals.
    if (!isWholeBetween(x[1], 1, 8)) throw DbError("施工工期不是1至8年");
    const int period = static_cast<int>(x[1].value());
    Num L[9];
    Num I[9];
    for (int n = 1; n <= period; ++n) {
        L[n] = ((S[n] + P[n]) * x[5]) / 100.0;
        Num base;
        if (n == 1) {
            base = ((Num(0.5) * (S[1] + P[1])) * x[5]) / 100.0;
        } else {
            base = L[1] + I[1];
            for (int m = 2; m < n; ++m) base = (base + L[m]) + I[m];
            base = base + Num(0.5) * L[n];
        }
        I[n] = (Num(fourDecimals(base).toDouble()) * x[4]) / 100.0;
    }
    YearSeries interest;
    Num interestTotal = I[1];
    for (int n = 2; n <= period; ++n) interestTotal = interestTotal + I[n];
    for (int n = 1; n <= 8; ++n) interest[n] = n <= period ? I[n] : Num(0.0);
    interest[kTotal] = interestTotal;
    run.writeRow(21, interest);
    // Later rows take the interest as stored.
    const YearSeries& R = run.interest = run.readRow(21);

    YearSeries& D = run.dynamicTotal;
    for (int n = 1; n <= 8; ++n) D[n] = widened(single((R[n] + S[n]) + P[n]));
    D[kTotal] = widened(single((S[kTotal] + R[kTotal]) + P[kTotal]));
    run.writeRow(22, D);
}

void WriteFundFlowAndTotalEstimate(Database& db) {
    // Rows written before a failure stay written, as they always did row by row.
    KeepingWrites(db, [&] {
        FundFlowRun run(db);
        LoadFundFlowInputs(run);
        CalcWorksPaymentRows(run);
        CalcEquipmentPaymentRows(run);
        CalcContingencyAndInterestRows(run);
        BuildTotalEstimateTable(run);
    });
}

void CalcFundFlowAndTotalEstimate(AppContext& ctx) {
    QString text = kTotalEstimateFailed;
    RunCalculation(ctx, kTotalEstimateTitle, text, [&] {
        try {
            WriteFundFlowAndTotalEstimate(ProjectDatabaseOf(ctx));
        } catch (const ScheduleInputError& e) {
            text += e.reason();
            throw;
        }
    });
}

}  // namespace zv
