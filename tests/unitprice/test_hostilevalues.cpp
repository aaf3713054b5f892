#include <gtest/gtest.h>

#include <QString>
#include <exception>
#include <iterator>
#include <string>
#include <tuple>

#include "app/totalcalculation.h"
#include "common/database.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// Values a file made elsewhere can hold where the program reads a number: beyond every whole-number
// type, infinities (1e999 is stored as one), text that reads as no number, and a blob.
const char* const kHostileValues[] = {"-1e20", "1e20", "9e999", "-9e999", "'NaN'", "x'00'"};

// A place in a project file where a number read from the file becomes a count, a code or an index,
// planted through SQL with %1 standing for the value.
struct Place {
    const char* what;
    const char* sql;
};

const Place kPlaces[] = {
    {"a machine slot of an installation result",
     "INSERT INTO adanjia2 (nn, kindm, kindc, n1) VALUES (1, 0, 1, %1)"},
    {"a machine slot after the materials",
     "INSERT INTO adanjia2 (nn, kindm, kindc, n1, n2) VALUES (1, 1, 1, 2, %1)"},
    {"a machine slot of a building result",
     "INSERT INTO jdanjia2 (nn, kindm, kindc, n1) VALUES (1, 0, 1, %1)"},
    {"the line counts of a result", "INSERT INTO adanjia2 (nn, kindm, kindc, n1) VALUES (1, %1, %1, 1008)"},
    {"the line count of a supplementary quota", "UPDATE bujde SET kindt = %1 WHERE number = 'B1'"},
    {"a resource code of a supplementary quota", "UPDATE bujde SET n1 = %1 WHERE number = 'B1'"},
    {"the member count of a machine group",
     "INSERT INTO bujjixiezushi (nn, name, kindt, n1, m1) VALUES (8501, 'g', %1, 1008, 1)"},
    {"a member code of a machine group",
     "INSERT INTO bujjixiezushi (nn, name, kindt, n1, m1) VALUES (8501, 'g', 1, %1, 1)"},
    {"a unit price's number", "UPDATE jdanjiashuru1 SET nn = %1"},
    {"a part item's unit price",
     "INSERT INTO jianzhu (xu, number, name, num, hao) VALUES (2, '1', 'i', 2, %1)"},
    {"a part item's heading reference",
     "INSERT INTO jianzhu (xu, number, name, num, hao, fuzhu) VALUES (2, '1', 'i', 2, '1', %1)"},
    {"a part item's quantity column",
     "INSERT INTO jianzhu (xu, number, name, num, hao, gcl) VALUES (2, '1', 'i', 2, '1', %1)"},
    {"a part item's place", "INSERT INTO jianzhu (xu, number, name, num, hao) VALUES (%1, '1', 'i', 2, '1')"},
    {"the construction period", "UPDATE xuanxiang SET x1 = %1"},
};

// A project made from the template with one building unit price on a supplementary quota of one
// material, one machine and one machine group, so that every calculation step has rows to read; a
// place of it then holds each hostile value in turn and every step runs over it.
class HostileProject : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        Database& db = f.openProject(QStringLiteral("hostile.mdb"));
        db.addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B1")},
                                            {QStringLiteral("unit"), QStringLiteral("m3")},
                                            {QStringLiteral("kindt"), 3},
                                            {QStringLiteral("n1"), 20},
                                            {QStringLiteral("m1"), 2.0},
                                            {QStringLiteral("n2"), 1008},
                                            {QStringLiteral("m2"), 0.5},
                                            {QStringLiteral("n3"), 8501},
                                            {QStringLiteral("m3"), 0.25}});
        const qint64 header = db.addRow(
            QStringLiteral("jdanjiashuru1"),
            {{QStringLiteral("nn"), 1}, {QStringLiteral("fei"), QStringLiteral("01、枢纽土石方工程")}});
        db.addRow(QStringLiteral("jdanjiashuru2"),
                  {{QStringLiteral("nn"), header}, {QStringLiteral("de"), QStringLiteral("B1")}});
        db.addRow(QStringLiteral("adanjiashuru1"), {{QStringLiteral("nn"), 2}});
        db.addRow(QStringLiteral("jianzhu"), {{QStringLiteral("xu"), 1},
                                              {QStringLiteral("bianhao"), QStringLiteral("一")},
                                              {QStringLiteral("number"), QStringLiteral("1")},
                                              {QStringLiteral("name"), QStringLiteral("h")}});
    }

    test::ContextFixture f;
};

class HostileValueTest : public HostileProject,
                         public ::testing::WithParamInterface<std::tuple<Place, const char*>> {};

TEST_P(HostileValueTest, EveryStepRunsOverItAndTrapsWhatItCannotUse) {
    const auto& [place, value] = GetParam();
    SCOPED_TRACE(place.what);
    {
        test::PlainConnection plain(f.ctx.ProjectPath);
        plain.exec(QString::fromUtf8(place.sql).arg(QString::fromLatin1(value)));
    }
    for (const CalculationStep& step : calculationSteps()) {
        SCOPED_TRACE(step.name.toStdString());
        EXPECT_NO_THROW(step.run(f.ctx));
    }
}

INSTANTIATE_TEST_SUITE_P(Places, HostileValueTest,
                         ::testing::Combine(::testing::ValuesIn(kPlaces),
                                            ::testing::ValuesIn(kHostileValues)),
                         [](const auto& info) {
                             return "Place" + std::to_string(info.index / std::size(kHostileValues)) +
                                    "Value" + std::to_string(info.index % std::size(kHostileValues));
                         });

// Results of the other kind stay as they were over a run: the run passes over a slot code that no
// code field holds (beyond 16 bits, beyond any whole-number type, text) and prices the machines beside it.
TEST_F(HostileProject, AMachineSlotThatNamesNoMachineIsPassedOverAndTheOtherKindsResultsKept) {
    for (const char* value : {"-1e20", "1e20", "-40000", "40000", "'NaN'"}) {
        SCOPED_TRACE(value);
        {
            test::PlainConnection plain(f.ctx.ProjectPath);
            plain.exec(QStringLiteral("DELETE FROM adanjia2"));
            plain.exec(
                QStringLiteral("INSERT INTO adanjia2 (nn, kindm, kindc, n1, n2) VALUES (7, 0, 2, %1, 1008)")
                    .arg(QString::fromLatin1(value)));
        }
        findCalculationStep(QStringLiteral("building"))->run(f.ctx);
        EXPECT_EQ(f.ctx.ProjectDatabase->count(QStringLiteral("adanjia2")), 1);
        EXPECT_TRUE(
            f.ctx.ProjectDatabase->seekFirst(QStringLiteral("tdefeiyong"), QStringLiteral("nn"), 1008))
            << "the machine of the slot beside it is priced";
    }
}

// An altitude band in the project that names no band of the shared table, a long text among them:
// a unit-price run searches the table for it once, not once for every unit price, and each unit
// price still fails with its own message. A band that is there is searched for once too.
TEST_F(HostileProject, AnAltitudeBandIsSearchedForOnceInARunWhetherOrNotItIsThere) {
    Database& db = *f.ctx.ProjectDatabase;
    for (int nn : {3, 4, 5}) {
        const qint64 header = db.addRow(
            QStringLiteral("jdanjiashuru1"),
            {{QStringLiteral("nn"), nn}, {QStringLiteral("fei"), QStringLiteral("01、枢纽土石方工程")}});
        db.addRow(QStringLiteral("jdanjiashuru2"),
                  {{QStringLiteral("nn"), header}, {QStringLiteral("de"), QStringLiteral("B1")}});
    }
    db.addRow(QStringLiteral("adanjiashuru1"), {{QStringLiteral("nn"), 6}});
    const struct {
        const char* step;
        const char* title;
        const char* prefix;
        QList<int> numbers;
    } kinds[] = {
        {"building", "计算建筑单价", "建筑工程单价第", {1, 3, 4, 5}},
        {"install", "计算安装单价", "安装工程单价第", {2, 6}},
    };
    const qint64 general = db.readAll(QStringLiteral("feilu"), QStringLiteral("id")).front().rowid;
    for (const QString& band :
         {QStringLiteral("2000以下"), QStringLiteral("9000以上"), QString(1 << 20, u'海')}) {
        SCOPED_TRACE(band.left(10).toStdString());
        db.editRow(QStringLiteral("feilu"), general, {{QStringLiteral("hb"), band}});
        const bool known = band == QStringLiteral("2000以下");
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.step);
            int searches = 0;
            {
                test::StatementWatch watch(*f.ctx.SharedDatabase, [&](const char* sql) {
                    if (QByteArray(sql).contains("highxs")) ++searches;
                });
                findCalculationStep(QString::fromLatin1(kind.step))->run(f.ctx);
            }
            EXPECT_EQ(searches, 1);
            if (known) {
                f.prompter.clear();
                continue;
            }
            QStringList expected, shown;
            for (int nn : kind.numbers)
                expected << QStringLiteral("%1: %2[%3]号有错误!")
                                .arg(QString::fromUtf8(kind.title), QString::fromUtf8(kind.prefix))
                                .arg(nn);
            for (const auto& asked : f.prompter.asked())
                shown << asked.title + QStringLiteral(": ") + asked.text;
            EXPECT_EQ(shown, expected);
            f.prompter.clear();
        }
    }
}

}  // namespace
