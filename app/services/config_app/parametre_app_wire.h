#pragma once

#include "app/data/models/parametre_app.h"
#include "app/services/http/http_request.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// The establishment settings as they travel to and from "/config-app":
// the body of a POST, the reading of the back end's object, and the merges
// of its answers into the local record.
class ParametreAppWire
{
public:
    // Key and value (text, bool, qint64 or double), in the body's order.
    using Entry = QPair<QString, QVariant>;

    // The 48 keys a push may send. Defaults fill the required ones; an
    // optional text goes whenever the record holds it, an empty one as "" so
    // that a cleared value is cleared on the back end too; a discount only
    // while its switch is on; "remise_famille_nb_enfants" within 2..99.
    static QList<Entry> postBody(const ParametreApp &record);
    // The body as JSON, in that order.
    static QByteArray jsonBody(const QList<Entry> &entries);
    // The body as multipart text fields ("true", "false", "2", ...).
    static QList<MultipartPart> formFields(const QList<Entry> &entries);
    static QString textForm(const QVariant &value);

    // The back end's settings object as a record: an absent "instance_id"
    // is its "id", else `instanceId`; a record still without establishment
    // takes `instanceId` (and its id too when it has none).
    static ParametreApp serverRecord(QJsonObject data, std::optional<qint64> instanceId);
    // The back end's record, with the pushed record's locality, assistant
    // and coordinate fields where the back end gives none.
    static ParametreApp mergeAfterPush(const ParametreApp &server, const ParametreApp &pushed);
    // The receipt header of `header` ("entete_recu_*" keys) over `base`: a
    // style object (or JSON text of one) replaces the style; a line that is
    // absent or blank keeps the base's; an image key present replaces that
    // reference or address (null or blank: none), and a reference that ends
    // empty takes its address with it.
    static ParametreApp mergeEnteteRecu(ParametreApp base, const QVariantMap &header, const PreciseDateTime &now);
    // An object, or a non-blank text holding a JSON object; none otherwise.
    static std::optional<QVariantMap> asStyle(const QVariant &value);

    // One line per field with messages: "Heure Debut: <first message>";
    // none without any.
    static std::optional<QString> formatValidationErrors(const QMap<QString, QStringList> &errors);
    // "two_fa_otp_sms" gives "Two Fa Otp Sms".
    static QString formatFieldName(const QString &key);
};

} // namespace app
