#pragma once

// The five pages of the part items editor: which part table each edits, its titles, its columns
// and lists, and the places of its buttons.

#include <QString>
#include <QStringList>
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "common/widgets.h"

namespace zv {

constexpr int kPartPages = 5;

// The commands of a page's button row, and the index each has on each page (-1: none).
enum class PartCommand { Sort, Delete, DeleteAll, StandardItems, Parameters, Close, Insert, Copy, Paste };
constexpr int kPartCommands = 9;

struct PartPage {
    const char* table;
    const char* tabCaption;
    const char* gridTitle;
    const char* messageTitle;    // the title of the page's message boxes
    const char* unitPriceTable;  // the unit prices its hao names; empty on page 5
    std::span<const GridColumn> columns;
    const char* headingStyle;
    const char* freightStyle;  // pages 2 and 3 only
    std::array<int, kPartCommands> buttonIndex;
    int buttonCount;                          // the size of the page's button array
    std::span<const char* const> copyFields;  // the fields 复制数据 and 粘贴数据 carry, in order
};

const PartPage& partPage(int page);

// The fifty heading labels offered on every page, stored as listed.
const QStringList& headingLabels();
// The units offered on pages 1, 4 and 5, and on pages 2 and 3.
QStringList partUnits(int page);
// The notes offered on a page (none on pages 1 and 5).
QStringList partNotes(int page);
// The quantity types: the stored number 1 to 8 and its name.
const std::vector<std::pair<int, QString>>& quantityTypes();

}  // namespace zv
