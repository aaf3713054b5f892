#pragma once

#include <QWidget>

namespace zv {

struct AppContext;

class Formdaohang2 : public QWidget {
    Q_OBJECT
public:
    explicit Formdaohang2(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace zv
