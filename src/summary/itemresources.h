#pragma once

// The per-item passes of the resource summary: the labour hours, the fuel and power and the main
// materials that each priced item of a part needs by its unit price, written into the part's
// per-item table. The building and installation parts share one walk over the priced items and one
// resolution of a machine line; what differs between them is a parameter of those two.

#include <QVariant>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/database.h"
#include "common/vbnum.h"
#include "summary/constructionparts.h"

namespace zv {

// One analysis row of a unit price with the figures the passes use.
struct UnitPriceResources {
    double unit = 1;        // item units per quota unit; an empty unit counts as 1
    bool priced = true;     // false for an installation unit price in rate form or without a form
    double labour[4] = {};  // hours of the four grades per quota unit
    std::vector<std::pair<double, double>> lines;  // code and quantity per quota unit
    bool linesMissing = false;                     // kindt names lines the analysis row has no fields for
};

// A machine's operator hours and its gasoline, diesel and electricity per machine-hour.
struct MachineFigures {
    double figure[4] = {};  // day1, m1, m2, m3
};
enum MachineFigure { OperatorHours = 0, Gasoline = 1, Diesel = 2, Electricity = 3 };

struct MachineGroup {
    vb::Num kindt;
    std::vector<std::pair<double, double>> members;  // machine code and count, every member field
};

// Everything the passes of one run read besides the per-item tables: read once, at first need, and
// only the columns the passes use.
class ResourceRun {
  public:
    ResourceRun(Database& project, Database& shared) : project_(project), shared_(shared) {}
    Database& project() { return project_; }

    // The unit price the number names, or null.
    const UnitPriceResources* unitPrice(PartKind kind, double number);
    const MachineFigures* supplementaryMachine(double code);
    const MachineFigures* standardMachine(double code);
    const MachineGroup* machineGroup(double code);
    // A mix's cement, sand and stone per m3, or null.
    const std::array<double, 3>* mix(double number);

  private:
    using UnitPrices = std::unordered_map<double, UnitPriceResources>;
    using Machines = std::unordered_map<double, MachineFigures>;
    UnitPrices& unitPrices(PartKind kind);
    Machines& machines(std::optional<Machines>& cache, Database& db, const QString& table);

    Database& project_;
    Database& shared_;
    std::optional<UnitPrices> building_, installation_;
    std::optional<Machines> supplementary_, standard_;
    std::optional<std::unordered_map<double, MachineGroup>> groups_;
    std::optional<std::unordered_map<double, std::array<double, 3>>> mixes_;
};

// The unit-price number of an item's hao, read as Val reads it; none for a formula ("=" first) and
// for a number no unit price can have (unitPriceNumber).
std::optional<qint16> itemUnitPriceNumber(const QVariant& hao);

// The three passes over one part's per-item table; the labour pass first refills the table from the
// part table. Errors go to the caller.
void CalcItemLabour(ResourceRun& run, const ConstructionPart& part);
void CalcItemFuelPower(ResourceRun& run, const ConstructionPart& part);
void CalcItemMaterials(ResourceRun& run, const ConstructionPart& part);

}  // namespace zv
