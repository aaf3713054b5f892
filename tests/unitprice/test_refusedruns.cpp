#include <gtest/gtest.h>

#include <QDir>
#include <cstdio>
#include <functional>
#include <optional>

#include "common/database.h"
#include "support/failingreads.h"
#include "support/fixtures.h"
#include "unitprice/flattening.h"

using namespace zv;

namespace {

// A project whose building and installation unit prices all calculate: each names a supplementary
// quota of labour, and a machine group gives the machine-cost rebuild rows to write.
class RefusedRun {
  public:
    RefusedRun() {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("refused.mdb"));
        Database& db = project();
        db.addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")},
                                            {QStringLiteral("unit"), QStringLiteral("m3")},
                                            {QStringLiteral("unitc"), 100.0},
                                            {QStringLiteral("day3"), 10.0}});
        db.addRow(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("A1")},
                                            {QStringLiteral("unit"), QStringLiteral("台")},
                                            {QStringLiteral("day3"), 5.0}});
        test::addMachineGroup(db);
        addUnitPrices(1, 20);
    }
    // Building and installation unit prices first to last, each with one quota line.
    void addUnitPrices(int first, int last) {
        Database& db = project();
        for (int nn = first; nn <= last; ++nn) {
            const qint64 building =
                db.addRow(QStringLiteral("jdanjiashuru1"),
                          {{QStringLiteral("nn"), nn},
                           {QStringLiteral("name"), QStringLiteral("建筑%1").arg(nn)},
                           {QStringLiteral("fei"), QStringLiteral("01、枢纽土石方工程")}});
            db.addRow(QStringLiteral("jdanjiashuru2"),
                      {{QStringLiteral("nn"), building}, {QStringLiteral("de"), QStringLiteral("B1")}});
            const qint64 install = db.addRow(QStringLiteral("adanjiashuru1"),
                                             {{QStringLiteral("nn"), nn},
                                              {QStringLiteral("name"), QStringLiteral("安装%1").arg(nn)},
                                              {QStringLiteral("de"), QStringLiteral("A1")}});
            db.addRow(QStringLiteral("adanjiashuru2"),
                      {{QStringLiteral("nn"), install}, {QStringLiteral("cprice"), 10.0}});
        }
    }
    Database& project() { return *f.ctx.ProjectDatabase; }
    // Labour and machines at other rates and long names: a run from here on stores other results,
    // each row longer than before, so that the file has to grow wherever the run writes. Compacted,
    // so that the run finds no free page in it.
    void changeInputs() {
        Database& db = project();
        db.exec(QStringLiteral("UPDATE man SET price2 = price2 + 1"));
        db.exec(QStringLiteral("UPDATE bujjixie SET zhejiu = zhejiu + 1"));
        const QString longer = QString(400, u'长');
        for (const char* table : {"jdanjiashuru1", "adanjiashuru1"})
            db.exec(QStringLiteral("UPDATE %1 SET name = name || ?").arg(QString::fromLatin1(table)),
                    {longer});
        db.exec(QStringLiteral("VACUUM"));
    }
    void expectNoMessage() {
        for (const auto& asked : f.prompter.asked())
            ADD_FAILURE() << asked.title.toStdString() << ": " << asked.text.toStdString();
        f.prompter.clear();
    }

    test::ContextFixture f;
};

struct UnitPriceRun {
    const char* what;
    const char* title;
    std::function<void(AppContext&)> run;
};

const UnitPriceRun kRuns[] = {
    {"building, 全部计算", "计算建筑单价", [](AppContext& ctx) { CalcAllBuildingUnitPrices(ctx); }},
    {"installation, 全部计算", "计算安装单价", [](AppContext& ctx) { CalcAllInstallUnitPrices(ctx); }},
    {"building, a few selected", "计算建筑单价",
     [](AppContext& ctx) {
         CalcSelectedBuildingUnitPrices(ctx, {3, 17, 9, 20});
     }},
    {"installation, a few selected", "计算安装单价",
     [](AppContext& ctx) {
         CalcSelectedInstallUnitPrices(ctx, {2, 11, 18});
     }},
    // 计算 of the unit-price window: the flattening, the machine costs and that one unit price.
    {"one unit price's 计算", "计算建筑单价",
     [](AppContext& ctx) { CalcSelectedBuildingUnitPrices(ctx, {12}); }},
};

// The disk fills at every point of a unit-price run in turn, from its first write to its commit:
// each time the run ends there with one message naming the full disk, and the project holds what
// it held before, every table of it, results, flattened inputs and machine costs alike. With room
// enough the run stores its new results.
TEST(RefusedUnitPriceRun, AFullDiskAnywhereInTheRunEndsItWithOneMessageAndTheOldResults) {
    for (const UnitPriceRun& r : kRuns) {
        SCOPED_TRACE(r.what);
        RefusedRun p;
        Database& db = p.project();
        r.run(p.f.ctx);
        p.expectNoMessage();
        p.changeInputs();
        const test::TableRows before = test::everyTable(db);

        const int refused = test::RunAsTheDiskFills(
            p.f, [&] { r.run(p.f.ctx); },
            [&](const auto& asked) {
                test::expectFullDiskRefusal(asked, QString::fromUtf8(r.title), db, before);
            });
        EXPECT_GT(refused, 0);
        EXPECT_FALSE(test::differingTables(before, test::everyTable(db)).isEmpty());
    }
}

// Another program reads the project while the building unit prices run: the run cannot store its
// results and says why, once; the project keeps what it held, every table of it. Once the other
// program has gone, the same run stores what it stores on a file no one else reads.
TEST(RefusedUnitPriceRun, AReaderDuringTheRunEndsItWithTheCauseAndARerunIsAsOnAFreeFile) {
    RefusedRun p;
    CalcAllBuildingUnitPrices(p.f.ctx);
    p.expectNoMessage();
    p.changeInputs();
    Database& db = p.project();
    const test::TableRows before = test::everyTable(db);
    const QString free = p.f.folder.file(QStringLiteral("free.mdb"));
    test::writeFile(free, test::contents(db.path()));

    std::optional<test::FileHeldByAnother> reader;
    CalcAllBuildingUnitPrices(p.f.ctx, [&](int done, int) {
        if (done == 5 && !reader) reader.emplace(db);
    });
    ASSERT_TRUE(reader);
    const auto& asked = p.f.prompter.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().title, QStringLiteral("计算建筑单价"));
    EXPECT_EQ(asked.front().text,
              QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(db.path())));
    EXPECT_EQ(test::differingTables(before, test::everyTable(db)), QStringList());
    EXPECT_FALSE(db.inTransaction());

    reader.reset();
    p.f.prompter.clear();
    CalcAllBuildingUnitPrices(p.f.ctx);
    p.expectNoMessage();
    const test::TableRows rerun = test::everyTable(db);
    EXPECT_FALSE(test::differingTables(before, rerun).isEmpty());

    p.f.ctx.ProjectDatabase = Database::open(free);
    CalcAllBuildingUnitPrices(p.f.ctx);
    p.expectNoMessage();
    EXPECT_EQ(test::differingTables(rerun, test::everyTable(*p.f.ctx.ProjectDatabase)), QStringList());
}

// One read of the project fails, once, at each point of a building unit-price run of 300 unit
// prices in turn, as when a sector of the disk or a network share cannot be read: the run ends there
// with one message naming the file and the cause, and the project holds what it held before, every
// table of it; or the failing read came where the run could still go on whole.
TEST(RefusedUnitPriceRun, AReadThatFailsAnywhereInTheRunEndsItWithTheCauseOrLeavesTheRunWhole) {
    test::FailingReads reads;
    RefusedRun p;
    p.addUnitPrices(21, 300);
    CalcAllBuildingUnitPrices(p.f.ctx);
    p.expectNoMessage();
    p.changeInputs();
    const test::ReadPoints points = test::RunAtEachFailingRead(
        p.f, reads, [&] { CalcAllBuildingUnitPrices(p.f.ctx); }, QStringLiteral("计算建筑单价"));
    std::printf("read points %d: %d ended with the old results and the cause, %d with the new\n",
                points.tried, points.old, points.tried - points.old);
    EXPECT_GT(points.tried, 100);
    EXPECT_GT(points.old, 0);
}

}  // namespace
