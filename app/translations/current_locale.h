#pragma once

#include "app/translations/app_locale.h"

#include <QObject>

#include <optional>

namespace app {

// The locale in which screen texts are looked up, process-wide. Screens that
// show translated texts connect to `changed` and render again. The language
// service sets it; without any locale the lookup answers the key itself.
class CurrentLocale : public QObject {
    Q_OBJECT
public:
    static CurrentLocale &instance();

    std::optional<AppLocale> locale() const { return m_locale; }
    void setLocale(std::optional<AppLocale> locale);

Q_SIGNALS:
    void changed();

private:
    CurrentLocale() = default;

    std::optional<AppLocale> m_locale;
};

} // namespace app
