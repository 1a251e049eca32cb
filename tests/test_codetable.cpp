// The code table: every byte value on its own, the accent codes with every
// letter, their combinations, and the coverage of the named tables.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "convert/CodeTable.h"
#include "test_convert_fixture.h"

namespace wp1 {
namespace {

using test::ConvertFixture;

struct ByteCase {
    std::uint8_t code;
    const char* expected;  // UTF-8
};

// Every byte value as the whole input, default options ("italic-mode on
// stopcode" on). Bytes that read on meet 0xFF past the end.
const ByteCase kEveryByte[] = {
    {0x00, R"x()x"},  // first byte 0x00: empty result
    {0x01, R"x(\tqdec\'20)x"},  // decimal tab
    {0x02, R"x(\par)x"},  // paragraph end
    {0x03, R"x()x"},  // dropped
    {0x04, R"x()x"},  // dropped
    {0x05, R"x(\'a4)x"},  // no meaning
    {0x06, R"x(\cpg1252 )x"},  // keyboard 1
    {0x07, R"x(\cpg1252 )x"},  // keyboard 2
    {0x08, R"x(\cpg1253 )x"},  // keyboard 3
    {0x09, R"x(\qc )x"},  // centred line
    {0x0A, R"x(\qr )x"},  // right-aligned line
    {0x0B, R"x(\par)x"},  // lone 0x0B: end mark
    {0x0C, R"x({\i })x"},  // stop code, group closed by the end steps
    {0x0D, R"x(\~)x"},  // hard space
    {0x0E, R"x(\*\page)x"},  // page break
    {0x0F, R"x(\pard )x"},  // line start
    {0x10, R"x(\'a3)x"},  // £ (pound sign)
    {0x11, R"x(\'a1)x"},  // ¡ (inverted exclamation mark)
    {0x12, R"x(\'bf)x"},  // ¿ (inverted question mark)
    {0x13, R"x(\'df)x"},  // ß (latin small letter sharp s)
    {0x14, R"x(\'d1)x"},  // Ñ (latin capital letter n with tilde)
    {0x15, R"x(\'f1)x"},  // ñ (latin small letter n with tilde)
    {0x16, R"x(\'a5)x"},  // ¥ (yen sign)
    {0x17, R"x(\'d7)x"},  // × (multiplication sign)
    {0x18, R"x(*)x"},  // * (asterisk)
    {0x19, R"x(\'a4)x"},  // no meaning
    {0x1A, R"x(\'a4)x"},  // no meaning
    {0x1B, R"x(\'a4)x"},  // no meaning
    {0x1C, R"x(\'a4)x"},  // no meaning
    {0x1D, R"x(\'a4)x"},  // no meaning
    {0x1E, R"x(\par\pard\li0 )x"},  // indented paragraph
    {0x1F, R"x(\'a4)x"},  // no meaning
    {0x20, R"x( )x"},  // blank
    {0x21, R"x(!)x"},  // copied
    {0x22, R"x(")x"},  // copied
    {0x23, R"x(#)x"},  // copied
    {0x24, R"x($)x"},  // copied
    {0x25, R"x(%)x"},  // copied
    {0x26, R"x(&)x"},  // copied
    {0x27, R"x(')x"},  // copied
    {0x28, R"x(()x"},  // copied
    {0x29, R"x())x"},  // copied
    {0x2A, R"x(\'a4)x"},  // no meaning
    {0x2B, R"x(+)x"},  // copied
    {0x2C, R"x(,)x"},  // copied
    {0x2D, R"x(-)x"},  // copied
    {0x2E, R"x(.)x"},  // copied
    {0x2F, R"x(/)x"},  // copied
    {0x30, R"x(0)x"},  // copied
    {0x31, R"x(1)x"},  // copied
    {0x32, R"x(2)x"},  // copied
    {0x33, R"x(3)x"},  // copied
    {0x34, R"x(4)x"},  // copied
    {0x35, R"x(5)x"},  // copied
    {0x36, R"x(6)x"},  // copied
    {0x37, R"x(7)x"},  // copied
    {0x38, R"x(8)x"},  // copied
    {0x39, R"x(9)x"},  // copied
    {0x3A, R"x(:)x"},  // copied
    {0x3B, R"x(;)x"},  // copied
    {0x3C, R"x(<)x"},  // copied
    {0x3D, R"x(=)x"},  // copied
    {0x3E, R"x(>)x"},  // copied
    {0x3F, R"x(?)x"},  // copied
    {0x40, R"x(\'a4)x"},  // no meaning
    {0x41, R"x(A)x"},  // copied
    {0x42, R"x(B)x"},  // copied
    {0x43, R"x(C)x"},  // copied
    {0x44, R"x(D)x"},  // copied
    {0x45, R"x(E)x"},  // copied
    {0x46, R"x(\'46)x"},  // F (latin capital letter f)
    {0x47, R"x(G)x"},  // copied
    {0x48, R"x(H)x"},  // copied
    {0x49, R"x(I)x"},  // copied
    {0x4A, R"x(J)x"},  // copied
    {0x4B, R"x(K)x"},  // copied
    {0x4C, R"x(L)x"},  // copied
    {0x4D, R"x(M)x"},  // copied
    {0x4E, R"x(N)x"},  // copied
    {0x4F, R"x(O)x"},  // copied
    {0x50, R"x(P)x"},  // copied
    {0x51, R"x(Q)x"},  // copied
    {0x52, R"x(R)x"},  // copied
    {0x53, R"x(S)x"},  // copied
    {0x54, R"x(T)x"},  // copied
    {0x55, R"x(U)x"},  // copied
    {0x56, R"x(V)x"},  // copied
    {0x57, R"x(W)x"},  // copied
    {0x58, R"x(X)x"},  // copied
    {0x59, R"x(Y)x"},  // copied
    {0x5A, R"x(Z)x"},  // copied
    {0x5B, R"x(\'a4)x"},  // no meaning
    {0x5C, R"x(\'b1)x"},  // ± (plus-minus sign)
    {0x5D, R"x(\'a4)x"},  // no meaning
    {0x5E, R"x(\'b2)x"},  // ² (superscript two)
    {0x5F, R"x(_)x"},  // _ (low line)
    {0x60, R"x(\'b0)x"},  // ° (degree sign)
    {0x61, R"x(a)x"},  // copied
    {0x62, R"x(b)x"},  // copied
    {0x63, R"x(c)x"},  // copied
    {0x64, R"x(d)x"},  // copied
    {0x65, R"x(e)x"},  // copied
    {0x66, R"x(f)x"},  // copied
    {0x67, R"x(g)x"},  // copied
    {0x68, R"x(h)x"},  // copied
    {0x69, R"x(i)x"},  // copied
    {0x6A, R"x(j)x"},  // copied
    {0x6B, R"x(k)x"},  // copied
    {0x6C, R"x(l)x"},  // copied
    {0x6D, R"x(m)x"},  // copied
    {0x6E, R"x(n)x"},  // copied
    {0x6F, R"x(o)x"},  // copied
    {0x70, R"x(p)x"},  // copied
    {0x71, R"x(q)x"},  // copied
    {0x72, R"x(r)x"},  // copied
    {0x73, R"x(s)x"},  // copied
    {0x74, R"x(t)x"},  // copied
    {0x75, R"x(u)x"},  // copied
    {0x76, R"x(v)x"},  // copied
    {0x77, R"x(w)x"},  // copied
    {0x78, R"x(x)x"},  // copied
    {0x79, R"x(y)x"},  // copied
    {0x7A, R"x(z)x"},  // copied
    {0x7B, R"x(\'a4)x"},  // no meaning
    {0x7C, R"x(\'a4)x"},  // no meaning
    {0x7D, R"x(\'b6)x"},  // ¶ (pilcrow sign)
    {0x7E, R"x(§)x"},  // § (section sign)
    {0x7F, R"x(\'b3)x"},  // ³ (superscript three)
    {0x80, R"x(\'a4)x"},  // no meaning
    {0x81, R"x(\'a4)x"},  // no meaning
    {0x82, R"x(\'a4)x"},  // no meaning
    {0x83, R"x({\uc1\u-56544})x"},  // U+2320 ⌠ (top half integral)
    {0x84, R"x({\uc1\u-56543})x"},  // U+2321 ⌡ (bottom half integral)
    {0x85, R"x({\uc1\u-56407})x"},  // U+23A9 ⎩ (left curly bracket lower hook)
    {0x86, R"x({\uc1\u-56409})x"},  // U+23A7 ⎧ (left curly bracket upper hook)
    {0x87, R"x({\uc1\u-56403})x"},  // U+23AD ⎭ (right curly bracket lower hook)
    {0x88, R"x({\uc1\u-56405})x"},  // U+23AB ⎫ (right curly bracket upper hook)
    {0x89, R"x({\uc1\u-56400})x"},  // U+23B0 ⎰ (upper left or lower right curly bracket section)
    {0x8A, R"x({\uc1\u-56399})x"},  // U+23B1 ⎱ (upper right or lower left curly bracket section)
    {0x8B, R"x()x"},  // circumflex without a letter
    {0x8C, R"x()x"},  // diaeresis without a letter
    {0x8D, R"x()x"},  // grave without a letter
    {0x8E, R"x()x"},  // acute without a letter
    {0x8F, R"x()x"},  // tilde without a letter
    {0x90, R"x({\uc1\u-56736})x"},  // U+2260 ≠ (not equal to)
    {0x91, R"x({\uc1\u-65362})x"},  // U+00AE ® (registered sign)
    {0x92, R"x({\uc1\u-56789})x"},  // U+222B ∫ (integral)
    {0x93, R"x({\uc1\u-56806})x"},  // U+221A √ (square root)
    {0x94, R"x({\uc1\u-57321})x"},  // U+2017 ‗ (double low line)
    {0x95, R"x({\uc1\u-55744})x"},  // U+2640 ♀ (female sign)
    {0x96, R"x({\uc1\u-55742})x"},  // U+2642 ♂ (male sign)
    {0x97, R"x(\'a4)x"},  // no meaning
    {0x98, R"x({\uc1\u-65289})x"},  // U+00F7 ÷ (division sign)
    {0x99, R"x({\uc1\u-56635})x"},  // U+22C5 ⋅ (dot operator)
    {0x9A, R"x(\'a4)x"},  // no meaning
    {0x9B, R"x(|)x"},  // vertical line
    {0x9C, R"x(\'a4)x"},  // no meaning
    {0x9D, R"x({\uc1\u-65367})x"},  // U+00A9 ©
    {0x9E, R"x({\uc1\u-64573})x"},  // U+03C3 σ (greek small letter sigma)
    {0x9F, R"x({\uc1\u-64572})x"},  // U+03C4 τ (greek small letter tau)
    {0xA0, R"x({\uc1\u-57232})x"},  // U+2070 ⁰ (superscript zero)
    {0xA1, R"x({\uc1\u-65351})x"},  // U+00B9 ¹ (superscript one)
    {0xA2, R"x(Ä)x"},  // Ä (latin capital letter a with diaeresis)
    {0xA3, R"x(ä)x"},  // ä (latin small letter a with diaeresis)
    {0xA4, R"x({\uc1\u-57228})x"},  // U+2074 ⁴ (superscript four)
    {0xA5, R"x({\uc1\u-57227})x"},  // U+2075 ⁵ (superscript five)
    {0xA6, R"x({\uc1\u-57226})x"},  // U+2076 ⁶ (superscript six)
    {0xA7, R"x({\uc1\u-57225})x"},  // U+2077 ⁷ (superscript seven)
    {0xA8, R"x({\uc1\u-57224})x"},  // U+2078 ⁸ (superscript eight)
    {0xA9, R"x({\uc1\u-57223})x"},  // U+2079 ⁹ (superscript nine)
    {0xAA, R"x({\uc1\u-64578})x"},  // U+03BE ξ (greek small letter xi)
    {0xAB, R"x(Ü)x"},  // Ü (latin capital letter u with diaeresis)
    {0xAC, R"x({\uc1\u-64588})x"},  // U+03B4 δ (greek small letter delta)
    {0xAD, R"x({\uc1\u-64569})x"},  // U+03C7 χ (greek small letter chi)
    {0xAE, R"x({\uc1\u-64571})x"},  // U+03C5 υ (greek small letter upsilon)
    {0xAF, R"x({\uc1\u-64586})x"},  // U+03B6 ζ (greek small letter zeta)
    {0xB0, R"x({\uc1\u-64589})x"},  // U+03B3 γ (greek small letter gamma)
    {0xB1, R"x({\uc1\u-56825})x"},  // U+2207 ∇ (nabla)
    {0xB2, R"x({\uc1\u-56802})x"},  // U+221E ∞ (infinity)
    {0xB3, R"x({\uc1\u-64600})x"},  // U+03A8 Ψ (greek capital letter psi)
    {0xB4, R"x({\uc1\u-64602})x"},  // U+03A6 Φ (greek capital letter phi)
    {0xB5, R"x({\uc1\u-56944})x"},  // U+2190 ← (leftwards arrow)
    {0xB6, R"x(Ö)x"},  // Ö (latin capital letter o with diaeresis)
    {0xB7, R"x({\uc1\u-64613})x"},  // U+039B Λ (greek capital letter lamda)
    {0xB8, R"x(\'a4)x"},  // no meaning
    {0xB9, R"x({\uc1\u-56943})x"},  // U+2191 ↑ (upwards arrow)
    {0xBA, R"x({\uc1\u-64608})x"},  // U+03A0 Π (greek capital letter pi)
    {0xBB, R"x(ü)x"},  // ü (latin small letter u with diaeresis)
    {0xBC, R"x({\uc1\u-64599})x"},  // U+03A9 Ω (greek capital letter omega)
    {0xBD, R"x({\uc1\u-56830})x"},  // U+2202 ∂ (partial differential)
    {0xBE, R"x(~)x"},  // ~ (tilde)
    {0xBF, R"x({\uc1\u-56941})x"},  // U+2193 ↓ (downwards arrow)
    {0xC0, R"x({\f5\uc1\u-57069})x"},  // U+2113 ℓ (script small l)
    {0xC1, R"x({\uc1\u-64621})x"},  // U+0393 Γ (greek capital letter gamma)
    {0xC2, R"x({\uc1\u-64616})x"},  // U+0398 Θ (greek capital letter theta)
    {0xC3, R"x({\uc1\u-64605})x"},  // U+03A3 Σ (greek capital letter sigma)
    {0xC4, R"x({\uc1\u-56942})x"},  // U+2192 → (rightwards arrow)
    {0xC5, R"x({\uc1\u-64610})x"},  // U+039E Ξ (greek capital letter xi)
    {0xC6, R"x({\uc1\u-56803})x"},  // U+221D ∝ (proportional to)
    {0xC7, R"x({\uc1\u-64620})x"},  // U+0394 Δ (greek capital letter delta)
    {0xC8, R"x({\uc1\u-56735})x"},  // U+2261 ≡ (identical to)
    {0xC9, R"x({\uc1\u-64558})x"},  // U+03D2 ϒ (greek upsilon with hook symbol)
    {0xCA, R"x({\uc1\u-56765})x"},  // U+2243 ≃ (asymptotically equal to)
    {0xCB, R"x(\'86)x"},  // † (dagger)
    {0xCC, R"x(\{)x"},  // { (left curly bracket), escaped
    {0xCD, R"x(\})x"},  // } (right curly bracket), escaped
    {0xCE, R"x({\uc1\u-56730})x"},  // U+2266 ≦ (less-than over equal to)
    {0xCF, R"x({\uc1\u-56729})x"},  // U+2267 ≧ (greater-than over equal to)
    {0xD0, R"x({\uc1\u-64584})x"},  // U+03B8 θ (greek small letter theta)
    {0xD1, R"x({\uc1\u-64591})x"},  // U+03B1 α (greek small letter alpha)
    {0xD2, R"x({\uc1\u-64590})x"},  // U+03B2 β (greek small letter beta)
    {0xD3, R"x({\uc1\u-64568})x"},  // U+03C8 ψ (greek small letter psi)
    {0xD4, R"x({\uc1\u-64555})x"},  // U+03D5 ϕ (greek phi symbol)
    {0xD5, R"x({\uc1\u-64587})x"},  // U+03B5 ε (greek small letter epsilon)
    {0xD6, R"x(\'a4)x"},  // no meaning
    {0xD7, R"x({\uc1\u-64581})x"},  // U+03BB λ (greek small letter lamda)
    {0xD8, R"x({\uc1\u-64585})x"},  // U+03B7 η (greek small letter eta)
    {0xD9, R"x({\uc1\u-64583})x"},  // U+03B9 ι (greek small letter iota)
    {0xDA, R"x({\uc1\u-64576})x"},  // U+03C0 π (greek small letter pi)
    {0xDB, R"x({\uc1\u-64582})x"},  // U+03BA κ (greek small letter kappa)
    {0xDC, R"x({\uc1\u-64567})x"},  // U+03C9 ω (greek small letter omega)
    {0xDD, R"x({\uc1\u-64580})x"},  // U+03BC μ (greek small letter mu)
    {0xDE, R"x({\uc1\u-64579})x"},  // U+03BD ν (greek small letter nu)
    {0xDF, R"x(\'a4)x"},  // no meaning
    {0xE0, R"x({\uc1\u-64575})x"},  // U+03C1 ρ (greek small letter rho)
    {0xE1, R"x(\'a4)x"},  // no meaning
    {0xE2, R"x(è)x"},  // è (latin small letter e with grave)
    {0xE3, R"x(\'a4)x"},  // no meaning
    {0xE4, R"x(é)x"},  // é (latin small letter e with acute)
    {0xE5, R"x(\'a4)x"},  // no meaning
    {0xE6, R"x(ö)x"},  // ö (latin small letter o with diaeresis)
    {0xE7, R"x(\'a4)x"},  // no meaning
    {0xE8, R"x(\'e7)x"},  // ç (latin small letter c with cedilla)
    {0xE9, R"x(\'a4)x"},  // no meaning
    {0xEA, R"x(\'a4)x"},  // no meaning
    {0xEB, R"x(\'a4)x"},  // no meaning
    {0xEC, R"x(\'a4)x"},  // no meaning
    {0xED, R"x(\'a4)x"},  // no meaning
    {0xEE, R"x(\'a4)x"},  // no meaning
    {0xEF, R"x(\'a4)x"},  // no meaning
    {0xF0, R"x(\'a4)x"},  // no meaning
    {0xF1, R"x(\pard\margl16383750\margr16383750\tx16383750\tx16383750\tx16383750\tx16383750\tx16383750\tx16383750\tx16383750\tx16383750\tx16383750\tx16383750)x"},  // format record of 0xFF bytes
    {0xF2, R"x(\'a4)x"},  // no meaning
    {0xF3, R"x(\'a4)x"},  // no meaning
    {0xF4, R"x(\'20)x"},  // fill space
    {0xF5, R"x(\b0\ul0\nosupersub\cb1\cf0 [corrupt text #1 skipped  until end of document]\cb1\cf2\par\pard)x"},  // overprint of two 0xFF: a corrupt run
    {0xF6, R"x(\_)x"},  // hard hyphen
    {0xF7, R"x(\b )x"},  // bold on
    {0xF8, R"x(\b0 )x"},  // bold off
    {0xF9, R"x(\ul )x"},  // underline on
    {0xFA, R"x(\ul0 )x"},  // underline off
    {0xFB, R"x(\super \b0\ul0\nosupersub\cb1\cf0 [corrupt text #1 skipped  until end of document]\cb1\cf2\par\pard\nosupersub )x"},  // superscript of 0xFF
    {0xFC, R"x(\'a4)x"},  // no meaning
    {0xFD, R"x(\sub \b0\ul0\nosupersub\cb1\cf0 [corrupt text #1 skipped  until end of document]\cb1\cf2\par\pard\nosupersub )x"},  // subscript of 0xFF
    {0xFE, R"x(\'a4)x"},  // no meaning
    {0xFF, R"x(\b0\ul0\nosupersub\cb1\cf0 [corrupt text #1 skipped  until end of document]\cb1\cf2\par\pard)x"},  // corrupt run to the end
};

class CodeTableTest : public ConvertFixture {};

TEST_F(CodeTableTest, EveryByteOnItsOwn) {
    ASSERT_EQ(std::size(kEveryByte), 256u);
    for (const ByteCase& c : kEveryByte) {
        WP1convert converter(host);  // no state carried from one byte to the next
        EXPECT_EQ(U16ToUtf8(converter.ConvertText(std::vector<std::uint8_t>{c.code})), c.expected)
            << "code 0x" << std::hex << int(c.code);
    }
}

TEST_F(CodeTableTest, EveryByteIsInExactlyOneTable) {
    EXPECT_TRUE(CoverageFaults().empty());
    for (std::uint8_t u : UnknownCodes()) EXPECT_EQ(CodeFor(u).text, kUnknownOutput);
}

TEST_F(CodeTableTest, CodeEdgeCases) {
    EXPECT_EQ(Convert({'A', 0x46, 0x2A}), "A\\'46\\'a4");  // F escaped, 0x2A is no asterisk
    EXPECT_EQ(Convert({0x18}), "*");
    EXPECT_EQ(Convert({0x08, 0x83}), "\\cpg1253 {\\uc1\\u-56544}");
    EXPECT_TRUE(converter.State.AdvancedChars);
    EXPECT_EQ(Convert({'x', 0x1E}), "x\\par\\pard\\li0 ");
    EXPECT_EQ(converter.lineKinds, std::vector<std::u16string>{u"01 ~"});
    EXPECT_EQ(Convert({0xFB, 0x32}), "\\super 2\\nosupersub ");
    EXPECT_EQ(Convert({0xFB, 0x00}), "\\super \\nosupersub ");
    EXPECT_EQ(Convert({0xFD, 0xD1}), "\\sub {\\uc1\\u-64591}\\nosupersub ");
}

TEST_F(CodeTableTest, BlankAndSpaceMarks) {
    EXPECT_EQ(Convert({0x20, 0xF4}), " \\'20");
    options.showBlanks = true;
    options.showSpaces = true;
    EXPECT_EQ(Convert({0x20, 0xF4}), "·¤");
    options.blankMark = u"+-";  // the first character only
    options.spaceMark = u"";    // nothing at all
    EXPECT_EQ(Convert({0x20, 0xF4}), "+");
}

TEST_F(CodeTableTest, StopCodeWithOptionOffIsATimesSign) {
    options.stopItalic = false;
    EXPECT_EQ(Convert({0x0C, 'a'}), "\\'d7a");
    EXPECT_FALSE(converter.StopItalicOpen);
}

struct AccentCase {
    std::uint8_t accent;
    char base;
    const char* expected;  // empty: the letter is lost
};

// Accent code then letter, as the WP-1 types accented letters.
const AccentCase kAccents[] = {
    {0x8B, 'a', R"x(â)x"},
    {0x8C, 'a', R"x(ä)x"},
    {0x8D, 'a', R"x(à)x"},
    {0x8E, 'a', R"x(á)x"},
    {0x8F, 'a', R"x(ã)x"},
    {0x8B, 'A', R"x(Â)x"},
    {0x8C, 'A', R"x(Ä)x"},
    {0x8D, 'A', R"x(À)x"},
    {0x8E, 'A', R"x(Á)x"},
    {0x8F, 'A', R"x(Ã)x"},
    {0x8B, 'e', R"x(ê)x"},
    {0x8C, 'e', R"x(\'eb)x"},
    {0x8D, 'e', R"x(è)x"},
    {0x8E, 'e', R"x(é)x"},
    {0x8F, 'e', R"x()x"},
    {0x8B, 'E', R"x(Ê)x"},
    {0x8C, 'E', R"x(\'cb)x"},
    {0x8D, 'E', R"x(È)x"},
    {0x8E, 'E', R"x(É)x"},
    {0x8F, 'E', R"x()x"},
    {0x8B, 'i', R"x(î)x"},
    {0x8C, 'i', R"x(\'ef)x"},
    {0x8D, 'i', R"x(ì)x"},
    {0x8E, 'i', R"x(í)x"},
    {0x8F, 'i', R"x({\uc1\u-65239})x"},
    {0x8B, 'I', R"x(Î)x"},
    {0x8C, 'I', R"x(\'cf)x"},
    {0x8D, 'I', R"x(Ì)x"},
    {0x8E, 'I', R"x(Í)x"},
    {0x8F, 'I', R"x({\uc1\u-65240})x"},
    {0x8B, 'o', R"x(ô)x"},
    {0x8C, 'o', R"x(ö)x"},
    {0x8D, 'o', R"x(ò)x"},
    {0x8E, 'o', R"x(ó)x"},
    {0x8F, 'o', R"x(õ)x"},
    {0x8B, 'O', R"x(Ô)x"},
    {0x8C, 'O', R"x(Ö)x"},
    {0x8D, 'O', R"x(Ò)x"},
    {0x8E, 'O', R"x(Ó)x"},
    {0x8F, 'O', R"x(Õ)x"},
    {0x8B, 'u', R"x(û)x"},
    {0x8C, 'u', R"x(ü)x"},
    {0x8D, 'u', R"x(ù)x"},
    {0x8E, 'u', R"x(ú)x"},
    {0x8F, 'u', R"x({\uc1\u-56736})x"},
    {0x8B, 'U', R"x(Û)x"},
    {0x8C, 'U', R"x(Ü)x"},
    {0x8D, 'U', R"x(Ù)x"},
    {0x8E, 'U', R"x(Ú)x"},
    {0x8F, 'U', R"x({\uc1\u-56736})x"},
    {0x8B, 'y', R"x(\uc1\u-65161*)x"},
    {0x8C, 'y', R"x(\'ff)x"},
    {0x8D, 'y', R"x()x"},
    {0x8E, 'y', R"x(ý)x"},
    {0x8F, 'y', R"x({\uc1\u-57607})x"},
    {0x8B, 'Y', R"x(\uc1\u-65162*)x"},
    {0x8C, 'Y', R"x(\'dd)x"},
    {0x8D, 'Y', R"x()x"},
    {0x8E, 'Y', R"x(Ý)x"},
    {0x8F, 'Y', R"x({\uc1\u-57608})x"},
    {0x8B, 'c', R"x(\uc1\u-65271*)x"},
    {0x8C, 'c', R"x()x"},
    {0x8D, 'c', R"x()x"},
    {0x8E, 'c', R"x()x"},
    {0x8F, 'c', R"x()x"},
    {0x8B, 'C', R"x(\uc1\u-65272*)x"},
    {0x8C, 'C', R"x()x"},
    {0x8D, 'C', R"x()x"},
    {0x8E, 'C', R"x()x"},
    {0x8F, 'C', R"x()x"},
    {0x8B, 's', R"x(\uc1\u-65187*)x"},
    {0x8C, 's', R"x()x"},
    {0x8D, 's', R"x()x"},
    {0x8E, 's', R"x()x"},
    {0x8F, 's', R"x()x"},
    {0x8B, 'S', R"x(\uc1\u-65188*)x"},
    {0x8C, 'S', R"x()x"},
    {0x8D, 'S', R"x()x"},
    {0x8E, 'S', R"x()x"},
    {0x8F, 'S', R"x()x"},
    {0x8B, 'z', R"x(\uc1\u-65154*)x"},
    {0x8C, 'z', R"x()x"},
    {0x8D, 'z', R"x()x"},
    {0x8E, 'z', R"x()x"},
    {0x8F, 'z', R"x()x"},
    {0x8B, 'Z', R"x(\uc1\u-65155*)x"},
    {0x8C, 'Z', R"x()x"},
    {0x8D, 'Z', R"x()x"},
    {0x8E, 'Z', R"x()x"},
    {0x8F, 'Z', R"x()x"},
    {0x8B, 'n', R"x()x"},
    {0x8C, 'n', R"x()x"},
    {0x8D, 'n', R"x()x"},
    {0x8E, 'n', R"x()x"},
    {0x8F, 'n', R"x(ñ)x"},
    {0x8B, 'N', R"x()x"},
    {0x8C, 'N', R"x()x"},
    {0x8D, 'N', R"x()x"},
    {0x8E, 'N', R"x()x"},
    {0x8F, 'N', R"x(Ñ)x"},
};

TEST_F(CodeTableTest, AccentTables) {
    std::map<std::pair<int, int>, std::string> expected;
    for (const AccentCase& c : kAccents) expected[{c.accent, static_cast<unsigned char>(c.base)}] = c.expected;
    for (std::uint8_t accent : AccentCodes()) {
        for (int base = 0; base < 256; ++base) {
            const bool readsOn = (base >= 0x06 && base <= 0x08) || (accent == kGrave && base == kAcute) ||
                                 (accent == kAcute && base == kGrave);
            if (readsOn) continue;  // keyboard codes and the combinations: see below
            const auto found = expected.find({accent, base});
            const std::string want = found == expected.end() ? "" : found->second;
            // The letter is consumed: a following 'x' shows that nothing else is.
            EXPECT_EQ(Convert({accent, static_cast<std::uint8_t>(base), 'x'}), want + "x")
                << std::hex << "accent 0x" << int(accent) << " base 0x" << base;
        }
    }
}

TEST_F(CodeTableTest, CaronTable) {
    const std::map<char, std::string> caron = {
        {'a', "{\\uc1\\u-65074}"}, {'A', "{\\uc1\\u-56736}"}, {'E', "{\\uc1\\u-56736}"}, {'I', "{\\uc1\\u-56736}"},
        {'O', "{\\uc1\\u-56736}"}, {'U', "{\\uc1\\u-56736}"}, {'e', "{\\uc1\\u-56736}"}, {'i', "{\\uc1\\u-56736}"},
        {'o', "{\\uc1\\u-56736}"}, {'u', "{\\uc1\\u-56736}"}};
    for (int base = 0; base < 256; ++base) {
        const auto found = caron.find(static_cast<char>(base));
        const std::string want = found == caron.end() ? "" : found->second;
        EXPECT_EQ(Convert({0x8D, 0x8E, static_cast<std::uint8_t>(base), 'x'}), want + "x") << std::hex << base;
    }
}

TEST_F(CodeTableTest, AccentCombinationsAndKeyboardCodes) {
    struct Case {
        std::vector<std::uint8_t> in;
        const char* out;
    };
    const Case cases[] = {
        {{0x8C, 'u'}, "ü"},
        {{0x8C, 0x07, 'u'}, "ü"},                      // keyboard code dropped
        {{0x8C, 0x06, 0x08, 0x07, 'u'}, "ü"},          // any number of them
        {{0x8C, 'x', 'y'}, "y"},                       // x lost
        {{0x8E, 0x8D, 'o'}, "ô"},                      // acute+grave: circumflex
        {{0x8E, 0x8D, 0x07, 'c'}, "\\uc1\\u-65271*"},  // ... keyboard codes dropped there too
        {{0x8E, 0x8D, 0x8E, 'a'}, "a"},                // circumflex has no acute: 0x8E lost
        {{0x8D, 0x8E, 'a'}, "{\\uc1\\u-65074}"},       // grave+acute: caron
        {{0x8D, 0x8E, 0x07, 'a'}, "a"},                // the caron table does not skip 0x07
        {{0x8D, 0x07, 0x8E, 'a'}, "{\\uc1\\u-65074}"}, // skipped before the acute
        {{0x8F, 'n'}, "ñ"},
        {{0x8B, 0x8D, 'a'}, "a"},                      // circumflex of a grave: nothing
    };
    for (const Case& c : cases) {
        converter.State.Keyboard = 0;
        EXPECT_EQ(Convert(c.in), c.out);
        EXPECT_EQ(converter.State.Keyboard, 0);  // keyboard codes inside accents change nothing
    }
}

}  // namespace
}  // namespace wp1
