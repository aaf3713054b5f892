#pragma once

// The hierarchy roll-up: a coded part table (or a summary's per-item table) is copied into the
// scratch tables grad1 to grad5 (headings by the length of their code, grad1 also holding the part
// root "1") and grad6 (items); the item values are summed into their headings (step A), every heading
// is added into its father from the deepest level up (steps B to E), and the level-1 headings into
// the root (step F). The part costs and the quantity and resource summaries all run it.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "common/database.h"
#include "common/vbnum.h"
#include "costs/headingnumbering.h"

namespace zv {

// How step F adds a column up: money keeps four decimal places after every addition.
enum class Accumulator { Money, Float };

// What steps B to E do with a heading whose father is missing (Null): the part costs fail the run,
// the resource summaries pass the row over.
enum class MissingFather { Fail, Skip };

struct ValueColumn {
    QString name;
    Accumulator accumulator = Accumulator::Float;
};

// Step A in keyed form: sums of summed by code and key, each into the value column named prefix
// followed by the key; a key that is not a whole number from 1 to maxKey is passed over.
struct KeyedSums {
    QString key;
    QString summed;
    QString prefix;
    int maxKey = 8;
};

// What one caller of the roll-up fixes.
struct RollUpPlan {
    QString source;              // the part table or per-item table with bianhao, number, father, name
    QString rootTitle;           // the root row's name
    bool rootZero = true;        // the root row starts with heji 0, or with no value
    QStringList itemColumns;     // copied into grad6 besides number and name, under the same names
    QStringList itemTargets;     // or, when given, under these names, one for each item column
    bool itemsInXuOrder = true;  // grad6's id rises in the source's xu order
    std::vector<ValueColumn> values;
    std::optional<KeyedSums> keyed;  // plain step A when absent
    MissingFather missingFather = MissingFather::Fail;
};

// A heading row of grad1 to grad5 while the roll-up works on it.
struct HeadingRow {
    qint64 rowid = 0;
    QString number;
    QVariant father;
    std::vector<vb::Num> values;  // in the order of RollUpPlan::values
};

// The heading rows of one roll-up, level by level, in stored order.
class HeadingLevels {
  public:
    // The first row of the level (1 to 5) whose code equals the code, or null.
    HeadingRow* find(int level, const QString& code);
    // The root row of grad1, or null.
    HeadingRow* root() { return find(1, kRootCode); }
    std::vector<HeadingRow>& level(int level) { return levels_[level - 1]; }
    // Position of a value column in HeadingRow::values; throws for a column the run does not have.
    int column(const QString& name) const;

  private:
    friend HeadingLevels RollUpHierarchy(Database&, const RollUpPlan&,
                                         const std::function<void(HeadingLevels&)>&);
    std::vector<HeadingRow> levels_[5];
    std::vector<QHash<QString, int>> index_ = std::vector<QHash<QString, int>>(5);
    QStringList columns_;
};

// Names from the program's own lists, each checked and quoted, separated by commas.
QString quotedNameList(const QStringList& names);

// Empties grad1 to grad5 and refills them with the root row and the coded headings of the source.
void RefillHeadingTables(Database& project, const RollUpPlan& plan);
// Empties grad6 and refills it with the source rows that carry no code: the items, and any heading
// the numbering left without a code.
void RefillItemTable(Database& project, const RollUpPlan& plan);

// Steps A to F on the value columns of grad6 as they stand, with the caller's step between A and B
// on the same heading rows; the heading rows are written back at the end and handed to the caller.
HeadingLevels RollUpHierarchy(Database& project, const RollUpPlan& plan,
                              const std::function<void(HeadingLevels&)>& betweenAandB = {});

}  // namespace zv
