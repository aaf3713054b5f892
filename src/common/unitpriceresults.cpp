/*
 * Reads the stored results of unit-price analysis tables: unit-price numbers, how many numbered
 * slot columns a table has, the line counts named by a row's kindm, kindc and zkindt, and the slot
 * values themselves. AnalysisSlots gives a table's capacity, and lineCounts keeps a row's counts
 * within it. SlotReader then selects one row's fields by rowid, while readEveryRowSlots reads
 * every row with two statements. Each value passes through lineValue, so nulls, blobs and
 * non-finite reals come back as empty variants.
 */
#include "common/unitpriceresults.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "common/database.h"
#include "common/vbnum.h"

namespace zv {

std::optional<qint16> unitPriceNumber(const QVariant& value) {
    const vb::Num number = vb::Num::fromVariant(value);
    if (number.isEmpty()) return std::nullopt;
    // Example: "12" or 12.0 gives 12, while 12.5 and 40000 give nothing.
    const std::optional<int> whole = vb::exactWhole(number.value(), -32768, 32767);
    if (!whole) return std::nullopt;
    return static_cast<qint16>(*whole);
}

AnalysisSlots::AnalysisSlots(Database& db, const QString& table) {
    // A table that is not there has no slots.
    QSet<QString> present;
    Query names = db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (names.next()) present.insert(names.value(0).toString().toLower());
    const auto count = [&](const std::array<const char*, 5>& fields) {
        int n = 0;
        // n grows while all five fields numbered n + 1 exist, and the first gap stops it. If n1 to
        // n3 exist for every field but nm2 is missing, the count is 1.
        while (std::all_of(fields.begin(), fields.end(), [&](const char* field) {
            return present.contains(QString::fromLatin1(field) + QString::number(n + 1));
        }))
            ++n;
        return n;
    };
    resources = count(kResourceSlotFields);
    devices = count(kDeviceSlotFields);
}

LineCounts lineCounts(const AnalysisSlots& room, const QVariant& kindm, const QVariant& kindc,
                      const QVariant& zkindt) {
    const auto within = [](const QVariant& count, int most) {
        return vb::wholeWithin(vb::nz(count), 0, most);
    };
    LineCounts lines;
    lines.materials = within(kindm, room.resources);
    // Machines get only the resource slots the materials left: with 30 slots, kindm 25 and kindc
    // 10 give 25 materials and 5 machines. Device lines are capped on their own.
    lines.machines = within(kindc, room.resources - lines.materials);
    lines.devices = within(zkindt, room.devices);
    return lines;
}

namespace {

// What a slot value is as a line's code, name or figure: a blob, or a real that is no finite number,
// is none of them and reads as empty, as an empty field does.
QVariant lineValue(const QVariant& value) {
    if (value.isNull() || value.typeId() == QMetaType::QByteArray) return {};
    if (value.typeId() == QMetaType::Double && !std::isfinite(value.toDouble())) return {};
    return value;
}

}  // namespace

namespace {

QStringList slotFields(int resources, int devices) {
    QStringList fields;
    for (int i = 1; i <= resources; ++i)
        for (const char* field : kResourceSlotFields) fields << field + QString::number(i);
    for (int k = 1; k <= devices; ++k)
        for (const char* field : kDeviceSlotFields) fields << field + QString::number(k);
    return fields;
}

}  // namespace

SlotReader::SlotReader(const QString& table, int resources, int devices) {
    const QStringList fields = slotFields(resources, devices);
    // select_ stays empty when there are no slots; the table name is quoted, and the field names
    // come only from the fixed constants.
    if (!fields.isEmpty())
        select_ = QStringLiteral("SELECT ") + fields.join(u',') + QStringLiteral(" FROM ") +
                  Database::quoteName(table) + QStringLiteral(" WHERE rowid = ?");
}

std::optional<QVariantList> SlotReader::read(Database& db, const QVariant& rowid) const {
    // With no slots, the result is an empty list rather than nothing, without the row being looked
    // up.
    if (select_.isEmpty()) return QVariantList();
    auto values = db.readFirst(select_, {rowid});
    if (values)
        for (QVariant& value : *values) value = lineValue(value);
    return values;
}

QHash<qint64, RowSlots> readEveryRowSlots(Database& db, const QString& table, const AnalysisSlots& room,
                                          bool devices) {
    const QString from = QStringLiteral(" FROM ") + Database::quoteName(table);
    // Without devices the fourth column is the literal 0, so every device count reads 0 and no
    // device field is selected.
    const QString counts = QStringLiteral("SELECT rowid, kindm, kindc, ") +
                           (devices ? QStringLiteral("zkindt") : QStringLiteral("0"));
    const auto countsOf = [&](const Query& q) {
        return lineCounts(room, q.value(1), q.value(2), q.value(3));
    };
    int resources = 0;
    int deviceSlots = 0;
    {
        Query q = db.exec(counts + from);
        while (q.next()) {
            const LineCounts lines = countsOf(q);
            // The first pass only finds the widest row's resource and device needs, which fix the
            // columns of the second statement.
            resources = std::max(resources, lines.materials + lines.machines);
            deviceSlots = std::max(deviceSlots, lines.devices);
        }
    }
    QHash<qint64, RowSlots> rows;
    // When no row names any slot, the hash is empty, so not even rows without lines are returned.
    if (resources + deviceSlots == 0) return rows;
    Query q = db.exec(counts + u',' + slotFields(resources, deviceSlots).join(u',') + from);
    constexpr int kFirst = 4;
    // Columns 0 to 3 are rowid, kindm, kindc and the device count. With 3 resource slots, device
    // values start at column 4 + 15 = 19.
    const int firstDevice = kFirst + 5 * resources;
    while (q.next()) {
        RowSlots row{countsOf(q), {}};
        const int taken = row.lines.materials + row.lines.machines;
        // A row whose counts grew after the first statement is left to be read on its own.
        if (taken > resources || row.lines.devices > deviceSlots) continue;
        row.values.reserve(5 * (taken + row.lines.devices));
        // Only this row's own lines are copied; columns past its counts, selected for wider rows,
        // are skipped.
        for (int i = 0; i < 5 * taken; ++i) row.values.push_back(lineValue(q.value(kFirst + i)));
        for (int i = 0; i < 5 * row.lines.devices; ++i)
            row.values.push_back(lineValue(q.value(firstDevice + i)));
        rows.insert(q.value(0).toLongLong(), std::move(row));
    }
    return rows;
}

}  // namespace zv
