#pragma once

// What the tests of the two unit-price calculation dialogs share: a new project over fresh shared
// databases in a context whose messages are recorded with the bar as the dialog showed it.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <vector>

#include "common/appcontext.h"
#include "common/database.h"
#include "common/prompter.h"
#include "support/fixtures.h"

namespace zv::test {

// Records every message with the bar as the dialog showed it at that moment.
class RecordingPrompter : public Prompter {
  public:
    struct Message {
        QString title, text;
        int value = -1, maximum = -1;
    };
    QPointer<QProgressBar> bar;
    std::vector<Message> messages;
    Answer ask(const QString& title, const QString& text, Icon, Buttons) override {
        messages.push_back({title, text, bar ? bar->value() : -1, bar ? bar->maximum() : -1});
        return Answer::Ok;
    }
    QStringList texts() const {
        QStringList list;
        for (const Message& m : messages) list << m.text;
        return list;
    }
};

template <class Dialog>
class CalculationDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.openSharedDatabases();
        ctx.ProgramFolder = f.ctx.ProgramFolder;
        ctx.TempFolder = f.ctx.TempFolder;
        ctx.EstimateQuotaDatabase = std::move(f.ctx.EstimateQuotaDatabase);
        ctx.BudgetQuotaDatabase = std::move(f.ctx.BudgetQuotaDatabase);
        ctx.SharedDatabase = std::move(f.ctx.SharedDatabase);
        ctx.ProjectDatabase = Database::open(f.folder.newProject(QStringLiteral("dialog.mdb")));
        ctx.ProjectIsOpen = true;
    }
    void TearDown() override { delete dialog.data(); }

    Database& db() { return *ctx.ProjectDatabase; }

    void open() {
        dialog = new Dialog(ctx);
        prompter.bar = dialog->ProgressBar1;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    QStringList listTexts() {
        QStringList texts;
        for (int row = 0; row < dialog->List1->count(); ++row) texts << dialog->List1->item(row)->text();
        return texts;
    }
    void click(int button) {
        QTest::mouseClick(dialog->Command1[static_cast<size_t>(button)], Qt::LeftButton);
    }

    // The unit-price numbers of a result table in stored order.
    std::vector<int> numbersIn(const QString& table) {
        std::vector<int> numbers;
        for (const Row& r : db().readAll(table)) numbers.push_back(r.value(QStringLiteral("nn")).toInt());
        return numbers;
    }

    test::ContextFixture f;
    RecordingPrompter prompter;
    AppContext ctx{prompter, f.chooser};
    QPointer<Dialog> dialog;
};

}  // namespace zv::test
