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
// and any failure caught. A run that no enclosing run holds is one transaction of the project: what
// it wrote is kept when its own data fails it, and nothing of it when the file refused a write (the
// disk full, the file read-only or held), even where SQLite undid only the refused statement, so that
// its results are the old set. The failure, or null when the work ended normally.
template <typename Work>
std::exception_ptr TrapFailure(AppContext& ctx, Work&& work) {
    try {
        SharedDatabaseReads reads(ctx);
        if (ctx.ProjectDatabase && !ctx.ProjectDatabase->inTransaction())
            KeepingWrites(*ctx.ProjectDatabase, work);
        else
            work();
        reads.end();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// What a trapped failure tells the user: a refusal by the file names the file and its cause, since
// the input is not to blame; any other failure gets the calculation's own text.
inline QString FailureText(const std::exception_ptr& failure, const QString& otherwise) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return FailureText(e, otherwise);
    } catch (...) {
        return otherwise;
    }
}

// The same with the general message of an operation that failed: "操作出错! " and the reason.
inline QString OperationFailedText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return OperationFailedText(e);
    } catch (...) {
        return QStringLiteral("操作出错! ");
    }
}

// Whether a failure caught inside a calculation ends the run that holds the project's transaction:
// a refusal by the file, after which no later write of the run can be stored (or SQLite has rolled
// the transaction back already). Such a failure goes on up to the run, which reports it once; any
// other is reported where it was caught and the run goes on.
inline bool EndsTheRun(AppContext& ctx, const std::exception_ptr& failure) {
    return ctx.ProjectDatabase && ctx.ProjectDatabase->holdsTransaction() && RefusedByTheFile(failure);
}

// Shows a calculation's failure and counts it in the context's report. stopped: the calculation
// ended before it stored its results, so the ones that read them should not run.
inline void ReportCalculationFailure(AppContext& ctx, const QString& title, const QString& text,
                                     bool stopped) {
    ++ctx.calculationReport.failures;
    if (stopped) ctx.calculationReport.stopped = true;
    ctx.prompter.critical(title, text);
}

// One calculation step, run the way every calculation runs: the hourglass while it works, inside
// TrapFailure; on any failure the normal cursor comes back first, then a critical message with the
// step's own title and text (the file's cause when the file refused), and the caller goes on with
// its next step. Inside a run that holds the project's transaction, a failure that ends the run is
// passed on to it instead. False when the step failed.
template <typename Work>
bool RunCalculation(AppContext& ctx, const QString& title, const QString& text, Work&& work) {
    std::exception_ptr failure;
    {
        WaitCursor wait;
        failure = TrapFailure(ctx, work);
    }
    if (!failure) return true;
    if (EndsTheRun(ctx, failure)) std::rethrow_exception(failure);
    const bool insideRun = ctx.ProjectDatabase && ctx.ProjectDatabase->holdsTransaction();
    ReportCalculationFailure(ctx, title, FailureText(failure, text), !insideRun);
    return false;
}

// Several calculations that make one step (计算材料, 计算独立费用, 计算总概算), run as one calculation run
// with the calculations nested in it: the step is one transaction of the project, so its tables are all new
// or all old. A calculation failing on its own data says so and the others go on, as inside a unit-price run;
// a refusal by the file ends the step at once, with nothing of it stored, and is reported once under the
// step's title. A step in which a calculation failed counts as stopped, as when each calculation stored its
// results on its own: the steps after it read what it did not store. The step has no hourglass of its own, so
// that each calculation's message comes with the normal cursor, as each calculation shows the hourglass while
// it works.
template <typename Work>
void RunCalculationStep(AppContext& ctx, const QString& title, const QString& text, Work&& work) {
    const int failures = ctx.calculationReport.failures;
    const std::exception_ptr failure = TrapFailure(ctx, work);
    if (failure && EndsTheRun(ctx, failure)) std::rethrow_exception(failure);
    if (failure) ReportCalculationFailure(ctx, title, FailureText(failure, text), true);
    if (ctx.calculationReport.failures > failures) ctx.calculationReport.stopped = true;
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
