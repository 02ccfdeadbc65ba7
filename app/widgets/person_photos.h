#pragma once

#include "app/widgets/network_image_cache.h"

#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace app {

// Addresses and loading of the photos of students and staff.
class PersonPhotos {
public:
    // The back end's address ending in "/api".
    static QString baseUrl();

    // base + "/eleves/<id>/photo?v=<path>"; none when either is empty.
    static std::optional<QString> authenticatedElevePhotoImageUrl(const QString &eleveId, const QString &photoPath);
    static std::optional<QString> publicStoragePhotoUrl(const std::optional<QString> &photoPath);
    // "Authorization" and "Accept" for the session's token; the same map
    // while the token stays the same; none without a session or token.
    static QCoro::Task<std::optional<HeaderMap>> elevePhotoAuthHeaders();
    // The first candidate address that answers with an image.
    static QCoro::Task<std::optional<QImage>> loadPersonPhotoMemoryImage(std::optional<QString> personId,
                                                                         std::optional<QString> personType,
                                                                         std::optional<QString> photoPath);
    // The candidates, in the order they are tried.
    static QStringList candidateUrls(const std::optional<QString> &personId, const std::optional<QString> &personType,
                                     const QString &photoPath);
    static void clearHeaderCache();
};

} // namespace app
