#pragma once

// What the tests of the two parameter dialogs share: a project made from the template, the one row
// of a parameter table, and a dialog shown as the part editor shows it.

#include <gtest/gtest.h>

#include <QPointer>
#include <QString>
#include <QTest>
#include <QVariant>

#include "prices/pricefixture.h"

namespace zv::test {

template <class Dialog>
class ParameterDialogTest : public PriceProjectTest {
  protected:
    void SetUp() override { openProject(QStringLiteral("p.mdb")); }
    void TearDown() override {
        delete dialog.data();
        f.ctx.ProjectDatabase.reset();
    }

    // Shows the dialog (as a window of its own, so the test can drive it) and waits until it is active.
    Dialog* open() {
        auto* d = new Dialog(f.ctx);
        dialog = d;
        EXPECT_TRUE(showActive(d));
        return d;
    }
    // The parameter row as stored.
    QVariant row(const char* field) { return stored(table(), 1, field); }
    virtual QString table() const = 0;

    // Enter in a box moves the focus to the expected one.
    void pressEnterIn(QWidget* box, QWidget* expected) {
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return expected->hasFocus(); }))
            << box->objectName().toStdString() << " -> " << expected->objectName().toStdString();
    }

    QPointer<Dialog> dialog;
};

}  // namespace zv::test
