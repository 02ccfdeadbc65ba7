/*
 * Builds a read-only card for one user inside a window overlay. open copies the record and the
 * edit callback into a coroutine that shows the dialog, and the constructor lays out the header,
 * up to three sections and the footer in a single pass. section creates each block and records its
 * title and values, which sectionTitles and rowValue read back later. The footer actions call
 * closeOwn before they do anything else, so the card screen or the edit form does not start from a
 * dialog still marked open. applyStyle colours the whole from the theme tokens and the deleted
 * flag.
 */
#include "app/modules/users/views/user_details_dialog.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/users/controllers/user_list_rules.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/modules/users/widgets/user_avatar.h"
#include "app/modules/users/widgets/user_photo_loader.h"
#include "app/modules/users/widgets/users_palette.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The badges share one object name, so a single rule in applyStyle styles them all; they are told
// apart by pointer, as m_status is.
QLabel *detailsBadge(const QString &text, QWidget *parent)
{
    auto *badge = new QLabel(text, parent);
    badge->setObjectName(QStringLiteral("user_details_badge"));
    return badge;
}

} // namespace

// Used for both the header badge and the account row, so the two cannot disagree.
QString UserDetailsDialog::statusText(const User &user)
{
    return AppTranslations::tr(UserListRules::statusKey(user));
}

// The match is exact, without accent and with a capital F; any other value, an empty one included,
// reads as male.
QString UserDetailsDialog::genderText(const User &user)
{
    return user.genre == QLatin1String("Feminin") ? t("users_gender_female") : t("users_gender_male");
}

// Converts to local time before the date is taken, because the day can differ: 23:30 UTC on 31
// December reads 01/01 of the next year on a machine at UTC+1.
QString UserDetailsDialog::createdText(const User &user)
{
    return user.createdAt.toLocal().dateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Does not wait for the dialog to close. The controller is passed on as a plain pointer and
// dereferenced when the builder runs, so it must still exist at that moment; the user and the
// callback are copied or moved, so the caller's own may go.
void UserDetailsDialog::open(UsersApiController &controller, const User &user, EditCallback onEdit, QWidget *window)
{
    QWidget *host = window ? window->window() : WindowOverlay::defaultHost();
    const bool compact = host && ResponsiveLayout::isMobile(host->width());
    UsersApiController *c = &controller;
    AppFormDialog::Options options;
    // A missing host counts as not compact and gets 560.
    options.maxWidth = compact ? 600 : 560;
    options.padding = QMargins();
    options.barrierDismissible = true;
    // Everything the coroutine needs arrives as a by-value parameter and so lives in its frame.
    // Captures would be lost with the temporary lambda, and a reference to the user could dangle
    // after open returns.
    [](AppFormDialog::Options o, QPointer<QWidget> on, UsersApiController *ctrl, User u, EditCallback edit) -> QCoro::Task<void> {
        const std::function<QWidget *(QWidget *)> builder = [ctrl, u, edit](QWidget *overlay) -> QWidget * {
            return new UserDetailsDialog(*ctrl, u, edit, overlay);
        };
        QWidget *shownOn = on.data();
        co_await showAppFormDialog(builder, o, shownOn);
    }(options, QPointer<QWidget>(host), c, user, std::move(onEdit));
}

// Reads the record and the rights once; a later change to either does not reach a dialog already
// built. The user itself is not kept as a member: the button handlers hold their own copies, and
// m_deleted holds the one flag that restyling needs.
UserDetailsDialog::UserDetailsDialog(UsersApiController &controller, const User &user, EditCallback onEdit,
                                     QWidget *overlay)
    : QWidget(nullptr)
    , m_overlay(qobject_cast<WindowOverlay *>(overlay))
    , m_deleted(user.isDeleted)
{
    setObjectName(QStringLiteral("user_details_dialog"));
    const ThemeTokens &tokens = ThemeTokens::current();
    const auto &space = tokens.spacing;
    // Measured on the overlay, whereas open measures the host; here it decides just the avatar
    // size, 56 or 68.
    const bool compact = overlay && ResponsiveLayout::isMobile(overlay->width());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("user_details_header"));
    auto *headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(space.lg, space.lg, space.md, space.lg);
    headRow->setSpacing(space.md);
    auto *avatar = new UserAvatar(compact ? 56 : 68, header);
    // An absent photo becomes an invalid QVariant, so addressOf is called in both cases.
    const QVariant photo = user.photo ? QVariant(*user.photo) : QVariant();
    avatar->setPerson(user.fullName(), UserPhotoLoader::addressOf(photo), tokens.onPrimary);
    headRow->addWidget(avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(space.xs);
    auto *name = new QLabel(user.fullName().trimmed(), header);
    name->setObjectName(QStringLiteral("user_details_name"));
    name->setWordWrap(true);
    auto *code = new QLabel(user.code, header);
    code->setObjectName(QStringLiteral("user_details_code"));
    texts->addWidget(name);
    texts->addWidget(code);
    auto *badges = new QHBoxLayout();
    badges->setSpacing(space.xs);
    // Worked out once and used for both the badge and the account section.
    const QString role = UserListRules::roleName(user, controller.roleMaps());
    badges->addWidget(detailsBadge(role, header));
    m_status = detailsBadge(statusText(user), header);
    badges->addWidget(m_status);
    badges->addWidget(detailsBadge(genderText(user), header));
    badges->addStretch(1);
    texts->addLayout(badges);
    headRow->addLayout(texts, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("user_details_x"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), tokens.onPrimary, 20));
    close->setAutoRaise(true);
    headRow->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(header);

    auto *body = new QWidget(this);
    auto *sections = new QVBoxLayout(body);
    sections->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    sections->setSpacing(space.md);
    // The e-mail and phone rows are present even when their values are empty. The list therefore
    // has at least two rows, section cannot return null for it, and its result goes straight into
    // the layout.
    QList<QPair<QString, QString>> contact{{t("users_email"), user.email}, {t("users_phone"), user.telephone}};
    // value_or treats an absent address and an empty one alike, and makes the dereference in the
    // branch valid. The optional fields below follow the same pattern.
    if (!user.adresse.value_or(QString()).isEmpty())
        contact.append({t("users_address"), *user.adresse});
    sections->addWidget(section(t("users_details_contact"), contact));
    QList<QPair<QString, QString>> info;
    if (!user.profession.value_or(QString()).isEmpty())
        info.append({t("users_profession"), *user.profession});
    if (!user.instanceName.value_or(QString()).isEmpty())
        info.append({t("common_school"), *user.instanceName});
    if (!user.anneeScolaire.value_or(QString()).isEmpty())
        info.append({t("users_school_year"), *user.anneeScolaire});
    // All three of these rows are optional, so the list may be empty and section may return null;
    // the check keeps a null widget out of the layout.
    if (QWidget *block = section(t("users_details_informations"), info))
        sections->addWidget(block);
    sections->addWidget(section(t("users_details_account"), {{t("users_role_label"), role},
                                                            {t("users_status"), statusText(user)},
                                                            {t("common_gender"), genderText(user)},
                                                            {t("users_created_at"), createdText(user)}}));
    column->addWidget(body, 1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("user_details_footer"));
    auto *footColumn = new QVBoxLayout(footer);
    footColumn->setContentsMargins(space.lg, space.md, space.lg, space.md);
    footColumn->setSpacing(space.sm);
    // A deleted user, or a program without the card route, gets no button, and m_card stays null;
    // callers of cardButton() must allow for that.
    if (!user.isDeleted && UsersApiController::routeAvailable(UsersApiController::kCardRoute)) {
        m_card = new QPushButton(t("cartes_nfc_generate"), footer);
        m_card->setObjectName(QStringLiteral("user_details_card"));
        footColumn->addWidget(m_card);
        // A guarded pointer, because the controller may be destroyed while the dialog is open; the
        // press then closes the dialog and does nothing more.
        QPointer<UsersApiController> c(&controller);
        connect(m_card, &QPushButton::clicked, this, [this, c, user]() {
            closeOwn();
            if (c)
                c->openCardGeneration(user);
        });
    }
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(space.sm);
    // Without the right the button is not created and editButton() returns null.
    if (controller.canEdit()) {
        m_edit = new QPushButton(t("common_edit"), footer);
        m_edit->setObjectName(QStringLiteral("user_details_edit"));
        buttons->addWidget(m_edit, 1);
        connect(m_edit, &QPushButton::clicked, this, [this, user, onEdit]() {
            closeOwn();
            // The form opens once this dialog is gone.
            QTimer::singleShot(0, [onEdit, user]() {
                if (onEdit)
                    onEdit(user);
            });
        });
    }
    m_close = new QPushButton(t("common_close"), footer);
    m_close->setObjectName(QStringLiteral("user_details_close"));
    // The same stretch as the edit button: the two share the row equally, and this one fills it
    // when it stands alone.
    buttons->addWidget(m_close, 1);
    footColumn->addLayout(buttons);
    column->addWidget(footer);
    connect(m_close, &QPushButton::clicked, this, &UserDetailsDialog::closeOwn);
    connect(close, &QToolButton::clicked, this, &UserDetailsDialog::closeOwn);
    // The tokens can change while the dialog is open, so the style is rebuilt through this
    // callback and not set just once.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Returns null for an empty list and leaves no trace of it, so callers with optional rows must
// test the result. Otherwise the block is a child of the dialog, and the caller places it in a
// layout.
QWidget *UserDetailsDialog::section(const QString &title, const QList<QPair<QString, QString>> &rows)
{
    if (rows.isEmpty())
        return nullptr;
    // Recorded after the empty check, so sectionTitles() lists the sections really built, in the
    // order of the calls.
    m_sections << title;
    auto *block = new QFrame(this);
    block->setObjectName(QStringLiteral("user_details_section"));
    auto *column = new QVBoxLayout(block);
    const auto &space = ThemeTokens::current().spacing;
    column->setContentsMargins(space.md, space.md, space.md, space.md);
    column->setSpacing(space.sm);
    auto *heading = new QLabel(title, block);
    heading->setObjectName(QStringLiteral("user_details_section_title"));
    column->addWidget(heading);
    for (const auto &row : rows) {
        auto *label = new QLabel(row.first, block);
        label->setObjectName(QStringLiteral("user_details_label"));
        auto *value = new QLabel(row.second, block);
        value->setObjectName(QStringLiteral("user_details_value"));
        value->setWordWrap(true);
        // Lets the reader select and copy a value such as the e-mail or the phone number.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
        column->addWidget(value);
        // One map serves all sections, and insert replaces an existing key: labels have to differ
        // across the whole dialog, or rowValue returns the last one added.
        m_values.insert(row.first, row.second);
    }
    return block;
}

// An unknown label gives an empty string, and so does a row shown with an empty value, such as a
// user without a phone number; the result alone does not tell the two apart.
QString UserDetailsDialog::rowValue(const QString &label) const
{
    return m_values.value(label);
}

// Can be called again without effect: a destroyed overlay has cleared m_overlay, and one already
// closed is left alone.
void UserDetailsDialog::closeOwn()
{
    if (m_overlay && !m_overlay->isClosed())
        m_overlay->closeWith();
}

void UserDetailsDialog::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    // Chosen anew on each restyling, so a deleted user's header keeps the error colour when the
    // theme changes.
    const QColor top = m_deleted ? tokens.error : tokens.primary;
    // Two kinds of placeholder are in use: %1 and %2 are filled here by arg with colours computed
    // at run time, while the names in braces are left for StyleSheetBuilder. The header gradient
    // runs from the chosen colour at 0.85 opacity to the full colour. The selectors must match the
    // object names set in the constructor, detailsBadge and section.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#user_details_header"),
                  QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);"
                                 "border-top-left-radius:{radius.lg};border-top-right-radius:{radius.lg};")
                      .arg(UsersPalette::css(top, 0.85), UsersPalette::css(top)))
            .rule(QStringLiteral("#user_details_name"),
                  QStringLiteral("color:{onPrimary};font-size:{type.title};font-weight:800;background:transparent;"))
            .rule(QStringLiteral("#user_details_code"),
                  QStringLiteral("color:{onPrimary};font-family:monospace;font-size:{type.caption};background:transparent;"))
            .rule(QStringLiteral("#user_details_badge"),
                  QStringLiteral("color:{onPrimary};background:%1;border-radius:{radius.pill};padding:2px 8px;"
                                 "font-size:{type.caption};font-weight:600;")
                      .arg(UsersPalette::css(tokens.onPrimary, 0.2)))
            .rule(QStringLiteral("#user_details_section"),
                  QStringLiteral("background:{surfaceMuted};border:1px solid {border};border-radius:{radius.lg};"))
            .rule(QStringLiteral("#user_details_section_title"), QStringLiteral("font-weight:700;color:{textPrimary};"))
            .rule(QStringLiteral("#user_details_label"), QStringLiteral("color:{textMuted};font-size:{type.caption};"))
            .rule(QStringLiteral("#user_details_value"), QStringLiteral("color:{textPrimary};font-size:{type.body};"))
            .rule(QStringLiteral("#user_details_footer"), QStringLiteral("background:{surfaceMuted};"))
            .rule(QStringLiteral("#user_details_card, #user_details_edit"),
                  QStringLiteral("background:transparent;border:1px solid {primary};color:{primary};"
                                 "border-radius:{radius.md};padding:8px 16px;font-weight:600;"))
            .rule(QStringLiteral("#user_details_close"),
                  QStringLiteral("background:{primary};border:none;color:{onPrimary};border-radius:{radius.md};"
                                 "padding:8px 16px;font-weight:700;"))
            .build());
}

} // namespace app
