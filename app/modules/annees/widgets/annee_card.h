#pragma once

#include "app/data/models/annee.h"

#include <QFrame>
#include <QList>

class QLabel;
class QPushButton;

namespace app {

class AnneeTrancheBar;

// One school year of the years screen: its name and status, how tuition is
// paid (the months, the instalments with their shares or an equal estimate)
// and its actions. Built anew from the year at each drawing; compact on a
// phone, the two payment blocks side by side on a desktop.
class AnneeCard : public QFrame {
    Q_OBJECT
public:
    struct Rights
    {
        bool edit = false;
        bool remove = false;
    };

    AnneeCard(const Annee &annee, int windowWidth, Rights rights, QWidget *parent = nullptr);

    // 25 gives "25 %", 12.5 "12.5 %", 33.333 "33.3 %".
    static QString formatPercent(double value);
    // The shares drawn: the stored ones, else an equal split of the count
    // held within 1 to 12.
    static QList<double> sharesShown(const Annee &annee);

    bool isCompact() const { return m_compact; }
    bool blocksSideBySide() const { return m_sideBySide; }
    QWidget *monthsBlock() const { return m_monthsBlock; }
    QWidget *tranchesBlock() const { return m_tranchesBlock; }
    AnneeTrancheBar *trancheBar() const { return m_bar; }
    QPushButton *activateButton() const { return m_activate; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void activateRequested();
    void editRequested();
    void deleteRequested();

private:
    QWidget *identityBand(const Annee &annee);
    QWidget *paymentBand(const Annee &annee);
    QWidget *actionBand(const Annee &annee, Rights rights);
    QWidget *modalityBlock(const QString &objectName, const QColor &colour, const QString &icon, const QString &title,
                           const QString &subtitle, QWidget *content);
    QWidget *monthsBreakdown(const Annee &annee, const QColor &colour);
    QWidget *tranchesBreakdown(const Annee &annee, const QColor &colour);
    QPushButton *actionButton(const QString &objectName, const QColor &colour, const QString &icon,
                              const QString &label, bool iconOnly);

    bool m_compact = false;
    bool m_sideBySide = false;
    bool m_current = false;
    QWidget *m_monthsBlock = nullptr;
    QWidget *m_tranchesBlock = nullptr;
    AnneeTrancheBar *m_bar = nullptr;
    QPushButton *m_activate = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace app
