/*
 * Checks the recent-files list, which keeps four paths in a ring of stored slots, with FIRSTFILE
 * naming the slot that holds the newest path. Each test clears the settings, builds a RecentFiles
 * over four fresh actions, and writes or reads the stored keys directly. Tests then compare the
 * visible actions' paths and the stored keys with the expected values. READRECENTFILES must run
 * after hand-written keys before the menu reflects them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/recentfiles.h"
#include "common/settings.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

class RecentFilesTest : public ::testing::Test {
  protected:
    // Settings are cleared before the list is built, so keys from an earlier test cannot reach it.
    void SetUp() override {
        test::clearSettings();
        for (auto& a : actions) a = std::make_unique<QAction>();
        list = std::make_unique<RecentFiles>(
            settings,
            std::array<QAction*, 4>{actions[0].get(), actions[1].get(), actions[2].get(), actions[3].get()});
    }
    void store(const QString& key, const QString& value) {
        settings.saveString(QStringLiteral("RODE"), QStringLiteral("RFILE"), key, value);
    }
    QString stored(const QString& key) const {
        return settings.getString(QStringLiteral("RODE"), QStringLiteral("RFILE"), key);
    }
    // The worked example: FIRSTFILE 2, slots 2, 3, 0, 1 holding A, B, C, D.
    void storeExample() {
        store(QStringLiteral("FIRSTFILE"), QStringLiteral("2"));
        store(QStringLiteral("FILE2"), QStringLiteral("A"));
        store(QStringLiteral("FILE3"), QStringLiteral("B"));
        store(QStringLiteral("FILE0"), QStringLiteral("C"));
        store(QStringLiteral("FILE1"), QStringLiteral("D"));
        // Reading turns the stored ring into the menu A, B, C, D, newest first.
        list->READRECENTFILES();
    }
    // The paths the menu shows, newest first.
    QStringList shown() const {
        QStringList paths;
        for (int j = 0; j < 4; ++j)
            if (actions[j]->isVisible()) paths << list->pathOf(j);
        return paths;
    }

    Settings settings;
    std::array<std::unique_ptr<QAction>, 4> actions;
    std::unique_ptr<RecentFiles> list;
};

TEST_F(RecentFilesTest, WorkedExample) {
    struct Case {
        const char* name;
        std::function<void(RecentFiles&)> change;
        QStringList menu;
        QString first;
    };
    // Each change is traced on A, B, C, D. Updating 2 brings C to the front but leaves the pointer
    // at 2. Updating 3 moves the pointer back to D's slot 1. Writing E overwrites that oldest slot
    // and points there. Updating 0 and writing blanks change nothing.
    const std::vector<Case> cases = {
        {"update 2", [](RecentFiles& r) { r.UPDATERECENTFILES(2); }, {"C", "A", "B", "D"}, "2"},
        {"update 3", [](RecentFiles& r) { r.UPDATERECENTFILES(3); }, {"D", "A", "B", "C"}, "1"},
        {"write E",
         [](RecentFiles& r) { r.WRITERECENTFILES(QStringLiteral("E")); },
         {"E", "A", "B", "C"},
         "1"},
        {"update 0", [](RecentFiles& r) { r.UPDATERECENTFILES(0); }, {"A", "B", "C", "D"}, "2"},
        {"write blanks",
         [](RecentFiles& r) { r.WRITERECENTFILES(QStringLiteral("   ")); },
         {"A", "B", "C", "D"},
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The example is stored again before each case, so no case sees another's changes.
        storeExample();
        c.change(*list);
        EXPECT_EQ(shown(), c.menu);
        EXPECT_EQ(stored(QStringLiteral("FIRSTFILE")), c.first);
    }
    storeExample();
    list->WRITERECENTFILES(QStringLiteral("E"));
    EXPECT_EQ(stored(QStringLiteral("FILE1")), QStringLiteral("E"));
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&1 E"));
}

TEST_F(RecentFilesTest, FillsFromAnEmptyStoreAndKeepsTheFourNewest) {
    list->READRECENTFILES();
    EXPECT_TRUE(shown().isEmpty());
    list->WRITERECENTFILES(QStringLiteral("/p/one.mdb"));
    // The first write on an empty store steps the pointer back from 0 and wraps to slot 3.
    EXPECT_EQ(stored(QStringLiteral("FIRSTFILE")), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("FILE3")), QStringLiteral("/p/one.mdb"));
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&1 /p/one.mdb"));
    for (const char* p : {"/p/two.mdb", "/p/three.mdb", "/p/four.mdb", "/p/five.mdb"})
        list->WRITERECENTFILES(QString::fromLatin1(p));
    EXPECT_EQ(shown(), (QStringList{"/p/five.mdb", "/p/four.mdb", "/p/three.mdb", "/p/two.mdb"}));
}

TEST_F(RecentFilesTest, MatchesExactPathsOfShownEntriesOnly) {
    list->WRITERECENTFILES(QStringLiteral("/p/A.mdb"));
    list->WRITERECENTFILES(QStringLiteral("/p/b.mdb"));
    // b was written last, so A sits at menu position 1.
    EXPECT_EQ(list->INRECENTFILES(QStringLiteral("/p/A.mdb")), 1);
    EXPECT_EQ(list->INRECENTFILES(QStringLiteral("/p/a.mdb")), RecentFiles::NotListed)
        << "letter case counts";
    // Text set on a hidden action does not make its path count as listed.
    actions[2]->setText(QStringLiteral("&3 /p/hidden.mdb"));
    EXPECT_EQ(list->INRECENTFILES(QStringLiteral("/p/hidden.mdb")), RecentFiles::NotListed);
    list->UPDATERECENTFILES(1);
    EXPECT_EQ(shown(), (QStringList{"/p/A.mdb", "/p/b.mdb"}));
}

TEST_F(RecentFilesTest, AHandEditedPointerOutsideTheRingReadsAsSlotZero) {
    // Each value is out of range or not a plain integer, and each must read as slot 0.
    for (const char* first : {"7", "-1", "abc", "1e999", "&H100000000"}) {
        SCOPED_TRACE(first);
        store(QStringLiteral("FIRSTFILE"), QString::fromLatin1(first));
        store(QStringLiteral("FILE0"), QStringLiteral("zero"));
        store(QStringLiteral("FILE1"), QStringLiteral("one"));
        list->READRECENTFILES();
        EXPECT_EQ(shown().value(0), QStringLiteral("zero"));
    }
}

}  // namespace
