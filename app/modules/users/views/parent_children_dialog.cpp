/*
 * Shows the children of one parent in a window overlay, one button per child. open hands the
 * dialog to showAppFormDialog and returns without waiting for it to close. The constructor builds
 * a stack of three pages (spinner, list, message), then starts load, which asks the registered
 * ParentChildrenSource and ends in showChildren or showError unless the dialog has gone meanwhile.
 * Those two set m_shown together with the page, so shown() agrees with the screen. A press on a
 * row closes the overlay, then passes the child to the router.
 */
#include "app/modules/users/views/parent_children_dialog.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/users/controllers/parent_children_source.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/window_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Shared by the hasRoute check and the toNamed call, so the route tested is the route opened.
const QString kEleveDetailRoute = QStringLiteral("/eleve-detail");

} // namespace

// Joins both names with a space and trims afterwards, so a missing half leaves no stray space: nom
// "Ba" without prenom gives "Ba " and then "Ba". "-" stands for an absent registration number.
QString ParentChildrenDialog::titleOf(const Eleve &eleve)
{
    const QString name = (eleve.nom.value_or(QString()) + QLatin1Char(' ') + eleve.prenom.value_or(QString())).trimmed();
    if (!name.isEmpty())
        return name;
    return eleve.matricule.value_or(QStringLiteral("-"));
}

// A blank nom counts as missing, and the trim comes before left(1) so a leading space is never the
// initial: nom "  " with prenom " awa" gives "A". Two blank names give "?".
QString ParentChildrenDialog::initialOf(const Eleve &eleve)
{
    const QString source = !eleve.nom.value_or(QString()).trimmed().isEmpty() ? eleve.nom.value_or(QString())
                                                                               : eleve.prenom.value_or(QString());
    const QString trimmed = source.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

void ParentChildrenDialog::open(const QString &parentName, qint64 parentId, QWidget *window)
{
    QWidget *host = window ? window->window() : WindowOverlay::defaultHost();
    AppFormDialog::Options options;
    // A mobile-width host gets 600, a wider one 500; with no host at all the test fails and 600
    // applies.
    options.maxWidth = host && !ResponsiveLayout::isMobile(host->width()) ? 500 : 600;
    options.padding = QMargins();
    options.barrierDismissible = true;
    // The lambda captures nothing and takes parameters instead: a coroutine keeps its parameters
    // in its own frame, while captures would die with this temporary lambda at the end of the
    // statement.
    [](AppFormDialog::Options o, QPointer<QWidget> on, QString name, qint64 id) -> QCoro::Task<void> {
        const std::function<QWidget *(QWidget *)> builder = [name, id](QWidget *overlay) -> QWidget * {
            return new ParentChildrenDialog(name, id, overlay);
        };
        QWidget *shownOn = on.data();
        co_await showAppFormDialog(builder, o, shownOn);
    }(options, QPointer<QWidget>(host), parentName, parentId);
}

// An overlay that is not a WindowOverlay leaves m_overlay null, and closeOwn then does nothing.
ParentChildrenDialog::ParentChildrenDialog(const QString &parentName, qint64 parentId, QWidget *overlay)
    : QWidget(nullptr)
    , m_overlay(qobject_cast<WindowOverlay *>(overlay))
{
    setObjectName(QStringLiteral("parent_children_dialog"));
    const auto &space = ThemeTokens::current().spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    column->setSpacing(space.md);
    auto *head = new QHBoxLayout();
    head->addWidget(AppIcons::label(QStringLiteral("users"), QStringLiteral("info"), 24, this));
    auto *texts = new QVBoxLayout();
    auto *title = new QLabel(t("parents_children_title"), this);
    title->setObjectName(QStringLiteral("parent_children_title"));
    auto *name = new QLabel(parentName, this);
    name->setObjectName(QStringLiteral("parent_children_name"));
    texts->addWidget(title);
    texts->addWidget(name);
    head->addLayout(texts, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("parent_children_close"));
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("textSecondary"), 20);
    close->setAutoRaise(true);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    // The order of the pages matters: 0 is the spinner, 1 the scroll area, 2 the message.
    // QStackedWidget shows the first page added, which matches the initial "loading" of m_shown,
    // and showChildren selects the list by its index 1.
    m_stack = new QStackedWidget(this);
    m_loading = new QWidget(m_stack);
    auto *loading = new QVBoxLayout(m_loading);
    auto *spinner = new QProgressBar(m_loading);
    // An empty range makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(140);
    loading->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listPage = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listPage);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(space.xs);
    // This stretch stays last and pushes the rows to the top; showChildren inserts in front of it.
    m_list->addStretch(1);
    scroll->setWidget(m_listPage);
    m_stack->addWidget(scroll);
    m_message = new QLabel(m_stack);
    m_message->setObjectName(QStringLiteral("parent_children_message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_stack->addWidget(m_message);
    m_stack->setMinimumHeight(180);
    column->addWidget(m_stack, 1);
    connect(close, &QToolButton::clicked, this, &ParentChildrenDialog::closeOwn);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });

    if (!ServiceRegistry::instance().isRegistered<ParentChildrenSource>()) {
        // No students' service in this program: no endless spinner.
        showError(t("parents_load_children_error"));
        return;
    }
    // This must remain the last step. A QCoro task runs at once up to its first suspension, so
    // load may fill the list or the message before the constructor returns, and needs those
    // widgets to exist.
    [](QPointer<ParentChildrenDialog> self, qint64 id) -> QCoro::Task<void> {
        if (self)
            co_await self->load(id);
    }(QPointer<ParentChildrenDialog>(this), parentId);
}

QCoro::Task<void> ParentChildrenDialog::load(qint64 parentId)
{
    // Taken before the wait and kept in the coroutine frame, so it can still be read once the
    // dialog has been destroyed; no member may be touched after the co_await until it is checked.
    QPointer<ParentChildrenDialog> self(this);
    ParentChildrenSource *source = ServiceRegistry::instance().findOrNull<ParentChildrenSource>();
    if (!source) {
        showError(t("parents_load_children_error"));
        co_return;
    }
    ParentChildrenSource::Children children;
    try {
        children = co_await source->childrenOf(parentId);
    } catch (const std::exception &) {
        // An exception leaves a default-constructed result, which goes through the same checks
        // below as a real answer.
        children = {};
    }
    // A dialog closed meanwhile is not touched.
    if (!self)
        co_return;
    if (!children.success) {
        // The source's own message comes first; the general text fills in when it gave none.
        showError(children.message.isEmpty() ? t("parents_load_children_error") : children.message);
        co_return;
    }
    showChildren(children.eleves);
}

// Removes no earlier rows, so it counts on being called once per dialog, as load does.
void ParentChildrenDialog::showChildren(const QList<Eleve> &children)
{
    if (children.isEmpty()) {
        m_shown = QStringLiteral("empty");
        m_message->setText(t("parents_no_children"));
        m_stack->setCurrentWidget(m_message);
        return;
    }
    m_shown = QStringLiteral("list");
    // Without a router or the route the rows are still listed, but disabled.
    const bool canOpen = Router::current() && Router::current()->hasRoute(kEleveDetailRoute);
    int at = 0;
    for (const Eleve &eleve : children) {
        auto *row = new QPushButton(initialOf(eleve) + QStringLiteral("   ") + titleOf(eleve) +
                                        (eleve.matricule ? QStringLiteral("\n") + *eleve.matricule : QString()),
                                    m_listPage);
        row->setObjectName(QStringLiteral("parent_children_row"));
        row->setEnabled(canOpen);
        // The child is captured by value because the list belongs to load and is gone by the time
        // of a press. The router is fetched again then, since the one seen while building the list
        // may no longer be current.
        connect(row, &QPushButton::clicked, this, [this, eleve]() {
            closeOwn();
            if (Router *router = Router::current())
                router->toNamed(kEleveDetailRoute, QVariant::fromValue(eleve));
        });
        // Counting up from 0 keeps the source's order: three children take positions 0, 1 and 2,
        // and the stretch moves to 3.
        m_list->insertWidget(at++, row);
        m_rows << row;
    }
    m_stack->setCurrentIndex(1);
}

void ParentChildrenDialog::showError(const QString &message)
{
    m_shown = QStringLiteral("error");
    m_message->setText(message);
    m_stack->setCurrentWidget(m_message);
}

// The state is kept as text because "empty" and "error" share the message page and could not be
// told apart from the stack.
QString ParentChildrenDialog::shown() const
{
    return m_shown;
}

// The null and isClosed checks make a second call harmless, for example a press on the cross while
// the overlay is already closing.
void ParentChildrenDialog::closeOwn()
{
    if (m_overlay && !m_overlay->isClosed())
        m_overlay->closeWith();
}

// The selectors must match the object names set in the constructor and in showChildren. The rows
// share one name, so a single rule styles them all.
void ParentChildrenDialog::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#parent_children_title"),
                            QStringLiteral("font-size:{type.title};font-weight:700;color:{textPrimary};"))
                      .rule(QStringLiteral("#parent_children_name"), QStringLiteral("color:{textMuted};"))
                      .rule(QStringLiteral("#parent_children_message"), QStringLiteral("color:{textSecondary};"))
                      .rule(QStringLiteral("#parent_children_row"),
                            QStringLiteral("text-align:left;background:{surfaceMuted};border:1px solid {border};"
                                           "border-radius:{radius.md};padding:8px 12px;color:{textPrimary};"))
                      .build());
}

} // namespace app
