#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class formcailiaoshuru : public QDialog {
    Q_OBJECT
  public:
    explicit formcailiaoshuru(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
