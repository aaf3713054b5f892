#pragma once

// What the five part costs share: their tables, titles and messages, and the frame of a run
// (numbering, refill, roll-up, results written all or nothing).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/database.h"
#include "costs/headingnumbering.h"
#include "costs/rollup.h"

namespace zv {

struct AppContext;

struct PartMember {
    QString table;    // the part table
    QString printed;  // the printed table
    QString level1;   // the level-1 table
    QString rootTitle;
    QString errorTitle;  // the title and text of the run's failure message
    QString errorText;
    LevelReading reading;
    QStringList itemColumns;          // copied into grad6 besides number and name
    std::vector<ValueColumn> values;  // rolled up
    QStringList headingColumns;       // of the result tables, taken from grad1..grad5 alike
    QStringList itemTargets;          // of the printed table for items ...
    QStringList itemSources;          // ... taken from these columns of grad6

    RollUpPlan rollUpPlan() const;
};

const PartMember& buildingWorks();
const PartMember& electromechanical();
const PartMember& metalStructure();
const PartMember& temporaryWorks();
const PartMember& independentCosts();

// One run of a part cost. RunPartCost holds it inside one transaction that keeps what the run wrote
// also when it fails (the numbering and the scratch tables); the results are written all or nothing.
class PartCostRun {
  public:
    PartCostRun(AppContext& ctx, const PartMember& member);

    Database& db() { return db_; }
    const PartMember& member() const { return member_; }

    // Numbers the part table and refills the six scratch tables from it.
    std::vector<NumberedRow> numberAndRefill();
    // Refills the heading tables alone, for a second roll-up over grad6 as it stands.
    void refillHeadings();
    HeadingLevels rollUp(const std::function<void(HeadingLevels&)>& betweenAandB = {});
    // Replaces the level-1 table and the printed table from the scratch tables.
    void writeResults();

  private:
    AppContext& ctx_;
    const PartMember& member_;
    Database& db_;
};

// The first row of a result table whose number is "1", the part root; empty when there is none.
std::optional<Row> rootRow(Database& project, const QString& printedTable);

// Runs a part cost through the calculation trap with its failure message. The work may end the run
// with a message of its own by returning it (title, text); nothing further is written then.
struct StopMessage {
    QString title;
    QString text;
};
void RunPartCost(AppContext& ctx, const PartMember& member,
                 const std::function<std::optional<StopMessage>(PartCostRun&)>& work);

}  // namespace zv
