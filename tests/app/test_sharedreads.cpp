#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <cerrno>
#include <optional>

#include "app/compressedfile.h"
#include "app/formtoexcel.h"
#include "common/databasefile.h"
#include "common/fileops.h"
#include "import/formdaoru.h"
#include "import/formdaoru_1.h"
#include "import/importcopy.h"
#include "mainwindowfixture.h"
#include "reportrunner.h"
#include "reports/previewcontrols.h"
#include "reports/pricereports.h"
#include "support/failingreads.h"

using namespace zv;
using namespace zv::test;
using Answer = Prompter::Answer;

// Texts as readable text in the failure messages of these tests.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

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
    // The texts of the critical messages the user was given.
    QStringList criticalTexts() const {
        QStringList texts;
        for (const auto& message : f.prompter.asked())
            if (message.icon == Prompter::Icon::Critical) texts << message.text;
        return texts;
    }
    // 打开工程 of the project, or 另存为 and 压缩工程文件 of the open project under a name no file has.
    void run(const QString& command) {
        const bool opens = command == QLatin1String("menudakai");
        const QString chosen = opens ? project : command == QLatin1String("menubaocun") ? copy : zrv;
        if (!opens) QFile::remove(chosen);
        f.prompter.clear();
        if (opens && f.ctx.ProjectIsOpen) f.prompter.push(Answer::Yes);
        f.chooser.push(chosen);
        trigger(command);
    }
    // The generations of the project as the command left it to the user: the project open (打开工程's,
    // and 另存为's copy, which it opens), or the compressed file as 打开压缩工程 expands it.
    QList<int> givenBy(const QString& command) {
        if (command == QLatin1String("menucompress")) {
            const QString expanded = f.folder.file(QStringLiteral("expanded.mdb"));
            QFile::remove(expanded);
            if (!QFileInfo::exists(zrv) || !expandFile(zrv, expanded).synced()) return {};
            const QList<int> generations = savedGenerations(*Database::open(expanded));
            QFile::remove(expanded);
            return generations;
        }
        if (!f.ctx.ProjectDatabase || !f.ctx.ProjectDatabase->isIntact(Database::Check::Full)) return {};
        return savedGenerations(*f.ctx.ProjectDatabase);
    }
    // The owner's program closed the project leaving its log, which holds the commit, and no index
    // beside it: no program has it open.
    void leaveLogWithoutIndex(const QByteArray& commit) {
        ASSERT_TRUE(owner.openAndWrite(commit));
        const QByteArray file = contents(project);
        const QByteArray log = contents(project + QStringLiteral("-wal"));
        ASSERT_FALSE(log.isEmpty());
        ASSERT_TRUE(owner.close());
        writeFile(project, file);
        writeFile(project + QStringLiteral("-wal"), log);
        setFileMode(project + QStringLiteral("-wal"), 0644);
        giveToAnother(project + QStringLiteral("-wal"));
    }
    // The sheets of a workbook as unzip reads them back.
    static QByteArray sheets(const QString& path) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/*"),
                                              QStringLiteral("xl/sharedStrings.xml")});
        unzip.waitForFinished();
        return unzip.readAllStandardOutput();
    }
    // What a command reading the project gave the user: the generations its result holds, and what it
    // told.
    struct Given {
        QList<int> generations;
        QStringList told;
    };
    // The export of the open project's labour table, as the user writes it from its window: the sheets
    // of the workbook (none when it wrote none), and what it told.
    struct Exported {
        QByteArray sheets;
        QStringList told;
    };
    Exported exportedTelling() {
        QFile::remove(book);
        exporting = std::make_unique<formtoexcel>(f.ctx);
        exporting->openFile = [](const QString&) { return true; };
        exporting->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(exporting.get()));
        exporting->Text1->setText(book);
        f.prompter.clear();
        exporting->Command2[0]->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(book) || !f.prompter.asked().empty(); }));
        exporting.reset();
        return {QFileInfo::exists(book) ? sheets(book) : QByteArray(), criticalTexts()};
    }
    QByteArray exported() {
        const Exported written = exportedTelling();
        EXPECT_EQ(written.told.join(u'\n').toStdString(), "");
        return written.sheets;
    }
    // A table drawn of the open project as the report window draws it (DrawOneState): the generations
    // the state it was drawn from holds (none when it drew nothing), and what it told.
    Given drawn() {
        f.prompter.clear();
        QList<int> read;
        PageSurface surface;
        const bool done = DrawOneState(f.ctx, surface, QStringLiteral("打印"),
                                       [&](ReportContext& rc) { read = savedGenerations(rc.db); });
        return {done ? read : QList<int>(), criticalTexts()};
    }
    // The project at generation 1 in the rollback-journal mode, as the owner's own program keeps it (it
    // never sets the log's mode), the owner's in his folder: a colleague reads it in place.
    void rollbackModeProject(const QByteArray& bytes) {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder + u'/' + name);
        writeFile(project, bytes);
        setFileMode(project, 0644);
        giveToAnother(project);
    }
    QByteArray rollbackModeBytes() {
        PlainConnection(project).exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        return contents(project);
    }

    // 打开工程, an import's source, and 另存为 and 压缩工程文件 of the project open: each run with what
    // arm sets up at the last moment before the command reads the project (the project open first).
    struct ReadOfTheProject {
        const char* what;
        std::function<Given(const std::function<void()>& arm)> run;
        bool opensFirst = false;
    };
    std::vector<ReadOfTheProject> readsOfTheProject() {
        const auto byMenu = [this](const char* command, bool opensFirst) {
            return [=, this](const std::function<void()>& arm) {
                if (opensFirst) open();
                arm();
                run(QString::fromLatin1(command));
                return Given{criticalTexts().isEmpty() ? givenBy(QString::fromLatin1(command)) : QList<int>(),
                             criticalTexts()};
            };
        };
        return {
            {"打开工程", byMenu("menudakai", false)},
            {"an import's source",
             [this](const std::function<void()>& arm) {
                 arm();
                 try {
                     return Given{savedGenerations(*openImportSource(project, f.ctx.TempFolder)), {}};
                 } catch (const FileRefusedError& e) {
                     return Given{{}, {QString::fromUtf8(e.what())}};
                 }
             }},
            {"另存为", byMenu("menubaocun", true), true},
            {"压缩工程文件", byMenu("menucompress", true), true},
        };
    }

    const QString folder = f.folder.file(QStringLiteral("theirs"));
    const QString project = folder + QStringLiteral("/p.mdb");
    const QString inUse = QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(project));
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

// A colleague's 另存为 or 压缩工程文件 of such a project refused: in use (the owner's program saves at
// every try of the copy, or closes and opens the project again at every try), the disk refusing a read
// of the project, or the project no longer one (another program took a table away). The refusal is
// told once under the command's title, the user's older file at the name chosen kept byte for byte,
// and the project stays open as it was: the one opened while nobody had it open, the same state read
// as at its open; the one read through its owner's log (the owner's program open), opened again through
// it. Nothing of the copy is left behind.
TEST_F(SharedReadsTest, ARefusedCopyLeavesTheProjectOpenAsItWas) {
    int generation = 1;
    std::optional<FailingReads> reads;
    std::function<void()> closeAndOpenAgain = [&] {
        EXPECT_TRUE(owner.close());
        reads->afterNextOpen(project + QStringLiteral("-wal"), [&] {
            EXPECT_TRUE(owner.openAndWrite(OwnersProgram::generation(++generation)));
            reads->atNextOpen(project, closeAndOpenAgain);
        });
    };
    const auto failARead = [&] {
        reads.emplace();
        reads->arm(project, 1, EIO);
    };
    // A read well into the copy's pages, past what the look at the file reads.
    const auto failAReadOfTheCopy = [&] {
        reads.emplace();
        reads->arm(project, 40, EIO);
    };
    const struct {
        const char* what;
        bool throughLog;     // opened while the owner's program had it open
        bool savedEveryTry;  // the owner's program saves at every write of the copy
        QString told;        // the refusal, after the command's own words
        std::function<void()> arm, restore;
    } refusals[] = {
        {"saved at every try", false, true, inUse, [] {}, [] {}},
        {"closed and opened again at every try", false, false, inUse,
         [&] {
             reads.emplace();
             ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(++generation)));
             reads->atNextOpen(project, closeAndOpenAgain);
         },
         [] {}},
        {"a read the disk refuses", false, false, UnreadableText(project), failARead, [] {}},
        {"no project any more", false, false,
         QStringLiteral("文件 %1 无法读写（不是工程文件(没有表 linshi)）。")
             .arg(QDir::toNativeSeparators(project)),
         [&] { ASSERT_TRUE(owner.save("ALTER TABLE linshi RENAME TO gone")); },
         [&] { ASSERT_TRUE(owner.save("ALTER TABLE gone RENAME TO linshi")); }},
        {"read through the owner's log, a read the disk refuses", true, false, UnreadableText(project),
         failARead, [] {}},
        {"read through the owner's log, a read of its pages the disk refuses", true, false,
         UnreadableText(project), failAReadOfTheCopy, [] {}},
    };
    for (const char* command : {"menubaocun", "menucompress"}) {
        const bool compresses = QLatin1String(command) == QLatin1String("menucompress");
        const QString chosen = compresses ? zrv : copy;
        for (const auto& refusal : refusals) {
            SCOPED_TRACE(command);
            SCOPED_TRACE(refusal.what);
            if (refusal.throughLog)
                ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(++generation)));
            else
                ASSERT_TRUE(owner.save(OwnersProgram::generation(++generation)));
            const int opened = generation;
            writeFile(chosen, "the user's older file");
            Database* before = nullptr;
            {
                const AsOrdinaryUser user;
                open();
                before = f.ctx.ProjectDatabase.get();
                refusal.arm();
                const FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
                    if (call == FileCall::Write && refusal.savedEveryTry) {
                        EXPECT_TRUE(owner.save(OwnersProgram::generation(++generation)));
                    }
                    return 0;
                });
                f.prompter.clear();
                f.prompter.push(Answer::Yes);  // to replace the older file
                f.chooser.push(chosen);
                trigger(QString::fromLatin1(command));
                reads.reset();
            }
            ASSERT_EQ(criticalTexts().size(), 1);
            EXPECT_EQ(lastTitle(), compresses ? QStringLiteral("压缩工程文件") : QStringLiteral("另存为"));
            EXPECT_TRUE(lastText().endsWith(refusal.told)) << lastText().toStdString();
            expectOpen(project);
            if (!refusal.throughLog) {
                EXPECT_EQ(f.ctx.ProjectDatabase.get(), before);
            }
            if (f.ctx.ProjectDatabase) {
                EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{opened});
            }
            EXPECT_EQ(contents(chosen), QByteArray("the user's older file"));
            closeAll();
            EXPECT_TRUE(owner.close());
            refusal.restore();
            QFile::remove(chosen);
            EXPECT_EQ(leftBehind(), QStringList());
        }
    }
}

// 打开工程 of such a project shows one state it had: a snapshot made at the open, read again when the
// owner saves while it is made. The owner's saves after it change nothing the window reads, prints or
// exports (every table, and the workbook, as the file was at the open, nothing told damaged), and the
// export reads the snapshot itself, with no second copy; the next open shows the last save. The
// snapshot goes with the project: nothing is left in the work folder or beside the project.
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
    // The snapshot is one state already, with nothing of the project held: the export reads it as it
    // is, never from a second copy of it.
    int readFromAnother = 0;
    setStatementWatch([&](Database& db, const QString&) {
        if (db.path() == f.ctx.ProjectDatabase->path() && &db != f.ctx.ProjectDatabase.get())
            ++readFromAnother;
    });
    const auto unwatched = qScopeGuard([] { setStatementWatch({}); });
    const QByteArray workbook = exported();
    setStatementWatch({});
    EXPECT_EQ(readFromAnother, 0) << "the snapshot was copied again";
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
// and the copy's own open of the file: 另存为 and 压缩工程文件 read it again, now with no log, and the
// copy holds the owner's last commit; never told read-only for what the owner did meanwhile. Nothing of
// the colleague's is left beside the project, in the owner's own folder and in a shared folder open to
// all with the sticky bit, where a read-only open would make the colleague's own log beside it, which
// the owner could neither write nor remove.
TEST_F(SharedReadsTest, ALogThatGoesBeforeTheCopyOpensTheFileIsReadAgain) {
    int generation = 1;
    for (const bool shared : {false, true}) {
        if (shared) makeAnothersStickyFolder(folder);
        for (const char* command : {"menubaocun", "menucompress"}) {
            SCOPED_TRACE(shared ? "a shared folder with the sticky bit" : "the owner's folder");
            SCOPED_TRACE(command);
            ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(++generation)));
            ASSERT_TRUE(QFileInfo::exists(project + QStringLiteral("-wal")));
            {
                const AsOrdinaryUser user;
                open();
                FailingReads reads;
                reads.atNextOpen(project, [&] { EXPECT_TRUE(owner.close()); });
                run(QString::fromLatin1(command));
                expectNoCriticalMessage();
                EXPECT_EQ(givenBy(QString::fromLatin1(command)), QList<int>{generation});
                closeAll();
            }
            EXPECT_EQ(leftBehind(), QStringList());
        }
    }
}

// Another user's project whose log holds commits and no index beside it (no program has it open) is
// copied with its log, with no lock, and checked afterwards. The owner's program saves while 打开工程,
// 另存为 or 压缩工程文件 reads it (once the read has begun, before its bytes are copied), which folds the
// log in and removes it: the read is made again and the user is given that save, never a copy told done
// of a file and a log of different moments, nor a refusal of a log the owner folded in.
TEST_F(SharedReadsTest, ACopyOfALogWithNoIndexIsCheckedAfterItsRead) {
    int generation = 1;
    for (const char* command : {"menudakai", "menubaocun", "menucompress"}) {
        SCOPED_TRACE(command);
        leaveLogWithoutIndex(OwnersProgram::generation(++generation));
        const AsOrdinaryUser user;
        if (QLatin1String(command) != QLatin1String("menudakai")) {
            open();
            EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{generation});
        }
        bool saved = false;
        {
            const FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
                if (call == FileCall::Link && !std::exchange(saved, true)) {
                    EXPECT_TRUE(owner.save(OwnersProgram::generation(++generation)));
                }
                return 0;
            });
            run(QString::fromLatin1(command));
        }
        EXPECT_TRUE(saved);
        expectNoCriticalMessage();
        EXPECT_EQ(givenBy(QString::fromLatin1(command)), QList<int>{generation});
        closeAll();
        EXPECT_EQ(leftBehind(), QStringList());
    }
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

// The owner's program, which has the project open, changes its log at the moment a colleague's command
// opens the file through it: it makes the log's index anew (as its open of a file does) and has not
// filled it yet, so that SQLite tells the read the file is read-only; or it closes the project there
// (its log and the log's index go) and opens it again, with a commit, right after SQLite met no log
// and before the colleague's program looks again, so that both looks see a log and SQLite's read,
// which writes nothing, failed on the file the colleague may not write. A read is never read-only for
// what another program did: 打开工程, an import's source, 另存为 and 压缩工程文件 look at the file
// again and read the owner's next commit, with no message, leaving nothing beside the project; while
// the owner's program does so at every try, the command is refused as in use, never as read-only.
// (另存为 and 压缩工程文件 let go of a project opened through the owner's log for the copy's read and
// open it again after a refusal, which the owner's program then refuses as it refuses 打开工程; one
// opened while nobody had it open stays open.)
TEST_F(SharedReadsTest, AReadMeetingTheOwnersLogChangingLooksAgain) {
    int generation = 1;
    const auto commit = [&] { EXPECT_TRUE(owner.openAndWrite(OwnersProgram::generation(++generation))); };
    // What the owner's program does at the next open of the project through the layer under SQLite,
    // made act: counted in done, and done again at the next try's open when everyTry, else followed by
    // its next commit.
    using Acting =
        std::function<void(FailingReads & reads, bool everyTry, int& done, std::function<void()>& act)>;
    const struct {
        const char* what;
        bool openBefore;  // the owner's program has the project open before the command (and its open)
        Acting make;
    } doings[] = {
        {"the index made anew", true,
         [&](FailingReads& reads, bool everyTry, int& done, std::function<void()>& act) {
             act = [&, everyTry] {
                 ++done;
                 EXPECT_TRUE(owner.makeIndexAnew());
                 reads.atNextOpen(project, everyTry ? act : std::function<void()>(commit));
             };
         }},
        {"closed and opened again between the looks", false,
         [&](FailingReads& reads, bool everyTry, int& done, std::function<void()>& act) {
             act = [&, everyTry] {
                 ++done;
                 EXPECT_TRUE(owner.close());
                 EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("-wal")));
                 reads.afterNextOpen(project + QStringLiteral("-wal"), [&, everyTry] {
                     commit();
                     if (everyTry) reads.atNextOpen(project, act);
                 });
             };
         }},
    };
    for (const auto& doing : doings) {
        for (const ReadOfTheProject& command : readsOfTheProject()) {
            for (const bool everyTry : {false, true}) {
                SCOPED_TRACE(doing.what);
                SCOPED_TRACE(command.what);
                SCOPED_TRACE(everyTry ? "at every try" : "once");
                if (doing.openBefore) commit();
                Given given;
                int done = 0;
                {
                    const AsOrdinaryUser user;
                    FailingReads reads;
                    std::function<void()> act;
                    doing.make(reads, everyTry, done, act);
                    given = command.run([&] {
                        if (!doing.openBefore) commit();
                        reads.atNextOpen(project, act);
                    });
                    reads.atNextOpen(QString(), {});
                    reads.afterNextOpen(QString(), {});
                    closeAll();
                }
                if (everyTry) {
                    EXPECT_GE(done, kUnlockedReadTries);
                    EXPECT_EQ(given.told.size(), command.opensFirst && doing.openBefore ? 2 : 1);
                    for (const QString& told : given.told)
                        EXPECT_TRUE(told.endsWith(inUse)) << told.toStdString();
                } else {
                    EXPECT_EQ(done, 1);
                    EXPECT_EQ(given.told.join(u'\n').toStdString(), "");
                    EXPECT_EQ(given.generations, QList<int>{generation});
                }
                EXPECT_TRUE(owner.close());
                EXPECT_EQ(leftBehind(), QStringList());
            }
        }
    }
}

// A colleague's window reads another user's project through its owner's log, and the owner's program
// makes the log's index anew at the moment of a read of the window's (as it does when it opens the
// file again): the read is refused as in use, never as read-only, and reads the owner's next commit
// once his program has filled the index.
TEST_F(SharedReadsTest, AWindowsReadMeetingTheOwnersIndexBeingMadeIsInUseNotReadOnly) {
    ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(2)));
    {
        const AsOrdinaryUser user;
        const std::unique_ptr<Database> window = Database::open(project, Database::Access::ReadOnly);
        EXPECT_EQ(savedGenerations(*window), QList<int>{2});
        ASSERT_TRUE(owner.makeIndexAnew());
        try {
            savedGenerations(*window);
            ADD_FAILURE() << "the read went on while the owner's index was being made";
        } catch (const FileRefusedError& e) {
            EXPECT_EQ(e.cause(), FileRefusedError::Cause::Busy) << e.what();
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(project)));
        }
        ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(3)));
        EXPECT_EQ(savedGenerations(*window), QList<int>{3});
    }
    EXPECT_TRUE(owner.close());
    EXPECT_EQ(leftBehind(), QStringList());
}

// Another user's project on a file server whose clock is ahead of this machine's and keeps whole
// seconds (here two, as the coarsest do): the owner's next save in the same tick of its clock gives the
// file the same times as the last. 打开工程's snapshot, 另存为's copy and 压缩工程文件's compressed file
// are read once the project's stamp has stood unchanged for a tick, so that the owner's save during the
// read (in the tick of the save before it) shows, and the read is made again: the user is given that
// save, whole, never the first pages of one save and the rest of the next told done. Nobody saving,
// the project is read as it stands, never refused as in use. Nothing is left behind.
TEST_F(SharedReadsTest, AFileServersClockAheadNeverTearsARead) {
    int generation = 1;
    for (const char* command : {"menudakai", "menubaocun", "menucompress"}) {
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(command);
            SCOPED_TRACE(saved ? "saved during the read" : "nobody saves");
            const AsOrdinaryUser user;
            if (QLatin1String(command) != QLatin1String("menudakai")) open();
            int saves = 0;
            int waited = 0;
            {
                const FileSystemClock serversClock(3600, 2);
                // The last save before the command, at the beginning of a tick of the server's clock.
                ASSERT_TRUE(owner.save(OwnersProgram::generation(++generation)));
                const FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
                    if (saved && call == FileCall::Write && saves++ == 0) {
                        EXPECT_TRUE(owner.save(OwnersProgram::generation(++generation)));
                    }
                    return 0;
                });
                run(QString::fromLatin1(command));
                waited = serversClock.pauses();
            }
            expectNoCriticalMessage();
            EXPECT_GT(waited, 0) << "read before a save in the stamp's tick could show";
            EXPECT_EQ(givenBy(QString::fromLatin1(command)), QList<int>{generation});
            closeAll();
            EXPECT_EQ(leftBehind(), QStringList());
        }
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

// The owner's program opens the project and commits while a colleague's read waits for the project's
// time to settle (a file system that keeps whole seconds, a save just made), and keeps it open: 打开工程
// and 另存为 read the file again, now through the owner's log, and give the user that commit, with no
// message and nothing of the colleague's left beside the project.
TEST_F(SharedReadsTest, ALogThatComesWhileTheReadWaitsForTheTimeToSettleIsRead) {
    int generation = 1;
    for (const char* command : {"menudakai", "menubaocun"}) {
        SCOPED_TRACE(command);
        const AsOrdinaryUser user;
        if (QLatin1String(command) != QLatin1String("menudakai")) open();
        bool came = false;
        {
            const FileSystemClock wholeSeconds(0, 1, [&] {
                if (!std::exchange(came, true)) {
                    EXPECT_TRUE(owner.openAndWrite(OwnersProgram::generation(++generation)));
                }
            });
            ASSERT_TRUE(owner.save(OwnersProgram::generation(++generation)));
            run(QString::fromLatin1(command));
        }
        EXPECT_TRUE(came);
        expectNoCriticalMessage();
        EXPECT_EQ(givenBy(QString::fromLatin1(command)), QList<int>{generation});
        closeAll();
        EXPECT_TRUE(owner.close());
        EXPECT_EQ(leftBehind(), QStringList());
    }
}

// A colleague's read through the owner's log that sorts more than memory holds (a large report, a long
// ORDER BY) sorts in SQLite's temporary files, which the connection that reads through the log makes as
// any other does: every row comes, in order, and nothing is left beside the project.
TEST_F(SharedReadsTest, AReadThroughTheOwnersLogSortsInTemporaryFiles) {
    ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(2)));
    {
        const AsOrdinaryUser user;
        open();
        Database& db = *f.ctx.ProjectDatabase;
        // Sorted in files once the rows pass the little memory the sort is given.
        db.exec(QStringLiteral("PRAGMA temp_store = FILE"));
        db.exec(QStringLiteral("PRAGMA cache_size = 10"));
        Query sorted = db.exec(QStringLiteral("SELECT b FROM saved ORDER BY b"));
        QByteArray last;
        int rows = 0;
        while (sorted.next()) {
            const QByteArray b = sorted.value(0).toByteArray();
            EXPECT_LE(last, b);
            last = b;
            ++rows;
        }
        EXPECT_EQ(rows, 300);
        closeAll();
    }
    EXPECT_TRUE(owner.close());
    EXPECT_EQ(leftBehind(), QStringList());
}

// A colleague's window on a project read in place, never from a snapshot: another user's project whose
// owner's program has it open (read through the owner's log), and the user's own project in log mode,
// which another program of the user's writes. The owner's later commits show when the window reads the
// project again, as they would in the owner's own window. (Only a project read with no lock is a
// snapshot of its open, which the next open brings up to date.)
TEST_F(SharedReadsTest, AWindowOnAProjectReadInPlaceShowsTheOwnersLaterCommits) {
    int generation = 1;
    for (const bool theirs : {true, false}) {
        SCOPED_TRACE(theirs ? "another user's project" : "the user's own project");
        if (!theirs) {
            setFileOwner(folder, ::geteuid(), ::getegid());
            setFileOwner(project, ::geteuid(), ::getegid());
        }
        ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(++generation)));
        {
            const AsOrdinaryUser user;
            open();
            EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{generation});
            ASSERT_TRUE(owner.openAndWrite(OwnersProgram::generation(++generation)));
            EXPECT_EQ(savedGenerations(*f.ctx.ProjectDatabase), QList<int>{generation});
            closeAll();
        }
        EXPECT_TRUE(owner.close());
        EXPECT_EQ(leftBehind(), QStringList());
    }
}

// A colleague has the project open in place, in the rollback-journal mode the owner's own program keeps
// it in. Then another file is put at its path: the owner's 压缩工程数据库 (a compacted copy renamed over
// it) and his next save into it, another project renamed over it, or the project moved away. The
// colleague's table drawn and workbook tell him, in the words a write of his is refused with, that the
// file was moved or deleted: neither shows the file he opened as the project now, and no workbook is
// written. Nothing of his is left beside the project.
TEST_F(SharedReadsTest, AnOutputOfAProjectReplacedAtItsPathIsToldItWasMoved) {
    const QByteArray opened = rollbackModeBytes();
    const QString placed = folder + QStringLiteral("/p.new");
    const QString away = folder + QStringLiteral("/p-old.mdb");
    const QString moved = QStringLiteral("文件 %1 已被移动或删除。").arg(QDir::toNativeSeparators(project));
    // A file made the owner's, as the project is, and renamed over it.
    const auto renameOver = [&] {
        setFileMode(placed, 0644);
        giveToAnother(placed);
        ASSERT_EQ(::rename(QFile::encodeName(placed).constData(), QFile::encodeName(project).constData()), 0);
    };
    const struct {
        const char* what;
        std::function<void()> replace;
    } replacements[] = {
        {"the owner's compaction and his next save",
         [&] {
             PlainConnection(project).exec(QStringLiteral("VACUUM INTO '%1'").arg(placed));
             renameOver();
             ASSERT_TRUE(AnotherProgramCommits(project, OwnersProgram::generation(3)));
         }},
        {"another project renamed over it",
         [&] {
             ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), placed));
             ASSERT_TRUE(AnotherProgramCommits(placed, OwnersProgram::generation(3)));
             renameOver();
         }},
        {"the project moved away",
         [&] {
             ASSERT_EQ(::rename(QFile::encodeName(project).constData(), QFile::encodeName(away).constData()),
                       0);
         }},
    };
    for (const auto& replacement : replacements) {
        SCOPED_TRACE(replacement.what);
        rollbackModeProject(opened);
        {
            const AsOrdinaryUser user;
            open();
            const Given before = drawn();
            EXPECT_EQ(before.told, QStringList());
            EXPECT_EQ(before.generations, QList<int>{1});
        }
        replacement.replace();
        {
            const AsOrdinaryUser user;
            const Given table = drawn();
            EXPECT_EQ(table.generations, QList<int>());
            ASSERT_EQ(table.told.size(), 1);
            EXPECT_TRUE(table.told.front().endsWith(moved)) << table.told.front().toStdString();
            const Exported workbook = exportedTelling();
            EXPECT_EQ(workbook.sheets, QByteArray());
            ASSERT_EQ(workbook.told.size(), 1);
            EXPECT_TRUE(workbook.told.front().endsWith(moved)) << workbook.told.front().toStdString();
            closeAll();
        }
        QFile::remove(away);
        EXPECT_EQ(leftBehind(), QStringList());
    }
}

// A colleague has the project open in place in the rollback-journal mode; then the owner's SQLite
// program sets it to write-ahead-log mode and saves new labour rates, and closes it (no log beside it)
// or keeps it open (its log and the log's index beside it). The colleague's connection would need a log
// and an index of its own beside the project, which the owner's folder refuses him: his table drawn and
// his workbook read the project as 打开工程 now reads it (a snapshot, or through the owner's log),
// never told read-only, and show the owner's save, the workbook as after 打开工程 again. Nothing of
// his is left beside the project or in the work folder.
TEST_F(SharedReadsTest, AnOutputOfAProjectSetToLogModeSinceItsOpenReadsItAsAnOpenWould) {
    const QByteArray opened = rollbackModeBytes();
    QByteArray rates = "UPDATE man SET price1 = price1 + 1";
    for (int j = 1; j <= 17; ++j)
        rates += ", j" + QByteArray::number(j) + " = j" + QByteArray::number(j) + " + 1";
    for (const bool keptOpen : {false, true}) {
        SCOPED_TRACE(keptOpen ? "the owner's program keeps it open" : "the owner's program closed it");
        rollbackModeProject(opened);
        QByteArray before;
        {
            const AsOrdinaryUser user;
            open();
            before = exported();
            EXPECT_EQ(drawn().generations, QList<int>{1});
        }
        const QByteArray save = rates + "; " + OwnersProgram::generation(2);
        ASSERT_TRUE(keptOpen ? owner.openAndWrite(save) : owner.save(save));
        {
            const AsOrdinaryUser user;
            const Given table = drawn();
            EXPECT_EQ(table.told, QStringList());
            EXPECT_EQ(table.generations, QList<int>{2});
            const QByteArray after = exported();
            EXPECT_NE(after, before);
            closeAll();
            open();
            EXPECT_EQ(exported(), after);
            closeAll();
        }
        if (keptOpen) {
            EXPECT_TRUE(owner.close());
        }
        EXPECT_EQ(leftBehind(), QStringList());
    }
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

// The work folder the snapshot is made in refuses it, named as the folder, never as the project: one
// whose snapshot's path SQLite could not open (路径太长), before anything of the project is read; a full
// one; and one that fills as the project's log, which holds commits and no index, is folded into the
// snapshot.
TEST_F(SharedReadsTest, AWorkFolderThatCannotHoldTheSnapshotIsNamedAsTheFolder) {
    const QString given = f.ctx.TempFolder;
    const QString longFolder = pathOfLength(f.folder.file(QStringLiteral("long")), 483, QString());
    ASSERT_TRUE(QDir().mkpath(longFolder));
    const FullDisk full(f.folder.file(QStringLiteral("full")));
    const FullDisk fullAtFold(f.folder.file(QStringLiteral("fullatfold")), 64 * 1024 * 1024);
    const struct {
        const char* what;
        QString folder;
        const FullDisk* disk;
        std::function<void()> fill;
    } cases[] = {
        {"a long work folder", longFolder, nullptr, [] {}},
        {"a full work folder", f.folder.file(QStringLiteral("full")), &full, [&] { full.fill(); }},
        {"a work folder that fills as the log is folded into the snapshot",
         f.folder.file(QStringLiteral("fullatfold")), &fullAtFold,
         [&] {
             // The log's commit grows the file by more than the room left past the file and its log.
             leaveLogWithoutIndex("CREATE TABLE grown AS SELECT randomblob(10000) AS b FROM saved");
             fullAtFold.fill(QFileInfo(project).size() + QFileInfo(project + QStringLiteral("-wal")).size() +
                             256 * 1024);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.disk && !c.disk->mounted()) {
            ADD_FAILURE() << c.disk->why().toStdString();
            continue;
        }
        c.fill();
        f.ctx.TempFolder = c.folder + u'/';
        {
            const AsOrdinaryUser user;
            f.prompter.clear();
            f.chooser.push(project);
            trigger(QStringLiteral("menudakai"));
        }
        EXPECT_FALSE(f.ctx.ProjectIsOpen);
        const QString told = c.disk ? QStringLiteral("文件夹 %1 所在的磁盘已满。")
                                    : QStringLiteral("文件夹 %1 无法读写（路径太长）。");
        EXPECT_TRUE(lastText().endsWith(told.arg(QDir::toNativeSeparators(c.folder))))
            << lastText().toStdString();
        EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".zv")),
                  QStringList());
    }
    f.ctx.TempFolder = given;
    QDir(f.folder.file(QStringLiteral("long"))).removeRecursively();
}

// The user's own project open in write-ahead-log mode, which another program (a second copy of the
// program, the SQLite tool) has open too: that program put it in the mode, and commits into its log.
class OwnProjectBesideAnotherProgramTest : public MainWindowTest {
  protected:
    void TearDown() override {
        MainWindowTest::TearDown();
        for (const QString& made : {copy, zrv}) QFile::remove(made);
    }
    void open(const QString& project) {
        if (f.ctx.ProjectIsOpen) f.prompter.push(Answer::Yes);
        f.chooser.push(project);
        trigger(QStringLiteral("menudakai"));
        expectOpen(project);
    }
    // A command given a file that is there (an older one of the user's), whose question whether to
    // replace it, or to go on, is answered 否 after the earlier answers.
    void answeredNo(const char* command, const QString& chosen, std::vector<Answer> before = {}) {
        if (chosen == copy || chosen == zrv) writeFile(chosen, "the user's older file");
        f.prompter.clear();
        for (const Answer answer : before) f.prompter.push(answer);
        f.prompter.push(Answer::No);
        f.chooser.push(chosen);
        trigger(QString::fromLatin1(command));
        EXPECT_EQ(f.prompter.asked().size(), before.size() + 1);
    }
    // A save of 300 rows of ten thousand bytes marked with its number: more pages than SQLite's cache.
    static QByteArray rowsOfSave(int save) {
        return "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 300) "
               "INSERT INTO saved SELECT " +
               QByteArray::number(save) + ", n, randomblob(10000) FROM c";
    }
    // The saves a project holds, as a new open reads it, each whole (one whose rows are not all there,
    // negated); nothing for a file that is no intact project.
    static QList<int> savesIn(const QString& project) {
        try {
            const std::unique_ptr<Database> db = Database::openProject(project);
            QList<int> saves;
            Query rows = db->exec(QStringLiteral("SELECT g, count(*) FROM saved GROUP BY g ORDER BY g"));
            while (rows.next()) saves << (rows.value(1).toInt() == 300 ? 1 : -1) * rows.value(0).toInt();
            return saves;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return {};
        }
    }

    const QString copy = f.folder.file(QStringLiteral("copy.mdb"));
    const QString zrv = f.folder.file(QStringLiteral("copy.zrv"));
};

// No command that looks at the open project's file, its log or the log's index closes a descriptor of
// its own on them, which would let go of every lock the program holds on them: the looks before a
// question answered 否 (另存为 and 压缩工程文件 onto a file that is there, 新建工程 onto the project's own
// name, 压缩工程数据库 of it), the import window's read of the project as its source, and the look by
// which a command decides to let go of a project held between statements. The program keeps its locks,
// so the other program, closing after it, leaves the log beside the file; the user's save after it is
// seen by a third program's, which is kept too, and the file passes SQLite's full check.
TEST_F(OwnProjectBesideAnotherProgramTest, NoLookAtTheOpenProjectLetsGoOfItsLocks) {
    QString project;
    const struct {
        const char* what;
        std::function<void()> run;
    } looks[] = {
        {"另存为 onto a file that is there", [&] { answeredNo("menubaocun", copy); }},
        {"压缩工程文件 onto a file that is there", [&] { answeredNo("menucompress", zrv); }},
        {"新建工程 onto the project's own name", [&] { answeredNo("menuxinjian", project, {Answer::Yes}); }},
        {"压缩工程数据库 of the project", [&] { answeredNo("menuyasuogongcheng", project); }},
        {"the import window with the project as its source",
         [&] {
             trigger(QStringLiteral("menu_daoru"));
             auto* form = window->windows().find<Formdaoru>();
             ASSERT_TRUE(form);
             form->Text1->setText(project);
             f.prompter.clear();
             QTest::mouseClick(form->Command2[5], Qt::LeftButton);
             EXPECT_TRUE(window->windows().find<Formdaoru_1>());
             EXPECT_TRUE(f.prompter.asked().empty());
             EXPECT_TRUE(window->CloseChildForms());
         }},
        {"the look whether to let go of a held project",
         [&] { EXPECT_TRUE(f.ctx.ProjectDatabase->holdsFileBetweenStatements()); }},
    };
    int made = 0;
    for (const auto& look : looks) {
        SCOPED_TRACE(look.what);
        project = f.folder.newProject(QStringLiteral("p%1.mdb").arg(++made));
        OwnersProgram other(project);
        ASSERT_TRUE(
            other.openAndWrite("CREATE TABLE saved (g INTEGER, n INTEGER, b BLOB); " + rowsOfSave(1)));
        open(project);
        const auto locks = [&] {
            return locksHeldOn(project) + locksHeldOn(project + QStringLiteral("-shm"));
        };
        const QStringList held = locks();
        ASSERT_EQ(held.size(), 2) << held.join(u',').toStdString();
        const Database* opened = f.ctx.ProjectDatabase.get();
        look.run();
        EXPECT_EQ(f.ctx.ProjectDatabase.get(), opened);
        EXPECT_EQ(locks(), held);
        ASSERT_TRUE(other.write(rowsOfSave(2)));
        ASSERT_TRUE(other.close());
        EXPECT_TRUE(QFileInfo::exists(project + QStringLiteral("-wal")));
        EXPECT_NO_THROW(f.ctx.ProjectDatabase->exec(QString::fromLatin1(rowsOfSave(3))));
        EXPECT_TRUE(other.save(rowsOfSave(4)));
        window->CloseChildForms();
        f.ctx.ProjectDatabase.reset();
        f.ctx.ProjectIsOpen = false;
        EXPECT_EQ(savesIn(project), (QList<int>{1, 2, 3, 4}));
    }
}

}  // namespace
