/*
 * Draws the payment side of the enrolment form: the choice between months and instalments, the
 * card for paying in advance, and one tile per month or instalment. The choices live in the shared
 * controller, not in the widgets. A click calls the controller, and its change signals bring the
 * mode section and the card back to refresh, which reads everything again. The card first matches
 * its tiles to the current keys with syncTiles, then hands each tile its state. Typed amounts
 * travel back through the callback given to the tile.
 */
#include "app/modules/inscriptions/views/inscription_advance_panels.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_echeance_amount_field.h"
#include "app/modules/inscriptions/views/inscription_fees_presentation.h"
#include "app/modules/inscriptions/views/inscription_fees_widgets.h"
#include "app/modules/inscriptions/views/inscription_month_quick_actions.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace app {

namespace {

using W = InscriptionFeesWidgets;
using P = InscriptionFeesPresentation;

QString advanceTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Two joined segments side by side.
QWidget *advanceSegments(QPushButton *left, QPushButton *right)
{
    // The row and the buttons handed in may have no parent yet: adding the buttons to this layout
    // makes them children of the row, and the caller's layout then adopts the row.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QPushButton *segment : {left, right}) {
        segment->setCursor(Qt::PointingHandCursor);
        segment->setMinimumHeight(42);
        // An ignored width hint with equal stretch gives both segments the same width whatever
        // their texts. A long text can then be cut, hence the tooltip holding it in full.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        segment->setToolTip(segment->text());
        layout->addWidget(segment, 1);
    }
    return row;
}

// Keeps the icon in step with the segment's style: the segment's colour when selected, grey
// otherwise. The caller decides which segment is selected; the button's own checked state is not
// used.
void advanceStyleSegment(QPushButton *segment, bool selected, const QColor &color, bool left, const QString &icon)
{
    W::styleSegment(segment, selected, color, left);
    segment->setIcon(AppIcons::icon(icon, selected ? color : W::greyShade(500), 18));
}

// Paints the round mark of a tile: a filled disc with a glyph when chosen, an empty ring when not.
// The paid flag only matters for a chosen tile, where it swaps the check for a lock and the accent
// for teal.
QPixmap advanceMarker(bool chosen, bool paid, const QColor &accent)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(18, 18) * ratio);
    // Set before the painter opens, so that drawing uses 18 by 18 logical units on a pixmap of 36
    // by 36 real pixels.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin of one unit leaves room for the ring's pen: at 1.5 wide it reaches 0.75 outside
    // the circle and would be clipped at the edge without it.
    const QRectF circle(1, 1, 16, 16);
    if (chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(paid ? W::teal().base : accent);
        painter.drawEllipse(circle);
        const QPixmap glyph = AppIcons::pixmap(paid ? QStringLiteral("lock") : QStringLiteral("check"), Qt::white, 12, ratio);
        // A glyph of 12 units placed at 3 is centred in the 18 units of the marker: 3 + 12 + 3.
        painter.drawPixmap(QPointF(3, 3), glyph);
    } else {
        painter.setPen(QPen(W::greyShade(400), 1.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
    }
    return pixmap;
}

} // namespace

// ---- Payment mode ----

InscriptionModePaiementSection::InscriptionModePaiementSection(InscriptionApiController &controller,
                                                               const QColor &accentColor, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
    , m_accent(accentColor)
{
    setObjectName(QStringLiteral("mode_paiement_section"));
    // The style is bound to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the border around the title too. Renaming the section means changing both lines.
    setStyleSheet((QStringLiteral("QFrame#mode_paiement_section{background:white; border:1px solid ") + W::css(W::greyShade(300)) + QStringLiteral("; border-radius:12px;}")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(10);
    auto *title = W::plainLabel(advanceTr("inscription_form_mode_paiement_title"), this);
    title->setStyleSheet(QStringLiteral("font-weight:700; font-size:14px;"));
    layout->addWidget(title);
    m_mois = new QPushButton(advanceTr("inscription_form_mode_par_mois"));
    m_mois->setObjectName(QStringLiteral("mode_mois"));
    m_tranche = new QPushButton(advanceTr("inscription_form_mode_par_tranche"));
    m_tranche->setObjectName(QStringLiteral("mode_tranche"));
    layout->addWidget(advanceSegments(m_mois, m_tranche));
    // The click does not restyle anything. It asks the controller for the new mode, and the
    // segments follow when modalitePaiementChanged arrives, so they show the mode the controller
    // holds.
    connect(m_mois, &QPushButton::clicked, this,
            [this]() { m_controller.whenDone(m_controller.setModalitePaiement(QStringLiteral("mois")), []() {}); });
    connect(m_tranche, &QPushButton::clicked, this,
            [this]() { m_controller.whenDone(m_controller.setModalitePaiement(QStringLiteral("tranche")), []() {}); });
    connect(&m_controller, &InscriptionApiController::modalitePaiementChanged, this, &InscriptionModePaiementSection::refresh);
    // The signal only reports later changes, so the mode already held when the section is built
    // has to be drawn here.
    refresh();
}

// Each segment is compared with its own mode, so a mode that is neither "mois" nor "tranche"
// leaves both unselected.
void InscriptionModePaiementSection::refresh()
{
    const QString mode = m_controller.modalitePaiement();
    advanceStyleSegment(m_mois, mode == QLatin1String("mois"), m_accent, true, QStringLiteral("calendar"));
    advanceStyleSegment(m_tranche, mode == QLatin1String("tranche"), W::orange().base, false, QStringLiteral("wallet"));
}

// ---- One instalment ----

InscriptionEcheanceTile::InscriptionEcheanceTile(const QColor &accentColor, std::function<void()> onToggle,
                                                 std::function<void(const QString &, const QString &)> onAmount,
                                                 QWidget *parent)
    : QFrame(parent)
    , m_accent(accentColor)
    , m_onAmount(std::move(onAmount))
{
    setObjectName(QStringLiteral("echeance_tile"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(8, 8, 8, 8);
    m_layout->setSpacing(4);

    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("echeance_toggle"));
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setStyleSheet(QStringLiteral("QPushButton{border:none; background:transparent; text-align:left; padding:0;}"));
    // The marker and the name sit in a layout inside the button rather than in its icon and text,
    // which lets the name be coloured and shortened on its own.
    auto *toggleRow = new QHBoxLayout(m_toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(6);
    m_marker = new QLabel(m_toggle);
    m_marker->setFixedSize(18, 18);
    // Without this the label would take the mouse press, and a click on the marker or, likewise,
    // on the name would not reach the button beneath.
    m_marker->setAttribute(Qt::WA_TransparentForMouseEvents);
    toggleRow->addWidget(m_marker);
    m_name = W::plainLabel(QString(), m_toggle);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The name's own length must not widen the tile; setState shortens the text to the width the
    // layout grants.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    toggleRow->addWidget(m_name, 1);
    // A push button computes its size hint from its own text and icon, not from a layout placed in
    // it, so the height for the 18-pixel marker has to be reserved by hand.
    m_toggle->setMinimumHeight(22);
    // The tile only forwards the click. It does not flip its chosen state itself but waits for the
    // next setState, so it cannot disagree with the controller.
    connect(m_toggle, &QPushButton::clicked, this, [onToggle = std::move(onToggle)]() { onToggle(); });
    m_layout->addWidget(m_toggle);

    m_paidCaption = W::plainLabel(advanceTr("scolarite_payment_summary_already_paid"), this);
    m_paidCaption->setObjectName(QStringLiteral("echeance_paid"));
    m_paidCaption->setStyleSheet(QStringLiteral("color:%1; font-size:11px;").arg(StyleSheetBuilder::css(W::teal().dark)));
    m_layout->addWidget(m_paidCaption);
    m_caption = W::plainLabel(QString(), this);
    m_caption->setObjectName(QStringLiteral("echeance_caption"));
    m_caption->setStyleSheet((QStringLiteral("color:") + W::css(W::greyShade(600)) + QStringLiteral("; font-size:11px;")));
    // Three tiles share a phone's width: the captions may be cut.
    W::letShrink(m_caption);
    W::letShrink(m_paidCaption);
    m_layout->addWidget(m_caption);
}

// Applies a whole state at once and may be called as often as needed: the card does so on each
// refresh, including those set off by a change in the advance text. It updates the texts, then
// creates, updates or removes the amount field.
void InscriptionEcheanceTile::setState(const State &state)
{
    // Must be computed before m_state is overwritten. Setting style sheets and repainting the
    // marker is costly, so it happens on the first call and then only when chosen or paid changes,
    // not for a new amount or caption.
    const bool lookChanged = !m_styled || state.chosen != m_state.chosen || state.paid != m_state.paid;
    m_state = state;
    if (lookChanged) {
        m_styled = true;
        QString frame;
        if (state.paid) {
            frame = QStringLiteral("background:%1; border:1.5px solid %2;")
                        .arg(W::rgba(W::teal().base, 0.08), StyleSheetBuilder::css(W::teal().base));
        } else if (state.chosen) {
            frame = QStringLiteral("background:%1; border:1.5px solid %2;")
                        .arg(W::rgba(m_accent, 0.10), StyleSheetBuilder::css(m_accent));
        } else {
            frame = (QStringLiteral("background:white; border:1px solid ") + W::css(W::greyShade(400)) + QStringLiteral(";"));
        }
        setStyleSheet(QStringLiteral("QFrame#echeance_tile{%1 border-radius:10px;} QLabel{background:transparent; border:none;}")
                          .arg(frame));
        m_marker->setPixmap(advanceMarker(state.chosen, state.paid, m_accent));
        // Paid comes before chosen for the colour of the name, while its weight depends on chosen
        // alone.
        const QColor ink = state.paid ? W::teal().darkest : state.chosen ? m_accent : W::greyShade(800);
        m_name->setStyleSheet(QStringLiteral("color:%1; font-weight:%2;")
                                  .arg(StyleSheetBuilder::css(ink), state.chosen ? QStringLiteral("600") : QStringLiteral("400")));
    }
    m_toggle->setProperty("chosen", state.chosen);
    m_toggle->setProperty("paid", state.paid);
    // The name is shortened to the label's width at the time of the call, counted as at least 40
    // pixels. The full name stays in the tooltip and in the state.
    const QString elided = m_name->fontMetrics().elidedText(state.name, Qt::ElideRight, std::max(40, m_name->width()));
    m_name->setText(m_name->width() > 0 ? elided : state.name);
    m_name->setToolTip(state.name);
    m_paidCaption->setVisible(state.paid);
    m_caption->setText(state.caption);
    m_caption->setToolTip(state.caption);

    // A chosen tile whose maximum is 0 gets no field, as there is no amount to spread. This is the
    // case for an instalment without a fee row.
    const bool withField = state.chosen && state.maximum > 0;
    InscriptionEcheanceAmountField::Inputs inputs;
    inputs.echeanceKey = state.key;
    inputs.montantEcheance = state.amount;
    inputs.montantMax = state.maximum;
    const QString key = state.key;
    // Storing the amount redraws the tile, which replaces this callback
    // while it runs: it copies what it captured first.
    inputs.onMontantChanged = [tile = QPointer<InscriptionEcheanceTile>(this), key](const QString &text) {
        // The pointer becomes null if the tile is destroyed, in which case the typed amount is
        // dropped instead of reaching a dead object.
        const QPointer<InscriptionEcheanceTile> self = tile;
        const QString echeance = key;
        const QString typed = text;
        if (self && self->m_onAmount) {
            const auto store = self->m_onAmount;
            store(echeance, typed);
        }
    };
    // The field exists only while it is needed. Once created, the same widget receives new inputs
    // on later states instead of being rebuilt at each refresh.
    if (withField && !m_field) {
        m_field = new InscriptionEcheanceAmountField(inputs, this);
        W::letShrink(m_field);
        m_layout->addWidget(m_field);
        m_field->setVisible(true);
        // Focus events go to the inner line edit, not to the tile, so the tile has to watch that
        // widget to learn that typing has ended.
        if (QLineEdit *edit = m_field->edit())
            edit->installEventFilter(this);
    } else if (withField) {
        m_field->setInputs(inputs);
    } else if (m_field) {
        // This can run inside a callback of the field itself, so deletion is left to the event
        // loop. Hiding takes it off the screen meanwhile, and clearing the pointer lets the next
        // selection create a fresh field.
        m_field->hide();
        m_field->deleteLater();
        m_field = nullptr;
    }
    if (m_field)
        m_field->setObjectName(state.key.startsWith(QLatin1String("tranche_")) ? state.key : QStringLiteral("mois_") + state.key);
}

// Watches without consuming: the result of the base class is returned, so the line edit still
// handles its own focus loss. The signal goes out before that handling, which is why the card
// receives it through a queued connection.
bool InscriptionEcheanceTile::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && m_field && watched == m_field->edit())
        Q_EMIT amountEditingFinished();
    return QFrame::eventFilter(watched, event);
}

// ---- Pay-advance card ----

InscriptionPaiementAvanceCard::InscriptionPaiementAvanceCard(InscriptionApiController &controller,
                                                             const QColor &accentColor, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
    , m_accent(accentColor)
{
    setObjectName(QStringLiteral("paiement_avance_card"));
    setStyleSheet((QStringLiteral("QFrame#paiement_avance_card{background:white; border:1px solid ") + W::css(W::greyShade(300)) + QStringLiteral("; border-radius:12px;}")));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("paiement_avance_header"));
    header->setStyleSheet(QStringLiteral("QFrame#paiement_avance_header{background:%1; border-top-left-radius:12px;"
                                         " border-top-right-radius:12px;} QLabel{background:transparent;}")
                              .arg(W::rgba(m_accent, 0.08)));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 10, 14, 10);
    auto *wallet = new QLabel(header);
    wallet->setPixmap(AppIcons::pixmap(QStringLiteral("wallet"), m_accent, 20));
    headerRow->addWidget(wallet);
    auto *title = W::plainLabel(advanceTr("inscription_form_payment_summary"), header);
    title->setStyleSheet(QStringLiteral("font-weight:700; color:%1;").arg(StyleSheetBuilder::css(m_accent)));
    headerRow->addWidget(title, 1);
    outer->addWidget(header);

    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(10);
    layout->addWidget(W::plainLabel(advanceTr("inscription_form_payment_advance"), body));
    m_no = new QPushButton(advanceTr("inscription_form_payment_no"));
    m_no->setObjectName(QStringLiteral("avance_non"));
    m_yes = new QPushButton(advanceTr("inscription_form_payment_yes"));
    m_yes->setObjectName(QStringLiteral("avance_oui"));
    layout->addWidget(advanceSegments(m_no, m_yes));
    connect(m_no, &QPushButton::clicked, this,
            [this]() { m_controller.whenDone(m_controller.setPayerAvance(QStringLiteral("NON")), []() {}); });
    connect(m_yes, &QPushButton::clicked, this,
            [this]() { m_controller.whenDone(m_controller.setPayerAvance(QStringLiteral("OUI")), []() {}); });

    m_advanceArea = new QWidget(body);
    auto *advance = new QVBoxLayout(m_advanceArea);
    advance->setContentsMargins(0, 0, 0, 0);
    advance->setSpacing(10);
    // Both pickers are built once and adopted by this layout. Refreshing only shows one and hides
    // the other, so the tiles of the hidden one survive a change of mode.
    m_monthPicker = buildMonthPicker();
    m_tranchePicker = buildTranchePicker();
    advance->addWidget(m_monthPicker);
    advance->addWidget(m_tranchePicker);

    auto *fieldCaption = W::plainLabel(advanceTr("inscription_form_payment_advance_label"), m_advanceArea);
    fieldCaption->setStyleSheet(QStringLiteral("font-weight:600;"));
    advance->addWidget(fieldCaption);
    auto *fieldRow = new QHBoxLayout;
    m_avance = new QLineEdit(m_advanceArea);
    m_avance->setObjectName(QStringLiteral("avance_field"));
    m_avance->setInputMethodHints(Qt::ImhDigitsOnly);
    // The input hint above merely suggests a digit keyboard on touch devices; the validator is
    // what refuses other characters as they are typed. The pattern also accepts an empty field.
    m_avance->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_avance));
    m_avance->addAction(AppIcons::icon(QStringLiteral("wallet"), m_accent, 18), QLineEdit::LeadingPosition);
    m_avance->setMinimumHeight(38);
    W::bindField(m_avance, *m_controller.avanceController());
    fieldRow->addWidget(m_avance, 1);
    fieldRow->addWidget(W::plainLabel(advanceTr("inscription_form_payment_advance_suffix"), m_advanceArea));
    advance->addLayout(fieldRow);
    m_minimum = W::plainLabel(QString(), m_advanceArea);
    m_minimum->setObjectName(QStringLiteral("avance_minimum"));
    m_minimum->setWordWrap(true);
    m_minimum->setStyleSheet((QStringLiteral("color:") + W::css(W::greyShade(600)) + QStringLiteral("; font-size:11.5px; font-style:italic;")));
    advance->addWidget(m_minimum);
    layout->addWidget(m_advanceArea);

    m_noAdvanceHint = W::plainLabel(advanceTr("inscription_form_payment_no_advance_hint"), body);
    m_noAdvanceHint->setObjectName(QStringLiteral("no_advance_hint"));
    m_noAdvanceHint->setWordWrap(true);
    m_noAdvanceHint->setStyleSheet((QStringLiteral("color:") + W::css(W::greyShade(600)) + QStringLiteral(";")));
    layout->addWidget(m_noAdvanceHint);
    outer->addWidget(body);
    outer->addStretch(1);

    // The signals differ in type, hence the generic lambda. Since refresh reads the whole state
    // again, it does not matter which of them fired or in what order they come.
    const auto follow = [this](auto signal) { connect(&m_controller, signal, this, &InscriptionPaiementAvanceCard::refresh); };
    follow(&InscriptionApiController::fraisDataChanged);
    follow(&InscriptionApiController::modalitePaiementChanged);
    follow(&InscriptionApiController::nombreTranchesChanged);
    follow(&InscriptionApiController::payerAvanceChanged);
    follow(&InscriptionApiController::selectedDatesChanged);
    follow(&InscriptionApiController::nombreAvanceTranchesChanged);
    follow(&InscriptionApiController::paidEcheanceKeysChanged);
    follow(&InscriptionApiController::moisListChanged);
    follow(&InscriptionApiController::isEditModeChanged);
    // The amounts are plain state: they change with the advance they sum to.
    connect(m_controller.avanceController(), &TextController::textChanged, this, &InscriptionPaiementAvanceCard::refresh);
    // Has to stay last: refresh uses the segments, pickers, grids and hints without null checks,
    // so all of them must exist by now.
    refresh();
}

// Builds only the fixed parts: the action bar, the hint, the loading text and an empty grid. The
// month tiles are added by refreshMonths once the list of months is known.
QWidget *InscriptionPaiementAvanceCard::buildMonthPicker()
{
    auto *picker = new QWidget;
    picker->setObjectName(QStringLiteral("mois_picker"));
    auto *layout = new QVBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Only the colour is known here. The counts and the two callbacks are supplied by
    // refreshMonths each time it runs.
    InscriptionMonthQuickActions::Inputs bar;
    bar.accentColor = m_accent;
    m_monthBar = new InscriptionMonthQuickActions(bar, picker);
    layout->addWidget(m_monthBar);
    auto *hint = W::plainLabel(advanceTr("inscription_echeance_partial_hint"), picker);
    hint->setWordWrap(true);
    hint->setStyleSheet((QStringLiteral("color:") + W::css(W::greyShade(600)) + QStringLiteral("; font-size:11.5px;")));
    layout->addWidget(hint);
    m_monthsLoading = W::plainLabel(advanceTr("inscription_form_payment_loading_months"), picker);
    m_monthsLoading->setObjectName(QStringLiteral("mois_loading"));
    m_monthsLoading->setAlignment(Qt::AlignCenter);
    m_monthsLoading->setMinimumHeight(48);
    m_monthsLoading->setStyleSheet((QStringLiteral("background:") + W::css(W::greyShade(50)) + QStringLiteral("; border:1px solid ") + W::css(W::greyShade(200)) + QStringLiteral("; border-radius:10px; color:") + W::css(W::greyShade(600)) + QStringLiteral(";")));
    layout->addWidget(m_monthsLoading);
    m_monthBox = new QFrame(picker);
    m_monthBox->setObjectName(QStringLiteral("mois_grid"));
    m_monthBox->setStyleSheet((QStringLiteral("QFrame#mois_grid{background:") + W::css(W::greyShade(100)) + QStringLiteral("; border-radius:10px;}")));
    m_monthGrid = new QGridLayout(m_monthBox);
    m_monthGrid->setContentsMargins(8, 8, 8, 8);
    m_monthGrid->setSpacing(8);
    layout->addWidget(m_monthBox);
    return picker;
}

// The counterpart of the month picker. Its select-all button is wired once, here, and the grid
// stays empty until refreshTranches knows how many instalments there are.
QWidget *InscriptionPaiementAvanceCard::buildTranchePicker()
{
    auto *picker = new QWidget;
    picker->setObjectName(QStringLiteral("tranche_picker"));
    auto *layout = new QVBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *title = W::plainLabel(advanceTr("inscription_form_select_tranches"), picker);
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    title->setWordWrap(true);
    head->addWidget(title, 1);
    auto *all = new QPushButton(advanceTr("inscription_frais_pay_all_tranches"), picker);
    all->setObjectName(QStringLiteral("tranches_all"));
    all->setFlat(true);
    all->setCursor(Qt::PointingHandCursor);
    all->setIcon(AppIcons::icon(QStringLiteral("check"), m_accent, 16));
    all->setStyleSheet(QStringLiteral("QPushButton{border:none; color:%1; font-weight:600; padding:4px 6px;}")
                           .arg(StyleSheetBuilder::css(m_accent)));
    connect(all, &QPushButton::clicked, this,
            [this]() { m_controller.whenDone(m_controller.selectAllTranches(), []() {}); });
    head->addWidget(all);
    layout->addLayout(head);
    auto *hint = W::plainLabel(advanceTr("inscription_echeance_partial_hint"), picker);
    hint->setWordWrap(true);
    hint->setStyleSheet((QStringLiteral("color:") + W::css(W::greyShade(600)) + QStringLiteral("; font-size:11.5px;")));
    layout->addWidget(hint);
    auto *box = new QFrame(picker);
    box->setObjectName(QStringLiteral("tranche_grid"));
    box->setStyleSheet((QStringLiteral("QFrame#tranche_grid{background:") + W::css(W::greyShade(100)) + QStringLiteral("; border-radius:10px;}")));
    m_trancheGrid = new QGridLayout(box);
    m_trancheGrid->setContentsMargins(8, 8, 8, 8);
    m_trancheGrid->setSpacing(8);
    layout->addWidget(box);
    return picker;
}

// Redraws the card from the controller, outermost choice first: advance or not, then months or
// instalments, then the tiles of the visible picker, and last the minimum.
void InscriptionPaiementAvanceCard::refresh()
{
    // Any value other than "OUI" counts as no advance, including one that has not been set.
    const bool oui = m_controller.payerAvance() == QLatin1String("OUI");
    advanceStyleSegment(m_no, !oui, W::red().base, true, QStringLiteral("close"));
    advanceStyleSegment(m_yes, oui, m_accent, false, QStringLiteral("check"));
    m_advanceArea->setVisible(oui);
    m_noAdvanceHint->setVisible(!oui);
    // Hidden tiles are left as they were. Going back to "OUI" fires payerAvanceChanged, which runs
    // this method again and brings them up to date.
    if (!oui)
        return;
    // Months are the default: any mode other than "tranche" shows the month picker.
    const bool tranches = m_controller.modalitePaiement() == QLatin1String("tranche");
    m_tranchePicker->setVisible(tranches);
    m_monthPicker->setVisible(!tranches);
    if (tranches)
        refreshTranches();
    else
        refreshMonths();

    const std::optional<FraisData> &frais = m_controller.fraisData();
    // The line is shown only when the fees are loaded and carry a minimum. Otherwise it is hidden,
    // so an amount from earlier fees does not linger.
    if (frais && frais->avancePayer) {
        m_minimum->setText(advanceTr("inscription_form_payment_minimum") + QLatin1Char(' ')
                           + InscriptionAmountFormats::formFgn(*frais->avancePayer) + QLatin1Char(' ')
                           + advanceTr("inscription_form_payment_advance_suffix"));
        m_minimum->show();
    } else {
        m_minimum->hide();
    }
}

// Brings a grid and its map in line with the given keys, reusing tiles where it can. The keys must
// be distinct: a repeated key would find its tile already taken, create a second one and push the
// first out of the map. Both callers ensure this.
void InscriptionPaiementAvanceCard::syncTiles(QGridLayout *grid, QMap<QString, InscriptionEcheanceTile *> &tiles,
                                              const QStringList &keys,
                                              const std::function<void(const QString &key)> &onToggle)
{
    // The order is read back from the tiles in the grid rather than from the map, since a QMap
    // sorts by key and would lose the order on screen.
    QStringList current;
    for (int i = 0; i < grid->count(); ++i) {
        if (auto *tile = qobject_cast<InscriptionEcheanceTile *>(grid->itemAt(i)->widget()))
            current << tile->state().key;
    }
    // The usual way out. An amount typed in a tile triggers a refresh with unchanged keys, and
    // leaving the widgets in place keeps the one being edited where it is.
    if (current == keys)
        return;
    // Detach every tile, then put back in order those that stay.
    while (QLayoutItem *item = grid->takeAt(0))
        delete item;
    QMap<QString, InscriptionEcheanceTile *> kept;
    for (int i = 0; i < keys.size(); ++i) {
        const QString &key = keys.at(i);
        // Taking the tile out of the old map means that whatever is left there after the loop is
        // exactly what is no longer wanted.
        InscriptionEcheanceTile *tile = tiles.take(key);
        if (!tile) {
            // The callbacks are copied because they run long after this method has returned. A
            // reused tile keeps the toggle callback it was created with, so the callers' functions
            // must not depend on values of a single refresh.
            tile = new InscriptionEcheanceTile(
                m_accent, [onToggle, key]() { onToggle(key); },
                [this](const QString &k, const QString &text) { m_controller.updateEcheanceAmount(k, text); },
                grid->parentWidget());
            tile->setObjectName(QStringLiteral("echeance_") + key);
            // Queued so that refresh runs after the focus event has been fully delivered; a direct
            // call would rebuild states, and possibly remove the field, in the middle of it.
            connect(tile, &InscriptionEcheanceTile::amountEditingFinished, this, &InscriptionPaiementAvanceCard::refresh,
                    Qt::QueuedConnection);
            // A first state so that the grid reads the key back.
            InscriptionEcheanceTile::State state;
            state.key = key;
            tile->setState(state);
        }
        // Three tiles to a row: the fifth key, i = 4, goes to row 1, column 1.
        grid->addWidget(tile, i / 3, i % 3, Qt::AlignTop);
        tile->setVisible(true);
        kept.insert(key, tile);
    }
    // These are still children of the grid's parent although the layout let go of them, so they
    // are hidden at once and destroyed when control returns to the event loop.
    for (InscriptionEcheanceTile *gone : std::as_const(tiles)) {
        gone->hide();
        gone->deleteLater();
    }
    // Replacing the map drops the pointers to the tiles about to be destroyed.
    tiles = kept;
    // Equal stretch on all three columns, even empty ones, keeps a lone tile at about a third of
    // the width.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
}

// Updates the action bar, then the set of tiles, then each tile's state. The month's name serves
// as key throughout: for selection, paid months, amounts and tiles.
void InscriptionPaiementAvanceCard::refreshMonths()
{
    const QList<QVariantMap> &moisList = m_controller.moisList();
    const QStringList &selected = m_controller.selectedDates();
    InscriptionMonthQuickActions::Inputs bar;
    bar.accentColor = m_accent;
    bar.selectedCount = int(selected.size());
    bar.maxCount = int(moisList.size());
    // The change redraws the bar, which replaces these callbacks while they
    // run: they copy what they captured first.
    InscriptionApiController *controller = &m_controller;
    bar.onSelectAll = [controller]() {
        InscriptionApiController *c = controller;
        // Makes sure the advance is switched on before the months are selected.
        c->assignPayerAvance(QStringLiteral("OUI"));
        c->whenDone(c->selectAllMonths(), []() {});
    };
    bar.onClearAll = [controller]() {
        InscriptionApiController *c = controller;
        c->clearSelectedMonths();
    };
    m_monthBar->setInputs(bar);

    // An empty list is taken to mean that the months are still loading, so the grid gives way to
    // the loading text.
    m_monthsLoading->setVisible(moisList.isEmpty());
    m_monthBox->setVisible(!moisList.isEmpty());
    QStringList names;
    for (const QVariantMap &mois : moisList) {
        const QString nom = mois.value(QStringLiteral("nom")).toString();
        // Unnamed months are skipped and repeated names kept once, since syncTiles relies on
        // distinct keys.
        if (!nom.isEmpty() && !names.contains(nom))
            names << nom;
    }
    syncTiles(m_monthGrid, m_monthTiles, names, [this](const QString &key) {
        m_controller.whenDone(m_controller.toggleMois(key), []() {});
    });
    const bool edit = m_controller.isEditMode();
    const QStringList &paid = m_controller.paidEcheanceKeys();
    const QMap<QString, double> &amounts = m_controller.echeanceAmounts();
    for (const QString &name : std::as_const(names)) {
        InscriptionEcheanceTile::State state;
        state.key = name;
        state.name = name;
        state.chosen = selected.contains(name);
        // Paid keys only count when an existing enrolment is being edited.
        state.paid = edit && paid.contains(name);
        state.maximum = m_controller.maxAmountForEcheance(name);
        // A month with no stored amount shows its maximum, while a stored 0 stays 0 because only a
        // missing key falls back.
        state.amount = amounts.value(name, state.maximum);
        state.caption = QStringLiteral("max ") + InscriptionAmountFormats::formFgn(state.maximum);
        // The lookup is not checked for null because syncTiles has just ensured a tile for each
        // name; it has to run before this loop.
        m_monthTiles.value(name)->setState(state);
    }
}

// Same steps as for the months, but the keys come from a count instead of a list, and the maximum
// and percentage from the fee rows.
void InscriptionPaiementAvanceCard::refreshTranches()
{
    // A negative count is brought to 0, which gives no keys and so empties the grid.
    const int count = int(std::max<qint64>(0, m_controller.nombreTranches()));
    QStringList keys;
    for (int n = 1; n <= count; ++n)
        keys << P::trancheKey(n);
    syncTiles(m_trancheGrid, m_trancheTiles, keys, [this](const QString &key) {
        // Recovers the number from the key by skipping the eight characters of the prefix:
        // "tranche_3" gives 3.
        const int number = key.mid(int(qstrlen("tranche_"))).toInt();
        m_controller.whenDone(m_controller.toggleTranche(number), []() {});
    });
    const std::optional<FraisData> &frais = m_controller.fraisData();
    // Until the fees are loaded, or when they carry no instalment amounts, an empty list stands in
    // and the tiles still appear, with zero amounts.
    const QList<MontantTranche> rows = frais && frais->montantsTranches ? *frais->montantsTranches : QList<MontantTranche>();
    const bool edit = m_controller.isEditMode();
    const QStringList &paid = m_controller.paidEcheanceKeys();
    const QMap<QString, double> &amounts = m_controller.echeanceAmounts();
    for (int n = 1; n <= count; ++n) {
        const QString key = P::trancheKey(n);
        InscriptionEcheanceTile::State state;
        state.key = key;
        state.name = QStringLiteral("Tranche ") + QString::number(n);
        // The controller holds a count, not a set, so the chosen instalments always run from the
        // first: with a count of 2 out of 4, tiles 1 and 2 are chosen.
        state.chosen = m_controller.nombreAvanceTranches() >= n;
        state.paid = edit && paid.contains(key);
        // Instalments are numbered from 1 and rows from 0. When there are fewer rows than
        // instalments, the extra ones get 0 for both percentage and maximum, and so no amount
        // field.
        const double pourcentage = n - 1 < rows.size() ? rows.at(n - 1).pourcentage : 0;
        state.maximum = n - 1 < rows.size() ? rows.at(n - 1).montant : 0;
        state.amount = amounts.value(key, state.maximum);
        state.caption = P::trancheCaption(pourcentage, state.maximum);
        m_trancheTiles.value(key)->setState(state);
    }
}

// Returns the tiles of the current mode. The map is a copy but the tiles remain the card's: a
// later syncTiles may destroy some, so the pointers should not be kept across refreshes.
QMap<QString, InscriptionEcheanceTile *> InscriptionPaiementAvanceCard::tiles() const
{
    return m_controller.modalitePaiement() == QLatin1String("tranche") ? m_trancheTiles : m_monthTiles;
}

} // namespace app
