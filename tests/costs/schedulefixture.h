#pragma once

// What the total-estimate tests share: a project made from the template with its schedule
// parameters, yearly percentages and part results set by hand, and the rows of the result tables
// read by their place.

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>
#include <vector>

#include "costs/costsfixture.h"
#include "costs/fundflow.h"

namespace zv::test {

class ScheduleProject : public PartCostProject {
  protected:
    // x(k) of year1 for each pair (k, value).
    void setParameters(std::initializer_list<std::pair<int, QVariant>> values) {
        FieldValues fields;
        for (const auto& [k, value] : values) fields.emplace_back(QStringLiteral("x%1").arg(k), value);
        db().editRow(QStringLiteral("year1"), db().readAll(QStringLiteral("year1")).front().rowid, fields);
    }
    // The percentages of part j (row j of year) for years 1 onwards; later years 0.
    void setShares(int part, std::vector<QVariant> years) {
        years.resize(8, 0);
        FieldValues fields;
        for (int k = 1; k <= 8; ++k) fields.emplace_back(QStringLiteral("y%1").arg(k), years[size_t(k - 1)]);
        db().editRow(QStringLiteral("year"), rowAt(QStringLiteral("year"), part).rowid, fields);
    }
    // A part's root row, as the part-cost calculations leave it.
    void setRoot(const char* table, FieldValues amounts) {
        amounts.emplace_back(QStringLiteral("number"), QStringLiteral("1"));
        amounts.emplace_back(QStringLiteral("bianhao"), QStringLiteral(" "));
        db().addRow(QString::fromLatin1(table), amounts);
    }

    Row rowAt(const QString& table, int row) { return db().readAll(table).at(size_t(row - 1)); }
    // Years 1 to 8 and the total of a row of zongyear or zongliuliang, as stored.
    QVariantList amounts(const QString& table, int row) {
        const Row r = rowAt(table, row);
        QVariantList values;
        for (int k = 1; k <= 8; ++k) values << r.value(QStringLiteral("x%1").arg(k));
        values << r.value(QStringLiteral("heji"));
        return values;
    }
    QVariantList flow(int row) { return amounts(QStringLiteral("zongliuliang"), row); }
    QVariantList yearly(int row) { return amounts(QStringLiteral("zongyear"), row); }

    // Nine amounts: the years given (later years 0) and the total last.
    static YearSeries series(std::vector<double> years, double total) {
        years.resize(8, 0);
        YearSeries s;
        for (int k = 1; k <= 8; ++k) s[k] = years[size_t(k - 1)];
        s[YearSeries::Total] = total;
        return s;
    }
    static ScheduleParameters parameters(std::initializer_list<std::pair<int, double>> values) {
        ScheduleParameters x;
        for (const auto& [k, value] : values) x[k] = value;
        return x;
    }

    // A stored row equals the expected years (later years 0) and total, to within rounding.
    static void expectAmounts(const QVariantList& stored, std::vector<double> years, double total,
                              double tolerance = 1e-9) {
        years.resize(8, 0);
        years.push_back(total);
        ASSERT_EQ(stored.size(), 9);
        for (int k = 0; k < 9; ++k) {
            ASSERT_FALSE(stored[k].isNull()) << "entry " << k + 1;
            EXPECT_NEAR(stored[k].toDouble(), years[size_t(k)], tolerance) << "entry " << k + 1;
        }
    }
    static bool allEmpty(const QVariantList& stored) {
        for (const QVariant& v : stored)
            if (!v.isNull()) return false;
        return true;
    }
};

}  // namespace zv::test
