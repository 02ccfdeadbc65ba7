#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace app {

// The lycée option as the back end stores it ("SM", "Sciences
// Mathématiques", "sciences sociales"...) read back as "SS", "SE" or "SM".
class InscriptionLyceeOptionHelper
{
public:
    // None for none, a blank text or a text that names no option.
    static std::optional<QString> normalizeFromApi(const std::optional<QString> &value);
    static std::optional<QString> normalizeFromApi(const QVariant &value);
};

} // namespace app
