#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace app {

class TextController;

// A labelled field of the account screens: icon of the set, hint, optional eye button
// that hides or shows the text, and an error line under it.
class AuthTextField : public QWidget {
    Q_OBJECT
public:
    AuthTextField(const QString &objectName, const QString &label, const QString &hint, const QString &iconName,
                  TextController *controller = nullptr, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QLabel *errorLabel() const { return m_error; }
    QString text() const;
    void setText(const QString &text);
    // Shows the eye button; pressing it calls `onToggle`.
    void setObscurable(std::function<void()> onToggle);
    void setObscured(bool obscured);
    // An error not coming from the form's rules (empty hides it).
    void setExternalError(const QString &text);

Q_SIGNALS:
    void edited(const QString &text);
    void submitted();

private:
    QLineEdit *m_edit;
    QLabel *m_error;
    QToolButton *m_eye = nullptr;
};

} // namespace app
