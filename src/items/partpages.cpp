/*
 * Holds the fixed description of the five part pages in one table indexed by page, together with
 * the lists offered in their drop-downs. Each page entry points at a column array, a button-index
 * map and the fields its copy and paste carry. Pages with the same layout share these arrays:
 * jianzhu and linshi use the building layout, jidian and jinjie the install layout. The heading
 * labels and quantity types are built once on first use and then kept; the units and notes lists
 * are built again on each call.
 */
#include "items/partpages.h"

namespace zv {

namespace {

// Each entry gives the field, its header caption and its width.
const GridColumn kBuildingColumns[] = {
    {"xu", "序号", 700},         {"bianhao", "编号", 800}, {"name", "工程项目及名称", 3000},
    {"unit", "单位", 700},       {"num", "数量", 1300},    {"hao", "建筑单价或单价号", 2500},
    {"gcl", "工程量类型", 1400}, {"fuzhu", "附注", 1600}};
const GridColumn kInstallColumns[] = {{"xu", "序号", 700},
                                      {"bianhao", "编号", 800},
                                      {"name", "工程项目及名称", 3000},
                                      {"unit", "单位", 700},
                                      {"num", "数量", 1300},
                                      {"unitprice", "设备单价", 1400},
                                      {"hao", "安装单价或单价号", 2500},
                                      {"gcl", "工程量类型", 1400},
                                      {"fuzhu", "附注", 1600}};
const GridColumn kIndependentColumns[] = {
    {"xu", "序号", 700},   {"bianhao", "编号", 800},      {"name", "工程项目及名称", 3000},
    {"unit", "单位", 700}, {"gongshi", "计算公式", 3000}, {"fuzhu", "附注", 2000}};

// The building copy list also names unitprice, which the building columns do not show.
const char* const kBuildingCopy[] = {"bianhao", "name", "unit", "num", "unitprice", "hao", "gcl", "fuzhu"};
// Besides the shown columns, this list carries anprice.
const char* const kInstallCopy[] = {"bianhao", "name", "unit", "num",  "unitprice",
                                    "anprice", "hao",  "gcl",  "fuzhu"};
const char* const kIndependentCopy[] = {"bianhao", "name", "unit", "gongshi", "fuzhu"};

// Sort, Delete, DeleteAll, StandardItems, Parameters, Close, Insert, Copy, Paste
constexpr std::array<int, kPartCommands> kFirstThree{0, 1, 2, -1, -1, 4, 5, 6, 7};
// Each array gives a command's index in the page's button array, in PartCommand order. kFirstThree
// leaves index 3 unused and has no StandardItems or Parameters button, so its Close to Paste
// commands sit at 4 to 7 of 8 buttons. On the temporary-works page index 3 is also skipped, so its
// nine commands spread over ten buttons.
constexpr std::array<int, kPartCommands> kTemporary{0, 1, 2, 4, 5, 6, 7, 8, 9};
// The independent-costs page uses indexes 0 to 8 in order, matching its button count of 9.
constexpr std::array<int, kPartCommands> kIndependent{0, 1, 2, 3, 4, 5, 6, 7, 8};

// Indexed by page in tab order, 0 to 4. The fields follow PartPage's order: table, captions,
// unit-price table, columns, row styles, button map, button count and copy fields.
const PartPage kPages[kPartPages] = {
    {"jianzhu", "建筑工程", "建筑工程输入", "建筑工程输入", "jdanjia1", kBuildingColumns, "xmgs1", "",
     kFirstThree, 8, kBuildingCopy},
    {"jidian", "机电工程", "机电设备及安装工程输入", "机电安装工程输入", "adanjia1", kInstallColumns, "xmgs2",
     "xmgs21", kFirstThree, 8, kInstallCopy},
    {"jinjie", "金结工程", "金属结构设备及安装工程输入", "金属结构安装工程输入", "adanjia1", kInstallColumns,
     "xmgs3", "xmgs31", kFirstThree, 8, kInstallCopy},
    {"linshi", "临时工程", "临时工程输入", "临时工程输入", "jdanjia1", kBuildingColumns, "xmgs4", "",
     kTemporary, 10, kBuildingCopy},
    {"qita", "独立费用", "独立费用输入", "独立费用输入", "", kIndependentColumns, "xmgs5", "", kIndependent,
     9, kIndependentCopy},
};

}  // namespace

// There is no range check, so a caller must pass 0 to 4.
const PartPage& partPage(int page) {
    return kPages[page];
}

const QStringList& headingLabels() {
    static const QStringList labels = [] {
        QStringList list{"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
        // The ten numerals are entries 0 to 9, and their bracketed forms are 10 to 19. The Arabic
        // 1 to 10 are 20 to 29, then (1) to (10) are 30 to 39 and 1) to 10) are 40 to 49.
        for (int i = 0; i < 10; ++i) list << u'(' + list[i] + u')';
        for (int i = 1; i <= 10; ++i) list << QString::number(i);
        for (int i = 1; i <= 10; ++i) list << QStringLiteral("(%1)").arg(i);
        for (int i = 1; i <= 10; ++i) list << QStringLiteral("%1)").arg(i);
        return list;
    }();
    return labels;
}

QStringList partUnits(int page) {
    QStringList units{"m3", "m2", "m", "t", "km", "个", "根", "kg", "kwh", "元"};
    // Only page indexes 1 and 2 get the five equipment units, making fifteen units against the ten
    // used elsewhere.
    if (page == 1 || page == 2) units << QStringList{"台", "只", "套", "双10m", "面"};
    return units;
}

QStringList partNotes(int page) {
    // Page indexes 1 and 2 get one note, index 3 gets two, and every other index gets an empty
    // list.
    if (page == 1 || page == 2) return {QStringLiteral("设备运杂费")};
    if (page == 3) return {QStringLiteral("生活建筑"), QStringLiteral("其他临时")};
    return {};
}

// A function-local static, built on the first call and shared by every caller.
const std::vector<std::pair<int, QString>>& quantityTypes() {
    static const std::vector<std::pair<int, QString>> types{
        {1, "土方开挖"},   {2, "石方开挖"}, {3, "土石回填"}, {4, "洞挖石方"},
        {5, "混凝土浇筑"}, {6, "钢筋制安"}, {7, "砌石工程"}, {8, "灌浆工程"}};
    return types;
}

}  // namespace zv
