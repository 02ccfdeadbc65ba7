/*
 * Builds the page that asks for an e-mail address and hands it to the shared AuthController to
 * request a reset code. The button and the field's own submit signal both end in `submit`, which
 * validates before it calls the controller. Loading state and e-mail errors return through
 * controller signals, so the view itself waits for nothing. The brand panel beside the form comes
 * and goes with the width of the page.
 */
#include "app/modules/auth/views/forgot_password_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/modules/auth/views/widgets/auth_brand_panel.h"
#include "app/modules/auth/views/widgets/auth_page_parts.h"
#include "app/modules/auth/views/widgets/auth_text_field.h"
#include "app/widgets/app_form.h"
#include "app/widgets/app_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

ForgotPasswordView::ForgotPasswordView(QWidget *parent)
    : QWidget(parent)
    , m_controller(ServiceRegistry::instance().find<AuthController>())
{
    AuthPageParts::stylePage(this, QStringLiteral("forgot_password_view"));
    // Created before the form because `brandAndForm` places both, and `resizeEvent` relies on it
    // later.
    m_brand = new AuthBrandPanel(QStringLiteral("TAVELO"), QStringLiteral("Réinitialisation de mot de passe sécurisée"),
                                 {}, this);
    m_form = AuthPageParts::brandAndForm(this, m_brand).form;
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // This stretch and the equal one at the end of the column share the spare height, which keeps
    // the content vertically centred.
    column->addStretch(1);
    auto *title = new QLabel(QStringLiteral("Mot de passe oublié ?"), m_form);
    title->setObjectName(QStringLiteral("forgot_password_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-size:24px;font-weight:bold;")));
    column->addWidget(title);
    auto *line = new QLabel(QStringLiteral("Entrez votre adresse email et nous vous enverrons un code de "
                                           "réinitialisation (OTP) par email."),
                            m_form);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    column->addWidget(line);

    auto *card = AuthPageParts::card(QStringLiteral("forgot_password_card"), m_form);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    m_email = new AuthTextField(QStringLiteral("forgot_email_field"), QStringLiteral("Email"),
                                QStringLiteral("Entrez votre adresse email"), QStringLiteral("mail"), nullptr, card);
    cardLayout->addWidget(m_email);
    m_button = new QPushButton(card);
    m_button->setObjectName(QStringLiteral("forgot_password_submit"));
    m_button->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:12px;"
                       "padding:12px;font-weight:600;}QPushButton:disabled{background:{primaryMuted};}")));
    cardLayout->addWidget(m_button);
    column->addWidget(card);
    auto *back = new QPushButton(QStringLiteral("Retour à la connexion"), m_form);
    back->setObjectName(QStringLiteral("forgot_password_back"));
    back->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("QPushButton{color:{primary};border:none;background:transparent;}")));
    connect(back, &QPushButton::clicked, this, []() {
        if (auto *r = Router::current())
            r->back();
    });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // `validateEmail` answers an optional message; value_or turns "no error" into the empty string
    // that stands for an accepted value.
    m_form->addField(
        m_email, [this]() { return AuthController::validateEmail(m_email->text()).value_or(QString()); },
        m_email->errorLabel());
    // Typing drops an e-mail error the controller still holds, so that a message about the
    // previous address does not stay. Without such an error the setter is not called on each
    // keystroke.
    connect(m_email, &AuthTextField::edited, this, [this]() {
        if (!m_controller->emailError().isEmpty())
            m_controller->setEmailError(QString());
    });
    // Connected straight to the field, so an empty text is passed on as well and not only a new
    // message.
    connect(m_controller, &AuthController::emailErrorChanged, m_email, &AuthTextField::setExternalError);
    // The button was created without a label; the direct call at the end of the constructor gives
    // it the first one.
    const auto refresh = [this]() {
        const bool loading = m_controller->isLoading();
        m_button->setEnabled(!loading);
        m_button->setText(loading ? QStringLiteral("…") : QStringLiteral("Envoyer"));
    };
    connect(m_controller, &AuthController::isLoadingChanged, this, refresh);
    connect(m_button, &QPushButton::clicked, this, &ForgotPasswordView::submit);
    // This path does not go through the button, so disabling the button does not block it;
    // `submit` checks the loading state itself.
    connect(m_email, &AuthTextField::submitted, this, &ForgotPasswordView::submit);
    refresh();
}

void ForgotPasswordView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The decision uses the width of this page, not of the screen, so a narrow window on a large
    // display hides the panel too.
    m_brand->setVisible(ResponsiveLayout::isAtLeastTablet(width()));
}

// Does nothing while a request runs or when the address is refused. Errors of the previous attempt
// are cleared before the new request, so that they cannot be taken for its result. The view uses
// none of its members after the last call, so it may be closed while the request is pending.
void ForgotPasswordView::submit()
{
    if (m_controller->isLoading() || !m_form->validate())
        return;
    m_controller->clearErrors();
    m_controller->requestPasswordReset(m_email->text());
}

} // namespace app
