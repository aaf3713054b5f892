#pragma once

// The spreadsheet file of the export: one worksheet per report, holding the tables the report
// formed for its pages (title, notes, unit label, headings, rows), numbers as numbers in their format,
// each column as wide as the frame's and a column of figures as wide as its longest figure shown.

#include <QString>
#include <stdexcept>
#include <vector>

#include "common/fileops.h"
#include "reports/reportscheme.h"
#include "reports/workbookcheck.h"

namespace zv {

// One worksheet: the tables a report formed, one below the other; when it formed none, its title
// and the message that says why.
struct WorksheetContent {
    QString name;
    std::vector<FormedTable> tables;
    QString title;
    QString message;
};

class WorkbookError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes the workbook in place of the file at path (replaceFile), so a failure leaves neither a
// partial file nor a damaged earlier one, and over a link the file it names is written. The workbook
// library writes it into a scratch file of ours in its own scratch folder (the first of TMPDIR, /tmp
// and the working folder that takes a file), named, so that it needs nothing of /proc, with the C
// locale's numbers held around it. Only a workbook that reads back holding all that was written into
// it (workbookCheckOf) is put in place; given no worksheet, it holds the library's own. Throws
// WorkbookError with the reason, or the FileRefusedError naming what refused the file (the folder, the
// full disk, the file a link names) or the scratch folder that refused the library's files; a folder
// sync refused once the workbook is in place is handed back.
FileReplaced writeWorkbook(const QString& path, const std::vector<WorksheetContent>& sheets);

// A text as a cell holds it: without the characters XML cannot carry (controls other than tab and
// line feed, unpaired surrogates, U+FFFE and U+FFFF), line ends as line feeds, and at most 32,767
// characters, never cut through a surrogate pair.
QString cellTextOf(const QString& text);

// A heading as a worksheet cell: the frame cell that holds the heading's place on the page, with
// the rows and columns that cell spans. Headings sharing a frame cell are one cell, a line each.
struct HeadingCell {
    QString text;
    int row = 0, column = 0;
    int rowSpan = 1, columnSpan = 1;
};

// A formed table laid out in worksheet columns: the frame's columns, the heading cells, and the
// column of each of a row's cells.
struct WorksheetGrid {
    std::vector<double> columnWidths;  // twips
    int headingRows = 0;
    std::vector<HeadingCell> headings;
    std::vector<int> cellColumns;
};
WorksheetGrid worksheetGridOf(const FormedTable& table);

// A worksheet name the spreadsheet programs accept: at most 31 characters, none of []:*?/\,
// and unlike the names already taken (compared without regard to case).
QString worksheetName(const QString& wanted, const std::vector<QString>& taken);

}  // namespace zv
