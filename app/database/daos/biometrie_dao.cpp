/*
 * Keeps a local copy of biometric enrolments and queues check-ins for later sending.
 * replaceAllForInstance swaps in a whole list, and the read methods go through decodedRows, which
 * runs the query, fetches the cipher key if a row needs it and lets decodeRow build the result
 * maps. Face embeddings pass through CredentialCipher on the way in and out. Reads are limited to
 * active rows of the signed-in establishment and return nothing when there is none. The check-in
 * queue is separate and is handled by m_queue.
 */
#include "app/database/daos/biometrie_dao.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/credential_cipher.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_transaction.h"
#include "app/data/instance_scope.h"

#include <QCoroTask>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace app {

using namespace cachevalues;

BiometrieDao::BiometrieDao(AppDatabase &owner)
    : BiometrieDao(owner, CredentialCipher::instance())
{
}

// Owner and cipher are held by reference and must outlive this object. Taking the cipher as an
// argument allows another one than the shared instance used by the constructor above.
BiometrieDao::BiometrieDao(AppDatabase &owner, CredentialCipher &cipher)
    : m_owner(owner)
    , m_cipher(cipher)
    , m_queue(owner, QStringLiteral("pending_presence_biometrique"))
{
}

std::optional<qint64> BiometrieDao::asInt(const QVariant &value)
{
    return parseInt(value);
}

// Text is trimmed and lowercased, then tried as a number: " 0.0 " parses to 0 and gives false,
// while "no" or an empty text does not parse and gives true.
bool BiometrieDao::activeFlag(const QVariant &value)
{
    if (value.isNull())
        return true;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return !(ok && number == 0);
}

// With an establishment signed in, an empty list clears its enrolments. With nobody signed in, an
// empty list offers no id to fall back on and the call ends without touching the table.
QCoro::Task<void> BiometrieDao::replaceAllForInstance(QList<QVariantMap> enrolments) const
{
    std::optional<qint64> instanceId = currentUserInstanceId();
    if (!instanceId && !enrolments.isEmpty())
        instanceId = parseInt(enrolments.first().value(QStringLiteral("instance_id")));
    if (!instanceId)
        co_return;
    // Key and connection are both awaited before the transaction opens, so nothing suspends
    // between the delete and the commit and no other coroutine on this thread can slip its own
    // statements in between.
    const auto key = co_await m_cipher.key();
    SqliteConnection *db = co_await m_owner.database();
    const QString now = daovalues::nowText();
    SqliteTransaction tx(*db);
    db->execute(QStringLiteral("DELETE FROM utilisateur_biometrie WHERE instance_id = ?"), {*instanceId});
    for (const QVariantMap &e : enrolments) {
        // An enrolment without a readable id is skipped; the rest of the list is still stored.
        const auto id = parseInt(e.value(QStringLiteral("id")));
        if (!id)
            continue;
        const QVariant userValue = e.value(QStringLiteral("utilisateur"));
        // Anything but a map counts as an empty person: the lookups below then give nulls, and
        // utilisateur_id has only the enrolment's own field as its source.
        const QVariantMap user = userValue.typeId() == QMetaType::QVariantMap ? userValue.toMap() : QVariantMap();
        auto userId = parseInt(e.value(QStringLiteral("utilisateur_id")));
        if (!userId)
            userId = parseInt(user.value(QStringLiteral("id")));
        const auto ownInstance = parseInt(e.value(QStringLiteral("instance_id")));
        QVariant embedding;
        const QVariant rawEmbedding = e.value(QStringLiteral("face_embedding"));
        // Without a key the enrolment is still stored, but with a NULL embedding, so
        // getFaceEnrolments will leave it out. The embedding is turned into JSON text before it is
        // protected, the form decodeEmbedding expects after it is revealed.
        if (!rawEmbedding.isNull()) {
            if (key)
                embedding = CredentialCipher::protect(jsonText(rawEmbedding), *key);
            else
                qWarning().noquote() << "⚠️ BiometrieDao: clé de protection indisponible, empreinte faciale non conservée";
        }
        const QString roleNom = textOr(user.value(QStringLiteral("role_nom")));
        const QVariant enseignantFlag = user.value(QStringLiteral("is_enseignant"));
        // Either sign is enough: a flag that is a real boolean true, or a role name containing
        // "enseignant" in any case. A flag of another type, such as the number 1, is ignored here.
        const bool isEnseignant = (enseignantFlag.typeId() == QMetaType::Bool && enseignantFlag.toBool()) ||
                                  roleNom.toLower().contains(QStringLiteral("enseignant"));
        const QString type = presentText(e.value(QStringLiteral("type"))).value_or(QStringLiteral("nfc"));
        // Values are bound by position, so the column list, the 19 placeholders and the values
        // must keep the same order. updated_at is the enrolment's own time, whereas synced_at is
        // the single time taken for the whole batch.
        db->execute(QStringLiteral("INSERT OR REPLACE INTO utilisateur_biometrie (id, uuid, type, utilisateur_id, "
                                   "instance_id, nfc_uid_hash, face_embedding, face_photo, model_version, is_active, "
                                   "utilisateur_nom, utilisateur_prenom, utilisateur_code, utilisateur_photo, "
                                   "utilisateur_role_nom, is_enseignant, data_json, updated_at, synced_at) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {*id, textOrNull(e.value(QStringLiteral("uuid"))), type, intOrNull(userId),
                     ownInstance ? *ownInstance : *instanceId, textOrNull(e.value(QStringLiteral("nfc_uid_hash"))),
                     embedding, textOrNull(e.value(QStringLiteral("face_photo"))),
                     textOrNull(e.value(QStringLiteral("model_version"))),
                     activeFlag(e.value(QStringLiteral("is_active"))) ? 1 : 0,
                     textOrNull(user.value(QStringLiteral("nom"))), textOrNull(user.value(QStringLiteral("prenom"))),
                     textOrNull(user.value(QStringLiteral("code"))), textOrNull(user.value(QStringLiteral("photo"))),
                     textOrNull(user.value(QStringLiteral("role_nom"))), isEnseignant ? 1 : 0,
                     // The whole enrolment minus its embedding: that one is kept protected only.
                     jsonText([&e] {
                         QVariantMap copy = e;
                         copy.remove(QStringLiteral("face_embedding"));
                         return copy;
                     }()),
                     textOrNull(e.value(QStringLiteral("updated_at"))), now});
    }
    tx.commit();
}

// All or nothing: "[0.1, 0.2]" gives two doubles, "[0.1, null]" gives none, since dropping one
// entry would shift the others. "[]" is valid and gives an empty list, which getFaceEnrolments
// filters out.
std::optional<QList<double>> BiometrieDao::decodeEmbedding(const QString &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    QList<double> values;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isDouble())
            return std::nullopt;
        values << v.toDouble();
    }
    return values;
}

// The embedding comes out as a QList<double>, or null when it is absent, malformed, or protected
// with no key to open it. The other fields of the row are still returned, so a missing key costs
// only the face data. data_json and synced_at are not passed on.
QVariantMap BiometrieDao::decodeRow(const QVariantMap &row, const std::optional<QByteArray> &key)
{
    const auto col = [&row](const char *name) { return row.value(QString::fromLatin1(name)); };
    QVariant embedding;
    const auto stored = presentText(col("face_embedding"));
    if (stored) {
        std::optional<QString> clear = *stored;
        if (CredentialCipher::isProtected(*stored))
            clear = key ? CredentialCipher::reveal(*stored, *key) : std::nullopt;
        if (clear)
            if (const auto values = decodeEmbedding(*clear))
                embedding = QVariant::fromValue(*values);
    }
    const QString roleNom = textOr(col("utilisateur_role_nom"));
    const bool isEnseignant =
        parseInt(col("is_enseignant")) == 1 || roleNom.toLower().contains(QStringLiteral("enseignant"));
    return {
        {QStringLiteral("id"), intOrNull(parseInt(col("id")))},
        {QStringLiteral("uuid"), col("uuid")},
        {QStringLiteral("type"), col("type")},
        {QStringLiteral("utilisateur_id"), intOrNull(parseInt(col("utilisateur_id")))},
        {QStringLiteral("instance_id"), intOrNull(parseInt(col("instance_id")))},
        {QStringLiteral("nfc_uid_hash"), col("nfc_uid_hash")},
        {QStringLiteral("face_embedding"), embedding},
        {QStringLiteral("face_photo"), col("face_photo")},
        {QStringLiteral("model_version"), col("model_version")},
        {QStringLiteral("is_active"), parseInt(col("is_active")) == 1},
        {QStringLiteral("utilisateur_nom"), col("utilisateur_nom")},
        {QStringLiteral("utilisateur_prenom"), col("utilisateur_prenom")},
        {QStringLiteral("utilisateur_code"), col("utilisateur_code")},
        {QStringLiteral("utilisateur_photo"), col("utilisateur_photo")},
        {QStringLiteral("utilisateur_role_nom"), col("utilisateur_role_nom")},
        {QStringLiteral("is_enseignant"), isEnseignant},
        {QStringLiteral("updated_at"), col("updated_at")},
    };
}

// The text goes straight after WHERE, so callers may end it with ORDER BY or LIMIT; outside values
// belong in the placeholders.
QCoro::Task<QList<QVariantMap>> BiometrieDao::decodedRows(QString where, QVariantList values) const
{
    SqliteConnection *db = co_await m_owner.database();
    const auto rows = db->query(QStringLiteral("SELECT * FROM utilisateur_biometrie WHERE ") + where, values);
    std::optional<QByteArray> key;
    bool needsKey = false;
    // The key is requested only if at least one row holds a protected embedding, so card lookups
    // without face data never wait for it.
    for (const QVariantMap &row : rows)
        needsKey = needsKey || CredentialCipher::isProtected(row.value(QStringLiteral("face_embedding")).toString());
    if (needsKey)
        key = co_await m_cipher.key();
    QList<QVariantMap> out;
    for (const QVariantMap &row : rows)
        out << decodeRow(row, key);
    co_return out;
}

QCoro::Task<QList<QVariantMap>> BiometrieDao::getAll(std::optional<QString> type) const
{
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return QList<QVariantMap>{};
    QString where = QStringLiteral("instance_id = ? AND is_active = 1");
    QVariantList values{*instanceId};
    if (type) {
        where += QStringLiteral(" AND type = ?");
        values << *type;
    }
    const QString ordered = where + QStringLiteral(" ORDER BY utilisateur_id ASC");
    co_return co_await decodedRows(ordered, values);
}

// Keeps only faces that can be compared: rows whose embedding could not be decoded, or decoded to
// an empty list, are dropped.
QCoro::Task<QList<QVariantMap>> BiometrieDao::getFaceEnrolments() const
{
    QList<QVariantMap> out;
    const QString face = QStringLiteral("face");
    const auto all = co_await getAll(face);
    for (const QVariantMap &row : all) {
        const QVariant embedding = row.value(QStringLiteral("face_embedding"));
        if (!embedding.isNull() && !embedding.value<QList<double>>().isEmpty())
            out << row;
    }
    co_return out;
}

// The hash must equal the stored one exactly, as no normalising is done here. No match and no
// signed-in establishment both give none.
QCoro::Task<std::optional<QVariantMap>> BiometrieDao::findByNfcHash(QString hash) const
{
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return std::nullopt;
    const QString where = QStringLiteral("instance_id = ? AND type = ? AND nfc_uid_hash = ? AND is_active = 1 LIMIT 1");
    const QVariantList values{*instanceId, QStringLiteral("nfc"), hash};
    const auto rows = co_await decodedRows(where, values);
    if (rows.isEmpty())
        co_return std::nullopt;
    const QVariantMap first = rows.first();
    co_return first;
}

// The result is keyed by enrolment type and holds one row for each; if a person has several active
// rows of one type, the last one read stays.
QCoro::Task<QMap<QString, QVariantMap>> BiometrieDao::getForUtilisateur(qint64 utilisateurId) const
{
    QMap<QString, QVariantMap> out;
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return out;
    const QString where = QStringLiteral("instance_id = ? AND utilisateur_id = ? AND is_active = 1");
    const QVariantList values{*instanceId, utilisateurId};
    const auto rows = co_await decodedRows(where, values);
    for (const QVariantMap &row : rows) {
        const QString type = presentText(row.value(QStringLiteral("type"))).value_or(QStringLiteral("nfc"));
        out.insert(type, row);
    }
    co_return out;
}

QCoro::Task<void> BiometrieDao::deleteById(qint64 id) const
{
    SqliteConnection *db = co_await m_owner.database();
    db->execute(QStringLiteral("DELETE FROM utilisateur_biometrie WHERE id = ?"), {id});
}

QCoro::Task<qint64> BiometrieDao::enqueuePendingPointer(QString clientUuid, std::optional<qint64> instanceId,
                                                        QVariantMap payload) const
{
    co_return co_await m_queue.enqueueOperation(clientUuid, instanceId, QStringLiteral("pointer-biometrique"), payload);
}

// Counts failed and in-progress entries along with waiting ones, as none of them is finished. A
// query that throws is reported as 0, so 0 does not prove that the queue is empty.
QCoro::Task<qint64> BiometrieDao::countPendingPointers() const
{
    qint64 count = 0;
    try {
        const QStringList statuses{QStringLiteral("pending"), QStringLiteral("error"), QStringLiteral("syncing")};
        count = co_await m_queue.count(statuses);
    } catch (...) {
        count = 0;
    }
    co_return count;
}

} // namespace app
