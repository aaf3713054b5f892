#include "reports/workbookcheck.h"

#include <xlsxwriter.h>
#include <zlib.h>

#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace zv {

QString cellName(int row, int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

LibraryNumbers::LibraryNumbers() {
    before_ = uselocale(nullptr);
    // A copy of the thread's locale (the process's, where the thread has none of its own) with the C
    // locale's numbers.
    const locale_t copy = duplocale(before_);
    held_ = copy ? newlocale(LC_NUMERIC_MASK, "C", copy) : nullptr;
    if (!held_) {
        if (copy) freelocale(copy);
        throw std::bad_alloc();
    }
    uselocale(held_);
}

LibraryNumbers::~LibraryNumbers() {
    uselocale(before_);
    freelocale(held_);
}

QByteArray LibraryNumbers::text(double value) const {
    // The library writes a number cell's value with "%.16G" (it is built without a formatter of its
    // own), under the locale held here.
    char printed[64];
    const int n = std::snprintf(printed, sizeof printed, "%.16G", value);
    return QByteArray(printed, std::clamp(n, 0, static_cast<int>(sizeof printed) - 1));
}

namespace {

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

// The row and column of a cell's name as the library writes it ("B7" is row 6, column 1): letters,
// then the row from 1 without a leading zero, both within what a worksheet holds; false when it is
// not one. Each is bounded as it is read, so no name, however long, takes them past an int.
bool cellAt(QStringView ref, int& row, int& column) {
    qsizetype i = 0;
    column = 0;
    for (; i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z'; ++i) {
        column = column * 26 + (ref[i].unicode() - u'A' + 1);
        if (column > LXW_COL_MAX) return false;
    }
    if (i == 0 || i == ref.size() || ref[i] == u'0') return false;
    row = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < u'0' || ref[i] > u'9') return false;
        row = row * 10 + (ref[i].unicode() - u'0');
        if (row > LXW_ROW_MAX) return false;
    }
    --row;
    --column;
    return true;
}

// A worksheet part read back against what was written into it; the first difference, in the user's
// words, or empty when it holds all that was written and nothing else. A number is compared as the
// text the library prints for it, never read back into a double: a value printed to 16 digits may
// not read back to any one figure (a tie rounded to even, the largest doubles past the range).
QString sheetFinding(const QByteArray& part, const WrittenSheet& written, const std::vector<QString>& strings,
                     const LibraryNumbers& numbers) {
    std::map<std::pair<int, int>, WrittenCell> read;  // a number's text as read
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
            cell.kind = WrittenCell::Kind::Number;
            cell.text = value;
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
        const bool same =
            got.kind == cell.kind && (cell.kind != WrittenCell::Kind::Text || got.text == cell.text) &&
            (cell.kind != WrittenCell::Kind::Number || got.text == QLatin1String(numbers.text(cell.number)));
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
    const LibraryNumbers numbers;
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
        if (const QString finding = sheetFinding(*part, sheet, strings, numbers); !finding.isEmpty())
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

}  // namespace zv
