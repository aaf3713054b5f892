/*
 * Resolves quota references and resource codes against the databases open in the AppContext.
 * ParseQuotaRef splits a reference into book and number, quotaTable picks the database, table and
 * pair count for a kind and book, and findQuota seeks the number there. quotaLines then reads a
 * quota row's resource pairs. LookupResourceName and ResourceCodeTip name a resource code,
 * splitting at kNeitherResourceCode between material tables and machine tables.
 */
#include "common/quotadata.h"

#include <algorithm>
#include <cmath>

#include "common/appcontext.h"
#include "common/vbnum.h"

namespace zv {

namespace {

const QString kNumber = QStringLiteral("number");
const QString kCode = QStringLiteral("nn");
const QString kName = QStringLiteral("name");
const QString kUnit = QStringLiteral("unit");

// A Null field gives an empty QString rather than converting the null value.
QString textOf(const Row& row, const QString& field) {
    return row.isNull(field) ? QString() : row.value(field).toString();
}

}  // namespace

QuotaRef ParseQuotaRef(const QVariant& text, bool trimmed) {
    QString t = text.isNull() ? QString() : text.toString();
    if (trimmed) t = vb::trim(t);
    // Empty text, Null included, gives the default reference: QuotaBook::None with an empty
    // number.
    if (t.isEmpty()) return {};
    const QChar first = t.front();
    // The book letter is dropped from the number: "g10001" gives Estimate with "10001", while
    // "10001" gives Supplementary with the whole text.
    if (first == u'G' || first == u'g') return {QuotaBook::Estimate, t.mid(1)};
    if (first == u'Y' || first == u'y') return {QuotaBook::Budget, t.mid(1)};
    return {QuotaBook::Supplementary, t};
}

QuotaTable quotaTable(AppContext& ctx, QuotaKind kind, QuotaBook book) {
    const bool building = kind == QuotaKind::Building;
    switch (book) {
        case QuotaBook::None:
            return {};
        case QuotaBook::Estimate:
            return {ctx.EstimateQuotaDatabase.get(), building ? QStringLiteral("de") : QStringLiteral("anzh"),
                    kBookQuotaPairs};
        case QuotaBook::Budget:
            return {ctx.BudgetQuotaDatabase.get(), building ? QStringLiteral("de") : QStringLiteral("anzh"),
                    kBookQuotaPairs};
        case QuotaBook::Supplementary:
            // The supplementary tables sit in the project database, and their pair count differs
            // by kind: 30 for bujde, 31 for buade.
            return {ctx.ProjectDatabase.get(), building ? QStringLiteral("bujde") : QStringLiteral("buade"),
                    building ? kSupplementaryBuildingPairs : kSupplementaryInstallationPairs};
    }
    return {};
}

std::optional<Row> findQuota(AppContext& ctx, QuotaKind kind, const QuotaRef& ref) {
    const QuotaTable where = quotaTable(ctx, kind, ref.book);
    // A null db covers both QuotaBook::None and a book whose database is not open.
    if (!where.db) return std::nullopt;
    return where.db->seekFirst(where.table, kNumber, ref.number);
}

QString pairCodeField(int line) {
    return QStringLiteral("n") + QString::number(line);
}

QString pairQuantityField(int line) {
    return QStringLiteral("m") + QString::number(line);
}

std::vector<QuotaLine> quotaLines(const Row& quota, int pairs) {
    // A count that is not a whole number runs like a VB For loop to its whole part.
    const double kindt = vb::nz(quota.value(QStringLiteral("kindt")));
    const int count = vb::wholeWithin(kindt, 0, pairs);
    std::vector<QuotaLine> lines;
    lines.reserve(count);
    for (int i = 1; i <= count; ++i)
        lines.push_back({i, quota.value(pairCodeField(i)), quota.value(pairQuantityField(i))});
    return lines;
}

bool IsRateFormQuota(const QVariant& bj) {
    return !bj.isNull() && bj.toString() == QStringLiteral("%");
}

ResourceName LookupResourceName(AppContext& ctx, double code) {
    // lookedUp false tells the caller to keep the row's own name and unit.
    if (code == kNeitherResourceCode) return ResourceName{{}, {}, false};
    Database* project = ctx.ProjectDatabase.get();
    Database* shared = ctx.SharedDatabase.get();
    const auto named = [](const Row& row) { return ResourceName{textOf(row, kName), textOf(row, kUnit)}; };

    // For a material, the project's list is tried first and the shared catalogue second; a code in
    // neither gives empty texts with lookedUp still true.
    if (code < kNeitherResourceCode) {
        // The project's material list arrives with the basic prices; a project without it is read
        // from the catalogue alone.
        if (project && project->hasTable(QStringLiteral("jcailiao1"))) {
            if (auto row = project->seekFirst(QStringLiteral("jcailiao1"), kCode, code)) return named(*row);
        }
        if (shared) {
            if (auto row = shared->seekFirst(QStringLiteral("matname"), kCode, code)) return named(*row);
        }
        return ResourceName{};
    }

    // For a machine, the project's machines and machine groups come first with fixed units; shared
    // tde is last and supplies its stored unit.
    if (project) {
        if (auto row = project->seekFirst(QStringLiteral("bujjixie"), kCode, code))
            return ResourceName{textOf(*row, kName), QStringLiteral("台时")};
        if (auto row = project->seekFirst(QStringLiteral("bujjixiezushi"), kCode, code))
            return ResourceName{textOf(*row, kName), QStringLiteral("组时")};
    }
    if (shared) {
        if (auto row = shared->seekFirst(QStringLiteral("tde"), kCode, code)) return named(*row);
    }
    return ResourceName{};
}

std::optional<QString> ResourceCodeTip(Database& shared, const QString& codeText) {
    try {
        // Text that cint cannot turn into a 16-bit number throws, caught below.
        const qint16 code = vb::cint(codeText);
        if (code == kNeitherResourceCode) return std::nullopt;
        if (code < kNeitherResourceCode) {
            const auto row = shared.seekFirst(QStringLiteral("matname"), kCode, int(code));
            // Empty text means the code is in no table, unlike nullopt, which keeps the caller's
            // tip.
            if (!row) return QString();
            // A resource without a name leaves the tip as it was, material or machine alike.
            if (row->isNull(kName)) return std::nullopt;
            return textOf(*row, kName) + u'(' + textOf(*row, kUnit) + u')';
        }
        const auto row = shared.seekFirst(QStringLiteral("tde"), kCode, int(code));
        if (!row) return QString();
        if (row->isNull(kName)) return std::nullopt;
        // A machine tip shows the name alone, without a unit.
        return row->value(kName).toString();
    } catch (const std::exception&) {
        // Text that is no 16-bit number, or a table that cannot be read: no tip of our own.
        return std::nullopt;
    }
}

}  // namespace zv
