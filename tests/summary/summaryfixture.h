#pragma once

// A project with the helpers the summary tests share: unit prices, machines and mixes written
// straight into their tables, part rows numbered as the part costs number them, and the rows the
// summaries write read back.

#include <QSqlQuery>
#include <vector>

#include "costs/headingnumbering.h"
#include "costsfixture.h"
#include "summary/constructionparts.h"

namespace zv::test {

class SummaryProject : public PartCostProject {
  protected:
    using Lines = std::vector<std::pair<double, double>>;

    static const ConstructionPart& part(int n) { return constructionParts()[static_cast<size_t>(n - 1)]; }

    // A calculated unit price: its result row and its analysis row with labour hours and lines.
    void unitPrice(PartKind kind, QVariant nn, QVariant unit, std::array<QVariant, 4> days,
                   const Lines& lines, QVariant bj = QStringLiteral("")) {
        const bool building = kind == PartKind::Building;
        FieldValues head{{QStringLiteral("nn"), nn}, {QStringLiteral("unit"), unit}};
        if (!building) head.emplace_back(QStringLiteral("bj"), bj);
        db().addRow(building ? QStringLiteral("jdanjia1") : QStringLiteral("adanjia1"), head);
        FieldValues analysis{{QStringLiteral("nn"), nn},
                             {QStringLiteral("kindt"), static_cast<int>(lines.size())}};
        for (int g = 0; g < 4; ++g) analysis.emplace_back(QStringLiteral("day%1").arg(g + 1), days[g]);
        for (size_t i = 0; i < lines.size(); ++i) {
            analysis.emplace_back(QStringLiteral("n%1").arg(i + 1), lines[i].first);
            analysis.emplace_back(QStringLiteral("m%1").arg(i + 1), lines[i].second);
        }
        db().addRow(building ? QStringLiteral("jdanjia2") : QStringLiteral("adanjia2"), analysis);
    }
    // A machine with its operator hours and its gasoline, diesel and electricity per machine-hour.
    static FieldValues machine(double nn, QVariant day1, QVariant m1 = 0, QVariant m2 = 0, QVariant m3 = 0) {
        return {{QStringLiteral("nn"), nn},
                {QStringLiteral("day1"), day1},
                {QStringLiteral("m1"), m1},
                {QStringLiteral("m2"), m2},
                {QStringLiteral("m3"), m3}};
    }
    void supplementary(const FieldValues& m) { db().addRow(QStringLiteral("bujjixie"), m); }
    void standard(const FieldValues& m) { shared().addRow(QStringLiteral("tde"), m); }
    void group(double nn, const Lines& members) {
        FieldValues row{{QStringLiteral("nn"), nn},
                        {QStringLiteral("kindt"), static_cast<int>(members.size())}};
        for (size_t k = 0; k < members.size(); ++k) {
            row.emplace_back(QStringLiteral("n%1").arg(k + 1), members[k].first);
            row.emplace_back(QStringLiteral("m%1").arg(k + 1), members[k].second);
        }
        db().addRow(QStringLiteral("bujjixiezushi"), row);
    }
    // A priced item of a part table.
    static FieldValues priced(const char* name, QVariant hao, QVariant num) {
        return item(name, {{QStringLiteral("hao"), hao}, {QStringLiteral("num"), num}});
    }
    void numberParts() {
        const HeadingLabels labels = HeadingLabels::read(shared());
        for (const ConstructionPart& p : constructionParts())
            NumberPartTable(db(), labels, p.partTable, LevelReading::Rounded);
    }
    // A field of the row of a table whose name is given.
    QVariant valueOf(const QString& table, const char* name, const char* field) {
        return rowWhere(table, QStringLiteral("name"), QString::fromUtf8(name))
            .value(QString::fromLatin1(field));
    }
    // The rows of a table in the given order, each as the texts of the listed fields, "-" for empty.
    std::vector<QStringList> rowsOf(const QString& table, const QStringList& fields, const QString& order) {
        std::vector<QStringList> rows;
        for (const Row& row : db().readAll(table, order)) {
            QStringList values;
            for (const QString& f : fields)
                values << (row.isNull(f) ? QStringLiteral("-") : row.value(f).toString());
            rows.push_back(values);
        }
        return rows;
    }
    void expectNoMessage() { EXPECT_TRUE(f.prompter.asked().empty()); }
    // Every message shown: critical, with this title and text.
    void expectFailures(size_t count, const char* title, const char* text) {
        ASSERT_EQ(f.prompter.asked().size(), count);
        for (const auto& a : f.prompter.asked()) {
            EXPECT_EQ(a.title, QString::fromUtf8(title));
            EXPECT_EQ(a.text, QString::fromUtf8(text));
            EXPECT_EQ(a.icon, Prompter::Icon::Critical);
        }
    }
    // Drops a table as another program might have, which the program's own connections refuse.
    void dropTable(const char* table) {
        PlainConnection(f.ctx.ProjectPath).exec(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table));
    }
};

}  // namespace zv::test
