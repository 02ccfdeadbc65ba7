#pragma once

#include "app/database/daos/pending_queue_table.h"

#include <QByteArray>
#include <QMap>

namespace app {

class CredentialCipher;

// Biometric enrolments of the establishment (cards by hash, faces by
// embedding) and the queue of kiosk check-ins saved offline. Embeddings are
// kept in the protected form of stored credentials.
class BiometrieDao
{
public:
    explicit BiometrieDao(AppDatabase &owner);
    BiometrieDao(AppDatabase &owner, CredentialCipher &cipher);

    // Replaces the establishment's enrolments with the list, in one
    // transaction (the signed-in establishment, else the first enrolment's).
    QCoro::Task<void> replaceAllForInstance(QList<QVariantMap> enrolments) const;
    QCoro::Task<QList<QVariantMap>> getAll(std::optional<QString> type = std::nullopt) const;
    QCoro::Task<QList<QVariantMap>> getFaceEnrolments() const;
    QCoro::Task<std::optional<QVariantMap>> findByNfcHash(QString hash) const;
    QCoro::Task<QMap<QString, QVariantMap>> getForUtilisateur(qint64 utilisateurId) const;
    QCoro::Task<void> deleteById(qint64 id) const;

    // Throws NoEstablishmentError when neither given nor signed in.
    QCoro::Task<qint64> enqueuePendingPointer(QString clientUuid, std::optional<qint64> instanceId,
                                              QVariantMap payload) const;
    QCoro::Task<QList<QVariantMap>> getPendingPointers() const { return m_queue.pendingOperations(false); }
    QCoro::Task<qint64> countPendingPointers() const;
    QCoro::Task<void> markPendingSyncing(qint64 id) const { return m_queue.markSyncing(id); }
    QCoro::Task<void> markPendingSynced(qint64 id) const { return m_queue.markSynced(id); }
    QCoro::Task<void> markPendingError(qint64 id, QString message) const { return m_queue.markError(id, message); }
    static QVariantMap decodePendingRow(const QVariantMap &row) { return PendingQueueTable::decodeOperationRow(row, false); }

    // `key` opens protected embeddings; plain ones from before are read as
    // they are.
    static QVariantMap decodeRow(const QVariantMap &row, const std::optional<QByteArray> &key);
    // A JSON array of numbers as doubles; none for anything else.
    static std::optional<QList<double>> decodeEmbedding(const QString &json);
    static std::optional<qint64> asInt(const QVariant &value);
    // false for the boolean false, the number 0 and the texts "0" / "false";
    // true otherwise, also when missing.
    static bool activeFlag(const QVariant &value);

private:
    QCoro::Task<QList<QVariantMap>> decodedRows(QString where, QVariantList values) const;

    AppDatabase &m_owner;
    CredentialCipher &m_cipher;
    PendingQueueTable m_queue;
};

} // namespace app
