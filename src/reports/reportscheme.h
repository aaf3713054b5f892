#pragma once

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/database.h"
#include "reports/pagesurface.h"

namespace zv {

class Database;
class Prompter;
struct EstimateOptions;

// The money unit and number format of the estimate tables, read afresh before every drawing.
struct ReportOptions {
    qint16 unitFlag = 1;   // 1: yuan, 2: ten thousand yuan
    QString numberFormat;  // "0" … "0.0000", or "" for the general form
};

struct FormedTable;

// What a report meets in the project that no report can draw: a source table the file does not
// hold, an amount that is no finite number. Its text is the cause alone; the report's failure
// message names the file before it.
class ReportSourceError : public std::runtime_error {
  public:
    explicit ReportSourceError(const QString& cause) : std::runtime_error(cause.toStdString()) {}
};

// What every report needs: the open project, the message boxes, the page surface and the options
// (which only the estimate tables follow). When `formed` is set, every table a report forms is
// handed there as well: the export gathers the very tables the pages show. `shared` is the shared
// database when there is one: the analysis sheets take a machine's unit from its standard table.
struct ReportContext {
    Database& db;
    Prompter& prompter;
    PageSurface& surface;
    ReportOptions options = {};
    std::vector<FormedTable>* formed = nullptr;
    Database* shared = nullptr;
    // The first failure a report drawn on this context met, null while none did: a report that met
    // one drew less than its table holds, which the export and the runner must not take for whole.
    std::exception_ptr failure = nullptr;
    // Reports running on this context, one inside another (runReport).
    int running = 0;
};
ReportOptions reportOptionsOf(const EstimateOptions& options);
// Reads them from the project. Throws DbError.
ReportOptions readReportOptions(Database& db);

// Draws on a context over one state of the project and of the shared database (ReadOneState: its db
// is a copy of the project's state, or the snapshot it was opened from), the reports' boxes asked of
// prompter. The failure a report met,
// which it has told, or null; a failure no report told (the copy refused, the shared read's end for a
// cause other than the one a report told) is thrown.
std::exception_ptr DrawFromOneState(Database& project, Database* shared, Prompter& prompter,
                                    PageSurface& surface, const std::function<void(ReportContext&)>& draw);

// An amount in the options' unit and format; an empty value gives the empty text. A value the
// calculations keep in single precision (stored widened) is formatted as a single. Here and in the
// two below, a value that is no finite number throws ReportSourceError: no form shows it.
QString formatReportAmount(const QVariant& value, const ReportOptions& options, bool single = false);
// A number in a fixed report format, halves away from zero; "" gives the general form.
QString formatNumber(double value, const QString& format);
// The same for a value the calculations keep in single precision.
QString formatSingleNumber(double value, const QString& format);
// At most `count` characters of a text from character `from` on, all that follow when count is
// negative: a character outside the basic plane is two UTF-16 units and still one character.
QString characters(const QString& text, int from, int count = -1);
// A text field as the tables show it: empty for Null, blanks around removed, cut to its first
// `length` characters (code points: every character counts one, whatever its encoding) when a
// length is given.
QString cellText(const QVariant& value, int length = -1);

// The design stage word of the project properties ("" when empty or missing).
QString readStageWord(Database& db);
// An estimate table's title: its word, the stage word and "表", blanks around removed.
QString estimateTitle(const QString& word, const QString& stageWord);

// The rows of a report's source, the statement sql reading the table, read at once. When there are
// none the warning box with the report's message and title has been shown, and the report draws
// nothing. A table the file does not hold throws ReportSourceError.
std::optional<std::vector<QSqlRecord>> openReportRecords(ReportContext& rc, const QString& table,
                                                         const QString& sql, const QString& emptyMessage,
                                                         const QString& boxTitle);

// A title in 14-point bold, centred on the page; the font is left so for the caller to change.
void drawReportTitle(PageSurface& surface, const QString& text, double y);

// Where a column's text stands within its row.
struct ColumnPlacement {
    enum class Align { Left, Centre, Right };
    Align align = Align::Left;
    double x = 0;  // left edge, centre or right edge
    double inset = 0;
};

// The lines around a cell of a page, in twips from the paper's edge.
struct CellBox {
    double left = 0, right = 0, top = 0, bottom = 0;
};

// What a cell holds: words may go on over lines, a figure never breaks.
enum class CellContent { Words, Figure };

// Puts a text in its cell at its place (its left edge, its centre, or its right edge the inset
// inside x), its top at y, in the surface's font. A text that would come within 40 of the line it is
// not set against, or within 10 of either line when centred, is drawn in the same face just small
// enough to fit the cell's usual room, its middle where it would have stood: between the cell's lines
// less, on the side it is not set against, the inset it keeps from its own line (at least 40, at most
// 100), or 50 on both sides of a centred text. Words that would fall below about 6 points go on over
// lines within the cell's height instead, broken after an operator, a closing bracket, a comma or a
// space, or between the characters of a CJK name, never inside a number; where no such break fits
// they are made smaller. Every character is drawn: nothing is cut.
void drawCellText(PageSurface& surface, const QString& text, const ColumnPlacement& place, double y,
                  const CellBox& cell, CellContent content = CellContent::Words);

// A tabular report's content: what the page drawing and the worksheet export both take, so the
// printed and the exported figures never disagree.
struct TableCell {
    QString text;                  // as the page shows it
    std::optional<double> number;  // the value behind a number cell
    QString format;                // the number format of that value
    static TableCell ofText(const QString& text) { return {text, std::nullopt, {}}; }
    // A number shown in a fixed format; an empty value gives an empty cell.
    static TableCell ofNumber(std::optional<double> value, const QString& format, bool single = false);
    // An amount of the estimate tables through formatReportAmount; the number is the value shown.
    static TableCell ofAmount(const QVariant& value, const ReportOptions& options, bool single = false);
};

struct TableHeading {
    QString text;
    double centre = 0;  // the x on which it is centred
    double y = 0;
};

struct TableForm {
    QString title;
    // Lines a hand-drawn sheet shows between its title and its frame, left-aligned; the table
    // drawing has none.
    std::vector<QString> notes;
    QString unitLabel;
    std::vector<TableHeading> headings;
    std::vector<std::vector<TableCell>> rows;
};

// The fixed geometry of a tabular report, in twips from the paper's edge.
struct TableLayout {
    Orientation orientation = Orientation::Portrait;
    double left = 1500;  // the right line mirrors it: pageWidth − left
    double top = 0;
    double pitch = 400;
    int headingRows = 1;
    int rowsPerPage = 0;
    // Rows of every page's frame when a report keeps one frame height on all its pages; 0: as many
    // as the page holds.
    int frameRows = 0;
    double titleY = 1800;
    int bodySize = 11;
    double textOffset = 100;  // from a row's top line down to its texts
    // The unit label: at x, or ending at x when rightAligned.
    double unitX = 0, unitY = 0;
    bool unitRightAligned = false;
    struct VerticalLine {
        double x;
        double fromY;  // the frame's top, or the heading row it starts below
    };
    std::vector<VerticalLine> columnLines;
    struct HorizontalLine {
        double x1, x2, y;
    };
    std::vector<HorizontalLine> headingLines;  // inside the heading block
    std::vector<ColumnPlacement> columns;

    double right() const {
        return (orientation == Orientation::Landscape ? Paper::LongSide : Paper::ShortSide) - left;
    }
};

// The cell of a table's frame around the point (x, y): between the nearest of the frame's sides,
// the column lines that reach y and the rules that cross x on either side.
CellBox tableCellAt(const TableLayout& layout, double x, double y);
// Puts a text in the cell of the table's frame around its place, as drawCellText does.
void drawTableText(PageSurface& surface, const TableLayout& layout, const QString& text,
                   const ColumnPlacement& place, double y, CellContent content = CellContent::Words);
// The texts of a row whose top line is at rowTop, each in its column and cell; a cell with a
// number behind it is a figure.
void drawTableRow(PageSurface& surface, const TableLayout& layout, double rowTop,
                  const std::vector<TableCell>& cells);

// The size, at most the surface's, that drawCellText draws a text in at its place in its cell when it
// keeps it on one line: for a caller that places the text itself (a title centred by a part of it).
double cellTextSize(PageSurface& surface, const QString& text, const ColumnPlacement& place,
                    const CellBox& cell);
// Puts a text made of terms (a formula's, a list's) in its cell: as drawCellText puts it, smaller on one
// line, while that keeps it at the size below which words go on over lines (about 6 points); else over
// the lines that let it be largest within the cell's height, each a run of whole terms, all in one
// size. A term is never broken: one wider than the room is made smaller.
void drawCellTerms(PageSurface& surface, const QStringList& terms, const ColumnPlacement& place, double y,
                   const CellBox& cell);

// A table as a report formed it, with the geometry of its printed frame: the worksheet takes its
// heading cells and their spans from the frame the page draws around them.
struct FormedTable {
    TableForm form;
    TableLayout layout;
};

// Hands a formed table to the context's gatherer, if any.
void offerTable(ReportContext& rc, const TableLayout& layout, const TableForm& form);
// Offers the table and draws it as drawTableReport does.
void drawFormedTable(ReportContext& rc, const TableLayout& layout, const TableForm& form);

// x of the k-th inner line of n equal columns from x0 to right.
double equalColumnX(double x0, double right, int n, double k);

// The page loop: one page per rowsPerPage rows with title, unit label, frame, rules and headings
// again on every page, and no page after the last row. Draws a whole document on the surface.
void drawTableReport(PageSurface& surface, const TableLayout& layout, const TableForm& form);

// Runs one report: on any failure the document begun is dropped (a window then shows no page, as
// DrawOneState says), the failure is kept in the context, and a critical message titled with the
// report's box title gives the reason (for a ReportSourceError, the project's file and the cause).
// A refusal by the file in a report run inside another (one sheet of many) ends the outer one too:
// nothing after it is drawn, and it is told once.
template <typename Work>
void runReport(ReportContext& rc, const QString& boxTitle, Work&& work);

void reportFailed(ReportContext& rc, const QString& boxTitle, const std::exception_ptr& failure);

template <typename Work>
void runReport(ReportContext& rc, const QString& boxTitle, Work&& work) {
    std::exception_ptr failure;
    ++rc.running;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    --rc.running;
    if (!failure) return;
    if (rc.running > 0 && RefusedByTheFile(failure)) std::rethrow_exception(failure);
    reportFailed(rc, boxTitle, failure);
}

// A tabular report from start to end: reads its source, shows the warning when it has no row, else
// forms the table of the rows and draws it; failures are trapped as runReport traps them.
template <typename MakeForm>
void printTableReport(ReportContext& rc, const QString& table, const QString& sql,
                      const QString& emptyMessage, const QString& boxTitle, const TableLayout& layout,
                      MakeForm makeForm) {
    runReport(rc, boxTitle, [&] {
        const auto rows = openReportRecords(rc, table, sql, emptyMessage, boxTitle);
        if (rows) drawFormedTable(rc, layout, makeForm(*rows));
    });
}

}  // namespace zv
