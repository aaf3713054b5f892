/*
 * Tests the two input flattenings: each copies every unit-price header, together with its linked
 * lines, into one row of a flat table. For building unit prices, up to five quota lines fill the
 * numbered slots in line order, and each coefficient text is kept beside its evaluated value. For
 * installation unit prices, the header's coefficient is evaluated, priced device-material lines
 * are packed into up to nine slots, and their count goes to kindt. On a failure, one critical
 * message goes to the recording prompter, and that unit price and every later one keep only their
 * copied fields. Each test opens its own project through ContextFixture, which also supplies the
 * prompter.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSqlQuery>
#include <optional>
#include <vector>

#include "common/database.h"
#include "common/prompter.h"
#include "support/fixtures.h"
#include "unitprice/flattening.h"

using namespace zv;

namespace {

// The flat tables that the building and installation flattenings fill.
const QString kBuildingFlat = QStringLiteral("jdanjiashuru");
const QString kInstallFlat = QStringLiteral("adanjiashuru");
// A default QVariant is null. It stands for a field left unset, which the tests tell apart from
// empty text.
const QVariant kNull;

// One quota line of a building unit price as the input window keeps it.
struct QuotaLine {
    QVariant de;
    QVariant xs;
    // hnt and sha stay null unless a line names them.
    QVariant hnt = kNull;
    QVariant sha = kNull;
};

// One device-material line of an installation unit price.
struct DeviceLine {
    QVariant cnn;
    QVariant cprice;
};

// A field value as text, with NULL told apart from the empty text.
QString shown(const QVariant& v) {
    // This makes a null field and empty text compare unequal, as "<null>" against "".
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// Builds numbered field names, e.g. f("xs", 3, "eval") gives "xs3eval".
QString f(const char* base, int slot, const char* suffix = "") {
    return QString::fromLatin1(base) + QString::number(slot) + QString::fromLatin1(suffix);
}

class FlatteningTest : public ::testing::Test {
  protected:
    void SetUp() override { f_.openProject(QStringLiteral("flat.mdb")); }
    Database& db() { return *f_.ctx.ProjectDatabase; }
    // The messages the scripted prompter recorded, in the order they were shown.
    const std::vector<ScriptedPrompter::Asked>& asked() { return f_.prompter.asked(); }

    // A building unit price with its lines; returns its id.
    qint64 addBuilding(const QVariant& nn, const QString& name, const std::vector<QuotaLine>& lines) {
        // Every building header gets the same fei, so the copy check can expect one fixed value.
        const qint64 id = db().addRow(QStringLiteral("jdanjiashuru1"),
                                      {{QStringLiteral("nn"), nn},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("fei"), QStringLiteral("04、枢纽混凝土浇筑工程")}});
        // Each line's nn holds the header's row id, not the header's number.
        for (const QuotaLine& line : lines)
            db().addRow(QStringLiteral("jdanjiashuru2"), {{QStringLiteral("nn"), id},
                                                          {QStringLiteral("de"), line.de},
                                                          {QStringLiteral("xs"), line.xs},
                                                          {QStringLiteral("hnt"), line.hnt},
                                                          {QStringLiteral("sha"), line.sha}});
        return id;
    }
    qint64 addInstall(const QVariant& nn, const QVariant& xs, const std::vector<DeviceLine>& lines) {
        const qint64 id =
            db().addRow(QStringLiteral("adanjiashuru1"), {{QStringLiteral("nn"), nn},
                                                          {QStringLiteral("name"), QStringLiteral("安装")},
                                                          {QStringLiteral("de"), QStringLiteral("G01001")},
                                                          {QStringLiteral("xs"), xs}});
        // Every device line has the same type, unit and count, and only its number and price vary
        // between lines.
        for (const DeviceLine& line : lines)
            db().addRow(QStringLiteral("adanjiashuru2"), {{QStringLiteral("nn"), id},
                                                          {QStringLiteral("cnn"), line.cnn},
                                                          {QStringLiteral("ctype"), QStringLiteral("钢管")},
                                                          {QStringLiteral("cdw"), QStringLiteral("t")},
                                                          {QStringLiteral("cnum"), 2.5},
                                                          {QStringLiteral("cprice"), line.cprice}});
        return id;
    }
    std::vector<Row> flat(const QString& table) { return db().readAll(table); }
    std::optional<Row> flatRow(const QString& table, int nn) {
        // This is empty when no flat row has that number, which the tests dereference or assert
        // on.
        return db().seekFirst(table, QStringLiteral("nn"), nn);
    }
    // Every field of every flat row, so that two runs can be compared.
    QStringList dump(const QString& table) {
        QStringList rows;
        for (const Row& r : flat(table)) {
            QStringList fields;
            // Fields are taken by position, so comparing two dumps covers every column, including
            // those no test names.
            for (int i = 0; i < r.record.count(); ++i) fields << shown(r.record.value(i));
            rows << fields.join(u'|');
        }
        return rows;
    }
    // Exactly count messages must have been shown, each with the same title and text, a critical
    // icon and an OK button only.
    void expectMessage(size_t count) {
        ASSERT_EQ(asked().size(), count);
        for (const auto& a : asked()) {
            EXPECT_EQ(a.title, QStringLiteral("单价输入"));
            EXPECT_EQ(a.text, QStringLiteral("数据输入有错误，请改正！"));
            EXPECT_EQ(a.icon, Prompter::Icon::Critical);
            EXPECT_EQ(a.buttons, Prompter::Buttons::Ok);
        }
    }
    // A building row that the failure left with its copied fields only.
    void expectBuildingCopyOnly(int nn) {
        const auto r = flatRow(kBuildingFlat, nn);
        ASSERT_TRUE(r) << nn;
        EXPECT_FALSE(r->isNull(QStringLiteral("xu")));
        EXPECT_FALSE(r->isNull(QStringLiteral("name")));
        EXPECT_FALSE(r->isNull(QStringLiteral("fei")));
        for (int slot = 1; slot <= 5; ++slot)
            for (const char* base : {"de", "xs", "hnt", "sha"}) {
                // All five slots of the de, xs, hnt and sha fields and their evaluated
                // coefficients must be null after a failure.
                EXPECT_TRUE(r->isNull(f(base, slot))) << nn << ' ' << base << slot;
                EXPECT_TRUE(r->isNull(f("xs", slot, "eval"))) << nn << ' ' << slot;
            }
    }

    test::ContextFixture f_;
};

TEST_F(FlatteningTest, QuotaLinesFillTheSlotsInLineOrderWithTheirCoefficientsEvaluated) {
    // Five lines fill all five slots. The third has spaces around its coefficient, and the fifth
    // has the coefficient "0", which is still a valid value.
    const qint64 id = addBuilding(
        12, QStringLiteral("坝体混凝土"),
        {{QStringLiteral("G40001"), QStringLiteral("1.1*1.05"), QStringLiteral("701"), QStringLiteral("751")},
         {kNull, QStringLiteral("1")},
         {QStringLiteral("b7"), QStringLiteral(" (2+1)/4 "), QStringLiteral("702")},
         {kNull, QStringLiteral("1")},
         {kNull, QStringLiteral("0")}});
    FlattenBuildingUnitPriceInput(f_.ctx);
    EXPECT_TRUE(asked().empty());
    // No override cursor may be left set once the flattening returns.
    EXPECT_FALSE(QApplication::overrideCursor());

    ASSERT_EQ(flat(kBuildingFlat).size(), 1u);
    const Row r = flat(kBuildingFlat).front();
    // xu holds the header's row id, while nn copies its number.
    EXPECT_EQ(r.value(QStringLiteral("xu")).toLongLong(), id);
    EXPECT_EQ(r.value(QStringLiteral("nn")).toInt(), 12);
    EXPECT_EQ(r.value(QStringLiteral("name")).toString(), QStringLiteral("坝体混凝土"));
    EXPECT_EQ(r.value(QStringLiteral("fei")).toString(), QStringLiteral("04、枢纽混凝土浇筑工程"));

    struct Slot {
        QVariant de, xs;
        double value;
        QVariant hnt, sha;
    };
    const Slot expected[5] = {
        {QStringLiteral("G40001"), QStringLiteral("1.1*1.05"), 1.1 * 1.05, QStringLiteral("701"),
         QStringLiteral("751")},
        {kNull, QStringLiteral("1"), 1, kNull, kNull},
        {QStringLiteral("b7"), QStringLiteral(" (2+1)/4 "), 0.75, QStringLiteral("702"), kNull},
        {kNull, QStringLiteral("1"), 1, kNull, kNull},
        {kNull, QStringLiteral("0"), 0, kNull, kNull},
    };
    for (int slot = 1; slot <= 5; ++slot) {
        const Slot& s = expected[slot - 1];
        SCOPED_TRACE(slot);
        EXPECT_EQ(shown(r.value(f("de", slot))), shown(s.de));
        // The coefficient text is kept as typed, beside its value.
        EXPECT_EQ(shown(r.value(f("xs", slot))), shown(s.xs));
        // The value is compared exactly with the C++ product 1.1 * 1.05, so evaluating "1.1*1.05"
        // must give the same double.
        EXPECT_EQ(r.value(f("xs", slot, "eval")).toDouble(), s.value);
        EXPECT_EQ(shown(r.value(f("hnt", slot))), shown(s.hnt));
        EXPECT_EQ(shown(r.value(f("sha", slot))), shown(s.sha));
    }
}

TEST_F(FlatteningTest, AUnitPriceWithoutLinesHasEmptySlotsAndTheFlatRowsFollowStoredOrder) {
    // Numbers are added as 30, 10 and 20, so the order of the flat rows cannot match number order
    // by chance.
    addBuilding(30, QStringLiteral("甲"), {{QStringLiteral("G1"), QStringLiteral("2")}});
    addBuilding(10, QStringLiteral("乙"), {});
    addBuilding(20, QStringLiteral("丙"), {{QStringLiteral("G2"), QStringLiteral("3")}});
    FlattenBuildingUnitPriceInput(f_.ctx);
    EXPECT_TRUE(asked().empty());
    std::vector<int> numbers;
    for (const Row& r : flat(kBuildingFlat)) numbers.push_back(r.value(QStringLiteral("nn")).toInt());
    // The flat rows keep the headers' stored order, not numeric order.
    EXPECT_EQ(numbers, (std::vector<int>{30, 10, 20}));
    expectBuildingCopyOnly(10);
    EXPECT_EQ(flatRow(kBuildingFlat, 20)->value(QStringLiteral("xs1eval")).toDouble(), 3);
    // A single line fills slot 1 only, and the remaining slots stay null.
    EXPECT_TRUE(flatRow(kBuildingFlat, 20)->isNull(QStringLiteral("xs2")));
}

TEST_F(FlatteningTest, ASixthQuotaLineStopsTheFlatteningAtItsUnitPrice) {
    addBuilding(1, QStringLiteral("前"), {{QStringLiteral("G1"), QStringLiteral("2")}});
    // Six lines are one more than the five slots can hold.
    std::vector<QuotaLine> six(6, QuotaLine{QStringLiteral("G1"), QStringLiteral("1")});
    addBuilding(2, QStringLiteral("六行"), six);
    addBuilding(3, QStringLiteral("后"), {{QStringLiteral("G1"), QStringLiteral("4")}});
    FlattenBuildingUnitPriceInput(f_.ctx);
    expectMessage(1);
    // All three rows exist, but only the unit price before the faulty one has its slots filled.
    EXPECT_EQ(flat(kBuildingFlat).size(), 3u);
    EXPECT_EQ(flatRow(kBuildingFlat, 1)->value(QStringLiteral("xs1eval")).toDouble(), 2);
    expectBuildingCopyOnly(2);
    expectBuildingCopyOnly(3);
}

TEST_F(FlatteningTest, ACoefficientThatDoesNotEvaluateStopsTheFlattening) {
    // These cases are an unbalanced bracket, empty text, null, an unknown name and a division by
    // zero.
    const QVariant bad[] = {QStringLiteral("(1.1"), QStringLiteral(""), kNull, QStringLiteral("1.1*x"),
                            QStringLiteral("1/0")};
    for (const QVariant& coefficient : bad) {
        SCOPED_TRACE(qPrintable(shown(coefficient)));
        // Both tables and the prompter are reset, so each case starts with one message expected
        // and the same two unit prices.
        db().deleteAll(QStringLiteral("jdanjiashuru1"));
        db().deleteAll(QStringLiteral("jdanjiashuru2"));
        f_.prompter.clear();
        addBuilding(1, QStringLiteral("前"), {{QStringLiteral("G1"), QStringLiteral("2")}});
        // The faulty line is the last: the lines before it are not kept either.
        addBuilding(2, QStringLiteral("错"),
                    {{QStringLiteral("G1"), QStringLiteral("2")}, {QStringLiteral("G2"), coefficient}});
        FlattenBuildingUnitPriceInput(f_.ctx);
        expectMessage(1);
        EXPECT_EQ(flatRow(kBuildingFlat, 1)->value(QStringLiteral("xs1eval")).toDouble(), 2);
        expectBuildingCopyOnly(2);
    }
}

TEST_F(FlatteningTest, RunningTwiceGivesTheSameFlatTables) {
    addBuilding(5, QStringLiteral("甲"),
                {{QStringLiteral("G1"), QStringLiteral("1.2")}, {kNull, QStringLiteral("1")}});
    addBuilding(6, QStringLiteral("乙"), {});
    // One device line has a zero price, so only one of the two lines is packed.
    addInstall(7, QStringLiteral("1.5"), {{101, 3.0}, {102, 0.0}});
    FlattenBuildingUnitPriceInput(f_.ctx);
    FlattenInstallUnitPriceInput(f_.ctx);
    const QStringList building = dump(kBuildingFlat);
    const QStringList install = dump(kInstallFlat);
    FlattenBuildingUnitPriceInput(f_.ctx);
    FlattenInstallUnitPriceInput(f_.ctx);
    EXPECT_EQ(dump(kBuildingFlat), building);
    EXPECT_EQ(dump(kInstallFlat), install);
    // The second run replaced the flat rows rather than adding to them, leaving one row per
    // header.
    EXPECT_EQ(building.size(), 2);
    EXPECT_EQ(install.size(), 1);
    EXPECT_TRUE(asked().empty());
}

TEST_F(FlatteningTest, OnlyPricedDeviceMaterialsArePackedIntoTheSlots) {
    const qint64 id =
        addInstall(40, QStringLiteral("1.1*1.05"),
                   {{101, 0.0}, {102, 12.5}, {103, kNull}, {104, 0.0}, {105, -3.0}, {106, 0.0}});
    addInstall(41, QStringLiteral("2"), {});
    FlattenInstallUnitPriceInput(f_.ctx);
    EXPECT_TRUE(asked().empty());
    EXPECT_FALSE(QApplication::overrideCursor());

    const Row r = *flatRow(kInstallFlat, 40);
    EXPECT_EQ(r.value(QStringLiteral("xu")).toLongLong(), id);
    EXPECT_EQ(r.value(QStringLiteral("name")).toString(), QStringLiteral("安装"));
    EXPECT_EQ(r.value(QStringLiteral("de")).toString(), QStringLiteral("G01001"));
    EXPECT_EQ(r.value(QStringLiteral("xs")).toString(), QStringLiteral("1.1*1.05"));
    EXPECT_EQ(r.value(QStringLiteral("xseval")).toDouble(), 1.1 * 1.05);
    EXPECT_EQ(r.value(QStringLiteral("kindt")).toInt(), 2);
    // Priced lines move up into consecutive slots, so 105 lands in slot 2, not slot 5.
    EXPECT_EQ(r.value(QStringLiteral("cnn1")).toInt(), 102);
    EXPECT_EQ(r.value(QStringLiteral("cprice1")).toDouble(), 12.5);
    EXPECT_EQ(r.value(QStringLiteral("cnn2")).toInt(), 105);
    EXPECT_EQ(r.value(QStringLiteral("cprice2")).toDouble(), -3);
    EXPECT_EQ(r.value(QStringLiteral("ctype2")).toString(), QStringLiteral("钢管"));
    EXPECT_EQ(r.value(QStringLiteral("cdw2")).toString(), QStringLiteral("t"));
    EXPECT_EQ(r.value(QStringLiteral("cnum2")).toDouble(), 2.5);
    // Slots 3 to 9 are left entirely null.
    for (int slot = 3; slot <= 9; ++slot)
        for (const char* base : {"cnn", "ctype", "cdw", "cnum", "cprice"})
            EXPECT_TRUE(r.isNull(f(base, slot))) << base << slot;

    const Row bare = *flatRow(kInstallFlat, 41);
    // A unit price without device lines still flattens, with a count of 0.
    EXPECT_EQ(bare.value(QStringLiteral("kindt")).toInt(), 0);
    EXPECT_EQ(bare.value(QStringLiteral("xseval")).toDouble(), 2);
}

TEST_F(FlatteningTest, InstallationFailuresKeepOnlyTheCopiedFields) {
    struct Case {
        const char* what;
        QVariant xs;
        int pricedLines;
    };
    const Case cases[] = {
        {"a tenth priced line", QStringLiteral("1"), 10},
        {"a coefficient with a syntax error", QStringLiteral("(1.1"), 1},
        {"an empty coefficient", kNull, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().deleteAll(QStringLiteral("adanjiashuru1"));
        db().deleteAll(QStringLiteral("adanjiashuru2"));
        f_.prompter.clear();
        addInstall(1, QStringLiteral("3"), {{201, 1.0}});
        std::vector<DeviceLine> lines;
        // Prices 1.0 + i are all non-zero, so every line counts toward the nine slots.
        for (int i = 0; i < c.pricedLines; ++i) lines.push_back({300 + i, 1.0 + i});
        addInstall(2, c.xs, lines);
        addInstall(3, QStringLiteral("4"), {{202, 2.0}});
        FlattenInstallUnitPriceInput(f_.ctx);
        expectMessage(1);
        const Row first = *flatRow(kInstallFlat, 1);
        // The unit price before the failing one flattened fully, with one priced line and
        // coefficient 3.
        EXPECT_EQ(first.value(QStringLiteral("kindt")).toInt(), 1);
        EXPECT_EQ(first.value(QStringLiteral("xseval")).toDouble(), 3);
        for (int nn : {2, 3}) {
            const Row r = *flatRow(kInstallFlat, nn);
            EXPECT_EQ(r.value(QStringLiteral("de")).toString(), QStringLiteral("G01001")) << nn;
            // The failing unit price and the one after it keep de and xs as they were stored, but
            // get no evaluated coefficient, count or slots.
            EXPECT_EQ(shown(r.value(QStringLiteral("xs"))), nn == 2 ? shown(c.xs) : QStringLiteral("4"))
                << nn;
            EXPECT_TRUE(r.isNull(QStringLiteral("xseval"))) << nn;
            EXPECT_TRUE(r.isNull(QStringLiteral("kindt"))) << nn;
            EXPECT_TRUE(r.isNull(QStringLiteral("cnn1"))) << nn;
        }
    }
}

TEST_F(FlatteningTest, NewInputLinesOfTheTemplateFlattenAsUnusedLines) {
    // The window creates lines with nothing but their link: the coefficient must still evaluate
    // and a device-material line must not count before it has a price.
    const qint64 building = db().addRow(QStringLiteral("jdanjiashuru1"), {{QStringLiteral("nn"), 1}});
    for (int i = 0; i < 5; ++i)
        db().addRow(QStringLiteral("jdanjiashuru2"), {{QStringLiteral("nn"), building}});
    const qint64 install = db().addRow(QStringLiteral("adanjiashuru1"), {{QStringLiteral("nn"), 2}});
    for (int i = 0; i < 9; ++i)
        db().addRow(QStringLiteral("adanjiashuru2"), {{QStringLiteral("nn"), install}});
    FlattenBuildingUnitPriceInput(f_.ctx);
    FlattenInstallUnitPriceInput(f_.ctx);
    EXPECT_TRUE(asked().empty());
    const Row b = *flatRow(kBuildingFlat, 1);
    for (int slot = 1; slot <= 5; ++slot) {
        EXPECT_EQ(b.value(f("xs", slot)).toString(), QStringLiteral("1"));
        EXPECT_EQ(b.value(f("xs", slot, "eval")).toDouble(), 1);
    }
    const Row a = *flatRow(kInstallFlat, 2);
    EXPECT_EQ(a.value(QStringLiteral("xseval")).toDouble(), 1);
    // Nine unpriced lines give a count of 0 and no failure.
    EXPECT_EQ(a.value(QStringLiteral("kindt")).toInt(), 0);
}

TEST_F(FlatteningTest, WithoutAProjectTheFlatteningsReportAndReturn) {
    // Both the database and the open flag are cleared, so the flattenings see no project at all.
    f_.ctx.ProjectDatabase.reset();
    f_.ctx.ProjectIsOpen = false;
    FlattenBuildingUnitPriceInput(f_.ctx);
    FlattenInstallUnitPriceInput(f_.ctx);
    // Each flattening shows its own message, which makes two in all.
    expectMessage(2);
}

}  // namespace
