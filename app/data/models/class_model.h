#pragma once

#include "app/data/models/cycle.h"
#include "app/utils/precise_date_time.h"

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The older class record that the fee-configuration pickers still use.
struct ClassModel
{
    std::optional<QString> id;
    QString uuid = newUuid();
    QString code = generatedCode();
    QString nom;
    QString description;
    qint64 capacite = 30;
    std::optional<QString> anneeScolaireId;
    std::optional<QString> schoolId;
    QColor couleur = defaultColor();
    QString iconName = QStringLiteral("class");
    Cycle cycle = Cycle::primaire;
    bool isDeleted = false;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // Never fails: unreadable colours and dates are logged and replaced.
    static ClassModel fromMap(const QVariantMap &map);
    static ClassModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const; // the colour as a 32-bit ARGB integer
    QJsonObject toJson() const;
    // "ClassModel{id: 1, nom: 6ème A, capacite: 30, cycle: Collège}"
    QString toString() const;

    static QColor defaultColor(); // teal, #009688
    static QString generatedCode(); // "CLS-" and the last digits of the time in ms
    static QString newUuid();
};

} // namespace app
