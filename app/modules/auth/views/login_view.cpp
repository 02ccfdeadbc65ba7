/*
 * Builds the sign-in page for e-mail or phone and drives it from the shared AuthController. The
 * inputs work on text controllers owned elsewhere, so `submit` only validates and lets the
 * controller sign in without passing values. Changes of method, loading state and password
 * visibility are requested from the controller and applied when its signals come back. The
 * constructor creates every widget once; `applyLayout`, `refreshMode` and `refreshLoading` then
 * only switch visibility, page, text and style, and each is called once at the end to set the
 * first state.
 */
#include "app/modules/auth/views/login_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/modules/auth/views/widgets/auth_brand_panel.h"
#include "app/modules/auth/views/widgets/auth_page_parts.h"
#include "app/modules/auth/views/widgets/auth_text_field.h"
#include "app/services/session/jwt_api_service.h"
#include "app/widgets/phone_number_field.h"
#include "app/widgets/app_form.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/text_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

QString loginPrimaryButtonSheet()
{
    return StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:12px;padding:12px;"
                       "font-size:15px;font-weight:600;}QPushButton:disabled{background:{primaryMuted};}"));
}

// Shared by the forgotten password link and the school request link, so that both keep the same
// look.
QString loginLinkSheet()
{
    return StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{color:{primary};border:none;background:transparent;font-weight:600;}"));
}

} // namespace

LoginView::LoginView(QWidget *parent)
    : QWidget(parent)
    , m_controller(ServiceRegistry::instance().find<AuthController>())
{
    AuthPageParts::stylePage(this, QStringLiteral("login_view"));
    m_brand = new AuthBrandPanel(
        QStringLiteral("Tavelo"), QStringLiteral("Gestion scolaire simplifiée"),
        {AuthBrandPanel::Feature{QStringLiteral("school"), QStringLiteral("Gestion simplifiée des étudiants")},
         AuthBrandPanel::Feature{QStringLiteral("notes"), QStringLiteral("Suivi des notes et évaluations")},
         AuthBrandPanel::Feature{QStringLiteral("calendar"), QStringLiteral("Planification des cours")},
         AuthBrandPanel::Feature{QStringLiteral("cloud-off"), QStringLiteral("Utilisation sans internet")}},
        this);
    const AuthPageParts::Panes panes =
        AuthPageParts::brandAndForm(this, m_brand, QStringLiteral("login_scroll"), QStringLiteral("login_form"));
    panes.root->setSpacing(0);
    m_form = panes.form;
    auto *column = AuthPageParts::centredColumn(m_form);
    column->setSpacing(16);
    column->addStretch(1);

    // Both headings are built up front, and `applyLayout` shows exactly one of them. Crossing the
    // width limit therefore creates and deletes nothing.
    m_narrowHeader = AuthPageParts::heading(m_form, 90, QStringLiteral("Tavelo"), 28,
                                            QStringLiteral("Connectez-vous pour continuer"), true);
    column->addWidget(m_narrowHeader);
    m_wideHeader = AuthPageParts::heading(m_form, 0, QStringLiteral("Connexion"), 26,
                                          QStringLiteral("Connectez-vous pour accéder à votre compte"), true);
    column->addWidget(m_wideHeader);

    auto *card = AuthPageParts::card(QStringLiteral("login_card"), m_form);
    card->setMaximumWidth(460);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(22, 22, 22, 22);
    cardLayout->setSpacing(12);
    // Left without text here, because the wording depends on the width and is set by
    // `applyLayout`.
    m_cardTitle = new QLabel(card);
    m_cardTitle->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-size:18px;font-weight:bold;")));
    cardLayout->addWidget(m_cardTitle);
    // Why the last session ended on its own (expired, account blocked).
    m_notice = new QLabel(card);
    m_notice->setObjectName(QStringLiteral("login_session_notice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#login_session_notice{color:{warning};background:{warningContainer};border:1px solid "
                       "{warningBorder};border-radius:10px;padding:10px;font-size:13px;}")));
    cardLayout->addWidget(m_notice);
    // An empty notice hides the label altogether, so its border and padding do not leave an empty
    // box in the card.
    const auto showNotice = [this](const QString &notice) {
        m_notice->setText(notice);
        m_notice->setVisible(!notice.isEmpty());
    };
    JwtApiService *session = ServiceRegistry::instance().findOrNull<JwtApiService>();
    // The notice may have been set before this page existed, so the current one is shown at once
    // and the signal covers later changes. Without a session service the label stays hidden.
    showNotice(session ? session->signInNotice() : QString());
    if (session)
        connect(session, &JwtApiService::signInNoticeChanged, m_notice, showNotice);
    auto *caption = new QLabel(QStringLiteral("Méthode de connexion"), card);
    caption->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:12px;")));
    cardLayout->addWidget(caption);

    auto *toggle = new QWidget(card);
    toggle->setObjectName(QStringLiteral("login_method_toggle"));
    toggle->setAttribute(Qt::WA_StyledBackground);
    toggle->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("#login_method_toggle{background:{border};border-radius:12px;}")));
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(4, 4, 4, 4);
    m_emailToggle = new QPushButton(QStringLiteral("Email"), toggle);
    m_emailToggle->setObjectName(QStringLiteral("login_toggle_email"));
    m_phoneToggle = new QPushButton(QStringLiteral("Téléphone"), toggle);
    m_phoneToggle->setObjectName(QStringLiteral("login_toggle_phone"));
    toggleRow->addWidget(m_emailToggle);
    toggleRow->addWidget(m_phoneToggle);
    cardLayout->addWidget(toggle);
    // `toggleLoginMethod` flips the current method, so it is called only when the other one is
    // active. Without the test, a click on "Email" while e-mail is already selected would switch
    // to phone. The phone button mirrors this.
    connect(m_emailToggle, &QPushButton::clicked, this, [this]() {
        if (m_controller->isPhoneLogin())
            m_controller->toggleLoginMethod();
    });
    connect(m_phoneToggle, &QPushButton::clicked, this, [this]() {
        if (!m_controller->isPhoneLogin())
            m_controller->toggleLoginMethod();
    });

    m_identifier = new QStackedWidget(card);
    auto *emailPage = new QWidget(m_identifier);
    emailPage->setObjectName(QStringLiteral("email_fields"));
    auto *ep = new QVBoxLayout(emailPage);
    ep->setContentsMargins(0, 0, 0, 0);
    // The field is given the controller's own text object instead of keeping a separate one, as
    // are the phone and password fields.
    m_email = new AuthTextField(QStringLiteral("login_email_field"), QStringLiteral("Email"),
                                QStringLiteral("Entrez votre adresse email"), QStringLiteral("mail"),
                                m_controller->emailController(), emailPage);
    ep->addWidget(m_email);
    auto *phonePage = new QWidget(m_identifier);
    phonePage->setObjectName(QStringLiteral("phone_fields"));
    auto *pp = new QVBoxLayout(phonePage);
    pp->setContentsMargins(0, 0, 0, 0);
    m_phone = new PhoneNumberField(QStringLiteral("login_phone_field"), m_controller->phoneController(), phonePage);
    pp->addWidget(m_phone);
    // The order of the pages matters: `refreshMode` selects them by index, 0 for e-mail and 1 for
    // phone.
    m_identifier->addWidget(emailPage);
    m_identifier->addWidget(phonePage);
    cardLayout->addWidget(m_identifier);
    // The complete number is handed to the controller separately, in addition to the text
    // controller the field was given.
    connect(m_phone, &PhoneNumberField::numberChanged, this,
            [this](const QString &full) { m_controller->setFullPhoneNumber(full); });
    // `m_password` is created only in the next statement. The lambda captures `this` and reads the
    // member when the signal fires, so the order works; capturing the pointer itself here would
    // not.
    connect(m_email, &AuthTextField::submitted, this, [this]() { m_password->edit()->setFocus(); });

    m_password = new AuthTextField(QStringLiteral("login_password_field"), QStringLiteral("Mot de passe"),
                                   QStringLiteral("Entrez votre mot de passe"), QStringLiteral("lock"),
                                   m_controller->passwordController(), card);
    // The click does not change the field directly. It asks the controller, whose signal then
    // updates the field, so the two cannot drift apart. The signal only reports changes, hence the
    // initial call to `setObscured`.
    m_password->setObscurable([this]() { m_controller->togglePasswordVisibility(); });
    m_password->setObscured(m_controller->obscurePassword());
    connect(m_controller, &AuthController::obscurePasswordChanged, m_password, &AuthTextField::setObscured);
    // The lambda drops the task that `submit` returns; the QCoro coroutine has already started and
    // runs on without it.
    connect(m_password, &AuthTextField::submitted, this, [this]() { submit(); });
    cardLayout->addWidget(m_password);

    auto *forgot = new QPushButton(QStringLiteral("Mot de passe oublié ?"), card);
    forgot->setObjectName(QStringLiteral("login_forgot_password"));
    forgot->setStyleSheet(loginLinkSheet());
    forgot->setCursor(Qt::PointingHandCursor);
    // The router is looked up at the click and may be absent, in which case the link does nothing.
    connect(forgot, &QPushButton::clicked, this, []() {
        if (auto *router = Router::current())
            router->toNamed(QStringLiteral("/forgot-password"));
    });
    cardLayout->addWidget(forgot, 0, Qt::AlignRight);

    m_button = new QPushButton(card);
    m_button->setObjectName(QStringLiteral("login_button"));
    m_button->setStyleSheet(loginPrimaryButtonSheet());
    AppIcons::setButtonIcon(m_button, QStringLiteral("login"), QStringLiteral("onPrimary"), 18);
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, [this]() { submit(); });
    cardLayout->addWidget(m_button);
    column->addWidget(card, 0, Qt::AlignHCenter);

    auto *registerCard = new QWidget(m_form);
    registerCard->setObjectName(QStringLiteral("login_register_card"));
    registerCard->setAttribute(Qt::WA_StyledBackground);
    registerCard->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("#login_register_card{background:{border};border-radius:12px;}")));
    auto *rr = new QHBoxLayout(registerCard);
    auto *noAccount = new QLabel(QStringLiteral("Pas de compte?"), registerCard);
    noAccount->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    rr->addWidget(noAccount);
    auto *request = new QPushButton(QStringLiteral("Demander une école"), registerCard);
    request->setObjectName(QStringLiteral("login_register_link"));
    request->setStyleSheet(loginLinkSheet());
    connect(request, &QPushButton::clicked, this, [this]() { m_controller->goToRegister(); });
    rr->addWidget(request);
    column->addWidget(registerCard, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The e-mail and phone fields are both registered for good, and each validator accepts
    // anything while the other method is active. Otherwise the empty field on the hidden page
    // would block the sign-in. With phone selected, for example, an empty e-mail passes here and
    // only the number and the password are checked.
    m_form->addField(
        m_email,
        [this]() {
            if (m_controller->isPhoneLogin())
                return QString();
            return AuthController::validateEmail(m_email->text()).value_or(QString());
        },
        m_email->errorLabel());
    m_form->addField(
        m_phone,
        [this]() {
            if (!m_controller->isPhoneLogin())
                return QString();
            // The check receives the field's composition rather than plain text, and it runs on
            // the controller instance, unlike the static checks for e-mail and password.
            return m_controller->validateRequiredPhone(m_phone->composition()).value_or(QString());
        },
        m_phone->errorLabel());
    // Needed for both methods, so this validator does not look at the selected one.
    m_form->addField(
        m_password, [this]() { return AuthController::validatePassword(m_password->text()).value_or(QString()); },
        m_password->errorLabel());

    connect(m_controller, &AuthController::isPhoneLoginChanged, this, &LoginView::refreshMode);
    connect(m_controller, &AuthController::isLoadingChanged, this, &LoginView::refreshLoading);
    // These calls use widgets created throughout the constructor and must stay after them. They
    // also pick up a method or a loading state the controller already had before this page was
    // opened.
    refreshMode();
    refreshLoading();
    applyLayout();
}

bool LoginView::isWideLayout() const
{
    // Measured on the width of the page, so the layout follows the window and not the device.
    return ResponsiveLayout::isAtLeastTablet(width());
}

void LoginView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// Brings the width-dependent parts into line in one place. On a wide page the brand panel appears
// with the wide heading, and the card title describes the fields; on a narrow one the panel is
// hidden, the compact heading takes over and the card itself is titled as the sign-in.
void LoginView::applyLayout()
{
    const bool wide = isWideLayout();
    m_brand->setVisible(wide);
    m_narrowHeader->setVisible(!wide);
    m_wideHeader->setVisible(wide);
    m_cardTitle->setText(wide ? QStringLiteral("Informations de connexion") : QStringLiteral("Connexion"));
}

void LoginView::refreshMode()
{
    const bool phone = m_controller->isPhoneLogin();
    // With phone login active this shows page 1 and gives the phone button the filled style; with
    // e-mail it shows page 0 and the styles swap. Both buttons are restyled each time, so the one
    // left behind loses its highlight.
    m_identifier->setCurrentIndex(phone ? 1 : 0);
    const QString on = StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:10px;"
                       "padding:8px;font-weight:600;}"));
    const QString off
        = StyleSheetBuilder::themed(QStringLiteral("QPushButton{background:transparent;color:{textLabel};border:none;"
                                                   "border-radius:10px;padding:8px;}"));
    m_emailToggle->setStyleSheet(phone ? off : on);
    m_phoneToggle->setStyleSheet(phone ? on : off);
}

void LoginView::refreshLoading()
{
    // The state is read from the controller instead of a signal argument, so the constructor can
    // call this as well.
    const bool loading = m_controller->isLoading();
    m_button->setEnabled(!loading);
    m_button->setText(loading ? QStringLiteral("…") : QStringLiteral("Se connecter"));
}

} // namespace app

namespace app {

// Reached from the button and from the password field. Both guards come before the only await, and
// no member of the view is used after it, so the page may disappear while the sign-in is running.
QCoro::Task<void> LoginView::submit()
{
    // The password field can still submit while the button is disabled, so a running sign-in has
    // to be caught here too.
    if (m_controller->isLoading())
        co_return;
    // A refused form stops before the controller is called, so no sign-in starts with invalid
    // input.
    if (!m_form->validate())
        co_return;
    co_await m_controller->submitLogin();
}

} // namespace app
