/*
 * Shows one payment from its form to its result: a step indicator, the form and the code panel on
 * the left, the status card on the right. The widgets are built once, apart from the method chips
 * and the detail rows, which are made anew when their data changes. Typed text is bound to fields
 * owned by the controller, so the buttons start its actions without passing values. The tab does
 * not listen to stateChanged: its owner calls refresh(), which reads the controller and sets
 * texts, visibility and enabled states.
 */
#include "app/modules/djomy/views/djomy_payment_tab.h"

#include "app/core/constants/djomy_palette.h"
#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/djomy/controllers/djomy_integration_controller.h"
#include "app/modules/djomy/utils/djomy_presentation.h"
#include "app/modules/djomy/widgets/djomy_widgets.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

namespace app {

namespace {

// The field is made without a parent and belongs to nobody until a layout takes it in, so each
// caller has to place it.
QLineEdit *djomyPaymentField(const QString &objectName, const QString &placeholder)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(false);
    return field;
}

// Adding the field to the box's layout makes the box its parent, so the caller keeps its pointer
// to the field but places the returned box. An empty help text adds no hint line at all, which
// leaves no gap under the field.
QWidget *djomyLabelled(const QString &label, QWidget *field, const QString &help = {})
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = DjomyWidgets::plainLabel(label, box);
    caption->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(caption);
    layout->addWidget(field);
    if (!help.isEmpty()) {
        auto *hint = DjomyWidgets::plainLabel(help, box);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("font-size:12px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText())));
        layout->addWidget(hint);
    }
    return box;
}

// The text is fixed here, unlike the page's own alerts, so callers keep just the frame and show or
// hide it.
QFrame *djomyInfoPanel(const QString &objectName, const QString &icon, const QString &text, const QColor &fill,
                       const QColor &ink)
{
    QLabel *message = nullptr;
    QFrame *panel = DjomyWidgets::alert(icon, fill, ink, &message);
    panel->setObjectName(objectName);
    message->setText(text);
    message->setStyleSheet(QStringLiteral("font-size:12px;"));
    return panel;
}

} // namespace

DjomyPaymentTab::DjomyPaymentTab(DjomyIntegrationController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("djomyPaymentTab"));
    // This is the stacked form for narrow widths. arrange() turns the same layout sideways, so the
    // two columns are never moved to another parent.
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(16);

    m_left = new QWidget(this);
    m_left->setObjectName(QStringLiteral("djomyPaymentLeft"));
    auto *left = new QVBoxLayout(m_left);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(16);

    // Step indicator.
    auto *steps = new QWidget(m_left);
    // Circles, labels and connectors are collected in lists in step order, because refreshSteps()
    // finds them by index. The circles' object names count from 1, so index 0 is djomyStep1.
    steps->setObjectName(QStringLiteral("djomyStepIndicator"));
    auto *stepRow = new QHBoxLayout(steps);
    stepRow->setContentsMargins(0, 0, 0, 0);
    const char *stepKeys[] = {"djomy_step_initiate", "djomy_step_otp", "djomy_step_result"};
    for (int i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        auto *circle = new QLabel(QString::number(i + 1), steps);
        circle->setObjectName(QStringLiteral("djomyStep%1").arg(i + 1));
        // The 32 pixel square goes with the 16 pixel corner radius set in refreshSteps(): half the
        // side makes a circle. Change both together.
        circle->setFixedSize(32, 32);
        circle->setAlignment(Qt::AlignCenter);
        auto *label = DjomyWidgets::plainLabel(t(stepKeys[i]), steps);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // Narrow windows cut the step names rather than widen the page.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(circle, 0, Qt::AlignHCenter);
        column->addWidget(label);
        stepRow->addLayout(column, 1);
        m_stepCircles << circle;
        m_stepLabels << label;
        // Three steps need two lines, so connector i joins step i to step i + 1 and none follows
        // the last.
        if (i < 2) {
            auto *line = new QFrame(steps);
            line->setFixedHeight(2);
            line->setMinimumWidth(24);
            stepRow->addWidget(line, 1, Qt::AlignTop);
            line->setContentsMargins(0, 15, 0, 0);
            m_connectors << line;
        }
    }
    left->addWidget(steps);
    left->addWidget(buildForm());
    // Built along with the form and kept, so refresh() can show it when a code is awaited without
    // rebuilding the column.
    m_otpPanel = buildOtpPanel();
    left->addWidget(m_otpPanel);
    left->addStretch(1);

    m_right = new QWidget(this);
    m_right->setObjectName(QStringLiteral("djomyPaymentRight"));
    auto *right = new QVBoxLayout(m_right);
    right->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *statusBody = nullptr;
    m_refresh = new QPushButton;
    m_refresh->setObjectName(QStringLiteral("djomyRefreshStatus"));
    m_refresh->setToolTip(t("djomy_refresh_status"));
    m_refresh->setFlat(true);
    AppIcons::setButtonIcon(m_refresh, QStringLiteral("refresh"), QStringLiteral("primary"), 18);
    // The badge starts with an empty status and is restyled later. It sits outside m_details,
    // which is emptied at each status refresh.
    m_badge = DjomyWidgets::statusBadge(QString());
    m_badge->setObjectName(QStringLiteral("djomyStatusBadge"));
    m_statusCard = DjomyWidgets::card(QStringLiteral("info"), t("djomy_payment_status"), &statusBody);
    m_statusCard->setObjectName(QStringLiteral("djomyStatusCard"));
    auto *badgeRow = new QHBoxLayout;
    badgeRow->addWidget(m_badge);
    badgeRow->addStretch(1);
    badgeRow->addWidget(m_refresh);
    statusBody->addLayout(badgeRow);
    // A layout of its own for the rows and banners lets refreshStatusCard() clear them and leave
    // the badge and the refresh button alone.
    m_details = new QVBoxLayout;
    m_details->setSpacing(6);
    statusBody->addLayout(m_details);
    right->addWidget(m_statusCard);
    right->addStretch(1);

    // The left column must stay at index 0 and the right one at index 1, since arrange() sets
    // their stretch by index.
    m_columns->addWidget(m_left);
    m_columns->addWidget(m_right);

    connect(m_refresh, &QPushButton::clicked, this, [this]() { m_controller.run(m_controller.refreshPaymentStatus()); });
    connect(&m_controller, &DjomyIntegrationController::methodsChanged, this, &DjomyPaymentTab::rebuildChips);
    // The chips have to exist before refresh() runs, as it marks the selected one. arrange() sets
    // a first direction from the present width, ahead of any resize event.
    rebuildChips();
    arrange(width());
    refresh();
}

QWidget *DjomyPaymentTab::buildForm()
{
    // The button is made before the card because card() takes it as an argument. refresh() shows
    // it only when there is a payment to leave behind.
    m_newPayment = new QPushButton(t("djomy_new_payment"));
    m_newPayment->setObjectName(QStringLiteral("djomyNewPayment"));
    m_newPayment->setFlat(true);
    AppIcons::setButtonIcon(m_newPayment, QStringLiteral("plus"), QStringLiteral("primary"), 16);
    connect(m_newPayment, &QPushButton::clicked, this, [this]() { m_controller.resetPaymentFlow(); });

    QVBoxLayout *body = nullptr;
    QFrame *card = DjomyWidgets::card(QStringLiteral("wallet"), t("djomy_payment_title"), &body, m_newPayment);
    card->setObjectName(QStringLiteral("djomyPaymentForm"));

    auto *method = DjomyWidgets::plainLabel(t("djomy_payment_method"), card);
    method->setStyleSheet(QStringLiteral("font-weight:600;"));
    body->addWidget(method);
    auto *help = DjomyWidgets::plainLabel(t("djomy_payment_method_help"), card);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("font-size:12px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText())));
    body->addWidget(help);
    // The chips live in their own holder with a flow layout, so rebuildChips() can replace them
    // and they wrap onto more lines when the form is narrow.
    m_chipsHolder = new QWidget(card);
    m_chipsHolder->setObjectName(QStringLiteral("djomyMethodChips"));
    m_chips = new FlowLayout(m_chipsHolder, 8);
    body->addWidget(m_chipsHolder);

    m_gatewayInfo = djomyInfoPanel(QStringLiteral("djomyGatewayInfo"), QStringLiteral("globe"),
                                   t("djomy_gateway_method_info"), DjomyPalette::gatewayFill(), DjomyPalette::gatewayText());
    body->addWidget(m_gatewayInfo);

    auto *amountRow = new QHBoxLayout;
    amountRow->setSpacing(12);
    // The figure is a placeholder, not a default: an untouched field stays empty.
    auto *amount = djomyPaymentField(QStringLiteral("djomyAmount"), QStringLiteral("15000"));
    // The hint steers an on-screen keyboard. It does not filter what a hardware keyboard types, so
    // the field's text is not certain to be a number.
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // createPayment() takes no arguments, so an input of this form reaches it through the
    // controller's field it is bound to. A new input needs the same binding.
    DjomyWidgets::bindField(amount, m_controller.amountField());
    auto *country = djomyPaymentField(QStringLiteral("djomyCountry"), QStringLiteral("GN"));
    country->setMaxLength(3);
    DjomyWidgets::bindField(country, m_controller.countryCodeField());
    // Typing "g" puts "G" in the field. textEdited reports the user's typing and not setText(), so
    // the correction does not call this slot again.
    connect(country, &QLineEdit::textEdited, this, [country](const QString &typed) {
        if (typed != typed.toUpper())
            country->setText(typed.toUpper());
    });
    QWidget *countryBox = djomyLabelled(t("djomy_country"), country);
    // The box is fixed rather than the field, so the caption is held to the same 90 pixels. The
    // amount takes the rest of the row through its stretch.
    countryBox->setFixedWidth(90);
    amountRow->addWidget(djomyLabelled(t("djomy_amount"), amount), 2);
    amountRow->addWidget(countryBox, 0);
    body->addLayout(amountRow);

    auto *payer = djomyPaymentField(QStringLiteral("djomyPayer"), QStringLiteral("622 00 00 00"));
    payer->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    DjomyWidgets::bindField(payer, m_controller.payerNumberField());
    body->addWidget(djomyLabelled(t("djomy_payer_number"), payer, t("djomy_payer_format_hint")));
    // Left empty here: refresh() fills it in and shows it when the controller's form of the number
    // differs from the typed one.
    m_preview = DjomyWidgets::plainLabel(QString(), card);
    m_preview->setObjectName(QStringLiteral("djomyPhonePreview"));
    m_preview->setWordWrap(true);
    m_preview->setStyleSheet(QStringLiteral("font-size:12px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText())));
    body->addWidget(m_preview);

    // This panel and the gateway one above take turns: refresh() shows this one when the chosen
    // method is not gateway-only and the other when it is.
    m_sandboxInfo = djomyInfoPanel(QStringLiteral("djomySandboxInfo"), QStringLiteral("info"), t("djomy_otp_sandbox_info"),
                                   DjomyPalette::infoFill(), DjomyPalette::status(QStringLiteral("INFO")));
    body->addWidget(m_sandboxInfo);

    auto *description = djomyPaymentField(QStringLiteral("djomyDescription"), QString());
    DjomyWidgets::bindField(description, m_controller.descriptionField());
    body->addWidget(djomyLabelled(t("djomy_description"), description));
    auto *reference = djomyPaymentField(QStringLiteral("djomyReference"), QString());
    DjomyWidgets::bindField(reference, m_controller.referenceField());
    body->addWidget(djomyLabelled(t("djomy_reference"), reference));

    // One button serves both kinds of method. The text and icon given here last until refresh()
    // sets those that fit the selected method.
    m_create = DjomyWidgets::filledButton(QStringLiteral("send"), t("djomy_initiate_payment"));
    m_create->setObjectName(QStringLiteral("djomyCreateButton"));
    connect(m_create, &QPushButton::clicked, this, [this]() { m_controller.run(m_controller.createPayment()); });
    body->addWidget(m_create);
    return card;
}

// Returns the panel without placing it or setting its visibility. Its code field is bound to the
// controller like the form's fields, so confirmOtp() needs no argument.
QWidget *DjomyPaymentTab::buildOtpPanel()
{
    QVBoxLayout *body = nullptr;
    QFrame *panel = DjomyWidgets::tintedBox(DjomyPalette::otpFill(), DjomyPalette::otpAccent(), &body);
    panel->setObjectName(QStringLiteral("djomyOtpPanel"));
    auto *title = DjomyWidgets::plainLabel(t("djomy_otp_title"), panel);
    title->setStyleSheet(QStringLiteral("font-weight:700; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::otpAccent())));
    body->addWidget(title);
    auto *help = DjomyWidgets::plainLabel(t("djomy_otp_help"), panel);
    help->setWordWrap(true);
    body->addWidget(help);
    auto *code = djomyPaymentField(QStringLiteral("djomyOtpCode"), QStringLiteral("• • • • • •"));
    // At most 8 characters are taken in, although the placeholder shows six dots, so the dots do
    // not set the length.
    code->setMaxLength(8);
    code->setAlignment(Qt::AlignCenter);
    code->setStyleSheet(QStringLiteral("font-size:24px; font-weight:700; letter-spacing:8px; background:white;"));
    DjomyWidgets::bindField(code, m_controller.otpField());
    body->addWidget(djomyLabelled(t("djomy_otp_code"), code));
    m_confirm = DjomyWidgets::filledButton(QStringLiteral("check"), t("djomy_confirm_otp"), DjomyPalette::otpAccent());
    m_confirm->setObjectName(QStringLiteral("djomyConfirmOtp"));
    connect(m_confirm, &QPushButton::clicked, this, [this]() { m_controller.run(m_controller.confirmOtp()); });
    body->addWidget(m_confirm);
    return panel;
}

// Makes one chip for each method the controller offers now. Checked state and borders are left to
// refresh(), which knows the selected method.
void DjomyPaymentTab::rebuildChips()
{
    DjomyWidgets::clearLayout(m_chips);
    for (const QString &code : m_controller.selectablePaymentMethods()) {
        auto *chip = new QToolButton(m_chipsHolder);
        chip->setObjectName(QStringLiteral("djomyMethod_") + code);
        chip->setCheckable(true);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QString text = DjomyPresentation::methodLabel(code);
        // The badge text becomes part of the chip's caption, so the caption cannot be used to find
        // the method again. The code is kept as a property below for that.
        if (m_controller.methodIsGatewayOnly(code))
            text += QStringLiteral("  ·  ") + t("djomy_gateway_badge");
        chip->setText(text);
        const QColor color = DjomyPresentation::methodColor(code);
        chip->setIcon(AppIcons::icon(DjomyPresentation::methodIcon(code), color, 14));
        chip->setProperty("djomyCode", code);
        // The code is captured by value because the loop's reference is gone by the time of a
        // click. A checkable button flips itself when pressed, so refresh() then sets all chips
        // from selectedMethod(), which leaves at most the selected one checked.
        connect(chip, &QToolButton::clicked, this, [this, code]() {
            m_controller.selectPaymentMethod(code);
            refresh();
        });
        m_chips->addWidget(chip);
    }
}

// The width comes from the event and is that of the whole tab, not of a column, so switching the
// direction does not feed back into the choice.
void DjomyPaymentTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void DjomyPaymentTab::arrange(int width)
{
    const bool two = ResponsiveLayout::fitsTwoColumns(width);
    // Most resize steps do not cross the limit and end here without disturbing the layout. The
    // direction is compared as well as the flag, so a flag that happens to match cannot hide a
    // layout that still points the other way.
    if (two == m_twoColumns && m_columns->direction() == (two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_twoColumns = two;
    m_columns->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side the columns share the width 3 to 2. At 1000 pixels, less the spacing of 16,
    // that is about 590 and 394 if their minimum sizes allow it. Stacked, a stretch of 0 leaves
    // the heights to the contents.
    m_columns->setStretch(0, two ? 3 : 0);
    m_columns->setStretch(1, two ? 2 : 0);
}

void DjomyPaymentTab::refreshSteps()
{
    const int step = m_controller.paymentStep();
    // Step 0 gives no ticks and step 1 lit. Step 1 ticks the first circle and lights the second.
    // Step 2 ticks two and lights the third, which never gets a tick because its entry is fixed to
    // false.
    const bool done[] = {step >= 1, step >= 2, false};
    const bool active[] = {true, step >= 1, step >= 2};
    for (int i = 0; i < 3; ++i) {
        QString circle;
        QString label;
        // A finished step is also marked active in the arrays, so the test for done has to come
        // first. Otherwise the first circle would show its number for good.
        if (done[i]) {
            m_stepCircles[i]->setText(QStringLiteral("✓"));
            circle = QStringLiteral("background:%1; color:white; border-radius:16px; font-weight:700;")
                         .arg(StyleSheetBuilder::css(DjomyPalette::doneStep()));
            label = QStringLiteral("font-size:11px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::doneStep()));
        } else if (active[i]) {
            m_stepCircles[i]->setText(QString::number(i + 1));
            circle = StyleSheetBuilder::themed(QStringLiteral("background:{primary}; color:white; border-radius:16px; font-weight:700;"));
            label = StyleSheetBuilder::themed(QStringLiteral("font-size:11px; font-weight:600; color:{primary};"));
        } else {
            // The number is written back here and in the branch above because a circle may still
            // carry the tick of an earlier payment after a reset.
            m_stepCircles[i]->setText(QString::number(i + 1));
            circle = QStringLiteral("background:%1; color:%2; border-radius:16px;")
                         .arg(StyleSheetBuilder::css(DjomyPalette::boxBorder()), StyleSheetBuilder::css(DjomyPalette::mutedText()));
            label = QStringLiteral("font-size:11px; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::mutedText()));
        }
        m_stepCircles[i]->setStyleSheet(circle);
        m_stepCircles[i]->setProperty("djomyDone", done[i]);
        m_stepCircles[i]->setProperty("djomyActive", active[i]);
        m_stepLabels[i]->setStyleSheet(label);
    }
    // A connector takes the colour of the step on its left: it lights up once that step is done.
    // done[2] has no line after it and is not read here.
    for (int i = 0; i < 2; ++i) {
        m_connectors[i]->setStyleSheet(done[i] ? StyleSheetBuilder::themed(QStringLiteral("background:{primary};"))
                                               : QStringLiteral("background:%1;").arg(StyleSheetBuilder::css(DjomyPalette::boxBorder())));
    }
}

// Brings the right column in line with the last payment: badge, refresh button, detail rows and
// then a help box or a banner, depending on the status.
void DjomyPaymentTab::refreshStatusCard()
{
    const std::optional<QVariantMap> &payment = m_controller.lastPayment();
    // Hiding the column takes it out of the layout, so the form gets the full width when there is
    // no payment. The return below leaves old rows in place but hidden; they are cleared when a
    // payment is shown again.
    m_right->setVisible(payment.has_value());
    if (!payment)
        return;
    // Upper case lets the comparisons below match whatever case the status arrives in.
    const QString status = payment->value(QStringLiteral("status")).toString().toUpper();
    DjomyWidgets::restyleBadge(m_badge, status);
    // Disabled while a check is running, so a second press cannot start another one.
    m_refresh->setEnabled(!m_controller.isRefreshingStatus());
    DjomyWidgets::clearLayout(m_details);
    // One line of the detail list: the translation key of its label, the key in the payment and
    // how its value is turned into text.
    struct Row {
        const char *label;
        const char *key;
        int kind; // 0 text, 1 method, 2 amount
    };
    // The order here is the order on screen. The payment key also ends the row's object name, so
    // each key should appear once.
    const Row rows[] = {{"djomy_transaction_id", "transaction_id", 0},   {"djomy_reference", "merchant_payment_reference", 0},
                        {"djomy_payment_method", "payment_method", 1},   {"djomy_amount", "amount", 2},
                        {"djomy_paid_amount", "paid_amount", 2},         {"djomy_payer_number", "payer_number", 0},
                        {"djomy_provider_reference", "provider_reference", 0}, {"djomy_fees", "fees", 2}};
    for (const Row &row : rows) {
        const QVariant value = payment->value(QString::fromLatin1(row.key));
        // Values the payment does not have get no row. A numeric 0 is neither invalid nor null, so
        // zero fees pass this test.
        if (!value.isValid() || value.isNull())
            continue;
        QString shown = value.toString();
        // A method code is turned into its label from the string, while an amount is formatted
        // from the variant itself and not from the text made above.
        if (row.kind == 1)
            shown = DjomyPresentation::methodLabel(shown);
        else if (row.kind == 2)
            shown = DjomyPresentation::formatAmount(value);
        // Tested again after formatting, since a value that is present can still come out as an
        // empty text and would leave a label with nothing beside it.
        if (shown.isEmpty())
            continue;
        QWidget *line = DjomyWidgets::detailRow(t(row.label), shown);
        line->setObjectName(QStringLiteral("djomyDetail_") + QString::fromLatin1(row.key));
        m_details->addWidget(line);
    }
    // Only FAILED and SUCCESS add something under the rows. For any other status the badge and the
    // rows are all there is.
    if (status == QLatin1String("FAILED")) {
        QVBoxLayout *body = nullptr;
        QFrame *help = DjomyWidgets::tintedBox(DjomyPalette::errorFill(), DjomyPalette::errorText(), &body);
        help->setObjectName(QStringLiteral("djomyFailedHelp"));
        auto *title = DjomyWidgets::plainLabel(t("djomy_failed_title"), help);
        title->setStyleSheet(QStringLiteral("font-weight:700; color:%1;").arg(StyleSheetBuilder::css(DjomyPalette::errorText())));
        body->addWidget(title);
        auto *explanation = DjomyWidgets::plainLabel(t("djomy_failed_explanation"), help);
        explanation->setWordWrap(true);
        body->addWidget(explanation);
        for (const char *tip : {"djomy_failed_tip_1", "djomy_failed_tip_2", "djomy_failed_tip_3"}) {
            auto *line = DjomyWidgets::plainLabel(QStringLiteral("• ") + t(tip), help);
            line->setWordWrap(true);
            line->setStyleSheet(QStringLiteral("font-size:12px;"));
            body->addWidget(line);
        }
        // The provider's reference is repeated here, next to the advice, although it may already
        // have a row above. A missing or null one adds no line.
        const QVariant reference = payment->value(QStringLiteral("provider_reference"));
        if (reference.isValid() && !reference.isNull()) {
            auto *line = DjomyWidgets::plainLabel(t("djomy_provider_reference") + QStringLiteral(": ") + reference.toString(), help);
            line->setObjectName(QStringLiteral("djomyFailedReference"));
            line->setStyleSheet(QStringLiteral("font-size:11px; font-family:monospace;"));
            body->addWidget(line);
        }
        m_details->addWidget(help);
    } else if (status == QLatin1String("SUCCESS")) {
        QLabel *message = nullptr;
        QFrame *banner = DjomyWidgets::alert(QStringLiteral("check"), DjomyPalette::successFill(), DjomyPalette::successText(), &message);
        banner->setObjectName(QStringLiteral("djomySuccessBanner"));
        message->setText(t("djomy_payment_success"));
        m_details->addWidget(banner);
    }
}

// Can be called at any time after construction and as often as needed: it sets each state outright
// and does not depend on the previous one. It never makes chips, it only restyles those present.
void DjomyPaymentTab::refresh()
{
    refreshSteps();
    const QString selected = m_controller.selectedMethod();
    for (int i = 0; i < m_chips->count(); ++i) {
        // The cast gives null for an item that holds no tool button, and such an item is passed
        // over.
        auto *chip = qobject_cast<QToolButton *>(m_chips->itemAt(i)->widget());
        if (!chip)
            continue;
        // The code comes from the property set in rebuildChips(), which ties the chip to the
        // method without relying on its position.
        const QString code = chip->property("djomyCode").toString();
        const bool on = code == selected;
        chip->setChecked(on);
        const QColor color = DjomyPresentation::methodColor(code);
        // The fill is the method's colour at 15 percent, written as numbers to carry the opacity,
        // and the border is the same colour in full. Pure red gives rgba(255,0,0,0.15). Each arg()
        // fills the lowest marker left, so the order of the calls matters.
        chip->setStyleSheet(on ? QStringLiteral("QToolButton{background:rgba(%1,%2,%3,0.15); border:1.5px solid %4;"
                                                " border-radius:16px; padding:6px 10px;}")
                                     .arg(color.red()).arg(color.green()).arg(color.blue()).arg(StyleSheetBuilder::css(color))
                               : QStringLiteral("QToolButton{background:transparent; border:1px solid %1; border-radius:16px;"
                                                " padding:6px 10px;}")
                                     .arg(StyleSheetBuilder::css(DjomyPalette::boxBorder())));
    }
    const bool gateway = m_controller.selectedMethodIsGatewayOnly();
    m_gatewayInfo->setVisible(gateway);
    m_sandboxInfo->setVisible(!gateway);
    const QString preview = m_controller.normalizedPhonePreview();
    // The preview appears when it tells the user something new. If " 622000000 " is typed and the
    // result is "622000000", trimming makes the two equal and the line stays hidden.
    const bool showPreview = !preview.isEmpty() && preview != m_controller.payerInput().trimmed();
    m_preview->setVisible(showPreview);
    if (showPreview)
        m_preview->setText(QStringLiteral("→ ") + t("djomy_phone_normalized") + QStringLiteral(": ") + preview);
    m_newPayment->setVisible(m_controller.lastPayment().has_value());
    // Without the right to configure, both action buttons are disabled, but the form and the
    // status can still be read.
    const bool allowed = m_controller.canConfigure();
    // The idle text and icon follow the method: opening the portal for a gateway-only one, sending
    // the payment for the others.
    DjomyWidgets::setBusy(m_create, m_controller.isCreatingPayment(), t("djomy_creating"),
                          gateway ? t("djomy_open_portal") : t("djomy_initiate_payment"),
                          gateway ? QStringLiteral("globe") : QStringLiteral("send"));
    // This has to follow setBusy(), which also works on the button's state. In the other order the
    // button could be enabled again for a user who is not allowed to press it.
    if (!allowed)
        m_create->setEnabled(false);
    // The whole panel comes and goes with the wait for a code. The confirm button is still updated
    // while hidden, so it is right when the panel appears.
    m_otpPanel->setVisible(m_controller.awaitingOtp());
    DjomyWidgets::setBusy(m_confirm, m_controller.isConfirmingOtp(), t("djomy_confirming_otp"), t("djomy_confirm_otp"),
                          QStringLiteral("check"));
    if (!allowed)
        m_confirm->setEnabled(false);
    refreshStatusCard();
}

} // namespace app
