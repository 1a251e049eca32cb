// A small XML writer for the layout writers: elements, attributes and text,
// escaped, in UTF-8, without indentation (the bytes are the same for the same
// calls). Characters XML 1.0 does not allow are left out.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wp1 {

class XmlWriter {
public:
    // A document starts with the XML declaration; a fragment (elements to be
    // put into another writer with Raw) without.
    enum class Kind { Document, Fragment };
    explicit XmlWriter(Kind kind = Kind::Document);

    // <name, then attributes until the next Text, Open, Close or Finish.
    XmlWriter& Open(std::string_view name);
    XmlWriter& Attr(std::string_view name, std::string_view value);
    XmlWriter& Attr(std::string_view name, std::u16string_view value);
    XmlWriter& Text(std::string_view utf8);
    XmlWriter& Text(std::u16string_view text);
    // Markup written by another writer, put in as it is.
    XmlWriter& Raw(std::string_view xml);
    // Closes the innermost open element (as "/>" when it has no content).
    XmlWriter& Close();
    // An element with attributes only: Open(name), the pairs, Close().
    XmlWriter& Empty(std::string_view name, std::initializer_list<std::pair<std::string_view, std::string_view>> attrs);

    // Closes every open element and gives the document.
    std::string Finish();

private:
    void EndStartTag();
    std::string out_;
    // Where the name of each open element stands in its start tag in out_,
    // and its length: the end tag copies it from there.
    struct OpenName {
        std::size_t at, size;
    };
    std::vector<OpenName> open_;
    bool inStartTag_ = false;
};

// Text escaped for XML character data and attribute values (&, <, >, ").
void AppendEscaped(std::string& out, std::string_view utf8);
void AppendEscaped(std::string& out, std::u16string_view text);

}  // namespace wp1
