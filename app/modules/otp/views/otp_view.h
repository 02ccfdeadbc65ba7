#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

class CustomButton;
class OtpController;
class OtpInputField;
class ResponsiveLayout;

// "/otp": the code for a telephone number, the resend countdown, verify and
// help. The same sections in a narrow column, a 600 card and an 800 card.
class OtpView : public QWidget {
    Q_OBJECT
public:
    // Deployment settings of the help dialog; unset shows "—".
    static QString supportPhoneSetting() { return QStringLiteral("support/phone"); }
    static QString supportEmailSetting() { return QStringLiteral("support/email"); }

    explicit OtpView(OtpController *controller = nullptr, QWidget *parent = nullptr);

    static QString formatTime(int seconds);

    ResponsiveLayout *layoutSwitch() const { return m_responsive; }
    // The sections of the layout on display.
    QWidget *current() const;
    OtpInputField *codeField() const;
    // The help dialog; the caller runs it.
    QWidget *makeHelpDialog();

private:
    struct Column {
        QWidget *root = nullptr;
        QLabel *phone = nullptr;
        QLabel *note = nullptr;
        QWidget *waiting = nullptr;
        QLabel *countdown = nullptr;
        QWidget *resendBox = nullptr;
        CustomButton *verify = nullptr;
        OtpInputField *field = nullptr;
    };

    Column buildColumn(int maxWidth, bool indentButton);
    void refresh();

    OtpController *m_controller;
    ResponsiveLayout *m_responsive = nullptr;
    QList<Column> m_columns;
};

} // namespace app
