#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class FormCAILIAOSHURU_SHUI1 : public QDialog {
    Q_OBJECT
  public:
    explicit FormCAILIAOSHURU_SHUI1(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
