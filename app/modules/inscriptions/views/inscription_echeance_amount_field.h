#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace app {

// The amount paid now on one month or tranche of the advance. The owner
// keeps the amounts: every edit goes to it as the raw text, and the owner's
// amount comes back through `setInputs` without ever replacing what is
// being typed (a focused field keeps its text; the stored amount shows once
// the focus has left and the owner rebuilds). The owner gives the field its
// identity as object name ("mois_<month>" or the tranche key).
class InscriptionEcheanceAmountField : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString echeanceKey;
        double montantEcheance = 0;
        double montantMax = 0;
        std::function<void(const QString &text)> onMontantChanged;
    };

    explicit InscriptionEcheanceAmountField(Inputs inputs, QWidget *parent = nullptr);

    // The owner's rebuild: same key, the text follows the amount after the
    // frame unless the field has the focus; another key, it follows it after
    // the frame whatever the focus.
    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    // Plain rounded digits above 0, else the empty text.
    static QString format(double amount);
    // The caption under the field: "max 750000 GNF"; empty for no maximum.
    static QString maxCaption(double montantMax);

    // The owners' parsing of the text, one rule for the form and the batch:
    // none when it does not read (nothing is stored), 0 for an empty text,
    // negatives at 0, capped at a positive maximum.
    static std::optional<double> parseForOwner(const QString &text, double montantMax);

    QLineEdit *edit() const { return m_edit; }
    QLabel *caption() const { return m_caption; }

private:
    void scheduleTextSync(const QString &text, bool force);

    Inputs m_inputs;
    QLineEdit *m_edit = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_caption = nullptr;
};

} // namespace app
