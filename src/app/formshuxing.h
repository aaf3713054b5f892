#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formshuxing : public QDialog {
    Q_OBJECT
  public:
    explicit Formshuxing(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
