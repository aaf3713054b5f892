/*
 * Tests NumberPartTable, which codes the headings of a part table from the bianhao labels of the
 * shared database and gives every row the code of the heading it falls under as its father. The
 * fixture's number() runs one pass over a table and returns its rows. codes() reads the stored
 * number/father pairs back in xu order, so each test compares a whole table with one list, rows
 * left at empty codes included.
 */
#include <gtest/gtest.h>

#include "costs/headingnumbering.h"
#include "costsfixture.h"

using namespace zv;
using namespace zv::test;

namespace {

class HeadingNumberingTest : public PartCostProject {
  protected:
    // Defaults to the first part's table jianzhu with rounded levels; the labels are read again on
    // each call, so rows a test adds to bianhao count.
    std::vector<NumberedRow> number(const QString& table = QStringLiteral("jianzhu"),
                                    LevelReading reading = LevelReading::Rounded) {
        return NumberPartTable(db(), HeadingLabels::read(shared()), table, reading);
    }
    // number and father of every row, "number/father", in the table's own order.
    QStringList codes(const QString& table = QStringLiteral("jianzhu")) {
        QStringList out;
        for (const Row& row : db().readAll(table, QStringLiteral("xu, rowid")))
            out << row.value(QStringLiteral("number")).toString() + u'/' +
                       row.value(QStringLiteral("father")).toString();
        return out;
    }
};

TEST_F(HeadingNumberingTest, NumbersTheWorkedOutlineWithSkippedLevelsAndUnknownLabels) {
    addRows(QStringLiteral("jianzhu"),
            {item("before"), heading("一", "h"), heading("(一)", "h"), heading("1", "h"), heading("(1)", "h"),
             item("i"), heading("2", "h"), heading("(二)", "h"), heading("二", "h"), heading("(1)", "h"),
             item("i"), heading("(一)", "h"), heading("1)", "h"), heading("十一", "h"), item("i")});
    // Stale codes of an earlier run are replaced, the unknown heading's included.
    db().exec(QStringLiteral("UPDATE jianzhu SET number = 'ZZ', father = 'Z'"));
    const std::vector<NumberedRow> rows = number();
    // A heading's code is its parent's code, a 9 for each skipped level and its label's letter: 二
    // is B under the root 1, and (1), two levels lower, is B99A. Items take the nearest numbered
    // heading as father; the unknown 十一 gets empty codes and is passed over as a father.
    const QStringList expected{"/1",  "A/1",    "AA/A",  "AAA/AA", "AAAA/AAA", "/AAAA", "AAB/AA", "AB/A",
                               "B/1", "B99A/B", "/B99A", "BA/B",   "BA99A/BA", "/",     "/BA99A"};
    EXPECT_EQ(codes(), expected);
    ASSERT_EQ(rows.size(), 15u);
    // The returned rows follow table order, so the tenth is the B99A heading.
    EXPECT_EQ(rows[9].number, QStringLiteral("B99A"));
    EXPECT_EQ(rows[9].xu.toInt(), 10);

    // A second run writes the same codes.
    number();
    EXPECT_EQ(codes(), expected);
}

TEST_F(HeadingNumberingTest, LabelsAreTrimmedAndLevelsOutsideOneToFiveLeaveTheHeadingUnnumbered) {
    shared().addRow(QStringLiteral("bianhao"), {{"xu", "零级"}, {"jibie", 0}, {"number", "Z"}});
    shared().addRow(QStringLiteral("bianhao"), {{"xu", "六级"}, {"jibie", 6}, {"number", "Z"}});
    // The first row of a label decides.
    shared().addRow(QStringLiteral("bianhao"), {{"xu", "一"}, {"jibie", 2}, {"number", "Z"}});
    // The padded (一) is trimmed to a level-2 label with no level-1 heading before it, hence 9A
    // under 1, and a blank or null label counts as an item. The later level-2 row for 一 is
    // ignored, and (二) twice gives AB both times.
    addRows(QStringLiteral("jianzhu"), {item("no heading yet"),
                                        heading("  (一) ", "padded"),
                                        heading("   ", "blank label"),
                                        {{QStringLiteral("name"), QStringLiteral("null label")}},
                                        heading("零级", "level 0"),
                                        item("i"),
                                        heading("六级", "level 6"),
                                        heading("一", "h"),
                                        heading("(二)", "h"),
                                        heading("(二)", "same label twice"),
                                        heading("it's", "apostrophe"),
                                        item("i")});
    number();
    EXPECT_EQ(codes(),
              (QStringList{"/1", "9A/1", "/9A", "/9A", "/", "/9A", "/", "A/1", "AB/A", "AB/A", "/", "/AB"}));
}

TEST_F(HeadingNumberingTest, ALevelIsRoundedInTheFirstFourPartsAndTakenAsStoredInTheFifth) {
    shared().addRow(QStringLiteral("bianhao"), {{"xu", "半"}, {"jibie", 2.5}, {"number", "Q"}});
    // Rounded, level 2.5 places 半 under A with its letter Q; taken as stored, the same heading in
    // qita is left unnumbered.
    addRows(QStringLiteral("jianzhu"), {heading("一", "h"), heading("半", "level 2.5")});
    addRows(QStringLiteral("qita"), {heading("一", "h"), heading("半", "level 2.5")});
    number();
    number(QStringLiteral("qita"), LevelReading::AsStored);
    EXPECT_EQ(codes(), (QStringList{"A/1", "AQ/A"}));
    EXPECT_EQ(codes(QStringLiteral("qita")), (QStringList{"A/1", "/"}));
}

TEST_F(HeadingNumberingTest, AnEmptyLevelFailsTheFirstFourPartsAtItsRow) {
    shared().addRow(QStringLiteral("bianhao"), {{"xu", "空"}, {"jibie", kNull}, {"number", "Q"}});
    addRows(QStringLiteral("jianzhu"), {heading("一", "h"), heading("空", "empty level"), item("after")});
    addRows(QStringLiteral("qita"), {heading("空", "empty level"), item("after")});
    db().exec(QStringLiteral("UPDATE jianzhu SET number = 'old', father = 'old'"));
    EXPECT_ANY_THROW(number());
    // Rows before it are numbered, its own codes are emptied, and the rows after it keep theirs.
    EXPECT_EQ(codes(), (QStringList{"A/1", "/", "old/old"}));
    // Read as stored, an empty level only leaves its heading unnumbered, and the item after it
    // takes the root 1.
    EXPECT_NO_THROW(number(QStringLiteral("qita"), LevelReading::AsStored));
    EXPECT_EQ(codes(QStringLiteral("qita")), (QStringList{"/", "/1"}));
}

TEST_F(HeadingNumberingTest, AnEmptyTableAndATableOfItemsOnly) {
    // Items with no heading before them take the root 1 as father.
    EXPECT_TRUE(number().empty());
    addRows(QStringLiteral("jianzhu"), {item("a"), item("b")});
    number();
    EXPECT_EQ(codes(), (QStringList{"/1", "/1"}));
    // The empty text, not Null.
    EXPECT_FALSE(db().readAll(QStringLiteral("jianzhu")).front().isNull(QStringLiteral("number")));
}

}  // namespace
