// The result browser of the capture page: shows an HTML text (the "is reading
// now" notice) or the flux reader's SVG picture of the disk.
//
// It stands where an embedded web view would: it loads an HTML string and
// "navigates" to a local file. An SVG file is drawn by the SVG renderer, an
// HTML or text file is shown as rich text; nothing is fetched from the net
// (web addresses go to the desktop's own browser, which the window opens).
#pragma once

#include <QString>
#include <QWidget>

class QStackedLayout;
class QSvgWidget;
class QTextBrowser;

namespace wp1::gui {

class Browser : public QWidget {
    Q_OBJECT

public:
    enum class Shows { Nothing, Html, Svg };

    explicit Browser(QWidget* parent = nullptr);

    // Shows the HTML text (links are not followed inside the widget).
    void LoadHtml(const QString& html);
    // Shows a local file: an SVG picture, or an HTML/text file. Returns false
    // (and shows a short note naming the file) when it cannot be read.
    bool Navigate(const QString& file);

    Shows Showing() const { return shows_; }
    QString Html() const { return html_; }  // the text given to LoadHtml last
    QString File() const { return file_; }  // the file shown last
    bool SvgValid() const;                  // the picture shown could be read

signals:
    // A file could not be shown; the text names it and says why.
    void loadFailed(const QString& text);

private:
    QStackedLayout* stack_ = nullptr;
    QTextBrowser* text_ = nullptr;
    QSvgWidget* svg_ = nullptr;
    Shows shows_ = Shows::Nothing;
    QString html_;
    QString file_;
};

}  // namespace wp1::gui
