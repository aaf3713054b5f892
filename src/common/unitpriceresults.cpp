#include "common/unitpriceresults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>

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
    Query names = db.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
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

namespace {

// A function takes at most 127 arguments. Reals come back with 15 significant digits, more than a
// single has, so the figures print as stored. Each array is named: a column without a name is named
// by its whole text, which the driver copies at every execution.
constexpr size_t kPerArray = 125;

// The select of the fields of one row as arrays; checked, each value JSON cannot hold made empty
// first. The names are the slot fields' own, formed from the fixed lists.
QString slotSelect(const QString& table, const std::vector<QString>& fields, bool checked) {
    QString sql = QStringLiteral("SELECT ");
    for (size_t from = 0; from < fields.size(); from += kPerArray) {
        if (from > 0) sql += u',';
        sql += QStringLiteral("json_array(");
        for (size_t i = from; i < std::min(fields.size(), from + kPerArray); ++i) {
            if (i > from) sql += u',';
            if (checked)
                sql += QStringLiteral(
                           "CASE typeof(%1) WHEN 'blob' THEN NULL WHEN 'real' THEN "
                           "iif(abs(%1) < 9e999, %1, NULL) ELSE %1 END")
                           .arg(fields[i]);
            else
                sql += fields[i];
        }
        sql += QStringLiteral(") AS a") + QString::number(from / kPerArray);
    }
    return sql + QStringLiteral(" FROM ") + Database::quoteName(table) + QStringLiteral(" WHERE rowid = ?");
}

// The values of the arrays, each array padded or cut to its size (JSON null, or an array that is
// no JSON, is empty); false when an array was no JSON array of its size or held a number beyond
// the doubles.
bool parseArrays(const QVariantList& arrays, const std::vector<qsizetype>& sizes, QVariantList& values) {
    bool whole = qsizetype(sizes.size()) == arrays.size();
    values.clear();
    values.reserve(std::accumulate(sizes.begin(), sizes.end(), qsizetype(0)));
    for (size_t a = 0; a < sizes.size(); ++a) {
        QJsonParseError error;
        const QJsonArray array =
            QJsonDocument::fromJson(
                a < size_t(arrays.size()) ? arrays[qsizetype(a)].toString().toUtf8() : QByteArray(), &error)
                .array();
        whole = whole && error.error == QJsonParseError::NoError && array.size() == sizes[a];
        const qsizetype end = values.size() + sizes[a];
        for (const QJsonValue value : array) {
            if (values.size() == end) break;
            if (value.isDouble() && !std::isfinite(value.toDouble())) {
                whole = false;
                values.push_back(QVariant());
            } else {
                values.push_back(value.isNull() || value.isUndefined() ? QVariant() : value.toVariant());
            }
        }
        values.resize(end);
    }
    return whole;
}

}  // namespace

SlotReader::SlotReader(const QString& table, int resources, int devices) : table_(table) {
    for (int i = 1; i <= resources; ++i)
        for (const char* field : kResourceSlotFields) fields_.push_back(field + QString::number(i));
    for (int k = 1; k <= devices; ++k)
        for (const char* field : kDeviceSlotFields) fields_.push_back(field + QString::number(k));
    plain_ = slotSelect(table_, fields_, false);
    for (size_t from = 0; from < fields_.size(); from += kPerArray)
        sizes_.push_back(qsizetype(std::min(fields_.size() - from, kPerArray)));
}

std::optional<QVariantList> SlotReader::read(Database& db, const QVariant& rowid) const {
    QVariantList values;
    if (fields_.empty()) return values;
    try {
        const auto arrays = db.readFirst(plain_, {rowid});
        if (!arrays) return std::nullopt;
        if (parseArrays(*arrays, sizes_, values)) return values;
    } catch (const FileRefusedError&) {
        throw;
    } catch (const DbError&) {
        // A blob: the checked statement reads the row, or fails with the cause if another one.
    }
    const auto arrays = db.readFirst(slotSelect(table_, fields_, true), {rowid});
    if (!arrays) return std::nullopt;
    parseArrays(*arrays, sizes_, values);
    return values;
}

}  // namespace zv
