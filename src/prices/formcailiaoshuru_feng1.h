#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formcailiaoshuru_feng1 : public QDialog {
    Q_OBJECT
  public:
    explicit Formcailiaoshuru_feng1(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
