#pragma once

// Lines copied from a spreadsheet or a document table, pasted into one field of a part table from
// the current row down, or appended as new numbered rows. No widgets: they take the page's binding,
// the target field and the lines.

#include <QString>
#include <QStringList>

namespace zv {

class DataBinding;

// Cuts clipboard text into lines: CR LF and a lone LF end a line, other CRs are dropped, a last line
// without a line end is still a line, and only an empty last piece is dropped. Nothing is trimmed
// and TABs stay. Always at least one line: an empty text gives one empty line.
QStringList SplitClipboardLines(const QString& text);

// The part-table field that lines go into from a grid column's field on a page (0 to 4): name and
// unit everywhere, num on pages 0 to 3, gongshi on page 4; empty for every other field.
QString ClipboardTargetField(int page, const QString& columnField);

// Writes line k into the field of the k-th row from the current row on, moving next after each, and
// ends on the row after the last one written (past the last row when the lines reach the end; on the
// last row when the binding cannot stand past it). Lines left over find no row. A line the field does
// not take (no number for a number) leaves that field as it was.
void PasteClipboardLines(DataBinding& rows, const QString& field, const QStringList& lines);

// Adds one row per line at the end, the line in the field (left empty when the field does not take
// it) and xu numbered on from the last row's (from 0 on an empty table; empty when the last row's is).
// The former last row is current afterwards; on a table that was empty, the first row added.
void AppendClipboardLines(DataBinding& rows, const QString& field, const QStringList& lines);

}  // namespace zv
