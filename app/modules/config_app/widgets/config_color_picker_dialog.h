#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace app {

// The colour picker of a colour field: a preview of the colour as it was
// when opened, the twenty swatches (a tap writes one and closes) and a
// hexadecimal entry that writes a valid "#RRGGBB" as soon as it is typed.
// What was written stays however it closes; there is no cancel.
class ConfigColorPickerDialog : public QDialog {
    Q_OBJECT
public:
    ConfigColorPickerDialog(const QString &value, std::function<void(const QString &)> write, bool narrow,
                            QWidget *parent = nullptr);

    QLineEdit *hexEntry() const { return m_hex; }

private:
    QLineEdit *m_hex;
};

} // namespace app
