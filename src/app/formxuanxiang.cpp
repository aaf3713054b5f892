#include "app/formxuanxiang.h"

namespace zv {

Formxuanxiang::Formxuanxiang(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("选项......"));
}

}  // namespace zv
