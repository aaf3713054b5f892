#pragma once

// The check of a workbook the library wrote, read back against what it was given: by the library's
// own rules (its printf format for a number, in the C locale it is held to, its default worksheet),
// never by a second model of them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <clocale>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace zv {

// What was handed to the workbook library for one worksheet, kept as the library keeps it: a cell
// written again holds the last value, an empty text is a blank cell where it has a format, and a
// merged range holds its text in its first cell and blanks in the others.
struct WrittenCell {
    enum class Kind { Blank, Number, Text };
    Kind kind = Kind::Blank;
    double number = 0;
    QString text;
};
struct WrittenSheet {
    QString name;
    std::map<std::pair<int, int>, WrittenCell> cells;  // by row, then column (0-based)
    std::set<QString> merges;                          // "A1:F1"
};
// Every worksheet the library holds in its order (the one it adds of its own when given none
// included, under the name it gave it), and every text it was given: its shared strings.
struct WrittenWorkbook {
    std::vector<WrittenSheet> sheets;
    std::set<QString> strings;
};

// A workbook's zip read back in memory. It is whole when its directory reads, every part's data
// inflates to the size and CRC the directory gives, and every XML part (.xml, .rels) is well-formed
// XML; and, with what was written, when it holds every worksheet by its name and no other, with every
// cell written and no other, each of its kind with its number as the library prints it or its text,
// the ranges merged, and exactly the shared strings given, each once. A zip agreeing with itself is
// not enough: a part the library cut in its scratch file is zipped with a CRC of what was cut. Else
// cutPart names the first part that is not whole or not as written (empty when the directory itself
// is damaged), and finding says what was found, in the user's words.
struct WorkbookCheck {
    bool whole = false;
    QString cutPart;
    QString finding;
};
WorkbookCheck workbookCheckOf(QByteArrayView zip);
WorkbookCheck workbookCheckOf(QByteArrayView zip, const WrittenWorkbook& written);

// "A1" for row 0, column 0; "AA1" for column 26.
QString cellName(int row, int column);

// The C locale's numbers held for the calling thread while it lives, its other categories as they
// were: the workbook library prints its numbers through the C library, which would otherwise write
// them with the decimal mark of the user's locale (Qt sets it for the process), which no spreadsheet
// reads. Put back as it was on every path.
class LibraryNumbers {
  public:
    LibraryNumbers();
    ~LibraryNumbers();
    LibraryNumbers(const LibraryNumbers&) = delete;
    LibraryNumbers& operator=(const LibraryNumbers&) = delete;

    // A number cell's value as the library prints it: its printf format.
    QByteArray text(double value) const;

  private:
    locale_t held_;
    locale_t before_;
};

}  // namespace zv
