/*
 * Builds the light and dark token sets and turns text names into token values. Both sets end by
 * passing through withPrimary(), because the muted and container shades are computed from the
 * primary and surface colours, so surface must have its final value by then. color() and size()
 * resolve names against the object they are called on. current() builds nothing: it hands out the
 * set that ThemeTokenSource holds for the process.
 */
#include "app/core/constants/theme_tokens.h"

#include "app/core/constants/theme_token_source.h"

namespace app {

namespace {

// Blends channel by channel: towardsB 0 gives a, 1 gives b. The result is opaque, since no alpha
// is passed on.
QColor mixThemeColours(const QColor &a, const QColor &b, double towardsB)
{
    // Colours held in another model, such as HSV, are converted first so that the channels being
    // mixed are RGB ones.
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    // Adding 0.5 before the cut to int rounds to nearest; this holds while towardsB stays within 0
    // to 1, which keeps the blend between p and q and so never negative. From 26 towards 255 at
    // 0.35: 26 + 80.15 + 0.5 is cut to 106.
    auto channel = [towardsB](int p, int q) { return int(p + (q - p) * towardsB + 0.5); };
    return QColor(channel(x.red(), y.red()), channel(x.green(), y.green()), channel(x.blue(), y.blue()));
}

} // namespace

// The complete base set: each colour field gets a value here, directly or through withPrimary().
// darkDefaults() starts from it, so a colour changed here also changes the dark set unless that
// one overrides it. Sizes keep the defaults of their structs.
ThemeTokens ThemeTokens::lightDefaults()
{
    ThemeTokens t;
    t.dark = false;
    t.primary = QColor(0x1A, 0x52, 0x76);
    t.onPrimary = Qt::white;
    t.secondary = QColor(0x2E, 0xCC, 0x71);
    t.accent = QColor(0xF3, 0x9C, 0x12);
    t.error = QColor(0xE5, 0x39, 0x35);
    t.onError = Qt::white;
    t.errorContainer = QColor(0xFF, 0xEB, 0xEE);
    t.errorBorder = QColor(0xEF, 0x9A, 0x9A);
    t.success = QColor(0x2E, 0x7D, 0x32);
    t.successContainer = QColor(0xE8, 0xF5, 0xE9);
    t.warning = QColor(0xEF, 0x6C, 0x00);
    t.warningContainer = QColor(0xFF, 0xF3, 0xE0);
    t.warningBorder = QColor(0xFF, 0xCC, 0x80);
    t.info = QColor(0x1E, 0x88, 0xE5);
    t.infoContainer = QColor(0xE3, 0xF2, 0xFD);
    t.highlight = QColor(0x8E, 0x24, 0xAA);
    t.background = QColor(0xF5, 0xF5, 0xF5);
    t.surface = Qt::white;
    t.surfaceMuted = QColor(0xF5, 0xF7, 0xFA);
    t.card = Qt::white;
    t.inputFill = Qt::white;
    t.textPrimary = QColor(0x2C, 0x3E, 0x50);
    t.textLabel = QColor(0x34, 0x49, 0x5E);
    t.textSecondary = QColor(0x7F, 0x8C, 0x8D);
    t.textMuted = QColor(0x75, 0x75, 0x75);
    t.textDisabled = QColor(0x9E, 0x9E, 0x9E);
    t.border = QColor(0xE0, 0xE0, 0xE0);
    t.borderStrong = QColor(0xBD, 0xC3, 0xC7);
    // The fourth number is alpha out of 255, so barrier and shadow let the content beneath show
    // through: 138 is about 54 percent opaque, 40 about 16 percent.
    t.barrier = QColor(0, 0, 0, 138);
    t.shadow = QColor(0, 0, 0, 40);
    // Fills primaryMuted and primaryContainer, still invalid at this point. With the white surface
    // they become (106, 143, 166) and (232, 238, 241).
    return t.withPrimary(t.primary, t.onPrimary);
}

// Overrides only what differs from the light set. Primary, secondary, accent, the plain status
// colours, the error and warning borders, highlight, barrier and shadow are carried over
// unchanged.
ThemeTokens ThemeTokens::darkDefaults()
{
    ThemeTokens t = lightDefaults();
    t.dark = true;
    t.onError = Qt::black;
    t.background = QColor(0x12, 0x12, 0x12);
    t.surface = QColor(0x1E, 0x1E, 0x1E);
    t.surfaceMuted = QColor(0x26, 0x26, 0x26);
    t.card = QColor(0x2C, 0x2C, 0x2C);
    t.inputFill = QColor(0xFA, 0xFA, 0xFA);
    t.textPrimary = Qt::white;
    t.textLabel = QColor(0xE0, 0xE0, 0xE0);
    t.textSecondary = QColor(0xB0, 0xBE, 0xC5);
    t.textMuted = QColor(0xBD, 0xBD, 0xBD);
    t.textDisabled = QColor(0x75, 0x75, 0x75);
    t.border = QColor(0x42, 0x42, 0x42);
    t.borderStrong = QColor(0x61, 0x61, 0x61);
    t.errorContainer = QColor(0x4A, 0x1C, 0x1C);
    t.successContainer = QColor(0x1B, 0x3A, 0x1E);
    t.warningContainer = QColor(0x4A, 0x32, 0x10);
    t.infoContainer = QColor(0x12, 0x2F, 0x4A);
    // The derived shades copied from the light set were mixed with white, so they are computed
    // again now that surface is dark. The container becomes (30, 35, 39), close to the surface,
    // instead of a near-white box.
    return t.withPrimary(t.primary, t.onPrimary);
}

// Works on a copy, leaving this object as it was. The shades are mixed with the surface of that
// copy, so code that changes surface afterwards has to call this again to keep them in step.
ThemeTokens ThemeTokens::withPrimary(const QColor &primaryColour, const QColor &onPrimaryColour) const
{
    ThemeTokens t = *this;
    t.primary = primaryColour;
    t.onPrimary = onPrimaryColour;
    // Derived, so a disabled button and a tinted box keep the establishment's hue.
    t.primaryMuted = mixThemeColours(primaryColour, t.surface, 0.35);
    // Nine tenths surface, which leaves a faint tint to fill a box; the muted shade above keeps
    // about two thirds of the primary colour.
    t.primaryContainer = mixThemeColours(primaryColour, t.surface, 0.9);
    return t;
}

// Names are matched exactly, case included. A new colour field needs its own row in the table,
// otherwise its name yields an invalid colour.
QColor ThemeTokens::color(const QString &name) const
{
    // Built once, on the first call. It holds pointers to members, not colours, so the same table
    // serves light, dark and customised sets.
    static const QList<QPair<QString, QColor ThemeTokens::*>> fields = {
        {QStringLiteral("primary"), &ThemeTokens::primary},
        {QStringLiteral("onPrimary"), &ThemeTokens::onPrimary},
        {QStringLiteral("primaryMuted"), &ThemeTokens::primaryMuted},
        {QStringLiteral("primaryContainer"), &ThemeTokens::primaryContainer},
        {QStringLiteral("secondary"), &ThemeTokens::secondary},
        {QStringLiteral("accent"), &ThemeTokens::accent},
        {QStringLiteral("error"), &ThemeTokens::error},
        {QStringLiteral("onError"), &ThemeTokens::onError},
        {QStringLiteral("errorContainer"), &ThemeTokens::errorContainer},
        {QStringLiteral("errorBorder"), &ThemeTokens::errorBorder},
        {QStringLiteral("success"), &ThemeTokens::success},
        {QStringLiteral("successContainer"), &ThemeTokens::successContainer},
        {QStringLiteral("warning"), &ThemeTokens::warning},
        {QStringLiteral("warningContainer"), &ThemeTokens::warningContainer},
        {QStringLiteral("warningBorder"), &ThemeTokens::warningBorder},
        {QStringLiteral("info"), &ThemeTokens::info},
        {QStringLiteral("infoContainer"), &ThemeTokens::infoContainer},
        {QStringLiteral("highlight"), &ThemeTokens::highlight},
        {QStringLiteral("background"), &ThemeTokens::background},
        {QStringLiteral("surface"), &ThemeTokens::surface},
        {QStringLiteral("surfaceMuted"), &ThemeTokens::surfaceMuted},
        {QStringLiteral("card"), &ThemeTokens::card},
        {QStringLiteral("inputFill"), &ThemeTokens::inputFill},
        {QStringLiteral("textPrimary"), &ThemeTokens::textPrimary},
        {QStringLiteral("textLabel"), &ThemeTokens::textLabel},
        {QStringLiteral("textSecondary"), &ThemeTokens::textSecondary},
        {QStringLiteral("textMuted"), &ThemeTokens::textMuted},
        {QStringLiteral("textDisabled"), &ThemeTokens::textDisabled},
        {QStringLiteral("border"), &ThemeTokens::border},
        {QStringLiteral("borderStrong"), &ThemeTokens::borderStrong},
        {QStringLiteral("barrier"), &ThemeTokens::barrier},
        {QStringLiteral("shadow"), &ThemeTokens::shadow},
    };
    for (const auto &field : fields) {
        if (field.first == name)
            return this->*(field.second);
    }
    return {};
}

// Splits the name at its first dot: "space.md" gives group "space" and key "md", hence 12. The
// group is "space" although the member is called spacing. A second dot stays in the key, so
// "space.md.x" matches nothing.
int ThemeTokens::size(const QString &name) const
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return -1;
    // Both views point into name without copying it, so they must not outlive this call.
    const QStringView group = QStringView(name).left(dot);
    const QStringView key = QStringView(name).mid(dot + 1);
    auto is = [&key](const char *k) { return key == QLatin1String(k); };
    if (group == QLatin1String("space")) {
        if (is("xs"))
            return spacing.xs;
        if (is("sm"))
            return spacing.sm;
        if (is("md"))
            return spacing.md;
        if (is("lg"))
            return spacing.lg;
        if (is("xl"))
            return spacing.xl;
        if (is("xxl"))
            return spacing.xxl;
    } else if (group == QLatin1String("radius")) {
        if (is("sm"))
            return radius.sm;
        if (is("md"))
            return radius.md;
        if (is("lg"))
            return radius.lg;
        if (is("xl"))
            return radius.xl;
        if (is("pill"))
            return radius.pill;
    } else if (group == QLatin1String("type")) {
        if (is("caption"))
            return type.caption;
        if (is("small"))
            return type.small;
        if (is("body"))
            return type.body;
        if (is("bodyLarge"))
            return type.bodyLarge;
        if (is("title"))
            return type.title;
        if (is("headline"))
            return type.headline;
        if (is("display"))
            return type.display;
    }
    // Also reached when the group is known but the key is not, as with "radius.xs".
    return -1;
}

// Returns a reference to the shared set, not a snapshot; a caller that must keep the present
// values has to copy them.
const ThemeTokens &ThemeTokens::current()
{
    return ThemeTokenSource::instance().tokens();
}

} // namespace app
