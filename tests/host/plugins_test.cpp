/*
 * Builds one engine on a temporary directory, registers the host plugins on it and talks to them
 * through method channels alone. A test hands a channel name, a method and arguments to `call`,
 * waits for the answer, then checks its kind, value or error code. The engine is made once in
 * initTestCase and shared, so what a plugin keeps can carry over from one test to the next.
 */
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "host/plugin_registrant.h"

#include "engine/engine.h"
#include "engine/plugin_channels.h"

#include <QCoroTask>
#include <QTest>
#include <QUuid>

using engine::MethodResponse;

class PluginsTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_engine, so the engine is destroyed first and the directory it was given
    // outlives it.
    testsupport::TempDir m_dir;
    std::unique_ptr<engine::Engine> m_engine;

    // The channel is local to the call and stays alive until the answer is in, because waitFor
    // runs an event loop until the coroutine has finished. Leaving out args sends an invalid
    // QVariant.
    MethodResponse call(const char *channel, const QString &method, const QVariant &args = {})
    {
        engine::MethodChannel ch(m_engine->messenger(), QString::fromUtf8(channel));
        return QCoro::waitFor(ch.invokeMethod(method, args));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_engine = engine::Engine::create(engine::EngineProject(m_dir.path()));
        // A failure here returns before the registration, and Qt Test then runs none of the test
        // functions, so they can use m_engine without checking it.
        QVERIFY(m_engine);
        host::RegisterAllPlugins(m_engine.get());
    }

    // An invalid QVariant in the value column means the value is not compared. The error code is
    // compared in each row, so the success and not-implemented rows also require that none is set.
    void unavailableFacilitiesSaySo_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("errorCode");
        using K = MethodResponse::Kind;
        QTest::newRow("device auth not supported") << engine::channels::kLocalAuth << "isDeviceSupported"
                                                   << int(K::Success) << QVariant(false) << QString();
        QTest::newRow("no biometrics") << engine::channels::kLocalAuth << "canCheckBiometrics" << int(K::Success)
                                       << QVariant(false) << QString();
        QTest::newRow("authenticate refused") << engine::channels::kLocalAuth << "authenticate" << int(K::Error)
                                              << QVariant() << QStringLiteral("NotAvailable");
        QTest::newRow("sign-out succeeds") << engine::channels::kFirebaseAuth << "signOut" << int(K::Success)
                                           << QVariant() << QString();
        QTest::newRow("other auth calls unavailable") << engine::channels::kFirebaseAuth << "signInAnonymously"
                                                      << int(K::Error) << QVariant() << QStringLiteral("unavailable");
        // An empty list is still a valid QVariant, so this row does compare the value.
        QTest::newRow("no app instance") << engine::channels::kFirebaseCore << "initializeCore" << int(K::Success)
                                         << QVariant(QVariantList{}) << QString();
        QTest::newRow("firestore unavailable") << engine::channels::kFirestore << "Query#get" << int(K::Error)
                                               << QVariant() << QStringLiteral("unavailable");
        QTest::newRow("no share sheet") << engine::channels::kShare << "share" << int(K::Error) << QVariant()
                                        << QStringLiteral("unavailable");
        QTest::newRow("permission granted") << engine::channels::kPermissions << "checkPermissionStatus"
                                            << int(K::Success) << QVariant(1) << QString();
        QTest::newRow("unknown method") << engine::channels::kPrinting << "frobnicate" << int(K::NotImplemented)
                                        << QVariant() << QString();
        // A name outside the engine::channels constants gives the same kind as an unknown method
        // on a known channel.
        QTest::newRow("unknown channel") << "tavelo/nothing" << "x" << int(K::NotImplemented) << QVariant()
                                         << QString();
    }
    void unavailableFacilitiesSaySo()
    {
        QFETCH(QString, channel);
        QFETCH(QString, method);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, errorCode);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid for the whole of the call.
        const MethodResponse r = call(channel.toUtf8().constData(), method);
        QCOMPARE(int(r.kind()), kind);
        if (r.isSuccess() && value.isValid())
            QCOMPARE(r.value(), value);
        QCOMPARE(r.errorCode(), errorCode);
    }

    // A rejected scheme is a successful answer holding false, not an error, so callers read the
    // value and not the kind.
    void urlLauncherChecksSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("launchable");
        QTest::newRow("https") << "https://example.org/recu" << true;
        QTest::newRow("mail") << "mailto:ecole@example.org" << true;
        QTest::newRow("phone") << "tel:+224620000000" << true;
        QTest::newRow("sms") << "sms:+224620000000" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // URL schemes ignore case, so capitals must not change the answer.
        QTest::newRow("file in capitals") << "FILE:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }

    // Only an existing file given by its absolute path; nothing is opened here.
    void urlLauncherOpensOnlyRealFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("relative") << "recu.pdf";
        QTest::newRow("missing") << "/nonexistent/recu.pdf";
        // Absolute and normally present, but a directory, so existence alone is not enough.
        QTest::newRow("folder") << "/tmp";
        // The method takes a path, so a URL is turned down even where the file it points to
        // exists.
        QTest::newRow("file address") << "file:///etc/hostname";
        QTest::newRow("empty") << "";
    }
    void urlLauncherOpensOnlyRealFiles()
    {
        QFETCH(QString, path);
        const MethodResponse r = call(engine::channels::kUrlLauncher, QStringLiteral("openFile"),
                                      QVariantMap{{QStringLiteral("path"), path}});
        QVERIFY(r.isSuccess());
        QCOMPARE(r.value().toBool(), false);
    }
    void urlLauncherChecksSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, launchable);
        const MethodResponse r = call(engine::channels::kUrlLauncher, QStringLiteral("canLaunch"),
                                      QVariantMap{{QStringLiteral("url"), url}});
        QVERIFY(r.isSuccess());
        QCOMPARE(r.value().toBool(), launchable);
    }

    // The kinds found depend on the machine running the test, so only the form is checked: at
    // least one entry, each from the five accepted names.
    void connectivityReportsKinds()
    {
        const MethodResponse r = call(engine::channels::kConnectivity, QStringLiteral("check"));
        QVERIFY(r.isSuccess());
        const QStringList kinds = r.value().toStringList();
        QVERIFY(!kinds.isEmpty());
        for (const QString &k : kinds)
            QVERIFY2(QStringList({"wifi", "ethernet", "mobile", "other", "none"}).contains(k), qPrintable(k));
    }

    void secureStorageRoundTrip()
    {
        // A fresh UUID keeps the key apart from entries left in the store by anything else.
        const QString key = QStringLiteral("test_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A null value is left out of the map, so the same helper serves read, containsKey and
        // delete. An empty but non-null string would still be sent.
        auto args = [&](const QString &value = {}) {
            QVariantMap m{{QStringLiteral("key"), key}};
            if (!value.isNull())
                m.insert(QStringLiteral("value"), value);
            return QVariant(m);
        };
        QVERIFY(call(engine::channels::kSecureStorage, QStringLiteral("write"), args(QStringLiteral("s3cret")))
                    .isSuccess());
        QCOMPARE(call(engine::channels::kSecureStorage, QStringLiteral("read"), args()).value().toString(),
                 QStringLiteral("s3cret"));
        QCOMPARE(call(engine::channels::kSecureStorage, QStringLiteral("containsKey"), args()).value().toBool(), true);
        QCOMPARE(call(engine::channels::kSecureStorage, QStringLiteral("readAll")).value().toMap().value(key).toString(),
                 QStringLiteral("s3cret"));
        QVERIFY(call(engine::channels::kSecureStorage, QStringLiteral("delete"), args()).isSuccess());
        // Reading a deleted key succeeds with a null value, so absence is told by the value and
        // not by an error.
        const MethodResponse gone = call(engine::channels::kSecureStorage, QStringLiteral("read"), args());
        QVERIFY(gone.isSuccess());
        QVERIFY(gone.value().isNull());
        QCOMPARE(call(engine::channels::kSecureStorage, QStringLiteral("containsKey"), args()).value().toBool(), false);

        QVERIFY(call(engine::channels::kSecureStorage, QStringLiteral("write"), args(QStringLiteral("x"))).isSuccess());
        // No key is passed: this has to empty the whole store the plugin uses, as the readAll
        // after it checks, and not just this test's entry.
        QVERIFY(call(engine::channels::kSecureStorage, QStringLiteral("deleteAll")).isSuccess());
        QVERIFY(call(engine::channels::kSecureStorage, QStringLiteral("readAll")).value().toMap().isEmpty());
    }

    // A value without a key is refused with its own error code.
    void secureStorageNeedsAKey()
    {
        const MethodResponse r = call(engine::channels::kSecureStorage, QStringLiteral("write"),
                                      QVariantMap{{QStringLiteral("value"), QStringLiteral("v")}});
        QCOMPARE(r.errorCode(), QStringLiteral("invalid_key"));
    }
};

TAVELO_TEST(PluginsTest)
#include "plugins_test.moc"
