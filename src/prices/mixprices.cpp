#include "prices/mixprices.h"

#include <cmath>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "common/estimateoptions.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"
#include "prices/basicprices.h"

namespace zv {

namespace {

using vb::Num;

const QString kMixes = QStringLiteral("hnt");
const QString kMaterials = QStringLiteral("jcailiao1");
const QString kStandardMixes = QStringLiteral("bzHNT");
const QString kCoefficients = QStringLiteral("bzhnt-1");
const QString kCode = QStringLiteral("nn");
const QString kBudgetPrice = QStringLiteral("price4");

// The fixed material codes of the mix components.
constexpr int kWater = 5;
constexpr int kSand = 10;
constexpr int kStone = 11;
constexpr int kFlyAsh = 14;
constexpr int kAdmixture = 15;
// The cement of a standard mix that names none: 水泥425#.
constexpr int kDefaultCement = 76;

// A code as the material list keys it: whole codes bound as integers so they match whatever
// numeric type the key column has.
QVariant codeKey(double code) {
    if (std::floor(code) == code && std::fabs(code) < 1e15) return static_cast<qlonglong>(code);
    return code;
}

// The budget price of a material; a code the list lacks is priced 0.
Num budgetPrice(Database& db, const QVariant& code) {
    const std::optional<Row> row = db.seekFirst(kMaterials, kCode, code);
    return row ? Num::fromVariant(row->value(kBudgetPrice)) : Num(0);
}

// Sand and stone enter a mix at no more than their base price; the excess is the unit prices' price
// difference. A code the list lacks is 0 with no cap; an empty budget price takes the base price; an
// empty base price counts as 0, as the unit prices count it, so that the two calculations agree.
Num cappedPrice(Database& db, int code, const Num& basePrice) {
    const std::optional<Row> row = db.seekFirst(kMaterials, kCode, code);
    if (!row) return 0;
    const Num budget = Num::fromVariant(row->value(kBudgetPrice));
    const Num base = vb::nz(basePrice);
    return budget < base ? budget : base;
}

// A component's amount per m3, rounded as stored. A material the mix holds none of (an empty
// quantity included) adds nothing whatever its price; a missing price of one it does hold leaves the
// amount, and so the mix price, empty, which the unit prices refuse rather than price it low.
Num amount(const QVariant& quantity, const Num& price) {
    const Num q = Num::fromVariant(quantity);
    if (q.isEmpty() || q.value() == 0) return 0;
    const Num product = q * price;
    if (product.isEmpty()) return product;
    return ThreeDecimalRounding(product.value());
}

void priceMixes(Database& db) {
    const EstimateOptions options = readEstimateOptions(db);
    if (!options.hasRow(OptionRow::StonePrice))
        throw DbError("xuanxiang: the base prices of sand and stone are missing");

    // One set of component prices serves every mix of the run.
    const Num water = budgetPrice(db, kWater);
    const Num sand = cappedPrice(db, kSand, options.sandBasePrice);
    const Num stone = cappedPrice(db, kStone, options.stoneBasePrice);
    const Num admixture = budgetPrice(db, kAdmixture);
    const Num flyAsh = budgetPrice(db, kFlyAsh);

    // Rows priced before a failure keep their prices.
    KeepingWrites(db, [&] {
        for (const Row& mix : db.readAll(kMixes)) {
            const Num cementCode = Num::fromVariant(mix.value(QStringLiteral("shuinih")));
            if (cementCode.isEmpty()) throw DbError("hnt: a mix without its cement code");
            const Num cement = budgetPrice(db, codeKey(cementCode.value()));

            const Num water3 = amount(mix.value(QStringLiteral("water1")), water);
            const Num cement3 = amount(mix.value(QStringLiteral("shuini1")), cement);
            const Num sand3 = amount(mix.value(QStringLiteral("sha1")), sand);
            const Num stone3 = amount(mix.value(QStringLiteral("shi1")), stone);
            const Num flyAsh3 = amount(mix.value(QStringLiteral("fen1")), flyAsh);
            const Num admixture3 = amount(mix.value(QStringLiteral("wai1")), admixture);
            // The sum of the rounded amounts as stored, not rounded again.
            const Num price = water3 + sand3 + stone3 + cement3 + admixture3 + flyAsh3;

            db.editRow(kMixes, mix.rowid,
                       {{QStringLiteral("water2"), water.toVariant()},
                        {QStringLiteral("sha2"), sand.toVariant()},
                        {QStringLiteral("shi2"), stone.toVariant()},
                        {QStringLiteral("wai2"), admixture.toVariant()},
                        {QStringLiteral("fen2"), flyAsh.toVariant()},
                        {QStringLiteral("shuini2"), cement.toVariant()},
                        {QStringLiteral("water3"), water3.toVariant()},
                        {QStringLiteral("shuini3"), cement3.toVariant()},
                        {QStringLiteral("sha3"), sand3.toVariant()},
                        {QStringLiteral("shi3"), stone3.toVariant()},
                        {QStringLiteral("fen3"), flyAsh3.toVariant()},
                        {QStringLiteral("wai3"), admixture3.toVariant()},
                        {QStringLiteral("price"), price.toVariant()}});
        }
    });
}

// A standard quantity times its aggregate coefficient, rounded as stored; empty when either is.
QVariant scaled(const Num& coefficient, const QVariant& quantity) {
    const Num product = coefficient * Num::fromVariant(quantity);
    if (product.isEmpty()) return product.toVariant();
    return ThreeDecimalRounding(product.value());
}

}  // namespace

void CalcConcreteMixPrices(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("计算混凝土的价格"), QStringLiteral("计算混凝土单价出错! "),
                   [&] { priceMixes(ProjectDatabaseOf(ctx)); });
}

qint64 AddStandardMix(Database& project, Database& shared, qint64 standardRowid, int aggregateChoice) {
    const std::optional<Row> standard = shared.readRow(kStandardMixes, standardRowid);
    if (!standard) throw DbError("bzHNT: the standard mix is gone");
    const std::vector<Row> coefficients = shared.readAll(kCoefficients);
    if (aggregateChoice < 0 || static_cast<size_t>(aggregateChoice) >= coefficients.size())
        throw DbError("bzhnt-1: no coefficients for the aggregate choice");
    const Row& k = coefficients[static_cast<size_t>(aggregateChoice)];
    const Num a = Num::fromVariant(k.value(QStringLiteral("a")));
    const Num b = Num::fromVariant(k.value(QStringLiteral("b")));
    const Num c = Num::fromVariant(k.value(QStringLiteral("c")));
    // The water coefficient has always gone through a single first.
    Num d = Num::fromVariant(k.value(QStringLiteral("d")));
    if (!d.isEmpty()) d = vb::widenSingle(vb::toSingle(d.value()));

    const QVariant name = standard->value(QStringLiteral("name"));
    const QVariant cement = standard->value(QStringLiteral("shuinih"));
    return project.addRow(kMixes,
                          {{QStringLiteral("nn"), standard->value(QStringLiteral("nn"))},
                           {QStringLiteral("name"), name.isNull() ? QVariant(QStringLiteral("")) : name},
                           {QStringLiteral("shuinih"), cement.isNull() ? QVariant(kDefaultCement) : cement},
                           {QStringLiteral("shuini1"), scaled(a, standard->value(QStringLiteral("shuini1")))},
                           {QStringLiteral("sha1"), scaled(b, standard->value(QStringLiteral("sha1")))},
                           {QStringLiteral("shi1"), scaled(c, standard->value(QStringLiteral("shi1")))},
                           {QStringLiteral("water1"), scaled(d, standard->value(QStringLiteral("water1")))},
                           {QStringLiteral("fen1"), standard->value(QStringLiteral("fen1"))},
                           {QStringLiteral("wai1"), standard->value(QStringLiteral("wai1"))}});
}

}  // namespace zv
