#pragma once

#include "quota/quotaeditor.h"

namespace zv {

// 补充安装定额, the supplementary installation quotas of the project (buade), rate-form ones included.
class Formaddanzhuangdinger : public QuotaEditor {
    Q_OBJECT
  public:
    explicit Formaddanzhuangdinger(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zv
