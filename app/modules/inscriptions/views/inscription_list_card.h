#pragma once

#include <QFrame>
#include <QVariantMap>

class QLabel;
class QToolButton;

namespace app {

class InscriptionAvatar;

// One enrolment as a card: avatar (photo when the row has one), name,
// cycle pill, parent name and phone, class, group and matricule, and the
// actions the rights of the moment allow (decided when the card is built).
class InscriptionListCard : public QFrame
{
    Q_OBJECT
public:
    struct Rights
    {
        bool afficher = false;
        bool imprimer = false;
        bool modifier = false;
    };

    InscriptionListCard(const QVariantMap &item, const Rights &rights, QWidget *parent = nullptr);

    InscriptionAvatar *avatar() const { return m_avatar; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *cycleLabel() const { return m_cycle; }
    QLabel *parentLabel() const { return m_parent; }
    QLabel *phoneLabel() const { return m_phone; }
    QLabel *classLabel() const { return m_classe; }
    QLabel *matriculeLabel() const { return m_matricule; }
    QToolButton *detailsButton() const { return m_details; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *receiptButton() const { return m_receipt; }

Q_SIGNALS:
    // A tap elsewhere on the card (only when it may show details).
    void activated();
    void detailsRequested();
    void editRequested();
    void receiptRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Rights m_rights;
    QColor m_color;
    InscriptionAvatar *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_cycle = nullptr;
    QLabel *m_parent = nullptr;
    QLabel *m_phone = nullptr;
    QLabel *m_classe = nullptr;
    QLabel *m_matricule = nullptr;
    QToolButton *m_details = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_receipt = nullptr;
};

} // namespace app
