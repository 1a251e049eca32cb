// The damage of the open disk image in the window: damaged documents marked
// in the document list (a colour and a tooltip telling the damage), the
// screen lines that come from damaged blocks tinted, and the Tools panel's
// "Merge reads..." that merges several reads of one disk into a new image.
// The reader's log is taken from beside the image (NAME.log), as a capture
// leaves it.
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Unit1.h"
#include "base/FileIo.h"
#include "base/wbasic.h"
#include "capture/ReadsMerge.h"
#include "capture/SectorLog.h"
#include "convert/DiskCheck.h"
#include "view/widgets/FileBrowser.h"
#include "view/widgets/RichTextEdit.h"

namespace {

namespace fs = std::filesystem;

const QColor kDamagedRow(220, 60, 60);
const QColor kUnreadableRow(150, 150, 150);
const QColor kDamagedLine(110, 0, 0);

// The reader's log beside the image: its facts, or none when there is no
// log or it cannot be read (the damage the image itself shows stays).
wp1::SectorFacts FactsBeside(const fs::path& image, const wp1::DiskGeometry& geometry) {
    const fs::path log = wp1::LogBeside(image);
    if (!wp1::PathExists(log)) return {};
    wp1::LoadedSectorLog read = wp1::LoadSectorLog(log, geometry);
    return read.facts ? std::move(*read.facts) : wp1::SectorFacts{};
}

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// A name for the merged image beside the first read that nothing has yet:
// "001.merged.img", "001.merged2.img", ... (each with its report "….txt").
fs::path FreeMergedName(const fs::path& first) {
    const fs::path folder = first.parent_path();
    const std::u16string stem = first.stem().u16string();
    for (int n = 1; n < 1000; ++n) {
        const std::u16string suffix = n == 1 ? u"" : wp1::U16(std::to_string(n));
        const fs::path image = folder / (stem + u".merged" + suffix + u".img");
        fs::path report = image;
        report.replace_extension(".txt");
        if (!wp1::PathExists(image) && !wp1::PathExists(report)) return image;
    }
    return {};
}

}  // namespace

void TForm1::AddDamageTools(QWidget* panel) {
    auto* v = qobject_cast<QVBoxLayout*>(panel->layout());
    btn_mergeReads = new QPushButton(QStringLiteral("Merge reads…"), panel);
    btn_mergeReads->setObjectName(QStringLiteral("btn_mergeReads"));
    btn_mergeReads->setToolTip(QStringLiteral("Merge several reads of one disk into a new image, block by block"));
    chk_tintDamage = new QCheckBox(QStringLiteral("tint damaged lines"), panel);
    chk_tintDamage->setObjectName(QStringLiteral("chk_tintDamage"));
    chk_tintDamage->setChecked(true);
    // Above the log memo, which takes the rest of the panel.
    const int at = v ? v->count() - 1 : 0;
    if (v) {
        v->insertWidget(at, btn_mergeReads);
        v->insertWidget(at + 1, chk_tintDamage);
    }
    connect(btn_mergeReads, &QPushButton::clicked, this, [this] { btn_mergeReadsClick(btn_mergeReads); });
    connect(chk_tintDamage, &QCheckBox::toggled, this, [this] { TintDamagedLines(); });
}

void TForm1::MarkDamagedDocuments() {
    damage_.reset();
    const wp1::ConvertPage& p = session_->Page();
    const auto& image = session_->Image();
    if (!image || !p.btn_image || !p.lb_image_visible) return;
    auto check = std::make_shared<wp1::ImageCheck>(
        wp1::CheckImage(*image, FactsBeside(p.selectedFile, image->Geometry())));
    for (int i = 0; i < lb_image->count(); ++i) {
        QListWidgetItem* item = lb_image->item(i);
        const int row = item->data(Qt::UserRole).toInt();
        if (row < 0 || static_cast<std::size_t>(row) >= p.lb_image.size() || !p.lb_image[row].slot) continue;
        for (const wp1::DocumentCheck& d : check->documents) {
            if (d.read.slot != *p.lb_image[row].slot || d.health == wp1::DocumentHealth::Whole) continue;
            item->setForeground(d.health == wp1::DocumentHealth::Unreadable ? kUnreadableRow : kDamagedRow);
            QString tip = QString::fromLatin1(wp1::HealthName(d.health)) + QStringLiteral(": ") + Q(d.Brief());
            for (const std::u16string& m : d.read.outcome.messages) tip += QStringLiteral("\n") + Q(m);
            item->setToolTip(tip);
        }
    }
    damage_ = std::move(check);
}

void TForm1::TintDamagedLines() {
    std::vector<std::pair<int, int>> lines;
    const wp1::ConvertPage& p = session_->Page();
    if (damage_ && p.btn_image && p.selectedSlot && chk_tintDamage && chk_tintDamage->isChecked())
        for (const wp1::DocumentCheck& d : damage_->documents) {
            if (d.read.slot != *p.selectedSlot) continue;
            // Gutter lines count from 1; the screen's lines from 0.
            for (const wp1::DamagedBlock& b : d.damaged)
                if (b.lines) lines.emplace_back(static_cast<int>(b.lines->first) - 1, static_cast<int>(b.lines->last) - 1);
        }
    RichEdit1->TintLines(lines, kDamagedLine);
}

void TForm1::btn_mergeReadsClick(QObject*) {
    const QString folder = FileListBox1 ? FileListBox1->Directory() : QString();
    const QStringList files = chooseReadsHook ? chooseReadsHook()
                                              : QFileDialog::getOpenFileNames(this, QStringLiteral("Choose the reads of one disk"),
                                                                              folder, QStringLiteral("Disk images (*.img)"));
    if (files.isEmpty()) return;
    if (files.size() < 2) {
        ShowMessage(QStringLiteral("Choose two reads or more of the same disk."));
        return;
    }
    wp1::ReadsMergeRequest request;
    for (const QString& f : files) request.reads.push_back({fs::path(f.toStdU16String()), std::nullopt, {}});
    request.image = FreeMergedName(request.reads.front().image);
    if (request.image.empty()) {
        ShowError(QStringLiteral("No free name for the merged image beside ") + files.front());
        return;
    }
    request.report = request.image;
    request.report.replace_extension(".txt");
    request.form = wp1::MergeReportForm::Text;
    const wp1::ReadsMergeOutcome merged = wp1::MergeReadFiles(request);
    if (!merged.ok) {
        ShowError(QString::fromStdString(merged.error));
        return;
    }
    for (const std::string& line : merged.lines) memo_convLog->appendPlainText(QString::fromStdString(line));
    OpenPath(QString::fromStdU16String(request.image.u16string()));
}
