#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#include "app/appearance.h"
#include "app/formxuanxiang.h"
#include "app/formzongjisuan.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "app/totalcalculation.h"
#include "common/database.h"
#include "common/estimateoptions.h"
#include "common/prompter.h"
#include "support/failingreads.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

const QVariant kNull;

// Project fixtures shared by the tests below: a project made from the template with one thing for
// each of the labour, material, building and installation steps to change.
void prepareProject(Database& db) {
    // Grade 1's rate as a value 计算人工 never leaves.
    const Row grade1 = db.readAll(QStringLiteral("man")).front();
    db.editRow(QStringLiteral("man"), grade1.rowid, {{QStringLiteral("price2"), -1.0}});
    db.addRow(QStringLiteral("jcailiao1"), {{QStringLiteral("nn"), 20}, {QStringLiteral("yuanjia"), 100.0}});
    const qint64 building = db.addRow(QStringLiteral("jdanjiashuru1"), {{QStringLiteral("nn"), 1}});
    db.addRow(QStringLiteral("jdanjiashuru2"),
              {{QStringLiteral("nn"), building}, {QStringLiteral("xs"), QStringLiteral("2")}});
    db.addRow(QStringLiteral("adanjiashuru1"),
              {{QStringLiteral("nn"), 2}, {QStringLiteral("xs"), QStringLiteral("3")}});
}

// A supplementary quota of labour alone for the unit prices of prepareProject: they calculate.
void giveUnitPricesAQuota(Database& db) {
    db.addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")},
                                        {QStringLiteral("unit"), QStringLiteral("m3")},
                                        {QStringLiteral("unitc"), 100.0},
                                        {QStringLiteral("day3"), 10.0}});
    db.exec(QStringLiteral("UPDATE jdanjiashuru2 SET de = 'B1'"));
    db.exec(QStringLiteral("UPDATE jdanjiashuru1 SET fei = '01、枢纽土石方工程'"));
    db.addRow(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("A1")},
                                        {QStringLiteral("unit"), QStringLiteral("台")},
                                        {QStringLiteral("day3"), 5.0}});
    db.exec(QStringLiteral("UPDATE adanjiashuru1 SET de = 'A1'"));
}

// Sets x1 of the option rows 3 to 14 from the flags, step 0 first.
void setStepFlags(Database& db, const std::vector<QVariant>& flags) {
    const std::vector<Row> rows = db.readAll(QStringLiteral("xuanxiang"));
    for (size_t i = 0; i < flags.size() && OptionRow::FirstStep - 1 + i < rows.size(); ++i)
        db.editRow(QStringLiteral("xuanxiang"), rows[OptionRow::FirstStep - 1 + i].rowid,
                   {{QStringLiteral("x1"), flags[i]}});
}

double labourRate(Database& db) {
    return db.readAll(QStringLiteral("man")).front().value(QStringLiteral("price2")).toDouble();
}
bool materialPriced(Database& db) {
    return !db.seekFirst(QStringLiteral("jcailiao1"), QStringLiteral("nn"), 20)
                ->isNull(QStringLiteral("price4"));
}
bool buildingFlattened(Database& db) {
    return db.count(QStringLiteral("jdanjiashuru")) == 1;
}
bool installFlattened(Database& db) {
    return db.count(QStringLiteral("adanjiashuru")) == 1;
}

class TotalCalculationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("total.mdb"));
        prepareProject(db());
    }
    Database& db() { return *f.ctx.ProjectDatabase; }

    // Runs the total calculation and gives the names of the steps in the order they started.
    QStringList run(int* announced = nullptr) {
        QStringList started;
        QStringList finished;
        TotalCalculationProgress progress;
        progress.started = [&](int count) {
            if (announced) *announced = count;
        };
        progress.stepStarted = [&](const CalculationStep& step, int done) {
            EXPECT_EQ(done, started.size());
            started << step.name;
        };
        progress.stepFinished = [&](const CalculationStep& step, int done) {
            finished << step.name;
            EXPECT_EQ(done, finished.size());
        };
        RunTotalCalculation(f.ctx, progress);
        EXPECT_EQ(started, finished);
        return started;
    }

    test::ContextFixture f;
};

TEST_F(TotalCalculationTest, TheStepsAreTheOptionsStepsInTheirOrder) {
    // The options window ticks the steps by caption; the total calculation reads them by position.
    Formxuanxiang options(f.ctx);
    ASSERT_EQ(calculationSteps().size(), static_cast<size_t>(OptionRow::StepCount));
    for (int i = 0; i < OptionRow::StepCount; ++i)
        EXPECT_EQ(calculationSteps()[static_cast<size_t>(i)].caption,
                  options.Check1[static_cast<size_t>(i)]->text())
            << i;
    for (const char* name : {"labour", "materials", "mixes", "building", "install", "part1", "part2", "part3",
                             "part4", "part5", "estimate", "resources"}) {
        const CalculationStep* step = findCalculationStep(QString::fromLatin1(name));
        ASSERT_TRUE(step) << name;
        EXPECT_TRUE(step->run) << name;
    }
    EXPECT_FALSE(findCalculationStep(QStringLiteral("total")));
}

TEST_F(TotalCalculationTest, RunsExactlyTheTickedStepsInCalculationOrder) {
    struct Case {
        const char* what;
        std::vector<QVariant> flags;
        QStringList expected;
    };
    const Case cases[] = {
        {"the template's options",
         {},
         {"labour", "materials", "mixes", "building", "install", "part1", "part2", "part3", "part4", "part5",
          "estimate", "resources"}},
        {"two steps", {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {"materials", "install"}},
        {"none", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"any non-zero flag ticks, an empty one does not",
         {2, kNull, -1, 0, 0, kNull, 1, 0, 0, 0, 1, 1},
         {"labour", "mixes", "part2", "estimate", "resources"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setStepFlags(db(), c.flags);
        int announced = -1;
        EXPECT_EQ(run(&announced), c.expected);
        EXPECT_EQ(announced, c.expected.size());
        setStepFlags(db(), std::vector<QVariant>(OptionRow::StepCount, 1));
    }
}

TEST_F(TotalCalculationTest, EachStepRunsTheProcedureOfItsCommand) {
    setStepFlags(db(), {1, 0, 0, 1, 0});
    run();
    EXPECT_DOUBLE_EQ(labourRate(db()), 7.106);
    EXPECT_FALSE(materialPriced(db()));
    EXPECT_TRUE(buildingFlattened(db()));
    EXPECT_FALSE(installFlattened(db()));

    setStepFlags(db(), {0, 1, 0, 0, 1});
    run();
    EXPECT_TRUE(materialPriced(db()));
    EXPECT_TRUE(installFlattened(db()));
}

TEST_F(TotalCalculationTest, OptionRowsTheTableLacksAreNotTicked) {
    const std::vector<Row> rows = db().readAll(QStringLiteral("xuanxiang"));
    for (size_t i = 4; i < rows.size(); ++i) db().deleteRow(QStringLiteral("xuanxiang"), rows[i].rowid);
    EXPECT_EQ(run(), (QStringList{"labour", "materials"}));
}

// Options the file refuses to give are told by the file and its cause, as every command tells them;
// options that are not there by the command's own text. Nothing runs either way.
TEST_F(TotalCalculationTest, OptionsThatCannotBeReadAreReportedAndNothingRuns) {
    const QString path = db().path();
    const QString file = QDir::toNativeSeparators(path);
    test::FailingReads reads;
    std::optional<test::FileHeldByAnother> held;
    const std::tuple<const char*, std::function<void()>, QString> cases[] = {
        {"the file held by another program",
         [&] { held.emplace(db(), test::FileHeldByAnother::Hold::Exclusive); },
         QStringLiteral("文件 %1 正被其他程序使用。").arg(file)},
        {"a read of the file failing",
         [&] {
             db().exec(QStringLiteral("PRAGMA shrink_memory"));
             reads.arm(path, 1);
         },
         test::UnreadableText(file)},
        {"the options table not there", [&] { db().exec(QStringLiteral("DROP TABLE xuanxiang")); },
         QStringLiteral("工程总计算出错! ")},
    };
    for (const auto& [what, refuse, told] : cases) {
        SCOPED_TRACE(what);
        // Opened again under the layer that fails reads.
        f.ctx.ProjectDatabase.reset();
        f.ctx.ProjectDatabase = Database::openProject(path);
        refuse();
        EXPECT_TRUE(run().isEmpty());
        reads.disarm();
        held.reset();
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("工程总计算"));
        EXPECT_EQ(f.prompter.asked().front().text, told);
        f.prompter.clear();
        EXPECT_EQ(labourRate(db()), -1);
    }
}

// Records, with every message, what the window showed at that moment.
class WatchingPrompter : public Prompter {
  public:
    std::function<void(const QString& title)> onAsk;
    Answer ask(const QString& title, const QString&, Icon, Buttons) override {
        if (onAsk) onAsk(title);
        return Answer::Ok;
    }
};

TEST_F(TotalCalculationTest, TheWindowNamesTheRunningStepCountsTheStepsAndStaysOpen) {
    // A coefficient that fails the flattening of the building step, so a message comes mid-run.
    db().exec(QStringLiteral("UPDATE jdanjiashuru2 SET xs = '(1'"));
    WatchingPrompter prompter;
    AppContext ctx(prompter, f.chooser);
    ctx.ProgramFolder = f.ctx.ProgramFolder;
    ctx.ProjectDatabase = std::move(f.ctx.ProjectDatabase);
    ctx.ProjectIsOpen = true;
    ctx.SharedDatabase = std::move(f.ctx.SharedDatabase);
    ctx.EstimateQuotaDatabase = std::move(f.ctx.EstimateQuotaDatabase);
    ctx.BudgetQuotaDatabase = std::move(f.ctx.BudgetQuotaDatabase);

    QPointer<Formzongjisuan> window = new Formzongjisuan(ctx);
    window->setAttribute(Qt::WA_DeleteOnClose);
    struct Seen {
        QString title, step;
        int value, maximum;
        bool exitEnabled;
    };
    std::vector<Seen> seen;
    prompter.onAsk = [&](const QString& title) {
        seen.push_back({title, window->Label2->text(), window->ProgressBar1->value(),
                        window->ProgressBar1->maximum(), window->Command1->isEnabled()});
    };
    EXPECT_EQ(window->windowTitle(), QStringLiteral("工程总计算"));
    EXPECT_EQ(window->Label1->text(), QStringLiteral("工程总计算 "));
    EXPECT_EQ(window->Command1->text(), QStringLiteral("退出"));
    window->show();
    // 退出 comes back with the last line once the run has ended.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->Command1->isEnabled() && !window->Label2->text().isEmpty(); }));
    // The flattening and the unit prices (they name no quota) failed for their own data: the run
    // went on, and its end names the steps.
    EXPECT_EQ(window->Label2->text(), QStringLiteral("计算结束，以下步骤出错: 计算建筑单价、计算安装单价"));

    // The flattening's message is the one whose moment is known.
    const auto flattening = std::find_if(seen.begin(), seen.end(),
                                         [](const Seen& s) { return s.title == QStringLiteral("单价输入"); });
    ASSERT_NE(flattening, seen.end());
    EXPECT_EQ(flattening->step, QStringLiteral("计算建筑单价"));
    EXPECT_EQ(flattening->value, 3);
    // Every step the program has is ticked in the template.
    const auto steps =
        static_cast<int>(std::count_if(calculationSteps().begin(), calculationSteps().end(),
                                       [](const CalculationStep& step) { return bool(step.run); }));
    EXPECT_EQ(flattening->maximum, steps);
    for (const Seen& s : seen) EXPECT_FALSE(s.exitEnabled);
    EXPECT_EQ(window->ProgressBar1->value(), steps);
    EXPECT_DOUBLE_EQ(labourRate(*ctx.ProjectDatabase), 7.106);
    EXPECT_TRUE(installFlattened(*ctx.ProjectDatabase));

    ASSERT_TRUE(window->Command1->isEnabled());
    QTest::mouseClick(window->Command1, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
}

const QStringList kEverySteps = {"labour", "materials", "mixes", "building", "install",  "part1",
                                 "part2",  "part3",     "part4", "part5",    "estimate", "resources"};

// How a total calculation ends by what its steps reported. A step stopped by its input, or whose
// writes the file refused, ends the run there, since the steps after it read its results; its end
// names the step. A unit price failing for its own data is named too, and the run goes on. Only a
// run without a failure ends on 计算完成.
TEST_F(TotalCalculationTest, AStepThatStoppedEndsTheRunAndTheEndNamesEveryStepThatFailed) {
    struct Case {
        const char* what;
        std::function<void(Database&)> prepare;
        const char* heldFrom;  // the step from which another program reads the project, or none
        QStringList ran;
        QStringList failed;
        bool stopped;
        const char* end;
        const char* cause;  // what every message names, or none
    };
    const Case cases[] = {
        {"clean", giveUnitPricesAQuota, "", kEverySteps, {}, false, "计算完成", ""},
        {"unit prices failing for their own data",
         nullptr,
         "",
         kEverySteps,
         {"计算建筑单价", "计算安装单价"},
         false,
         "计算结束，以下步骤出错: 计算建筑单价、计算安装单价",
         ""},
        {"labour stopped by its input",
         [](Database& db) {
             giveUnitPricesAQuota(db);
             db.exec(QStringLiteral("DELETE FROM man"));
         },
         "",
         {"labour"},
         {"计算人工单价"},
         true,
         "计算中止，以下步骤出错: 计算人工单价",
         ""},
        // The others of the step go on and are stored; the step counts as stopped, since the
        // steps after it read the machine costs it did not store.
        {"a calculation of 计算材料 failing on its own data",
         [](Database& db) {
             giveUnitPricesAQuota(db);
             db.exec(QStringLiteral("DROP TABLE bujjixie"));
         },
         "",
         {"labour", "materials"},
         {"计算材料价格"},
         true,
         "计算中止，以下步骤出错: 计算材料价格",
         ""},
        {"the file read-only",
         [](Database& db) {
             giveUnitPricesAQuota(db);
             db.exec(QStringLiteral("PRAGMA query_only = 1"));
         },
         "",
         {"labour"},
         {"计算人工单价"},
         true,
         "计算中止，以下步骤出错: 计算人工单价",
         "是只读的"},
        {"the building unit prices' commit refused by a reader",
         giveUnitPricesAQuota,
         "building",
         {"labour", "materials", "mixes", "building"},
         {"计算建筑单价"},
         true,
         "计算中止，以下步骤出错: 计算建筑单价",
         "正被其他程序使用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ContextFixture g;
        g.openSharedDatabases();
        Database& project = g.openProject(QStringLiteral("steps.mdb"));
        prepareProject(project);
        if (c.prepare) c.prepare(project);
        std::optional<test::FileHeldByAnother> held;
        QStringList ran;
        TotalCalculationProgress progress;
        progress.stepStarted = [&](const CalculationStep& step, int) {
            ran << step.name;
            if (step.name == QLatin1String(c.heldFrom)) held.emplace(project);
        };
        const TotalCalculationOutcome outcome = RunTotalCalculation(g.ctx, progress);
        held.reset();
        project.exec(QStringLiteral("PRAGMA query_only = 0"));
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(outcome.failedSteps, c.failed);
        EXPECT_EQ(outcome.stopped, c.stopped);
        EXPECT_EQ(TotalCalculationEndText(outcome), QString::fromUtf8(c.end));
        EXPECT_EQ(g.prompter.asked().empty(), c.failed.isEmpty());
        // The file's cause instead of the step's own text, which would send the user to the input.
        for (const auto& asked : g.prompter.asked()) {
            if (!c.cause[0]) continue;
            EXPECT_TRUE(asked.text.contains(QString::fromUtf8(c.cause))) << asked.text.toStdString();
            EXPECT_FALSE(asked.text.contains(QStringLiteral("请检查"))) << asked.text.toStdString();
        }
        EXPECT_FALSE(project.inTransaction());
        if (c.ran.contains(QStringLiteral("materials"))) {
            EXPECT_TRUE(materialPriced(project));
        }
    }
}

// 计算材料 is one step of six calculations: one that fails on its own data shows its own message, with
// the normal cursor, as it did on its own, and the others go on and are stored with the step.
TEST_F(TotalCalculationTest, ACalculationOfTheMaterialsStepFailingOnItsOwnDataSaysSoAndTheOthersAreStored) {
    db().exec(QStringLiteral("DROP TABLE bujjixie"));
    bool hourglass = true;
    f.prompter.push(Prompter::Answer::Ok, [&] { hourglass = QApplication::overrideCursor() != nullptr; });
    findCalculationStep(QStringLiteral("materials"))->run(f.ctx);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("计算补充机械台时"));
    EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("计算补充机械台时出错! "));
    EXPECT_FALSE(hourglass);
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_TRUE(materialPriced(db()));
    EXPECT_FALSE(db().inTransaction());
}

// A run that stopped says so in the window, with its bar where the run stopped.
TEST_F(TotalCalculationTest, TheWindowOfARunThatStoppedNamesTheStepAndShowsHowFarItCame) {
    giveUnitPricesAQuota(db());
    db().exec(QStringLiteral("DELETE FROM man"));
    Formzongjisuan window(f.ctx);
    window.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.Command1->isEnabled() && !window.Label2->text().isEmpty(); }));
    EXPECT_EQ(window.Label2->text(), QStringLiteral("计算中止，以下步骤出错: 计算人工单价"));
    EXPECT_EQ(window.ProgressBar1->value(), 1);
    EXPECT_EQ(window.ProgressBar1->maximum(), OptionRow::StepCount);
    test::expectCaptionsShownWhole(&window);
}

// Another program saving the project beside the program (a second running copy saving the project's
// properties), once in every transaction of a calculation, in both journal modes: its save under way
// as the step begins, or begun between the step's first read and its first write. 计算建筑单价 (as
// calcrun runs it) and 总计算 in its window wait for the save as every statement waits for the file,
// and end with no message and the results of a run on a file no one else writes; every save of the
// other program goes through.
TEST(CalculationBesideAnotherProgram, WaitsForItsSavesAndEndsAsOnAFileNoOneElseWrites) {
    using When = test::OtherProgramSaving::When;
    const std::pair<const char*, std::function<void(AppContext&)>> runs[] = {
        {"计算建筑单价", [](AppContext& ctx) { findCalculationStep(QStringLiteral("building"))->run(ctx); }},
        {"总计算 in its window",
         [](AppContext& ctx) {
             Formzongjisuan window(ctx);
             window.show();
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] { return window.Command1->isEnabled() && !window.Label2->text().isEmpty(); }));
             EXPECT_EQ(window.Label2->text(), QStringLiteral("计算完成"));
         }},
    };
    const auto expectNoMessage = [](test::ContextFixture& g) {
        for (const auto& asked : g.prompter.asked())
            ADD_FAILURE() << asked.title.toStdString() << ": " << asked.text.toStdString();
        g.prompter.clear();
    };
    for (const auto& [what, run] : runs) {
        for (const char* mode : {"delete", "wal"}) {
            for (const When when : {When::UnderWay, When::Midway}) {
                SCOPED_TRACE(std::string(what) + ", " + mode +
                             (when == When::UnderWay ? ", saved under way" : ", saved midway"));
                test::ContextFixture g;
                g.openSharedDatabases();
                Database& made = g.openProject(QStringLiteral("beside.mdb"));
                prepareProject(made);
                giveUnitPricesAQuota(made);
                const QString path = made.path();
                const QString free = g.folder.file(QStringLiteral("free.mdb"));
                g.ctx.ProjectDatabase.reset();
                test::writeFile(free, test::contents(path));
                test::PlainConnection(path).exec(QStringLiteral("PRAGMA journal_mode = %1").arg(mode));

                g.ctx.ProjectDatabase = Database::openProject(free);
                run(g.ctx);
                expectNoMessage(g);
                const test::TableRows expected = test::everyTable(*g.ctx.ProjectDatabase);

                g.ctx.ProjectDatabase = Database::openProject(path);
                Database& project = *g.ctx.ProjectDatabase;
                int saved = 0;
                {
                    test::OtherProgramSaving other(project, when,
                                                   QStringLiteral("UPDATE shuxing SET shuoming = ?1"));
                    run(g.ctx);
                    other.finish();
                    saved = other.saved();
                }
                expectNoMessage(g);
                EXPECT_GT(saved, 0);
                EXPECT_EQ(test::differingTables(expected, test::everyTable(project)),
                          QStringList{QStringLiteral("shuxing")});
                EXPECT_EQ(
                    project.readFirst(QStringLiteral("SELECT shuoming FROM shuxing"))->front().toString(),
                    test::OtherProgramSaving::savedText(saved));
                EXPECT_FALSE(project.inTransaction());
            }
        }
    }
}

class TotalCalculationCommand : public test::MainWindowTest {};

TEST_F(TotalCalculationCommand, MenuEntryAndToolbarButtonRunTheTotalCalculationInItsWindow) {
    openNewProject(QStringLiteral("command.mdb"));
    Database& db = *f.ctx.ProjectDatabase;
    prepareProject(db);
    for (const char* how : {"menu", "toolbar"}) {
        SCOPED_TRACE(how);
        db.editRow(QStringLiteral("man"), db.readAll(QStringLiteral("man")).front().rowid,
                   {{QStringLiteral("price2"), -1.0}});
        // The window is modal: it is watched from the event loop it runs, and closed by 退出.
        // The unit prices name no quota: their steps are named at the end.
        EXPECT_EQ(runTotalCalculationWindow([&] {
                      if (QLatin1String(how) == QLatin1String("menu"))
                          trigger(QStringLiteral("menujszong"));
                      else
                          window->findChild<QToolButton*>(QStringLiteral("Toolbar1_9"))->click();
                  }),
                  QStringLiteral("计算结束，以下步骤出错: 计算建筑单价、计算安装单价"));
        EXPECT_DOUBLE_EQ(labourRate(db), 7.106);
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

// The window ends on 计算完成 with its bar full and its captions whole; the picture is kept when
// ZV_SCREENSHOT_DIR names a folder.
TEST_F(TotalCalculationTest, EndsOnItsCompletionLineWithTheBarFull) {
    giveUnitPricesAQuota(db());
    const QString folder = test::screenshotFolder();
    Formzongjisuan window(f.ctx);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Label2->text() == QStringLiteral("计算完成"); }));
    EXPECT_EQ(window.ProgressBar1->value(), window.ProgressBar1->maximum());
    test::expectCaptionsShownWhole(&window);
    test::saveScreenshot(&window, folder, QStringLiteral("formzongjisuan"));
}

}  // namespace
