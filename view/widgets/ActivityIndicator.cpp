/*
 * Draws a ring of kDots dots whose opacity trails the current frame. A timer advances the frame
 * and repaints; SetAnimate starts or stops that timer, and whether it runs also decides if
 * anything is drawn.
 */
#include "view/widgets/ActivityIndicator.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace wp1::gui {

namespace {
constexpr int kDots = 12;
}

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(125);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The frame runs from 0 to kDots - 1 and wraps around.
        frame_ = (frame_ + 1) % kDots;
        update();
    });
}

void ActivityIndicator::SetAnimate(bool on) {
    if (on == Animate()) return;
    if (on)
        timer_.start();
    else
        timer_.stop();
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    if (!Animate()) return;  // invisible while idle
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = std::min(width(), height()) / 2.0 - 6;
    const QPointF c(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kDots; ++i) {
        const qreal a = 2 * std::numbers::pi * i / kDots;
        // Age 0 is the dot at the current frame, fully opaque; each older dot loses 1/kDots of
        // opacity.
        const int age = (frame_ - i + kDots) % kDots;
        QColor col = palette().color(QPalette::Highlight);
        col.setAlphaF(1.0 - age / static_cast<qreal>(kDots));
        p.setBrush(col);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c + QPointF(std::cos(a) * r, std::sin(a) * r), 4.5, 4.5);
    }
}

}  // namespace wp1::gui
