/*
 * Lays out the fees step of a registration and keeps it in line with the controller, which holds
 * the state. The constructor builds every section once, then connects the controller's signals to
 * small refresh methods that read the current values and hand a section a complete new set of
 * inputs. User actions go the other way: callbacks change the controller, whose signals bring the
 * result back to the sections. In edit mode the balance panels join in and the supplies are
 * hidden. The step also registers a validator with the controller, which passes unless the payment
 * means are shown and refuse.
 */
#include "app/modules/inscriptions/views/inscription_fees_step.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_advance_panels.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_djomy_section.h"
#include "app/modules/inscriptions/views/inscription_dynamic_remises_section.h"
#include "app/modules/inscriptions/views/inscription_fees_presentation.h"
#include "app/modules/inscriptions/views/inscription_fees_widgets.h"
#include "app/modules/inscriptions/views/inscription_frais_fourniture_section.h"
#include "app/modules/inscriptions/views/inscription_frais_loading_overlay.h"
#include "app/modules/inscriptions/views/inscription_frais_summary_cards.h"
#include "app/modules/inscriptions/views/inscription_payment_means_section.h"
#include "app/modules/inscriptions/views/inscription_remise_annuelle_banner.h"
#include "app/services/config_app/theme_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace app {

namespace {

using W = InscriptionFeesWidgets;
using P = InscriptionFeesPresentation;

// Looks the text up at the moment of the call, so labels filled in a constructor keep that
// wording, while those set in a refresh are looked up again.
QString feesStepTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// A widget with 12 px above `child`, hidden together with it.
QWidget *feesStepSpaced(QWidget *child, int above = 12)
{
    // The box starts without a parent: the layout takes `child` into it here, and the caller's
    // layout takes the box. Callers that hide a section hide this box, so that the gap goes too.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, above, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    return box;
}

} // namespace

// ---- Edit balance panels ----

InscriptionEditBalancePanels::InscriptionEditBalancePanels(InscriptionApiController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    // Builds the frames and fixed texts once; the icon, title and amounts that vary are left empty
    // for refresh(), called at the end.
    setObjectName(QStringLiteral("edit_balance_panels"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_balance = new QFrame(this);
    m_balance->setObjectName(QStringLiteral("edit_balance"));
    auto *balance = new QVBoxLayout(m_balance);
    balance->setContentsMargins(12, 10, 12, 10);
    balance->setSpacing(4);
    auto *head = new QHBoxLayout;
    m_balanceIcon = new QLabel(m_balance);
    head->addWidget(m_balanceIcon);
    m_balanceTitle = W::plainLabel(QString(), m_balance);
    m_balanceTitle->setObjectName(QStringLiteral("edit_balance_title"));
    m_balanceTitle->setWordWrap(true);
    m_balanceTitle->setStyleSheet(QStringLiteral("font-weight:700;"));
    head->addWidget(m_balanceTitle, 1);
    balance->addLayout(head);
    // Holds only the amount rows, apart from the heading, so that refresh() can empty it without
    // touching the icon and title.
    m_balanceRows = new QVBoxLayout;
    m_balanceRows->setSpacing(0);
    balance->addLayout(m_balanceRows);
    layout->addWidget(m_balance);

    // Its colours and wording never vary, so they are set here; refresh() decides only whether it
    // shows and which rows it holds.
    m_typePanel = new QFrame(this);
    m_typePanel->setObjectName(QStringLiteral("edit_type_changed"));
    m_typePanel->setStyleSheet(QStringLiteral("QFrame#edit_type_changed{background:%1; border:1px solid %2; border-radius:10px;}"
                                              "QLabel{background:transparent; border:none;}")
                                   .arg(W::rgba(W::purple().base, 0.08), W::rgba(W::purple().base, 0.30)));
    auto *type = new QVBoxLayout(m_typePanel);
    type->setContentsMargins(12, 10, 12, 10);
    type->setSpacing(4);
    auto *typeHead = new QHBoxLayout;
    auto *swap = new QLabel(m_typePanel);
    swap->setPixmap(AppIcons::pixmap(QStringLiteral("refresh"), W::purple().dark, 18));
    typeHead->addWidget(swap);
    auto *typeTitle = W::plainLabel(feesStepTr("inscription_edit_type_changed_title"), m_typePanel);
    typeTitle->setWordWrap(true);
    typeTitle->setStyleSheet(QStringLiteral("font-weight:700; color:%1;").arg(StyleSheetBuilder::css(W::purple().darkest)));
    typeHead->addWidget(typeTitle, 1);
    type->addLayout(typeHead);
    auto *typeHint = W::plainLabel(feesStepTr("inscription_edit_type_changed_hint"), m_typePanel);
    typeHint->setWordWrap(true);
    typeHint->setStyleSheet((QStringLiteral("font-size:12px; color:") + W::css(W::greyShade(800)) + QStringLiteral(";")));
    type->addWidget(typeHint);
    m_typeRows = new QVBoxLayout;
    m_typeRows->setSpacing(0);
    type->addLayout(m_typeRows);
    layout->addWidget(m_typePanel);

    // Takes any of the controller's signals and ties it to the same full refresh. A figure added
    // to refresh() needs its change signal in this list, or it stays stale until another one
    // fires.
    const auto follow = [this](auto signal) { connect(&m_controller, signal, this, &InscriptionEditBalancePanels::refresh); };
    follow(&InscriptionApiController::fraisDataChanged);
    follow(&InscriptionApiController::editFraisRecalculatedChanged);
    follow(&InscriptionApiController::editingMontantDejaPayeChanged);
    follow(&InscriptionApiController::editingFraisInscriptionPayeChanged);
    follow(&InscriptionApiController::editingOriginalTypeChanged);
    follow(&InscriptionApiController::forceAsReinscriptionChanged);
    follow(&InscriptionApiController::selectedEleveIdChanged);
    follow(&InscriptionApiController::isEditModeChanged);
    refresh();
}

// Rebuilds both panels from the controller's current values. It keeps nothing between calls, so it
// may run at any time and in any order with the signals.
void InscriptionEditBalancePanels::refresh()
{
    // One flag picks the colour family, icon and title together: blue with the refresh icon once
    // the fees were recalculated, grey with the hash icon before.
    const bool recalculated = m_controller.editFraisRecalculated();
    const W::Family family = recalculated ? W::blue() : W::grey();
    m_balance->setStyleSheet(QStringLiteral("QFrame#edit_balance{background:%1; border:1px solid %2; border-radius:10px;}"
                                            "QLabel{background:transparent; border:none;}")
                                 .arg(W::rgba(family.base, 0.08), W::rgba(family.base, 0.30)));
    m_balanceIcon->setPixmap(AppIcons::pixmap(recalculated ? QStringLiteral("refresh") : QStringLiteral("hash"), family.dark, 18));
    m_balanceTitle->setText(recalculated ? feesStepTr("inscription_edit_fees_recalculated")
                                         : feesStepTr("inscription_edit_fees_balance_title"));

    const std::optional<FraisData> &frais = m_controller.fraisData();
    // Falls back to 0 when no fees are computed yet, when they have no tuition part, or when that
    // part has no net amount.
    const double scolariteNet = frais && frais->fraisScolarite ? frais->fraisScolarite->montantNet.value_or(0) : 0;
    // The row is shown explicitly, and only after it has joined the layout. Before that it has no
    // parent and would open as a window of its own; without the call it would still count as
    // hidden for a moment, and valueOf() skips hidden rows.
    const auto addRow = [](QVBoxLayout *rows, const QString &label, double amount) {
        QWidget *row = W::snapRow(label, InscriptionAmountFormats::editRowGnf(amount));
        rows->addWidget(row);
        row->setVisible(true);
    };
    // Every refresh adds its rows anew, so the previous ones must go first or they would pile up.
    W::clearLayout(m_balanceRows);
    addRow(m_balanceRows, feesStepTr("inscription_edit_scolarite_total"), scolariteNet);
    addRow(m_balanceRows, feesStepTr("inscription_edit_scolarite_paye"), m_controller.editingMontantDejaPaye());
    // The remaining amount is the controller's own projection, not the difference of the two rows
    // above.
    addRow(m_balanceRows, feesStepTr("inscription_edit_scolarite_restant"), m_controller.editProjectedRestant());

    const bool typeChanged = m_controller.editTypeChanged();
    m_typePanel->setVisible(typeChanged);
    // Emptied even when the type is unchanged, so that no amounts of an earlier change linger in
    // the hidden panel.
    W::clearLayout(m_typeRows);
    if (typeChanged) {
        double nouveau = 0;
        // The net fee wins, then the gross one, then 0. With no net and a gross fee of 50000 the
        // row shows 50000, but a net of 0 stays 0 because it is a present value.
        if (frais && frais->fraisInscription)
            nouveau = frais->fraisInscription->montantNet.value_or(frais->fraisInscription->montant.value_or(0));
        // The sign picks the label and the amount is shown without it: -20000 reads as a refund of
        // 20000, 20000 as a supplement of 20000, and 0 as a supplement of 0.
        const double delta = m_controller.editInscriptionFeeDelta();
        addRow(m_typeRows, feesStepTr("inscription_edit_frais_inscription_paye"), m_controller.editingFraisInscriptionPaye());
        addRow(m_typeRows, feesStepTr("inscription_edit_frais_inscription_nouveau"), nouveau);
        addRow(m_typeRows,
               delta >= 0 ? feesStepTr("inscription_edit_frais_inscription_complement")
                          : feesStepTr("inscription_edit_frais_inscription_remboursement"),
               std::abs(delta));
    }
}

// Reads an amount back from the rows on display by translating `key` and comparing it with each
// row's first label. It therefore returns the formatted text, not a number, and finds a row only
// while the language matches the one it was built in.
QString InscriptionEditBalancePanels::valueOf(const QString &key) const
{
    const QString label = AppTranslations::tr(key);
    // Balance rows are searched first, so they win if two rows carry the same label.
    for (QLayout *rows : {static_cast<QLayout *>(m_balanceRows), static_cast<QLayout *>(m_typeRows)}) {
        for (int i = 0; i < rows->count(); ++i) {
            QWidget *row = rows->itemAt(i)->widget();
            // A layout item need not be a widget, and hidden rows do not count as displayed.
            if (!row || row->isHidden())
                continue;
            // The caption must be the first label found in the row and the amount must bear the
            // name "snap_value"; a change to how the rows are built has to keep both.
            const QList<QLabel *> labels = row->findChildren<QLabel *>();
            if (labels.size() >= 2 && labels.first()->text() == label)
                return row->findChild<QLabel *>(QStringLiteral("snap_value"))->text();
        }
    }
    // No matching row gives an empty string, as for the type rows while the type is unchanged.
    return {};
}

// ---- The step ----

QColor InscriptionFeesStep::themeAccent()
{
    // Read once by the constructor into m_accent, which is then passed to the sections.
    return ThemeService::schoolColor();
}

InscriptionFeesStep::InscriptionFeesStep(InscriptionApiController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_accent(themeAccent())
{
    // The order in which sections are added below is their order on screen. Each is created even
    // if it does not apply yet, and the refresh methods then show or hide it.
    setObjectName(QStringLiteral("inscription_fees_step"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a controller the step stays an empty widget with no sections; refresh() and
    // validateForm() make the same check before they touch any.
    if (!m_controller)
        return;
    InscriptionApiController &c = *m_controller;

    // Edit mode: the hint and the balances.
    m_editHint = W::notice(W::amber(), QStringLiteral("info"), feesStepTr("inscription_edit_fees_adjust_hint"));
    m_editHint->setProperty("noticeName", QStringLiteral("edit_fees_hint"));
    layout->addWidget(m_editHint);
    m_editPanels = new InscriptionEditBalancePanels(c, this);
    layout->addWidget(feesStepSpaced(m_editPanels, 10));

    // Annual discount.
    m_banner = new InscriptionRemiseAnnuelleBanner(std::nullopt);
    // The banner has its space below instead of above, so it gets its own box rather than the
    // usual spacer.
    m_bannerBox = new QWidget(this);
    auto *bannerLayout = new QVBoxLayout(m_bannerBox);
    bannerLayout->setContentsMargins(0, 0, 0, 12);
    bannerLayout->addWidget(m_banner);
    layout->addWidget(m_bannerBox);

    m_mode = new InscriptionModePaiementSection(c, m_accent);
    layout->addWidget(m_mode);

    // The fees table: the hint to choose a class, or the cards.
    auto *table = new QWidget;
    // Both states live in this container, and refreshFeesTable() shows exactly one: the hint
    // without computed fees, the cards with them.
    table->setObjectName(QStringLiteral("frais_table"));
    auto *tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    auto *empty = new QFrame(table);
    empty->setObjectName(QStringLiteral("frais_empty"));
    empty->setStyleSheet(QStringLiteral("QFrame#frais_empty{background:%1; border:1px solid %2; border-radius:12px;}"
                                        "QLabel{background:transparent; border:none;}")
                             .arg(W::rgba(m_accent, 0.04), W::rgba(m_accent, 0.12)));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(16, 20, 16, 20);
    emptyLayout->setSpacing(12);
    auto *receipt = new QLabel(empty);
    QColor faded = m_accent;
    faded.setAlphaF(0.35);
    receipt->setPixmap(AppIcons::pixmap(QStringLiteral("notes"), faded, 44));
    receipt->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(receipt);
    auto *emptyText = W::plainLabel(feesStepTr("inscription_form_frais_select_class"), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyText->setStyleSheet((QStringLiteral("color:") + W::css(W::greyShade(600)) + QStringLiteral(";")));
    emptyLayout->addWidget(emptyText);
    m_emptyCard = empty;
    tableLayout->addWidget(empty);
    // Only the colour is known here; the amounts come with the first refreshFeesTable() that finds
    // computed fees.
    InscriptionFraisSummaryCards::Inputs cardInputs;
    cardInputs.accentColor = m_accent;
    m_cards = new InscriptionFraisSummaryCards(cardInputs);
    // The cards are handed to the overlay and only the overlay joins the layout, so showing or
    // hiding the overlay does the same for the cards.
    m_overlay = new InscriptionFraisLoadingOverlay(m_cards, m_accent, table);
    tableLayout->addWidget(m_overlay);
    layout->addWidget(feesStepSpaced(table));

    // Discounts.
    InscriptionDynamicRemisesSection::Inputs remises;
    // A first set of inputs without callbacks; refreshDiscounts() replaces it with the full one
    // before the constructor ends.
    remises.remiseController = c.remiseController();
    remises.accentColor = m_accent;
    m_discounts = new InscriptionDynamicRemisesSection(remises);
    layout->addWidget(feesStepSpaced(m_discounts));

    m_advance = new InscriptionPaiementAvanceCard(c, m_accent);
    layout->addWidget(feesStepSpaced(m_advance));

    // Supplies.
    InscriptionFraisFournitureSection::Inputs supplies;
    supplies.accentColor = m_accent;
    supplies.subtitle = QStringLiteral("Cochez les frais que le parent souhaite payer");
    m_supplies = new InscriptionFraisFournitureSection(supplies);
    m_suppliesBox = feesStepSpaced(m_supplies);
    layout->addWidget(m_suppliesBox);

    m_paymentMeans = new InscriptionPaymentMeansSection(c, m_accent);
    m_paymentMeansBox = feesStepSpaced(m_paymentMeans);
    layout->addWidget(m_paymentMeansBox);
    // Takes up the spare height, so the sections stay together at the top when some are hidden.
    layout->addStretch(1);

    // Ties a signal to just the sections that read the changed value. A signal listed several
    // times runs its slots in the order of connection; only the edit mode and new fee data redraw
    // everything.
    const auto on = [this, &c](auto signal, void (InscriptionFeesStep::*slot)()) { connect(&c, signal, this, slot); };
    on(&InscriptionApiController::isEditModeChanged, &InscriptionFeesStep::refresh);
    on(&InscriptionApiController::appliquerRemiseAnnuelleChanged, &InscriptionFeesStep::refreshBanner);
    on(&InscriptionApiController::fraisDataChanged, &InscriptionFeesStep::refresh);
    on(&InscriptionApiController::isCalculatingFraisChanged, &InscriptionFeesStep::refreshFeesTable);
    // The choice to pay an advance changes the cards' amounts as well as the need for payment
    // means.
    on(&InscriptionApiController::payerAvanceChanged, &InscriptionFeesStep::refreshFeesTable);
    on(&InscriptionApiController::payerAvanceChanged, &InscriptionFeesStep::refreshPaymentMeans);
    on(&InscriptionApiController::fraisFournitureIdsChanged, &InscriptionFeesStep::refreshFeesTable);
    on(&InscriptionApiController::fraisFournitureIdsChanged, &InscriptionFeesStep::refreshSupplies);
    on(&InscriptionApiController::fraisFournitureIdsChanged, &InscriptionFeesStep::refreshPaymentMeans);
    on(&InscriptionApiController::fraisFournitureOptionsChanged, &InscriptionFeesStep::refreshFeesTable);
    on(&InscriptionApiController::fraisFournitureOptionsChanged, &InscriptionFeesStep::refreshSupplies);
    on(&InscriptionApiController::fraisFournitureActifChanged, &InscriptionFeesStep::refreshSupplies);
    on(&InscriptionApiController::remiseTypeChanged, &InscriptionFeesStep::refreshDiscounts);
    // This and the next three signals can alter the edit's registration fee difference, which
    // alone may open the payment means.
    on(&InscriptionApiController::editingFraisInscriptionPayeChanged, &InscriptionFeesStep::refreshPaymentMeans);
    on(&InscriptionApiController::editingOriginalTypeChanged, &InscriptionFeesStep::refreshPaymentMeans);
    on(&InscriptionApiController::forceAsReinscriptionChanged, &InscriptionFeesStep::refreshPaymentMeans);
    on(&InscriptionApiController::selectedEleveIdChanged, &InscriptionFeesStep::refreshPaymentMeans);
    // The amount to collect follows the advance as it is typed.
    connect(c.avanceController(), &TextController::textChanged, this, &InscriptionFeesStep::refreshPaymentMeans);

    // The controller keeps the validator and may outlive this widget, so it holds a guarded
    // pointer; once the step is gone the check passes instead of calling into a deleted object.
    QPointer<InscriptionFeesStep> guard(this);
    c.setStepValidator(1, [guard]() { return guard ? guard->validateForm() : true; });
    // Comes after all sections exist, as each refresh method uses its section without a null
    // check.
    refresh();
}

// Brings every section up to date. The methods called here assume a controller, and this check
// covers them.
void InscriptionFeesStep::refresh()
{
    if (!m_controller)
        return;
    refreshEditMode();
    refreshBanner();
    refreshFeesTable();
    refreshDiscounts();
    refreshSupplies();
    refreshPaymentMeans();
}

void InscriptionFeesStep::refreshEditMode()
{
    const bool edit = m_controller->isEditMode();
    m_editHint->setVisible(edit);
    // The parent is the spacer box around the panels; hiding it removes the 10 px gap as well.
    m_editPanels->parentWidget()->setVisible(edit);
    if (edit)
        m_editPanels->refresh();
}

// Visibility follows the controller's flag while the content follows the fee data, so the banner
// can be shown with no discount value until fees are computed.
void InscriptionFeesStep::refreshBanner()
{
    const bool applies = m_controller->appliquerRemiseAnnuelle();
    m_bannerBox->setVisible(applies);
    const std::optional<FraisData> &frais = m_controller->fraisData();
    m_banner->setRemiseAnnuelle(frais && frais->fraisScolarite ? frais->fraisScolarite->remiseAnnuelle : std::nullopt);
}

void InscriptionFeesStep::refreshFeesTable()
{
    const std::optional<FraisData> &frais = m_controller->fraisData();
    m_emptyCard->setVisible(!frais);
    m_overlay->setVisible(frais.has_value());
    // The cards keep their last inputs here, out of sight, and get new ones before they are next
    // shown.
    if (!frais)
        return;
    // Only the exact text "OUI" counts as paying an advance; any other value leaves it out of the
    // cards.
    const bool oui = m_controller->payerAvance() == QLatin1String("OUI");
    const bool ticked = !m_controller->fraisFournitureIds().isEmpty();
    // Starts from fresh inputs each time, so an advance or supplies amount that no longer applies
    // falls back to its default instead of surviving from the last redraw.
    InscriptionFraisSummaryCards::Inputs inputs;
    inputs.fraisData = *frais;
    inputs.accentColor = m_accent;
    // The typed text takes precedence over the advance proposed with the fees, so a recalculation
    // does not override what the user entered.
    if (oui)
        inputs.avance = P::cardsAvance(m_controller->avanceController()->text(), frais);
    inputs.payerAvance = oui;
    if (ticked)
        inputs.fraisFournitureMontant = m_controller->selectedFraisFournitureMontant();
    inputs.inclureFraisFourniture = ticked;
    inputs.showTotal = true;
    m_cards->setInputs(inputs);
    m_overlay->setLoading(m_controller->isCalculatingFrais());
}

// Rebuilds the section's inputs together with its callbacks, which hold guarded pointers to the
// controller because the section may call them later.
void InscriptionFeesStep::refreshDiscounts()
{
    InscriptionDynamicRemisesSection::Inputs inputs;
    inputs.remiseController = m_controller->remiseController();
    const std::optional<FraisData> &frais = m_controller->fraisData();
    if (frais)
        inputs.fraisScolarite = frais->fraisScolarite;
    inputs.remiseType = m_controller->remiseType();
    inputs.accentColor = m_accent;
    QPointer<InscriptionApiController> controller(m_controller);
    // Each callback first copies what it captured: the change it makes
    // redraws the section, which replaces the callback while it runs.
    inputs.onRemiseTextChanged = [controller]() {
        const QPointer<InscriptionApiController> c = controller;
        // In edit mode the controller's own listener recomputes after a pause.
        if (c && !c->isEditMode())
            c->whenDone(c->calculateFrais(), []() {});
    };
    inputs.onRemiseTypeChanged = [controller](const QString &type) {
        const QPointer<InscriptionApiController> c = controller;
        // `type` may refer to data the section drops during its redraw, so the value is copied
        // before the controller is changed.
        const QString chosen = type;
        if (!c)
            return;
        // This can emit remiseTypeChanged, which runs refreshDiscounts() and replaces this very
        // callback before the call returns. From here on only the local copies may be used, and
        // the controller is checked again.
        c->setRemiseType(chosen);
        if (!c)
            return;
        // Edit mode goes through the controller's recalculation for edits, with the reason for the
        // change; a new registration simply computes its fees again.
        if (c->isEditMode())
            c->whenDone(c->recalculateFraisAfterProgrammeOrRemiseChange(QStringLiteral("remise_type")), []() {});
        else
            c->whenDone(c->calculateFrais(), []() {});
    };
    m_discounts->setInputs(inputs);
}

void InscriptionFeesStep::refreshSupplies()
{
    const std::optional<FraisData> &frais = m_controller->fraisData();
    // Either source is enough: the controller's own flag or the one that came with the computed
    // fees.
    const bool offered = m_controller->fraisFournitureActif() || (frais && frais->fraisFournitureEnabled);
    // The controller's list wins; the items in the fee data serve only when that list is empty.
    QList<FraisFournitureOption> catalogue = m_controller->fraisFournitureOptions();
    if (catalogue.isEmpty() && frais)
        catalogue = frais->fraisFournitureItems;
    // An empty catalogue hides the whole section, and so does edit mode, whatever the flags say.
    const bool shown = offered && !catalogue.isEmpty() && !m_controller->isEditMode();
    m_suppliesBox->setVisible(shown);
    if (!shown)
        return;
    InscriptionFraisFournitureSection::Inputs inputs;
    inputs.options = catalogue;
    const QList<qint64> &ids = m_controller->fraisFournitureIds();
    // A set, so a repeated id counts once and the order of ticking is lost.
    inputs.selectedIds = QSet<qint64>(ids.begin(), ids.end());
    QPointer<InscriptionApiController> controller(m_controller);
    // As above: the change redraws the section and replaces the callback.
    inputs.onToggle = [controller](const FraisFournitureOption &option) {
        const QPointer<InscriptionApiController> c = controller;
        const qint64 id = option.id;
        // The new state is worked out from the controller at the time of the click, not from what
        // is drawn: with 3 selected, a click on 3 passes false and a click on 5 passes true.
        if (c)
            c->toggleFraisFournitureId(id, !c->fraisFournitureIds().contains(id));
    };
    inputs.onSelectAll = [controller]() {
        const QPointer<InscriptionApiController> c = controller;
        if (c)
            c->selectAllFraisFourniture();
    };
    inputs.onClearAll = [controller]() {
        const QPointer<InscriptionApiController> c = controller;
        if (c)
            c->clearFraisFournitureSelection();
    };
    // Each setInputs() call takes a complete set, so the subtitle and colour given in the
    // constructor are repeated.
    inputs.subtitle = QStringLiteral("Cochez les frais que le parent souhaite payer");
    inputs.accentColor = m_accent;
    m_supplies->setInputs(inputs);
}

// Runs on each change of the typed advance too, so it has to stay cheap. The section's content is
// refreshed only while shown; a hidden one catches up when it next appears.
void InscriptionFeesStep::refreshPaymentMeans()
{
    const bool shown = P::showsPaymentMeans(m_controller->payerAvance(), !m_controller->fraisFournitureIds().isEmpty(),
                                            m_controller->editInscriptionFeeDelta());
    m_paymentMeansBox->setVisible(shown);
    if (shown) {
        m_paymentMeans->refresh();
    }
}

bool InscriptionFeesStep::validateForm()
{
    // isVisibleTo() asks whether the box would show if this step did, so the answer holds even
    // while the step itself is off screen, where isVisible() would be false and skip the check. A
    // hidden section has nothing to validate and passes.
    if (!m_controller || !m_paymentMeansBox->isVisibleTo(this))
        return true;
    return m_paymentMeans->validate();
}

} // namespace app
