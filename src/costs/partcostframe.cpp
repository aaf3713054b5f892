/*
 * Defines the five part-cost members and the run that drives one of them. Each member carries its
 * table names, titles, level reading and column lists. PartCostRun numbers the part table, refills
 * the heading and item tables, rolls the amounts up and finally copies grad1 to grad6 into the
 * member's output tables. RunPartCost stores the results only when the work does not stop.
 */
#include "costs/partcostframe.h"

#include "common/appcontext.h"
#include "common/calculation.h"

namespace zv {

namespace {

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* name : list) out << QString::fromLatin1(name);
    return out;
}

// A member of the building type (parts one and four: one amount) or of the installation type (parts
// two and three: equipment, installation and total amounts).
PartMember makeMember(const char* table, const char* title, const char* errorTitle, const char* errorText,
                      bool installation) {
    // The derived table names are made by suffix: for jianzhu they are jianzhu1 and jianzhugrad1.
    const QString name = QString::fromLatin1(table);
    PartMember m{name,
                 name + QStringLiteral("1"),
                 name + QStringLiteral("grad1"),
                 QString::fromUtf8(title),
                 QString::fromUtf8(errorTitle),
                 QString::fromUtf8(errorText),
                 LevelReading::Rounded,
                 names({"unit", "num", "unitprice", "hao", "fuzhu"}),
                 {{QStringLiteral("heji"), Accumulator::Money}},
                 names({"number", "bianhao", "name", "heji"}),
                 names({"number", "name", "unit", "num", "danjia", "heji"}),
                 names({"number", "name", "unit", "num", "danjia", "heji"})};
    // The installation type replaces the building lists. Its items also carry anprice, shebeiheji
    // is summed as Money, and heji and anzhuangheji are summed as Float.
    if (installation) {
        m.itemColumns = names({"unit", "num", "unitprice", "anprice", "hao", "fuzhu"});
        m.values = {{QStringLiteral("heji"), Accumulator::Float},
                    {QStringLiteral("shebeiheji"), Accumulator::Money},
                    {QStringLiteral("anzhuangheji"), Accumulator::Float}};
        m.headingColumns = names({"number", "bianhao", "name", "anzhuangheji", "shebeiheji", "heji"});
        m.itemTargets = names(
            {"number", "name", "unit", "num", "unitprice", "anprice", "shebeiheji", "anzhuangheji", "heji"});
        // The printed installation price is the one the run found, not the one typed in.
        m.itemSources = names(
            {"number", "name", "unit", "num", "unitprice", "danjia", "shebeiheji", "anzhuangheji", "heji"});
    }
    return m;
}

}  // namespace

RollUpPlan PartMember::rollUpPlan() const {
    RollUpPlan plan;
    plan.source = table;
    plan.rootTitle = rootTitle;
    plan.itemColumns = itemColumns;
    plan.values = values;
    return plan;
}

// Each member is built once, on the first call, as a function-local static, and every later call
// shares it.
const PartMember& buildingWorks() {
    static const PartMember part =
        makeMember("jianzhu", "第一部分 建筑工程", "计算建筑工程", "计算建筑工程费用出错! ", false);
    return part;
}

const PartMember& electromechanical() {
    static const PartMember part =
        makeMember("jidian", "第二部分 机电安装工程", "计算机电安装工程", "计算机电安装工程费用出错! ", true);
    return part;
}

const PartMember& metalStructure() {
    static const PartMember part =
        makeMember("jinjie", "第三部分 金结安装工程", "计算金结安装工程", "计算金结安装工程费用出错! ", true);
    return part;
}

const PartMember& temporaryWorks() {
    static const PartMember part =
        makeMember("linshi", "第四部分 临时工程", "计算临时工程", "计算临时工程费用出错! ", false);
    return part;
}

const PartMember& independentCosts() {
    static const PartMember part = [] {
        PartMember m = makeMember("qita", "第五部分 独立费用", "计算独立费用", "计算独立费用出错! ", false);
        // Independent costs read levels as stored and use the formula column gongshi, with heji as
        // their only rolled-up value.
        m.reading = LevelReading::AsStored;
        m.itemColumns = names({"unit", "gongshi", "fuzhu"});
        m.values = {{QStringLiteral("heji"), Accumulator::Float}};
        m.itemTargets = names({"number", "name", "unit", "gongshi", "heji"});
        // The printed formula is the text the letters were replaced in.
        m.itemSources = names({"number", "name", "unit", "shuchu", "heji"});
        return m;
    }();
    return part;
}

PartCostRun::PartCostRun(AppContext& ctx, const PartMember& member)
    : ctx_(ctx), member_(member), db_(ProjectDatabaseOf(ctx)) {}

// Fails before any write when no shared database is open. The labels are read afresh on each call,
// and the heading and item tables are refilled only after the codes of every row are stored.
std::vector<NumberedRow> PartCostRun::numberAndRefill() {
    if (!ctx_.SharedDatabase) throw DbError("没有打开公用数据库");
    std::vector<NumberedRow> rows =
        NumberPartTable(db_, HeadingLabels::read(*ctx_.SharedDatabase), member_.table, member_.reading);
    const RollUpPlan plan = member_.rollUpPlan();
    RefillHeadingTables(db_, plan);
    RefillItemTable(db_, plan);
    return rows;
}

void PartCostRun::refillHeadings() {
    RefillHeadingTables(db_, member_.rollUpPlan());
}

HeadingLevels PartCostRun::rollUp(const std::function<void(HeadingLevels&)>& betweenAandB) {
    return RollUpHierarchy(db_, member_.rollUpPlan(), betweenAandB);
}

void PartCostRun::writeResults() {
    // Both tables are replaced together or not at all: a reader never sees one new and one old.
    Savepoint results(db_);
    const QString headings = quotedNameList(member_.headingColumns);
    const QString level1 = Database::quoteName(member_.level1);
    const QString printed = Database::quoteName(member_.printed);
    // level1 receives only the top heading level, grad1, ordered by code with rowid breaking ties.
    db_.exec(QStringLiteral("DELETE FROM ") + level1);
    db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM grad1 ORDER BY number, rowid")
                 .arg(level1, headings));
    db_.exec(QStringLiteral("DELETE FROM ") + printed);
    // Headings are appended level by level, so the printed table lists all grad1 rows, then the
    // grad2 rows, and so on, each level in code order.
    for (int k = 1; k <= 5; ++k)
        db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM grad%3 ORDER BY number, rowid")
                     .arg(printed, headings)
                     .arg(k));
    // Items come last. itemTargets and itemSources pair by position, so for installation parts the
    // computed danjia lands in the anprice column.
    db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM grad6 ORDER BY number, id")
                 .arg(printed, quotedNameList(member_.itemTargets), quotedNameList(member_.itemSources)));
    // Release is reached only after every insert has succeeded; an exception skips it.
    results.release();
}

// The part root is the row whose number is "1"; nothing is returned when the table has no such
// row.
std::optional<Row> rootRow(Database& project, const QString& printedTable) {
    return project.seekFirst(printedTable, QStringLiteral("number"), kRootCode);
}

void RunPartCost(AppContext& ctx, const PartMember& member,
                 const std::function<std::optional<StopMessage>(PartCostRun&)>& work) {
    // The stop is held outside the calculation, so it is reported only after the calculation has
    // finished. On a stop, writeResults is skipped and the output tables are not replaced.
    std::optional<StopMessage> stop;
    RunCalculation(ctx, member.errorTitle, member.errorText, [&] {
        KeepingWrites(ProjectDatabaseOf(ctx), [&] {
            PartCostRun run(ctx, member);
            stop = work(run);
            if (!stop) run.writeResults();
        });
    });
    // The input stopped the calculation before it stored its results.
    if (stop) ReportCalculationFailure(ctx, stop->title, stop->text, true);
}

}  // namespace zv
