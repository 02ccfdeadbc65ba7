// Printing the receipt of a saved enrolment from the list: the right, a
// missing uuid, fresh details from the fake back end turned into the
// receipt's inputs, one print at a time, and the failures' messages.
#include "tests/services/inscriptions/inscription_backend.h"
#include "tests/shell/inscriptions/inscription_controller_world.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/documents/receipts/inscription_receipt_service.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace inscription_print_receipt_test {

// Runs the controller's receipt printing from a list item to the point where the receipt would go
// to the printer, which is replaced by a function that records its inputs. A test scripts the
// details answer, starts the print, then compares the recorded inputs, the requests made, the last
// notice and the two busy states. The service registry is cleared after each test, and also
// between two worlds built in the same test.
const QString kUuid = QStringLiteral("0b7c2f4e-1111-4a2b-9c3d-aaaaaaaaaaaa");

// The amounts come in mixed shapes on purpose of the checks: plain numbers, a string with a space
// in the thousands, and a reduction with a decimal comma. The three paid amounts are 150 000 for
// the enrolment, 100000 for October and 10000 for supplies.
QJsonObject savedDetail()
{
    return QJsonObject{
        {"uuid", kUuid},
        {"created_at", "2024-09-01T08:00:00Z"},
        {"eleve", QJsonObject{{"nom", "Camara"}, {"prenom", "Awa"}, {"matricule", "MAT-7"}, {"telephone", "620000001"}}},
        {"classe", QJsonObject{{"nom", "CM2 A"}}},
        {"annee", QJsonObject{{"nom", "2024-2025"}}},
        {"parent", QJsonObject{{"prenom", "Mamadou"}, {"nom", "Camara"}, {"telephone", "622112233"}}},
        {"paiements_inscription",
         QJsonArray{QJsonObject{{"id", 42}, {"montant", "150 000"}, {"recu", "recus/recu_paiement_42.pdf"},
                                {"date_paiement", "2024-09-05"}}}},
        {"scolarite", QJsonObject{{"montant_restant", 300000},
                                  {"reduction", "2 500,5"},
                                  {"mois", QJsonArray{QJsonObject{{"mois", "Octobre"}, {"montant_paye", 100000}}}}}},
        {"paiements_frais_fourniture",
         QJsonArray{QJsonObject{{"montant", 10000}, {"frais_fourniture_nom", "Cahiers"}}}},
    };
}

class World
{
public:
    // The user is signed in and the services are in place before the controller is built and
    // started. The printer is replaced before the start too, and it keeps a pointer to this
    // object, so the world has to outlive the controller's prints.
    explicit World(const QStringList &keys)
    {
        f.signIn(keys);
        inscription_controller_world::putEnrolmentServices(f);
        controller = std::make_unique<InscriptionApiController>(f.database.get());
        // The replacement printer finishes without suspending, so the inputs are recorded by the
        // time the controller's wait on it ends.
        controller->setReceiptPrinter([this](InscriptionReceiptInputs inputs) -> QCoro::Task<void> {
            printed.append(inputs);
            co_return;
        });
        inscription_controller_world::startController(f, *controller);
    }

    // Has to be called before the print starts, since the print fetches the details itself. The
    // path holds the bare uuid, without spaces.
    void answerDetails(const ScriptedAnswer &answer)
    {
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/show/") + kUuid, answer);
    }

    // Gives an empty string when nothing was shown, because last() must not be called on an empty
    // list.
    QString lastNotice() const { return f.ui.notices.isEmpty() ? QString() : f.ui.notices.last().message; }

    // Declared before the controller, so it is destroyed after it and the database pointer the
    // controller was given stays valid until then.
    FeatureFixture f;
    std::unique_ptr<InscriptionApiController> controller;
    QList<InscriptionReceiptInputs> printed;
};

const QStringList kImprimer{QStringLiteral("afficher_inscription"), QStringLiteral("imprimer_recu")};

} // namespace inscription_print_receipt_test

namespace iprt = inscription_print_receipt_test;

class InscriptionPrintReceiptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, when the test's local world
    // is already gone.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // One saved enrolment, pressed twice, must give one request and one recorded receipt.
    void aSavedEnrolmentPrintsItsPaymentsOnce()
    {
        iprt::World w(iprt::kImprimer);
        // The delay keeps the first print waiting for its details while the second press is made.
        w.answerDetails(ScriptedAnswer::json(200, Envelope().success(true).data(iprt::savedDetail())).withDelay(100));
        // The uuid is padded with spaces; the request counted below goes to the path without them,
        // so it is trimmed on the way.
        const QVariantMap item{{"uuid", " " + iprt::kUuid + " "}, {"created_at", "2024-01-01"}};
        // A second press while the first runs is ignored.
        auto first = w.controller->printInscriptionReceipt(item);
        // The task runs up to its first wait as soon as it is called, so both states are already
        // set before the event loop turns.
        QVERIFY(w.controller->isPrintingReceipt());
        QVERIFY(w.controller->busy());
        QCoro::waitFor(w.controller->printInscriptionReceipt(item));
        QCoro::waitFor(std::move(first));

        QCOMPARE(w.printed.size(), 1);
        QCOMPARE(w.f.backend.requestsTo("GET", "/inscriptions/show/" + iprt::kUuid).size(), 1);
        const InscriptionReceiptInputs &inputs = w.printed.first();
        // The October advance comes before the supplies. The enrolment payment gets no detail
        // line, though it counts in the total.
        const QList<ReceiptDetailLine> lines{{100000, QStringLiteral("Avance scolarite - Octobre")},
                                             {10000, QStringLiteral("Fourniture · Cahiers")}};
        QCOMPARE(inputs.lignesDetail, lines);
        // 150000 + 100000 + 10000 = 260000.
        QCOMPARE(inputs.montantTotal.value_or(0), 260000.0);
        // The stored "2 500,5" is read as 2500.5 and rounded to 2501.
        QCOMPARE(inputs.remise.value_or(QString()), QStringLiteral("2501"));
        // The payment id and the stored receipt path both carry 42, and the shown number is SC-42.
        QCOMPARE(InscriptionReceiptService::displayableNumeroRecu(inputs.numeroRecu, inputs.paiementId)
                     .value_or(QString()),
                 QStringLiteral("SC-42"));
        QCOMPARE(inputs.nomParent.value_or(QString()), QStringLiteral("Mamadou Camara"));
        QCOMPARE(inputs.telephoneParent.value_or(QString()), QStringLiteral("622112233"));
        QVERIFY(!w.controller->isPrintingReceipt());
        QVERIFY(!w.controller->busy());
        QVERIFY(w.f.ui.notices.isEmpty());
    }

    void refusalsStartNothing()
    {
        {
            // The view right alone is not enough: one notice is shown and no details are fetched.
            iprt::World w({QStringLiteral("afficher_inscription")});
            QCoro::waitFor(w.controller->printInscriptionReceipt({{"uuid", iprt::kUuid}}));
            QVERIFY(w.printed.isEmpty());
            QCOMPARE(w.f.backend.requests().size(), 0);
            QCOMPARE(w.f.ui.notices.size(), 1);
            QVERIFY(!w.controller->isPrintingReceipt());
        }
        // The first world ends with its block, so its controller is gone before the services are
        // cleared.
        ServiceRegistry::instance().clear();
        {
            iprt::World w(iprt::kImprimer);
            // A uuid made only of spaces counts as missing and stops the print before any request.
            QCoro::waitFor(w.controller->printInscriptionReceipt({{"uuid", "  "}}));
            QCOMPARE(w.lastNotice(), QStringLiteral("Identifiant d'inscription manquant"));
            QCOMPARE(w.f.backend.requests().size(), 0);
            QVERIFY(!w.controller->isPrintingReceipt());
        }
    }

    void failuresAreShownAndClearTheState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("expected");
        // The back end's own message is kept after the fixed French opening and "Exception: ".
        QTest::newRow("not found") << 404 << Envelope().success(false).message("Inscription introuvable").toJson()
                                   << QStringLiteral("Impossible de générer/imprimer le reçu: Exception: "
                                                     "Inscription introuvable");
        // Each of the three sources of paid amounts is taken out or emptied. The answer is still a
        // successful 200, so the failure comes from finding nothing to print.
        QJsonObject unpaid = iprt::savedDetail();
        unpaid.remove("paiements_inscription");
        unpaid.remove("paiements_frais_fourniture");
        unpaid.insert("scolarite", QJsonObject{{"mois", QJsonArray{}}});
        QTest::newRow("nothing paid") << 200 << Envelope().success(true).data(unpaid).toJson()
                                      << QStringLiteral("Impossible de générer/imprimer le reçu: Exception: "
                                                        "Aucun paiement à imprimer pour cette inscription");
    }
    void failuresAreShownAndClearTheState()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, expected);
        iprt::World w(iprt::kImprimer);
        w.answerDetails(ScriptedAnswer::json(status, body));
        QCoro::waitFor(w.controller->printInscriptionReceipt({{"uuid", iprt::kUuid}}));
        QVERIFY(w.printed.isEmpty());
        QCOMPARE(w.lastNotice(), expected);
        // Both states must fall back after a failure, otherwise the next press would be ignored as
        // a second one.
        QVERIFY(!w.controller->isPrintingReceipt());
        QVERIFY(!w.controller->busy());
    }
};

TAVELO_TEST(InscriptionPrintReceiptTest)
#include "inscription_print_receipt_test.moc"
