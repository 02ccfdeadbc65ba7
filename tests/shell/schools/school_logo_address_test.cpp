// The three readings of an establishment's logo references (the form, the
// cards and details sheet, the switch dialog) and the one place a file is
// ever read from: the row's own copy inside the data folder.
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/modules/schools/utils/school_logo_address.h"
#include "app/utils/app_data_folder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace app;

namespace {

// The API base and the same address without its "/api" ending. Expected addresses are built from
// kOrigin.
const QString kBase = QStringLiteral("https://api.tavelo.app/api");
const QString kOrigin = QStringLiteral("https://api.tavelo.app");

// An invalid QVariant leaves the field as the School default, while an empty text is stored. The
// rows "nothing" and "empty texts" rely on that difference.
School logoSchool(const QVariant &logoUrl, const QVariant &logo)
{
    School s;
    s.nom = QStringLiteral("Lycée Donka");
    if (logoUrl.isValid())
        s.logoUrl = logoUrl.toString();
    if (logo.isValid())
        s.logo = logo.toString();
    return s;
}

// Gives a missing address a visible mark, so a row can tell it from an address that is present but
// empty.
QString shown(const std::optional<QString> &address)
{
    return address.value_or(QStringLiteral("<none>"));
}

} // namespace

class SchoolLogoAddressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void origins()
    {
        QCOMPARE(SchoolLogoAddress(kBase).storageOrigin(), kOrigin);
        QCOMPARE(SchoolLogoAddress(kBase).switchOrigin(), kOrigin);
        // The two origins part ways when something follows "/api": storageOrigin() keeps the whole
        // base, while switchOrigin() still cuts it back to the host.
        QCOMPARE(SchoolLogoAddress(kOrigin + QStringLiteral("/api/v1")).storageOrigin(),
                 kOrigin + QStringLiteral("/api/v1"));
        QCOMPARE(SchoolLogoAddress(kOrigin + QStringLiteral("/api/v1")).switchOrigin(), kOrigin);
    }

    void localPathShape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("local");
        // A leading slash means a local path, except under /storage, which the next row shows to
        // be a server reference.
        QTest::newRow("absolute unix path") << "/img/a.png" << true;
        QTest::newRow("storage with slash") << "/storage/logos/a.png" << false;
        QTest::newRow("storage bare") << "storage/logos/a.png" << false;
        // The doubled backslashes are C++ escapes: the text tested is C:\logos\a.png.
        QTest::newRow("drive letter backslash") << "C:\\logos\\a.png" << true;
        QTest::newRow("drive letter slash") << "d:/logos/a.png" << true;
        QTest::newRow("blob") << "blob:x" << false;
        QTest::newRow("https") << "https://cdn.gn/a.png" << false;
        QTest::newRow("bare name") << "logos/a.png" << false;
        // A drive letter and colon are not enough; a slash or backslash must follow directly.
        QTest::newRow("colon without slash") << "C:logo.png" << false;
    }
    void localPathShape()
    {
        QFETCH(QString, text);
        QTEST(SchoolLogoAddress::isLikelyLocalFilePath(text), "local");
    }

    // Each row: logo_url, logo, then the form's, the cards' and the switch
    // dialog's address. A server reference is only ever an address.
    void addresses_data()
    {
        QTest::addColumn<QVariant>("logoUrl");
        QTest::addColumn<QVariant>("logo");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("switchDialog");
        // The address most spellings lead to: "storage/logos/a.png", "/storage/logos/a.png" and
        // "logos/a.png" all name the same stored file.
        const QString onStorage = kOrigin + QStringLiteral("/storage/logos/a.png");
        QTest::newRow("storage/ in logo_url")
            << QVariant("storage/logos/a.png") << QVariant() << onStorage << onStorage << onStorage;
        QTest::newRow("logos/ in logo_url") << QVariant("logos/a.png") << QVariant() << onStorage << onStorage << onStorage;
        QTest::newRow("/storage in logo") << QVariant() << QVariant("/storage/logos/a.png") << onStorage << onStorage
                                          << onStorage;
        // The form keeps "public/" under /storage/, while the cards and the switch dialog drop it.
        QTest::newRow("public/ in logo")
            << QVariant() << QVariant("public/logos/a.png")
            << kOrigin + QStringLiteral("/storage/public/logos/a.png") << onStorage << onStorage;
        // A blob: reference is passed over in all three readings, so logo is used; the next row
        // shows that with no logo there is no address.
        QTest::newRow("blob: logo_url falls to logo")
            << QVariant("blob:x") << QVariant("logos/a.png") << onStorage << onStorage << onStorage;
        QTest::newRow("blob: alone") << QVariant("blob:x") << QVariant() << "<none>" << "<none>" << "<none>";
        // The form and the cards pass over a local-looking logo_url and take logo instead. The
        // switch dialog keeps logo_url and puts the origin in front of it.
        QTest::newRow("/img in logo_url falls to logo")
            << QVariant("/img/a.png") << QVariant("logos/a.png") << onStorage << onStorage
            << kOrigin + QStringLiteral("/img/a.png");
        // The form gives no address here: the only reference looks like a local path and there is
        // no other to fall back on.
        QTest::newRow("/img in logo only")
            << QVariant() << QVariant("/img/a.png") << "<none>" << kOrigin + QStringLiteral("/storage//img/a.png")
            << kOrigin + QStringLiteral("/storage//img/a.png");
        QTest::newRow("drive letter in logo_url")
            << QVariant("C:\\logos\\a.png") << QVariant() << "<none>"
            << kOrigin + QStringLiteral("/storage/C:\\logos\\a.png") << kOrigin + QStringLiteral("/storage/C:\\logos\\a.png");
        // A complete https address is used as it stands, even on another host than the API.
        QTest::newRow("full address kept") << QVariant("https://cdn.gn/a.png") << QVariant() << "https://cdn.gn/a.png"
                                           << "https://cdn.gn/a.png" << "https://cdn.gn/a.png";
        QTest::newRow("nothing") << QVariant() << QVariant() << "<none>" << "<none>" << "<none>";
        // Empty texts count as absent in all three readings.
        QTest::newRow("empty texts") << QVariant("") << QVariant("") << "<none>" << "<none>" << "<none>";
    }
    void addresses()
    {
        QFETCH(QVariant, logoUrl);
        QFETCH(QVariant, logo);
        const School school = logoSchool(logoUrl, logo);
        const SchoolLogoAddress rules(kBase);
        // The three readings get the same School and the same base, so any difference within a row
        // comes from the rule alone.
        QTEST(shown(rules.formAddress(school)), "form");
        QTEST(shown(rules.cardAddress(school)), "card");
        QTEST(shown(rules.switchAddress(school)), "switchDialog");
    }

    void displayAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        // This method takes one text and has no second reference to fall back on. It returns blob:
        // texts and absolute paths unchanged where the readings above may pass over them, and
        // gives only relative references a storage address.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blob kept") << "blob:x" << "blob:x";
        QTest::newRow("path kept") << "/img/a.png" << "/img/a.png";
        // This and the bare form below meet in one address: "storage/" is not doubled when present
        // and is added when missing.
        QTest::newRow("storage/") << "storage/logos/a.png" << kOrigin + QStringLiteral("/storage/logos/a.png");
        QTest::newRow("bare") << "logos/a.png" << kOrigin + QStringLiteral("/storage/logos/a.png");
    }
    void displayAddress()
    {
        QFETCH(QString, text);
        QTEST(SchoolLogoAddress(kBase).displayAddress(text), "address");
    }

    // Only the row's own copy inside the data folder is a file to show: a
    // path outside it, or a file that is gone, is none.
    void localFileStaysInsideTheDataFolder()
    {
        testsupport::TempDir dir;
        // The data folder is one level below the temporary directory, which leaves room beside it
        // for a file that exists but lies outside.
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/school_logos")));
        // localFile() is static and is given only a path, so the folder must be set before the
        // first call.
        AppDataFolder::setOverride(data);
        const QString inside = data + QStringLiteral("/school_logos/a.jpg");
        const QString outside = dir.filePath(QStringLiteral("a.jpg"));
        // Both files are really created, so when the outer one is refused, its place is the reason
        // and not its absence.
        for (const QString &path : {inside, outside}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // These four bytes are no real picture, yet the inner file is accepted below: the
            // check does not depend on the content.
            file.write("jpeg");
        }
        QVERIFY(SchoolLogoAddress::localFile(inside).has_value());
        QVERIFY(!SchoolLogoAddress::localFile(outside).has_value());
        // The text begins with the data folder, but the two ".." steps lead to the outer a.jpg,
        // which exists. Comparing only the start of the path would let it through.
        QVERIFY(!SchoolLogoAddress::localFile(data + QStringLiteral("/school_logos/../../a.jpg")).has_value());
        // The opposite case: the place is right, but no such file was created.
        QVERIFY(!SchoolLogoAddress::localFile(data + QStringLiteral("/school_logos/gone.jpg")).has_value());
        QVERIFY(!SchoolLogoAddress::localFile(std::nullopt).has_value());
        // Undoes the override set above, as the setting is static and would otherwise reach later
        // tests.
        AppDataFolder::setOverride(QString());
    }
};

TAVELO_TEST(SchoolLogoAddressTest)

#include "school_logo_address_test.moc"
