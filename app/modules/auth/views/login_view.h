#pragma once

#include <QCoroTask>

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace app {

class AppForm;
class AuthBrandPanel;
class AuthController;
class AuthTextField;
class PhoneNumberField;

// "/login": e-mail or phone number and password; all state is the shared
// AuthController's. From 600 px wide a brand panel stands beside the form.
class LoginView : public QWidget {
    Q_OBJECT
public:
    explicit LoginView(QWidget *parent = nullptr);

    AppForm *form() const { return m_form; }
    // Checks the form, then hands the typed values to the controller;
    // nothing while the controller is busy.
    QCoro::Task<void> submit();
    bool isWideLayout() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLayout();
    void refreshMode();
    void refreshLoading();

    AuthController *m_controller;
    AppForm *m_form;
    AuthBrandPanel *m_brand;
    QWidget *m_narrowHeader;
    QWidget *m_wideHeader;
    QLabel *m_cardTitle;
    QLabel *m_notice;
    QPushButton *m_emailToggle;
    QPushButton *m_phoneToggle;
    QStackedWidget *m_identifier;
    AuthTextField *m_email;
    PhoneNumberField *m_phone;
    AuthTextField *m_password;
    QPushButton *m_button;
};

} // namespace app
