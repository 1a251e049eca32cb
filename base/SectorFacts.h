// What the flux reader's log says about single sectors of a disk: which ones
// it could not read whole. Shared by the log parser (capture/) and the damage
// map of an image (image/), which meet only in this vocabulary.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>

namespace wp1 {

// A sector as the reader names it: track (from 0) and sector within the track
// (from 0), written "3.7".
struct SectorAddress {
    int track = 0;
    int sector = 0;

    auto operator<=>(const SectorAddress&) const = default;
    std::string Text() const { return std::to_string(track) + "." + std::to_string(sector); }
};

// Ordered from the least to the worst: where a log says two things of one
// sector, the worse one counts.
enum class SectorState : std::uint8_t {
    Good,
    Conflict,  // the reader saw copies that differ and wrote one of them
    Bad,       // read, but its checksum was wrong
    Missing,   // not found at all; the image holds zeros there
};

// "good", "conflicting", "bad", "missing".
inline const char* SectorStateName(SectorState s) {
    switch (s) {
    case SectorState::Good: return "good";
    case SectorState::Conflict: return "conflicting";
    case SectorState::Bad: return "bad";
    case SectorState::Missing: return "missing";
    }
    return "good";
}

struct SectorFacts {
    std::map<SectorAddress, SectorState> marked;  // the sectors not read whole; all others good
    bool readerLog = false;                       // the text was recognised as the reader's log

    SectorState StateOf(SectorAddress a) const {
        const auto it = marked.find(a);
        return it == marked.end() ? SectorState::Good : it->second;
    }
    // Notes a state, keeping the worse one of what is known.
    void Mark(SectorAddress a, SectorState s) {
        if (s == SectorState::Good) return;
        auto [it, added] = marked.try_emplace(a, s);
        if (!added && s > it->second) it->second = s;
    }
};

}  // namespace wp1
