#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>

#include "app/desktopend.h"
#include "app/mainwindowfixture.h"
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
        // Rows for the grids to stand on.
        db().addRow(QStringLiteral("jianzhu"),
                    {{QStringLiteral("xu"), 1}, {QStringLiteral("name"), QStringLiteral("A")}});
        db().addRow(QStringLiteral("jdanjiashuru1"),
                    {{QStringLiteral("nn"), 1}, {QStringLiteral("name"), QStringLiteral("A")}});
        db().addRow(QStringLiteral("jcailiao1"),
                    {{QStringLiteral("nn"), 1}, {QStringLiteral("name"), QStringLiteral("A")}});
        db().addRow(QStringLiteral("hnt"),
                    {{QStringLiteral("nn"), 1}, {QStringLiteral("name"), QStringLiteral("A")}});
        db().addRow(QStringLiteral("buade"), {{QStringLiteral("number"), QStringLiteral("S1")}});
        f.prompter.clear();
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
    QString stored(const Editing& e) {
        const auto rows = db().readAll(QString::fromLatin1(e.table));
        return rows.empty() ? QString() : rows.front().value(QString::fromLatin1(e.field)).toString();
    }
    static QWidget* frameOf(QWidget* w) {
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        return sub ? sub : w;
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
            const struct {
                const char* how;
                std::function<void()> close;
            } ways[] = {
                {"close box", [&] { frameOf(w)->close(); }},
                {"Esc",
                 [&] {
                     if (!dialog) return;
                     QWidget* focus = w->focusWidget() ? w->focusWidget() : w.data();
                     QTest::keyClick(focus, Qt::Key_Escape);
                 }},
                {"关闭",
                 [&] {
                     if (auto* button = w->findChild<QPushButton*>(QString::fromLatin1(e.closeButton));
                         button && e.closeButton[0])
                         button->click();
                 }},
                {"closing all windows", [&] { window->CloseChildForms(); }},
                {"opening another project",
                 [&] {
                     f.prompter.push(Answer::Yes);
                     f.chooser.push(f.folder.newProject(QStringLiteral("other%1.mdb").arg(round)));
                     trigger(QStringLiteral("menudakai"));
                 }},
                {"main window's close",
                 [&] {
                     f.prompter.push(Answer::Yes);
                     window->close();
                 }},
                {"退出",
                 [&] {
                     f.prompter.push(Answer::Yes);
                     trigger(QStringLiteral("menutuichu"));
                 }},
            };
            for (const auto& way : ways) {
                SCOPED_TRACE(way.how);
                if (QLatin1String(way.how) == QLatin1String("Esc") && !dialog) continue;
                if (QLatin1String(way.how) == QLatin1String("关闭") && !e.closeButton[0]) continue;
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
        const auto project = Database::open(path);
        EXPECT_EQ(project->readAll(QStringLiteral("hnt")).front().value(QStringLiteral("name")).toString(),
                  QStringLiteral("C25"));
        EXPECT_EQ(
            project->readAll(QStringLiteral("shuxing")).front().value(QStringLiteral("name")).toString(),
            QStringLiteral("引水"));
    }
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
        EXPECT_EQ(ended.count(), 0);
        desktop.endIfDeferred();
        EXPECT_EQ(ended.count(), 1);
        EXPECT_TRUE(f.prompter.asked().empty());
        EXPECT_FALSE(f.ctx.ProjectDatabase);
    }
    const auto project = Database::open(path);
    EXPECT_EQ(project->readAll(QStringLiteral("hnt")).front().value(QStringLiteral("name")).toString(),
              QStringLiteral("C30"));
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
    const auto project = Database::open(path);
    EXPECT_EQ(project->readAll(QStringLiteral("year")).front().value(QStringLiteral("y1")).toDouble(), 40);
    EXPECT_EQ(project->readAll(QStringLiteral("hnt")).front().value(QStringLiteral("name")).toString(),
              QStringLiteral("C30"));
}

}  // namespace
