#pragma once

#include "app/modules/eleves/views/eleve_filter_values.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace app {

class EleveFilterSwitch;
class FlowLayout;

// The filter bar of the students list's header: the parent chip while a
// parent filter holds, then the two switches (full-width tiles up to the
// phone width, small switches side by side above it), the reset while any
// filter holds, the identity-card sheet of the filtered list and the
// spreadsheet import, each for those allowed.
class EleveFilterBar : public QFrame
{
    Q_OBJECT
public:
    struct Tools
    {
        bool canAfficher = false;
        bool canCreer = false;
        bool downloadingCards = false;
        bool importing = false;
    };

    explicit EleveFilterBar(QWidget *parent = nullptr);

    void setValues(const EleveFilterValues &values, const Tools &tools, double windowWidth);

    QFrame *parentChip() const { return m_chip; }
    QLabel *parentChipText() const { return m_chipText; }
    // The switches of the form in force.
    EleveFilterSwitch *hasPhotoSwitch() const;
    EleveFilterSwitch *incompleteSwitch() const;
    bool compactSwitches() const { return m_compact; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *cardsButton() const { return m_cards; }
    QPushButton *importButton() const { return m_import; }
    QLabel *importBusy() const { return m_importBusy; }

Q_SIGNALS:
    void parentClearRequested();
    void hasPhotoToggled(bool on);
    void incompleteToggled(bool on);
    void resetRequested();
    void cardsRequested();
    void importRequested();

private:
    void applyStyle();

    QFrame *m_chip = nullptr;
    QLabel *m_chipText = nullptr;
    QWidget *m_tiles = nullptr;
    EleveFilterSwitch *m_photoTile = nullptr;
    EleveFilterSwitch *m_incompleteTile = nullptr;
    EleveFilterSwitch *m_photoCompact = nullptr;
    EleveFilterSwitch *m_incompleteCompact = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_cards = nullptr;
    QPushButton *m_import = nullptr;
    QLabel *m_importBusy = nullptr;
    bool m_compact = false;
};

} // namespace app
