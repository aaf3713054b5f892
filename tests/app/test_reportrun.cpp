#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "common/database.h"
#include "common/prompter.h"
#include "reportrunner.h"
#include "reports/pricereports.h"
#include "support/failingreads.h"
#include "support/fixtures.h"

namespace zv {
namespace {

std::vector<ScriptedPrompter::Asked> criticals(const ScriptedPrompter& prompter) {
    std::vector<ScriptedPrompter::Asked> found;
    for (const auto& a : prompter.asked())
        if (a.icon == Prompter::Icon::Critical) found.push_back(a);
    return found;
}

// One read of the project fails, once, at each point of a run of every report the runner knows and
// the analysis sheets, the open and the reading of the report options among them: the run ends with
// exit status 1 and one message naming the file, never with 0 over a report drawn from part of its
// rows (or none), and never with a failure escaping it, which would end the process by a signal.
TEST(ReportRunner, AReadThatFailsAnywhereEndsTheRunWithStatusOneAndTheFile) {
    test::ProgramFolder folder;
    const QString project = folder.newProject(QStringLiteral("run.mdb"));
    {
        auto db = Database::open(project);
        db->addRow(QStringLiteral("jcailiao1"),
                   {{"nn", 7}, {"name", QStringLiteral("水泥")}, {"price4", 312.3456}});
        for (int nn : {1, 2}) {
            db->addRow(QStringLiteral("jdanjia1"),
                       {{"nn", nn}, {"name", QStringLiteral("土方开挖")}, {"price2", 14.925}});
            db->addRow(QStringLiteral("jdanjia2"), {{"nn", nn}, {"kindm", 0}, {"kindc", 0}});
        }
    }
    QTemporaryDir out;
    QStringList args = {QStringLiteral("--program-dir"), folder.path(), project, out.path()};
    for (const NamedReport& r : namedReports()) args << QString::fromLatin1(r.name);
    args << QStringLiteral("sheets");

    test::FailingReads reads;
    ScriptedPrompter prompter;
    reads.arm(project, 0);
    EXPECT_EQ(bench::RunReports(args, prompter), 0);
    reads.disarm();
    for (const auto& a : criticals(prompter))
        ADD_FAILURE() << a.title.toStdString() << ' ' << a.text.toStdString();
    const int count = reads.reads();
    const QString file = QDir::toNativeSeparators(project);
    int unreadable = 0, byTheOptions = 0;
    for (int point = 1; point <= count; ++point) {
        SCOPED_TRACE(point);
        prompter.clear();
        reads.arm(project, point);
        int status = -1;
        EXPECT_NO_THROW(status = bench::RunReports(args, prompter));
        reads.disarm();
        EXPECT_TRUE(reads.failed());
        EXPECT_EQ(status, 1);
        const auto told = criticals(prompter);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told.front().text.contains(file)) << told.front().text.toStdString();
        unreadable += told.front().text.contains(QStringLiteral("无法读取"));
        byTheOptions += told.front().title == QStringLiteral("reportrun") && prompter.asked().size() > 1;
    }
    std::printf(
        "read points %d: each exit status 1 with the file named, %d as unreadable, %d after a report\n",
        count, unreadable, byTheOptions);
    EXPECT_GT(count, 20);
}

// Another program commits a change of the options' decimals and of the fund flow together just before
// the runner reads the options: the PDF shows the state before that commit, never the new figures in
// the old format nor the old in the new. In either journal mode the commit goes through at once: the
// runner holds nothing of the project while it forms the report.
TEST(ReportRunner, AReportIsOneStateOfTheProjectWhileAnotherProgramCommits) {
    test::ProgramFolder folder;
    const QString project = folder.newProject(QStringLiteral("run.mdb"));
    Database::open(project)->exec(QStringLiteral("UPDATE zongliuliang SET heji = 1234.56789"));
    QTemporaryDir out;
    ScriptedPrompter prompter;
    const auto run = [&] {
        EXPECT_EQ(bench::RunReports({project, out.path(), QStringLiteral("fundflow")}, prompter), 0);
        return test::pdfPages(QDir(out.path()).filePath(QStringLiteral("fundflow.pdf")))
            .join(u'|')
            .toStdString();
    };
    test::ExpectOneStateWhileTheFundFlowChanges(
        project, [&] { Database::open(project)->exec(QStringLiteral("PRAGMA journal_mode = WAL")).next(); },
        run, "the runner");
    for (const auto& a : prompter.asked()) ADD_FAILURE() << a.text.toStdString();
}

}  // namespace
}  // namespace zv
