#include "convert/DocumentGrade.h"

#include <string>

#include "base/wbasic.h"

namespace wp1 {

ConversionDamage DamageMet(const DocumentConversion& conversion) {
    // The typed page's runs, in the parts that are written: the preview is
    // converted for the screen alone, so it grades nothing.
    const TypedPage& page = conversion.page;
    ConversionDamage met;
    met.corruptRuns = page.text.corruptRuns.size() + page.header.corruptRuns.size() + page.footer.corruptRuns.size();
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
