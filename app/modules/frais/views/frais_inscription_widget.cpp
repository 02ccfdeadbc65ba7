/*
 * Shows the registration fees of a year, with figure tiles and filters on top and the matching
 * parameters below. The list reads the controller's model through a filter proxy, so a row number
 * from the list has to be mapped back before it indexes the controller's items. Choices and
 * figures are repainted on the controller's signals, and once at construction. Independently of
 * the data, each resize feeds the tab's height to applyHeight, which caps the top part and hides
 * the tiles when space is short.
 */
#include "app/modules/frais/views/frais_inscription_widget.h"

#include "app/core/constants/registration_fees_metrics.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/frais/controllers/parametre_paiement_api_controller.h"
#include "app/modules/frais/widgets/paiement_form_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// An amount that is not set gets its own text, so it cannot be taken for a fee of zero.
QString registrationFigure(const std::optional<Money> &amount)
{
    return amount ? amount->toText() : t("frais_not_set");
}

} // namespace

FraisInscriptionWidget::FraisInscriptionWidget(ParametrePaiementApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("frais_inscription_tab"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.md);

    // The top part scrolls, so header and filters stay reachable when applyHeight caps it below
    // what its content needs.
    m_top = new QScrollArea(this);
    m_top->setObjectName(QStringLiteral("frais_inscription_top"));
    // Lets the inner widget follow the scroll area's width, which the flow layouts need in order
    // to wrap their items.
    m_top->setWidgetResizable(true);
    m_top->setFrameShape(QFrame::NoFrame);
    auto *top = new QWidget(m_top);
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(tokens.spacing.sm);
    auto *header = new ListScreenHeader({QStringLiteral("frais_inscription"), QStringLiteral("user-plus"),
                                         t("frais_inscription_title"), t("frais_refresh"), t("frais_add"), true},
                                        top);
    header->layoutButton()->hide();
    header->countLabel()->setText(t("frais_inscription_subtitle"));
    topColumn->addWidget(header);
    // Holds the tiles in one widget so that applyHeight can hide them together and leave the
    // header and filters.
    m_details = new QWidget(top);
    auto *figures = new FlowLayout(m_details, tokens.spacing.sm);
    figures->setContentsMargins(0, 0, 0, 0);
    m_inscription = new KpiTile(t("frais_inscription_label"), t("frais_not_set"), QStringLiteral("school"), m_details);
    m_inscription->setObjectName(QStringLiteral("frais_inscription_figure"));
    m_reinscription = new KpiTile(t("frais_reinscription_label"), t("frais_not_set"), QStringLiteral("refresh"), m_details);
    m_reinscription->setObjectName(QStringLiteral("frais_reinscription_figure"));
    m_count = new KpiTile(t("frais_figure_parametres"), QStringLiteral("0"), QStringLiteral("wallet"), m_details);
    m_count->setObjectName(QStringLiteral("frais_inscription_figure_count"));
    figures->addWidget(m_inscription);
    figures->addWidget(m_reinscription);
    figures->addWidget(m_count);
    topColumn->addWidget(m_details);
    auto *filters = new QWidget(top);
    auto *filterFlow = new FlowLayout(filters, tokens.spacing.sm);
    filterFlow->setContentsMargins(0, 0, 0, 0);
    m_search = new DebouncedSearchField(500, filters);
    m_search->setObjectName(QStringLiteral("frais_inscription_search"));
    m_search->setPlaceholderText(t("frais_paiement_search_hint"));
    m_search->setMinimumWidth(220);
    m_annee = new QComboBox(filters);
    m_annee->setObjectName(QStringLiteral("frais_inscription_annee"));
    filterFlow->addWidget(m_search);
    filterFlow->addWidget(m_annee);
    topColumn->addWidget(filters);
    m_top->setWidget(top);
    column->addWidget(m_top);

    // Only the two registration names are listed here.
    m_registrationRows = new QSortFilterProxyModel(this);
    m_registrationRows->setSourceModel(controller.model());
    m_registrationRows->setFilterKeyColumn(4);
    // The anchors matter because the filter otherwise accepts a match inside a longer name:
    // "frais_inscription" and "frais_reinscription" pass, "frais_inscription_x" does not. The
    // proxy filters again when the source model changes.
    m_registrationRows->setFilterRegularExpression(QStringLiteral("^frais_(re)?inscription$"));
    m_list = new ResponsiveList(this);
    m_list->setObjectName(QStringLiteral("frais_inscription_list"));
    m_list->setModel(m_registrationRows);
    m_list->setColumns({0, 1, 3, -1, {4}});
    m_state = new StateView(StateView::Kind::Empty, t("frais_inscription_empty"), t("frais_inscription_empty_hint"));
    m_list->setPlaceholder(m_state);
    column->addWidget(m_list, 1);

    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    connect(m_annee, &QComboBox::activated, this, [this]() {
        const QVariant id = m_annee->currentData();
        m_controller.selectAnnee(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    connect(header->refreshButton(), &QToolButton::clicked, this, [this]() {
        m_controller.refresh();
        m_controller.loadFigures();
    });
    connect(header->addButton(), &QPushButton::clicked, this, [this]() { openForm(); });
    connect(m_list, &ResponsiveList::activated, this, [this](int row) {
        // The list counts filtered rows while items() is indexed by source row. If source row 0 is
        // another fee and rows 1 and 2 are the registration ones, activating list row 1 must open
        // item 2. A row outside the proxy gives an invalid index, which the next test catches.
        const QModelIndex source = m_registrationRows->mapToSource(m_registrationRows->index(row, 0));
        if (!source.isValid() || source.row() >= m_controller.items().size())
            return;
        const auto id = m_controller.items().at(source.row()).id;
        if (id)
            openForm(*id);
    });
    connect(&controller, &ParametrePaiementApiController::choicesChanged, this, &FraisInscriptionWidget::showChoices);
    connect(&controller, &ParametrePaiementApiController::figuresChanged, this, &FraisInscriptionWidget::showFigures);
    // The button is the connection's context object, so Qt drops the connection when the button is
    // destroyed.
    connect(&controller, &ParametrePaiementApiController::permissionsChanged, header->addButton(),
            [this, header]() { header->addButton()->setVisible(m_controller.canCreate()); });
    header->addButton()->setVisible(controller.canCreate());
    showChoices();
    showFigures();
}

void FraisInscriptionWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // This is the height of the whole tab, not of the top part, so the decision to hide the tiles
    // is not based on the space they take up.
    applyHeight(event->size().height());
}

void FraisInscriptionWidget::applyHeight(int height)
{
    // A maximum, not a fixed height; the list has the only stretch in the column and takes what is
    // left.
    m_top->setMaximumHeight(RegistrationFeesMetrics::topLimit(height));
    m_compact = RegistrationFeesMetrics::compact(height);
    m_details->setVisible(!m_compact);
}

// Refills the box from the controller, then restores the selection, since clear() drops it. None
// of this emits activated, so the controller is not asked to select again.
void FraisInscriptionWidget::showChoices()
{
    m_annee->clear();
    for (const Annee &annee : m_controller.annees()) {
        if (!annee.id)
            continue;
        // A year without a description is named by its two parts, "2024" and "2025" giving
        // "2024-2025".
        const QString label = annee.description.isEmpty()
            ? QStringLiteral("%1-%2").arg(annee.anneePrecedente, annee.anneeEnCours)
            : annee.description;
        m_annee->addItem(label, annee.id->toLongLong());
    }
    // A selected year that is not in the box gives index -1, which leaves the box without a
    // choice.
    if (const auto selected = m_controller.selectedAnneeId())
        m_annee->setCurrentIndex(m_annee->findData(*selected));
}

void FraisInscriptionWidget::showFigures()
{
    m_inscription->setValue(registrationFigure(m_controller.fraisInscription()));
    m_reinscription->setValue(registrationFigure(m_controller.fraisReinscription()));
    m_count->setValue(QString::number(m_controller.registrationCount()));
}

void FraisInscriptionWidget::openForm(std::optional<qint64> id)
{
    // Has to run before the panel is built, because the controller carries the entry being edited
    // and the panel is given no id. Without an id, or when startEdit refuses it, the form starts a
    // new entry.
    if (!id || !m_controller.startEdit(*id))
        m_controller.startCreate();
    ParametrePaiementApiController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 500;
    showAppFormDialog([controller](QWidget *dialog) { return new PaiementFormPanel(*controller, true, dialog); }, options,
                      window());
}

} // namespace app
