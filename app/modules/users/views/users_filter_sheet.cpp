/*
 * Shows a bottom sheet that edits the filters of the users list held by the controller. The static
 * open creates the overlay and the sheet; each control writes its value to the controller as soon
 * as the user changes it, and the apply button then asks the controller to run the filter and
 * closes. In the other direction, the controller's signals lead to sync(), which redraws the
 * controls from the controller's values. A flag stops that redraw from starting itself again, and
 * the controls listen to signals that only user input triggers.
 */
#include "app/modules/users/views/users_filter_sheet.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/window_overlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Share of the window's height the sheet takes; place() adds a lower bound for small windows.
constexpr double kFilterSheetHeightShare = 0.62;
constexpr int kFilterSheetMaxWidth = 560;

// All captions get the same object name so that one style rule reaches them.
QLabel *filterSheetLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("users_filter_label"));
    return label;
}

} // namespace

// The order matters: the constructor pairs these values with its captions by position, and sync()
// pairs them with the chips. The empty first value means no status filter. The others are passed
// to the controller as they are, so they must not be translated.
QStringList UsersFilterSheet::statusValues()
{
    return {QString(), QStringLiteral("Valide"), QStringLiteral("Desactive"), QStringLiteral("En attente"),
            QStringLiteral("Supprimer")};
}

// Builds the controls for the current user. The role choice exists only in Users mode and the
// school field only for a platform admin; `m_role` and `m_school` stay null otherwise and are
// tested before use.
UsersFilterSheet::UsersFilterSheet(UsersApiController &controller, WindowOverlay *overlay)
    : BottomSheetFrame(overlay)
    , m_controller(&controller)
    , m_overlay(overlay)
{
    setObjectName(QStringLiteral("users_filter_sheet"));
    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space.lg, space.md, space.lg, space.lg);
    column->setSpacing(space.md);
    auto *handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("users_filter_handle"));
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *head = new QHBoxLayout();
    auto *title = new QLabel(t("common_filters"), this);
    title->setObjectName(QStringLiteral("users_filter_title"));
    m_reset = new QPushButton(t("common_reset"), this);
    m_reset->setObjectName(QStringLiteral("users_filter_reset"));
    m_reset->setFlat(true);
    head->addWidget(title, 1);
    head->addWidget(m_reset);
    column->addLayout(head);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("users_filter_scroll"));
    // Lets the body follow the sheet's width, so the horizontal bar can stay off and only the
    // height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("users_filter_body"));
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(space.sm);

    fields->addWidget(filterSheetLabel(t("users_status"), body));
    // Must have as many entries as statusValues(), in the same order: the third caption,
    // "common_status_disabled", belongs to "Desactive".
    const QStringList keys{QStringLiteral("common_all_status"), QStringLiteral("common_status_valid"),
                           QStringLiteral("common_status_disabled"), QStringLiteral("common_status_pending"),
                           QStringLiteral("users_status_deleted")};
    const QStringList values = statusValues();
    auto *chipBox = new QWidget(body);
    auto *chipGrid = new QGridLayout(chipBox);
    chipGrid->setContentsMargins(0, 0, 0, 0);
    chipGrid->setSpacing(space.xs);
    for (int i = 0; i < keys.size(); ++i) {
        auto *chip = new QPushButton(AppTranslations::tr(keys.at(i)), chipBox);
        chip->setObjectName(QStringLiteral("users_filter_chip"));
        chip->setCursor(Qt::PointingHandCursor);
        // Two chips per row: index 3 lands in row 1, column 1, and the last one, index 4, alone in
        // row 2.
        chipGrid->addWidget(chip, i / 2, i % 2);
        // Copied into the lambda, since the loop's variables are gone when the chip is clicked.
        const QString value = values.at(i);
        connect(chip, &QPushButton::clicked, this, [this, value]() {
            if (m_controller)
                m_controller->setStatusFilter(value);
        });
        m_chips << chip;
    }
    fields->addWidget(chipBox);

    if (controller.mode() == UsersMode::Users) {
        fields->addWidget(filterSheetLabel(t("users_role_label"), body));
        m_role = new QComboBox(body);
        m_role->setObjectName(QStringLiteral("users_filter_role"));
        fields->addWidget(m_role);
        // activated comes only from a choice by the user, so clearing and refilling the list in
        // fillRoles() does not overwrite the filter.
        connect(m_role, &QComboBox::activated, this, [this](int index) {
            if (m_controller && !m_syncing)
                m_controller->setRoleFilter(m_role->itemData(index).toString());
        });
    }
    if (controller.isPlatformAdminUser()) {
        fields->addWidget(filterSheetLabel(t("common_school"), body));
        m_school = new QLineEdit(body);
        m_school->setObjectName(QStringLiteral("users_filter_school"));
        m_school->setPlaceholderText(t("users_school_code_hint"));
        fields->addWidget(m_school);
        // textEdited ignores setText(), so the text that sync() writes is not sent back to the
        // controller.
        connect(m_school, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (m_controller)
                m_controller->setSchoolFilter(text);
        });
    }
    m_deleted = new QCheckBox(t("users_include_deleted"), body);
    m_deleted->setObjectName(QStringLiteral("users_filter_deleted"));
    fields->addWidget(m_deleted);
    // clicked, not toggled: setChecked() in sync() must not count as the user's change.
    connect(m_deleted, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_controller)
            m_controller->setShowDeleted(checked);
    });
    fields->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    m_apply = new QPushButton(t("common_apply"), this);
    m_apply->setObjectName(QStringLiteral("users_filter_apply"));
    m_apply->setMinimumHeight(44);
    column->addWidget(m_apply);

    // Leaves the sheet open; the controls return to their defaults through filtersChanged and
    // sync().
    connect(m_reset, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->resetFilters();
    });
    // The values are already in the controller, so this only has them applied. Closing passes
    // true, which sets it apart from a dismissal, where nothing is passed. Dismissing does not
    // take back changes already made to the controller's filters.
    connect(m_apply, &QPushButton::clicked, this, [this]() {
        if (m_controller)
            m_controller->applyFilterFromUI();
        m_overlay->closeWith(true);
    });
    connect(this, &BottomSheetFrame::dismissed, this, [this]() { m_overlay->closeWith(); });
    connect(&controller, &UsersApiController::filtersChanged, this, &UsersFilterSheet::sync);
    connect(&controller, &UsersApiController::rolesChanged, this, &UsersFilterSheet::sync);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
    // Shows the filters already in force when the sheet opens; the connections above only cover
    // later changes.
    sync();
}

// Returns null when neither `host` nor a default window exists, so callers have to test the
// result.
UsersFilterSheet *UsersFilterSheet::open(UsersApiController &controller, QWidget *host)
{
    QWidget *window = host ? host->window() : WindowOverlay::defaultHost();
    if (!window)
        return nullptr;
    auto *overlay = new WindowOverlay(window, WindowOverlay::Kind::Sheet, ThemeTokens::current().barrier, true);
    overlay->setObjectName(QStringLiteral("users_filter_overlay"));
    auto *sheet = new UsersFilterSheet(controller, overlay);
    // Set before the overlay is shown. The sheet's geometry depends on the window's size, so it is
    // given as a function of that size and not as fixed numbers.
    overlay->setPlacement([sheet](const QSize &size) { sheet->place(size); });
    overlay->show();
    sheet->show();
    return sheet;
}

// Puts the sheet at the bottom, centred, with full width on mobile. A window of 1000 by 800 that
// is not mobile gives 560 by 496 at x 220, y 304. At a height of 300 the share would be 186, so
// the minimum of 240 applies.
void UsersFilterSheet::place(const QSize &window)
{
    const int width = ResponsiveLayout::isMobile(window.width()) ? window.width()
                                                                 : std::min(kFilterSheetMaxWidth, window.width());
    const int height = std::max(240, int(window.height() * kFilterSheetHeightShare));
    setGeometry((window.width() - width) / 2, window.height() - height, width, height);
}

// Lists each role name once, ignoring case: with "Admin" and "admin" the first spelling is shown
// and the data is "admin". The filter is lowercased before the search for the same reason.
void UsersFilterSheet::fillRoles()
{
    if (!m_role || !m_controller)
        return;
    m_role->clear();
    m_role->addItem(t("common_all_roles"), QString());
    const QList<QVariantMap> &roles = m_controller->roleMaps();
    QStringList seen;
    for (const QVariantMap &role : roles) {
        const QString name = role.value(QStringLiteral("nom")).toString();
        const QString lower = name.toLower();
        if (name.isEmpty() || seen.contains(lower))
            continue;
        seen << lower;
        m_role->addItem(name, lower);
    }
    m_role->setEnabled(!roles.isEmpty());
    const QString filter = m_controller->roleFilter().toLower();
    // While no roles are loaded the filter is kept and only the display falls back to the first
    // row. The roles may still arrive, and rolesChanged then runs this again.
    if (filter.isEmpty() || roles.isEmpty()) {
        m_role->setCurrentIndex(0);
        return;
    }
    const int index = m_role->findData(filter);
    if (index > 0) {
        m_role->setCurrentIndex(index);
        return;
    }
    // A role no loaded role names any more.
    m_role->setCurrentIndex(0);
    // Clears the filter so that the list is not narrowed by a role the user cannot see here. This
    // runs inside sync(), whose flag turns a filtersChanged raised by it into a no-op.
    m_controller->setRoleFilter(QString());
}

// Writes the controller's filters into the controls. The flag is set for the whole run because
// fillRoles() may change a filter itself and so trigger this slot again.
void UsersFilterSheet::sync()
{
    if (!m_controller || m_syncing)
        return;
    m_syncing = true;
    const QStringList values = statusValues();
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips.at(i)->setProperty("selected", values.at(i) == m_controller->statusFilter());
        // Qt does not look at property selectors again when a dynamic property changes;
        // unpolishing and polishing makes the "selected" rule take effect or go away.
        m_chips.at(i)->style()->unpolish(m_chips.at(i));
        m_chips.at(i)->style()->polish(m_chips.at(i));
    }
    fillRoles();
    // Typing leads back here through the controller, and setText() would move the cursor to the
    // end, so the text is replaced only when it differs.
    if (m_school && m_school->text() != m_controller->schoolFilter())
        m_school->setText(m_controller->schoolFilter());
    m_deleted->setChecked(m_controller->showDeleted());
    m_syncing = false;
}

// The chip rule with selected="true" depends on the property set in sync(); the other selectors
// are the object names given in the constructor and in filterSheetLabel().
void UsersFilterSheet::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#users_filter_sheet"),
                  QStringLiteral("background:{surface};border-top-left-radius:{radius.xl};"
                                 "border-top-right-radius:{radius.xl};"))
            .rule(QStringLiteral("#users_filter_handle"), QStringLiteral("background:{borderStrong};border-radius:2px;"))
            .rule(QStringLiteral("#users_filter_title"),
                  QStringLiteral("color:{primary};font-size:{type.title};font-weight:700;"))
            .rule(QStringLiteral("#users_filter_reset"), QStringLiteral("color:{primary};border:none;font-weight:600;"))
            .rule(QStringLiteral("#users_filter_body, #users_filter_scroll"), QStringLiteral("background:transparent;"))
            .rule(QStringLiteral("#users_filter_label"),
                  QStringLiteral("color:{textSecondary};font-size:{type.small};font-weight:600;"))
            .rule(QStringLiteral("#users_filter_chip"),
                  QStringLiteral("background:{surfaceMuted};border:1px solid {border};border-radius:{radius.pill};"
                                 "padding:6px 12px;color:{textSecondary};"))
            .rule(QStringLiteral("#users_filter_chip[selected=\"true\"]"),
                  QStringLiteral("background:{primaryContainer};border:2px solid {primary};color:{primary};"
                                 "font-weight:600;"))
            .rule(QStringLiteral("#users_filter_deleted"),
                  QStringLiteral("background:{surfaceMuted};border-radius:{radius.md};padding:{space.sm};"))
            .rule(QStringLiteral("#users_filter_apply"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "font-weight:700;"))
            .build());
}

} // namespace app
