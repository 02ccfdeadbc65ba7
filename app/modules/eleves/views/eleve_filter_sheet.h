#pragma once

#include "app/modules/eleves/views/eleve_filter_values.h"
#include "app/widgets/bottom_sheet_frame.h"

#include <QVariant>
#include <QVariantList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class EleveFilterSwitch;
class WindowOverlay;

// The students list's filters sheet: status, the parent or tutor found by
// phone, cycle, class (of the chosen cycle), group, and the two switches;
// a reload of the choices when they were missing, a reset, and "apply",
// which closes it and asks for one more reload. It shows the values it is
// given and reports each choice; it keeps none of its own.
class EleveFilterSheet : public BottomSheetFrame
{
    Q_OBJECT
public:
    explicit EleveFilterSheet(QWidget *parent = nullptr);

    // Opens the sheet over `host`'s window: 70 % of its height, docked at
    // the bottom; a tap outside or a swipe down closes it.
    static EleveFilterSheet *open(QWidget *host);

    // `reloadShown`: the classes or the groups were missing when it opened.
    void setValues(const EleveFilterValues &values, const QVariantList &classes, const QVariantList &groupes,
                   bool searchingParent);
    void setReloadShown(bool shown);
    void setParentPhone(const QString &text);
    // Without it (a parent's own session) the parent section is not shown.
    void setParentSectionShown(bool shown);
    QWidget *parentSection() const { return m_parentSection; }
    // Closes the overlay it is on (if any).
    void close();

    QComboBox *statusChoice() const { return m_status; }
    QComboBox *cycleChoice() const { return m_cycle; }
    QComboBox *classeChoice() const { return m_classe; }
    QComboBox *groupeChoice() const { return m_groupe; }
    QLabel *classeLabel() const { return m_classeLabel; }
    QLabel *groupeLabel() const { return m_groupeLabel; }
    QLineEdit *parentPhoneField() const { return m_phone; }
    QPushButton *parentSearchButton() const { return m_search; }
    QPushButton *parentClearButton() const { return m_clear; }
    QLabel *parentActiveNote() const { return m_active; }
    QToolButton *reloadButton() const { return m_reload; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *applyButton() const { return m_apply; }
    EleveFilterSwitch *hasPhotoSwitch() const { return m_photo; }
    EleveFilterSwitch *incompleteSwitch() const { return m_incomplete; }
    WindowOverlay *overlay() const { return m_overlay; }

Q_SIGNALS:
    void statusChosen(const QString &filtre);
    // An empty text: every cycle.
    void cycleChosen(const QString &cycle);
    // An invalid value: every class (group).
    void classeChosen(const QVariant &id);
    void groupeChosen(const QVariant &id);
    void hasPhotoToggled(bool on);
    void incompleteToggled(bool on);
    void parentPhoneEdited(const QString &text);
    void parentSearchRequested();
    void parentClearRequested();
    void reloadRequested();
    void resetRequested();
    // After the sheet closed.
    void applyRequested();

private:
    void place(const QSize &window);
    void applyStyle();

    WindowOverlay *m_overlay = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_cycle = nullptr;
    QComboBox *m_classe = nullptr;
    QComboBox *m_groupe = nullptr;
    QLabel *m_classeLabel = nullptr;
    QLabel *m_groupeLabel = nullptr;
    QWidget *m_parentSection = nullptr;
    QLineEdit *m_phone = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_clear = nullptr;
    QLabel *m_active = nullptr;
    QToolButton *m_reload = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_apply = nullptr;
    EleveFilterSwitch *m_photo = nullptr;
    EleveFilterSwitch *m_incomplete = nullptr;
};

} // namespace app
