#include "costs/itempricing.h"

#include <QSqlQuery>
#include <QStringView>
#include <vector>

namespace zv {

UnitPriceResults UnitPriceResults::read(Database& project, PriceSource source) {
    UnitPriceResults results;
    const bool installation = source == PriceSource::Installation;
    Query query =
        project.exec(installation ? QStringLiteral("SELECT nn, price2, bj FROM adanjia1 ORDER BY rowid")
                                  : QStringLiteral("SELECT nn, price2 FROM jdanjia1 ORDER BY rowid"));
    while (query.next()) {
        const vb::Num nn = vb::Num::fromVariant(query.value(0));
        if (nn.isEmpty()) continue;
        // The first row of a number is the one a lookup finds.
        results.rows_.try_emplace(nn.value(), Entry{vb::Num::fromVariant(query.value(1)),
                                                    installation && query.value(2).toString() == u"%"});
    }
    return results;
}

vb::Num UnitPriceResults::price(double n, const vb::Num& itemUnitprice) const {
    const auto it = rows_.find(n);
    if (it == rows_.end()) return 0.0;
    return it->second.rate ? itemUnitprice * (it->second.price2 / 100.0) : it->second.price2;
}

double EvaluateItemPriceFormula(const QString& body, const vb::Num& itemUnitprice,
                                const UnitPriceResults& prices, const Evaluator& evaluator) {
    // A "{" opens a group; a "}" closes the last one, or extends it when it is already closed. The
    // text is built in one pass, each group replaced where it stands, and refused as soon as it
    // grows past the evaluator's limit: a file's formula of a hundred thousand groups ends there.
    qsizetype at = body.indexOf(u'{');
    QString work = at < 0 ? body : body.left(at);
    Evaluator::checkLength(work.size());
    while (at >= 0) {
        const qsizetype next = body.indexOf(u'{', at + 1);
        const QStringView piece = QStringView(body).mid(at, (next < 0 ? body.size() : next) - at);
        // The group: "{", what follows up to the first "}", and every "}" up to the next "{".
        const qsizetype close = piece.indexOf(u'}');
        const QString group =
            close < 0 ? piece.toString() : piece.left(close).toString() + QString(piece.count(u'}'), u'}');
        if (group.size() < 2) throw EvalError("单价编号为空");
        const vb::Num price = prices.price(vb::val(group.mid(1, group.size() - 2)), itemUnitprice);
        if (price.isEmpty()) throw EvalError("单价为空");
        // A group extended by a "}" further on does not stand whole in the text and stays as written.
        if (piece.startsWith(group)) {
            work += vb::str(price.value());
            work += piece.mid(group.size());
        } else {
            work += piece;
        }
        Evaluator::checkLength(work.size());
        at = next;
    }
    return evaluator.eval(work);
}

void PricePartItems(Database& project, const UnitPriceResults& prices, const Evaluator& evaluator,
                    PriceSource source) {
    struct Item {
        qint64 id;
        QString hao;
        vb::Num unitprice;
    };
    std::vector<Item> items;
    {
        Query query = project.exec(QStringLiteral("SELECT id, hao, unitprice FROM grad6 ORDER BY id"));
        while (query.next())
            items.push_back({query.value(0).toLongLong(), vb::trim(vb::nzText(query.value(1))),
                             vb::Num::fromVariant(query.value(2))});
    }
    const QString danjia = QStringLiteral("danjia");
    for (const Item& item : items) {
        vb::Num price;
        if (!item.hao.startsWith(u'=')) {
            price = prices.price(vb::val(item.hao), item.unitprice);
        } else {
            // An empty formula is worth nothing; the evaluator would refuse it.
            const QString body = item.hao.mid(1);
            price = vb::trim(body).isEmpty()
                        ? 0.0
                        : EvaluateItemPriceFormula(body, item.unitprice, prices, evaluator);
        }
        project.editRow(QStringLiteral("grad6"), item.id, {{danjia, price.toVariant()}});
    }
    if (source == PriceSource::Building) {
        project.exec(QStringLiteral("UPDATE grad6 SET heji = coalesce(num, 0) * danjia"));
    } else {
        // The item's total counts an empty equipment or installation amount as 0, so that an item
        // without an equipment price still carries its installation into every total above it.
        project.exec(QStringLiteral("UPDATE grad6 SET shebeiheji = coalesce(num, 0) * unitprice"));
        project.exec(QStringLiteral("UPDATE grad6 SET anzhuangheji = coalesce(num, 0) * danjia"));
        project.exec(
            QStringLiteral("UPDATE grad6 SET heji = coalesce(shebeiheji, 0) + coalesce(anzhuangheji, 0)"));
    }
}

}  // namespace zv
