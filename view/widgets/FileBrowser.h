// The file browser of the "Convert" page: a folder list that shows the path
// of the current folder and its subfolders, and a file list that shows the
// folder's files matching a mask. Both read the disk synchronously, so a test
// or a batch run sees the entries at once, and read it again when the folder
// changes on disk (files copied in, a capture writing a new image). Names too
// long for the column are shortened in the middle and shown whole as tooltip.
#pragma once

#include <QFileSystemWatcher>
#include <QListWidget>
#include <QString>

namespace wp1::gui {

// Rows of a list no wider than the list: a long row is shortened in the
// middle (its indent kept) instead of running out of sight. The caller gives
// each row a tooltip with its whole text.
void ShortenRowsToFit(QListWidget* list);

// The ancestors of the current folder (root first, each indented one step
// further) and then its subfolders. Activating an entry (double click or
// Enter) makes it the current folder.
class DirectoryListBox : public QListWidget {
    Q_OBJECT

public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    QString Directory() const { return directory_; }
    // Returns false (and changes nothing) when the folder does not exist.
    bool SetDirectory(const QString& folder);

signals:
    void directoryChanged(const QString& folder);

private:
    void Fill();
    QString directory_;
    QFileSystemWatcher watcher_;
};

// A list that tells the user's picks from code's: userClicked() is sent when
// the user picks a row with the mouse, moves the selection with the keyboard
// or presses Enter on a row, not when code selects a row.
class ClickListBox : public QListWidget {
    Q_OBJECT

public:
    explicit ClickListBox(QWidget* parent = nullptr);

signals:
    void userClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The files of one folder whose names match the mask (a pattern such as
// "*.img", compared without regard to case).
class FileListBox : public ClickListBox {
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString Directory() const { return directory_; }
    void SetDirectory(const QString& folder);
    QString Mask() const { return mask_; }
    void SetMask(const QString& mask);
    // Reads the folder again; keeps the selected name when it is still there.
    void Update();
    // Full path of the selected file, empty when none.
    QString FileName() const;
    // Selects the file of that name (no path); false when it is not listed.
    bool SelectFile(const QString& name);

private:
    QString directory_;
    QString mask_ = QStringLiteral("*.img");
    QFileSystemWatcher watcher_;
};

}  // namespace wp1::gui
