#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formaddanzhuangdinger : public QDialog {
    Q_OBJECT
public:
    explicit Formaddanzhuangdinger(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace zv
