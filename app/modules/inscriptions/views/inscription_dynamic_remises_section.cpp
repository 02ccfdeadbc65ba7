/*
 * Draws one collapsible card whose widgets are created once by build() and then only updated.
 * refresh() is the single place that derives what shows from three sources: m_inputs, m_expanded
 * and the text of m_field. A keystroke goes through onEdited() into the owner's controller, a
 * segment click goes to the owner's callback, and the owner answers with setInputs(), which ends
 * in refresh(). The controller's textChanged signal is followed too, so text set from outside
 * reaches the field. eventFilter() adds the header click and the focus outline.
 */
#include "app/modules/inscriptions/views/inscription_dynamic_remises_section.h"

#include "app/core/constants/inscription_panel_palette.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_panel_style.h"
#include "app/services/inscriptions/inscription_remise_helper.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/text_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace app {

namespace {

// These two words are compared with Inputs::remiseType and handed to onRemiseTypeChanged, so they
// must stay equal to what the owner stores. In onEdited() and refresh() a type other than
// kPourcentage behaves as the amount mode.
const QString kPourcentage = QStringLiteral("pourcentage");
const QString kMontant = QStringLiteral("montant");

// Only what the mode accepts: digits, and "." and "," for a percentage.
QString acceptedOnly(const QString &text, bool percentage)
{
    // Characters are dropped, not rejected as a whole, so a pasted "1 500" becomes "1500". The
    // comparison is with ASCII digits only, which leaves out other scripts' digits that
    // QChar::isDigit() would accept. Several marks can pass in percentage mode: "1.2.3" stays as
    // typed and typedValue() then reads it as 0.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (percentage && (c == QLatin1Char('.') || c == QLatin1Char(','))))
            out.append(c);
    }
    return out;
}

// Builds a discount pill owned by its parent. refresh() deletes and recreates these on each pass,
// so no pointer to a chip may be kept elsewhere.
QWidget *remiseChip(const QString &label, qint64 amount, const QColor &color, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("remise_chip"));
    // The id selector limits the border and background to the chip itself. QLabel derives from
    // QFrame, so a plain QFrame rule would also frame the two texts and the icon.
    chip->setStyleSheet(QStringLiteral("#remise_chip{background:%1;border:1px solid %2;border-radius:8px;}"
                                       "QLabel{color:%3;font-size:12px;background:transparent;}")
                            .arg(InscriptionPanelStyle::tint(color, 0.08), InscriptionPanelStyle::tint(color, 0.25),
                                 InscriptionPanelStyle::css(InscriptionPanelPalette::darkShade(color))));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(4);
    row->addWidget(InscriptionPanelStyle::icon(QStringLiteral("sparkles"), color, 14, chip));
    row->addWidget(InscriptionPanelStyle::text(label + QStringLiteral(": "), chip));
    auto *value = InscriptionPanelStyle::text(InscriptionAmountFormats::panelGnf(double(amount)), chip,
                                              QStringLiteral("remise_chip_amount"));
    // Only the weight is set here; the colour and size still come from the chip's QLabel rule,
    // because Qt style sheets cascade from parent to child.
    value->setStyleSheet(QStringLiteral("font-weight:700;"));
    row->addWidget(value);
    return chip;
}

} // namespace

InscriptionDynamicRemisesSection::InscriptionDynamicRemisesSection(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("inscription_remises_section"));
    build();
    // build() has to come first, since setInputs() writes to m_field and ends in refresh(), which
    // touches nearly all the widgets. The argument is a copy of m_inputs, so passing the member to
    // a method that overwrites it works.
    setInputs(m_inputs);
}

// A missing discount counts as 0, and only a strictly positive one makes the section "automatic".
// With remiseAnnuelle unset and remiseFamille at 50000 the result is true; with both at 0 it is
// false. refresh() uses the result for the badge and for the chips.
bool InscriptionDynamicRemisesSection::hasAutomaticRemises(const std::optional<FraisDetail> &frais)
{
    if (!frais)
        return false;
    return frais->remiseAnnuelle.value_or(0) > 0 || frais->remiseFamille.value_or(0) > 0;
}

bool InscriptionDynamicRemisesSection::isTypedNonZero(const QString &text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    compact = compact.trimmed();
    if (compact.isEmpty() || compact == QLatin1String("0"))
        return false;
    bool ok = false;
    const double value = compact.toDouble(&ok);
    return !ok || value != 0;
}

// "12,5" becomes "12.5" and gives 12.5, while "1 00" gives 100. refresh() compares the result with
// 100 for the error line; the amount in the caption comes from InscriptionRemiseHelper, not from
// here.
double InscriptionDynamicRemisesSection::typedValue(const QString &text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    compact.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = compact.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// An unchanged state returns early and spares a full refresh(), which would rebuild the chips and
// the style sheets.
void InscriptionDynamicRemisesSection::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    refresh();
}

// Runs once, from the constructor. Whatever depends on the inputs, such as icons, suffix,
// placeholder and visibility, is left to refresh(); only fixed texts and theme colours are set
// here. Those theme colours are therefore not updated by a later refresh().
void InscriptionDynamicRemisesSection::build()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("remises_card"));
    card->setStyleSheet(QStringLiteral("#remises_card{background:%1;border:1px solid %2;border-radius:12px;}")
                            .arg(InscriptionPanelStyle::css(tokens.surface), InscriptionPanelStyle::css(tokens.border)));
    column->addWidget(card);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(14, 10, 14, 12);
    inner->setSpacing(10);

    m_header = new QWidget(card);
    m_header->setObjectName(QStringLiteral("remises_header"));
    m_header->setCursor(Qt::PointingHandCursor);
    // A plain QWidget has no clicked signal, so the header's mouse releases are caught in
    // eventFilter().
    m_header->installEventFilter(this);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    m_icon = new QLabel(m_header);
    m_icon->setFixedSize(20, 20);
    headerRow->addWidget(m_icon);
    m_title = InscriptionPanelStyle::text(t("inscription_discount_section"), m_header, QStringLiteral("remises_title"));
    m_title->setStyleSheet(QStringLiteral("font-weight:700;font-size:14px;color:%1;")
                               .arg(InscriptionPanelStyle::css(tokens.textPrimary)));
    headerRow->addWidget(m_title, 1);
    m_badge = InscriptionPanelStyle::text(t("inscription_discount_applied"), m_header, QStringLiteral("remises_badge"));
    headerRow->addWidget(m_badge);
    m_chevron = new QLabel(m_header);
    m_chevron->setFixedSize(20, 20);
    headerRow->addWidget(m_chevron);
    inner->addWidget(m_header);

    m_body = new QWidget(card);
    m_body->setObjectName(QStringLiteral("remises_body"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    m_chips = new QWidget(m_body);
    m_chips->setObjectName(QStringLiteral("remises_chips"));
    // Created with m_chips as parent, the layout installs itself there; refresh() finds it again
    // through m_chips->layout() and relies on it being present.
    new FlowLayout(m_chips, 8);
    body->addWidget(m_chips);

    m_typeCaption = InscriptionPanelStyle::text(t("inscription_discount_type_label"), m_body);
    m_typeCaption->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    body->addWidget(m_typeCaption);
    auto *segments = new QWidget(m_body);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_amountSegment = new QPushButton(t("inscription_discount_type_amount"), segments);
    m_amountSegment->setObjectName(QStringLiteral("remises_type_montant"));
    m_percentSegment = new QPushButton(t("inscription_discount_type_percent"), segments);
    m_percentSegment->setObjectName(QStringLiteral("remises_type_pourcentage"));
    for (QPushButton *segment : {m_amountSegment, m_percentSegment}) {
        segment->setCursor(Qt::PointingHandCursor);
        segmentRow->addWidget(segment, 1);
    }
    // The click doesn't store the new type. It reports it, and m_inputs.remiseType moves only when
    // the owner sends new inputs. The comparison keeps a click on the already selected segment
    // from being reported as a change. The final refresh() redraws both segments from the type
    // that m_inputs holds by then.
    connect(m_amountSegment, &QPushButton::clicked, this, [this]() {
        if (m_inputs.remiseType != kMontant && m_inputs.onRemiseTypeChanged)
            m_inputs.onRemiseTypeChanged(kMontant);
        refresh();
    });
    connect(m_percentSegment, &QPushButton::clicked, this, [this]() {
        if (m_inputs.remiseType != kPourcentage && m_inputs.onRemiseTypeChanged)
            m_inputs.onRemiseTypeChanged(kPourcentage);
        refresh();
    });
    body->addWidget(segments);

    m_fieldLabel = InscriptionPanelStyle::text(t("inscription_discount_tuition_extra"), m_body);
    m_fieldLabel->setStyleSheet(QStringLiteral("font-size:12px;font-weight:600;color:%1;")
                                    .arg(InscriptionPanelStyle::css(tokens.textLabel)));
    body->addWidget(m_fieldLabel);
    auto *fieldBox = new QFrame(m_body);
    fieldBox->setObjectName(QStringLiteral("remises_field_box"));
    auto *fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(10, 0, 10, 0);
    fieldRow->setSpacing(6);
    m_field = new QLineEdit(fieldBox);
    m_field->setObjectName(QStringLiteral("remises_field"));
    m_field->setAccessibleName(t("inscription_discount_tuition_extra"));
    fieldRow->addWidget(m_field, 1);
    m_suffix = InscriptionPanelStyle::text(QString(), fieldBox, QStringLiteral("remises_suffix"));
    fieldRow->addWidget(m_suffix);
    body->addWidget(fieldBox);
    // textEdited fires only for the user's own edits, not for setText(). With textChanged instead,
    // each text written by setInputs() or by the controller link would come back through
    // onEdited() and be reported to the owner as typing.
    connect(m_field, &QLineEdit::textEdited, this, &InscriptionDynamicRemisesSection::onEdited);
    // Lets eventFilter() see the focus arrive and leave, since the visible outline belongs to the
    // surrounding box and not to the line edit.
    m_field->installEventFilter(this);

    m_caption = InscriptionPanelStyle::text(QString(), m_body, QStringLiteral("remises_caption"));
    m_caption->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::css(tokens.textSecondary)));
    body->addWidget(m_caption);
    // The wording is fixed; refresh() only shows or hides this line.
    m_error = InscriptionPanelStyle::text(t("inscription_discount_percent_max"), m_body, QStringLiteral("remises_error"));
    m_error->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(InscriptionPanelStyle::css(tokens.error)));
    m_error->setWordWrap(true);
    body->addWidget(m_error);
    m_note = InscriptionPanelStyle::text(t("inscription_discount_calculate_first"), m_body, QStringLiteral("remises_note"));
    m_note->setStyleSheet(QStringLiteral("font-size:11px;font-style:italic;color:%1;")
                              .arg(InscriptionPanelStyle::css(tokens.textMuted)));
    m_note->setWordWrap(true);
    body->addWidget(m_note);
    inner->addWidget(m_body);
}

void InscriptionDynamicRemisesSection::setInputs(Inputs inputs)
{
    // The link must be tested as well as the pointer. On the constructor's call both pointers are
    // equal, yet nothing is connected, and without the second test the controller would never be
    // followed. The comparison has to precede the move below, which overwrites the old pointer.
    const bool sameController = inputs.remiseController == m_inputs.remiseController && m_textLink;
    m_inputs = std::move(inputs);
    if (!sameController) {
        // Drops the link to the former controller, whose later changes would otherwise still
        // overwrite the field. On the first call the link is empty and disconnecting it does
        // nothing.
        QObject::disconnect(m_textLink);
        if (m_inputs.remiseController) {
            // Text set by the owner (a default discount, a reset) shows here.
            m_textLink = connect(m_inputs.remiseController, &TextController::textChanged, this,
                                 [this](const QString &text) {
                                     // Text that came from this field is already equal when it
                                     // returns from the controller. Skipping setText() then
                                     // preserves the cursor, which setText() would send to the end
                                     // in the middle of typing.
                                     if (m_field->text() != text)
                                         m_field->setText(text);
                                     refresh();
                                 });
        }
    }
    // Connecting doesn't replay the current text, so it is copied once here. Without a controller
    // the field is emptied.
    const QString text = m_inputs.remiseController ? m_inputs.remiseController->text() : QString();
    if (m_field->text() != text)
        m_field->setText(text);
    refresh();
}

// Filters the edit, stores it, then reports it. The order matters: the controller must hold the
// accepted text before onRemiseTextChanged runs, because that callback carries no argument and the
// owner has to read the text from the controller.
void InscriptionDynamicRemisesSection::onEdited(const QString &typed)
{
    const bool percentage = m_inputs.remiseType == kPourcentage;
    const QString accepted = acceptedOnly(typed, percentage);
    if (accepted != typed) {
        // setText() moves the cursor to the end, so its place is computed beforehand by stepping
        // back over the removed characters. Typing "a" inside "125" gives "12a5" with the cursor
        // at 3; one character goes, so it lands at 2. The bound covers a result outside the
        // accepted text.
        const int cursor = m_field->cursorPosition() - int(typed.size() - accepted.size());
        m_field->setText(accepted);
        m_field->setCursorPosition(qBound(0, cursor, int(accepted.size())));
    }
    if (m_inputs.remiseController)
        m_inputs.remiseController->setText(accepted);
    if (m_inputs.onRemiseTextChanged)
        m_inputs.onRemiseTextChanged();
    refresh();
}

// Recomputes the whole display and reports nothing to the owner, so it can be called after any
// change. It reads the text from m_field, which callers must therefore have brought up to date
// first.
void InscriptionDynamicRemisesSection::refresh()
{
    const ThemeTokens &tokens = ThemeTokens::current();
    const QColor accent = InscriptionPanelStyle::accentOr(m_inputs.accentColor);
    const std::optional<FraisDetail> &frais = m_inputs.fraisScolarite;
    const QString text = m_field->text();
    const bool automatic = hasAutomaticRemises(frais);
    const bool percentage = m_inputs.remiseType == kPourcentage;

    m_icon->setPixmap(AppIcons::pixmap(QStringLiteral("tag"), accent, 20, devicePixelRatioF()));
    m_chevron->setPixmap(AppIcons::pixmap(m_expanded ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                          tokens.textSecondary, 20, devicePixelRatioF()));
    // The badge stands in for the hidden content, so it shows only while collapsed, for an
    // automatic discount or a non-zero typed one.
    m_badge->setVisible(!m_expanded && (automatic || isTypedNonZero(text)));
    m_badge->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:2px 8px;"
                                          "font-size:11px;font-weight:600;")
                               .arg(InscriptionPanelStyle::css(accent), InscriptionPanelStyle::tint(accent, 0.10)));
    m_body->setVisible(m_expanded);

    // Chips follow the last computation.
    auto *flow = m_chips->layout();
    // takeAt() hands the item over to the caller, and deleting a layout item doesn't delete its
    // widget, so both are deleted. The widget goes first because it is reached through the item.
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (automatic) {
        // Each discount is tested again because one of them is enough for "automatic". A value
        // above 0 also proves the optional is set, which the dereference below needs.
        if (frais->remiseAnnuelle.value_or(0) > 0)
            flow->addWidget(remiseChip(t("config_remise_annuelle"), *frais->remiseAnnuelle,
                                       InscriptionPanelPalette::remiseAnnuelle(), m_chips));
        if (frais->remiseFamille.value_or(0) > 0)
            flow->addWidget(remiseChip(t("config_remise_famille"), *frais->remiseFamille,
                                       InscriptionPanelPalette::remiseFamille(), m_chips));
    }
    m_chips->setVisible(automatic);

    const QString segmentStyle = QStringLiteral(
        "QPushButton{padding:8px 10px;border:1px solid %1;background:%2;color:%3;font-weight:600;}"
        "QPushButton[selected=\"true\"]{background:%4;color:%5;border-color:%5;}");
    for (QPushButton *segment : {m_amountSegment, m_percentSegment}) {
        // Comparing two booleans serves both buttons: in amount mode percentage is false, so the
        // amount segment gives false == false, selected, and the percent segment gives true ==
        // false, not selected.
        const bool selected = (segment == m_percentSegment) == percentage;
        // The property is set before the style sheet, so that applying the sheet matches the
        // [selected="true"] rule against the new value.
        segment->setProperty("selected", selected);
        segment->setStyleSheet(segmentStyle.arg(InscriptionPanelStyle::css(tokens.border),
                                                InscriptionPanelStyle::css(tokens.surface),
                                                InscriptionPanelStyle::css(tokens.textSecondary),
                                                InscriptionPanelStyle::tint(accent, 0.12),
                                                InscriptionPanelStyle::css(accent)));
    }
    m_amountSegment->setIcon(AppIcons::icon(QStringLiteral("wallet"), percentage ? tokens.textSecondary : accent));
    m_percentSegment->setIcon(AppIcons::icon(QStringLiteral("hash"), percentage ? accent : tokens.textSecondary));

    m_suffix->setText(percentage ? QStringLiteral("%") : QStringLiteral("GNF"));
    m_field->setInputMethodHints(percentage ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    const qint64 defaut = frais ? frais->remiseNormaleDefaut.value_or(0) : 0;
    // The default is suggested only in amount mode, as it is an amount in GNF; a percentage, or a
    // default below 1, gets "0". It is a placeholder and never enters the text sent to the owner.
    m_field->setPlaceholderText(!percentage && defaut >= 1
                                    ? t("inscription_discount_tuition_default") + QStringLiteral(": ")
                                          + InscriptionAmountFormats::panelGnf(double(defaut))
                                    : QStringLiteral("0"));
    // The parent of m_field is the box made in build(), for which no member is kept. Moving the
    // field into another container would style the wrong widget, here and in eventFilter().
    m_field->parentWidget()->setStyleSheet(
        QStringLiteral("#remises_field_box{background:%1;border:1px solid %2;border-radius:10px;}"
                       "#remises_field_box[focused=\"true\"]{border:1.5px solid %3;}"
                       "QLineEdit{border:none;background:transparent;padding:9px 0;font-size:14px;}")
            .arg(InscriptionPanelStyle::css(tokens.inputFill), InscriptionPanelStyle::css(tokens.border),
                 InscriptionPanelStyle::css(accent)));

    const std::optional<double> base = frais ? frais->montant : std::nullopt;
    // The typed text is resolved against the tuition amount, which may be absent. The result feeds
    // the caption alone and is shown only for a percentage that comes to more than 0.
    const qint64 resolved = InscriptionRemiseHelper::resolveMontantGnf(base, m_inputs.remiseType, text);
    const bool showCaption = percentage && resolved > 0;
    m_caption->setText(showCaption ? t("inscription_discount_percent_equals") + QLatin1Char(' ')
                                         + InscriptionAmountFormats::panelGnf(double(resolved))
                                   : QString());
    m_caption->setVisible(showCaption);
    // Exactly 100 is accepted, while "100,5" reads as 100.5 and shows the line. It is a message
    // only: the text has already gone to the owner unchanged.
    m_error->setVisible(percentage && typedValue(text) > 100);
    m_note->setVisible(!frais.has_value());
}

// Focus events are observed and passed on, so the line edit still handles them; a header click is
// consumed.
bool InscriptionDynamicRemisesSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The box is outlined in the accent colour while the field has the focus.
        QWidget *box = m_field->parentWidget();
        box->setProperty("focused", event->type() == QEvent::FocusIn);
        // Changing a dynamic property doesn't restyle a widget by itself. Unpolishing and
        // polishing again makes the [focused="true"] rule take effect.
        box->style()->unpolish(box);
        box->style()->polish(box);
    }
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Acting on the release, and only inside the header, lets the user cancel by dragging away
        // before letting go.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint())) {
            m_expanded = !m_expanded;
            refresh();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app
