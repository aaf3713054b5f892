/*
 * Tests the About box, built over a scripted prompter and file chooser. They cover how the mail
 * line changes colour as the mouse passes over the box's parts, and that clicking it hands a
 * mailto URL to whatever handler QDesktopServices has registered. They also check that the line is
 * drawn whole with a right margin, that OK, Enter, Return and Esc each close the box, and that
 * every caption fits at its natural size. The fixture shows the box and waits until it is exposed
 * before any test moves the mouse or grabs pixels.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "app/formabout.h"
#include "app/screenshots.h"
#include "support/fixtures.h"

namespace zv {
namespace {

// Stands in for the desktop's mail program.
class MailHandler : public QObject {
    Q_OBJECT
  public:
    // Every URL the handler receives is kept in arrival order, so a test can count how many clicks
    // reached the mail program.
    QList<QUrl> opened;
    // Q_INVOKABLE is required because QDesktopServices::setUrlHandler calls the handler by method
    // name through the meta-object system.
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }
};

class FormAboutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        link = label("lblDescription_3");
        ASSERT_TRUE(link);
    }

    // Returns nullptr when the box has no QLabel of that object name, which is why SetUp asserts
    // on the result.
    QLabel* label(const char* name) { return box.findChild<QLabel*>(QLatin1String(name)); }
    // As a name, so that a failure reads "#ff0000".
    QString linkColour() const { return link->palette().color(QPalette::WindowText).name(); }

    ScriptedPrompter prompter;
    ScriptedFileChooser chooser;
    // ctx holds references to prompter and chooser, and box is built from ctx, so these members
    // must stay declared in this order.
    AppContext ctx{prompter, chooser};
    formAbout box{ctx};
    QLabel* link = nullptr;
};

TEST_F(FormAboutTest, LinkTurnsRedUnderTheMouseAndBlackOnlyOverTheBackgroundOrTheOtherLines) {
    // A spot of the box's own background, inside the layout's margin.
    const QPoint background(2, 2);
    // If a child covered this point, moving there would count as hovering that child rather than
    // the background.
    ASSERT_EQ(box.childAt(background), nullptr);
    struct Move {
        const char* over;  // object name, or nullptr for the background
        const char* expected;
    };
    const char* red = "#ff0000";
    const char* black = "#000000";
    // Image1, lblTitle, lblVersion and cmdOK leave the colour as it was: they keep red after the
    // link (the first run) and black after lblDescription_2 (the Image1 entry near the end). Only
    // lblDescription_0 to _2 and the bare background turn it black.
    const Move moves[] = {
        {"lblDescription_3", red},
        {"Image1", red},
        {"lblTitle", red},
        {"lblVersion", red},
        {"cmdOK", red},
        {"lblDescription_0", black},
        {"lblDescription_3", red},
        {nullptr, black},
        {"lblDescription_3", red},
        {"lblDescription_1", black},
        {"lblDescription_3", red},
        {"lblDescription_2", black},
        {"Image1", black},
        {"lblDescription_3", red},
    };
    // Before any mouse move the link starts black.
    EXPECT_EQ(linkColour(), QLatin1String(black));
    for (const Move& m : moves) {
        SCOPED_TRACE(m.over ? m.over : "background");
        if (m.over) {
            QWidget* w = box.findChild<QWidget*>(QLatin1String(m.over));
            ASSERT_TRUE(w);
            // The centre of the widget's own rect keeps the hover on that widget and off its
            // neighbours.
            QTest::mouseMove(w, w->rect().center());
        } else {
            QTest::mouseMove(&box, background);
        }
        EXPECT_EQ(linkColour(), QLatin1String(m.expected));
    }
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(FormAboutTest, ClickingTheLinkMailsTheSupportAddressAndTheBoxStaysOpen) {
    MailHandler mail;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
    QTest::mouseClick(label("lblDescription_0"), Qt::LeftButton);
    EXPECT_TRUE(mail.opened.isEmpty());
    QTest::mouseClick(link, Qt::LeftButton);
    // The handler is unset before the asserts below, so a failing ASSERT cannot leave the desktop
    // services pointing at the local handler after it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(mail.opened.size(), 1);
    EXPECT_EQ(mail.opened[0], QUrl(QStringLiteral("mailto:support@zarnvale.invalid")));
    EXPECT_EQ(link->text(), QStringLiteral("Email: support@zarnvale.invalid"));
    EXPECT_TRUE(box.isVisible());

    // No mail program: nothing changes and nothing is said.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(FormAboutTest, TheMailLineIsShownWholeAndKeepsOffTheEdge) {
    // The rightmost pixel column of the box in which the mail line's text is drawn.
    const QImage image = box.grab().toImage();
    const QRect line = link->geometry();
    // Scans from the label's left edge to the image's right edge, so text that spills past the
    // label is still found; last stays -1 when no pixel is dark (gray below 100).
    int last = -1;
    for (int x = line.left(); x < image.width(); ++x)
        for (int y = line.top(); y <= line.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 100) last = x;
    ASSERT_GE(last, line.left()) << "the line is drawn";
    // For example, a box 400 wide whose last dark column is 380 leaves 400 - 1 - 380 = 19 columns,
    // which meets the 16 required.
    EXPECT_GE(box.width() - 1 - last, 16) << "a margin between the line and the edge";
    EXPECT_GE(line.width(), link->fontMetrics().horizontalAdvance(link->text())) << "nothing is cut off";
}

TEST(FormAbout, OkEnterAndEscapeCloseTheBox) {
    ScriptedPrompter prompter;
    ScriptedFileChooser chooser;
    AppContext ctx{prompter, chooser};
    // Each way gets a fresh box, because closing the previous one hides it.
    for (const char* way : {"OK", "Enter", "Return", "Esc"}) {
        SCOPED_TRACE(way);
        formAbout box(ctx);
        box.show();
        // The box must be the active window so that QApplication::focusWidget, which receives the
        // key clicks, lies inside it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        const QString w = QLatin1String(way);
        if (w == QLatin1String("OK"))
            QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), w == QLatin1String("Enter")    ? Qt::Key_Enter
                                                         : w == QLatin1String("Return") ? Qt::Key_Return
                                                                                        : Qt::Key_Escape);
        EXPECT_FALSE(box.isVisible());
    }
}

// At its own size the box shows every line whole; its picture is kept when ZV_SCREENSHOT_DIR names a
// folder.
TEST_F(FormAboutTest, AtItsOwnSizeEveryLineIsShownWhole) {
    const QString folder = test::screenshotFolder();
    // adjustSize sets the box to its size hint, so the captions are checked at the box's own size.
    box.adjustSize();
    test::expectCaptionsShownWhole(&box);
    test::saveScreenshot(&box, folder, QStringLiteral("about"));
}

}  // namespace
}  // namespace zv

#include "test_formabout.moc"
