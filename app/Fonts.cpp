/*
 * Fixed-pitch fallback fonts for the window. An installed family is looked up case-insensitively,
 * with or without a trailing " [foundry]". The family table and the first fixed-pitch family are
 * each read from QFontDatabase once and cached for the run. InstalledFamily picks the family to
 * draw with, and ScreenFont wraps it in a monospaced QFont.
 */
#include "app/Fonts.h"

#include <QFontDatabase>
#include <QHash>

namespace wp1::gui {

namespace {

// "Family [Foundry]" -> "Family"; other names as they are.
QString WithoutFoundry(const QString& name) {
    const QString t = name.trimmed();
    // Only a name ending in ']' can carry a foundry. Without " [" before it, the trimmed name
    // stays whole, so "Mono [x]" gives "Mono".
    if (!t.endsWith(QLatin1Char(']'))) return t;
    const qsizetype open = t.lastIndexOf(QStringLiteral(" ["));
    return open > 0 ? t.left(open).trimmed() : t;
}

// Installed families by lower-case name, with and without a foundry; read
// once, the list does not change while the program runs.
const QHash<QString, QString>& Families() {
    static const QHash<QString, QString> families = [] {
        QHash<QString, QString> h;
        for (const QString& f : QFontDatabase::families()) {
            h.insert(f.toLower(), f);
            const QString bare = WithoutFoundry(f);
            // A full family name overwrites an earlier bare entry, but a bare name never replaces
            // an existing key, so the first maker's family keeps it.
            if (!h.contains(bare.toLower())) h.insert(bare.toLower(), bare);
        }
        return h;
    }();
    return families;
}

QString FirstFixedFamily() {
    static const QString first = [] {
        for (const QString& f : QFontDatabase::families())
            if (QFontDatabase::isFixedPitch(f)) return f;
        // Empty when no installed family is fixed pitch, so InstalledFamily falls back to the
        // wanted name.
        return QString();
    }();
    return first;
}

}  // namespace

bool FontInstalled(const QString& family) {
    return Families().contains(family.toLower());
}

QString FamilyName(const QString& name) {
    const QString bare = WithoutFoundry(name);
    if (auto it = Families().constFind(bare.toLower()); it != Families().constEnd()) return WithoutFoundry(*it);
    return bare;
}

QString InstalledFamily(const QString& wanted) {
    if (auto it = Families().constFind(wanted.toLower()); it != Families().constEnd()) return *it;
    if (FontInstalled(kPreferredMono)) return Families().value(kPreferredMono.toLower());
    const QString fixed = FirstFixedFamily();
    return fixed.isEmpty() ? wanted : fixed;
}

QFont ScreenFont(const QString& wanted, int pointSize) {
    QFont f(InstalledFamily(wanted));
    f.setPointSize(pointSize);
    // If the family still isn't found, the fixed-pitch request and TypeWriter hint steer Qt's
    // matcher towards a monospaced substitute.
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter, QFont::PreferNoShaping);
    return f;
}

}  // namespace wp1::gui
