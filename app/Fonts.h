// Font fallback for the window: documents and settings name fonts that may
// not be installed here. The controls then draw with an installed monospaced
// family while the RTF and the settings keep the name that was asked for.
#pragma once

#include <QFont>
#include <QString>

namespace wp1::gui {

inline const QString kPreferredMono = QStringLiteral("DejaVu Sans Mono");

// True when a family of that name is installed (case ignored), with or
// without the foundry the font database may add to it.
bool FontInstalled(const QString& family);

// A family name as the font database resolves it, for keeping in the settings
// and naming in saved files: without the foundry that the database and the
// font dialog add to tell apart families of one name from several makers
// ("Nimbus Mono PS [urw]" -> "Nimbus Mono PS"), spelt as installed. A name
// that is not installed comes back as it is (without a foundry).
QString FamilyName(const QString& name);

// The family to draw a wanted font with: the wanted one when installed, else
// "DejaVu Sans Mono", else the first installed fixed-pitch family, else the
// wanted name as it stands.
QString InstalledFamily(const QString& wanted);

// The font for the screen controls: the resolved family at the given size,
// fixed pitch asked for explicitly.
QFont ScreenFont(const QString& wanted, int pointSize);

}  // namespace wp1::gui
