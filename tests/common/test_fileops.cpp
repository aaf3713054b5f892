#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "common/fileops.h"
#include "support/fixtures.h"

using namespace zv;
using namespace zv::test;

namespace {

// The journals leave with the file they belong to; a replacement that fails keeps them for it.
TEST(ReplaceWithJournals, TheJournalsGoWithTheReplacedFileOrStayWithTheOneKept) {
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "kept");
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("p.mdb"));
        const QString fresh = dir.filePath(QStringLiteral("fresh.mdb"));
        writeFile(old, "old");
        writeFile(fresh, "fresh");
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            writeFile(old + QLatin1String(suffix), suffix);

        if (replaced) {
            copyFileReplacing(fresh, old);
        } else {
            EXPECT_THROW(replaceWithJournals(old, [] { return false; }), std::runtime_error);
        }
        EXPECT_EQ(contents(old), replaced ? QByteArray("fresh") : QByteArray("old"));
        QStringList expected{QStringLiteral("fresh.mdb"), QStringLiteral("p.mdb")};
        if (!replaced)
            expected << QStringLiteral("p.mdb-journal") << QStringLiteral("p.mdb-shm")
                     << QStringLiteral("p.mdb-wal");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        if (!replaced) {
            EXPECT_EQ(contents(old + QStringLiteral("-journal")), QByteArray("-journal"));
        }
    }
}

}  // namespace
