/*
 * Holds a text browser and an SVG widget in a stacked layout and switches between them. LoadHtml
 * and text files bring up the text page; SVG files bring up the picture page. shows_ records what
 * is current, which Showing and SvgValid report. A failing Navigate puts a note on the text page
 * and emits loadFailed.
 */
#include "view/widgets/Browser.h"

#include <QFile>
#include <QFileInfo>
#include <QStackedLayout>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTextBrowser>
#include <QUrl>

namespace wp1::gui {

namespace {

// Files larger than this are not shown: the reader's pictures are a few
// hundred kilobytes at most, and the widget must not stall on a stray file.
constexpr qint64 kMaxShownBytes = 64 * 1024 * 1024;

}  // namespace

Browser::Browser(QWidget* parent) : QWidget(parent) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("BrowserText"));
    text_->setOpenLinks(false);
    text_->setOpenExternalLinks(false);
    svg_ = new QSvgWidget(this);
    svg_->setObjectName(QStringLiteral("BrowserSvg"));
    // The picture keeps its proportions however the host is shaped.
    svg_->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);
    stack_->addWidget(text_);
    stack_->addWidget(svg_);
    stack_->setCurrentWidget(text_);
}

void Browser::LoadHtml(const QString& html) {
    html_ = html;
    // Clearing file_ keeps File() from naming a file that is no longer shown.
    file_.clear();
    text_->setHtml(html);
    stack_->setCurrentWidget(text_);
    shows_ = Shows::Html;
}

bool Browser::Navigate(const QString& file) {
    file_ = file;
    const QFileInfo info(file);
    // Every failure path leaves the text page showing the note and shows_ at Nothing, so SvgValid
    // then returns false.
    auto fail = [&](const QString& why) {
        const QString text = file + QStringLiteral(": ") + why;
        text_->setPlainText(text);
        stack_->setCurrentWidget(text_);
        shows_ = Shows::Nothing;
        emit loadFailed(text);
        return false;
    };
    if (!info.isFile()) return fail(QStringLiteral("file not found"));
    // The size is checked before anything is read, so an oversized file is never loaded.
    if (info.size() > kMaxShownBytes) return fail(QStringLiteral("file too large to show"));
    if (info.suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        svg_->load(file);
        if (!svg_->renderer()->isValid()) return fail(QStringLiteral("not a readable SVG picture"));
        svg_->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);
        stack_->setCurrentWidget(svg_);
        shows_ = Shows::Svg;
        return true;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
    const QString content = QString::fromUtf8(f.readAll());
    // Any suffix starting with "htm" (htm, html) is shown as HTML. Every other readable file is
    // shown as plain text, decoded as UTF-8.
    const bool html = info.suffix().startsWith(QStringLiteral("htm"), Qt::CaseInsensitive);
    if (html)
        text_->setHtml(content);
    else
        text_->setPlainText(content);
    stack_->setCurrentWidget(text_);
    // Plain text also counts as Shows::Html.
    shows_ = Shows::Html;
    return true;
}

bool Browser::SvgValid() const {
    return shows_ == Shows::Svg && svg_->renderer()->isValid();
}

}  // namespace wp1::gui
