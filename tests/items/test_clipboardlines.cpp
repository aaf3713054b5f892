#include <gtest/gtest.h>

#include "items/clipboardlines.h"
#include "items/partfixture.h"

using namespace zv;

namespace {

TEST(SplitClipboardLines, LineEndsOfSpreadsheetsDocumentsAndLinuxPrograms) {
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\nc\r\n", {"a", "b", "c"}},  // a spreadsheet block: every line ended
        {"a\nb\nc\n", {"a", "b", "c"}},        // LF only
        {"a\r\nb", {"a", "b"}},                // the last line without its line end is kept
        {"abc", {"abc"}},                      // no line end at all
        {"a\nb\r\n", {"a", "b"}},              // a lone LF ends a line too
        {"a\rb\r\n", {"ab"}},                  // a lone CR is dropped
        {"x\ty\r\n", {"x\ty"}},                // TABs stay: two cells are one line
        {"\r\n\r\nz\r\n", {"", "", "z"}},      // empty rows of the block are lines
        {" 1 \r\n", {" 1 "}},                  // nothing is trimmed
        {"", {""}},                            // an empty clipboard gives one empty line
        {"\r\n", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitClipboardLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(ClipboardTargetField, NameUnitAndTheFourthColumnTakeLines) {
    const struct {
        int page;
        const char* column;
        const char* field;
    } cases[] = {
        {0, "name", "name"}, {0, "unit", "unit"}, {0, "num", "num"},
        {3, "num", "num"},   {1, "num", "num"},   {4, "gongshi", "gongshi"},
        {4, "name", "name"}, {0, "xu", ""},       {0, "bianhao", ""},
        {0, "hao", ""},      {0, "gcl", ""},      {1, "unitprice", ""},
        {3, "fuzhu", ""},    {4, "fuzhu", ""},    {0, "gongshi", ""},
        {5, "name", ""},     {-1, "name", ""},    {2, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardTargetField(c.page, QString::fromLatin1(c.column)), QString::fromLatin1(c.field))
            << c.page << " " << c.column;
}

class ClipboardTest : public test::PartTableTest {};

// Lines overwrite one field from the current row down and the position ends on the row after the
// last one written; a line the field refuses leaves it and the paste goes on.
TEST_F(ClipboardTest, PasteWritesOneFieldFromTheCurrentRowDown) {
    const struct {
        const char* what;
        int from;  // current row
        const char* field;
        const char* text;
        QStringList expected;  // the field of the five rows afterwards
        int endsOn;            // position afterwards, -1 past the last row
    } cases[] = {
        {"spreadsheet block", 1, "name", "a\r\nb\r\nc\r\n", {"r1", "a", "b", "c", "r5"}, 4},
        {"LF only", 0, "name", "a\nb\n", {"a", "b", "r3", "r4", "r5"}, 2},
        {"no final line end", 3, "name", "a\r\nb", {"r1", "r2", "r3", "a", "b"}, -1},
        {"more lines than rows", 3, "name", "a\r\nb\r\nc\r\nd\r\n", {"r1", "r2", "r3", "a", "b"}, -1},
        {"empty clipboard", 2, "name", "", {"r1", "r2", "∅", "r4", "r5"}, 3},
        {"tab kept", 0, "unit", "x\ty\r\n", {"x\ty", "∅", "∅", "∅", "∅"}, 1},
        {"numbers", 0, "num", "1.5\r\n 2 \r\n", {"1.5", "2", "∅", "∅", "∅"}, 2},
        {"text in a number", 0, "num", "1\r\nabc\r\n3\r\n", {"1", "∅", "3", "∅", "∅"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        project().deleteAll(QStringLiteral("jianzhu"));
        seed(QStringLiteral("jianzhu"), {{1, "r1"}, {2, "r2"}, {3, "r3"}, {4, "r4"}, {5, "r5"}});
        DataBinding& page = bind(QStringLiteral("jianzhu"));
        page.moveTo(c.from);
        PasteClipboardLines(page, QString::fromLatin1(c.field),
                            SplitClipboardLines(QString::fromUtf8(c.text)));
        EXPECT_EQ(column(QStringLiteral("jianzhu"), c.field), c.expected);
        EXPECT_EQ(page.position(), c.endsOn);
        EXPECT_EQ(page.isPastEnd(), c.endsOn < 0);
    }
}

// On a page that cannot stand past its last row, a paste stops at the last row with the line that
// reached it (the lines left over find no row, as they do past the end), and an append adds its rows
// as on any page.
TEST_F(ClipboardTest, APageWithoutAPlacePastTheEndStopsAtTheLastRow) {
    const struct {
        const char* what;
        int from;
        const char* text;
        QStringList expected;
        int endsOn;
    } cases[] = {
        {"more lines than rows", 3, "a\r\nb\r\nc\r\nd\r\n", {"r1", "r2", "r3", "a", "b"}, 4},
        {"lines up to the last row", 2, "a\nb\nc", {"r1", "r2", "a", "b", "c"}, 4},
        {"on the last row", 4, "a\nb", {"r1", "r2", "r3", "r4", "a"}, 4},
        {"short of the end", 1, "a\nb", {"r1", "a", "b", "r4", "r5"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        project().deleteAll(QStringLiteral("jianzhu"));
        seed(QStringLiteral("jianzhu"), {{1, "r1"}, {2, "r2"}, {3, "r3"}, {4, "r4"}, {5, "r5"}});
        DataBinding& page = bind(QStringLiteral("jianzhu"), false);
        page.moveTo(c.from);
        PasteClipboardLines(page, QStringLiteral("name"), SplitClipboardLines(QString::fromUtf8(c.text)));
        EXPECT_EQ(column(QStringLiteral("jianzhu"), "name"), c.expected);
        EXPECT_EQ(page.position(), c.endsOn);
        EXPECT_FALSE(page.isPastEnd());
        EXPECT_EQ(project().count(QStringLiteral("jianzhu")), 5);
    }

    project().deleteAll(QStringLiteral("jianzhu"));
    DataBinding& empty = bind(QStringLiteral("jianzhu"), false);
    PasteClipboardLines(empty, QStringLiteral("name"), {QStringLiteral("a")});
    EXPECT_EQ(project().count(QStringLiteral("jianzhu")), 0);
    AppendClipboardLines(empty, QStringLiteral("name"), {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(column(QStringLiteral("jianzhu"), "name"), (QStringList{"a", "b"}));
    EXPECT_EQ(column(QStringLiteral("jianzhu"), "xu"), (QStringList{"1", "2"}));
    EXPECT_EQ(empty.position(), 0);

    DataBinding& page = bind(QStringLiteral("jianzhu"), false);
    page.moveTo(0);
    AppendClipboardLines(page, QStringLiteral("name"), {QStringLiteral("c")});
    EXPECT_EQ(column(QStringLiteral("jianzhu"), "name"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(column(QStringLiteral("jianzhu"), "xu"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(page.position(), 1);
    EXPECT_FALSE(page.isPastEnd());
}

TEST_F(ClipboardTest, PasteFindsNoRowOnAnEmptyTableOrPastTheEnd) {
    DataBinding& page = bind(QStringLiteral("jianzhu"));
    PasteClipboardLines(page, QStringLiteral("name"), {QStringLiteral("a")});
    EXPECT_EQ(project().count(QStringLiteral("jianzhu")), 0);

    // A pending edit of the row is written before the lines go in.
    seed(QStringLiteral("qita"), {{1, "r1"}, {2, "r2"}});
    DataBinding& independent = bind(QStringLiteral("qita"));
    independent.setValue(QStringLiteral("name"), QStringLiteral("typed"));
    PasteClipboardLines(independent, QStringLiteral("gongshi"), {QStringLiteral("A*0.01")});
    EXPECT_EQ(column(QStringLiteral("qita"), "name"), (QStringList{"typed", "r2"}));
    EXPECT_EQ(column(QStringLiteral("qita"), "gongshi"), (QStringList{"A*0.01", "∅"}));
}

// Every line becomes a row numbered on from the last row's xu; the former last row is current.
TEST_F(ClipboardTest, AppendAddsNumberedRows) {
    const struct {
        const char* what;
        int lastXu;  // -1: the last row's xu is empty; 0: no rows
        const char* field;
        const char* text;
        QStringList xu;     // of the rows added
        QStringList value;  // their field
    } cases[] = {
        {"two lines after 12", 12, "name", "a\r\nb\r\n", {"13", "14"}, {"a", "b"}},
        {"empty table", 0, "name", "a\nb\nc", {"1", "2", "3"}, {"a", "b", "c"}},
        {"last xu empty", -1, "name", "a\r\nb\r\n", {"∅", "∅"}, {"a", "b"}},
        {"empty clipboard", 12, "unit", "", {"13"}, {"∅"}},
        {"text in a number", 12, "num", "1\r\nabc\r\n2.5\r\n", {"13", "14", "15"}, {"1", "∅", "2.5"}},
        {"tab kept", 12, "name", "x\ty", {"13"}, {"x\ty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        project().deleteAll(QStringLiteral("jianzhu"));
        if (c.lastXu > 0) seed(QStringLiteral("jianzhu"), {{1, "first"}, {c.lastXu, "last"}});
        if (c.lastXu < 0) seed(QStringLiteral("jianzhu"), {{c.lastXu, "last"}});  // an empty xu sorts first
        DataBinding& page = bind(QStringLiteral("jianzhu"));
        const int before = page.rowCount();
        AppendClipboardLines(page, QString::fromLatin1(c.field),
                             SplitClipboardLines(QString::fromUtf8(c.text)));
        const std::vector<Row> stored = project().readAll(QStringLiteral("jianzhu"));  // stored order
        ASSERT_EQ(stored.size(), static_cast<size_t>(before + c.xu.size()));
        QStringList xu, value;
        for (size_t i = before; i < stored.size(); ++i) {
            xu << (stored[i].isNull("xu") ? QStringLiteral("∅") : stored[i].value("xu").toString());
            value << (stored[i].isNull(c.field) ? QStringLiteral("∅") : stored[i].value(c.field).toString());
            EXPECT_TRUE(stored[i].isNull("bianhao") && stored[i].isNull("hao") && stored[i].isNull("gcl"));
        }
        EXPECT_EQ(xu, c.xu);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(page.position(), before > 0 ? before - 1 : 0);
    }
}

TEST_F(ClipboardTest, ASecondAppendNumbersOnFromTheFirst) {
    seed(QStringLiteral("qita"), {{3, "r"}});
    DataBinding& page = bind(QStringLiteral("qita"));
    AppendClipboardLines(page, QStringLiteral("gongshi"), {QStringLiteral("A*0.01")});
    AppendClipboardLines(page, QStringLiteral("gongshi"), {QStringLiteral("B*0.02"), QStringLiteral("C")});
    EXPECT_EQ(column(QStringLiteral("qita"), "xu"), (QStringList{"3", "4", "5", "6"}));
    EXPECT_EQ(column(QStringLiteral("qita"), "gongshi"), (QStringList{"∅", "A*0.01", "B*0.02", "C"}));
}

}  // namespace
