/*
 * Builds the folder list and the file list from synchronous QDir reads. Each list watches only its
 * current folder through WatchOnly and refills itself when that folder changes. FitNameDelegate
 * shortens rows in the middle to the viewport's width. ClickListBox turns a left mouse release on
 * a row, Enter, and key moves of the current row into userClicked, and FileListBox inherits that.
 * Folder rows keep their absolute path under kPathRole; file rows hold only the name.
 */
#include "view/widgets/FileBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace wp1::gui {

namespace {
// Folder rows store their absolute path here, because the shown text is indented and holds only
// the folder's name.
constexpr int kPathRole = Qt::UserRole + 1;
const QString kIndent = QStringLiteral("  ");

// Rows no wider than the list: a long name is shortened in the middle, so
// that its start and its ending (".img", a disk number) stay in sight, instead
// of running out of sight behind a sideways scroll bar.
class FitNameDelegate : public QStyledItemDelegate {
public:
    explicit FitNameDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Example: viewport 200 px wide, icon 16, focus margin 2 (frame 2 * (2 + 1) = 6), lead 8
        // px wide: room = 200 - 16 - 12 - 8 = 164.
        const int icon = option->features & QStyleOptionViewItem::HasDecoration ? option->decorationSize.width() : 0;
        const int frame = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1);
        // The folder list's indent stays whole; the name is shortened.
        qsizetype indent = 0;
        while (indent < option->text.size() && option->text[indent] == QLatin1Char(' ')) ++indent;
        const QString lead = option->text.left(indent);
        const int room = view_->viewport()->width() - icon - 2 * frame - option->fontMetrics.horizontalAdvance(lead);
        // The room never drops below 16 pixels, so a very narrow list still shows a few characters
        // of the name.
        option->text = lead + option->fontMetrics.elidedText(option->text.mid(indent), Qt::ElideMiddle, std::max(room, 16));
    }

private:
    QAbstractItemView* view_;
};

void ListLook(QListWidget* list) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    ShortenRowsToFit(list);
}

// Watches exactly the one folder (none when it is empty).
void WatchOnly(QFileSystemWatcher& watcher, const QString& folder) {
    const QStringList old = watcher.directories();
    // Returns early when that folder alone is already watched, so a refill does not remove and
    // re-add the same path.
    if (old.size() == 1 && old.front() == folder) return;
    if (!old.isEmpty()) watcher.removePaths(old);
    if (!folder.isEmpty()) watcher.addPath(folder);
}
}  // namespace

void ShortenRowsToFit(QListWidget* list) {
    list->setTextElideMode(Qt::ElideMiddle);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are measured again when the list's width changes.
    list->setResizeMode(QListView::Adjust);
    // The delegate is created with the list as its parent.
    list->setItemDelegate(new FitNameDelegate(list));
}

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    ListLook(this);
    // A folder made or removed in the current folder shows at once; when the
    // current folder itself goes away, its nearest existing parent is shown.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        QString folder = directory_;
        // Climbs through absolutePath until an existing folder is found. At the file-system root,
        // up equals folder, and nothing is changed.
        while (!QFileInfo(folder).isDir()) {
            const QString up = QFileInfo(folder).absolutePath();
            if (up == folder) return;
            folder = up;
        }
        // If the current folder still exists, it is only refilled. Otherwise the list moves to the
        // nearest existing ancestor and signals the move.
        if (folder == directory_) {
            Fill();
        } else if (SetDirectory(folder)) {
            emit directoryChanged(directory_);
        }
    });
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (!item) return;
        const QString folder = item->data(kPathRole).toString();
        // Activating the current folder's own row does nothing. Any other row becomes current and
        // emits directoryChanged.
        if (folder != directory_ && SetDirectory(folder)) emit directoryChanged(directory_);
    });
}

bool DirectoryListBox::SetDirectory(const QString& folder) {
    const QFileInfo info(folder);
    // An empty or missing folder leaves directory_, the watcher and the rows unchanged.
    if (folder.isEmpty() || !info.isDir()) return false;
    // Cleaning the absolute path gives one spelling per folder, which the activation and watcher
    // checks compare against.
    directory_ = QDir::cleanPath(info.absoluteFilePath());
    WatchOnly(watcher_, directory_);
    Fill();
    return true;
}

void DirectoryListBox::Fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QStringList chain;
    // Walks up with cdUp and prepends each path, so chain runs root first. Example: /home/a/b
    // gives "/", "/home", "/home/a", "/home/a/b".
    for (QDir d(directory_);; ) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& path : chain) {
        // A root shows its whole path, since it has no file name of its own.
        const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(open, kIndent.repeated(depth) + name, this);
        item->setData(kPathRole, path);
        item->setToolTip(QDir::toNativeSeparators(path));
        // After the loop, current is the last entry of chain, the current folder itself, and it
        // gets selected.
        current = item;
        ++depth;
    }
    // Subfolders sit one indent deeper than the current folder, sorted by name without regard to
    // case, with . and .. left out.
    const QFileInfoList subs = QDir(directory_).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subs) {
        auto* item = new QListWidgetItem(closed, kIndent.repeated(depth) + sub.fileName(), this);
        item->setData(kPathRole, sub.absoluteFilePath());
        item->setToolTip(QDir::toNativeSeparators(sub.absoluteFilePath()));
    }
    if (current) setCurrentItem(current);
}

ClickListBox::ClickListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ClickListBox::mouseReleaseEvent(QMouseEvent* e) {
    QListWidget::mouseReleaseEvent(e);
    // The base class handles selection first. Only a left-button release over a row counts as a
    // pick.
    if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint())) emit userClicked();
}

void ClickListBox::keyPressEvent(QKeyEvent* e) {
    // Enter on a row emits userClicked, and the key is not passed on to the list.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentRow() >= 0) {
        emit userClicked();
        return;
    }
    const int before = currentRow();
    QListWidget::keyPressEvent(e);
    // Only a key that changes the current row, such as an arrow key, emits userClicked; keys that
    // leave the row as it was emit nothing.
    if (currentRow() != before && currentRow() >= 0) emit userClicked();
}

FileListBox::FileListBox(QWidget* parent) : ClickListBox(parent) {
    ListLook(this);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Update(); });
}

void FileListBox::SetDirectory(const QString& folder) {
    // Unlike DirectoryListBox, any folder is taken; one that does not exist gives an empty list.
    directory_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    WatchOnly(watcher_, directory_);
    Update();
}

void FileListBox::SetMask(const QString& mask) {
    // An unchanged mask does not read the folder again.
    if (mask == mask_) return;
    mask_ = mask;
    Update();
}

void FileListBox::Update() {
    const QListWidgetItem* sel = currentItem();
    // The selected name is kept before clear() drops the rows.
    const QString keep = sel ? sel->text() : QString();
    clear();
    if (directory_.isEmpty()) return;
    QDir dir(directory_);
    dir.setNameFilters({mask_});
    // QDir compares name filters without regard to case unless told otherwise.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    addItems(files);
    for (int i = 0; i < count(); ++i) item(i)->setToolTip(item(i)->text());
    // The old name is selected again when it is still listed; otherwise no row is selected.
    if (!keep.isEmpty()) SelectFile(keep);
}

QString FileListBox::FileName() const {
    const QListWidgetItem* item = currentItem();
    // A current row that is not selected counts as no file.
    if (!item || !item->isSelected()) return QString();
    return QDir(directory_).filePath(item->text());
}

bool FileListBox::SelectFile(const QString& name) {
    // The whole row text must match exactly, case included.
    const QList<QListWidgetItem*> found = findItems(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found.isEmpty()) return false;
    setCurrentItem(found.front());
    found.front()->setSelected(true);
    return true;
}

}  // namespace wp1::gui
