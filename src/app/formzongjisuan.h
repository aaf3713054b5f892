#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formzongjisuan : public QDialog {
    Q_OBJECT
  public:
    explicit Formzongjisuan(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
