/*
 * Carries a RichDocument into a QTextDocument and back, and answers questions about screen lines.
 * The model's formats are kept in side vectors, and their indices ride on the Qt formats, so
 * ToRichDocument recovers exactly what was loaded. Each fill builds a fresh, unshown document with
 * BlankDocument and swaps it in with ShowDocument. A screen line is a block or a part of one
 * between line separators. LinesIn, CursorAtLine and LineTop underlie every line query, scroll and
 * selection below.
 */
#include "view/widgets/RichTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <optional>

namespace wp1::gui {

namespace {

// Where the model's formats ride along in the Qt document, so that edits can
// be read back without loss.
constexpr int kCharFormatIndex = QTextFormat::UserProperty + 1;
constexpr int kParaFormatIndex = QTextFormat::UserProperty + 2;

constexpr qreal kTwipsPerPixel = 15.0;  // 1440 twips an inch at 96 pixels an inch

// Soft breaks of the model become Qt line separators, so a soft-broken paragraph stays one block
// holding several screen lines.
QString ToQt(const std::u16string& s) {
    QString q = QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
    q.replace(QChar(kSoftBreak), QChar::LineSeparator);
    return q;
}

// The reverse of ToQt for fragment text: the QString's UTF-16 units are copied one to one before
// the separators are swapped back.
std::u16string FromQt(const QString& q) {
    std::u16string s(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<std::size_t>(q.size()));
    std::replace(s.begin(), s.end(), static_cast<char16_t>(QChar::LineSeparator), kSoftBreak);
    // QTextDocument hands out paragraph separators inside fragments only for
    // pasted text; they are line breaks there too.
    std::replace(s.begin(), s.end(), static_cast<char16_t>(QChar::ParagraphSeparator), kSoftBreak);
    return s;
}

// Lines of a gutter per block of its document.
constexpr std::size_t kLinesPerBlock = 64;

// A block's screen lines are its line separators plus one. An empty block still counts as one
// line, which LineCount, CaretLine and CursorAtLine all rely on.
int LinesIn(const QTextBlock& b) {
    return static_cast<int>(b.text().count(QChar::LineSeparator)) + 1;
}

// Left, or any value outside the listed cases, ends at Qt::AlignLeft.
Qt::Alignment ToQt(Alignment a) {
    switch (a) {
    case Alignment::Centre: return Qt::AlignHCenter;
    case Alignment::Right: return Qt::AlignRight;
    case Alignment::Justify: return Qt::AlignJustify;
    case Alignment::Left: break;
    }
    return Qt::AlignLeft;
}

}  // namespace

// Starts without any wrapping until SetPageWidth fixes a layout width. Tab keys insert tabs
// instead of moving focus.
RichTextEdit::RichTextEdit(QWidget* parent) : QTextEdit(parent) {
    setLineWrapMode(QTextEdit::NoWrap);
    setAcceptRichText(false);  // pasted text takes the format around it
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
}

// A positive width fixes the layout width but turns word wrap off, so a long line runs past the
// page rather than breaking. Each setter is called only when its value changes. Zero or a negative
// width returns to the widget's own width.
void RichTextEdit::SetPageWidth(int pixels) {
    if (pixels > 0) {
        if (lineWrapMode() != QTextEdit::FixedPixelWidth) setLineWrapMode(QTextEdit::FixedPixelWidth);
        if (lineWrapColumnOrWidth() != pixels) setLineWrapColumnOrWidth(pixels);
        setWordWrapMode(QTextOption::NoWrap);
    } else if (lineWrapMode() != QTextEdit::NoWrap) {
        setLineWrapMode(QTextEdit::NoWrap);
    }
}

// Negative heights count as 0. An unchanged value returns before touching any block.
void RichTextEdit::SetFixedLineHeight(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels == fixedLineHeight_) return;
    fixedLineHeight_ = pixels;
    ApplyLineHeight();
}

// Rewrites every block's line height in one edit block. A block gets a fixed height, or 100%
// proportional height when the fixed height is 0. The modified flag is read first and restored
// last, because setBlockFormat is an edit and would mark the text edited.
void RichTextEdit::ApplyLineHeight() {
    // Only the look changes: an unedited text stays unedited.
    const bool edited = document()->isModified();
    QTextCursor c(document());
    c.beginEditBlock();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QTextCursor bc(b);
        QTextBlockFormat f = b.blockFormat();
        if (fixedLineHeight_ > 0)
            f.setLineHeight(fixedLineHeight_, QTextBlockFormat::FixedHeight);
        else
            f.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        bc.setBlockFormat(f);
    }
    c.endEditBlock();
    document()->setModified(edited);
}

// The new document's parent is this box, which is how ShowDocument later tells it from Qt's own
// first document. Undo is off while it is filled, so the fill records no undo steps; ShowDocument
// copies the old document's setting back.
QTextDocument* RichTextEdit::BlankDocument() const {
    const QTextDocument* now = document();
    auto* d = new QTextDocument(const_cast<RichTextEdit*>(this));
    d->setUndoRedoEnabled(false);
    d->setDefaultFont(now->defaultFont());
    d->setDefaultTextOption(now->defaultTextOption());
    d->setDocumentMargin(now->documentMargin());
    d->setIndentWidth(now->indentWidth());
    d->setUseDesignMetrics(now->useDesignMetrics());
    d->setDefaultCursorMoveStyle(now->defaultCursorMoveStyle());
    // No page yet: the layout Qt makes for the document when it is shown
    // waits for the box to set the page, instead of laying out for a page
    // of no width first.
    d->setPageSize(QSizeF(0, 0));
    return d;
}

void RichTextEdit::ShowDocument(QTextDocument* filled) {
    QTextDocument* before = document();
    filled->setUndoRedoEnabled(before->isUndoRedoEnabled());
    // The box's first document belongs to Qt and goes with the swap; the
    // ones made here are this box's children.
    const bool ours = before->parent() == this;
    // Tinted lines were lines of the document that goes.
    if (!tinted_.empty()) TintLines({}, QColor());
    // A text just shown counts as unedited.
    filled->setModified(false);
    setDocument(filled);
    // The old document is deleted only after setDocument has moved the box to the new one.
    if (ours) delete before;
}

// Every paragraph's and run's model format is appended to paraFormats_ or charFormats_, and its
// position is stored as a property on the Qt format. The first paragraph reuses the document's
// initial block instead of inserting one, which keeps exactly one block per paragraph.
void RichTextEdit::SetRichDocument(const RichDocument& doc) {
    charFormats_.clear();
    paraFormats_.clear();
    fonts_ = doc.fonts;
    colors_ = doc.colors;
    codePage_ = doc.defaultCodePage;
    // Lets ToRichDocument give back no paragraphs, rather than one empty paragraph, while a
    // document loaded empty is still empty.
    loadedEmpty_ = doc.paragraphs.empty();

    // A font's installed family is looked up once per document, not per run.
    std::map<int, std::optional<QString>> families;
    // try_emplace adds an empty entry on the first lookup of a number. A number missing from the
    // font table, or one with an empty name, is therefore cached as nullopt, and its runs keep the
    // default family.
    auto family = [&](int number) -> const std::optional<QString>& {
        auto [at, added] = families.try_emplace(number);
        if (added)
            for (const FontEntry& f : doc.fonts)
                if (f.number == number) {
                    const QString name = QString::fromStdU16String(f.name);
                    if (!name.isEmpty()) at->second = resolveFamily ? resolveFamily(name) : name;
                    break;
                }
        return at->second;
    };
    auto color = [&](int index, QColor& out) {
        // Negative or too large indices leave the colour unset, so the run keeps the document's
        // colour.
        if (index < 0 || static_cast<std::size_t>(index) >= doc.colors.size()) return false;
        const RgbColor& c = doc.colors[static_cast<std::size_t>(index)];
        out = QColor(c.r, c.g, c.b);
        return true;
    };

    QTextDocument* d = BlankDocument();
    QTextCursor cur(d);
    // One edit: the cursor does not look for its place after each insert.
    cur.beginEditBlock();
    bool first = true;
    for (const Paragraph& p : doc.paragraphs) {
        QTextBlockFormat bf;
        bf.setAlignment(ToQt(p.format.alignment));
        // For example, a 720-twip indent gives 720 / 15 = 48 pixels.
        bf.setLeftMargin(p.format.leftIndentTwips / kTwipsPerPixel);
        QList<QTextOption::Tab> tabs;
        for (std::size_t i = 0; i < p.format.tabStopsTwips.size(); ++i) {
            // A stop whose decimal flag is missing counts as a left tab. A decimal stop aligns on
            // '.'.
            const bool decimal = i < p.format.tabStopsDecimal.size() && p.format.tabStopsDecimal[i];
            tabs.append(QTextOption::Tab(p.format.tabStopsTwips[i] / kTwipsPerPixel,
                                         decimal ? QTextOption::DelimiterTab : QTextOption::LeftTab,
                                         decimal ? QChar('.') : QChar()));
        }
        bf.setTabPositions(tabs);
        // Proportional height is the default of a fresh block format, so only a fixed height needs
        // setting.
        if (fixedLineHeight_ > 0) bf.setLineHeight(fixedLineHeight_, QTextBlockFormat::FixedHeight);
        // The value is the index the format gets in paraFormats_ on the next line, for example 0
        // for the first paragraph.
        bf.setProperty(kParaFormatIndex, static_cast<int>(paraFormats_.size()));
        paraFormats_.push_back(p.format);
        if (first) {
            cur.setBlockFormat(bf);
            first = false;
        } else {
            cur.insertBlock(bf);
        }
        for (const Run& r : p.runs) {
            QTextCharFormat cf;
            if (const std::optional<QString>& name = family(r.format.font)) cf.setFontFamilies({*name});
            // Sizes are in half points, so 24 gives 12 pt. A size of 0 or less gives 10 pt.
            cf.setFontPointSize(r.format.sizeHalfPoints > 0 ? r.format.sizeHalfPoints / 2.0 : 10.0);
            // Typewriter text needs no shaping; skipping it makes loading a
            // long document several times faster.
            cf.setFontStyleStrategy(QFont::PreferNoShaping);
            cf.setFontWeight(r.format.bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(r.format.italic);
            cf.setFontUnderline(r.format.underline);
            if (r.format.vpos == VerticalPosition::Super)
                cf.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            else if (r.format.vpos == VerticalPosition::Sub)
                cf.setVerticalAlignment(QTextCharFormat::AlignSubScript);
            QColor c;
            if (color(r.format.foreground, c)) cf.setForeground(c);
            if (color(r.format.background, c)) cf.setBackground(c);
            cf.setProperty(kCharFormatIndex, static_cast<int>(charFormats_.size()));
            charFormats_.push_back(r.format);
            // Text typed later inside or beside this run takes cf along with its index, which is
            // how typed text gets the format of the text around it.
            cur.insertText(ToQt(r.text), cf);
        }
    }
    cur.endEditBlock();
    ShowDocument(d);
}

// Walks the blocks and their fragments and maps each one back through its stored index. A missing
// or out-of-range index falls back to the first loaded format, or to a default one when nothing
// was loaded. Neighbouring fragments with equal formats are merged into one run.
RichDocument RichTextEdit::ToRichDocument() const {
    RichDocument doc;
    doc.fonts = fonts_;
    doc.colors = colors_;
    doc.defaultCodePage = codePage_;
    if (loadedEmpty_ && document()->isEmpty()) return doc;

    const CharFormat fallbackChar = charFormats_.empty() ? CharFormat{} : charFormats_.front();
    const ParagraphFormat fallbackPara = paraFormats_.empty() ? ParagraphFormat{} : paraFormats_.front();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        Paragraph p;
        const QVariant pi = b.blockFormat().property(kParaFormatIndex);
        const int pidx = pi.isValid() ? pi.toInt() : -1;
        p.format = pidx >= 0 && static_cast<std::size_t>(pidx) < paraFormats_.size()
                       ? paraFormats_[static_cast<std::size_t>(pidx)]
                       : fallbackPara;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QVariant ci = frag.charFormat().property(kCharFormatIndex);
            const int cidx = ci.isValid() ? ci.toInt() : -1;
            const CharFormat f = cidx >= 0 && static_cast<std::size_t>(cidx) < charFormats_.size()
                                     ? charFormats_[static_cast<std::size_t>(cidx)]
                                     : fallbackChar;
            std::u16string text = FromQt(frag.text());
            if (!p.runs.empty() && p.runs.back().format == f)
                p.runs.back().text += text;
            else
                p.runs.push_back(Run{std::move(text), f});
        }
        doc.paragraphs.push_back(std::move(p));
    }
    return doc;
}

// Both overloads only build views of the caller's strings. FillLines copies the text into the
// document before they return.
void RichTextEdit::SetLines(const std::vector<std::u16string>& lines) {
    std::vector<QStringView> views;
    views.reserve(lines.size());
    for (const auto& l : lines) views.emplace_back(l.data(), static_cast<qsizetype>(l.size()));
    FillLines(views);
}

void RichTextEdit::SetLines(const QStringList& lines) {
    std::vector<QStringView> views;
    views.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& l : lines) views.emplace_back(l);
    FillLines(views);
}

void RichTextEdit::FillLines(const std::vector<QStringView>& lines) {
    charFormats_.clear();
    paraFormats_.clear();
    loadedEmpty_ = lines.empty();
    // Lines go in blocks of kLinesPerBlock, joined by line separators: a
    // block per line costs far more to lay out, one block for all lines has
    // to be laid out whole before any of it is shown.
    QTextBlockFormat bf;
    bf.setAlignment(lineAlignment_);
    if (fixedLineHeight_ > 0) bf.setLineHeight(fixedLineHeight_, QTextBlockFormat::FixedHeight);
    QTextDocument* d = BlankDocument();
    QTextCursor cur(d);
    cur.beginEditBlock();
    cur.setBlockFormat(bf);
    QString block;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Inside a block, lines are joined by separators. At every multiple of 64 after the first,
        // the finished text is inserted and a new block with the same format begins.
        if (i % kLinesPerBlock != 0)
            block += QChar::LineSeparator;
        else if (i > 0) {
            cur.insertText(block);
            cur.insertBlock(bf);
            block.clear();
        }
        const qsizetype at = block.size();
        block += lines[i];
        // Only the part just appended is scanned. Soft breaks in it become spaces, so each given
        // line stays exactly one screen line.
        std::replace(block.begin() + at, block.end(), QChar(kSoftBreak), QChar(' '));
    }
    // Inserts the last, possibly partial block. With no lines this inserts empty text, which
    // leaves one empty block.
    cur.insertText(block);
    cur.endEditBlock();
    ShowDocument(d);
}

// Never below 1, since a document always has at least one block.
int RichTextEdit::LineCount() const {
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) n += LinesIn(b);
    return n;
}

// Adds the lines of every block before the caret's block to the separators before the caret in its
// own block. For example, a caret after one separator in the third 64-line block gives 128 + 1 =
// 129.
int RichTextEdit::CaretLine() const {
    const QTextCursor c = textCursor();
    const QTextBlock cb = c.block();
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && b != cb; b = b.next()) n += LinesIn(b);
    const QString before = cb.text().left(c.positionInBlock());
    return n + static_cast<int>(before.count(QChar::LineSeparator));
}

// Counts the characters after the last separator before the caret, or from the block start when
// there is none.
int RichTextEdit::CaretColumn() const {
    const QTextCursor c = textCursor();
    const QString before = c.block().text().left(c.positionInBlock());
    const qsizetype sep = before.lastIndexOf(QChar::LineSeparator);
    return static_cast<int>(sep < 0 ? before.size() : before.size() - sep - 1);
}

// Each tinted line is an extra selection with an empty cursor and FullWidthSelection, so the
// background spans the whole line. Lines are clipped to 0..LineCount()-1, and a range with first >
// last adds nothing. tinted_ keeps the ranges as given, and setExtraSelections replaces every
// earlier tint.
void RichTextEdit::TintLines(const std::vector<std::pair<int, int>>& ranges, const QColor& colour) {
    tinted_ = ranges;
    QList<QTextEdit::ExtraSelection> marks;
    const int count = LineCount();
    for (const auto& [first, last] : ranges) {
        for (int line = std::max(first, 0); line <= last && line < count; ++line) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = CursorAtLine(line);
            mark.cursor.clearSelection();
            mark.format.setBackground(colour);
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks.push_back(mark);
        }
    }
    setExtraSelections(marks);
}

// Finds the block that holds the line by adding up LinesIn, then steps past line - n separators
// inside it. A line past the end gives the start of the document's last visual line. A negative
// line gives the first block's start.
QTextCursor RichTextEdit::CursorAtLine(int line) const {
    int n = 0;
    QTextBlock b = document()->begin();
    for (; b.isValid(); b = b.next()) {
        const int lines = LinesIn(b);
        if (line < n + lines) break;
        n += lines;
    }
    if (!b.isValid()) {
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::StartOfLine);
        return c;
    }
    QTextCursor c(b);
    const QString text = b.text();
    int skip = std::max(0, line - n);
    qsizetype pos = 0;
    while (skip-- > 0) {
        const qsizetype sep = text.indexOf(QChar::LineSeparator, pos);
        if (sep < 0) break;
        pos = sep + 1;
    }
    c.setPosition(b.position() + static_cast<int>(pos));
    return c;
}

// The text runs from the line's start to the next separator or to the block's end.
QString RichTextEdit::LineText(int line) const {
    const QTextCursor c = CursorAtLine(line);
    const QString text = c.block().text();
    const qsizetype start = c.positionInBlock();
    qsizetype end = text.indexOf(QChar::LineSeparator, start);
    if (end < 0) end = text.size();
    return text.mid(start, end - start);
}

// Adds the block's top in the document layout to the y of the layout line that holds the cursor
// position. A block with no laid-out lines falls back to its own top.
qreal RichTextEdit::LineTop(int line) const {
    const QTextCursor c = CursorAtLine(line);
    const QTextBlock b = c.block();
    const qreal blockTop = document()->documentLayout()->blockBoundingRect(b).top();
    const QTextLayout* layout = b.layout();
    if (!layout || layout->lineCount() == 0) return blockTop;
    const QTextLine l = layout->lineForTextPosition(c.positionInBlock());
    return blockTop + (l.isValid() ? l.y() : 0.0);
}

int RichTextEdit::FirstVisibleLine(int* pixelsHidden) const {
    const int y = verticalScrollBar()->value();
    // Lines are found by their top; the view starts at the scroll value.
    // The search widens from the first line down, so that only the lines
    // down to the view need a layout.
    const int last = std::max(0, LineCount() - 1);
    int lo = 0, hi = last;
    for (int step = 1; lo < last; step *= 2) {
        const int probe = std::min(last, lo + step);
        // The 0.5 lets a fractional line top that rounds to the scroll value count as at the top.
        if (LineTop(probe) > y + 0.5) {
            hi = probe - 1;
            break;
        }
        lo = probe;
    }
    while (lo < hi) {  // last line whose top <= y
        // The midpoint rounds up, so lo moves whenever the test passes and the loop always ends.
        const int mid = (lo + hi + 1) / 2;
        if (LineTop(mid) <= y + 0.5)
            lo = mid;
        else
            hi = mid - 1;
    }
    // How far the view's top lies below that line's top, rounded and never negative.
    if (pixelsHidden) *pixelsHidden = std::max(0, y - static_cast<int>(LineTop(lo) + 0.5));
    return lo;
}

// The line is clamped into range first, and the target value then into the scroll bar's range, so
// a line near the end may not reach the top.
void RichTextEdit::ScrollLineToTop(int line, int pixelsHidden) {
    const int lines = LineCount();
    if (lines <= 0) return;
    line = std::clamp(line, 0, lines - 1);
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(std::clamp(static_cast<int>(LineTop(line) + 0.5) + pixelsHidden, bar->minimum(), bar->maximum()));
}

void RichTextEdit::PutCaretOnLine(int line) {
    setTextCursor(CursorAtLine(std::max(0, line)));
    ensureCursorVisible();
}

// The anchor stays at the line's start and the cursor moves to the separator or the block's end,
// so the selection leaves the line break out.
void RichTextEdit::SelectLine(int line) {
    QTextCursor c = CursorAtLine(std::max(0, line));
    const QString text = c.block().text();
    qsizetype end = text.indexOf(QChar::LineSeparator, c.positionInBlock());
    if (end < 0) end = text.size();
    c.setPosition(c.block().position() + static_cast<int>(end), QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

// The key is signalled only after QTextEdit has handled it, so listeners already see the moved
// caret or the changed text.
void RichTextEdit::keyReleaseEvent(QKeyEvent* e) {
    QTextEdit::keyReleaseEvent(e);
    emit keyReleased(e->key());
}

// Signalled after QTextEdit has handled the release, so the caret has already moved to the click.
void RichTextEdit::mouseReleaseEvent(QMouseEvent* e) {
    QTextEdit::mouseReleaseEvent(e);
    emit clicked();
}

}  // namespace wp1::gui
