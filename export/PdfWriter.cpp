// PDF: the typed page drawn with cairo, one PDF page per paper page, every
// character placed at its column and its line, so the pitch is exact whatever
// the face's own advance. The face is DejaVu Sans Mono (regular, bold,
// oblique), found through fontconfig and embedded as a subset; a character it
// lacks is taken from DejaVu Sans at the same place. The text stays text:
// readers find and copy it. The title, subject and creator are the
// document's; no date is stamped, so the same document gives the same bytes.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>
#include <string>

#include "base/wbasic.h"
#include "export/LayoutModel.h"
#include "export/LayoutWriters.h"

namespace wp1 {
namespace {

using namespace layout;

constexpr double kPointsPerTwip = 1.0 / 20.0;

double Pt(int twips) { return twips * kPointsPerTwip; }

// ---------------------------------------------------------------- faces

enum Face : std::size_t { kRegular, kBold, kItalic, kBoldItalic, kFallback, kFaces };

// The font face of a family and style as fontconfig finds it. fontconfig and
// cairo keep what they load for the life of the program.
cairo_font_face_t* FindFace(const char* family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return cairo_toy_font_face_create("monospace", italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                                                  bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    return face;
}

const std::array<cairo_font_face_t*, kFaces>& Faces() {
    static const std::array<cairo_font_face_t*, kFaces> faces = [] {
        return std::array<cairo_font_face_t*, kFaces>{
            FindFace("DejaVu Sans Mono", false, false), FindFace("DejaVu Sans Mono", true, false),
            FindFace("DejaVu Sans Mono", false, true), FindFace("DejaVu Sans Mono", true, true),
            FindFace("DejaVu Sans", false, false)};
    }();
    return faces;
}

// ---------------------------------------------------------------- drawing

class PageDrawer {
public:
    PageDrawer(cairo_t* cr, const Layout& layout) : cr_(cr), layout_(layout) {}

    // A paragraph's lines from top (twips from the paper's top edge).
    void Draw(const Para& p, int top, int pageNumber) {
        const int halfPoints = p.fontHalfPoints > 0 ? p.fontHalfPoints : layout_.page.fontHalfPoints;
        // The marker's own size sets its own pitch: 0.6 em.
        const double pitch = p.fontHalfPoints > 0 ? halfPoints * 0.5 * 0.6 : Pt(layout_.page.CharTwips());
        const double size = halfPoints * 0.5;
        const double left = Pt(layout_.page.marginLeft + p.indentLeft);
        for (const Line& line : p.lines) {
            // The text stands on a baseline four fifths of the size below the
            // top of its line.
            const double baseline = Pt(top) + size * 0.8;
            int column = line.column;
            for (const Span& s : line.spans) {
                std::u16string text = s.text;
                if (s.format.pageNumber) text = Utf8ToU16(std::to_string(pageNumber));
                DrawSpan(text, s.format, left + column * pitch, baseline, size, pitch);
                column += static_cast<int>(text.size());
            }
            top += p.lineTwips;
        }
    }

private:
    void DrawSpan(const std::u16string& text, const SpanFormat& f, double x, double baseline, double size, double pitch) {
        if (text.empty()) return;
        const double width = static_cast<double>(text.size()) * pitch;
        if (f.notice) {
            cairo_set_source_rgb(cr_, 1, 1, 0);
            cairo_rectangle(cr_, x, baseline - size * 0.8, width, size);
            cairo_fill(cr_);
            cairo_set_source_rgb(cr_, 1, 0, 0);
        } else {
            cairo_set_source_rgb(cr_, 0, 0, 0);
        }
        double glyphSize = size, y = baseline;
        if (f.vpos == VerticalPosition::Super) {
            glyphSize = size * 0.58;
            y = baseline - size * 0.33;
        } else if (f.vpos == VerticalPosition::Sub) {
            glyphSize = size * 0.58;
            y = baseline + size * 0.12;
        }
        const Face face = f.bold ? (f.italic ? kBoldItalic : kBold) : (f.italic ? kItalic : kRegular);
        // Each word goes out as one piece of text with its glyphs at their
        // columns; the blanks between are only room.
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == u' ' || text[i] == u'\u00A0') {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < text.size() && text[end] != u' ' && text[end] != u'\u00A0') ++end;
            DrawWord(std::u16string_view(text).substr(i, end - i), face, x + static_cast<double>(i) * pitch, y, glyphSize,
                     pitch);
            i = end;
        }
        if (f.underline) {
            cairo_set_line_width(cr_, size * 0.06);
            cairo_move_to(cr_, x, baseline + size * 0.15);
            cairo_line_to(cr_, x + width, baseline + size * 0.15);
            cairo_stroke(cr_);
        }
    }

    // A word's characters one column each; those the face lacks from the
    // fallback face, centred in their column.
    void DrawWord(std::u16string_view word, Face face, double x, double y, double glyphSize, double pitch) {
        // The context holds its scaled font only until its face changes, as it
        // does for a character from the fallback face: the word's font is held
        // here as well, so that it is still there to go back to.
        const std::unique_ptr<cairo_scaled_font_t, decltype(&cairo_scaled_font_destroy)> held(
            cairo_scaled_font_reference(Scaled(face, glyphSize)), &cairo_scaled_font_destroy);
        cairo_scaled_font_t* font = held.get();
        const std::string utf8 = U16ToUtf8(word);
        cairo_glyph_t* glyphs = nullptr;
        int glyphCount = 0;
        cairo_text_cluster_t* clusters = nullptr;
        int clusterCount = 0;
        cairo_text_cluster_flags_t flags{};
        if (cairo_scaled_font_text_to_glyphs(font, x, y, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &glyphCount,
                                             &clusters, &clusterCount, &flags) != CAIRO_STATUS_SUCCESS)
            return;
        // One glyph per character: cairo maps characters to glyphs one to
        // one, without shaping.
        bool missing = false;
        for (int g = 0; g < glyphCount; ++g) {
            glyphs[g].x = x + g * pitch;
            glyphs[g].y = y;
            missing = missing || glyphs[g].index == 0;
        }
        cairo_set_scaled_font(cr_, font);
        if (!missing) {
            cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyphCount, clusters,
                                   clusterCount, flags);
        } else {
            // Character by character, each from the face that has it.
            std::size_t byte = 0;
            for (int c = 0; c < clusterCount && c < glyphCount; ++c) {
                const int bytes = clusters[c].num_bytes;
                cairo_glyph_t glyph = glyphs[c];
                if (glyph.index == 0) {
                    cairo_scaled_font_t* fallback = Scaled(kFallback, glyphSize);
                    cairo_glyph_t* one = nullptr;
                    int n = 0;
                    if (cairo_scaled_font_text_to_glyphs(fallback, 0, 0, utf8.data() + byte, bytes, &one, &n, nullptr,
                                                         nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                        n == 1) {
                        cairo_text_extents_t extents;
                        cairo_scaled_font_glyph_extents(fallback, one, 1, &extents);
                        glyph = one[0];
                        glyph.x = x + c * pitch + (pitch - extents.x_advance) / 2;
                        glyph.y = y;
                        cairo_set_scaled_font(cr_, fallback);
                    }
                    cairo_glyph_free(one);
                }
                const cairo_text_cluster_t cluster{bytes, 1};
                cairo_show_text_glyphs(cr_, utf8.data() + byte, bytes, &glyph, 1, &cluster, 1, cairo_text_cluster_flags_t{});
                cairo_set_scaled_font(cr_, font);
                byte += static_cast<std::size_t>(bytes);
            }
        }
        cairo_glyph_free(glyphs);
        cairo_text_cluster_free(clusters);
    }

    cairo_scaled_font_t* Scaled(Face face, double size) {
        cairo_set_font_face(cr_, Faces()[face]);
        cairo_set_font_size(cr_, size);
        return cairo_get_scaled_font(cr_);
    }

    cairo_t* cr_;
    const Layout& layout_;
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string WritePdf(const LayoutWriterInput& input) {
    SharedLayout own;
    const Layout& layout = LayoutFor(input, own);
    const Page& page = layout.page;
    std::string out;
    const double width = Pt(page.paper.widthTwips), height = Pt(page.paper.heightTwips);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &out, width, height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, U16ToUtf8(layout.title).c_str());
    if (!layout.subject.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, U16ToUtf8(layout.subject).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "wp1rescue");
    // cairo stamps the time of writing unless told a date; a date it cannot
    // read leaves the stamp out, so the same document gives the same bytes.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
    cairo_t* cr = cairo_create(surface);
    PageDrawer drawer(cr, layout);
    const int footerTop = page.paper.heightTwips - page.marginBottom - kLineTwips;
    std::size_t next = 0;  // the first body paragraph not drawn
    for (unsigned p = 1; p <= layout.pages; ++p) {
        const int number = layout.PageNumber(p);
        int top = page.marginTop;
        for (const Para& para : layout.header) {
            drawer.Draw(para, top, number);
            top += static_cast<int>(para.lines.size()) * kLineTwips;
        }
        top = page.bodyTop;
        for (; next < layout.body.size() && layout.body[next].page == p; ++next) {
            const Para& para = layout.body[next];
            drawer.Draw(para, top, number);
            top += static_cast<int>(para.lines.size()) * para.lineTwips;
        }
        top = footerTop;
        for (const Para& para : layout.footer) {
            drawer.Draw(para, top, number);
            top += static_cast<int>(para.lines.size()) * kLineTwips;
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) out.clear();
    return out;
}

}  // namespace wp1
