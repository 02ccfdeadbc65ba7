#pragma once

#include "app/data/models/frais_scolarite_annee_info.h"
#include "app/data/models/frais_scolarite_classe_info.h"
#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// The tuition fee that an establishment sets for one class and one school
// year: annual amount, instalment amounts, three discounts and a status.
struct ParametreFraisScolarite
{
    std::optional<QString> id;
    QString montant = QStringLiteral("0"); // annual amount, GNF, as text
    QList<qint64> montantsTranches; // empty when there is no plan
    std::optional<QString> remiseAnnuelle; // GNF, as text
    std::optional<QString> remiseFamille;
    std::optional<QString> remiseNormale;
    QString status = QStringLiteral("actif");
    std::optional<qint64> anneeId;
    std::optional<qint64> classeId;
    std::optional<qint64> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    // Absent when the source had no readable date, so that a pending local
    // copy is not taken for older than the server's.
    std::optional<PreciseDateTime> updatedAt = PreciseDateTime::now();
    std::optional<frais_scolarite::ClasseInfo> classe;
    std::optional<frais_scolarite::AnneeInfo> annee;

    // Throws json::FormatError when "classe" or "annee" is neither an object
    // nor null, or is malformed inside.
    static ParametreFraisScolarite fromMap(const QVariantMap &map);
    static ParametreFraisScolarite fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    struct Changes
    {
        std::optional<frais_scolarite::ClasseInfo> classe;
        std::optional<qint64> classeId;
        std::optional<QString> id;
        std::optional<QString> montant;
        std::optional<QList<qint64>> montantsTranches;
        std::optional<QString> remiseAnnuelle;
        std::optional<QString> remiseFamille;
        std::optional<QString> remiseNormale;
        std::optional<PreciseDateTime> updatedAt;
    };
    ParametreFraisScolarite copyWith(const Changes &changes) const;

    // The instalment amounts held in any stored or received form: a list, or
    // the JSON text of one. Each element is read as whole francs ("150 000
    // GNF" gives 150000, "150000.00" gives 150000); a plan whose total is
    // below 1 is empty. Never fails.
    static QList<qint64> parseMontantsTranches(const QVariant &value);
};

} // namespace app
