#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "items/partfixture.h"
#include "items/partpages.h"
#include "items/partrecords.h"

using namespace zv;

namespace {

class PartRecordsTest : public test::PartTableTest {
  protected:
    const QString jianzhu = QStringLiteral("jianzhu");
    void seedNumbered(int n) {
        for (int i = 1; i <= n; ++i)
            project().addRow(jianzhu, {{"xu", i}, {"name", QStringLiteral("r%1").arg(i)}});
    }
};

TEST_F(PartRecordsTest, SortNumbersTheRowsInTheOrderShown) {
    DataBinding& page = bind(jianzhu);
    SortPartRows(page);
    EXPECT_EQ(page.rowCount(), 0);

    seed(jianzhu, {{2, "a"}, {2, "b"}, {5, "c"}, {9, "d"}, {-1, "no number"}});
    SortPartRows(page);
    // An empty xu sorts first; the rows keep their order and come out 1 to 5.
    EXPECT_EQ(column(jianzhu, "name"), (QStringList{"no number", "a", "b", "c", "d"}));
    EXPECT_EQ(column(jianzhu, "xu"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(page.isPastEnd());
}

// Rows 1 to 10, insert at row 7: a blank row numbered 6 stands between rows 6 and 7, the first row
// current; sorting numbers it 7 and the rows after it 8 to 11.
TEST_F(PartRecordsTest, InsertPutsABlankRowBeforeTheCurrentOne) {
    seedNumbered(10);
    DataBinding& page = bind(jianzhu);
    page.moveTo(6);
    page.setValue("unit", "m3");  // a pending edit is written first
    InsertPartRow(page);
    EXPECT_EQ(page.position(), 0);
    EXPECT_EQ(column(jianzhu, "name"),
              (QStringList{"r1", "r2", "r3", "r4", "r5", "r6", "∅", "r7", "r8", "r9", "r10"}));
    EXPECT_EQ(column(jianzhu, "xu")[6], "6");
    EXPECT_EQ(column(jianzhu, "unit")[7], "m3");
    SortPartRows(page);
    EXPECT_EQ(column(jianzhu, "xu"), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));

    // Before the row numbered 1 the new row gets 0 and stands first.
    page.moveFirst();
    InsertPartRow(page);
    EXPECT_EQ(column(jianzhu, "xu").first(), "0");
    EXPECT_EQ(column(jianzhu, "name").first(), "∅");
}

// A row added without a number takes the page's largest number plus 1, whatever the order or gaps
// of the numbers and the rows without one; a number given stays.
TEST_F(PartRecordsTest, AnAddedRowTakesTheLargestNumberPlusOne) {
    DataBinding& page = bind(jianzhu);
    page.addNew();
    NumberAddedPartRow(page);
    EXPECT_EQ(column(jianzhu, "xu"), QStringList{"1"}) << "the first row of an empty page";

    page.deleteCurrent();
    seed(jianzhu, {{7, "a"}, {-1, "none"}, {3, "b"}});
    page.refresh();
    page.addNew({{"name", "typed"}});
    NumberAddedPartRow(page);
    EXPECT_EQ(column(jianzhu, "name"), (QStringList{"none", "b", "a", "typed"}));
    EXPECT_EQ(column(jianzhu, "xu").last(), "8");

    page.addNew({{"xu", 2}});
    NumberAddedPartRow(page);
    EXPECT_EQ(column(jianzhu, "xu"), (QStringList{"∅", "2", "3", "7", "8"}));
}

TEST_F(PartRecordsTest, DeleteTakesThePickedRowsOrTheCurrentOne) {
    seedNumbered(10);
    DataBinding& page = bind(jianzhu);
    const std::vector<Row> rows = project().readAll(jianzhu);
    page.moveTo(3);
    DeletePartRows(page, {rows[1].rowid, rows[4].rowid, rows[8].rowid});
    EXPECT_EQ(column(jianzhu, "name"), (QStringList{"r1", "r3", "r4", "r6", "r7", "r8", "r10"}));
    EXPECT_EQ(page.value("name"), "r10") << "the row after the last one deleted is current";

    // Without picks the current row goes; the last row leaves no row current.
    DeletePartRows(page, {});
    EXPECT_EQ(column(jianzhu, "name"), (QStringList{"r1", "r3", "r4", "r6", "r7", "r8"}));
    EXPECT_TRUE(page.isPastEnd());
    page.moveFirst();
    DeletePartRows(page, {});
    EXPECT_EQ(page.value("name"), "r3");

    DeleteAllPartRows(page);
    EXPECT_EQ(project().count(jianzhu), 0);
    EXPECT_TRUE(page.isEmpty());
}

// The buffer carries values as stored; an empty field as 0 or ""; fields a page does not carry keep
// what the last page that carries them copied.
TEST_F(PartRecordsTest, CopyAndPasteCarryTheStoredValuesAcrossPages) {
    QVariantHash buffer;
    seed(jianzhu, {{1, "source"}, {2, "target"}});
    project().editRow(jianzhu, project().readAll(jianzhu)[0].rowid,
                      {{"bianhao", "(三)"},
                       {"unit", "m3"},
                       {"num", 0.1},
                       {"unitprice", 12345.67},
                       {"hao", "=12*2"},
                       {"gcl", 5},
                       {"fuzhu", "0"}});
    DataBinding& building = bind(jianzhu);
    const auto fields1 = partPage(0).copyFields;

    // Before any copy: empty texts and zeros.
    building.moveTo(1);
    PastePartRow(building, fields1, buffer);
    EXPECT_EQ(project().readAll(jianzhu, "xu, rowid")[1].value("num").toDouble(), 0.0);
    EXPECT_EQ(project().readAll(jianzhu, "xu, rowid")[1].value("name").toString(), QString());

    building.moveTo(0);
    CopyPartRow(building, fields1, buffer);
    building.moveTo(1);
    PastePartRow(building, fields1, buffer);
    const Row pasted = project().readAll(jianzhu, "xu, rowid")[1];
    EXPECT_EQ(pasted.value("num").toDouble(), 0.1);
    EXPECT_EQ(pasted.value("unitprice").toDouble(), 12345.67);
    EXPECT_EQ(pasted.value("hao").toString(), "=12*2");
    EXPECT_EQ(pasted.value("gcl").toInt(), 5);
    EXPECT_EQ(pasted.value("xu").toInt(), 2) << "xu is not carried";

    // Page 1 to page 5: label, name, unit and note from the row, gongshi from page 5's last copy.
    seed("qita", {{1, "独立"}, {2, "other"}});
    project().editRow("qita", project().readAll("qita")[0].rowid, {{"gongshi", "A*0.02"}});
    DataBinding& independent = bind("qita");
    const auto fields5 = partPage(4).copyFields;
    CopyPartRow(independent, fields5, buffer);
    building.moveTo(0);
    CopyPartRow(building, fields1, buffer);
    independent.moveTo(1);
    PastePartRow(independent, fields5, buffer);
    const Row five = project().readAll("qita", "xu, rowid")[1];
    EXPECT_EQ(five.value("name").toString(), "source");
    EXPECT_EQ(five.value("bianhao").toString(), "(三)");
    EXPECT_EQ(five.value("gongshi").toString(), "A*0.02");

    // A row with empty numbers copies them as 0.
    building.moveTo(0);
    building.setValue("num", QString());
    CopyPartRow(building, fields1, buffer);
    EXPECT_EQ(buffer.value("num"), QVariant(0.0));
}

// A number field holds a number in the buffer whatever form its value has in the row: empty as the
// file stores it, emptied and written, emptied of either type and still pending, typed text, a blob.
TEST_F(PartRecordsTest, CopyHoldsANumberForEveryFormOfANumberField) {
    seed(jianzhu, {{1, "row"}});
    const qint64 rowid = project().readAll(jianzhu)[0].rowid;
    const struct {
        const char* what;
        QVariant stored;  // the file's value before the binding reads it
        std::optional<QVariant> typed;
        bool written;
        double copied;
    } cases[] = {
        {"empty in the file", QVariant(), std::nullopt, false, 0},
        {"a number in the file", 4.5, std::nullopt, false, 4.5},
        {"emptied and written", 4.5, QString(), true, 0},
        {"emptied as a null number and written", 4.5, QVariant(QMetaType::fromType<double>()), true, 0},
        {"emptied as a null number, pending", 4.5, QVariant(QMetaType::fromType<double>()), false, 0},
        {"emptied as a null text, pending", 4.5, QVariant(QMetaType::fromType<QString>()), false, 0},
        {"emptied, pending", 4.5, QString(), false, 0},
        {"typed, pending", QVariant(), QStringLiteral(" 2 "), false, 2},
        {"typed text that is no number, pending", QVariant(), QStringLiteral("abc"), false, 0},
        {"a blob in the file", QByteArray("\x01\x02", 2), std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        project().editRow(jianzhu, rowid, {{"num", c.stored}});
        DataBinding& rows = bind(jianzhu);
        rows.moveTo(0);
        if (c.typed) rows.setValue("num", *c.typed);
        if (c.written) rows.submit();
        QVariantHash buffer;
        CopyPartRow(rows, partPage(0).copyFields, buffer);
        EXPECT_EQ(buffer.value("num").typeId(), QMetaType::Double);
        EXPECT_EQ(buffer.value("num").toDouble(), c.copied);
    }
}

TEST_F(PartRecordsTest, StandardItemsReplaceThePageOrLeaveItAsItWas) {
    seedNumbered(20);
    project().addRow("linshi", {{"xu", 1}, {"name", "mine"}});
    Database& shared = *f.ctx.SharedDatabase;
    ReplaceWithStandardItems(project(), shared, StandardItems::TemporaryWorks);
    const std::vector<Row> standard = shared.readAll("bzlinshi");
    const std::vector<Row> rows = project().readAll("linshi");
    ASSERT_EQ(rows.size(), standard.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (const char* field : {"xu", "bianhao", "name", "unit", "num", "unitprice", "hao", "fuzhu"})
            EXPECT_EQ(rows[i].value(field), standard[i].value(field)) << field;
    EXPECT_TRUE(rows[0].isNull("number") && rows[0].isNull("father") && rows[0].isNull("gcl"));
    EXPECT_EQ(project().count(jianzhu), 20) << "other pages keep their rows";

    ReplaceWithStandardItems(project(), shared, StandardItems::IndependentCosts);
    EXPECT_EQ(project().count("qita"), shared.count("bzqita"));
    EXPECT_EQ(project().readAll("qita")[2].value("gongshi").toString(), "D");

    // An empty standard table empties the page; one that cannot be read leaves the page as it was.
    shared.deleteAll("bzqita");
    ReplaceWithStandardItems(project(), shared, StandardItems::IndependentCosts);
    EXPECT_EQ(project().count("qita"), 0);
    shared.exec("DROP TABLE bzlinshi");
    EXPECT_THROW(ReplaceWithStandardItems(project(), shared, StandardItems::TemporaryWorks), DbError);
    EXPECT_EQ(project().count("linshi"), static_cast<qint64>(standard.size()));
}

// The hao text's leading number names the unit price, bound as a number.
TEST_F(PartRecordsTest, UnitPriceNameFromTheLeadingNumber) {
    project().addRow("jdanjia1", {{"nn", 12}, {"name", "坝体混凝土"}});
    project().addRow("jdanjia1", {{"nn", 0}, {"name", "零号"}});
    const struct {
        const char* hao;
        const char* name;  // empty: none found
    } cases[] = {{"12", "坝体混凝土"}, {" 1 2A", "坝体混凝土"}, {"12.5", ""},
                 {"70000", ""},        {"99999999999", ""},     {"13", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(UnitPriceName(project(), "jdanjia1", c.hao).value_or(QString()), QString::fromUtf8(c.name))
            << c.hao;
}

}  // namespace
