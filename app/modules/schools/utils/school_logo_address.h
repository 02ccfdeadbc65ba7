#pragma once

#include "app/data/models/school.h"

#include <QString>

#include <optional>

namespace app {

// Where an establishment's logo is shown from. Three readings of the stored
// references exist (the form, the cards and details sheet, the switch
// dialog); they differ on purpose and all live here. A file on this device is
// only ever the row's own `logo_local_path` inside the data folder: a
// reference the back end sends is always an address on its storage, never a
// path to open.
class SchoolLogoAddress
{
public:
    // `baseUrl`: the back end's base address ("https://host/api").
    explicit SchoolLogoAddress(const QString &baseUrl);
    // The session's back end, else the build's.
    static SchoolLogoAddress current();

    // The base address without its final "/api".
    QString storageOrigin() const { return m_origin; }
    // The same, also without a final "/api/v1" (the switch dialog's rule).
    QString switchOrigin() const { return m_switchOrigin; }

    // A text that looks like a path on this device: "/…" or a drive letter,
    // but not a storage reference.
    static bool isLikelyLocalFilePath(const QString &text);

    // The form's address of a record: `logo_url`, then `logo`, skipping
    // blanks, "blob:" references and path-like texts.
    std::optional<QString> formAddress(const School &school) const;
    // The form preview's address of a text it holds: blobs, paths and full
    // addresses unchanged, storage references completed.
    QString displayAddress(const QString &text) const;
    // The cards' and details sheet's address.
    std::optional<QString> cardAddress(const School &school) const;
    // The switch dialog's address.
    std::optional<QString> switchAddress(const School &school) const;

    // The logo file kept for this row on this device, when it exists inside
    // the data folder; none otherwise.
    static std::optional<QString> localFile(const std::optional<QString> &logoLocalPath);

private:
    // "storage/…", "/storage…" and bare names onto the storage origin.
    QString onStorage(const QString &origin, const QString &reference) const;

    QString m_origin;
    QString m_switchOrigin;
};

} // namespace app
