/*
 * Implements the part editor's record commands by moving a DataBinding's current row and writing
 * through it. Several commands submit the binding's pending row before they act, and the bulk ones
 * wrap their loops in WriteThroughBinding. Copy and paste exchange values through a QVariantHash
 * keyed by field name, and number fields are turned into numbers with vb::nz. The standard-items
 * replacement and the unit-price lookup work on a Database directly rather than on a binding.
 */
#include "items/partrecords.h"

#include <algorithm>

#include "common/database.h"
#include "common/databinding.h"
#include "common/vbnum.h"

namespace zv {

namespace {

const QString kXu = QStringLiteral("xu");

bool isNumberField(const DataBinding& rows, const QString& field) {
    // model() is reached through a const_cast so that this helper can accept a const binding.
    auto& model = *const_cast<DataBinding&>(rows).model();
    // Only Integer and Real kinds count as numbers; every other kind is handled as text.
    const FieldKind kind = model.kind(model.fieldIndex(field));
    return kind == FieldKind::Integer || kind == FieldKind::Real;
}

// The position of the row with that rowid, or -1.
int positionOf(DataBinding& rows, qint64 rowid) {
    // A linear scan by rowid, because positions shift as other rows are deleted.
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.model()->rowid(row) == rowid) return row;
    return -1;
}

}  // namespace

void SortPartRows(DataBinding& rows) {
    Database* db = rows.database();
    if (!db) return;
    // The table is read again first, so the numbering follows its present order.
    rows.refresh();
    WriteThroughBinding(rows, [&] {
        // The counter rises with each row, so three rows become 1, 2 and 3.
        qint64 counter = 1;
        for (int row = 0; row < rows.rowCount(); ++row, ++counter) {
            rows.moveTo(row);
            rows.setValue(kXu, counter);
            rows.submit();
        }
        // Leaves no row current, as the header states.
        rows.movePastEnd();
    });
}

void DeletePartRows(DataBinding& rows, const QList<qint64>& picked) {
    // Pending edits are written before any row is located or deleted.
    rows.submit();
    // With nothing picked, only the current row goes, outside WriteThroughBinding.
    if (picked.isEmpty()) {
        rows.deleteCurrent();
        return;
    }
    Database* db = rows.database();
    if (!db) return;
    WriteThroughBinding(rows, [&] {
        for (qint64 rowid : picked) {
            // Each rowid is located afresh. A rowid no longer present is skipped, which is also
            // what happens to a duplicate after its first deletion.
            const int row = positionOf(rows, rowid);
            if (row < 0) continue;
            rows.moveTo(row);
            rows.deleteCurrent();
        }
    });
}

void DeleteAllPartRows(DataBinding& rows) {
    Database* db = rows.database();
    if (!db) return;
    rows.submit();
    WriteThroughBinding(rows, [&] {
        rows.moveFirst();
        // The first row is deleted again and again until the table is empty.
        while (rows.rowCount() > 0) {
            rows.moveFirst();
            rows.deleteCurrent();
        }
    });
}

void InsertPartRow(DataBinding& rows) {
    if (rows.position() < 0) return;
    rows.submit();
    const QVariant xu = rows.value(kXu);
    // One below the current row's number: the new row stands after the older row of that number.
    const QVariant number = xu.isNull() ? QVariant() : QVariant(vb::nz(xu) - 1);
    rows.addNew({{kXu, number}});
    rows.refresh();
}

void NumberAddedPartRow(DataBinding& rows) {
    const int current = rows.position();
    // The method acts only on a current row that has no number yet.
    if (current < 0 || !rows.value(kXu).isNull()) return;
    const int column = rows.model()->fieldIndex(kXu);
    if (column < 0) return;
    std::optional<double> largest;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QVariant xu = rows.model()->value(row, column);
        // The current row and unnumbered rows are skipped, and the first value found seeds the
        // maximum.
        if (row == current || xu.isNull()) continue;
        // For example, rows numbered 2, 7 and 4 give a largest of 7, so the new row gets 8; with
        // no numbered rows it gets 0 + 1 = 1.
        largest = std::max(largest.value_or(vb::nz(xu)), vb::nz(xu));
    }
    // A row whose first value was refused keeps its edits pending; the number joins them.
    const bool refused = rows.model()->isDirty(current);
    rows.setValue(kXu, largest.value_or(0) + 1);
    if (!refused) rows.submit();
}

void CopyPartRow(const DataBinding& rows, std::span<const char* const> fields, QVariantHash& buffer) {
    if (rows.position() < 0) return;
    for (const char* name : fields) {
        const QString field = QString::fromLatin1(name);
        const QVariant value = rows.value(field);
        if (!isNumberField(rows, field)) {
            // A text field is stored as a string, with null becoming an empty string.
            buffer.insert(field, value.isNull() ? QString() : value.toString());
            continue;
        }
        // Whatever the row holds (a stored number, a number typed and not yet written that is still its
        // text, an empty of any type), the buffer holds a number: 0 for anything that reads as none.
        buffer.insert(field, vb::nz(value));
    }
}

void PastePartRow(DataBinding& rows, std::span<const char* const> fields, const QVariantHash& buffer) {
    if (rows.position() < 0) return;
    for (const char* name : fields) {
        const QString field = QString::fromLatin1(name);
        // This is the value used when the buffer never received the field.
        const QVariant empty = isNumberField(rows, field) ? QVariant(0.0) : QVariant(QString());
        rows.setValue(field, buffer.value(field, empty));
    }
    // All the fields are set first and then written with a single submit.
    rows.submit();
}

void ReplaceWithStandardItems(Database& project, Database& shared, StandardItems which) {
    const bool temporary = which == StandardItems::TemporaryWorks;
    const QString source = temporary ? QStringLiteral("bzlinshi") : QStringLiteral("bzqita");
    const QString target = temporary ? QStringLiteral("linshi") : QStringLiteral("qita");
    static const QStringList temporaryFields{"xu",  "bianhao",   "name", "unit",
                                             "num", "unitprice", "hao",  "fuzhu"};
    static const QStringList independentFields{"xu", "bianhao", "name", "unit", "gongshi", "fuzhu"};
    const QStringList& fields = temporary ? temporaryFields : independentFields;

    // The standard rows are at hand before a row of the page goes.
    const std::vector<Row> standard = shared.readAll(source);
    // The delete and every insert sit between the transaction's start and its commit, which runs
    // only after the last row is added.
    Transaction transaction(project);
    project.deleteAll(target);
    for (const Row& row : standard) {
        FieldValues values;
        // Only the listed fields are carried over; any other column of the standard row is
        // ignored.
        for (const QString& field : fields) values.emplace_back(field, row.value(field));
        project.addRow(target, values);
    }
    transaction.commit();
}

std::optional<QString> UnitPriceName(Database& project, const QString& unitPriceTable, const QString& hao) {
    // vb::val turns the hao text into a number, which is matched against the nn column; the first
    // row found supplies the name.
    const std::optional<Row> row = project.seekFirst(unitPriceTable, QStringLiteral("nn"), vb::val(hao));
    if (!row) return std::nullopt;
    return row->value(QStringLiteral("name")).toString();
}

}  // namespace zv
