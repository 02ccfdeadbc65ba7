/*
 * Shows, inside one card, how far a Djomy payment for an enrolment has come: offline notice,
 * method choice, pending transaction or collected payment. The state belongs to the payment
 * object; the section keeps only what it needs to avoid needless redrawing. The constructor builds
 * the views once, and refresh() then picks the one to show and fills it from the payment object's
 * getters. A click starts a task on that object through run(), and its djomyStateChanged signal
 * leads back to refresh(). Connectivity changes take the same way in, while typing in the payer
 * field updates just the choice view.
 */
#include "app/modules/inscriptions/views/inscription_djomy_section.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/modules/inscriptions/views/inscription_fees_presentation.h"
#include "app/modules/inscriptions/views/inscription_fees_widgets.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/djomy_api_detector.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

using W = InscriptionFeesWidgets;

// Looks the text up at the moment of the call. Texts set while the views are built therefore stay
// as they were then, while those set in the refresh methods are looked up again on each pass.
QString djomySectionTr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The frame both button faces share; the caller styles it.
QPushButton *djomySectionButton(const QString &objectName)
{
    // The button has no parent yet; the caller has to put it into a layout, which gives it one.
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    W::letShrink(button);
    return button;
}

// The outer parentheses make arg() work on the joined style sheet, not on its last piece. %1 is
// the normal background and %2 the same colour at 45% opacity for the disabled state.
QPushButton *djomySectionFilled(const QString &objectName, const QColor &fill)
{
    auto *button = djomySectionButton(objectName);
    button->setStyleSheet((QStringLiteral("QPushButton{background:%1; color:white; border:none; border-radius:10px; font-weight:600; padding:8px 12px;}QPushButton:disabled{background:%2; color:") + W::css(W::greyShade(50)) + QStringLiteral(";}"))
                              .arg(StyleSheetBuilder::css(fill), W::rgba(fill, 0.45)));
    return button;
}

// One colour serves text and border: arg() replaces both occurrences of %1 with the same value.
// The disabled rule has to name the border colour too, or a disabled button would keep its
// coloured frame.
QPushButton *djomySectionOutlined(const QString &objectName, const QColor &ink)
{
    auto *button = djomySectionButton(objectName);
    button->setStyleSheet((QStringLiteral("QPushButton{background:white; color:%1; border:1px solid %1; border-radius:10px; font-weight:600; padding:8px 12px;}QPushButton:disabled{color:") + W::css(W::greyShade(500)) + QStringLiteral("; border-color:") + W::css(W::greyShade(400)) + QStringLiteral(";}"))
                              .arg(StyleSheetBuilder::css(ink)));
    return button;
}

// One of the section's views: a column without margins, its layout
// returned through `layout`.
QWidget *djomySectionView(const QString &objectName, QVBoxLayout **layout)
{
    // The view starts without a parent and gets one when the constructor adds it to the card's
    // body layout. The layout handed back belongs to the view, so the caller must not delete it.
    auto *view = new QWidget;
    view->setObjectName(objectName);
    *layout = new QVBoxLayout(view);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(10);
    return view;
}

// An info row added to `layout`; returns its value label, named `objectName`.
QLabel *djomySectionInfoRow(QVBoxLayout *layout, const char *key, const char *objectName)
{
    // The row is created with an empty value that a refresh method fills in later. The label is
    // found by the name infoRow() gives it and renamed afterwards, so the lookup has to come
    // first; a row without an info_value label would break here.
    QWidget *row = W::infoRow(djomySectionTr(key), QString());
    auto *value = row->findChild<QLabel *>(QStringLiteral("info_value"));
    value->setObjectName(QString::fromLatin1(objectName));
    layout->addWidget(row);
    return value;
}

// A grey help line of `fontSize` px.
QString djomySectionHelpStyle(const char *fontSize)
{
    // The size is passed as text so that a fraction such as "11.5" goes into the style sheet
    // unchanged.
    return QStringLiteral("color:") + W::css(W::greyShade(600)) + QStringLiteral("; font-size:")
           + QString::fromLatin1(fontSize) + QStringLiteral("px;");
}

// Puts one notice into `slot`, replacing the one there.
void djomySectionSetNotice(QVBoxLayout *slot, const W::Family &family, const QString &icon, const QString &text,
                           const QString &objectName)
{
    // Emptying the slot first keeps it at one notice at most. The slot must already sit in a
    // widget's layout, because that is where the new notice gets its parent.
    W::clearLayout(slot);
    QFrame *notice = W::notice(family, icon, text);
    // The name goes into a property and the accessible name, not into the object name, since the
    // notice's style sheet selects its frame by object name and renaming would lose the look.
    notice->setProperty("noticeName", objectName);
    notice->setAccessibleName(objectName);
    slot->addWidget(notice);
    // Comes after addWidget() on purpose: shown before it had a parent, the frame would open as a
    // window of its own. The explicit call is there because a child added to a parent already on
    // screen does not appear at once.
    notice->setVisible(true);
}

} // namespace

// Builds the card and its four views, then connects, then calls refresh() for the first state;
// refresh() touches the views, so it can't run earlier. The payment object is held by reference
// and must outlive the section.
InscriptionDjomySection::InscriptionDjomySection(InscriptionDjomyPaymentMixin &payment, const QColor &accentColor,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_payment(payment)
    , m_accent(accentColor)
{
    setObjectName(QStringLiteral("inscription_djomy_section"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 0);
    outer->setSpacing(0);

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("djomy_card"));
    m_card->setStyleSheet(QStringLiteral("QFrame#djomy_card{background:white; border:1px solid %1; border-radius:14px;}")
                              .arg(W::rgba(m_accent, 0.25)));
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(buildHeader());

    auto *body = new QWidget(m_card);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(14, 14, 14, 14);
    bodyLayout->setSpacing(0);

    m_offline = W::notice(W::orange(), QStringLiteral("wifi-off"), djomySectionTr("scolarite_djomy_offline"));
    m_offline->setObjectName(QStringLiteral("djomy_offline"));
    // The notice has just been renamed, so the selector in its style sheet must be renamed with
    // it; otherwise the rule would no longer match and the frame would lose its background and
    // border.
    m_offline->setStyleSheet(m_offline->styleSheet().replace(QStringLiteral("QFrame#inscription_notice"),
                                                              QStringLiteral("QFrame#djomy_offline")));
    m_choice = buildChoiceView();
    m_pending = buildPendingView();
    m_collected = buildCollectedView();
    // The cast gives the list a single element type, which the loop needs. Hiding each view
    // explicitly keeps it hidden when the section itself is shown, until refresh() turns one on.
    for (QWidget *view : {static_cast<QWidget *>(m_offline), m_choice, m_pending, m_collected}) {
        view->hide();
        bodyLayout->addWidget(view);
    }
    cardLayout->addWidget(body);
    outer->addWidget(m_card);

    connect(&m_payment, &InscriptionDjomyPaymentMixin::djomyStateChanged, this, &InscriptionDjomySection::refresh);
    // A keystroke in the payer field only needs the choice view, so this skips the choice of view
    // and the connectivity check that refresh() makes.
    connect(&m_payment.djomyPayerPhoneController(), &TextController::textChanged, this, [this]() { refreshChoice(); });
    refresh();
}

// The header repeats the card's 14 px radius on its top corners because a style sheet does not
// clip children to a rounded parent; square corners would stick out over the card's border. The
// gradient runs from the accent at 85% opacity, top left, to the full accent, bottom right.
QWidget *InscriptionDjomySection::buildHeader()
{
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("djomy_header"));
    header->setStyleSheet(
        QStringLiteral("QFrame#djomy_header{border-top-left-radius:14px; border-top-right-radius:14px;"
                       " background:qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);}"
                       "QLabel{background:transparent; border:none;}")
            .arg(W::rgba(m_accent, 0.85), StyleSheetBuilder::css(m_accent)));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto *iconBox = new QLabel(header);
    iconBox->setFixedSize(36, 36);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setPixmap(AppIcons::pixmap(QStringLiteral("smartphone"), Qt::white, 20));
    iconBox->setStyleSheet(QStringLiteral("background:rgba(255,255,255,0.2); border-radius:8px;"));
    row->addWidget(iconBox);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = W::plainLabel(djomySectionTr("scolarite_djomy_title"), header);
    title->setStyleSheet(QStringLiteral("color:white; font-weight:700; font-size:15px;"));
    auto *subtitle = W::plainLabel(djomySectionTr("scolarite_djomy_subtitle"), header);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color:rgba(255,255,255,0.9); font-size:12px;"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return header;
}

// Builds the parts once and leaves open whatever depends on the state: captions, hint, amount, the
// collect button's text and icon, and the chips are filled by refreshChoice(). The two slots are
// empty layouts that hold the place where a notice may come and go.
QWidget *InscriptionDjomySection::buildChoiceView()
{
    QVBoxLayout *layout = nullptr;
    QWidget *view = djomySectionView(QStringLiteral("djomy_choice"), &layout);

    auto *caption = W::plainLabel(djomySectionTr("djomy_payment_method"), view);
    caption->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(caption);
    m_chipsHolder = new QWidget(view);
    m_chips = new FlowLayout(m_chipsHolder, 8);
    m_chips->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chipsHolder);

    m_hintSlot = new QVBoxLayout;
    m_hintSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_hintSlot);

    m_payerCaption = W::plainLabel(QString(), view);
    m_payerCaption->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(m_payerCaption);
    m_payer = new QLineEdit(view);
    m_payer->setObjectName(QStringLiteral("djomy_payer"));
    // This only steers on-screen keyboards. The validator below is what refuses other characters.
    m_payer->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Limits the characters, not the form: "+12 34", "++" and an empty field all pass, while a
    // letter is refused as it is typed. Text set by code is not checked by a validator.
    m_payer->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+ ]*")), m_payer));
    m_payer->setMinimumHeight(38);
    // Ties the field to the payment object's text controller, the same one whose textChanged
    // signal the constructor connects to refreshChoice().
    W::bindField(m_payer, m_payment.djomyPayerPhoneController());
    layout->addWidget(m_payer);
    m_payerHint = W::plainLabel(QString(), view);
    m_payerHint->setWordWrap(true);
    // Caps the hint at two lines of the font in force here plus 4 px: a line spacing of 15 gives
    // 34. A longer text is cut rather than pushing the rest of the view down.
    m_payerHint->setMaximumHeight(m_payerHint->fontMetrics().lineSpacing() * 2 + 4);
    m_payerHint->setStyleSheet(djomySectionHelpStyle("12"));
    layout->addWidget(m_payerHint);

    auto *amountBox = new QFrame(view);
    amountBox->setObjectName(QStringLiteral("djomy_amount_box"));
    // QLabel derives from QFrame, so a plain QFrame rule would draw the border round the labels
    // inside as well. Selecting by object name keeps it to the box.
    amountBox->setStyleSheet(QStringLiteral("QFrame#djomy_amount_box{background:%1; border:1px solid %2; border-radius:10px;}"
                                            "QLabel{background:transparent; border:none;}")
                                 .arg(W::rgba(W::deepOrange().base, 0.06), W::rgba(W::deepOrange().base, 0.25)));
    auto *amountRow = new QHBoxLayout(amountBox);
    amountRow->setContentsMargins(12, 10, 12, 10);
    auto *amountIcon = new QLabel(amountBox);
    amountIcon->setPixmap(AppIcons::pixmap(QStringLiteral("wallet"), W::deepOrange().dark, 18));
    amountRow->addWidget(amountIcon);
    auto *amountCaption = W::plainLabel(djomySectionTr("scolarite_djomy_amount_to_collect"), amountBox);
    amountCaption->setWordWrap(true);
    amountRow->addWidget(amountCaption, 1);
    m_amount = W::plainLabel(QString(), amountBox);
    m_amount->setObjectName(QStringLiteral("djomy_amount"));
    m_amount->setStyleSheet(QStringLiteral("font-weight:700; color:%1;").arg(StyleSheetBuilder::css(W::deepOrange().dark)));
    amountRow->addWidget(m_amount);
    layout->addWidget(amountBox);

    m_choiceMessageSlot = new QVBoxLayout;
    m_choiceMessageSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_choiceMessageSlot);

    m_collect = djomySectionFilled(QStringLiteral("djomy_collect"), W::deepOrange().base);
    // Calling the payment method creates the task, and QCoro runs it up to its first suspension
    // before run() is even entered. The payer number is not passed, as the field is bound to the
    // payment object's controller.
    connect(m_collect, &QPushButton::clicked, this, [this]() { run(m_payment.initiateDjomyPayment()); });
    layout->addWidget(m_collect);
    m_parentLink = djomySectionOutlined(QStringLiteral("djomy_parent_link"), W::deepOrange().base);
    m_parentLink->setText(djomySectionTr("scolarite_djomy_generate_parent_link"));
    m_parentLink->setIcon(AppIcons::icon(QStringLiteral("send"), W::deepOrange().base, 18));
    connect(m_parentLink, &QPushButton::clicked, this,
            [this]() { run(m_payment.generateDjomyPaymentLinkForParent()); });
    layout->addWidget(m_parentLink);
    auto *help = W::plainLabel(djomySectionTr("scolarite_djomy_generate_parent_link_help"), view);
    help->setWordWrap(true);
    help->setStyleSheet(djomySectionHelpStyle("11.5"));
    layout->addWidget(help);
    return view;
}

// Holds two alternative blocks, the one-time code and the link, of which refreshPending() shows
// exactly one. Notice, transaction rows and the abandon button are common to both.
QWidget *InscriptionDjomySection::buildPendingView()
{
    QVBoxLayout *layout = nullptr;
    QWidget *view = djomySectionView(QStringLiteral("djomy_pending"), &layout);

    // The last argument hands back the notice's text label, so refreshPending() can change the
    // text without rebuilding the frame.
    layout->addWidget(W::notice(W::orange(), QStringLiteral("clock"), QString(), &m_pendingNotice));
    m_pendingNotice->setObjectName(QStringLiteral("djomy_pending_notice"));

    m_pendingTransaction = djomySectionInfoRow(layout, "djomy_transaction_id", "djomy_pending_transaction");
    m_pendingMethod = djomySectionInfoRow(layout, "djomy_payment_method", "djomy_pending_method");
    m_pendingAmount = djomySectionInfoRow(layout, "scolarite_djomy_amount_to_collect", "djomy_pending_amount");

    m_pollingNotice = W::notice(W::blue(), QStringLiteral("refresh"), djomySectionTr("scolarite_djomy_auto_refresh_hint"));
    m_pollingNotice->setObjectName(QStringLiteral("djomy_polling_notice"));
    layout->addWidget(m_pollingNotice);

    // The one-time code.
    m_otpBlock = new QWidget(view);
    m_otpBlock->setObjectName(QStringLiteral("djomy_otp_block"));
    auto *otp = new QVBoxLayout(m_otpBlock);
    otp->setContentsMargins(0, 0, 0, 0);
    otp->setSpacing(8);
    auto *divider = new QFrame(m_otpBlock);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet((QStringLiteral("color:") + W::css(W::greyShade(300)) + QStringLiteral(";")));
    otp->addWidget(divider);
    auto *otpTitle = W::plainLabel(djomySectionTr("djomy_otp_title"), m_otpBlock);
    otpTitle->setStyleSheet(QStringLiteral("font-weight:700;"));
    otp->addWidget(otpTitle);
    auto *otpHelp = W::plainLabel(djomySectionTr("djomy_otp_help"), m_otpBlock);
    otpHelp->setWordWrap(true);
    otpHelp->setStyleSheet(djomySectionHelpStyle("12"));
    otp->addWidget(otpHelp);
    auto *otpCaption = W::plainLabel(djomySectionTr("djomy_otp_code"), m_otpBlock);
    otp->addWidget(otpCaption);
    m_otp = new QLineEdit(m_otpBlock);
    m_otp->setObjectName(QStringLiteral("djomy_otp"));
    // As with the payer field, the input hint is for on-screen keyboards and the validator does
    // the refusing. Neither sets a length, and an empty code passes as well.
    m_otp->setInputMethodHints(Qt::ImhDigitsOnly);
    m_otp->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_otp));
    m_otp->addAction(AppIcons::icon(QStringLiteral("lock"), W::greyShade(600), 18), QLineEdit::LeadingPosition);
    m_otp->setMinimumHeight(38);
    // The confirm button's call carries no code; what is typed reaches the payment object through
    // this binding.
    W::bindField(m_otp, m_payment.djomyOtpController());
    otp->addWidget(m_otp);
    auto *otpRow = new QHBoxLayout;
    m_confirmOtp = djomySectionFilled(QStringLiteral("djomy_confirm_otp"), W::green().base);
    connect(m_confirmOtp, &QPushButton::clicked, this, [this]() { run(m_payment.confirmDjomyOtp()); });
    otpRow->addWidget(m_confirmOtp, 1);
    m_otpRefresh = new QToolButton(m_otpBlock);
    m_otpRefresh->setObjectName(QStringLiteral("djomy_otp_refresh"));
    m_otpRefresh->setToolTip(djomySectionTr("djomy_refresh_status"));
    m_otpRefresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), m_accent, 20));
    m_otpRefresh->setMinimumSize(40, 40);
    connect(m_otpRefresh, &QToolButton::clicked, this, [this]() { run(m_payment.refreshDjomyStatus(false)); });
    otpRow->addWidget(m_otpRefresh);
    otp->addLayout(otpRow);
    layout->addWidget(m_otpBlock);

    // The hosted page or the parent link.
    m_linkBlock = new QWidget(view);
    auto *link = new QVBoxLayout(m_linkBlock);
    link->setContentsMargins(0, 0, 0, 0);
    link->setSpacing(8);
    // Copy and share sit in a widget of their own, not just in a layout, so that one setVisible()
    // call hides both and the space they take.
    m_shareRow = new QWidget(m_linkBlock);
    auto *shareRow = new QHBoxLayout(m_shareRow);
    shareRow->setContentsMargins(0, 0, 0, 0);
    m_copyLink = djomySectionOutlined(QStringLiteral("djomy_copy_link"), W::deepOrange().base);
    m_copyLink->setText(djomySectionTr("scolarite_djomy_copy_link"));
    m_copyLink->setIcon(AppIcons::icon(QStringLiteral("notes"), W::deepOrange().base, 18));
    connect(m_copyLink, &QPushButton::clicked, this, [this]() { run(m_payment.copyDjomyPaymentLink()); });
    m_shareLink = djomySectionFilled(QStringLiteral("djomy_share_link"), W::deepOrange().base);
    m_shareLink->setText(djomySectionTr("scolarite_djomy_share_link"));
    m_shareLink->setIcon(AppIcons::icon(QStringLiteral("upload"), Qt::white, 18));
    connect(m_shareLink, &QPushButton::clicked, this, [this]() { run(m_payment.shareDjomyPaymentLink()); });
    shareRow->addWidget(m_copyLink, 1);
    shareRow->addWidget(m_shareLink, 1);
    link->addWidget(m_shareRow);
    m_openLink = djomySectionFilled(QStringLiteral("djomy_open_link"), W::deepOrange().dark);
    m_openLink->setIcon(AppIcons::icon(QStringLiteral("globe"), Qt::white, 18));
    connect(m_openLink, &QPushButton::clicked, this, [this]() { run(m_payment.openDjomyPaymentPortal()); });
    link->addWidget(m_openLink);
    m_refreshStatus = djomySectionOutlined(QStringLiteral("djomy_refresh_status"), m_accent);
    connect(m_refreshStatus, &QPushButton::clicked, this, [this]() { run(m_payment.refreshDjomyStatus(false)); });
    link->addWidget(m_refreshStatus);
    layout->addWidget(m_linkBlock);

    m_abandon = new QPushButton(view);
    m_abandon->setObjectName(QStringLiteral("djomy_abandon"));
    m_abandon->setFlat(true);
    m_abandon->setCursor(Qt::PointingHandCursor);
    m_abandon->setText(djomySectionTr("scolarite_djomy_abandon"));
    m_abandon->setIcon(AppIcons::icon(QStringLiteral("close"), W::greyShade(700), 16));
    m_abandon->setStyleSheet((QStringLiteral("QPushButton{border:none; color:") + W::css(W::greyShade(700)) + QStringLiteral("; padding:6px 8px;}QPushButton:disabled{color:") + W::css(W::greyShade(400)) + QStringLiteral(";}")));
    // Called directly, not through run(), as there is no task to wait for. The handler does not
    // redraw either: the view changes at the next refresh() that finds the transaction no longer
    // pending.
    connect(m_abandon, &QPushButton::clicked, this, [this]() { m_payment.resetDjomyCollection(); });
    layout->addWidget(m_abandon, 0, Qt::AlignRight);
    return view;
}

// Only the green notice has its final text here; refreshCollected() fills the three rows each time
// the view is chosen.
QWidget *InscriptionDjomySection::buildCollectedView()
{
    QVBoxLayout *layout = nullptr;
    QWidget *view = djomySectionView(QStringLiteral("djomy_collected"), &layout);
    layout->addWidget(W::notice(W::green(), QStringLiteral("check"), djomySectionTr("scolarite_djomy_collected")));
    m_paidAmount = djomySectionInfoRow(layout, "djomy_paid_amount", "djomy_paid_amount");
    m_paidTransaction = djomySectionInfoRow(layout, "djomy_transaction_id", "djomy_paid_transaction");
    m_paidMethod = djomySectionInfoRow(layout, "djomy_payment_method", "djomy_paid_method");
    return view;
}

// Chooses the view from scratch on each call, so it can be called at any time and in any state.
// The tests go by priority: a selected API that is not Djomy hides the section, being offline
// outranks the payment's state, and collected outranks pending. With a collected payment and no
// connection, for example, the offline notice shows, and the collected view returns once the
// connection does.
void InscriptionDjomySection::refresh()
{
    View next = View::Hidden;
    if (isDjomyApiMap(m_payment.selectedApiExterneInscriptionMap())) {
        // Connectivity is only looked at when Djomy is selected, so the section starts listening
        // to the service at the first such refresh.
        if (readOfflineStatus())
            next = View::Offline;
        else if (m_payment.isDjomyCollected())
            next = View::Collected;
        else if (m_payment.djomyTransactionPending())
            next = View::Pending;
        else
            next = View::Choice;
    }
    // Has to be stored before the switch below, because refreshChoice() returns at once unless
    // m_view is already Choice.
    m_view = next;
    setVisible(next != View::Hidden);
    m_offline->setVisible(next == View::Offline);
    m_collected->setVisible(next == View::Collected);
    m_pending->setVisible(next == View::Pending);
    m_choice->setVisible(next == View::Choice);
    // Only the view being shown is filled; the others catch up when they are chosen. Hidden and
    // Offline need nothing, as the offline text is fixed when it is built.
    switch (next) {
    case View::Choice:
        refreshChoice();
        break;
    case View::Pending:
        refreshPending();
        break;
    case View::Collected:
        refreshCollected();
        break;
    default:
        break;
    }
}

// Recreates the method chips only when the codes, the selection or the enabled state differ from
// the last build. This matters because refreshChoice() calls it on each keystroke in the payer
// field, which would otherwise replace the buttons every time.
void InscriptionDjomySection::rebuildChips()
{
    const QStringList codes = m_payment.djomyAvailableMethods();
    const QString selected = m_payment.djomySelectedMethod();
    const bool enabled = !m_payment.djomyInitiating();
    // The count test forces a build while the layout is empty, as on the first call. Labels are
    // not compared, so a label that changes under the same code does not show until something else
    // triggers a rebuild.
    if (codes == m_chipCodes && selected == m_chipSelected && enabled == m_chipsEnabled && m_chips->count() > 0)
        return;
    m_chipCodes = codes;
    m_chipSelected = selected;
    m_chipsEnabled = enabled;
    W::clearLayout(m_chips);
    // The chips are locked while a payment is being created. The object name carries the code, so
    // "OM" gives djomy_chip_OM.
    for (const QString &code : codes) {
        auto *chip = new QPushButton(m_payment.djomyMethodLabel(code), m_chipsHolder);
        chip->setObjectName(QStringLiteral("djomy_chip_") + code);
        const bool isSelected = code == selected;
        chip->setProperty("selected", isSelected);
        chip->setEnabled(enabled);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            isSelected ? QStringLiteral("QPushButton{background:%1; color:%2; font-weight:700; border:1px solid %3;"
                                        " border-radius:16px; padding:6px 12px;}")
                             .arg(W::rgba(m_accent, 0.15), StyleSheetBuilder::css(W::deepOrange().dark),
                                  W::rgba(m_accent, 0.4))
                       : (QStringLiteral("QPushButton{background:") + W::css(W::greyShade(100)) + QStringLiteral("; color:") + W::css(W::greyShade(800)) + QStringLiteral("; border:1px solid ") + W::css(W::greyShade(300)) + QStringLiteral("; border-radius:16px; padding:6px 12px;}QPushButton:disabled{color:") + W::css(W::greyShade(500)) + QStringLiteral(";}")));
        // The code is captured by value, because the loop's reference is gone by the time of a
        // click. Clearing m_chipCodes makes the comparison in rebuildChips() fail, so the chips
        // are redrawn from the controller's selection even if it kept the old one. If the change
        // already emitted djomyStateChanged, the chips are rebuilt there and the refresh() here
        // finds them up to date.
        connect(chip, &QPushButton::clicked, this, [this, code]() {
            // The chip keeps showing the controller's choice.
            m_chipCodes.clear();
            m_payment.onDjomyMethodChanged(code);
            refresh();
        });
        m_chips->addWidget(chip);
        chip->setVisible(true);
    }
    // The rows the chips take depend on the width: tell the layout above.
    m_chipsHolder->updateGeometry();
}

// Updates the choice view in place and replaces a notice only when its remembered key has changed.
// The guard is needed because a change of the payer text calls this whichever view is showing.
void InscriptionDjomySection::refreshChoice()
{
    if (!m_choice || m_view != View::Choice)
        return;
    rebuildChips();
    // Upper case lets the comparisons with CARD, PAYCARD and OM below ignore how the code is
    // written.
    const QString method = m_payment.djomySelectedMethod().toUpper();

    const std::optional<QString> hint = m_payment.djomySandboxHint();
    // The method is part of the key because it decides colour and icon: the hint "Test" gives
    // "OM|Test" and then "CARD|Test", so a change of method redraws the notice though the text is
    // the same. No hint gives an empty key, which a present but empty hint never does.
    const QString hintKey = hint ? method + QLatin1Char('|') + *hint : QString();
    if (hintKey != m_hintShown) {
        m_hintShown = hintKey;
        W::clearLayout(m_hintSlot);
        if (hint) {
            djomySectionSetNotice(m_hintSlot, method == QLatin1String("OM") ? W::orange() : W::blue(),
                                  method == QLatin1String("CARD") ? QStringLiteral("wallet") : QStringLiteral("info"),
                                  *hint, QStringLiteral("djomy_hint"));
        }
    }

    const bool initiating = m_payment.djomyInitiating();
    m_payer->setEnabled(!initiating);
    // The number field serves every method; only its caption, hint and icon change. CARD has a
    // caption and icon of its own but shares the general format hint, and methods other than CARD
    // and PAYCARD take the general texts.
    if (method == QLatin1String("CARD")) {
        m_payerCaption->setText(djomySectionTr("scolarite_djomy_card_phone"));
    } else if (method == QLatin1String("PAYCARD")) {
        m_payerCaption->setText(djomySectionTr("scolarite_djomy_paycard_account"));
    } else {
        m_payerCaption->setText(djomySectionTr("djomy_payer_number"));
    }
    m_payerHint->setText(method == QLatin1String("PAYCARD") ? djomySectionTr("scolarite_djomy_paycard_account_hint")
                                                            : djomySectionTr("djomy_payer_format_hint"));
    const QString payerIcon = method == QLatin1String("CARD")      ? QStringLiteral("phone")
                              : method == QLatin1String("PAYCARD") ? QStringLiteral("wallet")
                                                                   : QStringLiteral("smartphone");
    // The icon's name is kept as a property of the field, so the action is swapped only when the
    // icon really changes. The property is unset at first, which makes the first pass add the
    // icon.
    if (m_payer->property("iconName").toString() != payerIcon) {
        // The list is a copy, so removing actions does not disturb the loop. It takes in every
        // action on the field, so one added for another purpose would go at the next change of
        // icon.
        const auto actions = m_payer->actions();
        for (QAction *action : actions) {
            m_payer->removeAction(action);
            // removeAction() only detaches the action from the field; without this it would live
            // on as the field's child, one more for each change of icon.
            action->deleteLater();
        }
        m_payer->addAction(AppIcons::icon(payerIcon, W::greyShade(600), 18), QLineEdit::LeadingPosition);
        m_payer->setProperty("iconName", payerIcon);
    }

    const double amount = m_payment.djomyAmountToCollect();
    m_amount->setText(amountText(amount));

    const QString message = m_payment.djomyMessage().trimmed();
    const bool failed = m_payment.djomyTransactionFailed();
    // The prefix records the kind of message: if "Timeout" comes first as information and then as
    // a failure, the key goes from "I|Timeout" to "F|Timeout" and the notice turns red. A message
    // of blanks only has been trimmed to nothing and clears the slot.
    const QString messageKey = message.isEmpty() ? QString() : (failed ? QStringLiteral("F|") : QStringLiteral("I|")) + message;
    if (messageKey != m_choiceMessageShown) {
        m_choiceMessageShown = messageKey;
        W::clearLayout(m_choiceMessageSlot);
        if (!message.isEmpty()) {
            djomySectionSetNotice(m_choiceMessageSlot, failed ? W::red() : W::orange(),
                                  failed ? QStringLiteral("alert-circle") : QStringLiteral("info"), message,
                                  QStringLiteral("djomy_message"));
        }
    }

    // Both start buttons need an amount above zero and no creation under way. The payer number is
    // not looked at here, so an empty one leaves them enabled.
    const bool canStart = !initiating && amount > 0;
    m_collect->setEnabled(canStart);
    m_parentLink->setEnabled(canStart);
    QString collectText;
    QString collectIcon;
    // The order matters: creating outranks a failure, and a failure outranks the card text. Only
    // the first case sets an icon; the rest take theirs from the method below, so a failed CARD
    // payment shows the retry text with the wallet icon.
    if (initiating) {
        collectText = djomySectionTr("djomy_creating");
        collectIcon = QStringLiteral("clock");
    } else if (failed) {
        collectText = djomySectionTr("scolarite_djomy_retry");
    } else if (method == QLatin1String("CARD")) {
        collectText = djomySectionTr("scolarite_djomy_collect_card");
    } else {
        collectText = djomySectionTr("scolarite_djomy_collect");
    }
    if (collectIcon.isEmpty())
        collectIcon = method == QLatin1String("CARD") ? QStringLiteral("wallet") : QStringLiteral("send");
    m_collect->setText(collectText);
    m_collect->setIcon(AppIcons::icon(collectIcon, Qt::white, 18));
}

// Fills the pending view and switches between its two blocks. Only the controls of the visible
// block are updated, which is enough because each change of block passes through here.
void InscriptionDjomySection::refreshPending()
{
    const QString message = m_payment.djomyMessage().trimmed();
    const bool parentLink = m_payment.djomyParentLinkMode();
    const bool awaitingOtp = m_payment.djomyAwaitingOtp();
    const QString method = m_payment.djomySelectedMethod();
    QString text = message;
    // A message from the payment object wins over the standard texts. Among those the one-time
    // code comes first, then the parent link, then the card, so a parent link with CARD still
    // selected shows the parent link's text.
    if (text.isEmpty()) {
        if (awaitingOtp)
            text = djomySectionTr("djomy_payment_pending_otp");
        else if (parentLink)
            text = djomySectionTr("scolarite_djomy_parent_link_pending");
        else if (method.toUpper() == QLatin1String("CARD"))
            text = djomySectionTr("scolarite_djomy_card_pending");
        else
            text = djomySectionTr("djomy_status_pending");
    }
    m_pendingNotice->setText(text);
    // The dash stands for a transaction without an id; an id that is present but empty is shown as
    // it is.
    m_pendingTransaction->setText(m_payment.djomyTransactionId().value_or(QStringLiteral("—")));
    // With a parent link the method row names the link itself, whatever method is still selected.
    m_pendingMethod->setText(parentLink ? djomySectionTr("scolarite_djomy_parent_link_method")
                                        : m_payment.djomyMethodLabel(method));
    m_pendingAmount->setText(amountText(m_payment.djomyAmountToCollect()));
    m_pollingNotice->setVisible(m_payment.djomyAutoRefreshActive());

    const bool verifying = m_payment.djomyVerifying();
    const bool confirming = m_payment.djomyConfirmingOtp();
    m_otpBlock->setVisible(awaitingOtp);
    m_linkBlock->setVisible(!awaitingOtp);
    if (awaitingOtp) {
        // Confirming locks the field and its button, while the status button depends only on
        // verifying; the status can thus still be asked for during a confirmation.
        m_otp->setEnabled(!confirming);
        m_confirmOtp->setEnabled(!confirming);
        m_confirmOtp->setText(confirming ? djomySectionTr("djomy_confirming_otp") : djomySectionTr("djomy_confirm_otp"));
        m_confirmOtp->setIcon(AppIcons::icon(confirming ? QStringLiteral("clock") : QStringLiteral("check"), Qt::white, 18));
        m_otpRefresh->setEnabled(!verifying);
        m_otpRefresh->setIcon(AppIcons::icon(verifying ? QStringLiteral("clock") : QStringLiteral("refresh"), m_accent, 20));
    } else {
        // Copy and share need a link and parent mode, while the open button needs only the link. A
        // link outside parent mode therefore shows just the open button, with the portal text,
        // above the status button, which stays visible in any case.
        const bool shareable = m_payment.djomyHasShareableLink();
        m_shareRow->setVisible(shareable && parentLink);
        m_openLink->setVisible(shareable);
        m_openLink->setEnabled(!verifying);
        m_openLink->setText(parentLink ? djomySectionTr("scolarite_djomy_open_parent_link")
                                       : djomySectionTr("scolarite_djomy_reopen_portal"));
        m_refreshStatus->setEnabled(!verifying);
        m_refreshStatus->setText(verifying ? djomySectionTr("djomy_verifying") : djomySectionTr("djomy_refresh_status"));
        m_refreshStatus->setIcon(AppIcons::icon(verifying ? QStringLiteral("clock") : QStringLiteral("refresh"), m_accent, 18));
    }
    // Locked during a confirmation or a status check, so this button can't reset the collection
    // while an answer is awaited.
    m_abandon->setEnabled(!confirming && !verifying);
}

// Reads the amount from the transaction's own data, not from the amount to collect that the
// pending view shows. Without transaction data the rows are filled from an empty map: the id
// becomes a dash and the method comes from the current selection.
void InscriptionDjomySection::refreshCollected()
{
    const QVariantMap transaction = m_payment.djomyTransactionData().value_or(QVariantMap());
    m_paidAmount->setText(amountText(InscriptionFeesPresentation::collectedAmount(transaction)));
    const QVariant id = transaction.value(QStringLiteral("transaction_id"));
    // A missing key yields an invalid value and a stored null a null one; both show the dash.
    // Other values are converted to text, so a numeric id 42 appears as "42".
    m_paidTransaction->setText(id.isValid() && !id.isNull() ? id.toString() : QStringLiteral("—"));
    QString method = transaction.value(QStringLiteral("payment_method")).toString();
    if (method.isEmpty())
        method = m_payment.djomySelectedMethod();
    m_paidMethod->setText(m_payment.djomyMethodLabel(method));
}

// Does more than its return value tells: it looks the service up afresh on each call and moves the
// signal connections to the one found. This has to happen before the null test, so that a service
// no longer registered is let go as well. Without a service the section counts as online.
bool InscriptionDjomySection::readOfflineStatus()
{
    ConnectivityService *service = ServiceRegistry::instance().findOrNull<ConnectivityService>();
    followConnectivity(service);
    if (!service)
        return false;
    return !service->canUseRemoteApi();
}

void InscriptionDjomySection::followConnectivity(ConnectivityService *service)
{
    // Needed because refresh() comes through here each time: without it every pass would add
    // another pair of connections, and one connectivity change would run refresh() several times
    // over.
    if (service == m_connectivity)
        return;
    // Drops every connection from the former service to this section, whichever signal it was for,
    // before the new one takes its place.
    if (m_connectivity)
        disconnect(m_connectivity, nullptr, this, nullptr);
    m_connectivity = service;
    if (!service)
        return;
    // Either signal leads to a full refresh(), which asks canUseRemoteApi() again instead of
    // relying on the value the signal carries.
    connect(service, &ConnectivityService::isConnectedChanged, this, &InscriptionDjomySection::refresh);
    connect(service, &ConnectivityService::isServerReachableChanged, this, &InscriptionDjomySection::refresh);
}

// The one place that formats amounts for the choice, pending and collected views, so the same sum
// reads alike in each.
QString InscriptionDjomySection::amountText(double amount) const
{
    return InscriptionAmountFormats::panelGnf(amount);
}

// Hands a button's task to the payment object, moved because a QCoro task can't be copied. The
// completion callback is empty: the section redraws on djomyStateChanged, not on the end of the
// task, so an action whose effect should be seen has to lead to that signal.
void InscriptionDjomySection::run(QCoro::Task<void> &&action)
{
    m_payment.whenDone(std::move(action), []() {});
}

} // namespace app
