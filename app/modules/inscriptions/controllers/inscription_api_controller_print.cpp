#include "app/modules/inscriptions/controllers/inscription_api_controller.h"

#include "app/documents/receipts/inscription_receipt_service.h"
#include "app/modules/inscriptions/utils/inscription_saved_receipt.h"
#include "app/services/receipt_branding_loader/receipt_branding_loader.h"

#include <QDate>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <variant>

namespace app {

namespace {

// The progress shown while the details and the branding load: the kit's busy
// flag, which the screens cover with a spinner. It is lowered once, before
// the print facility opens or when a failure comes first.
class PrintProgress
{
public:
    explicit PrintProgress(InscriptionApiController *controller) : m_controller(controller)
    {
        m_controller->beginBusy();
    }
    ~PrintProgress() { close(); }
    void close()
    {
        if (m_open && m_controller)
            m_controller->endBusy();
        m_open = false;
    }

private:
    QPointer<InscriptionApiController> m_controller;
    bool m_open = true;
};

} // namespace

std::optional<QString> InscriptionApiController::displayableRecuRef(const QVariant &value)
{
    return InscriptionSavedReceipt::displayableRecuRef(value);
}

double InscriptionApiController::parseReceiptAmount(const QVariant &value)
{
    return InscriptionSavedReceipt::parseReceiptAmount(value);
}

QCoro::Task<void> InscriptionApiController::printReceipt(InscriptionReceiptInputs inputs) const
{
    if (m_receiptPrinter) {
        co_await m_receiptPrinter(std::move(inputs));
        co_return;
    }
    co_await InscriptionReceiptService().printReceiptFromForm(std::move(inputs));
}

QCoro::Task<void> InscriptionApiController::printInscriptionReceipt(QVariantMap item)
{
    if (m_isPrintingReceipt)
        co_return;
    if (!ensureImprimerRecu())
        co_return;
    const QString uuid = item.value(QStringLiteral("uuid")).toString().trimmed();
    if (uuid.isEmpty()) {
        ui().notify(QStringLiteral("Identifiant d'inscription manquant"), QStringLiteral("Erreur"),
                    WriteOutcome::Tone::Error);
        co_return;
    }

    const auto alive = guard();
    setIsPrintingReceipt(true);
    QString failure;
    {
        PrintProgress progress(this);
        try {
            const QVariantMap answer = co_await getInscriptionDetails(uuid);
            if (!alive)
                co_return;
            const QVariant data = answer.value(QStringLiteral("data"));
            if (!answer.value(QStringLiteral("success")).toBool() || data.typeId() != QMetaType::QVariantMap) {
                const QString message = answer.value(QStringLiteral("message")).toString();
                throw std::runtime_error(
                    (QStringLiteral("Exception: ")
                     + (message.isEmpty() ? QStringLiteral("Impossible de charger l'inscription") : message))
                        .toStdString());
            }
            auto built = InscriptionSavedReceipt::build(data.toMap(), item, QDate::currentDate());
            if (const auto *none = std::get_if<InscriptionSavedReceipt::Failure>(&built))
                throw std::runtime_error((QStringLiteral("Exception: ") + none->message).toStdString());
            InscriptionReceiptInputs inputs = std::get<InscriptionReceiptInputs>(std::move(built));
            inputs.branding = co_await ReceiptBrandingLoader::load();
            if (!alive)
                co_return;
            progress.close();
            co_await printReceipt(std::move(inputs));
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (!alive)
        co_return;
    setIsPrintingReceipt(false);
    if (!failure.isNull())
        ui().notifyFor(QStringLiteral("Impossible de générer/imprimer le reçu: ") + failure, QStringLiteral("Erreur"),
                       WriteOutcome::Tone::Error, std::chrono::seconds(4));
}

} // namespace app
