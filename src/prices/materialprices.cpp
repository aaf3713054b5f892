#include "prices/materialprices.h"

#include <exception>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"
#include "prices/basicprices.h"

namespace zv {

namespace {

vb::Num rounded(const vb::Num& x) {
    return x.isEmpty() ? x : vb::Num(ThreeDecimalRounding(x.value()));
}

vb::Num field(const Row& row, const char* name) {
    return vb::Num::fromVariant(row.value(QString::fromLatin1(name)));
}

void priceAll(Database& project) {
    const QString table = QStringLiteral("jcailiao1");
    // Every row commits as it is priced, also when a later one fails.
    KeepingWrites(project, [&] {
        for (const Row& row : project.readAll(table)) {
            // Each price builds on the rounded values stored before it, as the printed sheet adds them up.
            const vb::Num price1 = rounded(field(row, "yuanjia"));
            const vb::Num price2 = rounded(field(row, "yju") * field(row, "yja"));
            const vb::Num price3 = rounded((price1 + price2) * field(row, "cgf") / 100);
            const vb::Num price4 = rounded(price1 + price2 + price3);
            project.editRow(table, row.rowid,
                            {{QStringLiteral("price1"), price1.toVariant()},
                             {QStringLiteral("price2"), price2.toVariant()},
                             {QStringLiteral("price3"), price3.toVariant()},
                             {QStringLiteral("price4"), price4.toVariant()}});
        }
    });
}

}  // namespace

void CalcMaterialPrices(AppContext& ctx) {
    RunCalculation(ctx, QStringLiteral("材料价格计算"), QStringLiteral("材料价格计算出错,请检查!"),
                   [&] { priceAll(ProjectDatabaseOf(ctx)); });
}

}  // namespace zv
