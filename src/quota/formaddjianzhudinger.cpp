#include "quota/formaddjianzhudinger.h"

namespace zv {

Formaddjianzhudinger::Formaddjianzhudinger(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("补充建筑定额"));
}

}  // namespace zv
