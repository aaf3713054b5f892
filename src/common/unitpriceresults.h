#pragma once

// The stored results of unit prices as every reader takes them: the number of a unit price and the
// numbered line slots of an analysis row (jdanjia2, adanjia2).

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
};
LineCounts lineCounts(const AnalysisSlots& room, const QVariant& kindm, const QVariant& kindc,
                      const QVariant& zkindt = QVariant());

// The resource and device slots of one analysis row, read as a few JSON arrays: the driver
// describes every column of a result anew on each execution, which for the hundreds of values of a
// row costs far more than reading them. A value JSON cannot hold, a blob or an infinity, reads as
// empty: it is no code, name or figure of a line. The values are taken as they are first, and only a
// row that holds such a value (SQLite refuses a blob in JSON and writes an infinity as no JSON
// number) is read again with each value checked, a statement several times dearer to prepare and run.
class SlotReader {
  public:
    // Resource slots 1 to resources and device slots 1 to devices, which the table must have.
    SlotReader(const QString& table, int resources, int devices);
    // The values of the row with that rowid: five a slot, the fields in the order of
    // kResourceSlotFields and kDeviceSlotFields, the resource slots first. Nothing when there is no
    // such row. A failure of the file itself is thrown as it is.
    std::optional<QVariantList> read(Database& db, const QVariant& rowid) const;

  private:
    QString table_;
    std::vector<QString> fields_;
    QString plain_;
    std::vector<qsizetype> sizes_;
};

}  // namespace zv
