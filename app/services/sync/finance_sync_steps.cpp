/*
 * Defines how transfers, petty cash, expenses, staff salaries and salary advances are synced. For
 * each table the constructor fills a configuration with functions from this file: a planner turns
 * a pending row into a request, a store saves what the back end lists, and, except for transfers,
 * a writer prepares the saving of a push's answer. A planner that returns nothing means no request
 * for that row. Stores and writers read the establishment from the client's run fence when they
 * are called, so the steps can be kept from one run to the next.
 */
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/finance_sync_steps.h"

#include "app/data/models/avance_salaire_item.h"
#include "app/data/models/depense_api_model.h"
#include "app/data/models/petite_caise_api_model.h"
#include "app/data/models/salaire_personnel_list_item.h"
#include "app/data/models/transfert.h"
#include "app/database/daos/avance_salaire_dao.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/depense_dao.h"
#include "app/database/daos/petite_caise_dao.h"
#include "app/database/daos/salaire_personnel_dao.h"
#include "app/database/daos/synced_table.h"
#include "app/database/daos/transfert_dao.h"
#include "app/services/sync/multipart_form.h"
#include "app/services/sync/sync_push_plans.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"
#include "app/services/sync/table_sync_step.h"
#include "app/data/instance_scope.h"
#include "app/utils/app_data_folder.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <stdexcept>

namespace app {

namespace {

using namespace syncplans;


// The optional keeps a missing number apart from a real 0, which the planners below rely on.
std::optional<qint64> integer(const QVariantMap &row, const char *column)
{
    return daovalues::integerOrNone(row.value(QLatin1String(column)));
}

// ---- Transfers ----

QString eleveName(const QVariantMap &row, qint64 eleveId)
{
    QStringList parts;
    // Blank parts are skipped so that no stray space is left in the label. With both names blank
    // and id 12 the result is "élève 12".
    for (const char *column : {"eleve_prenom", "eleve_nom"}) {
        const QString part = columnText(row, column).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    const QString name = parts.join(QLatin1Char(' ')).trimmed();
    return name.isEmpty() ? QStringLiteral("élève %1").arg(eleveId) : name;
}

// Every pending transfer goes out as a creation on the student's resource;
// the back end lists it under its own id afterwards.
QCoro::Task<std::optional<PushPlan>> planTransfert(const TransfertDao *dao, QVariantMap row, PushKind)
{
    const qint64 id = rowId(row);
    const std::optional<qint64> eleveId = integer(row, "eleve_id");
    // The test on id avoids a delete for a row without a usable id.
    if (!eleveId) {
        // Can never be sent: no student to transfer.
        if (id != 0)
            co_await dao->deletePermanently(id);
        co_return std::nullopt;
    }
    const QString name = eleveName(row, *eleveId);
    const QString eleve = QStringLiteral("/eleves/%1").arg(*eleveId);
    PushPlan plan;
    // The local row is only a request. Once accepted, the transfer comes back in the list under
    // another id, so keeping the row would show it twice.
    plan.removeOnSuccess = true;
    // Any type other than "ecole" is handled as a class transfer further down.
    if (columnText(row, "type") == QLatin1String("ecole")) {
        const std::optional<qint64> destination = integer(row, "destination_instance_id");
        // Without a destination nothing is sent, but the row is kept, unlike the case of a missing
        // student.
        if (!destination)
            co_return std::nullopt;
        plan.request = HttpRequest::post(eleve + QStringLiteral("/transfert-ecole"),
                                         QJsonObject{{QStringLiteral("instance_id"), *destination}});
        plan.label = QStringLiteral("Transfert école ") + name;
        plan.category = QStringLiteral("transferts_ecole");
        co_return plan;
    }
    const std::optional<qint64> classeId = integer(row, "classe_id");
    const std::optional<qint64> groupeId = integer(row, "groupe_id");
    // The class and the group are both required; one without the other sends nothing.
    if (!classeId || !groupeId)
        co_return std::nullopt;
    QJsonObject body{{QStringLiteral("classe_id"), *classeId}, {QStringLiteral("groupe_id"), *groupeId}};
    const QString option = columnText(row, "option_lycee").trimmed();
    // A blank option is left out of the body instead of being sent as an empty string.
    if (!option.isEmpty())
        body.insert(QStringLiteral("option"), option);
    plan.request = HttpRequest::post(eleve + QStringLiteral("/transfert-classe"), body);
    plan.label = QStringLiteral("Transfert classe ") + name;
    plan.category = QStringLiteral("transferts_classe");
    co_return plan;
}

QCoro::Task<void> storeTransferts(const SyncRestClient *client, const TransfertDao *dao, QString type, QJsonValue data)
{
    // An answer of the wrong form returns before the replacement below, so the stored transfers
    // stay as they are.
    if (!data.isObject())
        co_return;
    // Each type has its own key in the answer, and the matching store reads just that one.
    const QJsonArray items =
        data.toObject().value(type == QLatin1String("ecole") ? QStringLiteral("transferts_ecole")
                                                              : QStringLiteral("transferts_classe")).toArray();
    QList<Transfert> list;
    for (const QJsonValue &item : items)
        if (item.isObject())
            list << Transfert::fromJson(item.toObject(), type);
    // The list is collected in full first because it replaces the synced transfers of this type in
    // one call, instead of adding them one by one.
    co_await dao->replaceSyncedForType(type, list, client->runFence().instanceId());
}

// ---- Petty cash and expenses ----

std::optional<PushPlan> planPetiteCaise(SyncService *service, const QVariantMap &row, PushKind kind)
{
    const qint64 id = rowId(row);
    // A deletion needs only the id, so it is planned before the checks on amount and funding,
    // which could otherwise block it.
    if (kind == PushKind::Deletion)
        return jsonPlan(kind, QStringLiteral("/petites-caisses"), id, {}, QStringLiteral("Suppression #%1").arg(id));
    const QString amount = amountText(row.value(QStringLiteral("montant")));
    const std::optional<qint64> compte = integer(row, "compte_journalier_id");
    // An account id of 0 counts as no account.
    const bool hasCompte = compte && *compte != 0;
    const QString source = columnText(row, "source_financement").trimmed();
    // A row with neither funding nor account is stopped here and entered in the failure log with
    // its amount and id, so the user has a trace although no request was made.
    if (!hasCompte && source.isEmpty()) {
        service->logSyncFailure(QStringLiteral("Compte journalier ou source de financement manquant"),
                                QStringLiteral("petites_caisses"), {}, QStringLiteral("Montant ") + amount,
                                QString::number(id));
        return std::nullopt;
    }
    // The amount travels as text, while the flag, stored as a number, becomes a true boolean: 0
    // gives false and any other value true.
    QJsonObject body{{QStringLiteral("montant"), amount},
                     {QStringLiteral("deduire_frais_inscription"),
                      row.value(QStringLiteral("deduire_frais_inscription")).toInt() != 0}};
    // When both are present the funding source wins and the account is not sent. The account can
    // be read in the other branch because an empty source has already been shown to imply a valid
    // one.
    if (!source.isEmpty())
        body.insert(QStringLiteral("source_financement"), source);
    else
        body.insert(QStringLiteral("compte_journalier_id"), *compte);
    // A creation is labelled by its amount alone, since its id is not yet the back end's. An
    // update of row 7 for 500 would read "Mise à jour #7 · 500 GNF", given that amount text.
    const QString label = kind == PushKind::Creation ? QStringLiteral("Création %1 GNF").arg(amount)
                                                      : QStringLiteral("Mise à jour #%1 · %2 GNF").arg(id).arg(amount);
    return jsonPlan(kind, QStringLiteral("/petites-caisses"), id, body, label);
}

QString depenseLabelText(const QString &amount, const QString &description)
{
    if (description.isEmpty())
        return amount + QStringLiteral(" GNF");
    // Long descriptions are cut for the label only; the request carries the full text. One of 40
    // characters is kept whole, and one of 41 becomes its first 40 plus an ellipsis.
    const QString cut = description.size() > 40 ? description.left(40) + QStringLiteral("…") : description;
    return amount + QStringLiteral(" GNF · ") + cut;
}

// A create or an update carries the supporting document picked on this
// machine, as one multipart POST on the resource (with the id for an update).
QCoro::Task<std::optional<PushPlan>> planDepense(const DepenseDao *dao, QVariantMap row, PushKind kind)
{
    const qint64 id = rowId(row);
    if (kind == PushKind::Deletion)
        co_return jsonPlan(kind, QStringLiteral("/depenses"), id, {}, QStringLiteral("Suppression #%1").arg(id));
    const QString amount = amountText(row.value(QStringLiteral("montant")));
    const QString description = columnText(row, "description");
    const QString labelText = depenseLabelText(amount, description);
    const QString label = kind == PushKind::Creation ? QStringLiteral("Création ") + labelText
                                                      : QStringLiteral("Mise à jour #%1 · ").arg(id) + labelText;
    // The document's path is asked from the DAO by id instead of being read from the row.
    const std::optional<QString> localPath = co_await dao->getJustificatifLocalPath(id);
    QByteArray bytes;
    bool hasFile = false;
    // No path and an unreadable file both end with hasFile false, but only the second is logged.
    // The expense itself is still sent.
    if (localPath && !localPath->isEmpty()) {
        // The path comes from a row: only a file of the data folder is sent.
        if (const std::optional<QByteArray> read = AppDataFolder::readContainedFile(*localPath)) {
            bytes = *read;
            hasFile = true;
        } else {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: justificatif introuvable pour la dépense #%1").arg(id));
        }
    }
    // Without a document the ordinary JSON request is enough, with the method chosen by jsonPlan
    // from the kind of push.
    if (!hasFile) {
        co_return jsonPlan(kind, QStringLiteral("/depenses"), id,
                       QJsonObject{{QStringLiteral("montant"), amount}, {QStringLiteral("description"), description}},
                       label);
    }
    MultipartForm form;
    form.addField(QStringLiteral("montant"), amount);
    form.addField(QStringLiteral("description"), description);
    // The path is the same for both kinds, so this field is what tells an update from a creation.
    // A creation's local id is not sent.
    if (kind == PushKind::Update)
        form.addField(QStringLiteral("id"), QString::number(id));
    // The path may use either separator, so the split accepts both and keeps the last part:
    // "a/b/recu.pdf" and "a\b\recu.pdf" both give "recu.pdf". This keeps the local folders out of
    // the request.
    const QString fileName = localPath->section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    form.addFile(QStringLiteral("justificatif"), fileName, bytes);
    PushPlan plan;
    plan.label = label;
    plan.request.method = "POST";
    plan.request.path = QStringLiteral("/depenses");
    // The form is applied last, once its fields and file are all in place.
    form.applyTo(plan.request);
    co_return plan;
}

QCoro::Task<void> storeDepense(const SyncRestClient *client, const DepenseDao *dao, QJsonObject json, bool fromServer)
{
    const DepenseApiModel record = DepenseApiModel::fromJson(json);
    co_await dao->insertOrUpdate(record, client->runFence().instanceId(), true, fromServer);
    // Answer to a push: the document is on the back end now.
    if (!fromServer && record.id)
        co_await dao->markAsSynced(*record.id);
}

QCoro::Task<void> storePetiteCaise(const SyncRestClient *client, const PetiteCaiseDao *dao, QJsonObject json, bool fromServer)
{
    // The third argument is true in every store here, while fromServer is passed through and tells
    // a listed record from the answer to a push.
    co_await dao->insertOrUpdate(PetiteCaiseApiModel::fromJson(json), client->runFence().instanceId(), true, fromServer);
}

// Parsing and reading the fence happen now; the database work is left to the returned function.
// That function runs without awaiting on the connection it is given, so the caller can group it
// with other writes.
QCoro::Task<ServerRowWrite> depenseWrite(const SyncRestClient *client, const DepenseDao *dao, QJsonObject json)
{
    const DepenseApiModel record = DepenseApiModel::fromJson(json);
    const std::optional<qint64> instanceId = client->runFence().instanceId();
    // The record and the establishment are captured by value because the JSON and this coroutine
    // are gone by the time the write runs. The DAO is a plain pointer and must still exist then.
    co_return [dao, record, instanceId](SqliteConnection &db) {
        dao->insertOrUpdateOn(db, record, instanceId, true, false, std::nullopt);
        // Answer to a push: the document is on the back end now.
        if (record.id)
            dao->markSyncedOn(db, *record.id);
    };
}

// Same split as for expenses, without the marking step, as petty cash has no document to settle.
QCoro::Task<ServerRowWrite> petiteCaiseWrite(const SyncRestClient *client, const PetiteCaiseDao *dao, QJsonObject json)
{
    const PetiteCaiseApiModel record = PetiteCaiseApiModel::fromJson(json);
    const std::optional<qint64> instanceId = client->runFence().instanceId();
    co_return [dao, record, instanceId](SqliteConnection &db) { dao->insertOrUpdateOn(db, record, instanceId, true, false); };
}

// ---- Staff pay ----

QJsonObject payloadOf(const QVariantMap &row)
{
    // Empty or invalid JSON gives an empty object instead of an error, so callers have to test for
    // the keys they need.
    return QJsonDocument::fromJson(row.value(QStringLiteral("payload_json")).toString().toUtf8()).object();
}

QCoro::Task<std::optional<PushPlan>> planSalaire(const SalairePersonnelDao *dao, QVariantMap row, PushKind kind)
{
    const QJsonObject item = payloadOf(row);
    const QJsonValue salaireValue = item.value(QStringLiteral("salaire"));
    // The salary sheet is the body's only source, so a payload without it plans nothing.
    if (!salaireValue.isObject())
        co_return std::nullopt;
    const QJsonObject salaire = salaireValue.toObject();
    QJsonObject body;
    for (const char *key : {"type_salaire", "salaire_base", "salaire_net", "total", "prime", "rib", "banque_id", "rts",
                            "deduction", "cnss"}) {
        // Missing and null values are both left out, so the request does not ask for them to be
        // cleared.
        const QJsonValue value = salaire.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            body.insert(QLatin1String(key), value);
    }
    // Unlike the keys above, this one is always present in the body, as an explicit null when the
    // sheet does not have it.
    body.insert(QStringLiteral("is_cnss"), salaire.contains(QStringLiteral("is_cnss"))
                                               ? salaire.value(QStringLiteral("is_cnss"))
                                               : QJsonValue(QJsonValue::Null));
    // The row's column comes first, and the staff member inside the payload is the fallback. The
    // id is kept as text because it goes into both the path and the label.
    QString staffId = columnText(row, "utilisateur_id");
    if (staffId.isEmpty())
        staffId = item.value(QStringLiteral("utilisateur")).toObject().value(QStringLiteral("id")).toVariant().toString();
    const std::optional<qint64> ficheId =
        daovalues::integerOrNone(salaire.value(QStringLiteral("id")).toVariant());
    // This tells whether the back end knows the sheet. A negative id is local without asking, a
    // positive one is looked up, and a sheet with no id stays false.
    bool localOnly = false;
    if (ficheId && *ficheId < 0)
        localOnly = true;
    else if (ficheId)
        localOnly = co_await dao->isLocalOnly(*ficheId);
    PushPlan plan;
    plan.label = QStringLiteral("Salaire ") + staffId;
    // The kind alone does not decide: an update of a sheet the back end never received must go out
    // as a creation. With sheet id -5 an update is posted, while with id 12 already on the back
    // end it is put under the staff member's id.
    if (kind != PushKind::Creation && !localOnly) {
        plan.request = HttpRequest::put(QStringLiteral("/salaires-personnel/") + staffId, body);
        co_return plan;
    }
    bool numeric = false;
    // The id is sent as a number when the whole text parses as one, else as text: "42" becomes 42
    // and "a42" stays "a42". Only a creation needs it in the body, since an update names it in the
    // path.
    const qint64 staff = staffId.toLongLong(&numeric);
    body.insert(QStringLiteral("utilisateur_id"), numeric ? QJsonValue(staff) : QJsonValue(staffId));
    plan.request = HttpRequest::post(QStringLiteral("/salaires-personnel"), body);
    co_return plan;
}

QCoro::Task<void> storeSalaire(const SyncRestClient *client, const SalairePersonnelDao *dao, QJsonObject json, bool fromServer)
{
    co_await dao->insertOrUpdate(SalairePersonnelListItem::fromJson(json), client->runFence().instanceId(), true, fromServer);
}

std::optional<PushPlan> planAvance(const QVariantMap &row, PushKind kind)
{
    const qint64 id = rowId(row);
    // The deletion leaves early with an empty body, as its other columns are of no use to the
    // request.
    if (kind == PushKind::Deletion)
        return jsonPlan(kind, QStringLiteral("/avances-salaire"), id, {}, QStringLiteral("Suppression #%1").arg(id));
    QJsonObject body{{QStringLiteral("utilisateur_id"), integer(row, "utilisateur_id").value_or(0)},
                     {QStringLiteral("montant"), columnText(row, "montant")}};
    // The date and the description are optional, so blank ones are left out of the body.
    for (const char *column : {"date_pret", "description"}) {
        const QString value = columnText(row, column);
        if (!value.isEmpty())
            body.insert(QLatin1String(column), value);
    }
    return jsonPlan(kind, QStringLiteral("/avances-salaire"), id, body, QStringLiteral("Avance #%1").arg(id));
}

QCoro::Task<void> storeAvance(const SyncRestClient *client, const AvanceSalaireDao *dao, QJsonObject json, bool fromServer)
{
    co_await dao->insertOrUpdate(AvanceSalaireItem::fromJson(json), client->runFence().instanceId(), true, fromServer);
}

// The record is parsed from the item that serverRow puts together below, which carries the staff
// member as well as the sheet.
QCoro::Task<ServerRowWrite> salaireWrite(const SyncRestClient *client, const SalairePersonnelDao *dao, QJsonObject json)
{
    const SalairePersonnelListItem record = SalairePersonnelListItem::fromJson(json);
    const std::optional<qint64> instanceId = client->runFence().instanceId();
    co_return [dao, record, instanceId](SqliteConnection &db) { dao->insertOrUpdateOn(db, record, instanceId, true, false); };
}

QCoro::Task<ServerRowWrite> avanceWrite(const SyncRestClient *client, const AvanceSalaireDao *dao, QJsonObject json)
{
    const AvanceSalaireItem record = AvanceSalaireItem::fromJson(json);
    // The establishment is fixed here, when the answer is handled, and not when the write runs, so
    // a later change of fence cannot redirect the row.
    const std::optional<qint64> instanceId = client->runFence().instanceId();
    co_return [dao, record, instanceId](SqliteConnection &db) { dao->insertOrUpdateOn(db, record, instanceId, true, false); };
}

} // namespace

// The DAOs come first because the configurations below keep raw pointers to them. Those pointers,
// and the one to the client, are used at every run, so what they point to must outlive the steps.
FinanceSyncSteps::FinanceSyncSteps(SyncStepContext context)
    : m_context(context)
    , m_transfertDao(std::make_unique<TransfertDao>(context.database))
    , m_petiteCaiseDao(std::make_unique<PetiteCaiseDao>(context.database))
    , m_depenseDao(std::make_unique<DepenseDao>(context.database))
    , m_salaireDao(std::make_unique<SalairePersonnelDao>(context.database))
    , m_avanceDao(std::make_unique<AvanceSalaireDao>(context.database))
{
    // The configuration is moved away here, so every field must be set before the call. The order
    // of the calls is the order in which the steps are listed.
    auto add = [this](const char *step, TableSyncConfig c) {
        m_steps.emplace_back(QLatin1String(step),
                             std::make_unique<TableSyncStep>(std::move(c), m_context.service, m_context.client));
    };
    // Stores name the establishment of the run going on.
    const SyncRestClient *client = &m_context.client;
    {
        const TransfertDao *dao = m_transfertDao.get();
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("transferts"), QStringLiteral("/eleves/transferts-list"), QStringLiteral("transferts"),
            &m_transfertDao->table(), {}, QStringLiteral("syncTransferts"), QStringLiteral("transferts"),
            QStringLiteral("✅ SyncService: transferts synchronisés"));
        // The kind is passed on but planTransfert ignores it, in line with alwaysCreate below.
        c.planPush = [dao](QVariantMap row, PushKind kind) { return planTransfert(dao, std::move(row), kind); };
        c.purgeDeletions = true;
        c.alwaysCreate = true;
        // The default refresh is dropped because transfers need two, one for each type, with a
        // store that takes the whole answer instead of single records. This is also why the record
        // store passed above is empty.
        c.refresh.clear();
        for (const char *type : {"classe", "ecole"}) {
            TableSyncConfig::Refresh list;
            list.pageSize = 0;
            list.withInstance = false;
            const QString t = QLatin1String(type);
            // The type is captured by value so that each refresh keeps its own; the loop variable
            // is gone when the store runs.
            list.storeData = [client, dao, t](QJsonValue data) { return storeTransferts(client, dao, t, std::move(data)); };
            c.refresh << list;
        }
        add("syncTransferts", std::move(c));
    }
    {
        const PetiteCaiseDao *dao = m_petiteCaiseDao.get();
        SyncService *service = &m_context.service;
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("petites_caisses"), QStringLiteral("/petites-caisses"), QStringLiteral("petites caisses"),
            &m_petiteCaiseDao->table(),
            [client, dao](QJsonObject json, bool fromServer) { return storePetiteCaise(client, dao, std::move(json), fromServer); },
            QStringLiteral("syncPetitesCaisses"), QStringLiteral("petites caisses"),
            QStringLiteral("✅ SyncService: petites caisses synchronisées"));
        // The service is captured only so that the planner can log a row it turns down.
        c.planPush = planned(
            [service](const QVariantMap &row, PushKind kind) { return planPetiteCaise(service, row, kind); });
        c.serverRowWriter = [client, dao](QJsonObject json) { return petiteCaiseWrite(client, dao, std::move(json)); };
        add("syncPetitesCaisses", std::move(c));
    }
    {
        const DepenseDao *dao = m_depenseDao.get();
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("depenses"), QStringLiteral("/depenses"), QStringLiteral("dépenses"),
            &m_depenseDao->table(),
            [client, dao](QJsonObject json, bool fromServer) { return storeDepense(client, dao, std::move(json), fromServer); },
            QStringLiteral("syncDepenses"), QStringLiteral("dépenses"),
            QStringLiteral("✅ SyncService: dépenses synchronisées"));
        c.planPush = [dao](QVariantMap row, PushKind kind) { return planDepense(dao, std::move(row), kind); };
        // Expenses mark through their own DAO because their synced state also covers the
        // supporting document.
        c.markSynced = [dao](qint64 id) { return dao->markAsSynced(id); };
        c.serverRowWriter = [client, dao](QJsonObject json) { return depenseWrite(client, dao, std::move(json)); };
        add("syncDepenses", std::move(c));
    }
    {
        const SalairePersonnelDao *dao = m_salaireDao.get();
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("salaires_personnel"), QStringLiteral("/salaires-personnel"),
            QStringLiteral("salaires du personnel"), &m_salaireDao->table(),
            [client, dao](QJsonObject json, bool fromServer) { return storeSalaire(client, dao, std::move(json), fromServer); },
            QStringLiteral("syncSalairesPersonnel"), QString(),
            QStringLiteral("✅ SyncService: salaires_personnel synchronisés"));
        c.planPush = [dao](QVariantMap row, PushKind kind) { return planSalaire(dao, std::move(row), kind); };
        // planSalaire has no branch for deletions and would turn one into an update, so deletions
        // must stay out of the push.
        c.pushDeletions = false;
        // A salary sheet is listed under its staff member, not an id of its own.
        c.rows = RowShape().withoutId().field(QStringLiteral("utilisateur"), RowShape::Kind::Any, true);
        // The back end answers the salary sheet; the row keeps the staff
        // member it belongs to.
        c.serverRow = [](const QVariantMap &row, QJsonObject data) {
            // An answer that already names the staff member is a complete item and is used
            // unchanged. Otherwise it is a bare sheet: it replaces "salaire" in the row's stored
            // payload, and the rest of the payload, including the staff member, is kept.
            if (data.contains(QStringLiteral("utilisateur")))
                return data;
            QJsonObject item = payloadOf(row);
            item.insert(QStringLiteral("salaire"), data);
            return item;
        };
        // The items have no id of their own, so the DAO derives the row's id from the parsed
        // record. The JSON must be the completed item, not the bare sheet.
        c.serverRowId = [](const QJsonObject &json) {
            return SalairePersonnelDao::rowIdOf(SalairePersonnelListItem::fromJson(json));
        };
        c.serverRowWriter = [client, dao](QJsonObject json) { return salaireWrite(client, dao, std::move(json)); };
        add("syncSalairesPersonnel", std::move(c));
    }
    {
        const AvanceSalaireDao *dao = m_avanceDao.get();
        TableSyncConfig c = pushThenRefresh(
            QStringLiteral("avances_salaire"), QStringLiteral("/avances-salaire"), QStringLiteral("avances sur salaire"),
            &m_avanceDao->table(),
            [client, dao](QJsonObject json, bool fromServer) { return storeAvance(client, dao, std::move(json), fromServer); },
            QStringLiteral("syncAvancesSalaire"), QString(),
            QStringLiteral("✅ SyncService: avances_salaire synchronisées"));
        // The advance planner needs neither the DAO nor a wait, so the plain function is wrapped
        // directly.
        c.planPush = planned(planAvance);
        c.serverRowWriter = [client, dao](QJsonObject json) { return avanceWrite(client, dao, std::move(json)); };
        add("syncAvancesSalaire", std::move(c));
    }
}

FinanceSyncSteps::~FinanceSyncSteps() = default;

QList<SyncStep> FinanceSyncSteps::steps()
{
    QList<SyncStep> out;
    // The steps are handed out in the constructor's order: transfers, petty cash, expenses,
    // salaries, then advances. They stay owned by this object, so the list must not be used after
    // it is destroyed.
    for (auto &[name, step] : m_steps)
        out << tableStep(name, *step);
    return out;
}

} // namespace app
