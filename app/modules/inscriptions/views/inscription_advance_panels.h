#pragma once

#include <QColor>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class InscriptionApiController;
class InscriptionEcheanceAmountField;
class InscriptionMonthQuickActions;

// How the tuition is split: by months or by tranches, two joined segments.
class InscriptionModePaiementSection : public QFrame {
    Q_OBJECT
public:
    InscriptionModePaiementSection(InscriptionApiController &controller, const QColor &accentColor,
                                   QWidget *parent = nullptr);
    void refresh();
    QPushButton *moisSegment() const { return m_mois; }
    QPushButton *trancheSegment() const { return m_tranche; }

private:
    InscriptionApiController &m_controller;
    QColor m_accent;
    QPushButton *m_mois = nullptr;
    QPushButton *m_tranche = nullptr;
};

// One month or tranche of the advance: a marker and the name (a tap
// chooses or drops it), the paid caption, the maximum, and the amount paid
// now while it is chosen and has a maximum.
class InscriptionEcheanceTile : public QFrame {
    Q_OBJECT
public:
    struct State {
        QString key;
        QString name;
        QString caption;
        bool chosen = false;
        bool paid = false;
        double maximum = 0;
        double amount = 0;
    };
    InscriptionEcheanceTile(const QColor &accentColor, std::function<void()> onToggle,
                            std::function<void(const QString &key, const QString &text)> onAmount,
                            QWidget *parent = nullptr);
    void setState(const State &state);
    const State &state() const { return m_state; }
    InscriptionEcheanceAmountField *amountField() const { return m_field; }
    QPushButton *toggleButton() const { return m_toggle; }

Q_SIGNALS:
    // The amount field lost the focus: the owner shows the stored amount.
    void amountEditingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QColor m_accent;
    std::function<void(const QString &, const QString &)> m_onAmount;
    State m_state;
    bool m_styled = false;
    QPushButton *m_toggle = nullptr;
    QLabel *m_marker = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_paidCaption = nullptr;
    QLabel *m_caption = nullptr;
    QVBoxLayout *m_layout = nullptr;
    InscriptionEcheanceAmountField *m_field = nullptr;
};

// Whether an advance is paid now and which months or tranches it covers,
// with the amount of each, the advance field and the proposed minimum.
class InscriptionPaiementAvanceCard : public QFrame {
    Q_OBJECT
public:
    InscriptionPaiementAvanceCard(InscriptionApiController &controller, const QColor &accentColor,
                                  QWidget *parent = nullptr);
    void refresh();

    QPushButton *noSegment() const { return m_no; }
    QPushButton *yesSegment() const { return m_yes; }
    QLineEdit *avanceField() const { return m_avance; }
    // The tiles shown now, by instalment key.
    QMap<QString, InscriptionEcheanceTile *> tiles() const;
    InscriptionMonthQuickActions *monthBar() const { return m_monthBar; }

private:
    QWidget *buildMonthPicker();
    QWidget *buildTranchePicker();
    void refreshMonths();
    void refreshTranches();
    // Puts one tile per key in `grid`, keeping the tiles of the keys that
    // stay; the tiles' states are set by the caller.
    void syncTiles(QGridLayout *grid, QMap<QString, InscriptionEcheanceTile *> &tiles, const QStringList &keys,
                   const std::function<void(const QString &key)> &onToggle);

    InscriptionApiController &m_controller;
    QColor m_accent;
    QPushButton *m_no = nullptr;
    QPushButton *m_yes = nullptr;
    QWidget *m_advanceArea = nullptr;
    QLabel *m_noAdvanceHint = nullptr;
    QWidget *m_monthPicker = nullptr;
    QWidget *m_tranchePicker = nullptr;
    InscriptionMonthQuickActions *m_monthBar = nullptr;
    QLabel *m_monthsLoading = nullptr;
    QWidget *m_monthBox = nullptr;
    QGridLayout *m_monthGrid = nullptr;
    QMap<QString, InscriptionEcheanceTile *> m_monthTiles;
    QGridLayout *m_trancheGrid = nullptr;
    QMap<QString, InscriptionEcheanceTile *> m_trancheTiles;
    QLineEdit *m_avance = nullptr;
    QLabel *m_minimum = nullptr;
};

} // namespace app
