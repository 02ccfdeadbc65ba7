/*
 * Builds the supplies tab and keeps it in step with its controller: user actions become controller
 * calls, and the controller's signals bring the controls back in line with what it holds. The list
 * draws straight from the controller's model, while the switch, badge, year box and footer are
 * repainted from its getters. Signals tell only of changes, so the constructor also paints once by
 * hand. Adding and editing go through one form, whose mode is set on the controller before the
 * dialog is built.
 */
#include "app/modules/frais/views/frais_fourniture_widget.h"

#include "app/core/constants/theme_token_source.h"
#include "app/modules/frais/controllers/frais_fourniture_api_controller.h"
#include "app/modules/frais/widgets/fourniture_form_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

FraisFournitureWidget::FraisFournitureWidget(FraisFournitureApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("frais_fourniture_tab"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.md);
    auto *header = new ListScreenHeader({QStringLiteral("frais_fourniture"), QStringLiteral("briefcase"),
                                         t("frais_fourniture_title"), t("frais_refresh"), t("frais_add"), true},
                                        this);
    header->layoutButton()->hide();
    header->countLabel()->setText(t("frais_fourniture_subtitle"));
    column->addWidget(header);

    auto *moduleRow = new QWidget(this);
    auto *moduleFlow = new FlowLayout(moduleRow, tokens.spacing.sm);
    moduleFlow->setContentsMargins(0, 0, 0, 0);
    m_switch = new QCheckBox(t("frais_fourniture_module"), moduleRow);
    m_switch->setObjectName(QStringLiteral("frais_fourniture_module"));
    m_offline = new QLabel(t("frais_offline_badge"), moduleRow);
    m_offline->setObjectName(QStringLiteral("frais_fourniture_offline"));
    moduleFlow->addWidget(m_switch);
    moduleFlow->addWidget(m_offline);
    column->addWidget(moduleRow);

    auto *filters = new QWidget(this);
    auto *filterFlow = new FlowLayout(filters, tokens.spacing.sm);
    filterFlow->setContentsMargins(0, 0, 0, 0);
    m_search = new DebouncedSearchField(500, filters);
    m_search->setObjectName(QStringLiteral("frais_fourniture_search"));
    m_search->setPlaceholderText(t("frais_fourniture_search_hint"));
    m_search->setMinimumWidth(220);
    m_annee = new QComboBox(filters);
    m_annee->setObjectName(QStringLiteral("frais_fourniture_annee"));
    filterFlow->addWidget(m_search);
    filterFlow->addWidget(m_annee);
    column->addWidget(filters);

    m_list = new ResponsiveList(this);
    m_list->setObjectName(QStringLiteral("frais_fourniture_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({0, 2, 1});
    m_state = new StateView(StateView::Kind::Empty, t("frais_fourniture_empty"), t("frais_fourniture_empty_hint"));
    m_list->setPlaceholder(m_state);
    column->addWidget(m_list, 1);
    m_footer = new PaginationFooter(this);
    column->addWidget(m_footer);

    // clicked comes from the user, unlike toggled, so showModule can set the box without sending a
    // new request.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool checked) { m_controller.setModuleEnabled(checked); });
    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    // activated fires on a user's choice and not on clear or setCurrentIndex, so refilling the box
    // in showChoices does not loop back into selectAnnee.
    connect(m_annee, &QComboBox::activated, this, [this]() {
        const QVariant id = m_annee->currentData();
        // With no current item currentData is an invalid QVariant; it is passed on as no year
        // rather than as id 0.
        m_controller.selectAnnee(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    connect(header->refreshButton(), &QToolButton::clicked, this, [this]() {
        m_controller.refresh();
        m_controller.loadModuleSetting();
    });
    connect(header->addButton(), &QPushButton::clicked, this, [this]() { openForm(); });
    connect(m_list, &ResponsiveList::activated, this, [this](int row) {
        // The row is used as an index into items(), so it is checked against the current size, and
        // a row without an id is ignored because startEdit needs one.
        if (row < 0 || row >= m_controller.items().size() || !m_controller.items().at(row).id)
            return;
        openForm(*m_controller.items().at(row).id);
    });
    connect(m_footer, &PaginationFooter::pageRequested, &controller, &FraisFournitureApiController::goToPage);
    connect(&controller, &FraisFournitureApiController::pageChanged, this, [this]() {
        m_footer->setState(m_controller.page(), m_controller.query().pageSize, int(m_controller.total()));
    });
    connect(&controller, &FraisFournitureApiController::moduleChanged, this, &FraisFournitureWidget::showModule);
    connect(&controller, &FraisFournitureApiController::networkChanged, this, &FraisFournitureWidget::showNetwork);
    connect(&controller, &FraisFournitureApiController::choicesChanged, this, &FraisFournitureWidget::showChoices);
    connect(&controller, &FraisFournitureApiController::permissionsChanged, header->addButton(),
            [this, header]() { header->addButton()->setVisible(m_controller.canCreate()); });
    header->addButton()->setVisible(controller.canCreate());
    showModule();
    showNetwork();
    showChoices();
}

// Puts the controller's value over whatever the box shows. A click flips the box at once, so a
// change that did not hold is undone here when moduleChanged arrives. A value not known yet shows
// as off.
void FraisFournitureWidget::showModule()
{
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(m_controller.moduleEnabled().value_or(false));
    // All three conditions must hold: even with the edit right and a network, a change still under
    // way greys the box, which keeps a second click from starting another.
    m_switch->setEnabled(m_controller.canEdit() && !m_controller.moduleChanging() && !m_controller.networkOffline());
}

void FraisFournitureWidget::showNetwork()
{
    m_offline->setVisible(m_controller.networkOffline());
    // The switch's enabled state depends on the network too, so it has to be worked out again
    // here.
    showModule();
}

void FraisFournitureWidget::showChoices()
{
    m_annee->clear();
    for (const Annee &annee : m_controller.annees()) {
        if (!annee.id)
            continue;
        // With no description, the years "2023" and "2024" give "2023-2024".
        const QString label = annee.description.isEmpty()
            ? QStringLiteral("%1-%2").arg(annee.anneePrecedente, annee.anneeEnCours)
            : annee.description;
        m_annee->addItem(label, annee.id->toLongLong());
    }
    // findData gives -1 for a year missing from the box, and setCurrentIndex(-1) then shows no
    // choice instead of a wrong one.
    if (const auto selected = m_controller.selectedAnneeId())
        m_annee->setCurrentIndex(m_annee->findData(*selected));
}

void FraisFournitureWidget::openForm(std::optional<qint64> id)
{
    // The controller must be in edit or create mode before the dialog opens, since the panel
    // receives the controller but no id. An id that startEdit turns down ends in a new entry.
    if (!id || !m_controller.startEdit(*id))
        m_controller.startCreate();
    // Captured in place of this, so building the panel depends on the controller's lifetime and
    // not on the tab's.
    FraisFournitureApiController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 480;
    showAppFormDialog([controller](QWidget *dialog) { return new FournitureFormPanel(*controller, dialog); }, options,
                      window());
}

} // namespace app
