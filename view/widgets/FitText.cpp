/*
 * Keeps the texts of buttons and labels fitted to their width. ShortenToFit stores the full text
 * and the original tooltip as dynamic properties on the widget, installs a Fitter event filter,
 * and fits once. Fit elides each line in the middle to the room that Room computes and sets the
 * tooltip to match. SetFittedText and FullText go through the stored property, so a fitted
 * widget's shown text can differ from its full text.
 */
#include "view/widgets/FitText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace wp1::gui {

namespace {

const char* const kFull = "FitText_full";
const char* const kTip = "FitText_tip";

// The width the text has in the widget.
int Room(const QWidget* w) {
    const QStyle* style = w->style();
    // A check box loses its indicator and label spacing, a push button its margins and frames on
    // both sides, and a label its margin and indent; any other widget keeps its whole width.
    if (qobject_cast<const QCheckBox*>(w))
        return w->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) - 2;
    if (qobject_cast<const QPushButton*>(w))
        return w->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) -
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) - 2;
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->contentsRect().width() - 2 * l->margin() - l->indent();
    return w->width();
}

void Fit(QWidget* w) {
    const QString full = w->property(kFull).toString();
    // The room is at least 8 pixels, so a widget with no width still gets a short elided text.
    const int room = std::max(Room(w), 8);
    QStringList lines = full.split(QLatin1Char('\n'));
    // Each line is elided on its own, so a label with two lines keeps both.
    for (QString& line : lines) line = w->fontMetrics().elidedText(line, Qt::ElideMiddle, room);
    const QString shown = lines.join(QLatin1Char('\n'));
    const QString tip = w->property(kTip).toString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text() != shown) {
            // A new text takes the button's key away (it looks for a
            // mnemonic in the text): the key stays.
            const QKeySequence key = b->shortcut();
            b->setText(shown);
            if (b->shortcut() != key) b->setShortcut(key);
        }
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text() != shown) l->setText(shown);
    }
    // When nothing was shortened, the tooltip is the original one alone. Otherwise it is the full
    // text, followed by the original tooltip on a new line when there is one.
    const QString wanted = shown == full ? tip : (tip.isEmpty() ? full : full + QLatin1Char('\n') + tip);
    if (w->toolTip() != wanted) w->setToolTip(wanted);
}

class Fitter final : public QObject {
public:
    explicit Fitter(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Show:
            // Resizing, font and style changes, and showing all change the room or the font
            // metrics, so each of them fits the text again.
            Fit(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        // Returning false lets the widget handle the event too.
        return false;
    }
};

QString TextOf(const QWidget* w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    return QString();
}

}  // namespace

void ShortenToFit(QWidget* widget) {
    // A widget that is already fitted keeps its filter and its stored texts, so a second call does
    // nothing.
    if (widget->property(kFull).isValid()) return;
    widget->setProperty(kFull, TextOf(widget));
    widget->setProperty(kTip, widget->toolTip());
    // The Fitter gets the widget as its parent.
    widget->installEventFilter(new Fitter(widget));
    Fit(widget);
}

void SetFittedText(QWidget* widget, const QString& text) {
    // A widget that was never fitted simply gets the text.
    if (!widget->property(kFull).isValid()) {
        if (auto* b = qobject_cast<QAbstractButton*>(widget)) b->setText(text);
        else if (auto* l = qobject_cast<QLabel*>(widget)) l->setText(text);
        return;
    }
    widget->setProperty(kFull, text);
    Fit(widget);
}

QString FullText(const QWidget* widget) {
    const QVariant full = widget->property(kFull);
    return full.isValid() ? full.toString() : TextOf(widget);
}

}  // namespace wp1::gui
