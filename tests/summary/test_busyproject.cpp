#include <gtest/gtest.h>

#include "app/totalcalculation.h"
#include "common/database.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// Another program reads the project while a calculation writes it: the calculation cannot commit.
// It says so with its own message instead of reporting success, the file keeps the results of the
// run before, and once the reader has gone the same calculation stores its results again.
TEST(BusyProject, ACalculationWhoseCommitIsRefusedSaysSoAndTheEarlierResultsStay) {
    const struct {
        const char* step;
        const char* title;
        const char* text;  // the start of its first message
    } cases[] = {
        {"labour", "人工单价计算", "人工单价计算出错,请检查人工输入！"},
        {"materials", "计算补充机械台时", "计算补充机械台时出错! "},
        {"building", "计算建筑单价", "操作出错! "},  // one transaction for the whole run
        {"part1", "计算建筑工程", "计算建筑工程费用出错! "},
        {"estimate", "计算总概算", "计算总概算出错! "},
        {"resources", "计算人工、材料汇总", "计算人工、材料汇总出错! "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        test::ContextFixture f;
        f.openSharedDatabases();
        Database& project = f.openProject(QStringLiteral("busy.mdb"));
        const CalculationStep* step = findCalculationStep(QString::fromLatin1(c.step));
        ASSERT_TRUE(step);
        step->run(f.ctx);
        for (const auto& asked : f.prompter.asked())
            ADD_FAILURE() << asked.title.toStdString() << asked.text.toStdString();
        f.prompter.clear();
        const QByteArray before = test::contents(project.path());

        {
            test::FileHeldByAnother reader(project);
            step->run(f.ctx);
            ASSERT_FALSE(f.prompter.asked().empty());
            EXPECT_EQ(f.prompter.asked()[0].title, QString::fromUtf8(c.title));
            EXPECT_TRUE(f.prompter.asked()[0].text.startsWith(QString::fromUtf8(c.text)))
                << f.prompter.asked()[0].text.toStdString();
            EXPECT_EQ(test::contents(project.path()), before);
            EXPECT_FALSE(project.inTransaction());
        }
        f.prompter.clear();
        step->run(f.ctx);
        EXPECT_TRUE(f.prompter.asked().empty());
    }
}

}  // namespace
