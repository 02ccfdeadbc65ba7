#pragma once

#include "app/utils/row_shape.h"

#include "app/data/models/annee.h"
#include "app/services/rest/rest_service_base.h"
#include "app/services/sync/table_sync_config.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace app {

class AnneeDao;
class AppDatabase;

// The academic years of the establishments ("/annees"). Writes are stored
// first and sent through the synchronisation service's row pusher, which
// runs the years step built on `syncConfig()`: every write on a year is
// sent from there, by a screen's write or by a run.
class AnneeApiService : public RestServiceBase
{
    Q_OBJECT
public:
    static inline const QString kTable = QStringLiteral("annees");

    explicit AnneeApiService(RestContext context = RestContext::fromRegistry(), AppDatabase *database = nullptr,
                             QObject *parent = nullptr);
    ~AnneeApiService() override;

    QCoro::Task<AnneeApiService *> onInit();
    // The registered service, made and registered (permanent) when missing.
    static AnneeApiService &ensureRegistered();

    // 1 "janvier" to 12 "décembre".
    static const QStringList &monthNames();
    // Without regard to case; unknown names are dropped, repeats kept.
    static QList<int> convertMonthNamesToIds(const QStringList &names);
    // 1-12 to names; other numbers are dropped.
    static QStringList convertMonthIdsToNames(const QList<int> &ids);
    // A year as the back end sends it; none when the map cannot be read.
    static std::optional<Annee> parseAnneeFromApi(const QJsonObject &json);
    // What a back-end year must hold before it is stored: its id, its name
    // as text ("2024-2025"), its establishment and counts as numbers.
    static RowShape serverShape();

    // A page of the establishment's years: the back end's when it can be
    // used, else the local ones with the same search and paging.
    QCoro::Task<QVariantMap> getAnnees(int perPage, int page = 1, QString search = {},
                                       std::optional<qint64> instanceId = std::nullopt);
    // The same page as typed reads for a list screen: the back end's (each
    // year stored under the conflict rule), its failure as a result map when
    // it refused or could not be asked, or the local table's.
    QCoro::Task<RestResult<Page<Annee>>> serverPage(int perPage, int page, QString search,
                                                    std::optional<qint64> instanceId);
    QCoro::Task<Page<Annee>> localPage(int perPage, int page, QString search, std::optional<qint64> instanceId);
    QCoro::Task<QVariantMap> createAnnee(std::optional<qint64> instanceId, QString nom, QList<int> monthIds,
                                         std::optional<QString> modalitePaiement = std::nullopt,
                                         std::optional<qint64> nombreTranches = std::nullopt,
                                         std::optional<QList<double>> pourcentagesTranches = std::nullopt);
    QCoro::Task<QVariantMap> updateAnnee(qint64 id, QString nom, QList<int> monthIds,
                                         std::optional<QString> modalitePaiement = std::nullopt,
                                         std::optional<qint64> nombreTranches = std::nullopt,
                                         std::optional<QList<double>> pourcentagesTranches = std::nullopt);
    QCoro::Task<QVariantMap> deleteAnnee(qint64 id);
    QCoro::Task<QVariantMap> activeAnnee(qint64 id);
    // Online only.
    QCoro::Task<QVariantMap> getMonths();

    // ---- Synchronisation entry point ----

    // The years of the establishment: pulled first, 50 a page (a year whose
    // local twin waits keeps its own values), then every waiting row pushed.
    // A year the back end never confirmed (an id that is not a positive
    // number, or never synced and not listed) is created, not updated, and
    // its deletion stays here; an activation made here follows the year's
    // own request, under the id the year took.
    TableSyncConfig syncConfig() const;

    const AnneeDao &dao() const { return *m_dao; }
    AppDatabase &database() const { return m_database; }
    // The list shape answers built here carry.
    static QVariantMap anneeToApiFormat(const Annee &annee);

private:
    struct Reply
    {
        bool answered = false;
        int status = 0;
        QJsonObject body;
        QJsonValue data;
        WriteOutcome outcome;
    };

    QCoro::Task<Reply> call(HttpRequest request);
    QCoro::Task<bool> mayAsk();
    // The establishment's live years, newest first, kept by the search.
    QCoro::Task<QList<Annee>> localYears(std::optional<qint64> instance, QString search);
    QVariantMap answerFor(const WriteOutcome &outcome, std::optional<Annee> stored, const QString &savedText,
                          const QString &failedText, const QString &keptWhat, bool online) const;

    std::unique_ptr<AnneeDao> m_dao;
    AppDatabase &m_database;
    bool m_initialized = false;
};

} // namespace app
