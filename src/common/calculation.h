#pragma once

#include <QString>
#include <exception>
#include <initializer_list>
#include <optional>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/prompter.h"
#include "common/waitcursor.h"

namespace zv {

// The shared databases (GD.mdb, YD.mdb, gongyong.mdb) as a calculation run reads them: each inside
// one read transaction for the whole run, however many steps it holds.
class SharedDatabaseReads {
  public:
    explicit SharedDatabaseReads(AppContext& ctx)
        : estimate_(ctx.EstimateQuotaDatabase.get()),
          budget_(ctx.BudgetQuotaDatabase.get()),
          shared_(ctx.SharedDatabase.get()) {}
    void end() {
        estimate_.end();
        budget_.end();
        shared_.end();
    }

  private:
    ReadTransaction estimate_;
    ReadTransaction budget_;
    ReadTransaction shared_;
};

// The trap around every calculation run: the shared databases read as one run (SharedDatabaseReads)
// and any failure caught. The cause of the failure, or nothing when the work ended normally.
template <typename Work>
std::optional<QString> TrapFailure(AppContext& ctx, Work&& work) {
    try {
        SharedDatabaseReads reads(ctx);
        work();
        reads.end();
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

// One calculation step, run the way every calculation runs: the hourglass while it works, inside
// TrapFailure; on any failure the normal cursor comes back first, then a critical message with the
// step's own title and text, and the caller goes on with its next step. False when the step failed.
template <typename Work>
bool RunCalculation(AppContext& ctx, const QString& title, const QString& text, Work&& work) {
    std::optional<QString> failure;
    {
        WaitCursor wait;
        failure = TrapFailure(ctx, work);
    }
    if (failure) ctx.prompter.critical(title, text);
    return !failure;
}

// The open project's database; a step that needs one fails when no project is open.
inline Database& ProjectDatabaseOf(AppContext& ctx) {
    if (!ctx.ProjectDatabase) throw DbError("没有打开的工程");
    return *ctx.ProjectDatabase;
}

// A step that reads or writes these tables fails before it changes anything when one is missing.
inline void RequireTables(Database& db, std::initializer_list<QString> tables) {
    for (const QString& table : tables)
        if (!db.hasTable(table)) throw DbError(("没有这个表: " + table).toStdString());
}

}  // namespace zv
