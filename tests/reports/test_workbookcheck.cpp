#include <gtest/gtest.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <vector>

#include "reports/workbookwriter.h"
#include "support/fixtures.h"

namespace zv {
namespace {

// A part of a zip, and how its record is spoilt, as a write that went wrong leaves it.
struct ZipPart {
    enum class Spoil { None, DataCut, WrongCrc, LargerSize };
    QString name;
    QByteArray content;
    Spoil spoil = Spoil::None;
};

void put(QByteArray& out, quint32 value, int size) {
    for (int i = 0; i < size; ++i) out.append(static_cast<char>(value >> (8 * i) & 0xff));
}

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
        quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(part.content.constData()),
                                                 static_cast<uInt>(part.content.size())));
        auto size = static_cast<quint32>(part.content.size());
        if (part.spoil == ZipPart::Spoil::DataCut) data.chop(data.size() / 2);
        if (part.spoil == ZipPart::Spoil::WrongCrc) crc ^= 1;
        if (part.spoil == ZipPart::Spoil::LargerSize) ++size;
        const QByteArray name = part.name.toUtf8();
        const auto at = static_cast<quint32>(zip.size());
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
        zip += data;
    }
    const auto directoryAt = static_cast<quint32>(zip.size());
    zip += directory;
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
    EXPECT_GT(book.largestPart, 1000);
    EXPECT_FALSE(workbookCheckOf(written.chopped(1)).whole) << "the zip cut short";

    using Spoil = ZipPart::Spoil;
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
        EXPECT_EQ(check.whole, c.cutPart.isEmpty());
        EXPECT_EQ(check.cutPart, c.cutPart);
    }
}

}  // namespace
}  // namespace zv
