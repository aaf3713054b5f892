/*
 * Shows a ring of four path slots in the settings store, whose FIRSTFILE names the newest slot, as
 * the four recent-project menu entries. Each change writes the store and then calls
 * READRECENTFILES to rebuild the entries from it, while INRECENTFILES and pathOf read the entries'
 * captions rather than the store.
 */
#include "app/recentfiles.h"

#include <QAction>
#include <cmath>

#include "common/settings.h"
#include "common/vbnum.h"

namespace zv {

RecentFiles::RecentFiles(Settings& settings, const std::array<QAction*, 4>& entries)
    : settings_(settings), entries_(entries) {}

int RecentFiles::firstSlot() const {
    // A value outside 0 to 3 can only come from a store edited by hand; it reads as 0.
    double value = 0;
    try {
        value = std::nearbyint(vb::val(
            settings_.getString(application_, section_, QStringLiteral("FIRSTFILE"), QStringLiteral("0"))));
    } catch (const vb::OverflowError&) {
        return 0;
    }
    return value >= 0 && value <= 3 ? static_cast<int>(value) : 0;
}

QString RecentFiles::slot(int s) const {
    return settings_.getString(application_, section_, QStringLiteral("FILE%1").arg(s));
}

void RecentFiles::setSlot(int s, const QString& path) {
    settings_.saveString(application_, section_, QStringLiteral("FILE%1").arg(s), path);
}

void RecentFiles::setFirstSlot(int s) {
    settings_.saveString(application_, section_, QStringLiteral("FIRSTFILE"), QString::number(s));
}

void RecentFiles::READRECENTFILES() {
    int s = firstSlot();
    int j = 0;
    // Walks the ring from the newest slot and stops at the first empty one: with FIRSTFILE 2 and
    // slots 2, 3 and 0 filled but 1 empty, the entries show FILE2, FILE3 and FILE0, and the fourth
    // is hidden.
    while (j < 4) {
        const QString path = slot(s);
        if (path.isEmpty()) break;
        entries_[j]->setText(QStringLiteral("&%1 ").arg(j + 1) + path);
        entries_[j]->setVisible(true);
        s = (s + 1) % 4;
        ++j;
    }
    for (; j < 4; ++j) entries_[j]->setVisible(false);
}

void RecentFiles::WRITERECENTFILES(const QString& FILENAME) {
    if (FILENAME.trimmed().isEmpty()) return;
    // The slot before the newest holds the oldest path, and the new one overwrites it: with
    // FIRSTFILE 0 the path goes into FILE3 and FIRSTFILE becomes 3.
    const int n = (firstSlot() + 3) % 4;
    setFirstSlot(n);
    setSlot(n, FILENAME);
    READRECENTFILES();
}

int RecentFiles::INRECENTFILES(const QString& STRFILE) const {
    for (int j = 0; j < 4; ++j)
        if (entries_[j]->isVisible() && pathOf(j) == STRFILE) return j;
    return NotListed;
}

void RecentFiles::UPDATERECENTFILES(int FINDEX) {
    const int k = FINDEX;
    if (k <= 0 || k > 3) return;
    const int first = firstSlot();
    if (k == 3) {
        // The fourth entry sits in the slot just before the newest: turning the ring by one place
        // makes it the newest without moving a path.
        setFirstSlot((first + 3) % 4);
    } else {
        int s = (first + k) % 4;
        const QString clicked = slot(s);
        // Shifts each newer path one slot toward the clicked one's, then writes the clicked path
        // to the newest slot: with FIRSTFILE 1 and index 2, FILE3 takes FILE2, FILE2 takes FILE1,
        // and FILE1 gets the clicked path.
        while (true) {
            const int t = (s + 3) % 4;
            const QString p = slot(t);
            if (p.isEmpty() || s == first) break;
            setSlot(s, p);
            s = t;
        }
        setSlot(first, clicked);
    }
    READRECENTFILES();
}

QString RecentFiles::pathOf(int index) const {
    return entries_[index]->text().mid(3);
}

}  // namespace zv
