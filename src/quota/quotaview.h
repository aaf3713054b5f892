#pragma once

// The quota view: the project's scratch table viewde holding one quota at a time, which navigator 2
// shows and edits and stores as a supplementary quota. Navigator 1 and the unit-price window fill it.

#include <QString>
#include <optional>

#include "common/quotadata.h"

namespace zv {

struct AppContext;

// Empties viewde and writes the quota of the kind found by number in the book: the header rows
// (nn 0, the label in name, the value in num; 7 for a building quota, 8 for an installation quota),
// then one row per resource line in use, named by LookupResourceName. numberHeader is the value of
// the "定额号" row: navigator 1 shows the bare number, the unit-price window the whole reference.
// A number that names no quota leaves viewde empty. Reports nothing but a write the file refused
// (the file busy), which leaves the view as it was and gives no count; returns the rows written.
std::optional<int> WriteQuotaView(AppContext& ctx, QuotaKind kind, QuotaBook book, const QString& number,
                                  const QString& numberHeader);

// The quota view fill, which a window's handler calls as it is: navigator 2's edited line written
// first, the view written (WriteQuotaView), SuppQuotaTarget set by the kind and the view shown again
// in navigator 2 when that window is loaded. False when the file refused the line or the view: the
// refusal is told once, and the view still holds the quota it held, with the line as typed. Throws
// nothing.
bool FillQuotaView(AppContext& ctx, QuotaKind kind, QuotaBook book, const QString& number,
                   const QString& numberHeader);

// Navigator 2's store: the view's header values and resource lines into bujde or buade, as
// SuppQuotaTarget says, as a new quota or over the first one of that number when the user agrees.
// Everything is converted and checked first and written in one transaction, so a refusal writes
// nothing. True when a quota was written.
bool StoreQuotaView(AppContext& ctx);

}  // namespace zv
