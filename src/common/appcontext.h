#pragma once

#include <QHash>
#include <QPrinter>
#include <QString>
#include <QVariantHash>
#include <functional>
#include <memory>

#include "common/database.h"
#include "common/evaluator.h"
#include "common/settings.h"

class QWidget;

namespace zv {

class Prompter;
class FileChooser;
class Shell;

// The program-wide state: made once by main (or a test) and passed by reference.
struct AppContext {
    // The context's prompter becomes the program's (Prompter::program()) for as long as it lives.
    AppContext(Prompter& prompter, FileChooser& fileChooser);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The executable's folder, or ZARNVALE_PROGRAM_DIR when it is set.
    static QString defaultProgramFolder();
    // A per-user work folder followed by "/", created when missing.
    static QString defaultTempFolder();

    QString ProgramFolder;
    QString TempFolder;

    std::unique_ptr<Database> ProjectDatabase;
    QString ProjectPath;
    bool ProjectIsOpen = false;

    std::unique_ptr<Database> EstimateQuotaDatabase;  // GD.mdb
    std::unique_ptr<Database> BudgetQuotaDatabase;    // YD.mdb
    std::unique_ptr<Database> SharedDatabase;         // gongyong.mdb

    Evaluator FormulaEvaluator;

    QString DraggedQuotaRef;
    QString SuppQuotaTarget;
    // The part editor's copied row, by field name, as stored; it outlives the editor and the project.
    QVariantHash RecordCopyBuffer;

    // The two unit-price flattenings, which the material list's rebuild runs first. The program sets
    // it at start-up: the basic prices sit below the unit prices and cannot call them directly.
    std::function<void(AppContext&)> FlattenUnitPriceInputs;
    // The parameter dialogs of the temporary works (part 4) and the independent costs (part 5). The
    // program sets it at start-up: the part editor sits below the part costs and cannot call them.
    std::function<void(AppContext&, int part, QWidget* parent)> ShowPartParameters;
    // The analysis sheet of the unit price 计算 has just worked out, in the unit-price display
    // window. The program sets it at start-up: the unit prices sit below the reports.
    std::function<void(AppContext&, bool building, const QVariant& number)> ShowUnitPriceSheet;

    // The failures the calculations have shown since the total calculation or the runner last
    // cleared it, and whether one stopped a calculation before it stored its results.
    struct CalculationReport {
        int failures = 0;
        bool stopped = false;
    };
    CalculationReport calculationReport;

    Prompter& prompter;
    FileChooser& fileChooser;
    Settings settings;
    Shell* shell = nullptr;

    QString programFile(const QString& name) const;

    // The one printer of the program: 打印设置 sets it up and the report window prints on it.
    QPrinter* printer();

  private:
    std::unique_ptr<QPrinter> printer_;
};

// True when the file is one of the three shared databases, which stay open for the whole run.
bool isSharedDatabaseFile(const AppContext& ctx, const QString& path);

// Refuses, before anything is written, a destination that is one of the program's own databases in
// its folder (the template every new project is made from, and the shared databases) or one of the
// files given (the open project, for a command that writes no project), whatever name leads to it: a
// DbError naming that file.
void refuseProgramDatabase(const AppContext& ctx, const QString& path, const QStringList& alsoGuarded = {});

}  // namespace zv
