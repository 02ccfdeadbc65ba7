#pragma once

#include "app/core/constants/theme_tokens.h"

#include <QObject>

#include <functional>

namespace app {

// Holds the tokens in force for the process. The shell installs them from
// its theme (light or dark, with the establishment's colours); themed
// widgets rebuild their style sheets when they change.
class ThemeTokenSource : public QObject {
    Q_OBJECT
public:
    static ThemeTokenSource &instance();

    const ThemeTokens &tokens() const { return m_tokens; }
    // Emits tokensChanged when anything differs.
    void setTokens(const ThemeTokens &tokens);

    // Calls `apply` now and after each change while `context` lives.
    static void follow(QObject *context, std::function<void()> apply);

Q_SIGNALS:
    void tokensChanged();

private:
    ThemeTokenSource();

    ThemeTokens m_tokens;
};

} // namespace app
