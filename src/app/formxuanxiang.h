#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formxuanxiang : public QDialog {
    Q_OBJECT
  public:
    explicit Formxuanxiang(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
