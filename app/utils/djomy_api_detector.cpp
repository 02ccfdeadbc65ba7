/*
 * Recognises the payment provider's accounts by three tests in turn: name, address, then type. The
 * map form only extracts the three texts and hands them on.
 */
#include "app/utils/djomy_api_detector.h"

#include "app/utils/djomy_provider_settings.h"

namespace app {

namespace {

std::optional<QString> djomyTextOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // A missing key and a null value both become none, which the test then reads as empty text.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

bool isDjomyApiCandidate(const std::optional<QString> &nom, const std::optional<QString> &type,
                         const std::optional<QString> &url)
{
    const QString name = nom.value_or(QString()).toLower();
    const QString kind = type.value_or(QString()).toLower();
    const QString address = url.value_or(QString()).toLower();
    if (name.contains(QLatin1String("djomy")))
        return true;
    const QString domain = DjomyProviderSettings::domain();
    // Both sides are already lower-cased. The emptiness check matters because every string
    // contains the empty one, so a blank domain would match every account.
    if (!domain.isEmpty() && address.contains(domain))
        return true;
    return kind == QLatin1String("djomy");
}

bool isDjomyApiMap(const std::optional<QVariantMap> &account)
{
    if (!account)
        return false;
    return isDjomyApiCandidate(djomyTextOf(*account, QStringLiteral("nom")), djomyTextOf(*account, QStringLiteral("type")),
                               djomyTextOf(*account, QStringLiteral("url")));
}

} // namespace app
