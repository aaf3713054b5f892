/*
 * Runs the calcrun runner as a child process on a fresh project and checks its exit status, its
 * standard output and its standard error. Each test builds its arguments with withFolder, which
 * puts the program folder option in front of the project and the steps. calcrun then starts the
 * runner in a prepared environment, waits for it and splits both outputs into non-empty lines.
 * Standard output carries one timing line per step that ran, and standard error carries messages
 * as title and text. The exit status is 0 for no failures, 3 for item failures the run went past,
 * 1 for a step or project that stopped the run, and 2 for bad arguments.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/database.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// The runner is built into the program folder of the build, beside the program.
QString calcrunPath() {
    // The path is taken from the test program's own folder, so SetUp checks that the runner is
    // executable before any test uses it.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/calcrun");
}

// exitCode stays -1 when the runner timed out or did not exit normally, so neither case can pass
// for a real status.
struct RunResult {
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

class CalcrunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(calcrunPath()).isExecutable()) << qPrintable(calcrunPath());
        // Each test gets a new project file inside the fixture's program folder.
        project = folder.newProject(QStringLiteral("run.mdb"));
    }

    // The second argument, when it is not empty, supplies the program folder through
    // ZARNVALE_PROGRAM_DIR instead of the command line.
    RunResult calcrun(const QStringList& args, const QString& programDirFromEnvironment = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any inherited value is removed first, so only the tests that ask for it can give the
        // runner its folder this way.
        env.remove(QStringLiteral("ZARNVALE_PROGRAM_DIR"));
        if (!programDirFromEnvironment.isEmpty())
            env.insert(QStringLiteral("ZARNVALE_PROGRAM_DIR"), programDirFromEnvironment);
        // A runtime folder of its own keeps Qt's note about a missing one off standard error.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The offscreen platform plugin lets the runner start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(calcrunPath(), args);
        RunResult run;
        // On a timeout the result keeps exit code -1 and empty outputs, which fails the caller's
        // expectations.
        if (!process.waitForFinished(120000)) return run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // SkipEmptyParts drops the empty piece after the final newline, so "labour 0.12\n" gives
        // exactly one line.
        run.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        run.err = QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return run;
    }
    // For example, {project, "labour"} becomes {"--program-dir", folder, project, "labour"}.
    QStringList withFolder(const QStringList& rest) {
        return QStringList{QStringLiteral("--program-dir"), folder.path()} + rest;
    }
    // Grade 1's labour rate, set to a value the labour calculation never leaves.
    void spoilLabourRate() {
        auto db = Database::open(project);
        // After a run, a value other than -1 shows that the labour step ran and wrote its result.
        db->exec(QStringLiteral("UPDATE man SET price2 = -1"));
    }
    double labourRate() {
        auto db = Database::open(project);
        // This reads price2 of the first row of man, the row that spoilLabourRate changes.
        return db->readAll(QStringLiteral("man")).front().value(QStringLiteral("price2")).toDouble();
    }

    test::ProgramFolder folder;
    QTemporaryDir runtime;
    QString project;
};

// The rate is spoiled first, so finding 7.106 afterwards proves that the labour step recomputed
// it.
TEST_F(CalcrunTest, EveryStepRunsOnAFreshProjectWithOneTimingLineEach) {
    spoilLabourRate();
    const QStringList steps = {"labour", "materials", "mixes", "building", "install", "part1",
                               "part2",  "part3",     "part4", "part5",    "total"};
    const RunResult run = calcrun(withFolder(QStringList{project} << steps));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err.join(u'\n'));
    ASSERT_EQ(run.out.size(), steps.size()) << qPrintable(run.out.join(u'\n'));
    // A line must be a lowercase step name, one space and a decimal number, e.g. "part3 0.042".
    // The loop also requires the lines to come in the order the steps were given.
    static const QRegularExpression timing(QStringLiteral("^([a-z0-9]+) (\\d+\\.\\d+)$"));
    for (int i = 0; i < steps.size(); ++i) {
        const auto match = timing.match(run.out[i]);
        ASSERT_TRUE(match.hasMatch()) << qPrintable(run.out[i]);
        EXPECT_EQ(match.captured(1), steps[i]);
    }
    EXPECT_DOUBLE_EQ(labourRate(), 7.106);
    // The part costs wrote their root rows.
    auto db = Database::open(project);
    // Each of these five tables must hold exactly one row after the part steps.
    for (const char* table : {"jianzhu1", "jidian1", "jinjie1", "linshi1", "qita1"})
        EXPECT_EQ(db->count(QString::fromLatin1(table)), 1) << table;
}

TEST_F(CalcrunTest, MessagesGoToStandardErrorAsTitleAndText) {
    {
        // The block closes the database before the runner opens the same project.
        auto db = Database::open(project);
        // The line row links to its unit price by the id that addRow returns, not by the unit
        // price's number 3. Its unbalanced coefficient "(1" is what makes the input step report.
        const qint64 faulty = db->addRow(QStringLiteral("jdanjiashuru1"), {{QStringLiteral("nn"), 3}});
        db->addRow(QStringLiteral("jdanjiashuru2"),
                   {{QStringLiteral("nn"), faulty}, {QStringLiteral("xs"), QStringLiteral("(1")}});
        // Unit price 40000 gets no quota lines, and the building step reports it by its number.
        db->addRow(QStringLiteral("jdanjiashuru1"), {{QStringLiteral("nn"), 40000}});
    }
    const RunResult run = calcrun(withFolder({project, QStringLiteral("building")}));
    // The run went on past the failures, and says that there were some.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("单价输入: 数据输入有错误，请改正！")))
        << qPrintable(run.err.join(u'\n'));
    EXPECT_TRUE(run.err.contains(QStringLiteral("计算建筑单价: 建筑工程单价第[40000]号有错误!")))
        << qPrintable(run.err.join(u'\n'));
    // The step still writes its timing line even though it reported failures.
    ASSERT_EQ(run.out.size(), 1);
    EXPECT_TRUE(run.out[0].startsWith(QStringLiteral("building ")));

    // building=N: the unit-price window's 计算 of that one unit price.
    const RunResult single = calcrun(withFolder({project, QStringLiteral("building=40000")}));
    // A single unit price fails the same way, and its timing line is named by the whole argument.
    EXPECT_EQ(single.exitCode, 3);
    EXPECT_TRUE(single.err.contains(QStringLiteral("计算建筑单价: 建筑工程单价第[40000]号有错误!")))
        << qPrintable(single.err.join(u'\n'));
    ASSERT_EQ(single.out.size(), 1);
    EXPECT_TRUE(single.out[0].startsWith(QStringLiteral("building=40000 ")));
}

// The exit status tells a run without failures (0) from one whose steps reported failures of their
// items' own data and went on (3) and from one a step stopped (1): the steps after that one do not
// run, as in the total calculation, since they read its results.
TEST_F(CalcrunTest, TheExitStatusSaysWhetherAStepReportedAFailureOrStopped) {
    // spoil is an SQL statement run on the project before the steps. timed lists, in order, the
    // step names expected on standard output.
    struct Case {
        const char* what;
        const char* spoil;  // a statement run on the project first, or none
        QStringList steps;
        int exitCode;
        QStringList timed;  // the steps that wrote their time
    };
    const Case cases[] = {
        {"no failure", "", {"labour", "mixes"}, 0, {"labour", "mixes"}},
        {"a unit price failing for its own data",
         "INSERT INTO jdanjiashuru1 (nn) VALUES (40000)",
         {"building", "mixes"},
         3,
         {"building", "mixes"}},
        {"the same in the total calculation",
         "INSERT INTO jdanjiashuru1 (nn) VALUES (40000)",
         {"total"},
         3,
         {"total"}},
        {"labour stopped by its input", "DELETE FROM man", {"labour", "mixes"}, 1, {"labour"}},
        {"the same in the total calculation", "DELETE FROM man", {"total", "mixes"}, 1, {"total"}},
        // Its other calculations go on; the steps after it would read the machine costs it lacks.
        {"a calculation of 计算材料 failing on its own data",
         "DROP TABLE bujjixie",
         {"materials", "mixes"},
         1,
         {"materials"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new project, so one case's spoil cannot reach the next.
        project = folder.newProject(QStringLiteral("status.mdb"));
        // The first character is zero only for an empty statement, and then the project is left as
        // created.
        if (c.spoil[0]) Database::open(project)->exec(QString::fromUtf8(c.spoil));
        const RunResult run = calcrun(withFolder(QStringList{project} << c.steps));
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err.join(u'\n'));
        QStringList timed;
        // The text before the first space is the step name of a timing line.
        for (const QString& line : run.out) timed << line.section(u' ', 0, 0);
        EXPECT_EQ(timed, c.timed);
        // Standard error must be empty exactly when the run ended with status 0.
        EXPECT_EQ(run.err.isEmpty(), c.exitCode == 0) << qPrintable(run.err.join(u'\n'));
    }
}

TEST_F(CalcrunTest, BadArgumentsAndProjectsThatWillNotOpenStopBeforeAnyStep) {
    // The project is a text file with the database's extension, so that the open fails on its
    // content and not on its name.
    QFile text(folder.file(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database\n");
    text.close();
    QTemporaryDir emptyFolder;
    // The rate stays spoiled through every case, so the final check shows that no labour step ran
    // in any of them.
    spoilLabourRate();

    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
    };
    // Argument errors give 2, while a project or program folder that cannot be used gives 1. In
    // every case standard output stays empty and standard error does not.
    const Case cases[] = {
        {"no arguments", {}, 2},
        {"no step", withFolder({project}), 2},
        {"an unknown step after a good one", withFolder({project, "labour", "bogus"}), 2},
        {"one unit price of no kind", withFolder({project, "labour", "part1=3"}), 2},
        {"one unit price without its number", withFolder({project, "labour", "building=x"}), 2},
        {"a program folder option without its folder", {"--program-dir"}, 2},
        {"a missing project", withFolder({folder.file("missing.mdb"), "labour"}), 1},
        {"a project that is no database", withFolder({text.fileName(), "labour"}), 1},
        {"a program folder without the shared databases",
         {"--program-dir", emptyFolder.path(), project, "labour"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = calcrun(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out.join(u'\n'));
        EXPECT_FALSE(run.err.isEmpty());
    }
    EXPECT_EQ(labourRate(), -1);
}

// No --program-dir is given here, so the folder can only come from the environment variable.
TEST_F(CalcrunTest, TheProgramFolderCanComeFromTheEnvironment) {
    const RunResult run = calcrun({project, QStringLiteral("mixes")}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.size(), 1);
}

}  // namespace
