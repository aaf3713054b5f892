#include "reports/workbookwriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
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

// A number cell's figure as a spreadsheet shows it. A number format shows the figure as printed (the
// number written is the printed one; a percentage's, the fraction shown as printed), every digit or
// ##### in their place; the general form shows the value written as far as the column holds it, and is
// given room for all its digits.
QString shownFigure(const TableCell& cell) {
    const double value = cellNumber(cell);
    if (cell.format.isEmpty() && std::isfinite(value)) return formatNumber(value, {});
    return cell.text.trimmed();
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

// Writes one table from `row` on and returns the row after it; the characters of each column's
// longest figure, as a spreadsheet shows it, are kept in figures.
int writeTable(SheetWriter& ws, Formats& formats, const FormedTable& table, const WorksheetGrid& grid,
               int row, std::vector<qsizetype>& figures) {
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
            if (cell.number) {
                ws.number(row, column, cellNumber(cell), formats.cell(framed, cell.format));
                if (figures.size() <= static_cast<size_t>(column))
                    figures.resize(static_cast<size_t>(column) + 1, 0);
                figures[static_cast<size_t>(column)] =
                    std::max(figures[static_cast<size_t>(column)], shownFigure(cell).size());
            } else if (!cell.text.isEmpty())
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
    std::vector<qsizetype> figures;
    int row = 0;
    for (const FormedTable& table : content.tables) {
        const WorksheetGrid grid = worksheetGridOf(table);
        if (row > 0) ++row;  // one blank row between two tables
        row = writeTable(ws, formats, table, grid, row, figures);
        if (widths.size() < grid.columnWidths.size()) widths.resize(grid.columnWidths.size(), 0);
        for (size_t c = 0; c < grid.columnWidths.size(); ++c)
            widths[c] = std::max(widths[c], grid.columnWidths[c]);
    }
    // The frame's width is the least, about 110 twips to a character of the default font. A column of
    // figures is as wide as its longest: the library pads the width it is given by the 0.71 of a
    // character a cell keeps clear, so n characters hold n digits. A worksheet's column is at most 255.
    constexpr double kWidestColumn = 255;
    for (size_t c = 0; c < std::max(widths.size(), figures.size()); ++c) {
        const double figure = c < figures.size() ? static_cast<double>(figures[c]) : 0;
        if (c >= widths.size() && figure == 0) continue;  // no frame and no figure: the default width
        const double frame = c < widths.size() ? std::max(widths[c] / 110.0, 4.0) : LXW_DEF_COL_WIDTH;
        ws.columnWidth(static_cast<int>(c), std::min(std::max(frame, figure), kWidestColumn));
    }
}

}  // namespace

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
        return FileRefusedError(folder_, FileRefusedError::Cause::Unreadable, systemWords(error),
                                FileRefusedError::Subject::Folder);
    }

    std::unique_ptr<PartialFile> file_;
    QString folder_;
    QString name_;
    struct stat made_ {};
};

// More than the library's scratch files and the zip take at most at once, reckoned from what it was
// given, however little of it the zip holds: every part it writes unzipped. The library writes a part
// whole into a scratch file and then zips it after the parts before it, which the zip holds packed.
qint64 scratchRoomOf(const WrittenWorkbook& written) {
    const LibraryNumbers numbers;
    const qint64 indexDigits = QString::number(written.strings.size()).size();
    // The parts every workbook has (styles, theme, properties, relations, the zip's directory).
    qint64 room = 64 * 1024;
    for (const WrittenSheet& sheet : written.sheets) {
        // The sheet's frame and columns, and its entries in the workbook's parts.
        room += 4096 + 64 * static_cast<qint64>(sheet.merges.size());
        int row = -1;
        for (const auto& [at, cell] : sheet.cells) {
            // <row r="…" spans="…:…"> … </row>
            if (at.first != row) room += 48;
            row = at.first;
            // <c r="…" s="…" t="s"><v>…</v></c>
            room += 40 + cellName(at.first, at.second).size();
            if (cell.kind == WrittenCell::Kind::Number) room += numbers.text(cell.number).size();
            if (cell.kind == WrittenCell::Kind::Text) room += indexDigits;
        }
    }
    for (const QString& text : written.strings) {
        // <si><t xml:space="preserve">…</t></si>, the text in UTF-8 with what is escaped ("&amp;").
        qint64 escaped = 0;
        for (const QChar c : text)
            if (c == u'&' || c == u'<' || c == u'>' || c == u'"') ++escaped;
        room += 48 + text.toUtf8().size() + 5 * escaped;
    }
    return room;
}

// A workbook the library did not write whole, or that does not read back as written: the scratch
// folder's refusal of the room the library needed for it is the cause; else what was found.
[[noreturn]] void refuseWorkbook(const QString& folder, const WrittenWorkbook& written,
                                 const QString& finding) {
    try {
        PartialFile probe(folder, folder);
        const QByteArray block(64 * 1024, '\0');
        for (qint64 left = scratchRoomOf(written); left > 0; left -= block.size())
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
    WrittenWorkbook written;
    lxw_error closed = LXW_NO_ERROR;
    {
        const LibraryNumbers numbers;
        lxw_workbook_options options{};
        options.tmpdir = const_cast<char*>(folder.constData());
        lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(scratch.name()).constData(), &options);
        if (!workbook) throw WorkbookError(libraryErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED).toStdString());
        try {
            Formats formats(workbook);
            std::vector<QString> taken;
            for (const WorksheetContent& sheet : sheets) {
                taken.push_back(worksheetName(sheet.name, taken));
                written.sheets.push_back({taken.back(), {}, {}});
                writeSheet(workbook, formats, sheet, written.sheets.back(), written.strings);
            }
            if (sheets.empty()) {
                // The library adds a worksheet of its own to a workbook given none: added here, it is
                // kept under the name the library gives it.
                const lxw_worksheet* own = workbook_add_worksheet(workbook, nullptr);
                if (!own) throw WorkbookError(libraryErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED).toStdString());
                written.sheets.push_back({QString::fromUtf8(own->name), {}, {}});
            }
        } catch (...) {
            workbook_close(workbook);  // frees it
            throw;
        }
        closed = workbook_close(workbook);
    }
    const QByteArray bytes = scratch.readBack();
    if (closed != LXW_NO_ERROR)
        refuseWorkbook(scratch.folder(), written,
                       QStringLiteral("无法在临时文件夹 %1 中写出工作簿（错误号 %2）。")
                           .arg(QDir::toNativeSeparators(scratch.folder()))
                           .arg(static_cast<int>(closed)));
    if (const WorkbookCheck book = workbookCheckOf(bytes, written); !book.whole)
        refuseWorkbook(scratch.folder(), written, book.finding);
    return replaceFile(path, Holding::Other,
                       [&](PartialFile& partial) { partial.write(bytes.constData(), bytes.size()); });
}

}  // namespace zv
