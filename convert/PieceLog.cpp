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

void PieceLog::Clear() {
    pieces_.clear();
    text_.clear();
    lengths_.clear();
    softBreaks_ = paragraphEnds_ = 0;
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
    // Room for count more characters at the end, not yet taken (Commit).
    char16_t* Room(std::size_t count) {
        if (size_ + count > capacity_) Grow(size_ + count);
        return data_.get() + size_;
    }
    void Commit(std::size_t count) { size_ += count; }
    char16_t* data() { return data_.get(); }
    const char16_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }
    void shrink(std::size_t size) { size_ = size; }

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
        Reserve(log.SoftBreaks(), log.ParagraphEnds());
        for (const Piece& p : log.Pieces()) Step(log, p);
        return Finish();
    }

    // The part, once every piece was laid out.
    TypedPart Finish() {
        // The frame's end: "}\par}".
        CloseGroup();
        EndParagraph(false, streamSize_, true);
        CloseGroup();
        // The open paragraph counts when it has text, or when it is the only
        // one (every document has its final paragraph).
        if (hasContent_ || part_.paragraphs.empty()) {
            EndLine(LineEnd::Open, streamSize_);
            Paragraph& p = part_.paragraphs.emplace_back();
            TakeRuns(p.runs);
            TakeLayout();
            p.format = openFormat_;
            part_.typedFormats.push_back(openTyped_);
        }
        // The empty line after the last line end is not listed.
        if (!part_.lines.empty()) {
            const TypedLine& last = part_.lines.back();
            if (last.ending != LineEnd::Soft && last.begin == last.end) part_.lines.pop_back();
        }
        return std::move(part_);
    }

    GroupState& State() { return stack_[depth_]; }

    // Room for the part's lines and paragraphs, counted from the breaks, so
    // that they are not moved as they grow.
    void Reserve(std::size_t softBreaks, std::size_t paragraphEnds) {
        const std::size_t paragraphs = paragraphEnds + 2;
        const std::size_t lines = softBreaks + paragraphs;
        part_.lines.reserve(lines);
        part_.paragraphs.reserve(paragraphs);
        part_.typedFormats.reserve(paragraphs);
    }

    // A piece of a log.
    void Step(const PieceLog& log, const Piece& p) {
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
        case PieceKind::DecimalTab: DecimalTab(log.ErasedChar(p, 0)); break;
        default: Step(p.kind, p.a, p.b, p.c, p.streamBegin, p.streamEnd); break;
        }
    }

    // "\tqdec\'20": a layout word, so the paragraph takes the layout in
    // force, and its blank unless that was taken out.
    void DecimalTab(bool erased) {
        State().decimalTabPending = true;
        ParaChanged();
        if (erased) return;
        part_.decimalTabs.push_back({part_.paragraphs.size(), openLength_});
        Text(u" ");
    }

    // A piece that is not text (Chars, Bytes, DecimalTab), with its values as
    // Piece holds them.
    void Step(PieceKind kind, int a, int b, int c, std::size_t streamBegin, std::size_t streamEnd) {
        GroupState& s = State();
        switch (kind) {
        case PieceKind::Chars:
        case PieceKind::Bytes: break;  // text comes by its own steps
        case PieceKind::DecimalTab: DecimalTab(false); break;
        case PieceKind::SoftBreak:
            Text(std::u16string_view(&kSoftBreak, 1));
            EndLine(LineEnd::Soft, streamEnd);
            break;
        case PieceKind::ParagraphEnd: EndParagraph(false, streamEnd, false); break;
        case PieceKind::PageBreak: EndParagraph(true, streamEnd, false); break;
        case PieceKind::ParagraphReset:
            s.para = ParagraphFormat{};
            s.decimalTabPending = false;
            // As typed, a format record starts afresh; a line start only
            // restores the record's alignment.
            if (a != 0) {
                s.typed = ParagraphFormat{};
                recordJustifies_ = b != 0;
            } else {
                s.typed.alignment = recordJustifies_ ? Alignment::Justify : Alignment::Left;
            }
            ParaChanged();
            break;
        case PieceKind::Align:
            s.para.alignment = s.typed.alignment = static_cast<Alignment>(a);
            ParaChanged();
            break;
        case PieceKind::LeftIndent:
            s.para.leftIndentTwips = s.typed.leftIndentTwips = a;
            ParaChanged();
            break;
        case PieceKind::MarginLeft:
            s.para.marginLeftTwips = s.typed.marginLeftTwips = std::max(0, a);
            ParaChanged();
            break;
        case PieceKind::MarginRight:
            s.para.marginRightTwips = s.typed.marginRightTwips = std::max(0, a);
            ParaChanged();
            break;
        case PieceKind::LineSpacing:
            s.para.lineSpacing = s.typed.lineSpacing = a;
            s.para.lineSpacingMultiple = s.typed.lineSpacingMultiple = b != 0;
            ParaChanged();
            break;
        case PieceKind::TabStop:
            if (s.para.tabStopsTwips.size() < kMaxTabStops) {
                s.para.tabStopsTwips.push_back(a);
                s.para.tabStopsDecimal.push_back(s.decimalTabPending);
            }
            // As typed, a decimal tab is a tab character: it sets nothing.
            if (s.typed.tabStopsTwips.size() < kMaxTabStops) {
                s.typed.tabStopsTwips.push_back(a);
                s.typed.tabStopsDecimal.push_back(false);
            }
            s.decimalTabPending = false;
            ParaChanged();
            break;
        case PieceKind::Bold: s.chr.bold = a != 0; CharChanged(); break;
        case PieceKind::Italic: s.chr.italic = a != 0; CharChanged(); break;
        case PieceKind::Underline: s.chr.underline = a != 0; CharChanged(); break;
        case PieceKind::Raise: s.chr.vpos = static_cast<VerticalPosition>(a); CharChanged(); break;
        case PieceKind::CodePage: s.chr.codePage = std::max(0, a); CharChanged(); break;
        case PieceKind::Background: s.chr.background = std::max(0, a); CharChanged(); break;
        case PieceKind::Foreground: s.chr.foreground = std::max(0, a); CharChanged(); break;
        case PieceKind::GroupOpen: OpenGroup(); break;
        case PieceKind::GroupClose: CloseGroup(); break;
        case PieceKind::Notice: {
            CorruptRun& run = part_.corruptRuns.emplace_back();
            run.number = static_cast<unsigned>(a);
            run.at = {part_.paragraphs.size(), openLength_};
            run.line = part_.lines.size();
            run.skipped = static_cast<std::size_t>(b);
            run.untilEnd = c != 0;
            run.streamBegin = std::min(streamBegin, streamSize_);
            run.streamEnd = std::min(streamEnd, streamSize_);
            break;
        }
        }
    }

    // Where the characters of up to count plain bytes go; Commit then takes
    // the first of them. (BytesText's step, with the characters written by
    // the caller.)
    char16_t* Room(std::size_t count) { return openText_.Room(count); }
    void Commit(std::size_t count) {
        if (charPending_) [[unlikely]]
            NoteRun();
        openLength_ += count;
        openText_.Commit(count);
    }
    std::size_t OpenLength() const { return openLength_; }

    // Takes the characters at the offsets gone (ascending) out of the open
    // paragraph, as if they had never come: the fill removal took their body
    // text out when the paragraph closed, after they were laid out. False
    // when that cannot be followed: the paragraph's first characters went,
    // and a group closed before the first one that stays (the paragraph
    // would have taken its layout at another place).
    bool TakeOut(const std::vector<std::size_t>& gone) {
        if (gone.empty()) return true;
        std::size_t firstKept = 0;
        while (firstKept < gone.size() && gone[firstKept] == firstKept) ++firstKept;
        const std::size_t length = openLength_ - gone.size();
        if (firstKept > 0 && length > 0 && closedAfterText_ <= firstKept) return false;
        // An offset's place once the characters before it that went are out.
        const auto moved = [&gone](std::size_t at) {
            return at - static_cast<std::size_t>(std::lower_bound(gone.begin(), gone.end(), at) - gone.begin());
        };
        char16_t* text = openText_.data();
        std::size_t kept = 0;
        for (std::size_t at = 0, g = 0; at < openLength_; ++at) {
            if (g < gone.size() && gone[g] == at) {
                ++g;
                continue;
            }
            text[kept++] = text[at];
        }
        openText_.shrink(kept);
        openLength_ = kept;
        // Runs left without characters go; a run then next to one of its
        // format joins it.
        std::size_t runs = 0;
        for (std::size_t i = 0; i < runStarts_.size(); ++i) {
            const std::size_t from = moved(runStarts_[i]);
            const std::size_t to = i + 1 < runStarts_.size() ? moved(runStarts_[i + 1]) : kept;
            if (from == to) continue;
            if (runs > 0 && runFormats_[runs - 1] == runFormats_[i]) continue;
            runStarts_[runs] = from;
            runFormats_[runs] = runFormats_[i];
            ++runs;
        }
        runStarts_.resize(runs);
        runFormats_.resize(runs);
        const std::size_t open = part_.paragraphs.size();
        for (auto line = part_.lines.rbegin(); line != part_.lines.rend() && line->paragraph == open; ++line) {
            line->begin = moved(line->begin);
            line->end = moved(line->end);
        }
        for (auto tab = part_.decimalTabs.rbegin(); tab != part_.decimalTabs.rend() && tab->paragraph == open; ++tab)
            tab->offset = moved(tab->offset);
        for (auto run = part_.corruptRuns.rbegin(); run != part_.corruptRuns.rend() && run->at.paragraph == open; ++run)
            run->at.offset = moved(run->at.offset);
        lineBegin_ = moved(lineBegin_);
        // A paragraph whose text all went has none: it takes the layout in
        // force at its end, as one that never had text.
        if (kept == 0) hasContent_ = false;
        return true;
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

private:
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
        if (hasContent_) {
            TakeLayout();
            closedAfterText_ = std::min(closedAfterText_, openLength_);
        }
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
        openFormat_ = State().para;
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
        // Made in place: a layout is large enough for its copies to count.
        Paragraph& p = part_.paragraphs.emplace_back();
        TakeRuns(p.runs);
        // A paragraph without text takes the layout in force at its end.
        if (hasContent_) TakeLayout();
        layoutPending_ = false;
        p.format = hasContent_ ? openFormat_ : State().para;
        ParagraphFormat& typed = part_.typedFormats.emplace_back(hasContent_ ? openTyped_ : State().typed);
        p.format.pageBreak = typed.pageBreak = pageBreak;
        ParaChanged();
        hasContent_ = false;
        closedAfterText_ = kNone;
        openLength_ = 0;
        lineBegin_ = 0;
    }

    std::size_t streamSize_;
    std::vector<GroupState> stack_;
    std::size_t depth_ = 0;
    std::size_t overflow_ = 0;
    TypedPart part_;
    ParagraphFormat openFormat_;    // the open paragraph's layout, once taken (TakeLayout)
    CharBuffer openText_;                 // the open paragraph's characters
    std::vector<std::size_t> runStarts_;  // where each of its runs begins in them
    std::vector<CharFormat> runFormats_;  // and the runs' formats
    ParagraphFormat openTyped_;     // the open paragraph's layout as typed
    bool layoutPending_ = false;    // the layout in force is the open paragraph's, not yet copied
    bool charPending_ = true;       // the character format may have changed since the last run began
    bool recordJustifies_ = false;  // the format record in force justifies
    bool hasContent_ = false;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Where in the open paragraph's text the first group closed after its
    // first text (kNone: none has).
    std::size_t closedAfterText_ = kNone;
    std::size_t openLength_ = 0;  // characters of the open paragraph
    std::size_t lineBegin_ = 0;   // where the line being built begins in them
    std::size_t lineStream_ = 0;  // where its input bytes begin
};

}  // namespace

TypedPart BuildPart(const PieceLog& log, const BodyLook& look, std::size_t streamSize) {
    return PartBuilder(look, streamSize).Build(log);
}

// ---------------------------------------------------------------- the sink

// The builder, fed as the body is written, and where the open paragraph's
// text pieces stand in the body: the fill removal may still take characters
// of them out when the paragraph closes. The pieces are noted in short, and
// made a record (a log of their own) only when the body is edited.
class PartSink::Impl {
public:
    Impl(const BodyLook& look, std::size_t streamSize) : builder(look, streamSize) {
        // About one line for every 40 bytes of text, a paragraph for every
        // 200; more grow the lists.
        builder.Reserve(streamSize / 40, streamSize / 200);
    }

    // A text piece of the open paragraph.
    struct Segment {
        std::size_t rtfBegin = 0, rtfLength = 0;  // its text in the body
        std::size_t at = 0;                       // its first character in the paragraph's text
        std::size_t count = 0;                    // its characters
        const std::uint8_t* bytes = nullptr;      // plain bytes; none: characters, kept in chars
        const PlainTable* table = nullptr;
        std::size_t first = 0;                    // characters: the first of them in chars and lengths
        int font = 0;
    };

    void AddBytes(std::size_t rtfBegin, std::size_t rtfLength, const std::uint8_t* bytes, std::size_t count,
                  const PlainTable& table) {
        const std::size_t at = builder.OpenLength();
        if (recorded) {
            region.AddBytes(rtfBegin, rtfLength, bytes, count, table, 0);
            pieceAt.push_back(at);
            return;
        }
        segments.push_back(Segment{rtfBegin, rtfLength, at, count, bytes, &table, 0, 0});
    }

    // Characters that go at the end of the open paragraph's text, each
    // textLengths[i] long in the body (none given: each is itself, one long).
    void AddChars(std::size_t rtfBegin, std::u16string_view text, const std::uint8_t* textLengths, int font) {
        const std::size_t at = builder.OpenLength();
        if (recorded) {
            if (textLengths) {
                region.AddChars(rtfBegin, text, textLengths, 0, 0, font);
            } else {
                region.AddPlainChars(rtfBegin, text, 0, 0);
            }
            pieceAt.push_back(at);
            return;
        }
        if (text.size() == 1 && textLengths) {
            segments.push_back(Segment{rtfBegin, textLengths[0], at, 1, nullptr, nullptr, chars.size(), font});
            chars.push_back(text[0]);
            lengths.push_back(textLengths[0]);
            return;
        }
        std::size_t rtfLength = text.size();
        if (textLengths) {
            rtfLength = 0;
            for (std::size_t i = 0; i < text.size(); ++i) rtfLength += textLengths[i];
        }
        segments.push_back(Segment{rtfBegin, rtfLength, at, text.size(), nullptr, nullptr, chars.size(), font});
        chars += text;
        if (textLengths) {
            lengths.insert(lengths.end(), textLengths, textLengths + text.size());
        } else {
            lengths.resize(lengths.size() + text.size(), 1);
        }
    }

    // The open paragraph's pieces as a log, which follows the edits.
    void Record() {
        if (recorded) return;
        for (const Segment& g : segments) {
            if (g.bytes) {
                region.AddBytes(g.rtfBegin, g.rtfLength, g.bytes, g.count, *g.table, 0);
            } else {
                region.AddChars(g.rtfBegin, std::u16string_view(chars).substr(g.first, g.count), lengths.data() + g.first,
                                0, 0, g.font);
            }
            pieceAt.push_back(g.at);
        }
        recorded = true;
    }

    void Inserted(std::size_t rtf) {
        if (rtf < openRtf) ++openRtf;
        if (recorded) {
            region.Inserted(rtf);
            return;
        }
        // Edits happen near the end: walk back from there.
        for (auto g = segments.rbegin(); g != segments.rend() && g->rtfBegin >= rtf; ++g) ++g->rtfBegin;
    }

    void Erased(std::size_t rtf, std::size_t count) {
        // Text of a paragraph already laid out may be among what went.
        if (rtf < openRtf) exact = false;
        Record();
        region.Erased(rtf, count);
        edited = true;
    }

    void ParagraphDone(std::size_t rtfEnd) {
        if (edited) {
            std::vector<std::size_t> gone;
            for (std::size_t i = 0; i < region.Pieces().size(); ++i) {
                const Piece& p = region.Pieces()[i];
                if (!p.edited) continue;
                for (std::size_t k = 0; k < p.textLength; ++k)
                    if (region.ErasedChar(p, k)) gone.push_back(pieceAt[i] + k);
            }
            if (!builder.TakeOut(gone)) exact = false;
            edited = false;
        }
        segments.clear();
        chars.clear();
        lengths.clear();
        if (recorded) {
            region.Clear();
            pieceAt.clear();
            recorded = false;
        }
        openRtf = rtfEnd;
    }

    PartBuilder builder;
    std::vector<Segment> segments;      // the open paragraph's text pieces, in body order
    std::u16string chars;               // the characters of those that are not plain bytes
    std::vector<std::uint8_t> lengths;  // each one's body length
    bool recorded = false;              // the pieces are in region instead
    PieceLog region;                    // the open paragraph's text pieces, once the body is edited
    std::vector<std::size_t> pieceAt;   // where each begins in the open paragraph's text
    std::size_t openRtf = 0;            // where the open paragraph's body text begins
    bool edited = false;                // characters of the paragraph were taken out
    bool exact = true;
};

PartSink::PartSink(const BodyLook& look, std::size_t streamSize) : impl_(std::make_unique<Impl>(look, streamSize)) {}
PartSink::~PartSink() = default;

void PartSink::Step(PieceKind kind, int a, int b, int c, std::size_t streamBegin, std::size_t streamEnd,
                    std::size_t rtfEnd) {
    if (kind == PieceKind::ParagraphEnd || kind == PieceKind::PageBreak) impl_->ParagraphDone(rtfEnd);
    impl_->builder.Step(kind, a, b, c, streamBegin, streamEnd);
}

void PartSink::Chars(std::size_t rtfBegin, std::u16string_view chars, const std::uint8_t* lengths, int font) {
    if (chars.empty()) return;
    impl_->AddChars(rtfBegin, chars, lengths, font);
    if (chars.size() == 1 && font == 0) {
        // One character in the current font: most of them (accents, codes).
        *impl_->builder.Room(1) = chars[0];
        impl_->builder.Commit(1);
        return;
    }
    impl_->builder.CharsIn(chars, font);
}

void PartSink::PlainChars(std::size_t rtfBegin, std::u16string_view chars) {
    if (chars.empty()) return;
    impl_->AddChars(rtfBegin, chars, nullptr, 0);
    impl_->builder.CharsIn(chars, 0);
}

char16_t* PartSink::Room(std::size_t count) { return impl_->builder.Room(count); }

void PartSink::Bytes(std::size_t rtfBegin, std::size_t rtfLength, const std::uint8_t* bytes, std::size_t count,
                     const PlainTable& table) {
    if (count == 0) return;
    impl_->AddBytes(rtfBegin, rtfLength, bytes, count, table);
    impl_->builder.Commit(count);
}

void PartSink::Nested(const PieceLog& nested, std::size_t rtfOffset, std::size_t streamBegin,
                      std::size_t streamEnd) {
    // Through the open paragraph's record: it copies the nested bytes, which
    // live no longer than the nested call, and gives each piece its places.
    Impl& impl = *impl_;
    impl.Record();
    const std::size_t from = impl.region.Pieces().size();
    impl.region.Append(nested, rtfOffset, streamBegin, streamEnd);
    for (std::size_t i = from; i < impl.region.Pieces().size(); ++i) {
        const Piece& p = impl.region.Pieces()[i];
        // Characters the nested conversion took out itself, and a paragraph
        // it ended, are not followed (a byte or two never makes them but
        // by chance).
        if (p.edited || p.kind == PieceKind::ParagraphEnd || p.kind == PieceKind::PageBreak) impl.exact = false;
        impl.pieceAt.push_back(impl.builder.OpenLength());
        impl.builder.Step(impl.region, p);
    }
}

void PartSink::Inserted(std::size_t rtf) { impl_->Inserted(rtf); }

void PartSink::Erased(std::size_t rtf, std::size_t count) {
    if (count > 0) impl_->Erased(rtf, count);
}

bool PartSink::Exact() const { return impl_->exact; }

TypedPart PartSink::Finish() { return impl_->builder.Finish(); }

}  // namespace wp1
