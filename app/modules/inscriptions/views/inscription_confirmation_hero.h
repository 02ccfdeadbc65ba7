/*
 * Declares the gradient header frame, whose constructor builds all its content; the two accessors
 * then give access to the labels.
 */
#pragma once

#include <QColor>
#include <QFrame>

#include <optional>

class QLabel;

namespace app {

// The coloured header of the confirmation step.
class InscriptionConfirmationHero : public QFrame {
    Q_OBJECT
public:
    InscriptionConfirmationHero(const QColor &accentColor, const std::optional<QString> &subtitle,
                                QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }

private:
    // Both labels are children of the frame, which deletes them.
    QLabel *m_title;
    QLabel *m_subtitle;
};

} // namespace app
