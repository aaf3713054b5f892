/*
 * Tests the copying of records from another project database into the open project. The tests go
 * through the fixture's project() and source() connections, its importWhole and importTicked
 * helpers, and the entry points openImportSource, ImportWholeKind, ImportWholeKinds,
 * ReadPickerLines and ImportTickedRecords. Each test fills the source's tables, runs one or more
 * kinds, and reads the project's tables back as text through fieldsOf or column. Several tests
 * change the source file underneath the import: untyped columns, dropped indexes, write-ahead-log
 * mode, another owner, saves during the read. These pin down which state is read and that the file
 * is left as it was. Failing kinds are checked to leave none of their rows in the project.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include "common/database.h"
#include "import/importcopy.h"
#include "import/importfixture.h"

using namespace zv;

namespace {

using test::buildingPricesWithLines;
using test::ImportTest;

// The enumerators number the whole-import kinds from Labour at 0 to Machines at 12, and
// importWhole takes that number. The picker kinds have a numbering of their own, written as
// literals below: 0 for jdanjiashuru1 through 5 for bujjixie.
enum Kind {
    Labour,
    Materials,
    BuildingPrices,
    InstallPrices,
    Building,
    Electromech,
    Metal,
    Temporary,
    Independent,
    BuildingQuotas,
    InstallQuotas,
    MachineGroups,
    Machines
};

// Every literal goes through UTF-8 decoding, including the Chinese labels and the ∅ marker. This
// lets it compare equal to text read back from the databases.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The fields of a stored row, as text, "∅" for an empty value.
QStringList fieldsOf(const Row& row, const QStringList& fields) {
    QStringList values;
    // The null check comes before toString so that a null field and an empty text stay distinct. A
    // null becomes "∅" while "" stays "", as the copied part-one row below expects for number.
    for (const QString& field : fields) values << (row.isNull(field) ? s("∅") : row.value(field).toString());
    return values;
}

// Builds 2 + 17 × 3 = 53 names: price1, price2, then s1, p1, j1, s2, p2, j2 and so on up to j17.
// This is the set the labour test compares, so index 4 is j1.
QStringList labourFields() {
    QStringList fields{"price1", "price2"};
    for (int k = 1; k <= 17; ++k)
        fields << QStringLiteral("s%1").arg(k) << QStringLiteral("p%1").arg(k)
               << QStringLiteral("j%1").arg(k);
    return fields;
}

TEST_F(ImportTest, LabourRatesOverwriteTheGradesByPositionAndATooLongSourceChangesNothing) {
    const QStringList fields = labourFields();
    // Shows equal, shorter and longer sources against the project's four grades. With 3, the
    // fourth grade must keep its own values. With 5, the whole kind is refused.
    for (const int sourceRows : {4, 3, 5}) {
        SCOPED_TRACE(sourceRows);
        // Each count opens its own project file, which must already hold exactly four rows in man.
        f.openProject(QStringLiteral("labour%1.mdb").arg(sourceRows));
        const std::vector<Row> before = project().readAll(QStringLiteral("man"));
        ASSERT_EQ(before.size(), 4u);
        source().deleteAll(QStringLiteral("man"));
        for (int i = 1; i <= sourceRows; ++i) {
            FieldValues values;
            // j* and price* fields get distinct numbers, i*100 + k + 0.5; the rest get text such
            // as "p1-2". For example, source row 2 gives j1 (index 4) the value 204.5 and p1
            // (index 3) the text "p1-2". Any mix-up between rows or fields therefore shows in the
            // comparison.
            for (int k = 0; k < fields.size(); ++k)
                values.emplace_back(fields[k], fields[k].startsWith(u'j') || fields[k].startsWith(s("price"))
                                                   ? QVariant(i * 100 + k + 0.5)
                                                   : QVariant(QStringLiteral("%1-%2").arg(fields[k]).arg(i)));
            source().addRow(QStringLiteral("man"), values);
        }
        const std::vector<Row> from = source().readAll(QStringLiteral("man"));
        // A source with more rows than the project has grades throws DbError, and the check below
        // then expects every grade unchanged.
        if (sourceRows > 4) {
            EXPECT_THROW(importWhole(Labour), DbError);
        } else {
            importWhole(Labour);
        }
        const std::vector<Row> after = project().readAll(QStringLiteral("man"));
        ASSERT_EQ(after.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            // Grade i takes source row i when the source is not too long and has such a row;
            // otherwise it keeps the values it had before.
            const Row& expected = sourceRows <= 4 && i < sourceRows ? from[i] : before[i];
            EXPECT_EQ(fieldsOf(after[i], fields), fieldsOf(expected, fields)) << "grade " << i + 1;
            // Fields outside the 53 stay the project's own.
            EXPECT_EQ(after[i].rowid, before[i].rowid);
        }
    }
}

TEST_F(ImportTest, MaterialsAreAppendedWithoutTheirCalculatedPrices) {
    // The project's own material must stay first, with the source's rows appended after it.
    project().addRow(s("jcailiao1"), {{s("nn"), 1}, {s("name"), s("本工程")}});
    source().addRow(s("jcailiao1"), {{s("nn"), 1},
                                     {s("name"), s("水泥")},
                                     {s("unit"), s("t")},
                                     {s("yuanjia"), 300.5},
                                     {s("yju"), 12},
                                     {s("yja"), 0.6},
                                     {s("zxf"), 2},
                                     {s("cgf"), 3},
                                     {s("price1"), 300.5},
                                     {s("price4"), 320}});
    // A row with a null name must still arrive, with its name left null.
    source().addRow(s("jcailiao1"), {{s("nn"), 7}, {s("name"), QVariant()}});
    importWhole(Materials);
    const QStringList fields{"nn", "name", "unit", "yuanjia", "yju", "yja", "zxf", "cgf", "price1", "price4"};
    const std::vector<Row> rows = project().readAll(s("jcailiao1"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value(s("name")).toString(), s("本工程"));
    // price1 and price4 were set in the source but must arrive null, as the project computes them.
    // The other eight fields are copied as given.
    EXPECT_EQ(fieldsOf(rows[1], fields),
              QStringList({"1", "水泥", "t", "300.5", "12", "0.6", "2", "3", "∅", "∅"}));
    EXPECT_EQ(fieldsOf(rows[2], fields).mid(0, 2), QStringList({"7", "∅"}));
}

TEST_F(ImportTest, PartOneRowsFollowTheProjectsRowsAndTheirHeadingReferencesMoveWithThem) {
    // The project's own part one holds xu 1 to 3, so the first import has to place the source's xu
    // 1 to 5 at 4 to 8.
    for (int xu = 1; xu <= 3; ++xu)
        project().addRow(s("jianzhu"), {{s("xu"), xu}, {s("name"), QStringLiteral("P%1").arg(xu)}});
    struct SourceRow {
        int xu;
        const char* name;
        QVariant fuzhu;
    };
    const SourceRow rows[] = {{1, "S1", QVariant()},
                              {2, "S2", s("1")},
                              {3, "S3", s("0")},
                              {4, "S4", s("2.5")},
                              {5, "S5", s("说明")}};
    // Only xu 1 carries bianhao and a number; the others carry a null bianhao and an empty number.
    // The copy has to keep null and empty apart.
    for (const SourceRow& row : rows)
        source().addRow(s("jianzhu"), {{s("xu"), row.xu},
                                       {s("bianhao"), row.xu == 1 ? QVariant(s("一")) : QVariant()},
                                       {s("number"), row.xu == 1 ? s("1") : s("")},
                                       {s("father"), s("1")},
                                       {s("name"), s(row.name)},
                                       {s("unit"), s("m3")},
                                       {s("num"), row.xu * 10},
                                       {s("unitprice"), 2.5},
                                       {s("hao"), s("12")},
                                       {s("gcl"), 3},
                                       {s("fuzhu"), row.fuzhu}});
    importWhole(Building);
    importWhole(Building);  // 确定 pressed twice: the rows come twice, each time after the others
    const QString order = s("xu, rowid");
    // The first pass shifts each source xu by 3, the project's largest. The second pass shifts by
    // 8, the largest after the first pass, so the second S1 to S5 land at 9 to 13.
    EXPECT_EQ(column(project(), s("jianzhu"), s("name"), order),
              QStringList({"P1", "P2", "P3", "S1", "S2", "S3", "S4", "S5", "S1", "S2", "S3", "S4", "S5"}));
    EXPECT_EQ(column(project(), s("jianzhu"), s("xu"), order),
              QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}));
    // 2.5 names xu 2, as the cost calculation rounds it; 0 names the whole part.
    EXPECT_EQ(column(project(), s("jianzhu"), s("fuzhu"), order),
              QStringList({"∅", "∅", "∅", "∅", "4", "0", "5", "说明", "∅", "9", "0", "10", "说明"}));
    // Index 4 in xu order is the first pass's S2. Its other fields come over unchanged, and the
    // number stays an empty text rather than null.
    const Row copied = project().readAll(s("jianzhu"), order)[4];
    EXPECT_EQ(fieldsOf(copied, {"bianhao", "number", "father", "unit", "num", "unitprice", "hao", "gcl"}),
              QStringList({"∅", "", "1", "m3", "20", "2.5", "12", "3"}));
}

TEST_F(ImportTest, TheOtherPartTablesCopyTheirOwnFieldsAndKeepTheirMarkers) {
    struct Case {
        Kind kind;
        const char* table;
        QStringList fields;
    };
    // jidian and jinjie share one field list; linshi lacks anprice, and qita has gongshi in place
    // of the quantity fields.
    const QStringList installation{"bianhao",   "number",  "father", "name", "unit", "num",
                                   "unitprice", "anprice", "hao",    "gcl",  "fuzhu"};
    const Case cases[] = {
        {Electromech, "jidian", installation},
        {Metal, "jinjie", installation},
        {Temporary,
         "linshi",
         {"bianhao", "number", "father", "name", "unit", "num", "unitprice", "hao", "gcl", "fuzhu"}},
        {Independent, "qita", {"bianhao", "number", "father", "name", "unit", "gongshi", "fuzhu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = s(c.table);
        // The project row at xu 7 is the largest, so the source's xu 2 must arrive as 7 + 2 = 9.
        project().addRow(table, {{s("xu"), 7}, {s("name"), s("本工程")}});
        FieldValues values{{s("xu"), 2}};
        // fuzhu gets "3", numbers go to num, gcl and every *price field, and every other field
        // gets a text naming field and index. A marker that is shifted would then arrive as
        // something other than "3".
        for (int i = 0; i < c.fields.size(); ++i)
            values.emplace_back(c.fields[i], c.fields[i] == s("fuzhu") ? QVariant(s("3"))
                                             : c.fields[i] == s("num") || c.fields[i] == s("gcl") ||
                                                     c.fields[i].endsWith(s("price"))
                                                 ? QVariant(i + 1)
                                                 : QVariant(QStringLiteral("%1-%2").arg(c.fields[i]).arg(i)));
        source().addRow(table, values);
        importWhole(c.kind);
        const std::vector<Row> rows = project().readAll(table);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].value(s("xu")).toInt(), 9);
        // Only part one's markers are heading references.
        EXPECT_EQ(fieldsOf(rows[1], c.fields), fieldsOf(source().readAll(table)[0], c.fields));
    }
}

TEST_F(ImportTest, UnitPricesArriveUnderNewIdsWithAllTheirLines) {
    // The lambda builds both files and returns the source's bytes after setup, so the later
    // comparison shows that two imports wrote nothing into it.
    const QByteArray untouched = [&] {
        // The project's own unit price keeps id 1; the source's ids are far from the new ones.
        const qint64 own = project().addRow(s("jdanjiashuru1"), {{s("nn"), 1}, {s("name"), s("本工程")}});
        project().addRow(s("jdanjiashuru2"), {{s("nn"), own}, {s("de"), s("G1")}});
        // A line pointing at nn 99, which no header has, must not arrive.
        source().addRow(s("jdanjiashuru2"), {{s("nn"), 99}, {s("de"), s("orphan")}});
        // Explicit ids 40 and 41 lie far from the project's next ids. The headers must arrive as 2
        // and 3, not under their source ids.
        source().exec(s("INSERT INTO jdanjiashuru1 (id, nn, name, fei) VALUES (40, 5, '甲', NULL)"));
        source().exec(s("INSERT INTO jdanjiashuru1 (id, nn, name, fei) VALUES (41, 6, NULL, '03 土方')"));
        for (int i = 1; i <= 7; ++i)
            source().addRow(s("jdanjiashuru2"), {{s("nn"), 40},
                                                 {s("de"), QStringLiteral("G%1").arg(i)},
                                                 {s("xs"), s("1.1")},
                                                 {s("xseval"), 1.1},
                                                 {s("hnt"), i == 3 ? QVariant() : QVariant(s("C20"))},
                                                 {s("sha"), s("M7.5")}});
        const qint64 install = source().addRow(s("adanjiashuru1"), {{s("nn"), 8},
                                                                    {s("name"), s("水泵")},
                                                                    {s("de"), s("Y0101")},
                                                                    {s("xs"), s("2")},
                                                                    {s("xseval"), 2}});
        for (int i = 1; i <= 11; ++i)
            source().addRow(s("adanjiashuru2"),
                            {{s("nn"), install},
                             {s("cnn"), 500 + i},
                             {s("ctype"), s("管")},
                             {s("cdw"), s("m")},
                             {s("cnum"), i},
                             {s("cprice"), i % 3 == 0 ? QVariant(0) : QVariant(i * 1.5)}});
        return test::contents(sourcePath);
    }();
    importWhole(BuildingPrices);
    importWhole(InstallPrices);
    EXPECT_EQ(test::contents(sourcePath), untouched) << "the other file is never written";

    const std::vector<Row> headers = project().readAll(s("jdanjiashuru1"));
    ASSERT_EQ(headers.size(), 3u);
    // Header 41 arrives with a null name and its fei text, and with no lines, since none point at
    // it.
    EXPECT_EQ(fieldsOf(headers[1], {"id", "nn", "name", "fei"}), QStringList({"2", "5", "甲", "∅"}));
    EXPECT_EQ(fieldsOf(headers[2], {"id", "nn", "name", "fei"}), QStringList({"3", "6", "∅", "03 土方"}));
    // Traced: the project's own line keeps nn 1, and the seven lines of source header 40 now point
    // at 2, its new id. The orphan line is absent, giving eight lines in all.
    EXPECT_EQ(column(project(), s("jdanjiashuru2"), s("nn")),
              QStringList({"1", "2", "2", "2", "2", "2", "2", "2"}));
    EXPECT_EQ(column(project(), s("jdanjiashuru2"), s("de")),
              QStringList({"G1", "G1", "G2", "G3", "G4", "G5", "G6", "G7"}));
    // Index 3 is G3, the line stored with a null hnt. It arrives null while its other fields are
    // copied as given.
    EXPECT_EQ(fieldsOf(project().readAll(s("jdanjiashuru2"))[3], {"xs", "xseval", "hnt", "sha"}),
              QStringList({"1.1", "1.1", "∅", "M7.5"}));

    const std::vector<Row> install = project().readAll(s("adanjiashuru1"));
    ASSERT_EQ(install.size(), 1u);
    EXPECT_EQ(fieldsOf(install[0], {"nn", "name", "de", "xs", "xseval"}),
              QStringList({"8", "水泵", "Y0101", "2", "2"}));
    // The install header gets a new id in the project, and all eleven lines must point at that id
    // rather than at the source's.
    const qint64 newId = install[0].value(s("id")).toLongLong();
    const std::vector<Row> lines = project().readAll(s("adanjiashuru2"));
    ASSERT_EQ(lines.size(), 11u);
    for (const Row& line : lines) EXPECT_EQ(line.value(s("nn")).toLongLong(), newId);
    // Lines where i is a multiple of 3 hold 0, and the others hold i × 1.5. A zero price must
    // arrive as 0, not as null.
    EXPECT_EQ(column(project(), s("adanjiashuru2"), s("cprice")),
              QStringList({"1.5", "3", "0", "6", "7.5", "0", "10.5", "12", "0", "15", "16.5"}));
    // lines[10] is the line added with i = 11, so cnn is 500 + 11 = 511.
    EXPECT_EQ(fieldsOf(lines[10], {"cnn", "ctype", "cdw", "cnum"}), QStringList({"511", "管", "m", "11"}));
}

TEST_F(ImportTest, SupplementaryRecordsArriveWithEveryNumberedFieldAndWithoutTheirCosts) {
    // pairs(2, true) gives n1, m1, n2, m2; pairs(2, false) gives m1, m2.
    const auto pairs = [](int count, bool withN) {
        QStringList fields;
        for (int i = 1; i <= count; ++i) {
            if (withN) fields << QStringLiteral("n%1").arg(i);
            fields << QStringLiteral("m%1").arg(i);
        }
        return fields;
    };
    struct Case {
        Kind kind;
        const char* table;
        QStringList fields;  // copied
        QStringList costs;   // left as a new row has them
    };
    // bujde copies 30 pairs and has no costs. buade also has n31 and m31 among its costs. The
    // machine tables copy 6 pairs, with and without the n fields.
    const Case cases[] = {
        {BuildingQuotas,
         "bujde",
         QStringList{"number", "method", "others", "unit", "unitc", "kindt", "day1", "day2", "day3", "day4"} +
             pairs(30, true),
         {}},
        {InstallQuotas,
         "buade",
         QStringList{"number", "type", "weight", "unit", "unitc", "kindt", "kinds", "kindm", "bj", "fullm",
                     "day1", "day2", "day3", "day4"} +
             pairs(30, true),
         {"n31", "m31"}},
        {MachineGroups,
         "bujjixiezushi",
         QStringList{"nn", "name", "unit", "kindt"} + pairs(6, true),
         {"zhejiu", "rengong", "pricefeiyong3", "price"}},
        {Machines,
         "bujjixie",
         QStringList{"nn", "name", "unit", "day1", "zhejiu", "xiuli", "anchai", "qita"} + pairs(6, false),
         {"rengong", "dongli", "price"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = s(c.table);
        FieldValues values;
        // kindt 4, yet every pair up to the bound holds a value and comes over.
        for (int i = 0; i < c.fields.size(); ++i) {
            const QString& field = c.fields[i];
            // Names, methods and types are null, so a null text field also has to come over. The
            // key-like text fields get text, and every other field a distinct number 1000 + i.
            if (field == s("kindt"))
                values.emplace_back(field, 4);
            else if (field == s("name") || field == s("method") || field == s("type"))
                values.emplace_back(field, QVariant());
            else if (field == s("number") || field == s("unit") || field == s("bj") || field == s("others"))
                values.emplace_back(field, QStringLiteral("%1-%2").arg(field).arg(i));
            else
                values.emplace_back(field, 1000 + i);
        }
        // The cost fields are set to 77 in the source, and the check below expects none of them to
        // arrive with that value.
        for (const QString& field : c.costs) values.emplace_back(field, 77);
        source().addRow(table, values);
        importWhole(c.kind);
        const std::vector<Row> rows = project().readAll(table);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(fieldsOf(rows[0], c.fields), fieldsOf(source().readAll(table)[0], c.fields));
        for (const QString& field : c.costs)
            EXPECT_NE(rows[0].value(field).toString(), s("77")) << field.toStdString();
    }
}

// The source's part one as a file from outside can hold it: columns without types, which keep every
// value as it was given.
void makeUntypedPartOne(const QString& path) {
    test::PlainConnection plain(path);
    plain.exec(s("DROP TABLE jianzhu"));
    plain.exec(
        s("CREATE TABLE jianzhu (xu, bianhao, number, father, name, unit, num, unitprice, hao, gcl, fuzhu)"));
}

// A field of every row in stored order, with the type the database holds it in.
QStringList typedColumn(Database& db, const QString& table, const QString& field) {
    QStringList values;
    // typeof and the value are read together and joined with a space, in rowid order. A text "12"
    // and an integer 12 therefore compare differently.
    Query query = db.exec(QStringLiteral("SELECT typeof(%1), %1 FROM %2 ORDER BY rowid")
                              .arg(Database::quoteName(field), Database::quoteName(table)));
    while (query.next()) values << query.value(0).toString() + u' ' + query.value(1).toString();
    return values;
}

TEST_F(ImportTest, EachValueArrivesInTheTypeOfTheProjectsField) {
    makeUntypedPartOne(sourcePath);
    const struct {
        const char* field;
        QVariant value;
        const char* stored;  // typeof and value
    } cases[] = {
        {"num", s("12.5"), "real 12.5"}, {"num", s(" 7 "), "real 7"}, {"num", s(""), "null "},
        {"unitprice", 3, "real 3"},      {"gcl", 2.5, "integer 2"},   {"gcl", s("3"), "integer 3"},
        {"xu", s("4"), "integer 4"},     {"hao", 12, "text 12"},      {"hao", 2.5, "text 2.5"},
        {"name", s(""), "text "},
    };
    // Each case is its own source row holding only its one field, so row i of the project answers
    // case i.
    for (const auto& c : cases) source().addRow(s("jianzhu"), {{s(c.field), c.value}});
    importWhole(Building);
    // Traced: text "12.5" for num arrives as real 12.5, " 7 " as real 7 and "" as null. For gcl,
    // 2.5 arrives as integer 2. For hao, 12 arrives as text "12". An empty name stays an empty
    // text, unlike the empty num.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(typedColumn(project(), s("jianzhu"), s(cases[i].field)).value(int(i)), s(cases[i].stored))
            << cases[i].field << " row " << i + 1;
}

TEST_F(ImportTest, AValueThatIsNoNumberWhereTheProjectNeedsOneRefusesTheKind) {
    makeUntypedPartOne(sourcePath);
    const struct {
        const char* field;
        QVariant value;
        const char* shown;
    } cases[] = {
        {"num", s("abc"), "\"abc\" "},
        {"unitprice", QByteArray("\x01\x02", 2), "二进制数据"},
        {"xu", s("x1"), "\"x1\""},
        {"gcl", 1e300, "\"1E+300\""},
        {"name", QByteArray("ab"), "二进制数据"},
    };
    // Each case starts from a cleared source with one valid row before the bad one. This shows
    // that the rows read before the refusal are not written either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        source().deleteAll(s("jianzhu"));
        source().addRow(s("jianzhu"), {{s("xu"), 1}, {s("num"), 2}});
        // The refusal must name the bad row by its source rowid, which is the value this returns.
        const qint64 bad = source().addRow(s("jianzhu"), {{s(c.field), c.value}});
        try {
            importWhole(Building);
            ADD_FAILURE() << "imported";
        } catch (const ImportRefused& refused) {
            const QString text = QString::fromStdString(refused.what());
            // The message must begin with the table, the source row and the field. It must contain
            // the offending value, quoted, or a fixed text in place of binary data.
            EXPECT_TRUE(
                text.startsWith(QStringLiteral("表 jianzhu 第 %1 行的字段 %2 不是").arg(bad).arg(s(c.field))))
                << refused.what();
            // The expected text is trimmed because the "abc" case carries a trailing space that
            // the message does not end with.
            EXPECT_TRUE(text.contains(s(c.shown).trimmed())) << refused.what();
        }
        EXPECT_EQ(project().count(s("jianzhu")), 0) << "nothing written";
    }

    // A unit price's line: neither the header nor any line is written.
    const qint64 id = source().addRow(s("adanjiashuru1"), {{s("nn"), 8}});
    source().addRow(s("adanjiashuru2"), {{s("nn"), id}, {s("cprice"), 5}});
    const qint64 line = source().addRow(s("adanjiashuru2"), {{s("nn"), id}, {s("cprice"), s("五元")}});
    try {
        importWhole(InstallPrices);
        ADD_FAILURE() << "imported";
    } catch (const ImportRefused& refused) {
        EXPECT_EQ(QString::fromStdString(refused.what()),
                  QStringLiteral("表 adanjiashuru2 第 %1 行的字段 cprice 不是数值: \"五元\"").arg(line));
    }
    EXPECT_EQ(project().count(s("adanjiashuru1")), 0);
    EXPECT_EQ(project().count(s("adanjiashuru2")), 0);
}

TEST_F(ImportTest, AProjectWhoseLargestXuIsFractionalGetsTheSourceRowsAfterItsOwn) {
    // The offset is the largest xu rounded up: rounded down, a source row numbered 0 would land
    // before the project's 2.5.
    for (double xu : {1.0, 2.5, 2.0})
        project().addRow(s("jianzhu"), {{s("xu"), xu}, {s("name"), QStringLiteral("P%1").arg(xu)}});
    source().addRow(s("jianzhu"), {{s("xu"), 0}, {s("name"), s("S0")}});
    source().addRow(s("jianzhu"), {{s("xu"), 1}, {s("name"), s("S1")}, {s("fuzhu"), s("1")}});
    importWhole(Building);
    const QString order = s("xu, rowid");
    EXPECT_EQ(column(project(), s("jianzhu"), s("name"), order),
              QStringList({"P1", "P2", "P2.5", "S0", "S1"}));
    EXPECT_EQ(column(project(), s("jianzhu"), s("xu"), order), QStringList({"1", "2", "2.5", "3", "4"}));
    EXPECT_EQ(column(project(), s("jianzhu"), s("fuzhu"), order).constLast(), s("4"));
}

TEST_F(ImportTest, UnitPriceLinesFindTheirHeadersWithoutTheSourcesIndex) {
    {
        test::PlainConnection plain(sourcePath);
        // Without this index, the lines must still be matched to their headers rather than found
        // through the index.
        plain.exec(s("DROP INDEX jdanjiashuru2_nn"));
    }
    std::vector<qint64> ids;
    // Each header's nn is its position, 1 to 3, and ids keeps their rowids, which the lines point
    // at.
    for (const char* name : {"甲", "乙", "丙"})
        ids.push_back(
            source().addRow(s("jdanjiashuru1"), {{s("nn"), int(ids.size()) + 1}, {s("name"), s(name)}}));
    // Lines stored out of their headers' order; one names no header by a number, one a header not there.
    const std::pair<QVariant, const char*> lines[] = {{ids[2], "C1"}, {ids[0], "A1"}, {s("x"), "none"},
                                                      {ids[2], "C2"}, {99, "orphan"}, {ids[0], "A2"}};
    for (const auto& [header, de] : lines)
        source().addRow(s("jdanjiashuru2"), {{s("nn"), header}, {s("de"), s(de)}});
    // Traced: the first header gets A1 and A2, and the third gets C1 and C2, each in stored order.
    // The second gets none. The "x" line and the line for 99 are dropped, leaving 4 lines.
    importWhole(BuildingPrices);
    const QStringList copied = buildingPricesWithLines(project());
    EXPECT_EQ(copied, QStringList({"甲:A1 A2 ", "乙:", "丙:C1 C2 "}));
    EXPECT_EQ(project().count(s("jdanjiashuru2")), 4);

    // The ticked records take the same pass: the third and the first, the third twice.
    project().deleteAll(s("jdanjiashuru1"));
    project().deleteAll(s("jdanjiashuru2"));
    // A ticked list with a repeat copies the repeated header each time, each copy with its own set
    // of lines: six lines for three headers.
    importTicked(0, {ids[2], ids[0], ids[2]});
    EXPECT_EQ(column(project(), s("jdanjiashuru1"), s("name")), QStringList({"丙", "甲", "丙"}));
    EXPECT_EQ(column(project(), s("jdanjiashuru2"), s("de")),
              QStringList({"C1", "C2", "A1", "A2", "C1", "C2"}));
}

// A source whose headers share ids (its id no row key): each header gets every line of its id, in
// the order of the ids and then of the stored rows, as a header with an id of its own does.
TEST_F(ImportTest, HeadersThatShareAnIdEachGetTheLinesOfThatId) {
    {
        test::PlainConnection plain(sourcePath);
        plain.exec(s("DROP TABLE jdanjiashuru1"));
        // Without INTEGER PRIMARY KEY, id is a plain column, so several headers may share a value,
        // and "x" can be stored as text.
        plain.exec(s("CREATE TABLE jdanjiashuru1 (id INTEGER, nn INTEGER, name TEXT, fei TEXT)"));
        plain.exec(s("DROP INDEX jdanjiashuru2_nn"));
    }
    // Ids 3 and 3.0 count as the same id. The "x" header matches no line and must still arrive,
    // last and empty.
    const std::pair<QVariant, const char*> headers[] = {{7, "甲"},   {3, "乙"},        {7, "丙"},
                                                        {3.0, "戊"}, {s("x"), "无号"}, {7, "丁"}};
    for (const auto& [id, name] : headers)
        source().addRow(s("jdanjiashuru1"), {{s("id"), id}, {s("name"), s(name)}});
    const std::pair<int, const char*> lines[] = {{7, "A1"}, {3, "C1"}, {5, "orphan"}, {7, "A2"}, {3, "C2"}};
    for (const auto& [header, de] : lines)
        source().addRow(s("jdanjiashuru2"), {{s("nn"), header}, {s("de"), s(de)}});
    importWhole(BuildingPrices);
    const QStringList copied = buildingPricesWithLines(project());
    // The order is id 3 before id 7, and stored order within each id; the header with the text id
    // comes last. Two lines for each of the five numbered headers give 10; the line for 5 has no
    // header.
    EXPECT_EQ(copied,
              QStringList({"乙:C1 C2 ", "戊:C1 C2 ", "甲:A1 A2 ", "丙:A1 A2 ", "丁:A1 A2 ", "无号:"}));
    EXPECT_EQ(project().count(s("jdanjiashuru2")), 10);
}

TEST_F(ImportTest, ATickedRecordIsFoundByItsKeyAndOneGoneFromTheSourceIsRefused) {
    const struct {
        int kind;
        const char* table;
        const char* key;
        const char* label;
        // first and second are keys the records start with; newcomer is the key of the record that
        // later takes second's rowid.
        QVariant first, second, newcomer;
    } cases[] = {
        {2, "bujde", "number", "method", s("A1"), s("B1"), s("C1")},
        {5, "bujjixie", "nn", "name", 1001, 1002, 1003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = s(c.table), key = s(c.key), label = s(c.label);
        // The records are read through a database opened separately from source(), as the picker
        // lists them.
        const qint64 first = source().addRow(table, {{key, c.first}, {label, s("甲")}});
        const qint64 second = source().addRow(table, {{key, c.second}, {label, s("乙")}});
        const std::vector<PickerLine> listed = ReadPickerLines(*openImportSource(sourcePath), c.kind);
        ASSERT_EQ(listed.size(), 2u);
        // Lines listed from the file before it changed, copied from a later state: the first record
        // is written again under another row, and the second is deleted and its row taken by a newcomer.
        source().deleteRow(table, first);
        source().addRow(table, {{key, c.first}, {label, s("甲")}});
        source().deleteRow(table, second);
        // The explicit rowid gives the newcomer the deleted record's row. A lookup by rowid alone
        // would then find the wrong record.
        source().exec(
            QStringLiteral("INSERT INTO %1 (rowid, %2, %3) VALUES (?, ?, '丙')").arg(table, key, label),
            {second, c.newcomer});
        const std::unique_ptr<Database> later = openImportSource(sourcePath);
        // The first listed record is found again by its key under its new row, so exactly one copy
        // of it arrives.
        ImportTickedRecords(c.kind, *later, project(), {listed[0]});
        EXPECT_EQ(column(project(), table, label), QStringList({"甲"}));
        try {
            // The second key no longer exists in the source, so the whole press is refused, even
            // though its listed rowid now holds the newcomer.
            ImportTickedRecords(c.kind, *later, project(), {listed[0], listed[1]});
            ADD_FAILURE() << "imported";
        } catch (const ImportRefused& refused) {
            // The message names the table, the key field and the missing key value.
            EXPECT_EQ(QString::fromStdString(refused.what()),
                      QStringLiteral("表 %1 中已没有 %2 为 %3 的记录").arg(table, key, c.second.toString()));
        }
        // The first record was ticked again in the refused press, but no second copy may arrive,
        // so a refusal writes nothing of the press.
        EXPECT_EQ(column(project(), table, label), QStringList({"甲"})) << "nothing of the refused press";
    }
}

TEST_F(ImportTest, AWriteAheadLogSourceIsLeftExactlyAsItWasFound) {
    source().addRow(s("jianzhu"), {{s("xu"), 1}, {s("name"), s("S1")}});
    source().addRow(s("bujjixie"), {{s("nn"), 1001}, {s("name"), s("泵")}});
    // The fixture's other connection is released before the file switches to write-ahead-log mode,
    // so no open connection holds it during the check.
    other.reset();
    { test::PlainConnection(sourcePath).exec(s("PRAGMA journal_mode=WAL")); }
    const QDir folder = QFileInfo(sourcePath).dir();
    // The pattern also matches the -wal and -shm files beside the source. The listing taken before
    // and after shows that the reads leave none of them behind.
    const QStringList sourceFiles{QFileInfo(sourcePath).fileName() + u'*'};
    const QStringList before = folder.entryList(sourceFiles, QDir::Files);
    const QByteArray bytes = test::contents(sourcePath);
    ASSERT_EQ(bytes.at(18), 2) << "the file is in write-ahead-log mode";

    // A whole kind and a ticked record are both read from the log-mode file, each expected to
    // bring exactly its one row.
    importWhole(Building);
    importTicked(5, {1});
    EXPECT_EQ(column(project(), s("jianzhu"), s("name")), QStringList({"S1"}));
    EXPECT_EQ(column(project(), s("bujjixie"), s("name")), QStringList({"泵"}));
    // The folder's files and the file's bytes are both unchanged, so reading never created a log
    // or index file nor folded anything into the file.
    EXPECT_EQ(folder.entryList(sourceFiles, QDir::Files), before);
    EXPECT_EQ(test::contents(sourcePath), bytes);

    // Open for writing in another program, with rows only in its -wal file: read through the log as
    // 打开工程 reads it, whole, also when chosen through a link in another folder, where the log is
    // looked for beside the file the link leads to.
    const std::unique_ptr<Database> writer = Database::open(sourcePath);
    // While writer stays open, S2 exists only in the -wal file, which a read of the main file
    // alone would miss.
    writer->addRow(s("jianzhu"), {{s("xu"), 2}, {s("name"), s("S2")}});
    const QString links = QFileInfo(sourcePath).path() + s("/links");
    ASSERT_TRUE(QDir().mkpath(links));
    const QString link = links + s("/source.mdb");
    // The link lives in another folder that holds no log, so the log has to be found beside the
    // file the link leads to.
    ASSERT_TRUE(QFile::link(sourcePath, link));
    for (const QString& chosen : {sourcePath, link}) {
        SCOPED_TRACE(chosen.toStdString());
        EXPECT_EQ(column(*openImportSource(chosen), s("jianzhu"), s("name")), QStringList({"S1", "S2"}));
    }
}

// Another user's source in write-ahead-log mode with no log beside it, which the user may only read,
// is read from a snapshot, one state the file had: its owner's program saving while the snapshot is
// made (at its first write) makes it again, and a save after it changes nothing the import reads.
// Nothing of the read is left in the work folder or beside the source.
TEST_F(ImportTest, ASourceItsOwnerSavesIsReadAsOneStateItHad) {
    other.reset();
    // The owner's program writes the file; generation 1 is the state saved before the file is
    // handed to another user.
    test::OwnersProgram owner(sourcePath);
    ASSERT_TRUE(owner.save(test::OwnersProgram::generation(1)));
    test::setFileMode(sourcePath, 0644);
    test::giveToAnother(sourcePath);
    const QString work = f.folder.file(s("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    const test::AsOrdinaryUser user;
    int saves = 0;
    std::unique_ptr<Database> read;
    {
        // The hook runs on file calls made while the source is opened. On the first write call
        // only, it has the owner save generation 2, and the read must then take that whole state.
        const test::FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
            if (call == FileCall::Write && saves++ == 0) {
                EXPECT_TRUE(owner.save(test::OwnersProgram::generation(2)));
            }
            return 0;
        });
        // The work folder is where the snapshot may be made; the check below expects it to be
        // empty once read is closed.
        read = openImportSource(sourcePath, work);
    }
    // A save after the open changes nothing the already opened read returns: it still shows
    // generation 2.
    ASSERT_TRUE(owner.save(test::OwnersProgram::generation(3)));
    EXPECT_EQ(test::savedGenerations(*read), QList<int>{2});
    // No log is left beside the file, which the ordinary user could not write there anyway.
    EXPECT_FALSE(QFileInfo::exists(sourcePath + s("-wal")));
    read.reset();
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // A fresh open of the same file sees the latest save, generation 3.
    EXPECT_EQ(test::savedGenerations(*openImportSource(sourcePath, work)), QList<int>{3});
}

// One import of several kinds reads every kind from one state of the source while its owner's program
// saves a change of the labour rates and the material prices between the import's kinds (as the labour
// rates are written into the project, before anything of the material prices is read), in the
// rollback-journal mode and in the write-ahead-log mode with the owner's log beside the file: the save
// goes through at once, every row imported is of the state before it, and the next import brings the
// change.
TEST_F(ImportTest, EveryKindOfOneImportIsReadFromOneStateWhileItsOwnerSaves) {
    source().addRow(s("jcailiao1"), {{s("nn"), 1}, {s("name"), s("水泥")}, {s("yuanjia"), 300}});
    // Every labour row starts at price2 5, so the save's increment is visible in every row.
    source().exec(s("UPDATE man SET price2 = 5"));
    // The labour rates and the material prices of a state, and of an import into the project.
    const auto state = [](Database& db) {
        return column(db, s("man"), s("price2")) + column(db, s("jcailiao1"), s("yuanjia"));
    };
    // The material count is taken first, so only the rows appended by this import are compared;
    // the labour rows are overwritten in place and compared whole.
    const auto import = [&] {
        const qint64 materials = project().count(s("jcailiao1"));
        ImportWholeKinds(sourcePath, {Labour, Materials}, project());
        return column(project(), s("man"), s("price2")) +
               column(project(), s("jcailiao1"), s("yuanjia")).mid(materials);
    };
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead log" : "rollback journal");
        // The log-mode pass converts the file and reopens the fixture's connection. Its update
        // leaves an uncommitted-to-file change in -wal, so the owner's log is beside the file
        // while the import runs.
        if (logMode) {
            other.reset();
            test::PlainConnection(sourcePath).exec(s("PRAGMA journal_mode=WAL"));
            other = Database::open(sourcePath);
            source().exec(s("UPDATE man SET price2 = 7"));
            ASSERT_TRUE(QFileInfo::exists(sourcePath + s("-wal")));
        }
        const QStringList before = state(source());
        QStringList imported;
        {
            // The predicate fires at the first statement naming "man", which is the labour write
            // into the project. Between statements, the owner's two updates are committed to the
            // source.
            test::CommitBetweenStatements save(
                sourcePath, [&](const QString& sql) { return sql.contains(QLatin1String("\"man\"")); },
                "UPDATE man SET price2 = price2 + 1; UPDATE jcailiao1 SET yuanjia = yuanjia + 1",
                project().path());
            imported = import();
            // No value means the labour write never happened. A value of false means the owner's
            // commit was held back by the import.
            ASSERT_TRUE(save.committed().has_value()) << "the labour rates were not written";
            EXPECT_TRUE(*save.committed()) << "the import held the source";
        }
        const QStringList after = state(source());
        ASSERT_NE(after, before);
        // Everything imported is of the state before the save, although the material prices were
        // read after it committed.
        EXPECT_EQ(imported, before);
        // The next import reads the saved state, with both values one higher.
        EXPECT_EQ(import(), after);
    }
}

// Another user's source whose log holds commits and no index beside it (its owner's program closed
// while another program read it, and could not fold the log in): the import reads those commits, from
// a snapshot with the log folded into it, in the owner's own folder and in a shared folder open to all
// with the sticky bit, and leaves nothing beside the source or in the work folder.
TEST_F(ImportTest, ASourcesLogWithNoIndexIsReadWithIt) {
    source().addRow(s("jianzhu"), {{s("xu"), 1}, {s("name"), s("S1")}});
    other.reset();
    const QString folder = f.folder.file(s("theirs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString theirs = folder + s("/source.mdb");
    // A copy in a folder of its own lets the test hand the folder, the file and its log to another
    // user.
    ASSERT_TRUE(QFile::copy(sourcePath, theirs));
    { test::PlainConnection(theirs).exec(s("PRAGMA journal_mode=WAL")); }
    // The file and its log as the owner's program left them: S2 committed into the log only.
    QByteArray file, log;
    {
        // The owner's connection commits S2 into the log. Both files are read while it is still
        // open, because closing would fold the log into the file and remove it.
        const std::unique_ptr<Database> owners = Database::open(theirs);
        owners->addRow(s("jianzhu"), {{s("xu"), 2}, {s("name"), s("S2")}});
        file = test::contents(theirs);
        log = test::contents(theirs + s("-wal"));
    }
    ASSERT_FALSE(log.isEmpty());
    // Writing the saved bytes back after the close restores the file and its log as they were at
    // that moment, with no index file beside them.
    test::writeFile(theirs, file);
    test::writeFile(theirs + s("-wal"), log);
    for (const QString& name : {theirs, theirs + s("-wal")}) {
        test::setFileMode(name, 0644);
        test::giveToAnother(name);
    }
    const QString work = f.folder.file(s("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    // Exactly the file and its log must remain in the folder: no index or other file may be
    // created there.
    const QStringList beside{s("source.mdb"), s("source.mdb-wal")};
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "a shared folder with the sticky bit" : "the owner's folder");
        // The same read runs in a folder owned by the other user and in a sticky folder open to
        // all.
        if (shared) {
            test::makeAnothersStickyFolder(folder);
        } else {
            test::setFileMode(folder, 0755);
            test::giveToAnother(folder);
        }
        {
            const test::AsOrdinaryUser user;
            // S2 exists only in the log, so seeing it shows the log's commits were read.
            EXPECT_EQ(column(*openImportSource(theirs, work), s("jianzhu"), s("name")),
                      QStringList({"S1", "S2"}));
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), beside);
        EXPECT_EQ(test::contents(theirs), file);
        EXPECT_EQ(test::contents(theirs + s("-wal")), log);
        EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

TEST_F(ImportTest, AKindThatFailsLeavesNoneOfItsRows) {
    // A project whose quota lines admit each quota once: the second line of the unit price is refused.
    { project().exec(s("CREATE UNIQUE INDEX once ON jdanjiashuru2 (de)")); }
    // The third line repeats G1, which the project's unique index on de refuses, after the header
    // and the first two lines have been written.
    const qint64 id = source().addRow(s("jdanjiashuru1"), {{s("nn"), 1}});
    for (const char* de : {"G1", "G2", "G1"})
        source().addRow(s("jdanjiashuru2"), {{s("nn"), id}, {s("de"), s(de)}});
    // A second header after the failing one must not arrive either.
    source().addRow(s("jdanjiashuru1"), {{s("nn"), 2}});
    EXPECT_THROW(importWhole(BuildingPrices), DbError);
    // Both counts are 0, so the header and the lines written before the failure are gone as well.
    EXPECT_EQ(project().count(s("jdanjiashuru1")), 0);
    EXPECT_EQ(project().count(s("jdanjiashuru2")), 0);
    // The ticked path meets the same duplicate and must leave the project's headers empty as well.
    EXPECT_THROW(importTicked(0, {id}), DbError);
    EXPECT_EQ(project().count(s("jdanjiashuru1")), 0);
}

// The open project as its own source: each record arrives once, and the project's connection keeps
// the settings it was opened with, its transactions' pages in memory until their commit among them.
TEST_F(ImportTest, TheOpenProjectAsItsOwnSourceCopiesEachRecordOnce) {
    const auto cacheSpill = [&] {
        Query setting = project().exec(s("PRAGMA cache_spill"));
        return setting.next() ? setting.value(0).toInt() : -1;
    };
    ASSERT_EQ(cacheSpill(), 0);
    const qint64 id = project().addRow(s("jdanjiashuru1"), {{s("nn"), 1}});
    for (const char* de : {"G1", "G2"})
        project().addRow(s("jdanjiashuru2"), {{s("nn"), id}, {s("de"), s(de)}});
    project().addRow(s("bujjixie"), {{s("nn"), 1001}});
    project().addRow(s("jianzhu"), {{s("xu"), 1}, {s("name"), s("P1")}});
    // The source is opened on the project's own path while the fixture's project connection stays
    // open.
    const std::unique_ptr<Database> itself = openImportSource(f.ctx.ProjectPath);
    // Traced: the header with its two lines is copied once, so the lines read nn 1, 1, 2, 2. The
    // machine row and the ticked one below bring bujjixie to 3. xu 1 is shifted by 1 to 2. None of
    // the rows written during the import is read back as source.
    for (int kind : {BuildingPrices, Machines, Building}) ImportWholeKind(kind, *itself, project());
    ImportTickedRecords(5, *itself, project(), {ReadPickerLines(*itself, 5).front()});
    EXPECT_EQ(column(project(), s("jdanjiashuru2"), s("nn")), QStringList({"1", "1", "2", "2"}));
    EXPECT_EQ(project().count(s("bujjixie")), 3);
    EXPECT_EQ(column(project(), s("jianzhu"), s("xu")), QStringList({"1", "2"}));
    // The project connection's cache_spill setting must still be 0 after it served as source and
    // target.
    EXPECT_EQ(cacheSpill(), 0);
}

TEST_F(ImportTest, AFileThatIsNotAProjectIsRefused) {
    const QString text = f.folder.file(s("notes.mdb"));
    // Text repeated to 40 lines makes the file larger than a header, yet it is still no database.
    test::writeFile(text, QByteArray("not a database at all, only some text\n").repeated(40));
    EXPECT_THROW(openImportSource(text), DbError);
    EXPECT_THROW(openImportSource(f.folder.file(s("missing.mdb"))), DbError);

    // A database, but none of a project's tables: refused at open, and each kind still fails on it.
    const QString empty = f.folder.file(s("empty.mdb"));
    Database::create(empty)->exec(s("CREATE TABLE other (x)"));
    // Opening through openImportSource refuses a database without a project's tables with the
    // narrower NotAProjectError.
    EXPECT_THROW(openImportSource(empty), NotAProjectError);
    // Opened directly, around that check, each whole kind, each picker listing and each ticked
    // import must still throw DbError on the missing tables.
    const std::unique_ptr<Database> db = Database::open(empty, Database::Access::ReadOnly);
    for (int kind = 0; kind < kImportKindCount; ++kind)
        EXPECT_THROW(ImportWholeKind(kind, *db, project()), DbError);
    for (int kind = 0; kind < kPickerKindCount; ++kind) {
        EXPECT_THROW(ReadPickerLines(*db, kind), DbError);
        EXPECT_THROW(ImportTickedRecords(kind, *db, project(), {}), DbError) << "also with nothing ticked";
    }
}

TEST_F(ImportTest, ASourceWhoseSchemaRunsExpressionsOfItsOwnIsRefused) {
    other.reset();
    // Every read of the table would build four megabytes per row.
    test::PlainConnection(sourcePath)
        .exec(s("CREATE TABLE padding (a REAL, b BLOB AS (zeroblob(4000000)) STORED)"));
    EXPECT_THROW(openImportSource(sourcePath), ForeignSchemaError);
    // A CHECK runs at every row the quick check reads; a default that is an expression at every row added.
    for (const char* sql : {"CREATE TABLE checked (a REAL CHECK (length(hex(zeroblob(1000000))) > 0))",
                            "CREATE TABLE grown (a REAL, b BLOB DEFAULT (zeroblob(400000)))"}) {
        SCOPED_TRACE(sql);
        // Drops the tables of the earlier cases, so each open meets only the one table of the
        // case.
        test::PlainConnection(sourcePath).exec(s("DROP TABLE IF EXISTS padding"));
        test::PlainConnection(sourcePath).exec(s("DROP TABLE IF EXISTS checked"));
        test::PlainConnection(sourcePath).exec(s(sql));
        EXPECT_THROW(openImportSource(sourcePath), ForeignSchemaError);
    }
}

TEST_F(ImportTest, PickerLinesShowTheKeyEightBlanksAndTheLabel) {
    // The numeric key 12 is shown with a leading blank; a null key shows nothing before the eight
    // blanks.
    source().addRow(s("jdanjiashuru1"), {{s("nn"), 12}, {s("name"), s("C20")}});
    source().addRow(s("jdanjiashuru1"), {{s("nn"), QVariant()}, {s("name"), s("未编号")}});
    // A negative key has its minus sign in place of the blank, and a null label shows nothing
    // after the blanks.
    source().addRow(s("bujjixie"), {{s("nn"), -7}, {s("name"), QVariant()}});
    source().addRow(s("bujjixie"), {{s("nn"), 1001.5}, {s("name"), s("泵")}});
    source().addRow(s("bujde"), {{s("number"), s("B1-1")}, {s("method"), s("挖土")}});
    source().addRow(s("buade"), {{s("number"), QVariant()}, {s("type"), QVariant()}});
    // b holds the eight blanks between key and label.
    const QString b(8, u' ');
    const struct {
        int kind;
        QStringList lines;
    } cases[] = {
        {0, {" 12" + b + "C20", b + "未编号"}}, {1, {}}, {2, {"B1-1" + b + "挖土"}}, {3, {b}},
        {5, {"-7" + b, " 1001.5" + b + "泵"}},
    };
    const std::unique_ptr<Database> db = openImportSource(sourcePath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QStringList lines;
        std::vector<qint64> rowids;
        for (const PickerLine& line : ReadPickerLines(*db, c.kind)) {
            lines << line.text;
            rowids.push_back(line.rowid);
        }
        EXPECT_EQ(lines, c.lines);
        // Each table was filled from empty, so the listed rowids run 1, 2 and so on in listing
        // order.
        for (size_t i = 0; i < rowids.size(); ++i) EXPECT_EQ(rowids[i], qint64(i + 1));
    }
}

TEST_F(ImportTest, EachPickerKindCopiesTheTickedRecordIntoItsOwnTable) {
    const struct {
        int kind;
        const char* table;
        const char* key;
        const char* label;
        const char* lines;  // the unit price's line table, if any
    } cases[] = {
        {0, "jdanjiashuru1", "nn", "name", "jdanjiashuru2"},
        {1, "adanjiashuru1", "nn", "name", "adanjiashuru2"},
        {2, "bujde", "number", "method", nullptr},
        {3, "buade", "number", "type", nullptr},
        {4, "bujjixiezushi", "nn", "name", nullptr},
        {5, "bujjixie", "nn", "name", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        std::vector<qint64> rowids;
        for (const char* label : {"一", "二", "三"}) {
            // All three records share the key 1001 and differ only by label, so only the ticked
            // rows themselves can decide what arrives.
            rowids.push_back(source().addRow(s(c.table), {{s(c.key), 1001}, {s(c.label), s(label)}}));
            // For the unit-price kinds, each header gets one line pointing at its source rowid.
            if (c.lines) source().addRow(s(c.lines), {{s("nn"), rowids.back()}});
        }
        // The third record is ticked before the second, and they must arrive in the order ticked.
        importTicked(c.kind, {rowids[2], rowids[1]});
        EXPECT_EQ(column(project(), s(c.table), s(c.label)), QStringList({"三", "二"}));
        if (c.lines) {
            // Each copied header's new id, in stored order, must be the nn of exactly one line in
            // the same order.
            QStringList ids;
            for (const Row& header : project().readAll(s(c.table))) ids << header.value(s("id")).toString();
            EXPECT_EQ(column(project(), s(c.lines), s("nn")), ids);
        }
    }
}

TEST_F(ImportTest, ATickedLineCopiesExactlyItsOwnRecord) {
    // Keys that an eight-character cut would lose, confuse or never find.
    const char* const keys[][2] = {{"A1", "短"},  {"ABCDEFGHIJ", "长"}, {"ABCDEFGH", "前八"},
                                   {"D", "第一"}, {"D", "第二"},        {nullptr, "未编号"}};
    std::vector<qint64> rowids;
    for (const auto& [key, method] : keys)
        rowids.push_back(source().addRow(
            s("bujde"), {{s("number"), key ? QVariant(s(key)) : QVariant()}, {s("method"), s(method)}}));
    // Tickings in the order 1, 4, 5, 0 must bring the long key, the second of the two "D" records,
    // the unnumbered one and the short one, each as the last row added.
    for (size_t i : {1u, 4u, 5u, 0u}) {
        importTicked(2, {rowids[i]});
        EXPECT_EQ(column(project(), s("bujde"), s("method")).constLast(), s(keys[i][1]));
    }
    // Ticked twice in one press: copied twice.
    importTicked(2, {rowids[3], rowids[3]});
    // After the four single tickings, the double ticking of the first "D" record adds it twice.
    EXPECT_EQ(column(project(), s("bujde"), s("method")),
              QStringList({"长", "第二", "未编号", "短", "第一", "第一"}));

    // Two unit prices numbered 5: the second is ticked, and its lines come with it.
    const qint64 first = source().addRow(s("jdanjiashuru1"), {{s("nn"), 5}, {s("name"), s("一")}});
    const qint64 second = source().addRow(s("jdanjiashuru1"), {{s("nn"), 5}, {s("name"), s("二")}});
    source().addRow(s("jdanjiashuru2"), {{s("nn"), first}, {s("de"), s("G1")}});
    source().addRow(s("jdanjiashuru2"), {{s("nn"), second}, {s("de"), s("G2")}});
    // Both headers carry nn 5, and only the ticked one's row decides which header and which lines
    // arrive: only G2.
    importTicked(0, {second});
    EXPECT_EQ(column(project(), s("jdanjiashuru1"), s("name")), QStringList({"二"}));
    EXPECT_EQ(column(project(), s("jdanjiashuru2"), s("de")), QStringList({"G2"}));
}

}  // namespace
