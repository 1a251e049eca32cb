// What the flux reader's log says about single sectors of a disk: which ones
// it could not read whole. Shared by the log parser (capture/) and the damage
// map of an image (image/), which meet only in this vocabulary.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <set>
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

// From Good to Missing ordered from the least to the worst: where a log says
// two things of one sector, the worse one counts. Unknown is no state a log
// gives: the log (if there is one) never tells of the sector.
enum class SectorState : std::uint8_t {
    Good,
    Conflict,  // the reader saw copies that differ and wrote one of them
    Bad,       // read, but its checksum was wrong
    Missing,   // not found at all; the image holds zeros there
    Unknown,   // no log tells of it: not read, or no log at all
};

// "good", "conflicting", "bad", "missing", "unknown".
inline const char* SectorStateName(SectorState s) {
    switch (s) {
    case SectorState::Good: return "good";
    case SectorState::Conflict: return "conflicting";
    case SectorState::Bad: return "bad";
    case SectorState::Missing: return "missing";
    case SectorState::Unknown: return "unknown";
    }
    return "unknown";
}

// The states a log gives of a sector it could not read whole; its bytes in
// the image are not to be trusted.
inline bool IsMarked(SectorState s) {
    return s == SectorState::Conflict || s == SectorState::Bad || s == SectorState::Missing;
}

struct SectorFacts {
    std::map<SectorAddress, SectorState> marked;  // the sectors not read whole
    std::set<SectorAddress> good;                 // the sectors the log tells were read whole
    bool readerLog = false;                       // the text was recognised as the reader's log

    // Unknown for a sector the log tells nothing of.
    SectorState StateOf(SectorAddress a) const {
        if (const auto it = marked.find(a); it != marked.end()) return it->second;
        return good.count(a) ? SectorState::Good : SectorState::Unknown;
    }
    // Notes a state, keeping the worse one of what is known.
    void Mark(SectorAddress a, SectorState s) {
        if (s == SectorState::Unknown) return;
        if (s == SectorState::Good) {
            if (!marked.count(a)) good.insert(a);
            return;
        }
        good.erase(a);
        auto [it, added] = marked.try_emplace(a, s);
        if (!added && s > it->second) it->second = s;
    }
};

}  // namespace wp1
