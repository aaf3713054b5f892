#pragma once

// What the building and the installation unit-price tests share: a project of the worked examples
// and the checks of stored amounts and analysis slots.

#include <gtest/gtest.h>

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "common/database.h"
#include "prices/machinecosts.h"
#include "support/fixtures.h"

namespace zv::test {

// Within the relative tolerance of the figure worked out in decimals.
inline void expectClose(const QVariant& stored, double expected, double tolerance, const char* what) {
    EXPECT_NEAR(stored.toDouble(), expected, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

// A value computed in single precision: stored as a float widened, and within a few float steps of
// the figure worked out in decimals.
inline void expectSingle(const QVariant& stored, double expected, const char* what) {
    const double value = stored.toDouble();
    EXPECT_EQ(value, static_cast<double>(static_cast<float>(value))) << what << " is not a single";
    expectClose(stored, expected, 1e-6, what);
}

// Stored figures compared exactly: a single is given as a float literal, widened.
inline void expectStored(const Row& row, const std::vector<std::pair<const char*, double>>& figures) {
    for (const auto& [field, expected] : figures) EXPECT_EQ(row.value(field).toDouble(), expected) << field;
}

// An analysis slot: code, name, unit price, quantity and amount.
struct Slot {
    int n;
    const char* name;
    double nj, m, p;
};

// The slots of an analysis row from slot 1 on, the figures within the relative tolerance.
inline void expectSlots(const Row& analysis, const std::vector<Slot>& slotValues, double tolerance) {
    for (size_t i = 0; i < slotValues.size(); ++i) {
        const QString k = QString::number(i + 1);
        SCOPED_TRACE(("slot " + k).toStdString());
        EXPECT_EQ(analysis.value("n" + k).toInt(), slotValues[i].n);
        EXPECT_EQ(analysis.value("nm" + k).toString(), QString::fromUtf8(slotValues[i].name));
        expectClose(analysis.value("nj" + k), slotValues[i].nj, tolerance, "nj");
        expectClose(analysis.value("m" + k), slotValues[i].m, tolerance, "m");
        expectClose(analysis.value("p" + k), slotValues[i].p, tolerance, "p");
    }
}

// The row as it was, over the fields it still has.
inline void expectSameRow(const Row& row, const QSqlRecord& before) {
    for (int i = 0; i < row.record.count(); ++i)
        EXPECT_EQ(row.record.value(i), before.value(row.record.fieldName(i)))
            << row.record.fieldName(i).toStdString();
}

// A project made from the template over fresh shared databases, with the labour rates of the worked
// examples, 10, 8, 6 and 4 an hour; its unit prices' flattened rows stand in flatTable and their
// results in resultTable and analysisTable.
class UnitPriceProject {
  public:
    UnitPriceProject(const QString& flatTable, const QString& resultTable, const QString& analysisTable)
        : flatTable_(flatTable), resultTable_(resultTable), analysisTable_(analysisTable) {
        f.openSharedDatabases();
        f.openProject(QStringLiteral("p.mdb"));

        setLabourRates({10, 8, 6, 4});
    }

    // price2 of the four labour grades.
    void setLabourRates(const std::array<double, 4>& rates) {
        for (int g = 0; g < 4; ++g) setRow(QStringLiteral("man"), g, {{"price2", rates[g]}});
    }

    Database& project() { return *f.ctx.ProjectDatabase; }

    void setRow(const QString& table, int position, const FieldValues& values, const QString& order = {}) {
        project().editRow(table, project().readAll(table, order).at(position).rowid, values);
    }
    void setFeeRow(int row, const FieldValues& values) {
        setRow(QStringLiteral("feilu"), row - 1, values, QStringLiteral("id"));
    }
    // Standard machine 1920: 8 + 6 + 1 h at the third labour rate + 5 kg of material 2 (diesel).
    void addStandardMachine(const QString& name) {
        f.ctx.SharedDatabase->addRow(QStringLiteral("tde"), {{"nn", 1920},
                                                             {"name", name},
                                                             {"unit", QStringLiteral("台时")},
                                                             {"zhejiu", 8},
                                                             {"xiuli", 6},
                                                             {"anchai", 0},
                                                             {"day1", 1},
                                                             {"m2", 5},
                                                             {"qita", 0}});
    }
    // A quota with its resource lines (code, quantity) in slots 1, 2, ...
    static void addQuota(Database& db, const QString& table, const QString& number, FieldValues fields,
                         const std::vector<std::pair<double, double>>& lines) {
        fields.emplace_back("number", number);
        fields.emplace_back("kindt", static_cast<int>(lines.size()));
        for (size_t j = 0; j < lines.size(); ++j) {
            fields.emplace_back(QStringLiteral("n%1").arg(j + 1), lines[j].first);
            fields.emplace_back(QStringLiteral("m%1").arg(j + 1), lines[j].second);
        }
        db.addRow(table, fields);
    }
    // The machine costs the calculations read, as the steps before the unit prices leave them.
    void calcMachineCosts() {
        CalcSupplementaryMachineCosts(f.ctx);
        CalcMachineGroupCosts(f.ctx);
    }
    void setFlat(int nn, const FieldValues& values) {
        project().editRow(flatTable_, project().seekFirst(flatTable_, QStringLiteral("nn"), nn)->rowid,
                          values);
    }

    std::vector<Row> results(int nn) { return project().readWhere(resultTable_, QStringLiteral("nn"), nn); }
    std::vector<Row> analyses(int nn) {
        return project().readWhere(analysisTable_, QStringLiteral("nn"), nn);
    }
    Row result(int nn) { return results(nn).at(0); }
    Row analysis(int nn) { return analyses(nn).at(0); }

    test::ContextFixture f;

  private:
    QString flatTable_, resultTable_, analysisTable_;
};

}  // namespace zv::test
