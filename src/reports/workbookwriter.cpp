#include "reports/workbookwriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "common/fileops.h"

namespace zv {

namespace {

constexpr double kTolerance = 0.5;  // twips

bool same(double a, double b) {
    return std::abs(a - b) < kTolerance;
}

// Index of the interval [xs[i], xs[i+1]) holding x, clamped to the intervals there are.
int intervalOf(const std::vector<double>& xs, double x) {
    const int n = static_cast<int>(xs.size()) - 1;
    for (int i = 0; i < n; ++i)
        if (x < xs[static_cast<size_t>(i) + 1] - kTolerance) return i;
    return std::max(n - 1, 0);
}

}  // namespace

WorksheetGrid worksheetGridOf(const FormedTable& table) {
    const TableLayout& l = table.layout;
    const double L = l.left, R = l.right(), T = l.top, P = l.pitch;
    std::vector<double> xs = {L, R};
    for (const auto& line : l.columnLines)
        if (line.x > L + kTolerance && line.x < R - kTolerance) xs.push_back(line.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end(), same), xs.end());
    const int columns = static_cast<int>(xs.size()) - 1;

    WorksheetGrid grid;
    for (int c = 0; c < columns; ++c) grid.columnWidths.push_back(xs[c + 1] - xs[c]);
    grid.headingRows = l.headingRows;
    // A vertical line between columns c-1 and c that the page draws through heading row r.
    const auto columnEdge = [&](int c, int r) {
        if (c <= 0 || c >= columns) return true;
        for (const auto& line : l.columnLines)
            if (same(line.x, xs[c]) && line.fromY <= T + P * r + kTolerance) return true;
        return false;
    };
    // A horizontal line between heading rows r-1 and r across column c.
    const auto rowEdge = [&](int r, int c) {
        if (r <= 0 || r >= l.headingRows) return true;
        for (const auto& line : l.headingLines)
            if (same(line.y, T + P * r) && line.x1 <= xs[c] + kTolerance && line.x2 >= xs[c + 1] - kTolerance)
                return true;
        return false;
    };
    std::map<std::tuple<int, int, int, int>, size_t> cellIndex;
    std::vector<std::pair<double, size_t>> order;  // the page's y of each heading, to stack texts
    for (size_t i = 0; i < table.form.headings.size(); ++i) order.push_back({table.form.headings[i].y, i});
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (const auto& [y, i] : order) {
        if (l.headingRows <= 0 || columns <= 0) break;
        const TableHeading& h = table.form.headings[i];
        const int row = std::clamp(static_cast<int>(std::floor((h.y - T) / P)), 0, l.headingRows - 1);
        const int column = intervalOf(xs, h.centre);
        int c1 = column, c2 = column, r1 = row, r2 = row;
        while (!columnEdge(c1, row)) --c1;
        while (!columnEdge(c2 + 1, row)) ++c2;
        while (!rowEdge(r1, c1)) --r1;
        while (!rowEdge(r2 + 1, c1)) ++r2;
        const auto key = std::make_tuple(r1, c1, r2, c2);
        const auto found = cellIndex.find(key);
        if (found != cellIndex.end()) {
            grid.headings[found->second].text += u'\n' + h.text;
            continue;
        }
        cellIndex.emplace(key, grid.headings.size());
        grid.headings.push_back({h.text, r1, c1, r2 - r1 + 1, c2 - c1 + 1});
    }
    for (size_t c = 0; c < l.columns.size(); ++c) {
        const ColumnPlacement& place = l.columns[c];
        // A right-aligned text ends at its x: it stands in the column left of that x.
        const double x =
            place.align == ColumnPlacement::Align::Right ? place.x - place.inset - 1 : place.x + 1;
        grid.cellColumns.push_back(columns > 0 ? intervalOf(xs, x) : static_cast<int>(c));
    }
    return grid;
}

QString cellTextOf(const QString& text) {
    constexpr qsizetype kMaxCellCharacters = 32767;
    QString kept;
    kept.reserve(std::min(text.size(), kMaxCellCharacters));
    for (qsizetype i = 0; i < text.size() && kept.size() < kMaxCellCharacters; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A pair is kept whole or not at all.
            if (kept.size() + 2 > kMaxCellCharacters) break;
            kept += c;
            kept += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (u == u'\r') {
            // An XML reader takes a carriage return, alone or before a line feed, as a line feed.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            kept += u'\n';
        } else if (u == u'\t' || u == u'\n' || (u >= 0x20 && u < 0xD800) || (u >= 0xE000 && u < 0xFFFE)) {
            kept += c;
        }
    }
    return kept;
}

QString worksheetName(const QString& wanted, const std::vector<QString>& taken) {
    QString base = cellTextOf(wanted);
    for (QChar& c : base)
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20) c = u'_';
    base = base.trimmed();
    if (base.isEmpty()) base = QStringLiteral("Sheet");
    const auto isTaken = [&](const QString& name) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const QString& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
    };
    QString name = base.left(31);
    for (int n = 2; isTaken(name); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        name = base.left(31 - suffix.size()) + suffix;
    }
    return name;
}

namespace {

// What the workbook library's error numbers mean to the user: its own texts are English.
QString libraryErrorText(lxw_error error) {
    switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return QStringLiteral("内存不足，无法输出工作簿。");
        case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
            return QStringLiteral("报表的行数或列数超出了工作表所能容纳的。");
        default:
            return QStringLiteral("工作簿程序库出错（错误号 %1）。").arg(static_cast<int>(error));
    }
}

void check(lxw_error error) {
    if (error != LXW_NO_ERROR) throw WorkbookError(libraryErrorText(error).toStdString());
}

// The formats of one workbook, made once each.
class Formats {
  public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {
        title_ = workbook_add_format(workbook_);
        format_set_bold(title_);
        format_set_font_size(title_, 14);
        format_set_align(title_, LXW_ALIGN_CENTER);
        unit_ = workbook_add_format(workbook_);
        format_set_align(unit_, LXW_ALIGN_RIGHT);
        heading_ = workbook_add_format(workbook_);
        format_set_bold(heading_);
        format_set_align(heading_, LXW_ALIGN_CENTER);
        format_set_align(heading_, LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(heading_);
        format_set_border(heading_, LXW_BORDER_THIN);
        plain_ = workbook_add_format(workbook_);
    }
    lxw_format* title() const { return title_; }
    lxw_format* unit() const { return unit_; }
    lxw_format* heading() const { return heading_; }
    lxw_format* plain() const { return plain_; }
    // A body cell: framed when its table is, with the number format it carries.
    lxw_format* cell(bool framed, const QString& numberFormat) {
        const QString key = (framed ? QStringLiteral("1") : QStringLiteral("0")) + numberFormat;
        if (lxw_format* f = cells_.value(key)) return f;
        lxw_format* f = workbook_add_format(workbook_);
        if (framed) format_set_border(f, LXW_BORDER_THIN);
        if (!numberFormat.isEmpty()) format_set_num_format(f, numberFormat.toUtf8().constData());
        cells_.insert(key, f);
        return f;
    }

  private:
    lxw_workbook* workbook_;
    lxw_format *title_, *unit_, *heading_, *plain_;
    QHash<QString, lxw_format*> cells_;
};

// The value a number cell holds: the figure as printed, so the sheet and the page agree to the last
// digit; the general form keeps the whole value.
double cellNumber(const TableCell& cell) {
    if (!cell.format.isEmpty()) {
        bool ok = false;
        const double printed = cell.text.trimmed().toDouble(&ok);
        if (ok) return printed;
    }
    return *cell.number;
}

// "A1" for row 0, column 0.
QString cellName(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// One worksheet as it is written: every cell handed to the library is kept in the record as the
// library keeps it, for the check of the workbook read back.
class SheetWriter {
  public:
    SheetWriter(lxw_worksheet* ws, WrittenSheet& sheet, std::set<QString>& strings)
        : ws_(ws), sheet_(sheet), strings_(strings) {}

    void text(int row, int column, const QString& text, lxw_format* format) {
        const QString cell = cellTextOf(text);
        check(worksheet_write_string(ws_, rowOf(row), columnOf(column), cell.toUtf8().constData(), format));
        keepText(row, column, cell, format);
    }
    void number(int row, int column, double value, lxw_format* format) {
        check(worksheet_write_number(ws_, rowOf(row), columnOf(column), value, format));
        sheet_.cells[{row, column}] = {WrittenCell::Kind::Number, value, {}};
    }
    void blank(int row, int column, lxw_format* format) {
        check(worksheet_write_blank(ws_, rowOf(row), columnOf(column), format));
        keepBlank(row, column, format);
    }
    // Text over a range: merged, its text in the first cell and the others blank in its format.
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
               lxw_format* format) {
        const QString cell = cellTextOf(text);
        check(worksheet_merge_range(ws_, rowOf(firstRow), columnOf(firstColumn), rowOf(lastRow),
                                    columnOf(lastColumn), cell.toUtf8().constData(), format));
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstColumn; c <= lastColumn; ++c)
                if (r == firstRow && c == firstColumn)
                    keepText(r, c, cell, format);
                else
                    keepBlank(r, c, format);
        sheet_.merges.insert(cellName(firstRow, firstColumn) + u':' + cellName(lastRow, lastColumn));
    }
    void columnWidth(int column, double width) {
        check(worksheet_set_column(ws_, columnOf(column), columnOf(column), width, nullptr));
    }

  private:
    static lxw_row_t rowOf(int row) { return static_cast<lxw_row_t>(row); }
    static lxw_col_t columnOf(int column) { return static_cast<lxw_col_t>(column); }
    void keepText(int row, int column, const QString& text, lxw_format* format) {
        // An empty text is a blank cell to the library.
        if (text.isEmpty()) return keepBlank(row, column, format);
        sheet_.cells[{row, column}] = {WrittenCell::Kind::Text, 0, text};
        strings_.insert(text);
    }
    void keepBlank(int row, int column, lxw_format* format) {
        // A blank cell without a format is not written at all.
        if (format) sheet_.cells[{row, column}] = {WrittenCell::Kind::Blank, 0, {}};
    }

    lxw_worksheet* ws_;
    WrittenSheet& sheet_;
    std::set<QString>& strings_;
};

// Text over columns first..last of one row, merged when it spans more than one.
void writeSpan(SheetWriter& ws, int row, int first, int last, const QString& text, lxw_format* format) {
    if (last > first)
        ws.merge(row, first, row, last, text, format);
    else
        ws.text(row, first, text, format);
}

// Writes one table from `row` on and returns the row after it.
int writeTable(SheetWriter& ws, Formats& formats, const FormedTable& table, const WorksheetGrid& grid,
               int row) {
    int columns = static_cast<int>(grid.columnWidths.size());
    for (const auto& cells : table.form.rows) {
        int used = 0;
        for (size_t c = 0; c < cells.size(); ++c)
            used =
                std::max(used, (c < grid.cellColumns.size() ? grid.cellColumns[c] : static_cast<int>(c)) + 1);
        columns = std::max(columns, used);
    }
    const int last = std::max(columns - 1, 0);
    writeSpan(ws, row++, 0, last, table.form.title, formats.title());
    for (const QString& note : table.form.notes) writeSpan(ws, row++, 0, last, note, formats.plain());
    if (!table.form.unitLabel.isEmpty()) writeSpan(ws, row++, 0, last, table.form.unitLabel, formats.unit());
    for (const HeadingCell& h : grid.headings) {
        const int r1 = row + h.row, c1 = h.column;
        const int r2 = r1 + h.rowSpan - 1, c2 = c1 + h.columnSpan - 1;
        if (r2 > r1 || c2 > c1)
            ws.merge(r1, c1, r2, c2, h.text, formats.heading());
        else
            ws.text(r1, c1, h.text, formats.heading());
    }
    // The frame's heading cells that hold no text are framed too.
    for (int r = 0; r < grid.headingRows; ++r)
        for (int c = 0; c < static_cast<int>(grid.columnWidths.size()); ++c) {
            const bool covered =
                std::any_of(grid.headings.begin(), grid.headings.end(), [&](const HeadingCell& h) {
                    return r >= h.row && r < h.row + h.rowSpan && c >= h.column &&
                           c < h.column + h.columnSpan;
                });
            if (!covered) ws.blank(row + r, c, formats.heading());
        }
    row += grid.headingRows;
    const bool framed = grid.headingRows > 0;
    for (const auto& cells : table.form.rows) {
        std::vector<bool> written(static_cast<size_t>(columns), false);
        for (size_t c = 0; c < cells.size(); ++c) {
            const TableCell& cell = cells[c];
            const int column = c < grid.cellColumns.size() ? grid.cellColumns[c] : static_cast<int>(c);
            if (cell.number)
                ws.number(row, column, cellNumber(cell), formats.cell(framed, cell.format));
            else if (!cell.text.isEmpty())
                ws.text(row, column, cell.text, formats.cell(framed, {}));
            else
                continue;
            written[static_cast<size_t>(column)] = true;
        }
        if (framed)
            for (int c = 0; c < columns; ++c)
                if (!written[static_cast<size_t>(c)]) ws.blank(row, c, formats.cell(true, {}));
        ++row;
    }
    return row;
}

void writeSheet(lxw_workbook* workbook, Formats& formats, const WorksheetContent& content,
                WrittenSheet& sheet, std::set<QString>& strings) {
    lxw_worksheet* added = workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
    if (!added)
        throw WorkbookError(QStringLiteral("无法在工作簿中加入工作表“%1”。").arg(sheet.name).toStdString());
    SheetWriter ws(added, sheet, strings);
    if (content.tables.empty()) {
        ws.text(0, 0, content.title, formats.title());
        ws.text(1, 0, content.message, formats.plain());
        ws.columnWidth(0, 40);
        return;
    }
    std::vector<double> widths;
    int row = 0;
    for (const FormedTable& table : content.tables) {
        const WorksheetGrid grid = worksheetGridOf(table);
        if (row > 0) ++row;  // one blank row between two tables
        row = writeTable(ws, formats, table, grid, row);
        if (widths.size() < grid.columnWidths.size()) widths.resize(grid.columnWidths.size(), 0);
        for (size_t c = 0; c < grid.columnWidths.size(); ++c)
            widths[c] = std::max(widths[c], grid.columnWidths[c]);
    }
    // About 110 twips to a character of the default font.
    for (size_t c = 0; c < widths.size(); ++c)
        ws.columnWidth(static_cast<int>(c), std::max(widths[c] / 110.0, 4.0));
}

// A little-endian field of a zip record; 0 past the end of the bytes, which the caller checks first.
quint32 zipField(QByteArrayView bytes, qsizetype at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(at + i < bytes.size() ? bytes[at + i] : 0);
    return value;
}

// The data of one part expanded (stored or deflated), when it expands whole to size bytes.
std::optional<QByteArray> expandedPart(QByteArrayView data, int method, qint64 size) {
    if (method == 0) {
        if (data.size() != size) return std::nullopt;
        return data.toByteArray();
    }
    if (method != Z_DEFLATED) return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return std::nullopt;  // raw deflate, as zip keeps it
    const struct Ending {
        z_stream& zs;
        ~Ending() { inflateEnd(&zs); }
    } ending{zs};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    QByteArray expanded;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    int status = Z_OK;
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&zs, Z_NO_FLUSH);
        expanded.append(chunk.constData(), chunk.size() - zs.avail_out);
        if (expanded.size() > size) return std::nullopt;
    }
    if (status != Z_STREAM_END || zs.avail_in != 0 || expanded.size() != size) return std::nullopt;
    return expanded;
}

bool wellFormedXml(const QByteArray& text) {
    QXmlStreamReader xml(text);
    bool element = false;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) element = true;
    return element && !xml.hasError();
}

// Every part of a zip expanded, by name, in the directory's order; the check says where it stopped.
std::vector<std::pair<QString, QByteArray>> zipParts(QByteArrayView zip, WorkbookCheck& result) {
    std::vector<std::pair<QString, QByteArray>> parts;
    // The end of the directory: its record is the last in the file, before a comment of at most 64 KiB.
    constexpr qsizetype kEndRecord = 22;
    qsizetype end = zip.size() - kEndRecord;
    const qsizetype first = std::max<qsizetype>(0, end - 0xffff);
    while (end >= first && zipField(zip, end, 4) != 0x06054b50) --end;
    const auto damaged = [&] {
        result.finding = QStringLiteral("输出的工作簿不完整。");
        return std::vector<std::pair<QString, QByteArray>>();
    };
    if (end < first) return damaged();
    const quint32 count = zipField(zip, end + 10, 2);
    const qint64 directorySize = zipField(zip, end + 12, 4), directoryAt = zipField(zip, end + 16, 4);
    if (zipField(zip, end + 4, 4) != 0 || count != zipField(zip, end + 8, 2) || count == 0 ||
        directoryAt + directorySize > end)
        return damaged();
    qint64 at = directoryAt;
    for (quint32 i = 0; i < count; ++i) {
        constexpr qint64 kEntry = 46, kLocalHeader = 30;
        if (at + kEntry > directoryAt + directorySize || zipField(zip, at, 4) != 0x02014b50) return damaged();
        const int method = static_cast<int>(zipField(zip, at + 10, 2));
        const quint32 crc = zipField(zip, at + 16, 4);
        const qint64 packed = zipField(zip, at + 20, 4), size = zipField(zip, at + 24, 4);
        const qint64 nameSize = zipField(zip, at + 28, 2);
        const qint64 extraSize = zipField(zip, at + 30, 2), commentSize = zipField(zip, at + 32, 2);
        const qint64 local = zipField(zip, at + 42, 4);
        result.largestPart = std::max(result.largestPart, size);
        if (at + kEntry + nameSize > directoryAt + directorySize) return damaged();
        const QString name = QString::fromUtf8(zip.sliced(at + kEntry, nameSize));
        at += kEntry + nameSize + extraSize + commentSize;
        const auto cut = [&] {
            result.cutPart = name;
            result.finding = QStringLiteral("工作簿的部件 %1 不完整。").arg(name);
            return std::vector<std::pair<QString, QByteArray>>();
        };
        if (local + kLocalHeader > directoryAt || zipField(zip, local, 4) != 0x04034b50) return cut();
        const qint64 data =
            local + kLocalHeader + zipField(zip, local + 26, 2) + zipField(zip, local + 28, 2);
        if (data + packed > directoryAt) return cut();
        std::optional<QByteArray> part = expandedPart(zip.sliced(data, packed), method, size);
        if (!part || crc32(0, reinterpret_cast<const Bytef*>(part->constData()),
                           static_cast<uInt>(part->size())) != crc)
            return cut();
        if ((name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ||
             name.endsWith(QStringLiteral(".rels"), Qt::CaseInsensitive)) &&
            !wellFormedXml(*part))
            return cut();
        parts.emplace_back(name, std::move(*part));
    }
    result.whole = true;
    return parts;
}

// The row and column of a cell reference ("B7" is row 6, column 1); false when it is not one.
bool cellAt(QStringView ref, int& row, int& column) {
    qsizetype i = 0;
    column = 0;
    for (; i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3; ++i)
        column = column * 26 + (ref[i].unicode() - u'A' + 1);
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    --column;
    return i > 0 && ok && row >= 0;
}

bool sameNumber(double read, double written) {
    // The library writes 16 significant digits.
    const double expected = QByteArray::number(written, 'g', 16).toDouble();
    return read == expected || (std::isnan(read) && std::isnan(written));
}

// A worksheet part read back against what was written into it; the first difference, in the user's
// words, or empty when it holds all that was written and nothing else.
QString sheetFinding(const QByteArray& part, const WrittenSheet& written,
                     const std::vector<QString>& strings) {
    std::map<std::pair<int, int>, WrittenCell> read;
    std::set<QString> merges;
    const QString sheet = written.name;
    QXmlStreamReader xml(part);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("mergeCell")) {
            merges.insert(xml.attributes().value(QStringLiteral("ref")).toString());
            continue;
        }
        if (xml.name() != QLatin1String("c")) continue;
        const QString ref = xml.attributes().value(QStringLiteral("r")).toString();
        const QString type = xml.attributes().value(QStringLiteral("t")).toString();
        int row = 0, column = 0;
        if (!cellAt(ref, row, column) || read.count({row, column}))
            return QStringLiteral("工作表“%1”中有写错的单元格 %2。").arg(sheet, ref);
        WrittenCell cell;
        bool hasValue = false;
        QString value;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (!hasValue) {
            cell.kind = WrittenCell::Kind::Blank;
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= static_cast<int>(strings.size()))
                return QStringLiteral("工作表“%1”中单元格 %2 的文字不在工作簿中。").arg(sheet, ref);
            cell.kind = WrittenCell::Kind::Text;
            cell.text = strings[static_cast<size_t>(index)];
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            cell.kind = WrittenCell::Kind::Number;
            cell.number = value.toDouble(&ok);
            if (!ok) return QStringLiteral("工作表“%1”中单元格 %2 的数字与写入的不同。").arg(sheet, ref);
        } else {
            return QStringLiteral("工作表“%1”中单元格 %2 与写入的不同。").arg(sheet, ref);
        }
        read[{row, column}] = cell;
    }
    if (xml.hasError()) return QStringLiteral("工作表“%1”不完整。").arg(sheet);
    // Both in the order of the sheet: the first cell that differs is named.
    auto r = read.begin();
    for (const auto& [at, cell] : written.cells) {
        const QString ref = cellName(at.first, at.second);
        if (r != read.end() && r->first < at)
            return QStringLiteral("工作表“%1”中多出了单元格 %2。")
                .arg(sheet, cellName(r->first.first, r->first.second));
        if (r == read.end() || r->first != at)
            return QStringLiteral("工作表“%1”中缺少单元格 %2。").arg(sheet, ref);
        const WrittenCell& got = r->second;
        const bool same = got.kind == cell.kind &&
                          (cell.kind != WrittenCell::Kind::Text || got.text == cell.text) &&
                          (cell.kind != WrittenCell::Kind::Number || sameNumber(got.number, cell.number));
        if (!same) return QStringLiteral("工作表“%1”中单元格 %2 的内容与写入的不同。").arg(sheet, ref);
        ++r;
    }
    if (r != read.end())
        return QStringLiteral("工作表“%1”中多出了单元格 %2。")
            .arg(sheet, cellName(r->first.first, r->first.second));
    if (merges != written.merges) return QStringLiteral("工作表“%1”中合并的单元格与写入的不同。").arg(sheet);
    return {};
}

// The parts' content against what was written: the worksheets by name in order, each as written, and
// the shared strings exactly the texts given, each once.
void checkContent(const std::vector<std::pair<QString, QByteArray>>& parts, const WrittenWorkbook& written,
                  WorkbookCheck& result) {
    const auto partOf = [&](const QString& name) -> const QByteArray* {
        for (const auto& [n, content] : parts)
            if (n == name) return &content;
        return nullptr;
    };
    const auto differs = [&](const QString& part, const QString& finding) {
        result.whole = false;
        result.cutPart = part;
        result.finding = finding;
    };
    const QString stringsPart = QStringLiteral("xl/sharedStrings.xml");
    std::vector<QString> strings;
    if (const QByteArray* part = partOf(stringsPart)) {
        QXmlStreamReader xml(*part);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                // A shared string's text, its runs' included.
                strings.push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    if (std::set<QString>(strings.begin(), strings.end()) != written.strings ||
        strings.size() != written.strings.size())
        return differs(stringsPart, QStringLiteral("工作簿中的文字与写入的不同（写入 %1 项，读回 %2 项）。")
                                        .arg(written.strings.size())
                                        .arg(strings.size()));
    std::vector<QString> names;
    if (const QByteArray* book = partOf(QStringLiteral("xl/workbook.xml"))) {
        QXmlStreamReader xml(*book);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
                names.push_back(xml.attributes().value(QStringLiteral("name")).toString());
    }
    for (size_t i = 0; i < written.sheets.size(); ++i) {
        const WrittenSheet& sheet = written.sheets[i];
        const QString name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        const QByteArray* part = partOf(name);
        if (!part || i >= names.size() || names[i] != sheet.name)
            return differs(name, QStringLiteral("工作簿中缺少工作表“%1”。").arg(sheet.name));
        if (const QString finding = sheetFinding(*part, sheet, strings); !finding.isEmpty())
            return differs(name, finding);
    }
    if (names.size() != written.sheets.size())
        return differs(QStringLiteral("xl/workbook.xml"), QStringLiteral("工作簿中的工作表与写入的不同。"));
}

}  // namespace

WorkbookCheck workbookCheckOf(QByteArrayView zip) {
    WorkbookCheck result;
    zipParts(zip, result);
    return result;
}

WorkbookCheck workbookCheckOf(QByteArrayView zip, const WrittenWorkbook& written) {
    WorkbookCheck result;
    const auto parts = zipParts(zip, result);
    if (result.whole) checkContent(parts, written, result);
    return result;
}

namespace {

// The candidates for the scratch folder, in the order the workbook library tries them.
QStringList scratchCandidates() {
    QStringList folders;
    for (const QString& folder :
         {qEnvironmentVariable("TMPDIR"), QStringLiteral("/tmp"), QDir::currentPath()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) folders << folder;
    return folders;
}

// The workbook as the library writes it: a file of ours, owner-only and locked, in the first scratch
// folder that takes one (where the library then makes its own scratch files), under a name the library
// opens. The library writes it unchecked; it is read back whole, and removed when let go.
class ScratchWorkbook {
  public:
    ScratchWorkbook() {
        std::optional<FileRefusedError> firstRefusal;
        for (const QString& folder : scratchCandidates()) {
            try {
                // What a killed export left here goes first.
                file_ = makeWorkFile(folder);
                name_ = file_->name();
                struct stat made {};
                if (::stat(QFile::encodeName(name_).constData(), &made) != 0)
                    throw writeRefusal(folder, errno);
                made_ = made;
                folder_ = folder;
                return;
            } catch (const FileRefusedError& e) {
                file_.reset();
                if (!firstRefusal) firstRefusal = folderRefusal(folder, e);
            }
        }
        if (firstRefusal) throw *firstRefusal;
        throw WorkbookError(QStringLiteral("找不到可以写入临时文件的文件夹。").toStdString());
    }
    const QString& folder() const { return folder_; }
    const QString& name() const { return name_; }

    // What the library left in it, read through a handle on the very file made (never a file put in
    // its place), each read checked.
    QByteArray readBack() const {
        const int handle = ::open(QFile::encodeName(name_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0) throw unreadable(errno);
        const struct Closing {
            int handle;
            ~Closing() { ::close(handle); }
        } closing{handle};
        struct stat opened {};
        if (::fstat(handle, &opened) != 0) throw unreadable(errno);
        if (opened.st_dev != made_.st_dev || opened.st_ino != made_.st_ino)
            throw WorkbookError(QStringLiteral("临时文件夹 %1 中的工作簿被其他程序换掉了。")
                                    .arg(QDir::toNativeSeparators(folder_))
                                    .toStdString());
        QByteArray bytes;
        QByteArray chunk(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(handle, chunk.data(), static_cast<size_t>(chunk.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw unreadable(errno);
            if (n == 0) return bytes;
            bytes.append(chunk.constData(), n);
        }
    }

  private:
    FileRefusedError unreadable(int error) const {
        return FileRefusedError(folder_, FileRefusedError::Cause::Unreadable,
                                QString::fromLocal8Bit(std::strerror(error)),
                                FileRefusedError::Subject::Folder);
    }

    std::unique_ptr<PartialFile> file_;
    QString folder_;
    QString name_;
    struct stat made_ {};
};

// A workbook the library did not write whole, or that does not read back as written: the scratch
// folder's refusal, where it refuses size bytes more, is the cause; else what was found.
[[noreturn]] void refuseWorkbook(const QString& folder, qint64 size, const QString& finding) {
    try {
        PartialFile probe(folder, folder);
        const QByteArray block(64 * 1024, '\0');
        for (qint64 left = size; left > 0; left -= block.size())
            probe.write(block.constData(), std::min<qint64>(left, block.size()));
    } catch (const FileRefusedError& e) {
        throw folderRefusal(folder, e);
    }
    throw WorkbookError(finding.toStdString());
}

}  // namespace

FileReplaced writeWorkbook(const QString& path, const std::vector<WorksheetContent>& sheets) {
    // libxlsxwriter writes only into a file it opens by name, and does not check its writes: it writes
    // into a scratch file of ours, read back and checked against what it was given before the bytes
    // reach the disk through replaceFile, which names the cause of a write the system refuses.
    const ScratchWorkbook scratch;
    const QByteArray folder = QFile::encodeName(scratch.folder());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(folder.constData());
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(scratch.name()).constData(), &options);
    if (!workbook) throw WorkbookError(libraryErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED).toStdString());
    WrittenWorkbook written;
    try {
        Formats formats(workbook);
        std::vector<QString> taken;
        for (const WorksheetContent& sheet : sheets) {
            taken.push_back(worksheetName(sheet.name, taken));
            written.sheets.push_back({taken.back(), {}, {}});
            writeSheet(workbook, formats, sheet, written.sheets.back(), written.strings);
        }
    } catch (...) {
        workbook_close(workbook);  // frees it
        throw;
    }
    const lxw_error closed = workbook_close(workbook);
    const QByteArray bytes = scratch.readBack();
    const WorkbookCheck book = workbookCheckOf(bytes, written);
    if (closed != LXW_NO_ERROR)
        refuseWorkbook(scratch.folder(), bytes.size() + book.largestPart + 64 * 1024,
                       QStringLiteral("无法在临时文件夹 %1 中写出工作簿（错误号 %2）。")
                           .arg(QDir::toNativeSeparators(scratch.folder()))
                           .arg(static_cast<int>(closed)));
    if (!book.whole)
        refuseWorkbook(scratch.folder(), bytes.size() + book.largestPart + 64 * 1024, book.finding);
    return replaceFile(path, [&](PartialFile& partial) { partial.write(bytes.constData(), bytes.size()); });
}

}  // namespace zv
