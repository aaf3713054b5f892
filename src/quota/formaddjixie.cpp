#include "quota/formaddjixie.h"

namespace zv {

Formaddjixie::Formaddjixie(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("补充机械台时、组时费用"));
}

}  // namespace zv
