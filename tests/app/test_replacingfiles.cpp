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
// in its place. The journals belong to the file that is gone: they must go with it.
TEST_F(ReplacingFilesTest, EveryCommandThatReplacesAFileTakesItsStaleJournalsAway) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), c.destination);
        QFile::setPermissions(c.destination, QFile::ReadOwner | QFile::WriteOwner);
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
        EXPECT_EQ(integrity(c.destination), QStringLiteral("ok"));
        if (c.becomes == Becomes::ItsOwnRows) {
            EXPECT_EQ(dump(c.destination), rows);
        } else {
            EXPECT_FALSE(hasTable(c.destination, QStringLiteral("gongcheng")));
            EXPECT_EQ(hasTable(c.destination, QStringLiteral("marker")), c.becomes == Becomes::MarkedProject);
        }

        // The next case starts from nothing open.
        window->CloseChildForms();
        f.ctx.ProjectDatabase.reset();
        f.ctx.ProjectIsOpen = false;
        QFile::remove(c.destination);
    }
}

}  // namespace
