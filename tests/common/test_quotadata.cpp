/*
 * Tests the quota-data helpers against the sample databases that the fixture opens. Each test adds
 * the rows it needs to the project or shared tables, then compares the helpers' answers with
 * hand-written expectations. Parsing, lookup and line extraction are chained in that order.
 * ParseQuotaRef's book and number feed findQuota, whose row feeds quotaLines. Per-case tables with
 * SCOPED_TRACE let one test cover many inputs and still say which one failed.
 */
#include <gtest/gtest.h>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/quotadata.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// Converts from UTF-8 so that the Chinese names and fullwidth characters in the expectations
// compare correctly as QString.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Gives each book a readable name so that EXPECT_STREQ prints the book on a mismatch instead of an
// enum value; "?" is reached only for a value outside the four enumerators.
const char* bookName(QuotaBook book) {
    switch (book) {
        case QuotaBook::None:
            return "none";
        case QuotaBook::Estimate:
            return "estimate";
        case QuotaBook::Budget:
            return "budget";
        case QuotaBook::Supplementary:
            return "supplementary";
    }
    return "?";
}

// Taken together, the cases show the rules. With trimming, outer spaces go before the first
// character is read. g or G gives Estimate and y or Y gives Budget, with the rest as the number.
// Any other first character gives Supplementary and keeps the whole text. Null or empty gives
// None, and with trimming so does all spaces. Blanks after the letter stay in the number, so "g
// 10001" gives " 10001".
TEST(ParseQuotaRef, ReadsTheBookLetterTrimmedOrAsStored) {
    struct Case {
        QVariant text;
        bool trimmed;
        QuotaBook book;
        const char* number;
    };
    // Untrimmed, "g10001 " keeps its trailing blank in the number, while " g10001" loses its book
    // letter entirely.
    const Case cases[] = {
        {s("g10001"), true, QuotaBook::Estimate, "10001"},
        {s("G10001"), false, QuotaBook::Estimate, "10001"},
        {s("y01002"), true, QuotaBook::Budget, "01002"},
        {s("Y01002"), false, QuotaBook::Budget, "01002"},
        {s("B-7"), true, QuotaBook::Supplementary, "B-7"},
        {s("10001"), false, QuotaBook::Supplementary, "10001"},
        {QVariant(), true, QuotaBook::None, ""},
        {QVariant(), false, QuotaBook::None, ""},
        {s(""), false, QuotaBook::None, ""},
        // A blank before the letter: the calculations drop it, the quota views do not.
        {s(" g10001"), true, QuotaBook::Estimate, "10001"},
        {s(" g10001"), false, QuotaBook::Supplementary, " g10001"},
        {s("g10001 "), true, QuotaBook::Estimate, "10001"},
        {s("g10001 "), false, QuotaBook::Estimate, "10001 "},
        {s("g 10001"), true, QuotaBook::Estimate, " 10001"},
        {s("g"), true, QuotaBook::Estimate, ""},
        // A supplementary number beginning with Y reads as a budget-book reference.
        {s("Ybu-1"), true, QuotaBook::Budget, "bu-1"},
        {s("   "), true, QuotaBook::None, ""},
        {s("   "), false, QuotaBook::Supplementary, "   "},
        // Trim removes spaces only.
        {s("\tg1"), true, QuotaBook::Supplementary, "\tg1"},
        {s("ｇ1"), true, QuotaBook::Supplementary, "ｇ1"},
    };
    for (const Case& c : cases) {
        // The brackets make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE(("[" + c.text.toString() + "] trimmed=" + (c.trimmed ? "yes" : "no")).toStdString());
        const QuotaRef ref = ParseQuotaRef(c.text, c.trimmed);
        // Book names are compared rather than enum values, so a failure shows both books as text.
        EXPECT_STREQ(bookName(ref.book), bookName(c.book));
        EXPECT_EQ(ref.number, s(c.number));
    }
}

// Only the exact one-character text "%" counts. Null, empty, padded, doubled, fullwidth and other
// text are all rejected.
TEST(IsRateFormQuota, OnlyAPercentSignAlone) {
    EXPECT_TRUE(IsRateFormQuota(s("%")));
    for (const QVariant& bj : {QVariant(), QVariant(s("")), QVariant(s(" %")), QVariant(s("% ")),
                               QVariant(s("%%")), QVariant(s("％")), QVariant(s("实物量"))})
        EXPECT_FALSE(IsRateFormQuota(bj)) << bj.toString().toStdString();
}

// The four databases built from the shipped SQL, with a new project open.
class QuotaDataTest : public ::testing::Test {
  protected:
    // Shared databases are opened before the project. gtest builds a new fixture object for each
    // test, so rows added in one test do not reach the next.
    void SetUp() override {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("quota.mdb"));
    }
    // Dereferences without a null check, so a test must not call this after resetting
    // ProjectDatabase.
    Database& project() { return *f.ctx.ProjectDatabase; }
    Database& shared() { return *f.ctx.SharedDatabase; }

    test::ContextFixture f;
};

TEST_F(QuotaDataTest, LookupResourceNameTakesProjectTablesFirst) {
    // Before the project has a material list, materials come from the catalogue.
    const ResourceName before = LookupResourceName(f.ctx, 10);
    EXPECT_EQ(before.name, s("砂子"));
    EXPECT_EQ(before.unit, s("m3"));

    // IF NOT EXISTS lets the statement succeed whether or not a new project already has this
    // table, so the test runs on either schema.
    project().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS jcailiao1 (nn REAL, name TEXT, unit TEXT)"));
    project().addRow(QStringLiteral("jcailiao1"), {{QStringLiteral("nn"), 10},
                                                   {QStringLiteral("name"), s("机制砂")},
                                                   {QStringLiteral("unit"), s("t")}});
    // Unlike jcailiao1, bujjixie and bujjixiezushi are written without being created, so a new
    // project must already contain them.
    project().addRow(QStringLiteral("bujjixie"), {{QStringLiteral("nn"), 1008},
                                                  {QStringLiteral("name"), s("自备液压挖掘机")},
                                                  {QStringLiteral("unit"), s("台班")}});
    // Code 1008 is written to both bujjixie and bujjixiezushi, so the expected result for 1008
    // shows which of the two wins.
    for (int nn : {1008, 1101})
        project().addRow(QStringLiteral("bujjixiezushi"), {{QStringLiteral("nn"), nn},
                                                           {QStringLiteral("name"), s("混凝土浇筑机组")},
                                                           {QStringLiteral("unit"), s("班")}});

    struct Case {
        double code;
        const char* name;
        const char* unit;
    };
    // The expected units for 1008 and 1101 are not the units stored above. The name comes from the
    // project rows, but the unit does not.
    const Case cases[] = {
        {10, "机制砂", "t"},                    // project material list over the catalogue
        {72, "水泥", "t"},                      // catalogue only
        {999, "其他材料费", "%"},               // a percent item is named like any material
        {600, "", ""},                          // nowhere
        {1008, "自备液压挖掘机", "台时"},       // supplementary machine over group and tde
        {1101, "混凝土浇筑机组", "组时"},       // supplementary group
        {7001, "绞吸式挖泥船 80m3/h", "艘时"},  // standard machine with its own unit
        {1009, "单斗挖掘机 液压 1.0m3", "台时"},
        {9900, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ResourceName got = LookupResourceName(f.ctx, c.code);
        // lookedUp stays true even when nothing is found (600, 9900). Of the codes tried, only
        // 1000 reports that no lookup was made.
        EXPECT_TRUE(got.lookedUp);
        EXPECT_EQ(got.name, s(c.name));
        EXPECT_EQ(got.unit, s(c.unit));
    }
    EXPECT_FALSE(LookupResourceName(f.ctx, 1000).lookedUp);

    // Without a project only the shared tables answer.
    f.ctx.ProjectDatabase.reset();
    // Once the project is gone, 10 falls back to the catalogue and 1008 to the shared machine
    // name.
    EXPECT_EQ(LookupResourceName(f.ctx, 10).name, s("砂子"));
    EXPECT_EQ(LookupResourceName(f.ctx, 1008).name, s("单斗挖掘机 液压 0.6m3"));
}

// The text is trimmed, parsed and rounded half to even: 999.5 and 1000.5 both give 1000, 2.5 gives
// 2, and 3.5 gives 4. Unparsable text, values beyond 16 bits, 1000 and entries without a name
// leave the caller's tip unchanged. An unknown code gives an empty tip. A material tip is
// "name(unit)", while a machine tip is the bare name.
TEST_F(QuotaDataTest, ResourceCodeTipRoundsTheTextHalvesToEven) {
    shared().addRow(QStringLiteral("matname"),
                    {{QStringLiteral("nn"), 600}, {QStringLiteral("name"), s("止水铜片")}});
    shared().addRow(QStringLiteral("matname"),
                    {{QStringLiteral("nn"), 601}, {QStringLiteral("unit"), s("kg")}});
    shared().addRow(QStringLiteral("tde"),
                    {{QStringLiteral("nn"), 3999}, {QStringLiteral("unit"), s("台时")}});
    // A supplementary machine never names a tip: only the shared tables are read.
    project().addRow(QStringLiteral("bujjixie"),
                     {{QStringLiteral("nn"), 1008}, {QStringLiteral("name"), s("自备")}});

    struct Case {
        const char* text;
        // std::optional distinguishes "no tip returned" from an empty-string tip, which the cases
        // expect separately.
        std::optional<const char*> tip;  // nullopt: the caller's tip stays
    };
    const Case cases[] = {
        {"999.5", std::nullopt},   // 1000
        {"1000.5", std::nullopt},  // 1000
        {"1000", std::nullopt},
        {"1001.5", "单斗挖掘机 油动 1.0m3"},  // 1002
        {"1002.5", "单斗挖掘机 油动 1.0m3"},  // 1002
        {"998.5", "零星材料费(%)"},           // 998
        {"2.5", "柴油(kg)"},                  // 2
        {"3.5", "风(m3)"},                    // 4
        {" 1008 ", "单斗挖掘机 液压 0.6m3"},
        {"600", "止水铜片()"},   // Null unit
        {"601", std::nullopt},   // a material without a name
        {"3999", std::nullopt},  // a machine without a name
        {"500", ""},
        {"8888", ""},
        {"-1", ""},
        {"0.5", ""},  // 0
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"32767.5", std::nullopt},  // beyond 16 bits
        {"40000", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto tip = ResourceCodeTip(shared(), s(c.text));
        // ASSERT rather than EXPECT, so that *c.tip is never dereferenced when only one side has a
        // value.
        ASSERT_EQ(tip.has_value(), c.tip.has_value());
        if (tip) {
            EXPECT_EQ(*tip, s(*c.tip));
        }
    }
}

// Building maps to de and installation to anzh, in whichever book database is named. Supplementary
// uses the project tables, bujde with 30 pairs and buade with 31. None gives no database, no table
// and zero pairs.
TEST_F(QuotaDataTest, QuotaTableFollowsKindAndBook) {
    struct Case {
        QuotaKind kind;
        QuotaBook book;
        Database* db;
        const char* table;
        int pairs;
    };
    const Case cases[] = {
        {QuotaKind::Building, QuotaBook::Estimate, f.ctx.EstimateQuotaDatabase.get(), "de", 26},
        {QuotaKind::Building, QuotaBook::Budget, f.ctx.BudgetQuotaDatabase.get(), "de", 26},
        {QuotaKind::Building, QuotaBook::Supplementary, f.ctx.ProjectDatabase.get(), "bujde", 30},
        {QuotaKind::Installation, QuotaBook::Estimate, f.ctx.EstimateQuotaDatabase.get(), "anzh", 26},
        {QuotaKind::Installation, QuotaBook::Budget, f.ctx.BudgetQuotaDatabase.get(), "anzh", 26},
        {QuotaKind::Installation, QuotaBook::Supplementary, f.ctx.ProjectDatabase.get(), "buade", 31},
        {QuotaKind::Building, QuotaBook::None, nullptr, "", 0},
    };
    for (const Case& c : cases) {
        const QuotaTable t = quotaTable(f.ctx, c.kind, c.book);
        EXPECT_EQ(t.db, c.db) << c.table;
        EXPECT_EQ(t.table, s(c.table));
        EXPECT_EQ(t.pairs, c.pairs) << c.table;
        // Every table has exactly the pairs it claims.
        if (t.db) {
            // The column scan checks the claimed count against the schema. The last claimed code
            // field must exist, and neither field of the next pair may exist, so the claim is
            // neither short nor long.
            bool last = false, beyond = false;
            for (const auto& [name, type] : t.db->columns(t.table)) {
                last = last || name == pairCodeField(t.pairs);
                beyond =
                    beyond || name == pairCodeField(t.pairs + 1) || name == pairQuantityField(t.pairs + 1);
            }
            EXPECT_TRUE(last && !beyond) << c.table;
        }
    }
    // This runs last because project() would dereference a null pointer after the reset.
    f.ctx.ProjectDatabase.reset();
    EXPECT_EQ(quotaTable(f.ctx, QuotaKind::Installation, QuotaBook::Supplementary).db, nullptr);
}

TEST_F(QuotaDataTest, FindQuotaSeeksTheNumberInTheNamedBook) {
    // The same number under two book letters must reach two different databases.
    const auto estimate = findQuota(f.ctx, QuotaKind::Building, ParseQuotaRef(s("g10001"), true));
    const auto budget = findQuota(f.ctx, QuotaKind::Building, ParseQuotaRef(s("Y10001"), true));
    ASSERT_TRUE(estimate && budget);
    // The books differ, so the letter matters.
    EXPECT_NE(estimate->value(QStringLiteral("day4")).toDouble(),
              budget->value(QStringLiteral("day4")).toDouble());
    EXPECT_EQ(estimate->value(QStringLiteral("number")).toString(), s("10001"));

    // Building and installation numbers may coincide; the kind picks the table.
    EXPECT_EQ(findQuota(f.ctx, QuotaKind::Installation, ParseQuotaRef(s("g10001"), true))
                  ->value(QStringLiteral("unit"))
                  .toString(),
              s("t"));

    // A supplementary number is bound, never pasted into a criterion, and compared ignoring case;
    // with two rows of one number the first is taken.
    for (const char* method : {"first", "second"})
        project().addRow(QStringLiteral("bujde"),
                         {{QStringLiteral("number"), s("B'7")}, {QStringLiteral("method"), s(method)}});
    // "b" is not a book letter, so the whole text "b'7" becomes the supplementary number and
    // matches the stored "B'7".
    const auto supp = findQuota(f.ctx, QuotaKind::Building, ParseQuotaRef(s("b'7"), true));
    ASSERT_TRUE(supp);
    EXPECT_EQ(supp->value(QStringLiteral("method")).toString(), s("first"));

    // Neither "g" (Estimate with an empty number) nor a null reference (book None) finds a row.
    // The untrimmed " g10001" becomes a supplementary number that bujde does not hold.
    EXPECT_FALSE(findQuota(f.ctx, QuotaKind::Building, ParseQuotaRef(s("g"), true)));
    EXPECT_FALSE(findQuota(f.ctx, QuotaKind::Building, ParseQuotaRef(s("g99999"), true)));
    EXPECT_FALSE(findQuota(f.ctx, QuotaKind::Building, ParseQuotaRef(QVariant(), true)));
    EXPECT_FALSE(findQuota(f.ctx, QuotaKind::Building, ParseQuotaRef(s(" g10001"), false)));
}

TEST_F(QuotaDataTest, QuotaLinesRunToKindtWithinThePairs) {
    const auto turbine = findQuota(f.ctx, QuotaKind::Installation, {QuotaBook::Estimate, s("01001")});
    ASSERT_TRUE(turbine);
    const auto lines = quotaLines(*turbine, kBookQuotaPairs);
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[25].line, 26);
    EXPECT_EQ(lines[25].code.toInt(), 9900);

    struct Case {
        QVariant kindt;
        size_t lines;
    };
    // kindt bounds the number of lines returned. Null, zero and negative values give none, 2.7
    // gives 2, and 35 is capped at the table's 30 pairs.
    const Case cases[] = {{QVariant(), 0}, {0, 0}, {-2, 0}, {2, 2}, {QVariant(2.7), 2}, {35, 30}};
    for (const Case& c : cases) {
        // Each case clears the table first, because findQuota takes the first matching row and
        // would otherwise keep returning the first case's row.
        project().deleteAll(QStringLiteral("bujde"));
        project().addRow(QStringLiteral("bujde"), {{QStringLiteral("number"), s("B1")},
                                                   {QStringLiteral("kindt"), c.kindt},
                                                   {QStringLiteral("n1"), 1009},
                                                   {QStringLiteral("m1"), QVariant()}});
        const auto row = findQuota(f.ctx, QuotaKind::Building, {QuotaBook::Supplementary, s("B1")});
        const auto got = quotaLines(*row, kSupplementaryBuildingPairs);
        EXPECT_EQ(got.size(), c.lines) << c.kindt.toString().toStdString();
        if (!got.empty()) {
            EXPECT_EQ(got[0].code.toInt(), 1009);
            // A pair whose quantity is null is still returned as a line, with the null kept.
            EXPECT_TRUE(got[0].quantity.isNull());
        }
    }
}

TEST_F(QuotaDataTest, EveryChapterOfBothBooksHoldsQuotas) {
    struct Book {
        Database* db;
        const char* table;
        int chapters;
        int digits;
    };
    const Book books[] = {
        {f.ctx.EstimateQuotaDatabase.get(), "de", 9, 1},
        {f.ctx.BudgetQuotaDatabase.get(), "de", 9, 1},
        {f.ctx.EstimateQuotaDatabase.get(), "anzh", 11, 2},
        {f.ctx.BudgetQuotaDatabase.get(), "anzh", 14, 2},
    };
    for (const Book& b : books) {
        for (int k = 1; k <= b.chapters; ++k) {
            // k is zero-padded to the book's digit count, so chapter 3 of anzh gives "03" and
            // matches numbers starting with those digits.
            const QString prefix = QStringLiteral("%1").arg(k, b.digits, 10, QLatin1Char('0'));
            // The table name is quoted into the SQL because an identifier cannot be bound. The
            // prefix pattern is passed as a bound value.
            auto q = b.db->exec(QStringLiteral("SELECT count(*) FROM %1 WHERE number LIKE ?")
                                    .arg(Database::quoteName(s(b.table))),
                                {prefix + u'%'});
            ASSERT_TRUE(q.next());
            EXPECT_GT(q.value(0).toInt(), 0) << b.table << " chapter " << prefix.toStdString();
        }
    }
}

TEST_F(QuotaDataTest, EveryResourceOfTheSampleBooksIsNamed) {
    // Percent item 9900 has no machine row on purpose; 1000 is never looked up.
    for (Database* db : {f.ctx.EstimateQuotaDatabase.get(), f.ctx.BudgetQuotaDatabase.get()}) {
        for (const char* table : {"de", "anzh"}) {
            // Every quota row in every book table is scanned, and each line must name its resource
            // and carry a quantity.
            for (const Row& quota : db->readAll(s(table))) {
                for (const QuotaLine& line : quotaLines(quota, kBookQuotaPairs)) {
                    const double code = line.code.toDouble();
                    // A code compared as a double with == matches here only because the stored
                    // codes are whole numbers.
                    if (code == 9900 || code == kNeitherResourceCode) continue;
                    EXPECT_TRUE(!LookupResourceName(f.ctx, code).name.isEmpty() && !line.quantity.isNull())
                        << table << " " << quota.value(QStringLiteral("number")).toString().toStdString()
                        << " line " << line.line;
                }
            }
        }
    }
}

TEST_F(QuotaDataTest, SupplementaryTablesAcceptARowOfDefaults) {
    // The editors store an empty row before anything is typed: counts start at 0, codes empty.
    for (const char* table : {"bujde", "buade", "bujjixiezushi"}) {
        // addRow with no values returns the new row's id, and readRow reads it back, so the check
        // sees the table's own defaults.
        const auto row = project().readRow(s(table), project().addRow(s(table), {}));
        ASSERT_TRUE(row) << table;
        EXPECT_EQ(row->value(QStringLiteral("kindt")), QVariant(0)) << table;
    }
    const auto machine =
        project().readRow(QStringLiteral("bujjixie"), project().addRow(QStringLiteral("bujjixie"), {}));
    ASSERT_TRUE(machine);
    // In bujjixie, nn stays null while m6 defaults to a stored zero. Code that reads these rows
    // must handle both.
    EXPECT_TRUE(machine->isNull(QStringLiteral("nn")));
    EXPECT_EQ(machine->value(QStringLiteral("m6")).toDouble(), 0.0);
    EXPECT_FALSE(machine->isNull(QStringLiteral("m6")));

    // The quota view: nn defaults to 0 and id rises in the order rows are written.
    const qint64 first = project().addRow(QStringLiteral("viewde"), {{QStringLiteral("name"), s("定额号")}});
    const qint64 second = project().addRow(QStringLiteral("viewde"), {{QStringLiteral("name"), s("单位")}});
    const auto rows = project().readAll(QStringLiteral("viewde"));
    ASSERT_EQ(rows.size(), 2u);
    // The default 0 is a real value, not null, which the next check confirms separately.
    EXPECT_EQ(rows[0].value(QStringLiteral("nn")).toDouble(), 0.0);
    EXPECT_FALSE(rows[0].isNull(QStringLiteral("nn")));
    EXPECT_LT(rows[0].value(QStringLiteral("id")).toLongLong(),
              rows[1].value(QStringLiteral("id")).toLongLong());
    EXPECT_LT(first, second);
}

}  // namespace
