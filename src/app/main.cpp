/*
 * Starts the program. It builds the Qt application, the prompter and file chooser that the shared
 * context uses, the main window and the splash, then runs the event loop. The application quits on
 * the main window's ended signal, not when its last window closes.
 */
#include <QApplication>

#include "app/appearance.h"
#include "app/desktopend.h"
#include "app/formstart.h"
#include "app/mdiform1.h"
#include "common/appcontext.h"
#include "common/filechooser.h"
#include "common/prompter.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarnvale"));
    QApplication::setQuitOnLastWindowClosed(false);
    zv::setUpChineseAppearance(app);

    zv::QtPrompter prompter;
    zv::QtFileChooser fileChooser;
    zv::AppContext ctx(prompter, fileChooser);
    ctx.ProgramFolder = zv::AppContext::defaultProgramFolder();

    zv::MDIForm1 mainWindow(ctx);
    QObject::connect(&mainWindow, &zv::MDIForm1::ended, &app, &QApplication::quit);
    // Ended by the desktop, the program writes what the windows hold as 退出 would.
    zv::DesktopEnd desktopEnd(mainWindow);
    zv::Formstart splash(mainWindow);
    // A splash that fails to load ends the program with status 1, before any window shows or the
    // event loop starts.
    if (!splash.load()) return 1;
    splash.show();
    const int status = app.exec();
    desktopEnd.endIfDeferred();
    return status;
}
