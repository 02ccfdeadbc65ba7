// The student record and its computed values.
#include "app/data/models/eleve.h"
#include "app/data/models/frais_inscription_eleve_info.h"
#include "app/utils/json_reader.h"
#include "app/data/models/scolarite_eleve_info.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

class EleveRecordTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected value is a QVariant because the flag has three states: true, false and unknown,
    // the last written as an invalid QVariant.
    void enrolmentStatus_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QVariant>("expected");
        // A null under the first key counts as absent and lets the second key speak. Text is read
        // without regard to blanks or capitals.
        QTest::newRow("fallback key") << R"({"isInscrit": null, "is_inscrit": "TRUE "})" << QVariant(true);
        QTest::newRow("yes is unknown") << R"({"is_inscrit": "yes"})" << QVariant();
        // A number that is not 1 is a clear false, whereas the unreadable word in the row above
        // leaves the flag unknown.
        QTest::newRow("number 2") << R"({"is_inscrit": 2})" << QVariant(false);
        // False is a value, unlike null, so the second key is not consulted.
        QTest::newRow("first key wins") << R"({"isInscrit": false, "is_inscrit": true})" << QVariant(false);
    }
    void enrolmentStatus()
    {
        QFETCH(QString, json);
        QFETCH(QVariant, expected);
        const Eleve e = Eleve::fromMap(obj(json.toUtf8().constData()));
        QCOMPARE(e.isInscrit ? QVariant(*e.isInscrit) : QVariant(), expected);
    }

    void flagsAndMissingFields()
    {
        // This flag is read differently from the enrolment one: the text "1" sets it but "true"
        // does not, and the key "is_deleted" has no effect.
        QVERIFY(Eleve::fromMap(obj(R"({"is_delete": "1"})")).isDelete);
        QVERIFY(!Eleve::fromMap(obj(R"({"is_delete": "true"})")).isDelete);
        QVERIFY(!Eleve::fromMap(obj(R"({"is_deleted": 1})")).isDelete);
        // Entries are trimmed, and null or empty ones dropped, so four entries leave two. A lone
        // text in place of the list gives no entries at all.
        QCOMPARE(Eleve::fromMap(obj(R"({"missing_fields": [" photo ", null, "", "acte"]})")).missingFields,
                 (QStringList{"photo", "acte"}));
        QVERIFY(Eleve::fromMap(obj(R"({"missing_fields": "photo"})")).missingFields.isEmpty());
    }

    void currentEnrolment()
    {
        // When both keys hold enrolments, the singular one is looked at first.
        const Eleve both = Eleve::fromMap(obj(R"({"inscription": [{"id": 1, "classe": {"nom": "CM1"}}],
            "inscriptions": [{"id": 2, "classe": {"nom": "CM2"}}]})"));
        QCOMPARE(*both.currentClasse(), QStringLiteral("CM1"));
        // Class and group are taken from the first enrolment that has the name, here the second.
        // The id does not move on in that way: "x" is unreadable, so there is no primary id, and
        // no card in spite of the photo.
        const Eleve noName = Eleve::fromMap(obj(R"({"inscription": [{"id": "x", "classe": {}}],
            "inscriptions": [{"id": 2, "classe": {"nom": "CM2"}, "groupe": {"nom": "B"}}], "photo": "p.jpg"})"));
        QCOMPARE(*noName.currentClasse(), QStringLiteral("CM2"));
        QCOMPARE(*noName.currentGroupe(), QStringLiteral("B"));
        QVERIFY(!noName.primaryInscriptionId());
        QVERIFY(!noName.canGenerateCarte());
        const Eleve ok = Eleve::fromMap(obj(R"({"inscriptions": [{"id": "12"}], "photo": " p.jpg "})"));
        QCOMPARE(*ok.primaryInscriptionId(), 12);
        QVERIFY(ok.canGenerateCarte());
    }

    void nurseryCard_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<bool>("expected");
        QTest::newRow("petite section") << "  Petite Section A " << true;
        QTest::newRow("ps") << "PS" << true;
        // The short form must be the whole name, so "ps1" fails, while "Petite Section A" passes
        // with its suffix.
        QTest::newRow("ps1") << "ps1" << false;
        QTest::newRow("garderie") << "Garderie" << true;
        QTest::newRow("cp") << "CP" << false;
    }
    void nurseryCard()
    {
        QFETCH(QString, classe);
        QFETCH(bool, expected);
        const Eleve e = Eleve::fromMap({{"inscription", QVariantList{QVariantMap{{"classe", QVariantMap{{"nom", classe}}}}}}});
        QCOMPARE(e.isGarderieOrMaternelleCarte(), expected);
    }

    void names()
    {
        QCOMPARE(Eleve::fromMap({}).displayName(), QStringLiteral("Élève sans nom"));
        QCOMPARE(Eleve::fromMap(obj(R"({"matricule": "M-1"})")).displayName(), QStringLiteral("M-1"));
        // The user of an enrolment comes before the student's own pere and telephone. The first
        // user has only blanks and is skipped, so the second gives "622", trimmed, and not "611".
        const Eleve e = Eleve::fromMap(obj(R"({"pere": "Mamadou", "telephone": "611", "telephone2": "",
            "inscriptions": [{"utilisateur": {"prenom": " ", "telephone": " "}},
                             {"utilisateur": {"prenom": "Aïssatou", "nom": "Bah", "telephone": " 622 "}}]})"));
        QCOMPARE(*e.parentPhone(), QStringLiteral("622"));
        QCOMPARE(*e.parentName(), QStringLiteral("Aïssatou Bah"));
        QCOMPARE(*e.parentFirstName(), QStringLiteral("Aïssatou"));
        const Eleve f = Eleve::fromMap(obj(R"({"pere": "Mamadou", "telephone": "611"})"));
        QCOMPARE(*f.parentPhone(), QStringLiteral("611"));
        QCOMPARE(*f.parentName(), QStringLiteral("Mamadou"));
        // The father's name serves as the full name but is not split, so there is no first name.
        QVERIFY(!f.parentFirstName());
        // A missing dossier_complet is not taken as incomplete; an explicit 0 is.
        QVERIFY(!Eleve::fromMap({}).hasIncompleteDossier());
        QVERIFY(Eleve::fromMap(obj(R"({"dossier_complet": 0})")).hasIncompleteDossier());
    }

    void cacheRoundTrip()
    {
        // The utilisateur_id lies beyond 2^53, where a double no longer holds each integer, so it
        // would come back changed if it passed through one. The date has microseconds, which
        // QDateTime cannot hold.
        const Eleve e = Eleve::fromMap(obj(R"({"id": 77, "nom": "Bah", "utilisateur_id": -173456789012345678,
            "isInscrit": true, "created_at": "2024-06-01T12:00:00.000123Z", "missing_fields": ["photo"],
            "inscriptions": [{"id": 4}]})"));
        const QJsonObject json = e.toJson();
        // Fields that were not given are left out of the JSON instead of being written as null.
        QVERIFY(!json.contains("dossier_complet") && !json.contains("utilisateur") && !json.contains("inscription"));
        QVERIFY(json.contains("inscriptions"));
        QCOMPARE(json.value("created_at").toString(), QStringLiteral("2024-06-01T12:00:00.000123Z"));
        const Eleve back = Eleve::fromMap(modeltest::throughText(json));
        QCOMPARE(*back.id, QStringLiteral("77"));
        QCOMPARE(*back.utilisateurId, Q_INT64_C(-173456789012345678));
        QCOMPARE(back.isInscrit, std::optional<bool>(true));
        QCOMPARE(back.createdAt, e.createdAt);
        QCOMPARE(back.missingFields, e.missingFields);
        QCOMPARE(*back.primaryInscriptionId(), 4);
        // The list of missing fields is the exception: an empty record still writes it, as an
        // array.
        QVERIFY(Eleve::fromMap({}).toJson().value("missing_fields").isArray());
    }

    void copyWithCannotClear()
    {
        const Eleve e = Eleve::fromMap(obj(R"({"photo": "a.jpg", "nom": "Bah"})"));
        // In copyWith nullopt means "keep", so the photo stays. Designated initializers must
        // follow the order in which the fields are declared.
        const Eleve c = e.copyWith({.nom = QStringLiteral("Diallo"), .photo = std::nullopt});
        QCOMPARE(*c.photo, QStringLiteral("a.jpg"));
        QCOMPARE(*c.nom, QStringLiteral("Diallo"));
    }

    void studentReferences()
    {
        // The blank parent phone is passed over and telephone2 comes before telephone. Only the
        // outer blanks go: "620 11" keeps its inner one.
        const FraisInscriptionEleveInfo r = FraisInscriptionEleveInfo::fromMap(obj(R"({"telephone_parent": "  ",
            "telephone2": " 620 11 ", "telephone": "611", "nom_parent": " "})"));
        QCOMPARE(*r.phoneDisplay(), QStringLiteral("620 11"));
        QVERIFY(!r.parentFullNameDisplay());
        // A number where text is expected throws, while the id below accepts the text "5" as 5.
        QVERIFY_THROWS_EXCEPTION(json::FormatError, ScolariteEleveInfo::fromMap(obj(R"({"matricule": 12})")));
        const ScolariteEleveInfo s = ScolariteEleveInfo::fromMap(obj(R"({"id": "5", "telephone_parent": " 622 "})"));
        QCOMPARE(*s.id, 5);
        QCOMPARE(*s.parentPhoneDisplay(), QStringLiteral("622"));
    }
};

TAVELO_TEST(EleveRecordTest)
#include "eleve_test.moc"
