#pragma once

// The heading codes of a part table: every heading row gets its code path from the shared heading
// labels (one character per level, "9" where a level is skipped) and the code of the heading it
// belongs to; every item gets the code of the heading above it. The roll-up and the summaries work
// from these codes only, never from the labels.

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

#include "common/database.h"

namespace zv {

// The shared table bianhao, read once per run: a label's level and its one-character code.
class HeadingLabels {
  public:
    struct Label {
        QVariant level;  // jibie as stored
        QString code;    // number as stored, "" when empty
    };

    // The first row of each label counts; labels compare as the database compares text.
    static HeadingLabels read(Database& shared);

    const Label* find(const QString& label) const;

  private:
    QHash<QString, Label> labels_;
};

// How a calculation takes a label's level: rounded to a whole number, an empty or non-numeric level
// failing the run (the first four parts); or as stored, anything but a whole number leaving the
// heading unnumbered (the independent costs).
enum class LevelReading { Rounded, AsStored };

// A row of the part table as the numbering left it, in the table's own order.
struct NumberedRow {
    qint64 rowid = 0;
    QVariant xu;
    QString number;
    QString father;
};

// The code of the part root: the father of every level-1 heading and of the items before them.
inline const QString kRootCode = QStringLiteral("1");

// Rewrites number and father of every row of the part table, taken by rising xu (ties in stored
// order). Rows whose codes do not change are not written again. A level that cannot be read ends the
// pass with that row's codes emptied and the rows after it as they were.
std::vector<NumberedRow> NumberPartTable(Database& project, const HeadingLabels& labels,
                                         const QString& partTable, LevelReading reading);

}  // namespace zv
