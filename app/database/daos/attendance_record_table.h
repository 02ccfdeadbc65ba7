#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

class AppDatabase;

// The attendance copies of the back end (presence_eleves,
// presence_enseignants) and their form caches: the same rows, filters and
// day figures for students and teachers, only the person differs.
class AttendanceRecordTable
{
public:
    struct Person
    {
        QString table;      // presence_eleves
        QString formTable;  // presence_eleve_form_cache
        QString object;     // eleve
        QString idColumn;   // eleve_id
        QString prefix;     // eleve  (eleve_nom, eleve_prenom, eleve_search)
        QString logName;    // PresenceEleveDao
    };
    static const Person &eleve();
    static const Person &enseignant();

    AttendanceRecordTable(AppDatabase &owner, const Person &person);

    struct Filter
    {
        std::optional<QList<qint64>> allowedClasseIds;
        std::optional<qint64> classeId;
        std::optional<QString> date;
        std::optional<qint64> groupeId;
        std::optional<qint64> instanceId;
        std::optional<qint64> matiereId;
        std::optional<QString> typePresence;
        std::optional<QString> search;
        int limit = 500;
    };

    // One transaction per call; a failure is logged and swallowed.
    QCoro::Task<void> upsertMany(QList<QVariantMap> records) const;
    QCoro::Task<QList<QVariantMap>> query(Filter filter) const;
    QCoro::Task<QVariantMap> statsSummary(std::optional<qint64> classeId, std::optional<QList<qint64>> classeIds,
                                          QString date, std::optional<qint64> instanceId) const;
    QCoro::Task<void> upsertFormDataCache(QVariantMap formData, qint64 instanceId) const;
    QCoro::Task<std::optional<QVariantMap>> getFormDataCache(qint64 instanceId) const;

    QVariantMap recordToRow(const QVariantMap &record, const QString &now) const;
    static QVariantMap zeroSummary(const QString &date);
    // A JSON object text as a map; none for a missing, empty or non-object text.
    static std::optional<QVariantMap> objectOrNone(const QVariant &jsonText);

private:
    AppDatabase &m_owner;
    const Person &m_person;
};

} // namespace app
