#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <vector>

#include "app/compressedfile.h"
#include "mainwindowfixture.h"
#include "projectfilesamples.h"

using namespace zv;
using namespace zv::test;
using Answer = Prompter::Answer;

namespace {

class ReplacingFilesTest : public MainWindowTest {
  protected:
    // A project with a marker table, the file that takes another's place.
    QString markedProject(const QString& name) {
        const QString path = f.folder.newProject(name);
        Database::open(path)->exec(QStringLiteral("CREATE TABLE marker (a TEXT)"));
        return path;
    }
    static bool hasTable(const QString& path, const QString& table) {
        return Database::open(path)->hasTable(table);
    }
    enum class Becomes { Template, MarkedProject, Compressed, ItsOwnRows };
    struct Case {
        const char* command;
        QString destination;
        std::function<QString()> prepare;  // the file the dialog returns
        bool asksToReplace;
        Becomes becomes;
    };
    // The commands that put a new project file in the place of the one named in the program folder
    // (打开压缩工程: of the expanded copy of that name in the work folder).
    std::vector<Case> projectReplacingCommands(const QString& name) {
        const QString file = f.folder.file(name);
        const auto theFile = [file] { return file; };
        return {
            {"menuxinjian", file, theFile, true, Becomes::Template},
            {"menubaocun", file,
             [this, file] {
                 f.chooser.push(markedProject(QStringLiteral("source.mdb")));
                 trigger(QStringLiteral("menudakai"));
                 return file;
             },
             true, Becomes::MarkedProject},
            {"menuuncompress", f.ctx.TempFolder + name,
             [this, name] {
                 const QString zrv =
                     f.folder.file(QFileInfo(name).completeBaseName() + QStringLiteral(".zrv"));
                 compressFile(markedProject(QStringLiteral("source.mdb")), zrv);
                 return zrv;
             },
             true, Becomes::MarkedProject},
            {"menuyasuogongcheng", file, theFile, false, Becomes::ItsOwnRows},
            {"menuxiufugongcheng", file, theFile, false, Becomes::ItsOwnRows},
        };
    }
    // The next case starts from nothing open.
    void closeAll() {
        window->CloseChildForms();
        f.ctx.ProjectDatabase.reset();
        f.ctx.ProjectIsOpen = false;
    }
};

// A project crashed in the middle of a write and left its journals; then a command puts another file
// in its place. The journals belong to the file that is gone: they must go with it. The mode is the
// replaced file's: a colleague who could read the project in a shared folder still can.
TEST_F(ReplacingFilesTest, EveryCommandThatReplacesAFileTakesItsStaleJournalsAwayAndKeepsItsMode) {
    const std::vector<Case> cases = projectReplacingCommands(QStringLiteral("crashed.mdb"));
    for (const int mode : {0644, 0640, 0600}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            SCOPED_TRACE(QString::number(mode, 8).toStdString());
            QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), c.destination);
            setFileMode(c.destination, mode);
            addThinnedTable(c.destination);
            const QStringList rows = dump(c.destination);
            leaveStaleJournals(c.destination);
            ASSERT_EQ(journalsBeside(c.destination), kJournalSuffixes);
            f.prompter.clear();

            const QString chosen = c.prepare();
            if (c.asksToReplace) f.prompter.push(Answer::Yes);
            f.chooser.push(chosen);
            trigger(QString::fromLatin1(c.command));
            for (const auto& message : f.prompter.asked())
                EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
            EXPECT_EQ(journalsBeside(c.destination), QStringList());
            EXPECT_EQ(fileMode(c.destination), mode);
            EXPECT_EQ(integrity(c.destination), QStringLiteral("ok"));
            if (c.becomes == Becomes::ItsOwnRows) {
                EXPECT_EQ(dump(c.destination), rows);
            } else {
                EXPECT_FALSE(hasTable(c.destination, QStringLiteral("gongcheng")));
                EXPECT_EQ(hasTable(c.destination, QStringLiteral("marker")),
                          c.becomes == Becomes::MarkedProject);
            }

            closeAll();
            QFile::remove(c.destination);
        }
    }
}

// A destination that is a link (a file kept elsewhere, linked into the folder the user works in):
// every command that puts a new file in its place writes the file the link names, which keeps its
// mode, and the link stays a link to it.
TEST_F(ReplacingFilesTest, EveryCommandThatReplacesALinkedFileWritesTheFileItNamesAndKeepsTheLink) {
    const QString elsewhere = f.folder.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    std::vector<Case> cases = projectReplacingCommands(QStringLiteral("linked.mdb"));
    const QString linkedZrv = f.folder.file(QStringLiteral("compressed.zrv"));
    cases.push_back({"menucompress", linkedZrv,
                     [&] {
                         f.chooser.push(f.folder.newProject(QStringLiteral("source.mdb")));
                         trigger(QStringLiteral("menudakai"));
                         return linkedZrv;
                     },
                     true, Becomes::Compressed});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QString& link = c.destination;
        const QString named = elsewhere + u'/' + QFileInfo(link).fileName();
        if (c.becomes == Becomes::Compressed) {
            writeFile(named, "earlier");
        } else {
            QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), named);
            addThinnedTable(named);
        }
        setFileMode(named, 0640);
        const QStringList rows = c.becomes == Becomes::ItsOwnRows ? dump(named) : QStringList();
        ASSERT_TRUE(QFile::link(named, link));
        f.prompter.clear();

        const QString chosen = c.prepare();
        const QStringList beside = QDir(QFileInfo(link).path()).entryList(QDir::AllEntries | QDir::System);
        if (c.asksToReplace) f.prompter.push(Answer::Yes);
        f.chooser.push(chosen);
        trigger(QString::fromLatin1(c.command));
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), named);
        EXPECT_EQ(QDir(QFileInfo(link).path()).entryList(QDir::AllEntries | QDir::System), beside);
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(named).fileName()});
        EXPECT_EQ(fileMode(named), 0640);
        switch (c.becomes) {
            case Becomes::Compressed:
                EXPECT_TRUE(contents(named).startsWith("\x1f\x8b"));
                break;
            case Becomes::ItsOwnRows:
                EXPECT_EQ(dump(named), rows);
                break;
            default:
                EXPECT_FALSE(hasTable(named, QStringLiteral("gongcheng")));
                EXPECT_EQ(hasTable(named, QStringLiteral("marker")), c.becomes == Becomes::MarkedProject);
        }

        closeAll();
        QFile::remove(link);
        QFile::remove(named);
    }
}

// 压缩工程文件 over an earlier compressed file keeps that file's mode, a read-only one's included; a
// new one has the mode any new file of the user has (-1: no file there before).
TEST_F(ReplacingFilesTest, CompressingOverAFileKeepsItsMode) {
    const ScopedUmask umask(027);
    const QString project = openNewProject(QStringLiteral("dam.mdb"));
    setFileMode(project, 0600);
    const QString zrv = f.folder.file(QStringLiteral("dam.zrv"));
    for (const int mode : {0444, 0644, 0640, 0600, -1}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        f.prompter.clear();
        QFile::remove(zrv);
        if (mode >= 0) {
            writeFile(zrv, "earlier");
            setFileMode(zrv, mode);
            f.prompter.push(Answer::Yes);
        }
        f.chooser.push(zrv);
        trigger(QStringLiteral("menucompress"));
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
        expectOpen(project);
        EXPECT_TRUE(contents(zrv).startsWith("\x1f\x8b"));
        EXPECT_EQ(fileMode(zrv), mode >= 0 ? mode : 0640);
    }
}

// A file made where there was none has the mode any new file of the user has, whatever the mode of
// the file it was made from (the template may be installed read-only, a work copy is the owner's only).
TEST_F(ReplacingFilesTest, ANewFileHasTheUsualModeUnderTheUmask) {
    const ScopedUmask umask(027);
    struct Case {
        const char* command;
        QString destination;
        std::function<QString()> prepare;  // the file the dialog returns
    };
    const QString made = f.folder.file(QStringLiteral("made.mdb"));
    const Case cases[] = {
        {"menubaocun", made,
         [&] {
             const QString source = f.folder.newProject(QStringLiteral("source.mdb"));
             setFileMode(source, 0600);
             f.chooser.push(source);
             trigger(QStringLiteral("menudakai"));
             return made;
         }},
        {"menuuncompress", f.ctx.TempFolder + QStringLiteral("made.mdb"),
         [&] {
             const QString zrv = f.folder.file(QStringLiteral("made.zrv"));
             compressFile(f.folder.newProject(QStringLiteral("packed.mdb")), zrv);
             return zrv;
         }},
        {"menuxinjian", made,
         [&] {
             setFileMode(f.folder.file(QStringLiteral("newsg.mdb")), 0444);
             return made;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        f.prompter.clear();
        f.chooser.push(c.prepare());
        trigger(QString::fromLatin1(c.command));
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
        expectOpen(c.destination);
        EXPECT_EQ(fileMode(c.destination), 0640);

        window->CloseChildForms();
        f.ctx.ProjectDatabase.reset();
        f.ctx.ProjectIsOpen = false;
        QFile::remove(c.destination);
    }
}

}  // namespace
