#include "convert/DocumentGrade.h"

#include <string>

#include "base/wbasic.h"

namespace wp1 {

ConversionDamage DamageMet(const DocumentConversion& conversion) {
    ConversionDamage met;
    for (const std::u16string& line : conversion.skips.Lines())
        if (line.starts_with(u"Skip#")) ++met.corruptRuns;
    return met;
}

Outcome GradeConverted(const Outcome& read, const ConversionDamage& met) {
    Outcome out = read;
    if (met.corruptRuns == 1) out.Note(Grade::Damaged, u"1 corrupt-text run skipped; its text is lost");
    if (met.corruptRuns > 1)
        out.Note(Grade::Damaged, U16(std::to_string(met.corruptRuns)) + u" corrupt-text runs skipped; their text is lost");
    return out;
}

}  // namespace wp1
