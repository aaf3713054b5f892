/*
 * The building-quota window: a QuotaEditor opened with QuotaKind::Building, adding nothing.
 */
#include "quota/formaddjianzhudinger.h"

namespace zv {

Formaddjianzhudinger::Formaddjianzhudinger(AppContext& ctx, QWidget* parent)
    : QuotaEditor(ctx, QuotaKind::Building, parent) {}

}  // namespace zv
