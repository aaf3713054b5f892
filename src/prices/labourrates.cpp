#include "prices/labourrates.h"

#include <QString>
#include <exception>
#include <optional>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "common/evaluator.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"
#include "prices/basicprices.h"

namespace zv {

namespace {

const QString kTable = QStringLiteral("man");

QString field(char prefix, int k) {
    return QLatin1Char(prefix) + QString::number(k);
}

// The values of one grade's row as the run computes them; written to the row only when all are known,
// so a row whose formulas fail keeps what it held.
class RowRates {
  public:
    RowRates(const Row& row, const Evaluator& evaluator) : row_(row), evaluator_(evaluator) {}

    FieldValues compute() {
        j_[2] = item(2, {});
        j_[1] = j_[2];
        for (int k = 4; k <= 7; ++k) j_[k] = item(k, {1});
        // The group of the auxiliary wages is the plain sum of its rounded items.
        j_[3] = j_[4] + j_[5] + j_[6] + j_[7];
        for (int k = 9; k <= 15; ++k) j_[k] = item(k, {1, 2});
        double surcharges = 0;
        for (int k = 9; k <= 15; ++k) surcharges += j_[k];
        j_[8] = ThreeDecimalRounding(surcharges);
        for (int k = 16; k <= 17; ++k) j_[k] = item(k, {1, 2, 3});

        // An empty forced rate counts as none, so the grade always has a usable rate.
        const vb::Num forced = vb::Num::fromVariant(row_.value(QStringLiteral("price1")));
        const double rate = forced.isEmpty() || forced == 0 ? j_[17] : forced.value();

        for (int k = 1; k <= 17; ++k) values_.emplace_back(field('j', k), j_[k]);
        values_.emplace_back(QStringLiteral("price2"), rate);
        return std::move(values_);
    }

  private:
    // Substitutes the values that the item may name ({1} = j1, {2} = j3, {3} = j8), keeps the text
    // for the labour-rate sheets and evaluates it. Any other placeholder stays and fails the formula.
    double item(int k, std::initializer_list<int> placeholders) {
        QString text = row_.value(field('s', k)).toString();
        for (int placeholder : placeholders) {
            const int source = placeholder == 1 ? 1 : placeholder == 2 ? 3 : 8;
            text.replace(QStringLiteral("{%1}").arg(placeholder), vb::decimalText(j_[source]));
        }
        values_.emplace_back(field('p', k), text);
        return ThreeDecimalRounding(evaluator_.eval(text));
    }

    const Row& row_;
    const Evaluator& evaluator_;
    double j_[18] = {};
    FieldValues values_;
};

}  // namespace

void CalcLabourRates(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("人工单价计算"), QStringLiteral("人工单价计算出错,请检查人工输入！"),
                   [&] {
                       Database& db = ProjectDatabaseOf(ctx);
                       // Rows already computed stay computed when a later row fails.
                       KeepingWrites(db, [&] {
                           const std::vector<Row> rows = db.readAll(kTable);
                           if (rows.empty()) throw DbError("人工单价表没有记录");
                           for (const Row& row : rows) {
                               const FieldValues values = RowRates(row, ctx.FormulaEvaluator).compute();
                               db.editRow(kTable, row.rowid, values);
                           }
                       });
                   });
}

}  // namespace zv
