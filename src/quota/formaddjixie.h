#pragma once

#include <QDialog>

namespace zv {

struct AppContext;

class Formaddjixie : public QDialog {
    Q_OBJECT
public:
    explicit Formaddjixie(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace zv
