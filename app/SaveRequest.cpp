#include "app/SaveRequest.h"

#include "export/Writers.h"

namespace wp1 {

bool SavesFloat(const SaveRequest& r) {
    if (r.Rtf()) {
        return (r.UserStarted() && r.types.chk_toRF) || (r.saveMode == kModeFloat && r.sender == SaveSender::None) ||
               (r.saveMode == kModeFloat && r.sender == SaveSender::Button4);
    }
    const bool plain = r.saveMode == kModeAsShown && (r.UserStarted() || r.types.chk_toT);
    return !plain;
}

std::filesystem::path SaveTarget(const SaveRequest& r) {
    if (!r.UserStarted()) return r.fileName;
    const bool asFloat = SavesFloat(r);
    if (r.Rtf()) return asFloat ? ReplaceEnding(r.fileName, u".F.rtf") : r.fileName;
    return ReplaceEnding(r.fileName, asFloat ? u".F.txt" : u".txt");
}

std::string SaveBytes(const SaveRequest& r, const TDocHeader& header, const ScreenModel& screen) {
    const bool asFloat = SavesFloat(r);
    if (!r.Rtf()) return TextBytes(screen, asFloat, r.encoding);
    return RtfBytes(header, screen, asFloat);
}

}  // namespace wp1
