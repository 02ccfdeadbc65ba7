#pragma once

// The back end's "/config-app" for the settings tests: one settings object
// for the signed-in establishment (none at first), created by the first
// POST under a new id, merged with every later one; a POST may be refused
// or answered late. Multipart forms are read field by field; an image part
// becomes a storage path.
#include "tests/support/fake_backend.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace configtest {

using testsupport::FormPart;

inline QList<FormPart> formParts(const testsupport::RecordedRequest &request)
{
    return request.formParts();
}


// The request's body as key and value: a JSON object as it stands, a
// multipart form's text fields as texts.
inline QJsonObject sentFields(const testsupport::RecordedRequest &request)
{
    if (!request.header("content-type").startsWith("multipart/form-data"))
        return request.json().toObject();
    QJsonObject fields;
    for (const FormPart &part : formParts(request))
        if (part.fileName.isEmpty())
            fields.insert(part.name, QString::fromUtf8(part.content));
    return fields;
}

class ConfigBackend
{
public:
    struct State
    {
        std::optional<QJsonObject> settings;
        qint64 instanceId = 0;
        qint64 nextId = 40;
        // Not 0: every POST is refused with this status and these errors.
        int refuseStatus = 0;
        QJsonObject refuseErrors;
        int postDelayMs = 0;
        int stored = 0;
    };

    ConfigBackend(testsupport::FakeBackend &backend, qint64 instanceId)
        : m_state(std::make_shared<State>())
    {
        m_state->instanceId = instanceId;
        const std::shared_ptr<State> state = m_state;
        backend.on(QStringLiteral("GET"), QStringLiteral("/config-app"), [state](const testsupport::RecordedRequest &) {
            testsupport::Envelope envelope;
            envelope.success(true).message(QStringLiteral("Paramètres"));
            envelope.data(state->settings ? QJsonValue(*state->settings) : QJsonValue(QJsonValue::Null));
            return testsupport::ScriptedAnswer::json(200, envelope);
        });
        backend.on(QStringLiteral("POST"), QStringLiteral("/config-app"),
                   [state](const testsupport::RecordedRequest &request) {
                       testsupport::ScriptedAnswer answer = post(*state, request);
                       answer.withDelay(state->postDelayMs);
                       return answer;
                   });
    }

    State &state() { return *m_state; }

private:
    static testsupport::ScriptedAnswer post(State &s, const testsupport::RecordedRequest &request)
    {
        if (s.refuseStatus != 0)
            return testsupport::ScriptedAnswer::json(
                s.refuseStatus,
                testsupport::Envelope().success(false).message(QStringLiteral("Erreur de validation")).errors(
                    s.refuseErrors));
        const bool created = !s.settings;
        QJsonObject settings = s.settings.value_or(
            QJsonObject{{QStringLiteral("id"), s.nextId}, {QStringLiteral("instance_id"), s.instanceId},
                        {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
        const QJsonObject fields = sentFields(request);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.key() != QLatin1String("id") && it.key() != QLatin1String("instance_id"))
                settings.insert(it.key(), it.value());
        for (const FormPart &part : formParts(request)) {
            if (part.fileName.isEmpty())
                continue;
            const QString path = QStringLiteral("%1s/%1_%2.png").arg(part.name).arg(++s.stored);
            settings.insert(part.name, path);
            settings.insert(part.name + QStringLiteral("_url"), QStringLiteral("/storage/") + path);
        }
        // Later than anything this test wrote a moment ago.
        settings.insert(QStringLiteral("updated_at"),
                        QDateTime::currentDateTimeUtc().addSecs(1).toString(Qt::ISODateWithMs));
        s.settings = settings;
        return testsupport::ScriptedAnswer::json(
            created ? 201 : 200,
            testsupport::Envelope().success(true).message(QStringLiteral("Configuration enregistrée")).data(settings));
    }

    std::shared_ptr<State> m_state;
};

} // namespace configtest
