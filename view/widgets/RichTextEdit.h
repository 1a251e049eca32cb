// A text box of the WP-1 screen: shows a RichDocument (fonts, sizes, bold,
// italic, underline, super/subscript, colours, alignment, indents, tab stops)
// and reads the user's edits back into one.
//
// One screen line is one line of the box: a soft line break (U+000B in the
// model) becomes a line separator inside its block, a paragraph a block. With
// a fixed line height set, every line of every box has the same height, so the
// gutters beside the text line up with it line for line.
#pragma once

#include <QColor>
#include <QTextEdit>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "view/RichText.h"

namespace wp1::gui {

class RichTextEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit RichTextEdit(QWidget* parent = nullptr);

    // Maps a font name of the document to an installed family (the document
    // keeps its names). Identity while unset.
    std::function<QString(const QString&)> resolveFamily;

    // Every line this many pixels high (0: the fonts decide).
    void SetFixedLineHeight(int pixels);
    int FixedLineHeight() const { return fixedLineHeight_; }

    // Replaces the content with the document; the caret goes to the start.
    // The box counts as unedited afterwards (document()->isModified()).
    void SetRichDocument(const RichDocument& doc);
    // The content as a document: formats of loaded text are kept exactly,
    // typed text takes the format of the text it was typed into.
    RichDocument ToRichDocument() const;

    // Alignment of the lines SetLines writes.
    void SetLineAlignment(Qt::Alignment a) { lineAlignment_ = a; }

    // Plain lines in the box's own font (the gutters), many to a block.
    void SetLines(const std::vector<std::u16string>& lines);
    void SetLines(const QStringList& lines);

    // Screen lines and the caret, counted from 0.
    int LineCount() const;
    int CaretLine() const;
    int CaretColumn() const;
    // The text of one screen line (without its break).
    QString LineText(int line) const;

    // The first line whose top is at or above the top of the view, and how
    // many pixels of it are scrolled out of sight.
    int FirstVisibleLine(int* pixelsHidden = nullptr) const;
    // Scrolls so that the line is the first visible one, hidden by the given
    // pixels (clamped to the scroll range).
    void ScrollLineToTop(int line, int pixelsHidden = 0);
    // Puts the caret at the start of the line and scrolls just far enough to
    // show it.
    void PutCaretOnLine(int line);
    // Selects the screen line (its text, without the line end) and shows it.
    void SelectLine(int line);
    // Top of a line in document pixels.
    qreal LineTop(int line) const;

public:
    // Lays lines out within a page of this many pixels, so that centred and
    // right-aligned lines stand where they stand on paper whatever the
    // widget's width; lines never wrap. 0 lays them out in the widget's width.
    void SetPageWidth(int pixels);
    // Paints the background of the screen lines first..last (from 0, both
    // included) of each range across the whole width; an empty list removes
    // the tint. Only the look changes: the text and its formats stay.
    void TintLines(const std::vector<std::pair<int, int>>& ranges, const QColor& colour);
    // The ranges tinted last.
    const std::vector<std::pair<int, int>>& TintedLines() const { return tinted_; }

signals:
    void keyReleased(int key);
    void clicked();

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QTextCursor CursorAtLine(int line) const;
    void ApplyLineHeight();
    // A new, empty document with this box's settings (font, margin, text
    // options), not yet shown: filling it costs no layout.
    QTextDocument* BlankDocument() const;
    void FillLines(const std::vector<QStringView>& lines);
    // Shows a filled document in place of the current one, caret at the
    // start. The box lays out only what is in view at once; the rest follows
    // in the event loop or as soon as a line below is asked for.
    void ShowDocument(QTextDocument* filled);

    int fixedLineHeight_ = 0;
    std::vector<std::pair<int, int>> tinted_;
    Qt::Alignment lineAlignment_ = Qt::AlignLeft;
    std::vector<CharFormat> charFormats_;
    std::vector<ParagraphFormat> paraFormats_;
    std::vector<FontEntry> fonts_;
    std::vector<RgbColor> colors_;
    int codePage_ = 1252;
    bool loadedEmpty_ = false;
};

}  // namespace wp1::gui
