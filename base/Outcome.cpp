/*
 * Gives each grade its lowercase name; a value outside the enum gets "fatal".
 */
#include "base/Outcome.h"

namespace wp1 {

const char* GradeName(Grade grade) {
    switch (grade) {
    case Grade::Whole: return "whole";
    case Grade::Damaged: return "damaged";
    case Grade::Failed: return "failed";
    case Grade::Fatal: return "fatal";
    }
    return "fatal";
}

}  // namespace wp1
