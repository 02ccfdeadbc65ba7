// Mentions, planned evaluations, school events, transfers and notifications.
#include "app/data/models/envoi_notification_detail.h"
#include "app/data/models/envoi_notification_liste_item.h"
#include "app/data/models/evenement_scolaire_item.h"
#include "app/data/models/mention.h"
#include "app/data/models/planification_evaluation_item.h"
#include "app/data/models/transfert.h"
#include "tests/data/model_test_helpers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace app;
using modeltest::obj;

// Checks defaults, the choice between nested and flat keys, and the clearing of fields in copies,
// for records that describe dates, transfers and messages.
class CalendarRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // Only a true boolean, the integer 1 and the texts "1" and "true" count as active in these
    // rows. Text is trimmed and its case ignored, as " True" shows, but the integer 2 is not
    // active.
    void mentionActivity_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("text 1") << QVariant("1") << true;
        QTest::newRow("text true") << QVariant(" True") << true;
        QTest::newRow("text 0") << QVariant("0") << false;
        QTest::newRow("integer 1") << QVariant(qlonglong(1)) << true;
        QTest::newRow("boolean") << QVariant(true) << true;
        QTest::newRow("integer 2") << QVariant(qlonglong(2)) << false;
    }
    void mentionActivity()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(Mention::fromMap({{"is_active", value}}).isActive, expected);
    }

    void mentionForms()
    {
        // The name comes from "libelle" when "mention" is absent, and is written back under
        // "mention". Numeric bounds are held as text: 10 becomes "10" and 11.99 becomes "11.99".
        const Mention m = Mention::fromMap(obj(R"({"libelle": "Passable", "moyenne_min": 10, "moyenne_max": 11.99,
            "cycle": "", "is_active": 1})"));
        QCOMPARE(m.mention, QStringLiteral("Passable"));
        QCOMPARE(*m.moyenneMin, QStringLiteral("10"));
        QCOMPARE(*m.moyenneMax, QStringLiteral("11.99"));
        QCOMPARE(m.toMap().value("mention").toString(), QStringLiteral("Passable"));
        const QVariantMap p = m.toPayload();
        // The empty cycle and the absent comment are left out of the payload. Sets make the
        // comparison independent of order, and the extra parentheses keep the macro from splitting
        // the list at its commas.
        QCOMPARE(QSet<QString>(p.keyBegin(), p.keyEnd()),
                 (QSet<QString>{"mention", "moyenne_min", "moyenne_max", "is_active"}));
        // The lower bound is not mentioned in the copy's options, so it is kept.
        const Mention c = m.copyWith(QStringLiteral("Bien"), false, PreciseDateTime::now(), {.commentaire = std::nullopt});
        QCOMPARE(*c.moyenneMin, QStringLiteral("10"));
        QVERIFY(!c.isActive);
    }

    void plannedEvaluation()
    {
        const PlanificationEvaluationItem p = PlanificationEvaluationItem::fromMap(
            obj(R"({"groupe_id": "3", "classe": {"id": 1}, "classe_nom": "6ème"})"));
        QCOMPARE(p.type, QStringLiteral("evaluation"));
        QCOMPARE(*p.groupeId, 3);
        // Once a class map is present it decides the name: it has none here, and the flat
        // "classe_nom" is not used instead.
        QVERIFY(!p.classeNom);
        QVERIFY(!PlanificationEvaluationItem::fromMap({}).groupeId);
        // The clear flag beats a value given in the same call, so the 8 is dropped; without the
        // flag the copy takes it.
        const auto cleared = p.copyWith(1, "2025-01-10", 2, "1er_trimetre", "composition", PreciseDateTime::now(),
                                        {.groupeId = 8, .clearGroupeId = true});
        QVERIFY(!cleared.groupeId);
        const auto changed = p.copyWith(1, "2025-01-10", 2, "1er_trimetre", "composition", PreciseDateTime::now(),
                                        {.groupeId = 8});
        QCOMPARE(*changed.groupeId, 8);
    }

    void schoolEvent()
    {
        const EvenementScolaireItem e = EvenementScolaireItem::fromMap(obj(R"({"titre": "Fête",
            "classe": {"nom": "CM1", "cycle": "Primaire"}, "classe_nom": "x"})"));
        QCOMPARE(e.portee, QStringLiteral("toute_ecole"));
        QCOMPARE(e.typeEvenement, QStringLiteral("autre"));
        // The nested class wins over the flat name "x". The flat keys are read further down, where
        // there is no class map.
        QCOMPARE(*e.classeNom, QStringLiteral("CM1"));
        QCOMPARE(*e.classeCycle, QStringLiteral("Primaire"));
        const QVariantMap p = e.toPayload();
        // The key must be present with a null value, not left out, so both checks are needed.
        QVERIFY(p.contains("classe_id"));
        QVERIFY(!p.value("classe_id").isValid());
        QCOMPARE(p.size(), 10);
        const EvenementScolaireItem f = EvenementScolaireItem::fromMap(obj(R"({"classe_nom": "6A",
            "classe_cycle": "Collège", "lieu": "Cour"})"));
        QCOMPARE(*f.classeCycle, QStringLiteral("Collège"));
        // The clear flag empties the place "Cour", while the class id is set in the same call.
        const auto c = f.copyWith("2025-02-01", "une_classe", "Sortie", "sortie", PreciseDateTime::now(),
                                  {.classeId = 4, .clearLieu = true});
        QCOMPARE(*c.classeId, 4);
        QVERIFY(!c.lieu);
    }

    void transfer()
    {
        // Here the flat name wins over the nested "Autre", and the nested map fills in the id that
        // has no flat key, as text. The empty first name adds no space to the full name.
        const Transfert t = Transfert::fromMap(obj(R"({"id": 5, "eleve_nom": "Barry", "eleve": {"nom": "Autre",
            "prenom": "", "id": 9}})"), QStringLiteral("ecole"));
        QCOMPARE(*t.type, QStringLiteral("ecole"));
        QCOMPARE(*t.eleveNom, QStringLiteral("Barry"));
        QCOMPARE(*t.eleveId, QStringLiteral("9"));
        QCOMPARE(t.eleveFullName(), QStringLiteral("Barry"));
        // The second argument is a fallback: a type in the map overrides it.
        QCOMPARE(Transfert::fromMap(obj(R"({"type": "classe"})"), QStringLiteral("ecole")).type,
                 std::optional<QString>(QStringLiteral("classe")));
        const QVariantMap m = t.toMap();
        QVERIFY(m.contains("eleve") && !m.contains("classe") && !m.contains("groupe"));
        // Reading back with a different fallback proves that the type was written: a lost type
        // would come back as "classe".
        const Transfert back = Transfert::fromMap(modeltest::throughText(t.toJson()), QStringLiteral("classe"));
        QCOMPARE(*back.eleveNom, QStringLiteral("Barry"));
        QCOMPARE(*back.type, QStringLiteral("ecole"));

        const Transfert s = Transfert::fromMap(obj(R"({"eleve_prenom": "Awa", "eleve_nom": "Bah",
            "eleve_matricule": "M1", "classe_nom": "CM2", "destination_instance_nom": "Donka"})"), "classe");
        // The search text joins first name, last name, number, class and destination with single
        // spaces, in lower case; absent parts leave no gap.
        QCOMPARE(s.searchBlob(), QStringLiteral("awa bah m1 cm2 donka"));
    }

    void notifications()
    {
        const EnvoiNotificationListeItem l = EnvoiNotificationListeItem::fromMap(obj(R"({"id": "42",
            "created_at": "hier"})"));
        QCOMPARE(l.id, 42);
        QCOMPARE(l.destinatairesCount, 0);
        // The date is kept as text, so a word that is no date survives unchanged.
        QCOMPARE(*l.createdAt, QStringLiteral("hier"));
        // The null entry is skipped, so three entries give two recipients and index 0 is the one
        // with id 1.
        const EnvoiNotificationDetail d = EnvoiNotificationDetail::fromMap(obj(R"({"destinataires": [null,
            {"id": 1, "utilisateur": {"nom": null}}, {"id": 2}]})"));
        QCOMPARE(d.destinataires.size(), 2);
        // A user without a name shows a dash, while a recipient with no user map has no user at
        // all.
        QCOMPARE(d.destinataires.at(0).utilisateur->displayName(), QStringLiteral("—"));
        QVERIFY(!d.destinataires.at(1).utilisateur);
        // A map in place of the list gives no recipients; its values are not taken.
        QVERIFY(EnvoiNotificationDetail::fromMap(obj(R"({"destinataires": {"a": {}}})")).destinataires.isEmpty());
    }
};

TAVELO_TEST(CalendarRecordsTest)
#include "calendar_records_test.moc"
