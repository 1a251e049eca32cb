// "Find in all images of this folder" on the Convert page: the core searches
// every document of every image of the file list's folder in a worker thread
// (one image per task on all cores); each image's hits are added to the
// results list as it is done, the progress bar counts the images, "Cancel"
// ends the search between images. A click on a result opens that document on
// the WP-1 screen with the matching line selected.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

#include "app/Unit1.h"
#include "batch/Batch.h"
#include "export/Search.h"
#include "view/widgets/FileBrowser.h"
#include "view/widgets/RichTextEdit.h"

namespace {

namespace fs = std::filesystem;

// Copies the view into a std::u16string so that literals such as u"not searched" and stored
// strings both pass through the same conversion to QString.
QString ToQ(std::u16string_view s) {
    return QString::fromStdU16String(std::u16string(s));
}

// "1 line", "2 lines".
QString Counted(std::size_t n, const char* what) {
    // Makes the plural by appending "s" only: 1 gives "1 line", 0 gives "0 lines", 3 gives "3
    // documents".
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(what) + (n == 1 ? QString() : QStringLiteral("s"));
}

// What a result row leads to.
enum HitRole { kImageRole = Qt::UserRole, kSlotRole, kPlaceRole, kLineRole };

}  // namespace

// Shared by the window's thread and the worker. Only cancel is touched from both threads; running,
// generation and the counters are read and written on the window's thread alone, in
// btn_searchClick, ClearSearch and the queued lambdas.
struct TForm1::SearchParts {
    // At most one search thread at a time; it is joined before a new search starts and in the
    // destructor.
    std::thread worker;
    // Set by "Cancel", by ClearSearch and by the destructor; the worker reads it through the
    // predicate handed to SearchImages.
    std::atomic<bool> cancel{false};
    // True from the start of a search until the worker's final queued lambda runs on the window's
    // thread, which can be later than the thread's work ends.
    bool running = false;
    // Counts the lists of hits: what a search of a folder left behind still
    // delivers is dropped.
    std::uint64_t generation = 0;
    // Totals of the current search, reset at its start and summed up in the status line when it
    // ends.
    std::size_t lines = 0;
    std::size_t documents = 0;
    std::size_t problems = 0;

    // Cancel is raised before the join, so the join does not wait for the folder's remaining
    // images.
    ~SearchParts() {
        cancel = true;
        if (worker.joinable()) worker.join();
    }
};

// Creates search_, which btn_searchClick, ClearSearch and btn_searchCancelClick use without a
// check; SearchRunning checks it, so it may be asked before this panel exists.
QWidget* TForm1::BuildSearchPanel(QWidget* parent) {
    search_ = std::make_shared<SearchParts>();
    gb_search = new QGroupBox(QStringLiteral("Find in all images of this folder"), parent);
    gb_search->setObjectName(QStringLiteral("gb_search"));
    auto* v = new QVBoxLayout(gb_search);
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(2);
    // The text to find has a row of its own, so that it is never squeezed
    // behind the buttons.
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    ed_search = new QLineEdit(gb_search);
    ed_search->setObjectName(QStringLiteral("ed_search"));
    ed_search->setPlaceholderText(QStringLiteral("text to find"));
    ed_search->setToolTip(QStringLiteral("Case and accents are ignored: \"grusse\" finds \"Grüße\"."));
    btn_search = new QPushButton(QStringLiteral("Find"), gb_search);
    btn_search->setObjectName(QStringLiteral("btn_search"));
    btn_searchCancel = new QPushButton(QStringLiteral("Cancel"), gb_search);
    btn_searchCancel->setObjectName(QStringLiteral("btn_searchCancel"));
    btn_searchCancel->setEnabled(false);
    for (QPushButton* b : {btn_search, btn_searchCancel}) b->setMinimumWidth(10);
    v->addWidget(ed_search);
    row->addWidget(btn_search, 1);
    row->addWidget(btn_searchCancel, 1);
    v->addLayout(row);
    pb_search = new QProgressBar(gb_search);
    pb_search->setObjectName(QStringLiteral("pb_search"));
    // A range of 0 to 1 at value 0 reads "0 of 1 images" before any search; ClearSearch puts it
    // back.
    pb_search->setRange(0, 1);
    pb_search->setValue(0);
    // %v and %m are the bar's value and maximum, so the bar reads e.g. "4 of 17 images".
    pb_search->setFormat(QStringLiteral("%v of %m images"));
    pb_search->setMaximumHeight(16);
    v->addWidget(pb_search);
    lb_searchStatus = new QLabel(gb_search);
    lb_searchStatus->setObjectName(QStringLiteral("lb_searchStatus"));
    v->addWidget(lb_searchStatus);
    lb_searchHits = new QListWidget(gb_search);
    lb_searchHits->setObjectName(QStringLiteral("lb_searchHits"));
    // A hit longer than the list is shortened in the middle (image and
    // document at its start, the line's end at its end), whole in its tooltip.
    wp1::gui::ShortenRowsToFit(lb_searchHits);
    // Keeps at least four rows of hits visible when the panel is squeezed.
    lb_searchHits->setMinimumHeight(lb_searchHits->fontMetrics().lineSpacing() * 4);
    v->addWidget(lb_searchHits, 1);

    connect(btn_search, &QPushButton::clicked, this, [this] { btn_searchClick(btn_search); });
    // Return in the text box starts the search like the button; btn_searchClick ignores which one
    // sent it.
    connect(ed_search, &QLineEdit::returnPressed, this, [this] { btn_searchClick(ed_search); });
    connect(btn_searchCancel, &QPushButton::clicked, this, [this] { btn_searchCancelClick(btn_searchCancel); });
    connect(lb_searchHits, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lb_searchHitsClick(lb_searchHits->row(item)); });
    // Activation (the keyboard's Enter on a row) opens the hit like a click does.
    connect(lb_searchHits, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { lb_searchHitsClick(lb_searchHits->row(item)); });
    return gb_search;
}

bool TForm1::SearchRunning() const {
    return search_ && search_->running;
}

void TForm1::btn_searchClick(QObject*) {
    SearchParts& s = *search_;
    const QString text = ed_search->text();
    // A second start while one runs, or an empty text, does nothing.
    if (s.running || text.isEmpty()) return;
    // The previous thread has delivered its final lambda (running is false), so this join waits at
    // most for that thread to return.
    if (s.worker.joinable()) s.worker.join();

    const fs::path folder(FileListBox1->Directory().toStdU16String());
    // The image list is fixed here, on the window's thread; a folder change during the search does
    // not alter it.
    std::vector<fs::path> images = wp1::ImagesInFolder(folder);
    lb_searchHits->clear();
    // Hits and end notices of an earlier search still waiting in the queue carry an older number
    // and are dropped.
    const std::uint64_t generation = ++s.generation;
    s.cancel = false;
    s.running = true;
    s.lines = s.documents = s.problems = 0;
    // An empty folder gets the range 0 to 1 instead of 0 to 0, which QProgressBar would draw as a
    // busy bar.
    pb_search->setRange(0, std::max(1, static_cast<int>(images.size())));
    pb_search->setValue(0);
    lb_searchStatus->setText(QStringLiteral("searching..."));
    btn_search->setEnabled(false);
    btn_searchCancel->setEnabled(true);

    // The setup page's options are copied now; changing them during the search does not change
    // what the worker converts.
    wp1::ReadOptions options;
    options.conversion.showBlanks = ShowBlanks();
    options.conversion.blankMark = BlankMark();
    options.conversion.showSpaces = ShowSpaces();
    options.conversion.spaceMark = SpaceMark();
    options.conversion.stopItalic = StopItalic();
    options.conversion.ownDefinitions = OwnDefinitions();
    // Plain text, case and accents folded: what people type into a box.
    auto matcher = std::make_shared<wp1::LineMatcher>(text.toStdU16String(), wp1::PatternKind::Fixed, true);

    // The worker gets its own copies of the options and the generation, the moved image list and a
    // share of the matcher.
    s.worker = std::thread([this, &s, images = std::move(images), options, matcher, generation] {
        const wp1::SearchRun run = wp1::SearchImages(
            images, *matcher, options,
            [this, generation](const wp1::SearchProgress& p, const wp1::ImageHits& hits) {
                // The hits go to the window's thread; the list is filled there.
                QMetaObject::invokeMethod(
                    this,
                    [this, p, hits, generation] {
                        SearchParts& parts = *search_;
                        // Stale hits from a search that ClearSearch or a newer search replaced are
                        // not shown or counted.
                        if (parts.generation != generation) return;
                        // An image that could not be read gets a red row holding no data roles, so
                        // lb_searchHitsClick ignores it.
                        if (hits.outcome.grade == wp1::Grade::Fatal) {
                            ++parts.problems;
                            auto* item = new QListWidgetItem(
                                ToQ(hits.image.filename().u16string()) + QStringLiteral(": ") +
                                    ToQ(hits.outcome.messages.empty() ? u"not searched" : hits.outcome.messages.front()),
                                lb_searchHits);
                            item->setForeground(Qt::red);
                            // Enabled but not selectable: the row cannot be picked as current.
                            item->setFlags(Qt::ItemIsEnabled);
                            item->setToolTip(item->text());
                        }
                        for (const wp1::DocumentHits& doc : hits.documents) {
                            // A document counts once if it has at least one hit, however many
                            // lines match in it.
                            if (!doc.hits.empty()) ++parts.documents;
                            for (const std::size_t h : doc.hits) {
                                // doc.hits are indexes into doc.lines.
                                const wp1::DocumentLine& line = doc.lines[h];
                                QString where;
                                if (line.place == wp1::LinePlace::Text)
                                    where = (line.page > 1 ? QStringLiteral("p%1:").arg(line.page) : QString()) +
                                            QString::number(line.number);
                                else
                                    where = QString::fromLatin1(wp1::LinePlaceName(line.place));
                                auto* item = new QListWidgetItem(
                                    ToQ(hits.image.filename().u16string()) + QStringLiteral(" [") + ToQ(doc.name) +
                                        QStringLiteral("] ") + where + QStringLiteral(": ") + ToQ(line.text).trimmed(),
                                    lb_searchHits);
                                item->setToolTip(item->text());
                                // These four values are all lb_searchHitsClick needs to reopen the
                                // hit: the full image path, the document's slot, the place and the
                                // screen line.
                                item->setData(kImageRole, ToQ(hits.image.u16string()));
                                item->setData(kSlotRole, static_cast<int>(doc.slot));
                                item->setData(kPlaceRole, static_cast<int>(line.place));
                                item->setData(kLineRole, static_cast<int>(line.screenLine));
                                ++parts.lines;
                            }
                        }
                        // The bar takes the image count the core reports with each image.
                        pb_search->setValue(static_cast<int>(p.image));
                    },
                    Qt::QueuedConnection);
            },
            [&s] { return s.cancel.load(); });
        const bool cancelled = run.cancelled;
        // Posted after SearchImages returns, cancelled or not, so running and the buttons are
        // always restored.
        QMetaObject::invokeMethod(
            this,
            [this, cancelled, generation] {
                SearchParts& parts = *search_;
                // Restored before the generation test, so after ClearSearch the Find button comes
                // back even though no status is written.
                parts.running = false;
                btn_search->setEnabled(true);
                btn_searchCancel->setEnabled(false);
                if (parts.generation != generation) return;
                QString status = Counted(parts.lines, "line") + QStringLiteral(" in ") + Counted(parts.documents, "document");
                // Example: 3 lines in 1 document, 2 unreadable images, cancelled gives "3 lines in
                // 1 document, 2 images not searched (cancelled)"; 0 hits and no problems gives
                // "nothing found".
                if (parts.lines == 0) status = QStringLiteral("nothing found");
                if (parts.problems) status += QStringLiteral(", ") + Counted(parts.problems, "image") + QStringLiteral(" not searched");
                if (cancelled) status += QStringLiteral(" (cancelled)");
                lb_searchStatus->setText(status);
            },
            Qt::QueuedConnection);
    });
}

// Does not join: running stays true until the old worker's final lambda arrives, and a Find before
// that is ignored.
void TForm1::ClearSearch() {
    SearchParts& s = *search_;
    if (s.running) s.cancel = true;
    ++s.generation;
    lb_searchHits->clear();
    lb_searchStatus->clear();
    pb_search->setRange(0, 1);
    pb_search->setValue(0);
}

// Only raises the flag; the buttons and the status change when the worker's final lambda arrives.
void TForm1::btn_searchCancelClick(QObject*) {
    search_->cancel = true;
}

void TForm1::lb_searchHitsClick(int row) {
    const QListWidgetItem* item = lb_searchHits->item(row);
    // Problem rows and rows without data are ignored.
    if (!item || !item->data(kImageRole).isValid()) return;
    const QString image = item->data(kImageRole).toString();
    const std::size_t slot = static_cast<std::size_t>(item->data(kSlotRole).toInt());
    const auto place = static_cast<wp1::LinePlace>(item->data(kPlaceRole).toInt());
    const int line = item->data(kLineRole).toInt();
    // The row's values are copied out before the user is asked about unsaved edits and before the
    // image is opened.
    if (!MayDropScreenEdits()) return;
    if (!OpenPath(image)) return;
    const auto& rows = Session().Page().lb_image;
    // Looks for the document row with the hit's slot in the opened image's list; if none matches,
    // the image stays open with nothing selected.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != wp1::RowKind::Document || rows[i].slot != slot) continue;
        lb_image->setCurrentRow(static_cast<int>(i));
        lb_imageClick(nullptr);
        // Header hits go to RichEdit2, footer hits to RichEdit3, all others to the main text
        // RichEdit1.
        wp1::gui::RichTextEdit* edit = place == wp1::LinePlace::Header   ? RichEdit2
                                       : place == wp1::LinePlace::Footer ? RichEdit3
                                                                         : RichEdit1;
        edit->setFocus();
        edit->SelectLine(line);
        // Only the main text's view is refreshed after moving the selection.
        if (edit == RichEdit1) ScreenRefresh();
        return;
    }
}
