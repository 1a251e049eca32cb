// How well something was read or converted, with what went wrong.
//
// Grades rise from Whole to Fatal; an outcome takes the worst grade noted on
// it. For a document: Whole (read and converted in full), Damaged (converted
// as far as it could be read), Failed (nothing converted). For an image, Fatal
// means nothing of it could be used (unreadable, or not a WP-1 disk).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wp1 {

enum class Grade { Whole = 0, Damaged = 1, Failed = 2, Fatal = 3 };

// "whole", "damaged", "failed", "fatal".
const char* GradeName(Grade grade);

struct Outcome {
    Grade grade = Grade::Whole;
    std::vector<std::u16string> messages;  // one sentence each, without the name of what it is about

    void Note(Grade g, std::u16string message) {
        if (g > grade) grade = g;
        messages.push_back(std::move(message));
    }
    bool Whole() const { return grade == Grade::Whole; }
};

}  // namespace wp1
