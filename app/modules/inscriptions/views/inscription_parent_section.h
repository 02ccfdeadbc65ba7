#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QBoxLayout;

namespace app {

class InscriptionApiController;
class PhoneNumberField;

// The first block of the enrolment form's information step: the parent's
// phone (whose complete number drives the controller's parent lookup), first
// and last name, and the parent-found chip while the controller holds a
// parent id. The fields are the controller's text controllers.
class InscriptionParentSection : public QWidget {
    Q_OBJECT
public:
    explicit InscriptionParentSection(InscriptionApiController *controller, QWidget *parent = nullptr);

    // The phone rule on the trimmed text: `errorKey` empty when valid;
    // `repaired` set when the text is to be replaced by its international
    // form (nine bare digits get "+224"). Messages for an invalid number
    // only while a step validation runs.
    struct PhoneCheck {
        QString errorKey;
        std::optional<QString> repaired;
    };
    static PhoneCheck checkPhone(const QString &text, bool validatingStep);

    // "phone_parent_<revision>_<country>": the phone input is made afresh
    // when it changes, and keeps the typing while it stays.
    static QString phoneIdentity(int revision, const QString &phoneText);

    // The international form the section reads a stored phone in: a text
    // without "+" or "00" and with at most nine digits is a Guinean national
    // number ("622123456" is "+224622123456", never an Indonesian one).
    static QString internationalForm(const QString &phoneText);

    // The step's validation of this section: the phone (repaired in place
    // when it can be) and both names; shows the messages, true when valid.
    // Without `validatingStep`, the controller's flag says whether a step
    // validation runs.
    bool validate(std::optional<bool> validatingStep = std::nullopt);

    PhoneNumberField *phoneField() const { return m_phone; }
    QLineEdit *prenomField() const { return m_prenom; }
    QLineEdit *nomField() const { return m_nom; }
    QLabel *prenomError() const { return m_prenomError; }
    QLabel *nomError() const { return m_nomError; }
    QLabel *foundChip() const { return m_found; }
    // True when the first and last names share one row.
    bool namesInOneRow() const { return m_namesInRow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildPhone();
    void onPhoneEdited();
    bool validatePhone(bool validatingStep);
    void showPhoneMessage(const QString &key);
    void refreshFound();
    void arrangeNames();

    InscriptionApiController *m_controller = nullptr;
    QWidget *m_phoneHolder = nullptr;
    PhoneNumberField *m_phone = nullptr;
    QString m_phoneIdentity;
    QString m_phoneMessage;
    QLineEdit *m_prenom = nullptr;
    QLineEdit *m_nom = nullptr;
    QLabel *m_prenomError = nullptr;
    QLabel *m_nomError = nullptr;
    QLabel *m_found = nullptr;
    QWidget *m_card = nullptr;
    QWidget *m_names = nullptr;
    QBoxLayout *m_namesLayout = nullptr;
    bool m_namesInRow = false;
};

} // namespace app
