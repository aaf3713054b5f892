#pragma once

#include <QWidget>

namespace zv {

struct AppContext;

class Formdanjiashuru : public QWidget {
    Q_OBJECT
  public:
    explicit Formdanjiashuru(AppContext& ctx, QWidget* parent = nullptr);

  private:
    AppContext& ctx_;
};

}  // namespace zv
