/*
 * Builds the payment parameters page and ties its controls to one controller. Clicks, search text
 * and page requests go to the controller, whose signals then update the footer, the two fee
 * figures and the add button, while the list reads the controller's model directly. The name
 * filter lives in the controller too, and the chips are redrawn from it. Opening the dialog takes
 * two steps in a fixed order: the controller's form is prepared first, then the form panel is
 * built and reads it.
 */
#include "app/modules/frais/views/parametres_paiement_view.h"

#include "app/core/constants/theme_token_source.h"
#include "app/modules/frais/controllers/parametre_paiement_api_controller.h"
#include "app/modules/frais/widgets/paiement_form_panel.h"
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

ParametresPaiementView::ParametresPaiementView(ParametrePaiementApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("parametres_paiement_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.md);
    auto *header = new ListScreenHeader({QStringLiteral("parametres_paiement"), QStringLiteral("wallet"),
                                         t("frais_parametres_paiement_title"), t("frais_refresh"), t("frais_add"),
                                         true},
                                        this);
    header->layoutButton()->hide();
    header->countLabel()->setText(t("frais_parametres_paiement_subtitle"));
    column->addWidget(header);

    auto *figures = new QWidget(this);
    auto *figureFlow = new FlowLayout(figures, tokens.spacing.sm);
    figureFlow->setContentsMargins(0, 0, 0, 0);
    m_inscription = new KpiTile(t("frais_inscription_label"), t("frais_not_set"), QStringLiteral("school"), figures);
    m_reinscription = new KpiTile(t("frais_reinscription_label"), t("frais_not_set"), QStringLiteral("refresh"), figures);
    figureFlow->addWidget(m_inscription);
    figureFlow->addWidget(m_reinscription);
    column->addWidget(figures);

    m_search = new DebouncedSearchField(500, this);
    m_search->setObjectName(QStringLiteral("parametres_paiement_search"));
    m_search->setPlaceholderText(t("frais_paiement_search_hint"));
    column->addWidget(m_search);

    auto *chips = new QWidget(this);
    auto *chipFlow = new FlowLayout(chips, tokens.spacing.sm);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    // Each pair holds the name given to the filter and the translation key of the chip's text. The
    // empty name stands for no filter.
    const QList<QPair<QString, const char *>> names{{QString(), "frais_filter_all"},
                                                    {ParametrePaiementApiService::kFraisInscription, "frais_inscription_label"},
                                                    {ParametrePaiementApiService::kFraisReinscription, "frais_reinscription_label"}};
    for (const auto &[nom, label] : names) {
        auto *chip = new QPushButton(t(label), chips);
        chip->setObjectName(nom.isEmpty() ? QStringLiteral("parametres_paiement_chip_all")
                                          : QStringLiteral("parametres_paiement_chip_%1").arg(nom));
        chip->setCheckable(true);
        chipFlow->addWidget(chip);
        m_chips.append({nom, chip});
        // The lambda runs long after the loop, so it keeps its own copy of the name; before C++20
        // a structured binding can't be captured directly.
        const QString value = nom;
        connect(chip, &QPushButton::clicked, this, [this, value]() {
            // Unselecting the chosen chip shows every name again.
            m_controller.filterByNom(m_controller.nomFilter() == value ? QString() : value);
            // A checkable button has already toggled itself by the time clicked arrives, so the
            // marks are set again from the filter. Clicking the "all" chip while no filter is set
            // would otherwise leave no chip checked.
            showChips();
        });
    }
    column->addWidget(chips);

    m_list = new ResponsiveList(this);
    m_list->setObjectName(QStringLiteral("parametres_paiement_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({0, 2, 3, -1, {4}});
    m_state = new StateView(StateView::Kind::Empty, t("frais_parametres_empty"), t("frais_parametres_empty_hint"));
    m_list->setPlaceholder(m_state);
    column->addWidget(m_list, 1);
    m_footer = new PaginationFooter(this);
    column->addWidget(m_footer);

    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    connect(header->refreshButton(), &QToolButton::clicked, this, [this]() {
        m_controller.refresh();
        m_controller.loadFigures();
    });
    connect(header->addButton(), &QPushButton::clicked, this, [this]() { openForm(); });
    // A row past the loaded items, or an item without an id, is ignored. With three items, rows 0
    // to 2 pass the bounds check.
    connect(m_list, &ResponsiveList::activated, this, [this](int row) {
        if (row < 0 || row >= m_controller.items().size() || !m_controller.items().at(row).id)
            return;
        openForm(*m_controller.items().at(row).id);
    });
    connect(m_footer, &PaginationFooter::pageRequested, &controller, &ParametrePaiementApiController::goToPage);
    connect(&controller, &ParametrePaiementApiController::pageChanged, this, [this]() {
        m_footer->setState(m_controller.page(), m_controller.query().pageSize, int(m_controller.total()));
    });
    connect(&controller, &ParametrePaiementApiController::figuresChanged, this, &ParametresPaiementView::showFigures);
    // Permissions can change after the page is built, so the button follows the signal; the direct
    // call below sets its first state.
    connect(&controller, &ParametrePaiementApiController::permissionsChanged, header->addButton(),
            [this, header]() { header->addButton()->setVisible(m_controller.canCreate()); });
    header->addButton()->setVisible(controller.canCreate());
    showFigures();
    showChips();
}

// Finds a chip by exact name; the empty name gives the "all" chip and an unknown name gives null.
QPushButton *ParametresPaiementView::chip(const QString &nom) const
{
    for (const auto &[value, button] : m_chips)
        if (value == nom)
            return button;
    return nullptr;
}

// Checks the chip whose name equals the controller's filter and unchecks the rest, so a filter
// that matches no chip leaves them all unchecked.
void ParametresPaiementView::showChips()
{
    const QString selected = m_controller.nomFilter();
    for (const auto &[value, button] : m_chips)
        button->setChecked(value == selected);
}

void ParametresPaiementView::showFigures()
{
    const auto inscription = m_controller.fraisInscription();
    const auto reinscription = m_controller.fraisReinscription();
    m_inscription->setValue(inscription ? inscription->toText() : t("frais_not_set"));
    m_reinscription->setValue(reinscription ? reinscription->toText() : t("frais_not_set"));
}

void ParametresPaiementView::openForm(std::optional<qint64> id)
{
    // The id is read only when present. Without one, or when startEdit returns false, the form
    // starts as a new parameter, so the dialog opens in either case. This must come before the
    // panel is built, because its constructor copies the form into the fields.
    if (!id || !m_controller.startEdit(*id))
        m_controller.startCreate();
    ParametrePaiementApiController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 500;
    // False leaves registrationOnly off, which makes the name box editable.
    showAppFormDialog([controller](QWidget *dialog) { return new PaiementFormPanel(*controller, false, dialog); }, options,
                      window());
}

} // namespace app
