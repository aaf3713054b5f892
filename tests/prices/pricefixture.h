#pragma once

// What the price tests share: a project made from the template, rows addressed by their place,
// the worked example of the electricity price, the check of the one message a failure shows, and
// typing into a window as a user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include "common/database.h"
#include "common/prompter.h"
#include "support/fixtures.h"

namespace zv::test {

// A test over a project made from the template, open in the fixture's context.
class PriceProjectTest : public ::testing::Test {
  protected:
    // Opens a new project in place of the one open, with no message shown yet.
    void openProject(const QString& name) {
        f.openProject(name);
        f.prompter.clear();
    }

    Database& db() { return *f.ctx.ProjectDatabase; }

    // Row `row` (from 1) of a table, in stored order.
    Row rowOf(const QString& table, int row) { return db().readAll(table).at(row - 1); }
    QVariant stored(const QString& table, int row, const char* field) {
        return rowOf(table, row).value(QString::fromLatin1(field));
    }
    void set(const QString& table, int row, const FieldValues& values) {
        db().editRow(table, rowOf(table, row).rowid, values);
    }

    // The two elect rows of the worked example: 70 % from the grid at 0.5, 30 % from two generators
    // of machine 8001 and one of 8002 (the machines themselves are not added).
    void setElectricityRows() {
        const QString elect = QStringLiteral("elect");
        set(elect, 1,
            {{QStringLiteral("blv"), 70},
             {QStringLiteral("jbprice"), 0.5},
             {QStringLiteral("lost1"), 5},
             {QStringLiteral("lost2"), 3},
             {QStringLiteral("tanxiao1"), 0.02}});
        set(elect, 2,
            {{QStringLiteral("blv"), 30},
             {QStringLiteral("kind"), 2},
             {QStringLiteral("p1"), 8001},
             {QStringLiteral("n1"), 2},
             {QStringLiteral("p2"), 8002},
             {QStringLiteral("n2"), 1},
             {QStringLiteral("vol"), 300},
             {QStringLiteral("xs2"), 0.8},
             {QStringLiteral("lost3"), 5},
             {QStringLiteral("lost4"), 3},
             {QStringLiteral("tanxiao2"), 0.03}});
    }

    // Exactly one message was shown: critical, with OK alone, this title and text.
    void expectOnlyMessage(const QString& title, const QString& text) {
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        const auto& asked = f.prompter.asked().front();
        EXPECT_EQ(asked.title, title);
        EXPECT_EQ(asked.text, text);
        EXPECT_EQ(asked.icon, Prompter::Icon::Critical);
        EXPECT_EQ(asked.buttons, Prompter::Buttons::Ok);
    }

    test::ContextFixture f;
};

// Shows a window as the main window shows one and waits until it is active.
inline bool showActive(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

inline void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    QApplication::processEvents();
}

// Focus comes with the whole text selected, so typing replaces it.
inline void typeOver(QLineEdit* box, const QString& text) {
    click(box);
    ASSERT_EQ(box->selectedText(), box->text());
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

}  // namespace zv::test
