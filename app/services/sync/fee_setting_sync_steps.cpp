#include "app/services/sync/fee_setting_sync_steps.h"

#include "app/data/models/frais_fourniture.h"
#include "app/data/models/parametre_frais_scolarite.h"
#include "app/data/models/parametre_paiement.h"
#include "app/database/app_database.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/frais_fourniture_dao.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/database/daos/synced_table.h"
#include "app/services/sync/sync_push_plans.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/table_sync_step.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {

namespace {

using namespace syncplans;

const QString kNoEstablishment = QStringLiteral("Instance école inconnue — impossible d'enregistrer");

template<class T>
QJsonValue jsonOrNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// ---- Payment parameters ----

// An update never moves a parameter to another class: the class stays as
// the back end has it.
std::optional<PushPlan> planParametrePaiement(const SyncRestClient *client, const QVariantMap &row, PushKind kind)
{
    const QString resource = QStringLiteral("/parametres-paiement");
    if (kind == PushKind::Deletion)
        return jsonPlan(kind, resource, rowId(row), {}, columnText(row, "nom"));
    const ParametrePaiement local = ParametrePaiementDao::fromRow(row);
    QJsonObject body{{QStringLiteral("nom"), local.nom}, {QStringLiteral("montant"), local.montant}};
    if (kind == PushKind::Update) {
        if (local.description)
            body.insert(QStringLiteral("description"), *local.description);
        return jsonPlan(kind, resource, rowId(row), body, local.nom);
    }
    if (!local.instanceId && !client->runFence().instanceId()) {
        SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec create param %1 - %2").arg(local.nom, kNoEstablishment));
        return std::nullopt;
    }
    body.insert(QStringLiteral("annee_id"), jsonOrNull(local.anneeId));
    body.insert(QStringLiteral("classe_id"), jsonOrNull(local.classeId));
    body.insert(QStringLiteral("description"), jsonOrNull(local.description));
    return jsonPlan(kind, resource, rowId(row), body, local.nom);
}

// ---- Supplies fees ----

std::optional<PushPlan> planFraisFourniture(const SyncRestClient *client, const QVariantMap &row, PushKind kind)
{
    const QString resource = QStringLiteral("/frais-fournitures");
    if (kind == PushKind::Deletion)
        return jsonPlan(kind, resource, rowId(row), {}, columnText(row, "nom"));
    const FraisFourniture local = FraisFournitureDao::fromRow(row);
    // Without an establishment a new fee cannot be recorded: it waits.
    if (kind == PushKind::Creation && !local.instanceId && !client->runFence().instanceId())
        return std::nullopt;
    const QJsonObject body{{QStringLiteral("nom"), local.nom},
                           {QStringLiteral("montant"), local.montant},
                           {QStringLiteral("statut"), local.statut},
                           {QStringLiteral("annee_id"), jsonOrNull(local.anneeId)}};
    return jsonPlan(kind, resource, rowId(row), body, local.nom);
}

// ---- Tuition fee settings ----

QString unspaced(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

QString discount(const std::optional<QString> &value)
{
    const QString text = unspaced(value.value_or(QString()));
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// The annual amount sent and kept: the sum of the instalments when there
// are any.
QString montantOf(const ParametreFraisScolarite &setting)
{
    if (setting.montantsTranches.isEmpty())
        return unspaced(setting.montant);
    qint64 sum = 0;
    for (qint64 amount : setting.montantsTranches)
        sum += amount;
    return QString::number(sum);
}

QJsonArray tranchesOf(const ParametreFraisScolarite &setting)
{
    QJsonArray array;
    for (qint64 amount : setting.montantsTranches)
        array.append(amount);
    return array;
}

// The local row as the fee service writes it before sending.
QVariantMap normalisedColumns(const ParametreFraisScolarite &setting)
{
    const QJsonArray tranches = tranchesOf(setting);
    return {{QStringLiteral("montant"), montantOf(setting)},
            {QStringLiteral("remise_annuelle"), discount(setting.remiseAnnuelle)},
            {QStringLiteral("remise_famille"), discount(setting.remiseFamille)},
            {QStringLiteral("remise_normale"), discount(setting.remiseNormale)},
            {QStringLiteral("montants_tranches"),
             tranches.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(QJsonDocument(tranches).toJson(QJsonDocument::Compact)))},
            {QStringLiteral("sync_status"), QStringLiteral("pending")}};
}

QJsonObject amountsBody(qint64 classeId, const ParametreFraisScolarite &setting)
{
    QJsonObject body{{QStringLiteral("classe_id"), classeId},
                     {QStringLiteral("montant"), montantOf(setting)},
                     {QStringLiteral("remise_annuelle"), discount(setting.remiseAnnuelle)},
                     {QStringLiteral("remise_famille"), discount(setting.remiseFamille)},
                     {QStringLiteral("remise_normale"), discount(setting.remiseNormale)}};
    if (!setting.montantsTranches.isEmpty())
        body.insert(QStringLiteral("montants_tranches"), tranchesOf(setting));
    return body;
}

QString fraisScolariteLabel(const QVariantMap &row)
{
    const QString nom = row.value(QStringLiteral("classe_nom")).toString().trimmed();
    return QStringLiteral("Frais de scolarité ") +
        (nom.isEmpty() ? QStringLiteral("classe ") + row.value(QStringLiteral("classe_id")).toString() : nom);
}

// "A setting exists already for this class".
bool settingExists(const SyncExchange::Answer &answer)
{
    if (answer.status != 422)
        return false;
    const QString text = (answer.serverText + QLatin1Char('\n') + answer.message()).toLower();
    return text.contains(QStringLiteral("existe déjà")) || text.contains(QStringLiteral("existe deja")) ||
        text.contains(QStringLiteral("already exists"));
}

bool settingMissing(const SyncExchange::Answer &answer)
{
    return answer.status == 404 || answer.message().toLower().contains(QStringLiteral("non trouvé"));
}

// A new setting goes only once its class is known to the back end; the
// amounts are written back normalised before they are sent.
QCoro::Task<std::optional<PushPlan>> planFraisScolarite(const SyncRestClient *client,
                                                        const ParametreFraisScolariteDao *dao,
                                                        const ClasseDao *classeDao, QVariantMap row, PushKind kind)
{
    const QString resource = QStringLiteral("/parametres-frais-scolarite");
    const qint64 id = rowId(row);
    const QString label = fraisScolariteLabel(row);
    if (kind == PushKind::Deletion)
        co_return jsonPlan(kind, resource, id, {}, label);
    const ParametreFraisScolarite local = ParametreFraisScolariteDao::fromRow(row);
    // Read from the row as it is now: the classes step of this run may have
    // rewritten it with the class's server id.
    const qint64 classeId = local.classeId.value_or(0);
    QJsonObject body = amountsBody(classeId, local);
    if (kind == PushKind::Creation) {
        if (classeId <= 0) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Frais local=%1 sans classe_id valide — skip").arg(id));
            co_return std::nullopt;
        }
        const bool classeLocalOnly = co_await classeDao->isLocalOnly(classeId);
        if (classeLocalOnly) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Frais local=%1 référence une classe locale non sync (%2) — skip")
                                  .arg(id)
                                  .arg(classeId));
            co_return std::nullopt;
        }
        const auto instanceId = local.instanceId ? local.instanceId : client->runFence().instanceId();
        if (!instanceId) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: Échec push frais scolarité local=%1 - %2").arg(id).arg(kNoEstablishment));
            co_return std::nullopt;
        }
        body.insert(QStringLiteral("instance_id"), *instanceId);
        body.insert(QStringLiteral("montants_tranches"), tranchesOf(local));
    }
    if (id != 0) {
        SqliteConnection *db = co_await dao->table().owner().database();
        SyncedTable::updateRow(*db, dao->table().config().table, normalisedColumns(local), id);
    }
    co_return jsonPlan(kind, resource, id, body, label);
}

} // namespace

FeeSettingSyncSteps::FeeSettingSyncSteps(SyncStepContext context)
    : m_context(context)
    , m_parametrePaiementDao(std::make_unique<ParametrePaiementDao>(context.database))
    , m_fraisFournitureDao(std::make_unique<FraisFournitureDao>(context.database))
    , m_parametreFraisScolariteDao(std::make_unique<ParametreFraisScolariteDao>(context.database))
    , m_classeDao(std::make_unique<ClasseDao>(context.database))
{
    auto add = [this](const char *step, TableSyncConfig c) {
        m_steps.emplace_back(QLatin1String(step),
                             std::make_unique<TableSyncStep>(std::move(c), m_context.service, m_context.client));
    };
    const SyncRestClient *client = &m_context.client;
    {
        const ParametrePaiementDao *dao = m_parametrePaiementDao.get();
        TableSyncConfig c;
        c.key = QStringLiteral("parametres_paiement");
        c.resource = QStringLiteral("/parametres-paiement");
        c.label = QStringLiteral("paramètres de paiement");
        c.table = &dao->table();
        c.store = storeWith<ParametrePaiementDao, ParametrePaiement>(dao);
        c.serverRowWriter = writerWith<ParametrePaiementDao, ParametrePaiement>(dao);
        c.planPush = planned([client](const QVariantMap &row, PushKind kind) {
            return planParametrePaiement(client, row, kind);
        });
        c.missingOnServer = {};
        c.progressAtStart = 50;
        c.progressAtEnd = 85;
        add("syncParametresPaiement", std::move(c));
    }
    {
        const FraisFournitureDao *dao = m_fraisFournitureDao.get();
        TableSyncConfig c;
        c.key = QStringLiteral("frais_fournitures");
        c.resource = QStringLiteral("/frais-fournitures");
        c.label = QStringLiteral("frais de fournitures");
        c.table = &dao->table();
        c.store = storeWith<FraisFournitureDao, FraisFourniture>(dao);
        c.serverRowWriter = writerWith<FraisFournitureDao, FraisFourniture>(dao);
        c.planPush = planned([client](const QVariantMap &row, PushKind kind) {
            return planFraisFourniture(client, row, kind);
        });
        c.missingOnServer = {};
        c.phaseStatuses = false;
        add("syncFraisFournitures", std::move(c));
    }
    {
        const ParametreFraisScolariteDao *dao = m_parametreFraisScolariteDao.get();
        const ClasseDao *classeDao = m_classeDao.get();
        TableSyncConfig c;
        c.key = QStringLiteral("parametres_frais_scolarite");
        c.resource = QStringLiteral("/parametres-frais-scolarite");
        c.label = QStringLiteral("paramètres de frais de scolarité");
        c.table = &dao->table();
        c.store = storeWith<ParametreFraisScolariteDao, ParametreFraisScolarite>(dao);
        c.serverRowWriter = writerWith<ParametreFraisScolariteDao, ParametreFraisScolarite>(dao);
        c.planPush = [client, dao, classeDao](QVariantMap row, PushKind kind) {
            return planFraisScolarite(client, dao, classeDao, std::move(row), kind);
        };
        c.pullPageSize = 30;
        c.pullLeavesPendingRows = false;
        c.missingOnServer = settingMissing;
        // The server's setting is taken over and the local amounts go to it.
        c.alreadyExists = settingExists;
        c.failuresEscape = true;
        c.stopsRun = true;
        c.progressAtStart = 99;
        add("syncParametresFraisScolarite", std::move(c));
    }
}

FeeSettingSyncSteps::~FeeSettingSyncSteps() = default;

QList<SyncStep> FeeSettingSyncSteps::steps()
{
    QList<SyncStep> out;
    for (auto &[name, step] : m_steps)
        out << tableStep(name, *step);
    return out;
}

} // namespace app
