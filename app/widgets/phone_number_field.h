#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace app {

class TextController;

// An international phone field: country (flag and dial code, Guinea first
// selected) and the national digits. Every edit reports "+", the dial code
// and the digits as typed; choosing another country empties the digits.
class PhoneNumberField : public QWidget {
    Q_OBJECT
public:
    PhoneNumberField(const QString &objectName, TextController *digits, QWidget *parent = nullptr);

    QString dialCode() const;
    QString iso() const;
    void setIso(const QString &iso);
    // "+", dial code, digits as typed.
    QString composition() const;
    QLineEdit *edit() const { return m_edit; }
    QComboBox *countryBox() const { return m_country; }
    QLabel *errorLabel() const { return m_error; }
    // The text above the field ("Numéro de téléphone" by default).
    void setCaption(const QString &caption);
    // A red asterisk after the caption.
    void setRequired(bool required);
    // The message under the field, the box outlined in red while one shows;
    // empty hides it.
    void setErrorText(const QString &message);
    QString errorText() const;

Q_SIGNALS:
    // The composed number after an edit; empty after a change of country.
    void numberChanged(const QString &full);

private:
    QComboBox *m_country;
    QLineEdit *m_edit;
    QLabel *m_error;
    QLabel *m_caption;
    QLabel *m_required = nullptr;
    QWidget *m_box = nullptr;
    TextController *m_digits;
};

} // namespace app
