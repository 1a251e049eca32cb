/*
 * Evaluates an XPath expression over XML text with libxml2 and returns what it selects as strings.
 * The text is parsed without network access and with parser messages silenced, and every prefix of
 * the namespace table is bound before evaluating. A node set yields each node's text content in
 * document order; any other result yields a single string. A parse or evaluation failure gives
 * nullopt, while an expression that matches nothing gives an empty vector.
 */
#include "support/XmlQuery.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace wp1::test {
namespace {

// The prefix and namespace URI pairs bound for every query, so a test's expression may use any of
// these prefixes.
constexpr const char* kNamespaces[][2] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"},
    {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
};

// libxml2 takes strings as unsigned xmlChar, so this only reinterprets the pointer.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

}  // namespace

std::optional<std::vector<std::string>> XPathValues(const std::string& xml, const std::string& expression) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "part.xml", "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return std::nullopt;
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    for (const auto& [prefix, uri] : kNamespaces) xmlXPathRegisterNs(context, X(prefix), X(uri));
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(expression.c_str()), context);
    std::optional<std::vector<std::string>> values;
    if (result) {
        values.emplace();
        // A number, boolean or string result becomes a single string, so count(//text:p) over two
        // paragraphs gives {"2"}.
        if (result->type == XPATH_NODESET) {
            const xmlNodeSetPtr nodes = result->nodesetval;
            for (int i = 0; nodes && i < nodes->nodeNr; ++i) {
                xmlChar* v = xmlNodeGetContent(nodes->nodeTab[i]);
                // A node without content still adds an empty string, so each position in the
                // result matches one selected node.
                values->emplace_back(v ? reinterpret_cast<const char*>(v) : "");
                xmlFree(v);
            }
        } else {
            xmlChar* v = xmlXPathCastToString(result);
            values->emplace_back(reinterpret_cast<const char*>(v));
            xmlFree(v);
        }
        xmlXPathFreeObject(result);
    }
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
    return values;
}

}  // namespace wp1::test
