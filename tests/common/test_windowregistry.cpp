#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "common/datagrid.h"
#include "common/windowregistry.h"

using namespace zv;

namespace {

// A window that keeps itself open while refuse is set, as a window holding bad input does.
class StubbornWindow : public QWidget {
  public:
    bool refuse = true;
    int asked = 0;

  protected:
    void closeEvent(QCloseEvent* event) override {
        ++asked;
        refuse ? event->ignore() : event->accept();
    }
};

QWidget* closingWindow(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

TEST(WindowRegistry, FindsAWindowByNameUntilItIsGone) {
    WindowRegistry registry;
    QWidget* w = closingWindow(QStringLiteral("Formcalc"));
    registry.add(QStringLiteral("Formcalc"), w);
    EXPECT_EQ(registry.find(QStringLiteral("Formcalc")), w);
    delete w;
    EXPECT_EQ(registry.find(QStringLiteral("Formcalc")), nullptr);
    EXPECT_TRUE(registry.windows().empty());
}

TEST(WindowRegistry, FindsAWindowByItsFormClass) {
    // A class in the program's namespace is found under its bare form name.
    WindowRegistry registry;
    auto* grid = new DataGrid;
    registry.add(QStringLiteral("DataGrid"), grid);
    EXPECT_EQ(registry.find<DataGrid>(), grid);
    delete grid;
}

TEST(WindowRegistry, CloseAllClosesInLoadOrderAndStopsAtARefusal) {
    WindowRegistry registry;
    QPointer<QWidget> first = closingWindow(QStringLiteral("a"));
    QPointer<StubbornWindow> stubborn = new StubbornWindow;
    QPointer<QWidget> last = closingWindow(QStringLiteral("c"));
    registry.add(QStringLiteral("a"), first);
    registry.add(QStringLiteral("b"), stubborn.data());
    registry.add(QStringLiteral("c"), last);

    EXPECT_FALSE(registry.closeAll());
    EXPECT_EQ(stubborn->asked, 1);
    EXPECT_EQ(registry.find(QStringLiteral("a")), nullptr);
    EXPECT_EQ(registry.find(QStringLiteral("b")), stubborn.data());
    EXPECT_EQ(registry.find(QStringLiteral("c")), last.data()) << "windows after a refusal stay open";

    stubborn->refuse = false;
    EXPECT_TRUE(registry.closeAll());
    EXPECT_TRUE(registry.windows().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(last.isNull());
    EXPECT_TRUE(stubborn.isNull()) << "a closed window is unloaded";
}

}  // namespace
