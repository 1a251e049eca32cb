#include "convert/PieceLog.h"

#include <algorithm>
#include <memory>

namespace wp1 {

// ---------------------------------------------------------------- the log

void PieceLog::AddChars(std::size_t rtfBegin, std::u16string_view chars, const std::uint8_t* lengths,
                        std::size_t streamBegin, std::size_t streamEnd, int font) {
    if (chars.empty()) return;
    std::size_t rtfLength = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) rtfLength += lengths[i];
    Piece& p = pieces_.emplace_back();
    p.a = font;
    p.rtfBegin = rtfBegin;
    p.rtfLength = rtfLength;
    p.textBegin = text_.size();
    p.textLength = chars.size();
    p.streamBegin = streamBegin;
    p.streamEnd = streamEnd;
    text_ += chars;
    for (std::size_t i = 0; i < chars.size(); ++i)
        lengths_.push_back(static_cast<std::uint8_t>(std::min<std::uint8_t>(lengths[i], 127)));
}

void PieceLog::AddPlainChars(std::size_t rtfBegin, std::u16string_view chars, std::size_t streamBegin,
                             std::size_t streamEnd) {
    if (chars.empty()) return;
    Piece& p = pieces_.emplace_back();
    p.rtfBegin = rtfBegin;
    p.rtfLength = chars.size();
    p.textBegin = text_.size();
    p.textLength = chars.size();
    p.streamBegin = streamBegin;
    p.streamEnd = streamEnd;
    text_ += chars;
    lengths_.resize(lengths_.size() + chars.size(), 1);
}

void PieceLog::AddDecimalTab(Piece& p) {
    // Its blank is written "\'20", the last four characters of its text.
    p.textBegin = text_.size();
    p.textLength = 1;
    text_ += u' ';
    lengths_.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(p.rtfLength, 127)));
}

void PieceLog::Reserve(std::size_t inputSize) {
    // About one piece for every two bytes of dense text (words, codes and
    // accents in turn); the characters of the pieces that are not plain runs
    // are fewer still.
    pieces_.reserve(pieces_.size() + inputSize / 2 + 16);
    text_.reserve(text_.size() + inputSize / 4 + 16);
    lengths_.reserve(lengths_.size() + inputSize / 4 + 16);
}

void PieceLog::Materialize(Piece& p) {
    if (p.kind != PieceKind::Bytes) return;
    const std::size_t textBegin = text_.size();
    for (std::size_t k = 0; k < p.textLength; ++k) {
        const std::uint8_t b = p.bytes[k];
        text_ += p.table->character[b];
        lengths_.push_back(p.table->length[b]);
    }
    p.kind = PieceKind::Chars;
    p.textBegin = textBegin;
    p.bytes = nullptr;
    p.table = nullptr;
}

void PieceLog::Append(const PieceLog& nested, std::size_t rtfOffset, std::size_t streamBegin,
                      std::size_t streamEnd) {
    softBreaks_ += nested.softBreaks_;
    paragraphEnds_ += nested.paragraphEnds_;
    const std::size_t textOffset = text_.size();
    text_ += nested.text_;
    lengths_.insert(lengths_.end(), nested.lengths_.begin(), nested.lengths_.end());
    for (Piece p : nested.pieces_) {
        p.rtfBegin += rtfOffset;
        p.streamBegin = streamBegin;
        p.streamEnd = streamEnd;
        if (p.kind == PieceKind::Bytes) {
            // The nested input lives no longer than the nested call: its
            // characters are copied.
            pieces_.push_back(p);
            Materialize(pieces_.back());
            continue;
        }
        p.textBegin += textOffset;
        pieces_.push_back(p);
    }
}

void PieceLog::Join(const PieceLog& next, std::size_t rtfOffset, std::size_t streamOffset) {
    softBreaks_ += next.softBreaks_;
    paragraphEnds_ += next.paragraphEnds_;
    const std::size_t textOffset = text_.size();
    text_ += next.text_;
    lengths_.insert(lengths_.end(), next.lengths_.begin(), next.lengths_.end());
    for (Piece p : next.pieces_) {
        p.rtfBegin += rtfOffset;
        if (p.kind != PieceKind::Bytes) p.textBegin += textOffset;
        p.streamBegin += streamOffset;
        p.streamEnd += streamOffset;
        pieces_.push_back(p);
    }
}

void PieceLog::Inserted(std::size_t rtf) {
    // The edits of the body happen near its end: walk back from there.
    for (auto it = pieces_.rbegin(); it != pieces_.rend() && it->rtfBegin >= rtf; ++it) ++it->rtfBegin;
}

void PieceLog::Erased(std::size_t rtf, std::size_t count) {
    if (count == 0) return;
    const std::size_t end = rtf + count;
    // The first piece whose text reaches past rtf.
    auto it = std::partition_point(pieces_.begin(), pieces_.end(),
                                   [rtf](const Piece& p) { return p.rtfBegin + p.rtfLength <= rtf; });
    for (; it != pieces_.end(); ++it) {
        Piece& p = *it;
        if (p.rtfBegin >= end) {
            p.rtfBegin -= count;
            continue;
        }
        // The piece overlaps [rtf, end): its characters whose body text lies
        // inside go; a character cut in part keeps what is left of its text.
        const std::size_t oldBegin = p.rtfBegin;
        const std::size_t overlap = std::min(end, oldBegin + p.rtfLength) - std::max(rtf, oldBegin);
        if (p.kind == PieceKind::Bytes) Materialize(p);
        if (p.kind == PieceKind::Chars || p.kind == PieceKind::DecimalTab) {
            std::size_t at = oldBegin;
            for (std::size_t k = 0; k < p.textLength; ++k) {
                std::uint8_t& length = lengths_[p.textBegin + k];
                if (length & kErased) continue;  // taken out before: no text left
                const std::size_t original = length;
                const std::size_t from = std::max(at, rtf), to = std::min(at + original, end);
                if (from < to) {
                    length = static_cast<std::uint8_t>(original - (to - from));
                    if (length == 0) {
                        length = kErased;
                        p.edited = true;
                    }
                }
                at += original;
            }
        }
        p.rtfLength -= overlap;
        p.rtfBegin = oldBegin < rtf ? oldBegin : rtf;
    }
}

// ---------------------------------------------------------------- the part

namespace {

// Limits as a reader of the screen's RTF keeps them: deeper groups share the
// state of the deepest kept one, and a paragraph keeps so many tab stops.
constexpr std::size_t kMaxDepth = 512;
constexpr std::size_t kMaxTabStops = 64;

// Characters appended at the end without first clearing the room they take
// (a string's resize would write each one twice).
class CharBuffer {
public:
    // Room for count more characters at the end: where they go.
    char16_t* Extend(std::size_t count) {
        if (size_ + count > capacity_) Grow(size_ + count);
        char16_t* at = data_.get() + size_;
        size_ += count;
        return at;
    }
    const char16_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

private:
    void Grow(std::size_t needed) {
        const std::size_t capacity = std::max<std::size_t>({needed, capacity_ * 2, 256});
        std::unique_ptr<char16_t[]> data(new char16_t[capacity]);
        std::copy(data_.get(), data_.get() + size_, data.get());
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char16_t[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

struct GroupState {
    CharFormat chr;
    ParagraphFormat para;
    bool decimalTabPending = false;  // "\tqdec" waits for its tab stop
    ParagraphFormat typed;           // the layout as typed (see TypedPart::typedFormats)
};

// Lays the pieces out as the screen's text control does with the body in its
// frame: groups carry formatting in and restore it on leaving, "\pard" resets
// the paragraph's layout, and a paragraph takes the layout in force at its
// last layout word (or at its first text, or when a group closes before its
// text).
class PartBuilder {
public:
    PartBuilder(const BodyLook& look, std::size_t streamSize) : streamSize_(streamSize) {
        // "{\rtf1..." and the body's own group "{\fN\fsN\cbN\cfN ".
        GroupState body;
        body.chr.font = look.font;
        body.chr.sizeHalfPoints = look.sizeHalfPoints;
        body.chr.background = look.background;
        body.chr.foreground = look.foreground;
        stack_ = {GroupState{}, GroupState{}, body};
        depth_ = 2;
    }

    TypedPart Build(const PieceLog& log) {
        Reserve(log);
        for (const Piece& p : log.Pieces()) Step(log, p);
        // The frame's end: "}\par}".
        CloseGroup();
        EndParagraph(false, streamSize_, true);
        CloseGroup();
        // The open paragraph counts when it has text, or when it is the only
        // one (every document has its final paragraph).
        if (hasContent_ || part_.paragraphs.empty()) {
            EndLine(LineEnd::Open, streamSize_);
            TakeRuns(open_.runs);
            TakeLayout();
            part_.paragraphs.push_back(std::move(open_));
            part_.typedFormats.push_back(std::move(openTyped_));
        }
        // The empty line after the last line end is not listed.
        if (!part_.lines.empty()) {
            const TypedLine& last = part_.lines.back();
            if (last.ending != LineEnd::Soft && last.begin == last.end) part_.lines.pop_back();
        }
        return std::move(part_);
    }

private:
    GroupState& State() { return stack_[depth_]; }

    // Room for the part's lines and paragraphs, counted from the breaks of
    // the log, so that they are not moved as they grow.
    void Reserve(const PieceLog& log) {
        const std::size_t paragraphs = log.ParagraphEnds() + 2;
        const std::size_t lines = log.SoftBreaks() + paragraphs;
        part_.lines.reserve(lines);
        part_.paragraphs.reserve(paragraphs);
        part_.typedFormats.reserve(paragraphs);
    }

    void Step(const PieceLog& log, const Piece& p) {
        GroupState& s = State();
        switch (p.kind) {
        case PieceKind::Chars: {
            std::u16string_view text = log.Text(p);
            std::u16string kept;
            if (p.edited) {
                for (std::size_t k = 0; k < text.size(); ++k)
                    if (!log.ErasedChar(p, k)) kept += text[k];
                text = kept;
            }
            if (text.empty()) break;  // all taken out as fill
            CharsIn(text, p.a);
            break;
        }
        case PieceKind::Bytes: BytesText(p.bytes, p.textLength, *p.table); break;
        case PieceKind::DecimalTab:
            // "\tqdec" is a layout word: the paragraph takes the layout in force.
            s.decimalTabPending = true;
            ParaChanged();
            if (log.ErasedChar(p, 0)) break;
            part_.decimalTabs.push_back({part_.paragraphs.size(), openLength_});
            Text(log.Text(p));
            break;
        case PieceKind::SoftBreak:
            Text(std::u16string_view(&kSoftBreak, 1));
            EndLine(LineEnd::Soft, p.streamEnd);
            break;
        case PieceKind::ParagraphEnd: EndParagraph(false, p.streamEnd, false); break;
        case PieceKind::PageBreak: EndParagraph(true, p.streamEnd, false); break;
        case PieceKind::ParagraphReset:
            s.para = ParagraphFormat{};
            s.decimalTabPending = false;
            // As typed, a format record starts afresh; a line start only
            // restores the record's alignment.
            if (p.a != 0) {
                s.typed = ParagraphFormat{};
                recordJustifies_ = p.b != 0;
            } else {
                s.typed.alignment = recordJustifies_ ? Alignment::Justify : Alignment::Left;
            }
            ParaChanged();
            break;
        case PieceKind::Align:
            s.para.alignment = s.typed.alignment = static_cast<Alignment>(p.a);
            ParaChanged();
            break;
        case PieceKind::LeftIndent:
            s.para.leftIndentTwips = s.typed.leftIndentTwips = p.a;
            ParaChanged();
            break;
        case PieceKind::MarginLeft:
            s.para.marginLeftTwips = s.typed.marginLeftTwips = std::max(0, p.a);
            ParaChanged();
            break;
        case PieceKind::MarginRight:
            s.para.marginRightTwips = s.typed.marginRightTwips = std::max(0, p.a);
            ParaChanged();
            break;
        case PieceKind::LineSpacing:
            s.para.lineSpacing = s.typed.lineSpacing = p.a;
            s.para.lineSpacingMultiple = s.typed.lineSpacingMultiple = p.b != 0;
            ParaChanged();
            break;
        case PieceKind::TabStop:
            if (s.para.tabStopsTwips.size() < kMaxTabStops) {
                s.para.tabStopsTwips.push_back(p.a);
                s.para.tabStopsDecimal.push_back(s.decimalTabPending);
            }
            // As typed, a decimal tab is a tab character: it sets nothing.
            if (s.typed.tabStopsTwips.size() < kMaxTabStops) {
                s.typed.tabStopsTwips.push_back(p.a);
                s.typed.tabStopsDecimal.push_back(false);
            }
            s.decimalTabPending = false;
            ParaChanged();
            break;
        case PieceKind::Bold: s.chr.bold = p.a != 0; CharChanged(); break;
        case PieceKind::Italic: s.chr.italic = p.a != 0; CharChanged(); break;
        case PieceKind::Underline: s.chr.underline = p.a != 0; CharChanged(); break;
        case PieceKind::Raise: s.chr.vpos = static_cast<VerticalPosition>(p.a); CharChanged(); break;
        case PieceKind::CodePage: s.chr.codePage = std::max(0, p.a); CharChanged(); break;
        case PieceKind::Background: s.chr.background = std::max(0, p.a); CharChanged(); break;
        case PieceKind::Foreground: s.chr.foreground = std::max(0, p.a); CharChanged(); break;
        case PieceKind::GroupOpen: OpenGroup(); break;
        case PieceKind::GroupClose: CloseGroup(); break;
        case PieceKind::Notice: {
            CorruptRun& run = part_.corruptRuns.emplace_back();
            run.number = static_cast<unsigned>(p.a);
            run.at = {part_.paragraphs.size(), openLength_};
            run.line = part_.lines.size();
            run.skipped = static_cast<std::size_t>(p.b);
            run.untilEnd = p.c != 0;
            run.streamBegin = std::min(p.streamBegin, streamSize_);
            run.streamEnd = std::min(p.streamEnd, streamSize_);
            break;
        }
        }
    }

    // Characters in the font given (0: the current one); another font is
    // its own group, "{\fN...}".
    void CharsIn(std::u16string_view text, int font) {
        if (font == 0) {
            Text(text);
            return;
        }
        OpenGroup();
        State().chr.font = font;
        CharChanged();
        Text(text);
        CloseGroup();
    }

    // The characters of plain bytes, written straight into the paragraph's
    // text.
    void BytesText(const std::uint8_t* bytes, std::size_t count, const PlainTable& table) {
        char16_t* to = TextRun(count);
        const char16_t* character = table.character;
        // Four at a time: the step per byte is most of the work.
        std::size_t k = 0;
        for (; k + 4 <= count; k += 4) {
            to[k] = character[bytes[k]];
            to[k + 1] = character[bytes[k + 1]];
            to[k + 2] = character[bytes[k + 2]];
            to[k + 3] = character[bytes[k + 3]];
        }
        for (; k < count; ++k) to[k] = character[bytes[k]];
    }

    void OpenGroup() {
        if (depth_ + 1 >= kMaxDepth) {
            ++overflow_;
            return;
        }
        if (depth_ + 1 == stack_.size()) {
            stack_.push_back(stack_[depth_]);
        } else {
            stack_[depth_ + 1] = stack_[depth_];
        }
        ++depth_;
        CharChanged();
    }

    void CloseGroup() {
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (depth_ == 0) return;  // a stray closing brace: the root stays open
        // The paragraph keeps the layout in force at its last layout word,
        // which leaving the group would take back.
        if (hasContent_) TakeLayout();
        --depth_;
        CharChanged();
        if (!hasContent_) ParaChanged();
    }

    // The open paragraph takes the layout in force now. It is copied when it
    // is needed (TakeLayout), not at each of the many layout words: every
    // change of the layout in force comes with a call here, or with
    // TakeLayout before it (a group left).
    void ParaChanged() { layoutPending_ = true; }
    // The character format in force may differ from the last run's: the
    // next text compares them. Most pieces of text follow text in the same
    // format, and skip the comparison.
    void CharChanged() { charPending_ = true; }

    void TakeLayout() {
        if (!layoutPending_) return;
        open_.format = State().para;
        openTyped_ = State().typed;
        layoutPending_ = false;
    }

    // Where count characters of text in the current format go: the end of
    // the open paragraph's text, whose runs are made when the paragraph is
    // done (TakeRuns). Text in the format of the text before it, the most
    // of it, only takes room.
    char16_t* TextRun(std::size_t count) {
        if (charPending_) [[unlikely]]
            NoteRun();
        openLength_ += count;
        return openText_.Extend(count);
    }

    // Text follows a change of the character format, or begins the
    // paragraph: a run begins unless the format is that of the last one.
    void NoteRun() {
        if (!hasContent_) {
            ParaChanged();
            hasContent_ = true;
        }
        if (runFormats_.empty() || !(runFormats_.back() == State().chr)) {
            runFormats_.push_back(State().chr);
            runStarts_.push_back(openText_.size());
        }
        charPending_ = false;
    }

    // The open paragraph's runs, each with its characters in one piece.
    void TakeRuns(std::vector<Run>& runs) {
        runs.reserve(runFormats_.size());
        for (std::size_t i = 0; i < runFormats_.size(); ++i) {
            const std::size_t from = runStarts_[i];
            const std::size_t to = i + 1 < runStarts_.size() ? runStarts_[i + 1] : openText_.size();
            runs.push_back(Run{std::u16string(openText_.data() + from, to - from), runFormats_[i]});
        }
        openText_.clear();
        runStarts_.clear();
        runFormats_.clear();
        charPending_ = true;
    }

    void Text(std::u16string_view text) {
        char16_t* to = TextRun(text.size());
        std::copy(text.begin(), text.end(), to);
    }

    // Ends the screen line being built; a soft line's break stays out of its
    // characters.
    void EndLine(LineEnd ending, std::size_t streamEnd) {
        TypedLine& line = part_.lines.emplace_back();
        line.paragraph = part_.paragraphs.size();
        line.begin = lineBegin_;
        line.end = ending == LineEnd::Soft ? openLength_ - 1 : openLength_;
        line.ending = ending;
        line.streamBegin = lineStream_;
        // A code read at the input's end reads past it.
        line.streamEnd = std::max(lineStream_, std::min(streamEnd, streamSize_));
        line.number = static_cast<unsigned>(part_.lines.size());
        lineBegin_ = openLength_;
        lineStream_ = line.streamEnd;
    }

    void EndParagraph(bool pageBreak, std::size_t streamEnd, bool frame) {
        EndLine(frame ? LineEnd::Open : pageBreak ? LineEnd::PageBreak : LineEnd::Hard, streamEnd);
        TakeRuns(open_.runs);
        // A paragraph without text takes the layout in force at its end.
        if (hasContent_) TakeLayout();
        layoutPending_ = false;
        Paragraph p = std::move(open_);
        ParagraphFormat typed = std::move(openTyped_);
        if (!hasContent_) {
            p.format = State().para;
            typed = State().typed;
        }
        p.format.pageBreak = typed.pageBreak = pageBreak;
        part_.paragraphs.push_back(std::move(p));
        part_.typedFormats.push_back(std::move(typed));
        open_ = Paragraph{};
        ParaChanged();
        hasContent_ = false;
        openLength_ = 0;
        lineBegin_ = 0;
    }

    std::size_t streamSize_;
    std::vector<GroupState> stack_;
    std::size_t depth_ = 0;
    std::size_t overflow_ = 0;
    TypedPart part_;
    Paragraph open_;
    CharBuffer openText_;                 // the open paragraph's characters
    std::vector<std::size_t> runStarts_;  // where each of its runs begins in them
    std::vector<CharFormat> runFormats_;  // and the runs' formats
    ParagraphFormat openTyped_;     // the open paragraph's layout as typed
    bool layoutPending_ = false;    // the layout in force is the open paragraph's, not yet copied
    bool charPending_ = true;       // the character format may have changed since the last run began
    bool recordJustifies_ = false;  // the format record in force justifies
    bool hasContent_ = false;
    std::size_t openLength_ = 0;  // characters of the open paragraph
    std::size_t lineBegin_ = 0;   // where the line being built begins in them
    std::size_t lineStream_ = 0;  // where its input bytes begin
};

}  // namespace

TypedPart BuildPart(const PieceLog& log, const BodyLook& look, std::size_t streamSize) {
    return PartBuilder(look, streamSize).Build(log);
}

}  // namespace wp1
