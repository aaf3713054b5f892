#include "reports/workbookwriter.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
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

QString worksheetName(const QString& wanted, const std::vector<QString>& taken) {
    QString base = wanted;
    for (QChar& c : base)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u'_';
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

void check(lxw_error error) {
    if (error != LXW_NO_ERROR) throw WorkbookError(lxw_strerror(error));
}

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

// A cell holds at most 32,767 characters. A longer text (a long formula or name in a project made
// elsewhere) is written cut there, never through a surrogate pair, so the export still finishes.
QByteArray cellText(const QString& text) {
    constexpr qsizetype kMaxCellCharacters = 32767;
    if (text.size() <= kMaxCellCharacters) return text.toUtf8();
    const qsizetype cut =
        text[kMaxCellCharacters - 1].isHighSurrogate() ? kMaxCellCharacters - 1 : kMaxCellCharacters;
    return text.left(cut).toUtf8();
}

void writeText(lxw_worksheet* ws, int row, int column, const QString& text, lxw_format* format) {
    check(worksheet_write_string(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                 cellText(text).constData(), format));
}

// Text over columns first..last of one row, merged when it spans more than one.
void writeSpan(lxw_worksheet* ws, int row, int first, int last, const QString& text, lxw_format* format) {
    if (last > first)
        check(worksheet_merge_range(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(first),
                                    static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(last),
                                    cellText(text).constData(), format));
    else
        writeText(ws, row, first, text, format);
}

// Writes one table from `row` on and returns the row after it.
int writeTable(lxw_worksheet* ws, Formats& formats, const FormedTable& table, const WorksheetGrid& grid,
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
            check(worksheet_merge_range(ws, static_cast<lxw_row_t>(r1), static_cast<lxw_col_t>(c1),
                                        static_cast<lxw_row_t>(r2), static_cast<lxw_col_t>(c2),
                                        cellText(h.text).constData(), formats.heading()));
        else
            writeText(ws, r1, c1, h.text, formats.heading());
    }
    // The frame's heading cells that hold no text are framed too.
    for (int r = 0; r < grid.headingRows; ++r)
        for (int c = 0; c < static_cast<int>(grid.columnWidths.size()); ++c) {
            const bool covered =
                std::any_of(grid.headings.begin(), grid.headings.end(), [&](const HeadingCell& h) {
                    return r >= h.row && r < h.row + h.rowSpan && c >= h.column &&
                           c < h.column + h.columnSpan;
                });
            if (!covered)
                check(worksheet_write_blank(ws, static_cast<lxw_row_t>(row + r), static_cast<lxw_col_t>(c),
                                            formats.heading()));
        }
    row += grid.headingRows;
    const bool framed = grid.headingRows > 0;
    for (const auto& cells : table.form.rows) {
        std::vector<bool> written(static_cast<size_t>(columns), false);
        for (size_t c = 0; c < cells.size(); ++c) {
            const TableCell& cell = cells[c];
            const int column = c < grid.cellColumns.size() ? grid.cellColumns[c] : static_cast<int>(c);
            const auto r = static_cast<lxw_row_t>(row);
            const auto col = static_cast<lxw_col_t>(column);
            if (cell.number)
                check(
                    worksheet_write_number(ws, r, col, cellNumber(cell), formats.cell(framed, cell.format)));
            else if (!cell.text.isEmpty())
                writeText(ws, row, column, cell.text, formats.cell(framed, {}));
            else
                continue;
            written[static_cast<size_t>(column)] = true;
        }
        if (framed)
            for (int c = 0; c < columns; ++c)
                if (!written[static_cast<size_t>(c)])
                    check(worksheet_write_blank(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(c),
                                                formats.cell(true, {})));
        ++row;
    }
    return row;
}

void writeSheet(lxw_workbook* workbook, Formats& formats, const WorksheetContent& content,
                const QString& name) {
    lxw_worksheet* ws = workbook_add_worksheet(workbook, name.toUtf8().constData());
    if (!ws) throw WorkbookError("cannot add worksheet");
    if (content.tables.empty()) {
        writeText(ws, 0, 0, content.title, formats.title());
        writeText(ws, 1, 0, content.message, formats.plain());
        check(worksheet_set_column(ws, 0, 0, 40, nullptr));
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
        check(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                   std::max(widths[c] / 110.0, 4.0), nullptr));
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

// The folder in which the workbook library makes a scratch file, found as it finds it (its own
// tmpdir option is not set): the first of TMPDIR, /tmp and the working folder that is a folder and
// takes a new file. There a probe file is written with size bytes and let go: a write the system
// refuses is the refusal of that folder, and where no folder takes a file, the first one's refusal
// is the cause. Returns the folder when it took the probe whole.
QString probeScratchFolder(qint64 size) {
    std::optional<FileRefusedError> firstRefusal;
    for (const QString& folder :
         {qEnvironmentVariable("TMPDIR"), QStringLiteral("/tmp"), QDir::currentPath()}) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
        const auto ofFolder = [&](const FileRefusedError& e) {
            return FileRefusedError(folder, e.cause(), e.reason(), FileRefusedError::Subject::Folder);
        };
        // Made as the export's own file is, seen by no other program and gone when let go.
        std::optional<PartialFile> probe;
        try {
            probe.emplace(folder, folder);
        } catch (const FileRefusedError& e) {
            if (!firstRefusal) firstRefusal = ofFolder(e);
            continue;
        }
        const QByteArray block(64 * 1024, '\0');
        try {
            for (qint64 left = size; left > 0; left -= block.size())
                probe->write(block.constData(), std::min<qint64>(left, block.size()));
        } catch (const FileRefusedError& e) {
            throw ofFolder(e);
        }
        return folder;
    }
    if (firstRefusal) throw *firstRefusal;
    return QDir::currentPath();
}

}  // namespace

WorkbookCheck workbookCheckOf(QByteArrayView zip) {
    WorkbookCheck result;
    // The end of the directory: its record is the last in the file, before a comment of at most 64 KiB.
    constexpr qsizetype kEndRecord = 22;
    qsizetype end = zip.size() - kEndRecord;
    const qsizetype first = std::max<qsizetype>(0, end - 0xffff);
    while (end >= first && zipField(zip, end, 4) != 0x06054b50) --end;
    if (end < first) return result;
    const quint32 parts = zipField(zip, end + 10, 2);
    const qint64 directorySize = zipField(zip, end + 12, 4), directoryAt = zipField(zip, end + 16, 4);
    if (zipField(zip, end + 4, 4) != 0 || parts != zipField(zip, end + 8, 2) || parts == 0 ||
        directoryAt + directorySize > end)
        return result;
    qint64 at = directoryAt;
    for (quint32 i = 0; i < parts; ++i) {
        constexpr qint64 kEntry = 46, kLocalHeader = 30;
        if (at + kEntry > directoryAt + directorySize || zipField(zip, at, 4) != 0x02014b50) return result;
        const int method = static_cast<int>(zipField(zip, at + 10, 2));
        const quint32 crc = zipField(zip, at + 16, 4);
        const qint64 packed = zipField(zip, at + 20, 4), size = zipField(zip, at + 24, 4);
        const qint64 nameSize = zipField(zip, at + 28, 2);
        const qint64 extraSize = zipField(zip, at + 30, 2), commentSize = zipField(zip, at + 32, 2);
        const qint64 local = zipField(zip, at + 42, 4);
        result.largestPart = std::max(result.largestPart, size);
        if (at + kEntry + nameSize > directoryAt + directorySize) return result;
        const QString name = QString::fromUtf8(zip.sliced(at + kEntry, nameSize));
        at += kEntry + nameSize + extraSize + commentSize;
        result.cutPart = name;
        if (local + kLocalHeader > directoryAt || zipField(zip, local, 4) != 0x04034b50) return result;
        const qint64 data =
            local + kLocalHeader + zipField(zip, local + 26, 2) + zipField(zip, local + 28, 2);
        if (data + packed > directoryAt) return result;
        const std::optional<QByteArray> part = expandedPart(zip.sliced(data, packed), method, size);
        if (!part || crc32(0, reinterpret_cast<const Bytef*>(part->constData()),
                           static_cast<uInt>(part->size())) != crc)
            return result;
        if ((name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ||
             name.endsWith(QStringLiteral(".rels"), Qt::CaseInsensitive)) &&
            !wellFormedXml(*part))
            return result;
    }
    result.cutPart.clear();
    result.whole = true;
    return result;
}

namespace {

// The workbook the library wrote into memory, read back before it is put in place. The library writes
// each part into a scratch file before it zips it and does not check those writes: a part cut by a
// full scratch folder is zipped as it is, and the close says nothing. A workbook not whole is refused
// with the scratch folder's cause.
void checkWrittenWhole(int memory) {
    struct stat info {};
    if (::fstat(memory, &info) != 0) throw WorkbookError(std::strerror(errno));
    const auto size = static_cast<size_t>(info.st_size);
    void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, memory, 0) : nullptr;
    if (mapped == MAP_FAILED) throw WorkbookError(std::strerror(errno));
    const struct Unmapping {
        void* at;
        size_t size;
        ~Unmapping() {
            if (at) ::munmap(at, size);
        }
    } unmapping{mapped, size};
    const WorkbookCheck book =
        workbookCheckOf(QByteArrayView(static_cast<const char*>(mapped), static_cast<qsizetype>(size)));
    if (!book.whole) {
        if (book.cutPart.isEmpty()) throw WorkbookError(QStringLiteral("输出的工作簿不完整。").toStdString());
        // The folder that took the parts, written as much as the largest part and more: its refusal
        // is the cause, where it gives one.
        const QString folder = probeScratchFolder(book.largestPart + 64 * 1024);
        throw WorkbookError(QStringLiteral("工作簿的部件 %1 在临时文件夹 %2 中未能写完整。")
                                .arg(book.cutPart, QDir::toNativeSeparators(folder))
                                .toStdString());
    }
}

}  // namespace

FileReplaced writeWorkbook(const QString& path, const std::vector<WorksheetContent>& sheets) {
    // libxlsxwriter writes only into a file it opens by name, and its writes end without their error
    // number. So it writes into memory, and the bytes reach the disk through replaceFile, which names
    // the cause of a write the system refuses at the write itself.
    const int memory = ::memfd_create("workbook", MFD_CLOEXEC);
    if (memory < 0) throw WorkbookError(std::strerror(errno));
    const struct Closing {
        int handle;
        ~Closing() { ::close(handle); }
    } closing{memory};
    lxw_workbook* workbook =
        workbook_new(QByteArray("/proc/self/fd/" + QByteArray::number(memory)).constData());
    if (!workbook) throw WorkbookError("cannot start the workbook");
    try {
        Formats formats(workbook);
        std::vector<QString> taken;
        for (const WorksheetContent& sheet : sheets) {
            taken.push_back(worksheetName(sheet.name, taken));
            writeSheet(workbook, formats, sheet, taken.back());
        }
    } catch (...) {
        workbook_close(workbook);  // frees it
        throw;
    }
    check(workbook_close(workbook));
    checkWrittenWhole(memory);
    return replaceFile(path, [&](PartialFile& partial) {
        QByteArray chunk(256 * 1024, Qt::Uninitialized);
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(memory, chunk.data(), static_cast<size_t>(chunk.size()), at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw WorkbookError(std::strerror(errno));
            if (n == 0) break;
            partial.write(chunk.constData(), n);
            at += n;
        }
    });
}

}  // namespace zv
