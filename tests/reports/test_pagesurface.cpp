/*
 * Tests the report page pipeline. PageSurface records drawing calls into a PageDocument that
 * becomes visible only at endDoc. RenderPage, writePdf, printDocument and PagePreview then replay
 * that document on screens, images, printers and PDF files. Further tests cover text measurement
 * and fitting, amount formatting, reading report options and cutting cell texts. Two tests run
 * poppler's pdftoppm and pdftotext on the written PDFs and need them on the path.
 */
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <memory>

#include "app/appearance.h"
#include "reportfixture.h"
#include "reports/pagepreview.h"

namespace zv {
namespace {

using test::fixedTextWidth;

TEST(PageSurface, RecordsWhatIsDrawnAndShowsItOnlyWhenTheDocumentEnds) {
    // FixedTextWidth measures each CJK character at size × 20 and each other character at half
    // that, times 1.5 when bold.
    PageSurface s(fixedTextWidth);
    s.startDoc(Orientation::Landscape);
    // Landscape pages are 16838 wide.
    EXPECT_EQ(s.pageWidth(), 16838);
    s.setFontSize(14);
    s.setFontBold(true);
    // At size 14 bold: (280 for 表 + 140 for A) × 1.5 = 630.
    EXPECT_EQ(s.textWidth(QStringLiteral("表A")), (280 + 140) * 1.5);
    s.text(100.5, 200, QStringLiteral("表A"));
    // An empty text records no operation; page 1 ends up with two operations.
    s.text(0, 0, QString());  // nothing
    s.setPenWidth(12);
    s.drawRectangle(1, 2, 3, 4);
    s.newPage();
    s.setPenWidth(1);
    s.drawLine(5, 6, 7, 8);
    EXPECT_EQ(s.document()->pageCount(), 0) << "the previous document stays until this one ends";
    s.endDoc();

    const PageDocument& d = *s.document();
    ASSERT_EQ(d.pageCount(), 2);
    EXPECT_EQ(d.orientation, Orientation::Landscape);
    ASSERT_EQ(d.pages[0].size(), 2u);
    const PageOp& text = d.pages[0][0];
    EXPECT_EQ(text.text, QStringLiteral("表A"));
    EXPECT_EQ(text.x1, 100.5);
    EXPECT_EQ(text.font, (ReportFont{14, true}));
    EXPECT_EQ(d.pages[0][1].kind, PageOp::Kind::Rectangle);
    EXPECT_EQ(d.pages[0][1].penWidth, 12);
    EXPECT_EQ(d.pages[1][0].kind, PageOp::Kind::Line);
    EXPECT_EQ(d.pages[1][0].penWidth, 1);

    // A document abandoned half-way leaves the last one shown.
    s.startDoc(Orientation::Portrait);
    s.text(0, 0, QStringLiteral("x"));
    // AbandonDoc discards the half-made document, so document() still returns the two-page one.
    s.abandonDoc();
    EXPECT_EQ(s.document()->pageCount(), 2);
}

TEST(PageSurface, ReplaysLinesAndTextAtTheirPlaceOnAnyDevice) {
    PageDocument d;
    d.pages.emplace_back();
    // Fields in order: kind, x1, y1, x2, y2, text, font, pen width.
    d.pages[0].push_back({PageOp::Kind::Line, 1440, 1440, 2880, 1440, {}, {}, 12});
    d.pages[0].push_back({PageOp::Kind::Text, 1440, 2880, 0, 0, QStringLiteral("工程"), {14, true}, 1});
    // 1 inch = 50 pixels: the line runs at y 50 from x 50 to 100; the text starts right of x 50,
    // below y 100.
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // The scale of 50/1440 pixels per twip puts 1440 twips, one inch, at 50 pixels.
        renderPage(p, d, 0, 50.0 / 1440);
    }
    EXPECT_EQ(image.pixelColor(75, 50), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(75, 60), QColor(Qt::white));
    bool inked = false;
    for (int y = 100; y < 125; ++y)
        for (int x = 50; x < 80; ++x) inked = inked || image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked) << "the text's top-left corner stands at (50, 100)";

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    ASSERT_TRUE(writePdf(pdf, d));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "%PDF");
}

// Dark pixels of an image.
int ink(const QImage& image) {
    // Counts pixels whose grey level is below 128.
    int dark = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) dark += qGray(rgb.pixel(x, y)) < 128;
    return dark;
}

// A bold title looks bold on screen as on the printed page: the preview darkens it about as much as
// the PDF does, in the program's report face.
TEST(PagePreview, ShowsBoldTextAsBoldAsItPrints) {
    setUpChineseAppearance(*qApp);
    // A blank page, the title plain, the title bold.
    PageDocument d;
    // Page index 0 is blank, index 1 has the plain title and index 2 the bold title; the preview
    // numbers them 1 to 3.
    d.pages.resize(3);
    for (bool bold : {false, true})
        d.pages[bold ? 2 : 1].push_back(
            {PageOp::Kind::Text, 1440, 1440, 0, 0, QStringLiteral("建筑工程概算表"), {16, bold}, 1});
    const auto document = std::make_shared<const PageDocument>(d);

    PagePreview preview;
    preview.setDocument(document);
    // How much darker the bold title is than the plain one, on screen at a zoom.
    const auto shownRatio = [&](int zoom) {
        preview.setZoom(zoom);
        preview.resize(preview.minimumSize());
        std::array<double, 3> shown{};
        for (int page = 1; page <= 3; ++page) {
            preview.setPreviewPage(page);
            shown[page - 1] = ink(preview.grab().toImage());
        }
        // Subtracting the blank page removes ink that is not the title's, leaving (bold -
        // blank)/(plain - blank).
        return (shown[2] - shown[0]) / (shown[1] - shown[0]);
    };
    // At zoom 50 the bold title must show at least 30% more ink than the plain one.
    EXPECT_GT(shownRatio(50), 1.3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    ASSERT_TRUE(writePdf(pdf, d));
    const QString pages = dir.filePath(QStringLiteral("p"));
    // Pdftoppm writes p-1.png to p-3.png at 96 dpi, and the test requires exit code 0.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                                             QStringLiteral("-png"), pdf, pages}),
              0);
    const double printed = static_cast<double>(ink(QImage(pages + QStringLiteral("-3.png")))) /
                           ink(QImage(pages + QStringLiteral("-2.png")));
    EXPECT_GT(printed, 1.3);
    // At zoom 100 the screen ratio must lie within 0.2 of the printed one.
    EXPECT_NEAR(shownRatio(100), printed, 0.2);
}

// The width of each word of a PDF file in points, as poppler reads the file: the words in order.
std::vector<std::pair<QString, double>> wordWidths(const QString& pdf) {
    QProcess p;
    // With -bbox, pdftotext writes one <word> element per word with its box in points; the width
    // is xMax - xMin.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished());
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    std::vector<std::pair<QString, double>> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.emplace_back(m.captured(3), m.captured(2).toDouble() - m.captured(1).toDouble());
    }
    return words;
}

// Each text is printed and written in its own size, as it was recorded: sizes fitted to cells, the
// body's between them and back, bold and plain.
TEST(PageSurface, PrintsAndWritesEachTextInItsOwnSize) {
    setUpChineseAppearance(*qApp);
    // Sizes change back and forth between texts, so a size carried over from the previous text
    // would show up as a wrong width.
    const ReportFont fonts[] = {{11, false},   {7.35, false}, {11, false}, {5.5, false},
                                {7.35, false}, {14, true},    {11, false}};
    PageDocument d;
    d.pages.resize(1);
    std::vector<std::pair<QString, ReportFont>> texts;
    for (const ReportFont& font : fonts) {
        // Texts "1-234567.89", "2-234567.89", … hold no blanks, so pdftotext reads each as one
        // word in drawing order.
        const QString text = QString::number(texts.size() + 1) + QStringLiteral("-234567.89");
        d.pages[0].push_back({PageOp::Kind::Text, 1440, 1440 + 600.0 * static_cast<double>(texts.size()), 0,
                              0, text, font, 1});
        texts.emplace_back(text, font);
    }
    const TextMeasurer measure = fontTextMeasurer();

    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written.pdf"));
    ASSERT_TRUE(writePdf(written, d));
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        ASSERT_TRUE(printDocument(printer, d));
    }
    for (const QString& pdf : {written, printed}) {
        SCOPED_TRACE(pdf.toStdString());
        const auto words = wordWidths(pdf);
        ASSERT_EQ(words.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto& [text, font] = texts[i];
            EXPECT_EQ(words[i].first, text);
            // The measurer gives twips; dividing by TwipsPerPoint compares it with poppler's
            // points, within 0.2%.
            const double expected = measure(text, font) / Paper::TwipsPerPoint;
            EXPECT_NEAR(words[i].second, expected, expected * 0.002)
                << text.toStdString() << " in " << font.size;
        }
    }
}

// A left-aligned text drawn without a measure is one its characters' widest widths fit: one of
// characters wider than their em in the faces the report face falls back on (a three-em dash, Œ)
// is measured, and made smaller where its cell is too narrow for it.
TEST(ReportScheme, ATextOfCharactersWiderThanTheirEmIsMeasuredBeforeItIsDrawn) {
    setUpChineseAppearance(*qApp);
    const TextMeasurer measure = fontTextMeasurer();
    for (const QString& text : {QStringLiteral("⸻⸻⸻"), QString(12, u'Œ')}) {
        SCOPED_TRACE(text.toStdString());
        // The em at size 11 is 220 per character.
        const double ems = 220.0 * static_cast<double>(text.size());
        const double width = measure(text, {11, false});
        ASSERT_GT(width, ems);
        // Room for its characters at an em each, not for the text.
        const CellBox cell{900, 1000 + 40 + (ems + width) / 2, 1000, 1400};
        PageSurface s;
        s.startDoc(Orientation::Portrait);
        s.setFontSize(11);
        drawCellText(s, text, {ColumnPlacement::Align::Left, 1000, 0}, 1100, cell);
        s.endDoc();
        const PageOp& drawn = s.document()->pages.front().at(0);
        EXPECT_LT(drawn.font.size, 11);
        EXPECT_LE(drawn.x1 + measure(drawn.text, drawn.font), cell.right - 100);
    }
}

TEST(ReportScheme, FormatsAmountsInTheOptionsUnitAndFormat) {
    struct Case {
        qint16 unit;
        QString format;
        QVariant value;
        QString expected;
    };
    // Unit 2 divides by 10000: 987.6 gives 0.09876 → "0.10". An empty format prints the plain
    // number, and a null value prints nothing.
    const Case cases[] = {
        {2, "0.00", 987.6, "0.10"},  {2, "0.00", 12345, "1.23"},
        {1, "0.0", 234.56, "234.6"}, {1, "0", 234.4, "234"},
        {1, "", 234.5, "234.5"},     {1, "", 200, "200"},
        {1, "0.00", 0, "0.00"},      {1, "0.00", QVariant(), ""},
        {2, "0.00", QVariant(), ""}, {1, "0.00", 0.125, "0.13"},  // halves away from zero
        {1, "0", -2.5, "-3"},        {1, "0.0000", -1234.5, "-1234.5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.format + u'/' + c.value.toString()).toStdString());
        EXPECT_EQ(formatReportAmount(c.value, {c.unit, c.format}), c.expected);
    }
    // The same widened single value rounds to 2.675 in formatSingleNumber but to 2.674 in
    // formatNumber.
    EXPECT_EQ(formatSingleNumber(vb::widenSingle(2.6745f), QStringLiteral("0.000")), QStringLiteral("2.675"));
    EXPECT_EQ(formatNumber(vb::widenSingle(2.6745f), QStringLiteral("0.000")), QStringLiteral("2.674"));
}

TEST(ReportScheme, ReadsTheOptionsAndTheStageWordOfTheProject) {
    test::ContextFixture f;
    Database& db = f.openProject(QStringLiteral("o.mdb"));
    const auto rows = db.readAll(QStringLiteral("xuanxiang"));
    struct Case {
        QString unit, decimals;
        qint16 flag;
        QString format;
    };
    // Row 0 sets the unit: "元" gives flag 1, while "万元" and "元 " with its trailing blank give 2.
    // Row 1 sets the decimals: "3 位" gives three places, "0" gives "0", "7" gives an empty format
    // and "?" gives 0.00.
    const Case cases[] = {
        {"元", "3 位", 1, "0.000"}, {"万元", "0", 2, "0"}, {"元 ", "7", 2, ""}, {"元", "?", 1, "0.00"}};
    for (const Case& c : cases) {
        db.editRow(QStringLiteral("xuanxiang"), rows[0].rowid, {{QStringLiteral("y1"), c.unit}});
        db.editRow(QStringLiteral("xuanxiang"), rows[1].rowid, {{QStringLiteral("y1"), c.decimals}});
        const ReportOptions o = readReportOptions(db);
        EXPECT_EQ(o.unitFlag, c.flag) << c.unit.toStdString();
        EXPECT_EQ(o.numberFormat, c.format) << c.decimals.toStdString();
    }
    // A null stage word reads as an empty string.
    db.exec(QStringLiteral("update shuxing set jieduan = null"));
    EXPECT_EQ(readStageWord(db), QString());
    db.exec(QStringLiteral("update shuxing set jieduan = ?"), {QStringLiteral("概算")});
    EXPECT_EQ(readStageWord(db), QStringLiteral("概算"));
}

TEST(ReportScheme, CutsTextsByCharactersAfterTrimmingBlanks) {
    // Blanks are trimmed before the cut, so the 9 characters counted start at 混.
    EXPECT_EQ(cellText(QStringLiteral("  混凝土浇筑工程ABC  "), 9), QStringLiteral("混凝土浇筑工程AB"));
    EXPECT_EQ(cellText(QStringLiteral(" abcdefghijk "), 9), QStringLiteral("abcdefghi"));
    EXPECT_EQ(cellText(QVariant(), 4), QString());
    EXPECT_EQ(cellText(QStringLiteral(" 吨 ")), QStringLiteral("吨"));
}

}  // namespace
}  // namespace zv
