// The enrolment form's last step against the fake back end and a real
// database file: the final checks, the numbers, the queued payload offline,
// the multipart request online, refusals, the edit's PUT, and the form
// filled for a re-enrolment or an edit.
#include "tests/services/inscriptions/inscription_backend.h"
#include "tests/shell/inscriptions/inscription_controller_world.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/translations/app_translations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace app;

namespace inscription_form_save_test {

using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::InscriptionBackend;
using testsupport::ScriptedAnswer;
using Tone = WriteOutcome::Tone;

// Parent's number with the +224 prefix. The detail maps further down give the same number as
// "622112233", so comparing a filled field with this constant also checks that the prefix was
// added.
const QString kParentPhone = QStringLiteral("+224622112233");

// A signed-in user with `keys`, the enrolment and students services on the
// fake back end, and the controller started on them.
class World
{
public:
    // The rights are signed in and the services put in place before the controller is created and
    // started. The two number answers are scripted here, so a test that wants another answer
    // registers the same path again, as the receipt test does.
    explicit World(const QStringList &keys)
    {
        f.signIn(keys);
        service = inscription_controller_world::putEnrolmentServices(f);
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/next-matricule"),
                     ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"matricule", "MAT-2025-0042"}})));
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/next-numero-recu"),
                     ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"numero_recu", "REC-7"}})));
        controller = std::make_unique<InscriptionApiController>(f.database.get());
        inscription_controller_world::startController(f, *controller);
    }

    // A complete new enrolment: two months paid ahead on daily account 3,
    // paid by hand.
    void fillForm()
    {
        // Form listeners are held off while the fields are set one by one and let go once the form
        // is whole. The lycée case below wraps its own cycle and class change in the same way.
        InscriptionApiController &c = *controller;
        c.setSuppressFormListeners(true);
        c.parentNomController()->setText(QStringLiteral("BAH"));
        c.parentPrenomController()->setText(QStringLiteral("Ibrahima"));
        c.parentTelephoneController()->setText(kParentPhone);
        c.eleveNomController()->setText(QStringLiteral("BAH"));
        c.elevePrenomController()->setText(QStringLiteral("Awa"));
        c.setSelectedGenre(QStringLiteral("Féminin"));
        c.pereController()->setText(QStringLiteral("Ibrahima"));
        c.mereController()->setText(QStringLiteral("Fatou"));
        c.setDateNaissance(QDate(2014, 3, 5));
        // The spaces around the town are deliberate: the offline test expects "Conakry" in the
        // payload, which shows that the text is trimmed.
        c.lieuNaissanceController()->setText(QStringLiteral(" Conakry "));
        c.setSelectedCycle(QStringLiteral("Primaire"));
        c.setSelectedClasseId(QStringLiteral("7"));
        c.setSelectedGroupeId(QStringLiteral("3"));
        c.assignPayerAvance(QStringLiteral("OUI"));
        c.assignModalitePaiement(QStringLiteral("mois"));
        // The month names are also the keys of the amounts on the next line, and the amounts add
        // up to the advance: 100000 + 100000 = 200000. Change one of the three and the other two
        // have to follow.
        c.setSelectedDates({QStringLiteral("Octobre"), QStringLiteral("Novembre")});
        c.setEcheanceAmounts({{QStringLiteral("Octobre"), 100000.0}, {QStringLiteral("Novembre"), 100000.0}});
        c.avanceController()->setText(QStringLiteral("200000"));
        c.setCompteJournalierInscriptionId(3);
        c.setCompteJournalierScolariteId(3);
        // An external account is on offer but none is selected. The form passes because payment by
        // hand is switched on next; with that flag off, the same form is sent back for want of a
        // payment means.
        c.setApiExternesInscription({QVariantMap{{"id", "5"}, {"nom", "Orange Money école"}}});
        c.setPaiementManuelSansApi(true);
        c.setSuppressFormListeners(false);
        // The save is called from step 2, so a refusal that sends the form back to step 0 or 1
        // shows up as a change of step.
        c.setCurrentStep(2);
    }

    // Runs the event loop until the save coroutine has finished, then returns its result. A test
    // that needs to act while the save is under way calls saveInscription() itself.
    bool save() { return QCoro::waitFor(controller->saveInscription()); }

    QList<QVariantMap> queueRows()
    {
        // Reads the queue table directly from the database the controller was given, oldest row
        // first, so a test sees what was really written and not what the controller reports.
        SqliteConnection *db = QCoro::waitFor(f.database->database());
        return db->query(QStringLiteral("SELECT * FROM pending_inscriptions ORDER BY id"));
    }

    // Requests for numbers and saves.
    int enrolmentRequests() const
    {
        // Adds the number requests to the saves, so a total of zero proves that a check refused
        // the form before a number was fetched for it.
        return f.backend.requestsTo("GET", "/inscriptions/next-matricule").size()
               + f.backend.requestsTo("GET", "/inscriptions/next-numero-recu").size()
               + f.backend.requestsTo("POST", "/inscriptions").size();
    }

    // Looks through the whole list of notices, so that a negated call rules the tone out
    // everywhere and not just in the first notice.
    bool sawTone(Tone tone) const
    {
        for (const auto &notice : f.ui.notices)
            if (notice.tone == tone)
                return true;
        return false;
    }

    // Member order matters. The fake enrolment back end is built from f.backend, so f has to come
    // first. The controller holds a plain pointer to f's database, so it comes last and is
    // destroyed before the fixture.
    FeatureFixture f;
    InscriptionBackend backend{f.backend};
    InscriptionApiService *service = nullptr;
    std::unique_ptr<InscriptionApiController> controller;
};

const QStringList kCreer{QStringLiteral("afficher_inscription"), QStringLiteral("créer_inscription")};
const QStringList kModifier{QStringLiteral("afficher_inscription"), QStringLiteral("modifier_inscription")};

// Ids are text here, while the detail maps mostly give them as numbers. The tests expect the
// selected class as text, such as "7", whichever form it came in.
QVariantMap classe(int id, const QString &nom, const QString &cycle)
{
    return {{"id", QString::number(id)}, {"nom", nom}, {"cycle", cycle}};
}

// An edited enrolment whose first two tranches are paid (the second with
// 0.005 left, which is rounding).
QVariantMap editedDetail(bool withClass)
{
    // The values are written in mixed ways on purpose: amounts as "700 000" or "300000", a
    // remainder with a decimal comma, ids as numbers and as text, the payment mode in capitals.
    // The figures agree: 400000 for the first tranche and 300000 for the second make the 700000
    // paid. Of the accounts, 4 is the last one named under "scolarite"; the null after it and the
    // 9 under "paiements_inscription" are there to be passed over.
    QVariantMap detail{
        {"id", "55"},
        {"type", "Inscription"},
        {"eleve", QVariantMap{{"id", 21},
                              {"nom", "DIALLO"},
                              {"prenom", "Mariama"},
                              {"matricule", "MAT-21"},
                              {"genre", "f"},
                              {"date_naissance", "2013-09-01"},
                              {"telephone", "622445566"},
                              {"telephone2", ""}}},
        {"parent", QVariantMap{{"id", 40}, {"nom", "DIALLO"}, {"prenom", "Alpha"}, {"telephone", "622112233"}}},
        {"groupe", QVariantMap{{"id", 3}}},
        {"scolarite",
         QVariantMap{{"montant_payer", "700 000"},
                     {"mode_paiement", "TRANCHE"},
                     {"reduction", "50000"},
                     {"mois", QVariantList{QVariantMap{{"mois", "Tranche 1"}, {"montant", "400 000"}, {"montant_restant", "0"}},
                                           QVariantMap{{"mois", "Tranche 2"}, {"montant", "300000"}, {"montant_restant", "0,005"}},
                                           QVariantMap{{"mois", "Tranche 3"}, {"montant", "300000"}, {"montant_restant", "300000"}}}},
                     {"paiements", QVariantList{QVariantMap{{"compte_journalier_id", "2"}}, QVariantMap{{"compte_journalier_id", "4"}},
                                                QVariantMap{{"compte_journalier_id", QVariant()}}}}}},
        {"paiements_inscription", QVariantList{QVariantMap{{"montant", "50 000"}, {"compte_journalier_id", 9}}}}};
    // The class is left out when a test looks only at the filled fields, and put in for the edit
    // that is saved, whose request must carry class 7.
    if (withClass)
        detail.insert("classe", QVariantMap{{"id", 7}, {"nom", "CM1"}, {"cycle", "Primaire"}});
    return detail;
}


// Each test builds its own World, so no form, queue or request log passes from one test to the
// next. Qt Test pairs a slot with the one of the same name ending in _data and runs it once per
// row, with a fresh World each time.
class InscriptionFormSaveTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void offlineSaveIsKeptLocallyWithTheFormPayload()
    {
        inscription_form_save_test::World w(kCreer);
        w.fillForm();
        // The network goes away after the controller has started and the form is filled, so it is
        // the save itself that has to cope without the back end.
        w.f.goOffline();

        // Being kept in the queue counts as a successful save, so the result is true. What tells
        // the user it has not been sent is the Warning tone, where an online save shows Success.
        QVERIFY(w.save());
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().title, QStringLiteral("Enregistré localement"));
        QCOMPARE(w.f.ui.notices.first().tone, Tone::Warning);
        QVERIFY(w.f.ui.notices.first().message.contains(QStringLiteral("localement")));
        QCOMPARE(w.f.backend.requestsTo("POST", "/inscriptions").size(), 0);

        const QList<QVariantMap> rows = w.queueRows();
        QCOMPARE(rows.size(), 1);
        // The queue holds the payload as JSON text, so it is parsed back before the fields are
        // compared. A column that did not parse would give an empty object and fail on the first
        // name.
        const QJsonObject payload =
            QJsonDocument::fromJson(rows.first().value("payload_json").toString().toUtf8()).object();
        QCOMPARE(payload.value("nomParent").toString(), QStringLiteral("BAH"));
        QCOMPARE(payload.value("telephoneParent").toString(), kParentPhone);
        QCOMPARE(payload.value("prenomEleve").toString(), QStringLiteral("Awa"));
        QCOMPARE(payload.value("genreEleve").toString(), QStringLiteral("Féminin"));
        QCOMPARE(payload.value("date_naissance").toString(), QStringLiteral("2014-03-05"));
        QCOMPARE(payload.value("lieu_naissance").toString(), QStringLiteral("Conakry"));
        // Provisional numbers offline.
        QVERIFY(!payload.value("matricule").toString().isEmpty());
        QVERIFY(!payload.value("numero_recu").toString().isEmpty());
        // No student phone: left out; the second phone falls back on the parent's.
        QVERIFY(!payload.contains("telephoneEleve"));
        QCOMPARE(payload.value("telephone2Eleve").toString(), kParentPhone);
        QVERIFY(!payload.contains("adresseParent"));
        QCOMPARE(payload.value("classe").toString(), QStringLiteral("7"));
        QCOMPARE(payload.value("groupe").toString(), QStringLiteral("3"));
        QVERIFY(!payload.contains("option"));
        // The form filler leaves the discount untouched, and an untouched discount goes out as "0"
        // instead of being left out like the empty address above.
        QCOMPARE(payload.value("remise").toString(), QStringLiteral("0"));
        QCOMPARE(payload.value("avance").toString(), QStringLiteral("200000"));
        QCOMPARE(payload.value("payer_avance").toString(), QStringLiteral("OUI"));
        // The count comes from the two selected months. Since the payment mode is by month, the
        // matching count of tranches must be absent.
        QCOMPARE(payload.value("nombreAvanceMois").toInt(), 2);
        QVERIFY(!payload.contains("nombreAvanceTranches"));
        // The extra parentheses are needed: braces do not protect a comma from the preprocessor,
        // which would otherwise see too many arguments to QCOMPARE.
        QCOMPARE(payload.value("selectedDates").toArray(), (QJsonArray{"Octobre", "Novembre"}));
        QCOMPARE(payload.value("echeances_montants").toArray().size(), 2);
        QCOMPARE(payload.value("compte_journalier_inscription_id").toInteger(), 3);
        QCOMPARE(payload.value("compte_journalier_scolarite_id").toInteger(), 3);
        // Payment by hand leaves no external account and no online transaction to name, so both
        // keys are left out and not sent empty.
        QVERIFY(!payload.contains("api_externe_inscription_id"));
        QVERIFY(!payload.contains("djomy_transaction_id"));
        QCOMPARE(payload.value("type").toString(), QStringLiteral("inscription"));

        // A saved enrolment empties the form.
        QVERIFY(w.controller->eleveNomController()->text().isEmpty());
        QCOMPARE(w.controller->currentStep(), qint64(0));
        QVERIFY(!w.controller->isSaving());
    }

    void onlineSaveSendsRepeatedMonthsAndTheFetchedNumbers()
    {
        inscription_form_save_test::World w(kCreer);
        w.fillForm();

        QVERIFY(w.save());
        const auto posts = w.f.backend.requestsTo("POST", "/inscriptions");
        QCOMPARE(posts.size(), 1);
        // The months travel as one multipart field repeated under the name "selectedDates[]",
        // where the offline payload holds them as a JSON array. Their order is that of the
        // selection.
        QCOMPARE(InscriptionBackend::partValues(posts.first(), "selectedDates[]"), (QStringList{"Octobre", "Novembre"}));
        // These are the numbers scripted in World. The form held none before the save, so finding
        // them here shows that the save fetched them first and then put them in the request.
        QCOMPARE(InscriptionBackend::partValue(posts.first(), "matricule"), QStringLiteral("MAT-2025-0042"));
        QCOMPARE(InscriptionBackend::partValue(posts.first(), "numero_recu"), QStringLiteral("REC-7"));
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().title, QStringLiteral("Succès"));
        QCOMPARE(w.f.ui.notices.first().tone, Tone::Success);
        QCOMPARE(w.f.ui.noticeDurations.value(0), std::chrono::milliseconds(4000));
    }

    void noAdvanceSendsNoMonthsAndNoAccounts()
    {
        inscription_form_save_test::World w(kCreer);
        w.fillForm();
        // The two months, their amounts and the 200000 are still in the form at this point.
        // Answering NON must win over them: the payload says "0" and carries neither a count nor
        // amounts.
        w.controller->assignPayerAvance(QStringLiteral("NON"));
        // Both accounts are removed as well, and the save still has to succeed: without an
        // advance, a missing account does not hold the form back.
        w.controller->setCompteJournalierInscriptionId(std::nullopt);
        w.controller->setCompteJournalierScolariteId(std::nullopt);
        w.f.goOffline();

        QVERIFY(w.save());
        const QJsonObject payload =
            QJsonDocument::fromJson(w.queueRows().first().value("payload_json").toString().toUtf8()).object();
        QCOMPARE(payload.value("avance").toString(), QStringLiteral("0"));
        QCOMPARE(payload.value("selectedDates").toArray(), QJsonArray());
        QVERIFY(!payload.contains("nombreAvanceMois"));
        QVERIFY(!payload.contains("echeances_montants"));
        QVERIFY(!payload.contains("compte_journalier_inscription_id"));
        QVERIFY(!payload.contains("compte_journalier_scolarite_id"));
    }

    void withoutTheCreateRightNothingIsSent()
    {
        // This user may see enrolments but not create them. The form is complete, so the missing
        // right is the one thing that can stop the save.
        inscription_form_save_test::World w({QStringLiteral("afficher_inscription")});
        w.fillForm();

        QVERIFY(!w.save());
        QCOMPARE(w.f.backend.requestsTo("POST", "/inscriptions").size(), 0);
        // No number is asked for either, which places the check of the right before the fetching
        // of numbers.
        QCOMPARE(w.f.backend.requestsTo("GET", "/inscriptions/next-matricule").size(), 0);
        QCOMPARE(w.queueRows().size(), 0);
        QVERIFY(w.sawTone(Tone::Error));
        // Warning is the tone of a local save and of a failed form check, so its absence shows
        // that the refusal was taken for neither.
        QVERIFY(!w.sawTone(Tone::Warning));
        // The form stays as it was.
        QCOMPARE(w.controller->eleveNomController()->text(), QStringLiteral("BAH"));
    }

    void checksSendTheFormBackToTheirStep_data()
    {
        // "change" picks the single alteration made to a complete form, "step" is where the form
        // must end up, and "message" is a translation key, looked up when the notice is compared.
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("manual matricule missing") << "manuel" << qint64(0) << "inscription_form_matricule_required";
        QTest::newRow("no parent phone") << "parent" << qint64(0) << "inscription_parent_info";
        QTest::newRow("no group") << "groupe" << qint64(0) << "inscription_form_groupe";
        QTest::newRow("lycée without option") << "lycee" << qint64(0) << "inscription_form_option";
        QTest::newRow("no payment means") << "moyen" << qint64(1) << "scolarite_payment_moyen_required";
        // The provider's account chosen, nothing collected yet.
        QTest::newRow("online collection not confirmed") << "djomy" << qint64(2) << "scolarite_djomy_required";
    }
    void checksSendTheFormBackToTheirStep()
    {
        QFETCH(QString, change);
        QFETCH(qint64, step);
        QFETCH(QString, message);
        inscription_form_save_test::World w(kCreer);
        // Starting from a form that would save means the refusal can come only from the alteration
        // made below.
        w.fillForm();
        InscriptionApiController &c = *w.controller;
        if (change == "manuel") {
            // No number has been fetched yet, so the field is empty and switching to manual mode
            // is enough to make the number missing.
            c.setIsMatriculeManuel(true);
        } else if (change == "parent") {
            // Blanks instead of an empty text: a phone made of spaces must count as missing.
            c.parentTelephoneController()->setText(QStringLiteral("  "));
        } else if (change == "groupe") {
            c.setSelectedGroupeId(QString());
        } else if (change == "lycee") {
            // The option was never set, which does not matter for Primaire. Moving to Lycée, with
            // a class to go with it, is what makes it required.
            c.setSuppressFormListeners(true);
            c.setSelectedCycle(QStringLiteral("Lycée"));
            c.setSelectedClasseId(QStringLiteral("12"));
            c.setSuppressFormListeners(false);
        } else if (change == "moyen") {
            c.setPaiementManuelSansApi(false);
        } else if (change == "djomy") {
            // The chosen account gets past the check for a payment means, unlike the case before.
            // The save then stops because its type is "djomy" and no collection has been
            // confirmed; the form stays on step 2, where it already was.
            c.setApiExternesInscription({QVariantMap{{"id", "6"}, {"nom", "Djomy"}, {"type", "djomy"}}});
            c.setPaiementManuelSansApi(false);
            c.setSelectedApiExterneInscription(6);
        }

        QVERIFY(!w.save());
        QCOMPARE(c.currentStep(), step);
        // One notice exactly: the save stops at the check that fails and does not go on to report
        // others.
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().message, AppTranslations::tr(message));
        QCOMPARE(w.f.ui.notices.first().tone, Tone::Warning);
        // Nothing fetched, nothing sent.
        QCOMPARE(w.enrolmentRequests(), 0);
        QCOMPARE(w.queueRows().size(), 0);
    }

    void aRefusalIsShownRedAndNeverSavedLocally()
    {
        inscription_form_save_test::World w(kCreer);
        w.fillForm();
        // The failure hits the POST and not the number requests before it, as the fetched
        // matricule still in the field shows further down.
        w.backend.failNext(422);

        QVERIFY(!w.save());
        QCOMPARE(w.f.backend.requestsTo("POST", "/inscriptions").size(), 1);
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().title, QStringLiteral("Erreur"));
        QCOMPARE(w.f.ui.notices.first().tone, Tone::Error);
        QVERIFY(!w.sawTone(Tone::Warning));
        QVERIFY(!w.controller->errorMessage().isEmpty());
        QVERIFY(!w.controller->isSaving());
        // The form keeps its content and its numbers for the next attempt;
        // the queue row is not resent.
        QCOMPARE(w.controller->eleveNomController()->text(), QStringLiteral("BAH"));
        QCOMPARE(w.controller->matriculeController()->text(), QStringLiteral("MAT-2025-0042"));
        // A row does exist after a refusal, so the thing to look at is its status: "failed", and
        // not a row still waiting to be sent.
        QCOMPARE(w.queueRows().first().value("sync_status").toString(), QStringLiteral("failed"));
    }

    void aSecondConfirmationWhileSavingIsRefused()
    {
        inscription_form_save_test::World w(kCreer);
        w.fillForm();
        // A QCoro task starts running as soon as it is called and comes back at its first wait.
        // The saving flag is therefore already up on the next line, before the event loop has
        // turned.
        QCoro::Task<bool> first = w.controller->saveInscription();
        QVERIFY(w.controller->isSaving());
        QVERIFY(!QCoro::waitFor(w.controller->saveInscription()));
        // The first save must still succeed after the second was turned away. A task cannot be
        // copied, hence the move.
        QVERIFY(QCoro::waitFor(std::move(first)));
        QCOMPARE(w.f.backend.requestsTo("POST", "/inscriptions").size(), 1);
    }

    void numbersForAReceipt()
    {
        inscription_form_save_test::World w(kCreer);
        InscriptionApiController &c = *w.controller;
        // Fetched once, then the field's own value.
        QCOMPARE(QCoro::waitFor(c.ensureMatriculeForReceipt()).value_or(QString()), QStringLiteral("MAT-2025-0042"));
        QCOMPARE(QCoro::waitFor(c.ensureMatriculeForReceipt()).value_or(QString()), QStringLiteral("MAT-2025-0042"));
        QCOMPARE(w.f.backend.requestsTo("GET", "/inscriptions/next-matricule").size(), 1);
        QCOMPARE(QCoro::waitFor(c.ensureNumeroRecuForReceipt()).value_or(QString()), QStringLiteral("REC-7"));

        // The back end wants a typed number: its message in red.
        c.matriculeController()->clear();
        // This answer takes the place of the one set in World. The field was cleared just before
        // because a filled field is returned as it is, and the request would not have been made.
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/next-matricule"),
                       ScriptedAnswer::json(422, QJsonObject{{"success", false}, {"manual", true}}));
        QVERIFY(!QCoro::waitFor(c.ensureMatriculeForReceipt()));
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Matricule manuel requis"));
        QCOMPARE(w.f.ui.notices.last().tone, Tone::Error);
        // Manual mode fetches nothing.
        c.setIsMatriculeManuel(true);
        // Earlier calls have already been logged on this path, so the test compares with the count
        // taken now instead of with zero.
        const int before = w.f.backend.requestsTo("GET", "/inscriptions/next-matricule").size();
        QVERIFY(!QCoro::waitFor(c.ensureMatriculeForReceipt(false)));
        QCOMPARE(w.f.backend.requestsTo("GET", "/inscriptions/next-matricule").size(), before);
    }

    void paidInstalmentsAreLockedWhenAnEditStarts()
    {
        inscription_form_save_test::World w(kModifier);
        InscriptionApiController &c = *w.controller;
        QCoro::waitFor(c.initializeForEdit(editedDetail(false)));

        QVERIFY(c.isEditMode());
        QCOMPARE(c.editingInscriptionId(), std::optional<qint64>(55));
        QCOMPARE(c.editingOriginalType(), std::optional<QString>("inscription"));
        QVERIFY(!c.forceAsReinscription());
        QCOMPARE(c.modalitePaiement(), QStringLiteral("tranche"));
        // The keys are made from the labels: "Tranche 1" becomes "tranche_1". The third tranche
        // still has its full 300000 to pay, so it is not among them.
        QCOMPARE(c.paidEcheanceKeys(), (QStringList{"tranche_1", "tranche_2"}));
        QCOMPARE(c.nombreAvanceTranches(), qint64(2));
        QCOMPARE(c.payerAvance(), QStringLiteral("OUI"));
        // 0.005 left counts the tranche as paid in full.
        QCOMPARE(c.echeanceAmounts().value("tranche_1"), 400000.0);
        // 300000 less the 0.005 left would be 299999.995. QCOMPARE allows doubles a relative
        // difference of about one in 10^12, so that value would fail here: the amount really has
        // to be the full one.
        QCOMPARE(c.echeanceAmounts().value("tranche_2"), 300000.0);
        // Comes from the text "700 000", so the space between the thousands must not cut the
        // number short. The save later measures the advance against this amount to decide whether
        // more is being collected.
        QCOMPARE(c.editingMontantDejaPaye(), 700000.0);
        QCOMPARE(c.editingFraisInscriptionPaye(), 50000.0);
        QCOMPARE(c.avanceController()->text(), QStringLiteral("700000"));
        QCOMPARE(c.remiseController()->text(), QStringLiteral("50000"));
        // Student and parent, the second phone left empty in an edit.
        QCOMPARE(c.selectedEleveId(), std::optional<QString>("21"));
        // The record says "f", and the form needs the wording of its own choice. The date below is
        // turned in the same way, from 2013-09-01 to 01/09/2013.
        QCOMPARE(c.selectedGenre(), QStringLiteral("Féminin"));
        QCOMPARE(c.dateNaissanceController()->text(), QStringLiteral("01/09/2013"));
        QCOMPARE(c.eleveTelephoneController()->text(), QStringLiteral("+224622445566"));
        QVERIFY(c.eleveTelephone2Controller()->text().isEmpty());
        QCOMPARE(c.parentTelephoneController()->text(), kParentPhone);
        QCOMPARE(c.selectedParentId(), std::optional<QString>("40"));
        QCOMPARE(c.pereController()->text(), QStringLiteral("Alpha"));
        QCOMPARE(c.selectedGroupeId(), std::optional<QString>("3"));
        // The last payment naming an account.
        QCOMPARE(c.compteJournalierInscriptionId(), std::optional<qint64>(4));
        QCOMPARE(c.currentStep(), qint64(0));
        // The fill must let the listeners go again when it ends, or the user's own changes would
        // go unheard.
        QVERIFY(!c.suppressFormListeners());
    }

    void partlyPaidInstalmentCountsWhatWasPaid()
    {
        inscription_form_save_test::World w(kModifier);
        InscriptionApiController &c = *w.controller;
        QVariantMap detail = editedDetail(false);
        // value() returns a copy of the inner map, so the changes made to it reach the detail only
        // through the insert further down.
        QVariantMap scolarite = detail.value("scolarite").toMap();
        scolarite.insert("montant_payer", "0");
        scolarite.insert("mode_paiement", "mois");
        // Three cases side by side: 0.01 left is too much to be taken for rounding, a month with
        // no remainder given counts as unpaid, and 40000 left of 100000 means 60000 was paid.
        scolarite.insert("mois", QVariantList{QVariantMap{{"mois", "Octobre"}, {"montant", "100000"}, {"montant_restant", "0.01"}},
                                              QVariantMap{{"mois", "Novembre"}, {"montant", "100000"}},
                                              QVariantMap{{"mois", "Décembre"}, {"montant", "100000"}, {"montant_restant", "40 000"}}});
        detail.insert("scolarite", scolarite);
        QCoro::waitFor(c.initializeForEdit(detail));

        QCOMPARE(c.paidEcheanceKeys(), (QStringList{"Octobre", "Décembre"}));
        QCOMPARE(c.selectedDates(), (QStringList{"Octobre", "Décembre"}));
        QCOMPARE(c.echeanceAmounts().value("Octobre"), 99999.99);
        // 100000 - 40000 = 60000. With October's 99999.99 the paid parts come to 159999.99, which
        // the advance field shows as 160000.
        QCOMPARE(c.echeanceAmounts().value("Décembre"), 60000.0);
        // Nothing paid on the record: the paid parts, to the franc.
        QCOMPARE(c.avanceController()->text(), QStringLiteral("160000"));
    }

    void anEditSendsOnePut()
    {
        inscription_form_save_test::World w(kModifier);
        w.f.backend.on(QStringLiteral("PUT"), QStringLiteral("/inscriptions/55"),
                       ScriptedAnswer::json(200, Envelope().success(true).message("Inscription mise à jour")));
        InscriptionApiController &c = *w.controller;
        QCoro::waitFor(c.initializeForEdit(editedDetail(true)));
        QCOMPARE(c.selectedClasseId(), std::optional<QString>("7"));
        QCOMPARE(c.selectedCycle(), QStringLiteral("Primaire"));
        // The log and the notices are emptied after the fill, so the counts below concern the save
        // alone.
        w.f.backend.clearRequests();
        w.f.ui.notices.clear();

        // No payment means was chosen, yet the edit goes through: the advance of 700000 is not
        // above the 700000 already paid, so there is nothing new to collect.
        QVERIFY(QCoro::waitFor(c.saveInscription()));
        const auto puts = w.f.backend.requestsTo("PUT", "/inscriptions/55");
        QCOMPARE(puts.size(), 1);
        QCOMPARE(w.f.backend.requestsTo("POST", "/inscriptions").size(), 0);
        // An edit keeps its receipt: no new number is fetched, and the body does not mention one
        // either.
        QCOMPARE(w.f.backend.requestsTo("GET", "/inscriptions/next-numero-recu").size(), 0);
        const QJsonObject body = puts.first().json().toObject();
        QCOMPARE(body.value("nomEleve").toString(), QStringLiteral("DIALLO"));
        QCOMPARE(body.value("matricule").toString(), QStringLiteral("MAT-21"));
        QCOMPARE(body.value("classe").toString(), QStringLiteral("7"));
        QCOMPARE(body.value("type").toString(), QStringLiteral("inscription"));
        // Both accounts are filled from the one found in the payments, so the same 4 goes out
        // twice.
        QCOMPARE(body.value("compte_journalier_inscription_id").toInteger(), 4);
        QCOMPARE(body.value("compte_journalier_scolarite_id").toInteger(), 4);
        QVERIFY(!body.contains("numero_recu"));
        QCOMPARE(w.f.ui.notices.first().tone, Tone::Success);
        // A successful edit leaves edit mode. A refused one stays in it, as the refusal test
        // checks, so the user can correct the form and send it again.
        QVERIFY(!c.isEditMode());
    }

    void anEditWithoutTheRightOrIdSendsNothing_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("withId");
        QTest::newRow("no right to modify") << false << true;
        QTest::newRow("no id of the edited enrolment") << true << false;
    }
    void anEditWithoutTheRightOrIdSendsNothing()
    {
        QFETCH(bool, right);
        QFETCH(bool, withId);
        inscription_form_save_test::World w(right ? kModifier : kCreer);
        InscriptionApiController &c = *w.controller;
        w.fillForm();
        // Edit mode is switched on by hand over a complete form, which leaves the right and the id
        // as the two things that can stop the save.
        c.setIsEditMode(true);
        if (withId)
            c.setEditingInscriptionId(55);
        QVERIFY(!QCoro::waitFor(c.saveInscription()));
        QCOMPARE(w.f.ui.notices.size(), 1);
        QCOMPARE(w.f.ui.notices.first().tone, Tone::Error);
        if (!withId)
            QCOMPARE(w.f.ui.notices.first().message, AppTranslations::tr("inscription_edit_missing_id"));
        QCOMPARE(w.f.backend.requestsTo("PUT", "/inscriptions/55").size(), 0);
        // An edit that cannot be sent must not turn into a creation, which would enrol the student
        // a second time.
        QCOMPARE(w.f.backend.requestsTo("POST", "/inscriptions").size(), 0);
    }

    void anEditAsksForAnAccountOnlyWhenMoreIsCollected_data()
    {
        QTest::addColumn<QString>("avance");
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("means");
        QTest::addColumn<QString>("refusal");
        // The 700000 set in the test is the amount already paid. An advance equal to it asks for
        // nothing more, so the save passes with neither account nor payment means. An empty
        // refusal stands for a save that succeeds.
        QTest::newRow("not above what was paid: nothing asked") << "700 000" << false << false << "";
        // Both the account and the payment means are missing here and the account's message is
        // expected, so the account is checked first.
        QTest::newRow("above, no account") << "900 000" << false << false << "inscription_form_compte_required";
        QTest::newRow("above, no payment means") << "900 000" << true << false << "scolarite_payment_moyen_required";
        QTest::newRow("above, account and means") << "900 000" << true << true << "";
    }
    void anEditAsksForAnAccountOnlyWhenMoreIsCollected()
    {
        QFETCH(QString, avance);
        QFETCH(bool, account);
        QFETCH(bool, means);
        QFETCH(QString, refusal);
        World w(kModifier);
        w.f.backend.on(QStringLiteral("PUT"), QStringLiteral("/inscriptions/55"),
                       ScriptedAnswer::json(200, Envelope().success(true)));
        InscriptionApiController &c = *w.controller;
        // The form filler sets both accounts and payment by hand; the lines below take away what
        // the row says is missing.
        w.fillForm();
        c.setIsEditMode(true);
        c.setEditingInscriptionId(55);
        c.setEditingMontantDejaPaye(700000);
        c.avanceController()->setText(avance);
        if (!account) {
            c.setCompteJournalierInscriptionId(std::nullopt);
            c.setCompteJournalierScolariteId(std::nullopt);
        }
        c.setPaiementManuelSansApi(means);

        const bool updated = QCoro::waitFor(c.saveInscription());
        QCOMPARE(updated, refusal.isEmpty());
        QCOMPARE(w.f.backend.requestsTo("PUT", "/inscriptions/55").size(), refusal.isEmpty() ? 1 : 0);
        if (!refusal.isEmpty()) {
            // Both refusals lead back to step 1, and the form filler had left the form on step 2,
            // so the move is real.
            QCOMPARE(c.currentStep(), qint64(1));
            QCOMPARE(w.f.ui.notices.last().message, AppTranslations::tr(refusal));
            QCOMPARE(w.f.ui.notices.last().tone, Tone::Warning);
        }
    }

    void anEditRefusalIsShownRed()
    {
        inscription_form_save_test::World w(kModifier);
        w.f.backend.on(QStringLiteral("PUT"), QStringLiteral("/inscriptions/55"),
                       ScriptedAnswer::json(422, Envelope().success(false).message("La classe est pleine.")));
        InscriptionApiController &c = *w.controller;
        w.fillForm();
        c.assignPayerAvance(QStringLiteral("NON"));
        c.setIsEditMode(true);
        c.setEditingInscriptionId(55);
        QVERIFY(!QCoro::waitFor(c.saveInscription()));
        QCOMPARE(w.f.backend.requestsTo("PUT", "/inscriptions/55").size(), 1);
        // The back end's own sentence is shown to the user word for word, not replaced by a
        // general one.
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("La classe est pleine."));
        QCOMPARE(w.f.ui.notices.last().tone, Tone::Error);
        QVERIFY(c.isEditMode());
    }

    void reinscriptionProposesTheClass_data()
    {
        // A null value in this column stands for grades the back end refuses with a 404; an array
        // is sent as the data of a successful answer.
        QTest::addColumn<QJsonValue>("grades");
        QTest::addColumn<QString>("lastClasse");
        QTest::addColumn<QString>("expected");
        const QJsonObject cm1{{"id", 7}, {"nom", "CM1"}, {"cycle", "Primaire"}};
        const QJsonObject cm2{{"id", 8}, {"nom", "CM2 A"}, {"cycle", "Primaire"}};
        // From CM1, id 7, the next class is CM2. Two are on offer, 8 and 9, and the proposal is
        // the one listed first, 8.
        QTest::newRow("passes: next class of the cycle")
            << QJsonValue(QJsonArray{QJsonObject{{"classe", cm1}, {"passe_classe_superieure", true}}}) << "7" << "8";
        // The flag may come as the number 1 instead of true and must have the same effect.
        QTest::newRow("passes, sent as 1") << QJsonValue(QJsonArray{QJsonObject{{"classe", cm1}, {"passe_classe_superieure", 1}}})
                                            << "7" << "8";
        QTest::newRow("repeats: current class")
            << QJsonValue(QJsonArray{QJsonObject{{"classe", cm1}, {"redouble", true}}}) << "7" << "7";
        QTest::newRow("passes out of the cycle's highest class: kept")
            << QJsonValue(QJsonArray{QJsonObject{{"classe", QJsonObject{{"id", 9}, {"nom", "CM2 B"}, {"cycle", "Primaire"}}},
                                                 {"passe_classe_superieure", true}}})
            << "7" << "9";
        QTest::newRow("grades' class wins over the last enrolment's")
            << QJsonValue(QJsonArray{QJsonObject{{"classe", cm2}, {"redouble", true}}}) << "7" << "8";
        QTest::newRow("no grades: last enrolment's class") << QJsonValue(QJsonArray{}) << "7" << "7";
        // The last class is 6 here and not 7 as in the other rows, so the result can be traced to
        // the last enrolment and not to a fixed choice.
        QTest::newRow("grades refused: last enrolment's class") << QJsonValue() << "6" << "6";
    }
    void reinscriptionProposesTheClass()
    {
        QFETCH(QJsonValue, grades);
        QFETCH(QString, lastClasse);
        QFETCH(QString, expected);
        inscription_form_save_test::World w(kCreer);
        if (grades.isNull())
            w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/eleves/21/grades"),
                           ScriptedAnswer::json(404, Envelope().success(false).message("Aucune note")));
        else
            w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/eleves/21/grades"),
                           ScriptedAnswer::json(200, Envelope().success(true).data(grades)));
        InscriptionApiController &c = *w.controller;
        c.setFormData(FormData::fromMap({}));
        c.setGroupes({QVariantMap{{"id", "3"}, {"nom", "A"}}});
        // Class 10 belongs to another cycle. It is what a student passing out of CM2 must not be
        // given, and it is missing from the filtered list set next.
        c.setClasses({classe(6, "CE2", "Primaire"), classe(7, "CM1", "Primaire"), classe(8, "CM2 A", "Primaire"),
                      classe(9, "CM2 B", "Primaire"), classe(10, "7ème année", "Collège")});
        c.setFilteredClasses({classe(6, "CE2", "Primaire"), classe(7, "CM1", "Primaire"), classe(8, "CM2 A", "Primaire"),
                              classe(9, "CM2 B", "Primaire")});
        // The name follows the id, and the rows use only 6 and 7. A new row with another id would
        // need its own name here.
        const QVariantMap last{{"id", lastClasse}, {"nom", lastClasse == "6" ? "CE2" : "CM1"}, {"cycle", "Primaire"}};

        // The student as the back end sends it: gender as "femme", the birth date as a timestamp
        // of which the day is kept, the parent under "utilisateur", and the last class inside the
        // list of enrolments.
        QCoro::waitFor(c.initializeForReinscription(
            {{"id", 21},
             {"nom", "BAH"},
             {"prenom", "Awa"},
             {"matricule", "MAT-21"},
             {"genre", "femme"},
             {"date_naissance", "2014-03-05T00:00:00.000000Z"},
             {"telephone", ""},
             {"utilisateur", QVariantMap{{"id", 40}, {"nom", "BAH"}, {"prenom", "Ibrahima"}, {"telephone", "622112233"}}},
             {"inscription", QVariantList{QVariantMap{{"classe", last}, {"option", "SM"}}}}}));

        // value_or turns a missing class into an empty text, so a failure prints the two ids side
        // by side.
        QCOMPARE(c.selectedClasseId().value_or(QString()), expected);
        QCOMPARE(c.selectedCycle(), QStringLiteral("Primaire"));
        // The group belongs to last year's class, so it is left for the user to choose, even
        // though the form has one on offer.
        QVERIFY(!c.selectedGroupeId());
        // Not a lycée: the option is not taken.
        QVERIFY(!c.selectedOption());
        QCOMPARE(c.selectedEleveId(), std::optional<QString>("21"));
        QVERIFY(c.isReinscriptionType());
        QCOMPARE(c.matriculeController()->text(), QStringLiteral("MAT-21"));
        QCOMPARE(c.selectedGenre(), QStringLiteral("Féminin"));
        QCOMPARE(c.dateNaissance(), std::optional<QDate>(QDate(2014, 3, 5)));
        // No phone of the student's own: the parent's.
        QCOMPARE(c.eleveTelephone2Controller()->text(), kParentPhone);
        QCOMPARE(c.parentTelephoneController()->text(), kParentPhone);
        QCOMPARE(c.pereController()->text(), QStringLiteral("Ibrahima"));
        QCOMPARE(c.selectedParentId(), std::optional<QString>("40"));
        QCOMPARE(c.currentStep(), qint64(0));
        // The loading mark must come down after a refusal too; the row with the 404 passes through
        // here as well.
        QVERIFY(!c.isLoadingGrades());
    }

    void reinscriptionOfALyceeStudentKeepsTheOption()
    {
        inscription_form_save_test::World w(kCreer);
        w.f.goOffline();
        InscriptionApiController &c = *w.controller;
        c.setFormData(FormData::fromMap({}));
        c.setGroupes({QVariantMap{{"id", "3"}, {"nom", "A"}}});
        // The two names differ by one letter. The expected id is 30, the one in the student's last
        // enrolment, so the near twin 31 must not be taken for it.
        c.setClasses({classe(30, "Terminale SM", "Lycée"), classe(31, "Terminal SM", "Lycée")});
        QCoro::waitFor(c.initializeForReinscription(
            {{"id", 22},
             {"nom", "CAMARA"},
             {"inscription",
              QVariantList{QVariantMap{{"classe", QVariantMap{{"id", 30}, {"nom", "Terminale SM"}, {"cycle", "Lycée"}}},
                                       {"option", "Sciences Mathématiques"}}}}}));
        // Offline: no grades, the last enrolment's class and its option as stored.
        QCOMPARE(c.selectedCycle(), QStringLiteral("Lycée"));
        QCOMPARE(c.selectedClasseId(), std::optional<QString>("30"));
        // The primary school rows above drop their option "SM"; here the class is in the Lycée
        // cycle, so the option is kept.
        QCOMPARE(c.selectedOption(), std::optional<QString>("Sciences Mathématiques"));
    }

    void reinscriptionWithoutEnrolmentLeavesTheClassEmpty()
    {
        inscription_form_save_test::World w(kCreer);
        w.f.goOffline();
        InscriptionApiController &c = *w.controller;
        c.setFormData(FormData::fromMap({}));
        c.setGroupes({QVariantMap{{"id", "3"}, {"nom", "A"}}});
        c.setClasses({classe(7, "CM1", "Primaire")});
        // This student has no "inscription" entry at all, and the back end is out of reach for the
        // grades, so neither source can name a class.
        QCoro::waitFor(c.initializeForReinscription({{"id", 21}, {"nom", "BAH"}, {"telephone", "622445566"}}));
        QVERIFY(!c.selectedClasseId());
        // The cycle still reads Primaire with no class selected, so code that relies on the cycle
        // must not assume a class comes with it.
        QCOMPARE(c.selectedCycle(), QStringLiteral("Primaire"));
        QVERIFY(c.eleveGrades().isEmpty());
        // The student's own phone stands for the empty second one.
        QCOMPARE(c.eleveTelephone2Controller()->text(), QStringLiteral("+224622445566"));
    }
};

// Q_OBJECT is used in a .cpp file, so the .moc file has to be included at the end. Without it the
// class has no meta-object code, and Qt Test finds its slots through that.
TAVELO_TEST(InscriptionFormSaveTest)

} // namespace inscription_form_save_test

#include "inscription_form_save_test.moc"
