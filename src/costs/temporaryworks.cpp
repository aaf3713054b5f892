#include <QSqlQuery>
#include <optional>

#include "common/appcontext.h"
#include "common/vbnum.h"
#include "costs/itempricing.h"
#include "costs/partcostframe.h"
#include "costs/partcosts.h"

namespace zv {

namespace {

using vb::Num;

// The first item of grad6 with the marker, in the part table's order.
std::optional<qint64> markedItem(Database& db, const QString& marker) {
    Query query =
        db.exec(QStringLiteral("SELECT id FROM grad6 WHERE fuzhu = ? ORDER BY id LIMIT 1"), {marker});
    if (!query.next()) return std::nullopt;
    return query.value(0).toLongLong();
}

// A base amount as the printed table shows it: a whole number; empty stays empty.
QVariant wholeNumber(const Num& x) {
    if (x.isEmpty()) return x.toVariant();
    return vb::format(x.value(), QStringLiteral("0")).toDouble();
}

// A value the parameters must hold for the run to go on.
Num required(const Row& row, const char* field) {
    const Num value = Num::fromVariant(row.value(QString::fromLatin1(field)));
    if (value.isEmpty()) throw vb::TypeMismatchError();
    return value;
}

// The construction-and-installation amount of parts one to four: part four's own total of the
// first roll-up and the root rows of the other three as their last runs left them.
Num baseAmount(Database& db, HeadingLevels& levels) {
    Num a = 0.0;
    if (const HeadingRow* root = levels.root()) a = root->values[levels.column(QStringLiteral("heji"))];
    for (const auto& [table, field] : {std::pair{"jianzhu1", "heji"}, std::pair{"jidian1", "anzhuangheji"},
                                       std::pair{"jinjie1", "anzhuangheji"}})
        if (const std::optional<Row> root = rootRow(db, QString::fromLatin1(table)))
            a = a + Num::fromVariant(root->value(QString::fromLatin1(field)));
    return a;
}

// Writes the living-buildings and other-temporary rows of grad6 from the base amount and the
// parameters of linshixs.
void deriveRateRows(Database& db, const Num& a) {
    const std::vector<Row> parameters = db.readAll(QStringLiteral("linshixs"));
    if (parameters.empty()) throw DbError("临时工程参数表没有记录");
    const Row& p = parameters.front();
    const bool hub = required(p, "lsxstrue") != 0;
    float q = vb::toSingle(required(p, "lsxsqtxs").value());
    // Strictly left to right, as the parameter dialog's formula reads. Only the parameters of the
    // chosen kind of project must hold a value.
    const Num rate = hub ? required(p, "lsxsu") * required(p, "lsxsp") / required(p, "lsxsn") /
                               required(p, "lsxsl") * required(p, "lsxsk1") * required(p, "lsxsk2") *
                               required(p, "lsxsk3")
                         : required(p, "lsxshdxs") / 100.0;

    Num living = 0.0;
    const std::optional<qint64> other = markedItem(db, QStringLiteral("其他临时"));
    if (const std::optional<qint64> row = markedItem(db, QStringLiteral("生活建筑"))) {
        if (!other) q = 0;
        const float f = vb::toSingle(1 + vb::widenSingle(q) / 100);
        const Num base = a * vb::widenSingle(f);
        living = base * rate;
        db.editRow(QStringLiteral("grad6"), *row,
                   {{QStringLiteral("num"), wholeNumber(base)},
                    {QStringLiteral("danjia"), rate.toVariant()},
                    {QStringLiteral("heji"), living.toVariant()}});
    }
    if (other) {
        const double wideQ = vb::widenSingle(q);
        db.editRow(QStringLiteral("grad6"), *other,
                   {{QStringLiteral("num"), wholeNumber(living + a)},
                    {QStringLiteral("danjia"), vb::widenSingle(vb::toSingle(wideQ / 100))},
                    {QStringLiteral("heji"), ((a + living) * wideQ / 100.0).toVariant()}});
    }
}

}  // namespace

void CalcTemporaryWorksCost(AppContext& ctx) {
    RunPartCost(ctx, temporaryWorks(), [&](PartCostRun& run) -> std::optional<StopMessage> {
        run.numberAndRefill();
        PricePartItems(run.db(), UnitPriceResults::read(run.db(), PriceSource::Building),
                       ctx.FormulaEvaluator, PriceSource::Building);
        HeadingLevels first = run.rollUp();
        deriveRateRows(run.db(), baseAmount(run.db(), first));
        // The two derived rows keep their amounts: roll up again without pricing.
        run.refillHeadings();
        run.rollUp();
        return std::nullopt;
    });
}

}  // namespace zv
