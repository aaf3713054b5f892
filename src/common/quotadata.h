#pragma once

// Quota references, quota tables and resource codes: how the program points into the two quota
// books, the project's supplementary quotas and the material and machine tables.

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "common/database.h"

namespace zv {

struct AppContext;

// The book a quota reference names. None is an empty reference.
enum class QuotaBook { None, Estimate, Budget, Supplementary };

// Building quotas live in de (books) and bujde (project), installation quotas in anzh and buade.
// The reference text does not say which: that follows from the line it stands on.
enum class QuotaKind { Building, Installation };

// Resource pairs n1/m1 … of each quota table.
inline constexpr int kBookQuotaPairs = 26;                  // de, anzh
inline constexpr int kSupplementaryBuildingPairs = 30;      // bujde
inline constexpr int kSupplementaryInstallationPairs = 31;  // buade
inline constexpr int kMachineGroupMembers = 6;              // bujjixiezushi n1..n6

// Below this code a resource is a material, above it a machine or machine group; the code itself
// is neither and is never looked up.
inline constexpr int kNeitherResourceCode = 1000;

// Percent items: resource codes that stand for a percentage of the quota line's own subtotals.
inline constexpr int kOtherMaterials = 999;     // 其他材料费(%): of the materials
inline constexpr int kOtherMachines = 9999;     // 其他机械使用费(%): of the machines
inline constexpr int kSundryMaterials = 998;    // 零星材料费(%): of labour plus machines
inline constexpr int kMaterialsOfLabour = 990;  // 材料费(占人工费%): installation only
inline constexpr int kMachinesOfLabour = 9900;  // 机械费(占人工费%): installation only

// The resource codes each calculation prices as machines: those above the materials, the percent
// items aside.
inline bool isBuildingMachine(int code) {
    return code > kNeitherResourceCode && code != kOtherMachines;
}
inline bool isInstallMachine(int code) {
    return isBuildingMachine(code) && code != kMachinesOfLabour;
}

struct QuotaRef {
    QuotaBook book = QuotaBook::None;
    QString number;
};

// Reads a quota reference (the de field of a unit-price line): "g"/"G" then the number names the
// estimate book, "y"/"Y" the budget book, any other first character makes the whole text the number
// of a supplementary quota. Null reads as empty text. With trimmed, leading and trailing blanks go
// first (the calculations, the material list, the editors' import); without it the text is taken as
// stored (the quota views), so " g10001" is a supplementary number there.
QuotaRef ParseQuotaRef(const QVariant& text, bool trimmed);

// Where the quotas of a kind and book are kept. db is null for QuotaBook::None and for a book whose
// database is not open (the supplementary tables without a project).
struct QuotaTable {
    Database* db = nullptr;
    QString table;  // "de", "anzh", "bujde" or "buade"; empty for QuotaBook::None
    int pairs = 0;  // resource pairs of the table
};
QuotaTable quotaTable(AppContext& ctx, QuotaKind kind, QuotaBook book);

// The first row, in stored order, whose number equals the reference's number (ignoring case, the
// number bound as a value). Nothing for an empty reference or a book that is not open. Throws DbError.
std::optional<Row> findQuota(AppContext& ctx, QuotaKind kind, const QuotaRef& ref);

// Field names of resource line i (from 1): "n" and "m" followed by i.
QString pairCodeField(int line);
QString pairQuantityField(int line);

struct QuotaLine {
    int line = 0;       // from 1
    QVariant code;      // n<line> as stored, may be Null
    QVariant quantity;  // m<line> as stored, may be Null
};
// Lines 1 to kindt of a quota row as stored (an empty kindt gives none). A kindt above the table's
// pair count stops at the last pair: there is no field for the lines beyond it.
std::vector<QuotaLine> quotaLines(const Row& quota, int pairs);

// A RateFormQuota is an installation quota whose bj is exactly "%": day1..day4 are then rates in
// percent and its resource pairs are never read. " %" or "%%" is an ordinary quota.
bool IsRateFormQuota(const QVariant& bj);

struct ResourceName {
    QString name;
    QString unit;
    // False for code 1000, which is neither a material nor a machine: nothing is looked up and the
    // caller leaves the row's name and unit as they are.
    bool lookedUp = true;
};

// The name and unit the quota views show for a resource code. A material is named from the
// project's material list jcailiao1 when the project has that table, else from matname; a machine
// from the project's bujjixie (unit "台时"), then bujjixiezushi (unit "组时"), then tde. A code found
// nowhere gives empty texts, as does a Null name or unit. Tables of a database that is not open are
// skipped. Throws DbError.
ResourceName LookupResourceName(AppContext& ctx, double code);

// The tip over a resource code in the quota browser and the supplementary quota editors, from the
// shared tables only: a material as name(unit), a Null unit giving "name()"; a machine as its name;
// empty text for a code neither table holds. The text is rounded to a 16-bit whole number first,
// halves to even. Nothing (the caller's tip stays) for code 1000, for a text that is no such
// number, for a material or machine whose name is Null and when the lookup fails.
std::optional<QString> ResourceCodeTip(Database& shared, const QString& codeText);

}  // namespace zv
