/*
 * XmlWriter builds UTF-8 XML into one string. Open writes "<name" and leaves the start tag open
 * for Attr calls; the next Open, Text, Raw or Close ends it. Close writes "/>" or an end tag whose
 * name is copied from where open_ recorded it. Both AppendEscaped forms escape & < > " and drop
 * characters that XML 1.0 does not allow.
 */
#include "export/XmlWriter.h"

#include <algorithm>
#include <array>

namespace wp1 {
namespace {

// The code points XML 1.0 allows. Tab, LF and CR are the only ones below 0x20, and surrogates,
// U+FFFE and U+FFFF are excluded.
bool Allowed(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Example: U+00E9 becomes C3 A9, and U+1F600 becomes F0 9F 98 80. Lone surrogates never get here,
// because AppendChar lets through only what Allowed accepts.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The apostrophe is not escaped, so attribute values must be in double quotes, as Attr writes
// them. Disallowed characters vanish without a trace.
void AppendChar(std::string& out, char32_t c) {
    switch (c) {
    case U'&': out += "&amp;"; break;
    case U'<': out += "&lt;"; break;
    case U'>': out += "&gt;"; break;
    case U'"': out += "&quot;"; break;
    default:
        if (Allowed(c)) AppendUtf8(out, c);
    }
}

}  // namespace

// Characters that are written as they are in character data and attributes.
// Looked up in a table: this runs for every character of every text.
constexpr auto kPlain = [] {
    std::array<bool, 128> t{};
    // Bytes below 0x20 stay false, so tab, LF and CR also go through AppendChar.
    for (std::size_t c = 0x20; c < 0x80; ++c) t[c] = c != '&' && c != '<' && c != '>' && c != '"';
    return t;
}();
// The c < 0x80 test comes first, so kPlain is never indexed past its 128 entries.
bool Plain(char16_t c) { return c < 0x80 && kPlain[c]; }

void AppendEscaped(std::string& out, std::u16string_view text) {
    // Plain characters are written straight into room made for them ahead, a
    // stretch of at most kAhead at a time, so that text full of characters
    // to escape does not make room for the rest of the text again and again.
    constexpr std::size_t kAhead = 256;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t room = std::min(kAhead, text.size() - i);
        const std::size_t at = out.size();
        // The string grows by the whole stretch, then shrinks to what was copied. Example: for
        // "a<b", 3 bytes are made, "a" is copied, the size drops back by 2, '<' becomes "&lt;",
        // and the next pass copies "b".
        out.resize(at + room);
        char* d = out.data() + at;
        std::size_t k = i;
        while (k < i + room && Plain(text[k])) *d++ = static_cast<char>(text[k++]);
        out.resize(at + (k - i));
        i = k;
        // The copy stopped at the stretch's end on a plain character, so the next stretch starts
        // there.
        if (i == text.size() || Plain(text[i])) continue;
        char32_t c = text[i++];
        // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. A lone surrogate stays in D800–DFFF and Allowed drops it.
        if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        AppendChar(out, c);
    }
}

void AppendEscaped(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t run = i;
        // Only ASCII bytes are checked; bytes of 0x80 and above are copied as given, whatever
        // sequences they form.
        while (run < utf8.size() && (static_cast<unsigned char>(utf8[run]) >= 0x80 || Plain(static_cast<unsigned char>(utf8[run]))))
            ++run;  // bytes of UTF-8 sequences are written as given
        out.append(utf8.substr(i, run - i));
        if (run == utf8.size()) break;
        // An ASCII byte that needs an entity, or a control byte, which is dropped unless it is
        // tab, LF or CR.
        AppendChar(out, static_cast<unsigned char>(utf8[run]));
        i = run + 1;
    }
}

XmlWriter::XmlWriter(Kind kind) {
    // A Fragment starts empty, so its bytes can be put into another writer with Raw.
    if (kind == Kind::Document) out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
}

XmlWriter& XmlWriter::Raw(std::string_view xml) {
    EndStartTag();
    out_ += xml;
    return *this;
}

void XmlWriter::EndStartTag() {
    if (inStartTag_) out_ += '>';
    inStartTag_ = false;
}

XmlWriter& XmlWriter::Open(std::string_view name) {
    EndStartTag();
    out_ += '<';
    // The recorded offset is the one right after '<', where the name begins. out_ only grows until
    // Finish, so the offset stays valid for Close.
    open_.push_back({out_.size(), name.size()});
    out_ += name;
    inStartTag_ = true;
    return *this;
}

// Attr does not end a start tag. It must follow Open or another Attr, or the attribute would land
// in content.
XmlWriter& XmlWriter::Attr(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    AppendEscaped(out_, value);
    out_ += '"';
    return *this;
}

XmlWriter& XmlWriter::Attr(std::string_view name, std::u16string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    AppendEscaped(out_, value);
    out_ += '"';
    return *this;
}

XmlWriter& XmlWriter::Text(std::string_view utf8) {
    EndStartTag();
    AppendEscaped(out_, utf8);
    return *this;
}

XmlWriter& XmlWriter::Text(std::u16string_view text) {
    EndStartTag();
    AppendEscaped(out_, text);
    return *this;
}

XmlWriter& XmlWriter::Close() {
    // Close with no open element does nothing.
    if (open_.empty()) return *this;
    if (inStartTag_) {
        out_ += "/>";
        inStartTag_ = false;
    } else {
        out_ += "</";
        out_.append(out_, open_.back().at, open_.back().size);  // appending from itself is allowed
        out_ += '>';
    }
    open_.pop_back();
    return *this;
}

XmlWriter& XmlWriter::Empty(std::string_view name,
                            std::initializer_list<std::pair<std::string_view, std::string_view>> attrs) {
    Open(name);
    for (const auto& [n, v] : attrs) Attr(n, v);
    return Close();
}

// out_ is moved out, so what the writer holds afterwards is not to be relied on.
std::string XmlWriter::Finish() {
    while (!open_.empty()) Close();
    return std::move(out_);
}

}  // namespace wp1
