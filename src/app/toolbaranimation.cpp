/*
 * Draws a drop falling into water with ripples spreading below it. It repaints on every value of a
 * 1.8-second animation that loops from start until stop.
 */
#include "app/toolbaranimation.h"

#include <QPainter>
#include <QPainterPath>

namespace zv {

ToolbarAnimation::ToolbarAnimation(QWidget* parent) : QWidget(parent) {
    setFixedSize(32, 32);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(1800);
    animation_.setLoopCount(-1);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        phase_ = v.toDouble();
        update();
    });
}

void ToolbarAnimation::start() {
    animation_.start();
}

void ToolbarAnimation::stop() {
    animation_.stop();
}

void ToolbarAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(16, 22);
    for (int i = 0; i < 3; ++i) {
        // The three ripples are a third of a cycle apart, and each widens and fades as its own
        // phase grows: at phase 0.5 the second has t ≈ 0.83, a half-width of about 13 and an alpha
        // of about 0.17.
        const double t = std::fmod(phase_ + i / 3.0, 1.0);
        QColor c(30, 110, 200);
        c.setAlphaF(1.0 - t);
        p.setPen(QPen(c, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 4 + 11 * t, (4 + 11 * t) * 0.35);
    }
    // The falling drop.
    const double y = 2 + 14 * phase_;
    QPainterPath drop;
    drop.moveTo(16, y);
    drop.cubicTo(19, y + 5, 20, y + 7, 16, y + 9);
    drop.cubicTo(12, y + 7, 13, y + 5, 16, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 130, 220, static_cast<int>(255 * (1.0 - phase_ * 0.6))));
    p.drawPath(drop);
}

}  // namespace zv
