/*
 * Lists the founders and administrators of one establishment under a header with a count and a
 * refresh button. load() asks the user service for the establishment's users, staffRows() keeps
 * and orders the staff, and the owner is read on his own when the answer leaves him out. The
 * outcome goes into m_rows, m_error and m_loading, and show() turns these into a waiting line, an
 * error box, an empty note or the list. A change of state therefore has to come before the call to
 * show() that displays it.
 */
#include "app/modules/schools/views/widgets/school_details_users_section.h"

#include "app/core/started_service.h"
#include "app/core/service_registry.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/schools/utils/school_display.h"
#include "app/modules/schools/utils/school_staff_rules.h"
#include "app/services/users/user_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace app {

SchoolDetailsUsersSection::SchoolDetailsUsersSection(qint64 instanceId, std::optional<qint64> ownerId, bool wide,
                                                     QWidget *parent)
    : QFrame(parent)
    , m_instanceId(instanceId)
    , m_ownerId(ownerId)
{
    setObjectName(QStringLiteral("school_details_users_section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wide ? 12 : 10);
    auto *header = new QHBoxLayout();
    auto *title = new QLabel(AppTranslations::tr(QStringLiteral("schools_users_admins_section")), this);
    title->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{textPrimary};font-weight:700;font-size:%1px;").arg(wide ? 18 : 16)));
    header->addWidget(title, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("school_staff_count"));
    m_count->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("color:{primary};background:{primaryContainer};border-radius:8px;padding:2px 8px;")));
    header->addWidget(m_count);
    m_refresh = new QToolButton(this);
    m_refresh->setToolTip(AppTranslations::tr(QStringLiteral("common_refresh")));
    AppIcons::setButtonIcon(m_refresh, QStringLiteral("refresh"), QStringLiteral("primary"), 18);
    m_refresh->setAutoRaise(true);
    // The task starts at once; the empty continuation is there because QCoro::connect wants one,
    // and `this` as context drops it when the section is gone.
    connect(m_refresh, &QToolButton::clicked, this, [this]() { QCoro::connect(load(), this, []() {}); });
    header->addWidget(m_refresh);
    column->addLayout(header);
    m_body = new QVBoxLayout();
    m_body->setSpacing(0);
    column->addLayout(m_body);
    // This is the section's own redraw, which hides QWidget::show. m_count, m_refresh and m_body
    // must exist by now, since it uses all three.
    show();
    QCoro::connect(load(), this, []() {});
}

// Works on its arguments alone, so it can be called without a section. A user who is neither
// founder nor administrator gives no row, and an empty list gives an empty result.
QList<SchoolDetailsUsersSection::Row> SchoolDetailsUsersSection::staffRows(const QList<User> &users,
                                                                           std::optional<qint64> ownerId)
{
    QList<Row> rows;
    for (const User &user : users) {
        // Rows are matched by id below, so a user without one could not be told from another such
        // user.
        if (!user.id)
            continue;
        Row row{user, SchoolStaffRules::isFondateur(user, ownerId), SchoolStaffRules::isAdmin(user)};
        if (!row.fondateur && !row.admin)
            continue;
        // With ids 7, 9, 7, all staff, the result has two rows and the one for 7 holds the third
        // entry's data. A later entry that is not staff was skipped above, so it does not remove
        // the earlier row.
        const auto same = std::find_if(rows.begin(), rows.end(), [&user](const Row &r) { return r.user.id == user.id; });
        if (same != rows.end())
            *same = row;
        else
            rows.append(row);
    }
    // Founders come before the rest, then lower-cased full names decide; rows that tie on both
    // keep the order of the answer.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.fondateur != b.fondateur)
            return a.fondateur;
        return a.user.fullName().toLower() < b.user.fullName().toLower();
    });
    return rows;
}

// Runs again for refresh and retry. The old rows stay in m_rows while it waits, but show() hides
// them behind the waiting line until the new ones replace them.
QCoro::Task<void> SchoolDetailsUsersSection::load()
{
    // The section can be deleted while the coroutine is suspended, so `self` is tested before
    // members are touched after a wait.
    QPointer<SchoolDetailsUsersSection> self(this);
    m_loading = true;
    m_error.clear();
    show();
    // Local copies let the requests be built after a wait without reading members of a section
    // that may be gone.
    const qint64 instanceId = m_instanceId;
    const std::optional<qint64> ownerId = m_ownerId;
    try {
        UserApiService *users = co_await startedService<UserApiService>();
        UserApiService::UserQuery query;
        // One page of at most 100 users is requested. An owner who is not on it is still found by
        // the separate read below.
        query.perPage = 100;
        query.page = 1;
        query.instanceId = instanceId;
        query.skipPendingSync = true;
        const UserApiService::UserList list = co_await users->getUsers(query);
        if (!self)
            co_return;
        // An unsuccessful answer counts as no users and does not set m_error; the error box comes
        // from an exception.
        QList<User> found = list.success ? list.page.items : QList<User>();
        // The search covers the whole answer and not the filtered rows, as the question is whether
        // the service returned the owner at all. Without an owner id it is false, and the second
        // read is skipped as well.
        const bool ownerListed = ownerId && std::any_of(found.cbegin(), found.cend(),
                                                        [&ownerId](const User &u) { return u.id == ownerId; });
        QList<Row> rows = staffRows(found, ownerId);
        if (ownerId && !ownerListed) {
            // A second request, made just for an owner missing from the answer; if it brings no
            // user, the rows found so far stand.
            const UserApiService::UserRead owner = co_await users->getUser(*ownerId);
            if (!self)
                co_return;
            if (owner.success && owner.user) {
                User listed = *owner.user;
                // The row carries the id that was asked for, whatever the read put in the record.
                listed.id = ownerId;
                // He is marked as founder outright because he was fetched by the owner id; the
                // administrator mark still depends on his record.
                rows.append({listed, true, SchoolStaffRules::isAdmin(listed)});
                // The owner was appended at the end, so the order of staffRows() has to be
                // restored. Both comparisons must stay alike.
                std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
                    if (a.fondateur != b.fondateur)
                        return a.fondateur;
                    return a.user.fullName().toLower() < b.user.fullName().toLower();
                });
            }
        }
        m_rows = rows;
    } catch (const std::exception &) {
        // A request can also fail after the section was deleted, so the test is needed here too.
        if (!self)
            co_return;
        m_rows.clear();
        m_error = AppTranslations::tr(QStringLiteral("schools_users_load_error"));
    }
    // Success and failure both arrive here. The flag must fall before show(), which would
    // otherwise draw the waiting line again.
    m_loading = false;
    show();
}

void SchoolDetailsUsersSection::show()
{
    // Deleting a layout item does not delete its widget, so both are deleted; labels and rows
    // inside go with their parent widget.
    while (QLayoutItem *item = m_body->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_refresh->setEnabled(!m_loading);
    // The count would be out of date during a load and meaningless after an error, so it is hidden
    // in both cases.
    m_count->setVisible(!m_loading && m_error.isEmpty());
    m_count->setText(SchoolDisplay::fill(AppTranslations::tr(QStringLiteral("schools_users_count")),
                                         QStringLiteral("count"), QString::number(m_rows.size())));
    if (m_loading) {
        auto *wait = new QLabel(AppTranslations::tr(QStringLiteral("common_loading")), this);
        wait->setAlignment(Qt::AlignCenter);
        m_body->addWidget(wait);
        return;
    }
    if (!m_error.isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("school_staff_error"));
        box->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:{errorContainer};border-radius:8px;")));
        auto *row = new QHBoxLayout(box);
        auto *text = new QLabel(m_error, box);
        text->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};")));
        row->addWidget(text, 1);
        auto *retry = new QPushButton(AppTranslations::tr(QStringLiteral("common_retry")), box);
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, [this]() { QCoro::connect(load(), this, []() {}); });
        row->addWidget(retry);
        m_body->addWidget(box);
        return;
    }
    if (m_rows.isEmpty()) {
        auto *empty = new QLabel(AppTranslations::tr(QStringLiteral("schools_users_admins_empty")), this);
        empty->setObjectName(QStringLiteral("school_staff_empty"));
        empty->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("background:{surfaceMuted};border-radius:8px;padding:12px;color:{textSecondary};")));
        m_body->addWidget(empty);
        return;
    }
    auto *list = new QFrame(this);
    list->setObjectName(QStringLiteral("school_staff_list"));
    // The selector names the frame because a bare border rule would also reach the labels inside,
    // QLabel being a QFrame.
    list->setStyleSheet(StyleSheetBuilder()
                            .rule(QStringLiteral("QFrame#school_staff_list"),
                                  QStringLiteral("border:1px solid {border};border-radius:8px;"))
                            .build());
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 6, 10, 6);
    for (const Row &r : std::as_const(m_rows)) {
        auto *line = new QWidget(list);
        line->setObjectName(QStringLiteral("school_staff_row"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 6, 0, 6);
        // A founder who is also an administrator gets the star, since the founder mark is tested
        // first.
        layout->addWidget(AppIcons::label(r.fondateur ? QStringLiteral("star") : QStringLiteral("shield"),
                                          QStringLiteral("primary"), 20, line));
        auto *texts = new QVBoxLayout();
        texts->setSpacing(1);
        auto *name = new QLabel(r.user.fullName(), line);
        name->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:600;")));
        // The role comes first, then telephone and email where present, so a missing value leaves
        // no stray separator.
        QStringList parts{SchoolStaffRules::roleText(r.user, r.fondateur, r.admin)};
        if (!r.user.telephone.isEmpty())
            parts << r.user.telephone;
        if (!r.user.email.isEmpty())
            parts << r.user.email;
        auto *subtitle = new QLabel(parts.join(QStringLiteral(" · ")), line);
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textMuted};font-size:12px;")));
        texts->addWidget(name);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        const auto status = SchoolStaffRules::status(r.user);
        auto *pill = new QLabel(AppTranslations::tr(status.first), line);
        // The second half of the status is a colour name put in before the theme is applied:
        // "primary" would give {primary} for the text and {primaryContainer} for the background.
        pill->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("color:{%1};background:{%1Container};border-radius:8px;padding:2px 8px;font-size:11px;")
                .arg(status.second)));
        layout->addWidget(pill);
        rows->addWidget(line);
    }
    m_body->addWidget(list);
}

} // namespace app
