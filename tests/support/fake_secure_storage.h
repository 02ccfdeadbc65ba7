#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace testsupport {

// An in-memory stand-in for the secure-storage plug-in, answering on the
// channel "tavelo/secure_storage" of the engine's default messenger while it
// lives. It can be told to fail reads, writes or deletions, or to stay silent.
class FakeSecureStorage {
public:
    FakeSecureStorage();
    ~FakeSecureStorage();
    FakeSecureStorage(const FakeSecureStorage &) = delete;
    FakeSecureStorage &operator=(const FakeSecureStorage &) = delete;

    QHash<QString, QString> values;
    // Keys whose operation answers with an error ("*" for every key).
    QSet<QString> failReads;
    QSet<QString> failWrites;
    QSet<QString> failDeletes;
    // Keys whose reads are never answered.
    QSet<QString> silentReads;
    // Every call, as "method:key".
    QStringList calls;

    bool contains(const QString &key) const { return values.contains(key); }
    QString value(const QString &key) const { return values.value(key); }
    int writesTo(const QString &key) const { return int(calls.count(QStringLiteral("write:") + key)); }
};

} // namespace testsupport
