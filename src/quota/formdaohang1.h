#pragma once

#include <QWidget>

namespace zv {

struct AppContext;

class Formdaohang1 : public QWidget {
    Q_OBJECT
public:
    explicit Formdaohang1(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace zv
