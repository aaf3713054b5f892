#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formcalc : public QDialog {
    Q_OBJECT
  public:
    explicit Formcalc(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
