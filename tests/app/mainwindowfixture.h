#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/formzongjisuan.h"
#include "app/mdiform1.h"
#include "app/recentfiles.h"
#include "support/fixtures.h"

namespace zv::test {

// A loaded main window over a fresh program folder, with scripted message boxes and dialogs.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<MDIForm1>(f.ctx);
        ASSERT_TRUE(window->load());
    }
    void TearDown() override {
        // Tests end the program without the closing question: the windows close (writing what they
        // hold) before the project database does.
        window->CloseChildForms();
        window->setProjectTitle(QString());
        f.ctx.ProjectDatabase.reset();
        window.reset();
    }

    void trigger(const QString& name) { window->action(name)->trigger(); }
    // The main window on screen at a size that shows every window it opens.
    void showWindow() {
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QString lastText() const {
        return f.prompter.asked().empty() ? QString() : f.prompter.asked().back().text;
    }
    QString lastTitle() const {
        return f.prompter.asked().empty() ? QString() : f.prompter.asked().back().title;
    }

    // Opens a fresh project made from the template through 打开工程.
    QString openNewProject(const QString& name) {
        const QString path = f.folder.newProject(name);
        if (f.ctx.ProjectIsOpen) f.prompter.push(Prompter::Answer::Yes);
        f.chooser.push(path);
        trigger(QStringLiteral("menudakai"));
        return path;
    }

    // Starts the total calculation's modal window (by menu or button) and closes it with 退出 once
    // it has finished; the window's last line then, empty when it never finished.
    QString runTotalCalculationWindow(const std::function<void()>& start) {
        QString end;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<Formzongjisuan*>(QApplication::activeModalWidget());
            // 退出 is back, with the last line, once the run has ended.
            if (!dialog || !dialog->Command1->isEnabled() || dialog->Label2->text().isEmpty()) return;
            end = dialog->Label2->text();
            dialog->Command1->click();
        });
        watcher.start(10);
        start();
        watcher.stop();
        return end;
    }

    // The state of an open project: database, path, caption, commands, recent list, cursor.
    void expectOpen(const QString& path) {
        EXPECT_TRUE(f.ctx.ProjectIsOpen);
        EXPECT_EQ(f.ctx.ProjectPath, path);
        ASSERT_TRUE(f.ctx.ProjectDatabase);
        EXPECT_EQ(f.ctx.ProjectDatabase->path(), path);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Zarnvale   [") + path + u']');
        EXPECT_TRUE(window->action(QStringLiteral("menubaocun"))->isEnabled());
        EXPECT_TRUE(window->action(QStringLiteral("menucompress"))->isEnabled());
        EXPECT_EQ(window->recentFiles().pathOf(0), path);
        EXPECT_FALSE(QApplication::overrideCursor());
    }
    // The state after a failed switch: nothing open, the commands off, the bare title.
    void expectNoProject() {
        EXPECT_FALSE(f.ctx.ProjectIsOpen);
        EXPECT_FALSE(f.ctx.ProjectDatabase);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Zarnvale"));
        EXPECT_FALSE(window->action(QStringLiteral("menubaocun"))->isEnabled());
        EXPECT_FALSE(window->action(QStringLiteral("menucompress"))->isEnabled());
        EXPECT_FALSE(window->action(QStringLiteral("menu_daohang1"))->isEnabled());
        EXPECT_FALSE(QApplication::overrideCursor());
    }

    ContextFixture f;
    std::unique_ptr<MDIForm1> window;
};

}  // namespace zv::test
