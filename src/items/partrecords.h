#pragma once

// The record commands of the part items editor, on a page's binding (its part table, its current
// row) with no widgets. Each writes the binding's pending edits before it acts; a database failure
// throws DbError, and what was written before it stays written.

#include <QList>
#include <QString>
#include <QVariantHash>
#include <optional>
#include <span>

namespace zv {

class Database;
class DataBinding;

// Reads the table again and numbers its rows 1, 2, 3, … in the order shown; ends past the last row.
void SortPartRows(DataBinding& rows);

// Deletes the rows picked (by rowid), or the current row when none is picked. The row after the last
// one deleted becomes current (past the last row when none follows).
void DeletePartRows(DataBinding& rows, const QList<qint64>& picked);

// Deletes every row, one by one.
void DeleteAllPartRows(DataBinding& rows);

// Adds a blank row numbered one below the current row, so that it stands just before it, and reads
// the table again. Nothing happens without a current row.
void InsertPartRow(DataBinding& rows);

// The current row, just added from the new-row line: without a number of its own it takes the page's
// largest number plus 1, so that it keeps its place at the end of the page when the page is sorted or
// read again; a number the user typed stays.
void NumberAddedPartRow(DataBinding& rows);

// Copies the current row's fields into the buffer as stored, an empty text field as "" and an empty
// number as 0; the buffer's other fields keep their values.
void CopyPartRow(const DataBinding& rows, std::span<const char* const> fields, QVariantHash& buffer);

// Writes the buffer's fields over the current row (a field never copied as "" or 0) and stores it.
void PastePartRow(DataBinding& rows, std::span<const char* const> fields, const QVariantHash& buffer);

// The standard items: the rows of the shared standard table replace every row of the part table,
// read first and written in one transaction, so that a failure leaves the part table as it was.
enum class StandardItems { TemporaryWorks, IndependentCosts };
void ReplaceWithStandardItems(Database& project, Database& shared, StandardItems which);

// The name of the unit price a hao text names: its leading number (Val), looked up as a number in the
// unit-price table; none when no unit price has that number.
std::optional<QString> UnitPriceName(Database& project, const QString& unitPriceTable, const QString& hao);

}  // namespace zv
