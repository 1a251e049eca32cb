/*
 * Converts a command form to the word used in settings and on the command line, and back; any
 * other word, including a different case, parses to nothing.
 */
#include "capture/FluxCommandForm.h"

namespace wp1 {

std::string_view FluxCommandFormName(FluxCommandForm form) {
    return form == FluxCommandForm::Current ? "current" : "2021";
}

std::optional<FluxCommandForm> ParseFluxCommandForm(std::string_view name) {
    if (name == "2021") return FluxCommandForm::Classic2021;
    if (name == "current") return FluxCommandForm::Current;
    return std::nullopt;
}

}  // namespace wp1
