#pragma once

// A project made from the template with a page's binding over one part table, as the part items
// editor holds it: by rising xu, able to stand past its last row (or, where a test says so, not).

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "common/databinding.h"
#include "support/fixtures.h"

namespace zv::test {

class PartTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("parts.mdb"));
        window = std::make_unique<QWidget>();
    }
    Database& project() { return *f.ctx.ProjectDatabase; }

    // Adds rows of (xu, name) to a table; an xu below 0 is stored empty.
    void seed(const QString& table, std::initializer_list<std::pair<int, const char*>> rows) {
        for (const auto& [xu, name] : rows)
            project().addRow(table, {{QStringLiteral("xu"), xu < 0 ? QVariant() : QVariant(xu)},
                                     {QStringLiteral("name"), QString::fromUtf8(name)}});
    }
    DataBinding& bind(const QString& table, bool pastEndAllowed = true) {
        rows = new DataBinding(window.get());
        rows->setDatabase(&project());
        rows->setRecordSource(table, QStringLiteral("xu, rowid"));
        rows->setPastEndAllowed(pastEndAllowed);
        rows->refresh();
        return *rows;
    }
    // A field of every row in the page's order.
    QStringList column(const QString& table, const char* field) {
        QStringList values;
        for (const Row& row : project().readAll(table, QStringLiteral("xu, rowid")))
            values << (row.isNull(QString::fromLatin1(field))
                           ? QStringLiteral("∅")
                           : row.value(QString::fromLatin1(field)).toString());
        return values;
    }

    ContextFixture f;
    std::unique_ptr<QWidget> window;
    DataBinding* rows = nullptr;
};

}  // namespace zv::test
