// The RTF body as the conversion writes it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace wp1 {

// The body as it is written. Its string holds room past the characters
// written so far, so that a step writes its text straight into place: a
// string's append copies through a call for every piece, and a plain run
// would otherwise go through a buffer first.
class BodyText {
public:
    std::size_t size() const { return size_; }
    char16_t operator[](std::size_t i) const { return text_[i]; }
    std::u16string_view View() const { return std::u16string_view(text_.data(), size_); }
    void Reserve(std::size_t count) { text_.reserve(count); }

    // Room for count more characters at the end; Commit takes them.
    char16_t* Room(std::size_t count) {
        if (size_ + count > text_.size()) Grow(count);
        return text_.data() + size_;
    }
    void Commit(std::size_t count) { size_ += count; }

    BodyText& operator+=(std::u16string_view text) {
        char16_t* to = Room(text.size());
        // The texts of most steps are a few characters: copied here, not
        // through a call.
        if (text.size() <= 8) {
            for (std::size_t i = 0; i < text.size(); ++i) to[i] = text[i];
        } else {
            std::memcpy(to, text.data(), text.size() * sizeof(char16_t));
        }
        size_ += text.size();
        return *this;
    }
    void Insert(std::size_t at, char16_t c) {
        Room(1);
        char16_t* text = text_.data();
        std::memmove(text + at + 1, text + at, (size_ - at) * sizeof(char16_t));
        text[at] = c;
        ++size_;
    }

    void Erase(std::size_t at, std::size_t count) {
        char16_t* text = text_.data();
        std::memmove(text + at, text + at + count, (size_ - at - count) * sizeof(char16_t));
        size_ -= count;
    }

    // The body written, as a string; this is then empty.
    std::u16string Take() {
        text_.resize(size_);
        size_ = 0;
        return std::move(text_);
    }

private:
    // The string clears the room it grows by, once: it grows by what is
    // asked and a little more, so that the clearing stays a small part of
    // the writing.
    static constexpr std::size_t kRoom = 512;
    void Grow(std::size_t count) { text_.resize(size_ + count + kRoom); }

    std::u16string text_;
    std::size_t size_ = 0;
};

}  // namespace wp1
