/*
 * Builds the password change page and runs the change through the shared AuthController. The
 * constructor first settles whether the change is forced, then lays out the page and registers a
 * validator for each input. `submit` validates, starts the request and, once it succeeds, leads to
 * the home route of the session. Loading state and password errors come back through signals of
 * the controller, which is looked up in the registry and not owned by the view.
 */
#include "app/modules/auth/views/change_password_view.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/modules/auth/services/password_change_requirement.h"
#include "app/modules/auth/views/widgets/auth_page_parts.h"
#include "app/modules/auth/views/widgets/auth_text_field.h"
#include "app/services/session/jwt_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

} // namespace

// Arguments that are not a map count as not forced, which covers a page opened without arguments.
// SignInDestination::after passes a map with `forced` set to true.
bool ChangePasswordView::forcedFromArguments(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return false;
    return AuthController::isExactlyTrue(arguments.toMap().value(QStringLiteral("forced")));
}

ChangePasswordView::ChangePasswordView(QWidget *parent)
    : QWidget(parent)
    , m_controller(ServiceRegistry::instance().find<AuthController>())
{
    // Settled before any widget is built, because the back button, the title, the subtitle and the
    // hint of the current password depend on it.
    const Router *router = Router::current();
    // A change still owed after a restart is forced as well.
    m_forced = (router && forcedFromArguments(router->arguments()))
               || PasswordChangeRequirement::isRequiredForCurrentUser();
    AuthPageParts::stylePage(this, QStringLiteral("change_password_view"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("change_password_bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#change_password_bar{background:{primary};}QLabel{color:{onPrimary};font-size:16px;"
                       "font-weight:600;}QPushButton{color:{onPrimary};border:none;font-size:18px;}")));
    auto *barRow = new QHBoxLayout(bar);
    // In forced mode the button is not created at all, so the bar offers no way out of the page.
    if (!m_forced) {
        auto *back = new QPushButton(bar);
        AppIcons::setButtonIcon(back, QStringLiteral("arrow-left"), QStringLiteral("onPrimary"), 22);
        back->setObjectName(QStringLiteral("change_password_back"));
        connect(back, &QPushButton::clicked, this, []() {
            if (auto *r = Router::current())
                r->back();
        });
        barRow->addWidget(back);
    }
    const QString title = m_forced ? t("auth_force_password_title") : t("auth_change_password_title");
    barRow->addWidget(new QLabel(title, bar), 1);
    root->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll, 1);
    // Created without a parent on purpose: setWidget below hands it to the scroll area, which then
    // owns it.
    m_form = new AppForm;
    m_form->setObjectName(QStringLiteral("change_password_form"));
    scroll->setWidget(m_form);
    auto *outer = new QHBoxLayout(m_form);
    auto *holder = new QWidget(m_form);
    // The form follows the width of the scroll area, while the content stops growing at 600
    // pixels.
    holder->setMaximumWidth(600);
    outer->addWidget(holder);
    auto *column = new QVBoxLayout(holder);
    column->setSpacing(14);

    column->addWidget(AppIcons::label(QStringLiteral("lock"), QStringLiteral("primary"), 44, holder), 0,
                      Qt::AlignHCenter);
    auto *big = new QLabel(title, holder);
    big->setObjectName(QStringLiteral("change_password_title"));
    big->setAlignment(Qt::AlignCenter);
    big->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-size:22px;font-weight:bold;")));
    column->addWidget(big);
    auto *sub = new QLabel(m_forced ? t("auth_force_password_subtitle") : t("auth_change_password_subtitle"), holder);
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    sub->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    column->addWidget(sub);

    auto *card = AuthPageParts::card(QStringLiteral("change_password_card"), holder);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    cardLayout->setSpacing(12);
    m_current = new AuthTextField(QStringLiteral("current_password_field"), t("auth_current_password"),
                                  m_forced ? t("auth_current_password_temp_hint") : t("auth_current_password_hint"),
                                  QStringLiteral("key"), nullptr, card);
    m_new = new AuthTextField(QStringLiteral("new_password_field"), t("auth_new_password"), t("auth_new_password_hint"),
                              QStringLiteral("lock"), nullptr, card);
    m_confirm = new AuthTextField(QStringLiteral("confirm_password_field"), t("auth_confirm_password"),
                                  t("auth_confirm_password_hint"), QStringLiteral("lock"), nullptr, card);
    for (AuthTextField *f : {m_current, m_new, m_confirm}) {
        QPointer<AuthTextField> field(f);
        // Each field gets its own flag. It is held by a shared_ptr because it must outlive this
        // loop pass and stay the same for every copy of the callback. It starts as true, so the
        // first click turns it to false and shows the text, and the second hides it again.
        auto hidden = std::make_shared<bool>(true);
        f->setObscurable([field, hidden]() {
            *hidden = !*hidden;
            if (field)
                field->setObscured(*hidden);
        });
        cardLayout->addWidget(f);
    }
    m_button = new QPushButton(t("auth_save_password"), card);
    m_button->setObjectName(QStringLiteral("change_password_submit"));
    m_button->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:12px;"
                       "padding:12px;font-weight:600;}QPushButton:disabled{background:{primaryMuted};}")));
    cardLayout->addWidget(m_button);
    column->addWidget(card);
    column->addStretch(1);

    // Validators answer the message to show, or an empty string when the value is accepted.
    m_form->addField(
        m_current, [this]() { return m_current->text().isEmpty() ? t("auth_current_password_required") : QString(); },
        m_current->errorLabel());
    m_form->addField(
        m_new,
        [this]() {
            const QString v = m_new->text();
            if (v.isEmpty())
                return t("auth_new_password_required");
            // Length is checked after emptiness, so an empty field gets its own message. Seven
            // characters are refused here, eight go on to the next check. QString counts UTF-16
            // units, so a character outside the basic plane counts as two.
            if (v.size() < 8)
                return t("auth_password_min_length");
            // Asked at validation time rather than captured, so the comparison uses what the
            // controller holds at that moment. Without a temporary password the check is skipped.
            const QString temporary = m_controller->temporaryPassword();
            if (!temporary.isEmpty() && v == temporary)
                return t("auth_password_not_default");
            return QString();
        },
        m_new->errorLabel());
    m_form->addField(
        m_confirm,
        [this]() {
            // Tested before the comparison, so that a blank confirmation is reported as missing
            // and not as a mismatch.
            if (m_confirm->text().isEmpty())
                return t("auth_confirm_password_required");
            if (m_confirm->text() != m_new->text())
                return t("auth_passwords_mismatch");
            return QString();
        },
        m_confirm->errorLabel());

    // Errors the controller reports for the password appear under the current password field. An
    // empty text is ignored here and leaves the field as it is.
    const auto showControllerError = [this](const QString &text) {
        if (!text.isEmpty())
            m_current->setExternalError(text);
    };
    // `this` is the context object, so the connection ends with the view even though the
    // controller belongs to the registry.
    connect(m_controller, &AuthController::passwordErrorChanged, this, showControllerError);
    const auto refresh = [this]() {
        const bool loading = m_controller->isLoading();
        m_button->setEnabled(!loading);
        m_button->setText(loading ? QStringLiteral("…") : t("auth_save_password"));
    };
    connect(m_controller, &AuthController::isLoadingChanged, this, refresh);
    connect(m_button, &QPushButton::clicked, this, &ChangePasswordView::submit);
    // The signal only reports changes, so the first state is set by hand; the controller may
    // already be loading when the page opens.
    refresh();
}

void ChangePasswordView::submit()
{
    // Loading is tested first, so a second call during a request neither validates again nor
    // starts another change. The test is needed besides the disabled button because `submit` is
    // public.
    if (m_controller->isLoading() || !m_form->validate())
        return;
    m_controller->clearErrors();
    // The view can be destroyed while the request is pending; the QPointer then reads as null.
    QPointer<ChangePasswordView> self(this);
    // The lambda captures nothing and takes its state as parameters. Parameters are copied into
    // the coroutine frame, whereas captures would live in `run`, which is gone once `submit`
    // returns while the coroutine may still be suspended.
    auto run = [](QPointer<ChangePasswordView> view, AuthController *controller, QString a, QString b,
                  QString c) -> QCoro::Task<void> {
        const bool changed = co_await controller->changePassword(a, b, c);
        // A failed change keeps the user on the page, and a page that is already gone must not
        // trigger a navigation.
        if (!changed || !view)
            co_return;
        auto *session = ServiceRegistry::instance().findOrNull<JwtApiService>();
        const QString home = session ? session->homeRoute() : QStringLiteral("/home");
        if (auto *router = Router::current())
            router->offAllNamed(home);
    };
    // The returned task is dropped: a QCoro task starts at once and runs to its end without being
    // awaited.
    run(self, m_controller, m_current->text(), m_new->text(), m_confirm->text());
}

} // namespace app
