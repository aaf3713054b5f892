/*
 * Sets up the water-pump price window. It uses the shared WINWATER design with pump wording and a
 * left frame named Frame3, and edits the table's second row, index 1.
 */
#include "prices/formcailiaoshuru_shui1.h"

namespace zv {

FormCAILIAOSHURU_SHUI1::FormCAILIAOSHURU_SHUI1(AppContext& ctx, QWidget* parent)
    : WinwaterInputWindow(
          ctx,
          {QStringLiteral("水价输入"),
           QStringLiteral("Frame3"),
           {QStringLiteral("水泵能量利用系数"), QStringLiteral("供水损耗率（%）"),
            QStringLiteral("维修摊销费（元/立方米）"), QStringLiteral("水泵总流量（立米/小时）")},
           QStringLiteral("水泵种类"),
           QStringLiteral("机械台班号")},
          1, parent) {}

}  // namespace zv
