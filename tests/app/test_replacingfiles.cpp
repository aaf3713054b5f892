#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/compressedfile.h"
#include "app/formtoexcel.h"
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
    enum class Becomes { Template, MarkedProject, Compressed, ItsOwnRows, Workbook };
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
                 EXPECT_TRUE(compressFile(markedProject(QStringLiteral("source.mdb")), zrv).synced());
                 return zrv;
             },
             true, Becomes::MarkedProject},
            {"menuyasuogongcheng", file, theFile, false, Becomes::ItsOwnRows},
            {"menuxiufugongcheng", file, theFile, false, Becomes::ItsOwnRows},
        };
    }
    // The same with 压缩工程文件, whose new file is a compressed one (name ending .zrv).
    std::vector<Case> everyReplacingCommand(const QString& name, const QString& zrvName) {
        std::vector<Case> cases = projectReplacingCommands(name);
        const QString zrv = f.folder.file(zrvName);
        cases.push_back({"menucompress", zrv,
                         [this, zrv] {
                             f.chooser.push(f.folder.newProject(QStringLiteral("source.mdb")));
                             trigger(QStringLiteral("menudakai"));
                             return zrv;
                         },
                         true, Becomes::Compressed});
        return cases;
    }
    // Runs a case's command as the user does, agreeing to replace the file, and expects it to go
    // through: no failure told.
    void runAgreeing(const Case& c) {
        const QString chosen = c.prepare();
        if (c.asksToReplace) f.prompter.push(Answer::Yes);
        f.chooser.push(chosen);
        trigger(QString::fromLatin1(c.command));
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
    }
    // The file a case's command is to replace, as it was before: a compressed file or a project.
    void putEarlierFile(const Case& c, const QString& path) {
        if (c.becomes == Becomes::Compressed) {
            writeFile(path, "earlier");
        } else {
            QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), path);
            addThinnedTable(path);
        }
    }
    // A command that replaces a file, the export too, as a user runs it: prepare() puts the earlier
    // file there (with the mode given) and gives the answers, run() starts the command.
    struct Command {
        const char* name;
        QString destination;
        std::function<void()> prepare;
        std::function<void()> run;
        Becomes becomes;
    };
    std::vector<Command> everyCommandWithTheExport(int mode) {
        std::vector<Command> commands;
        for (const Case& c : everyReplacingCommand(QStringLiteral("team.mdb"), QStringLiteral("team.zrv")))
            commands.push_back({c.command, c.destination,
                                [this, c, mode] {
                                    putEarlierFile(c, c.destination);
                                    setFileMode(c.destination, mode);
                                    const QString chosen = c.prepare();
                                    if (c.asksToReplace) f.prompter.push(Answer::Yes);
                                    f.chooser.push(chosen);
                                },
                                [this, c] { trigger(QString::fromLatin1(c.command)); }, c.becomes});
        const QString book = f.folder.file(QStringLiteral("team.xlsx"));
        commands.push_back({"formtoexcel", book,
                            [this, book, mode] {
                                writeFile(book, "earlier");
                                setFileMode(book, mode);
                                openNewProject(QStringLiteral("source.mdb"));
                                showExport(QStringLiteral("team.xlsx"));
                                f.prompter.push(Answer::Yes);
                            },
                            // A click that paints nothing: a child process of a kill test has no
                            // painting threads.
                            [this] { exporting->Command2[0]->click(); }, Becomes::Workbook});
        return commands;
    }
    // The export's window over the open project, to write the workbook of that name.
    void showExport(const QString& name) {
        exporting = std::make_unique<formtoexcel>(f.ctx);
        exporting->openFile = [](const QString&) { return true; };
        exporting->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(exporting.get()));
        exporting->Text1->setText(name);
    }
    // The new file a command put in place: what it was to become (rows: the earlier file's, for the
    // commands that rebuild a file from its own rows).
    static void expectBecame(Becomes becomes, const QString& path, const QStringList& rows) {
        switch (becomes) {
            case Becomes::Compressed:
                EXPECT_TRUE(contents(path).startsWith("\x1f\x8b"));
                break;
            case Becomes::Workbook:
                EXPECT_TRUE(contents(path).startsWith("PK"));
                break;
            case Becomes::ItsOwnRows:
                EXPECT_EQ(dump(path), rows);
                break;
            default:
                EXPECT_FALSE(hasTable(path, QStringLiteral("gongcheng")));
                EXPECT_EQ(hasTable(path, QStringLiteral("marker")), becomes == Becomes::MarkedProject);
        }
    }
    // What is open after a command, as the user sees it: the project, its file and the caption.
    QStringList openState() const {
        return {f.ctx.ProjectIsOpen ? QStringLiteral("open") : QStringLiteral("none"), f.ctx.ProjectPath,
                f.ctx.ProjectDatabase ? f.ctx.ProjectDatabase->path() : QString(), window->windowTitle()};
    }
    // A project in write-ahead-log mode, as its program leaves it once closed (no log beside it), made
    // p.mdb in a folder of its own.
    QString logModeProjectIn(const QString& folder) {
        QDir().mkpath(folder);
        const QString project = folder + QStringLiteral("/p.mdb");
        QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), project);
        PlainConnection(project).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        return project;
    }
    static QStringList entriesOf(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    // Answers 新建工程's question whether to leave the open project, the one a command asks before it
    // looks at the file chosen; true when it asks it.
    // 新建工程 and 打开工程 first ask whether to leave the open project: agreed to.
    bool agreeToLeave(const char* command) {
        const bool asks = QLatin1String(command) == QLatin1String("menuxinjian") ||
                          QLatin1String(command) == QLatin1String("menudakai");
        if (asks) f.prompter.push(Answer::Yes);
        return asks;
    }
    // A command refused the file chosen before it asked whether to replace it: the only message after
    // the question whether to leave the open project, if asked, is the refusal under its title.
    void expectRefusedBeforeTheQuestion(bool askedToLeave, const QString& title, const QString& text) {
        EXPECT_EQ(f.prompter.asked().size(), askedToLeave ? 2u : 1u) << "refused before the question";
        EXPECT_EQ(lastTitle(), title);
        EXPECT_TRUE(!f.prompter.asked().empty() &&
                    f.prompter.asked().back().icon == Prompter::Icon::Critical);
        EXPECT_EQ(lastText().toStdString(), text.toStdString());
    }
    // A command with the title and the text its refusals are told under.
    struct Titled {
        const char* command;
        QString title;
        QString said;  // the command's own text, which the refusal follows
    };
    // 新建工程, 另存为 and 压缩工程文件, which write a file the user names (压缩工程文件 tells what
    // refused the file in the file's words alone).
    static std::vector<Titled> commandsWritingTheFileChosen() {
        const QString operationError = QStringLiteral("您的操作或其他原因出现错误，请改正后再执行\n");
        return {{"menuxinjian", QStringLiteral("新建工程"), operationError},
                {"menubaocun", QStringLiteral("另存为"), operationError},
                {"menucompress", QStringLiteral("压缩工程文件"), QString()}};
    }
    // Every command that writes a file at a destination the user names, with the title and text its
    // refusals are told under: 新建工程, 另存为, 压缩工程文件, 打开压缩工程's expanded copy (of a
    // compressed project made here) and the export.
    struct Destined {
        const char* command;
        QString title;
        QString said;  // the command's own text, which the refusal follows
        QString destination;
        QString chosen;      // what the dialog returns, where it is not the destination
        bool holdsDatabase;  // what it writes there is a project, with journals of its own
    };
    std::vector<Destined> everyCommandWritingADestination() {
        const QString operationError = QStringLiteral("您的操作或其他原因出现错误，请改正后再执行\n");
        const QString zrv = f.folder.file(QStringLiteral("packed.zrv"));
        EXPECT_TRUE(compressFile(f.folder.newProject(QStringLiteral("packed.mdb")), zrv).synced());
        return {
            {"menuxinjian", QStringLiteral("新建工程"), operationError,
             f.folder.file(QStringLiteral("dest.mdb")), QString(), true},
            {"menubaocun", QStringLiteral("另存为"), operationError,
             f.folder.file(QStringLiteral("dest.mdb")), QString(), true},
            {"menucompress", QStringLiteral("压缩工程文件"), QString(),
             f.folder.file(QStringLiteral("dest.zrv")), QString(), false},
            {"menuuncompress", QStringLiteral("打开压缩工程"), QStringLiteral("您的文件有问题，请改正!\n"),
             f.ctx.TempFolder + QStringLiteral("packed.mdb"), zrv, true},
            {"formtoexcel", QStringLiteral("输出到EXCEL文件"), QStringLiteral("运行中出现错误,请仔细检查!\n"),
             f.folder.file(QStringLiteral("dest.xlsx")), QString(), false},
        };
    }
    // The next case starts from nothing open.
    void closeAll() {
        exporting.reset();
        window->CloseChildForms();
        f.ctx.ProjectDatabase.reset();
        f.ctx.ProjectIsOpen = false;
    }
    std::unique_ptr<formtoexcel> exporting;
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
            ASSERT_EQ(journalsBeside(c.destination), kJournalEndings);
            f.prompter.clear();

            runAgreeing(c);
            EXPECT_EQ(journalsBeside(c.destination), QStringList());
            EXPECT_EQ(fileMode(c.destination), mode);
            EXPECT_EQ(integrity(c.destination), QStringLiteral("ok"));
            expectBecame(c.becomes, c.destination, rows);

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
    const std::vector<Case> cases =
        everyReplacingCommand(QStringLiteral("linked.mdb"), QStringLiteral("compressed.zrv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QString& link = c.destination;
        const QString named = elsewhere + u'/' + QFileInfo(link).fileName();
        putEarlierFile(c, named);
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
        expectBecame(c.becomes, named, rows);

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
             EXPECT_TRUE(compressFile(f.folder.newProject(QStringLiteral("packed.mdb")), zrv).synced());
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

// On a team share a project belongs to the team (another owner, the team's group, 0660): a command
// that puts a new file in its place gives it the owner and group of the file it replaces as far as
// the system lets the user. Root hands it on whole; a user in the team keeps it but gives it the
// team's group, so the others do not lose it.
TEST_F(ReplacingFilesTest, EveryCommandThatReplacesAFileKeepsItsOwnerAndGroup) {
    constexpr unsigned kOther = 65534, kTeam = 65533;
    const struct {
        const char* who;
        bool root;
        QString owner;  // the new file's
    } users[] = {{"root", true, QStringLiteral("65534:65533")},
                 {"a user in the team", false, QStringLiteral("%1:65533").arg(::geteuid())}};
    for (const auto& user : users) {
        SCOPED_TRACE(user.who);
        for (const Case& c : everyReplacingCommand(QStringLiteral("team.mdb"), QStringLiteral("team.zrv"))) {
            SCOPED_TRACE(c.command);
            putEarlierFile(c, c.destination);
            const QStringList rows = c.becomes == Becomes::ItsOwnRows ? dump(c.destination) : QStringList();
            setFileOwner(c.destination, kOther, kTeam);
            setFileMode(c.destination, 0660);
            f.prompter.clear();

            const QString chosen = c.prepare();
            if (c.asksToReplace) f.prompter.push(Answer::Yes);
            f.chooser.push(chosen);
            {
                std::unique_ptr<AsOrdinaryUser> asUser;
                if (!user.root) asUser = std::make_unique<AsOrdinaryUser>(std::vector<unsigned>{kTeam});
                trigger(QString::fromLatin1(c.command));
            }
            for (const auto& message : f.prompter.asked())
                EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
            EXPECT_EQ(fileOwner(c.destination), user.owner);
            EXPECT_EQ(fileMode(c.destination), 0660);
            if (c.becomes == Becomes::ItsOwnRows) {
                EXPECT_EQ(dump(c.destination), rows);
            }
            if (c.becomes == Becomes::Compressed) {
                EXPECT_TRUE(contents(c.destination).startsWith("\x1f\x8b"));
            }

            closeAll();
            QFile::remove(c.destination);
        }
    }
}

// Every command that replaces a file (the export too) writes the new one through the one replaceFile:
// under the usual umask and whatever the replaced file's mode, the partial file is the owner's alone
// for every write; it takes the replaced file's mode after them, and reaches the disk and is closed
// before the rename puts it in place; the folder is synced after. Compaction and repair first make
// their work copy as a partial file, named for SQLite to write it.
TEST_F(ReplacingFilesTest, EveryCommandThatReplacesAFileWritesItPrivatelyAndSyncsItBeforeTheRename) {
    const ScopedUmask umask(022);
    // The partial file is named once it is closed; 打开压缩工程 names it earlier, for the check that
    // reads it back before it replaces anything.
    const std::vector<FileCall> expected{FileCall::Create, FileCall::Write,  FileCall::Mode,
                                         FileCall::Owner,  FileCall::Sync,   FileCall::Close,
                                         FileCall::Link,   FileCall::Rename, FileCall::SyncFolder};
    const std::vector<FileCall> checkedFirst{FileCall::Create, FileCall::Write,  FileCall::Link,
                                             FileCall::Mode,   FileCall::Owner,  FileCall::Sync,
                                             FileCall::Close,  FileCall::Rename, FileCall::SyncFolder};
    for (const Command& command : everyCommandWithTheExport(0640)) {
        SCOPED_TRACE(command.name);
        f.prompter.clear();
        command.prepare();
        auto watch = std::make_unique<FileCallsWatched>();
        command.run();
        const std::vector<FileCallsWatched::Seen> seen = watch->seen();
        const std::vector<FileCall> calls = watch->order();
        watch.reset();
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
        // Compaction and repair first make and name their work copy in the work folder, the export
        // the scratch file the workbook library writes into.
        std::vector<FileCall> wanted =
            QLatin1String(command.name) == QLatin1String("menuuncompress") ? checkedFirst : expected;
        if (command.becomes == Becomes::ItsOwnRows ||
            QLatin1String(command.name) == QLatin1String("formtoexcel"))
            wanted.insert(wanted.begin(), {FileCall::Create, FileCall::Link});
        EXPECT_EQ(calls, wanted);
        for (const auto& s : seen) {
            if (s.call == FileCall::Write) {
                EXPECT_EQ(s.mode, 0600);
            }
            if (s.call == FileCall::Sync || s.call == FileCall::Rename) {
                EXPECT_EQ(s.mode, 0640);
            }
        }
        EXPECT_EQ(fileMode(command.destination), 0640);

        closeAll();
        QFile::remove(command.destination);
    }
}

// Once the new file is in place the command is done: a folder sync the system refuses after the
// rename is told once, as a warning under the command's title that names the folder and the cause,
// after the command has gone on exactly as after a normal run (the same messages before it, the same
// project open), and the new file is in place with nothing beside it.
TEST_F(ReplacingFilesTest, EveryCommandThatReplacesAFileTellsAFolderSyncRefusedAfterTheRenameAsAWarning) {
    const struct {
        const char* command;
        QString title;
    } titles[] = {{"menuxinjian", QStringLiteral("新建工程")},
                  {"menubaocun", QStringLiteral("另存为")},
                  {"menuuncompress", QStringLiteral("打开压缩工程")},
                  {"menuyasuogongcheng", QStringLiteral("压缩数据库")},
                  {"menuxiufugongcheng", QStringLiteral("修复数据库")},
                  {"menucompress", QStringLiteral("压缩工程文件")},
                  {"formtoexcel", QStringLiteral("转换为EXCEL文件")}};
    const std::vector<Command> commands = everyCommandWithTheExport(0644);
    ASSERT_EQ(commands.size(), std::size(titles));
    for (size_t i = 0; i < commands.size(); ++i) {
        const Command& command = commands[i];
        SCOPED_TRACE(command.name);
        ASSERT_EQ(QLatin1String(command.name), QLatin1String(titles[i].command));
        const QString folder = QFileInfo(command.destination).path();
        // A normal run first: what it says and leaves open.
        f.prompter.clear();
        command.prepare();
        const QStringList rows =
            command.becomes == Becomes::ItsOwnRows ? dump(command.destination) : QStringList();
        const QStringList beside = entriesOf(folder);
        command.run();
        const std::vector<ScriptedPrompter::Asked> normal = f.prompter.asked();
        const QStringList normallyOpen = openState();
        closeAll();
        QFile::remove(command.destination);

        f.prompter.clear();
        command.prepare();
        {
            const FileCallsWatched watch(
                [](FileCall call, const QString&, qint64) { return call == FileCall::SyncFolder ? EIO : 0; });
            command.run();
        }
        const std::vector<ScriptedPrompter::Asked>& asked = f.prompter.asked();
        ASSERT_EQ(asked.size(), normal.size() + 1);
        for (size_t m = 0; m < normal.size(); ++m) {
            EXPECT_EQ(asked[m].text, normal[m].text);
            EXPECT_EQ(asked[m].icon, normal[m].icon);
        }
        const auto& told = asked.back();
        EXPECT_EQ(told.title, titles[i].title);
        EXPECT_EQ(told.icon, Prompter::Icon::Exclamation);
        EXPECT_EQ(told.buttons, Prompter::Buttons::Ok);
        EXPECT_EQ(
            told.text.toStdString(),
            QStringLiteral("文件 %1 已写入，但它所在的文件夹未能同步到磁盘：\n文件夹 %2 无法读写（%3）。\n"
                           "在系统自行同步之前断电，仍可能使这次写入失效。")
                .arg(QDir::toNativeSeparators(command.destination),
                     QDir::toNativeSeparators(QFileInfo(command.destination).absolutePath()),
                     QStringLiteral("读写出错"))
                .toStdString());
        EXPECT_EQ(openState(), normallyOpen);
        expectBecame(command.becomes, command.destination, rows);
        EXPECT_EQ(entriesOf(folder), beside);

        closeAll();
        QFile::remove(command.destination);
    }
}

// A command killed (SIGKILL, as a crash) as it was about to put its new file in place, after it had
// named its partial file and rolled the replaced file's stale journals into it: the file there is the
// old one with no journal beside it, and the next run of the command puts the new one in place and
// clears what the killed run left, leaving nothing beside the file but what was there before.
TEST_F(ReplacingFilesTest, EveryCommandThatReplacesAFileClearsWhatAKilledRunOfItLeftBeside) {
    for (const Command& command : everyCommandWithTheExport(0644)) {
        SCOPED_TRACE(command.name);
        const QString folder = QFileInfo(command.destination).path();
        f.prompter.clear();
        command.prepare();
        const bool project = command.becomes != Becomes::Compressed && command.becomes != Becomes::Workbook;
        const QStringList rows =
            command.becomes == Becomes::ItsOwnRows ? dump(command.destination) : QStringList();
        const QStringList beside = entriesOf(folder);
        if (project) leaveStaleJournals(command.destination);
        const QByteArray earlier = contents(command.destination);

        // The child has the answers prepare() gave; this process keeps them for the run after.
        ASSERT_TRUE(RunKilledAtFileCall(
            [](FileCall call, const QString&) { return call == FileCall::Rename; }, command.run));
        EXPECT_EQ(contents(command.destination), earlier);
        // The partial file alone.
        const QStringList killedLeft = entriesOf(folder).filter(QRegularExpression(QStringLiteral("^\\.zv")));
        EXPECT_EQ(killedLeft.size(), 1);
        EXPECT_EQ(journalsBeside(command.destination), QStringList());

        command.run();
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
        expectBecame(command.becomes, command.destination, rows);
        EXPECT_EQ(entriesOf(folder), beside);

        closeAll();
        QFile::remove(command.destination);
    }
}

// A command that replaces a project beside its hot journal (a write a crash cut short), killed at a
// call before its rename or at the rename: 打开工程 right after the kill opens the old project as its
// journal rolls it back, never the write cut short.
TEST_F(ReplacingFilesTest, AfterACommandKilledBesideAHotJournalTheProjectOpensAsBeforeTheCutWrite) {
    for (const Case& c : projectReplacingCommands(QStringLiteral("team.mdb"))) {
        for (const FileCall step : {FileCall::Create, FileCall::Write, FileCall::Rename}) {
            SCOPED_TRACE(c.command);
            SCOPED_TRACE(static_cast<int>(step));
            putEarlierFile(c, c.destination);
            const QStringList rows = dump(c.destination);
            leaveCutWrite(c.destination);
            const QString chosen = c.prepare();
            if (c.asksToReplace) f.prompter.push(Answer::Yes);
            f.chooser.push(chosen);
            ASSERT_TRUE(RunKilledAtFileCall([&](FileCall call, const QString&) { return call == step; },
                                            [&] { trigger(QString::fromLatin1(c.command)); }));
            closeAll();
            f.prompter.clear();
            f.chooser.clear();

            f.chooser.push(c.destination);
            trigger(QStringLiteral("menudakai"));
            EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
            expectOpen(c.destination);
            EXPECT_EQ(dump(c.destination), rows);

            closeAll();
            for (const QString& made : {c.destination, f.folder.file(QStringLiteral("source.mdb"))})
                QFile::remove(made);
        }
    }
}

// The overwrite the user confirmed is carried out whenever nothing beside the file would change what
// its next open reads, or what it reads cannot be read anyway: a project damaged at its header or its
// first page beside a stale journal (no write's: SQLite ignores it), and one whose zeroed header the
// hot journal beside it holds whole, are replaced by every command that puts a project in their place,
// their journals with them. 打开压缩工程 reads its compressed file whole all the same.
TEST_F(ReplacingFilesTest, EveryCommandReplacesAFileNothingCanReadOrThatItsJournalMakesWhole) {
    const auto overwrite = [](const QString& path, int at, const QByteArray& bytes) {
        QByteArray file = contents(path);
        file.replace(at, bytes.size(), bytes);
        writeFile(path, file);
    };
    const struct {
        const char* what;
        std::function<void(const QString& path)> put;
    } kinds[] = {
        {"its header damaged, a stale journal beside",
         [&](const QString& path) {
             overwrite(path, 16, QByteArray(84, '\xff'));
             writeFile(path + QStringLiteral("-journal"), QByteArray(512, '\0'));
         }},
        {"its first page damaged, a stale journal beside",
         [&](const QString& path) {
             overwrite(path, 100, QByteArray(900, 'Z'));
             writeFile(path + QStringLiteral("-journal"), QByteArray(512, '\0'));
         }},
        {"its schema format one no SQLite here reads, a stale journal beside",
         [&](const QString& path) {
             damage(path, Damage::NewerFormat);
             writeFile(path + QStringLiteral("-journal"), QByteArray(512, '\0'));
         }},
        {"its header zeroed, the hot journal that holds it beside",
         [&](const QString& path) {
             leaveCutWrite(path);
             overwrite(path, 0, QByteArray(100, '\0'));
         }},
    };
    for (const auto& kind : kinds) {
        for (const Case& c : projectReplacingCommands(QStringLiteral("t.mdb"))) {
            if (c.becomes == Becomes::ItsOwnRows) continue;  // a rebuild of the file itself
            SCOPED_TRACE(c.command);
            SCOPED_TRACE(kind.what);
            putEarlierFile(c, c.destination);
            kind.put(c.destination);
            f.prompter.clear();
            runAgreeing(c);
            EXPECT_EQ(journalsBeside(c.destination), QStringList());
            expectOpen(c.destination);
            EXPECT_EQ(integrity(c.destination), QStringLiteral("ok"));
            expectBecame(c.becomes, c.destination, {});

            closeAll();
            for (const QString& made : {c.destination, f.folder.file(QStringLiteral("source.mdb"))})
                QFile::remove(made);
        }
    }
}

// 另存为 and 压缩工程文件 copy the project as SQLite reads it: another program's write to it that was cut
// short after it was opened (a hot journal beside it) is rolled back first, so the copy holds the
// project as it was before that write, whole.
TEST_F(ReplacingFilesTest, SaveAsAndCompressCopyTheProjectAsSQLiteReadsIt) {
    for (const char* command : {"menubaocun", "menucompress"}) {
        SCOPED_TRACE(command);
        const bool compresses = QLatin1String(command) == QLatin1String("menucompress");
        const QString source = f.folder.newProject(QStringLiteral("source.mdb"));
        addThinnedTable(source);
        const QStringList rows = dump(source);
        f.chooser.push(source);
        trigger(QStringLiteral("menudakai"));
        expectOpen(source);
        leaveCutWrite(source);
        f.prompter.clear();
        const QString copy =
            f.folder.file(compresses ? QStringLiteral("copy.zrv") : QStringLiteral("copy.mdb"));
        f.chooser.push(copy);
        trigger(QString::fromLatin1(command));
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
        closeAll();
        QString project = copy;
        if (compresses) {
            project = f.folder.file(QStringLiteral("expanded.mdb"));
            EXPECT_TRUE(expandFile(copy, project).synced());
        }
        EXPECT_EQ(integrity(project), QStringLiteral("ok"));
        EXPECT_EQ(dump(project), rows);
        EXPECT_EQ(dump(source), rows);
        for (const QString& made : {source, copy, project}) QFile::remove(made);
    }
}

// What stands beside the project a command reads is judged before SQLite opens it, as beside a file
// replaced: a fifo at the open project's journal name refuses 另存为 and 压缩工程文件 at once, naming it,
// and 打开工程 of a project beside one too; nothing waits on it and no copy is made. A link there goes,
// never what it leads to, and the copy is made.
TEST_F(ReplacingFilesTest, WhatStandsBesideAProjectReadIsJudgedBeforeItIsCopiedOrOpened) {
    const QString document = f.folder.file(QStringLiteral("document"));
    writeFile(document, "the user's");
    for (const char* command : {"menubaocun", "menucompress", "menudakai"}) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(command);
            SCOPED_TRACE(fifo ? "a fifo" : "a link");
            const bool opens = QLatin1String(command) == QLatin1String("menudakai");
            const QString source = f.folder.newProject(QStringLiteral("source.mdb"));
            const QString journal = source + QStringLiteral("-journal");
            if (!opens) {
                f.chooser.push(source);
                trigger(QStringLiteral("menudakai"));
                expectOpen(source);
            }
            if (fifo)
                ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
            else
                ASSERT_TRUE(QFile::link(document, journal));
            const QString copy = f.folder.file(QLatin1String(command) == QLatin1String("menucompress")
                                                   ? QStringLiteral("copy.zrv")
                                                   : QStringLiteral("copy.mdb"));
            f.prompter.clear();
            f.chooser.push(opens ? source : copy);
            {
                const FifosWatched fifos(f.folder.path());
                trigger(QString::fromLatin1(command));
                EXPECT_FALSE(fifos.waitedOn());
            }
            if (fifo) {
                ASSERT_EQ(f.prompter.asked().size(), 1u);
                EXPECT_EQ(f.prompter.asked().front().icon, Prompter::Icon::Critical);
                EXPECT_TRUE(f.prompter.asked().front().text.endsWith(
                    QStringLiteral("文件 %1 无法读写（不是普通文件）。").arg(journal)))
                    << f.prompter.asked().front().text.toStdString();
                EXPECT_FALSE(QFileInfo::exists(copy));
                EXPECT_TRUE(QFileInfo(journal).exists());
            } else {
                for (const auto& message : f.prompter.asked())
                    EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
                EXPECT_TRUE(opens || QFileInfo::exists(copy));
                EXPECT_FALSE(QFileInfo(journal).isSymLink());
            }
            EXPECT_EQ(contents(document), QByteArray("the user's"));
            closeAll();
            for (const QString& made : {source, journal, copy}) QFile::remove(made);
        }
    }
}

// A fifo chosen as the file a command reads would hold the command until another program wrote into
// it: 打开工程, 打开压缩工程, 压缩数据库 and 修复数据库 refuse it at once, naming it where it really is (also
// when chosen through a link in another folder), under the command's own text. The fifo stays, nothing
// is left in the work folder, and the open project is closed only by 打开工程, which closes it before it
// reads; 打开压缩工程 looks at what was chosen before it asks anything.
TEST_F(ReplacingFilesTest, EveryCommandRefusesAFifoChosenAsTheFileItReadsAtOnce) {
    const struct {
        const char* command;
        QString title;
        QString said;  // the command's own text, which the refusal follows
        bool keepsProject;
    } commands[] = {
        {"menudakai", QStringLiteral("打开文件"), QStringLiteral("文件有错误，请改正！\n"), false},
        {"menuuncompress", QStringLiteral("打开压缩工程"), QStringLiteral("您的文件有问题，请改正!\n"), true},
        {"menuyasuogongcheng", QStringLiteral("压缩数据库"), QStringLiteral("压缩数据库出错! "), true},
        {"menuxiufugongcheng", QStringLiteral("修复数据库"), QStringLiteral("修复数据库出错! "), true},
    };
    const QString links = f.folder.file(QStringLiteral("links"));
    ASSERT_TRUE(QDir().mkpath(links));
    std::vector<std::pair<decltype(&commands[0]), bool>> runs;
    for (const auto& command : commands)
        for (const bool throughALink : {false, true}) runs.emplace_back(&command, throughALink);
    for (const auto& [run, throughALink] : runs) {
        const auto& command = *run;
        SCOPED_TRACE(command.command);
        SCOPED_TRACE(throughALink ? "through a link" : "chosen directly");
        const QString open = openNewProject(QStringLiteral("open.mdb"));
        const QString name = QLatin1String(command.command) == QLatin1String("menuuncompress")
                                 ? QStringLiteral("fifo.zrv")
                                 : QStringLiteral("fifo.mdb");
        const QString fifo = f.folder.file(name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString chosen = throughALink ? links + u'/' + name : fifo;
        if (throughALink) {
            ASSERT_TRUE(QFile::link(fifo, chosen));
        }
        f.prompter.clear();
        // 打开工程 first asks whether to leave the open project.
        if (QLatin1String(command.command) == QLatin1String("menudakai")) f.prompter.push(Answer::Yes);
        f.chooser.push(chosen);
        {
            const FifosWatched fifos(f.folder.path());
            trigger(QString::fromLatin1(command.command));
            EXPECT_FALSE(fifos.waitedOn());
        }
        EXPECT_EQ(lastTitle(), command.title);
        EXPECT_TRUE(!f.prompter.asked().empty() &&
                    f.prompter.asked().back().icon == Prompter::Icon::Critical);
        EXPECT_EQ(lastText().toStdString(),
                  (command.said +
                   QStringLiteral("文件 %1 无法读写（不是普通文件）。").arg(QDir::toNativeSeparators(fifo)))
                      .toStdString());
        if (command.keepsProject)
            expectOpen(open);
        else
            expectNoProject();
        struct stat named {};
        EXPECT_TRUE(::lstat(QFile::encodeName(fifo).constData(), &named) == 0 && S_ISFIFO(named.st_mode));
        EXPECT_EQ(entriesOf(f.ctx.TempFolder), QStringList());

        closeAll();
        for (const QString& made : {chosen, fifo, open}) QFile::remove(made);
    }
}

// The clearing of what killed runs left takes only files the program marked: a file of the user's
// named as the program once named its partial files (".zvnotes123"), beside the file a command
// replaces and in the work folder (which compaction and repair clear too), stays through a run whose
// write the system refuses (the disk full) and through a run that ends well, for every command, the
// export too. Nor is the file replaced taken when it has such a name
// itself (".zvproject1", a compressed ".zvproject2"; 打开压缩工程 names its file after the compressed
// one, with .mdb): the refused write leaves it byte for byte. Nothing is left beside either.
TEST_F(ReplacingFilesTest, EveryCommandLeavesAUsersFileOfTheProgramsOldNamesAndTheFileItFailedToReplace) {
    const FileCallWatch diskFull = [](FileCall call, const QString&, qint64) {
        return call == FileCall::Write ? ENOSPC : 0;
    };
    const auto expectRefused = [this] {
        ASSERT_FALSE(f.prompter.asked().empty());
        EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
    };
    for (const Command& command : everyCommandWithTheExport(0644)) {
        SCOPED_TRACE(command.name);
        QStringList folders{QFileInfo(command.destination).path(), QDir(f.ctx.TempFolder).path()};
        folders.removeDuplicates();
        for (const QString& folder : folders)
            writeFile(folder + QStringLiteral("/.zvnotes123"), "the user's notes");
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(refused);
            f.prompter.clear();
            command.prepare();
            const QStringList rows =
                command.becomes == Becomes::ItsOwnRows ? dump(command.destination) : QStringList();
            const QByteArray earlier = contents(command.destination);
            std::vector<QStringList> beside;
            for (const QString& folder : folders) beside.push_back(entriesOf(folder));
            {
                const FileCallsWatched watch(refused ? diskFull : FileCallWatch());
                command.run();
            }
            if (refused) {
                expectRefused();
                EXPECT_EQ(contents(command.destination), earlier);
            } else {
                for (const auto& message : f.prompter.asked())
                    EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
                expectBecame(command.becomes, command.destination, rows);
            }
            for (qsizetype i = 0; i < folders.size(); ++i) {
                EXPECT_EQ(contents(folders[i] + QStringLiteral("/.zvnotes123")),
                          QByteArray("the user's notes"));
                EXPECT_EQ(entriesOf(folders[i]), beside[size_t(i)]);
            }

            closeAll();
            QFile::remove(command.destination);
        }
        for (const QString& folder : folders) QFile::remove(folder + QStringLiteral("/.zvnotes123"));
    }
    for (const Case& c :
         everyReplacingCommand(QStringLiteral(".zvproject1"), QStringLiteral(".zvproject2"))) {
        if (QLatin1String(c.command) == QLatin1String("menuuncompress")) continue;
        SCOPED_TRACE(c.command);
        putEarlierFile(c, c.destination);
        const QByteArray earlier = contents(c.destination);
        f.prompter.clear();
        const QString chosen = c.prepare();
        const QStringList beside = entriesOf(QFileInfo(c.destination).path());
        if (c.asksToReplace) f.prompter.push(Answer::Yes);
        f.chooser.push(chosen);
        {
            const FileCallsWatched watch(diskFull);
            trigger(QString::fromLatin1(c.command));
        }
        expectRefused();
        EXPECT_EQ(contents(c.destination), earlier);
        EXPECT_EQ(entriesOf(QFileInfo(c.destination).path()), beside);

        closeAll();
        QFile::remove(c.destination);
    }
}

// What refused the file a command was to write is told under the command's own text and title: a
// folder that takes no new file (as an ordinary user), a full disk (also under a file beside its hot
// journal, which a command that does not read the file leaves as it was), a link whose folder is not
// there, links that go round, a link to a folder, a file system whose close of the new file reports
// that a write failed. The file there stays as it was and nothing is left
// beside it. 新建工程, 另存为, 压缩工程文件 and the maintenance of another file keep the open project;
// 打开压缩工程 closed it before the write, so none is open, but the user knows why (each command judges
// the folder, and follows the links to the file it replaces, before it closes the project).
TEST_F(ReplacingFilesTest, EveryCommandThatReplacesAFileSaysWhatRefusedIt) {
    const QString operationError = QStringLiteral("您的操作或其他原因出现错误，请改正后再执行\n");
    const struct {
        const char* command;
        QString title;
        QString said;       // the command's own text, which the cause follows
        bool keepsProject;  // the open project
        bool onlyFiles;     // the chosen file is read first: only a file that is there is tried
    } commands[] = {
        {"menuxinjian", QStringLiteral("新建工程"), operationError, true, false},
        {"menubaocun", QStringLiteral("另存为"), operationError, true, false},
        {"menuuncompress", QStringLiteral("打开压缩工程"), QStringLiteral("您的文件有问题，请改正!\n"), false,
         false},
        {"menuyasuogongcheng", QStringLiteral("压缩数据库"), QStringLiteral("压缩数据库出错! "), true, true},
        {"menuxiufugongcheng", QStringLiteral("修复数据库"), QStringLiteral("修复数据库出错! "), true, true},
        {"menucompress", QStringLiteral("压缩工程文件"), QString(), true, false},
    };
    enum class Cause {
        ReadOnlyFolder,
        FullDisk,
        FullDiskBesideAHotJournal,
        LinkToNoFolder,
        LinksGoingRound,
        LinkToAFolder,
        CloseFails
    };
    const Cause causes[] = {Cause::ReadOnlyFolder, Cause::FullDisk,        Cause::FullDiskBesideAHotJournal,
                            Cause::LinkToNoFolder, Cause::LinksGoingRound, Cause::LinkToAFolder,
                            Cause::CloseFails};
    const QString open = f.folder.newProject(QStringLiteral("open.mdb"));
    const QString zrv = f.folder.file(QStringLiteral("dam.zrv"));
    ASSERT_TRUE(compressFile(f.folder.newProject(QStringLiteral("packed.mdb")), zrv).synced());
    const QString workFolder = f.ctx.TempFolder;
    // The system's causes in the program's words.
    const auto system = [](int error) {
        switch (error) {
            case ENOENT:
                return QStringLiteral("找不到它或它所在的文件夹");
            case ELOOP:
                return QStringLiteral("链接太多或链接成环");
            case EISDIR:
                return QStringLiteral("是一个文件夹");
            default:
                return QStringLiteral("读写出错");
        }
    };
    // Where no small disk can be mounted the other causes are still tried.
    const QString noDisk = FullDisk(f.folder.file(QStringLiteral("probe"))).why();
    for (const auto& command : commands) {
        for (const Cause cause : causes) {
            const bool hotJournal = cause == Cause::FullDiskBesideAHotJournal;
            const bool fileThere = cause == Cause::ReadOnlyFolder || cause == Cause::FullDisk || hotJournal ||
                                   cause == Cause::CloseFails;
            if (command.onlyFiles && (!fileThere || hotJournal)) continue;
            if ((cause == Cause::FullDisk || hotJournal) && !noDisk.isEmpty()) continue;
            SCOPED_TRACE(command.command);
            SCOPED_TRACE(static_cast<int>(cause));
            const QString folder = f.folder.file(QStringLiteral("place"));
            ASSERT_TRUE(QDir().mkpath(folder));
            // 打开压缩工程 writes its expanded copy into the work folder, the others the file chosen.
            const bool expands = QLatin1String(command.command) == QLatin1String("menuuncompress");
            if (expands) f.ctx.TempFolder = folder + u'/';
            const QString destination = folder + QStringLiteral("/dam.mdb");
            std::unique_ptr<FullDisk> disk;
            QString refusal;
            switch (cause) {
                case Cause::ReadOnlyFolder:
                    refusal = QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(folder));
                    break;
                case Cause::FullDisk:
                case Cause::FullDiskBesideAHotJournal:
                    disk = std::make_unique<FullDisk>(folder, 2 * 1024 * 1024);
                    ASSERT_TRUE(disk->mounted()) << disk->why().toStdString();
                    refusal =
                        QStringLiteral("文件 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(destination));
                    break;
                case Cause::LinkToNoFolder: {
                    const QString named = folder + QStringLiteral("/gone/dam.mdb");
                    ASSERT_TRUE(QFile::link(named, destination));
                    refusal = QStringLiteral("文件 %1 无法读写（%2）。")
                                  .arg(QDir::toNativeSeparators(named), system(ENOENT));
                    break;
                }
                case Cause::LinksGoingRound:
                    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/back.mdb"), destination));
                    ASSERT_TRUE(QFile::link(destination, folder + QStringLiteral("/back.mdb")));
                    refusal = QStringLiteral("文件 %1 无法读写（%2）。")
                                  .arg(QDir::toNativeSeparators(destination), system(ELOOP));
                    break;
                case Cause::LinkToAFolder: {
                    const QString sub = folder + QStringLiteral("/sub");
                    ASSERT_TRUE(QDir().mkpath(sub));
                    ASSERT_TRUE(QFile::link(sub, destination));
                    refusal = QStringLiteral("文件 %1 无法读写（%2）。")
                                  .arg(QDir::toNativeSeparators(QFileInfo(sub).canonicalFilePath()),
                                       system(EISDIR));
                    break;
                }
                case Cause::CloseFails:
                    refusal = QStringLiteral("文件 %1 无法读写（%2）。")
                                  .arg(QDir::toNativeSeparators(destination), system(EIO));
                    break;
            }
            if (fileThere) {
                ASSERT_TRUE(QFile::copy(open, destination));
                setFileMode(destination, 0644);
            }
            if (hotJournal) {
                addThinnedTable(destination);
                leaveCutWrite(destination);
            }
            if (disk) disk->fill();
            if (cause == Cause::ReadOnlyFolder) setFileMode(folder, 0555);
            const QByteArray earlier = contents(destination);
            const QStringList beside = entriesOf(folder);

            f.chooser.push(open);
            trigger(QStringLiteral("menudakai"));
            f.prompter.clear();
            // 新建工程 first asks whether to leave the open project.
            if (QLatin1String(command.command) == QLatin1String("menuxinjian")) f.prompter.push(Answer::Yes);
            if (QFileInfo::exists(destination) && !command.onlyFiles) f.prompter.push(Answer::Yes);
            f.chooser.push(expands ? zrv : destination);
            {
                const AsOrdinaryUser user;
                const FileCallsWatched watch([&](FileCall call, const QString&, qint64) {
                    return cause == Cause::CloseFails && call == FileCall::Close ? EIO : 0;
                });
                trigger(QString::fromLatin1(command.command));
            }
            setFileMode(folder, 0755);
            ASSERT_FALSE(f.prompter.asked().empty());
            const auto& told = f.prompter.asked().back();
            EXPECT_EQ(told.title.toStdString(), command.title.toStdString());
            EXPECT_EQ(told.text.toStdString(), (command.said + refusal).toStdString());
            EXPECT_EQ(told.icon, Prompter::Icon::Critical);
            // Each command follows the links to the file it replaces, and judges the folder it writes
            // in, before it closes the project.
            const bool judgedFirst = cause == Cause::ReadOnlyFolder || cause == Cause::LinkToNoFolder ||
                                     cause == Cause::LinksGoingRound;
            if (command.keepsProject || judgedFirst)
                expectOpen(open);
            else
                expectNoProject();
            EXPECT_EQ(contents(destination), earlier);
            EXPECT_EQ(entriesOf(folder), beside);

            closeAll();
            disk.reset();
            f.ctx.TempFolder = workFolder;
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
    }
    if (!noDisk.isEmpty()) GTEST_SKIP() << "the full disk was not tried: " << noDisk.toStdString();
}

// A user who opened or recovered the hidden copy a killed run left has a project whose name carries
// the mark of the user's own runs. No command takes the file it reads, nor the open project, for a
// leftover of a killed run: 另存为 and 压缩工程文件 from such a project into its own folder, the
// export of it (into its folder, and with the project in the scratch folder), 压缩工程数据库 and
// 修复工程数据库 of it in the work folder, 打开压缩工程 of a compressed project of such a name in
// the work folder, and 打开压缩工程 with such a project open in the work folder, which it closes before
// it clears that folder. Each command is done and the file it read (or had open) is there as it was;
// the one compaction and repair rebuild holds its own rows.
TEST_F(ReplacingFilesTest, NoCommandTakesTheFileItReadsOrTheOpenProjectForALeftoverWhateverItsName) {
    const QString name = markedName("recoveredx", ::geteuid());
    const QString scratch = f.folder.file(QStringLiteral("scratch"));
    ASSERT_TRUE(QDir().mkpath(scratch));
    const auto placed = [&](const QString& folder) {
        const QString path = QDir(folder).filePath(name);
        EXPECT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), path));
        addThinnedTable(path);
        return path;
    };
    const auto opened = [&](const QString& folder) {
        const QString path = placed(folder);
        f.chooser.push(path);
        trigger(QStringLiteral("menudakai"));
        return path;
    };
    const QString copy = f.folder.file(QStringLiteral("copy.mdb"));
    const QString zrv = f.folder.file(QStringLiteral("copy.zrv"));
    const QString book = QStringLiteral("book.xlsx");
    const auto chosenInTheWorkFolder = [&] {
        const QString path = placed(f.ctx.TempFolder);
        f.chooser.push(path);
        return path;
    };
    const struct {
        const char* command;
        std::function<QString()> prepare;  // the file read, in its place
        QString isOpen;                    // after the command (an empty name: the file read)
        bool rebuilt;                      // then isOpen is what the command says it did instead
    } cases[] = {
        {"menubaocun",
         [&] {
             const QString path = opened(f.folder.path());
             f.chooser.push(copy);
             return path;
         },
         copy, false},
        {"menucompress",
         [&] {
             const QString path = opened(f.folder.path());
             f.chooser.push(zrv);
             return path;
         },
         QString(), false},
        {"formtoexcel",
         [&] {
             const QString path = opened(f.folder.path());
             showExport(book);
             return path;
         },
         QString(), false},
        {"formtoexcel in the scratch folder",
         [&] {
             const QString path = opened(scratch);
             showExport(book);
             return path;
         },
         QString(), false},
        {"menuyasuogongcheng", chosenInTheWorkFolder, QStringLiteral("数据库已经顺利压缩完毕!"), true},
        {"menuxiufugongcheng", chosenInTheWorkFolder, QStringLiteral("数据库已经顺利修复完毕!"), true},
        {"menuuncompress",
         [&] {
             const QString path = QDir(f.ctx.TempFolder).filePath(name);
             EXPECT_TRUE(compressFile(placed(f.folder.path()), path).synced());
             f.chooser.push(path);
             return path;
         },
         f.ctx.TempFolder + name.left(name.size() - 4) + QStringLiteral(".mdb"), false},
        {"menuuncompress",
         [&] {
             const QString path = opened(f.ctx.TempFolder);
             EXPECT_TRUE(compressFile(f.folder.newProject(QStringLiteral("source.mdb")), zrv).synced());
             f.chooser.push(zrv);
             return path;
         },
         f.ctx.TempFolder + QStringLiteral("copy.mdb"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QString read = c.prepare();
        const QByteArray before = contents(read);
        const QStringList rows = c.rebuilt ? dump(read) : QStringList();
        f.prompter.clear();
        if (QLatin1String(c.command).startsWith(QLatin1String("formtoexcel"))) {
            const ScopedEnvironment tmpdir("TMPDIR", scratch);
            exporting->Command2[0]->click();
        } else {
            trigger(QString::fromLatin1(c.command));
        }
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(read));
        if (!c.rebuilt) {
            EXPECT_EQ(contents(read), before);
            expectOpen(c.isOpen.isEmpty() ? read : c.isOpen);
        } else if (QFileInfo::exists(read)) {
            EXPECT_EQ(dump(read), rows);
            EXPECT_EQ(integrity(read), QStringLiteral("ok"));
            EXPECT_EQ(lastText(), c.isOpen);
        }

        closeAll();
        for (const QString& made : {read, copy, zrv, c.rebuilt ? QString() : c.isOpen}) QFile::remove(made);
    }
}

// The names SQLite keeps for a project's journals are its own: 新建工程, 另存为 and 压缩工程文件 refuse
// to save at the journal's or the log's name of a project beside it (the open one, or another in that
// folder) before anything is written, naming the name; SQLite would take the file saved there for the
// project's journal at its next open. Where a journal stands at the name, they refuse before they ask
// whether to replace it. The open project stays open and unchanged, nothing is written at the name,
// and the project beside it opens afterwards with all its rows.
TEST_F(ReplacingFilesTest, NoCommandSavesAtTheJournalsNameOfAProjectBesideIt) {
    const std::vector<Titled> commands = commandsWritingTheFileChosen();
    for (const auto& command : commands) {
        for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
            for (const auto& [ofTheOpenProject, journalThere] :
                 {std::pair{true, false}, std::pair{false, false}, std::pair{false, true}}) {
                SCOPED_TRACE(command.command);
                SCOPED_TRACE(suffix.toStdString());
                SCOPED_TRACE(ofTheOpenProject ? "the open project's" : "another project's");
                SCOPED_TRACE(journalThere ? "a journal there" : "nothing there");
                const QString project = f.folder.newProject(QStringLiteral("p.mdb"));
                addThinnedTable(project);
                const TableRows rows = everyTable(*Database::open(project));
                const QString open =
                    ofTheOpenProject ? project : f.folder.newProject(QStringLiteral("open.mdb"));
                f.chooser.push(open);
                trigger(QStringLiteral("menudakai"));
                expectOpen(open);
                const QByteArray openBefore = contents(open);
                const QString destination = project + suffix;
                // An empty journal, which SQLite leaves as it is.
                if (journalThere) writeFile(destination, QByteArray());
                const QStringList beside = entriesOf(f.folder.path());
                f.prompter.clear();
                const bool asksToLeave = agreeToLeave(command.command);
                f.chooser.push(destination);
                trigger(QString::fromLatin1(command.command));
                expectRefusedBeforeTheQuestion(
                    asksToLeave, command.title,
                    command.said +
                        QStringLiteral("文件 %1 无法读写（是文件 %2 的日志文件的名称）。")
                            .arg(QDir::toNativeSeparators(destination), QDir::toNativeSeparators(project)));
                expectOpen(open);
                EXPECT_EQ(contents(open), openBefore);
                EXPECT_EQ(entriesOf(f.folder.path()), beside);
                EXPECT_EQ(contents(destination), QByteArray());

                closeAll();
                f.prompter.clear();
                f.chooser.push(project);
                trigger(QStringLiteral("menudakai"));
                EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
                expectOpen(project);
                if (f.ctx.ProjectDatabase) {
                    EXPECT_EQ(differingTables(everyTable(*f.ctx.ProjectDatabase), rows), QStringList());
                }
                closeAll();
                for (const QString& made : {project, open, destination}) QFile::remove(made);
            }
        }
    }
}

// A project or a compressed project the user keeps at the name of a journal of a database (x.mdb-journal,
// x.mdb-wal) is the user's, never SQLite's, which would take it for x.mdb's journal and delete it: the
// commands that make x.mdb where none stands (新建工程, 另存为, 打开压缩工程's expanded copy) and 打开工程
// of x.mdb are refused naming that file, which is kept byte for byte. Only 打开工程 has closed the open
// project by then: the others judge the name before anything else.
TEST_F(ReplacingFilesTest, AProjectKeptAtAJournalsNameIsRefusedNamingItAndKept) {
    const QString operationError = QStringLiteral("您的操作或其他原因出现错误，请改正后再执行\n");
    const QString zrv = f.folder.file(QStringLiteral("x.zrv"));
    ASSERT_TRUE(compressFile(f.folder.newProject(QStringLiteral("packed.mdb")), zrv).synced());
    const QByteArray compressed = contents(zrv);
    const QByteArray project = contents(f.folder.file(QStringLiteral("newsg.mdb")));
    const struct {
        const char* what;
        QString suffix;
        QByteArray kept;
        QString said;
    } kinds[] = {
        {"a project at the journal's name", QStringLiteral("-journal"), project,
         QStringLiteral("是一个工程文件，不是数据库的日志文件")},
        {"a compressed project at the log's name", QStringLiteral("-wal"), compressed,
         QStringLiteral("是一个压缩工程文件，不是数据库的日志文件")},
    };
    const struct {
        const char* command;
        QString title;
        QString said;
        bool keepsProject;
        bool databaseThere;  // x.mdb stands beside the user's file
    } commands[] = {
        {"menuxinjian", QStringLiteral("新建工程"), operationError, true, false},
        {"menubaocun", QStringLiteral("另存为"), operationError, true, false},
        {"menuuncompress", QStringLiteral("打开压缩工程"), QStringLiteral("您的文件有问题，请改正!\n"), true,
         false},
        {"menudakai", QStringLiteral("打开文件"), QStringLiteral("文件有错误，请改正！\n"), false, true},
    };
    for (const auto& kind : kinds) {
        for (const auto& command : commands) {
            SCOPED_TRACE(kind.what);
            SCOPED_TRACE(command.command);
            const bool expands = QLatin1String(command.command) == QLatin1String("menuuncompress");
            const QString x = (expands ? f.ctx.TempFolder : f.folder.path() + u'/') + QStringLiteral("x.mdb");
            const QString users = x + kind.suffix;
            writeFile(users, kind.kept);
            if (command.databaseThere) QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), x);
            const QByteArray xBefore = contents(x);
            const QString open = openNewProject(QStringLiteral("open.mdb"));
            f.prompter.clear();
            agreeToLeave(command.command);
            f.chooser.push(expands ? zrv : x);
            trigger(QString::fromLatin1(command.command));
            EXPECT_EQ(lastTitle(), command.title);
            EXPECT_TRUE(!f.prompter.asked().empty() &&
                        f.prompter.asked().back().icon == Prompter::Icon::Critical);
            EXPECT_EQ(
                lastText().toStdString(),
                (command.said +
                 QStringLiteral("文件 %1 无法读写（%2）。").arg(QDir::toNativeSeparators(users), kind.said))
                    .toStdString());
            if (command.keepsProject)
                expectOpen(open);
            else
                expectNoProject();
            EXPECT_EQ(contents(users), kind.kept);
            EXPECT_EQ(QFileInfo::exists(x), command.databaseThere);
            EXPECT_EQ(contents(x), xBefore);

            closeAll();
            for (const QString& made : {users, x, open}) QFile::remove(made);
        }
    }
}

// Another program overwrote the first bytes of the open project (SQLite's header is gone, the rest of
// the file as it was), emptied it, or wrote over it a database without the project's tables: 另存为 and
// 压缩工程文件 onto an existing file, the overwrite confirmed, are refused naming the project, which is
// no project now, before anything is written, 压缩工程文件 with its box. The chosen file is kept byte
// for byte with nothing beside it, and the project as the other program left it.
TEST_F(ReplacingFilesTest, ACopyOfAProjectWhoseHeaderWasOverwrittenIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* command;
        QString title;
        QString said;
        QString destination;
    } commands[] = {
        {"menubaocun", QStringLiteral("另存为"),
         QStringLiteral("您的操作或其他原因出现错误，请改正后再执行\n"),
         f.folder.file(QStringLiteral("copy.mdb"))},
        {"menucompress", QStringLiteral("压缩工程文件"), QString(),
         f.folder.file(QStringLiteral("copy.zrv"))},
    };
    const QByteArray otherDatabase = [this] {
        const QString made = f.folder.file(QStringLiteral("other.db"));
        PlainConnection(made).exec(QStringLiteral("CREATE TABLE notes (a TEXT)"));
        const QByteArray bytes = contents(made);
        QFile::remove(made);
        return bytes;
    }();
    const struct {
        const char* what;
        std::function<QByteArray(const QByteArray& project)> overwrite;
        QString refusal;
    } spoils[] = {
        {"the header overwritten",
         [](QByteArray bytes) { return bytes.replace(0, 100, QByteArray(100, '\0')); },
         QStringLiteral("不是数据库文件")},
        {"emptied", [](const QByteArray&) { return QByteArray(); },
         QStringLiteral("不是工程文件(没有表 xuanxiang)")},
        {"another database written over it", [&](const QByteArray&) { return otherDatabase; },
         QStringLiteral("不是工程文件(没有表 xuanxiang)")},
    };
    std::vector<std::pair<decltype(&spoils[0]), decltype(&commands[0])>> runs;
    for (const auto& spoil : spoils)
        for (const auto& command : commands) runs.emplace_back(&spoil, &command);
    for (const auto& [spoiled, run] : runs) {
        const auto& spoil = *spoiled;
        const auto& command = *run;
        SCOPED_TRACE(spoil.what);
        SCOPED_TRACE(command.command);
        const QString project = f.folder.newProject(QStringLiteral("p.mdb"));
        addThinnedTable(project);
        f.chooser.push(project);
        trigger(QStringLiteral("menudakai"));
        expectOpen(project);
        const QByteArray overwritten = spoil.overwrite(contents(project));
        writeFile(project, overwritten);
        if (command.destination.endsWith(QStringLiteral(".zrv")))
            writeFile(command.destination, "earlier");
        else
            QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), command.destination);
        const QByteArray earlier = contents(command.destination);
        const QStringList beside = entriesOf(f.folder.path());
        f.prompter.clear();
        f.prompter.push(Answer::Yes);
        f.chooser.push(command.destination);
        trigger(QString::fromLatin1(command.command));
        ASSERT_FALSE(f.prompter.asked().empty());
        EXPECT_EQ(f.prompter.asked().front().text, QStringLiteral("文件已存在,是否覆盖?"));
        EXPECT_EQ(f.prompter.asked().size(), 2u);
        EXPECT_EQ(lastTitle(), command.title);
        EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
        EXPECT_EQ(
            lastText().toStdString(),
            (command.said +
             QStringLiteral("文件 %1 无法读写（%2）。").arg(QDir::toNativeSeparators(project), spoil.refusal))
                .toStdString());
        EXPECT_EQ(contents(command.destination), earlier);
        EXPECT_EQ(entriesOf(f.folder.path()), beside);
        EXPECT_EQ(contents(project), overwritten);

        closeAll();
        for (const QString& made : {project, command.destination}) QFile::remove(made);
    }
}

// A project whose name leaves no room for the names of its journals (82 characters of three bytes and
// ".mdb": 250 bytes, its journal's 258, past the 255 the system holds) could take no write: 新建工程 and
// 另存为 refuse it as they refuse a name the system cannot hold itself (256 bytes), before anything is
// written, and the open project stays as it was. 打开压缩工程 of a compressed file of that name refuses
// its expanded copy's so, naming the file the user chose, and writes nothing into the work folder. One
// character less, the new project takes a write.
TEST_F(ReplacingFilesTest, ANameWithoutRoomForItsJournalsNamesIsRefusedAsTooLong) {
    const struct {
        const char* command;
        QString title;
        QString said;
    } commands[] = {
        {"menuxinjian", QStringLiteral("新建工程"),
         QStringLiteral("您的操作或其他原因出现错误，请改正后再执行")},
        {"menubaocun", QStringLiteral("另存为"),
         QStringLiteral("您的操作或其他原因出现错误，请改正后再执行")},
        {"menuuncompress", QStringLiteral("打开压缩工程"), QStringLiteral("您的文件有问题，请改正!")},
    };
    const struct {
        int characters;
        bool refused;
    } names[] = {{84, true}, {82, true}, {81, false}};
    for (const auto& command : commands) {
        for (const auto& name : names) {
            SCOPED_TRACE(command.command);
            SCOPED_TRACE(name.characters);
            const QString stem = QString(name.characters, QChar(u'水'));
            const bool expands = QLatin1String(command.command) == QLatin1String("menuuncompress");
            const QString destination = expands ? f.ctx.TempFolder + stem + QStringLiteral(".mdb")
                                                : f.folder.file(stem + QStringLiteral(".mdb"));
            const QString chosen = expands ? f.folder.file(stem + QStringLiteral(".zrv")) : destination;
            // Beyond 255 bytes the .zrv's own name is what the system cannot hold: there is no such file.
            const bool chosenTooLong =
                expands && QFile::encodeName(QFileInfo(chosen).fileName()).size() > 255;
            if (expands && !chosenTooLong) {
                ASSERT_TRUE(compressFile(f.folder.newProject(QStringLiteral("packed.mdb")), chosen).synced());
            }
            const QString open = openNewProject(QStringLiteral("open.mdb"));
            const QByteArray openBefore = contents(open);
            f.prompter.clear();
            if (QLatin1String(command.command) == QLatin1String("menuxinjian")) f.prompter.push(Answer::Yes);
            f.chooser.push(chosen);
            trigger(QString::fromLatin1(command.command));
            if (name.refused) {
                EXPECT_EQ(lastTitle(), command.title);
                EXPECT_TRUE(!f.prompter.asked().empty() &&
                            f.prompter.asked().back().icon == Prompter::Icon::Critical);
                EXPECT_EQ(
                    lastText().toStdString(),
                    (command.said + QStringLiteral("\n文件 %1 无法%2（名称太长）。")
                                        .arg(QDir::toNativeSeparators(chosen),
                                             chosenTooLong ? QStringLiteral("读取") : QStringLiteral("读写")))
                        .toStdString());
                expectOpen(open);
                EXPECT_EQ(contents(open), openBefore);
                EXPECT_FALSE(QFileInfo::exists(destination));
                if (expands) {
                    EXPECT_EQ(entriesOf(f.ctx.TempFolder), QStringList());
                }
            } else {
                for (const auto& message : f.prompter.asked())
                    EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
                expectOpen(destination);
                EXPECT_NO_THROW(f.ctx.ProjectDatabase->exec(QStringLiteral("CREATE TABLE written (a TEXT)")));
                EXPECT_NO_THROW(f.ctx.ProjectDatabase->addRow(QStringLiteral("written"),
                                                              {{QStringLiteral("a"), QStringLiteral("甲")}}));
                closeAll();
                EXPECT_EQ(Database::open(destination)->count(QStringLiteral("written")), 1);
            }

            closeAll();
            for (const QString& made : {open, destination, chosen}) QFile::remove(made);
        }
    }
}

// Another program, in a process of its own, that switched a project to write-ahead-log mode and
// committed rows into the log, and keeps the project open without folding the log in until the scope
// ends, as a running program of another user's does.
class ProgramWritingALog {
  public:
    ProgramWritingALog(const QString& path, const QStringList& rows) {
        const QByteArray file = QFile::encodeName(path);
        QByteArrayList statements{"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                                  "CREATE TABLE logged (a TEXT)"};
        for (const QString& row : rows) statements << "INSERT INTO logged VALUES ('" + row.toUtf8() + "')";
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
        std::fflush(nullptr);
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            sqlite3* db = nullptr;
            char written = sqlite3_open(file.constData(), &db) == SQLITE_OK;
            for (const QByteArray& sql : statements)
                written =
                    written && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            char end = 0;
            if (::write(ready[1], &written, 1) != 1 || ::read(done[0], &end, 1) < 0) ::_exit(1);
            // Ended as a killed program ends: the log stays beside the file.
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char written = 0;
        written_ = child_ > 0 && ::read(ready[0], &written, 1) == 1 && written;
        ::close(ready[0]);
    }
    ~ProgramWritingALog() {
        if (done_ >= 0) ::close(done_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    ProgramWritingALog(const ProgramWritingALog&) = delete;
    ProgramWritingALog& operator=(const ProgramWritingALog&) = delete;
    bool written() const { return written_; }

  private:
    pid_t child_ = -1;
    int done_ = -1;
    bool written_ = false;
};

// Another user's project in write-ahead-log mode, p.mdb in a folder of its own, open in that user's
// program with committed rows 甲, 乙 and 丙 still in its log (the files and the folder that user's, 0644
// and 0755): the user may only read it, and a copy of it is made of what SQLite reads.
class AnotherUsersLoggedProject {
  public:
    AnotherUsersLoggedProject(const QString& folder, const QString& templateFile)
        : path(copied(folder, templateFile)),
          writing_(path, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}) {
        for (const QString& file : files()) {
            setFileMode(file, 0644);
            giveToAnother(file);
        }
        setFileMode(folder, 0755);
        giveToAnother(folder);
    }
    // Whether the rows are in the log beside it.
    bool written() const {
        return writing_.written() && QFileInfo(files()[1]).size() > 0 && QFileInfo::exists(files()[2]);
    }
    // The project, its log and the log's index.
    QStringList files() const { return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}; }
    const QString path;

  private:
    static QString copied(const QString& folder, const QString& templateFile) {
        QDir().mkpath(folder);
        QFile::copy(templateFile, folder + QStringLiteral("/p.mdb"));
        return folder + QStringLiteral("/p.mdb");
    }
    ProgramWritingALog writing_;
};

// Another user's project with rows in its log (AnotherUsersLoggedProject): the user may only read it.
// 打开工程 opens it, and 另存为 and 压缩工程文件 copy it as SQLite reads it, the log's rows with the
// file's: the copy 另存为 made, and the project 打开压缩工程 expands, hold every row 打开工程 read. The
// project, its log and the log's index stay byte for byte as they were.
TEST_F(ReplacingFilesTest, AnotherUsersProjectWithRowsInItsLogIsCopiedAsSQLiteReadsIt) {
    const AnotherUsersLoggedProject theirs(f.folder.file(QStringLiteral("theirs")),
                                           f.folder.file(QStringLiteral("newsg.mdb")));
    ASSERT_TRUE(theirs.written()) << "the rows are in the log";
    const QString& project = theirs.path;
    const QStringList files = theirs.files();
    std::vector<QByteArray> before;
    for (const QString& file : files) before.push_back(contents(file));

    const QString copy = f.folder.file(QStringLiteral("copy.mdb"));
    const QString zrv = f.folder.file(QStringLiteral("copy.zrv"));
    const auto run = [&](const char* command, const QString& chosen) {
        f.prompter.clear();
        if (f.ctx.ProjectIsOpen && QLatin1String(command) == QLatin1String("menudakai"))
            f.prompter.push(Answer::Yes);
        f.chooser.push(chosen);
        trigger(QString::fromLatin1(command));
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
    };
    const AsOrdinaryUser user;
    run("menudakai", project);
    expectOpen(project);
    ASSERT_TRUE(f.ctx.ProjectDatabase);
    const TableRows read = everyTable(*f.ctx.ProjectDatabase);
    ASSERT_EQ(read.at(QStringLiteral("logged")).size(), 3u);
    closeAll();
    for (const char* command : {"menubaocun", "menucompress"}) {
        SCOPED_TRACE(command);
        const bool compresses = QLatin1String(command) == QLatin1String("menucompress");
        run("menudakai", project);
        expectOpen(project);
        run(command, compresses ? zrv : copy);
        expectOpen(compresses ? project : copy);
        // The compressed copy is read back as the user reads it.
        if (compresses) run("menuuncompress", zrv);
        expectOpen(compresses ? f.ctx.TempFolder + QStringLiteral("copy.mdb") : copy);
        if (f.ctx.ProjectDatabase) {
            const TableRows copied = everyTable(*f.ctx.ProjectDatabase);
            EXPECT_EQ(differingTables(copied, read), QStringList());
            EXPECT_EQ(differingTables(read, copied), QStringList());
        }
        closeAll();
    }
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(contents(files[i]), before[size_t(i)]) << files[i].toStdString();
}

// Another user's project with rows in its log (AnotherUsersLoggedProject) is copied by SQLite under a
// name of the program's beside the file chosen: 另存为's partial file, 压缩工程文件's work file beside the
// .zrv, 16 bytes longer than x.mdb or x.zrv. In a folder of 483 bytes SQLite could not open that name:
// both commands refuse the file chosen as too long before anything is written and before the project
// closes. In a folder of 482 bytes the copy is written, with the log's rows. A full disk under the copy
// is told naming the file chosen (另存为) or the folder of the work file (压缩工程文件), never the
// project read, which stays open. Nothing is left beside the file chosen, whether the command wrote it
// or was refused.
TEST_F(ReplacingFilesTest, ACopyMadeThroughSQLiteIsJudgedByTheNameSQLiteWritesItUnder) {
    const AnotherUsersLoggedProject theirs(f.folder.file(QStringLiteral("theirs")),
                                           f.folder.file(QStringLiteral("newsg.mdb")));
    ASSERT_TRUE(theirs.written()) << "the rows are in the log";
    const QString base = QFileInfo(f.folder.path()).canonicalFilePath();
    // Where no small disk can be mounted the other places are still tried.
    const QString noDisk = FullDisk(f.folder.file(QStringLiteral("probe"))).why();
    enum class Place { FolderOf482Bytes, FolderOf483Bytes, FullDisk };
    int made = 0;
    for (const Titled& command : commandsWritingTheFileChosen()) {
        // 新建工程 copies the template, which no other program writes.
        if (QLatin1String(command.command) == QLatin1String("menuxinjian")) continue;
        for (const Place place : {Place::FolderOf482Bytes, Place::FolderOf483Bytes, Place::FullDisk}) {
            if (place == Place::FullDisk && !noDisk.isEmpty()) continue;
            SCOPED_TRACE(command.command);
            SCOPED_TRACE(static_cast<int>(place));
            const bool compresses = QLatin1String(command.command) == QLatin1String("menucompress");
            const QString name = compresses ? QStringLiteral("x.zrv") : QStringLiteral("x.mdb");
            const QString deep = base + QStringLiteral("/deep") + QString::number(++made);
            QString folder = deep;
            std::unique_ptr<FullDisk> disk;
            if (place == Place::FullDisk) {
                disk = std::make_unique<FullDisk>(folder);
                ASSERT_TRUE(disk->mounted()) << disk->why().toStdString();
                disk->fill();
            } else {
                folder = pathOfLength(deep, place == Place::FolderOf482Bytes ? 482 : 483, QString());
                ASSERT_TRUE(QDir().mkpath(folder));
            }
            const QString chosen = folder + u'/' + name;
            const QStringList beside = entriesOf(folder);
            {
                const AsOrdinaryUser user;
                f.chooser.push(theirs.path);
                trigger(QStringLiteral("menudakai"));
                expectOpen(theirs.path);
                f.prompter.clear();
                f.chooser.push(chosen);
                trigger(QString::fromLatin1(command.command));
            }
            QString refusal;
            if (place == Place::FolderOf483Bytes)
                refusal =
                    QStringLiteral("文件 %1 无法读写（路径太长）。").arg(QDir::toNativeSeparators(chosen));
            if (place == Place::FullDisk)
                refusal =
                    compresses
                        ? QStringLiteral("文件夹 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(folder))
                        : QStringLiteral("文件 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(chosen));
            if (refusal.isEmpty()) {
                for (const auto& message : f.prompter.asked())
                    EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
                expectOpen(compresses ? theirs.path : chosen);
                if (compresses) {
                    EXPECT_TRUE(contents(chosen).startsWith("\x1f\x8b"));
                } else if (f.ctx.ProjectDatabase) {
                    EXPECT_EQ(f.ctx.ProjectDatabase->count(QStringLiteral("logged")), 3);
                }
            } else {
                expectRefusedBeforeTheQuestion(false, command.title, command.said + refusal);
                expectOpen(theirs.path);
            }
            // The copy 另存为 opened is its only file there once closed.
            closeAll();
            EXPECT_EQ(entriesOf(folder), refusal.isEmpty() ? QStringList{name} : beside);
            // compressFile judges the name as it reads the project, whoever calls it.
            if (compresses && place == Place::FolderOf483Bytes) {
                try {
                    const AsOrdinaryUser user;
                    (void)compressFile(theirs.path, chosen);
                    ADD_FAILURE() << "compressed";
                } catch (const FileRefusedError& e) {
                    EXPECT_EQ(QString::fromUtf8(e.what()), refusal);
                }
                EXPECT_EQ(entriesOf(folder), beside);
            }

            disk.reset();
            ASSERT_TRUE(QDir(deep).removeRecursively());
        }
    }
}

// Another user's project in write-ahead-log mode, closed by its owner (no log beside it), in a shared
// folder the user may write (the owner's, open to all with the sticky bit), the project 0644: the user
// may only read it. 打开工程, 另存为 and 压缩工程文件 read it and leave nothing of the user's beside it (no
// -wal or -shm its owner could not write), the project byte for byte as it was.
TEST_F(ReplacingFilesTest, AReadOfAnotherUsersProjectInLogModeLeavesNothingBesideIt) {
    const QString folder = f.folder.file(QStringLiteral("shared"));
    const QString project = logModeProjectIn(folder);
    ASSERT_EQ(contents(project).mid(18, 2), QByteArray("\x02\x02"));
    setFileMode(project, 0644);
    giveToAnother(project);
    makeAnothersStickyFolder(folder);
    const QByteArray before = contents(project);
    const QStringList beside{QStringLiteral("p.mdb")};
    ASSERT_EQ(entriesOf(folder), beside);

    const AsOrdinaryUser user;
    const struct {
        const char* command;
        QString chosen;
        QString opened;  // the project open after it
    } commands[] = {
        {"menudakai", project, project},
        {"menubaocun", f.folder.file(QStringLiteral("copy.mdb")), f.folder.file(QStringLiteral("copy.mdb"))},
        {"menucompress", f.folder.file(QStringLiteral("copy.zrv")), project},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.command);
        if (QLatin1String(command.command) != QLatin1String("menudakai")) {
            f.chooser.push(project);
            trigger(QStringLiteral("menudakai"));
            expectOpen(project);
        }
        f.prompter.clear();
        f.chooser.push(command.chosen);
        trigger(QString::fromLatin1(command.command));
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
        expectOpen(command.opened);
        closeAll();
        EXPECT_EQ(entriesOf(folder), beside);
        EXPECT_EQ(contents(project), before);
        EXPECT_EQ(fileOwner(project), QStringLiteral("65534:65534"));
    }
}

// A project in write-ahead-log mode whose folder the user may not write, the project itself writable
// and nothing beside it: SQLite cannot make the log there. 打开工程 names the folder as read-only, not
// the project, which stays as it was with nothing beside it. (The copies' read: CopyFileReplacing.)
TEST_F(ReplacingFilesTest, OpeningALogModeProjectInAFolderTheUserMayNotWriteNamesTheFolder) {
    const QString folder = f.folder.file(QStringLiteral("kept"));
    const QString project = logModeProjectIn(folder);
    setFileMode(project, 0666);
    const QByteArray before = contents(project);
    setFileMode(folder, 0555);
    {
        const AsOrdinaryUser user;
        f.chooser.push(project);
        trigger(QStringLiteral("menudakai"));
    }
    setFileMode(folder, 0755);
    EXPECT_EQ(lastTitle(), QStringLiteral("打开文件"));
    EXPECT_TRUE(!f.prompter.asked().empty() && f.prompter.asked().back().icon == Prompter::Icon::Critical);
    EXPECT_EQ(lastText().toStdString(),
              QStringLiteral("文件有错误，请改正！\n文件夹 %1 是只读的。")
                  .arg(QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath()))
                  .toStdString());
    expectNoProject();
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("p.mdb")});
    EXPECT_EQ(contents(project), before);
}

}  // namespace

// A destination that is no plain file (a fifo, a socket, a device node, a link to a device) is refused
// by every command that writes a file at once, before it asks whether to replace it and before the
// open project closes, naming it where it really is: 新建工程, 另存为, 压缩工程文件, 打开压缩工程's
// expanded copy and the export. It stays what it was, nothing is left beside it, no fifo is waited on,
// and the open project stays open as it was.
TEST_F(ReplacingFilesTest, EveryCommandRefusesADestinationThatIsNoPlainFileBeforeItAsks) {
    for (const Destined& command : everyCommandWritingADestination()) {
        for (const NoPlainFile kind : kNoPlainFiles) {
            SCOPED_TRACE(command.command);
            SCOPED_TRACE(static_cast<int>(kind));
            const QString open = openNewProject(QStringLiteral("open.mdb"));
            const QByteArray openBefore = contents(open);
            makeNoPlainFile(command.destination, kind);
            const QString where = whereNoPlainFileIs(command.destination, kind);
            struct stat before {};
            ASSERT_EQ(::lstat(QFile::encodeName(where).constData(), &before), 0);
            const QString folder = QFileInfo(command.destination).path();
            const QStringList beside = entriesOf(folder);
            f.prompter.clear();
            const bool asksToLeave = agreeToLeave(command.command);
            {
                const FifosWatched fifos(folder);
                if (QLatin1String(command.command) == QLatin1String("formtoexcel")) {
                    showExport(QFileInfo(command.destination).fileName());
                    exporting->Command2[0]->click();
                } else {
                    f.chooser.push(command.chosen.isEmpty() ? command.destination : command.chosen);
                    trigger(QString::fromLatin1(command.command));
                }
                EXPECT_FALSE(fifos.waitedOn());
            }
            expectRefusedBeforeTheQuestion(asksToLeave, command.title,
                                           command.said + QStringLiteral("文件 %1 无法读写（不是普通文件）。")
                                                              .arg(QDir::toNativeSeparators(where)));
            expectOpen(open);
            EXPECT_EQ(contents(open), openBefore);
            struct stat after {};
            EXPECT_EQ(::lstat(QFile::encodeName(where).constData(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(entriesOf(folder), beside);

            closeAll();
            for (const QString& made : {command.destination, where, open}) QFile::remove(made);
        }
    }
}

// A colleague works in another user's project, open in the owner's folder, and names a file there as
// the destination: in a folder he may not write (as an ordinary user) a file there or a name no file
// has, or in the owner's shared folder with the sticky bit a file there of the owner's. 新建工程,
// 另存为, 压缩工程文件, 打开压缩工程's expanded copy (the work folder being such a folder), the export,
// and 压缩工程数据库 and 修复工程数据库 of the open project refuse it at once, in the words the write
// itself would use, naming the folder: before they ask whether to replace the file or to close the
// project, before any statement reads the project, and with the project and its windows open as they
// were. Nothing is written there.
TEST_F(ReplacingFilesTest, EveryCommandRefusesAFolderThatTakesNoFileBeforeItAsksOrReads) {
    const QString folder = f.folder.file(QStringLiteral("owner"));
    const QString open = folder + QStringLiteral("/open.mdb");
    const QString workFolder = f.ctx.TempFolder;
    f.ctx.TempFolder = folder + u'/';
    std::vector<Destined> commands = everyCommandWritingADestination();
    for (Destined& command : commands)
        command.destination = folder + u'/' + QFileInfo(command.destination).fileName();
    commands.push_back({"menuyasuogongcheng", QStringLiteral("压缩数据库"),
                        QStringLiteral("压缩数据库出错! "), open, QString(), true});
    commands.push_back({"menuxiufugongcheng", QStringLiteral("修复数据库"),
                        QStringLiteral("修复数据库出错! "), open, QString(), true});
    const struct {
        const char* what;
        bool shared;   // the owner's shared folder with the sticky bit, else a folder he may not write
        bool newName;  // no file at the destination
    } folders[] = {
        {"a folder he may not write, a file there", false, false},
        {"a folder he may not write, a name no file has", false, true},
        {"the owner's shared folder with the sticky bit, the owner's file there", true, false},
    };
    for (const auto& [what, shared, newName] : folders) {
        for (const Destined& command : commands) {
            // The open project's own compaction and repair never write under a new name.
            if (newName && command.destination == open) continue;
            SCOPED_TRACE(command.command);
            SCOPED_TRACE(what);
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), open));
            if (command.destination != open && !newName) {
                if (command.holdsDatabase)
                    ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), command.destination));
                else
                    writeFile(command.destination, "earlier");
            }
            for (const QString& file : {open, command.destination})
                if (QFileInfo::exists(file)) setFileMode(file, 0666);
            f.chooser.push(open);
            trigger(QStringLiteral("menudakai"));
            ASSERT_TRUE(f.ctx.ProjectIsOpen);
            QWidget* shown = window->showModeless(QStringLiteral("Formzgs"), [] { return new QWidget; });
            const bool exports = QLatin1String(command.command) == QLatin1String("formtoexcel");
            if (exports) showExport(QFileInfo(command.destination).fileName());
            QString refusal;
            if (shared) {
                for (const QString& file : {open, command.destination}) giveToAnother(file);
                makeAnothersStickyFolder(folder);
                refusal =
                    QStringLiteral("文件夹 %1 无法读写（不允许替换其中的文件 %2）。")
                        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(command.destination));
            } else {
                setFileMode(folder, 0555);
                refusal = QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(folder));
            }
            const QByteArray destinationBefore = contents(command.destination);
            const QByteArray openBefore = contents(open);
            const QStringList beside = entriesOf(folder);
            f.prompter.clear();
            const bool asksToLeave = agreeToLeave(command.command);
            // To replace the file there, or to close the project for its compaction, were it asked.
            f.prompter.push(Answer::Yes);
            int read = 0;
            setStatementWatch([&](Database& db, const QString&) { read += db.path() == open ? 1 : 0; });
            {
                const AsOrdinaryUser user;
                if (exports) {
                    exporting->Command2[0]->click();
                } else {
                    f.chooser.push(command.chosen.isEmpty() ? command.destination : command.chosen);
                    trigger(QString::fromLatin1(command.command));
                }
            }
            setStatementWatch({});
            setFileOwner(folder, ::geteuid(), ::getegid());
            setFileMode(folder, 0755);
            expectRefusedBeforeTheQuestion(asksToLeave, command.title, command.said + refusal);
            EXPECT_EQ(read, 0) << "statements read the project";
            expectOpen(open);
            EXPECT_EQ(window->windows().find(QStringLiteral("Formzgs")), shown);
            if (exports) {
                EXPECT_TRUE(exporting->isVisible());
            }
            EXPECT_EQ(contents(command.destination), destinationBefore);
            EXPECT_EQ(QFileInfo::exists(command.destination), !newName);
            EXPECT_EQ(contents(open), openBefore);
            EXPECT_EQ(entriesOf(folder), beside);

            closeAll();
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
    }
    f.ctx.TempFolder = workFolder;
}

// Only what the write would meet is refused before it: in the owner's shared folder with the sticky bit
// a file of the user's own is replaced by 另存为 after its question, and a name no file has is written
// without one; and in a folder he may not write 另存为 onto the open project itself, which writes
// nothing, opens it again (as an ordinary user).
TEST_F(ReplacingFilesTest, AFolderIsRefusedOnlyWhereTheWriteWouldBe) {
    const QString folder = f.folder.file(QStringLiteral("owner"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString open = folder + QStringLiteral("/open.mdb");
    const QString mine = folder + QStringLiteral("/mine.mdb");
    const QString named = folder + QStringLiteral("/new.mdb");
    for (const QString& file : {open, mine})
        ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), file));
    const struct {
        const char* what;
        QString chosen;
        bool shared;
    } cases[] = {
        {"his own file in the shared folder", mine, true},
        {"a name no file has in the shared folder", named, true},
        {"the open project itself in a folder he may not write", open, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.chooser.push(open);
        trigger(QStringLiteral("menudakai"));
        if (c.shared)
            makeAnothersStickyFolder(folder);
        else
            setFileMode(folder, 0555);
        f.prompter.clear();
        const bool replaces = QFileInfo::exists(c.chosen);
        if (replaces) f.prompter.push(Answer::Yes);  // to replace the file there
        f.chooser.push(c.chosen);
        {
            const AsOrdinaryUser user;
            trigger(QStringLiteral("menubaocun"));
        }
        setFileOwner(folder, ::geteuid(), ::getegid());
        setFileMode(folder, 0755);
        if (replaces) {
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            EXPECT_EQ(lastText(), QStringLiteral("文件已存在,是否覆盖?"));
        } else {
            EXPECT_TRUE(f.prompter.asked().empty()) << lastText().toStdString();
        }
        expectOpen(c.chosen);
        closeAll();
    }
}

// Anything but a plain file or a link at a journal's name of a project to be made (a fifo SQLite would
// wait on for ever, a socket, a device, a folder), where a project already stands: 新建工程, 另存为 and
// 打开压缩工程's expanded copy refuse it naming it, in the words 打开工程 uses for it, before they ask
// whether to replace the project and before the open project closes, which stays open as it was. No
// fifo is waited on, nothing is written, and what stands there stays.
TEST_F(ReplacingFilesTest, NoPlainFileAtAJournalsNameIsRefusedBeforeTheCommandAsks) {
    enum class Kind { Fifo, Socket, Device, Folder };
    bool noDevice = false;
    for (const Destined& command : everyCommandWritingADestination()) {
        if (!command.holdsDatabase) continue;
        for (const Kind kind : {Kind::Fifo, Kind::Socket, Kind::Device, Kind::Folder}) {
            for (const char* suffix : kJournalSuffixes) {
                SCOPED_TRACE(command.command);
                SCOPED_TRACE(static_cast<int>(kind));
                SCOPED_TRACE(suffix);
                const QString journal = command.destination + QLatin1String(suffix);
                try {
                    if (kind == Kind::Folder)
                        ASSERT_TRUE(QDir().mkpath(journal));
                    else
                        makeNoPlainFile(journal, kind == Kind::Fifo     ? NoPlainFile::Fifo
                                                 : kind == Kind::Socket ? NoPlainFile::Socket
                                                                        : NoPlainFile::Device);
                } catch (const std::runtime_error&) {
                    // Only root makes a device node.
                    ASSERT_EQ(kind, Kind::Device);
                    noDevice = true;
                    continue;
                }
                ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), command.destination));
                const QByteArray destinationBefore = contents(command.destination);
                struct stat before {};
                ASSERT_EQ(::lstat(QFile::encodeName(journal).constData(), &before), 0);
                const QString open = openNewProject(QStringLiteral("open.mdb"));
                const QByteArray openBefore = contents(open);
                const QString folder = QFileInfo(command.destination).path();
                const QStringList beside = entriesOf(folder);
                f.prompter.clear();
                const bool asksToLeave = agreeToLeave(command.command);
                f.prompter.push(Answer::Yes);  // to replace the project there, were it asked
                f.chooser.push(command.chosen.isEmpty() ? command.destination : command.chosen);
                {
                    const FifosWatched fifos(folder);
                    trigger(QString::fromLatin1(command.command));
                    EXPECT_FALSE(fifos.waitedOn());
                }
                expectRefusedBeforeTheQuestion(
                    asksToLeave, command.title,
                    command.said + QStringLiteral("文件 %1 无法读写（不是普通文件）。")
                                       .arg(QDir::toNativeSeparators(journal)));
                expectOpen(open);
                EXPECT_EQ(contents(open), openBefore);
                EXPECT_EQ(contents(command.destination), destinationBefore);
                EXPECT_EQ(entriesOf(folder), beside);
                struct stat after {};
                EXPECT_EQ(::lstat(QFile::encodeName(journal).constData(), &after), 0);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_ino, before.st_ino);

                closeAll();
                if (kind == Kind::Folder) QDir().rmdir(journal);
                for (const QString& made : {journal, command.destination, open}) QFile::remove(made);
            }
        }
    }
    if (noDevice) GTEST_SKIP() << "a device node needs root";
}

// A name ending in a slash (q.mdb/) is a folder's, by which no file is made, whether nothing or a
// project stands at q.mdb: 新建工程, 另存为 and 压缩工程文件 refuse it at once, naming it, before they
// ask whether to replace it and before the open project closes, which stays open as it was; nothing is
// made, and a project at q.mdb stays as it was.
TEST_F(ReplacingFilesTest, ANameEndingInASlashIsRefusedBeforeTheCommandAsks) {
    const std::vector<Titled> commands = commandsWritingTheFileChosen();
    const QString named = f.folder.file(QStringLiteral("q.mdb"));
    for (const auto& command : commands) {
        for (const bool projectThere : {false, true}) {
            SCOPED_TRACE(command.command);
            SCOPED_TRACE(projectThere ? "a project at the name" : "nothing at the name");
            if (projectThere) {
                ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), named));
            }
            const QByteArray namedBefore = contents(named);
            const QString open = openNewProject(QStringLiteral("open.mdb"));
            const QByteArray openBefore = contents(open);
            const QStringList beside = entriesOf(f.folder.path());
            f.prompter.clear();
            const bool asksToLeave = agreeToLeave(command.command);
            f.chooser.push(named + u'/');
            trigger(QString::fromLatin1(command.command));
            expectRefusedBeforeTheQuestion(
                asksToLeave, command.title,
                command.said + QStringLiteral("文件 %1/ 无法读写（是文件夹的名称，不是文件的名称）。")
                                   .arg(QDir::toNativeSeparators(named)));
            expectOpen(open);
            EXPECT_EQ(contents(open), openBefore);
            EXPECT_EQ(contents(named), namedBefore);
            EXPECT_EQ(entriesOf(f.folder.path()), beside);

            closeAll();
            for (const QString& file : {named, open}) QFile::remove(file);
        }
    }
}

// The program's own databases in its folder are no destination of any command, whatever name leads to
// them: the template every new project is made from (a compressed file written over it would make every
// later 新建工程 fail, a project expanded over it would start every later one from that project) and a
// shared database. 新建工程, 另存为, 压缩工程文件 and the export refuse them before they ask whether to
// replace them, and 打开压缩工程 a link to them at its expanded copy's name in the work folder, each
// naming the program's file under the command's own text; the open project stays open.
TEST_F(ReplacingFilesTest, NoCommandWritesOverTheProgramsOwnDatabases) {
    const QString operationError = QStringLiteral("您的操作或其他原因出现错误，请改正后再执行");
    const QString refusal = QStringLiteral("不能写入工程或系统数据库文件 %1");
    const QString zrv = f.folder.file(QStringLiteral("link.zrv"));
    ASSERT_TRUE(compressFile(f.folder.newProject(QStringLiteral("packed.mdb")), zrv).synced());
    const struct {
        const char* command;
        QString title;
        QString said;  // the command's own text; %1 the refusal
        QString link;  // a link to the program's file the command is led to
    } commands[] = {
        {"menuxinjian", QStringLiteral("新建工程"), operationError + QStringLiteral("\n%1"),
         f.folder.file(QStringLiteral("link.xlsx"))},
        {"menubaocun", QStringLiteral("另存为"), operationError + QStringLiteral("\n%1"),
         f.folder.file(QStringLiteral("link.xlsx"))},
        {"menucompress", QStringLiteral("压缩工程文件"), operationError + QStringLiteral("\n%1"),
         f.folder.file(QStringLiteral("link.xlsx"))},
        {"formtoexcel", QStringLiteral("输出到EXCEL文件"), QStringLiteral("运行中出现错误,请仔细检查!\n%1"),
         f.folder.file(QStringLiteral("link.xlsx"))},
        {"menuuncompress", QStringLiteral("打开压缩工程"), QStringLiteral("您的文件有问题，请改正!\n%1"),
         f.ctx.TempFolder + QStringLiteral("link.mdb")},
    };
    for (const auto& command : commands) {
        for (const QString& name : {QStringLiteral("newsg.mdb"), QStringLiteral("gongyong.mdb")}) {
            for (const bool throughALink : {false, true}) {
                SCOPED_TRACE(command.command);
                SCOPED_TRACE(name.toStdString());
                SCOPED_TRACE(throughALink ? "through a link" : "by its name");
                const bool exports = QLatin1String(command.command) == QLatin1String("formtoexcel");
                const bool expands = QLatin1String(command.command) == QLatin1String("menuuncompress");
                // The export names its workbook with the workbook's ending, 打开压缩工程 its copy after the
                // compressed file in the work folder: only a link leads them there.
                if ((exports || expands) && !throughALink) continue;
                const QString program = f.folder.file(name);
                const QString& link = command.link;
                if (throughALink) {
                    ASSERT_TRUE(QFile::link(program, link));
                }
                const QByteArray programBefore = contents(program);
                const QString open = openNewProject(QStringLiteral("open.mdb"));
                f.prompter.clear();
                const bool asksToLeave = agreeToLeave(command.command);
                if (exports) {
                    showExport(QFileInfo(link).fileName());
                    exporting->Command2[0]->click();
                } else {
                    f.chooser.push(expands ? zrv : throughALink ? link : program);
                    trigger(QString::fromLatin1(command.command));
                }
                expectRefusedBeforeTheQuestion(
                    asksToLeave, command.title,
                    command.said.arg(refusal.arg(QDir::toNativeSeparators(program))));
                expectOpen(open);
                EXPECT_EQ(contents(program), programBefore);

                closeAll();
                for (const QString& made : {link, open}) QFile::remove(made);
            }
        }
    }
}

// SQLite opens no database whose path with "-journal" passes its limit of 512 bytes: a project's path of
// 505 bytes or more cannot be opened; nor, whatever file it leads to, one given by a path of 512 bytes
// or more, which SQLite walks link by link in the same room, nor one whose walk meets such a link on the
// way (a short link to it). 新建工程 and 另存为 refuse such a path as too long before anything is
// written, the open project kept, naming it where it really is (also reached through a short link) or
// the long link (given, or met through a short link; the short file it leads to stays as it was);
// 打开工程 of a project there says the same; and 打开压缩工程 in a work folder deep enough says it of the
// compressed file the user chose, also where only its copy's partial file (named with more characters
// than a short name) would pass the limit, and writes nothing into the work folder. 504 bytes, and a
// link of 511 bytes to a short file (given, or through a short link), are made, opened and written.
TEST_F(ReplacingFilesTest, APathSQLiteCannotOpenIsRefusedBeforeAnythingIsWritten) {
    const QString base = QFileInfo(f.folder.path()).canonicalFilePath();
    const QString workFolder = f.ctx.TempFolder;
    const struct {
        const char* command;
        QString title;
        QString said;
        bool keepsProject;  // when refused
    } commands[] = {
        {"menuxinjian", QStringLiteral("新建工程"),
         QStringLiteral("您的操作或其他原因出现错误，请改正后再执行\n"), true},
        {"menubaocun", QStringLiteral("另存为"),
         QStringLiteral("您的操作或其他原因出现错误，请改正后再执行\n"), true},
        {"menudakai", QStringLiteral("打开文件"), QStringLiteral("文件有错误，请改正！\n"), false},
        {"menuuncompress", QStringLiteral("打开压缩工程"), QStringLiteral("您的文件有问题，请改正!\n"), true},
    };
    enum class Named { Directly, ShortName, ShortLinkToIt, LongLinkToAShortFile, ShortLinkToALongLink };
    const struct {
        int bytes;  // of the long path: the project's, or the link's
        Named named;
        bool refused;
    } paths[] = {
        {504, Named::Directly, false},
        {505, Named::Directly, true},
        {500, Named::ShortName, true},
        {504, Named::ShortLinkToIt, false},
        {505, Named::ShortLinkToIt, true},
        {511, Named::LongLinkToAShortFile, false},
        {512, Named::LongLinkToAShortFile, true},
        {511, Named::ShortLinkToALongLink, false},
        {512, Named::ShortLinkToALongLink, true},
    };
    int made = 0;
    for (const auto& command : commands) {
        for (const auto& path : paths) {
            SCOPED_TRACE(command.command);
            SCOPED_TRACE(path.bytes);
            SCOPED_TRACE(static_cast<int>(path.named));
            const bool expands = QLatin1String(command.command) == QLatin1String("menuuncompress");
            const bool linked = path.named != Named::Directly && path.named != Named::ShortName;
            // Only a copy is named by a partial file first; the expanded copy's name is the program's.
            if ((path.named == Named::ShortName && !expands) || (linked && expands)) continue;
            const QString deep = base + QStringLiteral("/deep") + QString::number(++made);
            QString project = pathOfLength(deep, path.bytes, QStringLiteral(".mdb"));
            if (path.named == Named::ShortName) {
                const QString folder = pathOfLength(deep, path.bytes - 6, QString());
                ASSERT_TRUE(QDir().mkpath(folder));
                project = folder + QStringLiteral("/x.mdb");
            }
            ASSERT_EQ(QFile::encodeName(project).size(), path.bytes);
            const QString folder = QFileInfo(project).path();
            QString chosen = project;
            QString real = project;  // where the file is
            if (path.named == Named::ShortLinkToIt || path.named == Named::ShortLinkToALongLink) {
                chosen = base + QStringLiteral("/link%1.mdb").arg(made);
                ASSERT_TRUE(QFile::link(project, chosen));
            }
            if (path.named == Named::LongLinkToAShortFile || path.named == Named::ShortLinkToALongLink) {
                real = base + QStringLiteral("/short%1.mdb").arg(made);
                ASSERT_TRUE(QFile::link(real, project));
            }
            if (expands) {
                f.ctx.TempFolder = folder + u'/';
                chosen = f.folder.file(QFileInfo(project).completeBaseName() + QStringLiteral(".zrv"));
                ASSERT_TRUE(compressFile(markedProject(QStringLiteral("source.mdb")), chosen).synced());
            }
            // A link leads to a project there, which the commands that make one are to replace.
            if (QLatin1String(command.command) == QLatin1String("menudakai") || linked) {
                ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), real));
            }
            const QByteArray realBefore = contents(real);
            const QStringList beside = entriesOf(folder);
            const QString open = openNewProject(QStringLiteral("open.mdb"));
            f.prompter.clear();
            const bool asksToLeave = agreeToLeave(command.command);
            if (linked) f.prompter.push(Answer::Yes);  // to replace the project there
            f.chooser.push(chosen);
            trigger(QString::fromLatin1(command.command));
            if (path.refused) {
                expectRefusedBeforeTheQuestion(
                    asksToLeave, command.title,
                    command.said + QStringLiteral("文件 %1 无法读写（路径太长）。")
                                       .arg(QDir::toNativeSeparators(expands ? chosen : project)));
                if (command.keepsProject)
                    expectOpen(open);
                else
                    expectNoProject();
                EXPECT_EQ(entriesOf(folder), beside);
                EXPECT_EQ(contents(real), realBefore);
            } else {
                for (const auto& message : f.prompter.asked())
                    EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
                expectOpen(expands ? project : chosen);
                EXPECT_NO_THROW(f.ctx.ProjectDatabase->exec(QStringLiteral("CREATE TABLE written (a TEXT)")));
            }

            closeAll();
            f.ctx.TempFolder = workFolder;
            for (const QString& file : {open, chosen, real}) QFile::remove(file);
            ASSERT_TRUE(QDir(deep).removeRecursively());
        }
    }
}

// Only a database's journals are judged: beside a compressed project or a workbook being replaced, the
// user's files at the names SQLite would give a journal (x.zrv-journal, x.xlsx-wal) are the user's,
// notes or a project saved there alike. 压缩工程文件 and the export replace the file and leave each of
// them byte for byte.
TEST_F(ReplacingFilesTest, NothingAtAJournalsNameBesideACompressedFileOrAWorkbookIsTouched) {
    const QByteArray project = contents(f.folder.file(QStringLiteral("newsg.mdb")));
    for (const Command& command : everyCommandWithTheExport(0644)) {
        if (command.becomes != Becomes::Compressed && command.becomes != Becomes::Workbook) continue;
        for (const bool projects : {false, true}) {
            SCOPED_TRACE(command.name);
            SCOPED_TRACE(projects ? "projects" : "notes");
            const auto kept = [&](const char* suffix) {
                return projects ? project : QByteArray("notes ") + suffix;
            };
            for (const char* suffix : kJournalSuffixes)
                writeFile(command.destination + QLatin1String(suffix), kept(suffix));
            command.prepare();
            command.run();
            for (const auto& message : f.prompter.asked())
                EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
            expectBecame(command.becomes, command.destination, {});
            for (const char* suffix : kJournalSuffixes)
                EXPECT_EQ(contents(command.destination + QLatin1String(suffix)), kept(suffix));

            closeAll();
            f.prompter.clear();
            for (const char* suffix : kJournalSuffixes)
                QFile::remove(command.destination + QLatin1String(suffix));
        }
    }
}

// A name that is only a journal's ending ("-journal", "-wal") belongs to no file beside it: 新建工程 and
// 另存为 save a project under it as under any name, and it opens and takes a write.
TEST_F(ReplacingFilesTest, ANameThatIsOnlyAJournalsEndingIsSavedAsAnyName) {
    for (const char* command : {"menuxinjian", "menubaocun"}) {
        for (const QString& name : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
            SCOPED_TRACE(command);
            SCOPED_TRACE(name.toStdString());
            const QString destination = f.folder.file(name);
            openNewProject(QStringLiteral("open.mdb"));
            f.prompter.clear();
            if (QLatin1String(command) == QLatin1String("menuxinjian")) f.prompter.push(Answer::Yes);
            f.chooser.push(destination);
            trigger(QString::fromLatin1(command));
            for (const auto& message : f.prompter.asked())
                EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
            expectOpen(destination);
            EXPECT_NO_THROW(f.ctx.ProjectDatabase->exec(QStringLiteral("CREATE TABLE written (a TEXT)")));

            closeAll();
            QFile::remove(destination);
        }
    }
}
