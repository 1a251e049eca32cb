// Which command form the flux reader understands.
#pragma once

#include <optional>
#include <string_view>

namespace wp1 {

enum class FluxCommandForm {
    // Older releases: "read brother -s :d=1 -o NAME.img [--write-svg PATH]".
    Classic2021,
    // Current releases: "read -c brother --240 -s drive:1 -o NAME.img"; they
    // cannot draw the SVG picture of the disk.
    Current,
};

// "2021" or "current", the words the settings file and the command line use.
std::string_view FluxCommandFormName(FluxCommandForm form);
std::optional<FluxCommandForm> ParseFluxCommandForm(std::string_view name);

}  // namespace wp1
