#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formaddjianzhudinger : public QDialog {
    Q_OBJECT
public:
    explicit Formaddjianzhudinger(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace zv
