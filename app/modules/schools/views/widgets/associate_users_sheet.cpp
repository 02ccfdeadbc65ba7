/*
 * Runs a sheet where users are searched, ticked and handed back to a waiting caller. choose()
 * builds the overlay and the sheet, then suspends until the overlay closes, while the constructor
 * builds the widgets and starts loadSchools(), whose end starts the first search. The search
 * field, the role chips and the school choice lead to search(), which sets the shared result,
 * error and busy fields and has show() draw the list from them. Ticks go through toggle() into a
 * selection held apart from the results, so a chosen user stays chosen when a later search no
 * longer lists them. Code resumed after a co_await checks that the sheet still exists before it
 * touches its fields.
 */
#include "app/modules/schools/views/widgets/associate_users_sheet.h"

#include "app/core/started_service.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/schools/utils/school_staff_rules.h"
#include "app/services/schools/school_api_service.h"
#include "app/services/users/user_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/window_overlay.h"

#include <QCoroSignal>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace app {

namespace {

QString sheetTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The role names sent with the query. All leaves the switch through break and shares the last
// return, so even the widest filter names both roles instead of sending an empty list.
QStringList sheetRoleNames(AssociateUsersSheet::RoleFilter filter)
{
    switch (filter) {
    case AssociateUsersSheet::RoleFilter::Admin:
        return {QStringLiteral("admin")};
    case AssociateUsersSheet::RoleFilter::Fondateur:
        return {QStringLiteral("fondateur")};
    case AssociateUsersSheet::RoleFilter::All:
        break;
    }
    return {QStringLiteral("admin"), QStringLiteral("fondateur")};
}

} // namespace

// Starts from the users already linked, builds the column from top to bottom, draws the first
// state and then starts the loading. The two draw calls need m_roleChips, m_chips, m_list and
// m_save, so they come after all of these are made.
AssociateUsersSheet::AssociateUsersSheet(const QList<User> &linked, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("associate_users_sheet"));
    // m_selected and m_order must hold the same ids, each once. Users without an id cannot be
    // tracked and are skipped, and so are repeats: ids 5, 5, 7 give the order 5, 7.
    for (const User &user : linked) {
        if (!user.id || m_selected.contains(*user.id))
            continue;
        m_selected.insert(*user.id, user);
        m_order.append(*user.id);
    }
    m_timer.setSingleShot(true);
    m_timer.setInterval(std::chrono::milliseconds(350));
    // The timer reads m_pending when it fires, not when it was started, so it searches for the
    // latest text typed.
    connect(&m_timer, &QTimer::timeout, this, [this]() { QCoro::connect(search(m_pending), this, []() {}); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    auto *header = new QHBoxLayout();
    auto *title = new QLabel(sheetTr("schools_instance_users_associate"), this);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:700;font-size:16px;")));
    header->addWidget(title, 1);
    auto *cancel = new QPushButton(sheetTr("common_cancel"), this);
    cancel->setObjectName(QStringLiteral("associate_cancel"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, [this]() { closeWith(false); });
    header->addWidget(cancel);
    // Made without a text: showSelection() writes it, because it carries the number of users
    // chosen.
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("associate_save"));
    m_save->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:8px;"
                       "padding:6px 12px;font-weight:700;}")));
    // The order matters: choose() copies the selection when confirmed() is emitted, and closing
    // the overlay is what wakes it to read that copy. Closing first could let it answer as if
    // cancelled.
    connect(m_save, &QPushButton::clicked, this, [this]() {
        Q_EMIT confirmed();
        closeWith(true);
    });
    header->addWidget(m_save);
    column->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("associate_search"));
    m_search->setPlaceholderText(sheetTr("schools_instance_users_search_hint"));
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), ThemeTokens::current().textMuted, 16),
                        QLineEdit::LeadingPosition);
    // textEdited comes only from the user's typing, so a text set by code would not start the
    // timer.
    connect(m_search, &QLineEdit::textEdited, this, &AssociateUsersSheet::onSearchChanged);
    column->addWidget(m_search);

    auto *filterCaption = new QLabel(sheetTr("schools_instance_users_filter_school"), this);
    filterCaption->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-size:12px;")));
    column->addWidget(filterCaption);
    m_schoolChoice = new QComboBox(this);
    m_schoolChoice->setObjectName(QStringLiteral("associate_school"));
    // An invalid QVariant as data marks the entry that filters nothing; the handler below turns it
    // into an empty optional.
    m_schoolChoice->addItem(sheetTr("schools_instance_users_all_schools"), QVariant());
    // Stays disabled until loadSchools() ends, whether it succeeded or failed.
    m_schoolChoice->setEnabled(false);
    // activated is sent for a user's choice only, so adding the schools later does not start a
    // search.
    connect(m_schoolChoice, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_schoolChoice->itemData(index);
        setInstanceFilter(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    column->addWidget(m_schoolChoice);

    auto *roles = new QHBoxLayout();
    // The order must follow the RoleFilter enum: show() marks the chip whose index equals
    // int(m_role). Fondateur is 2, hence the third chip.
    const QList<QPair<RoleFilter, const char *>> chips{{RoleFilter::All, "schools_instance_users_role_all"},
                                                       {RoleFilter::Admin, "schools_users_role_admin"},
                                                       {RoleFilter::Fondateur, "schools_users_role_fondateur"}};
    for (const auto &chip : chips) {
        auto *button = new QPushButton(sheetTr(chip.second), this);
        button->setObjectName(QStringLiteral("associate_role_chip"));
        button->setCheckable(true);
        // Copied into a local because the click handler outlives the loop and its list.
        const RoleFilter value = chip.first;
        connect(button, &QPushButton::clicked, this, [this, value]() { setRoleFilter(value); });
        roles->addWidget(button);
        m_roleChips << button;
    }
    roles->addStretch(1);
    column->addLayout(roles);

    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("associate_selected"));
    // Giving the parent installs the layout on it, and showSelection() finds it again through
    // m_chips->layout().
    new FlowLayout(m_chips);
    column->addWidget(m_chips);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *results = new QWidget(scroll);
    m_list = new QVBoxLayout(results);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    scroll->setWidget(results);
    scroll->setMinimumHeight(220);
    column->addWidget(scroll, 1);

    // m_loadingSchools is true from the start, so this first draw shows the loading text, not an
    // empty result.
    show();
    showSelection();
    QPointer<AssociateUsersSheet> self(this);
    // The first search, with no text, waits for the schools. It also runs when they could not be
    // read, since loadSchools() catches std::exception itself. The sheet may be gone by then,
    // hence the QPointer.
    QCoro::connect(loadSchools(), this, [self]() {
        if (self)
            QCoro::connect(self->search(QString()), self.data(), []() {});
    });
}

AssociateUsersSheet::~AssociateUsersSheet() = default;

// Follows m_order, because the map sorts by id: users ticked as 9 then 4 come back as 9, 4, where
// walking the map would give 4, 9.
QList<User> AssociateUsersSheet::selection() const
{
    QList<User> out;
    for (qint64 id : m_order)
        out << m_selected.value(id);
    return out;
}

// Filters an answer again on this side, whatever the query asked for. A user must have an id, must
// not be a platform account and must be an administrator or a founder; someone who is both passes
// under each of the three filters.
QList<User> AssociateUsersSheet::keptUsers(const QList<User> &answered, RoleFilter filter)
{
    QList<User> kept;
    for (const User &user : answered) {
        if (!user.id || SchoolStaffRules::isPlatform(user))
            continue;
        const bool admin = SchoolStaffRules::isAdmin(user);
        const bool fondateur = SchoolStaffRules::isFondateur(user);
        if (!admin && !fondateur)
            continue;
        if (filter == RoleFilter::Admin && !admin)
            continue;
        if (filter == RoleFilter::Fondateur && !fondateur)
            continue;
        kept << user;
    }
    return kept;
}

// Each keystroke restarts the single-shot timer. With a 350 ms delay, keys at 0, 100 and 200 ms
// give one search, at 550 ms.
void AssociateUsersSheet::onSearchChanged(const QString &text)
{
    m_pending = text;
    m_timer.start();
}

// Searches again only when the filter changes, with the text now in the field, even if the typing
// delay has not run out.
void AssociateUsersSheet::setRoleFilter(RoleFilter filter)
{
    if (filter != m_role) {
        m_role = filter;
        QCoro::connect(search(m_search->text()), this, []() {});
    }
    // Needed even without a change: a click on the chip already selected has unchecked it, and
    // this draw checks it again.
    show();
}

// Two empty optionals are equal, so choosing the unfiltered entry twice does not search twice.
void AssociateUsersSheet::setInstanceFilter(std::optional<qint64> instanceId)
{
    if (instanceId == m_instance)
        return;
    m_instance = instanceId;
    QCoro::connect(search(m_search->text()), this, []() {});
}

// Adds or removes a user. The whole User is kept, not just the id, so that the chips and
// selection() do not depend on the current results. Both draws follow, so the chip, the count and
// the tick in the list agree whichever one was clicked.
void AssociateUsersSheet::toggle(const User &user)
{
    if (!user.id)
        return;
    // remove() returns how many entries it took out, so one call both tests for the user and
    // removes them.
    if (m_selected.remove(*user.id) > 0) {
        m_order.removeAll(*user.id);
    } else {
        m_selected.insert(*user.id, user);
        m_order.append(*user.id);
    }
    showSelection();
    show();
}

// Fills the school choice. A failure shows no error: the choice is enabled with its first entry
// alone, and users can still be searched in every establishment.
QCoro::Task<void> AssociateUsersSheet::loadSchools()
{
    // The coroutine may resume after the sheet was deleted; the QPointer is then null and nothing
    // of the sheet may be used.
    QPointer<AssociateUsersSheet> self(this);
    m_loadingSchools = true;
    show();
    try {
        SchoolApiService *service = co_await startedService<SchoolApiService>();
        SchoolApiService::SchoolList list =
            co_await service->getSchools(SchoolApiService::kPickerPageSize, QString(), true);
        if (!self)
            co_return;
        // Compared in lower case, since a plain comparison would put "Beta" before "alpha". Equal
        // names keep the order of the answer.
        std::stable_sort(list.schools.begin(), list.schools.end(),
                         [](const School &a, const School &b) { return a.nom.toLower() < b.nom.toLower(); });
        m_schools = list.schools;
        // A school without an id stays in m_schools but gets no entry, as there would be nothing
        // to filter by.
        for (const School &school : std::as_const(m_schools))
            if (school.id)
                m_schoolChoice->addItem(school.nom, *school.id);
    } catch (const std::exception &) {
        if (!self)
            co_return;
    }
    // Reached after a success and after a caught exception alike, so the loading state cannot
    // remain because the request failed.
    m_loadingSchools = false;
    m_schoolChoice->setEnabled(true);
    show();
}

// Asks for one page of users and publishes the outcome. The text is taken by value because the
// coroutine still needs it after the caller's string may be gone.
QCoro::Task<void> AssociateUsersSheet::search(QString text)
{
    QPointer<AssociateUsersSheet> self(this);
    // Only the newest search may change the results.
    const quint64 asked = m_searches.next();
    m_searching = true;
    m_error.clear();
    show();
    // Copied so that the answer is handled with the filters it was asked with, even if a field
    // changes during the wait.
    const std::optional<qint64> instance = m_instance;
    const RoleFilter role = m_role;
    try {
        UserApiService *users = co_await startedService<UserApiService>();
        UserApiService::UserQuery query;
        // Only the first page of 60 is read; a user beyond it is reached by narrowing the search.
        query.perPage = 60;
        query.page = 1;
        query.search = text.trimmed();
        query.roleNoms = sheetRoleNames(role);
        query.statusFilter = QStringLiteral("Valide");
        query.instanceId = instance;
        query.skipPendingSync = true;
        query.allInstances = true;
        const UserApiService::UserList list = co_await users->getUsers(query);
        // An overtaken search leaves without clearing m_searching, which now belongs to the newer
        // one.
        if (!self || !m_searches.isCurrent(asked))
            co_return;
        // A refusal shows the service's own message when it has one. The old results are dropped
        // so that results() does not answer for an earlier search.
        if (!list.success) {
            m_searching = false;
            m_error = list.message.isEmpty() ? sheetTr("schools_instance_users_search_error") : list.message;
            m_results.clear();
            show();
            co_return;
        }
        QList<User> kept = keptUsers(list.page.items, role);
        // The chosen establishment's owner heads the list when missing.
        std::optional<qint64> owner;
        if (instance) {
            for (const School &school : std::as_const(m_schools)) {
                if (school.id == instance) {
                    owner = school.userId;
                    break;
                }
            }
        }
        const bool listed = owner && std::any_of(kept.cbegin(), kept.cend(), [&owner](const User &u) { return u.id == owner; });
        // The owner takes a second request only when the answer lacks them, and not under the
        // administrator filter. With a school owned by user 40 and an answer of 7 and 9, the list
        // becomes 40, 7, 9.
        if (owner && !listed && role != RoleFilter::Admin) {
            const UserApiService::UserRead read = co_await users->getUser(*owner);
            // The second wait needs its own check: the sheet may have closed or a newer search
            // begun since the first.
            if (!self || !m_searches.isCurrent(asked))
                co_return;
            // A failed read is no error here; the list is shown without the owner.
            if (read.success && read.user && read.user->id
                && (SchoolStaffRules::isFondateur(*read.user) || SchoolStaffRules::isAdmin(*read.user)))
                kept.prepend(*read.user);
        }
        m_searching = false;
        m_results = kept;
        show();
    } catch (const std::exception &) {
        if (!self || !m_searches.isCurrent(asked))
            co_return;
        m_searching = false;
        m_error = sheetTr("schools_instance_users_search_error");
        m_results.clear();
        show();
    }
}

// Makes the chips again from m_order and brings the count on the save button up to date.
void AssociateUsersSheet::showSelection()
{
    QLayout *flow = m_chips->layout();
    // takeAt() hands over the layout item but not its widget, so both are deleted.
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qint64 id : std::as_const(m_order)) {
        const User user = m_selected.value(id);
        auto *chip = new QPushButton(user.fullName() + QStringLiteral("  ×"), m_chips);
        chip->setObjectName(QStringLiteral("associate_selected_chip"));
        chip->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("QPushButton{background:{primaryContainer};color:{primary};border:none;border-radius:12px;"
                           "padding:3px 10px;}")));
        connect(chip, &QPushButton::clicked, this, [this, user]() { toggle(user); });
        flow->addWidget(chip);
    }
    m_chips->setVisible(!m_order.isEmpty());
    m_save->setText(sheetTr("common_save") + QStringLiteral(" (") + QString::number(m_order.size())
                    + QStringLiteral(")"));
}

// Draws the role chips and the list from the fields. It hides QWidget::show() in this class:
// calling it redraws the content and does not change the visibility of the sheet.
void AssociateUsersSheet::show()
{
    for (int i = 0; i < m_roleChips.size(); ++i) {
        const bool selected = int(m_role) == i;
        m_roleChips.at(i)->setChecked(selected);
        m_roleChips.at(i)->setStyleSheet(StyleSheetBuilder::themed(
            selected ? QStringLiteral("QPushButton{background:{primaryContainer};color:{primary};border:1px solid {primary};"
                                      "border-radius:12px;padding:4px 10px;font-weight:700;}")
                     : QStringLiteral("QPushButton{background:{surface};color:{textSecondary};border:1px solid {border};"
                                      "border-radius:12px;padding:4px 10px;}")));
    }
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *holder = m_list->parentWidget();
    const auto centred = [holder, this](const QString &text, const QString &token) {
        auto *label = new QLabel(text, holder);
        label->setObjectName(QStringLiteral("associate_state"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{%1};padding:24px;").arg(token)));
        m_list->addWidget(label);
    };
    // The order sets the priority: loading hides an earlier error or result, and an error comes
    // before the empty text, since a failed search also leaves no results.
    if (m_searching || m_loadingSchools) {
        centred(sheetTr("common_loading"), QStringLiteral("textMuted"));
        return;
    }
    if (!m_error.isEmpty()) {
        centred(m_error, QStringLiteral("error"));
        return;
    }
    if (m_results.isEmpty()) {
        centred(sheetTr("schools_instance_users_search_empty"), QStringLiteral("textMuted"));
        return;
    }
    for (const User &user : std::as_const(m_results)) {
        auto *row = new QWidget(holder);
        row->setObjectName(QStringLiteral("associate_row"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 6, 0, 6);
        // The star wins for a user who is both founder and administrator.
        layout->addWidget(AppIcons::label(SchoolStaffRules::isFondateur(user) ? QStringLiteral("star")
                                                                               : QStringLiteral("shield"),
                                          QStringLiteral("primary"), 20, row));
        auto *texts = new QVBoxLayout();
        texts->setSpacing(1);
        texts->addWidget(new QLabel(user.fullName(), row));
        QStringList parts;
        // Blank parts are dropped before joining, so a user without an establishment shows role
        // and email with a single dot between them.
        for (const QString &part : {user.roleLabel.value_or(QString()).trimmed(),
                                    user.instanceName.value_or(QString()).trimmed(), user.email})
            if (!part.isEmpty())
                parts << part;
        auto *subtitle = new QLabel(parts.join(QStringLiteral(" · ")), row);
        subtitle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        auto *box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("associate_check"));
        // The tick comes from the selection, so a user chosen under an earlier search appears
        // ticked when listed again.
        box->setChecked(user.id && m_selected.contains(*user.id));
        connect(box, &QCheckBox::clicked, this, [this, user]() { toggle(user); });
        layout->addWidget(box);
        m_list->addWidget(row);
    }
    m_list->addStretch(1);
}

// m_overlay is set by choose() alone; in a sheet made directly, closing does nothing.
void AssociateUsersSheet::closeWith(bool saved)
{
    if (m_overlay)
        m_overlay->closeWith(saved ? QVariant(true) : QVariant());
}

// Opens the sheet and answers once it has closed. Saving with nobody ticked gives an empty list,
// which differs from the empty optional of a cancel: the first means no users, the second no
// decision.
QCoro::Task<std::optional<QList<User>>> AssociateUsersSheet::choose(QList<User> linked, QWidget *window)
{
    // Its own layer: it opens over the details dialog.
    QWidget *host = window ? window->window() : WindowOverlay::defaultHost();
    if (!host)
        co_return std::nullopt;
    auto *overlay = new WindowOverlay(host, WindowOverlay::Kind::Sheet, ThemeTokens::current().barrier, true);
    overlay->setObjectName(QStringLiteral("associate_users_overlay"));
    auto *sheet = new AssociateUsersSheet(linked, overlay);
    sheet->m_overlay = overlay;
    // A plain QWidget subclass paints its style sheet background only with this attribute.
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(StyleSheetBuilder()
                             .rule(QStringLiteral("QWidget#associate_users_sheet"),
                                   QStringLiteral("background:{card};border-top-left-radius:{radius.xl};"
                                                  "border-top-right-radius:{radius.xl};"))
                             .build());
    // Shared between the slot that writes it and this coroutine, so neither depends on the other
    // still being alive.
    auto chosen = std::make_shared<std::optional<QList<User>>>();
    QObject::connect(sheet, &AssociateUsersSheet::confirmed, sheet, [sheet, chosen]() { *chosen = sheet->selection(); });
    // Centred at the bottom, at most 720 wide and nine tenths high: a 1000 by 1000 window gives
    // 720 by 900 at x 140, y 100, and one 400 wide is filled across.
    overlay->setPlacement([sheet](const QSize &size) {
        const int width = std::min(size.width(), 720);
        const int height = int(size.height() * 0.9);
        sheet->setGeometry((size.width() - width) / 2, size.height() - height, width, height);
    });
    overlay->show();
    sheet->show();
    // Any way of closing resumes here; without confirmed() the answer is still empty.
    co_await qCoro(overlay, &WindowOverlay::closed);
    co_return *chosen;
}

} // namespace app
