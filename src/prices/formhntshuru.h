#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formhntshuru : public QDialog {
    Q_OBJECT
  public:
    explicit Formhntshuru(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
