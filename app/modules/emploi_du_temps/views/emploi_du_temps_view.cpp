/*
 * Shows the week grid of a controller, as a page or inside a dialog, and switches one stack
 * between a locked notice, the class selector, a loading text and the grid. The widgets are built
 * and connected once, in the constructor. After that the controller's signals trigger refresh
 * methods that read its state afresh, so the view keeps no copy of it. The first selection waits
 * until the view has been shown. The course form is registered here too, as a dialog that receives
 * the controller as its argument.
 */
#include "app/modules/emploi_du_temps/views/emploi_du_temps_view.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/modules/emploi_du_temps/widgets/classe_selector.h"
#include "app/modules/emploi_du_temps/widgets/cour_form_panel.h"
#include "app/modules/emploi_du_temps/widgets/emploi_page_header.h"
#include "app/modules/emploi_du_temps/widgets/week_grid.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/staggered_animation_container.h"
#include "app/widgets/state_view.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr double kCourFormMaxWidth = 480;

// A light ground with a fine square grid, under the main area.
QPixmap emploiBackdropTile(const ThemeTokens &tokens)
{
    // Lines run only along the top and left edges. When the tile is repeated, each square is
    // closed by the edges of its neighbours, so the lines stay one pixel wide instead of doubling.
    QPixmap tile(24, 24);
    tile.fill(tokens.background);
    QPainter painter(&tile);
    QColor line = tokens.border;
    line.setAlphaF(0.45);
    painter.setPen(line);
    painter.drawLine(0, 0, 23, 0);
    painter.drawLine(0, 0, 0, 23);
    return tile;
}

QCoro::Task<QVariant> openCourFormDialog(QVariant arguments)
{
    // Any argument that is not a QObject pointer to this controller type casts to null, and the
    // dialog ends with an invalid result without being shown.
    auto *controller = qobject_cast<EmploiDuTempsController *>(arguments.value<QObject *>());
    if (!controller)
        co_return QVariant();
    // The builder takes a guarded pointer and checks it when called, because the controller's
    // lifetime is not tied to this coroutine. If the controller is gone, an empty widget takes the
    // place of the form.
    QPointer<EmploiDuTempsController> alive(controller);
    AppFormDialog::Options options;
    options.maxWidth = kCourFormMaxWidth;
    // Named first: GCC 12 cannot hold a conditional inside a co_await operand.
    std::function<QWidget *(QWidget *)> builder = [alive](QWidget *) -> QWidget * {
        if (!alive)
            return new QWidget();
        return new CourFormPanel(*alive);
    };
    const QVariant result = co_await showAppFormDialog(std::move(builder), options);
    co_return result;
}

} // namespace

// Finds the controller by the tag in the options; null is allowed and leads to the error state in
// build(). The tag is read from the member, since the parameter has been moved from, so m_options
// has to be declared before m_controller in the class.
EmploiDuTempsView::EmploiDuTempsView(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_controller(controllerFor(m_options.controllerTag))
{
    build();
}

// For a caller that already holds the controller. The view keeps only a pointer and does not own
// it, so the controller has to outlive the view.
EmploiDuTempsView::EmploiDuTempsView(EmploiDuTempsController &controller, Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_controller(&controller)
{
    build();
}

EmploiDuTempsController *EmploiDuTempsView::controllerFor(const QString &tag)
{
    return ServiceRegistry::instance().findOrNull<EmploiDuTempsController>(tag);
}

void EmploiDuTempsView::registerDialogs()
{
    // Runs for each view built, with the same name and the same function every time; the function
    // holds no view state, as the controller arrives in the argument.
    WidgetUiPort::registerDialog(QString::fromLatin1(EmploiDuTempsController::kFormDialog), &openCourFormDialog);
}

void EmploiDuTempsView::build()
{
    setObjectName(QStringLiteral("emploi_view"));
    registerDialogs();
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Built ahead of the controller check below, so a dialog that ends in the error state still
    // has its title and a working close button.
    if (m_options.inDialog) {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("emploi_dialog_bar"));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(tokens.spacing.sm, tokens.spacing.sm, tokens.spacing.lg, tokens.spacing.sm);
        m_close = new QToolButton(bar);
        m_close->setObjectName(QStringLiteral("emploi_dialog_close"));
        m_close->setToolTip(t("common_close"));
        AppIcons::setButtonIcon(m_close, QStringLiteral("close"), QStringLiteral("textPrimary"), 22);
        row->addWidget(m_close);
        // An absent name and an empty one are treated alike: both give the general timetable
        // title.
        const QString nom = m_options.enseignantNom.value_or(QString());
        m_dialogTitle = new QLabel(nom.isEmpty() ? t("nav_emploi_du_temps") : nom, bar);
        m_dialogTitle->setObjectName(QStringLiteral("emploi_dialog_title"));
        row->addWidget(m_dialogTitle, 1);
        column->addWidget(bar);
        connect(m_close, &QToolButton::clicked, this, &EmploiDuTempsView::closeRequested);
    }
    // Stops before the main stack, the add button and the signal connections are made. The other
    // methods therefore test their widgets or the controller before use, and mainShown() answers
    // "error".
    if (!m_controller) {
        column->addWidget(new StateView(StateView::Kind::Error, QString(), QString(), this), 1);
        return;
    }

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("emploi_content"));
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, 0);
    inner->setSpacing(tokens.spacing.md);
    m_header = new EmploiPageHeader(*m_controller, content);
    StaggeredAnimationContainer::Options entrance;
    entrance.index = 0;
    entrance.delayMs = 100;
    entrance.durationMs = 600;
    auto *entering = new StaggeredAnimationContainer(m_header, entrance, content);
    // The header arranges itself for the width it gets: it never holds the
    // window wider than that.
    entering->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    inner->addWidget(entering);
    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("emploi_error"));
    m_error->setWordWrap(true);
    inner->addWidget(m_error);

    m_main = new QStackedWidget(content);
    m_main->setObjectName(QStringLiteral("emploi_main"));
    // Makes the stack paint the Window brush of its palette, which is where applyStyle() puts the
    // grid pattern.
    m_main->setAutoFillBackground(true);
    m_locked = new StateView(StateView::Kind::Locked, QString(), t("common_no_permission"), m_main);
    m_selector = new ClasseSelector(*m_controller, m_main);
    m_loading = new QLabel(t("common_loading"), m_main);
    m_loading->setObjectName(QStringLiteral("emploi_loading"));
    static_cast<QLabel *>(m_loading)->setAlignment(Qt::AlignCenter);
    m_gridCard = new QFrame(m_main);
    m_gridCard->setObjectName(QStringLiteral("emploi_grid_card"));
    auto *cardLayout = new QVBoxLayout(m_gridCard);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new WeekGrid(*m_controller, m_gridCard);
    cardLayout->addWidget(m_grid);
    // A stacked widget shows the first page it is given, so the locked page is current until
    // refreshMain() chooses at the end of build().
    m_main->addWidget(m_locked);
    m_main->addWidget(m_selector);
    m_main->addWidget(m_loading);
    m_main->addWidget(m_gridCard);
    inner->addWidget(m_main, 1);
    column->addWidget(content, 1);

    // Put in no layout of this view: it floats over the content at the spot placeAddButton()
    // computes, unless the page has taken it over.
    m_add = new QPushButton(t("emploi_add_cour"), this);
    m_add->setObjectName(QStringLiteral("emploi_add"));
    m_add->setCursor(Qt::PointingHandCursor);
    EmploiDuTempsController *controller = m_controller;
    // The returned task is not awaited; the coroutine goes on by itself after the click. The
    // connection ends with the view, because the view is its context object.
    connect(m_add, &QPushButton::clicked, this, [controller]() { controller->showAddForm(); });

    // A new selection can change both the page shown and whether a course can be added. Loading,
    // connected below, affects only the page.
    connect(controller, &EmploiDuTempsController::selectionChanged, this, [this]() {
        refreshMain();
        refreshAddButton();
    });
    connect(controller, &EmploiDuTempsController::loadingChanged, this, &EmploiDuTempsView::refreshMain);
    connect(controller, &EmploiDuTempsController::permissionsChanged, this, [this]() {
        refreshMain();
        refreshAddButton();
    });
    connect(controller, &EmploiDuTempsController::errorChanged, this, &EmploiDuTempsView::refreshError);
    // Only the routed page reloads when the user comes back to it; a dialog lies outside the page
    // stack and has no route of its own.
    if (!m_options.inDialog) {
        if (Router *router = Router::current())
            connect(router, &Router::didPopNext, this, [this](const QString &route) {
                if (route == EmploiDuTempsController::kRoute && m_controller)
                    m_controller->refreshOnScreenEnter();
            });
    }
    // The first pass is made by hand: the controller may have been started before these
    // connections existed, and signals sent then are not repeated.
    refreshMain();
    refreshError();
    refreshAddButton();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Reads the page the stack really shows rather than working it out again from the controller, so
// it reflects the last refreshMain().
QString EmploiDuTempsView::mainShown() const
{
    if (!m_main)
        return QStringLiteral("error");
    QWidget *shown = m_main->currentWidget();
    if (shown == m_locked)
        return QStringLiteral("locked");
    if (shown == m_selector)
        return QStringLiteral("selector");
    if (shown == m_loading)
        return QStringLiteral("loading");
    return QStringLiteral("grid");
}

// From here on placeAddButton() leaves the position to the new holder, while refreshAddButton()
// still decides the visibility and applyStyle() the look.
QPushButton *EmploiDuTempsView::takeAddButton()
{
    m_addTaken = true;
    return m_add;
}

void EmploiDuTempsView::refreshMain()
{
    if (!m_controller || !m_main)
        return;
    QWidget *before = m_main->currentWidget();
    QWidget *next = m_gridCard;
    // The order is the rule: a missing right hides everything else, then a missing selection shows
    // the selector even during a load. With a class selected, a running load or delete replaces
    // the grid with the loading text.
    if (!m_controller->canView())
        next = m_locked;
    else if (!m_controller->selectedClasseId() && !m_controller->selectedEnseignantId())
        next = m_selector;
    else if (m_controller->isLoading())
        next = m_loading;
    m_main->setCurrentWidget(next);
    // The grid comes back at its first row and column.
    if (next == m_gridCard && before != m_gridCard)
        m_grid->scrollToStart();
}

void EmploiDuTempsView::refreshError()
{
    if (!m_error)
        return;
    const QString message = m_controller ? m_controller->errorMessage() : QString();
    m_error->setText(message);
    // The label has its own padding and border, so an empty message must hide it or an empty box
    // would remain.
    m_error->setHidden(message.isEmpty());
}

void EmploiDuTempsView::refreshAddButton()
{
    if (!m_add || !m_controller)
        return;
    // Tests whether an id is present, not its value: a selected id of 0 still counts as a
    // selection.
    const bool selected = m_controller->selectedClasseId() || m_controller->selectedEnseignantId();
    m_add->setVisible(selected && m_controller->canCreate());
    placeAddButton();
}

void EmploiDuTempsView::placeAddButton()
{
    if (!m_add || m_addTaken)
        return;
    const int margin = ThemeTokens::current().spacing.xl;
    // No layout sizes the button, so it takes its preferred size first; the position depends on
    // it. In a view of 1000 by 700, a button of 160 by 40 with a margin of 24 lands at 816, 636.
    m_add->adjustSize();
    m_add->move(width() - m_add->width() - margin, height() - m_add->height() - margin);
    m_add->raise();
}

void EmploiDuTempsView::runFirstSelection()
{
    if (!m_controller || m_firstSelectionDone)
        return;
    // A teacher given in the options comes before the route's arguments.
    if (m_options.enseignantId) {
        m_firstSelectionDone = true;
        m_controller->selectEnseignant(*m_options.enseignantId, m_options.enseignantNom);
        return;
    }
    // The current route belongs to the page under the dialog, so its arguments must not choose
    // what the dialog shows.
    if (m_options.inDialog)
        return;
    Router *router = Router::current();
    if (!router)
        return;
    // The selection counts as done only when the arguments named a class or teacher; otherwise the
    // flag stays false and the selector remains.
    if (m_controller->applyScreenArguments(router->arguments()))
        m_firstSelectionDone = true;
}

void EmploiDuTempsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeAddButton();
    // Show events come again each time the view reappears. The flag is set before the timer fires,
    // so a second event in between does not queue another selection, and a later return keeps what
    // the user chose.
    if (m_firstSelectionScheduled)
        return;
    m_firstSelectionScheduled = true;
    // After the first frame, while the screen is still shown.
    QPointer<EmploiDuTempsView> self(this);
    QTimer::singleShot(0, this, [self]() {
        if (self && self->isVisible())
            self->runFirstSelection();
    });
}

void EmploiDuTempsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size moves the bottom right corner, and no layout carries the button along.
    placeAddButton();
}

void EmploiDuTempsView::applyStyle()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = appColors().primary();
    // Two kinds of placeholder meet here: names in braces are left for the builder to fill from
    // the theme, while %1 takes the accent colour, which comes from the application colours,
    // before the rule is added.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#emploi_view, #emploi_content"), QStringLiteral("background:{background};"))
            .rule(QStringLiteral("#emploi_dialog_bar"),
                  QStringLiteral("background:{surface};border-bottom:1px solid {border};"))
            .rule(QStringLiteral("#emploi_dialog_title"),
                  QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
            .rule(QStringLiteral("#emploi_dialog_close"), QStringLiteral("border:none;background:transparent;"))
            .rule(QStringLiteral("#emploi_error"),
                  QStringLiteral("background:{errorContainer};color:{error};border:1px solid {errorBorder};"
                                 "border-radius:{radius.md};padding:{space.md};font-weight:600;"))
            .rule(QStringLiteral("#emploi_grid_card"),
                  QStringLiteral("background:{surface};border:1px solid {border};border-radius:{radius.lg};"))
            .rule(QStringLiteral("#emploi_loading"),
                  QStringLiteral("color:%1;font-size:{type.bodyLarge};background:transparent;")
                      .arg(StyleSheetBuilder::css(accent)))
            .build());
    // The page's frame takes the button over: it carries its own style.
    if (m_add)
        m_add->setStyleSheet(StyleSheetBuilder()
                                 .rule(QStringLiteral("#emploi_add"),
                                       QStringLiteral("background:%1;color:{onPrimary};border:none;"
                                                      "border-radius:{radius.xl};padding:{space.md} {space.xl};"
                                                      "font-weight:700;")
                                           .arg(StyleSheetBuilder::css(accent)))
                                 .build());
    // The tile holds colours fixed when it was drawn, so it is drawn again from the current tokens
    // on each call. As a pixmap brush it repeats over the whole stack.
    if (m_main) {
        QPalette palette = m_main->palette();
        palette.setBrush(QPalette::Window, QBrush(emploiBackdropTile(tokens)));
        m_main->setPalette(palette);
    }
    // The icon is made in a given colour too and, unlike the text, does not follow the style
    // sheet.
    if (m_add)
        m_add->setIcon(AppIcons::icon(QStringLiteral("plus"), tokens.onPrimary, 18));
    if (m_error && m_error->text().isEmpty())
        m_error->hide();
}

} // namespace app
