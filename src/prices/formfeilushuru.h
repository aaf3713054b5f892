#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formfeilushuru : public QDialog {
    Q_OBJECT
  public:
    explicit Formfeilushuru(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
