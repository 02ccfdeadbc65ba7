#pragma once

#include "app/data/models/eleve.h"
#include "app/modules/eleves/views/eleve_row_menu.h"
#include "app/modules/eleves/views/eleve_selection_marks.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QToolButton;

namespace app {

// One student as a card: a strip in the avatar colour, the avatar, the
// name with its incomplete and transferred chips and the status pill; the
// parent and phone lines beside the menu; a footer with the class and
// group, the matricule and the view and edit buttons. A tap on the card
// asks for the details.
class EleveCard : public QFrame
{
    Q_OBJECT
public:
    EleveCard(const Eleve &eleve, const EleveListRights &rights, const EleveSelectionMarks &marks = {},
              QWidget *parent = nullptr);

    const Eleve &eleve() const { return m_eleve; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *statusPill() const { return m_status; }
    QLabel *parentLine() const { return m_parent; }
    QLabel *phoneLine() const { return m_phone; }
    QLabel *classLine() const { return m_classe; }
    QLabel *matriculeLine() const { return m_matricule; }
    QToolButton *incompleteChip() const { return m_incomplete; }
    QLabel *transferChip() const { return m_transfer; }
    QToolButton *viewButton() const { return m_view; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *menuButton() const { return m_menu; }
    QCheckBox *selectionBox() const { return m_select; }
    QList<EleveRowMenu::Entry> menuEntries() const { return EleveRowMenu::cardEntries(m_eleve, m_rights); }

Q_SIGNALS:
    void activated();
    void viewRequested();
    void editRequested();
    void menuChosen(const QString &value);
    void selectionToggled();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildIdentity();
    QWidget *buildContacts();
    QWidget *buildFooter();
    void openMenu();
    void applyStyle();

    Eleve m_eleve;
    EleveListRights m_rights;
    EleveSelectionMarks m_marks;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_parent = nullptr;
    QLabel *m_phone = nullptr;
    QLabel *m_classe = nullptr;
    QLabel *m_matricule = nullptr;
    QToolButton *m_incomplete = nullptr;
    QLabel *m_transfer = nullptr;
    QToolButton *m_view = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_menu = nullptr;
    QCheckBox *m_select = nullptr;
};

} // namespace app
