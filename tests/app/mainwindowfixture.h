#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <memory>

#include "app/mdiform1.h"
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
        // Tests end the program without the closing question.
        window->setProjectTitle(QString());
        f.ctx.ProjectDatabase.reset();
        window.reset();
    }

    void trigger(const QString& name) { window->action(name)->trigger(); }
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

    ContextFixture f;
    std::unique_ptr<MDIForm1> window;
};

}  // namespace zv::test
