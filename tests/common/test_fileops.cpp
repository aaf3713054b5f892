#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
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

// A write the system refused says why in the words the database layer uses for a file it refused: a
// user who cannot write there, or whose disk is full, is told so; any other cause in the system's words.
TEST(WriteRefusal, NamesTheFileAndTheCause) {
    const QString path = QStringLiteral("/srv/projects/dam.zrv");
    const struct {
        int error;
        FileRefusedError::Cause cause;
        QString text;
    } cases[] = {
        {EACCES, FileRefusedError::Cause::ReadOnly, QStringLiteral("文件 /srv/projects/dam.zrv 是只读的。")},
        {EPERM, FileRefusedError::Cause::ReadOnly, QStringLiteral("文件 /srv/projects/dam.zrv 是只读的。")},
        {EROFS, FileRefusedError::Cause::ReadOnly, QStringLiteral("文件 /srv/projects/dam.zrv 是只读的。")},
        {ENOSPC, FileRefusedError::Cause::Full,
         QStringLiteral("文件 /srv/projects/dam.zrv 所在的磁盘已满。")},
        {EDQUOT, FileRefusedError::Cause::Full,
         QStringLiteral("文件 /srv/projects/dam.zrv 所在的磁盘已满。")},
        {ENOENT, FileRefusedError::Cause::Other,
         QStringLiteral("文件 /srv/projects/dam.zrv 无法读写（%1）。")
             .arg(QString::fromLocal8Bit(std::strerror(ENOENT)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const FileRefusedError refusal = writeRefusal(path, c.error);
        EXPECT_EQ(refusal.cause(), c.cause);
        EXPECT_EQ(refusal.path(), path);
        EXPECT_EQ(QString::fromUtf8(refusal.what()), c.text);
    }
}

// A rename the system refuses leaves the file as it was and says why.
TEST(ReplaceFile, ARefusedRenameNamesTheCauseAndLeavesNothingBehind) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.zrv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/inside"), "kept");
    try {
        replaceFile(folder, [](const QString& partial) { writeFile(partial, "new"); });
        ADD_FAILURE() << "a folder is no file to replace";
    } catch (const FileRefusedError& e) {
        EXPECT_EQ(e.path(), folder);
        EXPECT_EQ(e.cause(), FileRefusedError::Cause::Other);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("folder.zrv")});
    EXPECT_EQ(contents(folder + QStringLiteral("/inside")), QByteArray("kept"));
}

}  // namespace
