#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

#include "app/compressedfile.h"
#include "app/formtoexcel.h"
#include "common/databasefile.h"
#include "common/fileops.h"
#include "import/importcopy.h"
#include "mainwindowfixture.h"
#include "reportrunner.h"
#include "reports/pricereports.h"
#include "support/failingreads.h"

using namespace zv;
using namespace zv::test;
using Answer = Prompter::Answer;

namespace {

// A colleague's reads of another user's project in write-ahead-log mode, which the colleague may only
// read, while the owner's program saves it: the project p.mdb in a folder of the owner's (0755), the
// file 0644, no log beside it between the owner's saves. The owner has saved generation 1.
class SharedReadsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), project));
        ASSERT_TRUE(owner.save(OwnersProgram::generation(1)));
        setFileMode(project, 0644);
        giveToAnother(project);
        setFileMode(folder, 0755);
        giveToAnother(folder);
    }
    void TearDown() override {
        exporting.reset();
        MainWindowTest::TearDown();
        for (const QString& made : {copy, zrv, book, f.ctx.TempFolder + QStringLiteral("copy.mdb")})
            QFile::remove(made);
    }
    void open() {
        if (f.ctx.ProjectIsOpen) f.prompter.push(Answer::Yes);
        f.chooser.push(project);
        trigger(QStringLiteral("menudakai"));
        expectOpen(project);
    }
    void closeAll() {
        exporting.reset();
        window->CloseChildForms();
        f.ctx.ProjectDatabase.reset();
        f.ctx.ProjectIsOpen = false;
    }
    void expectNoCriticalMessage() const {
        for (const auto& message : f.prompter.asked())
            EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
    }
    // What the work folder and the project's folder hold of the program's own: nothing once a command
    // has ended and the project is closed.
    QStringList leftBehind() const {
        QStringList left;
        for (const QString& in : {folder, QDir(f.ctx.TempFolder).absolutePath()})
            for (const QString& name : QDir(in).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (name != QLatin1String("p.mdb")) left << name;
        return left;
    }
    // The sheets of a workbook as unzip reads them back.
    static QByteArray sheets(const QString& path) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/*"),
                                              QStringLiteral("xl/sharedStrings.xml")});
        unzip.waitForFinished();
        return unzip.readAllStandardOutput();
    }
    // The export of the open project's labour table, as the user writes it from its window.
    QByteArray exported() {
        QFile::remove(book);
        exporting = std::make_unique<formtoexcel>(f.ctx);
        exporting->openFile = [](const QString&) { return true; };
        exporting->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(exporting.get()));
        exporting->Text1->setText(book);
        f.prompter.clear();
        exporting->Command2[0]->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(book) || !f.prompter.asked().empty(); }));
        expectNoCriticalMessage();
        exporting.reset();
        return sheets(book);
    }

    const QString folder = f.folder.file(QStringLiteral("theirs"));
    const QString project = folder + QStringLiteral("/p.mdb");
    const QString copy = f.folder.file(QStringLiteral("copy.mdb"));
    const QString zrv = f.folder.file(QStringLiteral("copy.zrv"));
    const QString book = f.folder.file(QStringLiteral("copy.xlsx"));
    OwnersProgram owner{project};
    std::unique_ptr<formtoexcel> exporting;
};

// 另存为 and 压缩工程文件 read such a project with no lock. The owner saves while the copy is made (at
// the copy's first write, after its first reads): the copy is read again, and the user gets the
// project as that save left it, whole, never parts of two saves. While the owner saves at every try,
// the copy is refused as in use, naming the project, and the user's older file at the name chosen is
// kept byte for byte. Nothing of the copy is left behind.
TEST_F(SharedReadsTest, ACopyIsOneStateTheProjectHadOrIsRefusedAsInUse) {
    const AsOrdinaryUser user;
    int generation = 1;
    for (const char* command : {"menubaocun", "menucompress"}) {
        const bool compresses = QLatin1String(command) == QLatin1String("menucompress");
        const QString chosen = compresses ? zrv : copy;
        for (const bool everyTry : {false, true}) {
            SCOPED_TRACE(command);
            SCOPED_TRACE(everyTry ? "saved at every try" : "saved once");
            writeFile(chosen, "the user's older file");
            open();
            int saves = 0;
            {
                const FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
                    if (call == FileCall::Write && (everyTry || saves == 0)) {
                        ++saves;
                        EXPECT_TRUE(owner.save(OwnersProgram::generation(++generation)));
                    }
                    return 0;
                });
                f.prompter.clear();
                f.prompter.push(Answer::Yes);
                f.chooser.push(chosen);
                trigger(QString::fromLatin1(command));
            }
            if (everyTry) {
                EXPECT_GE(saves, kUnlockedReadTries);
                ASSERT_FALSE(f.prompter.asked().empty());
                EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
                EXPECT_TRUE(lastText().endsWith(
                    QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(project))))
                    << lastText().toStdString();
                EXPECT_EQ(contents(chosen), QByteArray("the user's older file"));
            } else {
                EXPECT_EQ(saves, 1);
                expectNoCriticalMessage();
                if (compresses) {
                    // The compressed copy is read back as the user reads it.
                    f.prompter.clear();
                    f.chooser.push(zrv);
                    trigger(QStringLiteral("menuuncompress"));
                    expectNoCriticalMessage();
                }
                ASSERT_TRUE(f.ctx.ProjectDatabase);
                EXPECT_TRUE(f.ctx.ProjectDatabase->isIntact(Database::Check::Full));
                EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{generation});
            }
            closeAll();
            QFile::remove(f.ctx.TempFolder + QStringLiteral("copy.mdb"));
            EXPECT_EQ(leftBehind(), QStringList());
        }
    }
}

// 打开工程 of such a project shows one state it had: a snapshot made at the open, read again when the
// owner saves while it is made. The owner's saves after it change nothing the window reads, prints or
// exports (every table, and the workbook, as the file was at the open, nothing told damaged); the
// next open shows the last save. The snapshot goes with the project: nothing is left in the work
// folder or beside the project.
TEST_F(SharedReadsTest, AnOpenProjectIsOneStateTheProjectHad) {
    const QString atOpen = f.folder.file(QStringLiteral("at-open.mdb"));
    const AsOrdinaryUser user;
    int saves = 0;
    {
        const FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
            if (call == FileCall::Write && saves++ == 0) {
                EXPECT_TRUE(owner.save(OwnersProgram::generation(2)));
            }
            return 0;
        });
        open();
    }
    ASSERT_TRUE(f.ctx.ProjectDatabase);
    // The file as it was at the open, a project of the user's own.
    writeFile(atOpen, contents(project));

    // The owner's save changes the labour rates the export shows.
    QByteArray rates = "UPDATE man SET price1 = price1 + 1";
    for (int j = 1; j <= 17; ++j)
        rates += ", j" + QByteArray::number(j) + " = j" + QByteArray::number(j) + " + 1";
    ASSERT_TRUE(owner.save(rates + "; " + OwnersProgram::generation(3)));
    EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{2});
    const TableRows read = everyTable(*f.ctx.ProjectDatabase);
    const QByteArray workbook = exported();
    ASSERT_FALSE(workbook.isEmpty());
    closeAll();
    EXPECT_EQ(leftBehind(), QStringList());
    {
        const std::unique_ptr<Database> asOpened = Database::open(atOpen);
        EXPECT_EQ(differingTables(read, everyTable(*asOpened)), QStringList());
        EXPECT_EQ(differingTables(everyTable(*asOpened), read), QStringList());
    }
    f.chooser.push(atOpen);
    trigger(QStringLiteral("menudakai"));
    expectOpen(atOpen);
    EXPECT_EQ(exported(), workbook);
    closeAll();
    QFile::remove(atOpen);

    open();
    ASSERT_TRUE(f.ctx.ProjectDatabase);
    EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{3});
    EXPECT_NE(exported(), workbook);
    closeAll();
    EXPECT_EQ(leftBehind(), QStringList());
}

// While the owner's program saves at every try, 打开工程 refuses the project as in use, not as
// damaged, and leaves nothing behind.
TEST_F(SharedReadsTest, AProjectSavedWhileEverySnapshotIsMadeIsRefusedAsInUse) {
    const AsOrdinaryUser user;
    int generation = 1;
    {
        const FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
            if (call == FileCall::Write) {
                EXPECT_TRUE(owner.save(OwnersProgram::generation(++generation)));
            }
            return 0;
        });
        f.chooser.push(project);
        trigger(QStringLiteral("menudakai"));
    }
    EXPECT_FALSE(f.ctx.ProjectIsOpen);
    EXPECT_TRUE(lastText().contains(
        QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(project))))
        << lastText().toStdString();
    EXPECT_EQ(leftBehind(), QStringList());
}

// An empty log (0 bytes) with no index beside the project is no log: no program has the file open.
// 打开工程, 另存为 and 压缩工程文件 read it as they read a project with no log, and leave nothing of
// the user's beside it (no -shm the owner could not write), in a shared folder the user may write.
TEST_F(SharedReadsTest, AnEmptyLogWithNoIndexIsNoLog) {
    writeFile(project + QStringLiteral("-wal"), QByteArray());
    setFileMode(project + QStringLiteral("-wal"), 0644);
    giveToAnother(project + QStringLiteral("-wal"));
    makeAnothersStickyFolder(folder);
    const QByteArray before = contents(project);
    const QStringList beside{QStringLiteral("p.mdb"), QStringLiteral("p.mdb-wal")};
    const auto entries = [&] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    ASSERT_EQ(entries(), beside);

    const AsOrdinaryUser user;
    for (const auto& [command, chosen] :
         {std::pair{"menudakai", QString()}, std::pair{"menubaocun", copy}, std::pair{"menucompress", zrv}}) {
        SCOPED_TRACE(command);
        open();
        if (!chosen.isEmpty()) {
            f.prompter.clear();
            f.chooser.push(chosen);
            trigger(QString::fromLatin1(command));
        }
        expectNoCriticalMessage();
        ASSERT_TRUE(f.ctx.ProjectDatabase);
        EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{1});
        closeAll();
        EXPECT_EQ(entries(), beside);
        EXPECT_EQ(contents(project), before);
    }
}

// The owner's program closes the project (its log and index go) between the look that found the log
// and the copy's open of the file: 压缩工程文件 reads it again, now with no log, and the copy holds the
// owner's last commit; never told read-only for what the owner did meanwhile.
TEST_F(SharedReadsTest, ALogThatGoesBeforeTheCopyOpensTheFileIsReadAgain) {
    ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(2)));
    ASSERT_TRUE(QFileInfo::exists(project + QStringLiteral("-wal")));
    const AsOrdinaryUser user;
    open();
    EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{2});
    FailingReads reads;
    reads.atNextOpen(project, [&] { EXPECT_TRUE(owner.close()); });
    f.prompter.clear();
    f.chooser.push(zrv);
    trigger(QStringLiteral("menucompress"));
    expectNoCriticalMessage();
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("-wal")));
    f.chooser.push(zrv);
    trigger(QStringLiteral("menuuncompress"));
    expectNoCriticalMessage();
    ASSERT_TRUE(f.ctx.ProjectDatabase);
    EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{2});
}

// 压缩工程文件 is done once the compressed file is in place; it then opens the project again, which for
// such a project is a new snapshot. Where that open fails (the work folder gone; the owner's program
// saving at every try of the snapshot), it is told as 打开工程 tells a failed open of the project, in
// the same words under its title, never as the command's refusal, and no project is left open; the
// compressed file is the new one, the project as it was when compressed.
TEST_F(SharedReadsTest, AFailedOpenAfterTheCompressedFileIsInPlaceIsToldAsTheOpen) {
    const QString workFolder = f.ctx.TempFolder;
    const QString expanded = f.folder.file(QStringLiteral("expanded.mdb"));
    const AsOrdinaryUser user;
    int generation = 1;
    for (const bool ownerSaves : {false, true}) {
        SCOPED_TRACE(ownerSaves ? "the owner saves at every try" : "the work folder gone");
        writeFile(zrv, "the user's older file");
        open();
        const int compressed = generation;
        // The same moment for the command's open and for 打开工程 after it: what each is told.
        const auto toldBy = [&](const char* command, const QString& chosen) {
            bool placed = false;
            const FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
                if (call == FileCall::Rename) placed = true;
                if (call == FileCall::Write && ownerSaves && (placed || chosen == project)) {
                    EXPECT_TRUE(owner.save(OwnersProgram::generation(++generation)));
                }
                return 0;
            });
            if (!ownerSaves) f.ctx.TempFolder = f.folder.file(QStringLiteral("gone/"));
            f.prompter.clear();
            f.prompter.push(Answer::Yes);
            f.chooser.push(chosen);
            trigger(QString::fromLatin1(command));
            f.ctx.TempFolder = workFolder;
            // The question whether to replace the older compressed file aside: what the user is told.
            std::vector<ScriptedPrompter::Asked> told;
            for (const auto& message : f.prompter.asked())
                if (message.buttons == Prompter::Buttons::Ok) told.push_back(message);
            return told;
        };
        const auto compressing = toldBy("menucompress", zrv);
        expectNoProject();
        const auto opening = toldBy("menudakai", project);
        expectNoProject();
        ASSERT_EQ(compressing.size(), 1u);
        ASSERT_EQ(opening.size(), 1u);
        EXPECT_EQ(compressing[0].title, QStringLiteral("打开文件"));
        EXPECT_EQ(compressing[0].title, opening[0].title);
        EXPECT_EQ(compressing[0].text.toStdString(), opening[0].text.toStdString());
        EXPECT_EQ(compressing[0].icon, Prompter::Icon::Critical);
        EXPECT_TRUE(compressing[0].text.startsWith(QStringLiteral("文件有错误，请改正！\n")))
            << compressing[0].text.toStdString();

        ASSERT_TRUE(expandFile(zrv, expanded).synced());
        EXPECT_EQ(savedGenerations(*Database::open(expanded)), QList<int>{compressed});
        QFile::remove(expanded);
        closeAll();
        EXPECT_EQ(leftBehind(), QStringList());
    }
}

// The owner's program, which had the project open with its log beside it, closes it between the
// program's look and SQLite's open of the file. 打开工程, a read-only open (an import's source) and the
// report runner read it again, now with no log: the owner's last commit, no message, and nothing of
// the colleague's left beside the project, in the owner's own folder and in a shared folder open to
// all with the sticky bit, where SQLite's read-only open would make the colleague's -wal and -shm,
// which the owner could neither write nor remove.
TEST_F(SharedReadsTest, TheOwnerClosingBetweenTheLookAndTheOpenIsReadAgainLeavingNothing) {
    const QString out = f.folder.file(QStringLiteral("reports"));
    const QStringList runnerArguments{QStringLiteral("--program-dir"),
                                      QFileInfo(f.folder.file(QStringLiteral("gongyong.mdb"))).path(),
                                      project, out, QString::fromLatin1(namedReports().front().name)};
    int generation = 1;
    const struct {
        const char* what;
        std::function<void()> read;
    } commands[] = {
        {"打开工程",
         [&] {
             open();
             ASSERT_TRUE(f.ctx.ProjectDatabase);
             EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{generation});
         }},
        {"an import's source",
         [&] {
             EXPECT_EQ(savedGenerations(*openImportSource(project, f.ctx.TempFolder)),
                       QList<int>{generation});
         }},
        {"the report runner",
         [&] {
             ScriptedPrompter runner;
             EXPECT_EQ(bench::RunReports(runnerArguments, runner), 0);
             for (const auto& message : runner.asked())
                 EXPECT_NE(message.icon, Prompter::Icon::Critical) << message.text.toStdString();
         }},
    };
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "a shared folder with the sticky bit" : "the owner's folder");
        if (shared) makeAnothersStickyFolder(folder);
        for (const auto& command : commands) {
            SCOPED_TRACE(command.what);
            ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(++generation)));
            ASSERT_TRUE(QFileInfo::exists(project + QStringLiteral("-shm")));
            {
                const AsOrdinaryUser user;
                FailingReads reads;
                reads.atNextOpen(project, [&] { EXPECT_TRUE(owner.close()); });
                f.prompter.clear();
                command.read();
                expectNoCriticalMessage();
                closeAll();
            }
            EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("-shm")));
            EXPECT_EQ(leftBehind(), QStringList());
        }
    }
    QDir(out).removeRecursively();
}

// A project whose times are ahead of this machine's clock (a file server's clock ahead, a file unpacked
// with its time), nobody using it: 打开工程 reads it at once, never refused as in use. A save of the
// owner's during that read is still caught: the snapshot is made again, as that save left it.
TEST_F(SharedReadsTest, AProjectWhoseTimeIsAheadOfTheClockIsReadAndASaveDuringItCaught) {
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved during the read" : "nobody saves");
        const timespec ahead[2] = {{::time(nullptr) + 3600, 0}, {::time(nullptr) + 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(project).constData(), ahead, 0), 0);
        const AsOrdinaryUser user;
        int saves = 0;
        QElapsedTimer took;
        took.start();
        {
            const FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
                if (saved && call == FileCall::Write && saves++ == 0) {
                    EXPECT_TRUE(owner.save(OwnersProgram::generation(2)));
                }
                return 0;
            });
            open();
        }
        if (!saved) {
            EXPECT_LT(took.elapsed(), 2000);
        }
        ASSERT_TRUE(f.ctx.ProjectDatabase);
        EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{saved ? 2 : 1});
        closeAll();
        EXPECT_EQ(leftBehind(), QStringList());
    }
}

// The owner's program opens the project and commits while 另存为 reads it with no lock (at the copy's
// first write), and keeps it open: the copy is made again, now through the owner's log, and holds
// that commit; never refused as in use at once for a file that stopped changing.
TEST_F(SharedReadsTest, ALogThatComesDuringACopysReadIsReadThroughIt) {
    const AsOrdinaryUser user;
    open();
    int saves = 0;
    {
        const FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
            if (call == FileCall::Write && saves++ == 0) {
                EXPECT_TRUE(owner.openAndWrite(OwnersProgram::generation(2)));
            }
            return 0;
        });
        f.prompter.clear();
        f.chooser.push(copy);
        trigger(QStringLiteral("menubaocun"));
    }
    expectNoCriticalMessage();
    EXPECT_TRUE(owner.close());
    ASSERT_TRUE(f.ctx.ProjectDatabase);
    EXPECT_EQ(f.ctx.ProjectPath, copy);
    EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{2});
    closeAll();
    EXPECT_EQ(leftBehind(), QStringList());
}

// Every snapshot is made in the program's work folder, where the clearing of what killed runs left
// finds it: 打开工程's, an import source's, 压缩工程文件's reopen of the project, and the report
// runner's (the program's own work folder), never in the system's folder for temporary files nor
// beside the project.
TEST_F(SharedReadsTest, EverySnapshotIsMadeInTheWorkFolder) {
    const QString out = f.folder.file(QStringLiteral("reports"));
    const QString ownWorkFolder = AppContext::defaultTempFolder();
    const struct {
        const char* what;
        std::function<void()> run;
        QString workFolder;
    } commands[] = {
        {"打开工程", [&] { open(); }, f.ctx.TempFolder},
        {"an import's source", [&] { EXPECT_TRUE(openImportSource(project, f.ctx.TempFolder)); },
         f.ctx.TempFolder},
        {"压缩工程文件's reopen",
         [&] {
             open();
             f.chooser.push(zrv);
             trigger(QStringLiteral("menucompress"));
             EXPECT_TRUE(f.ctx.ProjectIsOpen);
         },
         f.ctx.TempFolder},
        {"the report runner",
         [&] {
             ScriptedPrompter runner;
             EXPECT_EQ(bench::RunReports({QStringLiteral("--program-dir"),
                                          QFileInfo(f.folder.file(QStringLiteral("gongyong.mdb"))).path(),
                                          project, out, QString::fromLatin1(namedReports().front().name)},
                                         runner),
                       0);
         },
         ownWorkFolder},
    };
    const auto folderOf = [](const QString& name) {
        return QDir::cleanPath(QFileInfo(name).isDir() ? name : QFileInfo(name).absolutePath());
    };
    const AsOrdinaryUser user;
    for (const auto& command : commands) {
        SCOPED_TRACE(command.what);
        QStringList made;
        {
            const FileCallsWatched watched([&](FileCall call, const QString& name, qint64) {
                if (call == FileCall::Create && folderOf(name) != folderOf(zrv) &&
                    folderOf(name) != QDir::cleanPath(out))
                    made << folderOf(name);
                return 0;
            });
            f.prompter.clear();
            command.run();
        }
        expectNoCriticalMessage();
        EXPECT_FALSE(made.isEmpty());
        for (const QString& in : made) EXPECT_EQ(in, QDir::cleanPath(command.workFolder));
        closeAll();
        EXPECT_EQ(leftBehind(), QStringList());
    }
    QDir(out).removeRecursively();
}

// The work folder the snapshot is made in refuses it, named as the folder, before anything of the
// project is read: one whose snapshot's path SQLite could not open (路径太长), and a full one.
TEST_F(SharedReadsTest, AWorkFolderThatCannotHoldTheSnapshotIsNamedAsTheFolder) {
    const QString given = f.ctx.TempFolder;
    const QString longFolder = pathOfLength(f.folder.file(QStringLiteral("long")), 483, QString());
    ASSERT_TRUE(QDir().mkpath(longFolder));
    const QString fullFolder = f.folder.file(QStringLiteral("full"));
    const FullDisk full(fullFolder);
    const struct {
        const char* what;
        QString folder;
        QString told;  // %1 the folder
    } cases[] = {
        {"a long work folder", longFolder, QStringLiteral("文件夹 %1 无法读写（路径太长）。")},
        {"a full work folder", fullFolder, QStringLiteral("文件夹 %1 所在的磁盘已满。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (QLatin1String(c.what) == QLatin1String("a full work folder")) {
            if (!full.mounted()) {
                ADD_FAILURE() << full.why().toStdString();
                continue;
            }
            full.fill();
        }
        f.ctx.TempFolder = c.folder + u'/';
        {
            const AsOrdinaryUser user;
            f.prompter.clear();
            f.chooser.push(project);
            trigger(QStringLiteral("menudakai"));
        }
        EXPECT_FALSE(f.ctx.ProjectIsOpen);
        EXPECT_TRUE(lastText().endsWith(c.told.arg(QDir::toNativeSeparators(c.folder))))
            << lastText().toStdString();
    }
    f.ctx.TempFolder = given;
    QDir(f.folder.file(QStringLiteral("long"))).removeRecursively();
}

}  // namespace
