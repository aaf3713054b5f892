#pragma once

// A project made from the template over fresh shared databases, with helpers to write part-table
// rows and read result rows; what every part-cost test starts from.

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <vector>

#include "common/database.h"
#include "support/fixtures.h"

namespace zv::test {

inline const QVariant kNull;

class PartCostProject : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("parts.mdb"));
    }
    Database& db() { return *f.ctx.ProjectDatabase; }
    Database& shared() { return *f.ctx.SharedDatabase; }

    // Appends rows to a part table, numbering xu on from the rows already there.
    void addRows(const QString& table, std::initializer_list<FieldValues> rows) {
        int xu = static_cast<int>(db().count(table));
        for (FieldValues row : rows) {
            row.emplace_back(QStringLiteral("xu"), ++xu);
            db().addRow(table, row);
        }
    }
    // A heading or an item of a part table, with further fields when given.
    static FieldValues heading(const char* label, const char* name, FieldValues more = {}) {
        more.emplace_back(QStringLiteral("bianhao"), QString::fromUtf8(label));
        more.emplace_back(QStringLiteral("name"), QString::fromUtf8(name));
        return more;
    }
    static FieldValues item(const char* name, FieldValues more = {}) {
        more.emplace_back(QStringLiteral("name"), QString::fromUtf8(name));
        return more;
    }

    // A column of every row of a table in the given order.
    QVariantList column(const QString& table, const QString& field, const QString& order = QString()) {
        QVariantList values;
        for (const Row& row : db().readAll(table, order)) values << row.value(field);
        return values;
    }
    // The first row of a table whose field equals the value; fails the test when there is none.
    Row rowWhere(const QString& table, const QString& field, const QVariant& value) {
        std::optional<Row> row = db().seekFirst(table, field, value);
        EXPECT_TRUE(row) << table.toStdString() << " has no row with " << field.toStdString() << " = "
                         << value.toString().toStdString();
        return row.value_or(Row{});
    }
    double root(const QString& table, const QString& field = QStringLiteral("heji")) {
        return rowWhere(table, QStringLiteral("number"), QStringLiteral("1")).value(field).toDouble();
    }

    ContextFixture f;
};

}  // namespace zv::test
