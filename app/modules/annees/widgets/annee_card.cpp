/*
 * Builds the card that shows one academic year as three stacked bands: identity, payment and
 * actions. The constructor settles the width and state choices first, because the band builders
 * read them from members instead of receiving them. The payment band draws a months block, a
 * tranches block or both, each made by filling a shared tinted frame with its own breakdown. When
 * a year has no stored shares, equal ones are worked out for display and marked as an estimate.
 * The action band builds only the buttons that the rights allow, and their clicks leave the card
 * as signals, so the card itself changes no data.
 */
#include "app/modules/annees/widgets/annee_card.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/series_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/annees/controllers/annee_form.h"
#include "app/modules/annees/widgets/annee_tranche_bar.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Takes the colour by value, so the caller's theme colour keeps its own alpha. The given alpha
// replaces the one the colour had; it does not multiply it.
QColor anneeTint(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QString anneeCss(const QColor &colour)
{
    return StyleSheetBuilder::css(colour);
}

// The parent must not be null: its device pixel ratio is read so that the pixmap is drawn at
// screen density. The label is fixed to the icon size, so a layout cannot stretch it.
QLabel *anneeIconLabel(const QString &name, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(AppIcons::pixmap(name, colour, size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

// Both the compact flag and the current flag are set in the initialiser list because every band
// builder below reads them. They are taken once from the arguments, so the layout reflects the
// window width at the moment the card was built.
AnneeCard::AnneeCard(const Annee &annee, int windowWidth, Rights rights, QWidget *parent)
    : QFrame(parent)
    , m_compact(ResponsiveLayout::isMobile(windowWidth))
    , m_current(annee.isCurrent)
{
    setObjectName(QStringLiteral("annee_card"));
    // A block appears when its data exists or when the payment mode calls for it. Since one test
    // uses != and the other == on the same constant, at least one block is shown even for a year
    // with neither months nor shares. A year in tranche mode that still has months stored shows
    // both.
    const bool hasMonths = !annee.selectedMonths.isEmpty();
    const bool hasShares = !annee.pourcentagesTranches.isEmpty();
    const bool showMonths = hasMonths || annee.modalitePaiement != AnneeForm::kTranche;
    const bool showTranches = hasShares || annee.modalitePaiement == AnneeForm::kTranche;
    // Must be set before paymentBand() runs, which picks its layout direction from it.
    // paymentBand() works out the same two show conditions again, so a change to either one has to
    // be made in both places.
    m_sideBySide = ResponsiveLayout::isDesktop(windowWidth) && showMonths && showTranches;

    const ThemeTokens &tokens = ThemeTokens::current();
    // The selector names the object because QLabel derives from QFrame: a bare QFrame rule would
    // put this border around every label in the card. The current year gets a 2px border in the
    // success colour at 45% alpha, the others 1px in the normal border colour.
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("QFrame#annee_card"),
                            QStringLiteral("background:{card};border-radius:{radius.xl};border:%1px solid %2;")
                                .arg(m_current ? 2 : 1)
                                .arg(anneeCss(m_current ? anneeTint(tokens.success, 0.45) : tokens.border)))
                      .build());
    auto *layout = new QVBoxLayout(this);
    // No margins and no spacing, so the bands touch each other and the card's edge. That is why
    // the first and last bands round their own outer corners with the same radius as the card.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(identityBand(annee));
    layout->addWidget(paymentBand(annee));
    layout->addWidget(actionBand(annee, rights));
}

QString AnneeCard::formatPercent(double value)
{
    const double rounded = std::round(value * 10.0) / 10.0;
    // The small tolerance absorbs floating-point noise from summed shares, so a total of
    // 100.00000000000001 still prints as "100 %" and not "100.0 %".
    if (std::abs(value - std::round(value)) < 1e-9)
        return QString::number(qint64(std::round(value))) + QStringLiteral(" %");
    return QString::number(rounded, 'f', 1) + QStringLiteral(" %");
}

// Gives the stored shares unchanged, whatever they add up to. Without any, it splits 100 equally
// over the number of tranches. Both the bar and the rows in tranchesBreakdown() are drawn from
// this one list.
QList<double> AnneeCard::sharesShown(const Annee &annee)
{
    if (!annee.pourcentagesTranches.isEmpty())
        return annee.pourcentagesTranches;
    // The lower bound keeps the division below from dividing by zero, and the upper one limits how
    // many rows a card can get. A count of 0 gives one share of 100, 3 gives three of 33.33, and
    // 20 gives twelve of 8.33.
    const int n = int(std::clamp<qint64>(annee.nombreTranches, 1, 12));
    return QList<double>(n, 100.0 / n);
}

// The band's colour follows the state: success for the current year, primary for the others. The
// same accent drives the gradient, the bottom line and the icon tile, so the state is readable
// before the pill's text is.
QWidget *AnneeCard::identityBand(const Annee &annee)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = m_current ? tokens.success : tokens.primary;
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("annee_identity"));
    // Makes the plain QWidget paint its background through the style, which is what lets the
    // gradient and the bottom border of the sheet below appear.
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(StyleSheetBuilder()
                            .rule(QStringLiteral("QWidget#annee_identity"),
                                  QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %1,stop:1 %2);"
                                                 "border-bottom:1px solid %3;border-top-left-radius:{radius.xl};"
                                                 "border-top-right-radius:{radius.xl};")
                                      .arg(anneeCss(anneeTint(accent, 0.10)), anneeCss(anneeTint(accent, 0.02)),
                                           anneeCss(anneeTint(accent, 0.25))))
                            .build());
    auto *row = new QHBoxLayout(band);
    const int pad = m_compact ? tokens.spacing.md : tokens.spacing.lg;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(tokens.spacing.md);

    auto *tile = new QLabel(band);
    tile->setObjectName(QStringLiteral("annee_icon_tile"));
    // The icon is drawn at half the tile's side, so it is 20 pixels in the compact card and 24
    // otherwise.
    const int tileSize = m_compact ? 40 : 48;
    tile->setFixedSize(tileSize, tileSize);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(m_current ? QStringLiteral("check") : QStringLiteral("calendar"), tokens.onPrimary,
                                     tileSize / 2, devicePixelRatioF()));
    const QColor tileEnd = m_current ? tokens.success.lighter(135) : anneeTint(tokens.primary, 0.75);
    tile->setStyleSheet(StyleSheetBuilder()
                            .plain(QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);"
                                                  "border-radius:{radius.lg};")
                                       .arg(anneeCss(accent), anneeCss(tileEnd)))
                            .build());
    row->addWidget(tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(tokens.spacing.xs);
    // The description is the preferred title. When it is empty, the title falls back to
    // anneeEnCours so that the card still has a heading.
    const QString titleText = annee.description.isEmpty() ? annee.anneeEnCours : annee.description;
    auto *title = new QLabel(titleText, band);
    title->setObjectName(QStringLiteral("annee_card_title"));
    title->setWordWrap(true);
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 8);
    title->setStyleSheet(StyleSheetBuilder()
                             .plain(QStringLiteral("font-weight:700;color:{textPrimary};font-size:%1px;background:transparent;")
                                        .arg(m_compact ? tokens.type.bodyLarge : tokens.type.title))
                             .build());
    texts->addWidget(title);
    if (!annee.anneeEnCours.isEmpty() && annee.anneeEnCours != annee.description) {
        auto *line = new QHBoxLayout();
        line->setSpacing(tokens.spacing.xs);
        line->addWidget(anneeIconLabel(QStringLiteral("clock"), tokens.textMuted, 14, band));
        auto *second = new QLabel(annee.anneeEnCours, band);
        second->setObjectName(QStringLiteral("annee_card_subtitle"));
        second->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("color:{textMuted};font-size:{type.small};background:transparent;")).build());
        line->addWidget(second, 1);
        texts->addLayout(line);
    }
    // The text column takes all the spare width, which pushes the status pill to the right edge.
    row->addLayout(texts, 1);

    auto *pill = new QLabel(band);
    pill->setObjectName(QStringLiteral("annee_card_status"));
    pill->setText(m_current ? t("annees_card_active") : t("annees_card_inactive"));
    const QColor pillText = m_current ? tokens.onPrimary : tokens.textMuted;
    const QColor pillFill = m_current ? tokens.success : tokens.border;
    // The two-string arg() fills %1 and %2 in a single pass, then each numeric arg() fills the
    // lowest marker left, so the vertical padding has to come before the horizontal one.
    pill->setStyleSheet(StyleSheetBuilder()
                            .plain(QStringLiteral("color:%1;background:%2;border-radius:{radius.pill};padding:%3px %4px;"
                                                  "font-size:{type.caption};font-weight:600;")
                                       .arg(anneeCss(pillText), anneeCss(pillFill))
                                       .arg(tokens.spacing.xs)
                                       .arg(m_compact ? tokens.spacing.sm : tokens.spacing.md))
                            .build());
    row->addWidget(pill, 0, Qt::AlignTop);
    return band;
}

// Common frame for the months and tranches blocks: tinted background, icon, title, subtitle, then
// the content given by the caller. The object name becomes the style selector and the prefix of
// the subtitle's own name, so each block needs a distinct one.
QWidget *AnneeCard::modalityBlock(const QString &objectName, const QColor &colour, const QString &icon,
                                  const QString &title, const QString &subtitle, QWidget *content)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *block = new QWidget(this);
    block->setObjectName(objectName);
    block->setAttribute(Qt::WA_StyledBackground);
    // Both tints come from the one colour passed in, at 3.5% for the fill and 18% for the border,
    // so a new kind of block needs only a new base colour.
    block->setStyleSheet(StyleSheetBuilder()
                             .rule(QStringLiteral("QWidget#") + objectName,
                                   QStringLiteral("background:%1;border:1px solid %2;border-radius:{radius.lg};")
                                       .arg(anneeCss(anneeTint(colour, 0.035)), anneeCss(anneeTint(colour, 0.18))))
                             .build());
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(tokens.spacing.md, tokens.spacing.md, tokens.spacing.md, tokens.spacing.md);
    layout->setSpacing(tokens.spacing.md);
    auto *heading = new QHBoxLayout();
    heading->setSpacing(tokens.spacing.sm);
    auto *iconBox = new QLabel(block);
    iconBox->setFixedSize(32, 32);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setPixmap(AppIcons::pixmap(icon, colour, 18, devicePixelRatioF()));
    iconBox->setStyleSheet(StyleSheetBuilder()
                               .plain(QStringLiteral("background:%1;border-radius:{radius.md};").arg(anneeCss(anneeTint(colour, 0.12))))
                               .build());
    heading->addWidget(iconBox, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, block);
    titleLabel->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("font-weight:700;color:{textPrimary};background:transparent;border:none;")).build());
    auto *subtitleLabel = new QLabel(subtitle, block);
    subtitleLabel->setObjectName(objectName + QStringLiteral("_subtitle"));
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setStyleSheet(StyleSheetBuilder()
                                     .plain(QStringLiteral("color:{textMuted};font-size:{type.caption};background:transparent;border:none;"))
                                     .build());
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    heading->addLayout(texts, 1);
    layout->addLayout(heading);
    // The content arrives as a child of the card; adding it to this layout makes it a child of the
    // block, which then owns it. It must not be null.
    layout->addWidget(content);
    // Side by side, the shorter block keeps its content at the top.
    layout->addStretch(1);
    return block;
}

// Returns a holder with one numbered chip per selected month, or a boxed notice when there are
// none. The caller passes the holder to modalityBlock(), which takes it over.
QWidget *AnneeCard::monthsBreakdown(const Annee &annee, const QColor &colour)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *holder = new QWidget(this);
    // Leaves the holder unpainted so that the tint of the surrounding block shows behind the
    // chips.
    holder->setAttribute(Qt::WA_TranslucentBackground);
    // Reached when the payment mode asks for a months block but no month is stored. This branch
    // installs its own layout and returns, since a widget can hold only one.
    if (annee.selectedMonths.isEmpty()) {
        auto *box = new QWidget(holder);
        box->setObjectName(QStringLiteral("annee_no_months"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(StyleSheetBuilder()
                               .rule(QStringLiteral("QWidget#annee_no_months"),
                                     QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.md};"))
                               .build());
        auto *row = new QHBoxLayout(box);
        row->addWidget(anneeIconLabel(QStringLiteral("info"), tokens.textMuted, 16, box));
        auto *text = new QLabel(t("annees_card_no_months_notice"), box);
        text->setWordWrap(true);
        text->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("color:{textMuted};font-size:{type.small};border:none;")).build());
        row->addWidget(text, 1);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box);
        return holder;
    }
    auto *flow = new FlowLayout(holder, tokens.spacing.sm);
    for (int i = 0; i < annee.selectedMonths.size(); ++i) {
        auto *chip = new QLabel(holder);
        chip->setObjectName(QStringLiteral("annee_month_chip"));
        chip->setTextFormat(Qt::RichText);
        // The number is the month's position in the selection, not its place in the calendar: a
        // list that starts with September shows it as 1. The name is escaped because the label
        // renders rich text, and it is inserted last so that a "%1" inside it is not taken for a
        // marker.
        chip->setText(QStringLiteral("<span style=\"color:%1;font-weight:700;\">%2</span>&nbsp;&nbsp;%3")
                          .arg(colour.name())
                          .arg(i + 1)
                          .arg(annee.selectedMonths.at(i).toHtmlEscaped()));
        chip->setStyleSheet(StyleSheetBuilder()
                                .plain(QStringLiteral("background:{card};border:1px solid %1;border-radius:{radius.md};"
                                                      "padding:3px 10px;color:{textPrimary};font-size:{type.small};")
                                           .arg(anneeCss(anneeTint(colour, 0.25))))
                                .build());
        flow->addWidget(chip);
    }
    return holder;
}

// Draws the proportional bar, then one row per share with its number, name and percentage. Index i
// means the same tranche in the shares, the colours and the rows, which is what ties a row to its
// segment of the bar.
QWidget *AnneeCard::tranchesBreakdown(const Annee &annee, const QColor &colour)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QList<double> shares = sharesShown(annee);
    // One colour is made per share, so the two lists given to the bar have equal length. Indexes 0
    // and 6 take the block's own colour and the rest come from the palette by index.
    QList<QColor> colours;
    for (int i = 0; i < shares.size(); ++i)
        colours << (i % 6 == 0 ? colour : SeriesPalette::at(i));
    auto *holder = new QWidget(this);
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tokens.spacing.sm);
    // The bar is kept in a member, but it is only created when the tranches block is shown. Code
    // that uses the member has to allow for a year that shows months alone.
    m_bar = new AnneeTrancheBar(shares, colours, holder);
    m_bar->setObjectName(QStringLiteral("annee_tranche_bar"));
    layout->addWidget(m_bar);
    layout->addSpacing(tokens.spacing.xs);
    for (int i = 0; i < shares.size(); ++i) {
        const QColor c = colours.at(i);
        auto *row = new QHBoxLayout();
        row->setSpacing(tokens.spacing.sm);
        // Rows count from 1 while the lists count from 0, so the share at index 0 is labelled 1
        // here and in the translated name.
        auto *number = new QLabel(QString::number(i + 1), holder);
        number->setFixedSize(28, 28);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(StyleSheetBuilder()
                                  .plain(QStringLiteral("background:%1;color:%2;border-radius:{radius.sm};font-weight:700;")
                                             .arg(anneeCss(anneeTint(c, 0.14)), anneeCss(c)))
                                  .build());
        auto *name = new QLabel(AppTranslations::trParams(QStringLiteral("annees_card_tranche"),
                                                          {{QStringLiteral("n"), QString::number(i + 1)}}),
                                holder);
        name->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("color:{textPrimary};background:transparent;border:none;")).build());
        auto *percent = new QLabel(formatPercent(shares.at(i)), holder);
        percent->setObjectName(QStringLiteral("annee_tranche_percent"));
        percent->setStyleSheet(StyleSheetBuilder()
                                   .plain(QStringLiteral("background:%1;color:%2;border-radius:{radius.pill};padding:2px 10px;"
                                                         "font-weight:700;font-size:{type.small};")
                                              .arg(anneeCss(anneeTint(c, 0.14)), anneeCss(c)))
                                   .build());
        row->addWidget(number);
        row->addWidget(name, 1);
        row->addWidget(percent);
        layout->addLayout(row);
    }
    // Tells the reader that the percentages above come from the equal split in sharesShown() and
    // were not entered for this year.
    if (annee.pourcentagesTranches.isEmpty()) {
        auto *note = new QLabel(t("annees_card_estimate_note"), holder);
        note->setObjectName(QStringLiteral("annee_estimate_note"));
        note->setWordWrap(true);
        note->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("color:{textMuted};font-size:{type.caption};background:transparent;border:none;")).build());
        layout->addWidget(note);
    }
    return holder;
}

// A block can be shown with no data behind it, so "shown" and "has data" are kept apart: the first
// decides whether a block is built, the second which subtitle it gets.
QWidget *AnneeCard::paymentBand(const Annee &annee)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const bool hasMonths = !annee.selectedMonths.isEmpty();
    const bool hasShares = !annee.pourcentagesTranches.isEmpty();
    const bool showMonths = hasMonths || annee.modalitePaiement != AnneeForm::kTranche;
    const bool showTranches = hasShares || annee.modalitePaiement == AnneeForm::kTranche;

    auto *band = new QWidget(this);
    band->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(band);
    const int pad = m_compact ? tokens.spacing.md : tokens.spacing.lg;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(tokens.spacing.md);

    auto *heading = new QHBoxLayout();
    heading->setSpacing(tokens.spacing.sm);
    heading->addWidget(anneeIconLabel(QStringLiteral("wallet"), tokens.textSecondary, 18, band));
    auto *headingText = new QLabel(t("annees_card_payment_title"), band);
    headingText->setStyleSheet(StyleSheetBuilder().plain(QStringLiteral("font-weight:600;color:{textLabel};")).build());
    heading->addWidget(headingText, 1);
    // This looks at the stored data, not at the blocks shown. A year in tranche mode with months
    // but no shares displays two blocks yet does not get this chip.
    if (hasMonths && hasShares) {
        auto *chip = new QLabel(t("annees_card_two_modalities"), band);
        chip->setObjectName(QStringLiteral("annee_two_modalities"));
        chip->setStyleSheet(StyleSheetBuilder()
                                .plain(QStringLiteral("color:{primary};background:%1;border-radius:{radius.pill};padding:2px 10px;"
                                                      "font-size:{type.caption};font-weight:600;")
                                           .arg(anneeCss(anneeTint(tokens.primary, 0.10))))
                                .build());
        heading->addWidget(chip);
    }
    layout->addLayout(heading);

    // The casts give both branches the common type QBoxLayout, without which the conditional
    // expression would not compile. The blocks below are added the same way in either direction.
    QBoxLayout *blocks = m_sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout())
                                      : static_cast<QBoxLayout *>(new QVBoxLayout());
    blocks->setSpacing(tokens.spacing.md);
    if (showMonths) {
        const QColor blue = tokens.info;
        const QString subtitle = hasMonths ? AppTranslations::trParams(QStringLiteral("annees_card_months_count"),
                                                                       {{QStringLiteral("count"),
                                                                         QString::number(annee.selectedMonths.size())}})
                                           : t("annees_card_no_months");
        m_monthsBlock = modalityBlock(QStringLiteral("annee_months_block"), blue, QStringLiteral("calendar"),
                                      t("annees_card_by_month"), subtitle, monthsBreakdown(annee, blue));
        // Both blocks are added with stretch 1, so side by side they are given equal weight in the
        // row. The member is set only when the block is built.
        blocks->addWidget(m_monthsBlock, 1);
    }
    if (showTranches) {
        // The first palette colour is the base for this block and is handed on to
        // tranchesBreakdown(), so the frame matches the first segment of the bar.
        const QColor orange = SeriesPalette::at(0);
        const qint64 count = hasShares ? annee.pourcentagesTranches.size() : annee.nombreTranches;
        // The total is the plain sum of the stored shares and is shown as it is, without being
        // forced to 100: shares of 40 and 30 read "70 %". With no stored shares it stays 0 and the
        // estimated subtitle leaves it out.
        double total = 0;
        for (double p : annee.pourcentagesTranches)
            total += p;
        const QString subtitle =
            hasShares ? AppTranslations::trParams(QStringLiteral("annees_card_tranches_total"),
                                                  {{QStringLiteral("count"), QString::number(count)},
                                                   {QStringLiteral("total"), formatPercent(total)}})
                      : AppTranslations::trParams(QStringLiteral("annees_card_tranches_estimated"),
                                                  {{QStringLiteral("count"), QString::number(count)}});
        m_tranchesBlock = modalityBlock(QStringLiteral("annee_tranches_block"), orange, QStringLiteral("wallet"),
                                        t("annees_card_by_tranche"), subtitle, tranchesBreakdown(annee, orange));
        blocks->addWidget(m_tranchesBlock, 1);
    }
    layout->addLayout(blocks);
    return band;
}

// With iconOnly the label is dropped from the face but kept as the tooltip, so the button can
// still be identified. The button starts as a child of the card and moves to the action band when
// it is added to that band's layout.
QPushButton *AnneeCard::actionButton(const QString &objectName, const QColor &colour, const QString &icon,
                                     const QString &label, bool iconOnly)
{
    auto *button = new QPushButton(iconOnly ? QString() : label, this);
    button->setObjectName(objectName);
    button->setToolTip(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(icon, colour, 18));
    // The sheet carries full selectors instead of bare properties because it needs a separate
    // :hover rule, which raises the tint from 10% to 18%.
    button->setStyleSheet(StyleSheetBuilder()
                              .plain(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:{radius.md};"
                                                    "padding:8px 14px;font-weight:600;}"
                                                    "QPushButton:hover{background:%3;}")
                                         .arg(anneeCss(anneeTint(colour, 0.10)), anneeCss(colour),
                                              anneeCss(anneeTint(colour, 0.18))))
                              .build());
    return button;
}

// Works in three steps that depend on their order: build the permitted buttons, lay them out, then
// connect them. A button that is not permitted is not created at all, and the later steps
// recognise this by its null member.
QWidget *AnneeCard::actionBand(const Annee &annee, Rights rights)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("annee_actions"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(StyleSheetBuilder()
                            .rule(QStringLiteral("QWidget#annee_actions"),
                                  QStringLiteral("background:{surfaceMuted};border-top:1px solid {border};"
                                                 "border-bottom-left-radius:{radius.xl};border-bottom-right-radius:{radius.xl};"))
                            .build());
    // Activation needs the edit right and is not offered on the year that is already current.
    // Editing and deleting do not depend on that state.
    if (rights.edit && !annee.isCurrent)
        m_activate = actionButton(QStringLiteral("annee_action_activate"), tokens.accent, QStringLiteral("star"),
                                  t("annees_action_activate"), false);
    if (rights.edit)
        m_edit = actionButton(QStringLiteral("annee_action_edit"), tokens.primary, QStringLiteral("edit"),
                              t("common_edit"), false);
    // Delete shrinks to its icon in the compact card, which leaves the width of the row to the
    // labelled buttons.
    if (rights.remove)
        m_delete = actionButton(QStringLiteral("annee_action_delete"), tokens.error, QStringLiteral("trash"),
                                t("common_delete"), m_compact);
    const int pad = m_compact ? tokens.spacing.sm : tokens.spacing.md;
    if (m_compact) {
        auto *row = new QHBoxLayout(band);
        row->setContentsMargins(pad, pad, pad, pad);
        row->setSpacing(tokens.spacing.sm);
        // Activate and edit share the free width equally, and a missing one is skipped so the
        // other takes it all. Delete is added afterwards without stretch and so keeps its natural
        // width at the end of the row.
        for (QPushButton *b : {m_activate, m_edit})
            if (b) {
                b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                row->addWidget(b, 1);
            }
        if (m_delete)
            row->addWidget(m_delete);
        // With neither stretching button present, delete would have nothing to push it over. The
        // stretch inserted in front of it keeps it at the right edge.
        if (!m_activate && !m_edit)
            row->insertStretch(0, 1);
    } else {
        auto *flow = new FlowLayout(band, tokens.spacing.sm);
        // Aligns the buttons to the right, as the compact row does with its delete button.
        flow->setAlignRight(true);
        flow->setContentsMargins(pad, pad, pad, pad);
        for (QPushButton *b : {m_activate, m_edit, m_delete})
            if (b)
                flow->addWidget(b);
    }
    // Without any button the band would remain as an empty padded strip with a top border. The
    // explicit hide() also keeps it hidden when the card itself is shown.
    if (!m_activate && !m_edit && !m_delete)
        band->hide();
    // Each click is forwarded to a signal of the card, so the owner decides what happens,
    // including any confirmation. The null checks are required because connecting from a button
    // that was not built would fail with a warning.
    if (m_activate)
        connect(m_activate, &QPushButton::clicked, this, &AnneeCard::activateRequested);
    if (m_edit)
        connect(m_edit, &QPushButton::clicked, this, &AnneeCard::editRequested);
    if (m_delete)
        connect(m_delete, &QPushButton::clicked, this, &AnneeCard::deleteRequested);
    return band;
}

} // namespace app
