#pragma once

#include <QWidget>

class QPushButton;

namespace app {

class AppForm;
class AuthController;
class AuthTextField;

// "/change-password": current, new and confirmation. In forced mode (the
// server asked for the change) there is no way back until it succeeds.
class ChangePasswordView : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordView(QWidget *parent = nullptr);

    bool isForced() const { return m_forced; }
    AppForm *form() const { return m_form; }
    void submit();
    static bool forcedFromArguments(const QVariant &arguments);

private:
    AuthController *m_controller;
    bool m_forced;
    AppForm *m_form;
    AuthTextField *m_current;
    AuthTextField *m_new;
    AuthTextField *m_confirm;
    QPushButton *m_button;
};

} // namespace app
