/*
 * Draws the program's picture and runs the splash window that opens first. load() turns on the
 * wait cursor, disables the About button and runs the main window's own load. Each showing starts
 * two single-shot timers. After one second Timer2 shows the main window maximised over the
 * available screen and raises the splash above it. After two seconds Timer1 closes the splash, and
 * its closeEvent stops both timers, drops the wait cursor and enables About again.
 */
#include "app/formstart.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "app/mdiform1.h"
#include "common/waitcursor.h"

namespace zv {

// Every coordinate and font size is a fraction of size, so the picture scales to whatever it is
// asked for.
QPixmap programPicture(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(16, 58, 110));
    sky.setColorAt(0.62, QColor(38, 112, 176));
    sky.setColorAt(1, QColor(120, 186, 222));
    p.fillRect(pixmap.rect(), sky);
    // A dam across the valley with water falling from its spillway.
    QPainterPath dam;
    dam.moveTo(w * 0.08, h);
    dam.lineTo(w * 0.30, h * 0.58);
    dam.lineTo(w * 0.70, h * 0.58);
    dam.lineTo(w * 0.92, h);
    dam.closeSubpath();
    p.fillPath(dam, QColor(205, 210, 214, 220));
    // Six streaks from 0.36w to 0.635w, each 0.03w wide: at w = 480 the first starts at x = 172.8
    // and the last at x = 304.8.
    for (int i = 0; i < 6; ++i) {
        const double x = w * (0.36 + i * 0.055);
        QLinearGradient fall(x, h * 0.6, x, h);
        fall.setColorAt(0, QColor(255, 255, 255, 210));
        fall.setColorAt(1, QColor(255, 255, 255, 30));
        p.fillRect(QRectF(x, h * 0.6, w * 0.03, h * 0.4), fall);
    }
    p.setPen(QColor(255, 255, 255));
    QFont titleFont(QStringLiteral("Noto Sans CJK SC"));
    // At h = 300 the title is 48 px and the subtitle 19 px, since 0.065 × 300 = 19.5 is truncated.
    titleFont.setPixelSize(static_cast<int>(h * 0.16));
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.drawText(QRectF(0, h * 0.08, w, h * 0.2), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Zarnvale"));
    QFont subFont(QStringLiteral("Noto Sans CJK SC"));
    subFont.setPixelSize(static_cast<int>(h * 0.065));
    p.setFont(subFont);
    p.drawText(QRectF(0, h * 0.30, w, h * 0.1), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("水利水电工程概(估)算编制系统"));
    return pixmap;
}

Formstart::Formstart(MDIForm1& mainWindow)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("Formstart"));
    setFixedSize(480, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* Shape1 = new QLabel(this);
    Shape1->setObjectName(QStringLiteral("Image1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setLineWidth(2);
    // The picture is drawn at the window's fixed 480x300, which is why setFixedSize comes first.
    Shape1->setPixmap(programPicture(size()));
    Shape1->setScaledContents(true);
    layout->addWidget(Shape1);
    // Timer2 fires before Timer1, so the main window appears behind the splash before the splash
    // closes.
    Timer1.setInterval(2000);
    Timer2.setInterval(1000);
    Timer1.setSingleShot(true);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, [this] {
        // Without a window manager "maximised" means nothing; start from the whole screen anyway.
        if (QScreen* screen = mainWindow_.screen()) mainWindow_.setGeometry(screen->availableGeometry());
        mainWindow_.showMaximized();
        raise();  // the splash stays in front until it closes
    });
    connect(&Timer1, &QTimer::timeout, this, [this] { close(); });
}

Formstart::~Formstart() = default;

bool Formstart::load() {
    // The wait cursor is held as a member so it lasts past load() until the splash closes or
    // loading fails.
    waitCursor_ = std::make_unique<WaitCursor>();
    move(200, 180);
    mainWindow_.setAboutButtonEnabled(false);
    if (!mainWindow_.load()) {
        waitCursor_.reset();
        return false;
    }
    return true;
}

void Formstart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The timers start only when the splash is shown, not when it is loaded.
    Timer1.start();
    Timer2.start();
}

void Formstart::closeEvent(QCloseEvent* event) {
    Timer1.stop();
    Timer2.stop();
    // Releasing the wait cursor here ends the wait started in load().
    waitCursor_.reset();
    mainWindow_.setAboutButtonEnabled(true);
    event->accept();
}

}  // namespace zv
