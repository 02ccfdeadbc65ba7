#pragma once

#include <QColor>
#include <QString>

namespace app {

// The design values every screen draws with: colours (the primary ones follow
// the establishment's theme), spacing, corner radii and type sizes. Screens
// read them through ThemeTokens::current() and write style sheets with
// StyleSheetBuilder, never with colour literals.
struct ThemeTokens {
    struct Spacing {
        int xs = 4;
        int sm = 8;
        int md = 12;
        int lg = 16;
        int xl = 24;
        int xxl = 32;
    };
    struct Radius {
        int sm = 6;
        int md = 10;
        int lg = 12;
        int xl = 16;
        int pill = 999;
    };
    struct TypeSizes {
        int caption = 12;
        int small = 13;
        int body = 14;
        int bodyLarge = 16;
        int title = 18;
        int headline = 22;
        int display = 28;
    };

    bool dark = false;

    QColor primary;
    QColor onPrimary;
    // The primary colour of a disabled button.
    QColor primaryMuted;
    QColor primaryContainer;
    QColor secondary;
    QColor accent;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor errorBorder;
    QColor success;
    QColor successContainer;
    QColor warning;
    QColor warningContainer;
    QColor warningBorder;
    QColor info;
    QColor infoContainer;
    QColor highlight;

    QColor background;
    QColor surface;
    QColor surfaceMuted;
    QColor card;
    QColor inputFill;
    QColor textPrimary;
    QColor textLabel;
    QColor textSecondary;
    QColor textMuted;
    QColor textDisabled;
    QColor border;
    QColor borderStrong;
    QColor barrier;
    QColor shadow;

    Spacing spacing;
    Radius radius;
    TypeSizes type;

    static ThemeTokens lightDefaults();
    static ThemeTokens darkDefaults();
    // A copy whose primary colours are the establishment's.
    ThemeTokens withPrimary(const QColor &primaryColour, const QColor &onPrimaryColour) const;

    // A colour by its field name ("primary", "textMuted"); invalid when unknown.
    QColor color(const QString &name) const;
    // A size by "space.md", "radius.lg" or "type.body"; -1 when unknown.
    int size(const QString &name) const;

    // The tokens in force (ThemeTokenSource).
    static const ThemeTokens &current();
};

} // namespace app
