/*
 * Turns the fee inputs into amount cards and, when asked, a gradient banner with the total to pay.
 * The constructor and setInputs() both go through rebuild(), which discards the former widgets,
 * takes its numbers from figures() and creates new ones; nothing is updated in place. figures()
 * and sideBySide() are static and touch no widget, so the arithmetic and the breakpoints can be
 * used without an instance. arrange() changes only the direction and spacing of the cards already
 * built, after a rebuild and on a resize. AmountCard is local to these functions and fits its own
 * net amount to its width.
 */
#include "app/modules/inscriptions/views/inscription_frais_summary_cards.h"

#include "app/core/constants/inscription_panel_palette.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/translations/app_translations.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace app {

namespace {

// Keeps what stands before the first line break: "Frais\nannuels" gives "Frais". Text without a
// break comes back whole, and text that starts with one gives an empty title.
QString firstLine(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('\n'));
    return at < 0 ? text : text.left(at);
}

// One amount card: title, net amount, then the discount line or the struck
// gross amount.
class AmountCard : public QFrame {
public:
    // compact reduces padding, icon and fonts together; rebuild() sets it when the supplies card
    // takes a third place. objectName also becomes a style sheet selector, so it has to be a plain
    // identifier.
    AmountCard(const QString &objectName, const QString &title, double grossAmount, double netAmount,
               const QString &icon, const QColor &color, std::optional<double> discountAmount, bool compact,
               QWidget *parent)
        : QFrame(parent)
    {
        const ThemeTokens &tokens = ThemeTokens::current();
        setObjectName(objectName);
        // The selector names this one card. QLabel derives from QFrame, so a bare QFrame rule
        // would draw the border around the labels and the icon box as well.
        setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:12px;}"
                                     "QLabel{background:transparent;}")
                          .arg(objectName, InscriptionPanelStyle::css(tokens.surface),
                               InscriptionPanelStyle::tint(color, 0.25)));
        auto *column = new QVBoxLayout(this);
        const int pad = compact ? 8 : 12;
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(compact ? 4 : 6);
        auto *header = new QHBoxLayout();
        header->setSpacing(compact ? 6 : 8);
        auto *iconBox = new QFrame(this);
        iconBox->setObjectName(QStringLiteral("amount_card_icon"));
        const int iconSize = compact ? 14 : 18;
        // The extra 10 px are the 5 px layout margins on both sides: a 14 px icon sits in a 24 px
        // box, an 18 px icon in a 28 px one.
        iconBox->setFixedSize(iconSize + 10, iconSize + 10);
        iconBox->setStyleSheet(QStringLiteral("#amount_card_icon{background:%1;border-radius:8px;}")
                                   .arg(InscriptionPanelStyle::tint(color, 0.10)));
        auto *iconLayout = new QHBoxLayout(iconBox);
        iconLayout->setContentsMargins(5, 5, 5, 5);
        iconLayout->addWidget(InscriptionPanelStyle::icon(icon, color, iconSize, iconBox));
        header->addWidget(iconBox);
        auto *titleLabel = InscriptionPanelStyle::text(title, this, QStringLiteral("amount_card_title"));
        titleLabel->setWordWrap(true);
        // An explicit minimum of 1 replaces the label's own minimum hint, so a long word in the
        // title cannot hold the card wider than its share of the row.
        titleLabel->setMinimumWidth(1);
        // Leaves room for two lines plus 2 px: with a line spacing of 15 the cap is 2 * 15 + 2 =
        // 32. A longer title does not push the amounts down.
        titleLabel->setMaximumHeight(titleLabel->fontMetrics().lineSpacing() * 2 + 2);
        titleLabel->setStyleSheet(QStringLiteral("font-size:%1px;color:%2;font-weight:600;")
                                      .arg(compact ? 11 : 12)
                                      .arg(InscriptionPanelStyle::css(tokens.textSecondary)));
        header->addWidget(titleLabel, 1);
        column->addLayout(header);
        m_net = InscriptionPanelStyle::text(InscriptionAmountFormats::panelGnf(netAmount), this,
                                            QStringLiteral("amount_card_net"));
        m_netText = m_net->text();
        // With Ignored the text's width does not count in the layout. Otherwise a long amount
        // would widen the card, and fitNet() would have no reason to shrink it.
        m_net->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_pointSize = compact ? 14 : 17;
        // No font size here: a size in the style sheet would win over the font that fitNet() sets.
        m_net->setStyleSheet(QStringLiteral("font-weight:800;color:%1;").arg(InscriptionPanelStyle::css(color)));
        column->addWidget(m_net);
        // A positive discount takes the second line and the gross amount is then not shown.
        // Without one, the struck gross appears only if it differs from the net: gross 50000 and
        // net 40000 show it, two equal amounts leave the net alone.
        if (discountAmount && *discountAmount > 0) {
            auto *discount = InscriptionPanelStyle::text(
                QStringLiteral("- ") + InscriptionAmountFormats::panelDigits(*discountAmount), this,
                QStringLiteral("amount_card_discount"));
            discount->setStyleSheet(QStringLiteral("font-size:12px;font-weight:600;color:%1;")
                                        .arg(InscriptionPanelStyle::css(InscriptionPanelPalette::discountText())));
            column->addWidget(discount);
        } else if (grossAmount != netAmount) {
            auto *gross = InscriptionPanelStyle::text(InscriptionAmountFormats::panelGnf(grossAmount), this,
                                                      QStringLiteral("amount_card_gross"));
            QFont struck = gross->font();
            struck.setStrikeOut(true);
            gross->setFont(struck);
            gross->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textMuted)));
            column->addWidget(gross);
        }
        // Takes the spare height, so that cards stretched to the same height in a row keep their
        // texts at the top.
        column->addStretch(1);
        // A first fit with the width the label has before it is laid out; resizeEvent() repeats it
        // with later widths.
        fitNet();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        fitNet();
    }

private:
    // The net amount shrinks to fit the card rather than being cut.
    void fitNet()
    {
        // Starts again from the full size each time, so the amount also grows back when the card
        // widens. It then drops one pixel at a time: in a 90 px label, a text 100 wide at 17 px,
        // 94 at 16 and 88 at 15 stops at 15. At 9 px the loop ends even if the text is still too
        // wide.
        QFont font = m_net->font();
        font.setPixelSize(m_pointSize);
        const int available = std::max(1, m_net->width());
        while (font.pixelSize() > 9 && QFontMetrics(font).horizontalAdvance(m_netText) > available)
            font.setPixelSize(font.pixelSize() - 1);
        // Changing the font cannot start a round of resizing in width, since the label's
        // horizontal policy is Ignored.
        m_net->setFont(font);
    }

    QLabel *m_net;
    QString m_netText;
    // The starting size of the net amount, in pixels despite the name: fitNet() hands it to
    // setPixelSize().
    int m_pointSize = 17;
};

} // namespace

InscriptionFraisSummaryCards::InscriptionFraisSummaryCards(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("inscription_frais_summary"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The column layout must be installed by now, because rebuild() fetches it through layout().
    rebuild();
}

// Resolves the optional amounts: a missing net falls back to the gross and a missing gross to 0,
// so a fee known only by its gross shows no discount.
InscriptionFraisSummaryCards::Figures InscriptionFraisSummaryCards::figures(const Inputs &inputs)
{
    Figures f;
    const FraisData &data = inputs.fraisData;
    if (data.fraisInscription) {
        f.inscriptionGross = data.fraisInscription->montant.value_or(0);
        f.inscriptionNet = data.fraisInscription->montantNet.value_or(f.inscriptionGross);
    }
    if (data.fraisScolarite) {
        f.scolariteGross = data.fraisScolarite->montant.value_or(0);
        f.scolariteNet = data.fraisScolarite->montantNet.value_or(f.scolariteGross);
    }
    // Never negative: gross 100 and net 120 give 0, not -20.
    f.scolariteDiscount = std::max(0.0, f.scolariteGross - f.scolariteNet);
    f.fourniture = inputs.inclureFraisFourniture ? inputs.fraisFournitureMontant.value_or(0) : 0;
    f.showFourniture = inputs.inclureFraisFourniture && f.fourniture > 0;
    // With an advance, tuition is replaced by the advance: registration 50000, advance 200000 and
    // supplies 30000 make 280000. An advance of 0 is still present and takes this branch.
    // Otherwise totalNet, if given, wins over the sum of the two nets, and supplies are added on
    // top: totalNet 940000 becomes 970000.
    if (inputs.payerAvance && inputs.avance)
        f.total = f.inscriptionNet + *inputs.avance + f.fourniture;
    else
        f.total = data.totalNet.value_or(f.scolariteNet + f.inscriptionNet) + f.fourniture;
    return f;
}

// Both limits are inclusive. At a width of 500 three cards stand in a row while two are still
// stacked, because the three are built compact.
bool InscriptionFraisSummaryCards::sideBySide(bool withFourniture, int width)
{
    return withFourniture ? width >= 480 : width >= 520;
}

// Replaces the cards and labels, so pointers obtained earlier from cards(), totalAmount() and the
// like must be fetched again afterwards.
void InscriptionFraisSummaryCards::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

void InscriptionFraisSummaryCards::rebuild()
{
    QLayout *column = layout();
    // takeAt() hands over the layout item, which is deleted here; its widget is a separate object.
    // The widget is hidden at once so it does not overlap the new ones, and deleteLater() destroys
    // it once control is back in the event loop. A spacer has no widget.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Drops the pointers to widgets about to be deleted. The list has to be empty as well, since
    // arrange() counts it to know whether the supplies card is there, and the banner pointers stay
    // null when no total is shown.
    m_cards.clear();
    m_banner = nullptr;
    m_totalTitle = nullptr;
    m_totalAmount = nullptr;
    m_advanceColumn = nullptr;
    m_advanceAmount = nullptr;

    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionPanelStyle::accentOr(m_inputs.accentColor);
    const Figures f = figures(m_inputs);
    const bool compact = f.showFourniture;

    m_cardArea = new QWidget(this);
    m_cardArea->setObjectName(QStringLiteral("frais_summary_cards"));
    m_cardLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_cardArea);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cards << new AmountCard(QStringLiteral("frais_card_inscription"), firstLine(t("inscription_form_frais_inscription")),
                              f.inscriptionGross, f.inscriptionNet, QStringLiteral("notes"),
                              InscriptionPanelPalette::inscription(), std::nullopt, compact, m_cardArea);
    // Tuition passes its discount only when positive. With net 120 over gross 100 the discount is
    // 0, nothing is passed, and the card shows the struck gross instead.
    m_cards << new AmountCard(QStringLiteral("frais_card_scolarite"), firstLine(t("inscription_form_frais_scolarite")),
                              f.scolariteGross, f.scolariteNet, QStringLiteral("school"), accent,
                              f.scolariteDiscount > 0 ? std::optional<double>(f.scolariteDiscount) : std::nullopt,
                              compact, m_cardArea);
    if (f.showFourniture)
        m_cards << new AmountCard(QStringLiteral("frais_card_fourniture"), QStringLiteral("Frais de fournitures"),
                                  f.fourniture, f.fourniture, QStringLiteral("briefcase"),
                                  InscriptionPanelPalette::fourniture(), std::nullopt, compact, m_cardArea);
    for (QWidget *card : std::as_const(m_cards))
        m_cardLayout->addWidget(card, 1);
    column->addWidget(m_cardArea);
    m_sideBySide = false;
    // Called directly because new inputs at an unchanged width bring no resize event.
    arrange(width());

    // The spacer takes the spare height, which the banner path does at its end too, so the cards
    // stay at the top either way.
    if (!m_inputs.showTotal) {
        column->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        return;
    }
    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("frais_total_banner"));
    m_banner->setStyleSheet(
        QStringLiteral("#frais_total_banner{border-radius:12px;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                       "stop:0 %1,stop:1 %2);}QLabel{background:transparent;color:%3;}")
            .arg(InscriptionPanelStyle::css(accent), InscriptionPanelStyle::tint(accent, 0.80),
                 InscriptionPanelStyle::css(tokens.onPrimary)));
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(16, 12, 16, 12);
    auto *left = new QVBoxLayout();
    left->setSpacing(2);
    m_totalTitle = InscriptionPanelStyle::text(
        m_inputs.payerAvance ? t("inscription_frais_total_pay") : t("inscription_form_frais_total"), m_banner,
        QStringLiteral("frais_total_title"));
    m_totalTitle->setStyleSheet(QStringLiteral("font-size:12px;"));
    m_totalTitle->setWordWrap(true);
    m_totalTitle->setMinimumWidth(1);
    left->addWidget(m_totalTitle);
    m_totalAmount = InscriptionPanelStyle::text(InscriptionAmountFormats::panelGnf(f.total), m_banner,
                                                QStringLiteral("frais_total_amount"));
    m_totalAmount->setStyleSheet(QStringLiteral("font-size:20px;font-weight:800;"));
    left->addWidget(m_totalAmount);
    row->addLayout(left, 1);
    // Needs a positive advance, whereas figures() accepts 0: with an advance of 0 the total leaves
    // tuition out but this column is absent.
    if (m_inputs.payerAvance && m_inputs.avance && *m_inputs.avance > 0) {
        m_advanceColumn = new QWidget(m_banner);
        m_advanceColumn->setObjectName(QStringLiteral("frais_total_advance"));
        auto *right = new QVBoxLayout(m_advanceColumn);
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(2);
        auto *caption = InscriptionPanelStyle::text(t("inscription_fee_advance"), m_advanceColumn);
        caption->setAlignment(Qt::AlignRight);
        caption->setStyleSheet(QStringLiteral("font-size:11px;"));
        caption->setWordWrap(true);
        caption->setMinimumWidth(1);
        right->addWidget(caption);
        m_advanceAmount = InscriptionPanelStyle::text(InscriptionAmountFormats::panelGnf(*m_inputs.avance),
                                                      m_advanceColumn, QStringLiteral("frais_total_advance_amount"));
        m_advanceAmount->setAlignment(Qt::AlignRight);
        m_advanceAmount->setStyleSheet(QStringLiteral("font-size:14px;font-weight:700;"));
        right->addWidget(m_advanceAmount);
        row->addWidget(m_advanceColumn);
    }
    column->addWidget(m_banner);
    column->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void InscriptionFraisSummaryCards::arrange(int width)
{
    if (!m_cardLayout)
        return;
    // Registration and tuition are always built, so a third card can only be supplies.
    const bool withFourniture = m_cards.size() > 2;
    m_sideBySide = sideBySide(withFourniture, width);
    m_cardLayout->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_cardLayout->setSpacing(m_sideBySide ? (withFourniture ? 8 : 10) : 8);
}

void InscriptionFraisSummaryCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only rearranges, so the card and label pointers stay valid through a resize.
    arrange(event->size().width());
}

} // namespace app
