/*
 * Tests the material table jcailiao1: building its list of codes, backing up its inputs into
 * jcailiao2, and computing its four prices. The fixture opens the shared databases and a project;
 * helpers add concrete mixes (hnt), quotas in the project or the quota books, and building or
 * installation unit-price inputs whose references pull quota materials into the list. The expected
 * list starts with codes 1 to 15, then cement codes from the mixes, then quota materials in the
 * order the references meet them, with names and inputs taken from the backup before the
 * catalogue. Failures are checked through one critical prompt, a cleared cursor, and the rows
 * written before the failure being kept.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <limits>

#include "common/database.h"
#include "prices/materiallist.h"
#include "prices/materialprices.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// Converts UTF-8 literals so Chinese names and messages compare correctly with stored QStrings.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

const QVariant kEmpty = QVariant(QMetaType::fromType<double>());

class MaterialsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("m.mdb"));
    }
    // Releases the project database at teardown instead of leaving it to the fixture.
    void TearDown() override { f.ctx.ProjectDatabase.reset(); }

    Database& db() { return *f.ctx.ProjectDatabase; }

    // shuinih holds the mix's cement code; the list tests put fixed, repeated, empty and
    // out-of-range codes here.
    void addMix(int nn, const QVariant& cement) {
        db().addRow(QStringLiteral("hnt"), {{QStringLiteral("nn"), nn}, {QStringLiteral("shuinih"), cement}});
    }
    // A quota with its resource lines as (code, quantity) pairs; kindt counts them.
    void addQuota(Database& book, const QString& table, const QString& number,
                  const std::vector<std::pair<QVariant, QVariant>>& lines, const QString& bj = QString()) {
        // kindt is set to the number of lines, so every line given is read.
        FieldValues values{{QStringLiteral("number"), number}, {QStringLiteral("kindt"), int(lines.size())}};
        // A null bj writes no column, which leaves the quota in its ordinary form; "%" marks the
        // rate form.
        if (!bj.isNull()) values.emplace_back(QStringLiteral("bj"), bj);
        for (size_t i = 0; i < lines.size(); ++i) {
            values.emplace_back(QStringLiteral("n%1").arg(i + 1), lines[i].first);
            values.emplace_back(QStringLiteral("m%1").arg(i + 1), lines[i].second);
        }
        book.addRow(table, values);
    }
    void addBuildingPrice(int nn, const QStringList& refs) {
        // xu and nn take the same number; refs fill de1 onward, one quota reference each.
        FieldValues values{{QStringLiteral("xu"), nn}, {QStringLiteral("nn"), nn}};
        for (int i = 0; i < refs.size(); ++i) values.emplace_back(QStringLiteral("de%1").arg(i + 1), refs[i]);
        db().addRow(QStringLiteral("jdanjiashuru"), values);
    }
    void addInstallPrice(int nn, const QVariant& ref) {
        db().addRow(QStringLiteral("adanjiashuru"),
                    {{QStringLiteral("xu"), nn}, {QStringLiteral("nn"), nn}, {QStringLiteral("de"), ref}});
    }
    QList<int> listedCodes() {
        QList<int> codes;
        for (const Row& row : db().readAll(QStringLiteral("jcailiao1"))) codes << row.value("nn").toInt();
        return codes;
    }
    // Flags a failure when the code is missing but returns an empty Row so the test can go on.
    Row material(int code) {
        const auto row = db().seekFirst(QStringLiteral("jcailiao1"), QStringLiteral("nn"), code);
        EXPECT_TRUE(row) << code;
        return row.value_or(Row{});
    }

    test::ContextFixture f;
};

// The 15 fixed codes lead every expected list.
QList<int> fixedCodesAnd(const QList<int>& more) {
    QList<int> codes;
    for (int code = 1; code <= 15; ++code) codes << code;
    return codes + more;
}

TEST_F(MaterialsTest, PricesAreRoundedStepByStepAndEmptyInputsEmptyWhatDependsOnThem) {
    struct Case {
        const char* what;
        QVariant yuanjia, yju, yja, cgf;
        QVariant price1, price2, price3, price4;
    };
    // price1 is yuanjia, price2 is yju × yja, price3 is (price1 + price2) × cgf / 100 and price4
    // is their sum, each rounded to three decimals; for the plain row: 100, 10 × 0.5 = 5, 105 ×
    // 0.03 = 3.15, 108.15.
    const Case cases[] = {
        {"plain", 100, 10, 0.5, 3, 100.0, 5.0, 3.15, 108.15},
        // price3 builds on the rounded 10.000 and 1.000, not on 10.0004 and 0.9999.
        {"rounded before use", 10.0004, 3, 0.3333, 2, 10.0, 1.0, 0.22, 11.22},
        {"no procurement rate", 50, 2, 1.25, 0, 50.0, 2.5, 0.0, 52.5},
        // 2.6745 is stored just below the tie; the decimal form still rounds it up.
        {"binary near-tie", 2.6745, 1, 0.0005, 0, 2.675, 0.001, 0.0, 2.676},
        {"empty haul price", 100, 10, kEmpty, 3, 100.0, kEmpty, kEmpty, kEmpty},
        {"empty haul distance", 100, kEmpty, 0.5, 3, 100.0, kEmpty, kEmpty, kEmpty},
        {"empty source price", kEmpty, 10, 0.5, 3, kEmpty, 5.0, kEmpty, kEmpty},
        {"empty rate", 100, 10, 0.5, kEmpty, 100.0, 5.0, kEmpty, kEmpty},
    };
    // Codes run from 1 in case order, and the seeded price4 of 999 must be overwritten or emptied
    // on every row.
    int code = 1;
    for (const Case& c : cases)
        db().addRow(QStringLiteral("jcailiao1"), {{QStringLiteral("nn"), code++},
                                                  {QStringLiteral("yuanjia"), c.yuanjia},
                                                  {QStringLiteral("yju"), c.yju},
                                                  {QStringLiteral("yja"), c.yja},
                                                  {QStringLiteral("cgf"), c.cgf},
                                                  {QStringLiteral("price4"), 999}});

    CalcMaterialPrices(f.ctx);

    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_FALSE(QApplication::overrideCursor());
    const std::vector<Row> rows = db().readAll(QStringLiteral("jcailiao1"));
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QVariant expected[4] = {c.price1, c.price2, c.price3, c.price4};
        for (int p = 0; p < 4; ++p) {
            const QVariant got = rows[i].value(QStringLiteral("price%1").arg(p + 1));
            EXPECT_EQ(got.isNull(), expected[p].isNull()) << "price" << p + 1;
            if (!expected[p].isNull()) {
                // An exact comparison is possible because expected values are the rounded
                // three-decimal results.
                EXPECT_EQ(got.toDouble(), expected[p].toDouble()) << "price" << p + 1;
            }
        }
    }
}

TEST_F(MaterialsTest, APricingFailureIsReportedAndKeepsTheRowsPricedBeforeIt) {
    const double huge = std::numeric_limits<double>::max();
    // Row 2's max × max haul overflows, which the test expects to fail the calculation.
    const std::pair<int, double> rows[] = {{1, 10}, {2, huge}, {3, 20}};
    for (const auto& [code, haul] : rows)
        db().addRow(QStringLiteral("jcailiao1"), {{QStringLiteral("nn"), code},
                                                  {QStringLiteral("yuanjia"), 1},
                                                  {QStringLiteral("yju"), haul},
                                                  {QStringLiteral("yja"), haul},
                                                  {QStringLiteral("cgf"), 0},
                                                  {QStringLiteral("price4"), 7}});

    CalcMaterialPrices(f.ctx);

    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].title, s("材料价格计算"));
    EXPECT_EQ(f.prompter.asked()[0].text, s("材料价格计算出错,请检查!"));
    EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
    EXPECT_FALSE(QApplication::overrideCursor());
    // 1 + 10 × 10 = 101, with cgf 0 adding nothing.
    EXPECT_EQ(material(1).value("price4").toDouble(), 101.0) << "priced before the failure";
    EXPECT_EQ(material(2).value("price4").toDouble(), 7.0) << "the failing row keeps its old prices";
    EXPECT_EQ(material(3).value("price4").toDouble(), 7.0) << "not reached";
}

TEST_F(MaterialsTest, TheListIsFixedMaterialsThenCementsThenQuotaMaterialsInMeetingOrder) {
    db().addRow(QStringLiteral("jcailiao1"),
                {{QStringLiteral("nn"), 500}, {QStringLiteral("name"), s("旧")}});
    // Cements: 76, a fixed code, 76 again, 74, a mix without a cement code, and codes from a file
    // made elsewhere that no code field holds.
    addMix(701, 76);
    addMix(702, 10);
    addMix(703, 76);
    addMix(704, 74);
    addMix(705, QVariant());
    addMix(706, 1e20);
    addMix(707, -std::numeric_limits<double>::infinity());

    // B1: a listed cement, the two mix placeholders, a percent item, a machine, a zero quantity.
    addQuota(db(), QStringLiteral("bujde"), QStringLiteral("B1"),
             {{44, 2}, {700, 1}, {251, 1}, {998, 5}, {2002, 3}, {160, 0}, {76, 1}, {111, QVariant()}});
    // B2: an empty code with a quantity lists code 0; 990 passes, 999 does not.
    addQuota(db(), QStringLiteral("bujde"), QStringLiteral("B2"), {{QVariant(), 4}, {990, 1}, {999, 2}});
    addQuota(*f.ctx.EstimateQuotaDatabase, QStringLiteral("de"), QStringLiteral("T1"), {{104, 3}, {44, 1}});
    addQuota(*f.ctx.BudgetQuotaDatabase, QStringLiteral("de"), QStringLiteral("T2"), {{111, 2}});
    // A1: installation walks skip code 0 but list the mix placeholders; A2 is in rate form.
    addQuota(db(), QStringLiteral("buade"), QStringLiteral("A1"),
             {{QVariant(), 3}, {700, 2}, {251, 1}, {152, 1}});
    addQuota(db(), QStringLiteral("buade"), QStringLiteral("A2"), {{888, 1}}, QStringLiteral("%"));
    addQuota(*f.ctx.EstimateQuotaDatabase, QStringLiteral("anzh"), QStringLiteral("T9"), {{126, 1}});

    // Lower-case letters name the books too; a blank line and an unknown quota add nothing.
    addBuildingPrice(1, {QStringLiteral("B1"), QStringLiteral("  "), QStringLiteral(" gt1 "),
                         QStringLiteral("YT2"), QStringLiteral("NOPE")});
    addBuildingPrice(2, {QStringLiteral("B2")});
    addInstallPrice(1, QStringLiteral("A1"));
    addInstallPrice(2, QStringLiteral("A2"));
    addInstallPrice(3, QVariant());
    addInstallPrice(4, QStringLiteral("gXX"));
    addInstallPrice(5, QStringLiteral("g T9"));

    BuildMaterialList(f.ctx);

    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_FALSE(QApplication::overrideCursor());
    // Cements 76 and 74 follow the fixed codes: 10 is already fixed, the repeated 76, empty, 1e20
    // and −infinity add nothing. From building references, B1 gives only 44, gt1 gives 104 from
    // the estimate book, YT2 gives 111 from the budget book, and B2 gives 0 and 990. Installation
    // A1 adds 700, 251 and 152. The rate-form A2, the unknown gXX and "g T9" add nothing.
    EXPECT_EQ(listedCodes(), fixedCodesAnd({76, 74, 44, 104, 111, 0, 990, 700, 251, 152}));
}

TEST_F(MaterialsTest, NamesAndInputsComeFromTheBackupThenTheCatalogue) {
    addMix(701, 44);
    addMix(702, 600);
    db().addRow(QStringLiteral("jcailiao2"), {{QStringLiteral("NN"), 44},
                                              {QStringLiteral("NAME"), s("螺纹钢筋")},
                                              {QStringLiteral("UNIT"), s("t")},
                                              {QStringLiteral("YUANJIA"), 3500},
                                              {QStringLiteral("YJU"), 20},
                                              {QStringLiteral("YJA"), 0.5},
                                              {QStringLiteral("CGF"), 3}});
    db().addRow(QStringLiteral("jcailiao2"),
                {{QStringLiteral("NN"), 300}, {QStringLiteral("NAME"), s("旧料")}});

    BuildMaterialList(f.ctx);

    // Backup code 300 is not referenced, so it is not listed; 600 is listed because a mix names
    // it.
    EXPECT_EQ(listedCodes(), fixedCodesAnd({44, 600}));
    const Row kept = material(44);
    EXPECT_EQ(kept.value("name").toString(), s("螺纹钢筋")) << "the backup wins over the catalogue's 钢筋";
    EXPECT_EQ(kept.value("unit").toString(), s("t"));
    EXPECT_EQ(kept.value("yuanjia").toDouble(), 3500.0);
    EXPECT_EQ(kept.value("yju").toDouble(), 20.0);
    EXPECT_EQ(kept.value("yja").toDouble(), 0.5);
    EXPECT_EQ(kept.value("cgf").toDouble(), 3.0);
    // Building the list fills inputs but leaves prices empty.
    EXPECT_TRUE(kept.isNull("price4")) << "prices wait for 计算材料";

    const Row fromCatalogue = material(3);
    EXPECT_EQ(fromCatalogue.value("name").toString(), s("电"));
    EXPECT_EQ(fromCatalogue.value("unit").toString(), s("kWh"));
    EXPECT_EQ(fromCatalogue.value("yuanjia").toDouble(), 0.0) << "a new row has the table's default";

    const Row unknown = material(600);
    EXPECT_FALSE(unknown.isNull("name"));
    // A code known nowhere gets an empty, non-null name.
    EXPECT_EQ(unknown.value("name").toString(), QString());
    EXPECT_EQ(unknown.value("unit").toString(), QString());
    EXPECT_EQ(db().count(QStringLiteral("jcailiao2")), 2) << "the backup keeps its rows";
}

TEST_F(MaterialsTest, TheBackupCopiesTheInputsOrEmptiesItself) {
    db().addRow(QStringLiteral("jcailiao1"), {{QStringLiteral("nn"), 44},
                                              {QStringLiteral("name"), s("钢筋")},
                                              {QStringLiteral("yuanjia"), 3500},
                                              {QStringLiteral("price4"), 3600}});
    db().addRow(QStringLiteral("jcailiao2"), {{QStringLiteral("NN"), 9}});

    // With true, the backup is replaced by a copy of jcailiao1's inputs, so the old NN 9 row is
    // gone.
    BackUpMaterialInputs(f.ctx, true);
    const std::vector<Row> backup = db().readAll(QStringLiteral("jcailiao2"));
    ASSERT_EQ(backup.size(), 1u);
    EXPECT_EQ(backup[0].value("NN").toInt(), 44);
    EXPECT_EQ(backup[0].value("NAME").toString(), s("钢筋"));
    EXPECT_EQ(backup[0].value("YUANJIA").toDouble(), 3500.0);

    BackUpMaterialInputs(f.ctx, false);
    // With false, the backup is emptied and nothing is copied.
    EXPECT_EQ(db().count(QStringLiteral("jcailiao2")), 0);
}

TEST_F(MaterialsTest, ARebuildFailureIsReportedAndKeepsTheRowsWritten) {
    addMix(701, 76);
    db().exec(QStringLiteral("DROP TABLE jdanjiashuru"));

    BuildMaterialList(f.ctx);

    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].title, s("统计材料"));
    EXPECT_EQ(f.prompter.asked()[0].text, s("统计材料出错! "));
    EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
    EXPECT_FALSE(QApplication::overrideCursor());
    // The fixed codes and cement 76 were written before the missing table was reached, and they
    // stay.
    EXPECT_EQ(listedCodes(), fixedCodesAnd({76}));
}

}  // namespace
