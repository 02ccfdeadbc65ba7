/*
 * Registers handlers for the single and the batch creation routes on a FakeBackend and answers
 * both from the same few fields. Each handler reads the client uuid, counts it in posts, returns a
 * queued failure if there is one, refuses a uuid already held, then holds it and builds the new
 * items. Because a failure returns before the uuid is held, a retry with the same uuid can still
 * succeed. hold() fills the same table beforehand, so even a first request can get the 409, and
 * posts still counts it.
 */
#pragma once

// A stand-in for the back end's enrolment routes: creations keep the
// client uuid they came with (a second creation of one uuid is answered
// 409), every creation gets a new server id, and scripted statuses can be
// queued before the normal answers.
#include "tests/support/fake_backend.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace testsupport {

class InscriptionBackend {
public:
    // Both handlers capture this, so no request may reach these routes once this object is gone.
    explicit InscriptionBackend(FakeBackend &backend) : m_backend(backend)
    {
        backend.on(QStringLiteral("POST"), QStringLiteral("/inscriptions"),
                   [this](const RecordedRequest &request) { return single(request); });
        backend.on(QStringLiteral("POST"), QStringLiteral("/inscriptions/multiple"),
                   [this](const RecordedRequest &request) { return multiple(request); });
    }

    // The next creation answers this status instead (422, 500...).
    void failNext(int status) { m_failures.append(status); }

    // Creations received, by client uuid (every request, answered or not).
    QHash<QString, int> posts;
    qint64 nextId = 9001;

    // Returns the first plain field of that name in the form; parts with a file name are skipped,
    // and a missing field gives a null string.
    static QString partValue(const RecordedRequest &request, const QString &name)
    {
        for (const FormPart &part : request.formParts())
            if (part.name == name && part.fileName.isEmpty())
                return QString::fromUtf8(part.content);
        return {};
    }
    // Keeps request order, so a field sent twice gives two values.
    static QStringList partValues(const RecordedRequest &request, const QString &name)
    {
        QStringList values;
        for (const FormPart &part : request.formParts())
            if (part.name == name)
                values << QString::fromUtf8(part.content);
        return values;
    }

private:
    std::optional<ScriptedAnswer> scripted()
    {
        if (m_failures.isEmpty())
            return std::nullopt;
        // Each failure serves one request, on whichever route comes first: with 500 then 422
        // queued, the third creation gets past this step.
        const int status = m_failures.takeFirst();
        Envelope envelope;
        envelope.success(false).message(QStringLiteral("Refus %1").arg(status));
        if (status == 422)
            envelope.errors({{"classe", QJsonArray{"La classe est pleine."}}});
        return ScriptedAnswer::json(status, envelope);
    }

    QJsonObject serverItem(const QString &uuid, const QString &nom)
    {
        // Taking the id here gives each student of a batch its own: two students get 9001 and 9002
        // (srv-9001, srv-9002) under the one client uuid they share.
        const qint64 id = nextId++;
        return QJsonObject{{"id", id},
                           {"uuid", QStringLiteral("srv-%1").arg(id)},
                           {"client_uuid", uuid},
                           {"instance_id", 12},
                           {"created_at", "2025-01-10T08:00:00.000000Z"},
                           {"updated_at", "2025-01-10T08:00:00.000000Z"},
                           {"eleve", QJsonObject{{"nom", nom}}}};
    }

    ScriptedAnswer single(const RecordedRequest &request)
    {
        const QString uuid = partValue(request, QStringLiteral("client_uuid"));
        posts[uuid] += 1;
        if (const auto failure = scripted())
            return *failure;
        if (m_held.contains(uuid))
            return ScriptedAnswer::json(409, Envelope().success(false).message(QStringLiteral("Déjà enregistrée")));
        m_held.insert(uuid, true);
        return ScriptedAnswer::json(201, Envelope().success(true).data(
                                             serverItem(uuid, partValue(request, QStringLiteral("nomEleve")))));
    }

    ScriptedAnswer multiple(const RecordedRequest &request)
    {
        // A batch arrives as a JSON body, where a single creation is read from form parts.
        const QJsonObject body = request.json().toObject();
        const QString uuid = body.value(QStringLiteral("client_uuid")).toString();
        posts[uuid] += 1;
        if (const auto failure = scripted())
            return *failure;
        if (m_held.contains(uuid))
            return ScriptedAnswer::json(409, Envelope().success(false).message(QStringLiteral("Déjà enregistrée")));
        // One uuid stands for the whole batch, so its students are accepted or refused together.
        m_held.insert(uuid, true);
        QJsonArray items;
        for (const QJsonValue &eleve : body.value(QStringLiteral("eleves")).toArray())
            items.append(QJsonObject{{"inscription", serverItem(uuid, eleve.toObject().value("nomEleve").toString())}});
        return ScriptedAnswer::json(200, Envelope().success(true).data(items));
    }

public:
    // A creation the back end holds already (its request arrived before a
    // kill).
    void hold(const QString &uuid) { m_held.insert(uuid, true); }

private:
    FakeBackend &m_backend;
    QList<int> m_failures;
    QHash<QString, bool> m_held;
};

} // namespace testsupport
