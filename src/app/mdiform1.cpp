/*
 * Main window of the program: an MDI area for child windows, with menus, a popup menu, a toolbar
 * and a four-panel status bar, all built from shared command tables. Menu and popup entries,
 * toolbar buttons and edit drop-down entries all end in runCommand. It looks the command name up
 * in the handler map that registerHandlers fills, writes pending edits first where the table entry
 * asks, and turns exceptions into an error message. Windows are kept one per name in a registry,
 * and closing, writing and shutting down all go through it. load opens the three shared databases
 * and adds the two navigator panes. endProgram and closeEvent both close the databases and emit
 * ended.
 */
#include "app/mdiform1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <exception>
#include <optional>

#include "app/appearance.h"
#include "app/commandtable.h"
#include "app/compressedfile.h"
#include "app/databasemaintenance.h"
#include "app/formabout.h"
#include "app/formcalc.h"
#include "app/formshuxing.h"
#include "app/formtoexcel.h"
#include "app/formxuanxiang.h"
#include "app/formzongjisuan.h"
#include "app/pagesetupdialog.h"
#include "app/panehost.h"
#include "app/projectfiles.h"
#include "app/recentfiles.h"
#include "app/toolbaranimation.h"
#include "app/totalcalculation.h"
#include "common/appcontext.h"
#include "common/databinding.h"
#include "common/fileops.h"
#include "common/prompter.h"
#include "common/waitcursor.h"
#include "costs/formzgs.h"
#include "costs/partparameters.h"
#include "import/formdaoru.h"
#include "items/formshuru.h"
#include "prices/formcailiaoshuru.h"
#include "prices/formfeilushuru.h"
#include "prices/formhntshuru.h"
#include "prices/formrengongshuru.h"
#include "quota/formaddanzhuangdinger.h"
#include "quota/formaddjianzhudinger.h"
#include "quota/formaddjixie.h"
#include "quota/formchaxun.h"
#include "quota/formdaohang1.h"
#include "quota/formdaohang2.h"
#include "reports/formprint.h"
#include "reports/formxianshi.h"
#include "unitprice/flattening.h"
#include "unitprice/formandanjiajisuan.h"
#include "unitprice/formdanjiashuru.h"
#include "unitprice/formjdanjiajisuan.h"

namespace zv {

namespace {

// Fixed conversion for every layout size given in twips: 15 twips make one pixel.
constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel by adding half a pixel's twips before the integer division: 22 twips
// give (22+7)/15 = 1, and 23 give 30/15 = 2.
int twipsToPixels(int twips) {
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// The entries that start and stop with the project, beyond the four whole menus of the menu bar.
bool isProjectCommand(const MenuEntry& e) {
    return e.projectCommand;
}

// A toolbar picture: a coloured tile with the button's key character, one family for the file
// commands, one for editing and calculating, one for the tools and help.
QIcon buttonIcon(const ToolbarButton& b) {
    // Keyed by toolbar button number. Numbers with no face here still get an icon, built from a
    // default value.
    static const QHash<int, QPair<QString, QColor>> faces = {
        {1, {"开", QColor(35, 105, 180)}},  {2, {"存", QColor(35, 105, 180)}},
        {3, {"退", QColor(160, 60, 60)}},   {4, {"属", QColor(35, 105, 180)}},
        {5, {"转", QColor(35, 105, 180)}},  {7, {"价", QColor(40, 140, 90)}},
        {8, {"编", QColor(40, 140, 90)}},   {9, {"算", QColor(210, 120, 30)}},
        {10, {"显", QColor(210, 120, 30)}}, {12, {"关", QColor(110, 80, 160)}},
        {13, {"助", QColor(110, 80, 160)}}, {15, {"计", QColor(90, 100, 115)}},
        {16, {"查", QColor(90, 100, 115)}}, {17, {"α", QColor(90, 100, 115)}},
    };
    // A number missing from the table yields a default-constructed pair, so tileIcon gets an empty
    // text and an invalid QColor.
    const auto face = faces.value(b.number);
    return tileIcon(face.first, face.second);
}

// A unit-price calculation dialog that cannot list its unit prices says why under its command's
// title, as the runs it starts do.
template <typename Dialog>
void runUnitPriceDialog(AppContext& ctx, QWidget* parent, const QString& title) {
    // The optional lets only construction sit inside the try while exec runs outside it. Only a
    // failure to build the dialog is reported here; an exception from exec goes on to runCommand's
    // handlers.
    std::optional<Dialog> dialog;
    try {
        dialog.emplace(ctx, parent);
    } catch (const std::exception& e) {
        ctx.prompter.critical(title, OperationFailedText(e));
        return;
    }
    dialog->exec();
}

}  // namespace

// Order matters. buildMenus must run before RecentFiles takes the four mlastfile actions through
// action(), and buildToolbar must run before setProjectCommandsEnabled, which reaches toolbar
// buttons through buttons_.
MDIForm1::MDIForm1(AppContext& ctx) : ctx_(ctx) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(title());
    setWindowIcon(programIcon());
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setBackground(QColor(0x8f, 0xa9, 0xc4));
    setCentralWidget(mdiArea_);
    buildMenus();
    buildToolbar();
    buildStatusBar();
    panes_ = new PaneHost(this, registry_);
    // Keeps the check marks of menu_daohang1 and menu_daohang2 in step with panes f1 and f2
    // whenever PaneHost reports a show or hide. Other keys are ignored.
    connect(panes_, &PaneHost::paneShown, this, [this](const QString& key) {
        if (key == QLatin1String("f1")) setNavigatorChecked(1, true);
        if (key == QLatin1String("f2")) setNavigatorChecked(2, true);
    });
    connect(panes_, &PaneHost::paneHidden, this, [this](const QString& key) {
        if (key == QLatin1String("f1")) setNavigatorChecked(1, false);
        if (key == QLatin1String("f2")) setNavigatorChecked(2, false);
    });
    // The four recent-file actions exist only after buildMenus, which also hid them. RecentFiles
    // gets them in slot order 0 to 3.
    recent_ = std::make_unique<RecentFiles>(
        ctx_.settings, std::array<QAction*, 4>{
                           action(QStringLiteral("mlastfile(0)")), action(QStringLiteral("mlastfile(1)")),
                           action(QStringLiteral("mlastfile(2)")), action(QStringLiteral("mlastfile(3)"))});
    projectFiles_ = std::make_unique<ProjectFiles>(ctx_, *recent_);
    // Publishes this window and three callbacks through the shared context. Code holding only the
    // context can then reach the shell, flatten both unit-price inputs and open part parameters or
    // a unit-price sheet.
    ctx_.shell = this;
    ctx_.FlattenUnitPriceInputs = [](AppContext& ctx) {
        FlattenBuildingUnitPriceInput(ctx);
        FlattenInstallUnitPriceInput(ctx);
    };
    ctx_.ShowPartParameters = ShowPartParameters;
    // The caller's bool picks the sheet kind: true gives Building, false gives Install.
    ctx_.ShowUnitPriceSheet = [](AppContext& ctx, bool building, const QVariant& number) {
        ShowUnitPriceSheet(ctx, building ? UnitPriceKind::Building : UnitPriceKind::Install, number);
    };
    registerHandlers();
    // F1 opens the system help, as the help file of the application always did.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [this] { openHelpFile(QStringLiteral("zarn.chm")); });
    // The design-time state is the no-project state: load runs neither Enable nor Disable.
    setProjectCommandsEnabled(false);
}

// Clears the context's shell pointer only while it still points at this window.
MDIForm1::~MDIForm1() {
    if (ctx_.shell == this) ctx_.shell = nullptr;
    // A window without an owner is no child of ours: it goes with us all the same.
    for (QWidget* window : registry_.windows())
        if (!window->parent()) delete window;
}

// Returns false, after telling the user, when any of the three shared databases fails to open. In
// that case neither the date nor the navigator panes are set up.
bool MDIForm1::load() {
    if (ctx_.TempFolder.isEmpty()) ctx_.TempFolder = AppContext::defaultTempFolder();
    // A run killed with a snapshot of a project, or any work file, open left it in the work folder: a
    // whole project's copy, which nothing else would take before the next snapshot is made.
    clearLeftovers(ctx_.TempFolder);
    recent_->READRECENTFILES();
    try {
        // Opened one after another. When a later one throws, the databases opened before it stay
        // assigned in the context.
        ctx_.EstimateQuotaDatabase = Database::open(ctx_.programFile(QStringLiteral("GD.mdb")));
        ctx_.BudgetQuotaDatabase = Database::open(ctx_.programFile(QStringLiteral("YD.mdb")));
        ctx_.SharedDatabase = Database::open(ctx_.programFile(QStringLiteral("gongyong.mdb")));
    } catch (const FileRefusedError& e) {
        // A refused file gets its own message from TellFileRefused; any other DbError shows its
        // what() text under the window title.
        TellFileRefused(title(), ctx_.prompter, e);
        return false;
    } catch (const DbError& e) {
        ctx_.prompter.critical(title(), QString::fromStdString(e.what()));
        return false;
    }
    // The Chinese short date, whatever the machine's locale: every other text is Chinese too.
    statusPanel(2)->setText(QDate::currentDate().toString(QStringLiteral("yyyy/M/d")));
    // Key f1 ties this pane to menu_daohang1 through the paneShown and paneHidden handlers set up
    // in the constructor; f2 does the same for menu_daohang2.
    panes_->addPane(QStringLiteral("f1"), QStringLiteral("定额导航_1"), [this] {
        auto* navigator = new Formdaohang1(ctx_);
        navigator->setObjectName(QStringLiteral("Formdaohang1"));
        return navigator;
    });
    panes_->addPane(QStringLiteral("f2"), QStringLiteral("定额导航_2"), [this] {
        auto* navigator = new Formdaohang2(ctx_);
        navigator->setObjectName(QStringLiteral("Formdaohang2"));
        return navigator;
    });
    return true;
}

// Walks the menu table in order, so a parent must appear in the table before its entries: menus_
// only holds the menus already made.
void MDIForm1::buildMenus() {
    for (const MenuEntry& e : menuTable()) {
        // An empty parent name means the menu bar itself.
        QWidget* parentMenu = e.parent.isEmpty() ? static_cast<QWidget*>(menuBar()) : menus_.value(e.parent);
        switch (e.kind) {
            case MenuEntry::Kind::Menu: {
                auto* m = new QMenu(e.caption, parentMenu);
                m->setObjectName(e.name);
                if (e.parent.isEmpty())
                    menuBar()->addMenu(m);
                else
                    menus_.value(e.parent)->addMenu(m);
                menus_.insert(e.name, m);
                // Whole menus go into actions_ too, so action() and setProjectCommandsEnabled can
                // reach them by name.
                actions_.insert(e.name, m->menuAction());
                break;
            }
            case MenuEntry::Kind::Separator: {
                // Separators are only named: they are not stored in actions_ and run nothing.
                QAction* separator = menus_.value(e.parent)->addSeparator();
                separator->setObjectName(e.name);
                break;
            }
            case MenuEntry::Kind::Entry:
            case MenuEntry::Kind::BarCommand: {
                auto* a = new QAction(e.caption, this);
                a->setObjectName(e.name);
                a->setCheckable(e.checkable);
                a->setChecked(e.checked);
                parentMenu->addAction(a);
                actions_.insert(e.name, a);
                const QString name = e.name;
                // Entries and bar commands alike run through runCommand by their table name. The
                // name is copied into the lambda, so it does not depend on the table entry later.
                connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
                break;
            }
        }
    }
    // The recent-file slots start hidden until something shows them.
    for (int i = 0; i < 4; ++i) action(QStringLiteral("mlastfile(%1)").arg(i))->setVisible(false);

    // The popup's actions share actions_ and runCommand with the menu bar. A popup name equal to a
    // menu entry name replaces that entry's action in actions_.
    popcaidan_ = new QMenu(QStringLiteral("xx"), this);
    popcaidan_->setObjectName(QStringLiteral("popcaidan"));
    for (const MenuEntry& e : popupTable()) {
        QAction* a = popcaidan_->addAction(e.caption);
        a->setObjectName(e.name);
        actions_.insert(e.name, a);
        const QString name = e.name;
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    }
}

void MDIForm1::buildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(24, 24));
    // With its view action disabled, the toolbar cannot be hidden from its own context menu, only
    // through menuxstool.
    toolbar_->toggleViewAction()->setEnabled(false);
    for (const ToolbarButton& b : toolbarTable()) {
        // An entry with neither caption nor drop-down list stands for a separator.
        if (b.caption.isEmpty() && b.dropDown.isEmpty()) {
            toolbar_->addSeparator();
            continue;
        }
        auto* button = new QToolButton(toolbar_);
        button->setObjectName(QStringLiteral("Toolbar1_%1").arg(b.number));
        button->setText(b.caption);
        button->setToolTip(b.toolTip);
        button->setIcon(buttonIcon(b));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        const int number = b.number;
        // The click passes only the button number; runToolbarButton finds the command for it in
        // the table.
        connect(button, &QToolButton::clicked, this, [this, number] { runToolbarButton(number); });
        if (!b.dropDown.isEmpty()) {
            auto* dropDown = new QMenu(button);
            dropDown->setObjectName(QStringLiteral("Toolbar1_%1_menu").arg(b.number));
            const auto& entries =
                b.dropDown == QLatin1String("edit") ? editDropDownTable() : specialCharacterTable();
            for (const DropDownEntry& d : entries) {
                QAction* a = dropDown->addAction(d.text);
                a->setObjectName(QStringLiteral("key_") + d.key);
                const QString key = d.key;
                connect(a, &QAction::triggered, this, [this, key] { runDropDownEntry(key); });
            }
            button->setMenu(dropDown);
            // The 编辑 face runs its own command; the 特字 face only opens the list.
            button->setPopupMode(b.command.isEmpty() ? QToolButton::InstantPopup
                                                     : QToolButton::MenuButtonPopup);
        }
        toolbar_->addWidget(button);
        buttons_.insert(b.number, button);
    }
    // Started at once. applyViewToggle stops and restarts it, and layoutResizeSteps places it on
    // resize.
    animation_ = new ToolbarAnimation(toolbar_);
    animation_->setObjectName(QStringLiteral("AniGIF1"));
    animation_->start();
}

// Panels 1 to 3 get fixed widths from panelTwips_. Panel 4 stretches, and layoutResizeSteps caps
// its maximum width.
void MDIForm1::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    const QString texts[4] = {QStringLiteral("工作开始时间"), QString(), QStringLiteral("状态"), QString()};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(texts[i], bar);
        panel->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The tooltip repeats the starting text, so panels 2 and 4 start with none.
        panel->setToolTip(texts[i]);
        if (i < 3) {
            panel->setFixedWidth(twipsToPixels(panelTwips_[i]));
            bar->addWidget(panel);
        } else {
            panel->setMinimumWidth(0);
            bar->addWidget(panel, 1);
        }
        panels_[i] = panel;
    }
}

// Fills the name-to-action map that runCommand looks up; a name with no handler here does nothing
// when run. The toolbar and popup names x1, x2, x3 and x5 share a lambda with a menu command.
void MDIForm1::registerHandlers() {
    auto& h = handlers_;
    h[QStringLiteral("menuxinjian")] = [this] { projectFiles_->newProject(); };
    h[QStringLiteral("menudakai")] = [this] { projectFiles_->openProject(); };
    h[QStringLiteral("menubaocun")] = [this] { projectFiles_->saveAs(); };
    for (int i = 0; i < 4; ++i)
        h[QStringLiteral("mlastfile(%1)").arg(i)] = [this, i] { projectFiles_->reopen(i); };
    // Hands the prompter to endProgram. endForDesktop passes null instead.
    h[QStringLiteral("menutuichu")] = [this] {
        if (ctx_.prompter.yesNo(title(), QStringLiteral("是否关闭Zarnvale？"))) endProgram(&ctx_.prompter);
    };
    h[QStringLiteral("menu_daohang1")] = [this] { toggleNavigator(1); };
    h[QStringLiteral("menu_daohang2")] = [this] { toggleNavigator(2); };
    // The three view toggles share applyViewToggle, which reads the check state the action has
    // already changed by the time triggered fires.
    for (const char* toggle : {"menuxstool", "menuxsstatus", "menuxsdonghua"}) {
        const QString name = QString::fromLatin1(toggle);
        h[name] = [this, name] { applyViewToggle(name); };
    }
    h[QStringLiteral("menuhelptopic")] = [this] { openHelpFile(QStringLiteral("zarn.chm")); };
    h[QStringLiteral("menu_biangui")] = [this] { openHelpFile(QStringLiteral("zarn_1.chm")); };
    h[QStringLiteral("menu_deshuoming")] = [this] { openHelpFile(QStringLiteral("zarn_2.chm")); };
    // x4 goes back through runCommand, so the menu command's status text and pending-edit rule
    // apply to it as well.
    h[QStringLiteral("x4")] = [this] { runCommand(QStringLiteral("menudanjiafeilushuru")); };

    h[QStringLiteral("menuuncompress")] = [this] { OpenCompressedProject(ctx_, *projectFiles_); };
    h[QStringLiteral("menucompress")] = [this] { CompressProject(ctx_, *projectFiles_); };
    h[QStringLiteral("menuyasuogongcheng")] = [this] { CompactDatabase(ctx_, *projectFiles_); };
    h[QStringLiteral("menuxiufugongcheng")] = [this] { RepairDatabase(ctx_, *projectFiles_); };
    h[QStringLiteral("menusetprint")] = [this] {
        // Dereferences the context's printer directly, so printer() must return a usable object
        // here.
        PageSetupDialog dialog(*ctx_.printer(), this);
        dialog.exec();
    };
    h[QStringLiteral("menushuxing")] = [this] {
        showModeless(QStringLiteral("Formshuxing"), [this] { return new Formshuxing(ctx_); });
    };
    h[QStringLiteral("menuxuanxiang")] = [this] {
        showModeless(QStringLiteral("Formxuanxiang"), [this] { return new Formxuanxiang(ctx_); });
    };
    h[QStringLiteral("menuouttoexcel")] = [this] {
        showModeless(QStringLiteral("formtoexcel"), [this] { return new formtoexcel(ctx_); });
    };
    h[QStringLiteral("menuxscalc")] = [this] {
        showModeless(QStringLiteral("Formcalc"), [this] { return new Formcalc(ctx_); });
    };
    const auto showLabour = [this] {
        showModeless(QStringLiteral("formrengongshuru"), [this] { return new formrengongshuru(ctx_); });
    };
    const auto showMaterials = [this] {
        showModeless(QStringLiteral("formcailiaoshuru"), [this] { return new formcailiaoshuru(ctx_); });
    };
    const auto showMixes = [this] {
        showModeless(QStringLiteral("Formhntshuru"), [this] { return new Formhntshuru(ctx_); });
    };
    h[QStringLiteral("menurengong")] = showLabour;
    h[QStringLiteral("x1")] = showLabour;
    h[QStringLiteral("MENUCAILIAO1")] = showMaterials;
    h[QStringLiteral("x3")] = showMaterials;
    h[QStringLiteral("menuhnt")] = showMixes;
    h[QStringLiteral("x2")] = showMixes;
    h[QStringLiteral("menudanjiafeilushuru")] = [this] {
        showModeless(QStringLiteral("Formfeilushuru"), [this] { return new Formfeilushuru(ctx_); });
    };
    // The basic-price, part-cost, total-estimate and resource commands run the very steps of the total
    // calculation.
    for (const auto& [command, step] :
         {std::pair{"menujsrengong", "labour"}, std::pair{"menujscailiao", "materials"},
          std::pair{"menujshnt", "mixes"}, std::pair{"menujsjianzhufei", "part1"},
          std::pair{"menujsjidianfei", "part2"}, std::pair{"menujsjinjiefei", "part3"},
          std::pair{"menujslinshifei", "part4"}, std::pair{"menujsqitafei", "part5"},
          std::pair{"menujszgs", "estimate"}, std::pair{"menujsziyuanhaofei", "resources"}}) {
        // Looked up once, at registration. The handler keeps the pointer and calls run on each
        // use, so every step name listed here must exist among the calculation steps.
        const CalculationStep* calculation = findCalculationStep(QString::fromLatin1(step));
        h[QString::fromLatin1(command)] = [this, calculation] { calculation->run(ctx_); };
    }
    // Opens the unit-price window first, then shows both navigator panes.
    h[QStringLiteral("menugongchengshuru")] = [this] {
        showUnitPriceWindow();
        showPane(QStringLiteral("f1"));
        showPane(QStringLiteral("f2"));
    };
    h[QStringLiteral("menushuru")] = [this] {
        // The wait cursor is held while the part items editor is built or found and shown, and
        // released when the lambda returns.
        WaitCursor wait;
        showChild(QStringLiteral("Formshuru"), [this] { return new Formshuru(ctx_); });
    };
    // Both act only on the part items editor, when it is the active child window.
    h[QStringLiteral("menu_zhantie")] = [this] {
        const QString text = QGuiApplication::clipboard()->text();
        if (Formshuru* editor = activePartEditor()) editor->pasteClipboardText(text);
    };
    h[QStringLiteral("menu_zhuijia")] = [this] {
        const QString text = QGuiApplication::clipboard()->text();
        if (Formshuru* editor = activePartEditor()) editor->appendClipboardText(text);
    };
    h[QStringLiteral("menuzonggaisuan")] = [this] {
        showModeless(QStringLiteral("Formzgs"), [this] { return new Formzgs(ctx_); });
    };
    // A failure to build either unit-price dialog is shown under the command's own title rather
    // than the program title.
    h[QStringLiteral("menujsadanjia")] = [this] {
        runUnitPriceDialog<Formandanjiajisuan>(ctx_, this, QStringLiteral("计算安装单价"));
    };
    h[QStringLiteral("menujsjdanjia")] = [this] {
        runUnitPriceDialog<Formjdanjiajisuan>(ctx_, this, QStringLiteral("计算建筑单价"));
    };
    h[QStringLiteral("menujszong")] = [this] {
        // Modal and on the stack: exec returns only after the window is closed, and the
        // calculation starts from the window's own showEvent.
        Formzongjisuan window(ctx_, this);
        window.exec();
    };
    const auto showQuery = [this] {
        showChild(QStringLiteral("Formchaxun"), [this] { return new Formchaxun(ctx_); });
    };
    h[QStringLiteral("menuchaxun")] = showQuery;
    h[QStringLiteral("x5")] = showQuery;
    h[QStringLiteral("MENUADDJIXIE")] = [this] {
        showModeless(QStringLiteral("Formaddjixie"), [this] { return new Formaddjixie(ctx_); });
    };
    h[QStringLiteral("MENUADDJIANZHUDINGER")] = [this] {
        showModeless(QStringLiteral("Formaddjianzhudinger"),
                     [this] { return new Formaddjianzhudinger(ctx_); });
    };
    h[QStringLiteral("MENUADDANZHUANGDINGER")] = [this] {
        showModeless(QStringLiteral("Formaddanzhuangdinger"),
                     [this] { return new Formaddanzhuangdinger(ctx_); });
    };
    h[QStringLiteral("menu_daoru")] = [this] {
        showModeless(QStringLiteral("Formdaoru"), [this] { return new Formdaoru(ctx_); });
    };
    h[QStringLiteral("menuprint")] = [this] {
        showChild(QStringLiteral("Formprint"), [this] { return new Formprint(ctx_); });
    };
    h[QStringLiteral("menuabout")] = [this] {
        formAbout box(ctx_, this);
        box.exec();
    };
}

// Menu entries, popup entries, toolbar buttons and edit drop-down entries all end here. Any
// exception from the lookup, the edit writing or the handler becomes an error message instead of
// leaving the slot.
void MDIForm1::runCommand(const QString& name) {
    try {
        // The project open when a command begins stays in use until it ends, also after the command
        // has closed it: no clearing the command makes takes it, whatever its name.
        std::optional<FileInUse> openProject;
        if (ctx_.ProjectIsOpen) openProject.emplace(ctx_.ProjectPath);
        bool readsTables = false;
        // Both tables are searched, and every entry with this name counts. When a name appears
        // more than once, the last match decides readsTables.
        for (const auto* table : {&menuTable(), &popupTable()})
            for (const MenuEntry& e : *table)
                if (e.name == name) {
                    if (!e.statusText.isEmpty()) setStatusText(e.statusText);
                    readsTables = writesPendingEditsFirst(e);
                }
        // A command works on what the windows show, typed but not yet stored included.
        if (readsTables && !WritePendingEdits()) return;
        const auto handler = handlers_.constFind(name);
        // An unknown name is ignored without a message.
        if (handler != handlers_.constEnd()) (*handler)();
    } catch (const std::exception& e) {
        // Undoes one level of override cursor before the message, such as one a handler set and
        // did not get to restore.
        QApplication::restoreOverrideCursor();
        ctx_.prompter.critical(title(), OperationFailedText(e));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        ctx_.prompter.critical(title(), QStringLiteral("操作出错! "));
    }
}

// Button numbers whose table entry has an empty command run nothing on click.
void MDIForm1::runToolbarButton(int number) {
    for (const ToolbarButton& b : toolbarTable())
        if (b.number == number && !b.command.isEmpty()) runCommand(b.command);
}

void MDIForm1::runDropDownEntry(const QString& key) {
    // Failures here are ignored, of the insertion and of the commands alike; the keys of the edit
    // list are compared first, so "z2" never counts as a special character.
    try {
        for (const DropDownEntry& d : editDropDownTable())
            if (d.key == key) {
                runCommand(d.command);
                return;
            }
        // A plain string comparison: keys such as f1 or k pass. Every special-character entry with
        // the exact key is then inserted.
        if (key >= QLatin1String("f") && key <= QLatin1String("z"))
            for (const DropDownEntry& d : specialCharacterTable())
                if (d.key == key) insertSpecialCharacter(d.text);
    } catch (...) {
    }
}

// Uses currentSubWindow, which still names the last active child while the application is
// inactive, where activeSubWindow would give null. The object name is checked before the cast.
Formshuru* MDIForm1::activePartEditor() const {
    QMdiSubWindow* active = mdiArea_->currentSubWindow();
    if (!active || !active->widget() || active->widget()->objectName() != QLatin1String("Formshuru"))
        return nullptr;
    return qobject_cast<Formshuru*>(active->widget());
}

// Inserts only into the focused line edit, text edit or plain text edit of the active child
// window. Any other focused widget, or no active child, gets nothing.
void MDIForm1::insertSpecialCharacter(const QString& text) {
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    if (!active) return;
    QWidget* focused = active->focusWidget();
    if (!focused) return;
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        line->insert(text);
    else if (auto* edit = qobject_cast<QTextEdit*>(focused))
        edit->insertPlainText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
        plain->insertPlainText(text);
}

void MDIForm1::openHelpFile(const QString& fileName) {
    // The result is not looked at: a missing file shows nothing of the program's own.
    QDesktopServices::openUrl(QUrl::fromLocalFile(ctx_.programFile(fileName)));
}

// Each name is matched on its own. The toolbar, the status bar and the animation follow the
// action's current check state.
void MDIForm1::applyViewToggle(const QString& name) {
    const bool on = action(name)->isChecked();
    if (name == QLatin1String("menuxstool")) toolbar_->setVisible(on);
    if (name == QLatin1String("menuxsstatus")) statusBar()->setVisible(on);
    if (name == QLatin1String("menuxsdonghua")) on ? animation_->start() : animation_->stop();
}

// Position 1 or 2 picks menu_daohang1 or menu_daohang2; its check state decides between showing
// and hiding that pane.
void MDIForm1::toggleNavigator(int position) {
    if (action(QStringLiteral("menu_daohang%1").arg(position))->isChecked())
        panes_->show(position);
    else
        panes_->hide(position);
}

// Button 12 must exist in buttons_, since value() would otherwise hand back null.
void MDIForm1::setAboutButtonEnabled(bool enabled) {
    buttons_.value(12)->setEnabled(enabled);
}

void MDIForm1::setStatusText(const QString& text) {
    // Index 3 is panel 4, the stretching panel that shows each command's status text.
    panels_[3]->setText(text);
}

void MDIForm1::showPane(const QString& key) {
    panes_->show(key);
}

void MDIForm1::hidePane(int position) {
    panes_->hide(position);
}

void MDIForm1::setNavigatorChecked(int position, bool checked) {
    action(QStringLiteral("menu_daohang%1").arg(position))->setChecked(checked);
}

void MDIForm1::popupContextMenu(const QPoint& globalPos) {
    popcaidan_->popup(globalPos);
}

void MDIForm1::setProjectTitle(const QString& path) {
    // An empty path restores the bare title; a path such as a.mdb gives the title followed by
    // three spaces and [a.mdb].
    setWindowTitle(path.isEmpty() ? title() : title() + QStringLiteral("   [") + path + u']');
}

// Menu actions are reached by entry name, toolbar buttons by number; only entries flagged as
// project commands change.
void MDIForm1::setProjectCommandsEnabled(bool enabled) {
    for (const MenuEntry& e : menuTable())
        if (isProjectCommand(e)) action(e.name)->setEnabled(enabled);
    for (const ToolbarButton& b : toolbarTable())
        if (b.projectCommand) buttons_.value(b.number)->setEnabled(enabled);
}

void MDIForm1::EnableProjectCommands() {
    setProjectCommandsEnabled(true);
}

void MDIForm1::DisableProjectCommands() {
    setProjectCommandsEnabled(false);
}

// Fails when the registry cannot close every window; closeEvent then stops the shut-down.
bool MDIForm1::CloseChildForms() {
    return registry_.closeAll();
}

// Returns false when the registry could not write what the windows hold; runCommand then skips the
// command.
bool MDIForm1::WritePendingEdits() {
    return registry_.writePendingEdits(ctx_.prompter);
}

QWidget* MDIForm1::showUnitPriceWindow() {
    return showChild(QStringLiteral("Formdanjiashuru"), [this] { return new Formdanjiashuru(ctx_); });
}

void MDIForm1::openUnitPriceWindow() {
    // The window binds to the open project; an open one stays where it is.
    if (!ctx_.ProjectIsOpen || registry_.find<Formdanjiashuru>()) return;
    showUnitPriceWindow();
}

// An open window with this name is brought forward and focused instead of being built again. A new
// one is named after the factory returns, so this name overrides any name the factory set. Its
// sub-window is deleted on close and registered together with the widget.
QWidget* MDIForm1::showChild(const QString& name, const std::function<QWidget*()>& factory) {
    if (QWidget* open = registry_.find(name)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) mdiArea_->setActiveSubWindow(sub);
        open->setFocus();
        return open;
    }
    QWidget* window = factory();
    window->setObjectName(name);
    QMdiSubWindow* sub = mdiArea_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    registry_.add(name, window, sub);
    sub->showMaximized();
    window->setFocus();
    return window;
}

QWidget* MDIForm1::showModeless(const QString& name, const std::function<QWidget*()>& factory) {
    return showWindow(name, factory, true);
}

QWidget* MDIForm1::showTopLevel(const QString& name, const std::function<QWidget*()>& factory) {
    return showWindow(name, factory, false);
}

// An owned window becomes a dialog parented to this window. An unowned one is top-level with no
// parent, which is why the destructor deletes parentless registered windows itself.
QWidget* MDIForm1::showWindow(const QString& name, const std::function<QWidget*()>& factory, bool owned) {
    QWidget* window = registry_.find(name);
    if (!window) {
        window = factory();
        window->setObjectName(name);
        if (owned)
            window->setParent(this, window->windowFlags() | Qt::Dialog);
        else
            window->setParent(nullptr, window->windowFlags() | Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        registry_.add(name, window);
    }
    // New and already open windows alike are shown, raised and activated.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void MDIForm1::endForDesktop() {
    endProgram(nullptr);
}

// ended_ makes a repeated call a no-op. The panes are marked as shutting down while the registry
// writes, and the mark is taken back when writing stops the end. hide is used rather than close,
// so closeEvent's question is not asked, and ended_ is already set by then.
void MDIForm1::endProgram(Prompter* asking) {
    if (ended_) return;
    panes_->setShuttingDown(true);
    if (!registry_.writeBeforeEnd(asking)) {
        panes_->setShuttingDown(false);
        return;
    }
    registry_.unloadAll();
    closeDatabasesAndEnd();
    hide();
}

void MDIForm1::closeDatabasesAndEnd() {
    // Set before anything else, so a close event arriving afterwards is accepted at once.
    ended_ = true;
    ctx_.EstimateQuotaDatabase.reset();
    ctx_.BudgetQuotaDatabase.reset();
    ctx_.SharedDatabase.reset();
    // The project database is reset only while a project is open.
    if (ctx_.ProjectIsOpen) ctx_.ProjectDatabase.reset();
    // main connects ended to QApplication::quit, so this ends the event loop.
    emit ended();
}

// The title-bar path asks first and closes the windows through CloseChildForms. endProgram goes
// through writeBeforeEnd instead.
void MDIForm1::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    if (!ctx_.prompter.yesNo(title(), QStringLiteral("是否关闭Zarnvale？"))) {
        event->ignore();
        return;
    }
    // A window that refuses to close (it holds input that does not add up) stops the shut-down
    // before any database is closed.
    panes_->setShuttingDown(true);
    if (!CloseChildForms()) {
        panes_->setShuttingDown(false);
        event->ignore();
        return;
    }
    closeDatabasesAndEnd();
    event->accept();
}

void MDIForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutResizeSteps();
}

// Worked example: an 800-pixel window is 12000 twips. The animation's left edge is
// twipsToPixels(11300) = 753 pixels, less the toolbar's x. With panels 1 to 3 taking 6000 twips in
// all, panel 4 gets 12000 - 6000 - 250 = 5750 twips, which is 383 pixels.
void MDIForm1::layoutResizeSteps() {
    // The animation keeps 700 twips from the right edge; panel 4 takes the width the other three
    // and 250 twips leave. A step that cannot apply (too narrow a window) changes nothing.
    const int widthTwips = width() * kTwipsPerPixel;
    const int left = twipsToPixels(widthTwips - 700) - toolbar_->x();
    // Centred vertically within the toolbar's height.
    if (left >= 0) animation_->move(left, (toolbar_->height() - animation_->height()) / 2);
    const int panel4 = widthTwips - panelTwips_[0] - panelTwips_[1] - panelTwips_[2] - 250;
    if (panel4 >= 0) {
        panelTwips_[3] = panel4;
        panels_[3]->setMaximumWidth(twipsToPixels(panel4));
    }
}

}  // namespace zv
