#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Whether an external API account is the payment provider's: its name holds
// "djomy" (any case), else its URL holds the provider's domain, else its type
// is exactly "djomy" (lower-cased, not trimmed). Absent values count as empty.
bool isDjomyApiCandidate(const std::optional<QString> &nom, const std::optional<QString> &type,
                         const std::optional<QString> &url);

// The same test on an account map ("nom", "type", "url"); false for none.
bool isDjomyApiMap(const std::optional<QVariantMap> &account);

} // namespace app
