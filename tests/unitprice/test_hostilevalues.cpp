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

}  // namespace
