/*
 * Keeps a message as a key with parameters or as a ready text, and looks the translation up only
 * in text(), where an empty key selects the literal.
 */
#include "app/utils/validation/validation_message.h"

#include "app/translations/app_translations.h"

namespace app {

ValidationMessage ValidationMessage::fromKey(const QString &key, const QMap<QString, QString> &params)
{
    return ValidationMessage{key, params, QString()};
}

ValidationMessage ValidationMessage::fromText(const QString &text)
{
    return ValidationMessage{QString(), {}, text};
}

QString ValidationMessage::text() const
{
    if (key.isEmpty())
        return literal;
    return AppTranslations::trParams(key, params);
}

} // namespace app
