/*
 * Shows one group of permission keys as a card whose boxes mirror the controller and never decide
 * anything themselves. A click first puts the box back to the controller's state, then starts an
 * asynchronous toggle; the controller's signals lead to refresh(), which redraws the whole card
 * from what the controller reports. The rows are built once from the list of keys, and refresh()
 * finds them again through hashes by key, so the list and the hashes must keep the same keys for
 * the card's whole life.
 */
#include "app/modules/roles/widgets/permission_group_card.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/roles/controllers/assign_role_permission_controller.h"
#include "app/modules/roles/utils/permission_catalogue.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

// The controller is held by reference and must outlive the card. The keys should be distinct: a
// repeated key would get two rows, but the hashes would keep only the last, so the first would no
// longer be refreshed and the key would count twice.
PermissionGroupCard::PermissionGroupCard(AssignRolePermissionController &controller, const QString &name,
                                         const QStringList &keys, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
    , m_keys(keys)
{
    setObjectName(QStringLiteral("permission_group_card"));
    setAttribute(Qt::WA_StyledBackground);
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, tokens.spacing.md);
    column->setSpacing(tokens.spacing.sm);

    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("permission_group_head"));
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(tokens.spacing.md, tokens.spacing.md, tokens.spacing.md, tokens.spacing.md);
    headRow->setSpacing(tokens.spacing.sm);
    headRow->addWidget(AppIcons::label(QStringLiteral("layers"), QStringLiteral("primary"), 20, head));
    auto *title = new QLabel(PermissionCatalogue::displayName(name), head);
    title->setObjectName(QStringLiteral("permission_group_title"));
    title->setWordWrap(true);
    headRow->addWidget(title, 1);
    m_groupBox = new QCheckBox(head);
    m_groupBox->setObjectName(QStringLiteral("permission_group_box"));
    // The third state is needed to show a partly granted group. It also means that a user's click
    // steps through the mixed state, which is why the click handler calls refresh() before asking
    // for the change.
    m_groupBox->setTristate(true);
    headRow->addWidget(m_groupBox);
    m_count = new QLabel(head);
    m_count->setObjectName(QStringLiteral("permission_group_count"));
    headRow->addWidget(m_count);
    column->addWidget(head);

    for (const QString &key : keys) {
        auto *row = new QFrame(this);
        row->setObjectName(QStringLiteral("permission_key_row"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(tokens.spacing.sm, tokens.spacing.xs, tokens.spacing.sm, tokens.spacing.xs);
        auto *box = new QCheckBox(PermissionCatalogue::displayName(key), row);
        box->setObjectName(QStringLiteral("permission_key_box"));
        box->setCursor(Qt::PointingHandCursor);
        rowLayout->addWidget(box, 1);
        auto *mark = new QLabel(row);
        mark->setObjectName(QStringLiteral("permission_key_mark"));
        mark->setFixedSize(18, 18);
        mark->setAlignment(Qt::AlignCenter);
        rowLayout->addWidget(mark);
        // The outer layout only adds side margins, so that the row's border and background stop
        // short of the card's edges.
        auto *wrapper = new QHBoxLayout();
        wrapper->setContentsMargins(tokens.spacing.md, 0, tokens.spacing.md, 0);
        wrapper->addWidget(row);
        column->addLayout(wrapper);
        m_boxes.insert(key, box);
        m_marks.insert(key, mark);
        m_rows.insert(key, row);
        // The box follows the controller: a click asks, the state comes back.
        connect(box, &QCheckBox::clicked, this, [this, key, box]() {
            // Qt has already flipped the box when clicked() arrives, so it is set back until the
            // controller confirms the change. Setting it in code does not emit clicked(), so
            // neither this line nor refresh() can start another toggle.
            box->setChecked(m_controller.isPermissionAssigned(key));
            // Nothing is done when the task ends, because its outcome shows through the signals
            // connected below. The card is passed as the context, so the callback is not run if
            // the card is gone by then.
            QCoro::connect(m_controller.togglePermission(key), this, []() {});
        });
    }
    // The three-state box may have moved to any of its states, so refresh() restores the true one
    // before the controller is asked to toggle the whole group.
    connect(m_groupBox, &QCheckBox::clicked, this, [this]() {
        refresh();
        QCoro::connect(m_controller.toggleGroupPermissions(m_keys), this, []() {});
    });
    // All three signals lead to the same full redraw. refresh() takes nothing from the signal and
    // can be repeated without harm, so their order and number do not matter.
    connect(&controller, &AssignRolePermissionController::statesChanged, this, &PermissionGroupCard::refresh);
    connect(&controller, &AssignRolePermissionController::pendingChanged, this, &PermissionGroupCard::refresh);
    connect(&controller, &AssignRolePermissionController::progressChanged, this, &PermissionGroupCard::refresh);
    refresh();
    // The marks are pixmaps drawn in a theme colour, which a new style sheet does not recolour, so
    // they are drawn again after the style is set.
    ThemeTokenSource::follow(this, [this]() {
        applyStyle();
        refresh();
    });
}

// Gives an empty string both for a key that is neither pending nor granted and for a key that is
// not on this card.
QString PermissionGroupCard::markOf(const QString &key) const
{
    return m_markNames.value(key);
}

// Reads everything again from the controller: each key's box, mark, look and dimming, then the
// group's box and count. The hash lookups are used without null checks, which holds because the
// constructor made an entry for every key in m_keys.
void PermissionGroupCard::refresh()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const bool saving = m_controller.isSaving();
    int granted = 0;
    for (const QString &key : std::as_const(m_keys)) {
        const bool assigned = m_controller.isPermissionAssigned(key);
        const bool pending = m_controller.isPermissionPending(key);
        // A pending key counts as granted whenever the controller reports it as assigned. With 5
        // keys, 3 assigned and one of those pending, the count reads "3/5" although only two rows
        // carry the granted mark.
        granted += assigned ? 1 : 0;
        QCheckBox *box = m_boxes.value(key);
        box->setChecked(assigned);
        box->setEnabled(!saving);
        QLabel *mark = m_marks.value(key);
        QString markName;
        // Pending is tested before assigned, so a change still waiting is shown as such whichever
        // way the key is being switched.
        if (pending) {
            markName = QStringLiteral("pending");
            mark->setPixmap(AppIcons::pixmap(QStringLiteral("upload"), tokens.warning, 16, devicePixelRatioF()));
            mark->setToolTip(AppTranslations::tr(QStringLiteral("permissions_sync_pending_hint")));
        } else if (assigned) {
            markName = QStringLiteral("granted");
            mark->setPixmap(AppIcons::pixmap(QStringLiteral("cloud-check"), tokens.primary, 16, devicePixelRatioF()));
            mark->setToolTip(QString());
        } else {
            mark->clear();
            mark->setToolTip(QString());
        }
        m_markNames.insert(key, markName);
        QFrame *row = m_rows.value(key);
        const QString look = pending ? QStringLiteral("pending")
                                     : (assigned ? QStringLiteral("granted") : QStringLiteral("plain"));
        // Style rules that depend on a property are not applied again when the property changes,
        // so the row is unpolished and polished by hand. The comparison avoids that work when
        // nothing changed; on the first call the property is unset, so every row is polished once.
        if (row->property("look").toString() != look) {
            row->setProperty("look", look);
            row->style()->unpolish(row);
            row->style()->polish(row);
        }
        // Dimmed while a change runs.
        auto *dim = qobject_cast<QGraphicsOpacityEffect *>(row->graphicsEffect());
        // The effect itself records whether the row is dimmed, so repeated refreshes during one
        // save do not make a new one each time. The row owns the effect, and setting nullptr
        // deletes it.
        if (saving && !dim) {
            dim = new QGraphicsOpacityEffect(row);
            dim->setOpacity(0.55);
            row->setGraphicsEffect(dim);
        } else if (!saving && dim) {
            row->setGraphicsEffect(nullptr);
        }
    }
    const bool full = m_controller.isGroupFullyAssigned(m_keys);
    const bool partial = m_controller.isGroupPartiallyAssigned(m_keys);
    // Full is tested first, then partial, and anything else leaves the box empty. The tooltip
    // offers to deselect only for a full group; a mixed one still offers to select.
    m_groupBox->setCheckState(full ? Qt::Checked : (partial ? Qt::PartiallyChecked : Qt::Unchecked));
    m_groupBox->setEnabled(!saving);
    m_groupBox->setToolTip(AppTranslations::tr(full ? QStringLiteral("permissions_deselect_group")
                                                    : QStringLiteral("permissions_select_group")));
    m_count->setText(QStringLiteral("%1/%2").arg(granted).arg(m_keys.size()));
}

// The look values in these selectors must match the strings set in refresh(). "plain" has no rule
// of its own and keeps the basic row style. The coloured text of granted and pending boxes wins
// over the general box rule at the end because those selectors are more specific, whatever their
// order.
void PermissionGroupCard::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#permission_group_card"),
                  QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.lg};"))
            .rule(QStringLiteral("#permission_group_head"),
                  QStringLiteral("background:{primaryContainer};border-top-left-radius:{radius.lg};"
                                 "border-top-right-radius:{radius.lg};"))
            .rule(QStringLiteral("#permission_group_title"),
                  QStringLiteral("color:{textPrimary};font-weight:700;font-size:{type.body};background:transparent;"))
            .rule(QStringLiteral("#permission_group_count"),
                  QStringLiteral("background:{primary};color:{onPrimary};border-radius:{radius.pill};"
                                 "padding:2px {space.sm};font-weight:700;font-size:{type.caption};"))
            .rule(QStringLiteral("#permission_key_row"),
                  QStringLiteral("background:{surfaceMuted};border:1px solid {border};border-radius:{radius.md};"))
            .rule(QStringLiteral("#permission_key_row[look=\"granted\"]"),
                  QStringLiteral("background:{primaryContainer};border:1px solid {primaryMuted};"))
            .rule(QStringLiteral("#permission_key_row[look=\"pending\"]"),
                  QStringLiteral("background:{warningContainer};border:1px solid {warningBorder};"))
            .rule(QStringLiteral("#permission_key_row[look=\"granted\"] QCheckBox"),
                  QStringLiteral("color:{primary};font-weight:600;"))
            .rule(QStringLiteral("#permission_key_row[look=\"pending\"] QCheckBox"),
                  QStringLiteral("color:{warning};font-weight:600;"))
            .rule(QStringLiteral("#permission_key_box"), QStringLiteral("color:{textPrimary};"))
            .build());
}

} // namespace app
