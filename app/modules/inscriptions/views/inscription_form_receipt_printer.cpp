/*
 * Prints a receipt from the values in the enrolment form. print() lets one run through at a time,
 * and run() obtains the matricule, then the receipt number, then the branding, before
 * buildInputs() turns the form into receipt fields for the printer callable. These steps are
 * coroutines that can suspend, so the form or this object may disappear in between; weak pointers
 * are checked again after the waits. Exceptions from loading or printing end as one error
 * notification.
 */
#include "app/modules/inscriptions/views/inscription_form_receipt_printer.h"

#include "app/documents/receipts/inscription_receipt_service.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_classe_items.h"
#include "app/services/receipt_branding_loader/receipt_branding_loader.h"
#include "app/shell/kit/ui_port.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/window_overlay.h"

#include <QDate>
#include <QHBoxLayout>
#include <QProgressBar>

#include <chrono>
#include <cmath>
#include <exception>

namespace app {

namespace {

// The spinner that covers the window while the branding loads; a tap
// outside does not close it.
WindowOverlay *showBlockingSpinner()
{
    QWidget *host = WindowOverlay::defaultHost();
    // Without a host window there is no spinner, and the print goes on all the same.
    if (!host)
        return nullptr;
    auto *overlay = new WindowOverlay(host, WindowOverlay::Kind::Dialog, AppFormDialog::defaultBarrier(), false);
    overlay->setObjectName(QStringLiteral("inscription_receipt_progress"));
    auto *spinner = new QProgressBar(overlay);
    // An equal minimum and maximum of 0 makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 8);
    overlay->setPlacement([spinner](const QSize &size) {
        // Centres the bar: in an 800 by 600 window it lands at x = (800 - 120) / 2 = 340 and y =
        // (600 - 8) / 2 = 296.
        spinner->move((size.width() - spinner->width()) / 2, (size.height() - spinner->height()) / 2);
    });
    overlay->show();
    spinner->show();
    return overlay;
}

// Can be called again after the spinner has closed: the pointer is cleared here, and it also
// becomes null by itself if the overlay is destroyed.
void closeSpinner(QPointer<WindowOverlay> &overlay)
{
    if (overlay && !overlay->isClosed())
        overlay->closeWith();
    overlay = nullptr;
}

// Blank parts are dropped before joining, so " Ana " with an empty last name gives "Ana" without a
// trailing space.
QString joinedName(const QString &first, const QString &last)
{
    QStringList parts;
    for (const QString &part : {first.trimmed(), last.trimmed()}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

InscriptionFormReceiptPrinter::InscriptionFormReceiptPrinter(InscriptionApiController *controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_loader([]() { return ReceiptBrandingLoader::load(); })
    , m_printer([](InscriptionReceiptInputs inputs) -> QCoro::Task<void> {
        // The temporary service lives until the awaited print completes, because it belongs to the
        // same full expression.
        co_await InscriptionReceiptService().printReceiptFromForm(std::move(inputs));
    })
{
}

double InscriptionFormReceiptPrinter::receiptAdvance(const InscriptionApiController &controller)
{
    bool ok = false;
    const double typed = controller.avanceController()->text().trimmed().toDouble(&ok);
    if (ok && std::isfinite(typed))
        return typed;
    if (controller.fraisData() && controller.fraisData()->avancePayer)
        return *controller.fraisData()->avancePayer;
    return 0;
}

InscriptionReceiptInputs InscriptionFormReceiptPrinter::buildInputs(const InscriptionApiController &c,
                                                                    const ReceiptBranding &branding,
                                                                    const QString &matricule,
                                                                    const std::optional<QString> &numeroRecu,
                                                                    const QString &date)
{
    const std::optional<FraisData> &frais = c.fraisData();
    const auto detail = [](const std::optional<FraisDetail> &d, bool net) -> std::optional<double> {
        if (!d)
            return std::nullopt;
        return net ? d->montantNet : d->montant;
    };
    const double inscription = frais ? detail(frais->fraisInscription, true).value_or(0) : 0;
    const double tuitionGross = frais ? detail(frais->fraisScolarite, false).value_or(0) : 0;
    // With no net tuition the gross is used, which makes the discount 0 instead of the whole fee.
    // For example, gross 1000 and net 900 give a discount of 100.
    const double tuitionNet = frais ? detail(frais->fraisScolarite, true).value_or(tuitionGross) : 0;
    const double discount = std::max(0.0, tuitionGross - tuitionNet);
    const double advance = receiptAdvance(c);
    const bool months = c.modalitePaiement() == QLatin1String("mois");

    std::optional<QList<double>> trancheAmounts;
    if (frais && frais->montantsTranches) {
        QList<double> amounts;
        for (const MontantTranche &tranche : *frais->montantsTranches)
            amounts << tranche.montant;
        trancheAmounts = amounts;
    }
    // Monthly payment passes the selected dates and no instalment count; any other mode passes an
    // empty date list and the count.
    QList<ReceiptDetailLine> lines = InscriptionReceiptService::buildInscriptionPaidDetailLines(
        c.echeanceAmounts(), c.modalitePaiement(), months ? c.selectedDates() : QStringList(), trancheAmounts,
        months ? std::nullopt : std::optional<int>(int(c.nombreAvanceTranches())), advance);
    // With no supply selected the amount is 0 whatever the controller's sum, and no supply lines
    // are added below.
    const double supplies = c.fraisFournitureIds().isEmpty() ? 0 : c.selectedFraisFournitureMontant();
    if (supplies > 0) {
        for (const FraisFournitureOption &option : c.fraisFournitureOptions()) {
            if (c.fraisFournitureIds().contains(option.id))
                lines.append({option.montant, QStringLiteral("Fourniture · ") + option.nom.trimmed()});
        }
    }

    InscriptionReceiptInputs in;
    in.branding = branding;
    in.anneeScolaire = frais && frais->annee ? *frais->annee : QString();
    in.classeNom = InscriptionClasseItems::nameOf(c.filteredClasses(), c.selectedClasseId());
    in.groupeNom = InscriptionClasseItems::nameOf(c.groupes(), c.selectedGroupeId());
    in.date = date;
    in.montantPaye = 0;
    in.montantInscription = inscription;
    in.montantScolarite = 0;
    in.matricule = matricule;
    // Registration 200, an advance of 300 and supplies of 50 give a total of 550.
    in.montantTotal = inscription + advance + supplies;
    in.nom = c.eleveNomController()->text().trimmed();
    in.prenom = c.elevePrenomController()->text().trimmed();
    const QString parent = joinedName(c.parentPrenomController()->text(), c.parentNomController()->text());
    if (!parent.isEmpty())
        in.nomParent = parent;
    // The first number that is not blank wins, so the order of this list is the order of
    // preference.
    for (TextController *phone :
         {c.parentTelephoneController(), c.eleveTelephone2Controller(), c.eleveTelephoneController()}) {
        const QString text = phone->text().trimmed();
        if (!text.isEmpty()) {
            in.telephoneParent = text;
            break;
        }
    }
    // Optional fields stay unset when there is nothing to show, as with the parent's name above
    // and the discount below.
    if (numeroRecu && !numeroRecu->isEmpty())
        in.numeroRecu = numeroRecu;
    if (discount > 0)
        in.remise = QString::number(qint64(std::llround(discount)));
    in.lignesDetail = lines;
    // What is left concerns tuition alone, after discount: net 900 with an advance of 300 leaves
    // 600, and an advance above the net gives 0. Registration and supplies are not part of it.
    in.montantRestant = std::max(0.0, tuitionNet - advance);
    return in;
}

QCoro::Task<void> InscriptionFormReceiptPrinter::print()
{
    // A second press while one runs would fetch a second receipt number.
    if (m_running || !m_controller)
        co_return;
    // Set before the first wait, so a press that arrives while run() is suspended already sees it.
    m_running = true;
    Q_EMIT runningChanged(true);
    QPointer<InscriptionFormReceiptPrinter> self(this);
    co_await run();
    // This object may have been destroyed during the wait; its members and signals must not be
    // touched then.
    if (!self)
        co_return;
    m_running = false;
    Q_EMIT runningChanged(false);
}

// The order keeps numbers from being requested too early: the controller's check comes first, then
// the matricule, and the receipt number is requested only once the matricule step has passed.
QCoro::Task<void> InscriptionFormReceiptPrinter::run()
{
    QPointer<InscriptionApiController> controller = m_controller;
    if (!controller->ensureImprimerRecu())
        co_return;
    const std::optional<QString> matricule = co_await controller->ensureMatriculeForReceipt(true);
    if (!controller)
        co_return;
    const QString matriculeText = matricule.value_or(QString());
    // A missing matricule stops the print only when it is entered by hand; otherwise the receipt
    // goes on with an empty one.
    if (matriculeText.isEmpty() && controller->isMatriculeManuel())
        co_return;
    const std::optional<QString> numero = co_await controller->ensureNumeroRecuForReceipt(true);
    if (!controller)
        co_return;
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Local copies keep the callables alive while their tasks are suspended, even if a setter
    // replaces the members meanwhile.
    BrandingLoader loader = m_loader;
    Printer printer = m_printer;
    QPointer<WindowOverlay> spinner = showBlockingSpinner();
    QString failure;
    try {
        const ReceiptBranding branding = co_await loader();
        // Closed before printing starts, so the spinner does not cover anything the print step
        // shows.
        closeSpinner(spinner);
        if (!controller)
            co_return;
        // The form is read here, after the branding has loaded, while the matricule, number and
        // date are those obtained earlier.
        InscriptionReceiptInputs inputs = buildInputs(*controller, branding, matriculeText, numero, date);
        co_await printer(std::move(inputs));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("erreur inconnue");
    }
    // Needed when the loader throws, since the close inside the try block is then skipped; after a
    // normal load it does nothing.
    closeSpinner(spinner);
    if (!failure.isEmpty()) {
        UiPort::current().notifyFor(QStringLiteral("Impossible de générer/imprimer le reçu: ") + failure,
                                    QStringLiteral("Erreur"), WriteOutcome::Tone::Error, std::chrono::seconds(4));
    }
}

} // namespace app
