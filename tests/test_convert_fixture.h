// A converter with plain options for the conversion tests; results come back
// as UTF-8 so that failures print readably.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/WP1convert.h"
#include "base/wbasic.h"
#include "support/StreamBuilder.h"

namespace wp1::test {

class ConvertFixture : public ::testing::Test {
protected:
    std::string Convert(const std::vector<std::uint8_t>& bytes) { return U16ToUtf8(converter.ConvertText(bytes)); }
    std::string Convert(const StreamBuilder& s) { return Convert(s.Data()); }

    ConversionOptions options;
    OptionsHost host{options};
    WP1convert converter{host};
};

}  // namespace wp1::test
