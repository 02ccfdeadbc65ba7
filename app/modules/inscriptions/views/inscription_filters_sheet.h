#pragma once

#include "app/widgets/bottom_sheet_frame.h"

#include <QPointer>
#include <QVariant>
#include <QVariantList>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace app {

class WindowOverlay;

// The enrolment list's filters sheet: cycle, class (of the chosen cycle)
// and group, a reload of the choices when they were missing, a reset and
// "Appliquer les filtres", which only closes it. It shows the values it is
// given and reports each choice at once; it keeps none of its own.
class InscriptionFiltersSheet : public BottomSheetFrame
{
    Q_OBJECT
public:
    explicit InscriptionFiltersSheet(QWidget *parent = nullptr);

    // Opens over `host`'s window at 60 % of its height, docked at the
    // bottom; a tap outside or a drag down closes it.
    static InscriptionFiltersSheet *open(QWidget *host);

    struct Values
    {
        std::optional<QString> cycle;
        std::optional<qint64> classe;
        std::optional<qint64> groupe;
        QVariantList classes;
        QVariantList groupes;
    };
    void setValues(const Values &values);
    // The reload button shows when the sheet opened without classes or groups.
    void setReloadShown(bool shown);
    void close();

    QComboBox *cycleChoice() const { return m_cycle; }
    QComboBox *classeChoice() const { return m_classe; }
    QComboBox *groupeChoice() const { return m_groupe; }
    QLabel *classeLabel() const { return m_classeLabel; }
    QLabel *groupeLabel() const { return m_groupeLabel; }
    QToolButton *reloadButton() const { return m_reload; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *applyButton() const { return m_apply; }

Q_SIGNALS:
    void cycleChosen(const std::optional<QString> &cycle);
    void classeChosen(std::optional<qint64> id);
    void groupeChosen(std::optional<qint64> id);
    void reloadRequested();
    void resetRequested();
    // A filter value that is no longer offered: cleared after the frame
    // when it still holds (the screen checks).
    void staleClasse(qint64 id);
    void staleGroupe(qint64 id);
    void closed();

private:
    void place(const QSize &window);
    void applyStyle();

    QPointer<WindowOverlay> m_overlay;
    QComboBox *m_cycle = nullptr;
    QComboBox *m_classe = nullptr;
    QComboBox *m_groupe = nullptr;
    QLabel *m_classeLabel = nullptr;
    QLabel *m_groupeLabel = nullptr;
    QLabel *m_cycleLabel = nullptr;
    QToolButton *m_reload = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_apply = nullptr;
    bool m_filling = false;
};

} // namespace app
