#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "app/compressedfile.h"
#include "app/panehost.h"
#include "app/recentfiles.h"
#include "mainwindowfixture.h"
#include "projectfilesamples.h"

using namespace zv;
using zv::test::contents;
using zv::test::gzip;
using zv::test::writeFile;
using Answer = Prompter::Answer;

namespace {

const QString kOpenError = QStringLiteral("您的文件有问题，请改正!");
const QString kCompressError = QStringLiteral("您的操作或其他原因出现错误，请改正后再执行");

// What the program reads of a compressed file at a time.
constexpr qsizetype kRead = 256 * 1024;

class CompressedFileTest : public test::MainWindowTest {
  protected:
    QString tempFile(const QString& name) const { return f.ctx.TempFolder + name; }
    void mark(const QString& table) {
        f.ctx.ProjectDatabase->exec(QStringLiteral("CREATE TABLE %1 (a TEXT)").arg(table));
        f.ctx.ProjectDatabase->addRow(table, {{QStringLiteral("a"), QStringLiteral("甲")}});
    }
    void compress(const QString& destination) {
        f.chooser.push(destination);
        trigger(QStringLiteral("menucompress"));
    }
    void openCompressed(const QString& source) {
        f.chooser.push(source);
        trigger(QStringLiteral("menuuncompress"));
    }
    void expectMessage(const QString& title, const QString& text) {
        ASSERT_FALSE(f.prompter.asked().empty());
        EXPECT_EQ(lastTitle(), title);
        EXPECT_EQ(lastText().toStdString(), text.toStdString());
        EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Critical);
        EXPECT_EQ(f.prompter.asked().back().buttons, Prompter::Buttons::Ok);
    }
};

TEST_F(CompressedFileTest, CompressThenOpenGivesTheSameProjectInTheWorkFolder) {
    EXPECT_FALSE(window->action(QStringLiteral("menucompress"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("menuuncompress"))->isEnabled());

    const QString project = openNewProject(QStringLiteral("dam.mdb"));
    mark(QStringLiteral("marker"));
    window->showPane(QStringLiteral("f1"));
    window->showModeless(QStringLiteral("Formcalc"), [] { return new QWidget; });
    const QString status = window->statusPanel(4)->text();
    f.prompter.clear();

    const QString zrv = f.folder.file(QStringLiteral("dam.zrv"));
    compress(zrv);
    const FileChooser::Request& saveRequest = f.chooser.requests().back();
    EXPECT_EQ(saveRequest.mode, FileChooser::Mode::Save);
    EXPECT_EQ(saveRequest.title, QStringLiteral("保存压缩工程文件"));
    EXPECT_EQ(saveRequest.filter, QStringLiteral("压缩造价文件(*.zrv)|*.zrv"));
    EXPECT_TRUE(f.prompter.asked().empty()) << "no question, no message on success";
    expectOpen(project);
    EXPECT_TRUE(f.ctx.ProjectDatabase->hasTable(QStringLiteral("marker")));
    EXPECT_EQ(window->recentFiles().pathOf(1), QString()) << "the recent list is unchanged";
    EXPECT_TRUE(window->panes().isShown(1)) << "compress leaves the panes as they are";
    EXPECT_FALSE(window->windows().find(QStringLiteral("Formcalc"))) << "the child windows were closed";
    EXPECT_EQ(window->statusPanel(4)->text(), status);
    EXPECT_TRUE(contents(zrv).startsWith("\x1f\x8b"));

    // Opening switches without a question and hides the panes.
    openCompressed(zrv);
    const FileChooser::Request& openRequest = f.chooser.requests().back();
    EXPECT_EQ(openRequest.mode, FileChooser::Mode::Open);
    EXPECT_EQ(openRequest.title, QStringLiteral("打开压缩工程文件"));
    EXPECT_EQ(openRequest.filter, QStringLiteral("压缩造价文件(*.zrv)|*.zrv"));
    EXPECT_TRUE(f.prompter.asked().empty());
    const QString expanded = tempFile(QStringLiteral("dam.mdb"));
    expectOpen(expanded);
    EXPECT_EQ(window->recentFiles().pathOf(1), project);
    EXPECT_FALSE(window->panes().isShown(1));
    EXPECT_EQ(contents(expanded), contents(project));
    EXPECT_EQ(f.ctx.ProjectDatabase->count(QStringLiteral("marker")), 1);
}

TEST_F(CompressedFileTest, OpeningWithoutAProjectAndReadingAPlainGzipStream) {
    // Any single gzip stream of a project is accepted, not only what this program wrote.
    const QString source = f.folder.newProject(QStringLiteral("plain.mdb"));
    const QString zrv = f.folder.file(QStringLiteral("plain.zrv"));
    writeFile(zrv, gzip(contents(source)));
    openCompressed(zrv);
    EXPECT_TRUE(f.prompter.asked().empty());
    expectOpen(tempFile(QStringLiteral("plain.mdb")));
    EXPECT_EQ(contents(tempFile(QStringLiteral("plain.mdb"))), contents(source));
}

TEST_F(CompressedFileTest, OpeningAgainAsksBeforeReplacingTheExpandedCopy) {
    openNewProject(QStringLiteral("dam.mdb"));
    const QString zrv = f.folder.file(QStringLiteral("dam.zrv"));
    compress(zrv);
    openCompressed(zrv);
    const QString expanded = tempFile(QStringLiteral("dam.mdb"));
    mark(QStringLiteral("edited"));  // an edit to the expanded copy, now the open project
    window->showPane(QStringLiteral("f2"));
    f.prompter.clear();

    f.prompter.push(Answer::No);
    openCompressed(zrv);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastTitle(), QStringLiteral("打开压缩工程"));
    EXPECT_EQ(lastText(), QStringLiteral("文件已存在,是否覆盖?"));
    EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(f.prompter.asked().back().buttons, Prompter::Buttons::YesNo);
    expectOpen(expanded);
    EXPECT_TRUE(f.ctx.ProjectDatabase->hasTable(QStringLiteral("edited")));
    EXPECT_TRUE(window->panes().isShown(2));

    f.prompter.push(Answer::Yes);
    openCompressed(zrv);
    expectOpen(expanded);
    EXPECT_FALSE(f.ctx.ProjectDatabase->hasTable(QStringLiteral("edited")));
    EXPECT_FALSE(window->panes().isShown(2));
}

TEST_F(CompressedFileTest, CancellingOrAnsweringNoChangesNothing) {
    const QString project = openNewProject(QStringLiteral("dam.mdb"));
    const QByteArray before = contents(project);
    const QString existing = f.folder.file(QStringLiteral("old.zrv"));
    writeFile(existing, "kept");
    f.prompter.clear();

    trigger(QStringLiteral("menucompress"));  // cancelled
    trigger(QStringLiteral("menuuncompress"));
    EXPECT_TRUE(f.prompter.asked().empty());
    expectOpen(project);

    f.prompter.push(Answer::No);
    compress(existing);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastTitle(), QStringLiteral("新建工程造价文件"));
    EXPECT_EQ(lastText(), QStringLiteral("文件已存在,是否覆盖?"));
    EXPECT_EQ(contents(existing), QByteArray("kept"));
    expectOpen(project);

    f.prompter.push(Answer::Yes);
    compress(existing);
    EXPECT_TRUE(contents(existing).startsWith("\x1f\x8b"));
    expectOpen(project);
    EXPECT_EQ(contents(project), before);
}

// The open project and the databases of the program's are never written over: 压缩工程文件 refuses
// them before it asks whether to replace them, naming the file in use under its own words, as 另存为
// does, also where a link leads to it.
TEST_F(CompressedFileTest, AFileInUseIsNeverTheDestination) {
    const QString project = openNewProject(QStringLiteral("dam.mdb"));
    const QString link = f.folder.file(QStringLiteral("link.mdb"));
    ASSERT_TRUE(QFile::link(project, link));
    const QByteArray projectBytes = contents(project);
    const QString shared = f.folder.file(QStringLiteral("GD.mdb"));
    const QByteArray sharedBytes = contents(shared);
    const struct {
        QString destination;
        QString inUse;
    } cases[] = {{project, project}, {link, project}, {shared, shared}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination.toStdString());
        f.prompter.clear();
        f.prompter.push(Answer::Yes);
        compress(c.destination);
        ASSERT_EQ(f.prompter.asked().size(), 1u) << "refused before the replace question";
        expectMessage(
            QStringLiteral("压缩工程文件"),
            kCompressError +
                QStringLiteral("\n不能写入工程或系统数据库文件 %1").arg(QDir::toNativeSeparators(c.inUse)));
        expectOpen(project);
    }
    EXPECT_EQ(contents(project), projectBytes);
    EXPECT_EQ(contents(f.folder.file(QStringLiteral("GD.mdb"))), sharedBytes);
}

// Nor does 打开压缩工程 expand a file over a shared database the program has open, whatever the work
// folder: the copy's name is refused before the question, naming the database as the program's own,
// and the project stays.
TEST_F(CompressedFileTest, TheExpandedCopyNeverReplacesASharedDatabase) {
    const QString project = openNewProject(QStringLiteral("dam.mdb"));
    const QString shared = f.folder.file(QStringLiteral("GD.mdb"));
    const QByteArray sharedBytes = contents(shared);
    ASSERT_TRUE(QDir().mkpath(f.folder.file(QStringLiteral("packed"))));
    const QString zrv = f.folder.file(QStringLiteral("packed/GD.zrv"));
    ASSERT_TRUE(compressFile(f.folder.newProject(QStringLiteral("other.mdb")), zrv).synced());
    f.ctx.TempFolder = QFileInfo(shared).path() + u'/';
    f.prompter.clear();
    openCompressed(zrv);
    ASSERT_EQ(f.prompter.asked().size(), 1u) << "refused before the replace question";
    expectMessage(
        QStringLiteral("打开压缩工程"),
        kOpenError +
            QStringLiteral("\n不能写入工程或系统数据库文件 %1").arg(QDir::toNativeSeparators(shared)));
    expectOpen(project);
    EXPECT_EQ(contents(shared), sharedBytes);
}

// A destination the system refuses (also to root, as the tests run) is named with the cause, so the
// user knows to choose another place; nothing is left behind, and the project stays open with its file
// untouched.
TEST_F(CompressedFileTest, AFailedWriteNamesTheCauseAndLeavesTheProjectOpenAndItsFileIntact) {
    writeFile(f.folder.file(QStringLiteral("plain-file")), "not a folder");
    QDir().mkpath(f.folder.file(QStringLiteral("folder.zrv")));
    const struct {
        const char* destination;
        const char* cause;  // the system's, in the program's words
    } cases[] = {
        {"missing-folder/dam.zrv", "找不到它或它所在的文件夹"},
        {"plain-file/dam.zrv", "路径中有一段不是文件夹"},
        {"folder.zrv", "是一个文件夹"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        const QString project = openNewProject(QStringLiteral("dam.mdb"));
        const QByteArray before = contents(project);
        const QString destination = f.folder.file(QString::fromLatin1(c.destination));
        f.prompter.clear();
        if (QFileInfo::exists(destination)) f.prompter.push(Answer::Yes);
        compress(destination);
        expectMessage(QStringLiteral("压缩工程文件"),
                      QStringLiteral("文件 %1 无法读写（%2）。")
                          .arg(QDir::toNativeSeparators(destination), QString::fromUtf8(c.cause)));
        expectOpen(project);
        EXPECT_EQ(contents(project), before);
        EXPECT_EQ(QDir(f.folder.path()).entryList({QStringLiteral(".zv*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }
}

// As an ordinary user, onto a compressed file of one's own in a folder one may not write: the file
// could be written, but the new file is made beside it and the folder will not take it, so the
// message names the folder, before the question whether to replace the file and with the project
// still open. The earlier file and the project file stay as they were.
TEST_F(CompressedFileTest, AFolderThatTakesNoNewFileIsNamedAsWhatRefuses) {
    const QString project = openNewProject(QStringLiteral("dam.mdb"));
    const QByteArray before = contents(project);
    const QString folder = f.folder.file(QStringLiteral("shared"));
    const QString zrv = folder + QStringLiteral("/c.zrv");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(zrv, "earlier");
    test::setFileMode(zrv, 0644);
    test::setFileMode(folder, 0555);
    f.prompter.clear();
    f.prompter.push(Answer::Yes);
    {
        const test::AsOrdinaryUser user;
        compress(zrv);
    }
    test::setFileMode(folder, 0755);
    ASSERT_EQ(f.prompter.asked().size(), 1u) << "refused before the question";
    expectMessage(QStringLiteral("压缩工程文件"),
                  QStringLiteral("文件夹 %1 是只读的。").arg(QDir::toNativeSeparators(folder)));
    expectOpen(project);
    EXPECT_EQ(contents(zrv), QByteArray("earlier"));
    EXPECT_EQ(contents(project), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("c.zrv")});
}

// 压缩工程文件 onto a disk that has no room left, or a little (less than the stream needs), from a
// small project and from a large one; and 打开压缩工程 onto such a disk. The command is refused naming
// the file and the full disk, never told as done; the earlier file stays byte for byte and nothing is
// left beside it. 压缩工程文件 leaves the project open; 打开压缩工程, which closed it first, none.
TEST_F(CompressedFileTest, AFullDiskRefusesTheCommandAndKeepsTheEarlierFileByteForByte) {
    const QString noDisk = test::FullDisk(f.folder.file(QStringLiteral("probe"))).why();
    if (!noDisk.isEmpty()) GTEST_SKIP() << "no small disk: " << noDisk.toStdString();
    const QString small = f.folder.newProject(QStringLiteral("small.mdb"));
    const QString large = f.folder.newProject(QStringLiteral("large.mdb"));
    // Bytes that do not compress: the stream is several times the disk.
    {
        const auto db = Database::open(large);
        db->exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
        db->exec(QStringLiteral("INSERT INTO filler VALUES (randomblob(3000000))"));
    }
    // A page of room: less than either stream needs.
    constexpr qint64 kLittleRoom = 4096;
    for (const QString& project : {small, large}) {
        const QString zrv = f.folder.file(QFileInfo(project).completeBaseName() + QStringLiteral(".zrv"));
        ASSERT_TRUE(compressFile(project, zrv).synced());
        ASSERT_GT(contents(zrv).size(), 2 * kLittleRoom);
    }
    const QString workFolder = f.ctx.TempFolder;
    const QString disk = f.folder.file(QStringLiteral("disk"));
    for (const bool compressing : {true, false}) {
        for (const QString& project : {small, large}) {
            const QString zrv = f.folder.file(QFileInfo(project).completeBaseName() + QStringLiteral(".zrv"));
            for (const qint64 room : {qint64(0), kLittleRoom}) {
                SCOPED_TRACE(compressing ? "compressing" : "expanding");
                SCOPED_TRACE(project.toStdString());
                SCOPED_TRACE(room);
                const test::FullDisk full(disk);
                ASSERT_TRUE(full.mounted());
                const QString destination =
                    disk + (compressing ? QStringLiteral("/x.zrv") : u'/' + QFileInfo(project).fileName());
                QByteArray earlier(20000, Qt::Uninitialized);
                for (char& c : earlier) c = char(std::rand());
                writeFile(destination, earlier);
                full.fill(room);
                const QStringList beside = QDir(disk).entryList(QDir::AllEntries | QDir::System |
                                                                QDir::Hidden | QDir::NoDotAndDotDot);
                f.prompter.clear();
                if (compressing) {
                    // To leave the project the case before left open.
                    if (f.ctx.ProjectIsOpen) f.prompter.push(Answer::Yes);
                    f.chooser.push(project);
                    trigger(QStringLiteral("menudakai"));
                    expectOpen(project);
                    f.prompter.push(Answer::Yes);
                    compress(destination);
                } else {
                    f.ctx.TempFolder = disk + u'/';
                    f.prompter.push(Answer::Yes);
                    openCompressed(zrv);
                }
                expectMessage(compressing ? QStringLiteral("压缩工程文件") : QStringLiteral("打开压缩工程"),
                              (compressing ? QString() : kOpenError + u'\n') +
                                  QStringLiteral("文件 %1 所在的磁盘已满。")
                                      .arg(QDir::toNativeSeparators(destination)));
                if (compressing)
                    expectOpen(project);
                else
                    expectNoProject();
                EXPECT_EQ(contents(destination), earlier);
                EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                               QDir::NoDotAndDotDot),
                          beside);
                f.ctx.TempFolder = workFolder;
            }
        }
    }
}

TEST_F(CompressedFileTest, ABrokenCompressedFileGivesTheMessageAndNoProject) {
    const QString source = f.folder.newProject(QStringLiteral("source.mdb"));
    const QString good = f.folder.file(QStringLiteral("good.zrv"));
    ASSERT_TRUE(compressFile(source, good).synced());
    const QByteArray stream = contents(good);
    QByteArray badCrc = stream;
    badCrc[badCrc.size() - 8] = char(badCrc[badCrc.size() - 8] ^ 0x01);
    // Streams that end exactly where a read of the file ends; each on its own opens.
    const QByteArray endsOnRead = gzip(contents(source), kRead);
    const QByteArray endsOnSecondRead = gzip(contents(source), 2 * kRead);
    for (const auto& [whole, size] : {std::pair{endsOnRead, kRead}, {endsOnSecondRead, 2 * kRead}}) {
        ASSERT_EQ(whole.size(), size);
        const QString zrv = f.folder.file(QStringLiteral("whole.zrv"));
        writeFile(zrv, whole);
        ASSERT_TRUE(expandFile(zrv, f.folder.file(QStringLiteral("whole.mdb"))).synced());
        ASSERT_EQ(contents(f.folder.file(QStringLiteral("whole.mdb"))), contents(source));
    }
    // earlierCopy: a copy expanded before under the same name, which a failed expansion keeps; said:
    // what is wrong with the file, under the command's words.
    const char* broken = "不是完整的压缩工程文件";
    const char* noProject = "中压缩的不是工程数据库";
    struct Case {
        const char* name;
        QByteArray data;
        const char* earlierCopy;
        const char* said;
    };
    const Case cases[] = {
        {"foreign.zrv", contents(source), "foreign.mdb", broken},  // a project file never compressed
        {"empty.zrv", QByteArray(), "empty.mdb", broken},
        {"truncated.zrv", stream.left(stream.size() / 2), "truncated.mdb", broken},
        {"badcrc.zrv", badCrc, "badcrc.mdb", broken},
        {"trailing.zrv", stream + "junk", "trailing.mdb", broken},  // in the read the stream ends in
        {"onread.zrv", endsOnRead + "junk", "onread.mdb", broken},  // alone in the next read
        // A second project after the first, which a gzip tool would expand as one file.
        {"twomembers.zrv", endsOnSecondRead + stream, "twomembers.mdb", broken},
        {"notadb.zrv", gzip("this is no database"), "notadb.mdb", noProject},
        {"header.zrv", gzip(QByteArray("SQLite format 3", 15)), "header.mdb", noProject},  // cut short
        {"zr", stream, nullptr, "的名称太短"},  // a name too short to take the extension off
    };
    QStringList left;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openNewProject(QStringLiteral("open.mdb"));
        const QString zrv = f.folder.file(QString::fromLatin1(c.name));
        writeFile(zrv, c.data);
        f.prompter.clear();
        if (c.earlierCopy) {
            writeFile(tempFile(QString::fromLatin1(c.earlierCopy)), "earlier copy");
            f.prompter.push(Answer::Yes);
        }
        openCompressed(zrv);
        expectMessage(QStringLiteral("打开压缩工程"),
                      kOpenError + QStringLiteral("\n文件 %1 %2。")
                                       .arg(QDir::toNativeSeparators(zrv), QString::fromUtf8(c.said)));
        expectNoProject();
        if (c.earlierCopy) {
            EXPECT_EQ(contents(tempFile(QString::fromLatin1(c.earlierCopy))), QByteArray("earlier copy"));
            left << QString::fromLatin1(c.earlierCopy);
        }
    }
    left.sort();
    EXPECT_EQ(QDir(f.ctx.TempFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name), left)
        << "no half-written file left behind";
}

// An index declared on a collation of another program's, made by a connection that has the collation:
// the file is a sound database that the program cannot read.
void addIndexOnAnUnknownCollation(const QString& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const auto bytewise = [](void*, int a, const void* x, int b, const void* y) {
        const int c = std::memcmp(x, y, size_t(std::min(a, b)));
        return c != 0 ? c : a - b;
    };
    EXPECT_EQ(sqlite3_create_collation(db, "zvodd", SQLITE_UTF8, nullptr, bytewise), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db, "CREATE INDEX grad6_odd ON grad6 (hao COLLATE zvodd)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
}

// 打开工程 and 打开压缩工程 of a file the program cannot read as a project tell it under the command's
// text: the file the user chose (for 打开压缩工程 the compressed one, never its expanded copy) and what
// is wrong with it. Nothing is opened or left behind.
TEST_F(CompressedFileTest, AFileThatCannotBeReadAsAProjectIsNamedWithItsCause) {
    // The project's bytes, spoilt as given, at the chosen name: compressed for 打开压缩工程.
    const auto holding = [this](std::function<void(const QString& project)> spoil) {
        return [this, spoil](const QString& chosen, bool compressed) {
            const QString project = f.folder.newProject(QStringLiteral("spoilt.mdb"));
            spoil(project);
            writeFile(chosen, compressed ? gzip(contents(project)) : contents(project));
            QFile::remove(project);
        };
    };
    const struct {
        const char* what;
        std::function<void(const QString& chosen, bool compressed)> put;
        QString said;  // %1 the chosen file
        QString name = QStringLiteral("chosen");
    } cases[] = {
        {"a schema format no SQLite here reads",
         holding([](const QString& project) { test::damage(project, test::Damage::NewerFormat); }),
         QStringLiteral("文件 %1 的数据库格式本程序无法读取。")},
        {"a database's first bytes and then no database", holding([](const QString& project) {
             writeFile(project, QByteArray("SQLite format 3\0", 16) + QByteArray(8176, 'x'));
         }),
         QStringLiteral("文件 %1 不是数据库文件。")},
        {"an index on a collation the program does not know", holding(addIndexOnAnUnknownCollation),
         QStringLiteral("文件 %1 含有本程序不认识的排序规则。")},
        {"no file", [](const QString&, bool) {},
         QStringLiteral("文件 %1 无法读取（找不到它或它所在的文件夹）。")},
        {"a folder", [](const QString& chosen, bool) { ASSERT_TRUE(QDir().mkpath(chosen)); },
         QStringLiteral("文件 %1 无法读取（是一个文件夹）。")},
        {"links going round",
         [this](const QString& chosen, bool) {
             const QString back = f.folder.file(QStringLiteral("back"));
             ASSERT_TRUE(QFile::link(back, chosen));
             ASSERT_TRUE(QFile::link(chosen, back));
         },
         QStringLiteral("文件 %1 无法读取（链接太多或链接成环）。")},
        {"a name longer than the system holds", [](const QString&, bool) {},
         QStringLiteral("文件 %1 无法读取（名称太长）。"), QString(84, QChar(u'水'))},
        // Looked at before it is opened: an open of a socket fails as if no device were there.
        {"a socket",
         [](const QString& chosen, bool) { test::makeNoPlainFile(chosen, test::NoPlainFile::Socket); },
         QStringLiteral("文件 %1 无法读写（不是普通文件）。")},
    };
    const struct {
        const char* command;
        QString title;
        QString said;  // the command's own text
        QString extension;
    } commands[] = {
        {"menudakai", QStringLiteral("打开文件"), QStringLiteral("文件有错误，请改正！"),
         QStringLiteral(".mdb")},
        {"menuuncompress", QStringLiteral("打开压缩工程"), kOpenError, QStringLiteral(".zrv")},
    };
    for (const auto& command : commands) {
        for (const auto& c : cases) {
            const bool compressed = command.extension == QStringLiteral(".zrv");
            SCOPED_TRACE(command.command);
            SCOPED_TRACE(c.what);
            const QString chosen = f.folder.file(c.name + command.extension);
            c.put(chosen, compressed);
            f.prompter.clear();
            f.chooser.push(chosen);
            trigger(QString::fromLatin1(command.command));
            expectMessage(command.title, command.said + u'\n' + c.said.arg(QDir::toNativeSeparators(chosen)));
            expectNoProject();
            EXPECT_EQ(QDir(f.ctx.TempFolder)
                          .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());

            QFile::remove(chosen);
            QFile::remove(f.folder.file(QStringLiteral("back")));
            QDir(chosen).removeRecursively();
        }
    }
}

TEST(ExpandFile, StopsAtTheSizeLimitAndReplacesNothing) {
    test::ProgramFolder folder;
    const QString project = folder.newProject(QStringLiteral("source.mdb"));
    const QString zrv = folder.file(QStringLiteral("source.zrv"));
    ASSERT_TRUE(compressFile(project, zrv).synced());
    const qint64 size = contents(project).size();
    const QString expanded = folder.file(QStringLiteral("expanded.mdb"));
    writeFile(expanded, "earlier copy");
    EXPECT_THROW((void)expandFile(zrv, expanded, size - 1), std::runtime_error);
    EXPECT_EQ(contents(expanded), QByteArray("earlier copy"));
    EXPECT_TRUE(expandFile(zrv, expanded, size).synced());
    EXPECT_EQ(contents(expanded), contents(project));

    // A few kilobytes that would expand to 64 MB stop at the limit, well before the end.
    QByteArray bomb("SQLite format 3\0", 16);
    bomb += QByteArray(64 << 20, '\0');
    writeFile(zrv, gzip(bomb));
    writeFile(expanded, "earlier copy");
    EXPECT_THROW((void)expandFile(zrv, expanded, 1 << 20), std::runtime_error);
    EXPECT_EQ(contents(expanded), QByteArray("earlier copy"));
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("expanded*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("expanded.mdb")});
}

// The check of the expanded copy reads it without leaving a file beside it, also when the project
// is in write-ahead-log mode, where a connection that only reads makes -wal and -shm files.
TEST(ExpandFile, TheCheckLeavesNoFileBehindForAWriteAheadLogProject) {
    test::ProgramFolder folder;
    const QString project = folder.newProject(QStringLiteral("source.mdb"));
    test::PlainConnection(project).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    ASSERT_EQ(contents(project).at(18), 2) << "the file is in write-ahead-log mode";
    const QString zrv = folder.file(QStringLiteral("source.zrv"));
    ASSERT_TRUE(compressFile(project, zrv).synced());
    const QString expanded = folder.file(QStringLiteral("expanded.mdb"));
    EXPECT_TRUE(expandFile(zrv, expanded).synced());
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("expanded*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("expanded.mdb")});
    EXPECT_EQ(contents(expanded), contents(project));
}

}  // namespace
