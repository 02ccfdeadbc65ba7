#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace app {

// A date value as "yyyy-MM-dd": ISO text is cut, "dd/MM/yyyy" and
// "yyyy.MM.dd" style texts are reordered; none when nothing reads.
std::optional<QString> normalizeFinanceDateYmd(const QVariant &value);

// Whether the date lies within the bounds, both included. An empty bound is
// open; a bound is compared on its first ten characters. A value that cannot
// be read passes only when both bounds are open.
bool financeDateInRange(const QVariant &value, const std::optional<QString> &start, const std::optional<QString> &end);

} // namespace app
