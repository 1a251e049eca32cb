// The user manual in a window of its own: docs/manual.md with its pictures,
// read from the disk beside the program, shown by a QTextBrowser. Nothing is
// fetched from the network; a link to an outside address goes to the
// desktop's browser, and only when it is clicked.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QTextBrowser;

namespace wp1::gui {

// The folders that may hold manual.md, most specific first: the installed
// data folder relative to the program's folder (bin/../share/wp1rescue),
// then the program's own folder (an unpacked archive), then the docs folder
// of the source tree the program was built from (build tree and tests).
QStringList ManualFolders(const QString& programFolder);

// The first manual.md in those folders; empty when there is none.
QString FindManual(const QString& programFolder);

// The words of a heading as a link names it: lower case, blanks as '-',
// punctuation dropped ("Damage marks & merging" -> "damage-marks--merging").
QString HeadingAnchor(const QString& heading);

class ManualDialog : public QDialog {
    Q_OBJECT

public:
    // openOutside: opens an outside address (the desktop's browser).
    ManualDialog(const QString& manualFile, std::function<void(const QUrl&)> openOutside, QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return browser_; }

    // Scrolls to the heading the anchor names; false when there is none.
    bool ScrollToHeading(const QString& anchor);

private:
    // Shows a page of the manual.
    void Load(const QUrl& file);
    void LinkClicked(const QUrl& link);

    QTextBrowser* browser_ = nullptr;
    std::function<void(const QUrl&)> openOutside_;
};

}  // namespace wp1::gui
