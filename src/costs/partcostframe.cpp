#include "costs/partcostframe.h"

#include "common/appcontext.h"
#include "common/calculation.h"

namespace zv {

namespace {

const QStringList kPlainHeadings{QStringLiteral("number"), QStringLiteral("bianhao"), QStringLiteral("name"),
                                 QStringLiteral("heji")};
const QStringList kInstallHeadings{QStringLiteral("number"),     QStringLiteral("bianhao"),
                                   QStringLiteral("name"),       QStringLiteral("anzhuangheji"),
                                   QStringLiteral("shebeiheji"), QStringLiteral("heji")};

PartMember buildingType(const char* table, const char* title, const char* errorTitle, const char* errorText) {
    const QString name = QString::fromLatin1(table);
    const QStringList items{QStringLiteral("number"), QStringLiteral("name"),   QStringLiteral("unit"),
                            QStringLiteral("num"),    QStringLiteral("danjia"), QStringLiteral("heji")};
    return {name,
            name + QStringLiteral("1"),
            name + QStringLiteral("grad1"),
            QString::fromUtf8(title),
            QString::fromUtf8(errorTitle),
            QString::fromUtf8(errorText),
            LevelReading::Rounded,
            {QStringLiteral("unit"), QStringLiteral("num"), QStringLiteral("unitprice"),
             QStringLiteral("hao"), QStringLiteral("fuzhu")},
            {{QStringLiteral("heji"), Accumulator::Money}},
            kPlainHeadings,
            items,
            items};
}

PartMember installationType(const char* table, const char* title, const char* errorTitle,
                            const char* errorText) {
    const QString name = QString::fromLatin1(table);
    return {name,
            name + QStringLiteral("1"),
            name + QStringLiteral("grad1"),
            QString::fromUtf8(title),
            QString::fromUtf8(errorTitle),
            QString::fromUtf8(errorText),
            LevelReading::Rounded,
            {QStringLiteral("unit"), QStringLiteral("num"), QStringLiteral("unitprice"),
             QStringLiteral("anprice"), QStringLiteral("hao"), QStringLiteral("fuzhu")},
            {{QStringLiteral("heji"), Accumulator::Float},
             {QStringLiteral("shebeiheji"), Accumulator::Money},
             {QStringLiteral("anzhuangheji"), Accumulator::Float}},
            kInstallHeadings,
            {QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("unit"), QStringLiteral("num"),
             QStringLiteral("unitprice"), QStringLiteral("anprice"), QStringLiteral("shebeiheji"),
             QStringLiteral("anzhuangheji"), QStringLiteral("heji")},
            // The printed installation price is the one the run found, not the one typed in.
            {QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("unit"), QStringLiteral("num"),
             QStringLiteral("unitprice"), QStringLiteral("danjia"), QStringLiteral("shebeiheji"),
             QStringLiteral("anzhuangheji"), QStringLiteral("heji")}};
}

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names) quoted << Database::quoteName(name);
    return quoted.join(u',');
}

}  // namespace

RollUpSpec PartMember::rollUpSpec() const {
    RollUpSpec spec;
    spec.source = table;
    spec.rootTitle = rootTitle;
    spec.itemColumns = itemColumns;
    spec.values = values;
    return spec;
}

const PartMember& buildingWorks() {
    static const PartMember member =
        buildingType("jianzhu", "第一部分 建筑工程", "计算建筑工程", "计算建筑工程费用出错! ");
    return member;
}

const PartMember& electromechanical() {
    static const PartMember member =
        installationType("jidian", "第二部分 机电安装工程", "计算机电安装工程", "计算机电安装工程费用出错! ");
    return member;
}

const PartMember& metalStructure() {
    static const PartMember member =
        installationType("jinjie", "第三部分 金结安装工程", "计算金结安装工程", "计算金结安装工程费用出错! ");
    return member;
}

const PartMember& temporaryWorks() {
    static const PartMember member =
        buildingType("linshi", "第四部分 临时工程", "计算临时工程", "计算临时工程费用出错! ");
    return member;
}

const PartMember& independentCosts() {
    static const PartMember member = [] {
        PartMember m{QStringLiteral("qita"),
                     QStringLiteral("qita1"),
                     QStringLiteral("qitagrad1"),
                     QStringLiteral("第五部分 独立费用"),
                     QStringLiteral("计算独立费用"),
                     QStringLiteral("计算独立费用出错! "),
                     LevelReading::AsStored,
                     {QStringLiteral("unit"), QStringLiteral("gongshi"), QStringLiteral("fuzhu")},
                     {{QStringLiteral("heji"), Accumulator::Float}},
                     kPlainHeadings,
                     {QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("unit"),
                      QStringLiteral("gongshi"), QStringLiteral("heji")},
                     // The printed formula is the text the letters were replaced in.
                     {QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("unit"),
                      QStringLiteral("shuchu"), QStringLiteral("heji")}};
        return m;
    }();
    return member;
}

PartCostRun::PartCostRun(AppContext& ctx, const PartMember& member)
    : ctx_(ctx),
      member_(member),
      db_(ProjectDatabaseOf(ctx)),
      transaction_(db_, Transaction::OnExit::Commit) {}

std::vector<NumberedRow> PartCostRun::numberAndRefill() {
    if (!ctx_.SharedDatabase) throw DbError("没有打开公用数据库");
    std::vector<NumberedRow> rows =
        NumberPartTable(db_, HeadingLabels::read(*ctx_.SharedDatabase), member_.table, member_.reading);
    const RollUpSpec spec = member_.rollUpSpec();
    RefillHeadingTables(db_, spec);
    RefillItemTable(db_, spec);
    return rows;
}

void PartCostRun::refillHeadings() {
    RefillHeadingTables(db_, member_.rollUpSpec());
}

HeadingLevels PartCostRun::rollUp(const std::function<void(HeadingLevels&)>& betweenAandB) {
    return RollUpHierarchy(db_, member_.rollUpSpec(), betweenAandB);
}

void PartCostRun::writeResults() {
    // Both tables are replaced together or not at all: a reader never sees one new and one old.
    Savepoint results(db_);
    const QString headings = quotedList(member_.headingColumns);
    const QString level1 = Database::quoteName(member_.level1);
    const QString printed = Database::quoteName(member_.printed);
    db_.exec(QStringLiteral("DELETE FROM ") + level1);
    db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM grad1 ORDER BY number, rowid")
                 .arg(level1, headings));
    db_.exec(QStringLiteral("DELETE FROM ") + printed);
    for (int k = 1; k <= 5; ++k)
        db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM grad%3 ORDER BY number, rowid")
                     .arg(printed, headings)
                     .arg(k));
    db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM grad6 ORDER BY number, id")
                 .arg(printed, quotedList(member_.itemTargets), quotedList(member_.itemSources)));
    results.release();
}

std::optional<Row> rootRow(Database& project, const QString& printedTable) {
    return project.seekFirst(printedTable, QStringLiteral("number"), kRootCode);
}

void RunPartCost(AppContext& ctx, const PartMember& member,
                 const std::function<std::optional<StopMessage>(PartCostRun&)>& work) {
    std::optional<StopMessage> stop;
    RunCalculation(ctx, member.errorTitle, member.errorText, [&] {
        PartCostRun run(ctx, member);
        stop = work(run);
        if (!stop) run.writeResults();
        run.finish();
    });
    if (stop) ctx.prompter.critical(stop->title, stop->text);
}

}  // namespace zv
