// Texts of buttons, check boxes and labels that stay within their width: a
// text that does not fit is shortened in the middle ("save fl…text"), so its
// start and its end stay in sight, and the tooltip shows it whole. Nothing is
// cut off at the edge.
#pragma once

#include <QString>

class QWidget;

namespace wp1::gui {

// Keeps the widget's text (a QAbstractButton's or a QLabel's, one or more
// lines) fitted to its width from now on, whenever the widget is resized.
void ShortenToFit(QWidget* widget);

// Gives a fitted widget a new text (shortened again as needed).
void SetFittedText(QWidget* widget, const QString& text);

// The whole text of a fitted widget (its text as set, before shortening).
QString FullText(const QWidget* widget);

}  // namespace wp1::gui
