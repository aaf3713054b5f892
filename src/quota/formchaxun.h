#pragma once

#include <QWidget>

namespace zv {

struct AppContext;

class Formchaxun : public QWidget {
    Q_OBJECT
public:
    explicit Formchaxun(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace zv
