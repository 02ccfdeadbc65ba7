#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// Session codes of a section: "1er_trimetre", "2eme_trimetre", ...
class SectionSessionCodes
{
public:
    // The `count` codes of a session type; empty for a blank type or a count
    // below 1.
    static QStringList generate(const std::optional<QString> &type, std::optional<qint64> count);
    // "1er" for 1, otherwise the number followed by "eme".
    static QString ordinalPrefix(qint64 n);
    // The translation key of the five known codes, else the code with its
    // underscores as blanks.
    static QString labelFor(const QString &code);
    static bool isTranslationKey(const QString &code);
};

} // namespace app
