/*
 * Shows the recap of an enrolment before it is confirmed: identity, programme, fees, payment and,
 * when allowed, a button that prints the receipt. The controller holds the data, and this widget
 * only reads it. A change signal schedules a rebuild, which throws away the content widget and
 * builds a new one from the current values. The static helpers compute the amounts and texts from
 * a controller passed to them, without touching the widgets.
 */
#include "app/modules/inscriptions/views/inscription_confirmation_step.h"

#include "app/core/constants/inscription_form_palette.h"
#include "app/core/constants/responsive_layout.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_classe_items.h"
#include "app/modules/inscriptions/views/inscription_confirmation_amount_row.h"
#include "app/modules/inscriptions/views/inscription_confirmation_chip_list.h"
#include "app/modules/inscriptions/views/inscription_confirmation_hero.h"
#include "app/modules/inscriptions/views/inscription_confirmation_info_row.h"
#include "app/modules/inscriptions/views/inscription_confirmation_pay_now_bar.h"
#include "app/modules/inscriptions/views/inscription_confirmation_remise_chips.h"
#include "app/modules/inscriptions/views/inscription_confirmation_section.h"
#include "app/modules/inscriptions/views/inscription_form_receipt_printer.h"
#include "app/modules/inscriptions/views/inscription_form_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Trims both parts and drops the empty ones, so a missing first name leaves no leading space. Two
// blank parts give an empty string, which makes the info row hide itself.
QString joined(const QString &first, const QString &last)
{
    QStringList parts;
    for (const QString &part : {first.trimmed(), last.trimmed()}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// Returned without a parent; the section that receives it in its list takes ownership.
QWidget *divider()
{
    auto *line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("color: ~grey300~;")));
    return line;
}

// The row has no parent until a section adopts it. A blank value gives a row that takes no room,
// so callers need not test their values first.
QWidget *row(const QString &icon, const QString &label, const QString &value)
{
    return new InscriptionConfirmationInfoRow(icon, label, value);
}

} // namespace

InscriptionConfirmationStep::InscriptionConfirmationStep(InscriptionApiController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_printer(new InscriptionFormReceiptPrinter(controller, this))
{
    setObjectName(QStringLiteral("inscription_confirmation_step"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 16);
    using C = InscriptionApiController;
    // The braced list only compiles while the signals share one signature. A value that refresh()
    // reads needs a signal here, or the screen keeps the old one until another signal fires.
    for (auto signal : {&C::currentStepChanged, &C::isEditModeChanged, &C::editingPaymentDetailsChanged,
                        &C::fraisDataChanged, &C::selectedGenreChanged, &C::selectedCycleChanged,
                        &C::selectedClasseIdChanged, &C::selectedGroupeIdChanged, &C::selectedOptionChanged,
                        &C::payerAvanceChanged, &C::payerFraisFournitureChanged, &C::fraisFournitureIdsChanged,
                        &C::fraisFournitureMontantChanged, &C::modalitePaiementChanged,
                        &C::nombreAvanceTranchesChanged, &C::nombreAvanceMoisChanged, &C::selectedDatesChanged,
                        &C::compteJournalierInscriptionIdChanged, &C::compteJournalierScolariteIdChanged,
                        &C::nombreTranchesChanged, &C::appliquerRemiseAnnuelleChanged, &C::comptesJournaliersChanged,
                        &C::paiementManuelSansApiChanged, &C::apiExternesInscriptionChanged,
                        &C::moyenPaiementDirectChanged, &C::selectedApiExterneInscriptionChanged,
                        &C::canImprimerRecuChanged, &C::editingMontantDejaPayeChanged})
        connect(controller, signal, this, &InscriptionConfirmationStep::scheduleRefresh);
    // The first build is done directly, so the content exists as soon as the constructor ends.
    refresh();
}

void InscriptionConfirmationStep::scheduleRefresh()
{
    // Several values change together (a fee computation): one rebuild.
    if (m_refreshScheduled)
        return;
    // The first signal sets the flag and the following ones return early. Five signals emitted in
    // one call therefore lead to one refresh() when control is back in the event loop.
    m_refreshScheduled = true;
    // With this as context the timer does nothing once the step is destroyed. The flag is cleared
    // before refresh(), so a signal emitted during the rebuild schedules another one and is not
    // lost.
    QTimer::singleShot(0, this, [this]() {
        m_refreshScheduled = false;
        refresh();
    });
}

// Hands the yes/no choice, the typed text and the computed advance to the rule in footerAdvance,
// which decides between them. The computed value stays empty when there is no fee data or the data
// holds no advance.
double InscriptionConfirmationStep::recapAdvance(const InscriptionApiController &c)
{
    std::optional<double> computed;
    if (c.fraisData())
        computed = c.fraisData()->avancePayer;
    return double(InscriptionFormRules::footerAdvance(c.payerAvance(), c.avanceController()->text(), computed).francs());
}

// Gives the amount of the pay-now bar. An edit uses its own rule and returns at once. Otherwise it
// is the net registration fee plus the advance plus the supplies: 200000, 300000 and 50000 give
// 550000. A missing fee counts as 0.
double InscriptionConfirmationStep::payNowAmount(const InscriptionApiController &c)
{
    if (c.isEditMode())
        return double(InscriptionFormRules::editAmountToCollect(c).francs());
    double inscription = 0;
    if (c.fraisData() && c.fraisData()->fraisInscription)
        inscription = c.fraisData()->fraisInscription->montantNet.value_or(0);
    // The supplies amount counts only while at least one supply is selected.
    const double supplies = c.fraisFournitureIds().isEmpty() ? 0 : c.selectedFraisFournitureMontant();
    return inscription + recapAdvance(c) + supplies;
}

// Gives one text for each instalment paid in advance. The list is empty unless payment is by
// "tranche", the advance choice is "OUI" and the count is above 0.
QStringList InscriptionConfirmationStep::trancheChipTexts(const InscriptionApiController &c)
{
    QStringList chips;
    if (c.modalitePaiement() != QLatin1String("tranche") || c.payerAvance() != QLatin1String("OUI")
        || c.nombreAvanceTranches() <= 0)
        return chips;
    // Clamping happens in 64 bits, before the narrowing to int, so a huge count cannot overflow. A
    // count of 30 gives 24 chips.
    const int count = int(std::clamp<qint64>(c.nombreAvanceTranches(), 0, 24));
    for (int i = 0; i < count; ++i) {
        // The dash stays when the fee data has no amount for this instalment: with a count of 3
        // and two amounts, the third chip shows it. The checks run from left to right, so the list
        // is read only once it is known to exist.
        QString amount = QStringLiteral("—");
        if (c.fraisData() && c.fraisData()->montantsTranches && i < c.fraisData()->montantsTranches->size())
            amount = InscriptionAmountFormats::formFgn(c.fraisData()->montantsTranches->at(i).montant);
        // The index starts at 0 but the displayed number starts at 1.
        chips << AppTranslations::trParams(QStringLiteral("inscription_form_tranche_chip"),
                                           {{QStringLiteral("i"), QString::number(i + 1)}, {QStringLiteral("amount"), amount}});
    }
    return chips;
}

// Finds the first account with this id and gives its name, followed by the payment method in
// brackets if there is one: "Caisse" and "cash" give "Caisse (cash)". No id or no match gives "-".
QString InscriptionConfirmationStep::compteNom(const InscriptionApiController &c, std::optional<qint64> id)
{
    if (!id)
        return QStringLiteral("-");
    for (const QVariantMap &compte : c.comptesJournaliers()) {
        bool ok = false;
        const qint64 value = compte.value(QStringLiteral("id")).toString().toLongLong(&ok);
        // An id that is not a number would convert to 0, so without the ok test it could match an
        // account id of 0.
        if (!ok || value != *id)
            continue;
        const QString nom = compte.value(QStringLiteral("nom_compte")).toString();
        const QString methode = compte.value(QStringLiteral("methode_paiement")).toString();
        return methode.isEmpty() ? nom : nom + QStringLiteral(" (") + methode + QLatin1Char(')');
    }
    return QStringLiteral("-");
}

// Looks up an account like compteNom() but takes the list as a parameter and adds no payment
// method. A missing or null name gives "-", while an empty name is returned as it is.
QString InscriptionConfirmationStep::apiExterneNom(std::optional<qint64> id, const QList<QVariantMap> &accounts)
{
    if (!id)
        return QStringLiteral("-");
    for (const QVariantMap &account : accounts) {
        const QVariant value = account.value(QStringLiteral("id"));
        bool ok = false;
        const qint64 accountId = value.toLongLong(&ok);
        if (!ok || accountId != *id)
            continue;
        const QVariant nom = account.value(QStringLiteral("nom"));
        return nom.isValid() && !nom.isNull() ? nom.toString() : QStringLiteral("-");
    }
    return QStringLiteral("-");
}

// Rebuilds everything rather than updating labels, so pointers to widgets inside the content are
// valid only until the next call. Widgets made here without a parent get one when they enter a
// layout or a section, and are deleted with m_content.
void InscriptionConfirmationStep::refresh()
{
    if (m_content) {
        // deleteLater() keeps the old content alive until the event loop runs, for code that may
        // still be using it. Hiding it first takes it off the screen and out of the layout's space
        // at once.
        m_content->hide();
        m_content->deleteLater();
    }
    // The button belonged to the old content. Resetting it before the early return below means it
    // is null whenever no button is built.
    m_print = nullptr;
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("inscription_confirmation_content"));
    m_layout->addWidget(m_content);
    if (!m_controller)
        return;
    const InscriptionApiController &c = *m_controller;
    const QColor accent = InscriptionFormRules::themeColor();
    const bool edit = c.isEditMode();
    const std::optional<FraisData> &frais = c.fraisData();
    const bool advance = c.payerAvance() == QLatin1String("OUI");
    const double payNow = payNowAmount(c);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // No subtitle is passed, so the hero falls back to its own translated text.
    column->addWidget(new InscriptionConfirmationHero(accent, std::nullopt));

    auto *ready = new QFrame();
    ready->setObjectName(QStringLiteral("inscription_confirm_ready"));
    ready->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("QFrame#inscription_confirm_ready { background: ~greenFill~; border-radius: 12px; }"
                                        " QLabel { color: ~green~; background: transparent; }")));
    auto *readyRow = new QHBoxLayout(ready);
    auto *readyIcon = new QLabel(ready);
    readyIcon->setPixmap(AppIcons::pixmap(QStringLiteral("check"), InscriptionFormPalette::color(QStringLiteral("green")), 22));
    readyRow->addWidget(readyIcon);
    auto *readyTexts = new QVBoxLayout();
    auto *readyTitle = new QLabel(t(edit ? "inscription_edit_confirm_ready" : "inscription_confirm_ready"), ready);
    readyTitle->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    auto *readyLine = new QLabel(t(edit ? "inscription_edit_confirm_review" : "inscription_confirm_review"), ready);
    readyLine->setWordWrap(true);
    readyTexts->addWidget(readyTitle);
    readyTexts->addWidget(readyLine);
    readyRow->addLayout(readyTexts, 1);
    column->addWidget(ready);

    // With nothing to collect there is no bar. In an edit the subtitle speaks of a complement,
    // whatever the advance choice is.
    if (payNow > 0) {
        const char *subtitle = edit ? "inscription_edit_confirm_complement"
                                    : (advance ? "inscription_confirm_payment_advance" : "inscription_confirm_no_advance");
        auto *bar = new InscriptionConfirmationPayNowBar(payNow, accent, t(subtitle));
        column->addWidget(bar);
    }

    auto *sections = new QVBoxLayout();
    sections->setSpacing(12);
    sections->addWidget(new InscriptionConfirmationSection(
        t("inscription_form_confirmation_identity"), QStringLiteral("user"), InscriptionFormPalette::color(QStringLiteral("indigo")),
        {row(QStringLiteral("user"), t("inscription_form_confirmation_parent"),
             joined(c.parentPrenomController()->text(), c.parentNomController()->text())),
         row(QStringLiteral("phone"), t("inscription_form_parent_phone"), c.parentTelephoneController()->text()),
         row(QStringLiteral("user"), t("inscription_form_confirmation_eleve"),
             joined(c.elevePrenomController()->text(), c.eleveNomController()->text())),
         row(QStringLiteral("user"), t("inscription_form_gender"), c.selectedGenre())}));
    // An absent option becomes an empty string, which hides its row.
    sections->addWidget(new InscriptionConfirmationSection(
        t("inscription_form_confirmation_programme"), QStringLiteral("school"), InscriptionFormPalette::color(QStringLiteral("orange")),
        {row(QStringLiteral("layers"), QStringLiteral("Cycle"), c.selectedCycle()),
         row(QStringLiteral("school"), QStringLiteral("Classe"),
             InscriptionClasseItems::nameOf(c.filteredClasses(), c.selectedClasseId())),
         row(QStringLiteral("users"), QStringLiteral("Groupe"), InscriptionClasseItems::nameOf(c.groupes(), c.selectedGroupeId())),
         row(QStringLiteral("tag"), QStringLiteral("Option"), c.selectedOption().value_or(QString()))}));

    // The order of this list is the order on screen. Until the section adopts them, the widgets
    // without a parent have no owner, so a return added before that point would leak them.
    QList<QWidget *> fees;
    if (frais && frais->annee && !frais->annee->isEmpty())
        fees << row(QStringLiteral("calendar"), QStringLiteral("Année scolaire"), *frais->annee);
    if (c.appliquerRemiseAnnuelle()) {
        auto *notice = new QLabel(t("inscription_frais_remise_annuelle_active"));
        notice->setObjectName(QStringLiteral("inscription_confirm_remise_annuelle"));
        notice->setStyleSheet(InscriptionFormPalette::style(QStringLiteral("color: ~blue~; font-size: 12px; font-weight: 600;")));
        fees << notice;
    }
    // Empty both without fee data and when the data lacks this fee, so the rows below need one
    // test only.
    const std::optional<FraisDetail> inscriptionDetail = frais ? frais->fraisInscription : std::nullopt;
    const std::optional<FraisDetail> scolariteDetail = frais ? frais->fraisScolarite : std::nullopt;
    // An edit shows a text in place of the registration amounts and has no supplies row.
    if (!edit) {
        fees << new InscriptionConfirmationAmountRow(QStringLiteral("Frais d'inscription"),
                                                     inscriptionDetail ? inscriptionDetail->montant : std::nullopt,
                                                     inscriptionDetail ? inscriptionDetail->montantNet : std::nullopt,
                                                     accent);
        if (!c.fraisFournitureIds().isEmpty())
            fees << row(QStringLiteral("book"), QStringLiteral("Frais de fournitures"),
                        InscriptionAmountFormats::formFgn(c.selectedFraisFournitureMontant()));
    } else {
        fees << row(QStringLiteral("lock"), QStringLiteral("Frais d'inscription"),
                    t("inscription_edit_fees_inscription_kept"));
    }
    fees << new InscriptionConfirmationAmountRow(QStringLiteral("Frais de scolarité"),
                                                 scolariteDetail ? scolariteDetail->montant : std::nullopt,
                                                 scolariteDetail ? scolariteDetail->montantNet : std::nullopt, accent);
    fees << new InscriptionConfirmationRemiseChips(scolariteDetail);
    if (edit && c.editingMontantDejaPaye() > 0)
        fees << row(QStringLiteral("wallet"), t("inscription_edit_scolarite_paye"),
                    InscriptionAmountFormats::formFgn(c.editingMontantDejaPaye()));
    auto *total = new QWidget();
    auto *totalRow = new QHBoxLayout(total);
    totalRow->setContentsMargins(0, 4, 0, 4);
    auto *totalLabel = new QLabel(t("inscription_form_frais_total"), total);
    totalLabel->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(accent.name()));
    // The total is the net figure found in the fee data, not a sum of the rows above, so adding a
    // row does not change it. It is also separate from the amount to pay now.
    auto *totalValue = new QLabel(frais && frais->totalNet ? InscriptionAmountFormats::formFgn(*frais->totalNet)
                                                           : QStringLiteral("—"),
                                  total);
    totalValue->setObjectName(QStringLiteral("inscription_confirm_total"));
    totalValue->setStyleSheet(QStringLiteral("font-weight: 800; font-size: 15px; color: %1;").arg(accent.name()));
    totalRow->addWidget(totalLabel, 1);
    totalRow->addWidget(totalValue);
    fees << total << divider();
    // Any value other than "tranche" is presented as monthly payment.
    const bool tranche = c.modalitePaiement() == QLatin1String("tranche");
    fees << row(QStringLiteral("list"), t("inscription_form_mode_paiement_title"),
                tranche ? AppTranslations::trParams(QStringLiteral("inscription_form_mode_resume_tranche"),
                                                    {{QStringLiteral("n"), QString::number(c.nombreTranches())}})
                        : t("inscription_form_mode_resume_mois"));
    fees << row(QStringLiteral("wallet"), t("inscription_form_payment_advance"),
                t(advance ? "inscription_form_payment_yes" : "inscription_form_payment_no"));
    if (advance) {
        // The computed and the typed advance can both appear. The typed one is shown as entered,
        // with only the currency added: "500000" gives "500000 GNF".
        if (frais && frais->avancePayer)
            fees << row(QStringLiteral("hash"), QStringLiteral("Avance calculée"),
                        InscriptionAmountFormats::formFgn(*frais->avancePayer));
        const QString typed = c.avanceController()->text();
        if (!typed.isEmpty())
            fees << row(QStringLiteral("edit"), QStringLiteral("Avance saisie"), typed + QStringLiteral(" GNF"));
        if (tranche && c.nombreAvanceTranches() > 0)
            fees << row(QStringLiteral("layers"), QStringLiteral("Tranches d'avance"),
                        QString::number(c.nombreAvanceTranches()));
        if (!tranche && c.nombreAvanceMois() > 0)
            fees << row(QStringLiteral("calendar"), QStringLiteral("Nombre de mois"), QString::number(c.nombreAvanceMois()));
    }
    fees << new InscriptionConfirmationChipList(t("inscription_form_mois_a_payer"), c.selectedDates(), accent);
    fees << new InscriptionConfirmationChipList(t("inscription_form_tranches_a_payer"), trancheChipTexts(c),
                                                InscriptionFormPalette::color(QStringLiteral("orange")));
    // The payment rows are left out only for an edit with nothing to collect; a new enrolment
    // keeps them even at 0.
    if (!(edit && payNow <= 0)) {
        fees << divider();
        fees << row(QStringLiteral("building"), t("inscription_form_compte_journalier_title"),
                    compteNom(c, c.compteJournalierInscriptionId()));
        // The manual flag wins over everything else. A direct method counts only when there are no
        // external accounts, so if some exist the selected one is named. If neither case applies,
        // no row is added.
        const bool direct = c.paiementManuelSansApi() || (c.apiExternesInscription().isEmpty() && c.moyenPaiementDirect());
        if (direct) {
            fees << row(QStringLiteral("wallet"), t("inscription_multiple_moyen_paiement"),
                        c.paiementManuelSansApi() ? t("inscription_paiement_manuel")
                                                  : c.moyenPaiementDirect().value_or(QStringLiteral("-")));
        } else if (c.selectedApiExterneInscription()) {
            fees << row(QStringLiteral("wallet"), t("inscription_multiple_moyen_paiement"),
                        apiExterneNom(c.selectedApiExterneInscription(), c.apiExternesInscription()));
        }
    }
    // The section becomes the parent of all the collected widgets.
    sections->addWidget(new InscriptionConfirmationSection(t("inscription_form_confirmation_frais"),
                                                           QStringLiteral("wallet"), accent, fees));
    column->addLayout(sections);

    if (!edit && c.canImprimerRecu()) {
        m_print = new QPushButton(AppIcons::icon(QStringLiteral("download"), Qt::white, 18),
                                  t("inscription_form_confirmation_print"));
        m_print->setObjectName(QStringLiteral("inscription_confirm_print"));
        // The width is read during the build, so resizing the window alters the padding only at
        // the next rebuild.
        const int margin = window() && ResponsiveLayout::isLargeForm(window()->width()) ? 24 : 18;
        m_print->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                              " padding: 10px %2px; font-weight: 600; }")
                                   .arg(accent.name())
                                   .arg(margin));
        // The printer belongs to the step and not to the content, so a rebuild that deletes the
        // button leaves it alive. The guarded pointer turns a click into a no-op if the printer is
        // gone. print() is asynchronous and its end needs no action here, hence the empty
        // callback.
        QPointer<InscriptionFormReceiptPrinter> printer(m_printer);
        connect(m_print, &QPushButton::clicked, this, [printer]() {
            if (printer)
                QCoro::connect(printer->print(), printer.data(), []() {});
        });
        auto *printRow = new QHBoxLayout();
        printRow->addStretch(1);
        printRow->addWidget(m_print);
        column->addLayout(printRow);
    }
    // Takes up the spare height, so the content stays at the top.
    column->addStretch(1);
    // A child created under a visible parent starts hidden. Showing it reveals its descendants
    // too, except those hidden explicitly, such as blank info rows.
    m_content->show();
}

} // namespace app
