/*
 * Copies a coded source table into the heading scratch tables grad1 to grad5 and the item table
 * grad6, then sums item values into their headings and headings into their fathers.
 * RollUpHierarchy reads every heading row into HeadingLevels, which keeps one code index per
 * level, works on these rows in memory and writes back only the values that changed. It reads
 * grad1 to grad6 as they stand, so the refills come first.
 */
#include "costs/rollup.h"

#include <QSqlQuery>
#include <cmath>

namespace zv {

namespace {

// Headings have codes of length 1 to 5, one scratch table per length; find rejects any level
// outside this range.
constexpr int kLevels = 5;

QString gradTable(int k) {
    return QStringLiteral("grad%1").arg(k);
}

// Two empty values count as equal and an empty value never equals a number, so clearing a value or
// filling an empty one is written back.
bool sameValue(const vb::Num& a, const vb::Num& b) {
    return a.isEmpty() ? b.isEmpty() : !b.isEmpty() && a.value() == b.value();
}

// An empty operand counts 0: an empty father plus a child of 12.5 gives 12.5.
vb::Num plus(const vb::Num& a, const vb::Num& b) {
    return vb::nz(a) + vb::nz(b);
}

}  // namespace

QString quotedNameList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) quoted << Database::quoteName(name);
    return quoted.join(u',');
}

// Lookup ignores case through nocaseKey, and the index maps each code to its first row in stored
// order.
HeadingRow* HeadingLevels::find(int level, const QString& code) {
    if (level < 1 || level > kLevels) return nullptr;
    const auto it = index_[level - 1].constFind(nocaseKey(code));
    return it == index_[level - 1].constEnd() ? nullptr : &levels_[level - 1][*it];
}

int HeadingLevels::column(const QString& name) const {
    const qsizetype i = columns_.indexOf(name);
    if (i < 0) throw DbError(("没有这个字段: " + name).toStdString());
    return static_cast<int>(i);
}

// Level k takes the rows whose trimmed code has k characters, so "1A2" goes to grad3. The root
// goes into grad1 before the source's level-1 rows, so find(1, "1") reaches it first even when a
// source heading is also numbered 1.
void RefillHeadingTables(Database& project, const RollUpPlan& plan) {
    const QString source = Database::quoteName(plan.source);
    for (int k = 1; k <= kLevels; ++k) {
        const QString table = Database::quoteName(gradTable(k));
        project.exec(QStringLiteral("DELETE FROM ") + table);
        if (k == 1) {
            project.exec(plan.rootZero
                             ? QStringLiteral("INSERT INTO grad1 (bianhao, number, father, name, heji) "
                                              "VALUES (' ', '1', '', ?, 0)")
                             : QStringLiteral("INSERT INTO grad1 (bianhao, number, father, name) "
                                              "VALUES (' ', '1', '', ?)"),
                         {plan.rootTitle});
        }
        project.exec(QStringLiteral("INSERT INTO %1 (bianhao, number, father, name) "
                                    "SELECT trim(bianhao), trim(number), trim(father), name FROM %2 "
                                    "WHERE length(trim(number)) = ? ORDER BY rowid")
                         .arg(table, source),
                     {k});
    }
}

void RefillItemTable(Database& project, const RollUpPlan& plan) {
    project.exec(QStringLiteral("DELETE FROM grad6"));
    // Each list gets a leading comma only when it is not empty, so an empty list leaves just
    // number and name; without targets the columns keep their own names.
    const QString columns = plan.itemColumns.isEmpty() ? QString() : u',' + quotedNameList(plan.itemColumns);
    const QString targets = plan.itemTargets.isEmpty() ? columns : u',' + quotedNameList(plan.itemTargets);
    if (!plan.itemTargets.isEmpty() && plan.itemTargets.size() != plan.itemColumns.size())
        throw DbError("grad6 的字段与来源字段个数不同");
    // Items are the rows with an empty or null code; each stores its trimmed father as number,
    // which is the code step A groups by.
    project.exec(QStringLiteral("INSERT INTO grad6 (number, name%1) SELECT trim(father), name%2 FROM %3 "
                                "WHERE trim(number) = '' OR number IS NULL ORDER BY %4")
                     .arg(targets, columns, Database::quoteName(plan.source),
                          plan.itemsInXuOrder ? QStringLiteral("xu, rowid") : QStringLiteral("rowid")));
}

HeadingLevels RollUpHierarchy(Database& project, const RollUpPlan& plan,
                              const std::function<void(HeadingLevels&)>& betweenAandB) {
    HeadingLevels levels;
    for (const ValueColumn& column : plan.values) levels.columns_ << column.name;
    const int n = static_cast<int>(plan.values.size());
    const QString valueList = quotedNameList(levels.columns_);

    // The heading rows as the refill left them, and their values as read, to write back only what
    // the steps changed.
    std::vector<std::vector<vb::Num>> before[kLevels];
    // before keeps each row's values at the same positions as levels_, so the final write-back can
    // compare them row by row.
    for (int k = 1; k <= kLevels; ++k) {
        Query query = project.exec(QStringLiteral("SELECT rowid, number, father, %1 FROM %2 ORDER BY rowid")
                                       .arg(valueList, Database::quoteName(gradTable(k))));
        std::vector<HeadingRow>& rows = levels.levels_[k - 1];
        while (query.next()) {
            HeadingRow row{query.value(0).toLongLong(), vb::nzText(query.value(1)), query.value(2), {}};
            for (int c = 0; c < n; ++c) row.values.push_back(vb::Num::fromVariant(query.value(3 + c)));
            const QString key = nocaseKey(row.number);
            // A duplicate code keeps its first row in the index; later rows with that code are
            // still added into their fathers but never receive sums.
            if (!levels.index_[k - 1].contains(key))
                levels.index_[k - 1].insert(key, static_cast<int>(rows.size()));
            before[k - 1].push_back(row.values);
            rows.push_back(std::move(row));
        }
    }

    // Step A: the item sums replace the values of the heading with their code.
    if (plan.keyed) {
        const KeyedSums& keyed = *plan.keyed;
        // Example: with prefix "x", items under "1A" with key 3 sum into column x3 of heading 1A;
        // a column the plan lacks makes column() throw.
        Query query = project.exec(
            QStringLiteral("SELECT number, %1, sum(%2) FROM grad6 WHERE %1 <= ? GROUP BY number, %1")
                .arg(Database::quoteName(keyed.key), Database::quoteName(keyed.summed)),
            {keyed.maxKey});
        while (query.next()) {
            const QString code = vb::trim(vb::nzText(query.value(0)));
            HeadingRow* heading = levels.find(static_cast<int>(code.size()), code);
            // A key that names no column (empty, 0, a fraction, negative) counts as no key.
            const vb::Num key = vb::Num::fromVariant(query.value(1));
            if (!heading || key.isEmpty() || key.value() < 1 || key.value() > keyed.maxKey ||
                key.value() != std::floor(key.value()))
                continue;
            heading->values[levels.column(keyed.prefix + QString::number(static_cast<int>(key.value())))] =
                vb::Num::fromVariant(query.value(2));
        }
    } else {
        // One sum per value column per code; the sums replace the heading's values, and a heading
        // with no items keeps what the refill gave it.
        QStringList sums;
        for (const QString& column : levels.columns_)
            sums << QStringLiteral("sum(%1)").arg(Database::quoteName(column));
        Query query =
            project.exec(QStringLiteral("SELECT number, %1 FROM grad6 GROUP BY number").arg(sums.join(u',')));
        while (query.next()) {
            const QString code = vb::trim(vb::nzText(query.value(0)));
            HeadingRow* heading = levels.find(static_cast<int>(code.size()), code);
            if (!heading) continue;
            for (int c = 0; c < n; ++c) heading->values[c] = vb::Num::fromVariant(query.value(1 + c));
        }
    }

    // The caller sees the headings with item sums only, before any child has been added into a
    // father.
    if (betweenAandB) betweenAandB(levels);

    // Steps B to E: every heading of levels 5 to 2 into its father, whatever the father's level.
    for (int level = kLevels; level >= 2; --level) {
        // Deepest level first, so a level-4 heading already holds its level-5 children when it is
        // added into its father.
        for (HeadingRow& row : levels.levels_[level - 1]) {
            if (row.father.isNull()) {
                if (plan.missingFather == MissingFather::Skip) continue;
                throw DbError("标题行没有上级编码");
            }
            const QString father = row.father.toString();
            const int m = static_cast<int>(father.size());
            // Only a father with a shorter code is a target: "1A2" with father "1A" adds into
            // grad2; an empty father is skipped, and a father "1" adds into the root.
            if (m < 1 || m >= level) continue;
            if (HeadingRow* target = levels.find(m, father))
                for (int c = 0; c < n; ++c) target->values[c] = plus(target->values[c], row.values[c]);
        }
    }

    // Step F: the level-1 headings into the root, which keeps what steps A to E gave it.
    std::vector<vb::Currency> money(n);
    std::vector<double> floating(n, 0.0);
    for (const HeadingRow& row : levels.levels_[0]) {
        // The root is skipped so its own values are not added into themselves.
        if (row.number == kRootCode) continue;
        for (int c = 0; c < n; ++c) {
            if (plan.values[c].accumulator == Accumulator::Money)
                money[c] = vb::Currency::fromDouble(money[c].toDouble() + vb::nz(row.values[c]));
            else
                floating[c] += vb::nz(row.values[c]);
        }
    }
    if (HeadingRow* root = levels.root()) {
        for (int c = 0; c < n; ++c) {
            // The root adds the level-1 totals to what it already holds, such as the headings and
            // items whose father is "1".
            const double own = vb::nz(root->values[c]);
            root->values[c] = plan.values[c].accumulator == Accumulator::Money
                                  ? vb::Currency::fromDouble(own + money[c].toDouble()).toDouble()
                                  : own + floating[c];
        }
    }

    // Only the changed columns of each row are passed to editRow, keyed by the rowid read at the
    // start.
    for (int k = 1; k <= kLevels; ++k) {
        const QString table = gradTable(k);
        std::vector<HeadingRow>& rows = levels.levels_[k - 1];
        for (size_t i = 0; i < rows.size(); ++i) {
            FieldValues changed;
            for (int c = 0; c < n; ++c)
                if (!sameValue(rows[i].values[c], before[k - 1][i][c]))
                    changed.emplace_back(levels.columns_[c], rows[i].values[c].toVariant());
            project.editRow(table, rows[i].rowid, changed);
        }
    }
    return levels;
}

}  // namespace zv
