/*
 * Holds one shared set of theme tokens and tells listeners when it changes. setTokens stores the
 * new set and signals only if its fingerprint differs; follow hooks a callback to that signal.
 */
#include "app/core/constants/theme_token_source.h"

#include "app/core/constants/style_sheet_builder.h"

namespace app {

ThemeTokenSource::ThemeTokenSource()
    : m_tokens(ThemeTokens::lightDefaults())
{
}

ThemeTokenSource &ThemeTokenSource::instance()
{
    static ThemeTokenSource source;
    return source;
}

void ThemeTokenSource::setTokens(const ThemeTokens &tokens)
{
    // Compared through what screens see: every colour and size as a sheet.
    const QString before = StyleSheetBuilder::fingerprint(m_tokens);
    m_tokens = tokens;
    if (StyleSheetBuilder::fingerprint(m_tokens) != before) {
        Q_EMIT tokensChanged();
    }
}

void ThemeTokenSource::follow(QObject *context, std::function<void()> apply)
{
    // Runs once now, so the caller need not wait for the first change.
    apply();
    // With context as the receiver, the calls end when it is destroyed.
    QObject::connect(&instance(), &ThemeTokenSource::tokensChanged, context, [apply]() { apply(); });
}

} // namespace app
