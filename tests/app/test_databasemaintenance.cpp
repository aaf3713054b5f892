#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "app/panehost.h"
#include "app/recentfiles.h"
#include "mainwindowfixture.h"

using namespace zv;
using Answer = Prompter::Answer;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row of every table, each with its rowid, tables by name and rows in stored order.
QStringList dump(const QString& path) {
    auto db = Database::open(path);
    QStringList lines;
    QSqlQuery tables =
        db->exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        for (const Row& row : db->readAll(table)) {
            QStringList values{table, QString::number(row.rowid)};
            for (int i = 0; i < row.record.count(); ++i) values << row.record.value(i).toString();
            lines << values.join(u'|');
        }
    }
    return lines;
}

QString integrity(const QString& path) {
    auto db = Database::open(path);
    QSqlQuery check = db->exec(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (check.next()) lines << check.value(0).toString();
    return lines.join(u'\n');
}

// A table with an index, filled and then thinned out, so that compaction has room to take back and
// the rowids left have gaps.
void addThinnedTable(const QString& path) {
    auto db = Database::open(path);
    db->exec(QStringLiteral("CREATE TABLE gongcheng (mc TEXT, sl REAL)"));
    db->exec(QStringLiteral("CREATE INDEX gongcheng_mc ON gongcheng (mc)"));
    Transaction transaction(*db);
    for (int i = 1; i <= 1500; ++i)
        db->addRow(QStringLiteral("gongcheng"),
                   {{QStringLiteral("mc"), QStringLiteral("项目%1").arg(i).repeated(8)},
                    {QStringLiteral("sl"), i * 0.25}});
    db->exec(QStringLiteral("DELETE FROM gongcheng WHERE rowid % 3 <> 0"));
    transaction.commit();
}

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
    EXPECT_TRUE(QFileInfo::exists(f.ctx.TempFolder + QStringLiteral("other.mdb"))) << "the work copy stays";
    expectOpen(open);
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

TEST_F(DatabaseMaintenanceTest, TheWorkCopyNeverReplacesTheFileItself) {
    // A project expanded from a compressed file lives in the work folder under the work copy's name.
    const QString inWork = f.ctx.TempFolder + QStringLiteral("dam.mdb");
    QFile::copy(f.folder.file(QStringLiteral("newsg.mdb")), inWork);
    QFile::setPermissions(inWork, QFile::ReadOwner | QFile::WriteOwner);
    addThinnedTable(inWork);
    f.chooser.push(inWork);
    trigger(QStringLiteral("menudakai"));
    expectOpen(inWork);
    const QStringList rows = dump(inWork);

    // A file of the same name elsewhere: the open project in the work folder is not touched.
    const QString elsewhere = f.folder.newProject(QStringLiteral("dam.mdb"));
    f.prompter.clear();
    run(QStringLiteral("menuyasuogongcheng"), elsewhere);
    expectMessage(QStringLiteral("压缩数据库"), QStringLiteral("数据库已经顺利压缩完毕!"),
                  Prompter::Icon::Exclamation);
    expectOpen(inWork);
    EXPECT_EQ(dump(inWork), rows);

    // The open project itself.
    f.prompter.push(Answer::Yes);
    run(QStringLiteral("menuxiufugongcheng"), inWork);
    expectMessage(QStringLiteral("修复数据库"), QStringLiteral("数据库已经顺利修复完毕!"),
                  Prompter::Icon::Exclamation);
    EXPECT_EQ(dump(inWork), rows);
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

// The kinds of damage a file can have, and what each command makes of them.
enum class Damage { StaleIndex, JunkAfterLastPage, GarbageInTablePage, NotADatabase };

void damage(const QString& path, Damage kind) {
    if (kind == Damage::NotADatabase) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'x'));
        return;
    }
    qint64 rootPage = 0, pageSize = 0;
    {
        auto db = Database::open(path);
        QSqlQuery q = db->exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'gongcheng'"));
        ASSERT_TRUE(q.next());
        rootPage = q.value(0).toLongLong();
        QSqlQuery size = db->exec(QStringLiteral("PRAGMA page_size"));
        ASSERT_TRUE(size.next());
        pageSize = size.value(0).toLongLong();
        if (kind == Damage::StaleIndex) {
            // The index is declared on another column than its entries were built from.
            db->exec(QStringLiteral("PRAGMA writable_schema = ON"));
            db->exec(
                QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX gongcheng_mc ON gongcheng (sl)' "
                               "WHERE name = 'gongcheng_mc'"));
            db->exec(QStringLiteral("PRAGMA writable_schema = OFF"));
        }
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    if (kind == Damage::JunkAfterLastPage) {
        file.seek(file.size());
        file.write(QByteArray(3000, 'j'));
    } else if (kind == Damage::GarbageInTablePage) {
        // The end of the table's root page, where the cells pointing at its other pages are.
        file.seek(rootPage * pageSize - 300);
        file.write(QByteArray(300, 'Z'));
    }
}

TEST_F(DatabaseMaintenanceTest, RepairRebuildsWhatCanBeRebuiltAndLeavesTheRestUnchanged) {
    struct Case {
        const char* name;
        Damage kind;
        const char* command;
        bool recovered;
    };
    const Case cases[] = {
        {"stale index", Damage::StaleIndex, "menuxiufugongcheng", true},
        {"junk after the last page", Damage::JunkAfterLastPage, "menuxiufugongcheng", true},
        {"junk after the last page, compacted", Damage::JunkAfterLastPage, "menuyasuogongcheng", true},
        {"garbage in a table page", Damage::GarbageInTablePage, "menuxiufugongcheng", false},
        {"garbage in a table page, compacted", Damage::GarbageInTablePage, "menuyasuogongcheng", false},
        {"not a database", Damage::NotADatabase, "menuxiufugongcheng", false},
        {"not a database, compacted", Damage::NotADatabase, "menuyasuogongcheng", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = f.folder.newProject(QStringLiteral("damaged.mdb"));
        addThinnedTable(path);
        const QStringList rows = dump(path);
        damage(path, c.kind);
        if (c.kind == Damage::StaleIndex) ASSERT_NE(integrity(path), QStringLiteral("ok"));
        const QByteArray damaged = contents(path);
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
            expectFailure(word);
            EXPECT_EQ(contents(path), damaged) << "left as it was";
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

}  // namespace
