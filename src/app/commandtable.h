#pragma once

#include <QString>
#include <vector>

namespace zv {

// The main window's commands as data: the menus and their entries in order, the toolbar buttons
// and the drop-down entries. The main window builds its menus and toolbar from these tables and
// dispatches every entry by its object name.
struct MenuEntry {
    enum class Kind { Menu, Entry, Separator, BarCommand };
    Kind kind;
    QString name;    // object name, e.g. "menuxinjian"
    QString parent;  // the menu it belongs to; empty for the menu bar
    QString caption;
    bool projectCommand = false;
    QString statusText;  // written into status panel 4 before the command runs; empty for none
    bool checkable = false;
    bool checked = false;
};

struct ToolbarButton {
    int number;  // 1 to 17; separators are 6, 11 and 14
    QString caption;
    QString toolTip;
    bool projectCommand = false;
    QString command;   // the menu entry whose command the face runs; empty for none
    QString dropDown;  // "edit" or "special" for the two drop-down buttons
};

struct DropDownEntry {
    QString key;
    QString text;
    QString command;  // the menu entry it runs; empty for a special character
};

const std::vector<MenuEntry>& menuTable();
// The commands that read the project's tables (every entry of the 计算 menu, 显示及打印, which
// calculates as it draws, 输出结果到"EXCEL"文件 and the import): each writes the pending edits of
// every open window before it runs, and does not run when one cannot be written. The windows they
// open write them again before each export, import or report.
bool writesPendingEditsFirst(const MenuEntry& entry);
const std::vector<MenuEntry>& popupTable();
const std::vector<ToolbarButton>& toolbarTable();
// The drop-down entries of button 8 (edit) and button 17 (special characters).
const std::vector<DropDownEntry>& editDropDownTable();
const std::vector<DropDownEntry>& specialCharacterTable();

}  // namespace zv
