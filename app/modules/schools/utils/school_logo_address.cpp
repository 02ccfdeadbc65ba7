/*
 * Builds the address a logo is loaded from, by completing stored references with an origin cut
 * from the back end's base address. The constructor derives two origins once; the form and card
 * readings use the first, the switch reading the second. Each reading sorts a reference by its
 * prefix (full address, blob, storage path, other path, bare name) and either returns it,
 * completes it or moves on to the next field. Files on the device take a separate way through the
 * data folder.
 */
#include "app/modules/schools/utils/school_logo_address.h"

#include "app/utils/app_data_folder.h"
#include "app/widgets/network_image_cache.h"

namespace app {

namespace {

const QString kApiSuffix = QStringLiteral("/api");
const QString kApiV1Suffix = QStringLiteral("/api/v1");
const QString kStorageSlash = QStringLiteral("/storage");
const QString kStorageBare = QStringLiteral("storage/");

bool logoIsFullAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

bool logoIsBlob(const QString &text)
{
    return text.startsWith(QLatin1String("blob:"));
}

// A value that is there and not empty.
std::optional<QString> logoPresent(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

SchoolLogoAddress::SchoolLogoAddress(const QString &baseUrl)
{
    m_origin = baseUrl.endsWith(kApiSuffix) ? baseUrl.chopped(kApiSuffix.size()) : baseUrl;
    if (baseUrl.endsWith(kApiSuffix))
        m_switchOrigin = baseUrl.chopped(kApiSuffix.size());
    else if (baseUrl.endsWith(kApiV1Suffix))
        m_switchOrigin = baseUrl.chopped(kApiV1Suffix.size());
    else
        m_switchOrigin = baseUrl;
}

SchoolLogoAddress SchoolLogoAddress::current()
{
    return SchoolLogoAddress(NetworkImageCache::instance().baseUrl());
}

bool SchoolLogoAddress::isLikelyLocalFilePath(const QString &text)
{
    // Storage references are ruled out before the slash test below, otherwise "/storage/a.png"
    // would count as a device path and the form would skip it.
    if (logoIsFullAddress(text) || logoIsBlob(text) || text.startsWith(kStorageSlash) || text.startsWith(kStorageBare))
        return false;
    if (text.startsWith(QLatin1Char('/')))
        return true;
    // The drive test reads three characters, as in "C:\" or "C:/", so shorter texts stop here.
    if (text.size() < 3)
        return false;
    const QChar drive = text.at(0);
    const bool letter = (drive >= QLatin1Char('A') && drive <= QLatin1Char('Z'))
                        || (drive >= QLatin1Char('a') && drive <= QLatin1Char('z'));
    return letter && text.at(1) == QLatin1Char(':')
           && (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/'));
}

QString SchoolLogoAddress::onStorage(const QString &origin, const QString &reference) const
{
    // "/storage/a.png", "storage/a.png" and "a.png" all end as origin + "/storage/a.png"; the
    // branches differ in how much of that path the reference already carries.
    if (reference.startsWith(kStorageSlash))
        return origin + reference;
    if (reference.startsWith(kStorageBare))
        return origin + QLatin1Char('/') + reference;
    return origin + QStringLiteral("/storage/") + reference;
}

std::optional<QString> SchoolLogoAddress::formAddress(const School &school) const
{
    // The order sets the priority: `logo` is looked at when `logo_url` is blank, a blob or
    // path-like.
    for (const std::optional<QString> &candidate : {school.logoUrl, school.logo}) {
        const std::optional<QString> value = logoPresent(candidate);
        if (!value || logoIsBlob(*value) || isLikelyLocalFilePath(*value))
            continue;
        if (logoIsFullAddress(*value))
            return *value;
        return onStorage(m_origin, *value);
    }
    return std::nullopt;
}

QString SchoolLogoAddress::displayAddress(const QString &text) const
{
    // An empty text must come back empty; completed, it would become the address of the storage
    // folder itself. Full addresses pass unchanged, so applying this twice to a completed http
    // address does no harm.
    if (text.isEmpty() || logoIsBlob(text) || isLikelyLocalFilePath(text) || logoIsFullAddress(text))
        return text;
    return onStorage(m_origin, text);
}

std::optional<QString> SchoolLogoAddress::cardAddress(const School &school) const
{
    if (const std::optional<QString> url = logoPresent(school.logoUrl); url && !logoIsBlob(*url)) {
        if (logoIsFullAddress(*url))
            return *url;
        if (url->startsWith(kStorageSlash) || url->startsWith(kStorageBare))
            return onStorage(m_origin, *url);
        // Bare names such as "logos/a.png" are completed here; the storage forms were already
        // handled above.
        if (!url->startsWith(QLatin1String("http")) && !url->startsWith(QLatin1Char('/')))
            return onStorage(m_origin, *url);
        // "/img/a.png", "httpx…": the stored `logo` decides.
    }
    const std::optional<QString> logo = logoPresent(school.logo);
    if (!logo)
        return std::nullopt;
    // The steps normalise the reference in order: "public/logos/a.png" becomes "logos/a.png", then
    // "storage/logos/a.png", then "/storage/logos/a.png", ready to follow the origin. The prefix
    // "public/" has to go first, or it would end up inside the storage path.
    QString reference = *logo;
    if (reference.startsWith(QLatin1String("public/")))
        reference = reference.mid(7);
    if (!reference.startsWith(kStorageBare) && !reference.startsWith(kStorageSlash))
        reference.prepend(kStorageBare);
    if (!reference.startsWith(QLatin1Char('/')))
        reference.prepend(QLatin1Char('/'));
    return m_origin + reference;
}

std::optional<QString> SchoolLogoAddress::switchAddress(const School &school) const
{
    // This reading trims both fields, which the form and card readings do not, so a reference made
    // of spaces counts as missing here.
    const QString url = school.logoUrl.value_or(QString()).trimmed();
    if (!url.isEmpty() && !logoIsBlob(url)) {
        if (logoIsFullAddress(url))
            return url;
        // A rooted path outside storage is used as it stands: "/img/a.png" becomes switch origin +
        // "/img/a.png", where the cards would turn to `logo` instead.
        if (url.startsWith(QLatin1Char('/')) && !url.startsWith(kStorageSlash))
            return m_switchOrigin + url;
        return onStorage(m_switchOrigin, url);
    }
    QString logo = school.logo.value_or(QString()).trimmed();
    if (logo.isEmpty())
        return std::nullopt;
    if (logo.startsWith(QLatin1String("public/")))
        logo = logo.mid(7);
    if (logoIsFullAddress(logo))
        return logo;
    return onStorage(m_switchOrigin, logo);
}

std::optional<QString> SchoolLogoAddress::localFile(const std::optional<QString> &logoLocalPath)
{
    // An empty path counts as none and is not passed on to the data folder lookup, which decides
    // whether the file is given.
    const std::optional<QString> path = logoPresent(logoLocalPath);
    if (!path)
        return std::nullopt;
    return AppDataFolder::containedFile(*path);
}

} // namespace app
