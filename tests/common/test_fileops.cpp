#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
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

// Over a link the file it names is replaced, keeping its mode, and the link stays a link to it: a
// link to a file, one through another link, a relative one, and one to a file not there yet whose
// folder is.
TEST(ReplaceFile, OverALinkTheFileItNamesIsWrittenAndTheLinkKept) {
    const struct {
        const char* name;
        const char* linkText;  // what the link holds, from the folder "here"
        bool through;          // by way of a second link, "here/via.zrv"
        bool earlier;          // the named file is there before
    } cases[] = {
        {"link", "/there/p.zrv", false, true},
        {"link to a link", "/there/p.zrv", true, true},
        {"relative link", "../there/p.zrv", false, true},
        {"link to no file yet", "/there/p.zrv", false, false},
        {"relative link to no file yet", "../there/p.zrv", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString here = dir.filePath(QStringLiteral("here"));
        const QString named = dir.filePath(QStringLiteral("there/p.zrv"));
        ASSERT_TRUE(QDir().mkpath(here) && QDir().mkpath(dir.filePath(QStringLiteral("there"))));
        if (c.earlier) {
            writeFile(named, "earlier");
            setFileMode(named, 0640);
        }
        const QString held = QString::fromLatin1(c.linkText);
        const QString link = here + QStringLiteral("/link.zrv");
        const QString first = c.through ? here + QStringLiteral("/via.zrv") : link;
        ASSERT_TRUE(QFile::link(held.startsWith(u'/') ? dir.path() + held : held, first));
        if (c.through) ASSERT_TRUE(QFile::link(first, link));

        replaceFile(link, [](const QString& partial) { writeFile(partial, "new"); });
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).canonicalFilePath(), QFileInfo(named).canonicalFilePath());
        EXPECT_EQ(contents(named), QByteArray("new"));
        if (c.earlier) EXPECT_EQ(fileMode(named), 0640);
        const QStringList links = c.through ? QStringList{"link.zrv", "via.zrv"} : QStringList{"link.zrv"};
        EXPECT_EQ(QDir(here).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                                       QDir::Name),
                  links);
        EXPECT_EQ(
            QDir(dir.filePath(QStringLiteral("there"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("p.zrv")});
    }
}

// A link whose file cannot be made is refused naming what is wrong, and stays as it was: one to a
// folder that is not there names the file it names; links that go round name the link.
TEST(ReplaceFile, ALinkWhoseFileCannotBeMadeIsRefusedAndKept) {
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("gone/p.zrv"));
    const QString toGone = dir.filePath(QStringLiteral("to-gone.zrv"));
    const QString round = dir.filePath(QStringLiteral("round.zrv"));
    const QString back = dir.filePath(QStringLiteral("back.zrv"));
    ASSERT_TRUE(QFile::link(gone, toGone));
    ASSERT_TRUE(QFile::link(back, round));
    ASSERT_TRUE(QFile::link(round, back));
    const struct {
        QString link;
        QString named;  // the file the message names
        int error;
    } cases[] = {{toGone, gone, ENOENT}, {round, round, ELOOP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        bool written = false;
        try {
            replaceFile(c.link, [&](const QString& partial) {
                written = true;
                writeFile(partial, "new");
            });
            ADD_FAILURE() << "refused";
        } catch (const FileRefusedError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("文件 %1 无法读写（%2）。")
                                                       .arg(QDir::toNativeSeparators(c.named),
                                                            QString::fromLocal8Bit(std::strerror(c.error))));
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
    }
    EXPECT_EQ(
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
        (QStringList{"back.zrv", "round.zrv", "to-gone.zrv"}));
}

// The new file is made beside the one it replaces, so a folder that takes no new file refuses the
// write, not the file, which its owner may write: the message names the folder, also when the way
// there is a link from a folder that does take files. The write step fails as the program's own do,
// with the destination and the system's error number.
TEST(ReplaceFile, AFolderThatTakesNoNewFileIsNamedAsWhatRefuses) {
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    const QString file = locked + QStringLiteral("/c.zrv");
    const QString link = dir.filePath(QStringLiteral("link.zrv"));
    ASSERT_TRUE(QDir().mkpath(locked));
    writeFile(file, "earlier");
    setFileMode(file, 0644);
    ASSERT_TRUE(QFile::link(file, link));
    setFileMode(locked, 0555);
    for (const QString& destination : {file, link}) {
        SCOPED_TRACE(destination.toStdString());
        const AsOrdinaryUser user;
        try {
            replaceFile(destination, [&](const QString& partial) {
                QFile out(partial);
                errno = 0;
                if (!out.open(QIODevice::WriteOnly)) throw writeRefusal(destination, errno);
                out.write("new");
            });
            ADD_FAILURE() << "refused";
        } catch (const FileRefusedError& e) {
            EXPECT_EQ(e.subject(), FileRefusedError::Subject::Folder);
            EXPECT_EQ(e.cause(), FileRefusedError::Cause::ReadOnly);
            EXPECT_EQ(QFileInfo(e.path()).canonicalFilePath(), QFileInfo(locked).canonicalFilePath());
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(e.path())));
        }
        EXPECT_EQ(contents(file), QByteArray("earlier"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    setFileMode(locked, 0755);
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("c.zrv")});
}

// The new file takes the owner and group of the file it replaces as far as the system lets the user:
// root hands it on whole; a user keeps it, giving it the group when a member and keeping their own
// group when not. The mode is the replaced file's in each case.
TEST(ReplaceFile, TheNewFileTakesTheOwnerAndGroupOfTheReplacedOneAsFarAsTheUserMay) {
    constexpr unsigned kOther = 65534, kTeam = 65533;
    const QString user = QString::number(::geteuid());
    const struct {
        const char* who;
        bool root;
        std::vector<unsigned> groups;  // the user's besides their own
        QString owner;                 // the new file's
    } cases[] = {
        {"root", true, {}, QStringLiteral("65534:65533")},
        {"a user in the group", false, {kTeam}, user + QStringLiteral(":65533")},
        {"a user not in it", false, {}, user + u':' + QString::number(::getegid())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.mdb"));
        writeFile(file, "earlier");
        setFileOwner(file, kOther, kTeam);
        setFileMode(file, 0660);
        {
            std::unique_ptr<AsOrdinaryUser> asUser;
            if (!c.root) asUser = std::make_unique<AsOrdinaryUser>(c.groups);
            replaceFile(file, [](const QString& partial) { writeFile(partial, "new"); });
        }
        EXPECT_EQ(contents(file), QByteArray("new"));
        EXPECT_EQ(fileOwner(file), c.owner);
        EXPECT_EQ(fileMode(file), 0660);
    }
}

}  // namespace
