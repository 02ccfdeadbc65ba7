#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace modeltest {

// A JSON object written in the test, as the back end would send it.
inline QVariantMap obj(const char *json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    Q_ASSERT_X(error.error == QJsonParseError::NoError, "obj", json);
    return doc.object().toVariantMap();
}

inline QJsonObject jsonObj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A record's JSON form written out and parsed again, as a cache would.
inline QVariantMap throughText(const QJsonObject &json)
{
    return QJsonDocument::fromJson(QJsonDocument(json).toJson(QJsonDocument::Compact)).object().toVariantMap();
}

} // namespace modeltest
