#include "prices/formhntshuru.h"

namespace zv {

Formhntshuru::Formhntshuru(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("混凝土配合比"));
}

}  // namespace zv
