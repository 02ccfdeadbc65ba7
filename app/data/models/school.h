#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

enum class SchoolType { preUniversitaire, superieur, professionnel };

// "SchoolType.superieur", ...
QString schoolTypeText(SchoolType type);

// Optional changes of School::copyWith: a field given replaces the old one.
struct SchoolChanges
{
    std::optional<qint64> userId{};
    std::optional<QString> devise{};
    std::optional<QString> telephone2{};
    std::optional<QString> telephone3{};
    std::optional<QString> ire{};
    std::optional<QString> dce{};
    std::optional<QString> colorNavbar{};
    std::optional<QString> colorTextNavbar{};
    std::optional<QString> colorSidebar{};
    std::optional<QString> colorTextSidebar{};
    std::optional<qint64> moisScolarite{};
    std::optional<double> avanceScolarite{};
    std::optional<qint64> debutScolarite{};
    std::optional<QString> logoUrl{};
};

// One establishment ("instance" of the back end).
struct School
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    QString nom;
    std::optional<qint64> userId; // the founder's account
    std::optional<QString> devise;
    std::optional<QString> description;
    QString adresse;
    QString telephone;
    std::optional<QString> telephone2;
    std::optional<QString> telephone3;
    QString email;
    std::optional<QString> ire;
    std::optional<QString> dce;
    std::optional<QString> logo;
    std::optional<QString> colorNavbar;
    std::optional<QString> colorTextNavbar;
    std::optional<QString> colorSidebar;
    std::optional<QString> colorTextSidebar;
    std::optional<qint64> moisScolarite;
    std::optional<double> avanceScolarite;
    std::optional<qint64> debutScolarite;
    std::optional<QString> statut; // "active", "en_attente", "refusee"
    // Why the back end refused the establishment (status "refusee").
    std::optional<QString> motifRefus;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();
    std::optional<QString> code;
    std::optional<SchoolType> typeEcole;
    std::optional<QString> website;
    std::optional<QString> latitude;
    std::optional<QString> longitude;
    std::optional<QString> logoUrl;
    std::optional<bool> isDeleted;
    std::optional<bool> isActive;

    // Throws json::FormatError when "isDeleted"/"is_deleted" or
    // "isActive"/"is_active" holds something that is no flag.
    static School fromMap(const QVariantMap &map);
    static School fromJson(const QJsonObject &json);
    // The back end's keys and the deleted and active flags.
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    using Changes = SchoolChanges;
    School copyWith(const QString &nom, const QString &adresse, const QString &telephone, const QString &email,
                    const PreciseDateTime &updatedAt, const Changes &changes = {}) const;

    bool isPendingSchool() const;
    bool isValidatedSchool() const;

    // ---- Status rules ----
    // Sort rank: "en_attente" 0, "refusee" 2, anything else (none too) 1.
    static int statusRank(const std::optional<QString> &statut);
    int statusRank() const { return statusRank(statut); }
    // The list's status filter: none or a value outside the three keeps
    // every establishment; "active" keeps the validated ones (no status,
    // blank, or "active" once trimmed); "en_attente" and "refusee" compare
    // the stored text exactly.
    bool matchesStatutFilter(const std::optional<QString> &filter) const;
    // Whether choosing `choice` ("active", "en_attente", "refusee") changes
    // anything: the stored text is compared as it stands, so an
    // establishment with an unknown status (or " active ") is sent
    // "active" when that is chosen; only an absent or blank status already
    // counts as "active".
    bool statutChangeSends(const QString &choice) const;
    // Ascending rank, then `nom` compared code unit by code unit.
    static bool sortsBefore(const School &a, const School &b);

    // Lenient reading of one date: milliseconds (integer), seconds (real),
    // ISO text; logs and gives none on failure.
    static std::optional<PreciseDateTime> parseDateTime(const QVariant &value);
};

} // namespace app
