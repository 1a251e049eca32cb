/*
 * A QLabel whose text is the circled-i character. When the first one is built, every installed
 * font family is checked once for that glyph. If none has it, sizeHint and paintEvent draw a
 * circle with an "i" in place of the label's text.
 */
#include "view/widgets/InfoSign.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>

namespace wp1::gui {

namespace {
constexpr char32_t kSign = 0x24D8;  // circled latin small letter i

bool AnyFontHasSign() {
    for (const QString& family : QFontDatabase::families()) {
        const QRawFont raw = QRawFont::fromFont(QFont(family));
        if (raw.isValid() && raw.supportsCharacter(kSign)) return true;
    }
    return false;
}
}  // namespace

InfoSign::InfoSign(QWidget* parent) : QLabel(QString::fromUcs4(&kSign, 1), parent) {
    // The result is static, so the font scan runs only for the first InfoSign built; later ones
    // reuse it.
    static const bool fontHasSign = AnyFontHasSign();
    drawn_ = !fontHasSign;
}

QSize InfoSign::sizeHint() const {
    if (!drawn_) return QLabel::sizeHint();
    const int h = fontMetrics().height();
    // A square one pixel wider than a line of text on each side.
    return {h + 2, h + 2};
}

void InfoSign::paintEvent(QPaintEvent* e) {
    if (!drawn_) return QLabel::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = std::min(width(), height()) - 2;
    const QRectF circle(1, 1, d, d);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1.2));
    p.drawEllipse(circle);
    QFont f = font();
    // The letter is two thirds of the circle's size, and at least 6 pixels.
    f.setPixelSize(std::max(6, d * 2 / 3));
    p.setFont(f);
    p.drawText(circle, Qt::AlignCenter, QStringLiteral("i"));
}

}  // namespace wp1::gui
