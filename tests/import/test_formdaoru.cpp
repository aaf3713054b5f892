#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>

#include "app/mainwindowfixture.h"
#include "app/projectfilesamples.h"
#include "app/screenshots.h"
#include "common/database.h"
#include "common/databinding.h"
#include "common/datagrid.h"
#include "common/fileops.h"
#include "import/formdaoru.h"
#include "import/formdaoru_1.h"
#include "import/importfixture.h"
#include "items/formshuru.h"
#include "prices/formrengongshuru.h"
#include "support/gridinput.h"
#include "unitprice/formdanjiashuru.h"

using namespace zv;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

class FormdaoruTest : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        openNewProject(s("target.mdb"));
        sourcePath = f.folder.newProject(s("source.mdb"));
    }
    Database& project() { return *f.ctx.ProjectDatabase; }
    // Fills the other project file through a connection of its own, closed again at once.
    template <class Fill>
    void fillSource(Fill fill) {
        const std::unique_ptr<Database> db = Database::open(sourcePath);
        fill(*db);
    }
    Formdaoru* openWindow() {
        trigger(s("menu_daoru"));
        return window->windows().find<Formdaoru>();
    }
    Formdaoru_1* picker() { return window->windows().find<Formdaoru_1>(); }
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static QStringList lines(QListWidget* list) {
        QStringList result;
        for (int i = 0; i < list->count(); ++i) result << list->item(i)->text();
        return result;
    }
    static void tick(QListWidget* list, int line) {
        list->setCurrentRow(line);
        QTest::keyClick(list, Qt::Key_Space);
    }
    QStringList names(const QString& table, const char* field) {
        QStringList values;
        for (const Row& row : project().readAll(table))
            values << (row.isNull(s(field)) ? s("∅") : row.value(s(field)).toString());
        return values;
    }

    QString sourcePath;
};

TEST_F(FormdaoruTest, TheCommandShowsOneWindowWhoseTicksHideTheDetailsButtons) {
    Formdaoru* form = openWindow();
    ASSERT_TRUE(form);
    EXPECT_EQ(window->statusPanel(4)->text(), s("导入其他工程数据"));
    EXPECT_EQ(form->windowTitle(), s("导入其他工程数据"));
    EXPECT_EQ(form->Check1[11]->text(), s("补充机械组时费"));
    EXPECT_TRUE(form->Text1->text().isEmpty());

    click(form->Check1[9]);  // 补充建筑定额
    EXPECT_TRUE(form->Check1[9]->isChecked());
    EXPECT_TRUE(form->Command2[2]->isHidden());
    click(form->Check1[0]);  // 人工单价 has no button and changes none
    for (int i : {0, 1, 3, 4, 5}) EXPECT_FALSE(form->Command2[i]->isHidden()) << i;
    click(form->Check1[9]);
    EXPECT_FALSE(form->Command2[2]->isHidden());

    type(form->Text1, s("typed.mdb"));
    EXPECT_EQ(openWindow(), form) << "shown again, as it was";
    EXPECT_EQ(form->Text1->text(), s("typed.mdb"));
    EXPECT_TRUE(form->Check1[0]->isChecked());
}

TEST_F(FormdaoruTest, BrowseStartsFromTheBoxAndACancelLeavesIt) {
    Formdaoru* form = openWindow();
    type(form->Text1, s("start.mdb"));
    click(form->Command1);                       // cancelled
    ASSERT_EQ(f.chooser.requests().size(), 2u);  // the first chose the open project
    const FileChooser::Request& request = f.chooser.requests().back();
    EXPECT_EQ(request.title, s("导入数据工程名称...."));
    EXPECT_EQ(request.filter, s("造价数据(*.mdb)|*.mdb"));
    EXPECT_EQ(request.fileName, s("start.mdb"));
    EXPECT_EQ(form->Text1->text(), s("start.mdb"));
    f.chooser.push(sourcePath);
    click(form->Command1);
    EXPECT_EQ(form->Text1->text(), sourcePath);
}

TEST_F(FormdaoruTest, ConfirmCopiesTheTickedKindsFromThePathInTheBox) {
    fillSource([](Database& db) {
        db.editRow(s("man"), db.readAll(s("man"))[0].rowid, {{s("price2"), 9.75}, {s("s2"), s("100")}});
        db.addRow(s("jianzhu"), {{s("xu"), 1}, {s("name"), s("S1")}});
        db.addRow(s("jianzhu"), {{s("xu"), 2}, {s("name"), s("S2")}});
        db.addRow(s("bujjixie"), {{s("nn"), 1001}});
    });
    Formdaoru* form = openWindow();
    type(form->Text1, s("   "));
    click(form->Command3[0]);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastTitle(), s("导入数据"));
    EXPECT_EQ(lastText(), s("没有选择导入数据库！请检查！"));
    EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Information);

    // Nothing ticked: no file is opened, so even a missing one is no failure.
    type(form->Text1, f.folder.file(s("missing.mdb")));
    click(form->Command3[0]);
    EXPECT_EQ(f.prompter.asked().size(), 1u);

    // A path typed, not chosen, with blanks around it.
    type(form->Text1, u' ' + sourcePath + u' ');
    click(form->Check1[0]);
    click(form->Check1[4]);
    click(form->Command3[0]);
    click(form->Command3[0]);
    EXPECT_EQ(f.prompter.asked().size(), 1u) << "no message after an import";
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(project().readAll(s("man"))[0].value(s("price2")).toDouble(), 9.75);
    EXPECT_EQ(names(s("jianzhu"), "name"), QStringList({"S1", "S2", "S1", "S2"}));
    EXPECT_EQ(names(s("jianzhu"), "xu"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(project().count(s("bujjixie")), 0) << "not ticked";
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Check1[4]->isChecked());
}

TEST_F(FormdaoruTest, OpenWindowsShowTheImportedRowsAndKeepWhatWasTypedInThem) {
    fillSource([](Database& db) {
        db.addRow(s("jianzhu"), {{s("xu"), 1}, {s("name"), s("S1")}});
        db.addRow(s("jdanjiashuru1"), {{s("nn"), 7}, {s("name"), s("U7")}});
        db.editRow(s("man"), db.readAll(s("man"))[0].rowid, {{s("price2"), 9.75}});
    });
    project().addRow(s("jianzhu"), {{s("xu"), 1}, {s("name"), s("own")}});
    // The labour window binds its table by another spelling of the name.
    trigger(s("menurengong"));
    auto* labour = window->windows().find<formrengongshuru>();
    ASSERT_TRUE(labour);
    trigger(s("menushuru"));
    auto* editor = window->windows().find<Formshuru>();
    ASSERT_TRUE(editor);
    // A change typed into the editor and not yet stored survives the import.
    editor->Data[0]->setValue(s("name"), s("typed"));
    trigger(s("menugongchengshuru"));
    ASSERT_TRUE(window->windows().find<Formdanjiashuru>());
    const auto shown = [&](const char* table) {
        int rows = -1;
        for (QWidget* w : window->windows().windows())
            for (DataBinding* b : w->findChildren<DataBinding*>())
                if (b->table() == s(table) && b->database() == &project()) rows = b->rowCount();
        return rows;
    };
    ASSERT_EQ(shown("jianzhu"), 1);
    const int unitPrices = shown("jdanjiashuru1");

    Formdaoru* form = openWindow();
    type(form->Text1, sourcePath);
    click(form->Check1[0]);
    click(form->Check1[2]);
    click(form->Check1[4]);
    click(form->Command3[0]);
    EXPECT_TRUE(f.prompter.asked().empty());
    labour->Data1->moveFirst();
    EXPECT_EQ(labour->Data1->value(s("price2")).toDouble(), 9.75);
    EXPECT_EQ(shown("jianzhu"), 2);
    EXPECT_EQ(shown("jdanjiashuru1"), unitPrices + 1);
    EXPECT_EQ(names(s("jianzhu"), "name"), QStringList({"typed", "S1"}));

    // The picker's import shows its records too.
    click(form->Command2[0]);
    ASSERT_TRUE(picker());
    tick(picker()->List1, 0);
    click(picker()->Command1[0]);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(shown("jdanjiashuru1"), unitPrices + 2);
}

// 确定 of the window and of its picker first ends the cell being typed in the part items editor and
// writes it: the whole-table import of the open project into itself copies the typed name, and the
// picker's finds it stored.
TEST_F(FormdaoruTest, ConfirmWritesTheCellBeingTypedBeforeTheImportCopies) {
    project().addRow(s("jianzhu"), {{s("xu"), 1}, {s("name"), s("own")}});
    project().addRow(s("bujjixie"), {{s("nn"), 1001}, {s("name"), s("泵")}});
    trigger(s("menushuru"));
    auto* editor = window->windows().find<Formshuru>();
    ASSERT_TRUE(editor);
    DataGrid* grid = editor->TDBGrid[0];
    Formdaoru* form = openWindow();
    type(form->Text1, f.ctx.ProjectPath);
    click(form->Check1[4]);  // 建筑工程项目
    // Typed after the window opened, whose command wrote what the windows held then.
    window->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(editor->parentWidget()));
    ASSERT_TRUE(test::typePending(grid, 0, "name", s("typed")));
    click(form->Command3[0]);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(names(s("jianzhu"), "name"), QStringList({"typed", "typed"}));

    window->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(editor->parentWidget()));
    ASSERT_TRUE(test::typePending(grid, 1, "name", s("picked")));
    click(form->Command2[5]);  // 补充机械台时费
    ASSERT_TRUE(picker());
    tick(picker()->List1, 0);
    click(picker()->Command1[0]);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(names(s("jianzhu"), "name"), QStringList({"typed", "picked"}));
    EXPECT_EQ(names(s("bujjixie"), "name"), QStringList({"泵", "泵"}));
}

TEST_F(FormdaoruTest, AFailingKindEndsTheRunAndKeepsTheKindsBeforeIt) {
    fillSource([](Database& db) {
        db.addRow(s("jcailiao1"), {{s("nn"), 1}, {s("name"), s("水泥")}});
        db.addRow(s("bujde"), {{s("number"), s("B1")}});
        db.addRow(s("bujjixie"), {{s("nn"), 1001}});
    });
    {
        // A source that lacks one field of the supplementary building quotas.
        test::PlainConnection other(sourcePath);
        other.exec(s("ALTER TABLE bujde DROP COLUMN others"));
    }
    const QString notAProject = f.folder.file(s("notes.mdb"));
    test::writeFile(notAProject, QByteArray("only text, no database\n").repeated(50));
    Formdaoru* form = openWindow();
    for (int kind : {1, 9, 12}) click(form->Check1[kind]);
    for (const QString& path : {notAProject, sourcePath}) {
        SCOPED_TRACE(path.toStdString());
        f.prompter.clear();
        type(form->Text1, path);
        click(form->Command3[0]);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(lastTitle(), s("导入数据"));
        EXPECT_EQ(lastText(), s("导入数据出错！请检查！"));
        EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Question);
        EXPECT_FALSE(QApplication::overrideCursor());
    }
    EXPECT_EQ(names(s("jcailiao1"), "name"), QStringList({"水泥"})) << "the kind before the failing one";
    EXPECT_EQ(project().count(s("bujde")), 0);
    EXPECT_EQ(project().count(s("bujjixie")), 0) << "the kind after it does not run";
}

TEST_F(FormdaoruTest, AValueTheProjectCannotTakeIsNamedInTheMessage) {
    fillSource([](Database& db) {
        db.addRow(s("bujjixie"), {{s("nn"), 1001}});
        db.addRow(s("bujjixie"), {{s("nn"), s("一〇〇二")}});
    });
    Formdaoru* form = openWindow();
    type(form->Text1, sourcePath);
    click(form->Check1[12]);
    click(form->Command3[0]);
    EXPECT_EQ(lastText(), s("导入数据出错！请检查！\n表 bujjixie 第 2 行的字段 nn 不是数值: \"一〇〇二\""));
    EXPECT_EQ(project().count(s("bujjixie")), 0);
}

TEST_F(FormdaoruTest, ThePickerListsOneKindAndCopiesTheTickedRecords) {
    fillSource([](Database& db) {
        db.addRow(s("bujde"), {{s("number"), s("B1-1")}, {s("method"), s("挖土")}});
        db.addRow(s("bujde"), {{s("number"), s("B1-1")}, {s("method"), s("回填")}});
        db.addRow(s("bujde"), {{s("number"), s("B10000001")}, {s("method"), s("长号")}});
    });
    Formdaoru* form = openWindow();
    click(form->Command2[2]);
    EXPECT_EQ(lastTitle(), s("导入其他数据"));
    EXPECT_EQ(lastText(), s("导入工程数据中的外部数据库路径不能为空!"));
    EXPECT_FALSE(picker());

    type(form->Text1, sourcePath);
    click(form->Command2[2]);
    QPointer<Formdaoru_1> list = picker();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), s("导入工程数据_1"));
    const QString b(8, u' ');
    EXPECT_EQ(lines(list->List1),
              QStringList({"B1-1" + b + "挖土", "B1-1" + b + "回填", "B10000001" + b + "长号"}));
    tick(list->List1, 1);
    tick(list->List1, 2);
    click(list->Command1[0]);
    EXPECT_EQ(names(s("bujde"), "method"), QStringList({"回填", "长号"}));

    // Another kind's button brings the same picker to the front, still listing its own kind.
    click(form->Command2[5]);
    EXPECT_EQ(picker(), list.data());
    EXPECT_EQ(list->kind(), 2);
    click(list->Command1[0]);
    EXPECT_EQ(names(s("bujde"), "method"), QStringList({"回填", "长号", "回填", "长号"}));
    EXPECT_EQ(project().count(s("bujjixie")), 0);
    EXPECT_EQ(f.prompter.asked().size(), 1u);

    // A whole-table import meanwhile leaves the picker working.
    click(form->Check1[9]);
    click(form->Command3[0]);
    EXPECT_EQ(project().count(s("bujde")), 7);
    click(list->Command1[0]);
    EXPECT_EQ(project().count(s("bujde")), 9);

    click(list->Command1[1]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker(); }));
}

// The picker lists one state of the source, and 导入 copies the ticked unit prices as it listed them,
// with their lines, while the source's owner has saved a change of them meanwhile (one renamed and its
// lines changed, the other deleted), in the rollback-journal mode and in the write-ahead-log mode with
// the owner's log beside the file. 详细 opened again lists the change.
TEST_F(FormdaoruTest, ThePickerCopiesTheRecordsAsItListedThemWhileTheirOwnerSaves) {
    Formdaoru* form = openWindow();
    const QString b(8, u' ');
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead log" : "rollback journal");
        const QString path = f.folder.newProject(logMode ? s("logged.mdb") : s("journal.mdb"));
        if (logMode) test::PlainConnection(path).exec(s("PRAGMA journal_mode=WAL"));
        const std::unique_ptr<Database> owner = Database::open(path);
        const qint64 first = owner->addRow(s("jdanjiashuru1"), {{s("nn"), 1}, {s("name"), s("甲")}});
        const qint64 second = owner->addRow(s("jdanjiashuru1"), {{s("nn"), 2}, {s("name"), s("乙")}});
        for (const auto& [id, de] : {std::pair{first, "G1"}, {first, "G2"}, {second, "G3"}})
            owner->addRow(s("jdanjiashuru2"), {{s("nn"), id}, {s("de"), s(de)}});
        type(form->Text1, path);
        click(form->Command2[0]);
        ASSERT_TRUE(picker());
        EXPECT_EQ(lines(picker()->List1), QStringList({" 1" + b + "甲", " 2" + b + "乙"}));
        {
            Transaction save(*owner);
            owner->exec(s("UPDATE jdanjiashuru1 SET name = '甲改' WHERE id = ?"), {first});
            owner->exec(s("UPDATE jdanjiashuru2 SET de = 'G9' WHERE nn = ?"), {first});
            owner->deleteRow(s("jdanjiashuru1"), second);
            owner->exec(s("DELETE FROM jdanjiashuru2 WHERE nn = ?"), {second});
            save.commit();
        }
        EXPECT_EQ(QFileInfo::exists(path + s("-wal")), logMode);
        const qint64 before = project().count(s("jdanjiashuru1"));
        tick(picker()->List1, 0);
        tick(picker()->List1, 1);
        f.prompter.clear();
        click(picker()->Command1[0]);
        for (const auto& asked : f.prompter.asked()) ADD_FAILURE() << asked.text.toStdString();
        EXPECT_EQ(test::buildingPricesWithLines(project()).mid(before), QStringList({"甲:G1 G2 ", "乙:G3 "}));

        click(picker()->Command1[1]);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !picker(); }));
        click(form->Command2[0]);
        ASSERT_TRUE(picker());
        EXPECT_EQ(lines(picker()->List1), QStringList({" 1" + b + "甲改"}));
        click(picker()->Command1[1]);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !picker(); }));
    }
}

TEST_F(FormdaoruTest, APickerOverAFileThatIsNotAProjectListsNothingAndImportsNothing) {
    const QString notAProject = f.folder.file(s("notes.mdb"));
    test::writeFile(notAProject, QByteArray("only text, no database\n").repeated(50));
    Formdaoru* form = openWindow();
    type(form->Text1, notAProject);
    click(form->Command2[0]);
    Formdaoru_1* list = picker();
    ASSERT_TRUE(list);
    EXPECT_EQ(lastTitle(), s("导入工程数据出错"));
    EXPECT_EQ(lastText(), s("可能不是工程造价数据库，请检查！"));
    EXPECT_EQ(list->List1->count(), 0);
    f.prompter.clear();
    click(list->Command1[0]);
    EXPECT_EQ(lastTitle(), s("导入数据"));
    EXPECT_EQ(lastText(), s("导入数据出错！请检查！"));
    EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Information);
    EXPECT_FALSE(QApplication::overrideCursor());
    f.prompter.clear();
    click(list->Command1[1]);
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(FormdaoruTest, ThePickerOverTheOpenProjectCopiesOnceAndClosesWithTheProject) {
    project().addRow(s("bujjixie"), {{s("nn"), 1001}, {s("name"), s("泵")}});
    Formdaoru* form = openWindow();
    type(form->Text1, f.ctx.ProjectPath);
    click(form->Command2[5]);
    ASSERT_TRUE(picker());
    EXPECT_EQ(lines(picker()->List1), QStringList({" 1001        泵"}));
    tick(picker()->List1, 0);
    click(picker()->Command1[0]);
    EXPECT_EQ(names(s("bujjixie"), "nn"), QStringList({"1001", "1001"}));

    openNewProject(s("next.mdb"));
    EXPECT_EQ(f.ctx.ProjectPath, f.folder.file(s("next.mdb")));
    EXPECT_FALSE(picker());
    EXPECT_FALSE(window->windows().find<Formdaoru>());
}

// A source beside the hot journal of a write a crash cut short, which the import's read, taking
// nothing from the file, may not roll in: the import is refused naming the journal and why, whoever
// owns the source and its journal and whatever their modes (a colleague's, 0644, or open to all in the
// colleague's folder), and the source, its journal and the project stay as they were.
TEST_F(FormdaoruTest, ASourceBesideAHotJournalIsRefusedNamingTheJournal) {
    fillSource([](Database& db) { db.addRow(s("jianzhu"), {{s("xu"), 1}, {s("name"), s("S1")}}); });
    test::addThinnedTable(sourcePath);
    test::leaveCutWrite(sourcePath);
    const QByteArray sourceBefore = test::contents(sourcePath);
    const QByteArray journalBefore = test::contents(sourcePath + s("-journal"));
    const struct {
        const char* what;
        int mode;  // of the source and its journal, a colleague's; 0: the user's own, as left
    } owners[] = {{"the user's own", 0}, {"a colleague's", 0644}, {"a colleague's open to all", 0666}};
    for (const auto& owner : owners) {
        SCOPED_TRACE(owner.what);
        const QString folder = f.folder.file(QString::fromLatin1(owner.what).replace(u' ', u'-'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString source = folder + s("/source.mdb");
        const QString journal = source + s("-journal");
        test::writeFile(source, sourceBefore);
        test::writeFile(journal, journalBefore);
        std::optional<test::AsOrdinaryUser> user;
        if (owner.mode != 0) {
            for (const QString& file : {source, journal}) {
                test::setFileMode(file, owner.mode);
                test::giveToAnother(file);
            }
            test::setFileOwner(folder, 65534, 65534);
            test::setFileMode(folder, 0755);
            user.emplace();
        }
        Formdaoru* form = openWindow();
        type(form->Text1, source);
        if (!form->Check1[4]->isChecked()) click(form->Check1[4]);
        f.prompter.clear();
        click(form->Command3[0]);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(lastTitle(), s("导入数据"));
        EXPECT_EQ(lastText().toStdString(),
                  s("文件 %1 无法读写（是一次未完成的写入留下的日志，只读读取时不能写回文件）。")
                      .arg(QDir::toNativeSeparators(journal))
                      .toStdString());
        EXPECT_EQ(f.prompter.asked().back().icon, Prompter::Icon::Question);
        EXPECT_EQ(project().count(s("jianzhu")), 0);
        EXPECT_EQ(test::contents(source), sourceBefore);
        EXPECT_EQ(test::contents(journal), journalBefore);
    }
}

// A source that is no project (an empty file, a database without a project's tables) is named with its
// cause under the command's text; a damaged one is told as damaged. Nothing is imported.
TEST_F(FormdaoruTest, ASourceRefusedAtOpenIsNamedWithItsCause) {
    const QString noProject = s("导入数据出错！请检查！\n文件 %1 不是工程文件(没有表 xuanxiang),不能打开。");
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        QString text;  // %1 the source
    } cases[] = {
        {"an empty file", [](const QString& path) { test::writeFile(path, QByteArray()); }, noProject},
        {"a database without a project's tables",
         [](const QString& path) {
             test::writeFile(path, QByteArray());
             test::PlainConnection(path).exec(s("CREATE TABLE notes (a TEXT)"));
         },
         noProject},
        {"a damaged project",
         [&](const QString& path) {
             QFile::copy(sourcePath, path);
             test::addThinnedTable(path);
             test::damage(path, test::Damage::FlippedBit);
         },
         s("数据库已损坏: %1")},
    };
    Formdaoru* form = openWindow();
    click(form->Check1[4]);
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = f.folder.file(s("refused%1.mdb").arg(++made));
        c.make(path);
        type(form->Text1, path);
        f.prompter.clear();
        click(form->Command3[0]);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(lastTitle(), s("导入数据"));
        EXPECT_EQ(lastText().toStdString(), c.text.arg(QDir::toNativeSeparators(path)).toStdString());
        EXPECT_EQ(project().count(s("jianzhu")), 0);
    }
}

// 详细 of an intact source that the file refuses tells the cause as every refusal of a file is told:
// another program saving it at every try (in use), and a work folder too full for its snapshot (the
// folder named). Never taken for a file that is no project.
TEST_F(FormdaoruTest, TheDetailOfARefusedSourceTellsTheCause) {
    const QString source = f.folder.file(s("logged.mdb"));
    ASSERT_TRUE(QFile::copy(sourcePath, source));
    { test::PlainConnection(source).exec(s("PRAGMA journal_mode=WAL")); }
    test::OwnersProgram owner(source);
    ASSERT_TRUE(owner.save(test::OwnersProgram::generation(1)));
    // Another user's project, which the user may only read.
    test::setFileMode(source, 0644);
    test::giveToAnother(source);
    const QString work = QDir(f.ctx.TempFolder).absolutePath();
    Formdaoru* form = openWindow();
    type(form->Text1, source);
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full work folder" : "saved at every try");
        std::optional<test::FullDisk> disk;
        if (full) {
            disk.emplace(work);
            ASSERT_TRUE(disk->mounted()) << disk->why().toStdString();
            disk->fill();
        }
        int generation = 1;
        {
            const test::FileCallsWatched watched([&](FileCall call, const QString&, qint64) {
                if (!full && call == FileCall::Write) {
                    EXPECT_TRUE(owner.save(test::OwnersProgram::generation(++generation)));
                }
                return 0;
            });
            const test::AsOrdinaryUser user;
            f.prompter.clear();
            click(form->Command2[0]);
        }
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(lastTitle(), s("导入工程数据出错"));
        EXPECT_EQ(lastText().toStdString(),
                  (full ? s("文件夹 %1 所在的磁盘已满。").arg(QDir::toNativeSeparators(work))
                        : s("文件 %1 正被其他程序使用。").arg(QDir::toNativeSeparators(source)))
                      .toStdString());
        if (picker()) picker()->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !picker(); }));
    }
}

// A fifo chosen as the source is refused at once, naming it where it really is, also when chosen
// through a link in another folder: the import never waits for a writer.
TEST_F(FormdaoruTest, AFifoChosenAsTheSourceIsRefusedAtOnce) {
    const QString fifo = f.folder.file(s("fifo.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString links = f.folder.file(s("links"));
    ASSERT_TRUE(QDir().mkpath(links));
    const QString link = links + s("/fifo.mdb");
    ASSERT_TRUE(QFile::link(fifo, link));
    for (const QString& chosen : {fifo, link}) {
        SCOPED_TRACE(chosen.toStdString());
        Formdaoru* form = openWindow();
        type(form->Text1, chosen);
        if (!form->Check1[4]->isChecked()) click(form->Check1[4]);
        f.prompter.clear();
        {
            const test::FifosWatched fifos(f.folder.path());
            click(form->Command3[0]);
            EXPECT_FALSE(fifos.waitedOn());
        }
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(lastText().toStdString(),
                  s("文件 %1 无法读写（不是普通文件）。").arg(QDir::toNativeSeparators(fifo)).toStdString());
        EXPECT_EQ(project().count(s("jianzhu")), 0);
    }
}

// The import window shows its captions whole with the ticked kinds, and the record picker beside it
// lists the source's two quotas with the ticked one; the pictures are kept when ZV_SCREENSHOT_DIR
// names a folder.
TEST_F(FormdaoruTest, TheWindowAndItsPickerShowTheSourcesRecords) {
    const QString folder = test::screenshotFolder();
    fillSource([](Database& db) {
        db.addRow(s("bujde"), {{s("number"), s("B1-1")}, {s("method"), s("人工挖土 一、二类土")}});
        db.addRow(s("bujde"), {{s("number"), s("B2-14")}, {s("method"), s("混凝土 C20")}});
    });
    Formdaoru* form = openWindow();
    type(form->Text1, sourcePath);
    click(form->Check1[0]);
    click(form->Check1[3]);
    EXPECT_TRUE(form->Check1[0]->isChecked() && form->Check1[3]->isChecked());
    test::expectCaptionsShownWhole(form);
    test::saveScreenshot(form, folder, s("formdaoru"));
    click(form->Command2[2]);
    ASSERT_TRUE(picker());
    tick(picker()->List1, 1);
    EXPECT_EQ(picker()->List1->count(), 2);
    EXPECT_TRUE(picker()->List1->item(1)->text().contains(s("B2-14")));
    EXPECT_EQ(picker()->List1->item(1)->checkState(), Qt::Checked);
    test::expectRowsInView(picker()->List1, 2);
    test::expectCaptionsShownWhole(picker());
    test::saveScreenshot(picker(), folder, s("formdaoru_1"));
}

}  // namespace
