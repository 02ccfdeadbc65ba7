#pragma once

#include "app/data/models/receipt_branding.h"
#include "app/documents/receipts/inscription_receipt_inputs.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>

namespace app {

class InscriptionApiController;

// The receipt printed from the enrolment form before it is saved: the
// matricule and receipt number are obtained first (and stay in the form
// for the save), the paid lines come from the advance and the chosen
// supplies, the school's branding is loaded behind a progress layer, then
// the receipt service prints it. A press while a print runs is ignored, so
// one press gives one print and one receipt number.
class InscriptionFormReceiptPrinter : public QObject {
    Q_OBJECT
public:
    using BrandingLoader = std::function<QCoro::Task<ReceiptBranding>()>;
    using Printer = std::function<QCoro::Task<void>(InscriptionReceiptInputs)>;

    explicit InscriptionFormReceiptPrinter(InscriptionApiController *controller, QObject *parent = nullptr);

    // The branding and print steps (the loader and the receipt service by
    // default).
    void setBrandingLoader(BrandingLoader loader) { m_loader = std::move(loader); }
    void setPrinter(Printer printer) { m_printer = std::move(printer); }

    bool isRunning() const { return m_running; }
    // The print button's action; completes when the print is done or
    // given up.
    QCoro::Task<void> print();

    // What the receipt shows, from the form's values.
    static InscriptionReceiptInputs buildInputs(const InscriptionApiController &controller,
                                                const ReceiptBranding &branding, const QString &matricule,
                                                const std::optional<QString> &numeroRecu, const QString &date);
    // The advance as the receipt reads it: the trimmed text as a number,
    // else the computed advance, else 0.
    static double receiptAdvance(const InscriptionApiController &controller);

Q_SIGNALS:
    void runningChanged(bool running);

private:
    QCoro::Task<void> run();

    QPointer<InscriptionApiController> m_controller;
    BrandingLoader m_loader;
    Printer m_printer;
    bool m_running = false;
};

} // namespace app
