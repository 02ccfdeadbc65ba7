#pragma once

#include <QString>
#include <QStringList>

namespace app {

// Registers the fonts shipped in the assets (Noto Sans regular and bold for
// Latin text, Noto Sans NKo for N'Ko) with the application's font database,
// so that screens and PDFs find them whatever the system has installed.
class FontLoader {
public:
    static QString latinFamily() { return QStringLiteral("Noto Sans"); }
    static QString nkoFamily() { return QStringLiteral("Noto Sans NKo"); }
    // For QFont::setFamilies: Latin first, N'Ko for the glyphs it lacks.
    static QStringList families() { return {latinFamily(), nkoFamily()}; }

    // "fonts/NotoSans-Regular.ttf" ... relative to the assets folder.
    static QStringList fontFiles();

    // Registers every font file found under `assetsDir` (empty: the module's
    // assets folder) once per file; returns the families now available.
    // A missing or unreadable file is skipped. Any thread may call it.
    static QStringList registerBundledFonts(const QString &assetsDir = {});
};

} // namespace app
