/*
 * The installation-quota window: a QuotaEditor opened with QuotaKind::Installation, adding
 * nothing.
 */
#include "quota/formaddanzhuangdinger.h"

namespace zv {

Formaddanzhuangdinger::Formaddanzhuangdinger(AppContext& ctx, QWidget* parent)
    : QuotaEditor(ctx, QuotaKind::Installation, parent) {}

}  // namespace zv
