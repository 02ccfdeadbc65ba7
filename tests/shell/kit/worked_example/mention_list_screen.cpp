/*
 * Builds the mentions list page and ties its widgets to the controller in both directions. Typed
 * searches and page requests go to the controller, whose signals bring back the state, the page
 * figures and the rights. A click on the create button is only passed on as createRequested, so
 * whoever owns the screen decides what opens. The controller is held by reference and must outlive
 * the screen.
 */
#include "tests/shell/kit/worked_example/mention_list_screen.h"

#include "tests/shell/kit/worked_example/mention_list_controller.h"

#include "app/widgets/debounced_search_field.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace example {

MentionListScreen::MentionListScreen(MentionListController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout();
    auto *title = new QLabel(QStringLiteral("Mentions"), this);
    title->setObjectName(QStringLiteral("screenTitle"));
    m_create = new QPushButton(QStringLiteral("Nouvelle mention"), this);
    header->addWidget(title, 1);
    header->addWidget(m_create);
    layout->addLayout(header);

    m_search = new app::DebouncedSearchField(350, this);
    m_search->setPlaceholderText(QStringLiteral("Rechercher une mention"));
    layout->addWidget(m_search);

    m_list = new app::ResponsiveList(this);
    m_list->setModel(controller.model());
    // Positions in the controller's column list: 0 is libelle, 1 is bornes, 2 is commentaire. A
    // row's id is carried along but has no column.
    m_list->setColumns({0, 1, 2});
    m_state = new app::StateView(app::StateView::Kind::Empty, QStringLiteral("Aucune mention"),
                                 QStringLiteral("Les mentions créées apparaîtront ici."));
    m_list->setPlaceholder(m_state);
    layout->addWidget(m_list, 1);

    m_footer = new app::PaginationFooter(this);
    layout->addWidget(m_footer);

    // The field has waited already: the query runs at once.
    connect(m_search, &app::DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    connect(m_footer, &app::PaginationFooter::pageRequested, &controller, &MentionListController::goToPage);
    connect(m_create, &QPushButton::clicked, this, &MentionListScreen::createRequested);
    connect(&controller, &MentionListController::stateChanged, this, &MentionListScreen::showState);
    connect(&controller, &MentionListController::pageChanged, this, [this]() {
        m_footer->setState(m_controller.page(), m_controller.query().pageSize, int(m_controller.total()));
    });
    connect(&controller, &MentionListController::permissionsChanged, this, &MentionListScreen::showPermissions);
    // The signals tell of later changes only, so the rights and the state the controller already
    // has are applied once here.
    showPermissions();
    showState(controller.stateValue());
}

void MentionListScreen::showState(int state)
{
    // The signal carries the state as an int, hence the cast back to the enum.
    switch (app::ListState(state)) {
    case app::ListState::Error:
        m_state->setKind(app::StateView::Kind::Error);
        m_state->setMessage(m_controller.errorMessage());
        break;
    case app::ListState::Locked:
        m_state->setKind(app::StateView::Kind::Locked);
        break;
    // Any other state, loading or ready included, leaves the view on its empty kind; it serves as
    // the list's placeholder.
    default:
        m_state->setKind(app::StateView::Kind::Empty);
        break;
    }
    // Offline rows are shown with the offline note above them in a real
    // screen; the example keeps the rows.
}

void MentionListScreen::showPermissions()
{
    // Without the right the button is hidden, not disabled; create() on the controller checks the
    // right again by itself.
    m_create->setVisible(m_controller.canCreate());
}

} // namespace example
