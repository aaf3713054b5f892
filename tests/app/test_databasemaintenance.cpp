#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/compressedfile.h"
#include "app/panehost.h"
#include "app/recentfiles.h"
#include "mainwindowfixture.h"
#include "projectfilesamples.h"
#include "support/failingreads.h"

using namespace zv;
using namespace zv::test;
using Answer = Prompter::Answer;

namespace {

class DatabaseMaintenanceTest : public test::MainWindowTest {
  protected:
    void run(const QString& command, const QString& path) {
        f.chooser.push(path);
        trigger(command);
    }
    void expectMessage(const QString& title, const QString& text, Prompter::Icon icon) {
        ASSERT_FALSE(f.prompter.asked().empty());
        EXPECT_EQ(lastTitle(), title);
        EXPECT_EQ(lastText(), text);
        EXPECT_EQ(f.prompter.asked().back().icon, icon);
        EXPECT_EQ(f.prompter.asked().back().buttons, Prompter::Buttons::Ok);
        EXPECT_FALSE(QApplication::overrideCursor());
    }
    void expectFailure(const QString& word) {
        ASSERT_FALSE(f.prompter.asked().empty());
        EXPECT_EQ(lastTitle(), word);
        EXPECT_TRUE(lastText().startsWith(word + QStringLiteral("出错! "))) << lastText().toStdString();
        EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
        EXPECT_FALSE(QApplication::overrideCursor());
    }
    QStringList workFolderEntries() const {
        QStringList names =
            QDir(f.ctx.TempFolder)
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    void expectOpen(const QString& path) {
        MainWindowTest::expectOpen(path);
        ASSERT_TRUE(f.ctx.ProjectDatabase);
        EXPECT_GT(f.ctx.ProjectDatabase->count(QStringLiteral("sqlite_master")), 0) << "still usable";
    }
};

TEST_F(DatabaseMaintenanceTest, CompactingAnotherFileKeepsItsRowsAndTheOpenProject) {
    const QString open = openNewProject(QStringLiteral("open.mdb"));
    const QString other = f.folder.newProject(QStringLiteral("other.mdb"));
    addThinnedTable(other);
    const QStringList rows = dump(other);
    const qint64 sizeBefore = QFileInfo(other).size();
    f.prompter.clear();

    trigger(QStringLiteral("menuyasuogongcheng"));  // cancelled
    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("压缩数据库"));
    const FileChooser::Request& request = f.chooser.requests().back();
    EXPECT_EQ(request.mode, FileChooser::Mode::Open);
    EXPECT_EQ(request.title, QStringLiteral("压缩工程数据库"));
    EXPECT_EQ(request.filter, QStringLiteral("数据库文件(*.mdb)|*.mdb"));
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(QFileInfo(other).size(), sizeBefore);

    run(QStringLiteral("menuyasuogongcheng"), other);
    ASSERT_EQ(f.prompter.asked().size(), 1u) << "no question for a file not in use";
    expectMessage(QStringLiteral("压缩数据库"), QStringLiteral("数据库已经顺利压缩完毕!"),
                  Prompter::Icon::Exclamation);
    EXPECT_LT(QFileInfo(other).size(), sizeBefore);
    EXPECT_EQ(dump(other), rows) << "row for row, rowids and stored order kept";
    EXPECT_TRUE(QDir(f.ctx.TempFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "the work copy is removed";
    expectOpen(open);
}

// A file that a crash left half-written beside its hot journal, as it was left, and after a
// replacement of it was killed at its rename, chosen directly and through a link in another folder:
// compaction and repair read the file as its journal rolls it back, never the write cut short, leave
// no journal, and the link stays a link to it.
TEST_F(DatabaseMaintenanceTest, AFileBesideItsHotJournalIsRebuiltAsTheJournalRollsItBackAlsoThroughALink) {
    const QString projects = f.folder.file(QStringLiteral("projects"));
    const QString links = f.folder.file(QStringLiteral("links"));
    ASSERT_TRUE(QDir().mkpath(projects) && QDir().mkpath(links));
    const QString file = projects + QStringLiteral("/t.mdb");
    const QString link = links + QStringLiteral("/t.mdb");
    ASSERT_TRUE(QFile::link(file, link));
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const struct {
        const char* command;
        QString done;
    } cases[] = {{"menuyasuogongcheng", QStringLiteral("数据库已经顺利压缩完毕!")},
                 {"menuxiufugongcheng", QStringLiteral("数据库已经顺利修复完毕!")}};
    for (const auto& c : cases) {
        for (const bool replacementKilled : {false, true}) {
            for (const QString& chosen : {file, link}) {
                SCOPED_TRACE(c.command);
                SCOPED_TRACE(replacementKilled ? "after a killed replacement" : "as the crash left it");
                SCOPED_TRACE(chosen.toStdString());
                QFile::remove(file);
                ASSERT_TRUE(QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), file));
                addThinnedTable(file);
                const QStringList rows = dump(file);
                const QByteArray whole = contents(file);
                leaveCutWrite(file);
                ASSERT_NE(contents(file), whole) << "part of the write is in the file";
                ASSERT_EQ(journalsBeside(file), QStringList{QStringLiteral("-journal")});
                if (replacementKilled) {
                    ASSERT_TRUE(RunKilledAtFileCall(
                        [](FileCall call, const QString&) { return call == FileCall::Rename; },
                        [&] { (void)copyFileReplacing(f.folder.file(QStringLiteral("newsg.mdb")), file); }));
                }
                f.prompter.clear();

                run(QString::fromLatin1(c.command), chosen);
                EXPECT_EQ(lastText(), c.done);
                EXPECT_TRUE(QFileInfo(link).isSymLink());
                EXPECT_EQ(entries(projects), QStringList{QStringLiteral("t.mdb")});
                EXPECT_EQ(entries(links), QStringList{QStringLiteral("t.mdb")});
                EXPECT_EQ(dump(file), rows);
            }
        }
    }
}

TEST_F(DatabaseMaintenanceTest, CompactingTheOpenProjectAsksAndThenLeavesItClosed) {
    const QString open = openNewProject(QStringLiteral("open.mdb"));
    addThinnedTable(open);  // a second connection: the open project sees the table too
    const QStringList rows = dump(open);
    // Another spelling of the same file counts as the open project.
    const QString link = f.folder.file(QStringLiteral("link.mdb"));
    ASSERT_TRUE(QFile::link(open, link));
    window->showPane(QStringLiteral("f1"));
    const QString caption = window->windowTitle();
    f.prompter.clear();

    f.prompter.push(Answer::No);
    run(QStringLiteral("menuyasuogongcheng"), link);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastTitle(), QStringLiteral("压缩数据库"));
    EXPECT_EQ(lastText(), QStringLiteral("该数据库已经在使用,是否继续?"));
    EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Question);
    EXPECT_EQ(f.prompter.asked().back().buttons, Prompter::Buttons::YesNo);
    expectOpen(open);

    f.prompter.push(Answer::Yes);
    run(QStringLiteral("menuyasuogongcheng"), open);
    expectMessage(QStringLiteral("压缩数据库"), QStringLiteral("数据库已经顺利压缩完毕!"),
                  Prompter::Icon::Exclamation);
    EXPECT_FALSE(f.ctx.ProjectIsOpen);
    EXPECT_FALSE(f.ctx.ProjectDatabase);
    EXPECT_FALSE(window->action(QStringLiteral("menubaocun"))->isEnabled());
    EXPECT_FALSE(window->action(QStringLiteral("menu_daohang1"))->isEnabled());
    EXPECT_EQ(window->windowTitle(), caption) << "the caption keeps the path";
    EXPECT_EQ(f.ctx.ProjectPath, open);
    EXPECT_TRUE(window->panes().isShown(1));
    EXPECT_EQ(dump(open), rows);

    // The recent list brings it back.
    trigger(QStringLiteral("mlastfile(0)"));
    expectOpen(open);
}

TEST_F(DatabaseMaintenanceTest, TheWorkCopyNeverTakesTheNameOfAProjectInTheWorkFolder) {
    // Projects expanded from compressed files live in the work folder: one closed, one open.
    const auto expandedProject = [&](const QString& name) {
        const QString path = f.ctx.TempFolder + name;
        QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        addThinnedTable(path);
        return path;
    };
    const QString closed = expandedProject(QStringLiteral("dam.mdb"));
    const QString open = expandedProject(QStringLiteral("weir.mdb"));
    f.chooser.push(open);
    trigger(QStringLiteral("menudakai"));
    expectOpen(open);
    const QStringList closedRows = dump(closed), openRows = dump(open);

    // Files of the same names elsewhere: neither project in the work folder is touched.
    for (const QString& name : {QStringLiteral("dam.mdb"), QStringLiteral("weir.mdb")}) {
        SCOPED_TRACE(name.toStdString());
        f.prompter.clear();
        run(QStringLiteral("menuyasuogongcheng"), f.folder.newProject(name));
        expectMessage(QStringLiteral("压缩数据库"), QStringLiteral("数据库已经顺利压缩完毕!"),
                      Prompter::Icon::Exclamation);
        expectOpen(open);
        EXPECT_EQ(dump(closed), closedRows);
        EXPECT_EQ(dump(open), openRows);
    }

    // The projects in the work folder themselves.
    run(QStringLiteral("menuyasuogongcheng"), closed);
    expectMessage(QStringLiteral("压缩数据库"), QStringLiteral("数据库已经顺利压缩完毕!"),
                  Prompter::Icon::Exclamation);
    EXPECT_EQ(dump(closed), closedRows);
    f.prompter.push(Answer::Yes);
    run(QStringLiteral("menuxiufugongcheng"), open);
    expectMessage(QStringLiteral("修复数据库"), QStringLiteral("数据库已经顺利修复完毕!"),
                  Prompter::Icon::Exclamation);
    EXPECT_EQ(dump(open), openRows);
    EXPECT_EQ(QDir(f.ctx.TempFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("dam.mdb"), QStringLiteral("weir.mdb")}));
}

TEST_F(DatabaseMaintenanceTest, ASharedDatabaseIsRefused) {
    for (const char* name : {"GD.mdb", "YD.mdb", "gongyong.mdb"})
        for (const auto& [command, word] :
             {std::pair{"menuyasuogongcheng", "压缩数据库"}, std::pair{"menuxiufugongcheng", "修复数据库"}}) {
            SCOPED_TRACE(std::string(name) + " " + command);
            const QString path = f.folder.file(QString::fromLatin1(name));
            const QByteArray before = contents(path);
            f.prompter.clear();
            run(QString::fromLatin1(command), path);
            EXPECT_EQ(window->statusPanel(4)->text(), QString::fromUtf8(word));
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            expectFailure(QString::fromUtf8(word));
            EXPECT_EQ(contents(path), before);
        }
    EXPECT_NO_THROW(f.ctx.EstimateQuotaDatabase->exec(QStringLiteral("SELECT count(*) FROM sqlite_master")));
}

TEST_F(DatabaseMaintenanceTest, RepairRebuildsWhatCanBeRebuiltAndLeavesTheRestUnchanged) {
    // What a failure says after the command's words: the file and what is wrong with it.
    const QString damaged = QStringLiteral("数据库已损坏: %1");
    const QString beyondRepair = QStringLiteral("数据库已损坏,无法修复: %1");
    const QString notADatabase = QStringLiteral("文件 %1 不是数据库文件。");
    const QString newerFormat = QStringLiteral("文件 %1 的数据库格式本程序无法读取。");
    const QString unknownCollation = QStringLiteral("文件 %1 含有本程序不认识的排序规则。");
    struct Case {
        const char* name;
        Damage kind;
        const char* command;
        bool recovered;
        QString said;  // when not
    };
    const Case cases[] = {
        {"stale index", Damage::StaleIndex, "menuxiufugongcheng", true, QString()},
        {"junk after the last page", Damage::JunkAfterLastPage, "menuxiufugongcheng", true, QString()},
        {"junk after the last page, compacted", Damage::JunkAfterLastPage, "menuyasuogongcheng", true,
         QString()},
        {"garbage in a table page", Damage::GarbageInTablePage, "menuxiufugongcheng", false, damaged},
        {"garbage in a table page, compacted", Damage::GarbageInTablePage, "menuyasuogongcheng", false,
         damaged},
        {"not a database", Damage::NotADatabase, "menuxiufugongcheng", false, notADatabase},
        {"not a database, compacted", Damage::NotADatabase, "menuyasuogongcheng", false, notADatabase},
        {"a record past its end", Damage::BadRecord, "menuxiufugongcheng", false, beyondRepair},
        {"a newer format", Damage::NewerFormat, "menuxiufugongcheng", false, newerFormat},
        {"a newer format, compacted", Damage::NewerFormat, "menuyasuogongcheng", false, newerFormat},
        {"an unknown collation", Damage::UnknownCollation, "menuxiufugongcheng", false, unknownCollation},
        {"an unknown collation, compacted", Damage::UnknownCollation, "menuyasuogongcheng", false,
         unknownCollation},
        {"a null where none may be", Damage::NullWhereNoneMay, "menuxiufugongcheng", false, beyondRepair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = f.folder.newProject(QStringLiteral("damaged.mdb"));
        addThinnedTable(path);
        const QStringList rows = dump(path);
        damage(path, c.kind);
        if (c.kind == Damage::StaleIndex) {
            ASSERT_NE(integrity(path), QStringLiteral("ok"));
        }
        const QByteArray before = contents(path);
        const bool repair = QByteArray(c.command) == "menuxiufugongcheng";
        const QString word = repair ? QStringLiteral("修复数据库") : QStringLiteral("压缩数据库");
        f.prompter.clear();
        run(QString::fromLatin1(c.command), path);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        if (c.recovered) {
            expectMessage(word,
                          repair ? QStringLiteral("数据库已经顺利修复完毕!")
                                 : QStringLiteral("数据库已经顺利压缩完毕!"),
                          Prompter::Icon::Exclamation);
            EXPECT_EQ(integrity(path), QStringLiteral("ok"));
            EXPECT_EQ(dump(path), rows);
        } else {
            expectMessage(word, word + QStringLiteral("出错! ") + c.said.arg(QDir::toNativeSeparators(path)),
                          Prompter::Icon::Critical);
            EXPECT_EQ(contents(path), before) << "left as it was";
        }
    }
    // A repaired file opens as a project.
    const QString path = f.folder.newProject(QStringLiteral("repaired.mdb"));
    addThinnedTable(path);
    damage(path, Damage::StaleIndex);
    run(QStringLiteral("menuxiufugongcheng"), path);
    f.chooser.push(path);
    trigger(QStringLiteral("menudakai"));
    expectOpen(path);
}

// A compaction or repair killed (SIGKILL, as a crash) while its work copy is in the work folder: as it
// is about to put the copy in place, and, for a repair, as it commits the rebuilt indexes with SQLite's
// journal beside the copy. The next command that writes into the work folder (打开压缩工程, or the
// next compaction) clears all of it: nothing is left there but what that command put there.
TEST_F(DatabaseMaintenanceTest,
       WhatAKilledCompactionOrRepairLeftInTheWorkFolderIsClearedByTheNextCommandThere) {
    const QString zrv = f.folder.file(QStringLiteral("packed.zrv"));
    ASSERT_TRUE(compressFile(f.folder.newProject(QStringLiteral("packed.mdb")), zrv).synced());
    const QString expanded = f.ctx.TempFolder + QStringLiteral("packed.mdb");
    const struct {
        const char* command;
        bool atCommit;  // else as the copy is about to be put in place
    } kills[] = {{"menuyasuogongcheng", false}, {"menuxiufugongcheng", false}, {"menuxiufugongcheng", true}};
    for (const auto& kill : kills) {
        for (const char* next : {"menuuncompress", "menuyasuogongcheng"}) {
            SCOPED_TRACE(kill.command);
            SCOPED_TRACE(kill.atCommit);
            SCOPED_TRACE(next);
            const QString path = f.folder.newProject(QStringLiteral("damaged.mdb"));
            addThinnedTable(path);
            damage(path, Damage::StaleIndex);  // for the repair to rebuild
            const QByteArray before = contents(path);
            // The answer is given in the child alone.
            const auto killed = [&] { run(QString::fromLatin1(kill.command), path); };
            ASSERT_TRUE(
                kill.atCommit
                    ? RunKilledAtJournaledCommit(killed)
                    : RunKilledAtFileCall(
                          [](FileCall call, const QString&) { return call == FileCall::Rename; }, killed));
            EXPECT_EQ(contents(path), before);
            const QStringList left = workFolderEntries();
            ASSERT_EQ(left.size(), kill.atCommit ? 2 : 1) << left.join(u' ').toStdString();
            if (kill.atCommit) {
                EXPECT_TRUE(left.back().endsWith(QStringLiteral("-journal")));
            }

            f.prompter.clear();
            if (QLatin1String(next) == QLatin1String("menuuncompress")) {
                run(QStringLiteral("menuuncompress"), zrv);
                expectOpen(expanded);
                EXPECT_EQ(workFolderEntries(), QStringList{QStringLiteral("packed.mdb")});
                f.ctx.ProjectDatabase.reset();
                f.ctx.ProjectIsOpen = false;
                QFile::remove(expanded);
            } else {
                run(QStringLiteral("menuyasuogongcheng"), path);
                expectMessage(QStringLiteral("压缩数据库"), QStringLiteral("数据库已经顺利压缩完毕!"),
                              Prompter::Icon::Exclamation);
                EXPECT_EQ(workFolderEntries(), QStringList());
            }
        }
    }
}

// A compaction under way in another process (stopped as it is about to put its copy in place) keeps
// its work copy while 打开压缩工程 writes into the work folder, and then ends well, leaving nothing
// there.
TEST_F(DatabaseMaintenanceTest, ACompactionUnderWayKeepsItsWorkCopyWhileAnotherCommandWritesThere) {
    const QString zrv = f.folder.file(QStringLiteral("packed.zrv"));
    ASSERT_TRUE(compressFile(f.folder.newProject(QStringLiteral("packed.mdb")), zrv).synced());
    const QString other = f.folder.newProject(QStringLiteral("other.mdb"));
    addThinnedTable(other);
    const QStringList rows = dump(other);
    PausedInChild compacting([](FileCall call, const QString&) { return call == FileCall::Rename; },
                             [&] { run(QStringLiteral("menuyasuogongcheng"), other); });
    ASSERT_TRUE(compacting.paused());
    const QStringList working = workFolderEntries();
    ASSERT_EQ(working.size(), 1);

    run(QStringLiteral("menuuncompress"), zrv);
    expectOpen(f.ctx.TempFolder + QStringLiteral("packed.mdb"));
    QStringList both = QStringList(working) << QStringLiteral("packed.mdb");
    both.sort();
    EXPECT_EQ(workFolderEntries().join(u' ').toStdString(), both.join(u' ').toStdString());

    EXPECT_TRUE(compacting.finish());
    EXPECT_EQ(dump(other), rows);
    EXPECT_EQ(integrity(other), QStringLiteral("ok"));
    EXPECT_EQ(workFolderEntries(), QStringList{QStringLiteral("packed.mdb")});
}

// The size a file of the process may grow to, as `ulimit -f` in the user's shell sets it, for a
// scope: a write past it is refused by the system (EFBIG) rather than ending the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            std::signal(SIGXFSZ, signal_);
            throw std::runtime_error("the file size limit was not set");
        }
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before_{};
    void (*signal_)(int) = SIG_DFL;
};

// What refuses the work copy is told as the work folder's refusal with its cause, while the chosen
// file's disk has room: the folder takes no new file (its disk full, or read-only for an ordinary
// user), its disk fills as the copy is written (at once, or after a few pages), the system refuses a
// write of the copy (past the file size the user's shell allows). A read of the chosen file that
// fails on the way is still the file's. The file stays byte for byte and nothing is left in the work
// folder.
TEST_F(DatabaseMaintenanceTest, AWorkCopyTheWorkFolderRefusesIsToldAsTheFoldersRefusal) {
    enum class Cause {
        NoNewFile,
        ReadOnlyFolder,
        FullDisk,
        FullAfterAFewPages,
        WriteRefused,
        FileUnreadable
    };
    const QString path = f.folder.newProject(QStringLiteral("dam.mdb"));
    addThinnedTable(path);
    constexpr rlim_t kSizeLimit = 64 * 1024;
    ASSERT_GT(contents(path).size(), 2 * qsizetype(kSizeLimit)) << "the copy outgrows the limit";
    const QString workFolder = f.ctx.TempFolder;
    const QString disk = f.folder.file(QStringLiteral("disk"));
    // Where no small disk can be mounted the other causes are still tried.
    const QString noDisk = FullDisk(f.folder.file(QStringLiteral("probe"))).why();
    FailingReads reads;
    // A read a few past those of the file's opening: the repair's check makes it, or the compaction's
    // copy.
    reads.arm(path, 0);
    Database::open(path);
    const int failingRead = reads.reads() + 3;
    reads.disarm();
    for (const auto& [command, word] :
         {std::pair{"menuyasuogongcheng", "压缩数据库"}, std::pair{"menuxiufugongcheng", "修复数据库"}}) {
        for (const Cause cause : {Cause::NoNewFile, Cause::ReadOnlyFolder, Cause::FullDisk,
                                  Cause::FullAfterAFewPages, Cause::WriteRefused, Cause::FileUnreadable}) {
            const bool fullDisk = cause == Cause::FullDisk || cause == Cause::FullAfterAFewPages;
            if (fullDisk && !noDisk.isEmpty()) continue;
            SCOPED_TRACE(command);
            SCOPED_TRACE(static_cast<int>(cause));
            std::unique_ptr<FullDisk> full;
            if (fullDisk) {
                full = std::make_unique<FullDisk>(disk);
                ASSERT_TRUE(full->mounted()) << full->why().toStdString();
                f.ctx.TempFolder = disk + u'/';
                full->fill(cause == Cause::FullAfterAFewPages ? 8 * 4096 : 0);
            }
            const QString folder = f.ctx.TempFolder;
            QString refusal;
            switch (cause) {
                case Cause::NoNewFile:
                case Cause::FullDisk:
                case Cause::FullAfterAFewPages:
                    refusal =
                        QStringLiteral("文件夹 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(folder));
                    break;
                case Cause::ReadOnlyFolder:
                    refusal = QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(folder));
                    break;
                case Cause::WriteRefused:
                    refusal = QStringLiteral("文件夹 %1 无法读写（写入出错）。")
                                  .arg(QDir::toNativeSeparators(folder));
                    break;
                case Cause::FileUnreadable:
                    refusal = UnreadableText(path);
                    break;
            }
            const QByteArray before = contents(path);
            const QStringList left = workFolderEntries();
            const int mode = fileMode(folder);
            if (cause == Cause::ReadOnlyFolder) setFileMode(folder, 0555);
            f.prompter.clear();
            {
                const AsOrdinaryUser user;
                const FileCallsWatched watch([&](FileCall call, const QString& name, qint64) {
                    return cause == Cause::NoNewFile && call == FileCall::Create && sameFile(name, folder)
                               ? ENOSPC
                               : 0;
                });
                std::optional<FileSizeLimit> limit;
                if (cause == Cause::WriteRefused) limit.emplace(kSizeLimit);
                if (cause == Cause::FileUnreadable) reads.arm(path, failingRead);
                run(QString::fromLatin1(command), path);
                reads.disarm();
            }
            setFileMode(folder, mode);
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            const QString title = QString::fromUtf8(word);
            expectMessage(title, title + QStringLiteral("出错! ") + refusal, Prompter::Icon::Critical);
            EXPECT_EQ(contents(path), before);
            EXPECT_EQ(workFolderEntries(), left);
            f.ctx.TempFolder = workFolder;
        }
    }
    if (!noDisk.isEmpty()) GTEST_SKIP() << "the full disk was not tried: " << noDisk.toStdString();
}

}  // namespace
