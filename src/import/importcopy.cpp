#include "import/importcopy.h"

#include <QStringList>
#include <cmath>

#include "common/database.h"
#include "common/vbnum.h"

namespace zv {

namespace {

const QString kLabourTable = QStringLiteral("man");

// A table and the fields copied from the source row to the new row, in copy order.
struct TableCopy {
    QString table;
    QStringList fields;
};

// "n1", "m1", "n2", "m2" … up to count, or only the "m" fields.
QStringList numberedFields(int count, bool withN = true) {
    QStringList fields;
    for (int i = 1; i <= count; ++i) {
        if (withN) fields << QStringLiteral("n%1").arg(i);
        fields << QStringLiteral("m%1").arg(i);
    }
    return fields;
}

const TableCopy& materialsCopy() {
    static const TableCopy copy{QStringLiteral("jcailiao1"),
                                {"nn", "name", "unit", "yuanjia", "yju", "yja", "zxf", "cgf"}};
    return copy;
}

// The five part tables, kinds 4 to 8.
const TableCopy& partCopy(int kind) {
    static const QStringList building{"xu",  "bianhao",   "number", "father", "name", "unit",
                                      "num", "unitprice", "hao",    "fuzhu",  "gcl"};
    static const QStringList installation{"xu",  "bianhao",   "number",  "father", "name",  "unit",
                                          "num", "unitprice", "anprice", "hao",    "fuzhu", "gcl"};
    static const TableCopy parts[] = {
        {QStringLiteral("jianzhu"), building},
        {QStringLiteral("jidian"), installation},
        {QStringLiteral("jinjie"), installation},
        {QStringLiteral("linshi"), building},
        {QStringLiteral("qita"), {"xu", "bianhao", "number", "father", "name", "unit", "gongshi", "fuzhu"}},
    };
    return parts[kind - 4];
}

// The supplementary tables, in the order of the picker's kinds 2 to 5. The numbered fields are
// copied up to the table's bound whatever kindt says.
const TableCopy& supplementaryCopy(int pickerKind) {
    static const TableCopy tables[] = {
        {QStringLiteral("bujde"),
         QStringList{"number", "method", "others", "unit", "unitc", "kindt", "day1", "day2", "day3", "day4"} +
             numberedFields(30)},
        {QStringLiteral("buade"), QStringList{"number", "type", "weight", "unit", "unitc", "kindt", "kinds",
                                              "kindm", "bj", "fullm", "day1", "day2", "day3", "day4"} +
                                      numberedFields(30)},
        {QStringLiteral("bujjixiezushi"), QStringList{"nn", "name", "unit", "kindt"} + numberedFields(6)},
        {QStringLiteral("bujjixie"),
         QStringList{"nn", "name", "unit", "day1", "zhejiu", "xiuli", "anchai", "qita"} +
             numberedFields(6, false)},
    };
    return tables[pickerKind - 2];
}

// A unit price: a header and its lines, which carry the header's id in their nn.
struct UnitPriceCopy {
    TableCopy header;
    TableCopy lines;
};

const UnitPriceCopy& unitPriceCopy(int pickerKind) {
    static const UnitPriceCopy kinds[] = {
        {{QStringLiteral("jdanjiashuru1"), {"nn", "name", "fei"}},
         {QStringLiteral("jdanjiashuru2"), {"de", "xs", "xseval", "hnt", "sha"}}},
        {{QStringLiteral("adanjiashuru1"), {"nn", "name", "de", "xs", "xseval"}},
         {QStringLiteral("adanjiashuru2"), {"cnn", "cdw", "ctype", "cnum", "cprice"}}},
    };
    return kinds[pickerKind];
}

const QString kHeaderId = QStringLiteral("id");
const QString kLineHeader = QStringLiteral("nn");

// The picker's tables: key and label fields, and whether the key is a number.
struct PickerTable {
    QString table;
    QString key;
    bool numericKey;
    QString label;
};

const PickerTable& pickerTable(int pickerKind) {
    static const PickerTable tables[] = {
        {QStringLiteral("jdanjiashuru1"), QStringLiteral("nn"), true, QStringLiteral("name")},
        {QStringLiteral("adanjiashuru1"), QStringLiteral("nn"), true, QStringLiteral("name")},
        {QStringLiteral("bujde"), QStringLiteral("number"), false, QStringLiteral("method")},
        {QStringLiteral("buade"), QStringLiteral("number"), false, QStringLiteral("type")},
        {QStringLiteral("bujjixiezushi"), QStringLiteral("nn"), true, QStringLiteral("name")},
        {QStringLiteral("bujjixie"), QStringLiteral("nn"), true, QStringLiteral("name")},
    };
    if (pickerKind < 0 || pickerKind >= kPickerKindCount) throw DbError("没有这种导入数据");
    return tables[pickerKind];
}

// A source that lacks a table or a field of the copy is not a project this program can read: it fails
// before anything is written, also when the table is empty.
void requireFields(Database& db, const QString& table, const QStringList& fields) {
    QStringList present;
    for (const auto& column : db.columns(table)) present << column.first;
    for (const QString& field : fields)
        if (!present.contains(field, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("表 %1 没有字段 %2").arg(table, field).toStdString());
}

FieldValues valuesOf(const Row& row, const QStringList& fields) {
    FieldValues values;
    values.reserve(fields.size());
    for (const QString& field : fields) values.emplace_back(field, row.value(field));
    return values;
}

void appendRows(Database& project, const TableCopy& copy, const std::vector<Row>& rows) {
    for (const Row& row : rows) project.addRow(copy.table, valuesOf(row, copy.fields));
}

// The n-th source row overwrites the n-th project row, both in the order of the labour grades.
void overwriteLabourRates(Database& source, Database& project) {
    QStringList fields{"price1", "price2"};
    for (int k = 1; k <= 17; ++k)
        fields << QStringLiteral("s%1").arg(k) << QStringLiteral("p%1").arg(k)
               << QStringLiteral("j%1").arg(k);
    requireFields(source, kLabourTable, fields);
    const std::vector<Row> from = source.readAll(kLabourTable);
    const std::vector<Row> to = project.readAll(kLabourTable);
    if (from.empty() || to.empty()) throw DbError("人工单价表没有记录");
    if (from.size() > to.size()) throw DbError("导入的人工单价多于本工程的工种");
    for (size_t i = 0; i < from.size(); ++i)
        project.editRow(kLabourTable, to[i].rowid, valuesOf(from[i], fields));
}

// Part one's fuzhu names the xu of a heading (0 the whole part); a reference moves with the rows.
QVariant shiftedReference(const QVariant& fuzhu, double offset) {
    double n = 0;
    if (fuzhu.isNull() || !vb::parseNumber(fuzhu.toString(), &n)) return fuzhu;
    n = vb::roundHalfEven(n);
    return n > 0 ? QVariant(vb::cstr(n + offset)) : fuzhu;
}

// The source rows follow the project's own: their xu, which orders a part table, goes up by the
// project's largest xu, so the two projects' rows and headings do not interleave.
void appendPartRows(Database& source, Database& project, int kind) {
    const TableCopy& copy = partCopy(kind);
    requireFields(source, copy.table, copy.fields);
    const std::vector<Row> rows = source.readAll(copy.table);
    QSqlQuery largest =
        project.exec(QStringLiteral("SELECT max(xu) FROM %1").arg(Database::quoteName(copy.table)));
    const double offset = largest.next() ? std::ceil(vb::nz(largest.value(0))) : 0.0;
    largest.finish();
    const bool shiftsReferences = kind == 4;
    for (const Row& row : rows) {
        FieldValues values = valuesOf(row, copy.fields);
        if (offset != 0) {
            for (auto& [field, value] : values) {
                if (field == QLatin1String("xu")) {
                    const vb::Num xu = vb::Num::fromVariant(value);
                    if (!xu.isEmpty()) value = xu.value() + offset;
                } else if (shiftsReferences && field == QLatin1String("fuzhu")) {
                    value = shiftedReference(value, offset);
                }
            }
        }
        project.addRow(copy.table, values);
    }
}

struct UnitPriceRows {
    Row header;
    std::vector<Row> lines;
};

// Reads the headers' lines by their old ids before anything is written.
std::vector<UnitPriceRows> readUnitPrices(Database& source, const UnitPriceCopy& copy,
                                          std::vector<Row> headers) {
    std::vector<UnitPriceRows> prices;
    prices.reserve(headers.size());
    for (Row& header : headers) {
        const QVariant oldId = header.value(kHeaderId);
        prices.push_back({std::move(header), source.readWhere(copy.lines.table, kLineHeader, oldId)});
    }
    return prices;
}

// Each header gets its new id from the insert; its lines carry that id and never the old one.
void writeUnitPrices(Database& project, const UnitPriceCopy& copy, const std::vector<UnitPriceRows>& prices) {
    for (const UnitPriceRows& price : prices) {
        const qint64 newId = project.addRow(copy.header.table, valuesOf(price.header, copy.header.fields));
        for (const Row& line : price.lines) {
            FieldValues values{{kLineHeader, newId}};
            for (auto& value : valuesOf(line, copy.lines.fields)) values.push_back(std::move(value));
            project.addRow(copy.lines.table, values);
        }
    }
}

void requireUnitPriceFields(Database& source, const UnitPriceCopy& copy) {
    requireFields(source, copy.header.table, copy.header.fields + QStringList{kHeaderId});
    requireFields(source, copy.lines.table, copy.lines.fields + QStringList{kLineHeader});
}

// The source rows of the ticked lines, in list order; a row gone from the source is passed over.
std::vector<Row> readRows(Database& source, const QString& table, const std::vector<qint64>& rowids) {
    std::vector<Row> rows;
    for (qint64 rowid : rowids)
        if (std::optional<Row> row = source.readRow(table, rowid)) rows.push_back(std::move(*row));
    return rows;
}

void copyKind(int kind, Database& source, Database& project) {
    const int pickerKind = importKinds().at(kind).pickerKind;
    if (kind == 0) {
        overwriteLabourRates(source, project);
    } else if (kind == 1) {
        requireFields(source, materialsCopy().table, materialsCopy().fields);
        appendRows(project, materialsCopy(), source.readAll(materialsCopy().table));
    } else if (kind >= 4 && kind <= 8) {
        appendPartRows(source, project, kind);
    } else if (pickerKind == 0 || pickerKind == 1) {
        const UnitPriceCopy& copy = unitPriceCopy(pickerKind);
        requireUnitPriceFields(source, copy);
        writeUnitPrices(project, copy, readUnitPrices(source, copy, source.readAll(copy.header.table)));
    } else {
        const TableCopy& copy = supplementaryCopy(pickerKind);
        requireFields(source, copy.table, copy.fields);
        appendRows(project, copy, source.readAll(copy.table));
    }
}

}  // namespace

const std::array<ImportKindInfo, kImportKindCount>& importKinds() {
    static const std::array<ImportKindInfo, kImportKindCount> kinds = {{
        {"人工单价", -1},
        {"材料预算价格", -1},
        {"建筑工程单价", 0},
        {"安装工程单价", 1},
        {"建筑工程项目", -1},
        {"机电工程项目", -1},
        {"金结工程项目", -1},
        {"临时工程项目", -1},
        {"独立费用项目", -1},
        {"补充建筑定额", 2},
        {"补充安装定额", 3},
        {"补充机械组时费", 4},
        {"补充机械台时费", 5},
    }};
    return kinds;
}

std::unique_ptr<Database> openImportSource(const QString& path) {
    return Database::openProject(path, Database::Access::ReadOnly);
}

void ImportWholeKind(int kind, Database& source, Database& project) {
    if (kind < 0 || kind >= kImportKindCount) throw DbError("没有这种导入数据");
    Transaction transaction(project);
    copyKind(kind, source, project);
    transaction.commit();
}

QStringList ImportedTables(int kind) {
    if (kind < 0 || kind >= kImportKindCount) return {};
    const int pickerKind = importKinds().at(kind).pickerKind;
    if (kind == 0) return {kLabourTable};
    if (kind == 1) return {materialsCopy().table};
    if (kind >= 4 && kind <= 8) return {partCopy(kind).table};
    if (pickerKind == 0 || pickerKind == 1) {
        const UnitPriceCopy& copy = unitPriceCopy(pickerKind);
        return {copy.header.table, copy.lines.table};
    }
    return {supplementaryCopy(pickerKind).table};
}

std::vector<PickerLine> ReadPickerLines(Database& source, int pickerKind) {
    const PickerTable& picker = pickerTable(pickerKind);
    requireFields(source, picker.table, {picker.key, picker.label});
    const QString blanks(8, u' ');
    std::vector<PickerLine> lines;
    for (const Row& row : source.readAll(picker.table)) {
        // A number is written as Str writes it, a blank in front of a positive one; an empty key
        // (a record not numbered yet) is listed with an empty key text.
        const QVariant key = row.value(picker.key);
        const vb::Num number = picker.numericKey ? vb::Num::fromVariant(key) : vb::Num();
        const QString keyText = number.isEmpty() ? vb::nzText(key) : vb::str(number.value());
        lines.push_back({keyText + blanks + vb::nzText(row.value(picker.label)), row.rowid});
    }
    return lines;
}

void ImportTickedRecords(int pickerKind, Database& source, Database& project,
                         const std::vector<qint64>& rowids) {
    pickerTable(pickerKind);
    Transaction transaction(project);
    if (pickerKind <= 1) {
        const UnitPriceCopy& copy = unitPriceCopy(pickerKind);
        requireUnitPriceFields(source, copy);
        writeUnitPrices(project, copy,
                        readUnitPrices(source, copy, readRows(source, copy.header.table, rowids)));
    } else {
        const TableCopy& copy = supplementaryCopy(pickerKind);
        requireFields(source, copy.table, copy.fields);
        appendRows(project, copy, readRows(source, copy.table, rowids));
    }
    transaction.commit();
}

}  // namespace zv
