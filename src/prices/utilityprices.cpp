#include "prices/utilityprices.h"

#include <QApplication>
#include <stdexcept>
#include <vector>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"
#include "prices/machinecosts.h"

namespace zv {

using vb::Num;

namespace {

const QString kElect = QStringLiteral("elect");
const QString kWinwater = QStringLiteral("winwater");
const QString kJcailiao1 = QStringLiteral("jcailiao1");
const QString kTdefeiyong = QStringLiteral("tdefeiyong");
const QString kNn = QStringLiteral("nn");

class UtilityPriceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Row `position` (from 0) of a two-row table, in stored order.
Row rowAt(const std::vector<Row>& rows, size_t position) {
    if (position >= rows.size()) throw UtilityPriceError("the table lacks a row");
    return rows[position];
}

// A field the table must have: a name beyond the fields (a count above 6) is a failure.
QVariant field(const Row& row, const QString& name) {
    if (row.record.indexOf(name) < 0) throw UtilityPriceError(("no field " + name).toStdString());
    return row.value(name);
}

double numberOr(const Row& row, const QString& name, double ifEmpty) {
    return vb::nz(field(row, name), ifEmpty);
}

// Only a switch that holds false stops the price: an empty one lets it be calculated.
bool switchedOff(const Row& switches, const QString& name) {
    const Num value = Num::fromVariant(field(switches, name));
    return !value.isEmpty() && value.value() == 0;
}

QString text(double x) {
    return vb::decimalText(x);
}

// The machine-cost calls show the normal cursor, so that a failure they report is not shown under
// the hourglass; the hourglass comes back when they are done.
class NormalCursorWhile {
  public:
    NormalCursorWhile() { QApplication::restoreOverrideCursor(); }
    ~NormalCursorWhile() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    NormalCursorWhile(const NormalCursorWhile&) = delete;
    NormalCursorWhile& operator=(const NormalCursorWhile&) = delete;
};

// The machine lines 1 to `count` of a row (fields <codePrefix>i and <countPrefix>i): every code is
// priced into tdefeiyong first, then the costs are summed in single precision, rounded after each
// addition. A code still missing from tdefeiyong adds nothing; an empty code, an empty count of a
// machine that is found, or an empty cost fails.
float machineCostSum(AppContext& ctx, Database& db, const Row& row, int count, const QString& codePrefix,
                     const QString& countPrefix) {
    std::vector<qint16> codes;
    for (int i = 1; i <= count; ++i) {
        const Num code = Num::fromVariant(field(row, codePrefix + QString::number(i)));
        if (code.isEmpty()) throw UtilityPriceError("a machine line without a code");
        codes.push_back(vb::cint(code.value()));
        NormalCursorWhile normal;
        CalcMachineHourCost(ctx, codes.back());
    }
    float sum = 0;
    for (int i = 1; i <= count; ++i) {
        const auto machine = db.seekFirst(kTdefeiyong, kNn, codes[i - 1]);
        if (!machine) continue;
        const Num number = Num::fromVariant(field(row, countPrefix + QString::number(i)));
        const Num cost = Num::fromVariant(machine->value(QStringLiteral("price")));
        if (number.isEmpty() || cost.isEmpty()) throw UtilityPriceError("a machine line without a count");
        sum = vb::toSingle((vb::widenSingle(sum) + number * cost).value());
    }
    return sum;
}

// Material `code` takes the utility price as its source and budget price, with no transport or
// storage cost. A list without that material is left as it is.
void priceMaterial(Database& db, int code, double price) {
    const auto material = db.seekFirst(kJcailiao1, kNn, code);
    if (!material) return;
    db.editRow(kJcailiao1, material->rowid,
               {{QStringLiteral("price1"), price},
                {QStringLiteral("price2"), 0.0},
                {QStringLiteral("price3"), 0.0},
                {QStringLiteral("price4"), price}});
}

void electricityPrice(AppContext& ctx) {
    Database& db = ProjectDatabaseOf(ctx);
    RequireTables(db, {kJcailiao1, kWinwater});
    if (switchedOff(rowAt(db.readAll(kWinwater), 0), QStringLiteral("k3"))) return;
    RequireTables(db, {kTdefeiyong, kElect});
    // What was written stays written when a later step fails, as the rows were stored one by one.
    KeepingWrites(db, [&] {
        const std::vector<Row> rows = db.readAll(kElect);

        // Row 1: power bought from the grid.
        const Row grid = rowAt(rows, 0);
        const double gridShare = numberOr(grid, QStringLiteral("blv"), 0) / 100;
        const double basic = numberOr(grid, QStringLiteral("jbprice"), 0);
        const double lineLoss = numberOr(grid, QStringLiteral("lost1"), 0) / 100;
        const double gridLoss = numberOr(grid, QStringLiteral("lost2"), 0) / 100;
        const double gridUpkeep = numberOr(grid, QStringLiteral("tanxiao1"), 0);
        const QString gridText = text(basic) + QStringLiteral("/(1-") + text(lineLoss) +
                                 QStringLiteral(")/(1-") + text(gridLoss) + QStringLiteral(")+") +
                                 text(gridUpkeep);
        const double gridPrice = (Num(basic) / (1 - lineLoss) / (1 - gridLoss) + gridUpkeep).value();
        db.editRow(kElect, grid.rowid,
                   {{QStringLiteral("gongshi1"), gridText}, {QStringLiteral("price1"), gridPrice}});

        // Row 2: the diesel generating sets, priced only while some machine line counts; otherwise their
        // stored price stands and this run's generator part is empty and costs nothing.
        const Row generators = rowAt(rows, 1);
        const double generatorShare = numberOr(generators, QStringLiteral("blv"), 0) / 100;
        const int lines = vb::cint(numberOr(generators, QStringLiteral("kind"), 0));
        QString generatorText;
        double generatorPrice = 0;
        if (lines != 0) {
            const float machines =
                machineCostSum(ctx, db, generators, lines, QStringLiteral("p"), QStringLiteral("n"));
            const double capacity = numberOr(generators, QStringLiteral("vol"), 1);
            const double output = numberOr(generators, QStringLiteral("xs2"), 1);
            const double ownUse = numberOr(generators, QStringLiteral("lost3"), 0) / 100;
            const double loss = numberOr(generators, QStringLiteral("lost4"), 0) / 100;
            const double upkeep = numberOr(generators, QStringLiteral("tanxiao2"), 0);
            generatorText = vb::decimalTextSingle(machines) + u'/' + text(capacity) + u'/' + text(output) +
                            QStringLiteral("/(1-") + text(ownUse) + QStringLiteral(")/(1-") + text(loss) +
                            QStringLiteral(")+") + text(upkeep);
            generatorPrice =
                (Num(vb::widenSingle(machines)) / capacity / output / (1 - ownUse) / (1 - loss) + upkeep)
                    .value();
            db.editRow(
                kElect, generators.rowid,
                {{QStringLiteral("gongshi2"), generatorText}, {QStringLiteral("price2"), generatorPrice}});
        }

        // The combined price, kept in row 2. The shares are taken as they stand, whatever they add up to.
        const QString combinedText = text(gridShare) + QChar(0x00D7) + gridText + u'+' +
                                     text(generatorShare) + QChar(0x00D7) + generatorText;
        const double combinedPrice =
            (Num(gridPrice) * gridShare + Num(generatorPrice) * generatorShare).value();
        db.editRow(kElect, generators.rowid,
                   {{QStringLiteral("gongshi3"), combinedText}, {QStringLiteral("price3"), combinedPrice}});
        priceMaterial(db, 3, combinedPrice);
    });
}

// What tells the water price from the compressed-air price.
struct PumpedUtility {
    QString switchField;
    size_t row;      // of winwater, from 0
    bool perMinute;  // VOL is per minute while the machines cost per hour
    int material;
};

void pumpedUtilityPrice(AppContext& ctx, const PumpedUtility& utility) {
    Database& db = ProjectDatabaseOf(ctx);
    RequireTables(db, {kJcailiao1, kWinwater});
    const std::vector<Row> rows = db.readAll(kWinwater);
    if (switchedOff(rowAt(rows, 0), utility.switchField)) return;
    RequireTables(db, {kTdefeiyong});
    const Row row = rowAt(rows, utility.row);
    const int pairs = vb::cint(numberOr(row, QStringLiteral("kind"), 0));
    if (pairs == 0) return;

    KeepingWrites(db, [&] {
        const float machines = machineCostSum(ctx, db, row, pairs, QStringLiteral("P"), QStringLiteral("N"));
        const double volume = numberOr(row, QStringLiteral("VOL"), 1);
        const double utilisation = numberOr(row, QStringLiteral("XS2"), 1);
        const double loss = numberOr(row, QStringLiteral("LOST"), 0) / 100;
        const double upkeep = numberOr(row, QStringLiteral("TANXIAO"), 0);

        QString formula = vb::decimalTextSingle(machines) + u'/' + text(volume) + u'/';
        Num price = Num(vb::widenSingle(machines)) / volume;
        if (utility.perMinute) {
            formula += QStringLiteral("60/");
            price = price / 60;
        }
        formula +=
            text(utilisation) + QStringLiteral("/(1-") + text(loss) + QStringLiteral(")+") + text(upkeep);
        price = price / utilisation / (1 - loss) + upkeep;

        db.editRow(kWinwater, row.rowid,
                   {{QStringLiteral("gongshi"), formula}, {QStringLiteral("price"), price.value()}});
        priceMaterial(db, utility.material, price.value());
    });
}

}  // namespace

void CalcElectricityPrice(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("计算电价格"), QStringLiteral("计算电单价出错! "),
                   [&] { electricityPrice(ctx); });
}

void CalcWaterPrice(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("计算水价格"), QStringLiteral("计算水单价出错! "), [&] {
        pumpedUtilityPrice(ctx, {QStringLiteral("K2"), 1, false, 5});
    });
}

void CalcAirPrice(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("计算风价格"), QStringLiteral("计算风单价出错! "), [&] {
        pumpedUtilityPrice(ctx, {QStringLiteral("K1"), 0, true, 4});
    });
}

}  // namespace zv
