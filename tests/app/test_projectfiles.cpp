/*
 * Tests the main window's project file actions: new from a template, open, reopen from the recent
 * list, open a compressed project, and save-as. Each test scripts the fixture's prompter and file
 * chooser by pushing answers and paths before it triggers an action; they are used in push order,
 * and every question and chooser request is recorded for later checks. expectOpen and
 * expectNoProject check which project the context holds, and the recent list is checked by entry.
 * Several tests spoil files on disk, through damage, missing tables, failing reads or hot
 * journals, then check that the message names the cause and that no project stays open.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <functional>

#include "app/compressedfile.h"
#include "app/panehost.h"
#include "app/projectfiles.h"
#include "app/recentfiles.h"
#include "mainwindowfixture.h"
#include "projectfilesamples.h"
#include "support/failingreads.h"

using namespace zv;
using Answer = Prompter::Answer;

namespace {

class ProjectFilesTest : public test::MainWindowTest {
  protected:
    // Marks a project file so that a later copy or replacement shows.
    void mark(const QString& table) {
        // Runs on the window's own connection, so the new table lands in the file the window holds
        // open at that moment.
        f.ctx.ProjectDatabase->exec(QStringLiteral("CREATE TABLE %1 (a INTEGER)").arg(table));
    }
    bool fileHasTable(const QString& path, const QString& table) {
        // Opens a connection of its own, apart from the window's, so it can also look into a file
        // that is not the open project.
        auto db = Database::open(path);
        return db->hasTable(table);
    }
};

TEST_F(ProjectFilesTest, NewProjectCopiesTheTemplateAndOpensIt) {
    // With no path pushed, the chooser answers as cancelled but still records the request, so the
    // title and filter can be checked from this first run.
    trigger(QStringLiteral("menuxinjian"));  // dialog cancelled
    EXPECT_FALSE(f.ctx.ProjectIsOpen);
    ASSERT_EQ(f.chooser.requests().size(), 1u);
    EXPECT_EQ(f.chooser.requests()[0].title, QStringLiteral("新建工程造价文件"));
    EXPECT_EQ(f.chooser.requests()[0].filter, QStringLiteral("造价文件(*.mdb)|*.mdb"));
    EXPECT_TRUE(f.prompter.asked().empty());

    const QString path = f.folder.file(QStringLiteral("dam.mdb"));
    f.chooser.push(path);
    trigger(QStringLiteral("menuxinjian"));
    expectOpen(path);
    // Without an open project to leave and with a file that does not yet exist, neither the leave
    // question nor the overwrite question comes up.
    EXPECT_TRUE(f.prompter.asked().empty()) << "no question without an open project or an existing file";
}

TEST_F(ProjectFilesTest, NewProjectWhileOneIsOpenAsksFirstAndThenAboutReplacing) {
    const QString open = openNewProject(QStringLiteral("open.mdb"));
    const QString other = f.folder.newProject(QStringLiteral("other.mdb"));
    {
        // Kept in its own block so this handle to other goes out of scope before the window acts
        // on the file.
        auto db = Database::open(other);
        db->exec(QStringLiteral("CREATE TABLE marker (a INTEGER)"));
    }
    // Drops the questions openNewProject recorded, so asked()[0] is the first question of the next
    // trigger.
    f.prompter.clear();

    f.prompter.push(Answer::No);
    trigger(QStringLiteral("menuxinjian"));
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("新建造价工程文件"));
    EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("现有工程正在使用,是否新建其他工程?"));
    EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Exclamation);
    expectOpen(open);

    f.prompter.push(Answer::Yes);
    // The second answer goes to the overwrite question; No must leave both the open project and
    // the other file's marker untouched.
    f.prompter.push(Answer::No);
    f.chooser.push(other);
    trigger(QStringLiteral("menuxinjian"));
    EXPECT_EQ(lastText(), QStringLiteral("文件已存在,是否覆盖?"));
    EXPECT_EQ(lastTitle(), QStringLiteral("新建工程造价文件"));
    expectOpen(open);
    EXPECT_TRUE(fileHasTable(other, QStringLiteral("marker")));

    f.prompter.push(Answer::Yes);
    f.prompter.push(Answer::Yes);
    f.chooser.push(other);
    trigger(QStringLiteral("menuxinjian"));
    expectOpen(other);
    // The marker is gone, so the template was copied over the file rather than the old file being
    // reopened.
    EXPECT_FALSE(f.ctx.ProjectDatabase->hasTable(QStringLiteral("marker"))) << "a fresh copy of the template";
}

TEST_F(ProjectFilesTest, NewProjectOntoTheOpenFileItselfClosesItBeforeCopying) {
    const QString path = openNewProject(QStringLiteral("self.mdb"));
    // The marker tells whether the file reopened afterwards is the old content or a fresh template
    // copy.
    mark(QStringLiteral("marker"));
    f.prompter.push(Answer::Yes);
    f.prompter.push(Answer::Yes);
    f.chooser.push(path);
    trigger(QStringLiteral("menuxinjian"));
    // For this to pass, the open file must be released before the template is copied over it, and
    // then opened again.
    expectOpen(path);
    EXPECT_FALSE(f.ctx.ProjectDatabase->hasTable(QStringLiteral("marker")));
}

TEST_F(ProjectFilesTest, NewProjectHidesThePanesOnlyForANewFile) {
    openNewProject(QStringLiteral("a.mdb"));
    window->showPane(QStringLiteral("f1"));
    const QString existing = f.folder.newProject(QStringLiteral("b.mdb"));
    f.prompter.push(Answer::Yes);
    // Two answers: leave the open project, then overwrite the existing b.mdb.
    f.prompter.push(Answer::Yes);
    f.chooser.push(existing);
    trigger(QStringLiteral("menuxinjian"));
    // Pane f1 is checked as pane 1; overwriting an existing file keeps it shown.
    EXPECT_TRUE(window->panes().isShown(1));

    // Only one answer here, because c.mdb does not exist and so no overwrite question is asked.
    f.prompter.push(Answer::Yes);
    f.chooser.push(f.folder.file(QStringLiteral("c.mdb")));
    trigger(QStringLiteral("menuxinjian"));
    EXPECT_FALSE(window->panes().isShown(1));
    // A brand-new file hides the pane and also unchecks its menu action, so the two stay in step.
    EXPECT_FALSE(window->action(QStringLiteral("menu_daohang1"))->isChecked());
}

// The template is named with the cause: the file cannot be read.
TEST_F(ProjectFilesTest, ATemplateThatCannotBeCopiedLeavesTheOpenProjectAsItWas) {
    const QString open = openNewProject(QStringLiteral("open.mdb"));
    const QString templateFile = f.folder.file(QStringLiteral("newsg.mdb"));
    // Removing the template from the folder makes the copy step fail with a read error.
    QFile::remove(templateFile);
    f.prompter.clear();
    f.prompter.push(Answer::Yes);
    f.chooser.push(f.folder.file(QStringLiteral("new.mdb")));
    trigger(QStringLiteral("menuxinjian"));
    EXPECT_EQ(lastTitle(), QStringLiteral("新建工程"));
    EXPECT_EQ(lastText(),
              QStringLiteral("您的操作或其他原因出现错误，请改正后再执行\n文件 %1 无法读取（%2）。")
                  .arg(QDir::toNativeSeparators(templateFile), QStringLiteral("找不到它或它所在的文件夹")));
    // The failure is shown with the critical icon, and the project that was open before stays
    // open.
    EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
    expectOpen(open);
}

TEST_F(ProjectFilesTest, NewAndSaveAsNeverReplaceASharedDatabase) {
    const QString open = openNewProject(QStringLiteral("open.mdb"));
    const QString book = f.folder.file(QStringLiteral("GD.mdb"));
    QFile gd(book);
    ASSERT_TRUE(gd.open(QIODevice::ReadOnly));
    // The shared file's bytes are kept so the end of the test can prove that neither refused
    // action wrote to it.
    const QByteArray before = gd.readAll();
    gd.close();
    f.prompter.clear();
    f.prompter.push(Answer::Yes);
    f.prompter.push(Answer::Yes);
    f.chooser.push(book);
    // New onto GD.mdb is refused after both answers, under the new-project title.
    trigger(QStringLiteral("menuxinjian"));
    EXPECT_EQ(lastTitle(), QStringLiteral("新建工程"));
    expectOpen(open);

    // Save-as onto gongyong.mdb is refused under the save-as title without any question being
    // asked first.
    f.chooser.push(f.folder.file(QStringLiteral("gongyong.mdb")));
    trigger(QStringLiteral("menubaocun"));
    EXPECT_EQ(lastTitle(), QStringLiteral("另存为"));
    expectOpen(open);
    ASSERT_TRUE(gd.open(QIODevice::ReadOnly));
    // The reopened shared file has exactly the bytes it had before both attempts.
    EXPECT_EQ(gd.readAll(), before);
}

TEST_F(ProjectFilesTest, OpenProjectAsksAndHidesThePanes) {
    const QString first = openNewProject(QStringLiteral("first.mdb"));
    window->showPane(QStringLiteral("f2"));
    const QString second = f.folder.newProject(QStringLiteral("second.mdb"));
    f.prompter.clear();

    f.prompter.push(Answer::No);
    trigger(QStringLiteral("menudakai"));
    EXPECT_EQ(lastTitle(), QStringLiteral("打开造价工程文件"));
    EXPECT_EQ(lastText(), QStringLiteral("现有工程正在使用,是否打开其他工程?"));
    expectOpen(first);

    f.prompter.push(Answer::Yes);
    // Yes to leaving, but a cancelled chooser must keep the first project open and its pane shown.
    trigger(QStringLiteral("menudakai"));  // dialog cancelled
    EXPECT_EQ(f.chooser.requests().back().title, QStringLiteral("打开工程造价文件"));
    expectOpen(first);
    EXPECT_TRUE(window->panes().isShown(2));

    f.prompter.push(Answer::Yes);
    f.chooser.push(second);
    // Toolbar button 1 runs the same open as menudakai, using the queued Yes and path.
    window->runToolbarButton(1);
    expectOpen(second);
    EXPECT_FALSE(window->panes().isShown(2));
    // The project that was left moves to recent entry 1, behind the one just opened.
    EXPECT_EQ(window->recentFiles().pathOf(1), first);
}

TEST_F(ProjectFilesTest, OpeningAFileThatIsNotADatabaseLeavesNoProjectOpen) {
    openNewProject(QStringLiteral("good.mdb"));
    const QString bad = f.folder.file(QStringLiteral("bad.mdb"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that exists but does not hold a database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    f.prompter.clear();
    f.prompter.push(Answer::Yes);
    f.chooser.push(bad);
    trigger(QStringLiteral("menudakai"));
    EXPECT_EQ(lastTitle(), QStringLiteral("打开文件"));
    EXPECT_EQ(
        lastText(),
        QStringLiteral("文件有错误，请改正！\n文件 %1 不是数据库文件。").arg(QDir::toNativeSeparators(bad)));
    expectNoProject();

    // A missing file fails the same way, naming the cause, and is not created.
    const QString missing = f.folder.file(QStringLiteral("missing.mdb"));
    f.chooser.push(missing);
    trigger(QStringLiteral("menudakai"));
    EXPECT_EQ(lastText(),
              QStringLiteral("文件有错误，请改正！\n文件 %1 无法读取（找不到它或它所在的文件夹）。")
                  .arg(QDir::toNativeSeparators(missing)));
    // A failed open must not leave an empty file behind at the chosen path.
    EXPECT_FALSE(QFile::exists(f.folder.file(QStringLiteral("missing.mdb"))));
    expectNoProject();
}

TEST_F(ProjectFilesTest, ReopenMovesTheEntryToTheTopAndReportsAMissingFile) {
    const QString a = openNewProject(QStringLiteral("a.mdb"));
    const QString b = openNewProject(QStringLiteral("b.mdb"));
    // After three opens the recent list runs c, b, a from entry 0.
    const QString c = openNewProject(QStringLiteral("c.mdb"));
    f.prompter.clear();

    // Opening the first entry's own file leaves the list as it is.
    f.prompter.push(Answer::Yes);
    // Entry 0 is c, the open file itself; it is reopened and the order stays c, b, a.
    trigger(QStringLiteral("mlastfile(0)"));
    expectOpen(c);

    f.prompter.push(Answer::No);
    trigger(QStringLiteral("mlastfile(2)"));
    expectOpen(c);

    f.prompter.push(Answer::Yes);
    trigger(QStringLiteral("mlastfile(2)"));
    // Opening entry 2 moves a to the top, so the list becomes a, c, b.
    expectOpen(a);
    EXPECT_EQ(window->recentFiles().pathOf(1), c);
    EXPECT_EQ(window->recentFiles().pathOf(2), b);

    QFile::remove(b);
    f.prompter.clear();
    trigger(QStringLiteral("mlastfile(2)"));
    // Exactly one question: the missing file is reported before any question about leaving the
    // open project.
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastTitle(), QStringLiteral("打开工程造价文件"));
    EXPECT_EQ(lastText(), QStringLiteral("文件不存在,请检查!"));
    EXPECT_EQ(f.prompter.asked()[0].buttons, Prompter::Buttons::Ok);
    expectOpen(a);
    EXPECT_EQ(window->recentFiles().pathOf(2), b) << "a missing file keeps its entry";
}

TEST_F(ProjectFilesTest, ReopeningADamagedFileEndsWithNoProjectOpen) {
    const QString a = openNewProject(QStringLiteral("a.mdb"));
    openNewProject(QStringLiteral("b.mdb"));
    // Releases the window's connection so the test can overwrite a without the file being held
    // open.
    f.ctx.ProjectDatabase.reset();  // let the test damage a file that is not in use
    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'z'));
    file.close();
    // Reopens b, which is still the context's ProjectPath, so the window again holds a working
    // project.
    f.ctx.ProjectDatabase = Database::open(f.ctx.ProjectPath);
    f.prompter.clear();
    f.prompter.push(Answer::Yes);
    // The list runs b, a, so entry 1 is the damaged a.
    trigger(QStringLiteral("mlastfile(1)"));
    EXPECT_EQ(lastTitle(), QStringLiteral("打开历史文件"));
    EXPECT_EQ(
        lastText(),
        QStringLiteral("您的文件有问题，请改正!\n文件 %1 不是数据库文件。").arg(QDir::toNativeSeparators(a)));
    expectNoProject();
}

TEST_F(ProjectFilesTest, ADamagedOrForeignProjectIsRefusedWithAMessageThatNamesIt) {
    // A damaged file points at repair; a database without a project's tables, which repair cannot
    // give them, is named as no project with the first table it lacks; one whose schema runs
    // expressions of its own says so.
    struct Sample {
        // Name of the sample, also used for its file names and in the trace.
        const char* name;
        // Spoils a freshly made project at the given path, in one of the ways the refusal messages
        // must tell apart.
        std::function<void(const QString&)> spoil;
        // Expected message text, with %1 for the path that is shown.
        QString message;
        // The message of its compressed copy, when the expansion refuses it before the open does.
        QString compressedMessage = QString();
    };
    const Sample samples[] = {
        {"damaged",
         [](const QString& path) {
             test::addThinnedTable(path);
             test::damage(path, test::Damage::FlippedBit);
             // Makes sure the flipped bit is real damage the integrity check sees; otherwise the
             // sample would test nothing.
             ASSERT_NE(test::integrity(path), QStringLiteral("ok"));
         },
         QStringLiteral("工程文件 %1 已损坏,不能打开。\n用 工具 菜单的 修复工程数据库 也许能够恢复它。")},
        {"empty", [](const QString& path) { test::writeFile(path, QByteArray()); },
         QStringLiteral("文件 %1 不是工程文件(没有表 xuanxiang),不能打开。"),
         QStringLiteral("您的文件有问题，请改正!\n文件 %1 中压缩的不是工程数据库。")},
        {"tableless",
         [](const QString& path) {
             test::writeFile(path, QByteArray());
             test::PlainConnection(path).exec(QStringLiteral("CREATE TABLE notes (a TEXT)"));
         },
         QStringLiteral("文件 %1 不是工程文件(没有表 xuanxiang),不能打开。")},
        {"short",
         [](const QString& path) {
             // Both tables are dropped, and the expected message names jinjie, not qita.
             for (const char* table : {"qita", "jinjie"})
                 test::PlainConnection(path).exec(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table));
         },
         QStringLiteral("文件 %1 不是工程文件(没有表 jinjie),不能打开。")},
        {"index",
         [](const QString& path) {
             // The quick check passes an index that disagrees with its table; the open does not.
             test::addThinnedTable(path);
             test::damage(path, test::Damage::StaleIndex);
             // Proves the quick check alone would let this file through, so the refusal has to
             // come from a fuller check.
             ASSERT_TRUE(Database::open(path)->isIntact(Database::Check::Quick));
         },
         QStringLiteral("工程文件 %1 已损坏,不能打开。\n用 工具 菜单的 修复工程数据库 也许能够恢复它。")},
        {"generated",
         [](const QString& path) {
             // A generated column is one of the schema objects that runs an expression of its own.
             test::PlainConnection(path).exec(
                 QStringLiteral("CREATE TABLE extra (a REAL, b REAL AS (a * 2))"));
         },
         QStringLiteral("工程文件 %1 含有本程序不使用的数据库对象(生成列或表达式索引),不能打开。\n"
                        "它可能被其他程序改动过。")},
        {"expression",
         [](const QString& path) {
             // An index on an expression instead of on plain columns is refused in the same way.
             test::PlainConnection(path).exec(
                 QStringLiteral("CREATE INDEX grad6_e ON grad6 (length(hao) * 2)"));
         },
         QStringLiteral("工程文件 %1 含有本程序不使用的数据库对象(生成列或表达式索引),不能打开。\n"
                        "它可能被其他程序改动过。")},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const QString name = QString::fromLatin1(sample.name);
        // Each sample gets fresh files whose names start with the sample's own name.
        const QString path = openNewProject(name + QStringLiteral(".mdb"));
        // Opening a second project makes the spoilt file not the open one, so it can be changed,
        // and puts it at recent entry 1.
        openNewProject(name + QStringLiteral("-other.mdb"));  // the spoilt file is recent entry 1
        sample.spoil(path);
        const QString zrv = f.folder.file(name + QStringLiteral(".zrv"));
        // Compressed by gzip's own writer: 压缩工程文件 refuses a project without its tables.
        test::writeFile(zrv, test::gzip(test::contents(path)));
        // A copy expanded before under the same name may hold edits: a refused stream leaves it be.
        const QString expanded = f.ctx.TempFolder + name + QStringLiteral(".mdb");

        // One route into opening a file, with the title its message must carry and the path that
        // message must name.
        struct Case {
            const char* title;
            std::function<void()> run;
            QString shownPath;
        };
        const Case cases[] = {
            {"打开文件",
             [&] {
                 f.prompter.push(Answer::Yes);  // leave the open project
                 f.chooser.push(path);
                 trigger(QStringLiteral("menudakai"));
             },
             path},
            {"打开历史文件", [&] { trigger(QStringLiteral("mlastfile(1)")); }, path},
            {"打开压缩工程",
             [&] {
                 // Rewritten before each compressed open so the check after the loop sees whether
                 // a refused stream overwrote it.
                 test::writeFile(expanded, "earlier copy");
                 f.prompter.push(Answer::Yes);  // replace the earlier copy
                 f.chooser.push(zrv);
                 trigger(QStringLiteral("menuuncompress"));
             },
             zrv},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title);
            f.prompter.clear();
            c.run();
            EXPECT_EQ(lastTitle(), QString::fromUtf8(c.title));
            // The compressed route expects compressedMessage when a sample sets one, and the plain
            // message otherwise; %1 becomes the shown path with native separators.
            EXPECT_EQ(lastText(),
                      (c.shownPath == zrv && !sample.compressedMessage.isEmpty() ? sample.compressedMessage
                                                                                 : sample.message)
                          .arg(QDir::toNativeSeparators(c.shownPath)));
            EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
            expectNoProject();
        }
        // The earlier expanded copy still holds its text after every refusal.
        EXPECT_EQ(test::contents(expanded), QByteArray("earlier copy"));
        EXPECT_EQ(window->recentFiles().pathOf(1), path) << "the refused file keeps its entry";
        // Matching name* with hidden files included, only the earlier copy may remain in the temp
        // folder, which rules out partial or temporary files left by the expansion.
        EXPECT_EQ(QDir(f.ctx.TempFolder).entryList({name + QStringLiteral("*")}, QDir::Files | QDir::Hidden),
                  QStringList{name + QStringLiteral(".mdb")})
            << "no half-written file left behind";
    }
}

// A read the system refuses while 打开工程 checks the project (EIO, as a failing disk answers; ESTALE,
// as a share gone) is told as the file unreadable with its cause, wherever in the open it comes, and
// no repair is suggested: the file is whole, and opens once the disk reads again. A damaged file is
// still told as damaged, with repair.
TEST_F(ProjectFilesTest, AReadTheDiskRefusesAsTheProjectOpensIsToldUnreadableNotDamaged) {
    const QString path = f.folder.newProject(QStringLiteral("disk.mdb"));
    const auto open = [&](const QString& file) {
        f.prompter.clear();
        if (f.ctx.ProjectIsOpen) f.prompter.push(Answer::Yes);  // leave the open project
        f.chooser.push(file);
        trigger(QStringLiteral("menudakai"));
    };
    test::FailingReads reads;
    // Point 0 lets the first open succeed while counting how many reads an open of this file
    // makes.
    reads.arm(path, 0);
    open(path);
    expectOpen(path);
    const int count = reads.reads();
    // More than ten reads keeps the three points 1, count/2 and count apart; with 40 reads they
    // are 1, 20 and 40.
    ASSERT_GT(count, 10);
    const QString unreadable = QStringLiteral("文件有错误，请改正！\n") + test::UnreadableText(path);
    for (const auto& [failure, error] : {std::pair{"EIO", EIO}, std::pair{"ESTALE", ESTALE}}) {
        for (const int point : {1, count / 2, count}) {
            SCOPED_TRACE(std::string(failure) + " at read " + std::to_string(point));
            // Each run fails exactly one read, at the given point, with the given errno.
            reads.arm(path, point, error);
            open(path);
            EXPECT_TRUE(reads.failed());
            EXPECT_EQ(lastTitle(), QStringLiteral("打开文件"));
            // Every failing point yields the same unreadable text under the open-file title, with
            // no repair hint.
            EXPECT_EQ(lastText(), unreadable);
            expectNoProject();
        }
    }
    reads.disarm();
    // Once disarmed, the same file opens again, showing the failures did not change it.
    open(path);
    expectOpen(path);

    const QString damaged = f.folder.newProject(QStringLiteral("damaged.mdb"));
    test::addThinnedTable(damaged);
    test::damage(damaged, test::Damage::FlippedBit);
    // Shows the contrast: real damage still gets the damaged message with the repair hint.
    open(damaged);
    EXPECT_EQ(lastText(),
              QStringLiteral("工程文件 %1 已损坏,不能打开。\n用 工具 菜单的 修复工程数据库 也许能够恢复它。")
                  .arg(QDir::toNativeSeparators(damaged)));
    expectNoProject();
}

// A project beside a hot journal the user may not roll in (the write a crash cut short in another
// user's project): 打开工程 names what refused as 另存为 of the same project does, the journal, the
// folder or what the folder keeps, where it really is, also when the project is reached through a link
// in another folder; never the project with SQLite's "cannot open" or "I/O error". The journal stays,
// and the refused 另存为 leaves the project open.
TEST_F(ProjectFilesTest, OpenNamesWhatRefusesAHotJournalAsSaveAsDoes) {
    // Another user's project open to all, beside that user's hot journal of the mode given.
    const auto anothers = [](int journalMode) {
        // Leaves the project writable by all, sets the journal's mode, then hands both files to
        // another user.
        return [journalMode](const QString& file) {
            test::setFileMode(file, 0666);
            test::setFileMode(file + QStringLiteral("-journal"), journalMode);
            for (const QString& name : {file, file + QStringLiteral("-journal")}) test::giveToAnother(name);
        };
    };
    const struct {
        const char* what;
        std::function<void(const QString& file)> put;
        // The expected line, filled in by test::told with the project's real path and its folder.
        QString refusal;  // %1 the project where it really is, %2 its folder
    } cases[] = {
        {"another's hot journal the user may not write",
         [&](const QString& file) {
             anothers(0644)(file);
             // A folder open to all leaves the journal's own mode as the only thing that refuses.
             test::setFileMode(QFileInfo(file).path(), 0777);
         },
         QStringLiteral("文件 %1-journal 是只读的。")},
        {"in another's folder the user may not write",
         [&](const QString& file) {
             anothers(0666)(file);
             // Both files are writable, but the folder belongs to another user and cannot be
             // written by the one running.
             test::setFileMode(QFileInfo(file).path(), 0755);
             test::giveToAnother(QFileInfo(file).path());
         },
         QStringLiteral("文件夹 %2 是只读的。")},
        {"in another's folder with the sticky bit",
         [&](const QString& file) {
             anothers(0666)(file);
             // With the sticky bit, a folder owned by another user does not let this user delete
             // the journal inside it.
             test::makeAnothersStickyFolder(QFileInfo(file).path());
         },
         QStringLiteral("文件夹 %2 无法读写（不允许删除其中的日志文件 %1-journal）。")},
        {"a hot journal the user may not read",
         [&](const QString& file) {
             anothers(0600)(file);
             // Mode 0600 on another user's journal keeps this user from reading it.
             test::setFileMode(QFileInfo(file).path(), 0777);
         },
         QStringLiteral("文件 %1-journal 无法读取（没有读取它的权限）。")},
    };
    const QString saveAsLead = QStringLiteral("您的操作或其他原因出现错误，请改正后再执行\n");
    const QString openLead = QStringLiteral("文件有错误，请改正！\n");
    // Each case runs twice, once with the real path and once through a link in another folder; the
    // message must name the real place both times.
    for (const bool throughLink : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(throughLink ? "through a link in another folder" : "chosen where it is");
            const QString folder = f.folder.file(QStringLiteral("place"));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString project = folder + QStringLiteral("/p.mdb");
            // A fresh copy of the template for each run, so earlier runs leave no trace in it.
            ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), project));
            test::addThinnedTable(project);
            QString chosen = project;
            if (throughLink) {
                const QString linked = f.folder.file(QStringLiteral("linked"));
                ASSERT_TRUE(QDir().mkpath(linked));
                chosen = linked + QStringLiteral("/p.mdb");
                ASSERT_TRUE(QFile::link(project, chosen));
            }
            f.chooser.push(chosen);
            trigger(QStringLiteral("menudakai"));
            expectOpen(chosen);
            // The cut-short write leaves the journal that c.put then hands to another user.
            test::leaveCutWrite(project);
            c.put(project);
            const QString journal = project + QStringLiteral("-journal");
            // The journal's bytes are kept so the end of the run can check it was neither rolled
            // back nor removed.
            const QByteArray journalBefore = test::contents(journal);
            const QString refusal = test::told(c.refusal, project, folder);

            f.prompter.clear();
            f.chooser.push(f.folder.file(QStringLiteral("copy.mdb")));
            {
                // Runs the action as the ordinary user only inside this block, so the permissions
                // set above take effect.
                const test::AsOrdinaryUser user;
                trigger(QStringLiteral("menubaocun"));
            }
            // Save-as asks nothing before it fails, so the refusal is the only question.
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            EXPECT_EQ(lastTitle(), QStringLiteral("另存为"));
            EXPECT_EQ(lastText().toStdString(), (saveAsLead + refusal).toStdString());
            // The line after save-as's lead is kept so open can be required to report exactly the
            // same cause.
            const QString saveAsLine = lastText().mid(saveAsLead.size());
            expectOpen(chosen);

            f.prompter.clear();
            f.prompter.push(Answer::Yes);  // to leave the project open
            f.chooser.push(chosen);
            {
                const test::AsOrdinaryUser user;
                trigger(QStringLiteral("menudakai"));
            }
            // Two questions: the answered one about leaving the project, and then the refusal.
            ASSERT_EQ(f.prompter.asked().size(), 2u);
            EXPECT_EQ(lastTitle(), QStringLiteral("打开文件"));
            EXPECT_EQ(lastText().toStdString(), (openLead + saveAsLine).toStdString());
            // Neither generic system cause may show up in place of the named refusal.
            for (const QString& systems : {QStringLiteral("（读写出错）"), QStringLiteral("（无法打开）")})
                EXPECT_FALSE(lastText().contains(systems)) << lastText().toStdString();
            EXPECT_FALSE(
                lastText().contains(QDir::toNativeSeparators(f.folder.file(QStringLiteral("linked")))));
            expectNoProject();
            EXPECT_EQ(test::contents(journal), journalBefore);
            // The refused save-as must not have created the copy.
            EXPECT_FALSE(QFileInfo::exists(f.folder.file(QStringLiteral("copy.mdb"))));

            // Both folders are removed so the next run starts with nothing left from this one;
            // linked only exists in the link runs, which is why its removal is not asserted.
            ASSERT_TRUE(QDir(folder).removeRecursively());
            QDir(f.folder.file(QStringLiteral("linked"))).removeRecursively();
        }
    }
}

TEST_F(ProjectFilesTest, SaveAsContinuesWithTheCopy) {
    const QString original = openNewProject(QStringLiteral("original.mdb"));
    window->showPane(QStringLiteral("f1"));
    f.prompter.clear();

    trigger(QStringLiteral("menubaocun"));  // cancelled
    EXPECT_EQ(f.chooser.requests().back().title, QStringLiteral("另存为..."));
    // The cancelled request still shows that save-as asks the chooser in save mode, under its own
    // title.
    EXPECT_EQ(f.chooser.requests().back().mode, FileChooser::Mode::Save);
    expectOpen(original);

    const QString existing = f.folder.newProject(QStringLiteral("existing.mdb"));
    f.prompter.push(Answer::No);
    f.chooser.push(existing);
    trigger(QStringLiteral("menubaocun"));
    EXPECT_EQ(lastText(), QStringLiteral("文件已存在,是否覆盖?"));
    expectOpen(original);

    mark(QStringLiteral("before"));
    const QString copy = f.folder.file(QStringLiteral("copy.mdb"));
    f.chooser.push(copy);
    // Toolbar button 2 runs save-as; copy.mdb does not exist, so no overwrite question comes up.
    window->runToolbarButton(2);
    expectOpen(copy);
    EXPECT_TRUE(f.ctx.ProjectDatabase->hasTable(QStringLiteral("before")));
    EXPECT_TRUE(window->panes().isShown(1)) << "save as leaves the panes as they are";
    mark(QStringLiteral("after"));
    // After save-as, the window's connection is to the copy, so the new table reaches only the
    // copy.
    EXPECT_FALSE(fileHasTable(original, QStringLiteral("after"))) << "later edits go to the copy only";

    // Onto itself: the file is reopened unchanged.
    f.prompter.push(Answer::Yes);
    f.chooser.push(copy);
    trigger(QStringLiteral("menubaocun"));
    expectOpen(copy);
    EXPECT_TRUE(f.ctx.ProjectDatabase->hasTable(QStringLiteral("after")));
}

// A window holding input that does not add up refuses to close.
class RefusingWindow : public QWidget {
  protected:
    // Ignoring the close event keeps the window open, as a window with unfinished input would.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST_F(ProjectFilesTest, AWindowThatRefusesToCloseStopsTheSwitch) {
    const QString first = openNewProject(QStringLiteral("first.mdb"));
    const QString second = f.folder.newProject(QStringLiteral("second.mdb"));
    // showModeless registers the widget from the factory under Formzgs and returns it.
    QWidget* refusing = window->showModeless(QStringLiteral("Formzgs"), [] { return new RefusingWindow; });
    f.prompter.push(Answer::Yes);
    f.chooser.push(second);
    trigger(QStringLiteral("menudakai"));
    // Because the window refused to close, the switch stops and the first project stays open.
    expectOpen(first);
    // The refusing window is still registered under its name after the attempt.
    EXPECT_EQ(window->windows().find(QStringLiteral("Formzgs")), refusing);
    // The test deletes the window itself, since it never agrees to close.
    delete refusing;
}

}  // namespace
