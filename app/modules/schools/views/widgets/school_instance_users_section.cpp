/*
 * Lists the users linked to one establishment and changes that set. load() fetches the links into
 * m_users, and show() rebuilds the body from m_loading, m_saving, m_error and m_users. Removal and
 * the picker both work out the complete set of ids that should remain and pass it to saveIds(),
 * which sends it and then loads again, so the list shows what the service holds. The coroutines
 * hold a QPointer to the section and test it after waiting, since the dialog may be closed
 * meanwhile.
 */
#include "app/modules/schools/views/widgets/school_instance_users_section.h"

#include "app/core/started_service.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/schools/controllers/schools_controller.h"
#include "app/modules/schools/utils/school_display.h"
#include "app/modules/schools/views/widgets/associate_users_sheet.h"
#include "app/services/schools/school_api_service.h"
#include "app/shell/kit/ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// Turns a plain literal key into the translated text; the key must be Latin-1.
QString linkTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

} // namespace

// Builds the fixed header and an empty body. The buttons are made before the first redraw because
// show() enables or disables them.
SchoolInstanceUsersSection::SchoolInstanceUsersSection(qint64 instanceId, bool wide, QWidget *parent)
    : QFrame(parent)
    , m_instanceId(instanceId)
{
    setObjectName(QStringLiteral("school_instance_users_section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wide ? 12 : 10);
    auto *header = new QHBoxLayout();
    auto *texts = new QVBoxLayout();
    auto *title = new QLabel(linkTr("schools_instance_users_section"), this);
    title->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{textPrimary};font-weight:700;font-size:%1px;").arg(wide ? 18 : 16)));
    auto *hint = new QLabel(linkTr("schools_instance_users_hint"), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
    texts->addWidget(title);
    texts->addWidget(hint);
    header->addLayout(texts, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("school_links_count"));
    m_count->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{primary};background:{primaryContainer};border-radius:8px;padding:2px 8px;")));
    header->addWidget(m_count, 0, Qt::AlignTop);
    m_refresh = new QToolButton(this);
    m_refresh->setToolTip(linkTr("common_refresh"));
    m_refresh->setAutoRaise(true);
    AppIcons::setButtonIcon(m_refresh, QStringLiteral("refresh"), QStringLiteral("primary"), 18);
    // The button is disabled while a load or save runs, so a click cannot start a second one on
    // top.
    connect(m_refresh, &QToolButton::clicked, this, [this]() { QCoro::connect(load(), this, []() {}); });
    header->addWidget(m_refresh, 0, Qt::AlignTop);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("school_links_add"));
    m_add->setToolTip(linkTr("schools_instance_users_associate"));
    m_add->setAutoRaise(true);
    AppIcons::setButtonIcon(m_add, QStringLiteral("user-plus"), QStringLiteral("primary"), 18);
    connect(m_add, &QToolButton::clicked, this, [this]() { QCoro::connect(openAssociatePicker(), this, []() {}); });
    header->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(header);
    m_body = new QVBoxLayout();
    column->addLayout(m_body);
    // The platform role alone opens the section.
    setVisible(SchoolsController::isBrindelUser());
    // This is the private redraw and not QWidget::show, so it does not undo the hiding just above.
    show();
    // For other roles nothing is requested: m_loading keeps its initial true, and the hidden
    // section's buttons stay disabled.
    if (SchoolsController::isBrindelUser())
        QCoro::connect(load(), this, []() {});
}

// Replaces m_users as a whole, or empties it on failure, so old links are not shown beside an
// error.
QCoro::Task<void> SchoolInstanceUsersSection::load()
{
    QPointer<SchoolInstanceUsersSection> self(this);
    m_loading = true;
    m_error.clear();
    show();
    const qint64 instanceId = m_instanceId;
    try {
        SchoolApiService *service = co_await startedService<SchoolApiService>();
        const SchoolApiService::Associations links = co_await service->getInstanceUtilisateurs(instanceId);
        if (!self)
            co_return;
        // A refusal keeps the service's own message when there is one, and the general text stands
        // in for an empty one. An exception always gives the general text.
        if (!links.success) {
            m_loading = false;
            m_error = links.message.isEmpty() ? linkTr("schools_instance_users_load_error") : links.message;
            m_users.clear();
            show();
            co_return;
        }
        QList<User> users;
        for (const UtilisateurInstance &link : links.links) {
            // The link is turned into its map form because the user is read from the nested
            // "utilisateur" entry. If that entry is missing, the map is empty.
            const QVariantMap map = SchoolApiService::associationToApiMap(link);
            const User user = User::fromMap(map.value(QStringLiteral("utilisateur")).toMap());
            // Saving works with ids, so a link whose user has none cannot be kept or removed here
            // and is left out.
            if (user.id)
                users << user;
        }
        // Sorted by lower-cased full name; users with equal names keep the order of the answer.
        std::stable_sort(users.begin(), users.end(),
                         [](const User &a, const User &b) { return a.fullName().toLower() < b.fullName().toLower(); });
        m_users = users;
    } catch (const std::exception &) {
        if (!self)
            co_return;
        m_users.clear();
        m_error = linkTr("schools_instance_users_load_error");
    }
    m_loading = false;
    show();
}

// The user is taken by value because the coroutine outlives the click, and the row it came from is
// deleted at the next redraw.
QCoro::Task<void> SchoolInstanceUsersSection::removeUser(User user)
{
    QPointer<SchoolInstanceUsersSection> self(this);
    ConfirmDialog::Options options;
    options.title = linkTr("schools_instance_users_remove_title");
    options.message = SchoolDisplay::fill(linkTr("schools_instance_users_remove_body"), QStringLiteral("name"),
                                          user.fullName());
    options.confirmLabel = linkTr("common_remove");
    options.cancelLabel = linkTr("common_cancel");
    options.destructive = true;
    // Execution stops here until the question is answered. A no, a closed section or a user
    // without an id ends it with nothing sent.
    const bool yes = co_await ConfirmDialog::ask(options, window());
    if (!self || !yes || !user.id)
        co_return;
    // The service takes the full set, so removal means sending everyone else. With 3, 5 and 8
    // linked, removing 5 sends 3 and 8; removing the last user sends an empty list. m_users is
    // read after the answer, so a reload made during the question is taken into account.
    QList<qint64> ids;
    QList<User> remaining;
    for (const User &linked : std::as_const(m_users)) {
        if (linked.id && linked.id != user.id) {
            ids << *linked.id;
            remaining << linked;
        }
    }
    co_await saveIds(ids, remaining);
}

// Makes `ids` the complete set of links: a linked user missing from it is meant to lose the link.
// `users` holds the records behind those ids.
QCoro::Task<void> SchoolInstanceUsersSection::saveIds(QList<qint64> ids, QList<User> users)
{
    QPointer<SchoolInstanceUsersSection> self(this);
    // Raised before the first wait so that the redraw disables the buttons and takes the removal
    // buttons off the screen.
    m_saving = true;
    show();
    const qint64 instanceId = m_instanceId;
    // Holds the records of the users linked so far as well as the new choice, so those being
    // dropped are in it too. A user who stays can appear twice.
    const QList<User> known = m_users + users;
    UiPort &ui = UiPort::current();
    try {
        SchoolApiService *service = co_await startedService<SchoolApiService>();
        const SchoolApiService::Associations saved = co_await service->syncInstanceUtilisateurs(instanceId, ids, known);
        if (!self)
            co_return;
        if (saved.success) {
            ui.notify(saved.message.isEmpty() ? linkTr("schools_instance_users_save_success") : saved.message,
                      linkTr("common_success"), WriteOutcome::Tone::Success);
            // Lowered before load(), because show() treats saving as busy and would keep the
            // waiting line after the list had arrived.
            m_saving = false;
            co_await load();
            // The nested load has already redrawn the section, and the section may be gone by now,
            // so the lines at the end are skipped.
            co_return;
        }
        ui.notify(saved.message.isEmpty() ? linkTr("schools_instance_users_save_error") : saved.message,
                  linkTr("common_error"), WriteOutcome::Tone::Error);
    } catch (const std::exception &) {
        if (!self)
            co_return;
        ui.notify(linkTr("schools_instance_users_save_error"), linkTr("common_error"), WriteOutcome::Tone::Error);
    }
    // Reached after a failed save. m_users and m_error were not changed, so the previous list
    // comes back and the failure is told by the notice alone.
    m_saving = false;
    show();
}

QCoro::Task<void> SchoolInstanceUsersSection::openAssociatePicker()
{
    QPointer<SchoolInstanceUsersSection> self(this);
    // A copy, so a reload while the sheet is open does not alter the selection it was given.
    const QList<User> linked = m_users;
    // The details sheet is a dialog already: the sheet opens once it is
    // the only one.
    const std::optional<QList<User>> chosen = co_await AssociateUsersSheet::choose(linked, window());
    // No value means the sheet was left without a choice. An empty list is a choice, and goes on
    // to remove all links.
    if (!self || !chosen)
        co_return;
    // Users without an id are passed over and repeated ids sent once: 4, 9, 4 becomes 4, 9.
    QList<qint64> ids;
    for (const User &user : *chosen)
        if (user.id && !ids.contains(*user.id))
            ids << *user.id;
    co_await saveIds(ids, *chosen);
}

// Rebuilds the body in a fixed order of precedence: busy, error, empty, list. It hides
// QWidget::show, so a call inside this class redraws and does not change visibility.
void SchoolInstanceUsersSection::show()
{
    // The layout gives up its items one by one; the widget must be deleted separately from its
    // item, and takes its children along.
    while (QLayoutItem *item = m_body->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool busy = m_loading || m_saving;
    m_refresh->setEnabled(!busy);
    m_add->setEnabled(!busy);
    // During a save the count stays visible with the old number, as m_users changes only with the
    // reload.
    m_count->setVisible(!m_loading && m_error.isEmpty());
    m_count->setText(SchoolDisplay::fill(linkTr("schools_users_count"), QStringLiteral("count"),
                                         QString::number(m_users.size())));
    if (busy) {
        auto *wait = new QLabel(linkTr("common_loading"), this);
        wait->setAlignment(Qt::AlignCenter);
        m_body->addWidget(wait);
        return;
    }
    if (!m_error.isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("school_links_error"));
        box->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{errorContainer};border-radius:8px;")));
        auto *row = new QHBoxLayout(box);
        auto *text = new QLabel(m_error, box);
        text->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};")));
        row->addWidget(text, 1);
        auto *retry = new QPushButton(linkTr("common_retry"), box);
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, [this]() { QCoro::connect(load(), this, []() {}); });
        row->addWidget(retry);
        m_body->addWidget(box);
        return;
    }
    if (m_users.isEmpty()) {
        // The empty note is itself a button, so the first user can be linked from here as well as
        // from the header.
        auto *empty = new QPushButton(linkTr("schools_instance_users_empty") + QStringLiteral("   ")
                                          + linkTr("schools_instance_users_associate"),
                                      this);
        empty->setObjectName(QStringLiteral("school_links_empty"));
        empty->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("QPushButton{background:{surfaceMuted};border:none;border-radius:8px;padding:12px;"
                           "color:{textSecondary};text-align:left;}")));
        connect(empty, &QPushButton::clicked, this, [this]() { QCoro::connect(openAssociatePicker(), this, []() {}); });
        m_body->addWidget(empty);
        return;
    }
    auto *list = new QFrame(this);
    list->setObjectName(QStringLiteral("school_links_list"));
    // Limited to this frame by name, as the labels inside are QFrames too and would each draw the
    // border.
    list->setStyleSheet(StyleSheetBuilder()
                            .rule(QStringLiteral("QFrame#school_links_list"),
                                  QStringLiteral("border:1px solid {border};border-radius:8px;"))
                            .build());
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 6, 10, 6);
    for (const User &user : std::as_const(m_users)) {
        auto *line = new QWidget(list);
        line->setObjectName(QStringLiteral("school_links_row"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->addWidget(AppIcons::label(QStringLiteral("users"), QStringLiteral("primary"), 20, line));
        auto *texts = new QVBoxLayout();
        texts->setSpacing(1);
        texts->addWidget(new QLabel(user.fullName(), line));
        QStringList parts;
        // Role, establishment name and telephone, in that order. The first two may be absent and
        // are trimmed, so a blank one drops out: no role, "Lycée A" and "0102" give "Lycée A ·
        // 0102".
        for (const QString &part : {user.roleLabel.value_or(QString()).trimmed(),
                                    user.instanceName.value_or(QString()).trimmed(), user.telephone})
            if (!part.isEmpty())
                parts << part;
        auto *subtitle = new QLabel(parts.join(QStringLiteral(" · ")), line);
        subtitle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        auto *remove = new QToolButton(line);
        remove->setObjectName(QStringLiteral("school_links_remove"));
        remove->setToolTip(linkTr("common_remove"));
        remove->setAutoRaise(true);
        AppIcons::setButtonIcon(remove, QStringLiteral("close"), QStringLiteral("error"), 16);
        // The handler keeps its own copy of the user, so it does not depend on m_users, which a
        // reload replaces.
        connect(remove, &QToolButton::clicked, this,
                [this, user]() { QCoro::connect(removeUser(user), this, []() {}); });
        layout->addWidget(remove);
        rows->addWidget(line);
    }
    m_body->addWidget(list);
}

} // namespace app
