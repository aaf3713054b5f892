/*
 * Tests workbookCheckOf, which tells whether a workbook's bytes are whole and, when they are not,
 * names the part at fault and what was found. zipOf builds zips by hand from ZipPart lists,
 * deflating each part and spoiling its record on request, so that each kind of damage can be made
 * alone. SmallBook pairs a tiny workbook's XML with the WrittenWorkbook that describes it, so one
 * edit to the XML stands for one difference. The check runs both with and without that
 * description, and numbers are compared as the text the library prints.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <cfloat>
#include <functional>
#include <vector>

#include "reports/workbookcheck.h"
#include "reports/workbookwriter.h"
#include "support/fixtures.h"

namespace zv {
namespace {

// A part of a zip, and how its record is spoilt, as a write that went wrong leaves it.
struct ZipPart {
    // DataCut drops the latter half of the deflated data, WrongCrc flips the stored CRC's low bit,
    // and LargerSize states one byte more than the content holds; every other field is as for a
    // sound part.
    enum class Spoil { None, DataCut, WrongCrc, LargerSize };
    QString name;
    QByteArray content;
    Spoil spoil = Spoil::None;
};

// Appends value little-endian in size bytes, low byte first: 0x1234 in 2 bytes gives 0x34 then
// 0x12; bits above size bytes are dropped.
void put(QByteArray& out, quint32 value, int size) {
    for (int i = 0; i < size; ++i) out.append(static_cast<char>(value >> (8 * i) & 0xff));
}

// Deflates raw, without a zlib header or trailer (the negative window bits), as a zip's deflated
// part holds it. The buffer is sized by deflateBound so that one Z_FINISH pass ends the stream,
// and is then cut to what was written.
QByteArray deflated(const QByteArray& content) {
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(content.size()))),
                   Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    zs.avail_in = static_cast<uInt>(content.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// A zip of the parts, each deflated, laid out as a zip writer lays it: each part's header and data,
// then the directory and its end.
QByteArray zipOf(const std::vector<ZipPart>& parts) {
    QByteArray zip, directory;
    for (const ZipPart& part : parts) {
        QByteArray data = deflated(part.content);
        // CRC and size are of the content before deflating, as zip records them, and are taken
        // before any spoiling.
        quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(part.content.constData()),
                                                 static_cast<uInt>(part.content.size())));
        auto size = static_cast<quint32>(part.content.size());
        // The compressed size written below is that of the cut data, so only inflating against the
        // CRC and size finds the loss.
        if (part.spoil == ZipPart::Spoil::DataCut) data.chop(data.size() / 2);
        if (part.spoil == ZipPart::Spoil::WrongCrc) crc ^= 1;
        if (part.spoil == ZipPart::Spoil::LargerSize) ++size;
        const QByteArray name = part.name.toUtf8();
        // Offset of this part's local header, which its directory entry points back to.
        const auto at = static_cast<quint32>(zip.size());
        // The same fields go into the local header and into the directory entry; only the entry
        // has the version it was made by and the trailing fields.
        for (QByteArray* record : {&zip, &directory}) {
            const bool local = record == &zip;
            put(*record, local ? 0x04034b50 : 0x02014b50, 4);
            if (!local) put(*record, 20, 2);  // made by
            put(*record, 20, 2);              // needed to extract
            put(*record, 0, 2);               // flags
            put(*record, Z_DEFLATED, 2);
            put(*record, 0, 4);  // time and date
            put(*record, crc, 4);
            put(*record, static_cast<quint32>(data.size()), 4);
            put(*record, size, 4);
            put(*record, static_cast<quint32>(name.size()), 2);
            put(*record, 0, 2);  // extra field
            if (!local) {
                put(*record, 0, 2);   // comment
                put(*record, 0, 2);   // disk
                put(*record, 0, 2);   // internal attributes
                put(*record, 0, 4);   // external attributes
                put(*record, at, 4);  // where its header is
            }
            *record += name;
        }
        // The data follows the local header only; directory entries carry just the name.
        zip += data;
    }
    // Where the directory starts, for the end record that follows it.
    const auto directoryAt = static_cast<quint32>(zip.size());
    zip += directory;
    // End record: disk numbers zero, the entry count twice (this disk and in all), the directory's
    // size and start, and no comment.
    put(zip, 0x06054b50, 4);
    put(zip, 0, 4);  // disks
    put(zip, static_cast<quint32>(parts.size()), 2);
    put(zip, static_cast<quint32>(parts.size()), 2);
    put(zip, static_cast<quint32>(directory.size()), 4);
    put(zip, directoryAt, 4);
    put(zip, 0, 2);  // comment
    return zip;
}

// The check that keeps a workbook not whole from being put in place: a workbook the library wrote
// reads back whole; a zip with an XML part cut (as a full scratch folder cuts it), or a part whose data,
// CRC or size do not agree (as a cut write of the zip leaves it), names that part; a zip cut short is
// not whole.
TEST(WorkbookCheck, FindsAPartNotWholeAndPassesAWorkbookTheLibraryWrote) {
    // A workbook the library writes is whole, and dropping even its last byte makes it not whole.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    EXPECT_TRUE(
        writeWorkbook(path,
                      {{QStringLiteral("表"), {}, QStringLiteral("总概算表"), QStringLiteral("没有数据")}})
            .synced());
    const QByteArray written = test::contents(path);
    const WorkbookCheck book = workbookCheckOf(written);
    EXPECT_TRUE(book.whole);
    EXPECT_EQ(book.cutPart, QString());
    EXPECT_FALSE(workbookCheckOf(written.chopped(1)).whole) << "the zip cut short";

    using Spoil = ZipPart::Spoil;
    // A well-formed sheet part; its first 40 bytes end just after <c>, with every element still
    // open.
    const QByteArray sheet = "<?xml version=\"1.0\"?><worksheet><row><c>1</c></row></worksheet>";
    const struct {
        const char* what;
        std::vector<ZipPart> parts;
        QString cutPart;  // empty: whole
    } cases[] = {
        {"whole", {{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<R/>"}, {"a.bin", "\x01\x02"}}, {}},
        {"an XML part cut", {{"_rels/.rels", "<R/>"}, {"sheet1.xml", sheet.left(40)}}, "sheet1.xml"},
        {"an XML part empty", {{"sheet1.xml", ""}, {"_rels/.rels", "<R/>"}}, "sheet1.xml"},
        {"a .rels part cut", {{"sheet1.xml", sheet}, {"_rels/.rels", "<Relationships><R/>"}}, "_rels/.rels"},
        {"a part's data cut", {{"sheet1.xml", sheet}, {"a.bin", "\x01\x02\x03", Spoil::DataCut}}, "a.bin"},
        {"a part's CRC not its data's", {{"sheet1.xml", sheet, Spoil::WrongCrc}}, "sheet1.xml"},
        {"a part's size more than its data", {{"sheet1.xml", sheet, Spoil::LargerSize}}, "sheet1.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkbookCheck check = workbookCheckOf(zipOf(c.parts));
        // Whole exactly when no part is to be named. The bytes of a.bin are not XML yet pass in
        // the whole case, while their cut data is still found.
        EXPECT_EQ(check.whole, c.cutPart.isEmpty());
        EXPECT_EQ(check.cutPart, c.cutPart);
    }
}

// A small workbook as the library lays it out, and what was written into it: a worksheet "表" with
// two texts, a number, a blank and a range merged.
struct SmallBook {
    // Two shared strings, at indexes 0 and 1, which A1 and A2 refer to through their <v>.
    QByteArray strings = "<sst><si><t>甲</t></si><si><t>乙</t></si></sst>";
    // A1 and A2 are texts by index, B1 is the number 1.5, B2 is a blank carrying only style 1, and
    // A2:B2 is merged.
    QByteArray sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1.5</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" s=\"1\"/></row></sheetData>"
        "<mergeCells count=\"1\"><mergeCell ref=\"A2:B2\"/></mergeCells></worksheet>";
    QByteArray book = "<workbook><sheets><sheet name=\"表\" sheetId=\"1\"/></sheets></workbook>";
    QByteArray zip() const {
        return zipOf({{"[Content_Types].xml", "<Types/>"},
                      {"xl/workbook.xml", book},
                      {"xl/worksheets/sheet1.xml", sheet},
                      {"xl/sharedStrings.xml", strings}});
    }
    // What was written, to match the XML above: cells are keyed by zero-based row then column, so
    // {0, 1} is B1 and {1, 1} is B2.
    static WrittenWorkbook written() {
        WrittenWorkbook w;
        WrittenSheet sheet;
        sheet.name = QStringLiteral("表");
        sheet.cells[{0, 0}] = {WrittenCell::Kind::Text, 0, QStringLiteral("甲")};
        sheet.cells[{0, 1}] = {WrittenCell::Kind::Number, 1.5, {}};
        sheet.cells[{1, 0}] = {WrittenCell::Kind::Text, 0, QStringLiteral("乙")};
        sheet.cells[{1, 1}] = {WrittenCell::Kind::Blank, 0, {}};
        sheet.merges = {QStringLiteral("A2:B2")};
        w.sheets.push_back(sheet);
        w.strings = {QStringLiteral("甲"), QStringLiteral("乙")};
        return w;
    }
};

// A workbook that agrees with itself (every part inflates to its CRC and is well-formed XML) is whole
// only when it holds what was written: each difference a cut scratch part leaves is found and named.
TEST(WorkbookCheck, FindsWhatTheWorkbookHoldsOtherThanWasWritten) {
    // Builds the zip of a fresh SmallBook after one edit, so each case differs from the written
    // book only by that edit.
    const auto with = [](const std::function<void(SmallBook&)>& change) {
        SmallBook b;
        change(b);
        return b.zip();
    };
    // The number cell B1 under another name.
    const auto named = [&](const QByteArray& ref) {
        // Only B1's opening tag changes; its <v>1.5</v> stays.
        return with([&](SmallBook& b) { b.sheet.replace("<c r=\"B1\">", "<c r=\"" + ref + "\">"); });
    };
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const struct {
        const char* what;
        QByteArray zip;
        QString cutPart;
        QString finding;
    } cases[] = {
        {"as written", SmallBook().zip(), {}, {}},
        {"a row gone", with([](SmallBook& b) {
             // Row 2 goes whole, so A2 and B2 both go, and the finding names A2.
             b.sheet.replace("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" s=\"1\"/></row>", "");
         }),
         sheetPart, QStringLiteral("工作表“表”中缺少单元格 A2。")},
        {"a shared string gone", with([](SmallBook& b) { b.strings = "<sst><si><t>甲</t></si></sst>"; }),
         QStringLiteral("xl/sharedStrings.xml"),
         QStringLiteral("工作簿中的文字与写入的不同（写入 2 项，读回 1 项）。")},
        {"the shared strings shifted",
         with([](SmallBook& b) { b.strings = "<sst><si><t>乙</t></si><si><t>甲</t></si></sst>"; }), sheetPart,
         QStringLiteral("工作表“表”中单元格 A1 的内容与写入的不同。")},
        {"a number not the one written",
         with([](SmallBook& b) { b.sheet.replace("<v>1.5</v>", "<v>1.25</v>"); }), sheetPart,
         QStringLiteral("工作表“表”中单元格 B1 的内容与写入的不同。")},
        {"a text where a number was",
         with([](SmallBook& b) { b.sheet.replace("<c r=\"B1\">", "<c r=\"B1\" t=\"s\">"); }), sheetPart,
         QStringLiteral("工作表“表”中单元格 B1 的文字不在工作簿中。")},
        {"a text one past the last shared string",
         with([](SmallBook& b) { b.sheet.replace("t=\"s\"><v>1</v>", "t=\"s\"><v>2</v>"); }), sheetPart,
         QStringLiteral("工作表“表”中单元格 A2 的文字不在工作簿中。")},
        {"a text before the first shared string",
         with([](SmallBook& b) { b.sheet.replace("t=\"s\"><v>0</v>", "t=\"s\"><v>-1</v>"); }), sheetPart,
         QStringLiteral("工作表“表”中单元格 A1 的文字不在工作簿中。")},
        {"a cell not written", with([](SmallBook& b) {
             // C2 is added after B2, at the end of row 2.
             b.sheet.replace("</row></sheetData>", "<c r=\"C2\" s=\"1\"/></row></sheetData>");
         }),
         sheetPart, QStringLiteral("工作表“表”中多出了单元格 C2。")},
        {"a cell not written before the written ones", with([](SmallBook& b) {
             // C1 ends row 1, so it comes before row 2's written cells.
             b.sheet.replace("</row><row r=\"2\">", "<c r=\"C1\" s=\"1\"/></row><row r=\"2\">");
         }),
         sheetPart, QStringLiteral("工作表“表”中多出了单元格 C1。")},
        {"a cell not written in the last row and column", with([](SmallBook& b) {
             // XFD1048576 is a name in range, so it counts as a cell more and not as a wrong name;
             // B1048577 and XFE1 below each go one past it.
             b.sheet.replace("</row></sheetData>",
                             "</row><row r=\"1048576\"><c r=\"XFD1048576\" s=\"1\"/></row></sheetData>");
         }),
         sheetPart, QStringLiteral("工作表“表”中多出了单元格 XFD1048576。")},
        {"a cell in row 0", named("B0"), sheetPart, QStringLiteral("工作表“表”中有写错的单元格 B0。")},
        {"a cell in a row past the range of int", named("B-2147483648"), sheetPart,
         QStringLiteral("工作表“表”中有写错的单元格 B-2147483648。")},
        {"a cell past the last row", named("B1048577"), sheetPart,
         QStringLiteral("工作表“表”中有写错的单元格 B1048577。")},
        {"a cell past the last column", named("XFE1"), sheetPart,
         QStringLiteral("工作表“表”中有写错的单元格 XFE1。")},
        {"a cell name without letters", named("1"), sheetPart,
         QStringLiteral("工作表“表”中有写错的单元格 1。")},
        {"a cell name without a row", named("B"), sheetPart,
         QStringLiteral("工作表“表”中有写错的单元格 B。")},
        {"a cell name with more after its row", named("B1x"), sheetPart,
         QStringLiteral("工作表“表”中有写错的单元格 B1x。")},
        {"a blank gone", with([](SmallBook& b) { b.sheet.replace("<c r=\"B2\" s=\"1\"/>", ""); }), sheetPart,
         QStringLiteral("工作表“表”中缺少单元格 B2。")},
        {"the merge gone", with([](SmallBook& b) { b.sheet.replace("<mergeCell ref=\"A2:B2\"/>", ""); }),
         sheetPart, QStringLiteral("工作表“表”中合并的单元格与写入的不同。")},
        {"the worksheet under another name", with([](SmallBook& b) { b.book.replace("表", "表2"); }),
         sheetPart, QStringLiteral("工作簿中缺少工作表“表”。")},
        {"a number where a blank was written", with([](SmallBook& b) {
             // B2 keeps its style but gains a value, and a value differs from a blank.
             b.sheet.replace("<c r=\"B2\" s=\"1\"/>", "<c r=\"B2\" s=\"1\"><v>0</v></c>");
         }),
         sheetPart, QStringLiteral("工作表“表”中单元格 B2 的内容与写入的不同。")},
        {"a text twice in the shared strings", with([](SmallBook& b) {
             // The repeated text still counts: three are read back against two written, so the
             // texts are not compared as a set.
             b.strings = "<sst><si><t>甲</t></si><si><t>乙</t></si><si><t>甲</t></si></sst>";
         }),
         QStringLiteral("xl/sharedStrings.xml"),
         QStringLiteral("工作簿中的文字与写入的不同（写入 2 项，读回 3 项）。")},
        {"a cell twice", with([](SmallBook& b) {
             // A1 repeated within row 1 is named as a wrongly written cell, not as a cell more.
             b.sheet.replace("<c r=\"B1\">", "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\">");
         }),
         sheetPart, QStringLiteral("工作表“表”中有写错的单元格 A1。")},
        {"a worksheet more", with([](SmallBook& b) {
             // A second sheet in workbook.xml is found in that part; Sheet2 has no sheet part of
             // its own here.
             b.book.replace("</sheets>", "<sheet name=\"Sheet2\" sheetId=\"2\"/></sheets>");
         }),
         QStringLiteral("xl/workbook.xml"), QStringLiteral("工作簿中的工作表与写入的不同。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Against what was written, whether it is whole, the part named and the finding must all
        // match.
        const WorkbookCheck check = workbookCheckOf(c.zip, SmallBook::written());
        EXPECT_EQ(check.whole, c.cutPart.isEmpty());
        EXPECT_EQ(check.cutPart, c.cutPart);
        EXPECT_EQ(check.finding, c.finding);
        // Without a written book every zip passes, so each finding comes from the comparison
        // alone.
        EXPECT_TRUE(workbookCheckOf(c.zip).whole) << "each agrees with itself";
    }
}

// A number is the text the library prints for it (16 significant digits, a tie rounded to even, with
// a point), compared as text: never a second formatter's digits, nor the text read back as a number.
TEST(WorkbookCheck, ANumberIsTheTextTheLibraryPrintsForIt) {
    // The tie 38540812.408203125 has 17 significant digits; cut to 16, its final 5 rounds to even,
    // giving …312, so …313 and the full digits both fail. DBL_MAX prints with an exponent, and
    // "1,5" and "1.50" fail though both read as 1.5.
    const struct {
        double written;
        QByteArray text;
        bool whole;
    } cases[] = {
        {1.5, "1.5", true},
        {38540812.408203125, "38540812.40820312", true},
        {38540812.408203125, "38540812.40820313", false},
        {38540812.408203125, "38540812.408203125", false},
        {DBL_MAX, "1.797693134862316E+308", true},
        {-DBL_MAX, "-1.797693134862316E+308", true},
        {1.5, "1,5", false},
        {1.5, "1.50", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SmallBook b;
        // Only B1's text changes, and its written number is set below to match the case.
        b.sheet.replace("<v>1.5</v>", "<v>" + c.text + "</v>");
        WrittenWorkbook written = SmallBook::written();
        written.sheets[0].cells[{0, 1}].number = c.written;
        const WorkbookCheck check = workbookCheckOf(b.zip(), written);
        EXPECT_EQ(check.whole, c.whole);
        // Any mismatch is reported as B1's content, never as a wrongly written cell.
        EXPECT_EQ(check.finding,
                  c.whole ? QString() : QStringLiteral("工作表“表”中单元格 B1 的内容与写入的不同。"));
    }
}

}  // namespace
}  // namespace zv
