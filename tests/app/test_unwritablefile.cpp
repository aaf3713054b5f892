#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSessionManager>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "app/desktopend.h"
#include "app/mainwindowfixture.h"
#include "app/panehost.h"
#include "common/database.h"
#include "common/datagrid.h"
#include "costs/formlinshi_1.h"
#include "costs/formqita_1.h"
#include "items/formshuru.h"
#include "quota/quotaeditor.h"
#include "support/gridinput.h"

using namespace zv;
using Answer = Prompter::Answer;

namespace {

// How the project file refuses the program's writes while a case runs: another connection reading
// it (the program can write but not commit), another holding it exclusively (the program can neither
// read nor write), or the file read-only. A file's mode does not reach a connection opened before
// it changed (and root writes whatever the mode), so a read-only file is the connection's own
// query_only switch: SQLite refuses its writes with the same code as for a read-only file.
enum class Refusal { Reading, Exclusive, ReadOnly };

class Refusing {
  public:
    Refusing(Database& db, Refusal refusal) : db_(db), refusal_(refusal) {
        if (refusal == Refusal::ReadOnly)
            db_.exec(QStringLiteral("PRAGMA query_only = 1"));
        else
            held_ = std::make_unique<test::FileHeldByAnother>(
                db, refusal == Refusal::Reading ? test::FileHeldByAnother::Hold::Read
                                                : test::FileHeldByAnother::Hold::Exclusive);
    }
    ~Refusing() { release(); }
    void release() {
        if (refusal_ == Refusal::ReadOnly && !released_) db_.exec(QStringLiteral("PRAGMA query_only = 0"));
        released_ = true;
        held_.reset();
    }

  private:
    Database& db_;
    Refusal refusal_;
    bool released_ = false;
    std::unique_ptr<test::FileHeldByAnother> held_;
};

// A window, the value typed into it and where the value is stored.
struct Editing {
    const char* name;     // the window's registered name
    const char* command;  // the command that opens it; none for the parameter dialogs
    // The cell (a grid) or box the value is typed into.
    std::function<QWidget*(QWidget* window)> target;
    const char* table;
    const char* field;
    const char* closeButton;  // 关闭 (or 退出), by object name; none where the window has none
};

class UnwritableFile : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        showWindow();
        openNewProject(QStringLiteral("held.mdb"));
        addGridRows();
        f.prompter.clear();
    }
    // Rows for the grids to stand on.
    void addGridRows() {
        db().addRow(QStringLiteral("jianzhu"),
                    {{QStringLiteral("xu"), 1}, {QStringLiteral("name"), QStringLiteral("A")}});
        db().addRow(QStringLiteral("jdanjiashuru1"),
                    {{QStringLiteral("nn"), 1}, {QStringLiteral("name"), QStringLiteral("A")}});
        db().addRow(QStringLiteral("jcailiao1"),
                    {{QStringLiteral("nn"), 1}, {QStringLiteral("name"), QStringLiteral("A")}});
        db().addRow(QStringLiteral("hnt"),
                    {{QStringLiteral("nn"), 1}, {QStringLiteral("name"), QStringLiteral("A")}});
        db().addRow(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("S1")}});
    }
    Database& db() { return *f.ctx.ProjectDatabase; }

    QWidget* open(const Editing& e) {
        if (e.command[0])
            window->runCommand(QString::fromLatin1(e.command));
        else if (QLatin1String(e.name) == QLatin1String("Formlinshi_1"))
            window->showModeless(QStringLiteral("Formlinshi_1"), [this] { return new Formlinshi_1(f.ctx); });
        else
            window->showModeless(QStringLiteral("Formqita_1"), [this] { return new Formqita_1(f.ctx); });
        return window->windows().find(QString::fromLatin1(e.name));
    }
    // Types the value as the user does: into a grid's cell, confirmed, or over a box's text.
    bool type(const Editing& e, QWidget* w, const QString& text) {
        QWidget* target = e.target(w);
        if (auto* grid = qobject_cast<DataGrid*>(target)) return test::typeInto(grid, 0, e.field, text);
        auto* box = qobject_cast<QLineEdit*>(target);
        if (!box) return false;
        w->activateWindow();
        box->setFocus();
        box->selectAll();
        test::typeText(box, text);
        return box->text() == text;
    }
    // The first row's field as the file holds it: through the program's connection, or, once the
    // program has ended, read anew from the file.
    static QString firstValue(Database& file, const char* table, const char* field) {
        const auto rows = file.readAll(QString::fromLatin1(table));
        return rows.empty() ? QString() : rows.front().value(QString::fromLatin1(field)).toString();
    }
    QString stored(const Editing& e) { return firstValue(db(), e.table, e.field); }
    static QString storedIn(const QString& path, const char* table, const char* field) {
        return firstValue(*Database::open(path), table, field);
    }
    // Back at the top, the end put off while loops ran: it writes without asking and closes the files.
    void endAtTheTop(DesktopEnd& desktop, const QSignalSpy& ended) {
        EXPECT_EQ(ended.count(), 0);
        desktop.endIfDeferred();
        EXPECT_EQ(ended.count(), 1);
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_FALSE(f.ctx.ProjectDatabase);
    }
    // How many items of part one carry the name.
    int rowsNamed(const QString& name) {
        int n = 0;
        for (const Row& row : db().readAll(QStringLiteral("jianzhu")))
            n += row.value(QStringLiteral("name")).toString() == name;
        return n;
    }
    static QWidget* frameOf(QWidget* w) {
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        return sub ? sub : w;
    }
    // Every way a user closes the window w holds, less those that do not apply to it (Esc outside a
    // dialog, 关闭 where it has none); the last two end the program. Opening another project opens
    // other<round>.mdb.
    struct Way {
        const char* how;
        std::function<void()> close;
    };
    std::vector<Way> waysOfClosing(const Editing& e, const QPointer<QWidget>& w, bool dialog,
                                   const int& round) {
        std::vector<Way> ways{{"close box", [&w] { frameOf(w)->close(); }}};
        if (dialog)
            ways.push_back({"Esc", [&w] {
                                QWidget* focus = w->focusWidget() ? w->focusWidget() : w.data();
                                QTest::keyClick(focus, Qt::Key_Escape);
                            }});
        if (e.closeButton[0])
            ways.push_back({"关闭", [&w, &e] {
                                if (auto* button =
                                        w->findChild<QPushButton*>(QString::fromLatin1(e.closeButton)))
                                    button->click();
                            }});
        ways.push_back({"closing all windows", [this] { window->CloseChildForms(); }});
        ways.push_back({"opening another project", [this, &round] {
                            f.prompter.push(Answer::Yes);
                            f.chooser.push(f.folder.newProject(QStringLiteral("other%1.mdb").arg(round)));
                            trigger(QStringLiteral("menudakai"));
                        }});
        ways.push_back({"main window's close", [this] {
                            f.prompter.push(Answer::Yes);
                            window->close();
                        }});
        ways.push_back({"退出", [this] {
                            f.prompter.push(Answer::Yes);
                            trigger(QStringLiteral("menutuichu"));
                        }});
        return ways;
    }
    // How many messages said that the table's row is gone, every message but the closing question
    // being that one: the row another program deleted, and its edits that cannot be kept.
    int toldRowGone(const QString& table) {
        int told = 0;
        for (const auto& asked : f.prompter.asked()) {
            if (asked.buttons == Prompter::Buttons::YesNo) continue;  // whether to close or switch
            EXPECT_TRUE(asked.text.contains(QStringLiteral("其他程序删除"))) << asked.text.toStdString();
            EXPECT_TRUE(asked.text.contains(QStringLiteral("对这条记录的修改不能保存。")))
                << asked.text.toStdString();
            EXPECT_TRUE(asked.text.contains(table, Qt::CaseInsensitive)) << asked.text.toStdString();
            EXPECT_EQ(asked.icon, Prompter::Icon::Exclamation);
            ++told;
        }
        return told;
    }
    // Each question the file's refusal asked, with its cause.
    int questions(const QString& cause) {
        int n = 0;
        for (const auto& asked : f.prompter.asked())
            if (asked.buttons == Prompter::Buttons::RetryDiscardCancel) {
                EXPECT_TRUE(asked.text.contains(cause)) << asked.text.toStdString();
                EXPECT_TRUE(asked.text.contains(QDir::toNativeSeparators(f.ctx.ProjectPath)));
                EXPECT_FALSE(asked.text.contains(QStringLiteral("数据输入有误")));
                ++n;
            }
        return n;
    }
};

const Editing kWindows[] = {
    {"Formshuru", "menushuru", [](QWidget* w) -> QWidget* { return qobject_cast<Formshuru*>(w)->TDBGrid[0]; },
     "jianzhu", "name", ""},
    {"Formdanjiashuru", "menugongchengshuru",
     [](QWidget* w) -> QWidget* { return w->findChild<DataGrid*>(QStringLiteral("TDBGrid1")); },
     "jdanjiashuru1", "name", ""},
    {"formcailiaoshuru", "MENUCAILIAO1",
     [](QWidget* w) -> QWidget* { return w->findChild<DataGrid*>(QStringLiteral("TDBGrid2")); }, "jcailiao1",
     "name", ""},
    {"Formhntshuru", "menuhnt",
     [](QWidget* w) -> QWidget* { return w->findChild<DataGrid*>(QStringLiteral("TDBGrid1")); }, "hnt",
     "name", "Command1_1"},
    {"Formshuxing", "menushuxing",
     [](QWidget* w) -> QWidget* { return w->findChild<QLineEdit*>(QStringLiteral("Text2")); }, "shuxing",
     "name", ""},
    {"formrengongshuru", "menurengong",
     [](QWidget* w) -> QWidget* { return w->findChild<QLineEdit*>(QStringLiteral("Text2")); }, "MAN",
     "PRICE1", ""},
    {"Formzgs", "menuzonggaisuan",
     [](QWidget* w) -> QWidget* { return w->findChild<QLineEdit*>(QStringLiteral("Text1_0")); }, "year1",
     "x1", "Command1_1"},
    {"Formlinshi_1", "",
     [](QWidget* w) -> QWidget* { return w->findChild<QLineEdit*>(QStringLiteral("Text3")); }, "linshixs",
     "lsxshdxs", ""},
    {"Formqita_1", "",
     [](QWidget* w) -> QWidget* { return w->findChild<QLineEdit*>(QStringLiteral("Text1_0")); },
     "jingchangfeiyong", "s2", ""},
    {"Formaddanzhuangdinger", "MENUADDANZHUANGDINGER",
     [](QWidget* w) -> QWidget* { return qobject_cast<QuotaEditor*>(w)->lineBox(3); }, "buade", "unit", ""},
    {"Formfeilushuru", "menudanjiafeilushuru",
     [](QWidget* w) -> QWidget* { return w->findChild<QLineEdit*>(QStringLiteral("Text1_0")); }, "feilu",
     "N1", ""},
};

// A value typed into each window while the file refuses writes: every way of closing the window says
// why and asks; 取消 keeps the window with the value, 重试 once the file is free stores it, 放弃
// closes without it. Nothing crashes on the way and nothing typed goes without an answer.
TEST_F(UnwritableFile, EveryWayOfClosingSaysWhyAndAsksAndEachAnswerDoesWhatItSays) {
    const struct {
        Refusal refusal;
        const char* cause;
    } refusals[] = {{Refusal::Reading, "正被其他程序使用"},
                    {Refusal::Exclusive, "正被其他程序使用"},
                    {Refusal::ReadOnly, "是只读的"}};
    int round = 0;
    for (const Editing& e : kWindows) {
        for (const auto& r : refusals) {
            SCOPED_TRACE(std::string(e.name) + " " + r.cause + " " + std::to_string(int(r.refusal)));
            const QString project = f.ctx.ProjectPath;
            f.prompter.clear();
            QPointer<QWidget> w = open(e);
            ASSERT_TRUE(w);
            const QString typed = QString::number(++round + 10);
            ASSERT_TRUE(type(e, w, typed));
            for (const auto& asked : f.prompter.asked()) ADD_FAILURE() << asked.text.toStdString();

            auto refusing = std::make_unique<Refusing>(db(), r.refusal);
            const bool dialog = qobject_cast<QDialog*>(w.data()) != nullptr;
            for (const Way& way : waysOfClosing(e, w, dialog, round)) {
                SCOPED_TRACE(way.how);
                f.prompter.clear();
                // 取消: the window stays with what was typed.
                // Unanswered, the question's answer is 取消.
                way.close();
                EXPECT_EQ(questions(QString::fromUtf8(r.cause)), 1);
                ASSERT_TRUE(w);
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(window->windows().find(QString::fromLatin1(e.name)), w.data());
                EXPECT_EQ(f.ctx.ProjectPath, project);
                EXPECT_TRUE(f.ctx.ProjectDatabase);
            }

            // 重试 while the file is still refused asks again; once the other program has let go,
            // 重试 stores the value and the window closes.
            f.prompter.clear();
            f.prompter.push(Answer::Retry);
            f.prompter.push(Answer::Retry, [&] { refusing->release(); });
            frameOf(w)->close();
            EXPECT_EQ(questions(QString::fromUtf8(r.cause)), 2);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !window->windows().find(QString::fromLatin1(e.name)); }));
            EXPECT_EQ(stored(e), typed);

            // 放弃 closes without the value; the file keeps what it held.
            w = open(e);
            ASSERT_TRUE(w);
            ASSERT_TRUE(type(e, w, typed + QStringLiteral("1")));
            refusing = std::make_unique<Refusing>(db(), r.refusal);
            f.prompter.clear();
            f.prompter.push(Answer::Discard);
            frameOf(w)->close();
            EXPECT_EQ(questions(QString::fromUtf8(r.cause)), 1);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !window->windows().find(QString::fromLatin1(e.name)); }));
            refusing.reset();
            EXPECT_EQ(stored(e), typed);
        }
    }
}

// A value typed into each window, then another program deletes the rows of its table: the edit can
// never be written. Every way of closing the window, those that end the program included, says once
// that the row is gone and closes it without the edit; none holds the user in the window with an
// error the user cannot mend.
TEST_F(UnwritableFile, ARowAnotherProgramDeletedLetsItsWindowCloseWithoutTheEdit) {
    int round = 0;
    // After a way that ended the program, the program is started again.
    const auto restartIfEnded = [this] {
        if (f.ctx.ProjectDatabase) return;
        TearDown();
        SetUp();
    };
    for (const Editing& e : kWindows) {
        const QString table = QString::fromLatin1(e.table);
        restartIfEnded();
        QPointer<QWidget> w = open(e);
        const bool dialog = qobject_cast<QDialog*>(w.data()) != nullptr;
        window->CloseChildForms();
        for (const Way& way : waysOfClosing(e, w, dialog, round)) {
            SCOPED_TRACE(std::string(e.name) + " " + way.how);
            restartIfEnded();
            const QString project = openNewProject(QStringLiteral("gone%1.mdb").arg(++round));
            addGridRows();
            w = open(e);
            ASSERT_TRUE(w);
            ASSERT_TRUE(type(e, w, QStringLiteral("77")));
            {
                test::PlainConnection other(project);
                other.exec(QStringLiteral("DELETE FROM %1").arg(table));
            }
            f.prompter.clear();
            way.close();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !window->windows().find(QString::fromLatin1(e.name)); }));
            EXPECT_EQ(toldRowGone(table), 1);
        }
    }
}

// In each grid window a value typed into a row, then another program deletes that row: leaving the
// row, by a click or by a key, says once that the row is gone, not that the input is wrong; the row
// leaves the screen as it is told, and the cursor goes to the row the user moved to.
TEST_F(UnwritableFile, LeavingARowAnotherProgramDeletedSaysOnceThatTheRowIsGone) {
    const struct {
        const char* how;
        int row;  // the row typed into and deleted; the user moves to the next one
        std::function<void(DataGrid* grid, const char* field)> leave;
    } ways[] = {{"click", 0, [](DataGrid* grid, const char* field) { test::clickCell(grid, 1, field); }},
                {"key", 1, [](DataGrid* grid, const char*) { QTest::keyClick(grid, Qt::Key_Down); }}};
    // Another page of the items editor than the first.
    const Editing installation{"Formshuru",
                               "menushuru",
                               [](QWidget* w) -> QWidget* {
                                   auto* items = qobject_cast<Formshuru*>(w);
                                   items->SSTab1->setCurrentIndex(1);
                                   return items->TDBGrid[1];
                               },
                               "jidian",
                               "name",
                               ""};
    for (const Editing* e : {&kWindows[0], &installation, &kWindows[1], &kWindows[2], &kWindows[3]}) {
        const QString table = QString::fromLatin1(e->table);
        const bool parts = table == QLatin1String("jianzhu") || table == QLatin1String("jidian");
        for (int k = static_cast<int>(db().count(table)) + 1; k <= 4; ++k)
            db().addRow(table, {{parts ? QStringLiteral("xu") : QStringLiteral("nn"), k},
                                {QStringLiteral("name"), QStringLiteral("R%1").arg(k)}});
        QWidget* w = open(*e);
        ASSERT_TRUE(w);
        auto* grid = qobject_cast<DataGrid*>(e->target(w));
        ASSERT_TRUE(grid);
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(e->name) + " " + way.how);
            ASSERT_TRUE(test::typeInto(grid, way.row, e->field, QStringLiteral("77")));
            DataBinding* rows = grid->binding();
            const qint64 gone = rows->model()->rowid(way.row);
            const qint64 next = rows->model()->rowid(way.row + 1);
            const int shown = rows->rowCount();
            {
                test::PlainConnection other(f.ctx.ProjectPath);
                other.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(table).arg(gone));
            }
            f.prompter.clear();
            way.leave(grid, e->field);
            EXPECT_EQ(toldRowGone(table), 1);
            EXPECT_EQ(rows->rowCount(), shown - 1);
            for (int row = 0; row < rows->rowCount(); ++row)
                EXPECT_NE(rows->model()->rowid(row), gone) << row;
            EXPECT_EQ(rows->currentRowid(), next);
            EXPECT_EQ(grid->currentIndex().row(), rows->position());
            EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
        }
        EXPECT_EQ(db().count(table), 2);
        window->CloseChildForms();
    }
}

// A move to another row that the file refuses (another program reads the project while a typed value
// waits to be written) leaves the binding's row, the cursor (the grid's, or the quota list's line)
// and what shows the row (the cells, the quota's boxes) on the row typed into, at each try; once the
// file is free the same click writes the value and moves all of them.
TEST_F(UnwritableFile, AMoveTheFileRefusesKeepsTheRowTheCursorAndTheBoxesTogether) {
    for (const Editing* e : {&kWindows[0], &kWindows[2], &kWindows[3], &kWindows[9]}) {
        SCOPED_TRACE(e->name);
        const QString table = QString::fromLatin1(e->table);
        const bool parts = table == QLatin1String("jianzhu");
        const bool quota = table == QLatin1String("buade");
        const QString key = quota   ? QStringLiteral("number")
                            : parts ? QStringLiteral("xu")
                                    : QStringLiteral("nn");
        for (int k = 2; k <= 3; ++k)
            db().addRow(table, {{key, quota ? QVariant(QStringLiteral("S%1").arg(k)) : QVariant(k)}});
        QWidget* w = open(*e);
        ASSERT_TRUE(w);
        auto* grid = qobject_cast<DataGrid*>(e->target(w));
        QListWidget* list = quota ? qobject_cast<QuotaEditor*>(w)->List1 : nullptr;
        DataBinding* rows = grid ? grid->binding() : w->findChild<DataBinding*>();
        ASSERT_TRUE(rows && (grid || list));
        const auto chooseSecond = [&] {
            if (grid) {
                test::clickCell(grid, 1, e->field);
            } else {
                QListWidgetItem* item = list->item(1);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            }
        };
        const auto expectOn = [&](int row) {
            EXPECT_EQ(rows->position(), row);
            EXPECT_EQ(grid ? grid->currentIndex().row() : list->currentRow(), row);
        };
        if (quota) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
            w->activateWindow();
        }
        ASSERT_TRUE(type(*e, w, QStringLiteral("77")));
        {
            Refusing refusing(db(), Refusal::Reading);
            for (int click = 0; click < 2; ++click) {
                f.prompter.clear();
                chooseSecond();
                EXPECT_EQ(f.prompter.asked().size(), 1u) << click;
                expectOn(0);
                EXPECT_EQ(grid ? test::cellIndex(grid, 0, e->field).data().toString()
                               : qobject_cast<QLineEdit*>(e->target(w))->text(),
                          QStringLiteral("77"));
            }
        }
        f.prompter.clear();
        chooseSecond();
        EXPECT_TRUE(f.prompter.asked().empty());
        expectOn(1);
        EXPECT_EQ(stored(*e), QStringLiteral("77"));
        window->CloseChildForms();
    }
}

// A command that reads the project's tables writes what the windows hold first: a row another
// program deleted is told once as gone, in every window, and the command goes on without its edit.
TEST_F(UnwritableFile, ACommandThatWritesTheWindowsFirstSaysOnceThatARowIsGone) {
    int round = 0;
    for (const Editing& e : kWindows) {
        SCOPED_TRACE(e.name);
        const QString table = QString::fromLatin1(e.table);
        // A project whose labour rates are there for the command.
        openNewProject(QStringLiteral("gone%1.mdb").arg(++round));
        addGridRows();
        QWidget* w = open(e);
        ASSERT_TRUE(w);
        ASSERT_TRUE(type(e, w, QStringLiteral("31")));
        {
            test::PlainConnection other(f.ctx.ProjectPath);
            other.exec(QStringLiteral("DELETE FROM %1").arg(table));
        }
        f.prompter.clear();
        window->runCommand(QStringLiteral("menujsrengong"));
        // The command's own messages follow (none but where the labour rates were deleted).
        ASSERT_FALSE(f.prompter.asked().empty());
        EXPECT_TRUE(f.prompter.asked().front().text.contains(QStringLiteral("其他程序删除")));
        int told = 0;
        for (const auto& asked : f.prompter.asked()) {
            told += asked.text.contains(QStringLiteral("对这条记录的修改不能保存。"));
            EXPECT_FALSE(asked.text.contains(QStringLiteral("请改正"))) << asked.text.toStdString();
            EXPECT_FALSE(asked.text.contains(QStringLiteral("操作出错"))) << asked.text.toStdString();
        }
        EXPECT_EQ(told, 1);
        f.prompter.clear();
        EXPECT_TRUE(window->CloseChildForms());
        EXPECT_TRUE(f.prompter.asked().empty());
    }
}

// A command that reads the project's tables writes what the windows hold first; when the file refuses
// that write, the message names the file and its cause, whatever the window would say of a wrong
// value, and the command does not run.
TEST_F(UnwritableFile, ACommandThatWritesTheWindowsFirstNamesTheFilesCause) {
    for (const Editing& e : kWindows) {
        SCOPED_TRACE(e.name);
        QPointer<QWidget> w = open(e);
        ASSERT_TRUE(w);
        ASSERT_TRUE(type(e, w, QStringLiteral("31")));
        {
            Refusing refusing(db(), Refusal::Reading);
            f.prompter.clear();
            window->runCommand(QStringLiteral("menujsrengong"));
            ASSERT_EQ(f.prompter.asked().size(), 1u);
            const auto& told = f.prompter.asked().front();
            EXPECT_EQ(told.icon, Prompter::Icon::Critical);
            EXPECT_TRUE(told.text.contains(QStringLiteral("正被其他程序使用"))) << told.text.toStdString();
            EXPECT_TRUE(told.text.contains(QDir::toNativeSeparators(f.ctx.ProjectPath)));
            EXPECT_FALSE(told.text.contains(QStringLiteral("数据输入有误"))) << told.text.toStdString();
            EXPECT_TRUE(w);
        }
        f.prompter.clear();
        EXPECT_TRUE(window->CloseChildForms());
        EXPECT_EQ(stored(e), QStringLiteral("31"));
    }
}

// 退出 answered 放弃 for one window and 取消 for the next stays in the program: the window whose
// edits were let go shows what the file holds, in its boxes and grids alike, not the text dropped.
TEST_F(UnwritableFile, AfterLettingTheEditsGoTheWindowShowsTheStoredValues) {
    const Editing& mixes = kWindows[3];
    const Editing& properties = kWindows[4];
    const auto shown = [&](const Editing& e) {
        QWidget* target = e.target(window->windows().find(QString::fromLatin1(e.name)));
        if (auto* grid = qobject_cast<DataGrid*>(target))
            return grid->model()->index(0, test::fieldColumn(grid, e.field)).data().toString();
        return qobject_cast<QLineEdit*>(target)->text();
    };
    for (const bool propertiesFirst : {true, false}) {
        SCOPED_TRACE(propertiesFirst);
        window->CloseChildForms();
        const Editing* order[] = {propertiesFirst ? &properties : &mixes,
                                  propertiesFirst ? &mixes : &properties};
        const QString typed = propertiesFirst ? QStringLiteral("C35") : QStringLiteral("C36");
        for (const Editing* e : order) {
            QWidget* w = open(*e);
            ASSERT_TRUE(w);
            ASSERT_TRUE(type(*e, w, typed));
        }
        Refusing refusing(db(), Refusal::Reading);
        f.prompter.clear();
        f.prompter.push(Answer::Yes);
        f.prompter.push(Answer::Discard);
        f.prompter.push(Answer::Cancel);
        trigger(QStringLiteral("menutuichu"));
        EXPECT_EQ(questions(QStringLiteral("正被其他程序使用")), 2);
        EXPECT_TRUE(f.ctx.ProjectDatabase);
        EXPECT_EQ(shown(*order[0]), stored(*order[0]));
        EXPECT_NE(shown(*order[0]), typed);
        EXPECT_EQ(shown(*order[1]), typed);
        refusing.release();
        f.prompter.clear();
        EXPECT_TRUE(window->CloseChildForms());
        EXPECT_EQ(stored(*order[1]), typed);
    }
}

// 退出 writes the cell still being typed into, its editor open, in every grid window.
TEST_F(UnwritableFile, QuittingWritesTheCellStillBeingTyped) {
    const QString path = f.ctx.ProjectPath;
    const Editing* grids[] = {&kWindows[0], &kWindows[1], &kWindows[2], &kWindows[3]};
    for (const Editing* e : grids) {
        SCOPED_TRACE(e->name);
        QWidget* w = open(*e);
        ASSERT_TRUE(w);
        auto* grid = qobject_cast<DataGrid*>(e->target(w));
        ASSERT_TRUE(grid);
        ASSERT_TRUE(test::typePending(grid, 0, e->field, QStringLiteral("B7")));
    }
    QSignalSpy ended(window.get(), &MDIForm1::ended);
    f.prompter.push(Answer::Yes);
    trigger(QStringLiteral("menutuichu"));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(f.prompter.asked().size(), 1u);
    for (const Editing* e : grids)
        EXPECT_EQ(storedIn(path, e->table, e->field), QStringLiteral("B7")) << e->name;
}

// 退出 lets a value its field refuses go: asked once whether to end, the program ends, with no
// second message as the window unloads, and the file keeps what it held.
TEST_F(UnwritableFile, QuittingLetsARefusedValueGoWithoutASecondMessage) {
    // Windows whose number boxes take any text until the window stores it.
    for (const Editing* e : {&kWindows[5], &kWindows[6], &kWindows[7]}) {
        SCOPED_TRACE(e->name);
        TearDown();
        SetUp();
        const QString path = f.ctx.ProjectPath;
        QWidget* w = open(*e);
        ASSERT_TRUE(w);
        const QString before = stored(*e);
        ASSERT_TRUE(type(*e, w, QStringLiteral("abc")));
        QSignalSpy ended(window.get(), &MDIForm1::ended);
        f.prompter.clear();
        f.prompter.push(Answer::Yes);
        trigger(QStringLiteral("menutuichu"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ended.count(), 1);
        ASSERT_EQ(f.prompter.asked().size(), 1u) << f.prompter.asked().back().text.toStdString();
        EXPECT_EQ(f.prompter.asked().front().buttons, Prompter::Buttons::YesNo);
        EXPECT_EQ(storedIn(path, e->table, e->field), before);
    }
}

// 退出 cancelled at the file's question leaves the program as it was: the navigators still come
// back after the project's windows have been closed.
TEST_F(UnwritableFile, ACancelledQuitLeavesThePanesWorking) {
    trigger(QStringLiteral("menugongchengshuru"));
    ASSERT_TRUE(window->panes().isShown(1) && window->panes().isShown(2));
    QWidget* w = open(kWindows[3]);
    ASSERT_TRUE(w);
    ASSERT_TRUE(type(kWindows[3], w, QStringLiteral("C40")));
    {
        Refusing refusing(db(), Refusal::Reading);
        f.prompter.clear();
        f.prompter.push(Answer::Yes);
        f.prompter.push(Answer::Cancel);
        trigger(QStringLiteral("menutuichu"));
        EXPECT_EQ(questions(QStringLiteral("正被其他程序使用")), 1);
    }
    EXPECT_TRUE(f.ctx.ProjectDatabase);
    // Another project closes every window and hides the panes; 工程编辑 brings the navigators back.
    openNewProject(QStringLiteral("next.mdb"));
    EXPECT_FALSE(window->panes().isShown(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    trigger(QStringLiteral("menugongchengshuru"));
    for (const int position : {1, 2}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(window->panes().dock(position)->objectName(), QStringLiteral("f%1").arg(position));
        EXPECT_TRUE(window->panes().isShown(position));
        EXPECT_TRUE(window->panes().content(position));
        EXPECT_TRUE(window->action(QStringLiteral("menu_daohang%1").arg(position))->isChecked());
    }
    EXPECT_TRUE(window->windows().find(QStringLiteral("Formdaohang1")));
    EXPECT_TRUE(window->windows().find(QStringLiteral("Formdaohang2")));
}

// A row still being typed into the new-row line of the items editor while another program holds the
// file is asked about as any edit the file refuses, on every way of closing the window: 取消 keeps the
// window with what was typed, 重试 once the file is free adds the row and goes on to the other
// windows, 放弃 closes without it.
TEST_F(UnwritableFile, ARowTypedIntoTheNewRowLineIsAskedAboutAndKeptUntilAnswered) {
    const struct {
        const char* how;
        std::function<void(QWidget* w)> close;
    } ways[] = {
        {"close box", [&](QWidget* w) { frameOf(w)->close(); }},
        {"关闭",
         [&](QWidget* w) {
             QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1_4")), Qt::LeftButton);
         }},
        {"closing all windows", [&](QWidget*) { window->CloseChildForms(); }},
    };
    int round = 0;
    for (const Refusal refusal : {Refusal::Reading, Refusal::Exclusive}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.how) + " " + std::to_string(int(refusal)));
            const QString typed = QStringLiteral("NEWROW%1").arg(++round);
            QPointer<QWidget> w = open(kWindows[0]);
            ASSERT_TRUE(w);
            auto* grid = qobject_cast<DataGrid*>(kWindows[0].target(w));
            const int line = grid->binding()->rowCount();
            // Another window with an edit of its own, closed after the items editor.
            QPointer<QWidget> mixes = open(kWindows[3]);
            ASSERT_TRUE(mixes);
            ASSERT_TRUE(type(kWindows[3], mixes, typed));
            // Typed into the window the user works in.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            ASSERT_TRUE(test::typePending(grid, line, "name", typed));

            auto refusing = std::make_unique<Refusing>(db(), refusal);
            f.prompter.clear();
            way.close(w);
            EXPECT_EQ(questions(QStringLiteral("正被其他程序使用")), 1);
            EXPECT_EQ(f.prompter.asked().size(), 1u) << "nothing else is asked";
            ASSERT_TRUE(w);
            EXPECT_EQ(window->windows().find(QStringLiteral("Formshuru")), w.data());
            EXPECT_EQ(test::cellIndex(grid, line, "name").data().toString(), typed) << "kept on the line";

            // 重试 while the file is still held asks again; once it is free the row goes in.
            f.prompter.clear();
            f.prompter.push(Answer::Retry);
            f.prompter.push(Answer::Retry, [&] { refusing->release(); });
            way.close(w);
            EXPECT_EQ(questions(QStringLiteral("正被其他程序使用")), 2);
            EXPECT_EQ(f.prompter.asked().size(), 2u) << "nothing else is asked";
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !window->windows().find(QStringLiteral("Formshuru")); }));
            EXPECT_EQ(rowsNamed(typed), 1);
            if (QLatin1String(way.how) == QLatin1String("closing all windows")) {
                EXPECT_FALSE(window->windows().find(QStringLiteral("Formhntshuru")));
                EXPECT_EQ(stored(kWindows[3]), typed) << "the other window is written too";
            } else {
                ASSERT_TRUE(mixes);
                frameOf(mixes)->close();
            }

            // 放弃 closes without the row, also once the other program has let go.
            w = open(kWindows[0]);
            ASSERT_TRUE(w);
            grid = qobject_cast<DataGrid*>(kWindows[0].target(w));
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            ASSERT_TRUE(test::typePending(grid, grid->binding()->rowCount(), "name", typed + u'x'));
            refusing = std::make_unique<Refusing>(db(), refusal);
            f.prompter.clear();
            f.prompter.push(Answer::Discard);
            way.close(w);
            EXPECT_EQ(questions(QStringLiteral("正被其他程序使用")), 1);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !window->windows().find(QStringLiteral("Formshuru")); }));
            refusing.reset();
            EXPECT_EQ(rowsNamed(typed + u'x'), 0);
        }
    }
}

// 文件→退出 with a row typed into the new-row line of the items editor while another program holds
// the file: asked as any other edit. 取消 stays with the text on the line, 重试 once the file is free
// stores the row as the program ends.
TEST_F(UnwritableFile, QuittingWithARowOnTheNewRowLineAsksAboutIt) {
    const QString project = f.ctx.ProjectPath;
    const QString typed = QStringLiteral("ENDROW");
    QPointer<QWidget> w = open(kWindows[0]);
    ASSERT_TRUE(w);
    auto* grid = qobject_cast<DataGrid*>(kWindows[0].target(w));
    const int line = grid->binding()->rowCount();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_TRUE(test::typePending(grid, line, "name", typed));

    auto refusing = std::make_unique<Refusing>(db(), Refusal::Reading);
    f.prompter.clear();
    // 是否关闭…? is a box of its own that takes the focus from the cell, as the real question does.
    f.prompter.push(Answer::Yes, [] {
        QDialog box;
        box.setModal(true);
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        QCoreApplication::processEvents();
    });
    f.prompter.push(Answer::Cancel);
    trigger(QStringLiteral("menutuichu"));
    EXPECT_EQ(questions(QStringLiteral("正被其他程序使用")), 1);
    EXPECT_EQ(f.prompter.asked().size(), 2u) << "nothing but the two questions";
    ASSERT_TRUE(w);
    EXPECT_TRUE(f.ctx.ProjectDatabase);
    EXPECT_EQ(test::cellIndex(grid, line, "name").data().toString(), typed) << "kept on the line";

    f.prompter.clear();
    f.prompter.push(Answer::Yes);
    f.prompter.push(Answer::Retry, [&] { refusing->release(); });
    trigger(QStringLiteral("menutuichu"));
    EXPECT_EQ(questions(QStringLiteral("正被其他程序使用")), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }));
    int stored = 0;
    for (const Row& row : Database::open(project)->readAll(QStringLiteral("jianzhu")))
        stored += row.value(QStringLiteral("name")).toString() == typed;
    EXPECT_EQ(stored, 1);
}

// Enter on the new-row line while another program holds the file says why and keeps what was typed on
// the line: the window's close adds the row once the file is free, and Esc on the line lets it go.
TEST_F(UnwritableFile, EnterOnTheNewRowLineKeepsARowTheFileRefuses) {
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "Esc" : "closed");
        const QString typed = dropped ? QStringLiteral("DROPPED") : QStringLiteral("ENTERED");
        QPointer<QWidget> w = open(kWindows[0]);
        ASSERT_TRUE(w);
        auto* grid = qobject_cast<DataGrid*>(kWindows[0].target(w));
        const int line = grid->binding()->rowCount();
        QWidget* editor = test::typePending(grid, line, "name", typed);
        ASSERT_TRUE(editor);
        auto refusing = std::make_unique<Refusing>(db(), Refusal::Reading);
        f.prompter.clear();
        // The message takes the focus from the editor, as a message box does: that stores nothing again.
        f.prompter.push(Answer::Ok,
                        [&] { w->findChild<QPushButton*>(QStringLiteral("Command1_0"))->setFocus(); });
        test::confirm(editor);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_TRUE(f.prompter.asked().front().text.contains(QStringLiteral("正被其他程序使用")));
        EXPECT_EQ(f.prompter.asked().front().buttons, Prompter::Buttons::Ok);
        EXPECT_EQ(test::cellIndex(grid, line, "name").data().toString(), typed);
        EXPECT_EQ(rowsNamed(typed), 0);
        refusing.reset();
        if (dropped) {
            test::clickCell(grid, line, "name");
            QTest::keyClick(grid, Qt::Key_Escape);
            EXPECT_EQ(test::cellIndex(grid, line, "name").data().toString(), QString());
        }
        f.prompter.clear();
        frameOf(w)->close();
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windows().find(QStringLiteral("Formshuru")); }));
        EXPECT_EQ(rowsNamed(typed), dropped ? 0 : 1);
    }
}

}  // namespace

namespace {

// Ended by the desktop (SIGTERM, SIGHUP), the program writes what every window holds, asking
// nothing, and ends; the handler is the one the program installs.
TEST_F(UnwritableFile, EndedByTheDesktopTheProgramWritesWhatTheWindowsHoldWithoutAsking) {
    for (int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        TearDown();
        SetUp();
        const QString path = f.ctx.ProjectPath;
        {
            DesktopEnd desktop(*window);
            QSignalSpy ended(window.get(), &MDIForm1::ended);
            QWidget* mixes = open(kWindows[3]);
            ASSERT_TRUE(mixes);
            ASSERT_TRUE(type(kWindows[3], mixes, QStringLiteral("C25")));
            QWidget* properties = open(kWindows[4]);
            ASSERT_TRUE(properties);
            ASSERT_TRUE(type(kWindows[4], properties, QStringLiteral("引水")));
            ASSERT_EQ(::kill(::getpid(), number), 0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }));
            EXPECT_TRUE(f.prompter.asked().empty());
            EXPECT_FALSE(f.ctx.ProjectDatabase);
        }
        EXPECT_EQ(storedIn(path, "hnt", "name"), QStringLiteral("C25"));
        EXPECT_EQ(storedIn(path, "shuxing", "name"), QStringLiteral("引水"));
    }
}

// Ended by the desktop while another program holds the file for itself, with four windows holding
// typed values: the first write waits for the file and is refused; the windows after it do not wait
// for the same file again. The waits are counted by SQLite's busy handler, which the first refusal's
// zero timeout takes away.
TEST_F(UnwritableFile, EndedByTheDesktopWithTheFileHeldTheFileIsWaitedForOnce) {
    const QString path = f.ctx.ProjectPath;
    DesktopEnd desktop(*window);
    QSignalSpy ended(window.get(), &MDIForm1::ended);
    for (const Editing& e : {kWindows[3], kWindows[4], kWindows[5], kWindows[10]}) {
        SCOPED_TRACE(e.name);
        QWidget* w = open(e);
        ASSERT_TRUE(w);
        ASSERT_TRUE(type(e, w, QStringLiteral("12")));
    }
    test::PlainConnection other(path);
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    other.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const QVariant native = db().handle().driver()->handle();
    ASSERT_STREQ(native.typeName(), "sqlite3*");
    int waits = 0;
    sqlite3_busy_handler(
        *static_cast<sqlite3* const*>(native.constData()),
        [](void* count, int) {
            ++*static_cast<int*>(count);
            return 0;  // refused at once: the test counts the waits without waiting
        },
        &waits);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }));
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(f.prompter.asked().empty());
    other.exec(QStringLiteral("ROLLBACK"));
}

// A signal that comes while a modal dialog runs its own event loop (the program's loop beneath it)
// leaves every loop first: the windows and databases in use further up the stack stay until the
// program is back at the top, where it writes what the windows hold and ends.
TEST_F(UnwritableFile, EndedByTheDesktopInsideAModalDialogTheProgramEndsOnceBackAtTheTop) {
    const QString path = f.ctx.ProjectPath;
    {
        DesktopEnd desktop(*window);
        QSignalSpy ended(window.get(), &MDIForm1::ended);
        QWidget* mixes = open(kWindows[3]);
        ASSERT_TRUE(mixes);
        ASSERT_TRUE(type(kWindows[3], mixes, QStringLiteral("C30")));
        QDialog modal;
        QEventLoop program;
        // Should the program end inside the dialog's loop, the loops are left all the same, so the
        // test fails instead of waiting for ever.
        QObject::connect(window.get(), &MDIForm1::ended, &modal, &QDialog::reject);
        QObject::connect(window.get(), &MDIForm1::ended, &program, [&] { program.quit(); });
        bool modalReturned = false;
        // The program's own loop, and a modal dialog's inside it, as a message box would run.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
            modal.exec();
            modalReturned = true;
            EXPECT_EQ(ended.count(), 0);
            EXPECT_TRUE(f.ctx.ProjectDatabase);
        });
        program.exec();
        EXPECT_TRUE(modalReturned);
        endAtTheTop(desktop, ended);
    }
    EXPECT_EQ(storedIn(path, "hnt", "name"), QStringLiteral("C30"));
}

// The session's end comes while the file's question runs its loop (a window closing, another program
// reading the file): the program ends neither inside the request nor inside the question. Every loop
// is left first; the answer does what it says; back at the top, the program writes what the windows
// hold and ends.
TEST_F(UnwritableFile, TheSessionsEndInsideTheFilesQuestionEndsOnceBackAtTheTop) {
    auto* session = qApp->findChild<QSessionManager*>();
    ASSERT_TRUE(session);
    const struct {
        Answer answer;
        const char* stored;  // the mix's name in the file once the program has ended
    } cases[] = {{Answer::Cancel, "C30"}, {Answer::Discard, "A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        TearDown();
        SetUp();
        const QString path = f.ctx.ProjectPath;
        {
            DesktopEnd desktop(*window);
            QSignalSpy ended(window.get(), &MDIForm1::ended);
            QPointer<QWidget> mixes = open(kWindows[3]);
            ASSERT_TRUE(mixes);
            ASSERT_TRUE(type(kWindows[3], mixes, QStringLiteral("C30")));
            auto refusing = std::make_unique<Refusing>(db(), Refusal::Reading);
            // The program's own loop is the application's, as in main. Should the program end inside
            // a loop, the loops are left all the same, so the test fails instead of waiting for ever.
            const QMetaObject::Connection quitting =
                QObject::connect(window.get(), &MDIForm1::ended, qApp, &QCoreApplication::quit);
            f.prompter.push(c.answer, [&] {
                // The question's own loop, as a message box runs it, with the request coming inside.
                QEventLoop question;
                QObject::connect(window.get(), &MDIForm1::ended, &question, [&] { question.quit(); });
                QTimer::singleShot(0, [&] { emit qApp->commitDataRequest(*session); });
                question.exec();
                EXPECT_EQ(ended.count(), 0);
                EXPECT_TRUE(mixes);
            });
            QTimer::singleShot(0, [&] { frameOf(mixes)->close(); });
            QCoreApplication::exec();
            QObject::disconnect(quitting);
            EXPECT_EQ(questions(QStringLiteral("正被其他程序使用")), 1);
            EXPECT_EQ(bool(window->windows().find(QStringLiteral("Formhntshuru"))),
                      c.answer == Answer::Cancel);
            refusing.reset();
            f.prompter.clear();
            endAtTheTop(desktop, ended);
        }
        EXPECT_EQ(storedIn(path, "hnt", "name"), QString::fromLatin1(c.stored));
    }
}

// 退出 answered Yes ends the program without the windows' own closing checks (the schedule's
// percentages that do not add up), having written what they hold; a value its field refuses is let
// go, and a write the file refuses asks first.
TEST_F(UnwritableFile, QuittingWritesWhatTheWindowsHoldWithoutTheirClosingChecks) {
    QWidget* schedule = open(kWindows[6]);
    ASSERT_TRUE(schedule);
    ASSERT_TRUE(test::typeInto(schedule->findChild<DataGrid*>(QStringLiteral("TDBGrid1")), 0, "y1",
                               QStringLiteral("40")));
    QWidget* mixes = open(kWindows[3]);
    ASSERT_TRUE(mixes);
    ASSERT_TRUE(type(kWindows[3], mixes, QStringLiteral("C30")));
    const QString path = f.ctx.ProjectPath;
    QSignalSpy ended(window.get(), &MDIForm1::ended);
    {
        Refusing held(db(), Refusal::Reading);
        f.prompter.clear();
        f.prompter.push(Answer::Yes);
        f.prompter.push(Answer::Cancel);
        trigger(QStringLiteral("menutuichu"));
        EXPECT_EQ(questions(QStringLiteral("正被其他程序使用")), 1);
        EXPECT_EQ(ended.count(), 0);
        EXPECT_TRUE(window->windows().find(QStringLiteral("Formhntshuru")));
    }
    f.prompter.clear();
    f.prompter.push(Answer::Yes);
    trigger(QStringLiteral("menutuichu"));
    EXPECT_EQ(ended.count(), 1);
    ASSERT_EQ(f.prompter.asked().size(), 1u) << f.prompter.asked().back().text.toStdString();
    EXPECT_EQ(storedIn(path, "year", "y1"), QStringLiteral("40"));
    EXPECT_EQ(storedIn(path, "hnt", "name"), QStringLiteral("C30"));
}

}  // namespace
