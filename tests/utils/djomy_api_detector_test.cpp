// Which external accounts the payment forms take for the payment provider's.
#include "tests/support/test_registry.h"

#include "app/utils/djomy_api_detector.h"
#include "app/utils/djomy_provider_settings.h"

#include <QTest>

using namespace app;

namespace {

// An invalid QVariant stands for an absent field and becomes nullopt, while QVariant("") stays a
// present but empty string. The two cases must not merge.
std::optional<QString> djomyDetectorValue(const QVariant &v)
{
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

} // namespace

class DjomyApiDetectorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void candidates_data()
    {
        // The columns are QVariant and not QString so that a row can leave a field out altogether.
        QTest::addColumn<QVariant>("nom");
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("url");
        QTest::addColumn<bool>("provider");
        // Built from the configured domain so that the row follows the setting. It is sent in
        // capitals below, which means the address must match whatever its case.
        const QString providerUrl = QStringLiteral("https://api.") + DjomyProviderSettings::domain() + QStringLiteral("/v1");
        QTest::newRow("name in capitals inside") << QVariant("Compte DJOMY principal") << QVariant("Paiement")
                                                 << QVariant("https://x.example") << true;
        // The type has to be the whole word, in any case. The rows below show that surrounding
        // spaces or further words rule it out, whereas the name may contain the word anywhere.
        QTest::newRow("type djomy only") << QVariant("Mobile") << QVariant("djomy") << QVariant("https://x.example") << true;
        QTest::newRow("type in capitals") << QVariant("Mobile") << QVariant("DJOMY") << QVariant("") << true;
        QTest::newRow("type with spaces") << QVariant("Mobile") << QVariant(" djomy ") << QVariant("") << false;
        QTest::newRow("type with other words") << QVariant("Mobile") << QVariant("djomy pay") << QVariant("") << false;
        QTest::newRow("type Paiement, unrelated") << QVariant("SMS") << QVariant("Paiement")
                                                  << QVariant("https://sms.example") << false;
        QTest::newRow("url on the provider's domain") << QVariant("Passerelle") << QVariant() << QVariant(providerUrl.toUpper())
                                                      << true;
        QTest::newRow("all absent") << QVariant() << QVariant() << QVariant() << false;
    }
    void candidates()
    {
        QFETCH(QVariant, nom);
        QFETCH(QVariant, type);
        QFETCH(QVariant, url);
        QFETCH(bool, provider);
        QCOMPARE(isDjomyApiCandidate(djomyDetectorValue(nom), djomyDetectorValue(type), djomyDetectorValue(url)), provider);
        // The same fields go through the map form, where an absent one is left out instead of
        // inserted as a null. Both entry points must give the same verdict.
        QVariantMap map;
        if (nom.isValid())
            map.insert(QStringLiteral("nom"), nom);
        if (type.isValid())
            map.insert(QStringLiteral("type"), type);
        if (url.isValid())
            map.insert(QStringLiteral("url"), url);
        QCOMPARE(isDjomyApiMap(map), provider);
    }

    void absentMapIsNotTheProvider() { QVERIFY(!isDjomyApiMap(std::nullopt)); }

    void settingsAreConsistent()
    {
        // These checks look at the form of the settings and contact no server. The sandbox address
        // has to contain the same domain that the detector row above is built from.
        QVERIFY(DjomyProviderSettings::sandboxBaseUrl().startsWith(QStringLiteral("https://")));
        QVERIFY(DjomyProviderSettings::sandboxBaseUrl().contains(DjomyProviderSettings::domain()));
        QVERIFY(!DjomyProviderSettings::sandboxLabel().isEmpty());
        QVERIFY(DjomyProviderSettings::cancelUrl().endsWith(QStringLiteral("/djomy/cancel")));
        QVERIFY(DjomyProviderSettings::documentationUrl().startsWith(QStringLiteral("https://")));
    }
};

TAVELO_TEST(DjomyApiDetectorTest)
#include "djomy_api_detector_test.moc"
