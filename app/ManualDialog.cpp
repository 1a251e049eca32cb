/*
 * Finds manual.md in a list of candidate folders and shows it as Markdown in a QTextBrowser.
 * Pictures wider than kPictureWidth are rescaled after each load, keeping their shape. The browser
 * never follows links itself: every click reaches LinkClicked. There, an anchor in the same page
 * scrolls to the heading whose text gives that anchor, and another existing .md file is loaded in
 * place. Anything else goes to the openOutside callback, and nothing happens when that callback is
 * empty.
 */
#include "app/ManualDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace wp1::gui {

namespace {

const QString kManualName = QStringLiteral("manual.md");
// The widest a picture is drawn; wider ones are drawn smaller.
constexpr int kPictureWidth = 860;

// The browser's resource may come back as a decoded QImage or as raw bytes. A failed decode gives
// a null image of width 0, which is never scaled.
QImage PictureOf(const QVariant& resource) {
    if (resource.canConvert<QImage>()) return resource.value<QImage>();
    return QImage::fromData(resource.toByteArray());
}

}  // namespace

// FindManual takes the first hit, so this order decides which manual wins when several exist; the
// source folder is only listed when the build defines it.
QStringList ManualFolders(const QString& programFolder) {
    const QDir program(programFolder);
    QStringList folders{
        QDir::cleanPath(program.filePath(QStringLiteral(WP1_MANUAL_INSTALL_RELATIVE))),
        QDir::cleanPath(program.absolutePath()),
    };
#ifdef WP1_MANUAL_SOURCE_DIR
    folders.append(QDir::cleanPath(QStringLiteral(WP1_MANUAL_SOURCE_DIR)));
#endif
    return folders;
}

QString FindManual(const QString& programFolder) {
    for (const QString& folder : ManualFolders(programFolder)) {
        const QFileInfo file(QDir(folder).filePath(kManualName));
        // isFile skips a folder that happens to be named manual.md.
        if (file.isFile()) return file.absoluteFilePath();
    }
    return QString();
}

// Letters and digits are kept, other punctuation is dropped and each blank is its own '-': "Save &
// convert (2)" becomes "save--convert-2".
QString HeadingAnchor(const QString& heading) {
    QString anchor;
    for (const QChar c : heading.trimmed()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            anchor += c.toLower();
        else if (c.isSpace())
            anchor += QLatin1Char('-');
    }
    return anchor;
}

ManualDialog::ManualDialog(const QString& manualFile, std::function<void(const QUrl&)> openOutside, QWidget* parent)
    : QDialog(parent), openOutside_(std::move(openOutside)) {
    setObjectName(QStringLiteral("ManualDialog"));
    setWindowTitle(QStringLiteral("wp1rescue - Manual"));
    auto* v = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("ManualBrowser"));
    // Every link comes to LinkClicked: the browser itself loads nothing.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    // Relative picture and link paths in the Markdown resolve against the manual's own folder.
    browser_->setSearchPaths({QFileInfo(manualFile).absolutePath()});
    browser_->document()->setDocumentMargin(12);
    Load(QUrl::fromLocalFile(manualFile));
    v->addWidget(browser_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(browser_, &QTextBrowser::anchorClicked, this, &ManualDialog::LinkClicked);
    resize(960, 760);
}

void ManualDialog::Load(const QUrl& file) {
    browser_->setSource(file, QTextDocument::MarkdownResource);
    // Pictures of the whole window are wider than this one: they are drawn
    // smaller, keeping their shape.
    QTextDocument* doc = browser_->document();
    // Formats are changed only after the walk, so the fragments being iterated are not altered
    // under the iterator.
    std::vector<std::pair<int, QTextImageFormat>> wide;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat()) continue;
            QTextImageFormat image = f.charFormat().toImageFormat();
            const QImage picture = PictureOf(browser_->loadResource(QTextDocument::ImageResource, QUrl(image.name())));
            if (picture.width() <= kPictureWidth) continue;
            image.setWidth(kPictureWidth);
            // Height is scaled by the same ratio: a 1720x1000 picture becomes 860x500.
            image.setHeight(static_cast<qreal>(picture.height()) * kPictureWidth / picture.width());
            wide.emplace_back(f.position(), image);
        }
    }
    for (const auto& [position, image] : wide) {
        QTextCursor c(doc);
        c.setPosition(position);
        // An inline image takes exactly one character position, so selecting one character
        // replaces only that image's format.
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(image);
    }
}

bool ManualDialog::ScrollToHeading(const QString& anchor) {
    QTextDocument* doc = browser_->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // Blocks that aren't headings are skipped, and with duplicate headings the first one in
        // the document wins.
        if (b.blockFormat().headingLevel() <= 0 || HeadingAnchor(b.text()) != anchor) continue;
        browser_->setTextCursor(QTextCursor(b));
        const QRectF box = doc->documentLayout()->blockBoundingRect(b);
        browser_->verticalScrollBar()->setValue(static_cast<int>(box.top()));
        return true;
    }
    return false;
}

void ManualDialog::LinkClicked(const QUrl& link) {
    // Relative links are resolved against the page shown now, so links between pages of the manual
    // keep working after a Load.
    const QUrl target = browser_->source().resolved(link);
    if (!target.isLocalFile()) {
        if (openOutside_) openOutside_(target);
        return;
    }
    const QString file = target.toLocalFile();
    if (file == browser_->source().toLocalFile()) {
        ScrollToHeading(target.fragment());
    } else if (file.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive) && QFileInfo(file).isFile()) {
        // Another page of the manual, in this window.
        Load(QUrl::fromLocalFile(file));
        if (target.hasFragment()) ScrollToHeading(target.fragment());
    } else if (openOutside_) {
        // A picture or another file: the desktop opens it.
        openOutside_(target);
    }
}

}  // namespace wp1::gui
