#pragma once

#include "app/core/constants/theme_tokens.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace app {

// The one way style sheets are written. Text may name tokens in braces:
// "{primary}" (a colour), "{space.md}", "{radius.lg}", "{type.body}" (in px).
//
//   StyleSheetBuilder()
//       .rule("QLabel#title", "color:{textPrimary};font-size:{type.title};")
//       .build();
class StyleSheetBuilder {
public:
    explicit StyleSheetBuilder(const ThemeTokens &tokens = ThemeTokens::current());

    StyleSheetBuilder &rule(const QString &selector, const QString &declarations);
    // Declarations with no selector, for a widget's own sheet.
    StyleSheetBuilder &plain(const QString &declarations);
    QString build() const;

    // Replaces the token names in `text`; an unknown name is left as written.
    QString resolve(const QString &text) const;

    // `text` with the tokens in force.
    static QString themed(const QString &text);
    // A colour as style sheets read it ("#rrggbb", or rgba() with alpha).
    static QString css(const QColor &color);
    // Every colour and size of `tokens`, as text: equal tokens, equal text.
    static QString fingerprint(const ThemeTokens &tokens);

private:
    ThemeTokens m_tokens;
    QStringList m_parts;
};

} // namespace app
