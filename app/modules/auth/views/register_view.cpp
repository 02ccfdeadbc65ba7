/*
 * Builds the school request form and sends it through the shared AuthController. The constructor
 * lays out the page, ties the fields to the controller's text controllers and registers four of
 * them with the form for checking. Typed text travels through the controller, so submit() passes
 * no values along: it looks at the busy flag, then checks the form, then awaits the request. The
 * isLoadingChanged signal comes back to refreshLoading(), which locks the button, while
 * resizeEvent() lets applyLayout() swap the headings and the brand panel.
 */
#include "app/modules/auth/views/register_view.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/modules/auth/views/widgets/auth_brand_panel.h"
#include "app/modules/auth/views/widgets/auth_page_parts.h"
#include "app/modules/auth/views/widgets/auth_text_field.h"
#include "app/widgets/phone_number_field.h"
#include "app/widgets/app_form.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Wrapping lets a long text grow in height instead of forcing its column wider. The parent owns
// the returned label.
QLabel *label(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}

// The colour is written as {primary}, which Qt style sheets do not know, so the text has to pass
// through themed() before it reaches setStyleSheet().
QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    return label(
        text,
        StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-size:15px;font-weight:bold;margin-top:6px;")),
        parent);
}

} // namespace

// The registry must already hold an AuthController, because the pointer is used from the first
// statement on. The widgets are created in the order in which they stand in the column. The form
// rules and the loading connection follow at the end, since they need the fields and the button to
// exist.
RegisterView::RegisterView(QWidget *parent)
    : QWidget(parent)
    , m_controller(ServiceRegistry::instance().find<AuthController>())
{
    m_controller->onInit();
    AuthPageParts::stylePage(this, QStringLiteral("register_view"));
    m_brand = new AuthBrandPanel(
        QStringLiteral("Tavelo"), QStringLiteral("Gestion scolaire simplifiée"),
        {AuthBrandPanel::Feature{QStringLiteral("school"), QStringLiteral("Gestion simplifiée des étudiants")},
         AuthBrandPanel::Feature{QStringLiteral("notes"), QStringLiteral("Suivi des notes et évaluations")},
         AuthBrandPanel::Feature{QStringLiteral("calendar"), QStringLiteral("Planification des cours")},
         AuthBrandPanel::Feature{QStringLiteral("bell"), QStringLiteral("Notifications en temps réel")}},
        this);
    const AuthPageParts::Panes panes = AuthPageParts::brandAndForm(this, m_brand, QStringLiteral("register_scroll"),
                                                                   QStringLiteral("register_form"));
    panes.root->setSpacing(0);
    m_form = panes.form;
    auto *column = AuthPageParts::centredColumn(m_form);
    column->setSpacing(14);

    // Both headings join the column here and applyLayout() hides one of them, so a change of width
    // needs no rebuilding of the column.
    m_narrowHeader = AuthPageParts::heading(m_form, 80, QStringLiteral("Demander votre école"), 24,
                                            QStringLiteral("Soumettez une demande de création d'établissement"), true);
    column->addWidget(m_narrowHeader);
    m_wideHeader = AuthPageParts::heading(m_form, 0, QStringLiteral("Demander votre école"), 26,
                                          QStringLiteral("Renseignez les informations de votre établissement. "
                                                         "L'équipe BRINDEL validera votre demande."),
                                          false);
    column->addWidget(m_wideHeader);

    auto *card = AuthPageParts::card(QStringLiteral("register_card"), m_form);
    card->setMaximumWidth(520);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(22, 22, 22, 22);
    cl->setSpacing(10);
    cl->addWidget(sectionTitle(QStringLiteral("Informations de l'établissement"), card));
    // A star in a label goes with a rule registered further down. A field that becomes required
    // needs both the star and an addField() call, or the form accepts it empty.
    m_schoolName = new AuthTextField(QStringLiteral("register_school_name"), QStringLiteral("Nom de l'établissement *"),
                                     QStringLiteral("Ex: Collège Les Palmiers"), QStringLiteral("school"),
                                     m_controller->schoolNameController(), card);
    cl->addWidget(m_schoolName);
    // Each word starts with a capital, as names of establishments do.
    connect(m_schoolName->edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // QLineEdit emits textEdited for typing and not for setText(), so writing the corrected
        // text back does not start this handler again. A letter is raised at index 0 or after
        // white space: "collège les palmiers" becomes "Collège Les Palmiers", while the é in
        // "l'école" stays small, as an apostrophe is not a space. Other letters keep the case in
        // which they were typed.
        QString out = text;
        for (int i = 0; i < out.size(); ++i) {
            if (out.at(i).isLetter() && (i == 0 || out.at(i - 1).isSpace()))
                out[i] = out.at(i).toUpper();
        }
        if (out != text) {
            // Setting the text of a line edit moves its cursor to the end, which would disturb a
            // user correcting the middle of the name. QChar::toUpper() gives one character for
            // one, so the length is unchanged and the saved position still fits.
            const int cursor = m_schoolName->edit()->cursorPosition();
            m_schoolName->setText(out);
            m_schoolName->edit()->setCursorPosition(cursor);
        }
    });
    // Address, head count, role and message are held in local pointers, as no rule or accessor
    // needs them later. Their text reaches the request through the controller.
    auto *address = new AuthTextField(QStringLiteral("register_address"), QStringLiteral("Adresse"),
                                      QStringLiteral("Quartier, commune, ville"), QStringLiteral("map-pin"),
                                      m_controller->addressController(), card);
    cl->addWidget(address);
    auto *students = new AuthTextField(QStringLiteral("register_students"),
                                       QStringLiteral("Nombre approximatif d'élèves"), QStringLiteral("Ex: 250"),
                                       QStringLiteral("users"), m_controller->studentsController(), card);
    // This steers the keyboard an input method offers; it does not filter what is typed on a
    // physical one.
    students->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    cl->addWidget(students);
    cl->addWidget(sectionTitle(QStringLiteral("Contact responsable"), card));
    m_contact = new AuthTextField(QStringLiteral("register_contact_name"), QStringLiteral("Nom du contact *"),
                                  QStringLiteral("Nom et prénom du responsable"), QStringLiteral("user"),
                                  m_controller->nameController(), card);
    cl->addWidget(m_contact);
    auto *role = new AuthTextField(QStringLiteral("register_role"), QStringLiteral("Fonction"),
                                   QStringLiteral("Ex: Directeur, Fondateur, Promoteur"), QStringLiteral("briefcase"),
                                   m_controller->roleDemandeurController(), card);
    cl->addWidget(role);
    m_email = new AuthTextField(QStringLiteral("register_email"), QStringLiteral("Email *"),
                                QStringLiteral("Email de contact"), QStringLiteral("mail"),
                                m_controller->emailController(), card);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    cl->addWidget(m_email);
    cl->addWidget(label(QStringLiteral("Téléphone *"),
                        StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-weight:600;")), card));
    m_phone = new PhoneNumberField(QStringLiteral("register_phone"), m_controller->phoneController(), card);
    m_phone->edit()->setPlaceholderText(QStringLiteral("Numéro de contact"));
    // The phone number takes a second path: besides the text controller, the full number reported
    // by the field is stored in the controller on each change.
    connect(m_phone, &PhoneNumberField::numberChanged, this,
            [this](const QString &full) { m_controller->setFullPhoneNumber(full); });
    cl->addWidget(m_phone);
    auto *message = new AuthTextField(QStringLiteral("register_message"), QStringLiteral("Message (optionnel)"),
                                      QStringLiteral("Précisez vos besoins ou votre contexte"),
                                      QStringLiteral("message"), m_controller->messageController(), card);
    cl->addWidget(message);
    column->addWidget(card, 0, Qt::AlignHCenter);

    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("register_submit"));
    m_submit->setMinimumHeight(50);
    m_submit->setMaximumWidth(520);
    AppIcons::setButtonIcon(m_submit, QStringLiteral("send"), QStringLiteral("onPrimary"), 18);
    m_submit->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:12px;"
                       "font-weight:bold;font-size:15px;}")));
    // The returned task is dropped on purpose here: a QCoro task starts at once and runs on to its
    // end without anyone holding it.
    connect(m_submit, &QPushButton::clicked, this, [this]() { submit(); });
    column->addWidget(m_submit, 0, Qt::AlignHCenter);
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *loginCard = new QWidget(m_form);
    loginCard->setObjectName(QStringLiteral("register_login_card"));
    loginCard->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object, so the background and radius stay on the card and do not
    // spread to the label and button inside it.
    loginCard->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("#register_login_card{background:{border};border-radius:12px;}")));
    auto *lr = new QHBoxLayout(loginCard);
    lr->addStretch(1);
    lr->addWidget(label(QStringLiteral("Vous avez déjà un compte?"),
                        StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")), loginCard));
    auto *signIn = new QPushButton(QStringLiteral("Se connecter"), loginCard);
    signIn->setObjectName(QStringLiteral("register_login_link"));
    signIn->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:transparent;border:none;color:{primary};font-weight:bold;}")));
    connect(signIn, &QPushButton::clicked, this, [this]() { m_controller->goToLogin(); });
    lr->addWidget(signIn);
    lr->addStretch(1);
    column->addWidget(loginCard, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // A validator yields a message or nothing, and value_or() turns nothing into an empty string,
    // meaning no error. The lambdas read the field when the form runs them, so they see the text
    // of that moment.
    m_form->addField(
        m_schoolName, [this]() { return AuthController::validateSchoolName(m_schoolName->text()).value_or(QString()); },
        m_schoolName->errorLabel());
    m_form->addField(
        m_contact, [this]() { return AuthController::validateContactName(m_contact->text()).value_or(QString()); },
        m_contact->errorLabel());
    m_form->addField(
        m_email, [this]() { return AuthController::validateEmail(m_email->text()).value_or(QString()); },
        m_email->errorLabel());
    // Unlike the three static rules above, this one is asked of the controller object and judges
    // the field's composition() instead of a plain text.
    m_form->addField(
        m_phone, [this]() { return m_controller->validateRequiredPhone(m_phone->composition()).value_or(QString()); },
        m_phone->errorLabel());

    connect(m_controller, &AuthController::isLoadingChanged, this, &RegisterView::refreshLoading);
    // The signal reports changes, not the present state, and the button has no caption until this
    // first call.
    refreshLoading();
    applyLayout();
}

// width() already holds the new size when the event arrives, so applyLayout() can work from the
// widget itself.
void RegisterView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

// One flag decides all three, so the two headings cannot show together: wide gives the brand panel
// and m_wideHeader, narrow gives m_narrowHeader alone.
void RegisterView::applyLayout()
{
    const bool wide = isWideLayout();
    m_brand->setVisible(wide);
    m_narrowHeader->setVisible(!wide);
    m_wideHeader->setVisible(wide);
}

void RegisterView::refreshLoading()
{
    const bool loading = m_controller->isLoading();
    m_submit->setEnabled(!loading);
    m_submit->setText(loading ? QStringLiteral("…") : QStringLiteral("Envoyer la demande"));
}

} // namespace app

namespace app {

// The busy test comes first, so a second call during a running request neither sends again nor
// shows form errors. No member is used after the await, so the view may be gone by then; code
// added there would need a guard such as QPointer.
QCoro::Task<void> RegisterView::submit()
{
    if (m_controller->isLoading())
        co_return;
    if (!m_form->validate())
        co_return;
    co_await m_controller->submitSchoolRequest();
}

} // namespace app
