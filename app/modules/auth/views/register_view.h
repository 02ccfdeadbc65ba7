#pragma once

#include <QCoroTask>

#include "app/core/constants/responsive_layout.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

class AppForm;
class AuthBrandPanel;
class AuthController;
class AuthTextField;
class PhoneNumberField;

// "/register": a visitor asks for a new establishment. Two panes from 600
// logical pixels (brand panel and form), one column below.
class RegisterView : public QWidget {
    Q_OBJECT
public:
    explicit RegisterView(QWidget *parent = nullptr);

    bool isWideLayout() const { return ResponsiveLayout::isAtLeastTablet(width()); }
    AppForm *form() const { return m_form; }
    // Checks the form, then hands the typed values to the controller;
    // nothing while the controller is busy.
    QCoro::Task<void> submit();
    QPushButton *submitButton() const { return m_submit; }
    AuthTextField *schoolNameField() const { return m_schoolName; }
    AuthTextField *contactField() const { return m_contact; }
    AuthTextField *emailField() const { return m_email; }
    PhoneNumberField *phoneField() const { return m_phone; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLayout();
    void refreshLoading();

    AuthController *m_controller;
    AuthBrandPanel *m_brand;
    QWidget *m_narrowHeader;
    QWidget *m_wideHeader;
    AppForm *m_form;
    AuthTextField *m_schoolName;
    AuthTextField *m_contact;
    AuthTextField *m_email;
    PhoneNumberField *m_phone;
    QPushButton *m_submit;
};

} // namespace app
