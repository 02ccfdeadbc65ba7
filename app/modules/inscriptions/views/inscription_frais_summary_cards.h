#pragma once

#include "app/data/models/frais_data.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;

namespace app {

// The amount cards of the computed fees (registration, tuition, supplies)
// and, when asked, the banner of the total to pay.
class InscriptionFraisSummaryCards : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        FraisData fraisData;
        QColor accentColor;
        // The form passes it only while an advance is paid.
        std::optional<double> avance;
        bool payerAvance = false;
        std::optional<double> fraisFournitureMontant;
        bool inclureFraisFourniture = false;
        bool showTotal = true;
    };

    // What the cards show, from the inputs.
    struct Figures {
        double inscriptionGross = 0;
        double inscriptionNet = 0;
        double scolariteGross = 0;
        double scolariteNet = 0;
        double scolariteDiscount = 0;
        double fourniture = 0;
        bool showFourniture = false;
        double total = 0;
    };
    static Figures figures(const Inputs &inputs);
    // Side by side at 480 with the supplies card, at 520 without.
    static bool sideBySide(bool withFourniture, int width);

    explicit InscriptionFraisSummaryCards(Inputs inputs, QWidget *parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    bool isSideBySide() const { return m_sideBySide; }
    QList<QWidget *> cards() const { return m_cards; }
    QWidget *totalBanner() const { return m_banner; }
    QLabel *totalTitle() const { return m_totalTitle; }
    QLabel *totalAmount() const { return m_totalAmount; }
    QWidget *advanceColumn() const { return m_advanceColumn; }
    QLabel *advanceAmount() const { return m_advanceAmount; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void arrange(int width);

    Inputs m_inputs;
    bool m_sideBySide = false;
    QWidget *m_cardArea = nullptr;
    QBoxLayout *m_cardLayout = nullptr;
    QList<QWidget *> m_cards;
    QWidget *m_banner = nullptr;
    QLabel *m_totalTitle = nullptr;
    QLabel *m_totalAmount = nullptr;
    QWidget *m_advanceColumn = nullptr;
    QLabel *m_advanceAmount = nullptr;
};

} // namespace app
