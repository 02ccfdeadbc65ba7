/*
 * Holds one process-wide locale and announces a change only when the value differs from the one
 * before.
 */
#include "app/translations/current_locale.h"

namespace app {

CurrentLocale &CurrentLocale::instance()
{
    static CurrentLocale current;
    return current;
}

void CurrentLocale::setLocale(std::optional<AppLocale> locale)
{
    if (m_locale == locale)
        return;
    m_locale = std::move(locale);
    Q_EMIT changed();
}

} // namespace app
