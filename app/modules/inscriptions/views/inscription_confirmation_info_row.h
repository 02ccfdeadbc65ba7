#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace app {

// One label and value line; nothing at all for a blank value.
class InscriptionConfirmationInfoRow : public QWidget {
    Q_OBJECT
public:
    InscriptionConfirmationInfoRow(const QString &icon, const QString &label, const QString &value,
                                   QWidget *parent = nullptr);

    // False for a blank value: the row shows nothing.
    bool isShown() const { return m_shown; }
    QLabel *labelText() const { return m_label; }
    QLabel *valueText() const { return m_value; }

private:
    bool m_shown;
    QLabel *m_label = nullptr;
    QLabel *m_value = nullptr;
};

} // namespace app
