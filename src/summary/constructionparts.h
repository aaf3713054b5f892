#pragma once

// The four construction parts as the quantity and resource summaries see them: the part table, the
// tables the summaries write for it, its root title and whether it is priced from building or
// installation unit prices.

#include <QString>
#include <array>

namespace zv {

enum class PartKind { Building, Installation };

struct ConstructionPart {
    QString partTable;      // jianzhu: the headings and items
    QString quantityTable;  // jianzhugcl: root and level-1 quantities by type
    QString itemTable;      // jianzhucll: each row with its resources
    QString resultTable;    // jianzhucll_1: root and level-1 resources
    QString title;          // the root row's name
    PartKind kind;
};

// Parts one to four, in part order.
const std::array<ConstructionPart, 4>& constructionParts();

// The fifteen resources in the order of the summary slots gcl1 to gcl15 and of zongcll's cll1 to
// cll15; the installation parts carry no explosives (slot 11).
inline constexpr int kResourceCount = 15;
inline constexpr int kExplosivesSlot = 11;
const std::array<QString, kResourceCount>& resourceColumns();

}  // namespace zv
