// The grade of a converted document: how it was read, and what its
// conversion met that reading could not see. Every front end grades a
// document here, so a document is whole, damaged or failed alike in the
// list, the check, the catalogue, the search, a folder run's exit status, the
// window and the browser edition.
//
// A run of corrupt text is damage: the conversion skips it, so its text is
// lost, and the document is converted as far as it can be read.
#pragma once

#include <cstddef>

#include "base/Outcome.h"
#include "convert/DocumentConversion.h"

namespace wp1 {

// What a conversion met that makes its document damaged.
struct ConversionDamage {
    std::size_t corruptRuns = 0;  // runs of corrupt text skipped
};

// The damage a document's conversion met.
ConversionDamage DamageMet(const DocumentConversion& conversion);

// The read outcome with what the conversion met noted on it.
Outcome GradeConverted(const Outcome& read, const ConversionDamage& met);

}  // namespace wp1
