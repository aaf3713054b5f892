#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formandanjiajisuan : public QDialog {
    Q_OBJECT
  public:
    explicit Formandanjiajisuan(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
