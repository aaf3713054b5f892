#pragma once

// The stored results of unit prices as every reader takes them: the number of a unit price and the
// numbered line slots of an analysis row (jdanjia2, adanjia2).

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <optional>
#include <vector>

namespace zv {

class Database;

// A unit-price number as the calculations, the result tables and the sheets take it: a whole number
// in the 16-bit range, stored as a number or as text that reads as one. Nothing for an empty value,
// a fraction or a number beyond that range: it names no unit price.
std::optional<qint16> unitPriceNumber(const QVariant& value);

// The resource lines of an analysis row (the materials, then the machines) fill slots of the fields
// n, nm, nj, m, p, and its device-material lines slots of znm, zdw, zm, znj, zp; "n12" is the code
// of resource slot 12.
inline constexpr std::array<const char*, 5> kResourceSlotFields{"n", "nm", "nj", "m", "p"};
inline constexpr std::array<const char*, 5> kDeviceSlotFields{"znm", "zdw", "zm", "znj", "zp"};

// The slots an analysis table has, each counted while all five of its fields are there.
struct AnalysisSlots {
    int resources = 0;
    int devices = 0;
    AnalysisSlots(Database& db, const QString& table);
};

// The lines a row's counts (kindm, kindc, zkindt) name. An empty count is 0, and each is kept within
// the slots the table has, as a double before it becomes a whole number: a file's count of 1e7 or of
// an infinity reads the slots there are. The machine slots follow the material slots.
struct LineCounts {
    int materials = 0;
    int machines = 0;
    int devices = 0;
    bool operator==(const LineCounts&) const = default;
};
LineCounts lineCounts(const AnalysisSlots& room, const QVariant& kindm, const QVariant& kindc,
                      const QVariant& zkindt = QVariant());

// The resource and device slots of one analysis row, each value as the field holds it: a real is the
// double stored, not a decimal text of it, since a figure halfway between two singles prints as the
// single the stored value gives. A value that is no code, name or figure of a line, a blob or an
// infinity, reads as empty.
class SlotReader {
  public:
    // Resource slots 1 to resources and device slots 1 to devices, which the table must have.
    SlotReader(const QString& table, int resources, int devices);
    // The values of the row with that rowid: five a slot, the fields in the order of
    // kResourceSlotFields and kDeviceSlotFields, the resource slots first. Nothing when there is no
    // such row. A failure of the file itself is thrown as it is.
    std::optional<QVariantList> read(Database& db, const QVariant& rowid) const;

  private:
    // The one statement of the row's slots, prepared once per connection; empty for no slots.
    QString select_;
};

// The slots of an analysis row as SlotReader reads them for the lines its counts name.
struct RowSlots {
    LineCounts lines;
    QVariantList values;
};

// The slots of every row of an analysis table, each row's as far as its counts name (lineCounts, the
// device count only with devices), by rowid. The driver describes the columns of a result on every
// execution, which for the hundreds of values of a row costs more than reading them: a run of rows
// is read by one statement of the widest row's slots, after one of the counts. A row whose counts
// grew between the two is not among them. A failure of the file itself is thrown as it is.
QHash<qint64, RowSlots> readEveryRowSlots(Database& db, const QString& table, const AnalysisSlots& room,
                                          bool devices);

}  // namespace zv
