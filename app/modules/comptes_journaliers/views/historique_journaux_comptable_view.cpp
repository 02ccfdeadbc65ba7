/*
 * Shows the journal of account movements, with its figures, filters, export and list, on top of a
 * controller that holds the data and the filters. Widgets send each choice to the controller,
 * whose signals bring the view back to its refresh methods, which redraw from the controller's
 * state. The build methods fill the member pointers those refreshes use, so they must all run
 * before the first refresh. Width matters too: it decides whether the figures start folded,
 * whether a table is possible and whether the view switch is offered.
 */
#include "app/modules/comptes_journaliers/views/historique_journaux_comptable_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/comptes_journaliers/controllers/historique_journaux_comptable_controller.h"
#include "app/modules/comptes_journaliers/utils/historique_journal_date_presets.h"
#include "app/modules/comptes_journaliers/utils/historique_journal_display.h"
#include "app/modules/comptes_journaliers/widgets/historique_journal_detail_sheet.h"
#include "app/shell/kit/paged_list_model.h"
#include "app/modules/comptes_journaliers/utils/compte_journalier_display.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/calendar_popup.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/kpi_tile.h"
#include "app/widgets/permission_pages.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// "2024-03-05" becomes "05/03/2024". An absent or empty date gives a dash, and a text that is not
// a date in this form comes back unchanged.
QString journalDateText(const std::optional<QString> &ymd)
{
    if (!ymd || ymd->isEmpty())
        return QStringLiteral("—");
    const QDate date = QDate::fromString(*ymd, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : *ymd;
}

// Gives the header's buttons one look; the icon is white because they sit on the coloured band.
QToolButton *journalAction(QWidget *parent, const QString &name, const QString &icon, const char *tipKey)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setToolTip(t(tipKey));
    button->setIcon(AppIcons::icon(icon, Qt::white, 22));
    return button;
}

} // namespace

HistoriqueJournauxComptableView::HistoriqueJournauxComptableView(HistoriqueJournauxComptableController &controller,
                                                                 QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("journal_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new PermissionPages(QStringLiteral("journal"), this);
    outer->addWidget(m_pages);
    QWidget *content = m_pages->content();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.sm);
    column->setSpacing(tokens.spacing.sm);
    // buildHeader also creates m_stats, so it must run before the next line, which places the
    // figures under the band.
    column->addWidget(buildHeader(content));
    column->addWidget(m_stats);

    // refreshList shows this row only while the controller has an error message.
    m_error = new QFrame(content);
    m_error->setObjectName(QStringLiteral("journal_error"));
    auto *errorRow = new QHBoxLayout(m_error);
    errorRow->addWidget(AppIcons::label(QStringLiteral("alert-circle"), QStringLiteral("error"), 20, m_error));
    m_errorText = new QLabel(m_error);
    m_errorText->setObjectName(QStringLiteral("journal_error_text"));
    m_errorText->setWordWrap(true);
    errorRow->addWidget(m_errorText, 1);
    auto *retry = new QToolButton(m_error);
    retry->setObjectName(QStringLiteral("journal_error_retry"));
    retry->setIcon(AppIcons::icon(QStringLiteral("refresh"), Qt::gray, 18));
    errorRow->addWidget(retry);
    column->addWidget(m_error);

    // Recalls which account the journal is limited to, even with the filter panel closed;
    // refreshFilters shows and hides it.
    m_compteBanner = new QFrame(content);
    m_compteBanner->setObjectName(QStringLiteral("journal_compte_banner"));
    auto *compteRow = new QHBoxLayout(m_compteBanner);
    compteRow->addWidget(AppIcons::label(QStringLiteral("wallet"), QStringLiteral("primary"), 20, m_compteBanner));
    m_compteText = new QLabel(m_compteBanner);
    m_compteText->setObjectName(QStringLiteral("journal_compte_text"));
    compteRow->addWidget(m_compteText, 1);
    auto *compteReset = new QPushButton(t("common_reset"), m_compteBanner);
    compteReset->setObjectName(QStringLiteral("journal_compte_reset"));
    compteReset->setFlat(true);
    compteRow->addWidget(compteReset);
    column->addWidget(m_compteBanner);

    column->addWidget(buildFilterPanel(content));
    column->addWidget(buildTypeChips(content));

    m_list = new ResponsiveList(content);
    m_list->setObjectName(QStringLiteral("journal_list"));
    m_list->setModel(controller.model());
    m_list->setColumns({2, 0, 4, -1});
    // One placeholder serves for loading, for no result and for no movement; refreshList changes
    // its text and its button.
    m_empty = new StateView(StateView::Kind::Empty, t("historique_journal_empty"), {});
    m_list->setPlaceholder(m_empty);
    column->addWidget(m_list, 1);

    m_footer = new QLabel(content);
    m_footer->setObjectName(QStringLiteral("journal_footer"));
    column->addWidget(m_footer);

    // This is the controller's refreshList, not the view's method of the same name, which only
    // redraws.
    connect(retry, &QToolButton::clicked, &m_controller, &HistoriqueJournauxComptableController::refreshList);
    // Gives up the account filter alone, by passing no account; m_reset goes through clearFilters
    // instead.
    connect(compteReset, &QPushButton::clicked, this, [this]() { m_controller.setCompteFilter(std::nullopt); });
    connect(m_list, &ResponsiveList::activated, this, &HistoriqueJournauxComptableView::showDetail);
    connect(&controller, &HistoriqueJournauxComptableController::permissionsCheckedChanged, this,
            &HistoriqueJournauxComptableView::refreshPage);
    // Items, loading and error share one slot, because the placeholder and the footer depend on
    // them together.
    connect(&controller, &HistoriqueJournauxComptableController::itemsChanged, this,
            &HistoriqueJournauxComptableView::refreshList);
    connect(&controller, &HistoriqueJournauxComptableController::loadingChanged, this,
            &HistoriqueJournauxComptableView::refreshList);
    connect(&controller, &HistoriqueJournauxComptableController::errorChanged, this,
            &HistoriqueJournauxComptableView::refreshList);
    connect(&controller, &HistoriqueJournauxComptableController::statsChanged, this,
            &HistoriqueJournauxComptableView::refreshStats);
    connect(&controller, &HistoriqueJournauxComptableController::filtersChanged, this,
            &HistoriqueJournauxComptableView::refreshFilters);
    // The account box is filled inside refreshFilters, so a new list of accounts has to pass
    // through it.
    connect(&controller, &HistoriqueJournauxComptableController::comptesChanged, this,
            &HistoriqueJournauxComptableView::refreshFilters);
    connect(&controller, &HistoriqueJournauxComptableController::exportingChanged, this,
            &HistoriqueJournauxComptableView::refreshExporting);
    connect(&controller, &HistoriqueJournauxComptableController::viewChanged, this,
            &HistoriqueJournauxComptableView::applyListMode);
    // Draws what the controller already holds, since signals sent before the connections were
    // missed. By now the build methods have set the pointers used here.
    refreshPage();
    refreshFilters();
    refreshStats();
    refreshList();
    refreshExporting();
    applyListMode();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Returns only the band. The figures are created here too but left in m_stats for the constructor
// to place.
QWidget *HistoriqueJournauxComptableView::buildHeader(QWidget *parent)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *header = new QFrame(parent);
    header->setObjectName(QStringLiteral("journal_header"));
    auto *column = new QVBoxLayout(header);
    column->setSpacing(tokens.spacing.sm);
    auto *top = new QHBoxLayout();
    top->addWidget(AppIcons::label(QStringLiteral("clock"), QStringLiteral("onPrimary"), 26, header));
    auto *titles = new QVBoxLayout();
    auto *title = new QLabel(t("historique_journal_title"), header);
    title->setObjectName(QStringLiteral("journal_title"));
    title->setWordWrap(true);
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("journal_count"));
    m_count->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(m_count);
    top->addLayout(titles, 1);
    m_filterToggle = journalAction(header, QStringLiteral("journal_filter_toggle"), QStringLiteral("filter"),
                                   "common_show_filters");
    m_filterToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_viewToggle = journalAction(header, QStringLiteral("journal_view_toggle"), QStringLiteral("grid"), "common_grid_mode");
    m_export = journalAction(header, QStringLiteral("journal_export"), QStringLiteral("download"), "common_export");
    // A click opens the menu at once; the button has no action of its own.
    m_export->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_export);
    QAction *excel = menu->addAction(t("historique_journal_export_excel"));
    QAction *pdf = menu->addAction(t("historique_journal_export_pdf"));
    m_export->setMenu(menu);
    // Takes the export button's place during an export; refreshExporting shows one or the other.
    m_exporting = new QLabel(t("common_loading"), header);
    m_exporting->setObjectName(QStringLiteral("journal_exporting"));
    m_refresh = journalAction(header, QStringLiteral("journal_refresh"), QStringLiteral("refresh"),
                              "historique_journal_refresh");
    m_headerToggle = journalAction(header, QStringLiteral("journal_header_toggle"), QStringLiteral("chevron-up"),
                                   "scolarite_view_header_hide");
    // Created after the others but inserted at index 0, so it stands left of the clock icon.
    top->insertWidget(0, m_headerToggle);
    // The list mixes buttons and a label, and a braced list in a range loop needs a single element
    // type, hence the casts.
    for (QWidget *action : {static_cast<QWidget *>(m_filterToggle), static_cast<QWidget *>(m_viewToggle),
                            static_cast<QWidget *>(m_export), static_cast<QWidget *>(m_exporting),
                            static_cast<QWidget *>(m_refresh)})
        top->addWidget(action);
    column->addLayout(top);

    // The parent is the page content and not the header, so folding the figures leaves the title
    // and the buttons in place.
    auto *figures = new QWidget(parent);
    figures->setObjectName(QStringLiteral("journal_stats"));
    m_stats = figures;
    auto *flow = new FlowLayout(figures);
    m_operations = new KpiTile(t("historique_journal_stat_operations"), QStringLiteral("0"), QStringLiteral("layers"), figures);
    m_operations->setObjectName(QStringLiteral("journal_stat_operations"));
    m_entrees = new KpiTile(t("historique_journal_stat_entrees"), QStringLiteral("0 GNF"), QStringLiteral("trending-down"), figures);
    m_entrees->setObjectName(QStringLiteral("journal_stat_entrees"));
    m_sorties = new KpiTile(t("historique_journal_stat_sorties"), QStringLiteral("0 GNF"), QStringLiteral("trending-up"), figures);
    m_sorties->setObjectName(QStringLiteral("journal_stat_sorties"));
    m_net = new KpiTile(t("historique_journal_stat_net"), QStringLiteral("0 GNF"), QStringLiteral("wallet"), figures);
    m_net->setObjectName(QStringLiteral("journal_stat_net"));
    for (KpiTile *tile : {m_operations, m_entrees, m_sorties, m_net})
        flow->addWidget(tile);

    connect(m_headerToggle, &QToolButton::clicked, this, [this]() {
        m_headerVisible = !m_headerVisible;
        applyHeaderVisibility();
    });
    // The panel's visibility is known to the view alone and no controller signal follows, so the
    // button's tip and number are refreshed by hand.
    connect(m_filterToggle, &QToolButton::clicked, this, [this]() {
        m_filters->setVisible(!m_filters->isVisible());
        refreshFilters();
    });
    connect(m_viewToggle, &QToolButton::clicked, &m_controller, &HistoriqueJournauxComptableController::toggleViewMode);
    // The lambdas drop the checked flag that triggered carries, so it never reaches the export
    // methods.
    connect(excel, &QAction::triggered, this, [this]() { m_controller.exportToExcel(); });
    connect(pdf, &QAction::triggered, this, [this]() { m_controller.exportToPdf(); });
    connect(m_refresh, &QToolButton::clicked, &m_controller, &HistoriqueJournauxComptableController::refreshList);
    return header;
}

QWidget *HistoriqueJournauxComptableView::buildFilterPanel(QWidget *parent)
{
    m_filters = new QFrame(parent);
    m_filters->setObjectName(QStringLiteral("journal_filters"));
    // The panel starts closed; m_filterToggle opens it.
    m_filters->setVisible(false);
    auto *column = new QVBoxLayout(m_filters);
    m_search = new QLineEdit(m_filters);
    m_search->setObjectName(QStringLiteral("journal_search"));
    m_search->setPlaceholderText(t("historique_journal_search"));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    auto *choices = new QWidget(m_filters);
    auto *flow = new FlowLayout(choices);
    m_compte = new QComboBox(choices);
    m_compte->setObjectName(QStringLiteral("journal_compte"));
    m_compte->setToolTip(t("historique_journal_filter_compte"));
    m_dateFrom = new QPushButton(choices);
    m_dateFrom->setObjectName(QStringLiteral("journal_date_from"));
    m_dateTo = new QPushButton(choices);
    m_dateTo->setObjectName(QStringLiteral("journal_date_to"));
    flow->addWidget(m_compte);
    flow->addWidget(m_dateFrom);
    flow->addWidget(m_dateTo);
    column->addWidget(choices);
    auto *presets = new QWidget(m_filters);
    auto *presetFlow = new FlowLayout(presets);
    // The number selects the case in the click handler and ends the chip's object name. 3 has no
    // case of its own and falls to the default, which removes both dates.
    const QList<QPair<const char *, int>> presetKeys{{"historique_journal_preset_today", 0},
                                                     {"historique_journal_preset_week", 1},
                                                     {"historique_journal_preset_month", 2},
                                                     {"historique_journal_preset_all", 3}};
    for (const auto &[key, kind] : presetKeys) {
        auto *chip = new QPushButton(t(key), presets);
        chip->setObjectName(QStringLiteral("journal_preset_%1").arg(kind));
        presetFlow->addWidget(chip);
        // kind comes from a structured binding, so it is copied into a capture of its own; each
        // chip keeps its number after the loop ends.
        connect(chip, &QPushButton::clicked, this, [this, kind = kind]() {
            // Read at each click, so the presets stay right when the screen is left open past
            // midnight. On Thursday 14 March 2024, the week runs from 2024-03-11 to 2024-03-14 and
            // the month from 2024-03-01 to 2024-03-14.
            const QDate today = QDate::currentDate();
            QPair<QString, QString> range;
            switch (kind) {
            case 0:
                range = HistoriqueJournalDatePresets::today(today);
                break;
            case 1:
                range = HistoriqueJournalDatePresets::week(today);
                break;
            case 2:
                range = HistoriqueJournalDatePresets::month(today);
                break;
            default:
                m_controller.setDateRange(std::nullopt, std::nullopt);
                return;
            }
            m_controller.setDateRange(range.first, range.second);
        });
    }
    m_reset = new QPushButton(t("common_reset"), presets);
    m_reset->setObjectName(QStringLiteral("journal_reset"));
    presetFlow->addWidget(m_reset);
    column->addWidget(presets);

    // textEdited is not sent for setText, so the query that refreshFilters writes back into the
    // field does not return as a new search.
    connect(m_search, &QLineEdit::textEdited, &m_controller, &HistoriqueJournauxComptableController::setSearchQuery);
    // textChanged also follows changes made by code, such as the clear() of the reset buttons.
    // Only the empty text is passed on, as typing already goes through textEdited.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The clear button empties the field without an edit.
        if (text.isEmpty())
            m_controller.setSearchQuery(text);
    });
    // activated comes from the user's choice only, not from the rebuild in refreshFilters. The
    // first entry has no data, so its invalid id means no account filter.
    connect(m_compte, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_compte->itemData(index);
        m_controller.setCompteFilter(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    connect(m_dateFrom, &QPushButton::clicked, this, [this]() { pickDate(true, m_dateFrom); });
    connect(m_dateTo, &QPushButton::clicked, this, [this]() { pickDate(false, m_dateTo); });
    // Emptying the field already sends an empty query through textChanged; clearFilters then drops
    // the filters held by the controller.
    connect(m_reset, &QPushButton::clicked, this, [this]() {
        m_search->clear();
        m_controller.clearFilters();
    });
    return m_filters;
}

QWidget *HistoriqueJournauxComptableView::buildTypeChips(QWidget *parent)
{
    auto *chips = new QWidget(parent);
    chips->setObjectName(QStringLiteral("journal_types"));
    auto *flow = new FlowLayout(chips);
    // refreshFilters matches the chips to its own list by position, so the order here, everything,
    // entries, exits, must stay the same in both places. An empty value stands for no type filter.
    const QList<QPair<const char *, QString>> types{{"historique_journal_filter_all", QString()},
                                                    {"historique_journal_type_entree", QStringLiteral("entree")},
                                                    {"historique_journal_type_sortie", QStringLiteral("sortie")}};
    for (const auto &[key, value] : types) {
        auto *chip = new QPushButton(t(key), chips);
        chip->setObjectName(QStringLiteral("journal_type_") + (value.isEmpty() ? QStringLiteral("all") : value));
        // The chips form no exclusive group; refreshFilters checks the one that matches the
        // controller's type and unchecks the others.
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        flow->addWidget(chip);
        m_typeChips << chip;
        connect(chip, &QPushButton::clicked, this, [this, value = value]() {
            m_controller.setTypeFilter(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        });
    }
    return chips;
}

// Opens the calendar under the button for one end of the range; start tells which. The choice
// comes later through the popup's signal, so the method returns before any date is set.
void HistoriqueJournauxComptableView::pickDate(bool start, QPushButton *anchor)
{
    const std::optional<QString> current = start ? m_controller.dateDebut() : m_controller.dateFin();
    QDate selected = current ? QDate::fromString(*current, QStringLiteral("yyyy-MM-dd")) : QDate();
    const QDate today = QDate::currentDate();
    // With no date yet, or one that cannot be read, the calendar opens on today.
    if (!selected.isValid())
        selected = today;
    CalendarPopup *popup = CalendarPopup::open(anchor, selected, HistoriqueJournalDatePresets::firstSelectable(),
                                               HistoriqueJournalDatePresets::lastSelectable(today));
    // Without a popup there is nothing to connect, and the range stays as it is.
    if (!popup)
        return;
    QPointer<HistoriqueJournauxComptableView> self(this);
    // With this as the context object, the connection also ends when the view is destroyed.
    connect(popup, &CalendarPopup::picked, this, [self, start](const QDate &date) {
        if (!self)
            return;
        const QString ymd = HistoriqueJournalDatePresets::ymd(date);
        // Only one end changes, and the other is read at the moment of the choice. With 2024-03-01
        // to 2024-03-31, picking 10 March as the start gives 2024-03-10 to 2024-03-31.
        if (start)
            self->m_controller.setDateRange(ymd, self->m_controller.dateFin());
        else
            self->m_controller.setDateRange(self->m_controller.dateDebut(), ymd);
    });
}

void HistoriqueJournauxComptableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first resize with a real width chooses the starting state once; later ones leave the
    // user's own folding alone.
    if (!m_headerInitialized && event->size().width() > 0) {
        // A phone keeps the list's room: the figures start folded.
        m_headerInitialized = true;
        m_headerVisible = ResponsiveLayout::isAtLeastTablet(window() ? window()->width() : event->size().width());
        applyHeaderVisibility();
    }
    // Runs on each resize, because both the table and the view switch depend on the width.
    applyListMode();
}

void HistoriqueJournauxComptableView::applyHeaderVisibility()
{
    // m_headerVisible is the state, and the figures, the arrow and the tip are set from it
    // together, so change it first and then call this.
    m_stats->setVisible(m_headerVisible);
    m_headerToggle->setIcon(AppIcons::icon(m_headerVisible ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                           Qt::white, 22));
    m_headerToggle->setToolTip(t(m_headerVisible ? "scolarite_view_header_hide" : "scolarite_view_header_show"));
}

void HistoriqueJournauxComptableView::showDetail(int row)
{
    // The row comes from the list and indexes the controller's items, so both must keep the same
    // order; a row out of range opens nothing.
    if (row < 0 || row >= m_controller.items().size())
        return;
    HistoriqueJournalDetailSheet::open(window(), m_controller.items().at(row));
}

void HistoriqueJournauxComptableView::refreshPage()
{
    m_pages->showFor(m_controller.permissionsChecked(), m_controller.canView());
}

// No signal leads here directly: refreshList and refreshStats call it, so the count and the button
// follow changes of items, loading, error and figures.
void HistoriqueJournauxComptableView::refreshHeader()
{
    m_count->setText(CompteJournalierDisplay::filled("historique_journal_count",
                                               {{QStringLiteral("count"), QString::number(m_controller.total())}}));
    // Locked during a load so that clicks do not pile up requests.
    m_refresh->setEnabled(!m_controller.isLoading());
}

void HistoriqueJournauxComptableView::refreshFilters()
{
    const int active = m_controller.activeFiltersCount();
    const bool open = m_filters->isVisible();
    m_filterToggle->setToolTip(t(open ? "common_hide_filters" : "common_show_filters"));
    // The number of active filters shows only while the panel is closed: three filters give "3",
    // and opening the panel removes it because the filters themselves are then in view.
    m_filterToggle->setText(!open && active > 0 ? QString::number(active) : QString());
    m_reset->setEnabled(active > 0);
    // setText moves the cursor to the end, so the field is written only when it differs; otherwise
    // typing in the middle of a word would be disturbed.
    if (m_search->text() != m_controller.searchQuery())
        m_search->setText(m_controller.searchQuery());
    m_dateFrom->setText(t("historique_journal_date_from") + QStringLiteral(" : ") + journalDateText(m_controller.dateDebut()));
    m_dateTo->setText(t("historique_journal_date_to") + QStringLiteral(" : ") + journalDateText(m_controller.dateFin()));
    {
        // Clearing and refilling the box changes its current index several times. The blocker
        // keeps those signals in until the block ends.
        const QSignalBlocker block(m_compte);
        m_compte->clear();
        m_compte->addItem(t("historique_journal_filter_all"));
        // Ids are stored as text but the filter is a number, so "12" becomes 12 here. An account
        // whose id is absent or not a number cannot be filtered on and is left out.
        for (const CompteJournalier &compte : m_controller.comptes()) {
            bool ok = false;
            const qint64 id = compte.id.value_or(QString()).toLongLong(&ok);
            if (ok)
                m_compte->addItem(compte.nomCompte, id);
        }
        const auto filter = m_controller.compteFilter();
        // Without a filter, index 0 is the entry for every account. If the filtered account is not
        // in the box, findData gives -1 and nothing is selected.
        m_compte->setCurrentIndex(filter ? m_compte->findData(*filter) : 0);
    }
    const auto label = m_controller.selectedCompteLabel();
    // The label decides alone: without one the banner is hidden and keeps its old text unseen.
    m_compteBanner->setVisible(label.has_value());
    if (label)
        m_compteText->setText(CompteJournalierDisplay::filled("historique_journal_filter_compte_active",
                                                        {{QStringLiteral("compte"), *label}}));
    const QString type = m_controller.typeFilter().value_or(QString());
    // Same order as the chips made in buildTypeChips, since i indexes both. No filter gives an
    // empty text, which matches the first value.
    const QStringList values{QString(), QStringLiteral("entree"), QStringLiteral("sortie")};
    for (int i = 0; i < m_typeChips.size(); ++i)
        m_typeChips.at(i)->setChecked(values.at(i) == type);
}

void HistoriqueJournauxComptableView::refreshList()
{
    refreshHeader();
    const QString error = m_controller.errorMessage();
    m_error->setVisible(!error.isEmpty());
    m_errorText->setText(error);
    // The loading text is for a list with nothing in it yet; a reload with rows present takes the
    // other branch.
    if (m_controller.isLoading() && m_controller.items().isEmpty()) {
        m_empty->setKind(StateView::Kind::Empty);
        m_empty->setTitle(t("common_loading"));
        // Removes a reset button left by an earlier state, because the same placeholder is used
        // again.
        m_empty->setAction(QString(), {});
    } else {
        m_empty->setKind(StateView::Kind::Empty);
        m_empty->setTitle(t("historique_journal_empty"));
        // An empty result may come from the filters, so the placeholder then offers to drop them,
        // with the same two steps as m_reset. With no active filter the button would change
        // nothing.
        if (m_controller.activeFiltersCount() > 0) {
            m_empty->setAction(t("common_reset"), [this]() {
                m_search->clear();
                m_controller.clearFilters();
            });
        } else {
            m_empty->setAction(QString(), {});
        }
    }
    // The footer describes loaded rows, so it is hidden when there are none and during a load.
    // isLoadingMore is tested apart below and only adds to the text.
    const bool hidden = m_controller.items().isEmpty() || m_controller.isLoading();
    m_footer->setVisible(!hidden);
    if (!hidden) {
        QString text = CompteJournalierDisplay::filled(
            "historique_journal_pagination_status",
            {{QStringLiteral("loaded"), QString::number(m_controller.items().size())},
             {QStringLiteral("total"), QString::number(m_controller.total())},
             {QStringLiteral("page"), QString::number(m_controller.currentPage())},
             {QStringLiteral("lastPage"), QString::number(m_controller.lastPage())}});
        // Loading comes before the hint to scroll, so the two never show together. On page 2 of 6
        // the hint is added; on page 6 of 6 the text ends after the numbers.
        if (m_controller.isLoadingMore())
            text += QStringLiteral(" · ") + t("common_loading");
        else if (m_controller.currentPage() < m_controller.lastPage())
            text += QStringLiteral(" · ") + t("historique_journal_pagination_scroll");
        m_footer->setText(text);
    }
}

void HistoriqueJournauxComptableView::refreshStats()
{
    const HistoriqueJournauxStats &stats = m_controller.stats();
    m_operations->setValue(QString::number(stats.totalOperations));
    m_entrees->setValue(HistoriqueJournalDisplay::formatMontant(stats.totalEntrees));
    m_sorties->setValue(HistoriqueJournalDisplay::formatMontant(stats.totalSorties));
    m_net->setValue(HistoriqueJournalDisplay::formatMontant(stats.soldeNet));
    // Only a net below zero gets the downward mark: -2500 has it, while 0 and 2500 show none. The
    // empty text leaves the trend without a caption.
    m_net->setTrend(stats.soldeNet < 0 ? KpiTile::Trend::Down : KpiTile::Trend::None, QString());
    // Keeps the count under the title in step with the figures.
    refreshHeader();
}

void HistoriqueJournauxComptableView::refreshExporting()
{
    // Either export hides the whole menu, so a second one, in the same format or the other, cannot
    // be started from here until both have ended.
    const bool busy = m_controller.isExportingPdf() || m_controller.isExportingExcel();
    m_export->setVisible(!busy);
    m_exporting->setVisible(busy);
}

void HistoriqueJournauxComptableView::applyListMode()
{
    // The window's width is used, as in resizeEvent, so both decisions rest on the same measure.
    const double width = window() ? window()->width() : this->width();
    // A table needs both the table mode and a desktop width. On a narrower window the cards stay,
    // but the mode is kept in the controller and the table returns when the window grows.
    const bool table = m_controller.isTableView() && ResponsiveLayout::isDesktop(width);
    m_list->setPreference(table ? ResponsiveList::Preference::Table : ResponsiveList::Preference::Cards);
    m_viewToggle->setVisible(ResponsiveLayout::isAtLeastTablet(width));
    // The tip names the mode a click leads to and follows the stored mode, not the form the width
    // allows.
    m_viewToggle->setToolTip(t(m_controller.isTableView() ? "common_grid_mode" : "common_list_mode"));
}

void HistoriqueJournauxComptableView::applyStyle()
{
    // Rules find their widgets by the object names given in the build methods and the constructor,
    // so a renamed widget loses its style. The sheet is set on the view and reaches its children.
    // The checked rule for the type chips works only because they are checkable, and it is what
    // shows the active filter.
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#journal_header"),
                  QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 {primary},stop:1 {primaryMuted});"
                                 "border-radius:{radius.lg};"))
            .rule(QStringLiteral("#journal_title"), QStringLiteral("color:{onPrimary};font-weight:700;font-size:{type.title};"))
            .rule(QStringLiteral("#journal_count, #journal_exporting"), QStringLiteral("color:{onPrimary};"))
            .rule(QStringLiteral("#journal_filter_toggle"), QStringLiteral("color:{onPrimary};font-weight:700;"))
            .rule(QStringLiteral("#journal_error"),
                  QStringLiteral("background:{errorContainer};border:1px solid {errorBorder};border-radius:{radius.md};"))
            .rule(QStringLiteral("#journal_error_text"), QStringLiteral("color:{error};"))
            .rule(QStringLiteral("#journal_compte_banner"),
                  QStringLiteral("background:{primaryContainer};border-radius:{radius.md};"))
            .rule(QStringLiteral("#journal_filters"),
                  QStringLiteral("background:{surface};border:1px solid {border};border-radius:{radius.md};"))
            .rule(QStringLiteral("#journal_types QPushButton"),
                  QStringLiteral("background:{surface};color:{textPrimary};border:1px solid {border};"
                                 "border-radius:{radius.lg};padding:{space.xs} {space.md};"))
            .rule(QStringLiteral("#journal_types QPushButton:checked"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:1px solid {primary};font-weight:600;"))
            .rule(QStringLiteral("#journal_detail_body"), QStringLiteral("background:transparent;"))
            .rule(QStringLiteral("#journal_footer"),
                  QStringLiteral("background:{surfaceMuted};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:{space.sm};color:{textSecondary};"))
            .build());
}

} // namespace app
