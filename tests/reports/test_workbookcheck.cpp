#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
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

// A small workbook as the library lays it out, and what was written into it: a worksheet "表" with
// two texts, a number, a blank and a range merged.
struct SmallBook {
    QByteArray strings = "<sst><si><t>甲</t></si><si><t>乙</t></si></sst>";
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
    const auto with = [](const std::function<void(SmallBook&)>& change) {
        SmallBook b;
        change(b);
        return b.zip();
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
        {"a cell not written", with([](SmallBook& b) {
             b.sheet.replace("</row></sheetData>", "<c r=\"C2\" s=\"1\"/></row></sheetData>");
         }),
         sheetPart, QStringLiteral("工作表“表”中多出了单元格 C2。")},
        {"a blank gone", with([](SmallBook& b) { b.sheet.replace("<c r=\"B2\" s=\"1\"/>", ""); }), sheetPart,
         QStringLiteral("工作表“表”中缺少单元格 B2。")},
        {"the merge gone", with([](SmallBook& b) { b.sheet.replace("<mergeCell ref=\"A2:B2\"/>", ""); }),
         sheetPart, QStringLiteral("工作表“表”中合并的单元格与写入的不同。")},
        {"the worksheet under another name", with([](SmallBook& b) { b.book.replace("表", "表2"); }),
         sheetPart, QStringLiteral("工作簿中缺少工作表“表”。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkbookCheck check = workbookCheckOf(c.zip, SmallBook::written());
        EXPECT_EQ(check.whole, c.cutPart.isEmpty());
        EXPECT_EQ(check.cutPart, c.cutPart);
        EXPECT_EQ(check.finding, c.finding);
        EXPECT_TRUE(workbookCheckOf(c.zip).whole) << "each agrees with itself";
    }
}

TEST(WorkbookCheck, ACellHoldsTheTextLessWhatXmlCannotCarry) {
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        const char* what;
        QString text;
        QString held;
    } cases[] = {
        {"plain", QStringLiteral("闸门 A-1"), QStringLiteral("闸门 A-1")},
        {"tab and line feed kept", QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc")},
        {"carriage returns as line feeds", QStringLiteral("a\r\nb\rc"), QStringLiteral("a\nb\nc")},
        {"U+FFFE and U+FFFF left out", QStringLiteral("总\uFFFE概\uFFFF算\uFFFD"),
         QStringLiteral("总概算\uFFFD")},
        {"controls left out", QString(QChar(0x01)) + u'a' + QChar(0x0B) + QChar(0x1F), QStringLiteral("a")},
        {"half pairs left out", QString(QChar(0xDC00)) + u'a' + QChar(0xD800), QStringLiteral("a")},
        {"a whole pair kept", pair, pair},
        {"cut at the limit", QString(40000, u'x'), QString(32767, u'x')},
        {"never through a pair", QString(32766, u'x') + pair, QString(32766, u'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cellTextOf(c.text), c.held);
    }
    EXPECT_EQ(worksheetName(QStringLiteral("表\uFFFF[1]"), {}), QStringLiteral("表_1_"));
}

// A part of a workbook on disk, as unzip reads it.
QByteArray partOf(const QString& path, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

// A title and a message holding U+FFFE and U+FFFF are exported, without them.
TEST(WriteWorkbook, TextXmlCannotCarryIsWrittenWithoutIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    (void)writeWorkbook(path, {{QStringLiteral("表"),
                                {},
                                QStringLiteral("总\uFFFE概算表\uFFFF"),
                                QStringLiteral("没有\uFFFF数据")}});
    EXPECT_TRUE(workbookCheckOf(test::contents(path)).whole);
    const QByteArray strings = partOf(path, QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains("总概算表")) << strings.toStdString();
    EXPECT_TRUE(strings.contains("没有数据")) << strings.toStdString();
}

// Runs work in a child process with mounts of its own, changed first by prepare, as a container or a
// chroot has them: the child's words, empty when work went through. Needs root; why not, in skipped.
QString inOwnMounts(const std::function<void()>& prepare, const std::function<QString()>& work,
                    QString& skipped) {
    int pipe[2];
    if (::pipe(pipe) != 0) return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        QByteArray said;
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            said = "SKIP no mounts of its own: " + QByteArray(std::strerror(errno));
        } else {
            try {
                prepare();
                said = work().toUtf8();
            } catch (const std::exception& e) {
                said = "SKIP " + QByteArray(e.what());
            }
        }
        if (::write(pipe[1], said.constData(), static_cast<size_t>(said.size())) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (said.startsWith("SKIP ")) skipped = QString::fromUtf8(said.mid(5));
    return QString::fromUtf8(said);
}

void mountOver(const QString& folder, const char* options, unsigned long flags = 0) {
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, options) != 0)
        throw std::runtime_error("cannot mount over " + folder.toStdString() + ": " + std::strerror(errno));
}

// A small workbook exported to path with the scratch folder TMPDIR: what was said, empty when written.
QString exportSmall(const QString& path, const QString& scratch) {
    const test::ScopedEnvironment tmpdir("TMPDIR", scratch);
    try {
        (void)writeWorkbook(
            path, {{QStringLiteral("表"), {}, QStringLiteral("总概算表"), QStringLiteral("没有数据")}});
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// In a container or chroot without /proc the export works as every other command that replaces a
// file: the workbook is written whole in place of the old one, and nothing is left beside it or in
// the scratch folder.
TEST(WriteWorkbook, WritesTheWorkbookWithoutProc) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    const QString scratch = folder.filePath(QStringLiteral("scratch"));
    ASSERT_TRUE(QDir().mkpath(scratch));
    test::writeFile(path, "an older workbook");
    QString skipped;
    const QString said = inOwnMounts(
        [] {
            mountOver(QStringLiteral("/proc"), "size=16k");
            if (::access("/proc/self/fd", F_OK) == 0) throw std::runtime_error("/proc still there");
        },
        [&] { return exportSmall(path, scratch); }, skipped);
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
    EXPECT_EQ(said, QString());
    EXPECT_TRUE(workbookCheckOf(test::contents(path)).whole);
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{"book.xlsx", "scratch"}));
    EXPECT_TRUE(QDir(scratch).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// An export killed while its workbook stands in the scratch folder (just before the new file beside
// the target is made; named or not while it was written) leaves the scratch file there: the next
// export clears it, and leaves a user's file of any name alone.
TEST(WriteWorkbook, WhatAKilledExportLeftInTheScratchFolderIsClearedByTheNext) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    const QString scratch = folder.filePath(QStringLiteral("scratch"));
    ASSERT_TRUE(QDir().mkpath(scratch));
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    test::writeFile(QDir(scratch).filePath(QStringLiteral(".zvnotes123")), "the user's");
    for (const test::PartialMade made : {test::PartialMade::Unnamed, test::PartialMade::Named}) {
        SCOPED_TRACE(made == test::PartialMade::Named ? "named" : "unnamed");
        const bool killed = test::RunKilledAtFileCall(
            [&](FileCall call, const QString& name) {
                return call == FileCall::Create && !name.startsWith(scratch);
            },
            [&] { exportSmall(path, scratch); },
            [&](FileCall call, const QString& name, qint64) {
                return test::partialMadeAs(made, call, name);
            });
        ASSERT_TRUE(killed);
        EXPECT_EQ(QDir(scratch).entryList(all).size(), 2) << "the killed export's workbook is left";
        EXPECT_EQ(exportSmall(path, scratch), QString());
        EXPECT_EQ(QDir(scratch).entryList(all), QStringList{".zvnotes123"});
    }
}

// Where no folder takes a scratch file (TMPDIR, /tmp and the working folder all read-only), the
// export is refused naming the first of them and its cause, in the program's words, never the
// workbook library's; the old workbook stays as it was.
TEST(WriteWorkbook, NoScratchFolderIsToldInTheProgramsWords) {
    // Outside /tmp, which the child covers.
    QTemporaryDir folder(QStringLiteral("/var/tmp/zvtest-XXXXXX"));
    if (!folder.isValid()) GTEST_SKIP() << "no folder outside /tmp";
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    const QString scratch = folder.filePath(QStringLiteral("scratch"));
    const QString working = folder.filePath(QStringLiteral("working"));
    ASSERT_TRUE(QDir().mkpath(scratch));
    ASSERT_TRUE(QDir().mkpath(working));
    test::writeFile(path, "an older workbook");
    QString skipped;
    const QString said = inOwnMounts(
        [&] {
            for (const QString& f : {scratch, working, QStringLiteral("/tmp")})
                mountOver(f, "size=16k", MS_RDONLY);
            if (!QDir::setCurrent(working))
                throw std::runtime_error("cannot work in " + working.toStdString());
            if (::access("/tmp", W_OK) == 0) throw std::runtime_error("/tmp still takes files");
        },
        [&] { return exportSmall(path, scratch); }, skipped);
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
    EXPECT_EQ(said, QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(scratch)));
    EXPECT_EQ(test::contents(path), QByteArray("an older workbook"));
}

}  // namespace
}  // namespace zv
