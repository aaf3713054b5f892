/*
 * Cuts clipboard text into lines and writes them into one field of a part table through the page's
 * binding. SplitClipboardLines makes the lines, and ClipboardTargetField picks the field a grid
 * column on a page may receive. The paste and append functions then submit the pending row first
 * and submit each row they write. Both do nothing without a database or a target field.
 */
#include "items/clipboardlines.h"

#include "common/database.h"
#include "common/databinding.h"
#include "common/vbnum.h"

namespace zv {

QStringList SplitClipboardLines(const QString& text) {
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.remove(u'\r');
    QStringList lines = normalised.split(u'\n');
    // "a\nb\n" splits into a, b and an empty piece, and that piece is dropped; an empty text stays
    // one empty line.
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

QString ClipboardTargetField(int page, const QString& columnField) {
    if (page < 0 || page > 4) return QString();
    const QString field = columnField.toLower();
    if (field == QLatin1String("name") || field == QLatin1String("unit")) return field;
    // Page 4 takes gongshi instead of num.
    if (field == QLatin1String("num") && page <= 3) return field;
    if (field == QLatin1String("gongshi") && page == 4) return field;
    return QString();
}

void PasteClipboardLines(DataBinding& rows, const QString& field, const QStringList& lines) {
    Database* db = rows.database();
    if (!db || field.isEmpty()) return;
    rows.submit();
    WriteThroughBinding(rows, [&] {
        for (const QString& line : lines) {
            if (rows.position() < 0) break;  // past the last row: the lines left over find no row
            // A refused line writes nothing but still uses its row, so the next line goes one row
            // down.
            if (rows.takes(field, line)) {
                rows.setValue(field, line);
                rows.submit();
            }
            // A binding that cannot stand past its last row stops at the last row written.
            if (rows.position() == rows.rowCount() - 1 && !rows.pastEndAllowed()) break;
            rows.moveNext();
        }
    });
}

void AppendClipboardLines(DataBinding& rows, const QString& field, const QStringList& lines) {
    Database* db = rows.database();
    if (!db || field.isEmpty()) return;
    rows.submit();
    int formerLast = -1;
    QVariant base = 0;
    if (!rows.isEmpty()) {
        rows.moveLast();
        formerLast = rows.position();
        base = rows.value(QStringLiteral("xu"));
    }
    WriteThroughBinding(rows, [&] {
        int firstAdded = -1;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const QVariant xu =
                base.isNull() ? QVariant() : QVariant(vb::nz(base) + static_cast<double>(k + 1));
            const bool taken = rows.takes(field, lines[k]);
            rows.addNew({{QStringLiteral("xu"), xu}});
            // Kept so that a table that was empty ends on its first new row.
            if (firstAdded < 0) firstAdded = rows.position();
            if (taken) {
                // Written as a typed cell is: a number field stores the number the text denotes.
                rows.setValue(field, lines[k]);
                rows.submit();
            }
        }
        rows.moveTo(formerLast >= 0 ? formerLast : firstAdded);
    });
}

}  // namespace zv
