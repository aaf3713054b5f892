#include <QSqlQuery>
#include <array>
#include <string_view>
#include <utility>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/evaluator.h"
#include "common/vbnum.h"
#include "costs/partcostframe.h"
#include "costs/partcosts.h"

namespace zv {

namespace {

using vb::Num;

const QString kStaffTable = QStringLiteral("jingchangfeiyong");

// The first row of a one-row parameter table; the run fails without one.
Row firstRow(Database& db, const QString& table) {
    std::vector<Row> rows = db.readAll(table);
    if (rows.empty()) throw DbError(("没有记录: " + table).toStdString());
    return std::move(rows.front());
}

// A value as a field stores it after formatting with the pattern.
double storedAs(double x, const QString& pattern) {
    return vb::format(x, pattern).toDouble();
}

// An amount rounded to a whole number (its text with the pattern "0") as its letter stands in a
// formula: with Str's leading blank.
QString letterText(const QString& whole) {
    return vb::str(whole.toDouble());
}

// The amounts A to D of the independent-cost formulas; D as the staff-cost row holds it, empty or not.
struct Amounts {
    double a = 0, b = 0;
    vb::Currency c;
    Num d;
};

Amounts gatherAmounts(Database& db) {
    Amounts amounts;
    const auto field = [](const Row& row, const char* name) {
        return vb::nz(row.value(QString::fromLatin1(name)));
    };
    for (const char* table : {"jianzhu1", "jidian1", "jinjie1", "linshi1"}) {
        const std::optional<Row> root = rootRow(db, QString::fromLatin1(table));
        if (!root) continue;
        const bool installation =
            table == std::string_view("jidian1") || table == std::string_view("jinjie1");
        amounts.a += field(*root, installation ? "anzhuangheji" : "heji");
        if (installation) amounts.b += field(*root, "shebeiheji");
        amounts.c = vb::Currency::fromDouble(amounts.c.toDouble() + field(*root, "heji"));
    }
    // A staff-cost table without its row fails the run, whether or not a formula needs D.
    amounts.d = Num::fromVariant(firstRow(db, kStaffTable).value(QStringLiteral("price2")));
    return amounts;
}

std::array<QString, 4> letterTexts(const Amounts& amounts) {
    if (amounts.d.isEmpty()) throw DbError("建设单位人员经常费用为空");
    const QString whole = QStringLiteral("0");
    return {letterText(vb::format(amounts.a, whole)), letterText(vb::format(amounts.b, whole)),
            letterText(vb::format(amounts.c, whole)), letterText(vb::format(amounts.d.value(), whole))};
}

// Evaluates every item's formula into heji, keeping the text it evaluated in shuchu.
void evaluateFormulas(Database& db, const Evaluator& evaluator) {
    std::vector<std::pair<qint64, QString>> items;
    {
        Query query = db.exec(QStringLiteral("SELECT id, gongshi FROM grad6 ORDER BY id"));
        while (query.next()) items.emplace_back(query.value(0).toLongLong(), vb::nzText(query.value(1)));
    }
    const Amounts amounts = gatherAmounts(db);
    if (items.empty()) return;
    const std::array<QString, 4> letters = letterTexts(amounts);
    for (const auto& [id, formula] : items) {
        QString text = vb::trim(formula);
        // The letters only lengthen a formula: one already past the evaluator's limit is refused
        // before they are replaced.
        Evaluator::checkLength(text.size());
        Num amount = 0.0;
        // An empty formula is worth nothing; the evaluator would refuse it.
        if (!text.isEmpty()) {
            for (int i = 0; i < 4; ++i) {
                text.replace(QChar(u'A' + i), letters[i]);
                text.replace(QChar(u'a' + i), letters[i]);
            }
            amount = evaluator.evalValue(text);
        }
        // A Null result is worth nothing too.
        db.editRow(QStringLiteral("grad6"), id,
                   {{QStringLiteral("heji"), vb::nz(amount)}, {QStringLiteral("shuchu"), text}});
    }
}

QString field(char prefix, int k) {
    return QLatin1Char(prefix) + QString::number(k);
}

}  // namespace

void CalcOwnerStaffCost(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("建设单位人员经常费计算"),
                   QStringLiteral("建设单位人员经常费用计算出错,请检查输入！"), [&] {
                       Database& db = ProjectDatabaseOf(ctx);
                       const Row row = firstRow(db, kStaffTable);
                       // Every value is worked out before the row is written, so a failure stores none.
                       std::array<double, 20> j{};
                       FieldValues values;
                       // Placeholder p of a formula stands for the group total j[kSources[p]].
                       static constexpr int kSources[] = {0, 1, 4, 9, 18};
                       const auto item = [&](int k, int placeholders) {
                           const QVariant formula = row.value(field('s', k));
                           if (formula.isNull()) throw DbError("公式为空");
                           QString text = formula.toString();
                           for (int p = 1; p <= placeholders; ++p)
                               text.replace(QStringLiteral("{%1}").arg(p), vb::decimalText(j[kSources[p]]));
                           values.emplace_back(field('p', k), text);
                           j[k] = storedAs(ctx.FormulaEvaluator.eval(text), QStringLiteral("0.00"));
                       };
                       item(2, 0);
                       item(3, 0);
                       j[1] = j[2] + j[3];
                       for (int k = 5; k <= 8; ++k) item(k, 1);
                       j[4] = j[5] + j[6] + j[7] + j[8];
                       double surcharges = 0;
                       for (int k = 10; k <= 17; ++k) {
                           item(k, 2);
                           surcharges += j[k];
                       }
                       j[9] = storedAs(surcharges, QStringLiteral("0.00"));
                       item(18, 3);
                       item(19, 4);
                       for (int k = 1; k <= 19; ++k) values.emplace_back(field('j', k), j[k]);
                       values.emplace_back(QStringLiteral("price2"), j[1] + j[4] + j[9] + j[18] + j[19]);
                       db.editRow(kStaffTable, row.rowid, values);
                   });
}

void CalcIndependentCosts(AppContext& ctx) {
    const PartMember& member = independentCosts();
    // One step: the staff cost is stored together with the items priced from it, or neither is.
    RunCalculationStep(ctx, member.errorTitle, member.errorText, [&] {
        // The staff cost reports a failure of its own data; the items go on with the total stored
        // before.
        CalcOwnerStaffCost(ctx);
        RunPartCost(ctx, member, [&](PartCostRun& run) -> std::optional<StopMessage> {
            run.numberAndRefill();
            evaluateFormulas(run.db(), ctx.FormulaEvaluator);
            run.rollUp();
            return std::nullopt;
        });
    });
}

}  // namespace zv
