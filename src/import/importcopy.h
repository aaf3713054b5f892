#pragma once

// Copying data of another project file (the source) into the open project. The source is only read,
// and left as it was found; each kind is written in one transaction, so a kind that fails leaves none
// of its rows. The source rows stream into the project as they are read: a source table of millions
// of rows is never held at once. What is read is a copy of one state of the source (openImportSource),
// so every kind of one import comes from the same state, and the open project can be its own source.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

#include "common/database.h"

namespace zv {

// A source the import refuses for what it holds: a value that is no number where the project's field
// needs one, or a chosen record gone from the source (the text names the table, the field and the row).
class ImportRefused : public DbError {
  public:
    using DbError::DbError;
};

// The kinds of 导入其他工程数据, in the order 确定 copies them: the check box caption and, for the kinds
// that the record picker can list, the picker's kind (-1 for none).
struct ImportKindInfo {
    const char* caption;
    int pickerKind;
};
constexpr int kImportKindCount = 13;
const std::array<ImportKindInfo, kImportKindCount>& importKinds();

// A copy of the state the other project file has now (Database::copyOfOneState), which an import
// reads all its kinds from, with the checks of a project opened for work applied to it. The file is
// read as 打开工程 reads a file another program may write (Database::open): a file in write-ahead-log
// mode from a snapshot made in workFolder, one state the file had, which is read as it is
// (Database::readsOneState), or through its owner's log, never leaving the -wal and -shm files SQLite
// would make beside it. Nothing of the file is held once the copy is taken; a copy too large for
// memory is made in workFolder. Throws DbError (DamagedDatabaseError for a damaged file,
// NotAProjectError for a database without a project's tables), each naming the file.
std::unique_ptr<Database> openImportSource(const QString& path, const QString& workFolder = QString());

// Copies the whole tables of one kind (0 to 12) from the source into the project, in one transaction.
// Each value is stored as the project's field takes it (a number field takes a number, or a text that
// reads as one). Throws DbError (ImportRefused for a value the project cannot take); the project then
// holds none of the kind's rows.
void ImportWholeKind(int kind, Database& source, Database& project);
// 确定: the kinds in the order given, each copied whole from one and the same copy of the source's
// state (openImportSource). A kind that fails keeps none of its rows and ends the run: the kinds
// before it stay, the ones after it do not run. Throws as openImportSource and ImportWholeKind.
void ImportWholeKinds(const QString& sourcePath, const std::vector<int>& kinds, Database& project,
                      const QString& workFolder = QString());
// The project tables that the whole-table import of a kind writes.
QStringList ImportedTables(int kind);

// The record picker's kinds: 0 building unit prices, 1 installation unit prices, 2 supplementary
// building quotas, 3 supplementary installation quotas, 4 machine groups, 5 machines.
constexpr int kPickerKindCount = 6;

// One list line of the picker: the key, eight blanks and the label; the record's key as the source
// holds it, and its row, which tells records of the same key apart.
struct PickerLine {
    QString text;
    QVariant key;
    qint64 rowid = 0;
};
// Every record of the kind's source table, in stored order. Throws DbError when the table or its key
// or label field is missing.
std::vector<PickerLine> ReadPickerLines(Database& source, int pickerKind);

// Copies the source records of the ticked lines, in list order, in one transaction. The picker gives
// the copy it listed them from, so that each record arrives as it was listed. A record is found by its
// key (of records sharing the key, the one listed); a record whose key is not in the source (lines
// listed from another state of the file) refuses the import (ImportRefused). Throws as
// ImportWholeKind, also when no line is given and the kind's tables are missing.
void ImportTickedRecords(int pickerKind, Database& source, Database& project,
                         const std::vector<PickerLine>& ticked);

}  // namespace zv
