#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace app {

// A titled row of pills (months, tranches); nothing without items.
class InscriptionConfirmationChipList : public QWidget {
    Q_OBJECT
public:
    InscriptionConfirmationChipList(const QString &title, const QStringList &items, const QColor &accentColor,
                                    QWidget *parent = nullptr);

    bool isShown() const { return m_shown; }

private:
    bool m_shown = false;
};

} // namespace app
