/*
 * Keeps the four construction parts and the fifteen resource column names in function-local static
 * arrays, built on the first call and returned by reference, so every caller reads the same
 * objects in the same order.
 */
#include "summary/constructionparts.h"

namespace zv {

const std::array<ConstructionPart, 4>& constructionParts() {
    // Index i holds part i + 1; kind picks building or installation unit prices and, in the
    // resource summary, whether materials and explosives are carried.
    static const std::array<ConstructionPart, 4> parts = {{
        {QStringLiteral("jianzhu"), QStringLiteral("jianzhugcl"), QStringLiteral("jianzhucll"),
         QStringLiteral("jianzhucll_1"), QStringLiteral("第一部分 建筑工程"), PartKind::Building},
        {QStringLiteral("jidian"), QStringLiteral("jidiangcl"), QStringLiteral("jidiancll"),
         QStringLiteral("jidiancll_1"), QStringLiteral("第二部分 机电设备安装工程"), PartKind::Installation},
        {QStringLiteral("jinjie"), QStringLiteral("jinjiegcl"), QStringLiteral("jinjiecll"),
         QStringLiteral("jinjiecll_1"), QStringLiteral("第三部分 金属结构安装工程"), PartKind::Installation},
        {QStringLiteral("linshi"), QStringLiteral("linshigcl"), QStringLiteral("linshicll"),
         QStringLiteral("linshicll_1"), QStringLiteral("第四部分 临时工程"), PartKind::Building},
    }};
    return parts;
}

const std::array<QString, kResourceCount>& resourceColumns() {
    // Index k - 1 is slot k: zhayao is eleventh, matching kExplosivesSlot, and day1 to day4 fill
    // slots 12 to 15.
    static const std::array<QString, kResourceCount> columns = {
        QStringLiteral("day"),     QStringLiteral("sha"),    QStringLiteral("shi"),
        QStringLiteral("kshi"),    QStringLiteral("qyou"),   QStringLiteral("cyou"),
        QStringLiteral("dian"),    QStringLiteral("shuini"), QStringLiteral("mucai"),
        QStringLiteral("gangjin"), QStringLiteral("zhayao"), QStringLiteral("day1"),
        QStringLiteral("day2"),    QStringLiteral("day3"),   QStringLiteral("day4")};
    return columns;
}

}  // namespace zv
