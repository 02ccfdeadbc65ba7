/*
 * Shows the modal form for creating or editing an account and keeps it in step with the
 * controller's UserForm. The static open runs a coroutine that puts the dialog in an overlay,
 * waits for it to end and then resets a form left open. The constructor builds the header,
 * sections and footer, binding the inputs to the form on the way, and then connects the signals
 * that refresh roles, assignments and buttons. Submitting validates first and then hands over to
 * the controller; the dialog goes away when the form reports that it closed. The builders must run
 * before the refresh methods, which use the widgets they create.
 */
#include "app/modules/users/views/user_form_dialog.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/users/controllers/user_form.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/modules/users/widgets/assignment_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Two fields side by side from this window width.
constexpr int kFormTwoFieldsWidth = 560;

// Picks the translation key for the title. Users mode leaves the switch and takes the last return,
// so it doubles as the fallback: Parents with edit false gives "parents_new", Users with edit true
// gives "users_edit_title".
QString formTitleKey(UsersMode mode, bool edit)
{
    switch (mode) {
    case UsersMode::Enseignants:
        return edit ? QStringLiteral("enseignants_edit_title") : QStringLiteral("enseignants_new");
    case UsersMode::Parents:
        return edit ? QStringLiteral("parents_edit_title") : QStringLiteral("parents_new");
    case UsersMode::Users:
        break;
    }
    return edit ? QStringLiteral("users_edit_title") : QStringLiteral("users_new");
}

QString formSubtitleKey(UsersMode mode, bool edit)
{
    // Editing is tested before the mode, because one subtitle serves every mode there; only
    // creation has a text per mode.
    if (edit)
        return QStringLiteral("users_edit_form_subtitle");
    switch (mode) {
    case UsersMode::Enseignants:
        return QStringLiteral("enseignants_form_subtitle");
    case UsersMode::Parents:
        return QStringLiteral("parents_form_subtitle");
    case UsersMode::Users:
        break;
    }
    return QStringLiteral("users_form_subtitle");
}

// Turns the classes into panel items in the order they came: id text, name and cycle. A class
// without a cycle gets an empty third text instead of being left out.
QList<AssignmentPanel::Item> classItemsOf(const QList<Classe> &classes)
{
    QList<AssignmentPanel::Item> items;
    for (const Classe &classe : classes)
        items.append({UserForm::itemId(classe.id), classe.nom, classe.cycle.value_or(QString())});
    return items;
}

// Same conversion for groups, which have no cycle to show, so their third text is always empty.
QList<AssignmentPanel::Item> groupItemsOf(const QList<Groupe> &groupes)
{
    QList<AssignmentPanel::Item> items;
    for (const Groupe &groupe : groupes)
        items.append({UserForm::itemId(groupe.id), groupe.nom, QString()});
    return items;
}

} // namespace

// Desktop is tested first, so what is neither desktop nor mobile falls into the middle step.
// Teachers get more room in each step. On mobile the limit is a share of the window: at 400
// pixels, 384 for a teacher and 380 for the others.
double UserFormDialog::maxWidthFor(UsersApiController &controller, int windowWidth)
{
    const bool teacher = controller.mode() == UsersMode::Enseignants;
    if (ResponsiveLayout::isDesktop(windowWidth))
        return teacher ? 880 : 560;
    if (!ResponsiveLayout::isMobile(windowWidth))
        return teacher ? 780 : 480;
    return windowWidth * (teacher ? 0.96 : 0.95);
}

// Starts the dialog and returns without waiting for it. The coroutine lambda captures nothing and
// takes its data as parameters, because parameters are copied into the coroutine frame while the
// temporary lambda object is gone once this statement ends. A capture used after the co_await
// would dangle.
void UserFormDialog::open(UsersApiController &controller, bool isEdit, QWidget *window)
{
    // Any widget of a window may be passed; it is reduced to its top-level window. Without one the
    // default host is used, and if that is null too the width counts as 0.
    QWidget *host = window ? window->window() : WindowOverlay::defaultHost();
    const int width = host ? host->width() : 0;
    [](QPointer<UsersApiController> c, bool edit, QPointer<QWidget> on, double maxWidth) -> QCoro::Task<void> {
        if (!c)
            co_return;
        AppFormDialog::Options options;
        options.maxWidth = maxWidth;
        // No outer padding, so that the coloured header reaches the dialog's edges; header, body
        // and footer each set their own margins.
        options.padding = QMargins();
        options.barrierDismissible = false;
        UsersApiController *controller = c.data();
        // Kept as a named local, so it lives in the coroutine frame until the dialog call has
        // finished.
        const std::function<QWidget *(QWidget *)> builder = [controller, edit](QWidget *overlay) -> QWidget * {
            return new UserFormDialog(*controller, edit, overlay);
        };
        QWidget *shownOn = on.data();
        // The dialog can stay up for a long time and the controller may be destroyed meanwhile, so
        // `c` is tested again after this wait. A form that is still submitting is left as it is,
        // since its save has not finished.
        co_await showAppFormDialog(builder, options, shownOn);
        // However it closed, the form does not stay open behind it.
        if (c && c->form()->isOpen() && !c->form()->isSubmitting())
            c->resetForm();
    }(QPointer<UsersApiController>(&controller), isEdit, QPointer<QWidget>(host), maxWidthFor(controller, width));
}

// `m_overlay` stays null when `overlay` is not a WindowOverlay, and the code that uses it tests
// for that. `m_wide` is decided once, here: an overlay 560 wide gives two columns, 559 gives one,
// and no overlay counts as wide. Resizing the window later does not rearrange the fields.
UserFormDialog::UserFormDialog(UsersApiController &controller, bool isEdit, QWidget *overlay)
    : AppForm(nullptr)
    , m_controller(&controller)
    , m_overlay(qobject_cast<WindowOverlay *>(overlay))
    , m_edit(isEdit)
    , m_wide(!overlay || overlay->width() >= kFormTwoFieldsWidth)
{
    setObjectName(QStringLiteral("user_form_dialog"));
    UserForm *form = controller.form();
    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("user_form_body"));
    auto *sections = new QVBoxLayout(body);
    sections->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    sections->setSpacing(space.md);

    auto *identity = new QWidget(body);
    auto *names = new QGridLayout(identity);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(space.sm);
    names->addWidget(field(UserForm::kNom, "users_lastname", true, {}), 0, 0);
    // The second name goes to row 0, column 1 when wide and to row 1, column 0 when narrow.
    names->addWidget(field(UserForm::kPrenom, "users_firstname", true, {}), m_wide ? 0 : 1, m_wide ? 1 : 0);
    sections->addWidget(buildSection(QStringLiteral("user"), t("users_section_profile_title"), identity));

    auto *contact = new QWidget(body);
    auto *contactGrid = new QGridLayout(contact);
    contactGrid->setContentsMargins(0, 0, 0, 0);
    contactGrid->setSpacing(space.sm);
    // Also decides whether the address is marked as required, and whether the phone and email
    // inputs get their restrictions below.
    const bool users = controller.mode() == UsersMode::Users;
    // Side by side on a wide window, one under the other otherwise.
    const int span = m_wide ? 2 : 1;
    contactGrid->addWidget(field(UserForm::kEmail, "users_email", true, {}), 0, 0);
    contactGrid->addWidget(field(UserForm::kTelephone, "users_phone", true, QStringLiteral("Ex: 622 00 00 00")),
                           m_wide ? 0 : 1, m_wide ? 1 : 0);
    // Row 2 suits both layouts: a narrow form has the phone in row 1, a wide one leaves that row
    // empty. The span makes the address as wide as the fields above it.
    contactGrid->addWidget(field(UserForm::kAdresse, "users_address", users, {}), 2, 0, 1, span);
    // Without a profession no input is created, so editor() and errorLabel() return null for that
    // name.
    if (form->hasProfession())
        contactGrid->addWidget(field(UserForm::kProfession, "users_profession", false, {}), 3, 0, 1, span);
    sections->addWidget(buildSection(QStringLiteral("phone"), t("users_contact_info"), contact));
    sections->addWidget(buildSection(QStringLiteral("shield"), t("users_system_info"), buildSystem()));
    column->addWidget(body);
    column->addWidget(buildFooter());

    // Both editors exist in every mode, as field() registered them above. The pattern covers the
    // whole text, so "+224 622-00" can be typed while the letter in "622a" is refused. It also
    // matches an empty text, so it does not make the phone mandatory.
    if (!users) {
        // The phone takes digits, "+", spaces and "-" only.
        m_editors.value(UserForm::kTelephone)
            ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+\\s-]*")), this));
        // Only a hint to on-screen keyboards and other input methods; it does not check what is
        // typed.
        m_editors.value(UserForm::kEmail)->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    }

    // This is how the dialog disappears after a successful save: nothing in submit() closes it.
    // With `this` as context the connection ends with the dialog, while the form belongs to the
    // controller and lives on.
    connect(form, &UserForm::openChanged, this, [this](bool open) {
        if (!open)
            closeOwn();
    });
    // New lists and new selections both go through the same refresh, which pushes the complete
    // state into the panels each time.
    connect(form, &UserForm::listsChanged, this, &UserFormDialog::syncAssignments);
    connect(form, &UserForm::selectionChanged, this, &UserFormDialog::syncAssignments);
    connect(form, &FormController::submittingChanged, this, &UserFormDialog::syncSubmitting);
    connect(&controller, &UsersApiController::rolesChanged, this, &UserFormDialog::fillRoles);
    connect(form, &UserForm::roleChanged, this, &UserFormDialog::fillRoles);
    // The signals above only report later changes, so the current state is drawn once by hand.
    // This has to come after buildSystem() and buildFooter(), because syncSubmitting() uses both
    // footer buttons without a null test.
    fillRoles();
    syncAssignments();
    syncSubmitting();
    // applyStyle() is reached only through this hook; without it the dialog would have none of its
    // own styling.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Returns null for a name that field() was not called with in this mode.
QLineEdit *UserFormDialog::editor(const QString &field) const
{
    return m_editors.value(field);
}

// The role is a combo box built in buildSystem(), not through field(), so its error label is kept
// apart from the map. It is null when the role is fixed.
QLabel *UserFormDialog::errorLabel(const QString &field) const
{
    return field == UserForm::kRole ? m_roleError : m_errors.value(field);
}

// Builds the coloured top bar. The edit icon wins over the mode; when creating, only teachers have
// an icon of their own, so parents and users share "user-plus".
QWidget *UserFormDialog::buildHeader()
{
    const UsersMode mode = m_controller->mode();
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("user_form_header"));
    auto *row = new QHBoxLayout(header);
    const auto &space = ThemeTokens::current().spacing;
    row->setContentsMargins(space.lg, space.md, space.md, space.md);
    row->setSpacing(space.md);
    const QString icon = m_edit ? QStringLiteral("edit")
                                : (mode == UsersMode::Enseignants ? QStringLiteral("school") : QStringLiteral("user-plus"));
    auto *glyph = new QLabel(header);
    glyph->setPixmap(AppIcons::pixmap(icon, ThemeTokens::current().onPrimary, 24, devicePixelRatioF()));
    row->addWidget(glyph);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *title = new QLabel(AppTranslations::tr(formTitleKey(mode, m_edit)), header);
    title->setObjectName(QStringLiteral("user_form_title"));
    texts->addWidget(title);
    // Only teachers and parents have a line under the title.
    if (mode != UsersMode::Users) {
        auto *subtitle = new QLabel(AppTranslations::tr(formSubtitleKey(mode, m_edit)), header);
        subtitle->setObjectName(QStringLiteral("user_form_subtitle"));
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    m_close = new QToolButton(header);
    m_close->setObjectName(QStringLiteral("user_form_close"));
    m_close->setToolTip(t("common_close"));
    m_close->setIcon(AppIcons::icon(QStringLiteral("close"), ThemeTokens::current().onPrimary, 20));
    m_close->setAutoRaise(true);
    // Aligned to the top so that the button stays at the title's height when a long subtitle
    // wraps.
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, [this]() {
        // Leaving while a save runs closes this dialog only; the save's
        // outcome still shows.
        if (m_controller && !m_controller->form()->isSubmitting())
            m_controller->resetForm();
        // Needed as a call of its own: during a save the form is not reset, so no closing signal
        // of the form can be counted on here.
        closeOwn();
    });
    return header;
}

// Wraps `content` in a titled frame. The frame becomes its parent, so the content is destroyed
// with the section whatever parent it was created with.
QWidget *UserFormDialog::buildSection(const QString &icon, const QString &title, QWidget *content)
{
    auto *section = new QFrame(this);
    section->setObjectName(QStringLiteral("user_form_section"));
    auto *column = new QVBoxLayout(section);
    const auto &space = ThemeTokens::current().spacing;
    column->setContentsMargins(space.md, space.md, space.md, space.md);
    column->setSpacing(space.sm);
    auto *head = new QHBoxLayout();
    head->setSpacing(space.sm);
    head->addWidget(AppIcons::label(icon, QStringLiteral("primary"), 18, section));
    auto *label = new QLabel(title, section);
    label->setObjectName(QStringLiteral("user_form_section_title"));
    head->addWidget(label, 1);
    column->addLayout(head);
    content->setParent(section);
    column->addWidget(content);
    return section;
}

// Builds a label, an input and an error line and binds them to the form's value called `name`.
// `required` only adds the star to the label; it is not passed to bind() and sets no rule. The
// input's object name is built from `name`, while all labels share one so that a single style rule
// covers them.
QWidget *UserFormDialog::field(const QString &name, const char *labelKey, bool required, const QString &hint)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(t(labelKey) + (required ? QStringLiteral(" *") : QString()), box);
    label->setObjectName(QStringLiteral("user_form_label"));
    auto *edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("user_form_") + name);
    edit->setPlaceholderText(hint);
    auto *error = new QLabel(box);
    error->setObjectName(QStringLiteral("user_form_error_") + name);
    column->addWidget(label);
    column->addWidget(edit);
    column->addWidget(error);
    bind(m_controller->form(), name, edit, error);
    // The maps only serve lookup by field name; the widgets are owned by `box`.
    m_editors.insert(name, edit);
    m_errors.insert(name, error);
    return box;
}

// Builds the role part, then the assignment panels and the password note where they apply. What a
// mode does not need stays null, and fillRoles() and syncAssignments() rely on that to return
// early.
QWidget *UserFormDialog::buildSystem()
{
    UserForm *form = m_controller->form();
    const UsersMode mode = m_controller->mode();
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    const auto &space = ThemeTokens::current().spacing;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space.sm);
    if (mode == UsersMode::Users) {
        auto *label = new QLabel(t("users_role_required") + QStringLiteral(" *"), box);
        label->setObjectName(QStringLiteral("user_form_label"));
        // The warning and the combo box take turns: fillRoles() shows one and hides the other,
        // depending on whether there is any role to offer.
        m_roleWarning = new QLabel(t("users_role_loading"), box);
        m_roleWarning->setObjectName(QStringLiteral("user_form_role_warning"));
        m_role = new QComboBox(box);
        m_role->setObjectName(QStringLiteral("user_form_role"));
        m_roleError = new QLabel(box);
        m_roleError->setObjectName(QStringLiteral("user_form_error_role"));
        column->addWidget(label);
        column->addWidget(m_roleWarning);
        column->addWidget(m_role);
        column->addWidget(m_roleError);
        bind(form, UserForm::kRole, m_role, m_roleError);
    } else {
        // Here the role follows from the mode, so it is shown as plain text and nothing is bound
        // to the form.
        m_fixedRole = new QFrame(box);
        m_fixedRole->setObjectName(QStringLiteral("user_form_fixed_role"));
        auto *row = new QHBoxLayout(m_fixedRole);
        row->setContentsMargins(space.md, space.sm, space.md, space.sm);
        row->addWidget(AppIcons::label(mode == UsersMode::Enseignants ? QStringLiteral("school") : QStringLiteral("users"),
                                       QStringLiteral("primary"), 18, m_fixedRole));
        auto *text = new QLabel(mode == UsersMode::Enseignants ? t("enseignants_role_display") : t("parents_role_display"),
                                m_fixedRole);
        text->setObjectName(QStringLiteral("user_form_fixed_role_text"));
        row->addWidget(text, 1);
        auto *pill = new QLabel(t("users_role_fixed"), m_fixedRole);
        pill->setObjectName(QStringLiteral("user_form_fixed_pill"));
        row->addWidget(pill);
        column->addWidget(m_fixedRole);
    }
    if (form->hasAssignments()) {
        auto *panels = new QWidget(box);
        // Measured on the overlay, because this widget has not been laid out yet during
        // construction and its own width says little; that is only the fallback.
        const bool sideBySide = !ResponsiveLayout::isMobile(m_overlay ? m_overlay->width() : width());
        auto *grid = new QGridLayout(panels);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(space.md);
        m_classes = new AssignmentPanel(AssignmentPanel::Kind::Classes, panels);
        m_groupes = new AssignmentPanel(AssignmentPanel::Kind::Groupes, panels);
        if (sideBySide) {
            m_classes->setFixedHeight(280);
            m_groupes->setFixedHeight(280);
            grid->addWidget(m_classes, 0, 0);
            grid->addWidget(m_groupes, 0, 1);
            // Classes and groups share the width three to two: of 500 pixels, about 300 go to the
            // classes and 200 to the groups.
            grid->setColumnStretch(0, 3);
            grid->setColumnStretch(1, 2);
        } else {
            // Stacked, the two heights add up, so both are lower than side by side: 480 pixels
            // together plus the gap.
            m_classes->setFixedHeight(260);
            m_groupes->setFixedHeight(220);
            grid->addWidget(m_classes, 0, 0);
            grid->addWidget(m_groupes, 1, 0);
        }
        column->addWidget(panels);
        // The panels report clicks to the form and do not decide the selection. The form's
        // selectionChanged then leads to syncAssignments(), which writes the result back into both
        // panels.
        connect(m_classes, &AssignmentPanel::toggled, form, &UserForm::toggleClasse);
        connect(m_classes, &AssignmentPanel::cleared, form, &UserForm::clearClasses);
        connect(m_groupes, &AssignmentPanel::toggled, form, &UserForm::toggleGroupe);
        connect(m_groupes, &AssignmentPanel::cleared, form, &UserForm::clearGroupes);
    }
    // The note on the default password concerns new accounts only, so editing leaves it out.
    if (!m_edit) {
        auto *note = new QLabel(t("users_password_default"), box);
        note->setObjectName(QStringLiteral("user_form_password_note"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    return box;
}

// Cancel and submit share the full width on a mobile window; on wider ones the stretch pushes them
// to the right. The submit button gets its text and icon later, from syncSubmitting().
QWidget *UserFormDialog::buildFooter()
{
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("user_form_footer"));
    auto *row = new QHBoxLayout(footer);
    const auto &space = ThemeTokens::current().spacing;
    row->setContentsMargins(space.lg, space.md, space.lg, space.md);
    row->setSpacing(space.sm);
    m_cancel = new QPushButton(t("common_cancel"), footer);
    m_cancel->setObjectName(QStringLiteral("user_form_cancel"));
    m_submit = new QPushButton(footer);
    m_submit->setObjectName(QStringLiteral("user_form_submit"));
    const bool compact = m_overlay && ResponsiveLayout::isMobile(m_overlay->width());
    if (!compact)
        row->addStretch(1);
    row->addWidget(m_cancel, compact ? 1 : 0);
    row->addWidget(m_submit, compact ? 1 : 0);
    // No test for a running save is needed, unlike for the close button: syncSubmitting() disables
    // this button meanwhile.
    connect(m_cancel, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->resetForm();
        closeOwn();
    });
    connect(m_submit, &QPushButton::clicked, this, &UserFormDialog::submit);
    return footer;
}

// Public, so it may be called without the button; the submitting test therefore keeps a second
// save from starting even then. If validation fails nothing is sent and the dialog stays open.
void UserFormDialog::submit()
{
    if (!m_controller || m_controller->form()->isSubmitting())
        return;
    if (!validateAppForm(this))
        return;
    m_controller->submitForm();
}

// Rebuilds the whole choice from the controller's roles and then selects the form's role again.
// Does nothing when the role is fixed, as there is no combo box then.
void UserFormDialog::fillRoles()
{
    if (!m_role || !m_controller)
        return;
    const bool platform = m_controller->isPlatformStaffUser();
    // Platform staff have nothing to choose from only if both roles and establishments are
    // missing. With no roles but one establishment the combo box is still shown; for anyone else
    // an empty role list is enough to hide it.
    const bool nothing = m_controller->roles().isEmpty() && (!platform || m_controller->roleInstances().isEmpty());
    m_roleWarning->setVisible(nothing);
    m_role->setVisible(!nothing);
    m_role->clear();
    auto *model = qobject_cast<QStandardItemModel *>(m_role->model());
    // Row 0 is the placeholder with empty data; the selection at the end falls back to it.
    m_role->addItem(t("users_role_select"), QString());
    // Adds a row that informs but cannot be chosen: a bold heading, or an indented italic remark.
    // Its data is "-", which no numeric role id can equal, so a search for an id never stops on
    // it. The flags are set on the last row, the one just added.
    const auto addDisabled = [this, model](const QString &text, bool header) {
        m_role->addItem(header ? text : QStringLiteral("    ") + text, QStringLiteral("-"));
        if (model) {
            QStandardItem *item = model->item(m_role->count() - 1);
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            QFont font = item->font();
            font.setBold(header);
            font.setItalic(!header);
            item->setFont(font);
        }
    };
    // Shared by all establishments, so an id appears once in the whole list: a role 7 found under
    // two of them is listed under the first only. Ids below 1 are skipped.
    QSet<qint64> used;
    if (platform) {
        // Every establishment, its roles under it.
        for (const auto &group : m_controller->rolesGroupedByInstance()) {
            addDisabled(group.first, true);
            if (group.second.isEmpty())
                addDisabled(t("users_role_none_for_school"), false);
            for (const UserApiService::RoleOption &role : group.second) {
                if (role.id < 1 || used.contains(role.id))
                    continue;
                used.insert(role.id);
                m_role->addItem(QStringLiteral("    ") + (role.nom.isEmpty() ? t("users_role_unknown") : role.nom),
                                QString::number(role.id));
            }
        }
    } else {
        // Without headings there is nothing to indent under, so the names start at the left.
        for (const UserApiService::RoleOption &role : m_controller->roles()) {
            if (role.id < 1 || used.contains(role.id))
                continue;
            used.insert(role.id);
            m_role->addItem(role.nom.isEmpty() ? t("users_role_unknown") : role.nom, QString::number(role.id));
        }
    }
    // findData gives -1 for a role that is not in the list and the placeholder's row for an empty
    // one; both end at row 0. A role "12" found at row 3 is selected there.
    const int index = m_role->findData(m_controller->form()->value(UserForm::kRole));
    m_role->setCurrentIndex(index > 0 ? index : 0);
}

// Copies the form's lists and selections into the panels. Both panels are created together, so
// testing one of them is enough.
void UserFormDialog::syncAssignments()
{
    if (!m_controller || !m_classes)
        return;
    UserForm *form = m_controller->form();
    m_classes->setItems(classItemsOf(form->availableClasses()), form->loadingClasses());
    // Set after the items, so that the selection refers to the list now shown.
    m_classes->setSelected(form->selectedClasseIds());
    m_groupes->setItems(groupItemsOf(form->availableGroupes()), form->loadingGroupes());
    // Groups can depend on a chosen class: while the form does not enable them, the panel is given
    // the message that a class is needed.
    m_groupes->setAccepting(form->groupesEnabled(), t("users_groupes_need_classe"));
    m_groupes->setSelected(form->selectedGroupeIds());
}

// Locks both footer buttons while a save runs and swaps the submit text for the loading one;
// called again afterwards, it restores "add" or "edit". The close button stays usable. A
// controller that is gone counts as not busy.
void UserFormDialog::syncSubmitting()
{
    const bool busy = m_controller && m_controller->form()->isSubmitting();
    m_cancel->setEnabled(!busy);
    m_submit->setEnabled(!busy);
    if (busy)
        m_submit->setText(t("common_loading"));
    else
        m_submit->setText(m_edit ? t("common_edit") : t("common_add"));
    const QString icon = m_edit ? QStringLiteral("check") : QStringLiteral("plus");
    m_submit->setIcon(AppIcons::icon(icon, ThemeTokens::current().onPrimary, 18));
}

// May be called twice for one closing, by a button and by the form's signal; the isClosed() test
// makes the second call do nothing.
void UserFormDialog::closeOwn()
{
    // This dialog's own overlay, never whatever is on top of the window.
    if (m_overlay && !m_overlay->isClosed())
        m_overlay->closeWith();
}

// The selectors are the object names given in the builders, so a name has to change in both
// places. The disabled rule replaces only the background; border, radius and padding still come
// from the buttons' own rules.
void UserFormDialog::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#user_form_header"),
                  QStringLiteral("background:{primary};border-top-left-radius:{radius.lg};"
                                 "border-top-right-radius:{radius.lg};"))
            .rule(QStringLiteral("#user_form_title"),
                  QStringLiteral("color:{onPrimary};font-size:{type.title};font-weight:700;background:transparent;"))
            .rule(QStringLiteral("#user_form_subtitle"),
                  QStringLiteral("color:{onPrimary};font-size:{type.small};background:transparent;"))
            .rule(QStringLiteral("#user_form_section"),
                  QStringLiteral("background:{surfaceMuted};border:1px solid {border};border-radius:{radius.lg};"))
            .rule(QStringLiteral("#user_form_section_title"), QStringLiteral("font-weight:700;color:{textPrimary};"))
            .rule(QStringLiteral("#user_form_label"),
                  QStringLiteral("color:{textLabel};font-size:{type.small};font-weight:600;"))
            .rule(QStringLiteral("QLineEdit, QComboBox"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:8px;color:{textPrimary};"))
            .rule(QStringLiteral("QLineEdit:focus, QComboBox:focus"), QStringLiteral("border:1px solid {primary};"))
            .rule(QStringLiteral("#user_form_role_warning"),
                  QStringLiteral("background:{warningContainer};color:{warning};border:1px solid {warningBorder};"
                                 "border-radius:{radius.md};padding:{space.sm};"))
            .rule(QStringLiteral("#user_form_fixed_role"),
                  QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.md};"))
            .rule(QStringLiteral("#user_form_fixed_pill"),
                  QStringLiteral("background:{primaryContainer};color:{primary};border-radius:{radius.pill};"
                                 "padding:2px 10px;font-weight:600;"))
            .rule(QStringLiteral("#user_form_password_note"),
                  QStringLiteral("background:{infoContainer};color:{info};border-radius:{radius.md};"
                                 "padding:{space.sm};"))
            .rule(QStringLiteral("#user_form_footer"), QStringLiteral("border-top:1px solid {border};"))
            .rule(QStringLiteral("#user_form_cancel"),
                  QStringLiteral("background:transparent;border:1px solid {borderStrong};border-radius:{radius.md};"
                                 "padding:8px 16px;color:{textSecondary};"))
            .rule(QStringLiteral("#user_form_submit"),
                  QStringLiteral("background:{primary};border:none;border-radius:{radius.md};padding:8px 16px;"
                                 "color:{onPrimary};font-weight:700;"))
            .rule(QStringLiteral("#user_form_submit:disabled, #user_form_cancel:disabled"),
                  QStringLiteral("background:{primaryMuted};"))
            .build());
}

} // namespace app
