#pragma once

#include "quota/quotaeditor.h"

namespace zv {

// 补充建筑定额, the supplementary building quotas of the project (bujde).
class Formaddjianzhudinger : public QuotaEditor {
    Q_OBJECT
  public:
    explicit Formaddjianzhudinger(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zv
