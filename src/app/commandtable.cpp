/*
 * Holds the main window's menus, popup menu, toolbar and drop-down lists as tables. Each table is
 * a function-local static vector built once on its first call and returned by reference. Small
 * builders fill a MenuEntry by kind: a menu never carries status text, a toggle is the only
 * checkable kind, and a separator has no caption and is never a project command. Everything is
 * linked by object-name strings: an entry names its menu through parent, and toolbar buttons and
 * drop-down entries name the menu entry they run through command. writesPendingEditsFirst selects
 * commands by those same strings.
 */
#include "app/commandtable.h"

namespace zv {

namespace {
using K = MenuEntry::Kind;

// The project flag defaults to false; only 工程编辑, 补充数据 and 计算 pass true among the menus.
MenuEntry menu(const QString& name, const QString& parent, const QString& caption, bool project = false) {
    return {K::Menu, name, parent, caption, project, {}};
}
// Status text defaults to empty, and checkable and checked keep their false defaults.
MenuEntry entry(const QString& name, const QString& parent, const QString& caption, bool project,
                const QString& status = {}) {
    return {K::Entry, name, parent, caption, project, status};
}
// checked is the toggle's starting state; a toggle never carries status text.
MenuEntry toggle(const QString& name, const QString& parent, const QString& caption, bool project,
                 bool checked) {
    return {K::Entry, name, parent, caption, project, {}, true, checked};
}
// Separators get names of their own (menufg1 to menufg13), so every item in the table has an
// object name.
MenuEntry separator(const QString& name, const QString& parent) {
    return {K::Separator, name, parent, {}, false, {}};
}
}  // namespace

const std::vector<MenuEntry>& menuTable() {
    // In this vector each menu comes before its entries, and each submenu comes after the menu
    // named as its parent (menujichudanjia follows menuedit), so the vector reads in menu order.
    static const std::vector<MenuEntry> table = {
        menu("menufile", "", "文件(&F)"),
        entry("menuxinjian", "menufile", "新建工程 ", false),
        entry("menudakai", "menufile", "打开工程", false),
        entry("menubaocun", "menufile", "另存为......", true),
        separator("menufg9", "menufile"),
        entry("menuuncompress", "menufile", "打开压缩工程文件", false),
        entry("menucompress", "menufile", "压缩工程文件", true),
        entry("menuouttoexcel", "menufile", "输出结果到\"EXCEL\"文件", true, "概算文件输出为EXCEL文件"),
        separator("menufg10", "menufile"),
        entry("menusetprint", "menufile", "打印设置", false),
        entry("menushuxing", "menufile", "属性", true, "工程属性"),
        separator("menufg4", "menufile"),
        entry("mlastfile(0)", "menufile", "", false),
        entry("mlastfile(1)", "menufile", "", false),
        entry("mlastfile(2)", "menufile", "", false),
        entry("mlastfile(3)", "menufile", "", false),
        separator("menufg5", "menufile"),
        entry("menutuichu", "menufile", "退出", false),

        menu("menuedit", "", "工程编辑(&E)", true),
        menu("menujichudanjia", "menuedit", "基础单价"),
        entry("menurengong", "menujichudanjia", "人工单价", false, "人工输入"),
        entry("MENUCAILIAO1", "menujichudanjia", "材料价格", false, "材料价格输入"),
        entry("menuhnt", "menujichudanjia", "混凝土配合比", false, "混凝土配合比输入"),
        menu("menugongchengdanjia", "menuedit", "工程单价"),
        entry("menugongchengshuru", "menugongchengdanjia", "工程单价输入", false, "工程单价输入"),
        entry("menudanjiafeilushuru", "menugongchengdanjia", "工程单价费率输入", false, "工程费率输入"),
        separator("menufg6", "menuedit"),
        entry("menushuru", "menuedit", "第一至第五部分工程输入", false, "第一至第五部分输入"),
        entry("menuzonggaisuan", "menuedit", "总概算及分年投资", false, "工程总概算及分年投资"),

        menu("MENUADD", "", "补充数据(&A)", true),
        entry("MENUADDJIXIE", "MENUADD", "补充机械台时、组时费用", false, "补充机械台时、组时费用"),
        separator("menufg8", "MENUADD"),
        entry("MENUADDJIANZHUDINGER", "MENUADD", "补充建筑定额", false, "补充建筑定额"),
        entry("MENUADDANZHUANGDINGER", "MENUADD", "补充安装定额", false, "补充安装定额"),

        menu("menucalc", "", "计算(&C)", true),
        entry("menujszong", "menucalc", "总计算", false),
        separator("menufg1", "menucalc"),
        entry("menujsrengong", "menucalc", "计算人工", false, "人工计算"),
        entry("menujscailiao", "menucalc", "计算材料", false, "材料价格计算"),
        entry("menujshnt", "menucalc", "计算混凝土", false, "混凝土计算"),
        separator("menufg2", "menucalc"),
        entry("menujsjdanjia", "menucalc", "计算建筑单价", false, "建筑工程单价计算"),
        entry("menujsadanjia", "menucalc", "计算安装单价", false, "安装工程单价计算"),
        entry("menujsjianzhufei", "menucalc", "计算建筑工程费用", false, "计算建筑工程费用"),
        entry("menujsjidianfei", "menucalc", "计算机电工程费用", false, "计算机电设备安装工程费用"),
        entry("menujsjinjiefei", "menucalc", "计算金结工程费用", false, "计算金属结构设备安装工程费用"),
        entry("menujslinshifei", "menucalc", "计算临时工程费用", false, "计算临时工程费用"),
        entry("menujsqitafei", "menucalc", "计算独立费用", false, "计算其他费用"),
        entry("menujszgs", "menucalc", "计算工程总概算", false, "计算总概算"),
        separator("menufg3", "menucalc"),
        entry("menujsziyuanhaofei", "menucalc", "计算人工、材料等资源", false, "计算人、机、材及工程量"),

        {K::BarCommand, "menuprint", "", "显示及打印(&P)", true, "打印工程"},

        menu("menutool", "", "工具(&T)"),
        toggle("menu_daohang1", "menutool", "导航_1", true, false),
        toggle("menu_daohang2", "menutool", "导航_2", true, false),
        separator("menufg11", "menutool"),
        toggle("menuxstool", "menutool", "显示工具条", false, true),
        toggle("menuxsstatus", "menutool", "显示状态条", false, true),
        toggle("menuxsdonghua", "menutool", "显示动画", false, true),
        separator("menufg12", "menutool"),
        entry("menuxscalc", "menutool", "计算器", false),
        entry("menuyasuogongcheng", "menutool", "压缩工程数据库", false, "压缩数据库"),
        entry("menuxiufugongcheng", "menutool", "修复工程数据库", false, "修复数据库"),
        entry("menuchaxun", "menutool", "定额查询", false, "定额查询"),
        entry("menuxuanxiang", "menutool", "选项......", true, "选项......"),
        entry("menu_daoru", "menutool", "导入其他工程数据", true, "导入其他工程数据"),
        separator("menufg13", "menutool"),
        entry("menu_zhuijia", "menutool", "追加EXCEL、WORD表格数据", true),
        entry("menu_zhantie", "menutool", "粘贴EXCEL、WORD表格数据", true),

        menu("menuhelp", "", "帮助(&H)"),
        entry("menuabout", "menuhelp", "关于Zarnvale", false, "关于......"),
        entry("menuhelptopic", "menuhelp", "系统帮助", false, "系统帮助"),
        entry("menu_biangui", "menuhelp", "编制规定", false, "编制规定"),
        entry("menu_deshuoming", "menuhelp", "定额章节说明", false, "定额说明"),
    };
    // Every call returns the same vector, so a reference kept by a caller stays valid and
    // unchanged.
    return table;
}

// The 计算 menu is matched by parent, so any entry added under menucalc is included. The menu item
// menucalc itself has an empty parent and is not matched. The other three commands are matched by
// exact, case-sensitive name.
bool writesPendingEditsFirst(const MenuEntry& entry) {
    return entry.parent == QLatin1String("menucalc") || entry.name == QLatin1String("menuprint") ||
           entry.name == QLatin1String("menuouttoexcel") || entry.name == QLatin1String("menu_daoru");
}

// Every entry's parent is "popcaidan", a name no menuTable entry has. These items live only in the
// popup, keyed x1 to x5.
const std::vector<MenuEntry>& popupTable() {
    // Only 工程费率输入 writes a status text: it runs the menu command of the same name.
    static const std::vector<MenuEntry> table = {
        entry("x1", "popcaidan", "人工单价输入", false),
        entry("x2", "popcaidan", "混凝土配合比输入", false),
        entry("x3", "popcaidan", "材料价格输入", false),
        entry("x4", "popcaidan", "工程费率输入", false, "工程费率输入"),
        entry("x5", "popcaidan", "定额查询", false),
    };
    return table;
}

// Buttons 6, 11 and 14 have no caption and no command. Button 17 has no command, only the
// "special" drop-down. Button 8 both runs menushuru and carries the "edit" drop-down. Buttons 4
// and 7 have no tool tip.
const std::vector<ToolbarButton>& toolbarTable() {
    static const std::vector<ToolbarButton> table = {
        {1, "打开", "打开工程", false, "menudakai", {}},
        {2, "另存为", "另存为", true, "menubaocun", {}},
        {3, "退出", "退出工程", false, "menutuichu", {}},
        {4, "属性", {}, true, "menushuxing", {}},
        {5, "转换", "转换概算表", true, "menuouttoexcel", {}},
        {6, {}, {}, false, {}, {}},
        {7, "单价", {}, true, "menugongchengshuru", {}},
        {8, "编辑", "工程编辑", true, "menushuru", "edit"},
        {9, "计算", "工程总计算", true, "menujszong", {}},
        {10, "显示", "显示及打印", true, "menuprint", {}},
        {11, {}, {}, false, {}, {}},
        {12, "关于", "关于......", false, "menuabout", {}},
        {13, "帮助", "帮助", false, "menuhelptopic", {}},
        {14, {}, {}, false, {}, {}},
        {15, "计算器", "计算器", false, "menuxscalc", {}},
        {16, "查询", "定额查询", false, "menuchaxun", {}},
        {17, "特字", {}, false, {}, "special"},
    };
    return table;
}

// Every command here is an object name present in menuTable. Names are compared case-sensitively,
// so MENUCAILIAO1 must keep its capitals.
const std::vector<DropDownEntry>& editDropDownTable() {
    static const std::vector<DropDownEntry> table = {
        {"a", "第一至第五部分输入", "menushuru"},
        {"b", "人工单价输入", "menurengong"},
        {"c", "材料价格输入", "MENUCAILIAO1"},
        {"d", "混凝土配合比输入", "menuhnt"},
        {"e", "工程单价费率输入", "menudanjiafeilushuru"},
        {"z2", "工程总概算及分年投资输入", "menuzonggaisuan"},
    };
    return table;
}

// These are 21 characters keyed f to y, with z (℃) placed after ω. The empty command is the
// header's mark of a special character, so none of them runs a menu entry.
const std::vector<DropDownEntry>& specialCharacterTable() {
    static const std::vector<DropDownEntry> table = {
        {"f", "α", {}}, {"g", "β", {}}, {"h", "γ", {}}, {"i", "δ", {}}, {"j", "ε", {}}, {"k", "π", {}},
        {"l", "φ", {}}, {"m", "ω", {}}, {"z", "℃", {}}, {"n", "Ⅰ", {}}, {"o", "Ⅱ", {}}, {"p", "Ⅲ", {}},
        {"q", "Ⅳ", {}}, {"r", "Ⅴ", {}}, {"s", "Ⅵ", {}}, {"t", "Ⅶ", {}}, {"u", "Ⅷ", {}}, {"v", "Ⅸ", {}},
        {"w", "Ⅹ", {}}, {"x", "Ⅺ", {}}, {"y", "Ⅻ", {}},
    };
    return table;
}

}  // namespace zv
