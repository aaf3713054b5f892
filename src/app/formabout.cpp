/*
 * Builds the About dialog: a picture, title, version and four description lines stacked beside it,
 * with an OK button below. The fourth description line acts as a mail link through the dialog's
 * own event filter. A mouse move over it turns it red, and a left-button release inside it opens a
 * mailto link. Mouse moves over the other description lines or over the dialog's background turn
 * it black again, which is why mouse tracking is switched on for those widgets.
 */
#include "app/formabout.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include "app/formstart.h"

namespace zv {

namespace {

// The colour goes into a copy of the label's palette, in the WindowText role that QLabel draws its
// text in.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

// The shown mail line and the mailto link both take the address from here, so they always agree.
QString formAbout::supportMailAddress() {
    return QStringLiteral("support@zarnvale.invalid");
}

formAbout::formAbout(AppContext& /*ctx*/, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("关于Zarnvale"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(192, 120);
    // The picture is asked for at the label's fixed 192×120 size, which is set just above; scaled
    // contents stretch it to fill the label.
    Image1->setPixmap(programPicture(Image1->size()));
    Image1->setScaledContents(true);

    lblTitle = new QLabel(QStringLiteral("Zarnvale"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    setTextColour(lblTitle, Qt::blue);

    lblVersion = new QLabel(QStringLiteral("版本:Ver 3.01（新定额）"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont versionFont = lblVersion->font();
    versionFont.setBold(true);
    lblVersion->setFont(versionFont);
    setTextColour(lblVersion, Qt::blue);

    const QString lines[] = {QStringLiteral("Zarnvale 开发组"), QStringLiteral("技术支持：工作日 9:00–17:00"),
                             QStringLiteral("欢迎提出意见和建议"),
                             QStringLiteral("Email: ") + supportMailAddress()};
    // The four lines fill lblDescription's four slots; slot 3 is the mail line that setLinkColour
    // and eventFilter colour.
    for (int i = 0; i < 4; ++i) {
        lblDescription[i] = new QLabel(lines[i], this);
        lblDescription[i]->setObjectName(QStringLiteral("lblDescription_%1").arg(i));
        setTextColour(lblDescription[i], Qt::black);
        // Only these labels report mouse moves; the picture, title, version and button keep them.
        lblDescription[i]->setMouseTracking(true);
        lblDescription[i]->installEventFilter(this);
    }
    QLabel* link = lblDescription[3];
    QFont linkFont(QStringLiteral("Times New Roman"));
    linkFont.setBold(true);
    link->setFont(linkFont);
    link->setCursor(Qt::PointingHandCursor);
    // With tracking on, moves over the background reach mouseMoveEvent without a button held, and
    // that puts the link back to black.
    setMouseTracking(true);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // SetFixedSize holds the dialog at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The mail line is the widest text: a wide margin keeps it off the box's edge.
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setHorizontalSpacing(16);
    // The picture spans rows 0–2, and row 2 takes the stretch. The description lines fill rows
    // 3–6, row 7 is an 8-pixel gap, and the button sits in row 8.
    layout->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(lblTitle, 0, 1);
    layout->addWidget(lblVersion, 1, 1);
    layout->setRowStretch(2, 1);
    for (int i = 0; i < 4; ++i) layout->addWidget(lblDescription[i], 3 + i, 1);
    layout->setRowMinimumHeight(7, 8);
    layout->addWidget(cmdOK, 8, 1, Qt::AlignRight);
    cmdOK->setFocus();
}

void formAbout::setLinkColour(const QColor& colour) {
    setTextColour(lblDescription[3], colour);
}

void formAbout::mouseMoveEvent(QMouseEvent* event) {
    // The box's own background.
    setLinkColour(Qt::black);
    QDialog::mouseMoveEvent(event);
}

bool formAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblDescription[3]) {
        if (event->type() == QEvent::MouseMove) {
            setLinkColour(Qt::red);
            return true;  // not on to the background, which would turn it black again
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Pressing on the link and releasing outside it opens nothing, but the release is
            // consumed either way.
            if (mouse->button() == Qt::LeftButton &&
                lblDescription[3]->rect().contains(mouse->position().toPoint()))
                // Without a mail program nothing happens, and nothing needs saying.
                QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + supportMailAddress()));
            return true;
        }
    } else if (event->type() == QEvent::MouseMove) {
        setLinkColour(Qt::black);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zv
