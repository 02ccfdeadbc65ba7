/*
 * Drives a small form through its controller and its widgets together. Typed text travels from the
 * line edits to the controller, loaded values travel back to the widgets, and errors from local
 * checks or a server answer appear in the labels. The tests read those labels as "field=text"
 * lines, first with local rules, then with a literal refusal, and last with one fetched over HTTP
 * from the fake back end.
 */
#include "tests/support/fake_backend.h"
#include "tests/support/test_registry.h"

#include "app/services/demande_ecole_api_service.h"
#include "app/services/rest/api_envelope.h"
#include "app/translations/current_locale.h"
#include "app/utils/validation/form_controller.h"
#include "app/widgets/app_form.h"

#include <QComboBox>
#include <QJsonArray>
#include <QCoroTask>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using app::AppForm;
using app::FormController;
using app::Validators;
using testsupport::Envelope;
using testsupport::FakeBackend;
using testsupport::ScriptedAnswer;

namespace {

// The school request form: four fields bound to line edits with their error
// labels, a class choice and the label of errors that name no field.
struct RequestForm {
    FormController controller;
    AppForm form;
    QLineEdit name;
    QLineEdit email;
    QLineEdit phone;
    QLineEdit school;
    QComboBox cycle;
    QLabel nameError;
    QLabel emailError;
    QLabel phoneError;
    QLabel schoolError;
    QLabel cycleError;
    QLabel formError;

    RequestForm()
    {
        controller.addField(QStringLiteral("name"), {Validators::required()});
        controller.addField(QStringLiteral("email"), {Validators::required(), Validators::email()});
        controller.addField(QStringLiteral("phone"), {Validators::required(), Validators::phone()});
        controller.addField(QStringLiteral("school"), {Validators::required(), Validators::maxLength(40)});
        // This field has no rule, so it cannot fail a local check; its errors come from the server
        // only.
        controller.addField(QStringLiteral("cycle"));
        // The server calls the field "cycle_id"; the alias brings an error under that name to the
        // cycle label.
        controller.addServerAlias(QStringLiteral("cycle_id"), QStringLiteral("cycle"));
        // The item data holds the value the controller works with, not the visible text: "2"
        // selects "Collège".
        cycle.addItem(QStringLiteral("Primaire"), QStringLiteral("1"));
        cycle.addItem(QStringLiteral("Collège"), QStringLiteral("2"));
        form.bind(&controller, QStringLiteral("name"), &name, &nameError);
        form.bind(&controller, QStringLiteral("email"), &email, &emailError);
        form.bind(&controller, QStringLiteral("phone"), &phone, &phoneError);
        form.bind(&controller, QStringLiteral("school"), &school, &schoolError);
        form.bind(&controller, QStringLiteral("cycle"), &cycle, &cycleError);
        // Errors that match no field, and messages without field errors, are shown in this label.
        form.bindFormError(&controller, &formError);
    }

    // Shown error texts, by field, as a person reads them.
    QStringList shownErrors()
    {
        // The order is that of the table below, not that of the errors in an answer, so expected
        // lists always run from name to form. A hidden label does not count even if it still holds
        // text.
        QStringList out;
        const std::pair<const char *, QLabel *> labels[] = {{"name", &nameError},   {"email", &emailError},
                                                            {"phone", &phoneError}, {"school", &schoolError},
                                                            {"cycle", &cycleError}, {"form", &formError}};
        for (const auto &[field, label] : labels) {
            if (!label->isHidden() && !label->text().isEmpty())
                out << QStringLiteral("%1=%2").arg(QLatin1String(field), label->text());
        }
        return out;
    }
};

// Selecting everything first makes the typed text replace the old one. Key clicks imitate a
// person's edit, which setText() would not. An empty text sends no key, so it leaves the field as
// it is.
void typeInto(QLineEdit &edit, const QString &text)
{
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

} // namespace

class FormControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected messages are compared word for word, so the language is fixed first and reset
    // once the class is done.
    void initTestCase() { app::CurrentLocale::instance().setLocale(app::AppLocale::frFR()); }
    void cleanupTestCase() { app::CurrentLocale::instance().setLocale(std::nullopt); }

    void checksShowOnTheirFieldsAndEditsClearThem()
    {
        RequestForm f;
        typeInto(f.name, QStringLiteral("Awa Diallo"));
        typeInto(f.email, QStringLiteral("awa@ecole"));
        typeInto(f.phone, QStringLiteral("+224 622 00 01 11"));
        // "awa@ecole" has no dot after the @ and is refused, and the school was never filled in.
        // The phone number passes with its spaces and is kept exactly as typed.
        QVERIFY(!f.form.validate());
        QCOMPARE(f.shownErrors(), (QStringList{"email=Email invalide", "school=Ce champ est requis"}));
        QCOMPARE(f.controller.value("phone"), QStringLiteral("+224 622 00 01 11"));

        typeInto(f.email, QStringLiteral("awa@ecole.gn"));
        // The email error went away with the edit alone, without a new validate(); the school's
        // error stays until that field is edited.
        QCOMPARE(f.shownErrors(), (QStringList{"school=Ce champ est requis"}));
        typeInto(f.school, QStringLiteral("École Horizon"));
        QVERIFY(f.form.validate());
        QVERIFY(f.shownErrors().isEmpty());

        // A change of language shows the same errors in the new one.
        typeInto(f.school, QString());
        // Typing an empty text sends no keys, so the field is emptied through the controller.
        f.controller.setValue("school", QString());
        QVERIFY(!f.controller.validate());
        app::CurrentLocale::instance().setLocale(app::AppLocale::enUS());
        // No new check runs between the two languages: the stored failure is put into words for
        // the current one.
        QCOMPARE(f.controller.errorText("school"), QStringLiteral("This field is required"));
        // Back to French, which the other tests of this class expect.
        app::CurrentLocale::instance().setLocale(app::AppLocale::frFR());
    }

    // A literal 422 answer, read as the REST layer reads it.
    void refusalLandsOnTheFieldsItNames()
    {
        RequestForm f;
        f.controller.load({{"name", "Awa"}, {"email", "awa@ecole.gn"}, {"phone", "622000111"}, {"school", "Horizon"},
                           {"cycle", "2"}});
        QCOMPARE(f.email.text(), QStringLiteral("awa@ecole.gn"));
        // The loaded value "2" was found among the item data and selected the second choice.
        QCOMPARE(f.cycle.currentIndex(), 1);
        // In chunks: moc misreads a raw string that spans lines.
        const QByteArray body = "{\"success\":false,\"message\":\"Données invalides\",\"errors\":{"
                                "\"phone\":[\"Ce numéro est déjà utilisé.\",\"Format inattendu.\"],"
                                "\"email\":[\"Cette adresse est déjà utilisée.\"],"
                                "\"cycle_id\":\"Cycle fermé\","
                                "\"school.nom\":[\"Nom trop proche d'un établissement existant.\"],"
                                "\"recaptcha\":[\"Vérification expirée.\"]}}";
        const app::ApiEnvelope envelope = app::ApiEnvelope::fromJson(QJsonDocument::fromJson(body).object(), 422, body);
        // True means that at least one error found its field. The phone shows the first of its two
        // messages, "cycle_id" works with a plain string instead of a list, "school.nom" lands on
        // school, and "recaptcha" matches no field and goes to the form label.
        QVERIFY(f.controller.applyServerErrors(envelope.errors().toVariantMap()));
        QCOMPARE(f.shownErrors(), (QStringList{"email=Cette adresse est déjà utilisée.",
                                               "phone=Ce numéro est déjà utilisé.", "school=Nom trop proche d'un établissement existant.",
                                               "cycle=Cycle fermé", "form=Vérification expirée."}));
        QVERIFY(f.shownErrors().filter(QStringLiteral("name=")).isEmpty());

        // Editing a field clears its error only (and the form's message).
        typeInto(f.phone, QStringLiteral("+224 655 12 34 56"));
        QCOMPARE(f.shownErrors(), (QStringList{"email=Cette adresse est déjà utilisée.",
                                               "school=Nom trop proche d'un établissement existant.", "cycle=Cycle fermé"}));
        f.cycle.setCurrentIndex(0);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(),
        // so the test emits it by hand.
        Q_EMIT f.cycle.activated(0);
        QCOMPARE(f.controller.value("cycle"), QStringLiteral("1"));
        QVERIFY(f.shownErrors().filter(QStringLiteral("cycle=")).isEmpty());

        // A later answer replaces what the first one said.
        QVERIFY(!f.controller.applyServerErrors({{"captcha", QStringList{"Réessayez."}}}));
        QCOMPARE(f.shownErrors(), (QStringList{"form=Réessayez."}));
    }

    // The same through the real client and the fake back end.
    void refusalFromTheBackEnd()
    {
        FakeBackend backend;
        QVERIFY(backend.start());
        backend.on("POST", "/demandes-ecole/app",
                   ScriptedAnswer::json(422, Envelope()
                                                 .success(false)
                                                 .message("Données invalides")
                                                 .errors(QJsonObject{{"email", QJsonArray{"Email déjà enregistré"}},
                                                                     {"phone", QJsonArray{"Numéro invalide"}}})));
        app::DemandeEcoleApiService client(backend.apiBaseUrl());
        RequestForm f;
        f.controller.load({{"name", "Awa"}, {"email", "awa@ecole.gn"}, {"phone", "+224622000111"}, {"school", "Horizon"}});
        // The values pass the local rules, so the errors seen later can only come from the back
        // end.
        QVERIFY(f.form.validate());
        QSignalSpy submitting(&f.controller, &FormController::submittingChanged);
        f.controller.setSubmitting(true);
        // waitFor() runs an event loop until the request is answered, so the refusal is complete
        // when the next line runs.
        const QVariantMap result = QCoro::waitFor(client.submitSchoolRequest(
            QString(), f.controller.value("name"), f.controller.value("email"), QString(), f.controller.value("phone"),
            QString(), f.controller.value("school"), QString()));
        f.controller.setSubmitting(false);
        // One signal for the change to true and one for the change back.
        QCOMPARE(submitting.count(), 2);
        // This takes the whole answer and finds the errors inside it, where applyServerErrors()
        // takes the errors alone.
        QVERIFY(f.controller.applyServerAnswer(result));
        QCOMPARE(f.shownErrors(), (QStringList{"email=Email déjà enregistré", "phone=Numéro invalide"}));

        // An answer without field errors shows its message on the form.
        QVERIFY(!f.controller.applyServerAnswer({{"success", false}, {"message", "Trop de requêtes."}}));
        QCOMPARE(f.shownErrors(), (QStringList{"form=Trop de requêtes."}));
    }
};

TAVELO_TEST(FormControllerTest)
#include "form_controller_test.moc"
