#pragma once

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace app {

// What the verification code of a receipt carries.
struct ReceiptQrValues {
    QString classe; // class and group
    QString date;
    QString ecole;
    std::optional<qint64> instanceId;
    QString matricule;
    double montant = 0;
    QString nom;
    std::optional<QString> numero; // displayable reference
    std::optional<qint64> paiementId;
    QString prenom;
};

// The payload's members in the order they are written.
using ReceiptQrPayload = QList<QPair<QString, QJsonValue>>;

} // namespace app
