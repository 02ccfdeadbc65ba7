#pragma once

#include <QCoroFwd>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace app {

class AppDatabase;

// Enrolment forms saved as drafts on this computer (inscription_drafts);
// never synchronised.
class InscriptionDraftDao
{
public:
    explicit InscriptionDraftDao(AppDatabase &owner);

    // The draft's id; none when the draft to update no longer exists, so
    // that the caller can report the save as failed.
    QCoro::Task<std::optional<qint64>> upsert(std::optional<qint64> id, QString label, QVariantMap payload) const;
    QCoro::Task<QList<QVariantMap>> listForCurrentInstance() const;
    QCoro::Task<std::optional<QVariantMap>> getById(qint64 id) const;
    QCoro::Task<void> deleteById(qint64 id) const;

    // The row's columns plus the decoded "payload" (empty when unreadable).
    static QVariantMap decodeRow(const QVariantMap &row);

private:
    AppDatabase &m_owner;
};

} // namespace app
