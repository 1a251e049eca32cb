#include "app/SaveRequest.h"

#include <algorithm>

#include "base/wbasic.h"

namespace wp1 {
namespace {

// The float text of a writer: the table names it after the writer.
const Writer* FloatOf(const Writer& w) {
    return FindWriter(std::string(w.name) + "-float");
}

bool IsFloatOfAnother(const Writer& w) {
    constexpr std::string_view kFloat = "-float";
    return w.name.size() > kFloat.size() && w.name.ends_with(kFloat) &&
           FindWriter(w.name.substr(0, w.name.size() - kFloat.size())) != nullptr;
}

// The names the save dialog has always given its first two types.
constexpr std::u16string_view kFirstLabels[] = {u"Richtext", u"plain Text"};

std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

bool EndsWithIgnoringCase(std::u16string_view name, std::u16string_view ending) {
    return name.size() > ending.size() && Lower(name.substr(name.size() - ending.size())) == Lower(ending);
}

}  // namespace

const std::vector<SaveFilter>& SaveFilters() {
    static const std::vector<SaveFilter> filters = [] {
        std::vector<SaveFilter> f;
        for (const Writer& w : Writers()) {
            if (IsFloatOfAnother(w)) continue;
            SaveFilter s;
            s.asShown = &w;
            const Writer* asFloat = FloatOf(w);
            s.asFloat = asFloat ? asFloat : &w;
            s.pattern = u"*" + std::u16string(w.ending);
            const std::u16string name =
                f.size() < std::size(kFirstLabels) ? std::u16string(kFirstLabels[f.size()]) : U16(std::string(w.title));
            s.label = name + u" (" + s.pattern + u")";
            f.push_back(std::move(s));
        }
        return f;
    }();
    return filters;
}

const SaveFilter* FilterAt(int filterIndex) {
    const auto& f = SaveFilters();
    if (filterIndex < 1 || static_cast<std::size_t>(filterIndex) > f.size()) return nullptr;
    return &f[static_cast<std::size_t>(filterIndex - 1)];
}

int FilterIndexOf(const Writer& writer) {
    const auto& f = SaveFilters();
    for (std::size_t i = 0; i < f.size(); ++i)
        if (f[i].asShown == &writer || f[i].asFloat == &writer) return static_cast<int>(i) + 1;
    return 0;
}

// ---------------------------------------------------------------- output types

bool OutputTypes::Ticked(const Writer& writer) const {
    const auto four = AllTypesWriters();
    const bool boxes[] = {chk_toR, chk_toRF, chk_toT, chk_toTF};
    for (std::size_t i = 0; i < four.size() && i < std::size(boxes); ++i)
        if (four[i] == &writer) return boxes[i];
    return std::find(others.begin(), others.end(), &writer) != others.end();
}

void OutputTypes::Tick(const Writer& writer, bool on) {
    const auto four = AllTypesWriters();
    bool* boxes[] = {&chk_toR, &chk_toRF, &chk_toT, &chk_toTF};
    for (std::size_t i = 0; i < four.size() && i < std::size(boxes); ++i) {
        if (four[i] != &writer) continue;
        *boxes[i] = on;
        return;
    }
    std::erase(others, &writer);
    if (on) others.push_back(&writer);
}

bool OutputTypes::Any() const {
    return chk_toR || chk_toRF || chk_toT || chk_toTF || !others.empty();
}

std::vector<const Writer*> OutputTypes::Writers() const {
    std::vector<const Writer*> ticked;
    for (const Writer& w : wp1::Writers())
        if (Ticked(w)) ticked.push_back(&w);
    return ticked;
}

// ---------------------------------------------------------------- one save

bool SavesFloat(const SaveRequest& r) {
    if (r.UserStarted()) return r.sender == SaveSender::Button4;
    if (r.Rtf()) return r.saveMode == kModeFloat;
    // A batch save of text: as shown only in mode 1 with "to Text" ticked.
    return !(r.saveMode == kModeAsShown && r.types.chk_toT);
}

const Writer& SaveWriter(const SaveRequest& r) {
    const SaveFilter* f = FilterAt(r.filterIndex);
    if (!f) f = FilterAt(kFilterText);  // any other index is text
    return *(SavesFloat(r) ? f->asFloat : f->asShown);
}

std::filesystem::path WithEnding(const std::filesystem::path& name, const Writer& writer) {
    const std::u16string file = name.filename().u16string();
    if (EndsWithIgnoringCase(file, writer.ending)) return name;
    // The longest ending of the table that the name has ("BRIEF.F.rtf" loses
    // ".F.rtf", not ".rtf").
    std::size_t cut = 0;
    for (const Writer& w : Writers())
        if (w.ending.size() > cut && EndsWithIgnoringCase(file, w.ending)) cut = w.ending.size();
    const std::u16string renamed = file.substr(0, file.size() - cut) + std::u16string(writer.ending);
    return name.parent_path() / std::filesystem::path(renamed);
}

std::filesystem::path SaveTarget(const SaveRequest& r) {
    if (!r.UserStarted()) return r.fileName;
    const Writer& w = SaveWriter(r);
    if (FilterAt(r.filterIndex) && &w == FilterAt(kFilterRtf)->asShown) return r.fileName;
    return WithEnding(r.fileName, w);
}

std::string SaveBytes(const SaveRequest& r, const ConvertedDocument& document) {
    WriteOptions options;
    options.encoding = r.encoding;
    return WriteFile(SaveWriter(r), document, options);
}

}  // namespace wp1
