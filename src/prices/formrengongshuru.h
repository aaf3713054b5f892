#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class formrengongshuru : public QDialog {
    Q_OBJECT
  public:
    explicit formrengongshuru(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
