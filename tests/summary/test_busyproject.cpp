#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>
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

// Another program holding the project file while a command writes it. The command's run takes the
// hold through take(): at its start, or at the point of the run a case names.
class Holder {
  public:
    Holder(Database& project, test::FileHeldByAnother::Hold hold) : project_(project), hold_(hold) {}
    // Arms the holder: the next take() holds the file.
    void arm() { armed_ = true; }
    void take() {
        if (!armed_ || held_) return;
        atHold_ = test::contents(project_.path());
        held_.emplace(project_, hold_);
    }
    bool held() const { return held_.has_value(); }
    // The file's bytes when the hold began: what the command had committed by then.
    const QByteArray& atHold() const { return atHold_; }
    void release() {
        held_.reset();
        armed_ = false;
    }

  private:
    Database& project_;
    test::FileHeldByAnother::Hold hold_;
    bool armed_ = false;
    QByteArray atHold_;
    std::optional<test::FileHeldByAnother> held_;
};

struct Message {
    const char* title;
    const char* text;  // the start of the text
};

// What each case puts into the template project so that its command has rows to write.

void addMachineGroup(test::ContextFixture& f) {
    Database& db = *f.ctx.ProjectDatabase;
    db.addRow(QStringLiteral("bujjixie"), {{QStringLiteral("nn"), 1101},
                                           {QStringLiteral("name"), QStringLiteral("机")},
                                           {QStringLiteral("unit"), QStringLiteral("台时")},
                                           {QStringLiteral("zhejiu"), 3}});
    db.addRow(QStringLiteral("bujjixiezushi"), {{QStringLiteral("nn"), 1201},
                                                {QStringLiteral("name"), QStringLiteral("组")},
                                                {QStringLiteral("unit"), QStringLiteral("组时")},
                                                {QStringLiteral("kindt"), 1},
                                                {QStringLiteral("n1"), 1101},
                                                {QStringLiteral("m1"), 2}});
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

// Another program reads (or writes) the project while a command writes it: the command cannot
// commit (or write). Every step of the command says so with its own message instead of reporting
// success, the file keeps what the command had committed when the hold began, and once the other
// program has gone the same command runs through without a message.
TEST(BusyProject, EveryStepWhoseWritesAreRefusedSaysSoAndTheFileKeepsWhatWasCommitted) {
    using Hold = test::FileHeldByAnother::Hold;
    const struct {
        const char* name;
        Hold hold;
        std::function<void(test::ContextFixture&)> seed;
        std::function<void(test::ContextFixture&, Holder&)> run;
        std::vector<Message> messages;
        bool holdTakenByRun = false;  // the run takes the hold itself, midway
        bool runFirst = true;         // a run without the hold first leaves results to replace
        std::function<void(Database&)> stored = nullptr;  // what the run stores once the file is free
    } cases[] = {
        {"labour",
         Hold::Read,
         nullptr,
         [](auto& f, auto&) { runStep(f, "labour"); },
         {{"人工单价计算", "人工单价计算出错,请检查人工输入！"}}},
        // 计算材料 runs six calculations, each with its own message.
        {"materials",
         Hold::Read,
         [](auto& f) {
             addMachineGroup(f);
             addMaterials(f);
             addWaterPump(f);
         },
         [](auto& f, auto&) { runStep(f, "materials"); },
         {{"计算补充机械台时", "计算补充机械台时出错! "},
          {"计算机械组时", "计算机械组时出错! "},
          {"材料价格计算", "材料价格计算出错,请检查!"},
          {"计算电价格", "计算电单价出错! "},
          {"计算水价格", "计算水单价出错! "},
          {"计算风价格", "计算风单价出错! "}}},
        {"mixes",
         Hold::Read,
         addMix,
         [](auto& f, auto&) { runStep(f, "mixes"); },
         {{"计算混凝土的价格", "计算混凝土单价出错! "}}},
        // The flattening, the machine costs and the loop are one transaction: one refused commit.
        {"building",
         Hold::Read,
         addMachineGroup,
         [](auto& f, auto&) { runStep(f, "building"); },
         {{"计算建筑单价", "操作出错! "}}},
        // Held once the loop has begun: only the loop's commit is refused.
        {"unit-price loop",
         Hold::Read,
         addInstallUnitPrice,
         [](auto& f, Holder& holder) { CalcAllInstallUnitPrices(f.ctx, [&](int, int) { holder.take(); }); },
         {{"计算安装单价", "操作出错! "}},
         true,
         true,
         [](Database& db) { EXPECT_EQ(db.readAll(QStringLiteral("adanjia1")).size(), 1u); }},
        {"part1",
         Hold::Read,
         nullptr,
         [](auto& f, auto&) { runStep(f, "part1"); },
         {{"计算建筑工程", "计算建筑工程费用出错! "}}},
        // The yearly investment, then the fund flow with the total estimate table.
        {"estimate",
         Hold::Read,
         nullptr,
         [](auto& f, auto&) { runStep(f, "estimate"); },
         {{"计算总概算", "计算总概算出错! "}, {"计算总概算", "计算总概算出错! "}}},
        // One commit for the whole command.
        {"resources",
         Hold::Read,
         nullptr,
         [](auto& f, auto&) { runStep(f, "resources"); },
         {{"计算人工、材料汇总", "计算人工、材料汇总出错! "}}},
        // No write at all: the four parts' quantity sums, the project's, then the resource summary.
        {"resources, file written by another",
         Hold::Write,
         nullptr,
         [](auto& f, auto&) { runStep(f, "resources"); },
         {{"计算工程量汇总", "计算工程量汇总出错! "},
          {"计算工程量汇总", "计算工程量汇总出错! "},
          {"计算工程量汇总", "计算工程量汇总出错! "},
          {"计算工程量汇总", "计算工程量汇总出错! "},
          {"计算工程量汇总", "计算工程量汇总出错! "},
          {"计算人工、材料汇总", "计算人工、材料汇总出错! "}}},
        {"material list",
         Hold::Read,
         addMix,
         [](auto& f, auto&) { BuildMaterialList(f.ctx); },
         {{"统计材料", "统计材料出错! "}}},
        {"quota view",
         Hold::Read,
         addBuildingQuota,
         [](auto& f, auto&) {
             WriteQuotaView(f.ctx, QuotaKind::Building, QuotaBook::Supplementary, QStringLiteral("B1"),
                            QStringLiteral("B1"));
         },
         {{"定额导航_2", "操作出错! "}}},
        {"sort records",
         Hold::Read,
         addPartRows,
         [](auto& f, auto&) { pressPartCommand(f, PartCommand::Sort); },
         {{"建筑工程输入", "操作出错! "}},
         false,
         false,
         [](Database& db) {
             EXPECT_EQ(partNumbers(db), (QStringList{"1", "2", "3"}));
         }},
        {"delete records",
         Hold::Read,
         addPartRows,
         [](auto& f, auto&) { pressPartCommand(f, PartCommand::Delete); },
         {{"建筑工程输入", "操作出错! "}},
         false,
         false,
         [](Database& db) {
             EXPECT_EQ(partNumbers(db), (QStringList{"3", "7"}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ContextFixture f;
        f.openSharedDatabases();
        Database& project = f.openProject(QStringLiteral("busy.mdb"));
        if (c.seed) c.seed(f);
        Holder holder(project, c.hold);
        if (c.runFirst) {
            c.run(f, holder);
            expectNoMessage(f);
        }

        holder.arm();
        if (!c.holdTakenByRun) holder.take();
        c.run(f, holder);
        ASSERT_TRUE(holder.held());
        const auto& asked = f.prompter.asked();
        EXPECT_EQ(asked.size(), c.messages.size());
        for (size_t i = 0; i < std::min(asked.size(), c.messages.size()); ++i) {
            EXPECT_EQ(asked[i].title, QString::fromUtf8(c.messages[i].title)) << i;
            EXPECT_TRUE(asked[i].text.startsWith(QString::fromUtf8(c.messages[i].text)))
                << i << ' ' << asked[i].text.toStdString();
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

}  // namespace
