#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formjdanjiajisuan : public QDialog {
    Q_OBJECT
  public:
    explicit Formjdanjiajisuan(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
