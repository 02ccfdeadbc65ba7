/*
 * Keeps the subjects of each class in step with the back end. The pull asks for them class by
 * class, going by the classes already stored locally; the push then sends the waiting deletions
 * and, after them, the waiting changes. A change goes out as a coefficient update when the row has
 * a positive id, and as a creation when it has none or when the update is answered 404. Pull and
 * push each put a new fence in the shared member before their first request. Exceptions are caught
 * per item, per class and per half of the step, so one bad row does not hold up the others.
 */
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_log_texts.h"
#include "app/services/sync/matiere_classe_sync_step.h"

#include "app/data/models/matiere_classe.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/daos/matiere_classe_dao.h"
#include "app/services/sync/sync_service.h"
#include "app/data/instance_scope.h"

#include <QJsonArray>

#include <stdexcept>

namespace app {

namespace {


// Falls back to the row id when the subject name is missing or blank: row 42 without a name gives
// "#42".
QString matiereClasseLabel(const QVariantMap &row)
{
    const QString nom = row.value(QStringLiteral("matiere_nom")).toString().trimmed();
    return nom.isEmpty() ? QStringLiteral("#") + row.value(QStringLiteral("id")).toString() : nom;
}

// Each name is both the column read from the local row and the key written into the update's body,
// so an entry added here has to be valid on both sides.
const QList<const char *> &coefficientColumns()
{
    static const QList<const char *> columns{"coefficient", "coefficient_ss", "coefficient_se", "coefficient_sm"};
    return columns;
}

} // namespace

// All three arguments are kept as references and must outlive the step.
MatiereClasseSyncStep::MatiereClasseSyncStep(StructureSyncSupport &support, const MatiereClasseDao &dao,
                                             const ClasseDao &classes)
    : m_support(support)
    , m_dao(dao)
    , m_classes(classes)
{
}

// The comparison ignores case, so "Primaire" gives "1er_trimetre". A missing cycle, an empty one
// or another such as "college" gives "1er_semetre". create() asks for this only when the row has
// no session of its own.
QString MatiereClasseSyncStep::defaultSession(const std::optional<QString> &cycle)
{
    return cycle && cycle->toLower() == QLatin1String("primaire") ? QStringLiteral("1er_trimetre")
                                                                  : QStringLiteral("1er_semetre");
}

// Both halves log what fails inside their try blocks and return normally, so a failed pull is
// still followed by the push. What does reach the catch here is logged and thrown on, which lets
// the caller stop the run.
QCoro::Task<void> MatiereClasseSyncStep::run()
{
    SyncService &service = m_support.service();
    try {
        service.setProgress(98);
        service.setStatus(QStringLiteral("syncing_matiere_classes"));
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Start, QStringLiteral("matiere_classes")));
        service.setProgress(99);
        service.setStatus(QStringLiteral("pulling_matiere_classes"));
        co_await pull();
        service.setProgress(99);
        service.setStatus(QStringLiteral("pushing_matiere_classes"));
        co_await push();
        service.setProgress(99);
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::End, QStringLiteral("matiere_classes")));
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Failed, QStringLiteral("matiere_classes"))
                .arg(QString::fromUtf8(e.what())));
        throw;
    }
}

// Walks the classes stored locally for the fence's instance, so a class that is not in the local
// table yet gets no subjects from this pull. Each class is one request; when it fails, the next
// class is still read.
QCoro::Task<void> MatiereClasseSyncStep::pull()
{
    SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullStart, QStringLiteral("matiere_classes")));
    m_fence = m_support.runFence();
    int count = 0;
    try {
        const auto classes = co_await m_classes.table().rowsOfInstance(m_fence.instanceId());
        for (const QVariantMap &classe : classes) {
            const qint64 classeId = SyncExchange::idOf(classe.value(QStringLiteral("id")));
            // A zero or negative id is not put into a request path; such a class is passed over.
            if (classeId <= 0)
                continue;
            try {
                const auto answer =
                    co_await m_support.send("GET", QString::fromUtf8("/classes/%1/matieres").arg(classeId));
                if (!answer.saved())
                    continue;
                const QJsonArray items = answer.data.toArray();
                for (const QJsonValue &item : items) {
                    // One try per item: a record that cannot be read is logged and the rest of the
                    // class's list is still stored.
                    try {
                        const MatiereClasse record = MatiereClasse::fromJson(item.toObject());
                        const auto id = SyncExchange::jsonId(item.toObject().value(QStringLiteral("id")));
                        // Without a usable id the item cannot be matched to a local row, so it is
                        // neither stored nor counted.
                        if (!id)
                            continue;
                        const auto local = co_await m_dao.byIdIncludingDeleted(*id);
                        if (local) {
                            // Read again for each item already held here, because the coroutine
                            // waits between items and an edit may be saved meanwhile. If row 7 is
                            // waiting with a new coefficient and the server also sends row 7, the
                            // server's copy is skipped and the local one stays for the push.
                            const auto pending = co_await m_dao.pending(false, m_fence.instanceId());
                            bool twin = false;
                            for (const MatiereClasse &p : pending)
                                twin = twin || p.id == local->id;
                            if (twin) {
                                SyncExchange::log(QStringLiteral("⚠️ SyncService: Modifications locales non synchronisées pour la "
                                                   "matière de classe (ID: %1)")
                                        .arg(*id));
                                continue;
                            }
                        }
                        // Every pulled row passes the conflict rule, so a
                        // deletion or an edit still waiting here survives.
                        m_fence.ensureValid();
                        // The fence check stands directly before this call, with no wait between
                        // them, since a check made before the reads above would not cover the time
                        // they take.
                        co_await m_dao.insertOrUpdate(record, true, true);
                        ++count;
                    } catch (const std::exception &e) {
                        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors du parsing de la matière de classe - %1")
                                .arg(QString::fromUtf8(e.what())));
                    }
                }
            } catch (const std::exception &e) {
                SyncExchange::log(QStringLiteral("⚠️ SyncService: Erreur lors de la récupération des matières pour la classe %1 - %2")
                        .arg(classeId)
                        .arg(QString::fromUtf8(e.what())));
            }
        }
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::Pulled, QStringLiteral("matiere_classes")).arg(count));
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PullFailed, QStringLiteral("matiere_classes"))
                .arg(QString::fromUtf8(e.what())));
    }
}

// Takes its own fence, and reads the changes only after the deletions have been handled, so the
// second list reflects what the first loop wrote.
QCoro::Task<void> MatiereClasseSyncStep::push()
{
    m_fence = m_support.runFence();
    try {
        const auto deletions = co_await m_dao.table().pendingRows(true, m_fence.instanceId());
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::DeletionsToSend, QStringLiteral("matiere_classes")).arg(deletions.size()));
        for (const QVariantMap &row : deletions)
            co_await pushDeletion(row);
        const auto waiting = co_await m_dao.table().pendingRows(false, m_fence.instanceId());
        const auto changes = SyncExchange::readyToSend(m_dao.table().config().table, waiting);
        // The count is of the rows readyToSend() returned, not of the rows waiting.
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::ChangesToSend, QStringLiteral("matiere_classes")).arg(changes.size()));
        for (const QVariantMap &row : changes)
            co_await pushChange(row);
    } catch (const std::exception &e) {
        SyncExchange::log(SyncLogTexts::line(SyncLogEvent::PushFailed, QStringLiteral("matiere_classes"))
                .arg(QString::fromUtf8(e.what())));
    }
}

// The row is taken by value so that the coroutine owns it across its waits. An exception ends only
// this row's deletion, and push() goes on with the next.
QCoro::Task<void> MatiereClasseSyncStep::pushDeletion(QVariantMap row)
{
    try {
        const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
        const qint64 classeId = SyncExchange::idOf(row.value(QStringLiteral("classe_id")));
        // Both ids go into the request path; with either missing, nothing is sent and the row is
        // left as it was.
        if (id < 1 || classeId < 1)
            co_return;
        // The last part of the path is the id of this class-subject row, not the subject's
        // matiere_id.
        const auto answer =
            co_await m_support.send("DELETE", QString::fromUtf8("/classes/%1/matieres/%2").arg(classeId).arg(id));
        // Gone on the server already: the deletion holds.
        if (answer.saved() || answer.status == 404) {
            co_await m_dao.markAsSynced(id);
            SyncExchange::log(QStringLiteral("✅ SyncService: Matière de classe supprimée (ID: %1)").arg(id));
        } else if (answer.refused()) {
            // An outcome that fits neither branch, such as no answer at all, leaves the row
            // untouched and still waiting.
            co_await m_support.refuse(QString::fromUtf8("matiere_classe"), id, matiereClasseLabel(row),
                                      QString::fromUtf8("matiere_classes"), answer);
        }
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation de la suppression - %1")
                .arg(QString::fromUtf8(e.what())));
    }
}

// For example, row 42 of class 5 with a coefficient of 3 and no other one set is sent as PUT
// /classes/5/matieres/42/coefficient with {"coefficient": 3}.
QCoro::Task<void> MatiereClasseSyncStep::pushChange(QVariantMap row)
{
    try {
        const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
        const qint64 classeId = SyncExchange::idOf(row.value(QStringLiteral("classe_id")));
        const qint64 matiereId = SyncExchange::idOf(row.value(QStringLiteral("matiere_id")));
        // Both parents are needed: the class is part of each path, and the subject id is what a
        // creation sends.
        if (classeId == 0 || matiereId == 0) {
            SyncExchange::log(QStringLiteral("⚠️ SyncService: ClasseId ou MatiereId invalide pour la matière de classe"));
            co_return;
        }
        if (id <= 0) {
            co_await create(row, classeId, matiereId);
            co_return;
        }
        // Columns without a value are left out of the body rather than sent as null, so the
        // request does not mention a coefficient that is unset here.
        QJsonObject body;
        for (const char *column : coefficientColumns()) {
            const QVariant value = row.value(QLatin1String(column));
            if (!value.isNull())
                body.insert(QLatin1String(column), QJsonValue::fromVariant(value));
        }
        // Nothing to send: it waits until it has a coefficient.
        if (body.isEmpty())
            co_return;
        const auto answer = co_await m_support.send(
            "PUT", QString::fromUtf8("/classes/%1/matieres/%2/coefficient").arg(classeId).arg(id), body);
        if (answer.saved()) {
            co_await m_dao.markAsSynced(id);
            SyncExchange::log(QStringLiteral("✅ SyncService: Coefficients de la matière de classe (ID: %1) mis à jour").arg(id));
            co_return;
        }
        // Added here under a local id: the back end learns of it by a create.
        if (answer.status == 404) {
            co_await create(row, classeId, matiereId);
            co_return;
        }
        if (answer.refused())
            co_await m_support.refuse(QString::fromUtf8("matiere_classe"), id, matiereClasseLabel(row),
                                      QString::fromUtf8("matiere_classes"), answer);
    } catch (const std::exception &e) {
        SyncExchange::log(QStringLiteral("❌ SyncService: Erreur lors de la synchronisation de la matière de classe - %1")
                .arg(QString::fromUtf8(e.what())));
    }
}

// Posts the subject to its class, then replaces the local row with the one the back end returns.
// It is called for rows without a positive id and for rows whose update got a 404, so the old id
// can be of either kind.
QCoro::Task<void> MatiereClasseSyncStep::create(QVariantMap row, qint64 classeId, qint64 matiereId)
{
    const qint64 oldId = SyncExchange::idOf(row.value(QStringLiteral("id")));
    QString session = row.value(QStringLiteral("session")).toString();
    // The class is read for its cycle only when the row carries no session; a session already
    // chosen is sent as it is.
    if (session.isEmpty()) {
        const auto classe = co_await m_classes.table().rowById(classeId, true);
        std::optional<QString> cycle;
        if (classe)
            cycle = classe->value(QStringLiteral("cycle")).toString();
        session = defaultSession(cycle);
    }
    // The request takes a list of subject ids, filled here with a single one: subject 12 in a
    // class of cycle "primaire" gives {"matieres": [12], "session": "1er_trimetre"}.
    QJsonObject body{{QStringLiteral("matieres"), QJsonArray{matiereId}}, {QStringLiteral("session"), session}};
    const QString option = row.value(QStringLiteral("option_lycee")).toString();
    if (!option.isEmpty())
        body.insert(QStringLiteral("option_lycee"), option);
    const auto answer = co_await m_support.send("POST", QString::fromUtf8("/classes/%1/matieres").arg(classeId), body);
    if (answer.refused()) {
        co_await m_support.refuse(QString::fromUtf8("matiere_classe"), oldId, matiereClasseLabel(row),
                                  QString::fromUtf8("matiere_classes"), answer);
        co_return;
    }
    if (!answer.saved())
        co_return;
    // One subject was sent, so the first row of the answer is the one created. An empty list, or
    // data that is not a list, leaves the object empty and leads to the branch without an id.
    const QJsonArray rows = answer.data.toArray();
    QJsonObject first;
    if (!rows.isEmpty())
        first = rows.first().toObject();
    const auto serverId = SyncExchange::jsonId(first.value(QStringLiteral("id")));
    // Saved, but with no new id to move to: a positive old id is kept and its row marked as
    // synced.
    if (!serverId) {
        if (oldId > 0)
            co_await m_dao.markAsSynced(oldId);
        SyncExchange::log(QStringLiteral("✅ SyncService: Matière de classe créée (ID sera mis à jour lors du pull)"));
        co_return;
    }
    MatiereClasse record = MatiereClasse::fromJson(first);
    // What the answer leaves out is kept from the local row.
    if (!record.classeId)
        record.classeId = QString::number(classeId);
    if (!record.matiereId)
        record.matiereId = QString::number(matiereId);
    if (!record.instanceId && !row.value(QStringLiteral("instance_id")).isNull())
        record.instanceId = row.value(QStringLiteral("instance_id")).toString();
    // The closure holds copies of the record and of the dao's address, so it depends neither on
    // this object nor on the local variables here when replaceLocalRow() runs it. It writes on the
    // connection it is given.
    const MatiereClasseDao *dao = &m_dao;
    const SyncExchange::RowWrite write = [dao, record](SqliteConnection &db) {
        dao->insertOrUpdateOn(db, record, true, true);
    };
    const QString table = QStringLiteral("matiere_classe");
    co_await m_support.replaceLocalRow(table, oldId, *serverId, write);
    SyncExchange::log(QStringLiteral("✅ SyncService: Matière de classe créée (ID serveur: %1, ancien ID temporaire: %2)")
            .arg(*serverId)
            .arg(oldId));
}

} // namespace app
