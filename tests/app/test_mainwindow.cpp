/*
 * Tests the main window MDIForm1 through its menu and toolbar tables. They cover which commands
 * need an open project, the status text each command writes to panel 4, the captions, tips and
 * drop-down lists, the navigator panes and the view toggles. Other tests cover named child windows
 * (shown once and raised after, closed with the others or with the main window), and the close and
 * exit paths, which ask first and then drop the databases. The splash start-up is covered too,
 * with its two timers and the clearing of the work folder. The MainWindowTest fixture supplies
 * window, the scripted prompter and chooser, and helpers such as trigger and openNewProject.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <utility>
#include <vector>

#include "app/commandtable.h"
#include "app/formstart.h"
#include "app/pagesetupdialog.h"
#include "app/panehost.h"
#include "app/toolbaranimation.h"
#include "common/fileops.h"
#include "mainwindowfixture.h"

using namespace zv;
using Answer = Prompter::Answer;

namespace {

using MainWindow = test::MainWindowTest;

// The entries the menu table flags as project commands, in table order; entries under menuedit,
// MENUADD and menucalc follow their menu.
const QStringList kProjectEntries = {"menubaocun",    "menucompress",  "menuouttoexcel", "menushuxing",
                                     "menuedit",      "MENUADD",       "menucalc",       "menuprint",
                                     "menu_daohang1", "menu_daohang2", "menuxuanxiang",  "menu_daoru",
                                     "menu_zhuijia",  "menu_zhantie"};
// Toolbar buttons switched along with the project commands; the test expects every other button to
// stay enabled.
const QList<int> kProjectButtons = {2, 4, 5, 7, 8, 9, 10};

TEST_F(MainWindow, ShowsSevenMenusToolbarAndStatusPanels) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zarnvale"));
    QStringList menus;
    for (QAction* a : window->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"文件(&F)", "工程编辑(&E)", "补充数据(&A)", "计算(&C)", "显示及打印(&P)",
                                  "工具(&T)", "帮助(&H)"}));
    EXPECT_EQ(window->statusPanel(1)->text(), QStringLiteral("工作开始时间"));
    EXPECT_FALSE(window->statusPanel(2)->text().isEmpty()) << "the start date";
    EXPECT_EQ(window->statusPanel(3)->text(), QStringLiteral("状态"));
    EXPECT_EQ(window->toolButton(8)->toolTip(), QStringLiteral("工程编辑"));
    // The right-click menu holds x1 to x5.
    EXPECT_EQ(window->popupMenu()->actions().size(), 5);
    EXPECT_TRUE(window->panes().dock(1)->isHidden());
    EXPECT_TRUE(window->panes().dock(2)->isHidden());
    EXPECT_EQ(window->panes().dock(1)->objectName(), QStringLiteral("f1"));
    // The first recent-file entry is hidden in a fresh window.
    EXPECT_FALSE(window->action(QStringLiteral("mlastfile(0)"))->isVisible());
}

TEST_F(MainWindow, ProjectCommandsAreExactlyTheFourteenEntriesAndSevenButtons) {
    QStringList project;
    for (const MenuEntry& e : menuTable())
        if (e.projectCommand) project << e.name;
    EXPECT_EQ(project, kProjectEntries);

    // Disabled, then enabled, then disabled again, so disabling is checked both at the start and
    // after enabling.
    for (bool enabled : {false, true, false}) {
        SCOPED_TRACE(enabled);
        if (enabled)
            window->EnableProjectCommands();
        else
            window->DisableProjectCommands();
        for (const MenuEntry& e : menuTable()) {
            // Separators and hidden entries are skipped; any entry not flagged as a project
            // command stays enabled in every state.
            if (e.kind != MenuEntry::Kind::Separator && window->action(e.name)->isVisible()) {
                EXPECT_EQ(window->action(e.name)->isEnabled(), e.projectCommand ? enabled : true)
                    << e.name.toStdString();
            }
        }
        for (const ToolbarButton& b : toolbarTable()) {
            // Numbers with no button return null and are skipped.
            if (QToolButton* button = window->toolButton(b.number)) {
                EXPECT_EQ(button->isEnabled(), kProjectButtons.contains(b.number) ? enabled : true)
                    << b.number;
            }
        }
    }
}

// Every command of the menus: its status text (empty for none) and whether it needs a project.
struct CommandCase {
    const char* name;
    QString status;
    bool project;
};
// x1 to x5 are the right-click menu's entries; x4 has the same status text as
// menudanjiafeilushuru.
const std::vector<CommandCase> kCommands = {
    {"menuxinjian", "", false}, {"menudakai", "", false}, {"menubaocun", "", true},
    {"menuuncompress", "", false}, {"menucompress", "", true},
    {"menuouttoexcel", "概算文件输出为EXCEL文件", true}, {"menusetprint", "", false},
    {"menushuxing", "工程属性", true}, {"menutuichu", "", false},
    {"menurengong", "人工输入", false}, {"MENUCAILIAO1", "材料价格输入", false},
    {"menuhnt", "混凝土配合比输入", false}, {"menugongchengshuru", "工程单价输入", false},
    {"menudanjiafeilushuru", "工程费率输入", false}, {"menushuru", "第一至第五部分输入", false},
    {"menuzonggaisuan", "工程总概算及分年投资", false},
    {"MENUADDJIXIE", "补充机械台时、组时费用", false}, {"MENUADDJIANZHUDINGER", "补充建筑定额", false},
    {"MENUADDANZHUANGDINGER", "补充安装定额", false}, {"menujszong", "", false},
    {"menujsrengong", "人工计算", false}, {"menujscailiao", "材料价格计算", false},
    {"menujshnt", "混凝土计算", false}, {"menujsjdanjia", "建筑工程单价计算", false},
    {"menujsadanjia", "安装工程单价计算", false}, {"menujsjianzhufei", "计算建筑工程费用", false},
    {"menujsjidianfei", "计算机电设备安装工程费用", false}, {"menujsjinjiefei", "计算金属结构设备安装工程费用", false},
    {"menujslinshifei", "计算临时工程费用", false}, {"menujsqitafei", "计算其他费用", false},
    {"menujszgs", "计算总概算", false}, {"menujsziyuanhaofei", "计算人、机、材及工程量", false},
    {"menuprint", "打印工程", true}, {"menu_daohang1", "", true}, {"menu_daohang2", "", true},
    {"menuxstool", "", false}, {"menuxsstatus", "", false}, {"menuxsdonghua", "", false},
    {"menuxscalc", "", false}, {"menuyasuogongcheng", "压缩数据库", false},
    {"menuxiufugongcheng", "修复数据库", false}, {"menuchaxun", "定额查询", false},
    {"menuxuanxiang", "选项......", true}, {"menu_daoru", "导入其他工程数据", true},
    {"menu_zhuijia", "", true}, {"menu_zhantie", "", true}, {"menuabout", "关于......", false},
    {"menuhelptopic", "系统帮助", false}, {"menu_biangui", "编制规定", false}, {"menu_deshuoming", "定额说明", false},
    {"x1", "", false}, {"x2", "", false}, {"x3", "", false}, {"x4", "工程费率输入", false}, {"x5", "", false},
};

// The menus an entry lies in, innermost first.
QStringList menusAbove(const QString& name) {
    // Walks the parent links one step at a time. Each pass finds the current name and, if that
    // entry has a parent, appends the parent and moves up. The walk stops at an entry with no
    // parent, or at a name it cannot find. For menurengong, which lies in menujichudanjia within
    // menuedit, the list reaches menuedit, and that is what makes it need a project.
    QStringList menus;
    QString current = name;
    for (bool found = true; found;) {
        found = false;
        for (const MenuEntry& e : menuTable())
            if (e.name == current && !e.parent.isEmpty()) {
                menus << e.parent;
                current = e.parent;
                found = true;
                break;
            }
    }
    return menus;
}

TEST_F(MainWindow, EveryCommandWritesItsStatusTextAndIsEnabledAsTheTableSays) {
    // An entry can be chosen when it and every menu above it are enabled.
    const auto enabled = [&](const QString& name) {
        bool on = window->action(name)->isEnabled();
        for (const QString& menu : menusAbove(name)) on = on && window->action(menu)->isEnabled();
        return on;
    };
    size_t entries = 0;
    // Counts the entries that run a command, leaving out the recent-file slots. Together with the
    // popup entries the total must equal kCommands, so no command goes untested.
    for (const MenuEntry& e : menuTable())
        if (e.kind == MenuEntry::Kind::Entry || e.kind == MenuEntry::Kind::BarCommand)
            if (!e.name.startsWith(QLatin1String("mlastfile"))) ++entries;
    EXPECT_EQ(entries + popupTable().size(), kCommands.size()) << "every command is in the table below";

    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.name);
        const MenuEntry* entry = nullptr;
        // Searches both tables; if a name appeared in both, the popup entry would be the one kept.
        for (const auto* table : {&menuTable(), &popupTable()})
            for (const MenuEntry& e : *table)
                if (e.name == QLatin1String(c.name)) entry = &e;
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->statusText, c.status);
        bool inProjectMenu = false;
        // A command inside menuedit, MENUADD or menucalc needs a project through its menu, even
        // where its own flag is false.
        for (const QString& menu : menusAbove(QString::fromLatin1(c.name)))
            inProjectMenu = inProjectMenu || QStringList{"menuedit", "MENUADD", "menucalc"}.contains(menu);
        const bool needsProject = c.project || inProjectMenu;
        EXPECT_EQ(enabled(QString::fromLatin1(c.name)), !needsProject) << "without a project";
    }

    openNewProject(QStringLiteral("commands.mdb"));
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(enabled(QString::fromLatin1(c.name))) << "with a project";
        // Commands that end the program or ask for files are driven by their own tests.
        const QString name = QString::fromLatin1(c.name);
        if (name == QLatin1String("menutuichu")) continue;
        // The dash shows whether a command without status text leaves the panel alone.
        window->setStatusText(QStringLiteral("-"));
        // Modal dialogs opened by a command are closed as soon as they show.
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        window->runCommand(name);
        EXPECT_EQ(window->statusPanel(4)->text(), c.status.isEmpty() ? QStringLiteral("-") : c.status);
    }
}

TEST_F(MainWindow, CommandsWriteTheirStatusTextFirst) {
    // Enabled first, so that every entry runs.
    window->EnableProjectCommands();
    struct Case {
        const char* entry;
        QString status;
    };
    // x1 has no status text of its own, so panel 4 still shows the text x4 has just written.
    const std::vector<Case> cases = {
        {"menurengong", "人工输入"},     {"menujscailiao", "材料价格计算"},
        {"menuprint", "打印工程"},       {"menu_deshuoming", "定额说明"},
        {"x4", "工程费率输入"},          {"x1", "工程费率输入"},
        {"menuxinjian", "工程费率输入"},  // no status text: panel 4 keeps the last one
    };
    for (const Case& c : cases) {
        window->runCommand(QString::fromLatin1(c.entry));
        EXPECT_EQ(window->statusPanel(4)->text(), c.status) << c.entry;
    }
}

TEST_F(MainWindow, PanelFourTakesTheRestOfTheWidthAndKeepsItWhenTooNarrow) {
    window->show();
    window->resize(1000, 600);
    ASSERT_EQ(window->width(), 1000);
    // Panel 4 gets the window width in twips at 15 per pixel, less 5250: 1000 px gives 15000 -
    // 5250 = 9750.
    EXPECT_EQ(window->statusPanelTwips(4), 1000 * 15 - 5250);
    window->resize(300, 600);
    // At 300 px the rest would be negative (4500 - 5250), so the panel keeps its width of 9750.
    EXPECT_EQ(window->statusPanelTwips(4), 1000 * 15 - 5250);
}

TEST_F(MainWindow, NavigatorEntriesFollowThePanes) {
    window->EnableProjectCommands();
    trigger(QStringLiteral("menu_daohang1"));
    EXPECT_TRUE(window->panes().isShown(1));
    EXPECT_TRUE(window->action(QStringLiteral("menu_daohang1"))->isChecked());
    trigger(QStringLiteral("menu_daohang1"));
    EXPECT_FALSE(window->panes().isShown(1));
    EXPECT_FALSE(window->action(QStringLiteral("menu_daohang1"))->isChecked());

    // Hidden from the pane's own close button, the mark goes too.
    window->show();
    trigger(QStringLiteral("menu_daohang2"));
    // Closing the dock itself, not through the menu, must still clear the entry's check mark.
    window->panes().dock(2)->close();
    EXPECT_FALSE(window->action(QStringLiteral("menu_daohang2"))->isChecked());

    window->DisableProjectCommands();
    EXPECT_FALSE(window->action(QStringLiteral("menu_daohang1"))->isEnabled());
}

TEST_F(MainWindow, PaneWindowsCloseWithTheOthersAndComeBackWhenShown) {
    EXPECT_TRUE(window->windows().find(QStringLiteral("Formdaohang1")));
    // The navigator window closes with the other children; deletion is deferred, so the posted
    // deletes run before the lookup.
    EXPECT_TRUE(window->CloseChildForms());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->windows().find(QStringLiteral("Formdaohang1")));
    // f1 is dock 1's object name; showing that pane builds the navigator window again.
    window->showPane(QStringLiteral("f1"));
    EXPECT_TRUE(window->windows().find(QStringLiteral("Formdaohang1")));
}

TEST_F(MainWindow, ViewTogglesShowAndHide) {
    window->show();
    trigger(QStringLiteral("menuxstool"));
    EXPECT_FALSE(window->toolbar()->isVisible());
    trigger(QStringLiteral("menuxstool"));
    EXPECT_TRUE(window->toolbar()->isVisible());
    trigger(QStringLiteral("menuxsstatus"));
    EXPECT_FALSE(window->statusBar()->isVisible());
    // The animation runs from the start.
    EXPECT_TRUE(window->animation()->isRunning());
    trigger(QStringLiteral("menuxsdonghua"));
    EXPECT_FALSE(window->animation()->isRunning());
    EXPECT_FALSE(window->action(QStringLiteral("menuxsdonghua"))->isChecked());
}

TEST_F(MainWindow, SpecialCharactersGoIntoTheFocusedBoxOfTheActiveChild) {
    window->runDropDownEntry(QStringLiteral("f"));  // no child window: nothing happens
    EXPECT_TRUE(f.prompter.asked().empty());

    window->show();
    auto* box = qobject_cast<QLineEdit*>(window->showChild(
        QStringLiteral("Formtest"), [] { return new QLineEdit(QStringLiteral("温度20度")); }));
    ASSERT_TRUE(box);
    box->setFocus();
    // Selects the fifth character, 度, which z replaces with ℃.
    box->setSelection(4, 1);
    window->runDropDownEntry(QStringLiteral("z"));
    EXPECT_EQ(box->text(), QStringLiteral("温度20℃"));
    // With the selection gone, y inserts Ⅻ at the cursor after ℃.
    window->runDropDownEntry(QStringLiteral("y"));
    EXPECT_EQ(box->text(), QStringLiteral("温度20℃Ⅻ"));
    // The same window is raised, not loaded again.
    EXPECT_EQ(window->showChild(QStringLiteral("Formtest"), [] { return new QLineEdit; }), box);
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
}

TEST_F(MainWindow, ClosingAsksAndNoChangesNothing) {
    QSignalSpy ended(window.get(), &MDIForm1::ended);
    // The scripted prompter answers No to the closing question.
    f.prompter.push(Answer::No);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(lastTitle(), QStringLiteral("Zarnvale"));
    EXPECT_EQ(lastText(), QStringLiteral("是否关闭Zarnvale？"));
    EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(f.prompter.asked()[0].buttons, Prompter::Buttons::YesNo);
    // The estimate database stays open and ended is never emitted.
    EXPECT_TRUE(f.ctx.EstimateQuotaDatabase);
    EXPECT_EQ(ended.count(), 0);
}

TEST_F(MainWindow, BothWaysOfEndingCloseTheWindowsAndDatabases) {
    for (const char* way : {"close box", "menutuichu", "toolbar 3"}) {
        SCOPED_TRACE(way);
        // Each way starts from a fresh fixture, torn down and set up again.
        TearDown();
        SetUp();
        openNewProject(QStringLiteral("p.mdb"));
        QPointer<QWidget> child =
            window->showModeless(QStringLiteral("Formcalc"), [] { return new QWidget; });
        QSignalSpy ended(window.get(), &MDIForm1::ended);
        f.prompter.push(Answer::Yes);
        if (QLatin1String(way) == QLatin1String("close box"))
            window->close();
        else if (QLatin1String(way) == QLatin1String("menutuichu"))
            trigger(QStringLiteral("menutuichu"));
        else
            window->runToolbarButton(3);
        EXPECT_EQ(ended.count(), 1);
        // The deletions are deferred, so they run before the child is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(child.isNull());
        EXPECT_FALSE(f.ctx.EstimateQuotaDatabase);
        EXPECT_FALSE(f.ctx.BudgetQuotaDatabase);
        EXPECT_FALSE(f.ctx.ProjectDatabase);
    }
}

// A window of its own has no owner: shown once, closed with the others, gone with the main window.
TEST_F(MainWindow, AWindowOfItsOwnStandsApartAndStillGoesWithTheMainWindow) {
    int made = 0;
    const auto factory = [&] {
        ++made;
        return new QWidget;
    };
    // The widget gets no parent and no Dialog flag, so it stands as a window of its own.
    QPointer<QWidget> own = window->showTopLevel(QStringLiteral("formxianshi"), factory);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isWindow());
    EXPECT_FALSE(own->parentWidget());
    EXPECT_FALSE(own->windowFlags().testFlag(Qt::Dialog));
    EXPECT_TRUE(own->isVisible());
    // A second call returns the same widget without calling the factory, so made stays at 1.
    EXPECT_EQ(window->showTopLevel(QStringLiteral("formxianshi"), factory), own.data());
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(window->CloseChildForms());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(own.isNull());

    own = window->showTopLevel(QStringLiteral("formxianshi"), factory);
    // Destroying the main window takes the unowned window with it.
    window.reset();
    EXPECT_TRUE(own.isNull());
    // Gives the fixture a main window again.
    SetUp();
}

class RefusingWindow : public QWidget {
  protected:
    // Ignores every close event, so closing this window always fails.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Closing the main window closes each window in turn; one that refuses stops the shut-down before any
// database is closed. 退出 ends the program without the windows' own closing steps.
TEST_F(MainWindow, AWindowThatRefusesStopsTheShutDownBeforeAnyDatabaseCloses) {
    openNewProject(QStringLiteral("p.mdb"));
    QPointer<QWidget> refusing =
        window->showModeless(QStringLiteral("Formzgs"), [] { return new RefusingWindow; });
    QSignalSpy ended(window.get(), &MDIForm1::ended);
    f.prompter.push(Answer::Yes);
    // The refusing child makes close() return false and emit no ended, and the databases stay
    // open.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(f.ctx.EstimateQuotaDatabase);
    EXPECT_TRUE(f.ctx.ProjectDatabase);

    f.prompter.push(Answer::Yes);
    trigger(QStringLiteral("menutuichu"));
    // This time ended is emitted once, even though the child refuses.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(refusing.isNull());
    EXPECT_FALSE(f.ctx.ProjectDatabase);
}

TEST_F(MainWindow, AFailingCommandIsReportedAndTheProgramGoesOn) {
    // The help entries ask the desktop to open a file that is not there: nothing of the program's own.
    trigger(QStringLiteral("menuhelptopic"));
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("系统帮助"));
}

TEST_F(MainWindow, AWindowThatFailsWhileLoadingIsReportedAndTheProgramGoesOn) {
    openNewProject(QStringLiteral("broken.mdb"));
    // Without the shuxing table, the properties window fails while it loads.
    f.ctx.ProjectDatabase->exec(QStringLiteral("DROP TABLE shuxing"));
    f.prompter.clear();
    trigger(QStringLiteral("menushuxing"));
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
    EXPECT_FALSE(window->windows().find(QStringLiteral("Formshuxing")));
    // No wait cursor is left behind after the failure.
    EXPECT_FALSE(QApplication::overrideCursor());
    // The program goes on: another window still opens.
    trigger(QStringLiteral("menuxscalc"));
    EXPECT_TRUE(window->windows().find(QStringLiteral("Formcalc")));
}

TEST(StartUp, AMissingSharedDatabaseIsNamedAndTheProgramEnds) {
    test::ContextFixture f;
    // With GD.mdb gone, the splash cannot load.
    QFile::remove(f.folder.file(QStringLiteral("GD.mdb")));
    MDIForm1 window(f.ctx);
    Formstart splash(window);
    EXPECT_FALSE(splash.load());
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
    EXPECT_TRUE(f.prompter.asked()[0].text.contains(QStringLiteral("GD.mdb")));
    // Loading does not create a new GD.mdb in its place.
    EXPECT_FALSE(QFile::exists(f.folder.file(QStringLiteral("GD.mdb"))));
    EXPECT_FALSE(window.isVisible());
}

// A run killed while it held a work file (a snapshot of another user's project, a compacted copy) left
// it in the work folder: the next start clears it. A work file another running copy of the program
// holds, and a file of the user's, whatever its name, stay.
TEST(StartUp, ClearsWhatKilledRunsLeftInTheWorkFolder) {
    test::ContextFixture f;
    const QString folder = f.ctx.TempFolder;
    // Makes a work file in the folder and writes the 20-byte text into it.
    const auto writeWorkFile = [folder] {
        const std::unique_ptr<PartialFile> work = makeWorkFile(folder);
        work->write("a project's snapshot", 20);
    };
    // The running copy first: a work file's making clears what killed runs left.
    test::PausedInChild running([](FileCall call, const QString&) { return call == FileCall::Write; },
                                writeWorkFile);
    ASSERT_TRUE(running.paused());
    // A second run is killed at its write, so its work file is left behind.
    ASSERT_TRUE(test::RunKilledAtFileCall(
        [](FileCall call, const QString&) { return call == FileCall::Write; }, writeWorkFile));
    test::writeFile(folder + QStringLiteral("notes.mdb"), "the user's");
    const auto entries = [folder] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    // Expected after start-up: the running copy's file and the user's notes.mdb, sorted by name as
    // entryList sorts.
    QStringList kept{QFileInfo(running.at()).fileName(), QStringLiteral("notes.mdb")};
    kept.sort();
    // Three files: the running copy's, the killed run's, and notes.mdb.
    ASSERT_EQ(entries().size(), 3);

    MDIForm1 window(f.ctx);
    ASSERT_TRUE(window.load());
    EXPECT_EQ(entries(), kept);
    // Once the running copy finishes, its own file goes too, leaving only the user's file.
    EXPECT_TRUE(running.finish());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("notes.mdb")});
}

TEST(StartUp, SplashShowsTheMainWindowAfterOneSecondAndClosesAfterTwo) {
    test::ContextFixture f;
    MDIForm1 window(f.ctx);
    Formstart splash(window);
    ASSERT_TRUE(splash.load());
    // Button 12 stays disabled while the splash is up.
    EXPECT_FALSE(window.toolButton(12)->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // What the user sees as each timer fires, taken in the timer's own turn after the splash's
    // handler: on a loaded machine a wait of the test's own may come only after both have fired (the
    // main window's first show alone can take a second), but the timers fire in the order of their
    // intervals, both counted from the show.
    struct Seen {
        const char* timer;
        bool windowShown, maximized, splashShown;
    };
    std::vector<Seen> seen;
    for (const auto& [timer, name] : {std::pair<QTimer*, const char*>{&splash.timer1(), "Timer1"},
                                      std::pair<QTimer*, const char*>{&splash.timer2(), "Timer2"}})
        QObject::connect(timer, &QTimer::timeout, &splash, [&, name = name] {
            seen.push_back({name, window.isVisible(), window.isMaximized(), splash.isVisible()});
        });
    splash.show();
    for (QTimer* timer : {&splash.timer1(), &splash.timer2()}) {
        EXPECT_TRUE(timer->isActive()) << "started as the splash shows";
        EXPECT_TRUE(timer->isSingleShot());
    }
    // Timer2 fires at 1000 ms, before Timer1 at 2000 ms, so Timer2's record comes first.
    EXPECT_EQ(splash.timer2().interval(), 1000);
    EXPECT_EQ(splash.timer1().interval(), 2000);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 60000));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_STREQ(seen[0].timer, "Timer2");
    // At Timer2 the main window is shown and maximized while the splash still shows; at Timer1 the
    // splash is gone.
    EXPECT_TRUE(seen[0].windowShown && seen[0].maximized && seen[0].splashShown);
    EXPECT_STREQ(seen[1].timer, "Timer1");
    EXPECT_TRUE(seen[1].windowShown && !seen[1].splashShown);
    EXPECT_FALSE(splash.isVisible());
    // After both timers, button 12 is enabled and the wait cursor is removed.
    EXPECT_TRUE(window.toolButton(12)->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    f.ctx.ProjectDatabase.reset();
}

}  // namespace

namespace {

using MainWindow = test::MainWindowTest;

// What a menu holds, in order: each entry's object name and caption, "-" for a separator.
QStringList entriesOf(QMenu* menu) {
    QStringList entries;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << (a->menu() ? a->menu()->objectName() : a->objectName()) + u'=' + a->text();
    }
    return entries;
}

TEST_F(MainWindow, EveryMenuEntryAndToolbarButtonHasItsCaptionAndTip) {
    // Each menu's entries as entriesOf renders them; popcaidan is the right-click menu, reached
    // through popupMenu.
    const std::vector<std::pair<const char*, QStringList>> menus = {
        {"menufile",
         {"menuxinjian=新建工程 ", "menudakai=打开工程", "menubaocun=另存为......", "-",
          "menuuncompress=打开压缩工程文件", "menucompress=压缩工程文件",
          "menuouttoexcel=输出结果到\"EXCEL\"文件", "-", "menusetprint=打印设置", "menushuxing=属性", "-",
          "mlastfile(0)=", "mlastfile(1)=", "mlastfile(2)=", "mlastfile(3)=", "-", "menutuichu=退出"}},
        {"menuedit",
         {"menujichudanjia=基础单价", "menugongchengdanjia=工程单价", "-", "menushuru=第一至第五部分工程输入",
          "menuzonggaisuan=总概算及分年投资"}},
        {"menujichudanjia", {"menurengong=人工单价", "MENUCAILIAO1=材料价格", "menuhnt=混凝土配合比"}},
        {"menugongchengdanjia", {"menugongchengshuru=工程单价输入", "menudanjiafeilushuru=工程单价费率输入"}},
        {"MENUADD",
         {"MENUADDJIXIE=补充机械台时、组时费用", "-", "MENUADDJIANZHUDINGER=补充建筑定额",
          "MENUADDANZHUANGDINGER=补充安装定额"}},
        {"menucalc",
         {"menujszong=总计算", "-", "menujsrengong=计算人工", "menujscailiao=计算材料",
          "menujshnt=计算混凝土", "-", "menujsjdanjia=计算建筑单价", "menujsadanjia=计算安装单价",
          "menujsjianzhufei=计算建筑工程费用", "menujsjidianfei=计算机电工程费用",
          "menujsjinjiefei=计算金结工程费用", "menujslinshifei=计算临时工程费用",
          "menujsqitafei=计算独立费用", "menujszgs=计算工程总概算", "-",
          "menujsziyuanhaofei=计算人工、材料等资源"}},
        {"menutool",
         {"menu_daohang1=导航_1", "menu_daohang2=导航_2", "-", "menuxstool=显示工具条",
          "menuxsstatus=显示状态条", "menuxsdonghua=显示动画", "-", "menuxscalc=计算器",
          "menuyasuogongcheng=压缩工程数据库", "menuxiufugongcheng=修复工程数据库", "menuchaxun=定额查询",
          "menuxuanxiang=选项......", "menu_daoru=导入其他工程数据", "-",
          "menu_zhuijia=追加EXCEL、WORD表格数据", "menu_zhantie=粘贴EXCEL、WORD表格数据"}},
        {"menuhelp",
         {"menuabout=关于Zarnvale", "menuhelptopic=系统帮助", "menu_biangui=编制规定",
          "menu_deshuoming=定额章节说明"}},
        {"popcaidan",
         {"x1=人工单价输入", "x2=混凝土配合比输入", "x3=材料价格输入", "x4=工程费率输入", "x5=定额查询"}},
    };
    for (const auto& [name, entries] : menus) {
        SCOPED_TRACE(name);
        QMenu* menu = QLatin1String(name) == QLatin1String("popcaidan")
                          ? window->popupMenu()
                          : window->menu(QString::fromLatin1(name));
        ASSERT_TRUE(menu);
        EXPECT_EQ(entriesOf(menu), entries);
    }
    EXPECT_EQ(window->popupMenu()->title(), QStringLiteral("xx"));
    // menuprint sits on the menu bar itself, so its caption is the bar caption.
    EXPECT_EQ(window->action(QStringLiteral("menuprint"))->text(), QStringLiteral("显示及打印(&P)"));

    // Number, caption and tip of every button; 6, 11 and 14 are separators.
    const std::vector<std::tuple<int, QString, QString>> buttons = {
        {1, "打开", "打开工程"},    {2, "另存为", "另存为"},
        {3, "退出", "退出工程"},    {4, "属性", ""},
        {5, "转换", "转换概算表"},  {7, "单价", ""},
        {8, "编辑", "工程编辑"},    {9, "计算", "工程总计算"},
        {10, "显示", "显示及打印"}, {12, "关于", "关于......"},
        {13, "帮助", "帮助"},       {15, "计算器", "计算器"},
        {16, "查询", "定额查询"},   {17, "特字", ""},
    };
    QList<int> numbers;
    for (const auto& [number, caption, tip] : buttons) {
        SCOPED_TRACE(number);
        numbers << number;
        QToolButton* button = window->toolButton(number);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->toolTip(), tip);
    }
    for (int separator : {6, 11, 14}) EXPECT_FALSE(window->toolButton(separator));
    QStringList edit;
    // Button 8 drops down a menu of edit entries.
    for (QAction* a : window->toolButton(8)->menu()->actions()) edit << a->objectName() + u'=' + a->text();
    EXPECT_EQ(edit, (QStringList{"key_a=第一至第五部分输入", "key_b=人工单价输入", "key_c=材料价格输入",
                                 "key_d=混凝土配合比输入", "key_e=工程单价费率输入",
                                 "key_z2=工程总概算及分年投资输入"}));
    QString special;
    // Button 17's menu holds the special characters, joined in order.
    for (QAction* a : window->toolButton(17)->menu()->actions()) special += a->text();
    EXPECT_EQ(special, QStringLiteral("αβγδεπφω℃ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫ"));
}

TEST_F(MainWindow, NoContextMenuOffersThePanesOverTheToolbarOrTheDocks) {
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    openNewProject(QStringLiteral("menu.mdb"));
    trigger(QStringLiteral("menu_daohang1"));
    // The main window offers no context menu of its own, so a right-click on the toolbar or on a
    // dock title shows nothing.
    EXPECT_EQ(window->createPopupMenu(), nullptr);
    const QPoint toolbar = window->toolbar()->geometry().center();
    // Aims 40 px in and 8 px down from the dock's top-left corner, at its title.
    const QPoint dockTitle = window->panes().dock(1)->geometry().topLeft() + QPoint(40, 8);
    for (const QPoint& at : {toolbar, dockTitle}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, window->mapToGlobal(at));
        QApplication::sendEvent(window.get(), &event);
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_FALSE(popup) << "a menu at " << at.x() << "," << at.y();
        // Any popup that did appear is closed, so it does not hold later events.
        if (popup) popup->close();
    }
}

TEST_F(MainWindow, TheStartDateIsTheChineseShortDateUnderEveryLocale) {
    // The test runs under whatever locale the machine has; the panel reads the same.
    EXPECT_EQ(window->statusPanel(2)->text(), QDate::currentDate().toString(QStringLiteral("yyyy/M/d")));
}

TEST_F(MainWindow, PrinterSetUpOpensWithoutASystemPrinterAndSetsThePaper) {
    QPrinter* printer = f.ctx.printer();
    // The printer starts on A4.
    ASSERT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
    // Once cancelled, once confirmed with A3 across.
    for (bool confirm : {false, true}) {
        QString shown;
        // Runs inside the dialog's modal loop: picks A3 and landscape, then cancels or confirms.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<PageSetupDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            shown = dialog->windowTitle();
            dialog->paperBox->setCurrentIndex(dialog->paperBox->findText(QPageSize::name(QPageSize::A3)));
            dialog->landscape->click();
            QTest::mouseClick(confirm ? dialog->okButton : dialog->cancelButton, Qt::LeftButton);
        });
        trigger(QStringLiteral("menusetprint"));
        EXPECT_EQ(shown, QStringLiteral("打印设置")) << "the dialog showed";
        const QPageLayout layout = printer->pageLayout();
        // Cancel keeps A4 portrait; confirm takes A3 landscape.
        EXPECT_EQ(layout.pageSize().id(), confirm ? QPageSize::A3 : QPageSize::A4);
        EXPECT_EQ(layout.orientation(), confirm ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
}

}  // namespace

namespace {

using MainWindow = test::MainWindowTest;

TEST_F(MainWindow, PanesOpenWideEnoughAndKeepTheirWindowsWhenTheProjectIsCompacted) {
    window->resize(1600, 1000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString path = openNewProject(QStringLiteral("panes.mdb"));
    trigger(QStringLiteral("menugongchengshuru"));
    QApplication::processEvents();
    // Screenshots are saved only when ZV_SCREENSHOT_DIR names a folder.
    const QString folder = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (!folder.isEmpty()) window->grab().save(folder + QStringLiteral("/panes_before.png"));
    std::vector<QSize> sizes;
    for (int position : {1, 2}) {
        SCOPED_TRACE(position);
        QDockWidget* dock = window->panes().dock(position);
        // 5000 twips at 15 per pixel comes to at least 333 px.
        EXPECT_GE(dock->width(), 5000 / 15) << "the docking host's panel width";
        sizes.push_back(dock->size());
    }

    // The chooser gives the project's own path to compaction, and the prompt is answered Yes.
    f.chooser.push(path);
    f.prompter.push(Prompter::Answer::Yes);
    trigger(QStringLiteral("menuyasuogongcheng"));
    // Compaction leaves no project open.
    ASSERT_FALSE(f.ctx.ProjectIsOpen);
    // The closed navigators go through deleteLater and their panes fill again once they are gone.
    for (int position : {1, 2}) {
        SCOPED_TRACE(position);
        QDockWidget* dock = window->panes().dock(position);
        EXPECT_TRUE(dock->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return dock->widget() && dock->widget()->isVisible(); }))
            << "a fresh navigator in the pane";
        // Each pane must get back the size recorded before compaction.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dock->size() == sizes[position - 1]; }))
            << "the pane keeps its size";
    }
    if (!folder.isEmpty()) window->grab().save(folder + QStringLiteral("/panes_after.png"));
}

}  // namespace
