/*
 * Shows the signatories as a grid of cards under counters, a search field and kind filters, and
 * opens the form and the action sheet of a record. The view keeps no records or filter values of
 * its own: user actions go to the controller, whose signals bring control back to the refresh
 * methods, and these redraw from its current state. A list or loading change deletes the cards and
 * builds new ones, so no card pointer may be kept across a refresh. The form's state lives in the
 * controller too and must be prepared before the dialog opens.
 */
#include "app/modules/signature_cachet/views/signature_cachet_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/signature_cachet/controllers/signature_cachet_controller.h"
#include "app/modules/signature_cachet/widgets/signature_cachet_form_panel.h"
#include "app/modules/signature_cachet/widgets/signature_cachet_image.h"
#include "app/translations/app_translations.h"
#include "app/widgets/action_sheet.h"
#include "app/widgets/app_card.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/debounced_search_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/permission_pages.h"
#include "app/widgets/state_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

QString signatureViewText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// A code outside the six kinds gets the "edit" icon, so a card is not left without one. Receipts
// and salary slips share "wallet".
QString signatureTypeIcon(const QString &code)
{
    if (code == QLatin1String("recu"))
        return QStringLiteral("wallet");
    if (code == QLatin1String("bulletin_note"))
        return QStringLiteral("school");
    if (code == QLatin1String("bulletin_salaire"))
        return QStringLiteral("wallet");
    if (code == QLatin1String("attestation"))
        return QStringLiteral("notes");
    if (code == QLatin1String("diplome"))
        return QStringLiteral("star");
    if (code == QLatin1String("certificat"))
        return QStringLiteral("shield");
    return QStringLiteral("edit");
}

// Eight counters: the shown count, the six kinds, the records with a
// certificate.
const char *const kSignatureStatKeys[] = {"sig_cachet_stat_total",          "sig_cachet_type_recu",
                                          "sig_cachet_type_bulletin_note",  "sig_cachet_type_bulletin_salaire",
                                          "sig_cachet_type_attestation",    "sig_cachet_type_diplome",
                                          "sig_cachet_type_certificat",     "sig_cachet_stat_with_certificat"};

} // namespace

// Builds the widgets, connects them, then fills them from the controller, which may already hold
// rows, a search or a filter. The refresh methods use the member widgets without null checks, so
// they may run only after everything is built. The controller is held by reference and must
// outlive the view.
SignatureCachetView::SignatureCachetView(SignatureCachetController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("sig_cachet_view"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new PermissionPages(QStringLiteral("sig_cachet"), this);
    outer->addWidget(m_pages);

    // The screen goes inside the content page of PermissionPages, so refreshPage() can swap it as
    // a whole according to the rights.
    m_scroll = new QScrollArea(m_pages->content());
    m_scroll->setObjectName(QStringLiteral("sig_cachet_scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *contentHost = new QVBoxLayout(m_pages->content());
    contentHost->setContentsMargins(0, 0, 0, 0);
    contentHost->addWidget(m_scroll);
    auto *page = new QWidget(m_scroll);
    page->setObjectName(QStringLiteral("sig_cachet_page"));
    m_scroll->setWidget(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg, tokens.spacing.lg);
    column->setSpacing(tokens.spacing.md);

    ListScreenHeader::Texts texts;
    texts.prefix = QStringLiteral("sig_cachet");
    texts.icon = QStringLiteral("edit");
    texts.title = signatureViewText("sig_cachet_title");
    texts.refreshTip = signatureViewText("common_refresh");
    texts.add = signatureViewText("sig_cachet_add_title");
    texts.gradient = true;
    m_header = new ListScreenHeader(texts, page);
    m_header->titleLabel()->setWordWrap(true);
    // The shared header comes with a layout button; this screen has a single layout, the grid, so
    // it is hidden.
    m_header->layoutButton()->setVisible(false);
    column->addWidget(m_header);

    m_stats = new QWidget(page);
    m_stats->setObjectName(QStringLiteral("sig_cachet_stats"));
    auto *statsFlow = new FlowLayout(m_stats, 8);
    for (const char *key : kSignatureStatKeys) {
        auto *pill = new QLabel(m_stats);
        pill->setObjectName(QStringLiteral("sig_cachet_stat"));
        // The pill keeps its translation key, not its text, because refreshHeader() writes the
        // label again with each new count.
        pill->setProperty("labelKey", QString::fromLatin1(key));
        statsFlow->addWidget(pill);
        m_statLabels << pill;
    }
    column->addWidget(m_stats);

    auto *toolbar = new QHBoxLayout();
    m_search = new DebouncedSearchField(1, page);
    m_search->setObjectName(QStringLiteral("sig_cachet_search"));
    m_search->setPlaceholderText(signatureViewText("sig_cachet_search"));
    // Puts back a search the controller already holds, so that the field and the list agree. This
    // runs before searchChanged is connected, so it cannot be taken for a new search.
    m_search->setQuery(controller.searchQuery());
    toolbar->addWidget(m_search, 1);
    m_filterButton = new QToolButton(page);
    m_filterButton->setObjectName(QStringLiteral("sig_cachet_filter_button"));
    m_filterButton->setToolTip(signatureViewText("sig_cachet_filters"));
    m_filterButton->setCheckable(true);
    toolbar->addWidget(m_filterButton);
    column->addLayout(toolbar);

    m_filters = new AppCard(page);
    m_filters->setObjectName(QStringLiteral("sig_cachet_filters"));
    auto *filtersColumn = static_cast<AppCard *>(m_filters)->contentLayout();
    auto *filtersTitle = new QHBoxLayout();
    filtersTitle->addWidget(new QLabel(signatureViewText("sig_cachet_type"), m_filters), 1);
    m_clearFilters = new QPushButton(signatureViewText("sig_cachet_clear_filters"), m_filters);
    m_clearFilters->setObjectName(QStringLiteral("sig_cachet_clear_filters"));
    m_clearFilters->setFlat(true);
    filtersTitle->addWidget(m_clearFilters);
    filtersColumn->addLayout(filtersTitle);
    auto *chipsHost = new QWidget(m_filters);
    auto *chips = new FlowLayout(chipsHost, 8);
    // The leading empty code makes the "all" chip: an empty kind filter means that no kind is
    // filtered.
    QStringList codes{QString()};
    codes << SignatureCachetController::typeCodes();
    for (const QString &code : codes) {
        const QString label = code.isEmpty() ? signatureViewText("sig_cachet_filter_all")
                                             : AppTranslations::tr(SignatureCachetController::typeLabelKey(code));
        auto *chip = new QPushButton(label, chipsHost);
        chip->setObjectName(QStringLiteral("sig_cachet_filter_") + (code.isEmpty() ? QStringLiteral("all") : code));
        chip->setCheckable(true);
        chip->setProperty("typeCode", code);
        // A click flips a checkable button by itself, so clicking the chip already in force would
        // uncheck it. Calling refreshFilters() directly sets the check marks from the controller
        // again, even when it had no change to signal.
        connect(chip, &QPushButton::clicked, this, [this, code]() {
            m_controller.setTypeFilter(code);
            refreshFilters();
        });
        chips->addWidget(chip);
        m_filterChips << chip;
    }
    filtersColumn->addWidget(chipsHost);
    column->addWidget(m_filters);

    m_showing = new QLabel(page);
    m_showing->setObjectName(QStringLiteral("sig_cachet_showing"));
    column->addWidget(m_showing);
    m_state = new StateView(StateView::Kind::Empty, signatureViewText("sig_cachet_empty"), {}, page);
    column->addWidget(m_state);
    m_grid = new QWidget(page);
    m_grid->setObjectName(QStringLiteral("sig_cachet_grid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(12);
    column->addWidget(m_grid);
    column->addStretch(1);

    // The text is passed on as it comes; the 500 ms wait before a load belongs to the controller.
    connect(m_search, &DebouncedSearchField::searchChanged, this,
            [this](const QString &text) { m_controller.setSearchQuery(text); });
    connect(m_filterButton, &QToolButton::clicked, this, [this]() { m_controller.toggleFilters(); });
    // The field has to be emptied here, because refreshFilters() does not touch it and the old
    // text would stay on screen after the controller dropped its search.
    connect(m_clearFilters, &QPushButton::clicked, this, [this]() {
        m_search->setQuery(QString());
        m_controller.clearFilters();
    });
    connect(m_header->refreshButton(), &QToolButton::clicked, this,
            [this]() { m_controller.whenDone(m_controller.refreshData(), []() {}); });
    connect(m_header->addButton(), &QPushButton::clicked, this, &SignatureCachetView::openAddForm);
    // Both signals lead to refreshPage(): one says that the rights have been loaded, the other
    // that they have changed since.
    connect(&controller, &SignatureCachetController::permissionsReadyChanged, this, &SignatureCachetView::refreshPage);
    connect(&controller, &SignatureCachetController::permissionsChanged, this, &SignatureCachetView::refreshPage);
    connect(&controller, &SignatureCachetController::listChanged, this, &SignatureCachetView::refreshBody);
    connect(&controller, &SignatureCachetController::loadingChanged, this, &SignatureCachetView::refreshBody);
    connect(&controller, &SignatureCachetController::filtersChanged, this, &SignatureCachetView::refreshFilters);
    refreshPage();
    refreshFilters();
    refreshBody();
    // Colours and radii are written into the style sheet as values, so it has to be built again
    // when the theme tokens change.
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Applies the rights to the whole screen: which page shows, whether adding is offered, then the
// body.
void SignatureCachetView::refreshPage()
{
    m_pages->showFor(m_controller.permissionsReady(), m_controller.canView());
    // Until the rights are known the button stays hidden, rather than appearing and then being
    // withdrawn.
    m_header->addButton()->setVisible(m_controller.permissionsReady() && m_controller.canCreate());
    // The edit button on a card and the add offer of the empty state are decided while the body is
    // built, so changed rights need a rebuild.
    refreshBody();
}

// Called first by refreshBody(), so the counts and the refresh button follow each list and loading
// change. The first counter can exceed the sum of the others: with a total of 45 and 30 rows
// loaded it reads 45, while the kinds count only those 30 rows.
void SignatureCachetView::refreshHeader()
{
    const QString count = QString::number(m_controller.shownCount());
    m_header->countLabel()->setText(signatureViewText("sig_cachet_count").replace(QStringLiteral("{count}"), count));
    m_header->refreshButton()->setEnabled(!m_controller.isRefreshing());
    // Paired by position with kSignatureStatKeys: a counter added or moved in one must be added or
    // moved in the other. A value missing at the end would show as 0, since value(i) gives 0 past
    // the end.
    const QList<int> values{m_controller.shownCount(),
                            m_controller.countOfType(QStringLiteral("recu")),
                            m_controller.countOfType(QStringLiteral("bulletin_note")),
                            m_controller.countOfType(QStringLiteral("bulletin_salaire")),
                            m_controller.countOfType(QStringLiteral("attestation")),
                            m_controller.countOfType(QStringLiteral("diplome")),
                            m_controller.countOfType(QStringLiteral("certificat")),
                            m_controller.certificatCount()};
    for (int i = 0; i < m_statLabels.size(); ++i)
        m_statLabels[i]->setText(QStringLiteral("%1  %2").arg(values.value(i)).arg(
            AppTranslations::tr(m_statLabels[i]->property("labelKey").toString())));
}

void SignatureCachetView::refreshFilters()
{
    const bool active = m_controller.hasActiveFilters();
    m_filters->setVisible(m_controller.showFilters());
    m_clearFilters->setVisible(active);
    // The button stays marked while a search or kind is in force even if the panel is closed, to
    // explain a shortened list. With the panel closed and the kind "recu" chosen it is checked;
    // with the panel closed and no filter it is not.
    m_filterButton->setChecked(m_controller.showFilters() || active);
    AppIcons::setButtonIcon(m_filterButton, QStringLiteral("filter"),
                            m_controller.showFilters() || active ? QStringLiteral("warning") : QStringLiteral("primary"),
                            20);
    // Exactly the chip whose stored code equals the filter is checked; with an empty filter that
    // is "all", whose code is empty too.
    for (QPushButton *chip : std::as_const(m_filterChips))
        chip->setChecked(chip->property("typeCode").toString() == m_controller.typeFilter());
}

// Shows either the cards or one state message, never both. Once there are rows, the loading and
// error states are not consulted, so a reload or a failure leaves the cards on screen.
void SignatureCachetView::refreshBody()
{
    refreshHeader();
    // Deleting a widget also removes it from its parent and its layout, which leaves the grid
    // empty. The list must be cleared right after, as its pointers are then dangling.
    qDeleteAll(m_cards);
    m_cards.clear();
    const QList<SignatureCachet> &items = m_controller.items();
    const bool hasItems = !items.isEmpty();
    m_showing->setVisible(hasItems);
    m_grid->setVisible(hasItems);
    m_state->setVisible(!hasItems);
    // Drops the action of the previous state first. Only two of the branches below set one, and a
    // "retry" would otherwise remain under the loading text.
    m_state->setAction(QString(), {});
    if (!hasItems) {
        // The order of the cases matters. Loading comes before the error, so a retry shows
        // progress instead of the old message, and the error comes before the filters, so a failed
        // search is not reported as one without results.
        if (m_controller.isLoading()) {
            m_state->setKind(StateView::Kind::Empty);
            m_state->setTitle(signatureViewText("common_loading"));
            m_state->setMessage(QString());
        } else if (!m_controller.errorMessage().isEmpty()) {
            m_state->setKind(StateView::Kind::Error);
            m_state->setTitle(m_controller.errorMessage());
            m_state->setMessage(QString());
            // The state view stores the retry callback, hence the guarded pointer. The load is
            // asked for with forceRefresh set.
            QPointer<SignatureCachetController> controller(&m_controller);
            m_state->setAction(signatureViewText("common_retry"), [controller]() {
                if (controller)
                    controller->whenDone(controller->loadItems(true), []() {});
            });
        } else if (m_controller.hasActiveFilters()) {
            m_state->setKind(StateView::Kind::Empty);
            m_state->setTitle(signatureViewText("sig_cachet_empty_search"));
            m_state->setMessage(signatureViewText("sig_cachet_empty_search_hint"));
        } else {
            m_state->setKind(StateView::Kind::Empty);
            m_state->setTitle(signatureViewText("sig_cachet_empty"));
            m_state->setMessage(signatureViewText("sig_cachet_empty_hint"));
            // Only someone who may create is offered the first record; others see the plain empty
            // message.
            if (m_controller.canCreate())
                m_state->setAction(signatureViewText("sig_cachet_add_first"), [this]() { openAddForm(); });
        }
        return;
    }
    // Rows loaded against the known total, for example 30 of 45. When the back end gave no total,
    // both numbers are the rows loaded.
    m_showing->setText(signatureViewText("sig_cachet_showing")
                           .replace(QStringLiteral("{shown}"), QString::number(items.size()))
                           .replace(QStringLiteral("{total}"), QString::number(m_controller.shownCount())));
    for (const SignatureCachet &record : items)
        m_cards << buildCard(record);
    // Placing the cards waits until all exist, since the position of each comes from its index.
    layoutCards();
}

// Builds one card from a copy of the rights and data of the moment; it is not updated afterwards
// but replaced by the next refreshBody(). The caller adds it to m_cards and places it in the grid.
QWidget *SignatureCachetView::buildCard(const SignatureCachet &record)
{
    auto *card = new AppCard(m_grid);
    card->setObjectName(QStringLiteral("sig_cachet_card"));
    QVBoxLayout *box = card->contentLayout();
    auto *top = new QHBoxLayout();
    top->addWidget(AppIcons::label(signatureTypeIcon(record.typeSignature), QStringLiteral("primary"), 28, card));
    auto *names = new QVBoxLayout();
    auto *name = new QLabel(record.nomCompletSignataire, card);
    name->setObjectName(QStringLiteral("sig_cachet_card_name"));
    // A missing post and one made of spaces both end up empty here and show as a dash, which keeps
    // the card's second line in place.
    const QString poste = record.posteSignataire.value_or(QString()).trimmed();
    auto *post = new QLabel(poste.isEmpty() ? QStringLiteral("—") : poste, card);
    post->setObjectName(QStringLiteral("sig_cachet_card_post"));
    names->addWidget(name);
    names->addWidget(post);
    top->addLayout(names, 1);
    auto *menu = new QToolButton(card);
    menu->setObjectName(QStringLiteral("sig_cachet_card_menu"));
    menu->setToolTip(signatureViewText("sig_cachet_actions"));
    AppIcons::setButtonIcon(menu, QStringLiteral("more-vertical"), QStringLiteral("textSecondary"), 18);
    top->addWidget(menu);
    box->addLayout(top);

    auto *badges = new QHBoxLayout();
    auto *type = new QLabel(record.typeLabel(), card);
    type->setObjectName(QStringLiteral("sig_cachet_badge"));
    auto *certificate = new QLabel(signatureViewText(record.hasCertificat() ? "sig_cachet_has_certificat"
                                                                             : "sig_cachet_no_certificat"),
                                   card);
    // The object name selects the style rule, so a certified record gets the green badge and one
    // without a certificate the muted one.
    certificate->setObjectName(record.hasCertificat() ? QStringLiteral("sig_cachet_badge_certified")
                                                      : QStringLiteral("sig_cachet_badge"));
    badges->addWidget(type);
    badges->addWidget(certificate);
    badges->addStretch(1);
    box->addLayout(badges);

    auto *previews = new QHBoxLayout();
    // Both previews are made the same way and get equal stretch, so they share the width evenly. A
    // record without an image passes an empty address.
    auto addPreview = [card, previews](const char *labelKey, const QString &icon,
                                       const std::optional<QString> &address) {
        auto *slot = new QVBoxLayout();
        slot->addWidget(new QLabel(signatureViewText(labelKey), card));
        auto *image = new SignatureCachetImage(icon, card);
        image->setObjectName(QStringLiteral("sig_cachet_card_preview"));
        image->setFixedHeight(96);
        image->setAddress(address.value_or(QString()));
        slot->addWidget(image);
        previews->addLayout(slot, 1);
    };
    addPreview("sig_cachet_signature", QStringLiteral("edit"), record.signatureUrl);
    addPreview("sig_cachet_cachet", QStringLiteral("shield"), record.cachetUrl);
    box->addLayout(previews);

    auto *footer = new QHBoxLayout();
    // The conversion to local time comes before the day is taken, because the day can differ: a
    // change at 23:30 UTC belongs to the next day at UTC+1.
    const QString date = record.updatedAt.toLocal().dateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    auto *updated = new QLabel(signatureViewText("sig_cachet_updated_on").replace(QStringLiteral("{date}"), date), card);
    updated->setObjectName(QStringLiteral("sig_cachet_card_date"));
    footer->addWidget(updated, 1);
    if (m_controller.canEdit()) {
        auto *edit = new QPushButton(signatureViewText("sig_cachet_edit"), card);
        edit->setObjectName(QStringLiteral("sig_cachet_card_edit"));
        edit->setFlat(true);
        // The record is captured by value: the controller may replace its list while the card is
        // still there, and a reference into it would dangle.
        connect(edit, &QPushButton::clicked, this, [this, record]() { openEditForm(record); });
        footer->addWidget(edit);
    }
    box->addLayout(footer);
    connect(menu, &QToolButton::clicked, this, [this, record]() { showCardActions(record); });
    return card;
}

// Moves the existing cards to new cells without rebuilding them. With five cards in two columns,
// the card at index 4 goes to row 2, column 0. The column count is a divisor here and must be at
// least 1.
void SignatureCachetView::layoutCards()
{
    // Measured on the window rather than on the view. resizeEvent() must use the same measure, or
    // its comparison with m_columns would be between different widths.
    m_columns = ResponsiveLayout::cardColumns(window() ? window()->width() : width());
    for (QWidget *card : std::as_const(m_cards))
        m_gridLayout->removeWidget(card);
    for (int i = 0; i < m_cards.size(); ++i)
        m_gridLayout->addWidget(m_cards[i], i / m_columns, i % m_columns);
    // A grid layout keeps the stretch of columns no longer in use. Going from three columns to
    // one, the other two are set to 0, or they would still take their share of the width. The loop
    // covers three columns; a larger count needs a higher bound.
    for (int c = 0; c < 3; ++c)
        m_gridLayout->setColumnStretch(c, c < m_columns ? 1 : 0);
}

// Swaps the add button between its long and short text at the tablet width. The cards are placed
// again only when the number of columns changes, so dragging the window's edge does not redo the
// grid at each step.
void SignatureCachetView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = ResponsiveLayout::isAtLeastTablet(window() ? window()->width() : width());
    m_header->addButton()->setText(signatureViewText(wide ? "sig_cachet_add_title" : "sig_cachet_add"));
    if (ResponsiveLayout::cardColumns(window() ? window()->width() : width()) != m_columns)
        layoutCards();
}

// Adding and editing share the form fields in the controller. They are cleared first, or the
// dialog would open on what the last form left, possibly still in editing mode.
void SignatureCachetView::openAddForm()
{
    m_controller.clearForm();
    showFormDialog();
}

void SignatureCachetView::openEditForm(const SignatureCachet &record)
{
    // The right is checked again because an action sheet or card made earlier can lead here after
    // the rights have changed.
    if (!m_controller.canEdit())
        return;
    m_controller.editItem(record);
    showFormDialog();
}

// The panel is given the controller alone and no record, so the caller must have cleared or filled
// the form before this call.
void SignatureCachetView::showFormDialog()
{
    SignatureCachetController *controller = &m_controller;
    AppFormDialog::Options options;
    options.maxWidth = 760;
    showAppFormDialog([controller](QWidget *) -> QWidget * { return new SignatureCachetFormPanel(*controller); },
                      options, window());
}

// Gathers the actions allowed for this record at the moment of opening. They run later, when one
// is picked, so each holds its own copy of the record and checks through the QPointer that the
// view still exists.
void SignatureCachetView::showCardActions(const SignatureCachet &record)
{
    QList<ActionSheet::Choice> choices;
    QPointer<SignatureCachetView> self(this);
    if (m_controller.canEdit())
        choices << ActionSheet::Choice{{signatureViewText("sig_cachet_edit"), QStringLiteral("edit"), false},
                                       [self, record]() {
                                           if (self)
                                               self->openEditForm(record);
                                       }};
    // Generating a certificate is open to those who may edit and to those who may create; either
    // right is enough.
    if (m_controller.canEdit() || m_controller.canCreate())
        choices << ActionSheet::Choice{{signatureViewText("sig_cachet_generate_certificat"), QStringLiteral("star"), false},
                                       [self, record]() {
                                           if (self)
                                               self->m_controller.whenDone(self->m_controller.genererCertificat(record),
                                                                           []() {});
                                       }};
    // Opening an existing certificate asks for no right beyond seeing the screen, so a viewer's
    // sheet can hold this choice alone.
    if (record.hasCertificat())
        choices << ActionSheet::Choice{{signatureViewText("sig_cachet_open_certificat"), QStringLiteral("globe"), false},
                                       [self, record]() {
                                           // The optional is tested before it is dereferenced, so
                                           // this line does not depend on how hasCertificat()
                                           // decides.
                                           if (self && record.certificatUrl)
                                               self->m_controller.whenDone(
                                                   self->m_controller.openCertificatUrl(*record.certificatUrl),
                                                   [](bool) {});
                                       }};
    if (m_controller.canDelete())
        choices << ActionSheet::Choice{{signatureViewText("sig_cachet_delete"), QStringLiteral("trash"), true},
                                       [self, record]() {
                                           if (self)
                                               self->m_controller.whenDone(self->m_controller.deleteItem(record),
                                                                           [](bool) {});
                                       }};
    // The menu button is on each card whatever the rights. For someone who may only view, a record
    // without a certificate gives no choices, and no sheet opens.
    if (choices.isEmpty())
        return;
    ActionSheet::openChoices(record.nomCompletSignataire, signatureViewText("common_cancel"), choices, window());
}

// The rules select by object name, so the names given in the constructor and in buildCard() are
// part of the styling: renaming one there loses its rule here. Set on the view, the sheet also
// reaches cards created later, as they are its descendants. The last rule marks the chosen filter
// chip; the filter button is a QToolButton and is not matched by it.
void SignatureCachetView::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#sig_cachet_page"), QStringLiteral("background:{background};"))
                      .rule(QStringLiteral("#sig_cachet_stat"),
                            QStringLiteral("background:{primaryContainer};color:{primary};border-radius:{radius.md};"
                                           "padding:4px 10px;font-weight:600;"))
                      .rule(QStringLiteral("#sig_cachet_card_name"),
                            QStringLiteral("color:{textPrimary};font-weight:700;"))
                      .rule(QStringLiteral("#sig_cachet_card_post, #sig_cachet_card_date, #sig_cachet_showing"),
                            QStringLiteral("color:{textSecondary};"))
                      .rule(QStringLiteral("#sig_cachet_badge"),
                            QStringLiteral("background:{surfaceMuted};color:{textSecondary};border-radius:{radius.sm};"
                                           "padding:2px 8px;"))
                      .rule(QStringLiteral("#sig_cachet_badge_certified"),
                            QStringLiteral("background:{success};color:{onPrimary};border-radius:{radius.sm};"
                                           "padding:2px 8px;"))
                      .rule(QStringLiteral("#sig_cachet_card_preview"),
                            QStringLiteral("background:{surfaceMuted};border:1px solid {border};"
                                           "border-radius:{radius.md};"))
                      .rule(QStringLiteral("QPushButton:checked"),
                            QStringLiteral("border:1px solid {primary};color:{primary};font-weight:700;"
                                           "background:{primaryContainer};"))
                      .build());
}

} // namespace app
