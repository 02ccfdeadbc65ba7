#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace app {

// A JSON object that keeps its keys in the order they were added (QJsonObject
// sorts them), for request bodies and stored maps whose order is fixed.
class OrderedJsonObject {
public:
    OrderedJsonObject &insert(const QString &key, const QJsonValue &value);
    bool contains(const QString &key) const;
    int size() const { return int(m_entries.size()); }
    QStringList keys() const;
    QByteArray toJson() const;

private:
    QList<QPair<QString, QJsonValue>> m_entries;
};

} // namespace app
