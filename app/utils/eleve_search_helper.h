#pragma once

#include <QString>

#include <optional>

namespace app {

// Client-side matching of one student row against a search box's text.
class EleveSearchHelper
{
public:
    // Matricule, family name, first name and the query: any field containing
    // the query, a joined name containing it, or every word of a query of
    // two or more words found in some field. No accent folding.
    static bool matches(const std::optional<QString> &matricule, const std::optional<QString> &nom,
                        const std::optional<QString> &prenom, const QString &query);
};

} // namespace app
