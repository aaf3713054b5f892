#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPrinter;

namespace zv {

// A4 in twips (1/1440 inch), measured from the paper's edge.
namespace Paper {
inline constexpr double ShortSide = 11906;
inline constexpr double LongSide = 16838;
inline constexpr double TwipsPerInch = 1440;
inline constexpr double TwipsPerPoint = 20;
}  // namespace Paper

enum class Orientation { Portrait, Landscape };

// The one report face, bold or not, in points: whole points as a report sets them, or any twentieth
// of a point (one twip, the face's pixel) for a text drawn smaller to fit its cell.
struct ReportFont {
    double size = 11;
    bool bold = false;
    bool operator==(const ReportFont&) const = default;
};

// One drawing operation of a page, in twips. A text stands with the top-left corner of its first
// character at (x1, y1); lines and outline rectangles run from (x1, y1) to (x2, y2).
struct PageOp {
    enum class Kind { Text, Line, Rectangle };
    Kind kind = Kind::Text;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString text;
    ReportFont font;
    double penWidth = 1;
};

// A finished document: its orientation and its pages, each a list of operations in drawing order.
struct PageDocument {
    Orientation orientation = Orientation::Portrait;
    std::vector<std::vector<PageOp>> pages;

    double pageWidth() const;
    double pageHeight() const;
    int pageCount() const { return static_cast<int>(pages.size()); }
};

// The width of a text in twips, in the given font.
using TextMeasurer = std::function<double(const QString& text, const ReportFont& font)>;

// The report face at its size in twips (one pixel a twip), without hinting, so that measuring,
// the preview, the printer and the PDF place every character alike.
QFont reportQFont(const ReportFont& font);
// Measures with the report face's own metrics.
TextMeasurer fontTextMeasurer();

// The page surface the reports draw on. It records what is drawn and adds nothing of its own: no
// page break, header or page number. A document begun replaces the one shown only when it ends,
// so a report that fails half-way leaves the previous document in place.
class PageSurface {
  public:
    explicit PageSurface(TextMeasurer measurer = fontTextMeasurer());

    void startDoc(Orientation orientation);
    void newPage();
    void endDoc();
    // Drops a document begun and not ended.
    void abandonDoc();
    bool drawing() const { return draft_ != nullptr; }

    double pageWidth() const;
    void setFontSize(double points) { font_.size = points; }
    void setFontBold(bool bold) { font_.bold = bold; }
    const ReportFont& font() const { return font_; }
    double textWidth(const QString& text) const { return measurer_(text, font_); }
    // No less than a plain text's width, found without measuring the text: a character of the basic
    // Latin set at the widest of them in the font, a CJK one at its em; infinite for a text with any
    // other character, which only a measure tells.
    double textWidthBound(const QString& text) const;
    void setPenWidth(double twips) { penWidth_ = twips; }

    // Writes a text with its top-left corner at (x, y); an empty text draws nothing.
    void text(double x, double y, const QString& text);
    void drawLine(double x1, double y1, double x2, double y2);
    void drawRectangle(double x1, double y1, double x2, double y2);

    // The last document ended (empty before the first); shared, so that a preview keeps it alive.
    std::shared_ptr<const PageDocument> document() const { return shown_; }

  private:
    void add(PageOp op);

    TextMeasurer measurer_;
    ReportFont font_;
    // The widest basic Latin character of each font asked about, and the one asked about last.
    mutable std::vector<std::pair<ReportFont, double>> widestLatin_;
    mutable size_t lastLatin_ = 0;
    double penWidth_ = 1;
    std::unique_ptr<PageDocument> draft_;
    std::shared_ptr<const PageDocument> shown_;
};

// Draws one page onto a painter whose origin is the paper's top-left corner, at the given device
// pixels per twip. The one routine behind the preview, the printer and the PDF.
void renderPage(QPainter& painter, const PageDocument& document, int page, double pixelsPerTwip);

// Prints the pages of the printer's page range (every page without one): full page, A4 in the
// document's orientation for this job; the printer's own page set-up comes back afterwards. False when
// the printer would not start.
bool printDocument(QPrinter& printer, const PageDocument& document);
// Writes every page into a PDF file, A4 without margins. False when the file cannot be written.
bool writePdf(const QString& path, const PageDocument& document);

}  // namespace zv
