/*
 * Builds a card whose widgets are created once and then redrawn from the controller, which holds
 * the selected account, payment means and loading flag. A choice in a combo goes to the controller
 * first, and refresh() then reads the result back, so the display follows what the controller
 * kept. The controller's change signals lead to the same refresh(), which shows one of three
 * states: loading, no account, or the form block. Within the form it refills the combos, picks the
 * second field, then calls arrange(), which depends on the visibilities just set. validate() reads
 * the same visibilities to know which fields to check.
 */
#include "app/modules/inscriptions/views/inscription_payment_means_section.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"
#include "app/modules/inscriptions/views/inscription_djomy_section.h"
#include "app/modules/inscriptions/views/inscription_fees_presentation.h"
#include "app/modules/inscriptions/views/inscription_fees_widgets.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>


namespace app {

namespace {

using W = InscriptionFeesWidgets;
using P = InscriptionFeesPresentation;

// The badge roles start after Qt::UserRole because addItem() stores each row's value there, and
// itemData() and findData() read that role by default.
constexpr int kBadgeRole = Qt::UserRole + 1;
constexpr int kBadgeColorRole = Qt::UserRole + 2;

QString paymentMeansTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// A menu entry with a small badge at its end ("2 API", "★").
class PaymentMeansBadgeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base delegate draws the row in a rectangle shortened on the right, then the pill is
    // drawn in the space left free, so a long label is cut before it reaches the badge. Rows
    // without badge text keep their full width.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString badge = index.data(kBadgeRole).toString();
        QStyleOptionViewItem shifted = option;
        QFontMetrics metrics(option.font);
        // The 14 extra pixels leave 7 on each side of the centred text. A badge text 30 wide gives
        // a pill of 44, and the row's own rectangle then ends 52 pixels earlier (44 plus a gap of
        // 8).
        const int badgeWidth = badge.isEmpty() ? 0 : metrics.horizontalAdvance(badge) + 14;
        shifted.rect.setRight(option.rect.right() - badgeWidth - (badge.isEmpty() ? 0 : 8));
        QStyledItemDelegate::paint(painter, shifted, index);
        if (badge.isEmpty())
            return;
        const QColor color = index.data(kBadgeColorRole).value<QColor>();
        // The pill stays 4 pixels off the right edge, inside the 52 reserved in the example above.
        // Its height of 18 is twice the corner radius of 9, which makes the ends fully round.
        const QRect pill(option.rect.right() - badgeWidth - 4, option.rect.center().y() - 9, badgeWidth, 18);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A copy is faded to 15 % for the background; the text keeps the full colour so that it
        // stays readable on it.
        QColor fill = color;
        fill.setAlphaF(0.15);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(pill, 9, 9);
        painter->setPen(color);
        painter->drawText(pill, Qt::AlignCenter, badge);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A row is at least 34 high, which leaves 8 pixels above and below the 18-pixel pill.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 34));
        return size;
    }
};

// Returns a combo without a parent; the layout it is added to later gives it one. The object name
// must be final here, since paymentMeansLabelled() derives the error label's name from it.
QComboBox *paymentMeansCombo(const QString &objectName, const QString &icon, const QColor &accent)
{
    auto *combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setMinimumHeight(38);
    // Long account names must not widen the form.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the width hint comes from 8 characters plus the icon instead of the
    // longest entry; the expanding policy below still lets the combo fill the room it gets.
    combo->setMinimumContentsLength(8);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The combo is the delegate's parent because setItemDelegate() does not take ownership; this
    // way both are deleted together.
    combo->setItemDelegate(new PaymentMeansBadgeDelegate(combo));
    combo->setProperty("leadingIcon", icon);
    combo->setStyleSheet((QStringLiteral("QComboBox{border:1px solid ") + W::css(W::greyShade(400)) + QStringLiteral("; border-radius:8px; padding:6px 10px; background:white;} QComboBox:focus{border:1.5px solid %1;}"))
                             .arg(StyleSheetBuilder::css(accent)));
    return combo;
}

// Caption above, the field, and its error line (hidden when none).
QWidget *paymentMeansLabelled(const QString &caption, const QString &icon, const QColor &accent, QWidget *field,
                              QLabel **error)
{
    // The box becomes the parent of the field and of the labels, so deleting it deletes them all.
    // The error label is handed back through `error`, which must point to a valid variable, and
    // belongs to the box.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *glyph = new QLabel(box);
    glyph->setPixmap(AppIcons::pixmap(icon, accent, 16));
    row->addWidget(glyph);
    auto *label = W::plainLabel(caption, box);
    label->setWordWrap(true);
    label->setStyleSheet((QStringLiteral("font-size:12px; color:") + W::css(W::greyShade(700)) + QStringLiteral(";")));
    row->addWidget(label, 1);
    layout->addLayout(row);
    layout->addWidget(field);
    auto *errorLabel = W::plainLabel(QString(), box);
    // The field "moyen_paiement" gets an error label named "moyen_paiement_error".
    errorLabel->setObjectName(field->objectName() + QStringLiteral("_error"));
    errorLabel->setStyleSheet((QStringLiteral("color:") + W::css(W::red().dark) + QStringLiteral("; font-size:12px;")));
    errorLabel->setWordWrap(true);
    errorLabel->hide();
    layout->addWidget(errorLabel);
    *error = errorLabel;
    return box;
}

} // namespace

// Creates every widget up front, whatever the state, so that refresh() can use them all without
// null checks. The controller is kept by reference and must outlive this section.
InscriptionPaymentMeansSection::InscriptionPaymentMeansSection(InscriptionApiController &controller,
                                                               const QColor &accentColor, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_accent(accentColor)
{
    setObjectName(QStringLiteral("inscription_payment_means"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("payment_means_card"));
    // The selector names this one frame, so the border does not spread to the other frames inside
    // the card, labels included.
    card->setStyleSheet((QStringLiteral("QFrame#payment_means_card{background:white; border:1px solid ") + W::css(W::greyShade(300)) + QStringLiteral("; border-radius:12px;}")));
    outer->addWidget(card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(10);

    // Header.
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("wallet"), m_accent, 20));
    header->addWidget(icon);
    auto *title = W::plainLabel(paymentMeansTr("inscription_form_compte_journalier_title"), card);
    title->setStyleSheet(QStringLiteral("font-weight:700; font-size:14px;"));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    m_loadingMark = new QLabel(card);
    m_loadingMark->setObjectName(QStringLiteral("comptes_loading_mark"));
    m_loadingMark->setFixedSize(18, 18);
    m_loadingMark->setPixmap(AppIcons::pixmap(QStringLiteral("clock"), m_accent, 18));
    header->addWidget(m_loadingMark);
    m_refreshButton = new QToolButton(card);
    m_refreshButton->setObjectName(QStringLiteral("comptes_refresh"));
    m_refreshButton->setToolTip(paymentMeansTr("inscription_form_compte_refresh"));
    m_refreshButton->setIcon(AppIcons::icon(QStringLiteral("refresh"), m_accent, 18));
    m_refreshButton->setAutoRaise(true);
    // The button passes true where the automatic first load in refresh() passes false. The
    // completion callback is empty because the controller's change signals, connected below,
    // already redraw the card.
    connect(m_refreshButton, &QToolButton::clicked, this,
            [this]() { m_controller.whenDone(m_controller.loadComptesJournaliers(true), []() {}); });
    header->addWidget(m_refreshButton);
    layout->addLayout(header);

    // Loading.
    m_loading = new QWidget(card);
    m_loading->setObjectName(QStringLiteral("comptes_loading"));
    auto *loading = new QVBoxLayout(m_loading);
    auto *spinner = new QLabel(m_loading);
    spinner->setPixmap(AppIcons::pixmap(QStringLiteral("clock"), m_accent, 24));
    spinner->setAlignment(Qt::AlignCenter);
    loading->addWidget(spinner);
    auto *loadingText = W::plainLabel(QStringLiteral("Chargement des comptes..."), m_loading);
    loadingText->setAlignment(Qt::AlignCenter);
    loading->addWidget(loadingText);
    layout->addWidget(m_loading);

    // No account.
    m_noMethod = W::notice(W::orange(), QStringLiteral("info"), paymentMeansTr("inscription_form_no_payment_method"));
    m_noMethod->setProperty("noticeName", QStringLiteral("no_payment_method"));
    layout->addWidget(m_noMethod);

    // The dropdowns, the number card and the collection panel.
    m_block = new QWidget(card);
    m_block->setObjectName(QStringLiteral("payment_means_block"));
    auto *block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(10);
    m_controls = new QBoxLayout(QBoxLayout::TopToBottom);
    m_controls->setSpacing(10);
    block->addLayout(m_controls);

    m_compte = paymentMeansCombo(QStringLiteral("compte_journalier"), QStringLiteral("wallet"), m_accent);
    m_compteBox = paymentMeansLabelled(paymentMeansTr("inscription_form_compte_journalier_title"), QStringLiteral("wallet"),
                                       m_accent, m_compte, &m_compteError);
    // `activated` is sent for a user's choice and not when code changes the index, so refilling
    // the combo in refresh() cannot come back here. A row without a valid id is passed on as no
    // account. The old error is cleared at once, without waiting for the next validate().
    connect(m_compte, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_compte->itemData(index);
        setError(m_compteError, QString());
        m_controller.onCompteDestinationChanged(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
        refresh();
    });

    m_means = paymentMeansCombo(QStringLiteral("moyen_paiement"), QStringLiteral("globe"), m_accent);
    m_means->setPlaceholderText(paymentMeansTr("scolarite_payment_select_moyen_hint"));
    m_meansBox = paymentMeansLabelled(paymentMeansTr("inscription_multiple_moyen_paiement"), QStringLiteral("globe"),
                                      m_accent, m_means, &m_meansError);
    // The manual entry travels through this same path, with P::kManualEntry as its value; a row
    // without an id reaches the controller as no choice.
    connect(m_means, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_means->itemData(index);
        setError(m_meansError, QString());
        m_controller.onApiExterneDestinationChanged(value.isValid() ? std::optional<qint64>(value.toLongLong())
                                                                    : std::nullopt);
        refresh();
    });

    // Shares its caption with the combo above, but refresh() never shows the two together: this
    // one serves an account without external entries.
    m_direct = paymentMeansCombo(QStringLiteral("moyen_direct"), QStringLiteral("wallet"), m_accent);
    m_direct->setPlaceholderText(paymentMeansTr("scolarite_payment_select_moyen_hint"));
    m_directBox = paymentMeansLabelled(paymentMeansTr("inscription_multiple_moyen_paiement"), QStringLiteral("wallet"),
                                       m_accent, m_direct, &m_directError);
    // The row's data is the method's text itself, so the controller receives a string here and not
    // an id.
    connect(m_direct, &QComboBox::activated, this, [this](int index) {
        setError(m_directError, QString());
        m_controller.onMoyenPaiementDirectChanged(m_direct->itemData(index).toString());
        refresh();
    });

    m_warning = W::notice(W::orange(), QStringLiteral("alert-triangle"), paymentMeansTr("scolarite_payment_compte_sans_methode"));
    m_warning->setProperty("noticeName", QStringLiteral("compte_sans_methode"));

    for (QWidget *control : {m_compteBox, m_meansBox, m_directBox, m_warning})
        W::letShrink(control);
    // The account box must stay at index 0, because arrange() gives that index the larger share.
    // At most one of the three widgets after it is visible at a time.
    m_controls->addWidget(m_compteBox, 3);
    m_controls->addWidget(m_meansBox, 2);
    m_controls->addWidget(m_directBox, 2);
    m_controls->addWidget(m_warning, 2);

    // The number a manual payment is sent to.
    m_numberCard = new QFrame(m_block);
    m_numberCard->setObjectName(QStringLiteral("numero_paiement_card"));
    m_numberCard->setStyleSheet(QStringLiteral("QFrame#numero_paiement_card{background:%1; border:1px solid %2; border-radius:10px;}"
                                               "QLabel{background:transparent; border:none;}")
                                    .arg(W::rgba(m_accent, 0.06), W::rgba(m_accent, 0.25)));
    auto *number = new QVBoxLayout(m_numberCard);
    number->setContentsMargins(12, 10, 12, 10);
    number->setSpacing(4);
    auto *numberHead = new QHBoxLayout;
    auto *phone = new QLabel(m_numberCard);
    phone->setPixmap(AppIcons::pixmap(QStringLiteral("phone"), m_accent, 18));
    numberHead->addWidget(phone);
    numberHead->addWidget(W::plainLabel(paymentMeansTr("scolarite_payment_numero_paiement"), m_numberCard), 1);
    number->addLayout(numberHead);
    m_number = W::plainLabel(QString(), m_numberCard);
    m_number->setObjectName(QStringLiteral("numero_paiement"));
    // Lets the user select and copy the number with the mouse or the keyboard.
    m_number->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_number->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700; color:%1;").arg(StyleSheetBuilder::css(m_accent)));
    number->addWidget(m_number);
    auto *numberHint = W::plainLabel(paymentMeansTr("scolarite_payment_numero_paiement_hint"), m_numberCard);
    numberHint->setWordWrap(true);
    numberHint->setStyleSheet((QStringLiteral("font-size:12px; color:") + W::css(W::greyShade(700)) + QStringLiteral(";")));
    number->addWidget(numberHint);
    block->addWidget(m_numberCard);

    m_gateway = new InscriptionDjomySection(m_controller, m_accent, m_block);
    block->addWidget(m_gateway);
    layout->addWidget(m_block);

    // The generic lambda accepts each signal whatever its signature; refresh() takes no argument,
    // so Qt drops those a signal may carry. One choice can trigger several refreshes, and each one
    // rebuilds from the current state instead of adding to the display.
    const auto follow = [this](auto signal) { connect(&m_controller, signal, this, &InscriptionPaymentMeansSection::refresh); };
    follow(&InscriptionApiController::comptesJournaliersChanged);
    follow(&InscriptionApiController::isLoadingComptesChanged);
    follow(&InscriptionApiController::compteJournalierInscriptionIdChanged);
    follow(&InscriptionApiController::apiExternesInscriptionChanged);
    follow(&InscriptionApiController::selectedApiExterneInscriptionChanged);
    follow(&InscriptionApiController::paiementManuelSansApiChanged);
    follow(&InscriptionApiController::moyenPaiementDirectChanged);
    // Runs last, since refresh() uses the widgets created above, down to the collection panel.
    refresh();
}

// Redraws everything from the controller and can be called at any time. While accounts load or
// when there are none, it stops after choosing the state, and the hidden form keeps its old
// content until the next full pass.
void InscriptionPaymentMeansSection::refresh()
{
    const bool loading = m_controller.isLoadingComptes();
    const QList<QVariantMap> &comptes = m_controller.comptesJournaliers();
    m_loadingMark->setVisible(loading);
    m_refreshButton->setVisible(!loading);

    if (comptes.isEmpty() && !loading && !m_firstLoadAsked) {
        // The controller asks the back end only the first time.
        m_firstLoadAsked = true;
        // The load starts from the event loop, after the constructor or the signal that led here
        // has returned. The flag is set beforehand so that further refreshes do not queue a second
        // request, and the state is tested again because a load may have begun or ended in
        // between. Using `this` as context cancels the call if the section is deleted first.
        QTimer::singleShot(0, this, [this]() {
            if (m_controller.comptesJournaliers().isEmpty() && !m_controller.isLoadingComptes())
                m_controller.whenDone(m_controller.loadComptesJournaliers(false), []() {});
        });
    }

    // Exactly one of these three is shown: loading hides the other two, and otherwise the list
    // being empty or not decides.
    m_loading->setVisible(loading);
    m_block->setVisible(!loading && !comptes.isEmpty());
    m_noMethod->setVisible(!loading && comptes.isEmpty());
    if (loading || comptes.isEmpty())
        return;

    // The account combo is refilled in both shapes; only the second field differs.
    rebuildCompteCombo();
    const std::optional<qint64> compteId = m_controller.compteJournalierInscriptionId();
    // `shapeA` means the controller holds at least one external payment entry; the choice is then
    // between those entries and a manual payment. Otherwise the account's own method is the only
    // one offered.
    const bool shapeA = !m_controller.apiExternesInscription().isEmpty();
    const QString methode = m_controller.methodePaiementCompteDestination();
    const QString numero = P::numeroComptePourCompte(compteId, comptes);

    // These conditions exclude one another. With external entries the means combo shows; without
    // them, a selected account shows its direct method, or the warning if it has none. With
    // neither entries nor account, no second field appears.
    m_meansBox->setVisible(shapeA);
    m_directBox->setVisible(!shapeA && compteId && !methode.isEmpty());
    m_warning->setVisible(!shapeA && compteId && methode.isEmpty());
    if (shapeA)
        rebuildMeansCombo();
    else if (compteId && !methode.isEmpty())
        rebuildDirectCombo();

    // With external entries the number appears only once the manual payment is chosen; without
    // them, selecting the account is enough. An account without a number never shows the card.
    const bool showNumber = shapeA ? (m_controller.paiementManuelSansApi() && !numero.isEmpty())
                                   : (compteId.has_value() && !numero.isEmpty());
    m_numberCard->setVisible(showNumber);
    m_number->setText(numero);
    // Must follow the visibility changes above, because the side-by-side choice depends on whether
    // a second field is shown.
    arrange();
    m_gateway->refresh();
}

// Refills the list from scratch and selects the account the controller holds.
void InscriptionPaymentMeansSection::rebuildCompteCombo()
{
    const std::optional<qint64> current = m_controller.compteJournalierInscriptionId();
    const QList<P::CompteEntry> entries = P::compteEntries(m_controller.comptesJournaliers(), current);
    // Silences the index changes that clearing and filling would announce; the blocker lifts when
    // the function returns.
    const QSignalBlocker blocker(m_compte);
    m_compte->clear();
    for (const P::CompteEntry &entry : entries) {
        m_compte->addItem(entry.label, entry.id);
        const int row = m_compte->count() - 1;
        // The combo can be narrower than the label, so the full text is also given as a tooltip.
        m_compte->setItemData(row, entry.label, Qt::ToolTipRole);
        // An account with two external entries gets the badge "2 API"; with none, no badge data is
        // set and the delegate draws a plain row.
        if (entry.apiCount > 0) {
            m_compte->setItemData(row, QString::number(entry.apiCount) + QStringLiteral(" API"), kBadgeRole);
            m_compte->setItemData(row, m_accent, kBadgeColorRole);
        }
    }
    // Adding the first row to an empty combo selects it, so the index is set explicitly: without
    // the -1, the first account would look chosen while the controller has none. An id that is not
    // in the list also gives -1.
    m_compte->setCurrentIndex(current ? m_compte->findData(*current) : -1);
}

// Lists the external entries in the order apiEntries() gives them, then the manual payment, so the
// list always has at least one row.
void InscriptionPaymentMeansSection::rebuildMeansCombo()
{
    const QSignalBlocker blocker(m_means);
    m_means->clear();
    for (const P::ApiEntry &entry : P::apiEntries(m_controller.apiExternesInscription())) {
        // An entry without an id stores an invalid QVariant, which the combo's handler turns into
        // no choice.
        m_means->addItem(entry.nom, entry.id ? QVariant(*entry.id) : QVariant());
        if (entry.isDefault) {
            m_means->setItemData(m_means->count() - 1, QStringLiteral("★"), kBadgeRole);
            m_means->setItemData(m_means->count() - 1, W::green().dark, kBadgeColorRole);
        }
    }
    // The value is cast to qint64, the type the selection is looked up with below and the type the
    // handler sends to the controller.
    m_means->addItem(AppIcons::icon(QStringLiteral("smartphone"), W::greyShade(700), 16),
                     paymentMeansTr("inscription_paiement_manuel"), QVariant(qint64(P::kManualEntry)));
    // The controller supplies a single value for both cases, an external entry or the manual one;
    // without a value the placeholder shows.
    const std::optional<qint64> value = m_controller.moyenPaiementDropdownValue();
    m_means->setCurrentIndex(value ? m_means->findData(QVariant(*value)) : -1);
}

// The combo has a single row, with the method as both label and data, yet it is not selected on
// the user's behalf: the index stays -1 until the controller holds that same text.
void InscriptionPaymentMeansSection::rebuildDirectCombo()
{
    const QString methode = m_controller.methodePaiementCompteDestination();
    const QSignalBlocker blocker(m_direct);
    m_direct->clear();
    m_direct->addItem(methode, methode);
    const std::optional<QString> current = m_controller.moyenPaiementDirect();
    m_direct->setCurrentIndex(current && !current->isEmpty() ? m_direct->findData(*current) : -1);
}

// Checks each visible field without stopping at the first failure, so that all the missing choices
// are marked in one pass.
bool InscriptionPaymentMeansSection::validate()
{
    bool ok = true;
    // While loading or without accounts the form is hidden, and the section counts as valid.
    // isVisibleTo(this) ignores whether the section itself is on screen, so the checks still run
    // when its page is hidden.
    if (!m_block->isVisible() && !m_block->isVisibleTo(this))
        return true;
    // Fails only when both the combo and the controller have no account; an id held by the
    // controller is enough even if no row is selected.
    if (m_compte->currentIndex() < 0 && !m_controller.compteJournalierInscriptionId()) {
        setError(m_compteError, paymentMeansTr("inscription_form_compte_required"));
        ok = false;
    } else {
        setError(m_compteError, QString());
    }
    // The controller's value decides, not the combo's index. A hidden field is skipped, because
    // the user could not fill it in.
    if (m_meansBox->isVisibleTo(this)) {
        const bool chosen = m_controller.moyenPaiementDropdownValue().has_value();
        setError(m_meansError, chosen ? QString() : paymentMeansTr("scolarite_payment_moyen_required"));
        // Keeps an earlier failure: a valid choice here does not undo a missing account.
        ok = ok && chosen;
    }
    if (m_directBox->isVisibleTo(this)) {
        const std::optional<QString> direct = m_controller.moyenPaiementDirect();
        const bool chosen = direct && !direct->isEmpty();
        setError(m_directError, chosen ? QString() : paymentMeansTr("scolarite_payment_moyen_required"));
        ok = ok && chosen;
    }
    return ok;
}

// An empty text hides the label, so that it takes no room under the field; the same call therefore
// shows and clears an error.
void InscriptionPaymentMeansSection::setError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// The width decides between a row and a column, so the choice is made again at each resize.
void InscriptionPaymentMeansSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Needs the visibilities to be up to date. A width of 508 leaves 480 inside the margins and puts
// the fields side by side; 507 leaves 479 and stacks them.
void InscriptionPaymentMeansSection::arrange()
{
    // The card's inner margins are 14 on each side.
    const int available = width() - 28;
    // Visibility is asked relative to this section, so the answer is already right before the
    // section is first shown. An account field on its own stays in the stacked layout at any
    // width.
    const bool second = m_meansBox->isVisibleTo(this) || m_directBox->isVisibleTo(this) || m_warning->isVisibleTo(this);
    m_sideBySide = second && available >= kRowWidth;
    // Only the direction of the one layout changes; the fields keep their place in it, and so
    // their content and focus.
    m_controls->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_controls->setSpacing(m_sideBySide ? 12 : 10);
    // In a row the account gets 3 parts and the second field 2: of 480 pixels less the 12 of
    // spacing, about 281 and 187. Stacked, a stretch of 0 keeps the row proportions from acting on
    // the heights.
    for (int i = 0; i < m_controls->count(); ++i)
        m_controls->setStretch(i, m_sideBySide ? (i == 0 ? 3 : 2) : 0);
}

} // namespace app
