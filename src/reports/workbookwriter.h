#pragma once

// The spreadsheet file of the export: one worksheet per report, holding the tables the report
// formed for its pages (title, notes, unit label, headings, rows), numbers as numbers in their format.

#include <QByteArrayView>
#include <QString>
#include <stdexcept>
#include <vector>

#include "common/fileops.h"
#include "reports/reportscheme.h"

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
// partial file nor a damaged earlier one, and over a link the file it names is written. A workbook
// that reads back not whole (workbookCheckOf) is never put in place. Throws WorkbookError with the
// reason, or the FileRefusedError naming what refused the file (the folder, the full disk, the file
// a link names) or the scratch folder of the workbook library that refused its parts; a folder sync
// refused once the workbook is in place is handed back.
FileReplaced writeWorkbook(const QString& path, const std::vector<WorksheetContent>& sheets);

// A workbook's zip read back in memory. It is whole when its directory reads, every part's data
// inflates to the size and CRC the directory gives, and every XML part (.xml, .rels) is well-formed
// XML; else cutPart names the first part that is not (empty when the directory itself is damaged).
// largestPart: the most bytes one part read holds (up to the first that is not whole).
struct WorkbookCheck {
    bool whole = false;
    QString cutPart;
    qint64 largestPart = 0;
};
WorkbookCheck workbookCheckOf(QByteArrayView zip);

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
