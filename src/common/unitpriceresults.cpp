#include "common/unitpriceresults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "common/database.h"
#include "common/vbnum.h"

namespace zv {

std::optional<qint16> unitPriceNumber(const QVariant& value) {
    const vb::Num number = vb::Num::fromVariant(value);
    if (number.isEmpty()) return std::nullopt;
    const std::optional<int> whole = vb::exactWhole(number.value(), -32768, 32767);
    if (!whole) return std::nullopt;
    return static_cast<qint16>(*whole);
}

AnalysisSlots::AnalysisSlots(Database& db, const QString& table) {
    // A table that is not there has no slots.
    QSet<QString> present;
    QSqlQuery names = db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (names.next()) present.insert(names.value(0).toString().toLower());
    const auto count = [&](const std::array<const char*, 5>& fields) {
        int n = 0;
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
    lines.machines = within(kindc, room.resources - lines.materials);
    lines.devices = within(zkindt, room.devices);
    return lines;
}

QString slotArrays(const std::vector<QString>& fields) {
    // A function takes at most 127 arguments. Reals come back with 15 significant digits, more than
    // a single has, so the figures print as stored.
    constexpr size_t kPerArray = 125;
    QStringList arrays;
    for (size_t from = 0; from < fields.size(); from += kPerArray) {
        QStringList values;
        for (size_t i = from; i < std::min(fields.size(), from + kPerArray); ++i) {
            const QString field = Database::quoteName(fields[i]);
            values << QStringLiteral(
                          "CASE typeof(%1) WHEN 'blob' THEN NULL WHEN 'real' THEN "
                          "iif(abs(%1) < 9e999, %1, NULL) ELSE %1 END")
                          .arg(field);
        }
        arrays << QStringLiteral("json_array(") + values.join(u',') + u')';
    }
    return arrays.join(u',');
}

QVariantList slotValues(const QVariantList& arrays) {
    QVariantList values;
    for (const QVariant& array : arrays)
        for (const QJsonValue value : QJsonDocument::fromJson(array.toString().toUtf8()).array())
            values.push_back(value.isNull() || value.isUndefined() ? QVariant() : value.toVariant());
    return values;
}

}  // namespace zv
