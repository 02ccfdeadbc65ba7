/*
 * Shows who is connected, on one of three stacked pages: a locked message, a spinner, or the
 * content with its toolbar, filters and rows. The state lives in ConnectedUsersController: the
 * widgets pass the user's choices to it, and its changed signal runs refresh, which redraws the
 * page from what it holds. The controller is looked up once, at construction, and may be null, in
 * which case the locked page stays. Loading starts at the first show, and pressing a row opens
 * that user's sheet over the window.
 */
#include "app/modules/users/views/connected_users_view.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/service_registry.h"
#include "app/modules/users/controllers/connected_users_controller.h"
#include "app/modules/users/views/connected_user_sheet.h"
#include "app/modules/users/widgets/connected_user_row.h"
#include "app/services/permissions/permission_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

// Builds the three pages, then connects the controls, then draws the current state. The pages must
// be added in this order, because refresh reaches the content page by its index.
ConnectedUsersView::ConnectedUsersView(QWidget *parent)
    : QWidget(parent)
    , m_controller(ServiceRegistry::instance().findOrNull<ConnectedUsersController>())
{
    setObjectName(QStringLiteral("connected_users_view"));
    const auto &space = ThemeTokens::current().spacing;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(space.lg, space.lg, space.lg, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_locked = new QLabel(t("error_unauthorized"), m_stack);
    m_locked->setObjectName(QStringLiteral("connected_locked"));
    m_locked->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_locked);

    m_loading = new QWidget(m_stack);
    auto *loading = new QVBoxLayout(m_loading);
    auto *spinner = new QProgressBar(m_loading);
    // An empty range turns the bar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    loading->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("connected_content"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, space.lg);
    column->setSpacing(space.sm);

    auto *toolbar = new QHBoxLayout();
    m_count = new QLabel(m_content);
    m_count->setObjectName(QStringLiteral("connected_count"));
    m_window = new QComboBox(m_content);
    m_window->setObjectName(QStringLiteral("connected_window"));
    // The minutes travel as item data and the text is only for display: choosing the second entry
    // sends 10 to the controller, whatever the language.
    for (int minutes : {5, 10, 15})
        m_window->addItem(AppTranslations::trParams(QStringLiteral("users_connected_window_option"),
                                                    {{QStringLiteral("count"), QString::number(minutes)}}),
                          minutes);
    m_refresh = new QToolButton(m_content);
    m_refresh->setObjectName(QStringLiteral("connected_refresh"));
    m_refresh->setToolTip(t("common_refresh"));
    AppIcons::setButtonIcon(m_refresh, QStringLiteral("refresh"), QStringLiteral("primary"), 20);
    m_refresh->setAutoRaise(true);
    toolbar->addWidget(m_count);
    toolbar->addStretch(1);
    toolbar->addWidget(m_window);
    toolbar->addWidget(m_refresh);
    column->addLayout(toolbar);

    m_school = new QComboBox(m_content);
    m_school->setObjectName(QStringLiteral("connected_school"));
    column->addWidget(m_school);
    m_error = new QLabel(m_content);
    m_error->setObjectName(QStringLiteral("connected_error"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    m_empty = new QWidget(m_content);
    auto *empty = new QVBoxLayout(m_empty);
    empty->addStretch(1);
    empty->addWidget(AppIcons::label(QStringLiteral("wifi-off"), QStringLiteral("textMuted"), 40, m_empty), 0,
                     Qt::AlignHCenter);
    auto *emptyText = new QLabel(t("users_connected_empty"), m_empty);
    emptyText->setObjectName(QStringLiteral("connected_empty_text"));
    emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyText);
    empty->addStretch(1);
    column->addWidget(m_empty, 1);
    m_list = new QVBoxLayout();
    m_list->setSpacing(space.xs);
    column->addLayout(m_list);
    column->addStretch(1);
    scroll->setWidget(m_content);
    m_stack->addWidget(scroll);

    if (m_controller) {
        connect(m_controller, &ConnectedUsersController::changed, this, &ConnectedUsersView::refresh);
        // QComboBox::activated fires for a choice made by the user, not for setCurrentIndex or
        // clear. With currentIndexChanged, the updates made by refresh would come back to the
        // controller as new choices.
        connect(m_window, &QComboBox::activated, this, [this](int index) {
            if (m_controller)
                m_controller->setWindowMinutes(m_window->itemData(index).toInt());
        });
        connect(m_refresh, &QToolButton::clicked, this, [this]() {
            if (m_controller)
                m_controller->load(false);
        });
        connect(m_school, &QComboBox::activated, this, [this](int index) {
            if (!m_controller)
                return;
            // The "all schools" entry is added without data, so its id is invalid and clears the
            // filter; an entry with id 12 sets the filter to 12.
            const QVariant id = m_school->itemData(index);
            m_controller->setInstanceFilter(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
        });
    }
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
    // Without this first call the stack would stay on the page added first, the locked message,
    // until the controller reports a change.
    refresh();
}

// A widget gets a show event each time it is shown again, so the flag lets start run once in the
// life of the view.
void ConnectedUsersView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started && m_controller) {
        m_started = true;
        m_controller->start();
    }
}

// The page is tested before the rows, because refresh returns early on the locked and loading
// pages and leaves the previous rows in m_rows.
QString ConnectedUsersView::shown() const
{
    if (m_stack->currentWidget() == m_locked)
        return QStringLiteral("locked");
    if (m_stack->currentWidget() == m_loading)
        return QStringLiteral("loading");
    return m_rows.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

// Picks the page, then rebuilds the whole content from the controller. The right is checked at
// each call, so losing it locks the page at the next refresh. The spinner is kept for a load with
// nothing to show yet; a reload with users already present leaves them on screen.
void ConnectedUsersView::refresh()
{
    if (!m_controller || !PermissionService().has(ConnectedUsersController::kViewKey)) {
        m_stack->setCurrentWidget(m_locked);
        return;
    }
    ConnectedUsersController &c = *m_controller;
    if (c.isLoading() && c.users().isEmpty()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    // Index 2 is the scroll area, added third in the constructor; a page inserted before it would
    // shift this number.
    m_stack->setCurrentIndex(2);
    m_count->setText(AppTranslations::trParams(QStringLiteral("users_connected_count"),
                                               {{QStringLiteral("count"), QString::number(c.count())}}));
    // A duration that is not among the entries gives -1, which leaves the box without a selection.
    m_window->setCurrentIndex(m_window->findData(c.windowMinutes()));
    const bool platform = c.viewerIsPlatformStaff();
    m_school->setVisible(platform);
    if (platform) {
        // Refilled at each refresh, since the list of schools can change between two calls; the
        // selection is lost with it and is set again below.
        m_school->clear();
        m_school->addItem(t("users_connected_all_schools"));
        for (const QVariant &item : c.filterInstances()) {
            const QVariantMap school = item.toMap();
            m_school->addItem(school.value(QStringLiteral("nom")).toString(), school.value(QStringLiteral("id")));
        }
        m_school->setEnabled(!c.isLoadingInstances());
        // No filter selects entry 0, all schools. A filtered id that is not in the list gives -1,
        // which the next line raises to 0 as well.
        const int index = c.instanceFilter() ? m_school->findData(*c.instanceFilter()) : 0;
        m_school->setCurrentIndex(std::max(0, index));
    }
    m_error->setVisible(!c.error().isEmpty());
    m_error->setText(c.error());
    // Deleting a row also takes it out of the layout, so m_list needs no cleaning of its own. The
    // list of pointers does, or the next refresh would delete the same rows twice.
    qDeleteAll(m_rows);
    m_rows.clear();
    const QDateTime now = QDateTime::currentDateTime();
    for (const QVariantMap &user : c.users()) {
        auto *row = new ConnectedUserRow(user, platform, now, m_content);
        // The sheet is hosted by the window and not by the row, so it stays open when a later
        // refresh deletes the row that opened it.
        connect(row, &ConnectedUserRow::pressed, this, [this](const QVariantMap &pressed) {
            ConnectedUserSheet::open(pressed, window());
        });
        m_list->addWidget(row);
        m_rows << row;
    }
    m_empty->setVisible(m_rows.isEmpty());
}

// The rules for the rows are set here on the view, so rows created by a later refresh pick them up
// without another call. The hover look depends on the row's "hovered" property being the text
// "true".
void ConnectedUsersView::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#connected_content"), QStringLiteral("background:transparent;"))
                      .rule(QStringLiteral("#connected_count"),
                            QStringLiteral("background:{successContainer};color:{success};font-weight:700;"
                                           "border-radius:{radius.pill};padding:4px 12px;"))
                      .rule(QStringLiteral("#connected_error"),
                            QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                           "border-radius:{radius.md};padding:{space.sm};"))
                      .rule(QStringLiteral("#connected_user_row"),
                            QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
                      .rule(QStringLiteral("#connected_user_row[hovered=\"true\"]"),
                            QStringLiteral("background:{surfaceMuted};border:1px solid {borderStrong};"))
                      .rule(QStringLiteral("#connected_user_name"), QStringLiteral("font-weight:700;color:{textPrimary};"))
                      .rule(QStringLiteral("#connected_user_seen"),
                            QStringLiteral("color:{textMuted};font-size:{type.small};"))
                      .rule(QStringLiteral("#connected_empty_text, #connected_locked"),
                            QStringLiteral("color:{textMuted};"))
                      .build());
}

} // namespace app
