/*
 * Assembles style sheets from rules whose declarations name theme tokens, and puts the theme's
 * values in their place. rule and plain resolve their text at once and append it to a list that
 * build joins in call order. themed resolves one piece of text with the current tokens, and
 * fingerprint turns a token set into text that ThemeTokenSource compares to detect a change.
 */
#include "app/core/constants/style_sheet_builder.h"

#include <QRegularExpression>

namespace app {

// Keeps its own copy of the tokens, so a builder goes on using the theme it was made with.
StyleSheetBuilder::StyleSheetBuilder(const ThemeTokens &tokens)
    : m_tokens(tokens)
{
}

StyleSheetBuilder &StyleSheetBuilder::rule(const QString &selector, const QString &declarations)
{
    // The selector goes in as given; only the declarations are resolved.
    m_parts << selector + QLatin1Char('{') + resolve(declarations) + QLatin1Char('}');
    return *this;
}

StyleSheetBuilder &StyleSheetBuilder::plain(const QString &declarations)
{
    m_parts << resolve(declarations);
    return *this;
}

QString StyleSheetBuilder::build() const
{
    return m_parts.join(QString());
}

QString StyleSheetBuilder::resolve(const QString &text) const
{
    // Matches letters with at most one dotted part, so a block such as {color:red} is not taken
    // for a token.
    static const QRegularExpression tokenName(QStringLiteral("\\{([A-Za-z]+(?:\\.[A-Za-z]+)?)\\}"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = tokenName.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // Copies the text between tokens; what goes into out is not scanned again.
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        QString replacement;
        if (name.contains(QLatin1Char('.'))) {
            const int px = m_tokens.size(name);
            // A negative size counts as unknown; 0 is a real size and gives 0px.
            if (px >= 0)
                replacement = QString::number(px) + QStringLiteral("px");
        } else {
            const QColor colour = m_tokens.color(name);
            if (colour.isValid())
                replacement = css(colour);
        }
        // Still empty means the name gave no value, so the token stays with its braces.
        out += replacement.isEmpty() ? match.captured(0) : replacement;
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString StyleSheetBuilder::themed(const QString &text)
{
    return StyleSheetBuilder(ThemeTokens::current()).resolve(text);
}

QString StyleSheetBuilder::css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    // Alpha is written as 0 to 255, so half transparent ends in 128.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QString StyleSheetBuilder::fingerprint(const ThemeTokens &tokens)
{
    // A colour missing from this list, or a size missing from the one below, does not affect the
    // fingerprint, and ThemeTokenSource sends no signal when only that changes. A new token needs
    // an entry.
    static const QStringList colours = {QStringLiteral("primary"),        QStringLiteral("onPrimary"),
                                        QStringLiteral("primaryMuted"),   QStringLiteral("primaryContainer"),
                                        QStringLiteral("secondary"),      QStringLiteral("accent"),
                                        QStringLiteral("error"),          QStringLiteral("onError"),
                                        QStringLiteral("errorContainer"), QStringLiteral("errorBorder"),
                                        QStringLiteral("success"),        QStringLiteral("successContainer"),
                                        QStringLiteral("warning"),        QStringLiteral("warningContainer"),
                                        QStringLiteral("warningBorder"),  QStringLiteral("info"),
                                        QStringLiteral("infoContainer"),  QStringLiteral("highlight"),
                                        QStringLiteral("background"),     QStringLiteral("surface"),
                                        QStringLiteral("surfaceMuted"),   QStringLiteral("card"),
                                        QStringLiteral("inputFill"),      QStringLiteral("textPrimary"),
                                        QStringLiteral("textLabel"),      QStringLiteral("textSecondary"),
                                        QStringLiteral("textMuted"),      QStringLiteral("textDisabled"),
                                        QStringLiteral("border"),         QStringLiteral("borderStrong"),
                                        QStringLiteral("barrier"),        QStringLiteral("shadow")};
    QStringList parts;
    // Makes the dark and light modes differ even with equal colours.
    parts << (tokens.dark ? QStringLiteral("dark") : QStringLiteral("light"));
    for (const QString &name : colours)
        parts << css(tokens.color(name));
    const auto &s = tokens.spacing;
    const auto &r = tokens.radius;
    const auto &y = tokens.type;
    for (int v : {s.xs, s.sm, s.md, s.lg, s.xl, s.xxl, r.sm, r.md, r.lg, r.xl, r.pill, y.caption, y.small, y.body,
                  y.bodyLarge, y.title, y.headline, y.display})
        parts << QString::number(v);
    // The separator keeps neighbours apart: 1 and 12 would otherwise read the same as 11 and 2.
    return parts.join(QLatin1Char(';'));
}

} // namespace app
