// Roles, permissions and the small configuration records.
#include "app/data/models/api_externe.h"
#include "app/data/models/api_externe_compte.h"
#include "app/data/models/app_version_model.h"
#include "app/utils/json_reader.h"
#include "app/data/models/permission.h"
#include "app/data/models/role.h"
#include "app/data/models/role_model.h"
#include "app/data/models/signature_cachet.h"
#include "app/data/models/type_document.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

// Pins down how each record reads loosely typed maps: which types convert, which fall back to a
// default, which throw, and what copies and written maps keep.
class AccessRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void restRole()
    {
        // The id converts from text, but isAdmin does not: "1" as text reads as false, while the
        // integer 1 further down reads as true.
        const Role r = Role::fromMap(obj(R"({"id": "5", "isAdmin": "1", "instanceNom": "Donka"})"));
        QCOMPARE(*r.id, 5);
        QVERIFY(!r.isAdmin);
        QCOMPARE(*r.instanceNom, QStringLiteral("Donka"));
        // A fractional id is left unset, not cut to 5.
        QVERIFY(!Role::fromMap({{"id", 5.5}}).id);
        QVERIFY(Role::fromMap(obj(R"({"isAdmin": 1})")).isAdmin);
        // The copy changes the named field and keeps the id.
        const Role c = r.copyWith({.nom = QStringLiteral("Comptable")});
        QCOMPARE(c.nom, QStringLiteral("Comptable"));
        QCOMPARE(*c.id, 5);
    }

    // Unlike Role, this model throws. The first map lacks a name; the second has a name but no id
    // and gives isDeleted as the number 1. A missing description is accepted and reads as empty.
    void providerRoleIsStrict()
    {
        QVERIFY_THROWS_EXCEPTION(json::FormatError, RoleModel::fromMap(obj(R"({"id": 1})")));
        QVERIFY_THROWS_EXCEPTION(json::FormatError, RoleModel::fromMap(obj(R"({"name": "x", "isDeleted": 1})")));
        const RoleModel r = RoleModel::fromMap(obj(R"({"id": 2, "name": "Admin"})"));
        QCOMPARE(r.description, QString());
        QCOMPARE(RoleModel::fromMap(r.toMap()).name, QStringLiteral("Admin"));
    }

    // Qt Test runs permissionDescriptions once for each row here; the column names must match
    // those given to QFETCH.
    void permissionDescriptions_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        // Entries are trimmed and blank ones dropped.
        QTest::newRow("list") << R"({"description": [" afficher_eleve ", "", "créer_inscription"]})"
                              << QStringList{"afficher_eleve", "créer_inscription"};
        // Commas, semicolons and line breaks separate the keys; the semicolon followed by a line
        // break leaves no empty key between them.
        QTest::newRow("plain text") << R"({"description": "afficher_eleve, modifier_eleve;\nimprimer_recu"})"
                                    << QStringList{"afficher_eleve", "modifier_eleve", "imprimer_recu"};
        // Parsing the document yields a text that is itself a quoted JSON text. Decoding that
        // gives ["a", "b"] as text, which has to be decoded once more to reach the list.
        QTest::newRow("double encoded") << "{\"description\": \"\\\"[\\\\\\\"a\\\\\\\", \\\\\\\"b\\\\\\\"]\\\"\"}"
                                        << QStringList{"a", "b"};
        // A map gives its values, not its keys, and the blank value is dropped.
        QTest::newRow("map") << R"({"description": {"x": "assigner", "y": " "}})" << QStringList{"assigner"};
        // The text "12" is valid JSON for a number but remains a key, whereas the text "null"
        // gives no keys.
        QTest::newRow("number") << R"({"description": "12"})" << QStringList{"12"};
        QTest::newRow("json null") << R"({"description": "null"})" << QStringList{};
        QTest::newRow("none") << R"({})" << QStringList{};
    }
    void permissionDescriptions()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        const Permission p = Permission::fromMap(obj(json.toUtf8().constData()));
        QCOMPARE(p.descriptions(), expected);
        // Written and read back, the keys stay the same.
        QCOMPARE(Permission::fromMap(modeltest::throughText(p.toJson())).descriptions(), expected);
    }

    void permissionDeletedFlags()
    {
        // Two spellings of the flag are read, and a 0 in one does not cancel a true in the other.
        // Writing gives both, as booleans, even when the input was the integer 1.
        QVERIFY(Permission::fromMap(obj(R"({"isDelete": 0, "is_deleted": true})")).isDeleted);
        QVERIFY(!Permission::fromMap({}).isDeleted);
        const QVariantMap m = Permission::fromMap(obj(R"({"is_deleted": 1})")).toMap();
        QCOMPARE(m.value("isDelete"), QVariant(true));
        QCOMPARE(m.value("is_deleted"), QVariant(true));
    }

    void appVersion()
    {
        // An empty map is valid: the version counts as unpublished, and an absent system is not a
        // desktop one.
        const AppVersionModel v = AppVersionModel::fromMap({});
        QCOMPARE(v.statut, QStringLiteral("non_publie"));
        QVERIFY(!v.isPublie() && !v.isDesktop());
        QVERIFY(AppVersionModel::fromMap(obj(R"({"type_systeme": "macos"})")).isDesktop());
        QVERIFY(!AppVersionModel::fromMap(obj(R"({"type_systeme": "android"})")).isDesktop());
    }

    void externalApi()
    {
        const ApiExterne a = ApiExterne::fromMap(obj(R"({"nom": "Djomy", "has_token": "1", "has_secret_key": 1,
            "utilisateur": {"id": 3}})"));
        // Text "1" is not taken as true, yet the optional holds false instead of being empty,
        // because the key was present.
        QCOMPARE(a.hasToken, std::optional<bool>(false));
        QCOMPARE(a.hasSecretKey, std::optional<bool>(true));
        const QVariantMap m = a.toMap();
        // These fields are read from the map but not written back.
        QVERIFY(!m.contains("has_token") && !m.contains("has_secret_key") && !m.contains("utilisateur"));
        const ApiExterne c = a.copyWith("Orange", "https://x", PreciseDateTime::now(), {.timeout = QStringLiteral("30")});
        QCOMPARE(*c.timeout, QStringLiteral("30"));
        QCOMPARE(c.hasSecretKey, a.hasSecretKey);

        // The flag inside "pivot" wins over the outer one, even when it is 0; the outer one counts
        // when there is no pivot.
        QVERIFY(!ApiExterneCompte::fromMap(obj(R"({"pivot": {"is_default": 0}, "is_default": true})")).isDefault);
        QVERIFY(ApiExterneCompte::fromMap(obj(R"({"is_default": 1})")).isDefault);
    }

    void documentTypeAndSignature()
    {
        TypeDocument t = TypeDocument::fromMap(obj(R"({"nom": "Bulletin", "description": "Notes"})"));
        // A description left out of copyWith keeps its old value.
        QCOMPARE(*t.copyWith("B", PreciseDateTime::now()).description, QStringLiteral("Notes"));

        const SignatureCachet s = SignatureCachet::fromMap({});
        QCOMPARE(s.typeSignature, QStringLiteral("recu"));
        QCOMPARE(s.typeLabel(), QStringLiteral("Reçu"));
        QVERIFY(!s.hasCertificat());
        // A label supplied in the map takes precedence over the one derived from the type, such as
        // "Reçu" for "recu" above.
        const SignatureCachet l = SignatureCachet::fromMap(obj(R"({"type_signature": "diplome",
            "type_signature_label": "Mon libellé", "certificat": "c.p12"})"));
        QCOMPARE(l.typeLabel(), QStringLiteral("Mon libellé"));
        QVERIFY(l.hasCertificat());
    }
};

TAVELO_TEST(AccessRecordsTest)
#include "access_records_test.moc"
