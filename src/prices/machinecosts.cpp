#include "prices/machinecosts.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <optional>
#include <stdexcept>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"

namespace zv {

using vb::Num;

namespace {

const QString kTdefeiyong = QStringLiteral("tdefeiyong");
const QString kBujjixie = QStringLiteral("bujjixie");
const QString kBujjixiezushi = QStringLiteral("bujjixiezushi");
const QString kJcailiao1 = QStringLiteral("jcailiao1");
const QString kMan = QStringLiteral("man");

// The six cost components in the order tdefeiyong and the group sums keep them.
const std::array<QString, 6> kComponents{QStringLiteral("zhejiu"), QStringLiteral("xiuli"),
                                         QStringLiteral("anchai"), QStringLiteral("rengong"),
                                         QStringLiteral("dongli"), QStringLiteral("qita")};
const QString kPrice = QStringLiteral("price");

// The group calculation keeps its members in a fixed array of this size.
constexpr int kMaxGroupSlots = 7;

class MachineCostError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

Database& sharedDatabase(AppContext& ctx) {
    if (!ctx.SharedDatabase) throw MachineCostError("no shared database");
    return *ctx.SharedDatabase;
}

// Machine operators are paid at grade 3, the third row of man in stored order.
Num operatorRate(Database& db) {
    Query query = db.exec(QStringLiteral("SELECT price2 FROM man ORDER BY rowid LIMIT 1 OFFSET 2"));
    if (!query.next()) throw MachineCostError("man has no third row");
    return Num::fromVariant(query.value(0));
}

// Budget prices of the fuel and power materials 1 to 6. A material missing from the list costs
// nothing; so does one whose price is still empty (the list is rebuilt with empty prices, and the
// pair runs before the material prices are computed), rather than emptying every machine's cost.
std::array<double, 6> fuelPrices(Database& db) {
    std::array<double, 6> prices{};
    for (int k = 1; k <= 6; ++k) {
        const auto row = db.seekFirst(kJcailiao1, QStringLiteral("nn"), k);
        if (row) prices[k - 1] = vb::nz(row->value(QStringLiteral("price4")));
    }
    return prices;
}

// The class-one factor of standard machines: n1 of the first fee row.
Num classOneFactor(Database& db) {
    Query query = db.exec(QStringLiteral("SELECT n1 FROM feilu ORDER BY id LIMIT 1"));
    if (!query.next()) throw MachineCostError("feilu has no first row");
    return Num::fromVariant(query.value(0));
}

Num numField(const Row& row, const QString& field) {
    return Num::fromVariant(row.value(field));
}

QString consumption(int k) {
    return QStringLiteral("m%1").arg(k);
}

void supplementaryMachineCosts(AppContext& ctx) {
    Database& db = ProjectDatabaseOf(ctx);
    // A missing table leaves tdefeiyong as it was.
    RequireTables(db, {kBujjixie, kJcailiao1, kMan, kTdefeiyong});
    KeepingWrites(db, [&] {
        db.deleteAll(kTdefeiyong);

        const Num rate = operatorRate(db);
        const std::array<double, 6> fuel = fuelPrices(db);

        // The machine's own figures are used as stored: an empty one empties what is computed from it.
        for (const Row& machine : db.readAll(kBujjixie)) {
            const Num rengong = rate * numField(machine, QStringLiteral("day1"));
            Num dongli = numField(machine, consumption(1)) * fuel[0];
            for (int k = 2; k <= 6; ++k) dongli += numField(machine, consumption(k)) * fuel[k - 1];
            const Num zhejiu = numField(machine, QStringLiteral("zhejiu"));
            const Num xiuli = numField(machine, QStringLiteral("xiuli"));
            const Num anchai = numField(machine, QStringLiteral("anchai"));
            const Num qita = numField(machine, QStringLiteral("qita"));
            const Num price = zhejiu + xiuli + anchai + rengong + dongli + qita;

            db.editRow(kBujjixie, machine.rowid,
                       {{QStringLiteral("rengong"), rengong.toVariant()},
                        {QStringLiteral("dongli"), dongli.toVariant()},
                        {kPrice, price.toVariant()}});
            db.addRow(kTdefeiyong, {{QStringLiteral("nn"), machine.value(QStringLiteral("nn"))},
                                    {QStringLiteral("name"), machine.value(QStringLiteral("name"))},
                                    {QStringLiteral("unit"), machine.value(QStringLiteral("unit"))},
                                    {QStringLiteral("zhejiu"), zhejiu.toVariant()},
                                    {QStringLiteral("xiuli"), xiuli.toVariant()},
                                    {QStringLiteral("anchai"), anchai.toVariant()},
                                    {QStringLiteral("rengong"), rengong.toVariant()},
                                    {QStringLiteral("dongli"), dongli.toVariant()},
                                    {QStringLiteral("qita"), qita.toVariant()},
                                    {kPrice, price.toVariant()}});
        }
    });
}

// The group's slot f: member number and count. Throws for a slot the table or the group
// calculation does not have, and for an empty member number.
std::pair<qint16, double> groupSlot(const Row& group, int f) {
    const QString numberField = QStringLiteral("n%1").arg(f);
    const QString countField = QStringLiteral("m%1").arg(f);
    if (f > kMaxGroupSlots || group.record.indexOf(numberField) < 0 || group.record.indexOf(countField) < 0)
        throw MachineCostError("member slot beyond the group table");
    const Num number = numField(group, numberField);
    if (number.isEmpty()) throw MachineCostError("member slot without a machine number");
    return {vb::cint(number.value()), vb::nz(group.value(countField))};
}

void machineGroupCosts(AppContext& ctx) {
    Database& db = ProjectDatabaseOf(ctx);
    // The members priced on demand share one reading of their inputs.
    MachineCostRun members;
    KeepingWrites(db, [&] {
        for (const Row& group : db.readAll(kBujjixiezushi)) {
            // Sums of the six components and of the members' totals.
            std::array<double, 6> sums{};
            double total = 0;

            const int slotCount = vb::cint(vb::nz(group.value(QStringLiteral("kindt"))));
            if (slotCount == 0) continue;  // an unused group keeps its earlier sums and gets no row
            for (int f = 1; f <= slotCount; ++f) {
                const auto [member, count] = groupSlot(group, f);
                CalcMachineHourCost(ctx, member);
                // Found at once: the on-demand row was written on this same connection.
                const auto row = db.seekFirst(kTdefeiyong, QStringLiteral("nn"), member);
                if (!row) continue;  // its pricing failed and said so; the member counts 0
                for (size_t c = 0; c < kComponents.size(); ++c)
                    sums[c] += count * vb::nz(row->value(kComponents[c]));
                total += count * vb::nz(row->value(kPrice));
            }

            const auto& [zhejiu, xiuli, anchai, rengong, dongli, qita] = sums;
            FieldValues costs;
            for (size_t c = 0; c < kComponents.size(); ++c) costs.emplace_back(kComponents[c], sums[c]);
            costs.emplace_back(kPrice, total);

            FieldValues groupFields = costs;
            groupFields.emplace_back(QStringLiteral("pricefeiyong1"), zhejiu + xiuli + anchai);
            groupFields.emplace_back(QStringLiteral("pricefeiyong2"), rengong + dongli);
            groupFields.emplace_back(QStringLiteral("pricefeiyong3"), qita);
            db.editRow(kBujjixiezushi, group.rowid, groupFields);

            // A group that served as a member of an earlier group already has the blank on-demand row
            // under its number; that row takes the group's costs, so later lookups do not price it at 0.
            const QVariant number = group.value(QStringLiteral("nn"));
            FieldValues rowFields{{QStringLiteral("nn"), number},
                                  {QStringLiteral("name"), group.value(QStringLiteral("name"))},
                                  {QStringLiteral("unit"), group.value(QStringLiteral("unit"))}};
            rowFields.insert(rowFields.end(), costs.begin(), costs.end());
            if (const auto existing = db.seekFirst(kTdefeiyong, QStringLiteral("nn"), number))
                db.editRow(kTdefeiyong, existing->rowid, rowFields);
            else
                db.addRow(kTdefeiyong, rowFields);
        }
    });
}

struct MachineCostInputs {
    Num factor;
    Num rate;
    std::array<double, 6> fuel{};
};

MachineCostInputs readInputs(Database& db) {
    return {classOneFactor(db), operatorRate(db), fuelPrices(db)};
}

// What the run that is going on keeps, if one is (see MachineCostRun): the inputs, and the standard
// machines by code once the first is needed, each the first row of its code in stored order.
struct RunCache {
    std::optional<MachineCostInputs> inputs;
    std::optional<QHash<double, QVariantList>> standard;
};
RunCache* g_run = nullptr;

// The figures of a standard machine that the costs use, in this order.
const QString kStandardFigures =
    QStringLiteral("name, unit, zhejiu, xiuli, anchai, day1, qita, m1, m2, m3, m4, m5, m6");

std::optional<QVariantList> standardMachine(Database& shared, qint16 nn) {
    if (!g_run)
        return shared.readFirst(
            QStringLiteral("SELECT %1 FROM tde WHERE nn = ? COLLATE NOCASE ORDER BY rowid LIMIT 1")
                .arg(kStandardFigures),
            {nn});
    if (!g_run->standard) {
        // A run prices most of the table: one read of it costs less than a lookup per machine.
        QHash<double, QVariantList> machines;
        Query query =
            shared.exec(QStringLiteral("SELECT nn, %1 FROM tde ORDER BY rowid").arg(kStandardFigures));
        const int count = query.record().count();
        while (query.next()) {
            // A code stored as text equals no number the lookup is given.
            const QVariant code = query.value(0);
            if (code.isNull() || code.typeId() == QMetaType::QString) continue;
            if (machines.contains(code.toDouble())) continue;
            QVariantList figures;
            figures.reserve(count - 1);
            for (int i = 1; i < count; ++i) figures.push_back(query.value(i));
            machines.insert(code.toDouble(), figures);
        }
        g_run->standard = std::move(machines);
    }
    const auto found = g_run->standard->constFind(nn);
    if (found == g_run->standard->constEnd()) return std::nullopt;
    return *found;
}

void machineHourCost(AppContext& ctx, qint16 nn) {
    Database& db = ProjectDatabaseOf(ctx);
    // The common path of every machine line: one indexed lookup of one field, no write.
    if (db.seekField(kTdefeiyong, QStringLiteral("nn"), nn, QStringLiteral("nn"))) return;

    Database& shared = sharedDatabase(ctx);
    MachineCostInputs inputs;
    if (g_run) {
        if (!g_run->inputs) g_run->inputs = readInputs(db);
        inputs = *g_run->inputs;
    } else {
        inputs = readInputs(db);
    }
    const Num& factor = inputs.factor;
    const Num& rate = inputs.rate;
    const std::array<double, 6>& fuel = inputs.fuel;

    // No transaction of its own: the one write joins the caller's transaction when there is one.
    const auto standard = standardMachine(shared, nn);
    if (!standard) {
        FieldValues blank{{QStringLiteral("nn"), nn},
                          {QStringLiteral("name"), QStringLiteral(" ")},
                          {QStringLiteral("unit"), QStringLiteral(" ")}};
        for (const QString& component : kComponents) blank.emplace_back(component, 0.0);
        blank.emplace_back(kPrice, 0.0);
        db.addRow(kTdefeiyong, blank);
        return;
    }

    // Empty figures of the standard table count as 0; consumption k stands at 6 + k.
    const auto value = [&](int column) { return vb::nz(standard->at(column)); };
    const Num zhejiu = value(2) * factor;
    const Num xiuli = value(3) * factor;
    const Num anchai = value(4) * factor;
    const Num rengong = value(5) * rate;
    double dongli = value(7) * fuel[0];
    for (int k = 2; k <= 6; ++k) dongli += value(6 + k) * fuel[k - 1];
    const double qita = value(6);
    const Num price = zhejiu + xiuli + anchai + rengong + dongli + qita;

    db.addRow(kTdefeiyong, {{QStringLiteral("nn"), nn},
                            {QStringLiteral("name"), standard->at(0).toString().left(20)},
                            {QStringLiteral("unit"), standard->at(1).toString().left(6)},
                            {QStringLiteral("zhejiu"), zhejiu.toVariant()},
                            {QStringLiteral("xiuli"), xiuli.toVariant()},
                            {QStringLiteral("anchai"), anchai.toVariant()},
                            {QStringLiteral("rengong"), rengong.toVariant()},
                            {QStringLiteral("dongli"), dongli},
                            {QStringLiteral("qita"), qita},
                            {kPrice, price.toVariant()}});
}

}  // namespace

struct MachineCostRun::Inputs {
    RunCache value;
};

MachineCostRun::MachineCostRun() : inputs_(std::make_unique<Inputs>()), previous_(g_run) {
    g_run = &inputs_->value;
}

MachineCostRun::~MachineCostRun() {
    g_run = static_cast<RunCache*>(previous_);
}

void CalcSupplementaryMachineCosts(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("计算补充机械台时"), QStringLiteral("计算补充机械台时出错! "),
                   [&] { supplementaryMachineCosts(ctx); });
}

void CalcMachineGroupCosts(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("计算机械组时"), QStringLiteral("计算机械组时出错! "),
                   [&] { machineGroupCosts(ctx); });
}

void CalcMachineHourCost(AppContext& ctx, qint16 nn) {
    RunCalculation(ctx, QStringLiteral("计算机械台时费"), QStringLiteral("计算机械台时费出错! "),
                   [&] { machineHourCost(ctx, nn); });
}

}  // namespace zv
