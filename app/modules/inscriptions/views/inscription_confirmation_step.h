#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace app {

class InscriptionApiController;
class InscriptionFormReceiptPrinter;

// The last step of the enrolment form: a read-only recap (identity,
// programme, fees and discounts, advance and instalments, payment means),
// the amount paid now and, outside edit mode, the receipt printed from the
// form. Rebuilt from the controller whenever a value it shows changes.
class InscriptionConfirmationStep : public QWidget {
    Q_OBJECT
public:
    explicit InscriptionConfirmationStep(InscriptionApiController *controller, QWidget *parent = nullptr);

    // Builds the recap again from the controller's values.
    void refresh();

    // The amount paid now: in edit mode the controller's amount left to
    // collect; otherwise registration + advance + chosen supplies.
    static double payNowAmount(const InscriptionApiController &controller);
    // The recap's advance: with "OUI" the text's digits, else the computed
    // advance, else 0.
    static double recapAdvance(const InscriptionApiController &controller);
    static QStringList trancheChipTexts(const InscriptionApiController &controller);
    static QString compteNom(const InscriptionApiController &controller, std::optional<qint64> id);
    static QString apiExterneNom(std::optional<qint64> id, const QList<QVariantMap> &accounts);

    InscriptionFormReceiptPrinter *receiptPrinter() const { return m_printer; }
    // Null in edit mode or without the print right.
    QPushButton *printButton() const { return m_print; }
    QWidget *content() const { return m_content; }

private:
    void scheduleRefresh();

    QPointer<InscriptionApiController> m_controller;
    InscriptionFormReceiptPrinter *m_printer = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
    QPushButton *m_print = nullptr;
    bool m_refreshScheduled = false;
};

} // namespace app
