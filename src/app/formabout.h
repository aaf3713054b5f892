#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class formAbout : public QDialog {
    Q_OBJECT
  public:
    explicit formAbout(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
