#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace app {

// A titled card grouping the rows of the confirmation step. It takes the
// children and the optional trailing widget as its own.
class InscriptionConfirmationSection : public QFrame {
    Q_OBJECT
public:
    InscriptionConfirmationSection(const QString &title, const QString &icon, const QColor &accentColor,
                                   const QList<QWidget *> &children, QWidget *trailing = nullptr,
                                   QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QVBoxLayout *body() const { return m_body; }

private:
    QLabel *m_title;
    QVBoxLayout *m_body;
};

} // namespace app
