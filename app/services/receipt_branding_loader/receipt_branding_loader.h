#pragma once

#include "app/data/models/receipt_branding.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace app {

class ParametreAppApiService;

// Gathers the branding of one receipt print: the establishment's settings
// (the local copy offline), then its six images one after the other, then
// the newest receipt signatory (online only) whose signature and stamp
// replace the settings' ones when they download. Never fails: whatever is
// missing takes its default or stays absent. Nothing is kept between calls.
class ReceiptBrandingLoader
{
public:
    static QCoro::Task<ReceiptBranding> load();

    // The bytes of one image: the address when it is not blank, else the
    // stored reference; none for a blank reference (no request), a failed
    // or empty download. The settings service's rule applies: the token
    // only to the back end's origin, local files only from the data folder.
    static QCoro::Task<std::optional<QByteArray>> loadMedia(ParametreAppApiService &service,
                                                            std::optional<QString> url,
                                                            std::optional<QString> stored);
};

} // namespace app
