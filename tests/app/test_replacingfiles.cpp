#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "app/compressedfile.h"
#include "mainwindowfixture.h"
#include "projectfilesamples.h"

using namespace zv;
using namespace zv::test;
using Answer = Prompter::Answer;

namespace {

class ReplacingFilesTest : public MainWindowTest {};

// A project crashed in the middle of a write and left its journals; then a command puts another file
// in its place. The journals belong to the file that is gone: they must go with it. The mode is the
// replaced file's: a colleague who could read the project in a shared folder still can.
TEST_F(ReplacingFilesTest, EveryCommandThatReplacesAFileTakesItsStaleJournalsAwayAndKeepsItsMode) {
    const auto hasTable = [](const QString& path, const QString& table) {
        return Database::open(path)->hasTable(table);
    };
    // A project with a marker table, the file that takes the crashed project's place.
    const auto markedProject = [&](const QString& name) {
        const QString path = f.folder.newProject(name);
        Database::open(path)->exec(QStringLiteral("CREATE TABLE marker (a TEXT)"));
        return path;
    };
    enum class Becomes { Template, MarkedProject, ItsOwnRows };
    struct Case {
        const char* command;
        QString destination;
        std::function<QString()> prepare;  // the file the dialog returns
        bool asksToReplace;
        Becomes becomes;
    };
    const QString crashed = f.folder.file(QStringLiteral("crashed.mdb"));
    const auto theCrashedFile = [&] { return crashed; };
    const Case cases[] = {
        {"menuxinjian", crashed, theCrashedFile, true, Becomes::Template},
        {"menubaocun", crashed,
         [&] {
             f.chooser.push(markedProject(QStringLiteral("source.mdb")));
             trigger(QStringLiteral("menudakai"));
             return crashed;
         },
         true, Becomes::MarkedProject},
        {"menuuncompress", f.ctx.TempFolder + QStringLiteral("crashed.mdb"),
         [&] {
             const QString zrv = f.folder.file(QStringLiteral("crashed.zrv"));
             compressFile(markedProject(QStringLiteral("source.mdb")), zrv);
             return zrv;
         },
         true, Becomes::MarkedProject},
        {"menuyasuogongcheng", crashed, theCrashedFile, false, Becomes::ItsOwnRows},
        {"menuxiufugongcheng", crashed, theCrashedFile, false, Becomes::ItsOwnRows},
    };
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

            // The next case starts from nothing open.
            window->CloseChildForms();
            f.ctx.ProjectDatabase.reset();
            f.ctx.ProjectIsOpen = false;
            QFile::remove(c.destination);
        }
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
