// Times the opening of the part items editor on a project: the window made offscreen with its five
// pages loaded and page 1 shown. Prints "items page: S seconds".
//
//   itemspage [--program-dir DIR] PROJECT.mdb

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

#include "common/appcontext.h"
#include "common/database.h"
#include "items/formshuru.h"
#include "runnersupport.h"

int main(int argc, char** argv) {
    // The offscreen platform is set only when the caller's environment names none, so the window
    // can be made without a display while a platform chosen outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString programFolder;
    // The option is read only as the first argument, its folder being the next one; the remaining
    // argument must then be the single project path.
    if (args.size() >= 2 && args.front() == QLatin1String("--program-dir")) {
        programFolder = args.at(1);
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fputs("usage: itemspage [--program-dir DIR] PROJECT.mdb\n", stderr);
        return 2;
    }
    zv::bench::PrintingPrompter prompter;
    zv::bench::NoFileChooser chooser;
    zv::AppContext ctx(prompter, chooser);
    // A relative folder given on the command line is made absolute against the current folder.
    ctx.ProgramFolder =
        programFolder.isEmpty() ? zv::AppContext::defaultProgramFolder() : QDir(programFolder).absolutePath();
    try {
        // The shared database comes from the program folder. A failure of either open is printed
        // and ends the run with status 1 before any timing starts.
        ctx.SharedDatabase = zv::Database::open(ctx.programFile(QStringLiteral("gongyong.mdb")));
        ctx.ProjectDatabase = zv::Database::open(args.front());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "itemspage: %s\n", e.what());
        return 1;
    }
    ctx.ProjectPath = QDir(args.front()).absolutePath();
    ctx.ProjectIsOpen = true;

    // The time covers building the form, showing it and one pass over the events that show queued.
    QElapsedTimer timer;
    timer.start();
    auto* form = new zv::Formshuru(ctx);
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    int rows = 0;
    // Rows are counted after the timer is read, so the counting is not part of the measured time.
    for (zv::DataBinding* page : form->Data) rows += page->rowCount();
    // The form is deleted while ctx and the databases it was given still exist.
    delete form;
    std::printf("items page: %.3f seconds (%d rows)\n", seconds, rows);
    return 0;
}
