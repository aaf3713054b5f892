#include "import/importcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>
#include <optional>

#include "common/database.h"
#include "common/databinding.h"
#include "common/fileops.h"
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

// One source row: its rowid, which names it in a message, and the values of the fields read.
struct SourceRow {
    qint64 rowid = 0;
    QVariantList values;
};

// A source that lacks a table or a field of the copy is not a project this program can read: it fails
// before anything is written, also when the table is empty. (SQLite would read a quoted name that is
// no column as a text.)
void requireSourceFields(Database& source, const QString& table, const QStringList& fields) {
    QStringList present;
    for (const auto& column : source.columns(table)) present << column.first;
    for (const QString& field : fields)
        if (!present.contains(field, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("表 %1 没有字段 %2").arg(table, field).toStdString());
}

// A source table's rows, read one at a time, so that no table is ever held whole.
class SourceRows {
  public:
    SourceRows(Database& source, const QString& table, const QStringList& fields,
               const QString& rest = QStringLiteral(" ORDER BY rowid"), const QVariantList& values = {})
        : query_((requireSourceFields(source, table, fields),
                  source.exec(selectOf(table, fields) + rest, values))),
          width_(fields.size()) {}

    bool next(SourceRow& row) {
        if (!query_.next()) return false;
        row.rowid = query_.value(0).toLongLong();
        row.values.resize(width_);
        for (int i = 0; i < width_; ++i) row.values[i] = query_.value(i + 1);
        return true;
    }

  private:
    static QString selectOf(const QString& table, const QStringList& fields) {
        QStringList names;
        for (const QString& field : fields) names << Database::quoteName(field);
        return QStringLiteral("SELECT rowid, %1 FROM %2").arg(names.join(u','), Database::quoteName(table));
    }
    Query query_;
    int width_;
};

// How the project stores each field of a copy, from the project's declared types. A field the
// project lacks fails the copy before anything is written.
std::vector<FieldKind> fieldKinds(Database& project, const QString& table, const QStringList& fields) {
    QHash<QString, FieldKind> declared;
    for (const auto& [name, type] : project.columns(table))
        declared.insert(name.toLower(), kindOfDeclaredType(type));
    std::vector<FieldKind> kinds;
    kinds.reserve(fields.size());
    for (const QString& field : fields) {
        const auto it = declared.constFind(field.toLower());
        if (it == declared.cend())
            throw DbError(QStringLiteral("表 %1 没有字段 %2").arg(table, field).toStdString());
        kinds.push_back(*it);
    }
    return kinds;
}

// A source value as the project's field stores it: a text field takes a text, or a number written as
// the program writes numbers; a number field takes a number, or a text that reads as one. Anything
// else would later give wrong figures, so it refuses the copy.
QVariant projectValue(const QVariant& value, FieldKind kind, const QString& table, const QString& field,
                      qint64 rowid) {
    if (value.isNull()) return QVariant();
    const bool blob = value.typeId() == QMetaType::QByteArray;
    if (kind == FieldKind::Text) {
        if (value.typeId() == QMetaType::Double) return vb::cstr(value.toDouble());
        if (!blob) return value.toString();
    } else if (!blob) {
        try {
            return storedValue(value, kind, field);
        } catch (const DbError&) {
            // Refused below, with the table and the row.
        }
    }
    const QString shown = blob
                              ? QStringLiteral("二进制数据")
                              : QStringLiteral("\"%1\"").arg(vb::isNumber(value) ? vb::cstr(value.toDouble())
                                                                                 : value.toString().left(40));
    const QString wanted = kind == FieldKind::Text ? QStringLiteral("文本") : QStringLiteral("数值");
    throw ImportRefused(QStringLiteral("表 %1 第 %2 行的字段 %3 不是%4: %5")
                            .arg(table)
                            .arg(rowid)
                            .arg(field, wanted, shown)
                            .toStdString());
}

// The project values of a copy's fields, which the source row holds from its column `first` on.
FieldValues projectValues(const SourceRow& row, const QString& sourceTable, const QStringList& fields,
                          const std::vector<FieldKind>& kinds, int first = 0) {
    FieldValues values;
    values.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        values.emplace_back(fields[i],
                            projectValue(row.values[first + i], kinds[i], sourceTable, fields[i], row.rowid));
    return values;
}

// Every source row appended to the project table of the same name, in stored order.
void appendRows(Database& source, Database& project, const TableCopy& copy) {
    const std::vector<FieldKind> kinds = fieldKinds(project, copy.table, copy.fields);
    SourceRows rows(source, copy.table, copy.fields);
    for (SourceRow row; rows.next(row);)
        project.addRow(copy.table, projectValues(row, copy.table, copy.fields, kinds));
}

// The n-th source row overwrites the n-th project row, both in the order of the labour grades.
void overwriteLabourRates(Database& source, Database& project) {
    QStringList fields{"price1", "price2"};
    for (int k = 1; k <= 17; ++k)
        fields << QStringLiteral("s%1").arg(k) << QStringLiteral("p%1").arg(k)
               << QStringLiteral("j%1").arg(k);
    const std::vector<FieldKind> kinds = fieldKinds(project, kLabourTable, fields);
    std::vector<SourceRow> from;
    SourceRows rows(source, kLabourTable, fields);
    for (SourceRow row; rows.next(row);) from.push_back(row);
    const std::vector<Row> to = project.readAll(kLabourTable);
    if (from.empty() || to.empty()) throw DbError("人工单价表没有记录");
    if (from.size() > to.size()) throw DbError("导入的人工单价多于本工程的工种");
    for (size_t i = 0; i < from.size(); ++i)
        project.editRow(kLabourTable, to[i].rowid, projectValues(from[i], kLabourTable, fields, kinds));
}

// Part one's fuzhu names the xu of a heading (0 the whole part); a reference moves with the rows.
QVariant shiftedReference(const QVariant& fuzhu, double offset) {
    double n = 0;
    if (fuzhu.isNull() || !vb::parseNumber(fuzhu.toString(), &n) || !std::isfinite(n)) return fuzhu;
    n = vb::roundHalfEven(n);
    return n > 0 ? QVariant(vb::cstr(n + offset)) : fuzhu;
}

// The project's largest xu rounded up to a whole number. The source's xu, whole numbers once stored,
// go up by it: they stand after every project row (a tie with the largest keeps stored order) and stay
// whole. A text xu is no order number and is passed over.
double xuOffset(Database& project, const QString& table) {
    Query largest =
        project.exec(QStringLiteral("SELECT max(xu) FROM %1 WHERE typeof(xu) IN ('integer', 'real')")
                         .arg(Database::quoteName(table)));
    const double offset = largest.next() ? std::ceil(vb::nz(largest.value(0))) : 0.0;
    return std::isfinite(offset) ? offset : 0.0;
}

// The source rows follow the project's own: their xu, which orders a part table, goes up by the
// project's largest xu, so the two projects' rows and headings do not interleave.
void appendPartRows(Database& source, Database& project, int kind) {
    const TableCopy& copy = partCopy(kind);
    const std::vector<FieldKind> kinds = fieldKinds(project, copy.table, copy.fields);
    const double offset = xuOffset(project, copy.table);
    const qsizetype xu = copy.fields.indexOf(QStringLiteral("xu"));
    const qsizetype fuzhu = copy.fields.indexOf(QStringLiteral("fuzhu"));
    const bool shiftsReferences = kind == 4;
    SourceRows rows(source, copy.table, copy.fields);
    for (SourceRow row; rows.next(row);) {
        FieldValues values = projectValues(row, copy.table, copy.fields, kinds);
        if (offset != 0) {
            QVariant& number = values[xu].second;
            if (!number.isNull()) number = number.toDouble() + offset;
            if (shiftsReferences) values[fuzhu].second = shiftedReference(values[fuzhu].second, offset);
        }
        project.addRow(copy.table, values);
    }
}

// Writes unit prices: each header under the new id its insert gives, its lines carrying that id and
// never the old one. Source headers and lines are read with the old id first (headerFields,
// lineFields).
class UnitPriceWriter {
  public:
    UnitPriceWriter(Database& source, Database& project, const UnitPriceCopy& copy)
        : source_(source),
          project_(project),
          copy_(copy),
          headerKinds_(fieldKinds(project, copy.header.table, copy.header.fields)),
          lineKinds_(fieldKinds(project, copy.lines.table, copy.lines.fields)) {
        fieldKinds(project, copy.lines.table, {kLineHeader});
        requireSourceFields(source, copy.header.table, headerFields());
        requireSourceFields(source, copy.lines.table, lineFields());
    }
    qint64 addHeader(const SourceRow& header) {
        return project_.addRow(copy_.header.table, projectValues(header, copy_.header.table,
                                                                 copy_.header.fields, headerKinds_, 1));
    }
    void addLine(const SourceRow& line, qint64 newId) {
        FieldValues values{{kLineHeader, newId}};
        for (auto& value : projectValues(line, copy_.lines.table, copy_.lines.fields, lineKinds_, 1))
            values.push_back(std::move(value));
        project_.addRow(copy_.lines.table, values);
    }
    QStringList headerFields() const { return QStringList{kHeaderId} + copy_.header.fields; }
    QStringList lineFields() const { return QStringList{kLineHeader} + copy_.lines.fields; }
    // A source line read again by its rowid, as the pass over the lines reads it.
    SourceRow sourceLine(qint64 rowid) {
        SourceRow line{rowid, {}};
        const std::optional<Row> row = source_.readRow(copy_.lines.table, rowid);
        if (!row)
            throw DbError(
                QStringLiteral("表 %1 中已没有第 %2 行").arg(copy_.lines.table).arg(rowid).toStdString());
        for (const QString& field : lineFields()) line.values << row->value(field);
        return line;
    }

  private:
    Database& source_;
    Database& project_;
    const UnitPriceCopy& copy_;
    std::vector<FieldKind> headerKinds_;
    std::vector<FieldKind> lineKinds_;
};

// The source's lines in one pass ordered by their header's id, so that the lines of a header are found
// without an index on the line table and without holding them all. A line that names its header by
// anything but a number belongs to none.
SourceRows linesByHeader(Database& source, const UnitPriceCopy& copy, const UnitPriceWriter& writer) {
    return SourceRows(source, copy.lines.table, writer.lineFields(),
                      QStringLiteral(" WHERE typeof(%1) IN ('integer', 'real') ORDER BY %1, rowid")
                          .arg(Database::quoteName(kLineHeader)));
}

// Every unit price of the source in the order of the headers' ids (their stored order, as the program
// numbers them), each header followed by its lines, both read as they stream.
void copyAllUnitPrices(Database& source, Database& project, const UnitPriceCopy& copy) {
    UnitPriceWriter writer(source, project, copy);
    SourceRows headers(source, copy.header.table, writer.headerFields(),
                       QStringLiteral(" ORDER BY %1, rowid").arg(Database::quoteName(kHeaderId)));
    SourceRows lines = linesByHeader(source, copy, writer);
    SourceRow header, line;
    bool lineRead = lines.next(line);
    std::optional<double> previous;
    // The rowids of the lines of the id last copied: headers that share an id share their lines,
    // which the pass has gone by, and each is read again by its rowid rather than by a search of the
    // line table (which may have no index) for every such header.
    std::vector<qint64> linesOfPrevious;
    while (headers.next(header)) {
        const qint64 newId = writer.addHeader(header);
        const QVariant& oldId = header.values[0];
        if (!vb::isNumber(oldId)) continue;
        const double id = oldId.toDouble();
        if (previous == id) {
            for (qint64 rowid : linesOfPrevious) writer.addLine(writer.sourceLine(rowid), newId);
            continue;
        }
        previous = id;
        linesOfPrevious.clear();
        while (lineRead && line.values[0].toDouble() < id) lineRead = lines.next(line);
        for (; lineRead && line.values[0].toDouble() == id; lineRead = lines.next(line)) {
            writer.addLine(line, newId);
            linesOfPrevious.push_back(line.rowid);
        }
    }
}

// The record a ticked line stands for: found by its key, and of records that share the key, the one
// listed. A key not in the source means the lines were listed from another state of the file: that is
// refused, rather than another record copied.
SourceRow chosenRecord(Database& source, const PickerTable& picker, const QStringList& fields,
                       const PickerLine& line) {
    SourceRows rows(source, picker.table, fields,
                    QStringLiteral(" WHERE %1 IS ? ORDER BY rowid").arg(Database::quoteName(picker.key)),
                    {line.key});
    std::optional<SourceRow> first;
    for (SourceRow row; rows.next(row);) {
        if (row.rowid == line.rowid) return row;
        if (!first) first = row;
    }
    if (first) return *first;
    const QString key = line.key.isNull() ? QStringLiteral("(空)") : vb::nzText(line.key);
    throw ImportRefused(
        QStringLiteral("表 %1 中已没有 %2 为 %3 的记录").arg(picker.table, picker.key, key).toStdString());
}

// The ticked unit prices in list order. Their lines come from one pass over the line table, which
// keeps only the lines of the chosen headers.
void copyTickedUnitPrices(Database& source, Database& project, const UnitPriceCopy& copy,
                          const PickerTable& picker, const std::vector<PickerLine>& ticked) {
    UnitPriceWriter writer(source, project, copy);
    std::vector<SourceRow> headers;
    QHash<double, std::vector<SourceRow>> linesOf;
    for (const PickerLine& line : ticked) {
        headers.push_back(chosenRecord(source, picker, writer.headerFields(), line));
        if (vb::isNumber(headers.back().values[0])) linesOf.insert(headers.back().values[0].toDouble(), {});
    }
    if (!linesOf.isEmpty()) {
        SourceRows lines = linesByHeader(source, copy, writer);
        for (SourceRow line; lines.next(line);) {
            const auto it = linesOf.find(line.values[0].toDouble());
            if (it != linesOf.end()) it->push_back(line);
        }
    }
    for (const SourceRow& header : headers) {
        const qint64 newId = writer.addHeader(header);
        if (!vb::isNumber(header.values[0])) continue;
        for (const SourceRow& line : linesOf.value(header.values[0].toDouble())) writer.addLine(line, newId);
    }
}

void copyKind(int kind, Database& source, Database& project) {
    const int pickerKind = importKinds().at(kind).pickerKind;
    if (kind == 0) {
        overwriteLabourRates(source, project);
    } else if (kind == 1) {
        appendRows(source, project, materialsCopy());
    } else if (kind >= 4 && kind <= 8) {
        appendPartRows(source, project, kind);
    } else if (pickerKind == 0 || pickerKind == 1) {
        copyAllUnitPrices(source, project, unitPriceCopy(pickerKind));
    } else {
        appendRows(source, project, supplementaryCopy(pickerKind));
    }
}

// The project's rows of one copy are written all or nothing. The source is a copy of one state of
// the file (openImportSource), which holds nothing of the file while the project is written.
template <typename Copy>
void copyInOneTransaction(Database& project, Copy copy) {
    Transaction writing(project);
    copy();
    writing.commit();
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

std::unique_ptr<Database> openImportSource(const QString& path, const QString& workFolder) {
    // Read as every open reads a file another program may write (Database::open): a file in
    // write-ahead-log mode with no log beside it from a snapshot made in workFolder, one state the file
    // had, without the -wal and -shm files SQLite would leave beside it; one whose owner's program has
    // it open through its log, read-only, making nothing beside it; one whose log no program keeps an
    // index of (its owner's program closed while another read it) from a snapshot with the log folded
    // in. Its owner's program waits for the copy alone, and the source is let go once it is taken. A
    // source read from a snapshot is one state already, made once: it is read as it is, with no second
    // copy.
    std::unique_ptr<Database> source = Database::open(path, Database::Access::ReadOnly, workFolder);
    if (!source->readsOneState()) source = source->copyOfOneState();
    // The checks are of the state the import reads, and cost the owner no wait. A source is only
    // read: its ids need not be row keys.
    source->refuseUnlessProject(false);
    return source;
}

void ImportWholeKind(int kind, Database& source, Database& project) {
    if (kind < 0 || kind >= kImportKindCount) throw DbError("没有这种导入数据");
    copyInOneTransaction(project, [&] { copyKind(kind, source, project); });
}

void ImportWholeKinds(const QString& sourcePath, const std::vector<int>& kinds, Database& project,
                      const QString& workFolder) {
    const std::unique_ptr<Database> source = openImportSource(sourcePath, workFolder);
    for (int kind : kinds) ImportWholeKind(kind, *source, project);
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
    const QString blanks(8, u' ');
    std::vector<PickerLine> lines;
    SourceRows rows(source, picker.table, {picker.key, picker.label});
    for (SourceRow row; rows.next(row);) {
        // A number is written as Str writes it, a blank in front of a positive one; an empty key
        // (a record not numbered yet) is listed with an empty key text.
        const QVariant& key = row.values[0];
        const vb::Num number = picker.numericKey ? vb::Num::fromVariant(key) : vb::Num();
        const QString keyText = number.isEmpty() ? vb::nzText(key) : vb::str(number.value());
        lines.push_back({keyText + blanks + vb::nzText(row.values[1]), key, row.rowid});
    }
    return lines;
}

void ImportTickedRecords(int pickerKind, Database& source, Database& project,
                         const std::vector<PickerLine>& ticked) {
    const PickerTable& picker = pickerTable(pickerKind);
    copyInOneTransaction(project, [&] {
        if (pickerKind <= 1) {
            const UnitPriceCopy& copy = unitPriceCopy(pickerKind);
            copyTickedUnitPrices(source, project, copy, picker, ticked);
        } else {
            const TableCopy& copy = supplementaryCopy(pickerKind);
            const std::vector<FieldKind> kinds = fieldKinds(project, copy.table, copy.fields);
            requireSourceFields(source, copy.table, copy.fields);
            for (const PickerLine& line : ticked)
                project.addRow(copy.table, projectValues(chosenRecord(source, picker, copy.fields, line),
                                                         copy.table, copy.fields, kinds));
        }
    });
}

}  // namespace zv
