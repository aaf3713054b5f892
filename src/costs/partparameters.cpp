/*
 * Opens a part's parameter dialog modally and, if building or running it throws a std::exception,
 * shows the error's text as a critical message under the given caption.
 */
#include "costs/partparameters.h"

#include <QString>
#include <exception>

#include "common/appcontext.h"
#include "common/prompter.h"
#include "costs/formlinshi_1.h"
#include "costs/formqita_1.h"

namespace zv {

namespace {

template <class Dialog>
void showModal(AppContext& ctx, const QString& caption, QWidget* parent) {
    try {
        // The dialog is built inside the try, so a dialog that throws while opening reports
        // through the same message.
        Dialog dialog(ctx, parent);
        dialog.exec();
    } catch (const std::exception& e) {
        ctx.prompter.critical(caption, OperationFailedText(e));
    }
}

}  // namespace

void ShowPartParameters(AppContext& ctx, int part, QWidget* parent) {
    if (part == 4) showModal<Formlinshi_1>(ctx, QStringLiteral("临时工程参数设置"), parent);
    if (part == 5) showModal<Formqita_1>(ctx, QStringLiteral("独立费用参数设置"), parent);
}

}  // namespace zv
