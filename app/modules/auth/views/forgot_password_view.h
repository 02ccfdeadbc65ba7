#pragma once

#include <QWidget>

class QPushButton;

namespace app {

class AppForm;
class AuthBrandPanel;
class AuthController;
class AuthTextField;

// "/forgot-password": the e-mail address of the account that gets a reset code.
class ForgotPasswordView : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordView(QWidget *parent = nullptr);
    AuthTextField *emailField() const { return m_email; }
    void submit();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AuthController *m_controller;
    AuthBrandPanel *m_brand;
    AppForm *m_form;
    AuthTextField *m_email;
    QPushButton *m_button;
};

} // namespace app
