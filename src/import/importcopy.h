#pragma once

// Copying data of another project file (the source) into the open project. The source is only read;
// each kind is written in one transaction, so a kind that fails leaves none of its rows. A kind reads
// all its source rows before it writes the first, so the open project can be its own source.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

namespace zv {

class Database;

// The kinds of 导入其他工程数据, in the order 确定 copies them: the check box caption and, for the kinds
// that the record picker can list, the picker's kind (-1 for none).
struct ImportKindInfo {
    const char* caption;
    int pickerKind;
};
constexpr int kImportKindCount = 13;
const std::array<ImportKindInfo, kImportKindCount>& importKinds();

// Opens the other project file read-only, with the checks of a project opened for work. Throws
// DbError (DamagedDatabaseError for a damaged file).
std::unique_ptr<Database> openImportSource(const QString& path);

// Copies the whole tables of one kind (0 to 12) from the source into the project, in one transaction.
// Throws DbError or a number error; the project then holds none of the kind's rows.
void ImportWholeKind(int kind, Database& source, Database& project);
// The project tables that the whole-table import of a kind writes.
QStringList ImportedTables(int kind);

// The record picker's kinds: 0 building unit prices, 1 installation unit prices, 2 supplementary
// building quotas, 3 supplementary installation quotas, 4 machine groups, 5 machines.
constexpr int kPickerKindCount = 6;

// One list line of the picker: the key, eight blanks and the label; and the source row it stands for.
struct PickerLine {
    QString text;
    qint64 rowid = 0;
};
// Every record of the kind's source table, in stored order. Throws DbError when the table or its key
// or label field is missing.
std::vector<PickerLine> ReadPickerLines(Database& source, int pickerKind);

// Copies the source records of the ticked lines, given by their row ids in list order, in one
// transaction; a row that is no longer in the source is passed over. Throws as ImportWholeKind, also
// when no row is given and the kind's tables are missing.
void ImportTickedRecords(int pickerKind, Database& source, Database& project,
                         const std::vector<qint64>& rowids);

}  // namespace zv
