/*
 * Gives each row of a part table its heading code and its parent's code. Labels are read once into
 * a case-insensitive map, with the first row winning. NumberPartTable then walks the rows by xu,
 * keeping the code path so far and each level's parent code: a heading's code joins the path down
 * to its level, and an item takes the code of the last heading.
 */
#include "costs/headingnumbering.h"

#include <array>

#include "common/vbnum.h"

namespace zv {

namespace {

const QString kNumber = QStringLiteral("number");
const QString kFather = QStringLiteral("father");
const QString kFiller = QStringLiteral("9");
// The empty text, which the database stores as such (a null QString would be stored as Null).
const QString kEmpty = QStringLiteral("");
// The deepest level a label may have; the path and parent arrays hold one slot per level.
constexpr int kLevels = 5;

// The level of a label, or 0 when the heading stays unnumbered.
int levelOf(const QVariant& stored, LevelReading reading) {
    if (reading == LevelReading::Rounded) {
        if (stored.isNull()) throw vb::TypeMismatchError();
        const int level =
            stored.typeId() == QMetaType::QString ? vb::cint(stored.toString()) : vb::cint(stored.toDouble());
        // A level outside 1 to 5, such as 0 or 6, leaves the heading unnumbered rather than
        // failing the run.
        return level >= 1 && level <= kLevels ? level : 0;
    }
    // The comparison is exact, so a stored 2.5 matches no level and yields 0.
    const vb::Num level = vb::Num::fromVariant(stored);
    for (int k = 1; k <= kLevels; ++k)
        if (level == k) return k;
    return 0;
}

}  // namespace

HeadingLabels HeadingLabels::read(Database& shared) {
    HeadingLabels labels;
    for (const Row& row : shared.readAll(QStringLiteral("bianhao"))) {
        const QString key = nocaseKey(vb::nzText(row.value(QStringLiteral("xu"))));
        if (labels.labels_.contains(key)) continue;
        labels.labels_.insert(key, {row.value(QStringLiteral("jibie")), vb::nzText(row.value(kNumber))});
    }
    return labels;
}

const HeadingLabels::Label* HeadingLabels::find(const QString& label) const {
    const auto it = labels_.constFind(nocaseKey(label));
    return it == labels_.constEnd() ? nullptr : &*it;
}

std::vector<NumberedRow> NumberPartTable(Database& project, const HeadingLabels& labels,
                                         const QString& partTable, LevelReading reading) {
    const std::vector<Row> rows = project.readAll(partTable, QStringLiteral("xu, rowid"));
    std::array<QString, kLevels> path;
    std::array<QString, kLevels> parent;
    path.fill(kFiller);
    // Before any heading, every level's parent is the root, so items ahead of the first heading
    // and level-1 headings both get father "1".
    parent.fill(kRootCode);
    QString current = kRootCode;

    std::vector<NumberedRow> numbered;
    numbered.reserve(rows.size());
    for (const Row& row : rows) {
        NumberedRow out{row.rowid, row.value(QStringLiteral("xu")), kEmpty, kEmpty};
        try {
            const QString label = vb::trim(vb::nzText(row.value(QStringLiteral("bianhao"))));
            if (label.isEmpty()) {
                out.father = current;
            } else if (const HeadingLabels::Label* found = labels.find(label)) {
                const int level = levelOf(found->level, reading);
                // A code that is not one visible character would break the code paths: such a
                // row is taken as a label the table lacks.
                if (level > 0 && found->code.size() == 1 && found->code != QStringLiteral(" ")) {
                    // Example: a level-1 code A gives the path A9999, number "A" and father "1". A
                    // later level-3 code C gives number "A9C" with father "A", and the parents of
                    // levels 4 and 5 become "A9C".
                    path[level - 1] = found->code;
                    for (int k = level; k < kLevels; ++k) path[k] = kFiller;
                    for (int k = 0; k < level; ++k) out.number += path[k];
                    out.father = parent[level - 1];
                    for (int k = level; k < kLevels; ++k) parent[k] = out.number;
                    current = out.number;
                }
            }
        } catch (...) {
            // The edit runs before the rethrow, so the emptied codes are stored even though the
            // pass stops at this row.
            project.editRow(partTable, row.rowid, {{kNumber, kEmpty}, {kFather, kEmpty}});
            throw;
        }
        // A Null stored code is rewritten even when out holds the empty text, because Null and ""
        // compare as different.
        if (row.isNull(kNumber) || row.isNull(kFather) || row.value(kNumber).toString() != out.number ||
            row.value(kFather).toString() != out.father)
            project.editRow(partTable, row.rowid, {{kNumber, out.number}, {kFather, out.father}});
        numbered.push_back(std::move(out));
    }
    return numbered;
}

}  // namespace zv
