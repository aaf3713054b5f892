#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "reportfixture.h"
#include "reports/estimatereports.h"
#include "reports/workbookwriter.h"
#include "support/fixtures.h"
#include "support/scratchwrites.h"

namespace zv {
namespace {

TEST(WriteWorkbook, ACellHoldsTheTextLessWhatXmlCannotCarry) {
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

// The worksheets exported to path with the scratch folder TMPDIR: what was said, empty when written.
QString exportSheets(const QString& path, const QString& scratch,
                     const std::vector<WorksheetContent>& sheets) {
    const test::ScopedEnvironment tmpdir("TMPDIR", scratch);
    try {
        (void)writeWorkbook(path, sheets);
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

QString exportSmall(const QString& path, const QString& scratch) {
    return exportSheets(path, scratch,
                        {{QStringLiteral("表"), {}, QStringLiteral("总概算表"), QStringLiteral("没有数据")}});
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
    const QString said = test::inOwnMounts(
        [] {
            test::mountOver(QStringLiteral("/proc"), "size=16k");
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
    const QString said = test::inOwnMounts(
        [&] {
            for (const QString& f : {scratch, working, QStringLiteral("/tmp")})
                test::mountOver(f, "size=16k", MS_RDONLY);
            if (!QDir::setCurrent(working))
                throw std::runtime_error("cannot work in " + working.toStdString());
            if (::access("/tmp", W_OK) == 0) throw std::runtime_error("/tmp still takes files");
        },
        [&] { return exportSmall(path, scratch); }, skipped);
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
    EXPECT_EQ(said, QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(scratch)));
    EXPECT_EQ(test::contents(path), QByteArray("an older workbook"));
}

// A table of the given columns, equally wide, without headings; its rows' cells one to a column.
FormedTable tableOf(const QString& title, int columns, const std::vector<std::vector<TableCell>>& rows) {
    FormedTable table;
    table.form.title = title;
    table.form.rows = rows;
    TableLayout& l = table.layout;
    l.headingRows = 0;
    const double width = (l.right() - l.left) / columns;
    for (int c = 0; c < columns; ++c) {
        if (c > 0) l.columnLines.push_back({l.left + width * c, l.top});
        l.columns.push_back({ColumnPlacement::Align::Left, l.left + width * c, 0});
    }
    return table;
}

TableCell figure(double value) {
    return {QString::number(value), value, {}};  // the general form: no format of its own
}

// What each cell of a worksheet part holds: a number's or a shared string's index as the <v> text,
// "" for a cell without a value.
std::map<std::string, std::string> cellValues(const QByteArray& sheet) {
    std::map<std::string, std::string> cells;
    QXmlStreamReader xml(sheet);
    QString ref;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QStringLiteral("r")).toString();
            cells[ref.toStdString()] = {};
        } else if (xml.name() == QLatin1String("v")) {
            cells[ref.toStdString()] = xml.readElementText().toStdString();
        }
    }
    return cells;
}

// A number in the general form is written as the library prints it and the export is done, also
// where its 16 digits round a tie (a widened single with its last bit odd) or overflow when read
// back, and in a locale whose decimal mark is a comma: a point in the sheet, as every spreadsheet
// reads it, and the locale as it was after.
TEST(WriteWorkbook, NumbersAreWrittenAsTheLibraryPrintsThemInAnyLocale) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    const double tie = 38540812.408203125, single = static_cast<double>(10000001.0f / 16384.0f);
    const std::vector<WorksheetContent> sheets = {
        {QStringLiteral("表"),
         {tableOf(
             QStringLiteral("数"), 6,
             {{figure(1.5), figure(tie), figure(single), figure(DBL_MAX), figure(-DBL_MAX), figure(0)}})},
         {},
         {}}};
    const std::map<std::string, std::string> expected = {
        {"A1", "0"},  // the title, merged over the row
        {"B1", ""},
        {"C1", ""},
        {"D1", ""},
        {"E1", ""},
        {"F1", ""},
        {"A2", "1.5"},
        {"B2", "38540812.40820312"},
        {"C2", "610.3516235351562"},
        {"D2", "1.797693134862316E+308"},
        {"E2", "-1.797693134862316E+308"},
        {"F2", "0"},
    };
    bool commaTried = false;
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "a decimal comma" : "the process's locale");
        std::unique_ptr<test::CommaLocale> locale;
        if (comma) {
            locale = std::make_unique<test::CommaLocale>();
            if (!locale->set()) {
                std::printf("no decimal comma tried: %s\n", locale->why().toUtf8().constData());
                continue;
            }
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
            commaTried = true;
        }
        QFile::remove(path);
        try {
            (void)writeWorkbook(path, sheets);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_TRUE(workbookCheckOf(test::contents(path)).whole);
        EXPECT_EQ(cellValues(partOf(path, QStringLiteral("xl/worksheets/sheet1.xml"))), expected);
        EXPECT_STREQ(std::localeconv()->decimal_point, comma ? "," : ".") << "the locale put back";
    }
    if (!commaTried) GTEST_SKIP() << "no locale with a decimal comma to be had";
}

// The worksheet names a workbook's part holds, in order.
QStringList sheetNames(const QString& path) {
    QStringList names;
    QXmlStreamReader xml(partOf(path, QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
            names << xml.attributes().value(QStringLiteral("name")).toString();
    return names;
}

// Given no worksheet, the library writes one of its own: the workbook is sound and put in place.
TEST(WriteWorkbook, AWorkbookGivenNoWorksheetHoldsTheLibrarysOwn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    test::writeFile(path, "an older workbook");
    EXPECT_NO_THROW((void)writeWorkbook(path, {}));
    EXPECT_TRUE(workbookCheckOf(test::contents(path)).whole);
    EXPECT_EQ(sheetNames(path), QStringList{"Sheet1"});
}

// An empty title, message or table title is a blank cell in its format, not a text; and a table as
// wide as the alphabet or past it has its title merged to the cell the library names at its last
// column (Z, AA, AZ, BA), its last figure there too.
TEST(WriteWorkbook, EmptyTextsAreBlankAndCellsPastZAreNamedAsTheLibraryNamesThem) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    const struct {
        int columns;
        std::string last;
    } wide[] = {{26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}};
    std::vector<FormedTable> tables;
    for (const auto& w : wide) {
        std::vector<TableCell> row;
        for (int c = 1; c <= w.columns; ++c) row.push_back(figure(c));
        tables.push_back(tableOf(QStringLiteral("宽表"), w.columns, {row}));
    }
    tables.push_back(tableOf({}, 2, {{figure(1)}}));
    try {
        (void)writeWorkbook(path,
                            {{QStringLiteral("空"), {}, {}, {}}, {QStringLiteral("宽"), tables, {}, {}}});
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(cellValues(partOf(path, QStringLiteral("xl/worksheets/sheet1.xml"))),
              (std::map<std::string, std::string>{{"A1", ""}, {"A2", ""}}));
    const QByteArray sheet = partOf(path, QStringLiteral("xl/worksheets/sheet2.xml"));
    const auto cells = cellValues(sheet);
    const auto valueOf = [&](const std::string& name) {
        const auto found = cells.find(name);
        return found == cells.end() ? std::string("no cell") : found->second;
    };
    // Each table is its title's row and its figures' row, and a blank row parts it from the next.
    for (size_t t = 0; t < std::size(wide); ++t) {
        SCOPED_TRACE(wide[t].last);
        const std::string title = std::to_string(3 * t + 1), figures = std::to_string(3 * t + 2);
        EXPECT_EQ(valueOf(wide[t].last + figures), std::to_string(wide[t].columns));
        EXPECT_TRUE(
            sheet.contains(("<mergeCell ref=\"A" + title + ":" + wide[t].last + title + "\"/>").c_str()))
            << sheet.toStdString();
    }
    EXPECT_EQ(valueOf("A13"), "") << "the last table's empty title";
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A13:B13\"/>")) << sheet.toStdString();
}

// The library's close failing once it wrote the zip whole (as a network file system's may report a
// write lost) refuses the workbook, naming the scratch folder: the old file stays as it was.
TEST(WriteWorkbook, ALibraryCloseThatFailedRefusesTheWorkbook) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    test::writeFile(path, "an older workbook");
    const QString scratch = folder.path();
    QString said;
    {
        const test::NamedFileCloseFails closing;
        said = exportSmall(path, scratch);
        ASSERT_TRUE(closing.failed()) << "no close reported failed";
    }
    EXPECT_TRUE(said.startsWith(
        QStringLiteral("无法在临时文件夹 %1 中写出工作簿").arg(QDir::toNativeSeparators(scratch))))
        << said.toStdString();
    EXPECT_EQ(test::contents(path), QByteArray("an older workbook"));
}

// Where TMPDIR refuses the program's scratch file (its disk full), the workbook is written in the next
// scratch folder, and the library's own scratch files go with it, not into the full TMPDIR.
TEST(WriteWorkbook, TheLibrarysScratchFilesGoWhereTheWorkbookIsWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    const QString full = folder.filePath(QStringLiteral("full"));
    const test::FullDisk disk(full);
    if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
    disk.fill();
    QString said;
    {
        const test::FileCallsWatched watch([&](FileCall call, const QString& name, qint64) {
            return call == FileCall::Create && name.startsWith(full) ? ENOSPC : 0;
        });
        const test::ScopedEnvironment tmpdir("TMPDIR", full);
        try {
            (void)writeWorkbook(path,
                                {{QStringLiteral("表"),
                                  {tableOf(QStringLiteral("数"), 3, {{figure(1), figure(2), figure(3)}})},
                                  {},
                                  {}}});
        } catch (const std::exception& e) {
            said = QString::fromUtf8(e.what());
        }
    }
    EXPECT_EQ(said, QString());
    EXPECT_TRUE(workbookCheckOf(test::contents(path)).whole);
}

// Texts that are most of a workbook, on a scratch folder with room for all it writes but them: the
// library's part of texts is cut, and the export is refused naming the folder's disk full, not the part
// the library cut; the old workbook stays as it was.
TEST(WriteWorkbook, AScratchFolderWithoutRoomForTheTextsIsToldFull) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    test::writeFile(path, "an older workbook");
    const QString full = folder.filePath(QStringLiteral("full"));
    const test::FullDisk disk(full, 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
    disk.fill(512 * 1024);
    // Over 2 MiB in UTF-8 that deflate to a few KiB: what the zip holds of them leaves the folder room
    // for all the workbook writes but its texts.
    std::vector<std::vector<TableCell>> rows;
    for (int i = 0; i < 24; ++i)
        rows.push_back({TableCell::ofText(QString(30000, u'文') + QString::number(i))});
    const QString said =
        exportSheets(path, full, {{QStringLiteral("表"), {tableOf(QStringLiteral("文"), 1, rows)}, {}, {}}});
    EXPECT_EQ(said, QStringLiteral("文件夹 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(full)));
    EXPECT_EQ(test::contents(path), QByteArray("an older workbook"));
}

// The number format of each cell format of a workbook, in the order of its cell formats: the
// built-in ones the library gives by number ("General", "0", "0.00"), the others by their code.
std::vector<QString> cellNumberFormats(const QByteArray& styles) {
    std::map<int, QString> codes = {
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")}};
    std::vector<QString> formats;
    bool cellFormats = false;
    QXmlStreamReader xml(styles);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            cellFormats = false;
        if (token != QXmlStreamReader::StartElement) continue;
        const auto attribute = [&](const char* name) { return xml.attributes().value(QLatin1String(name)); };
        if (xml.name() == QLatin1String("numFmt"))
            codes[attribute("numFmtId").toInt()] = attribute("formatCode").toString();
        else if (xml.name() == QLatin1String("cellXfs"))
            cellFormats = true;
        else if (cellFormats && xml.name() == QLatin1String("xf")) {
            const int id = attribute("numFmtId").toInt();
            formats.push_back(codes.count(id) ? codes[id] : QStringLiteral("format %1").arg(id));
        }
    }
    return formats;
}

// A number as a spreadsheet shows it in a fixed format ("0", "0.00", …: no grouping, a minus sign
// when negative), as a percentage ("0.00%") or in the general form (its digits, here fewer than twelve
// before the point, with a zero before it); empty for a format this reading does not know.
QString shownAs(double value, const QString& format) {
    if (format == QLatin1String("General")) return QString::number(value, 'g', 15);
    static const QRegularExpression fixed(QStringLiteral("^0(\\.(0+))?(%?)$"));
    const QRegularExpressionMatch match = fixed.match(format);
    if (!match.hasMatch()) return {};
    const bool percent = match.capturedLength(3) > 0;
    return QString::number(percent ? value * 100 : value, 'f', static_cast<int>(match.capturedLength(2))) +
           (percent ? QStringLiteral("%") : QString());
}

// One worksheet read back: each column's width as stored, and the figures of its number cells as a
// spreadsheet shows them.
struct ReadColumns {
    std::map<int, double> widths;
    std::map<int, QStringList> figures;
};
ReadColumns readColumns(const QString& path) {
    const std::vector<QString> formats = cellNumberFormats(partOf(path, QStringLiteral("xl/styles.xml")));
    ReadColumns read;
    QXmlStreamReader xml(partOf(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    int column = -1;
    QString format;
    bool number = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto attribute = [&](const char* name) { return xml.attributes().value(QLatin1String(name)); };
        if (xml.name() == QLatin1String("col")) {
            for (int c = attribute("min").toInt(); c <= attribute("max").toInt(); ++c)
                read.widths[c - 1] = attribute("width").toDouble();
        } else if (xml.name() == QLatin1String("c")) {
            const QString ref = attribute("r").toString();
            column = 0;
            for (const QChar ch : ref) {
                if (!ch.isUpper()) break;
                column = column * 26 + (ch.unicode() - u'A' + 1);
            }
            --column;
            const size_t style = attribute("s").toUInt();
            format = style < formats.size() ? formats[style] : QStringLiteral("no format");
            number = attribute("t").isEmpty();
        } else if (xml.name() == QLatin1String("v") && number) {
            const double value = xml.readElementText().toDouble();
            const QString shown = shownAs(value, format);
            read.figures[column] << (shown.isEmpty() ? QStringLiteral("(%1 in %2)").arg(value).arg(format)
                                                     : shown);
        }
    }
    return read;
}

class WorkbookWidthTest : public test::ReportTest {};

// At the widths the export sets, every figure of a large project (a reservoir of 41.5亿元) shows
// whole in a spreadsheet, never as #####: a column of a width w holds w − 0.71 digits of the default
// font, and each number column holds its longest figure as the sheet shows it, minus sign included;
// no column is narrower than the frame's, and a column without figures (the names, an empty amount
// column) keeps the frame's width.
TEST_F(WorkbookWidthTest, EveryNumberColumnHoldsItsLongestFigure) {
    const auto totalEstimate = [&] {
        clearTable("zonggs");
        add("zonggs", {{"bianhao", QStringLiteral("一")},
                       {"name", QStringLiteral("引水隧洞及调压井工程（含施工支洞）")},
                       {"jianan", 2717164806.0},
                       {"heji", 2717164806.0}});
        add("zonggs",
            {{"name", QStringLiteral("基本预备费")}, {"qita", -271716480.6}, {"heji", -271716480.6}});
        add("zonggs", {{"name", QStringLiteral("静态总投资")}, {"heji", 4150958080.0}});
    };
    const auto temporaryWorks = [&] {
        clearTable("linshi1");
        add("linshi1", {{"number", "1"},
                        {"bianhao", " "},
                        {"name", QStringLiteral("第四部分 临时工程")},
                        {"heji", 94853215.5}});
        add("linshi1", {{"number", "1"},
                        {"name", QStringLiteral("办公、生活及文化福利建筑")},
                        {"num", 2717164806.0},
                        {"danjia", 0.025},
                        {"heji", 67929120.15}});
        add("linshi1", {{"number", "1"},
                        {"name", QStringLiteral("其他施工临时工程")},
                        {"num", 2717164806.0},
                        {"danjia", 0.01},
                        {"heji", 27171648.06}});
    };
    const auto yearly = [&] {
        clearTable("zongyear");
        add("zongyear", {{"name", QStringLiteral("一、建筑工程")},
                         {"x1", 1358582403.0},
                         {"x2", 1358582403.0},
                         {"heji", 2717164806.0}});
        add("zongyear", {{"name", QStringLiteral("（二）金属结构设备安装工程")}, {"x1", -27171648.06}});
    };
    const auto fundFlow = [&] {
        setAmounts("zongliuliang", 1, {{"x1", 2075479040.0}, {"x2", 2075479040.0}, {"heji", 4150958080.0}});
        setAmounts("zongliuliang", 4, {{"x3", -271716480.6}, {"heji", -271716480.6}});
    };
    const struct {
        const char* what;
        void (*report)(ReportContext&);
        std::function<void()> fill;
        qint16 unitFlag;
        const char* format;
        QString longest;
        std::vector<FormedTable> made = {};  // a table of the given cells where no report is drawn
    } cases[] = {
        {"总概算表 in 元, a negative and an empty column", PrintTotalEstimateTable, totalEstimate, 1, "0.00",
         "4150958080.00"},
        {"总概算表 in 万元 with four decimals", PrintTotalEstimateTable, totalEstimate, 2, "0.0000",
         "415095.8080"},
        {"总概算表 in the general form", PrintTotalEstimateTable, totalEstimate, 1, "", "-271716480.6"},
        {"临时工程概算表's base amount in 元", PrintTemporaryWorksTable, temporaryWorks, 1, "0.00",
         "2717164806.00"},
        {"临时工程概算表's base amount in 万元", PrintTemporaryWorksTable, temporaryWorks, 2, "0.0000",
         "2717164806.00"},
        {"分年度投资表 in 元 with a negative row", PrintYearlyInvestmentTable, yearly, 1, "0.00",
         "2717164806.00"},
        {"分年度投资表 in 万元 with four decimals", PrintYearlyInvestmentTable, yearly, 2, "0.0000",
         "271716.4806"},
        {"资金流量表 in 元", PrintFundFlowTable, fundFlow, 1, "0.00", "-271716480.60"},
        {"资金流量表 in 万元 with four decimals", PrintFundFlowTable, fundFlow, 2, "0.0000", "-27171.6481"},
        {"a fee rate as a percentage and rates in the general form in narrow columns",
         nullptr,
         {},
         1,
         "",
         "12.50%",
         {tableOf(
             QStringLiteral("费率"), 24,
             {{{QStringLiteral("12.50%"), 0.125, QStringLiteral("0.00%")}, figure(0.05), figure(-0.5)}})}},
    };
    // The library keeps a width to whole pixels, seven to a digit of the default font.
    constexpr double kPixel = 1.0 / 7;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FormedTable> tables = c.made;
        if (c.report) {
            c.fill();
            ReportContext rc{db(), f.prompter, surface, {c.unitFlag, QString::fromLatin1(c.format)}, &tables};
            c.report(rc);
            ASSERT_FALSE(rc.failure);
        }
        ASSERT_FALSE(tables.empty());
        try {
            (void)writeWorkbook(path, {{QStringLiteral("表"), tables, {}, {}}});
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        // The frame's width in characters, as the export has always set it: about 110 twips to one.
        std::map<int, double> frame;
        for (const FormedTable& table : tables) {
            const WorksheetGrid grid = worksheetGridOf(table);
            for (size_t k = 0; k < grid.columnWidths.size(); ++k)
                frame[static_cast<int>(k)] =
                    std::max({frame[static_cast<int>(k)], grid.columnWidths[k] / 110.0, 4.0});
        }
        const ReadColumns read = readColumns(path);
        bool longestSeen = false;
        for (const auto& [column, chars] : frame) {
            SCOPED_TRACE(cellName(0, column).chopped(1).toStdString());
            ASSERT_TRUE(read.widths.count(column)) << "the column's width is set";
            const double holds = read.widths.at(column) - 0.71;
            EXPECT_GE(holds, chars - kPixel) << "never narrower than the frame's";
            const auto figures = read.figures.find(column);
            if (figures == read.figures.end()) {
                EXPECT_LE(holds, chars + kPixel) << "a column without figures keeps the frame's width";
                continue;
            }
            for (const QString& figure : figures->second) {
                EXPECT_GE(holds, figure.size()) << figure.toStdString() << " shows whole";
                longestSeen = longestSeen || figure == c.longest;
            }
        }
        EXPECT_TRUE(longestSeen) << c.longest.toStdString() << " is among the figures read back";
    }
}

}  // namespace
}  // namespace zv
