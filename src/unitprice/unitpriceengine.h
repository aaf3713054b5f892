#pragma once

// What the building and the installation unit-price calculations share: the basic prices they read,
// quota resolution, resource pricing, percent items, the scratch tables and their merge, the fee
// chain and the writing of a result row with its analysis row.

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "common/database.h"
#include "common/estimateoptions.h"
#include "common/quotadata.h"
#include "common/vbnum.h"
#include "prices/machinecosts.h"

namespace zv {

struct AppContext;

namespace unitprice {
class Run;
}

// While one lives, the unit-price calculations of its context read the labour rates, fee rows,
// altitude coefficients, options, quotas, material, mix and machine prices once and keep their
// prepared statements, instead of once per unit price; and from the first calculation on they
// write inside one transaction, committed when the scope ends, so that a run does not wait for the
// disk once per unit price (each unit price still keeps its all-or-nothing rows inside it). Put one
// around a loop over unit prices, after the flattening and the machine-cost rebuild: while it
// lives nothing but the calculations may change those tables or open a transaction.
class UnitPriceRunScope {
  public:
    explicit UnitPriceRunScope(AppContext& ctx);
    ~UnitPriceRunScope();
    UnitPriceRunScope(const UnitPriceRunScope&) = delete;
    UnitPriceRunScope& operator=(const UnitPriceRunScope&) = delete;

    // The run of the innermost scope of ctx, or null when none lives.
    static unitprice::Run* active(AppContext& ctx);
    // Writes what the run keeps until its end; called before the caller's transaction commits.
    void finish();

  private:
    AppContext& ctx_;
    // Machines priced on demand during the run share one reading of their inputs.
    MachineCostRun machineCosts_;
    std::unique_ptr<unitprice::Run> run_;
    UnitPriceRunScope* outer_;
};

namespace unitprice {

using vb::Num;

// A value the calculations work out in single precision, and that value as a row stores it.
inline float single(double x) {
    return vb::toSingle(x);
}
inline QVariant wide(float x) {
    return vb::widenSingle(x);
}

// A field of a numbered slot of a flattened row: base, slot and suffix ("de1", "xs1eval").
QString slotField(const char* base, int slot, const char* suffix = "");

// Why a unit price cannot be calculated; the calculation shows its own message for any failure.
class UnitPriceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A numbered field name, family followed by the number ("n12", "pay3"), made once per program run:
// an analysis row names a few hundred of them.
const QString& numberedField(const QString& family, int k);

// The value of a field that must hold a number.
double need(const Num& value, const char* what);

// A stored text, or the empty text (not Null) for an empty field: what the results write where the
// rules say that an empty value counts as the empty text.
QString textOrEmpty(const QVariant& value);

// The mix placeholders of building quotas and the range of mix numbers.
inline constexpr int kConcretePlaceholder = 700;
inline constexpr int kMortarPlaceholder = 251;
inline bool isMixCode(int code) {
    return code > 700 && code < 800;
}

// A row of feilu as stored, the fields numbered as in the table: n[1..14], m[1..14].
struct FeeRow {
    QVariant hb;
    std::array<Num, 15> n;
    std::array<Num, 15> m;
};

struct Altitude {
    Num day;
    Num machine;
};

// A quota as the calculations read it.
struct Quota {
    QVariant method;
    QVariant unit;
    Num unitc;
    QVariant bj;
    std::array<Num, 4> day;  // hours per grade, or the four rates of a quota in rate form
    std::vector<QuotaLine> lines;
};

struct Material {
    QString name;
    Num price4;
};

struct Mix {
    QString name;
    Num price;
    Num sha1;
    Num shi1;
};

struct Machine {
    QString name;
    Num price;
};

// A priced resource line of a quota (or a percent-item line), as the scratch tables keep it.
struct ScratchLine {
    int nn = 0;
    QString name;
    Num dj;
    double sl = 0;
    Num hj;
};

// Lines of equal code, name and unit price summed.
struct MergedLine {
    int nn = 0;
    QString name;
    Num dj;
    Num shuliang;
    Num hejia;
};

// The rows a unit price has in its two result tables, when it has them.
struct ResultRows {
    std::optional<qint64> result;
    std::optional<qint64> analysis;
};

// The constant inputs and the look-ups of one run of unit-price calculations. Every value is read
// at its first use, so a run that fails early reads nothing it does not need.
class Run {
  public:
    // A batched run writes its scratch tables once, when it finishes; the caller holds the
    // transaction of the whole run.
    explicit Run(AppContext& ctx, bool batched = false);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Database& project();

    // price2 of the first four rows of man, in single precision. Throws when a row or rate is missing.
    const std::array<float, 4>& labourRates();
    // Row 1, 2 or 3 of feilu by id. Throws when the table has fewer than three rows.
    const FeeRow& feeRow(int row);
    // The coefficients of the band named in feilu row 1, searched for once in the run; throws when
    // the band is empty or unknown.
    const Altitude& altitude();
    const EstimateOptions& options();

    // The quota a reference names, from the book it names or the project's supplementary table.
    // Throws when the reference is empty or names no quota.
    const Quota& quota(QuotaKind kind, const QString& ref);
    const Material* material(int code);
    const Mix* mix(int code);
    // The machine as tdefeiyong holds it. ensureMachine prices a machine not yet there on demand.
    const Machine* machine(int code);
    void ensureMachine(int code);

    // The given columns of the first row whose nn is the number, in stored order.
    std::optional<std::vector<QVariant>> firstRowOf(const QString& table, const QStringList& columns,
                                                    qint16 nn);
    // Throws when the unit price stands in only one of the two tables.
    ResultRows findResultRows(const QString& resultTable, const QString& analysisTable, qint16 nn);
    // Adds both rows, or rewrites the given fields of both found rows: both or neither. A slot
    // beyond the template's fields fails the write.
    void saveResultRows(const QString& resultTable, const QString& analysisTable, const ResultRows& rows,
                        const FieldValues& result, const FieldValues& analysis);

    // The lines of a scratch table as the unit price fills it. No one reads the scratch tables
    // during a calculation, so they are kept here and written when the unit price ends (also when
    // it fails), or, in a batched run, once when the run ends: the tables then hold the lines of the
    // last unit price calculated, those written before a failure included.
    std::vector<ScratchLine>& scratch(const QString& table);
    // Ends a unit price: an unbatched run writes its scratch tables now.
    void endUnitPrice();

    // A statement prepared once per run and executed with the values bound.
    QSqlQuery& execute(Database& db, const QString& sql, const QVariantList& values = {});
    QSqlQuery& prepared(Database& db, const QString& sql);
    static void run(Database& db, QSqlQuery& query, const QVariantList& values);

    // Ends a batched run: the scratch tables get the lines of its last unit price.
    void finish();

  private:
    AppContext& ctx_;
    bool batched_;
    std::optional<std::array<float, 4>> labourRates_;
    std::vector<FeeRow> feeRows_;
    bool feeRowsRead_ = false;
    // The band found, or nothing once the search found none.
    std::optional<Altitude> altitude_;
    bool altitudeSearched_ = false;
    std::optional<EstimateOptions> options_;
    // Node-based maps: the calculations hold references to their values while the maps grow.
    std::map<QString, Quota> quotas_;
    std::unordered_map<int, std::optional<Material>> materials_;
    std::unordered_map<int, std::optional<Mix>> mixes_;
    std::unordered_map<int, Machine> machines_;
    std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
    // Statements by what they do, so that a wide row's statement is found without building its text:
    // the writes by table, kind and field count, each with the field names it was made for.
    std::map<QString, QSqlQuery*> shapes_;
    std::map<QString, std::vector<std::pair<std::vector<QString>, QSqlQuery*>>> writes_;
    // Scratch tables reached by the unit prices since they were last written.
    std::map<QString, std::vector<ScratchLine>> scratch_;
    void writeScratch();
};

// Runs a unit-price calculation with the run of the active scope, whose caller holds the
// transaction, or with a run of its own inside a transaction of its own that keeps what the unit
// price wrote also when it fails (a commit that fails is its failure).
template <typename Work>
void withRun(AppContext& ctx, Work&& work) {
    if (Run* run = UnitPriceRunScope::active(ctx)) {
        work(*run);
        return;
    }
    Run run(ctx);
    KeepingWrites(run.project(), [&] { work(run); });
}

// One unit price calculated the way every calculation runs (RunCalculation), with the run of the
// active scope or one of its own; a failure shows the title and the unit price's failure text.
void runUnitPrice(AppContext& ctx, const QString& title, const QString& failurePrefix, qint16 nn,
                  void (*calculate)(Run& run, qint16 nn));

// Writes made all or nothing inside the caller's transaction: undone unless keep() was called.
class Savepoint {
  public:
    Savepoint(Run& run, const QString& name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void keep();

  private:
    Run& run_;
    QString name_;
    bool open_ = true;
};

// The writes of one unit price: its scratch lines are written when it ends, also when it fails. The
// transaction that keeps them is the run's caller's (withRun, or the loop over a batched run).
class UnitPriceTransaction {
  public:
    explicit UnitPriceTransaction(Run& run);
    ~UnitPriceTransaction();
    UnitPriceTransaction(const UnitPriceTransaction&) = delete;
    UnitPriceTransaction& operator=(const UnitPriceTransaction&) = delete;

  private:
    Run& run_;
};

// --- Resource pricing

// The sand, stone and block-stone base prices of the building calculation.
struct BasePrices {
    double sand = 0;
    double stone = 0;
    float block = 0;
};

enum class MaterialGroup { Other, Sand, Stone, BlockStone };
MaterialGroup materialGroup(int code);

// A resource line of a building quota line: mixes at their mix price, sand and stone at no more
// than their base price, machines at their machine-hour cost; every unit price in single precision.
ScratchLine priceBuildingLine(Run& run, int code, double coefficient, double quantity,
                              const BasePrices& bases);
// A resource line of an installation quota: materials and machines at their prices as stored, an
// empty price leaving the unit price and amount empty.
ScratchLine priceInstallLine(Run& run, int code, double coefficient, double quantity);

// --- Percent items

// The percentages a quota (line) carries, per percent item, and which of them it carries.
class PercentSums {
  public:
    // False for a code that is no percent item of this kind of quota.
    bool add(int code, double percent, QuotaKind kind);
    bool present(int code) const;
    double sum(int code) const;

  private:
    static int index(int code);
    std::array<double, 5> sums_{};
    std::array<bool, 5> present_{};
};

// Appends the percent-item lines of a quota (line) to its priced lines, in the order 999, 9999,
// 998 (then 990 and 9900 for installation), each computed from the lines before it. Building lines
// carry the amount only (no unit price, quantity 1E-6); installation lines carry the base as unit
// price and the percentage ÷ 100 as quantity. labour is the quota (line)'s labour cost.
void appendPercentItems(std::vector<ScratchLine>& lines, const PercentSums& sums, double labour,
                        QuotaKind kind);

// --- Merge

// The materials (codes below 1000) or machines (above 1000) among the lines, lines of equal code,
// name (ignoring case) and unit price summed in their order, groups whose quantities sum to 0
// dropped, ordered by code, name and unit price; the amount of a group whose amounts are all empty
// stays empty. What "group by nn, name, dj having sum(sl) <> 0" gives over the scratch table.
std::vector<MergedLine> mergeLines(const std::vector<ScratchLine>& lines, bool machines);

// --- Analysis slots

// Writes merged line k into the slot fields n, nm, nj, m and p of an analysis row; machine lines
// carry the machine coefficient in their quantity and amount.
void addSlotFields(FieldValues& fields, int k, const MergedLine& line, double factor = 1);

// The merged lines of a unit price with their costs in single precision, the machines' at the
// altitude's machine coefficient.
struct MergedCosts {
    std::vector<MergedLine> materials;
    std::vector<MergedLine> machines;
    float materialCost = 0;
    float machineCost = 0;
};

// Merges a unit price's priced lines and writes them into the analysis slots, materials first.
// Throws when there are machines and the machine coefficient is empty.
MergedCosts mergeIntoAnalysis(Run& run, const std::vector<ScratchLine>& lines, FieldValues& analysis);

// kindt, kindm and kindc of an analysis row: how many slots the merged lines fill.
void addLineCounts(FieldValues& analysis, const MergedCosts& merged);

// The labour of a unit price: its hours per grade at the grades' rates.
struct Labour {
    std::array<double, 4> hours{};
    std::array<double, 4> pay{};
    float cost = 0;  // in single precision
};
Labour labourAt(const std::array<float, 4>& rates, const std::array<double, 4>& hours);

// day1..day4 and pay1..pay4 of an analysis row.
void addLabourFields(FieldValues& analysis, const Labour& labour);

// --- Fee chain

struct FeeRates {
    float otherDirect = 0;  // 其他直接费 rate
    float site = 0;         // 现场经费 rate of the fee category
    float indirect = 0;     // 间接费 rate of the fee category
    float profit = 0;
    float tax = 0;
    bool siteOnLabour = false;
    bool indirectOnLabour = false;
};

struct FeeChain {
    float zhijie = 0;           // ZJ
    float qitazhijie = 0;       // QT
    float xianchang = 0;        // XC
    float zhijiegongcheng = 0;  // ZG
    float jianjie = 0;          // JJ
    float jihualirun = 0;       // LR
    float shuijin = 0;          // SJ
    float price1 = 0;
    float siteBase = 0;      // jsxc
    float indirectBase = 0;  // jsjj
};

// The fee chain of a physical unit price, every value in single precision. A building unit price
// adds its taxed price difference to the total; an installation one taxes its device materials with
// the rest and adds them after the tax.
FeeChain runFeeChain(float labour, float materials, float machines, const FeeRates& rates,
                     float priceDifference, std::optional<double> deviceMaterials);

// The site and indirect rates of a fee category (1 to 14), from feilu rows 2 and 3, each with the
// flag that takes it on labour alone. Throws when one of them is empty.
void readCategoryFees(Run& run, int category, FeeRates& fees);

// The five rates a result row keeps beside its amounts.
void addFeeRateFields(FieldValues& result, float otherDirect, const FeeRates& fees);

// The fields of a fee chain in a result row.
void addFeeChainFields(FieldValues& fields, const FeeChain& chain);

// The fee chain of a physical unit price with its material, machine and labour costs.
void addCostFields(FieldValues& result, const FeeChain& chain, const MergedCosts& merged, float labourCost);

// The failure message of a unit price: "建筑工程单价第[12]号有错误!".
QString failureText(const QString& prefix, qint16 nn);

}  // namespace unitprice
}  // namespace zv
