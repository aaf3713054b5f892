/*
 * Tests FillQuotaView, which fills the project's viewde table with a quota's header rows followed
 * by its resource lines, and StoreQuotaView, which writes such a view back as a supplementary
 * quota into bujde or buade. QuotaViewTest opens the shared databases and a project before each
 * test and reads the view back in id order. QuotaStoreTest also fills the view from building quota
 * 20001 before each test, so every store test starts from seven header rows and seven resource
 * lines. The store tests queue answers on the prompter, then check the messages it recorded and
 * the rows left in the supplementary tables.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/quotadata.h"
#include "common/vbnum.h"
#include "quota/quotaview.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

// Names of a building quota's seven header rows, in view order; labels() is compared against this
// list.
const QStringList kBuildingLabels{"定额号", "单位", "单位系数", "工长", "高级工", "中级工", "初级工"};
// An installation quota has one more header row, after the unit coefficient, so its resource lines
// start at index 8 instead of 7.
const QStringList kInstallationLabels{"定额号", "单位",   "单位系数", "定额类型",
                                      "工长",   "高级工", "中级工",   "初级工"};
// A rate-form quota also has eight header rows, but its last four hold percentage rates where the
// others hold labour hours.
const QStringList kRateFormLabels{"定额号",    "单位",      "单位系数",        "定额类型",
                                  "人工费(%)", "材料费(%)", "装置性材料费(%)", "机械费(%)"};

class QuotaViewTest : public ::testing::Test {
  protected:
    // The shared databases are opened before the project; quota and resource names come from the
    // former, and the view is written into the latter.
    void SetUp() override {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("p.mdb"));
    }
    Database& project() { return *f.ctx.ProjectDatabase; }
    // Reading by id gives display order: header rows first, then resource lines in the quota's
    // pair order.
    std::vector<Row> view() { return project().readAll(QStringLiteral("viewde"), QStringLiteral("id")); }
    // A Null field converts to empty text, so text() cannot tell Null from an empty string; tests
    // that need the difference call isNull.
    static QString text(const Row& row, const char* field) {
        return row.value(QString::fromLatin1(field)).toString();
    }
    QStringList labels(int count) {
        QStringList result;
        const auto rows = view();
        // Stops at the end of the view, so a view that is too short gives a shorter list and a
        // failed comparison rather than an out-of-range read.
        for (int i = 0; i < count && i < static_cast<int>(rows.size()); ++i) result << text(rows[i], "name");
        return result;
    }
    // The resource lines of a view: code and quantity, in stored order.
    std::vector<std::pair<double, QString>> lines() {
        std::vector<std::pair<double, QString>> result;
        // A Null nn converts to 0, so both header rows and Null-code rows are left out.
        for (const Row& row : view())
            if (row.value(QStringLiteral("nn")).toDouble() != 0)
                result.emplace_back(row.value(QStringLiteral("nn")).toDouble(), text(row, "num"));
        return result;
    }
    // position is a 0-based index in id order; at() throws if the view is shorter.
    void setViewNum(int position, const QVariant& num) {
        project().editRow(QStringLiteral("viewde"), view().at(position).rowid,
                          {{QStringLiteral("num"), num}});
    }
    qint64 addQuota(const QString& table, const FieldValues& values) {
        return project().addRow(table, values);
    }
    // Defaults to bujde, the table a jianzhu target stores into; an anzhuang target stores into
    // buade.
    std::vector<Row> stored(const QString& table = QStringLiteral("bujde")) {
        return project().readAll(table);
    }
    QString lastText() const {
        // Gives empty text when nothing was asked, so a test can compare without first checking
        // the count.
        return f.prompter.asked().empty() ? QString() : f.prompter.asked().back().text;
    }

    test::ContextFixture f;
};

// The first header row shows the reference ("g20001"), not the looked-up number.
TEST_F(QuotaViewTest, ABuildingQuotaGivesSevenHeaderRowsThenItsResourceLinesInLineOrder) {
    // The unit-price window shows the whole reference in the number row; navigator 1 the bare number.
    FillQuotaView(f.ctx, QuotaKind::Building, QuotaBook::Estimate, QStringLiteral("20001"),
                  QStringLiteral("g20001"));
    // Filling a building quota sets the store target to jianzhu, whatever the book.
    EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("jianzhu"));
    const auto rows = view();
    // Seven header rows plus seven resource lines give 14.
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(labels(7), kBuildingLabels);
    // Reference, unit, unit coefficient, then the four labour hours from the quota row, as text.
    const QStringList values{"g20001", "m3", "100", "2.5", "0", "40.7", "158.8"};
    for (int i = 0; i < 7; ++i) {
        // Header rows carry nn 0; lines() relies on this to skip them.
        EXPECT_EQ(rows[i].value(QStringLiteral("nn")).toDouble(), 0) << i;
        EXPECT_EQ(text(rows[i], "num"), values[i]) << i;
        EXPECT_TRUE(rows[i].isNull(QStringLiteral("unit"))) << "header rows have no unit";
    }
    // Pairs stay in the quota's own order, not sorted by code: 130 comes before 80.
    const std::vector<std::pair<double, QString>> expected{
        {130, "1.71"}, {80, "33"}, {90, "30.6"}, {91, "92"}, {999, "18"}, {6003, "25.8"}, {9999, "10"}};
    EXPECT_EQ(lines(), expected);
    // Row 8 is the second resource line, code 80; its name and unit come from the resource tables,
    // not from the quota.
    EXPECT_EQ(text(rows[8], "name"), QStringLiteral("炸药"));
    EXPECT_EQ(text(rows[8], "unit"), QStringLiteral("kg"));
    // Row 12 is the sixth line, code 6003; its name must match the shared tde row for that code.
    const auto machine = f.ctx.SharedDatabase->seekFirst(QStringLiteral("tde"), QStringLiteral("nn"), 6003);
    ASSERT_TRUE(machine);
    EXPECT_EQ(text(rows[12], "name"), machine->value(QStringLiteral("name")).toString());
}

TEST_F(QuotaViewTest, TheBookAndKindChooseTheTableTheQuotaIsReadFrom) {
    struct Case {
        QuotaKind kind;
        QuotaBook book;
        const char* number;
        // A reference to one of the file-level lists, which outlive the cases array.
        const QStringList& labels;
        bool rateForm;
    };
    // Only the last case, 08001 in the installation estimate book, has rate-form labels and shows
    // no resource lines.
    const Case cases[] = {
        {QuotaKind::Building, QuotaBook::Estimate, "40001", kBuildingLabels, false},
        {QuotaKind::Building, QuotaBook::Budget, "40001", kBuildingLabels, false},
        {QuotaKind::Installation, QuotaBook::Estimate, "01001", kInstallationLabels, false},
        {QuotaKind::Installation, QuotaBook::Budget, "02001", kInstallationLabels, false},
        {QuotaKind::Installation, QuotaBook::Estimate, "08001", kRateFormLabels, true},
    };
    for (const Case& c : cases) {
        const QString number = QString::fromLatin1(c.number);
        SCOPED_TRACE(number.toStdString());
        // The same string is passed as number and reference, so the first header row shows the
        // number.
        FillQuotaView(f.ctx, c.kind, c.book, number, number);
        // Reads the quota through the same table and pair layout the view uses, so the test can
        // derive expected counts independently.
        const QuotaTable table = quotaTable(f.ctx, c.kind, c.book);
        const auto quota = table.db->seekFirst(table.table, QStringLiteral("number"), number);
        ASSERT_TRUE(quota);
        EXPECT_EQ(labels(c.labels.size()), c.labels);
        // Index labels.size()-4 is the first hours or rate row: 7-4=3 for building, 8-4=4 for
        // installation. It must equal day1 formatted by vb::cstr.
        const auto rows = view();
        // The labour hours (or rates) are the ones of this book's row.
        EXPECT_EQ(text(rows[c.labels.size() - 4], "num"),
                  vb::cstr(quota->value(QStringLiteral("day1")).toDouble()));
        // Counts the pairs whose code, passed through vb::nz, is non-zero; only these become
        // resource lines.
        std::size_t inUse = 0;
        for (const QuotaLine& line : quotaLines(*quota, table.pairs))
            if (vb::nz(line.code) != 0) ++inUse;
        // A rate-form view holds only its header rows; any other view has one extra row per pair
        // in use.
        EXPECT_EQ(rows.size(), c.labels.size() + (c.rateForm ? 0 : inUse));
        // The target depends only on the kind: jianzhu for building, anzhuang for installation.
        EXPECT_EQ(f.ctx.SuppQuotaTarget,
                  c.kind == QuotaKind::Building ? QStringLiteral("jianzhu") : QStringLiteral("anzhuang"));
    }
    // A quota with all 26 pairs in use shows them all.
    FillQuotaView(f.ctx, QuotaKind::Installation, QuotaBook::Estimate, QStringLiteral("01001"),
                  QStringLiteral("01001"));
    // Eight installation header rows plus 26 resource lines.
    EXPECT_EQ(view().size(), 8u + 26u);
}

TEST_F(QuotaViewTest, ARateFormQuotaShowsItsFourRatesAndNoResourceLinesWhateverItsCount) {
    // bj is exactly "%", which makes B-1 a rate-form quota even though pair 1 is in use.
    addQuota(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("B-1")},
                                       {QStringLiteral("bj"), QStringLiteral("%")},
                                       {QStringLiteral("day1"), 9.5},
                                       {QStringLiteral("day2"), 3},
                                       {QStringLiteral("day3"), QVariant()},
                                       {QStringLiteral("day4"), 1.25},
                                       {QStringLiteral("kindt"), 2},
                                       {QStringLiteral("n1"), 1},
                                       {QStringLiteral("m1"), 4}});
    // A blank beside the % makes an ordinary quota.
    addQuota(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("B-2")},
                                       {QStringLiteral("bj"), QStringLiteral("% ")},
                                       {QStringLiteral("kindt"), 1},
                                       {QStringLiteral("n1"), 1},
                                       {QStringLiteral("m1"), 4}});
    // An installation quota in the supplementary book is read from buade.
    FillQuotaView(f.ctx, QuotaKind::Installation, QuotaBook::Supplementary, QStringLiteral("B-1"),
                  QStringLiteral("B-1"));
    const auto rows = view();
    // Only the eight header rows remain, despite n1=1.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(labels(8), kRateFormLabels);
    // Row 3 shows bj as its value; rows 4 to 7 show day1 to day4 in order.
    EXPECT_EQ(text(rows[3], "num"), QStringLiteral("%"));
    EXPECT_EQ(text(rows[4], "num"), QStringLiteral("9.5"));
    // day3 was stored as Null, and row 6 keeps the Null instead of showing 0.
    EXPECT_TRUE(rows[6].isNull(QStringLiteral("num")));
    EXPECT_EQ(text(rows[7], "num"), QStringLiteral("1.25"));

    FillQuotaView(f.ctx, QuotaKind::Installation, QuotaBook::Supplementary, QStringLiteral("B-2"),
                  QStringLiteral("B-2"));
    EXPECT_EQ(labels(8), kInstallationLabels);
    // B-2 is ordinary, so it has eight installation header rows plus its one resource line.
    EXPECT_EQ(view().size(), 9u);
}

TEST_F(QuotaViewTest, ResourceLinesSkipEmptyCodesAndNameEachCodeFromTheProjectFirst) {
    // Codes 1009 and 1500 get names from the project's own tables bujjixie and bujjixiezushi.
    addQuota(QStringLiteral("bujjixie"),
             {{QStringLiteral("nn"), 1009}, {QStringLiteral("name"), QStringLiteral("本工程挖掘机")}});
    addQuota(QStringLiteral("bujjixiezushi"),
             {{QStringLiteral("nn"), 1500}, {QStringLiteral("name"), QStringLiteral("碾压机组")}});
    // The number holds an apostrophe: it is looked up like any other.
    addQuota(QStringLiteral("bujde"), {{QStringLiteral("number"), QStringLiteral("B'1")},
                                       {QStringLiteral("unit"), QVariant()},
                                       {QStringLiteral("unitc"), QVariant()},
                                       {QStringLiteral("kindt"), 7},
                                       {QStringLiteral("n1"), 1009},
                                       {QStringLiteral("m1"), 2},
                                       {QStringLiteral("n2"), 0},
                                       {QStringLiteral("m2"), 5},
                                       {QStringLiteral("n3"), QVariant()},
                                       {QStringLiteral("n4"), 1000},
                                       {QStringLiteral("m4"), 1.5},
                                       {QStringLiteral("n5"), 10},
                                       {QStringLiteral("m5"), QVariant()},
                                       {QStringLiteral("n6"), 1500},
                                       {QStringLiteral("m6"), 1},
                                       {QStringLiteral("n7"), 4321},
                                       {QStringLiteral("m7"), 1}});
    // The lookup uses lowercase "b'1" against the stored "B'1" and still finds the quota, so case
    // is not compared.
    FillQuotaView(f.ctx, QuotaKind::Building, QuotaBook::Supplementary, QStringLiteral("b'1"),
                  QStringLiteral("B'1"));
    const auto rows = view();
    // Pair 2 (code 0) and pair 3 (Null code) are skipped; pairs 1, 4, 5, 6 and 7 remain, giving 7
    // + 5 rows even though kindt is 7.
    ASSERT_EQ(rows.size(), 7u + 5u);
    EXPECT_EQ(text(rows[1], "num"), QString()) << "a Null unit shows as empty text";
    // A Null unit is stored as empty text, not as Null.
    EXPECT_FALSE(rows[1].isNull(QStringLiteral("num")));
    EXPECT_TRUE(rows[2].isNull(QStringLiteral("num"))) << "a Null coefficient stays empty";
    struct Expected {
        double code;
        const char* name;
        const char* unit;
        bool nullQuantity;
    };
    // Entries follow pair order. Code 1000 gets no name or unit. Code 10's quantity m5 is Null.
    // Code 4321 matches no table and is compared only as empty text.
    const Expected expected[] = {{1009, "本工程挖掘机", "台时", false},
                                 {1000, nullptr, nullptr, false},
                                 {10, "砂子", "m3", true},
                                 {1500, "碾压机组", "组时", false},
                                 {4321, "", "", false}};
    for (int i = 0; i < 5; ++i) {
        const Row& row = rows[7 + i];
        const Expected& e = expected[i];
        EXPECT_EQ(row.value(QStringLiteral("nn")).toDouble(), e.code);
        // A null name pointer marks an entry whose name and unit must be Null rather than merely
        // empty.
        if (e.name) {
            EXPECT_EQ(text(row, "name"), QString::fromUtf8(e.name)) << e.code;
            EXPECT_EQ(text(row, "unit"), QString::fromUtf8(e.unit)) << e.code;
        } else {
            EXPECT_TRUE(row.isNull(QStringLiteral("name")) && row.isNull(QStringLiteral("unit")))
                << "code 1000 is neither a material nor a machine";
        }
        // Only code 10 has a Null quantity; its m5 was stored as Null.
        EXPECT_EQ(row.isNull(QStringLiteral("num")), e.nullQuantity) << e.code;
    }
}

TEST_F(QuotaViewTest, AnEmptyOrUnknownNumberLeavesTheViewEmpty) {
    // Covers an empty number, an unknown one, and a number with a leading blank; the blank is not
    // trimmed before lookup.
    for (const QString& number : {QString(), QStringLiteral("99999"), QStringLiteral(" 20001")}) {
        // The view is refilled first, so an empty result shows that a failed fill clears the view.
        FillQuotaView(f.ctx, QuotaKind::Building, QuotaBook::Estimate, QStringLiteral("20001"),
                      QStringLiteral("20001"));
        ASSERT_FALSE(view().empty());
        // Clearing the target shows that even a fill that finds nothing sets it again from the
        // kind.
        f.ctx.SuppQuotaTarget.clear();
        FillQuotaView(f.ctx, QuotaKind::Installation, QuotaBook::Estimate, number, number);
        EXPECT_TRUE(view().empty()) << number.toStdString();
        EXPECT_EQ(f.ctx.SuppQuotaTarget, QStringLiteral("anzhuang"));
    }
    // With QuotaBook::None there is no table to read from, and the view is left empty as well.
    FillQuotaView(f.ctx, QuotaKind::Building, QuotaBook::None, QString(), QString());
    EXPECT_TRUE(view().empty());
}

// ---- the store

class QuotaStoreTest : public QuotaViewTest {
  protected:
    void SetUp() override {
        QuotaViewTest::SetUp();
        // The number doubles as the reference here, so a store writes the quota under "20001".
        FillQuotaView(f.ctx, QuotaKind::Building, QuotaBook::Estimate, QStringLiteral("20001"),
                      QStringLiteral("20001"));
    }
    static double number(const Row& row, const QString& field) { return row.value(field).toDouble(); }
    // Deletes every row from index count onward, keeping the first count rows in id order;
    // keepRows(0) empties the view.
    void keepRows(std::size_t count) {
        const auto rows = view();
        for (std::size_t i = count; i < rows.size(); ++i)
            project().deleteRow(QStringLiteral("viewde"), rows[i].rowid);
    }
    // Each appended line has code 10 and quantity "1", so each fills one more pair when stored.
    void appendLines(int count) {
        for (int i = 0; i < count; ++i)
            project().addRow(QStringLiteral("viewde"),
                             {{QStringLiteral("nn"), 10}, {QStringLiteral("num"), QStringLiteral("1")}});
    }
};

TEST_F(QuotaStoreTest, ThirtyResourceLinesFillEveryPairOfABuildingQuota) {
    // Seven lines plus 23 make 30, which exactly fills the building table's 30 pairs: kindt
    // becomes 30 and pair 30 holds code 10.
    appendLines(23);
    ASSERT_TRUE(StoreQuotaView(f.ctx));
    EXPECT_EQ(number(stored().at(0), QStringLiteral("kindt")), 30);
    EXPECT_EQ(number(stored().at(0), QStringLiteral("n30")), 10);
}

TEST_F(QuotaStoreTest, ANewNumberIsAddedWithTheHeaderValuesAndOnePairPerResourceLine) {
    // Row 9 is the third resource line (lines start at row 7). The blanks are ignored and 2*1.5 is
    // evaluated, so m3 becomes 3.
    setViewNum(9, QStringLiteral(" 2*1.5 "));  // the third resource line, typed as an expression
    EXPECT_TRUE(StoreQuotaView(f.ctx));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    const Row& row = rows[0];
    EXPECT_EQ(row.value(QStringLiteral("number")).toString(), QStringLiteral("20001"));
    EXPECT_EQ(row.value(QStringLiteral("unit")).toString(), QStringLiteral("m3"));
    EXPECT_EQ(number(row, QStringLiteral("unitc")), 100);
    EXPECT_EQ(number(row, QStringLiteral("day1")), 2.5);
    EXPECT_EQ(number(row, QStringLiteral("day4")), 158.8);
    // kindt counts the pairs written, one per resource line: 7.
    EXPECT_EQ(number(row, QStringLiteral("kindt")), 7);
    EXPECT_EQ(number(row, QStringLiteral("n1")), 130);
    EXPECT_EQ(number(row, QStringLiteral("m1")), 1.71);
    EXPECT_EQ(number(row, QStringLiteral("n3")), 90);
    EXPECT_EQ(number(row, QStringLiteral("m3")), 3);
    EXPECT_EQ(number(row, QStringLiteral("n7")), 9999);
    EXPECT_EQ(number(row, QStringLiteral("n8")), 0) << "pairs beyond k keep the table's default";
    // A successful add reports itself with exactly one exclamation message.
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("补充定额"));
    EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("追加补充定额成功!"));
    EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Exclamation);
}

TEST_F(QuotaStoreTest, AViewOfABookReferenceIsStoredUnderTheBareNumber) {
    // Refilling replaces the 20001 view with an installation budget quota, which sets the target
    // to anzhuang, so the store goes to buade.
    FillQuotaView(f.ctx, QuotaKind::Installation, QuotaBook::Budget, QStringLiteral("09001"),
                  QStringLiteral("Y09001"));
    ASSERT_TRUE(StoreQuotaView(f.ctx));
    const auto rows = stored(QStringLiteral("buade"));
    ASSERT_EQ(rows.size(), 1u);
    // The view shows "Y09001", but the quota is stored under the bare number it was looked up by.
    EXPECT_EQ(rows[0].value(QStringLiteral("number")).toString(), QStringLiteral("09001"));
    EXPECT_EQ(rows[0].value(QStringLiteral("bj")).toString(), QStringLiteral("%"));
    const auto book = f.ctx.BudgetQuotaDatabase->seekFirst(QStringLiteral("anzh"), QStringLiteral("number"),
                                                           QStringLiteral("09001"));
    ASSERT_TRUE(book);
    for (const char* day : {"day1", "day2", "day3", "day4"})
        EXPECT_EQ(number(rows[0], QString::fromLatin1(day)), number(*book, QString::fromLatin1(day))) << day;
    // This quota is rate-form, so no pairs are written and kindt stays 0.
    EXPECT_EQ(number(rows[0], QStringLiteral("kindt")), 0);
}

TEST_F(QuotaStoreTest, AnExistingNumberIsOverwrittenAddedAgainOrLeftAsTheUserAnswers) {
    // The existing row holds nine pairs (codes 101 to 109) plus fields the view does not show, to
    // check what an overwrite keeps.
    FieldValues old{{QStringLiteral("number"), QStringLiteral("20001")},
                    {QStringLiteral("method"), QStringLiteral("原施工方法")},
                    {QStringLiteral("others"), QStringLiteral("x")},
                    {QStringLiteral("unitc"), 1},
                    {QStringLiteral("kindt"), 9}};
    for (int i = 1; i <= 9; ++i) {
        old.emplace_back(pairCodeField(i), 100 + i);
        old.emplace_back(pairQuantityField(i), i);
    }
    addQuota(QStringLiteral("bujde"), old);
    // Lines appended by the user follow the quota's own, whatever their place in the grid.
    project().addRow(QStringLiteral("viewde"),
                     {{QStringLiteral("nn"), 5}, {QStringLiteral("num"), QStringLiteral("7")}});
    // A row with a Null code is not stored as a pair: after Yes, kindt is 7+1=8, not 9.
    project().addRow(QStringLiteral("viewde"), {{QStringLiteral("nn"), QVariant()}});

    // Cancel makes the store return false and leaves the existing row as it was (unitc still 1).
    f.prompter.push(Prompter::Answer::Cancel);
    EXPECT_FALSE(StoreQuotaView(f.ctx));
    ASSERT_EQ(f.prompter.asked().size(), 1u) << "Cancel ends the store without a further message";
    EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("补充定额"));
    EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("补充定额中已有此定额号,是否覆盖?"));
    EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Question);
    EXPECT_EQ(f.prompter.asked()[0].buttons, Prompter::Buttons::YesNoCancel);
    EXPECT_EQ(number(stored().at(0), QStringLiteral("unitc")), 1);

    // Yes edits the existing row in place. Pairs 1 to 8 and the header values are replaced, pair 9
    // and the unshown fields keep their old values, and the success message follows.
    f.prompter.push(Prompter::Answer::Yes);
    EXPECT_TRUE(StoreQuotaView(f.ctx));
    auto rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(number(rows[0], QStringLiteral("unitc")), 100);
    EXPECT_EQ(number(rows[0], QStringLiteral("kindt")), 8);
    EXPECT_EQ(number(rows[0], QStringLiteral("n8")), 5);
    EXPECT_EQ(number(rows[0], QStringLiteral("m8")), 7);
    EXPECT_EQ(number(rows[0], QStringLiteral("n9")), 109) << "pairs beyond k are kept";
    EXPECT_EQ(rows[0].value(QStringLiteral("method")).toString(), QStringLiteral("原施工方法"));
    EXPECT_EQ(rows[0].value(QStringLiteral("others")).toString(), QStringLiteral("x"));
    EXPECT_EQ(lastText(), QStringLiteral("追加补充定额成功!"));

    // No appends a second row with the same number; fields the view does not supply, such as
    // method, are left Null.
    f.prompter.push(Prompter::Answer::No);
    EXPECT_TRUE(StoreQuotaView(f.ctx));
    rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value(QStringLiteral("number")).toString(), QStringLiteral("20001"));
    EXPECT_TRUE(rows[1].isNull(QStringLiteral("method")));
}

TEST_F(QuotaStoreTest, EveryRefusalWritesNothing) {
    // The trailing blank is part of the expected message text.
    const QString failed = QStringLiteral("追入补充定额出错! ");
    const QString tooFew = QStringLiteral("不能追入补充定额中，请检查！");
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString message;  // empty: the store says nothing
    };
    // The first two cases return false without any message. Every other case shows one critical
    // message: the general failure, or tooFew when the view has fewer rows than the target's
    // header count.
    const Case cases[] = {
        {"no target", [this] { f.ctx.SuppQuotaTarget.clear(); }, QString()},
        {"unknown target", [this] { f.ctx.SuppQuotaTarget = QStringLiteral("x"); }, QString()},
        {"no project", [this] { f.ctx.ProjectIsOpen = false; }, failed},
        {"coefficient no number", [this] { setViewNum(2, QStringLiteral("abc")); }, failed},
        {"hours never evaluated", [this] { setViewNum(4, QStringLiteral("1+1")); }, failed},
        {"quantity no formula", [this] { setViewNum(8, QStringLiteral("2*")); }, failed},
        {"quantity empty", [this] { setViewNum(8, QVariant()); }, failed},
        {"more lines than pairs", [this] { appendLines(24); }, failed},
        {"fewer rows than headers", [this] { keepRows(6); }, tooFew},
        {"empty view", [this] { keepRows(0); }, tooFew},
        {"seven rows for an installation quota",
         [this] {
             // An anzhuang target needs eight header rows, so a seven-row view is refused.
             f.ctx.SuppQuotaTarget = QStringLiteral("anzhuang");
             keepRows(7);
         },
         tooFew},
    };
    // A quota of that number is there already: a refusal comes before the question and leaves it alone.
    addQuota(QStringLiteral("bujde"),
             {{QStringLiteral("number"), QStringLiteral("20001")}, {QStringLiteral("unitc"), 1}});
    // Every case begins from a fresh 20001 view, an open project and an empty prompter, so the
    // effects of one case do not carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillQuotaView(f.ctx, QuotaKind::Building, QuotaBook::Estimate, QStringLiteral("20001"),
                      QStringLiteral("20001"));
        f.ctx.ProjectIsOpen = true;
        f.prompter.clear();
        c.prepare();
        EXPECT_FALSE(StoreQuotaView(f.ctx));
        // Reopens the project before the checks, so the "no project" case does not affect stored()
        // or later cases.
        f.ctx.ProjectIsOpen = true;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(f.prompter.asked().empty());
        } else {
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            EXPECT_EQ(f.prompter.asked()[0].text, c.message);
            EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("追入补充定额"));
            EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
        }
        // Each refusal comes before the overwrite question: the existing row keeps unitc 1, and
        // nothing reaches buade.
        ASSERT_EQ(stored().size(), 1u);
        EXPECT_EQ(number(stored()[0], QStringLiteral("unitc")), 1);
        EXPECT_TRUE(stored(QStringLiteral("buade")).empty());
    }
}

}  // namespace
