#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/totalcalculation.h"
#include "common/database.h"
#include "items/formshuru.h"
#include "items/partpages.h"
#include "prices/materiallist.h"
#include "quota/quotaview.h"
#include "support/fixtures.h"
#include "unitprice/flattening.h"

using namespace zv;

namespace {

// How the file refuses a command's writes: another program reads it (the command can write but
// not commit), another writes it (the command can neither read nor write), or it is read-only. A
// file's mode does not reach a connection opened before it changed, so a read-only file is the
// connection's query_only switch, which SQLite refuses with the same code.
enum class Refusal { Reading, Writing, ReadOnly };

// What the message of each refusal names.
QString causeText(Refusal refusal, const QString& path) {
    return QStringLiteral("文件 %1 %2。")
        .arg(QDir::toNativeSeparators(path),
             refusal == Refusal::ReadOnly ? QStringLiteral("是只读的") : QStringLiteral("正被其他程序使用"));
}

// The file refusing the project's writes while a command runs. The command's run takes the refusal
// through take(): at its start, or at the point of the run a case names.
class Holder {
  public:
    Holder(Database& project, Refusal refusal) : project_(project), refusal_(refusal) {}
    // Arms the holder: the next take() makes the file refuse.
    void arm() { armed_ = true; }
    void take() {
        if (!armed_ || held()) return;
        atHold_ = test::contents(project_.path());
        if (refusal_ == Refusal::ReadOnly) {
            project_.exec(QStringLiteral("PRAGMA query_only = 1"));
            readOnly_ = true;
        } else {
            held_.emplace(project_, refusal_ == Refusal::Reading ? test::FileHeldByAnother::Hold::Read
                                                                 : test::FileHeldByAnother::Hold::Write);
        }
    }
    bool held() const { return held_.has_value() || readOnly_; }
    // The file's bytes when the refusal began: what the command had committed by then.
    const QByteArray& atHold() const { return atHold_; }
    void release() {
        held_.reset();
        if (readOnly_) project_.exec(QStringLiteral("PRAGMA query_only = 0"));
        readOnly_ = false;
        armed_ = false;
    }

  private:
    Database& project_;
    Refusal refusal_;
    bool armed_ = false;
    bool readOnly_ = false;
    QByteArray atHold_;
    std::optional<test::FileHeldByAnother> held_;
};

// What each case puts into the template project so that its command has rows to write.

void addMachineGroup(test::ContextFixture& f) {
    test::addMachineGroup(*f.ctx.ProjectDatabase);
}

void addMaterials(test::ContextFixture& f) {
    Database& db = *f.ctx.ProjectDatabase;
    for (int nn : {1, 2, 3})
        db.addRow(QStringLiteral("jcailiao1"), {{QStringLiteral("nn"), nn}, {QStringLiteral("yuanjia"), 10}});
}

// Water pumped by the machine that already pumps the compressed air.
void addWaterPump(test::ContextFixture& f) {
    f.ctx.ProjectDatabase->exec(QStringLiteral("UPDATE winwater SET K2 = 1"));
    f.ctx.ProjectDatabase->exec(
        QStringLiteral("UPDATE winwater SET kind = 1, P1 = 9030, N1 = 1 WHERE id = 2"));
}

void addMix(test::ContextFixture& f) {
    f.ctx.ProjectDatabase->addRow(QStringLiteral("hnt"), {{QStringLiteral("nn"), 1},
                                                          {QStringLiteral("name"), QStringLiteral("C20")},
                                                          {QStringLiteral("shuinih"), 20}});
}

void addBuildingQuota(test::ContextFixture& f) {
    f.ctx.ProjectDatabase->addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")},
                                                            {QStringLiteral("unit"), QStringLiteral("m3")},
                                                            {QStringLiteral("kindt"), 1},
                                                            {QStringLiteral("n1"), 1},
                                                            {QStringLiteral("m1"), 2}});
}

void addInstallUnitPrice(test::ContextFixture& f) {
    Database& db = *f.ctx.ProjectDatabase;
    db.addRow(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("A1")},
                                        {QStringLiteral("unit"), QStringLiteral("台")},
                                        {QStringLiteral("day3"), 5.0}});
    const qint64 id = db.addRow(QStringLiteral("adanjiashuru1"),
                                {{QStringLiteral("nn"), 9}, {QStringLiteral("de"), QStringLiteral("A1")}});
    db.addRow(QStringLiteral("adanjiashuru2"),
              {{QStringLiteral("nn"), id}, {QStringLiteral("cprice"), 10.0}});
}

void addPartRows(test::ContextFixture& f) {
    for (int xu : {7, 3, 3})
        f.ctx.ProjectDatabase->addRow(
            QStringLiteral("jianzhu"),
            {{QStringLiteral("xu"), xu}, {QStringLiteral("name"), QString::number(xu)}});
}

// The xu of the building page's rows in the page's order.
QStringList partNumbers(Database& db) {
    QStringList numbers;
    for (const Row& row : db.readAll(QStringLiteral("jianzhu"), QStringLiteral("xu, rowid")))
        numbers << row.value(QStringLiteral("xu")).toString();
    return numbers;
}

void runStep(test::ContextFixture& f, const char* name) {
    const CalculationStep* step = findCalculationStep(QString::fromLatin1(name));
    ASSERT_TRUE(step) << name;
    step->run(f.ctx);
}

void expectNoMessage(test::ContextFixture& f) {
    for (const auto& asked : f.prompter.asked())
        ADD_FAILURE() << asked.title.toStdString() << ' ' << asked.text.toStdString();
    f.prompter.clear();
}

// A record command of the building page of the part items editor, pressed as the user presses it.
void pressPartCommand(test::ContextFixture& f, PartCommand command) {
    Formshuru editor(f.ctx);
    QPushButton* button = editor.button(0, command);
    ASSERT_TRUE(button);
    button->click();
}

// Another program reads (or writes) the project, or the project is read-only, while a command
// writes it: the command cannot commit (or write). Every step of the command says so with its own
// title and the file's cause instead of reporting success or sending the user to the input; a run
// that holds one transaction for its steps ends at the first refusal, with one message. The file
// keeps what the command had committed when the refusal began, and once the file takes writes again
// the same command runs through without a message.
TEST(BusyProject, EveryStepWhoseWritesAreRefusedSaysWhyAndTheFileKeepsWhatWasCommitted) {
    // The titles of the messages, one per message; the read-only file refuses the same steps.
    using Titles = std::vector<const char*>;
    const struct {
        const char* name;
        Refusal refusal;
        std::function<void(test::ContextFixture&)> seed;
        std::function<void(test::ContextFixture&, Holder&)> run;
        Titles titles;
        bool holdTakenByRun = false;  // the run takes the hold itself, midway
        bool runFirst = true;         // a run without the hold first leaves results to replace
        std::function<void(Database&)> stored = nullptr;  // what the run stores once the file is free
    } cases[] = {
        {"labour", Refusal::Reading, nullptr, [](auto& f, auto&) { runStep(f, "labour"); }, {"人工单价计算"}},
        // 计算材料 runs six calculations as one step: one message.
        {"materials",
         Refusal::Reading,
         [](auto& f) {
             addMachineGroup(f);
             addMaterials(f);
             addWaterPump(f);
         },
         [](auto& f, auto&) { runStep(f, "materials"); },
         {"计算材料价格"}},
        {"mixes",
         Refusal::Reading,
         addMix,
         [](auto& f, auto&) { runStep(f, "mixes"); },
         {"计算混凝土的价格"}},
        // The flattening, the machine costs and the loop are one transaction: one message.
        {"building",
         Refusal::Reading,
         addMachineGroup,
         [](auto& f, auto&) { runStep(f, "building"); },
         {"计算建筑单价"}},
        // Refused once the loop has begun.
        {"unit-price loop",
         Refusal::Reading,
         addInstallUnitPrice,
         [](auto& f, Holder& holder) { CalcAllInstallUnitPrices(f.ctx, [&](int, int) { holder.take(); }); },
         {"计算安装单价"},
         true,
         true,
         [](Database& db) { EXPECT_EQ(db.readAll(QStringLiteral("adanjia1")).size(), 1u); }},
        {"part1", Refusal::Reading, nullptr, [](auto& f, auto&) { runStep(f, "part1"); }, {"计算建筑工程"}},
        // The yearly investment, then the fund flow with the total estimate table, as one step.
        {"estimate",
         Refusal::Reading,
         nullptr,
         [](auto& f, auto&) { runStep(f, "estimate"); },
         {"计算总概算"}},
        // One transaction for the whole command: one message.
        {"resources",
         Refusal::Reading,
         nullptr,
         [](auto& f, auto&) { runStep(f, "resources"); },
         {"计算人工、材料汇总"}},
        // Not even a read: the first of the command's steps ends it, with the command's one message.
        {"resources, file written by another",
         Refusal::Writing,
         nullptr,
         [](auto& f, auto&) { runStep(f, "resources"); },
         {"计算人工、材料汇总"}},
        {"material list",
         Refusal::Reading,
         addMix,
         [](auto& f, auto&) { BuildMaterialList(f.ctx); },
         {"统计材料"}},
        {"quota view",
         Refusal::Reading,
         addBuildingQuota,
         [](auto& f, auto&) {
             WriteQuotaView(f.ctx, QuotaKind::Building, QuotaBook::Supplementary, QStringLiteral("B1"),
                            QStringLiteral("B1"));
         },
         {"定额导航_2"}},
        {"sort records",
         Refusal::Reading,
         addPartRows,
         [](auto& f, auto&) { pressPartCommand(f, PartCommand::Sort); },
         {"建筑工程输入"},
         false,
         false,
         [](Database& db) {
             EXPECT_EQ(partNumbers(db), (QStringList{"1", "2", "3"}));
         }},
        {"delete records",
         Refusal::Reading,
         addPartRows,
         [](auto& f, auto&) { pressPartCommand(f, PartCommand::Delete); },
         {"建筑工程输入"},
         false,
         false,
         [](Database& db) {
             EXPECT_EQ(partNumbers(db), (QStringList{"3", "7"}));
         }},
    };
    for (const auto& c : cases) {
        // Each case as it comes, and, where another program reads the file, with the file read-only.
        for (const Refusal refusal : {c.refusal, Refusal::ReadOnly}) {
            if (refusal == Refusal::ReadOnly && c.refusal != Refusal::Reading) continue;
            SCOPED_TRACE(std::string(c.name) + (refusal == Refusal::ReadOnly ? ", read-only" : ""));
            test::ContextFixture f;
            f.openSharedDatabases();
            Database& project = f.openProject(QStringLiteral("busy.mdb"));
            if (c.seed) c.seed(f);
            Holder holder(project, refusal);
            if (c.runFirst) {
                c.run(f, holder);
                expectNoMessage(f);
            }

            holder.arm();
            if (!c.holdTakenByRun) holder.take();
            c.run(f, holder);
            ASSERT_TRUE(holder.held());
            const auto& asked = f.prompter.asked();
            EXPECT_EQ(asked.size(), c.titles.size());
            for (size_t i = 0; i < std::min(asked.size(), c.titles.size()); ++i) {
                EXPECT_EQ(asked[i].title, QString::fromUtf8(c.titles[i])) << i;
                EXPECT_EQ(asked[i].text, causeText(refusal, project.path())) << i;
            }
            EXPECT_EQ(test::contents(project.path()), holder.atHold());
            EXPECT_FALSE(project.inTransaction());

            holder.release();
            f.prompter.clear();
            c.run(f, holder);
            expectNoMessage(f);
            EXPECT_FALSE(project.inTransaction());
            if (c.stored) c.stored(project);
        }
    }
}

// Parts one to five with headings and items of long names: the part costs, the estimate and the
// summaries have rows to write.
void addPartItems(test::ContextFixture& f) {
    Database& db = *f.ctx.ProjectDatabase;
    for (const char* table : {"jianzhu", "jidian", "jinjie", "linshi", "qita"}) {
        int xu = 0;
        for (const char* label : {"一", "二", "三"}) {
            db.addRow(QString::fromLatin1(table), {{QStringLiteral("xu"), ++xu},
                                                   {QStringLiteral("bianhao"), QString::fromUtf8(label)},
                                                   {QStringLiteral("name"), QStringLiteral("标题")}});
            for (int k = 0; k < 8; ++k) {
                FieldValues item{{QStringLiteral("xu"), ++xu},
                                 {QStringLiteral("name"), QStringLiteral("项目%1").arg(k)},
                                 {QStringLiteral("unit"), QStringLiteral("m3")}};
                // The independent costs are formulas; the other parts quantities.
                if (QLatin1String(table) == QLatin1String("qita"))
                    item.emplace_back(QStringLiteral("gongshi"), QString::number(k + 1));
                else
                    item.emplace_back(QStringLiteral("num"), k + 1);
                db.addRow(QString::fromLatin1(table), item);
            }
        }
    }
}

// The same rows with longer names, and the file compacted: a step run from here on writes longer
// rows than there are, so that the file has to grow wherever it writes.
void lengthenPartItems(test::ContextFixture& f) {
    Database& db = *f.ctx.ProjectDatabase;
    for (const char* table : {"jianzhu", "jidian", "jinjie", "linshi", "qita"})
        db.exec(QStringLiteral("UPDATE %1 SET name = name || ?").arg(QString::fromLatin1(table)),
                {QString(200, u'长')});
    db.exec(QStringLiteral("VACUUM"));
}

// The disk fills at every point of a step in turn: each time the step ends there with one message
// naming the full disk under its own title, and the project holds what it held before, every table
// of it. With room enough the step stores its new results.
TEST(FullDisk, EachStepEndsWithOneMessageAndTheProjectAsItWas) {
    const struct {
        const char* step;
        std::vector<const char*> titles;  // the titles a refused run may show its message under
    } steps[] = {
        {"part1", {"计算建筑工程"}},
        {"part2", {"计算机电安装工程"}},
        {"part3", {"计算金结安装工程"}},
        {"part4", {"计算临时工程"}},
        // The staff cost and the items priced from it are one step: one message.
        {"part5", {"计算独立费用"}},
        {"estimate", {"计算总概算"}},
        {"resources", {"计算人工、材料汇总"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        test::ContextFixture f;
        f.openSharedDatabases();
        Database& db = f.openProject(QStringLiteral("full.mdb"));
        addPartItems(f);
        // The part costs first, so that the estimate and the summaries have their rows.
        for (const char* part : {"part1", "part2", "part3", "part4", "part5"}) runStep(f, part);
        runStep(f, s.step);
        expectNoMessage(f);
        lengthenPartItems(f);
        // The estimate and the summaries read the part costs' rows: those are made longer too.
        if (QLatin1String(s.step) == QLatin1String("estimate") ||
            QLatin1String(s.step) == QLatin1String("resources")) {
            for (const char* part : {"part1", "part2", "part3", "part4", "part5"}) runStep(f, part);
            db.exec(QStringLiteral("VACUUM"));
        }
        const test::TableRows before = test::everyTable(db);

        const int refused = test::RunAsTheDiskFills(
            f, [&] { runStep(f, s.step); },
            [&](const auto& asked) {
                ASSERT_EQ(asked.size(), 1u)
                    << asked.back().title.toStdString() << asked.back().text.toStdString();
                EXPECT_NE(
                    std::find_if(s.titles.begin(), s.titles.end(),
                                 [&](const char* t) { return asked.front().title == QString::fromUtf8(t); }),
                    s.titles.end())
                    << asked.front().title.toStdString();
                EXPECT_EQ(
                    asked.front().text,
                    QStringLiteral("文件 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(db.path())));
                EXPECT_EQ(test::differingTables(before, test::everyTable(db)), QStringList());
            });
        EXPECT_GT(refused, 0);
    }
}

// 计算材料 and 计算总概算: each several calculations made one step. seed gives the step rows to write
// before its first run; change then gives it other inputs, so that a run from there on stores other
// results, longer ones, for which the file has to grow.
struct CompositeStep {
    const char* step;
    const char* title;
    std::function<void(test::ContextFixture&)> seed;
    std::function<void(test::ContextFixture&)> change;
};

const CompositeStep kCompositeSteps[] = {
    {"materials", "计算材料价格",
     [](auto& f) {
         addMachineGroup(f);
         addWaterPump(f);
         for (int nn = 1; nn <= 100; ++nn)
             f.ctx.ProjectDatabase->addRow(QStringLiteral("jcailiao1"),
                                           {{QStringLiteral("nn"), nn}, {QStringLiteral("yuanjia"), 10}});
     },
     [](auto& f) {
         Database& db = *f.ctx.ProjectDatabase;
         db.exec(QStringLiteral("UPDATE jcailiao1 SET yuanjia = yuanjia + .123"));
         db.exec(QStringLiteral("UPDATE bujjixie SET zhejiu = zhejiu + 1, name = name || ?"),
                 {QString(200, u'长')});
         db.exec(QStringLiteral("VACUUM"));
     }},
    {"estimate", "计算总概算",
     [](auto& f) {
         addPartItems(f);
         for (const char* part : {"part1", "part2", "part3", "part4", "part5"}) runStep(f, part);
     },
     [](auto& f) {
         // The independent costs, whose formulas price them, doubled: other yearly amounts.
         f.ctx.ProjectDatabase->exec(QStringLiteral("UPDATE qita SET gongshi = gongshi || '*2'"));
         lengthenPartItems(f);
         for (const char* part : {"part1", "part2", "part3", "part4", "part5"}) runStep(f, part);
         f.ctx.ProjectDatabase->exec(QStringLiteral("VACUUM"));
     }},
};

// The step run once on a new project, and its inputs changed since: what the file then holds.
test::TableRows runOnceAndChange(test::ContextFixture& f, const CompositeStep& s) {
    f.openSharedDatabases();
    f.openProject(QStringLiteral("composite.mdb"));
    s.seed(f);
    runStep(f, s.step);
    expectNoMessage(f);
    s.change(f);
    return test::everyTable(*f.ctx.ProjectDatabase);
}

// The disk fills at every point of the step in turn: each time the step ends there with one message
// naming the full disk under the step's title, and the project holds what it held before, every
// table of it, none left with the results of some of the step's calculations. With room enough the
// step stores its new results.
TEST(CompositeStep, AFullDiskAnywhereInTheStepEndsItWithOneMessageAndEveryTableAsItWas) {
    for (const CompositeStep& s : kCompositeSteps) {
        SCOPED_TRACE(s.step);
        test::ContextFixture f;
        const test::TableRows before = runOnceAndChange(f, s);
        Database& db = *f.ctx.ProjectDatabase;

        const int refused = test::RunAsTheDiskFills(
            f, [&] { runStep(f, s.step); },
            [&](const auto& asked) {
                test::expectFullDiskRefusal(asked, QString::fromUtf8(s.title), db, before);
            });
        EXPECT_GT(refused, 0);
        EXPECT_FALSE(test::differingTables(before, test::everyTable(db)).isEmpty());
    }
}

// The program killed as the step begins any of its statements, between its calculations as inside
// them: the file, opened again, holds every table as it was before the step. Run through, the step
// stores its new results.
TEST(CompositeStep, AKillAnywhereInTheStepLeavesEveryTableAsItWas) {
    for (const CompositeStep& s : kCompositeSteps) {
        SCOPED_TRACE(s.step);
        test::ContextFixture f;
        const test::TableRows before = runOnceAndChange(f, s);
        Database& db = *f.ctx.ProjectDatabase;

        const int kills = test::RunKilledAtEachStatement(
            f, [&] { runStep(f, s.step); },
            [&] {
                const std::unique_ptr<Database> opened = Database::open(db.path());
                EXPECT_EQ(test::differingTables(before, test::everyTable(*opened)), QStringList());
            });
        EXPECT_GT(kills, 0);
        const std::unique_ptr<Database> opened = Database::open(db.path());
        EXPECT_FALSE(test::differingTables(before, test::everyTable(*opened)).isEmpty());
    }
}

}  // namespace
