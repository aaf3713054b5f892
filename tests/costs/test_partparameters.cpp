/*
 * Checks the hook that opens a part's parameter dialog, and the two dialogs it can open.
 * PartParametersHook calls the hook on the context as the part editor does, while a 10 ms timer
 * looks for the active modal widget, records it and closes it so the call can return. Part 4 must
 * open Formlinshi_1 and part 5 Formqita_1, both modal, and parts 1 to 3 open nothing. A dialog
 * that cannot load gives one critical prompt instead. PartParameterDialogs shows each dialog page
 * by page and checks its captions.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "app/appearance.h"
#include "app/mainwindowfixture.h"
#include "app/screenshots.h"
#include "common/database.h"
#include "costs/formlinshi_1.h"
#include "costs/formqita_1.h"
#include "costs/parameterfixture.h"

using namespace zv;

namespace {

class PartParametersHook : public test::MainWindowTest {
  protected:
    // What the poll found; a default Seen, with an empty class name, means no modal widget
    // appeared during the call.
    struct Seen {
        QString className;
        bool modal = false;
        QString title;
    };
    // Asks the hook for a part's parameters as the part editor does, and closes whatever dialog opens.
    Seen showParameters(int part) {
        Seen seen;
        QTimer poll;
        poll.setInterval(10);
        // The timer can only fire while events are processed inside the hook call; with nothing
        // modal yet it just waits for the next tick.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            // Stopped before closing, so only the first modal dialog is recorded and closing it
            // does not start another look.
            poll.stop();
            seen = {QString::fromLatin1(modal->metaObject()->className()), modal->isModal(),
                    modal->windowTitle()};
            modal->close();
        });
        poll.start();
        f.ctx.ShowPartParameters(f.ctx, part, window.get());
        return seen;
    }
};

TEST_F(PartParametersHook, OpensThePartsOwnDialogModally) {
    openNewProject(QStringLiteral("hook.mdb"));
    ASSERT_TRUE(f.ctx.ShowPartParameters);
    const Seen temporary = showParameters(4);
    EXPECT_EQ(temporary.className, QStringLiteral("zv::Formlinshi_1"));
    EXPECT_TRUE(temporary.modal);
    const Seen independent = showParameters(5);
    EXPECT_EQ(independent.className, QStringLiteral("zv::Formqita_1"));
    EXPECT_TRUE(independent.modal);
    // The other parts have no parameters: nothing opens.
    for (int part : {1, 2, 3}) EXPECT_TRUE(showParameters(part).className.isEmpty()) << part;
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(PartParametersHook, ADialogThatCannotOpenSaysWhy) {
    openNewProject(QStringLiteral("hook.mdb"));
    // With this table emptied the part-5 dialog has nothing to load; the prompter is cleared so
    // that only the prompt of this opening is counted.
    f.ctx.ProjectDatabase->deleteAll(QStringLiteral("jingchangfeiyong"));
    f.prompter.clear();
    EXPECT_TRUE(showParameters(5).className.isEmpty());
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("独立费用参数设置"));
    EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("操作出错! jingchangfeiyong 缺少记录"));
    EXPECT_EQ(f.prompter.asked()[0].icon, Prompter::Icon::Critical);
}

// Both dialogs show every caption of every page whole; their pictures are kept when
// ZV_SCREENSHOT_DIR names a folder.
class PartParameterDialogs : public test::PriceProjectTest {};

TEST_F(PartParameterDialogs, ShowEveryCaptionOfEveryPageWhole) {
    const QString folder = test::screenshotFolder();
    openProject(QStringLiteral("shots.mdb"));
    // An ASSERT inside the lambda returns only from the lambda, so a dialog that fails to show
    // still lets the later shots run; the trace names the picture in any failure.
    const auto shoot = [&](QDialog* dialog, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(test::showActive(dialog));
        test::expectCaptionsShownWhole(dialog);
        test::saveScreenshot(dialog, folder, name);
    };
    auto* temporary = new Formlinshi_1(f.ctx);
    shoot(temporary, QStringLiteral("formlinshi_1"));
    // The second option changes what the first page shows, so that page is shot again.
    temporary->Option1[1]->click();
    shoot(temporary, QStringLiteral("formlinshi_1_river"));
    temporary->SSTab1->setCurrentIndex(1);
    shoot(temporary, QStringLiteral("formlinshi_1_other"));
    temporary->Option1[0]->click();
    delete temporary;

    auto* independent = new Formqita_1(f.ctx);
    shoot(independent, QStringLiteral("formqita_1_letters"));
    independent->SSTab1->setCurrentIndex(1);
    shoot(independent, QStringLiteral("formqita_1"));
    delete independent;
}

}  // namespace
