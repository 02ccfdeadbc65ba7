/*
 * Shows the tuition parameters of a year and, if wanted, of one class. Search, year, class and
 * page choices go to the controller, whose model feeds the list directly; its signals then send
 * the widget back to read the new choices, figures and state. The tiles describe the loaded rows,
 * while the header and footer use the overall total. The list's placeholder is one reused view
 * that showState rewrites, so an error, a locked list and an empty result each get their own look.
 */
#include "app/modules/frais/views/parametre_frais_scolarite_widget.h"

#include "app/core/constants/theme_token_source.h"
#include "app/modules/frais/controllers/parametre_frais_scolarite_api_controller.h"
#include "app/modules/frais/widgets/tuition_form_panel.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/pagination_footer.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

ParametreFraisScolariteWidget::ParametreFraisScolariteWidget(ParametreFraisScolariteApiController &controller,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("frais_scolarite_tab"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.md);

    auto *header = new ListScreenHeader({QStringLiteral("frais_scolarite"), QStringLiteral("school"),
                                         t("frais_scolarite_title"), t("frais_refresh"), t("frais_add"), true},
                                        this);
    // These two are kept as members because showFigures and the permission handler change them
    // after construction.
    m_count = header->countLabel();
    m_add = header->addButton();
    header->layoutButton()->hide();
    column->addWidget(header);

    auto *figures = new QWidget(this);
    auto *flow = new FlowLayout(figures, tokens.spacing.sm);
    flow->setContentsMargins(0, 0, 0, 0);
    m_settings = new KpiTile(t("frais_figure_settings"), QStringLiteral("0"), QStringLiteral("list"), figures);
    m_settings->setObjectName(QStringLiteral("frais_scolarite_figure_count"));
    // A zero amount, put through the same formatting as the later totals.
    m_total = new KpiTile(t("frais_figure_total"), Money().toText(), QStringLiteral("wallet"), figures);
    m_total->setObjectName(QStringLiteral("frais_scolarite_figure_total"));
    flow->addWidget(m_settings);
    flow->addWidget(m_total);
    column->addWidget(figures);

    auto *filters = new QWidget(this);
    auto *filterFlow = new FlowLayout(filters, tokens.spacing.sm);
    filterFlow->setContentsMargins(0, 0, 0, 0);
    m_search = new DebouncedSearchField(500, filters);
    m_search->setObjectName(QStringLiteral("frais_scolarite_search"));
    m_search->setPlaceholderText(t("frais_scolarite_search_hint"));
    m_search->setMinimumWidth(220);
    m_annee = new QComboBox(filters);
    m_annee->setObjectName(QStringLiteral("frais_scolarite_annee"));
    m_classe = new QComboBox(filters);
    m_classe->setObjectName(QStringLiteral("frais_scolarite_classe"));
    filterFlow->addWidget(m_search);
    filterFlow->addWidget(m_annee);
    filterFlow->addWidget(m_classe);
    column->addWidget(filters);

    m_list = new ResponsiveList(this);
    m_list->setObjectName(QStringLiteral("frais_scolarite_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({0, 1, 3});
    m_state = new StateView(StateView::Kind::Empty, t("frais_scolarite_empty"), t("frais_scolarite_empty_hint"));
    m_list->setPlaceholder(m_state);
    column->addWidget(m_list, 1);
    m_footer = new PaginationFooter(this);
    column->addWidget(m_footer);

    connect(m_search, &DebouncedSearchField::searchChanged, this, [this](const QString &text) {
        m_controller.setSearch(text);
        m_controller.submitSearch();
    });
    // activated is emitted for a user's choice only, so refilling the box in showChoices does not
    // trigger a new selection.
    connect(m_annee, &QComboBox::activated, this, [this]() {
        const QVariant id = m_annee->currentData();
        m_controller.selectAnnee(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    connect(m_classe, &QComboBox::activated, this, [this]() {
        // The "all classes" entry carries no data, so its QVariant is invalid and is passed on as
        // no class. A class entry passes its own id, for example 7.
        const QVariant id = m_classe->currentData();
        m_controller.selectClasse(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    connect(header->refreshButton(), &QToolButton::clicked, &controller, &ParametreFraisScolariteApiController::refresh);
    connect(m_add, &QPushButton::clicked, this, [this]() { openForm(); });
    connect(m_list, &ResponsiveList::activated, this, [this](int row) {
        // Guards the index into items() in case the row no longer exists, and skips an entry
        // without an id, as there would be nothing to hand to startEdit.
        if (row < 0 || row >= m_controller.items().size() || !m_controller.items().at(row).id)
            return;
        openForm(m_controller.items().at(row).id->toLongLong());
    });
    connect(m_footer, &PaginationFooter::pageRequested, &controller, &ParametreFraisScolariteApiController::goToPage);
    connect(&controller, &ParametreFraisScolariteApiController::choicesChanged, this,
            &ParametreFraisScolariteWidget::showChoices);
    // Both pageChanged and rowsChanged lead to showFigures, because it reads page numbers as well
    // as loaded rows. Running it twice only writes the same values again.
    connect(&controller, &ParametreFraisScolariteApiController::pageChanged, this,
            &ParametreFraisScolariteWidget::showFigures);
    connect(&controller, &ParametreFraisScolariteApiController::rowsChanged, this,
            &ParametreFraisScolariteWidget::showFigures);
    // The state is passed as an int, the same form as stateValue() gives below, and showState
    // turns it back into a ListState.
    connect(&controller, &ParametreFraisScolariteApiController::stateChanged, this,
            &ParametreFraisScolariteWidget::showState);
    connect(&controller, &ParametreFraisScolariteApiController::permissionsChanged, this,
            [this]() { m_add->setVisible(m_controller.canCreate()); });
    // The signals report changes only, so what the controller already holds is painted once here.
    m_add->setVisible(controller.canCreate());
    showChoices();
    showFigures();
    showState(controller.stateValue());
}

void ParametreFraisScolariteWidget::showChoices()
{
    m_annee->clear();
    for (const Annee &annee : m_controller.annees()) {
        // An entry without an id is left out, since choosing it would look the same as choosing no
        // year.
        if (!annee.id)
            continue;
        const QString label = annee.description.isEmpty()
            ? QStringLiteral("%1-%2").arg(annee.anneePrecedente, annee.anneeEnCours)
            : annee.description;
        m_annee->addItem(label, annee.id->toLongLong());
    }
    // The year is searched by id, not by position, because skipped entries shift the positions. A
    // year not found gives -1 and leaves the box without a choice.
    if (const auto selected = m_controller.selectedAnneeId())
        m_annee->setCurrentIndex(m_annee->findData(*selected));
    m_classe->clear();
    // Added without data, which is what sets it apart from the classes when the choice is read
    // back.
    m_classe->addItem(t("frais_all_classes"));
    for (const Classe &classe : m_controller.classes())
        if (classe.id)
            m_classe->addItem(classe.nom, classe.id->toLongLong());
}

void ParametreFraisScolariteWidget::showFigures()
{
    // With 10 rows loaded out of a total of 42, this tile reads 10 and the amount beside it covers
    // those 10, while the header text counts 42.
    m_settings->setValue(QString::number(m_controller.loadedCount()));
    m_total->setValue(m_controller.loadedTotal().toText());
    m_count->setText(AppTranslations::trParams(QStringLiteral("frais_count"),
                                               {{QStringLiteral("count"), QString::number(m_controller.total())}}));
    // The total is cast to int for the footer, so it has to stay within that range.
    m_footer->setState(m_controller.page(), m_controller.query().pageSize, int(m_controller.total()));
}

// Fits the list's placeholder to the state. Since the same view is used for all states, each
// branch sets the kind again; otherwise an earlier error would still be showing.
void ParametreFraisScolariteWidget::showState(int state)
{
    switch (ListState(state)) {
    case ListState::Error:
        m_state->setKind(StateView::Kind::Error);
        m_state->setMessage(m_controller.errorMessage());
        break;
    case ListState::Locked:
        m_state->setKind(StateView::Kind::Locked);
        break;
    // Every state except Error and Locked comes here, so the texts for an empty list are back in
    // place after a recovery.
    default:
        m_state->setKind(StateView::Kind::Empty);
        m_state->setTitle(t("frais_scolarite_empty"));
        // Without a search text the general hint is shown; after a search for "abc" the user is
        // told to try another one. The year and class filters play no part in this choice.
        m_state->setMessage(m_controller.query().search.isEmpty() ? t("frais_scolarite_empty_hint")
                                                                  : t("frais_try_other_search"));
        break;
    }
}

void ParametreFraisScolariteWidget::openForm(std::optional<qint64> id)
{
    // The mode is set on the controller first, because the panel learns what to edit from it and
    // not from an argument. A missing id, or one that startEdit refuses, starts a new entry.
    if (!id || !m_controller.startEdit(*id))
        m_controller.startCreate();
    // The lambda holds the controller's address and not this, so it does not touch the tab when it
    // builds the panel.
    ParametreFraisScolariteApiController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 560;
    showAppFormDialog([controller](QWidget *dialog) { return new TuitionFormPanel(*controller, dialog); }, options,
                      window());
}

} // namespace app
