#pragma once

// Two projects made from the template: the open project, and another project file to import from,
// filled through a connection of its own.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "common/database.h"
#include "import/importcopy.h"
#include "support/fixtures.h"

namespace zv::test {

// Each building unit price of a project as "name:" followed by its lines' quota numbers.
inline QStringList buildingPricesWithLines(Database& db) {
    QStringList prices;
    for (const Row& header : db.readAll(QStringLiteral("jdanjiashuru1"))) {
        prices << header.value(QStringLiteral("name")).toString() + u':';
        for (const Row& line : db.readWhere(QStringLiteral("jdanjiashuru2"), QStringLiteral("nn"),
                                            header.value(QStringLiteral("id"))))
            prices.last() += line.value(QStringLiteral("de")).toString() + u' ';
    }
    return prices;
}

class ImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openProject(QStringLiteral("target.mdb"));
        sourcePath = f.folder.newProject(QStringLiteral("source.mdb"));
        other = Database::open(sourcePath);
    }
    void TearDown() override {
        other.reset();
        f.ctx.ProjectDatabase.reset();
    }
    Database& project() { return *f.ctx.ProjectDatabase; }
    Database& source() { return *other; }

    void importWhole(int kind) { ImportWholeKind(kind, *openImportSource(sourcePath), project()); }
    // Ticks the picker's lines of the given source rows, as the picker listed them.
    void importTicked(int pickerKind, const std::vector<qint64>& rowids) {
        const std::unique_ptr<Database> db = openImportSource(sourcePath);
        const std::vector<PickerLine> lines = ReadPickerLines(*db, pickerKind);
        std::vector<PickerLine> ticked;
        for (qint64 rowid : rowids)
            for (const PickerLine& line : lines)
                if (line.rowid == rowid) ticked.push_back(line);
        ImportTickedRecords(pickerKind, *db, project(), ticked);
    }

    // A field of every row in stored order (or the given order), "∅" for an empty value.
    static QStringList column(Database& db, const QString& table, const QString& field,
                              const QString& orderBy = QString()) {
        QStringList values;
        for (const Row& row : db.readAll(table, orderBy))
            values << (row.isNull(field) ? QStringLiteral("∅") : row.value(field).toString());
        return values;
    }

    ContextFixture f;
    QString sourcePath;
    std::unique_ptr<Database> other;
};

}  // namespace zv::test
