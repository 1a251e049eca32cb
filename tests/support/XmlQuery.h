// XPath over XML text for the tests of the layout writers (libxml2): the
// string values of the nodes an expression selects, with the prefixes of
// OpenDocument and Office Open XML bound.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wp1::test {

// nullopt when the text is not well-formed XML or the expression is invalid.
std::optional<std::vector<std::string>> XPathValues(const std::string& xml, const std::string& expression);

}  // namespace wp1::test
