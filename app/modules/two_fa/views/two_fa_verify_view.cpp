/*
 * Builds the second-factor screen and keeps it in step with its controller. The constructor lays
 * out the widgets once; clicks and typed text go to the controller, and its signals come back to
 * redraw. A change of method rebuilds the chips and then refreshes, while the other state signals
 * call refresh alone, which reads the whole state anew instead of using the signal's value. Text
 * also flows back from the controller's text fields into the boxes. The view itself holds only
 * widgets, no verification state.
 */
#include "app/modules/two_fa/views/two_fa_verify_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/two_fa/controllers/two_fa_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/text_controller.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// How a method is drawn on its chip. The icon is a name for AppIcons, not a file path.
struct MethodLook {
    QString icon;
    // A colour token.
    QString colour;
};

// Matches the same method names as methodLabel, so a new method needs an entry in both. A name not
// listed here gets the neutral shield.
MethodLook lookOf(const QString &method)
{
    if (method == QLatin1String("otp_sms"))
        return {QStringLiteral("message"), QStringLiteral("info")};
    if (method == QLatin1String("otp_email"))
        return {QStringLiteral("mail"), QStringLiteral("warning")};
    if (method == QLatin1String("biometric_fingerprint"))
        return {QStringLiteral("fingerprint"), QStringLiteral("success")};
    if (method == QLatin1String("biometric_face"))
        return {QStringLiteral("face"), QStringLiteral("highlight")};
    return {QStringLiteral("shield"), QStringLiteral("textMuted")};
}

} // namespace

// An unlisted method is shown under its raw name, so its chip still has a text to click on.
QString TwoFaVerifyView::methodLabel(const QString &method)
{
    if (method == QLatin1String("otp_sms"))
        return t("2fa_method_sms");
    if (method == QLatin1String("otp_email"))
        return t("2fa_method_email");
    if (method == QLatin1String("biometric_fingerprint"))
        return t("2fa_method_fingerprint");
    if (method == QLatin1String("biometric_face"))
        return t("2fa_method_face");
    return method;
}

TwoFaVerifyView::TwoFaVerifyView(TwoFaController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller ? controller : ServiceRegistry::instance().find<TwoFaController>())
{
    // Must come before the widgets read the controller. Changes signalled during this call are not
    // heard here, as the connections are made further down; the closing rebuildChips and refresh
    // draw the state it leaves.
    m_controller->onInit();
    setObjectName(QStringLiteral("two_fa_verify_view"));
    // A QWidget subclass paints a style sheet background only with this attribute set. The rule
    // below selects by object name, so the background does not spread to child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#two_fa_verify_view{background:{surfaceMuted};}")));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll);
    auto *page = new QWidget;
    scroll->setWidget(page);
    auto *outer = new QHBoxLayout(page);
    auto *content = new QWidget(page);
    // The same 480 pixels cap the width in resizeEvent, where the box size is worked out; change
    // both together.
    content->setMaximumWidth(480);
    outer->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(14);
    // Together with the stretch added last, this centres the column vertically when the page is
    // taller than its content.
    column->addStretch(1);

    column->addWidget(AppIcons::label(QStringLiteral("shield"), QStringLiteral("primary"), 48, content), 0,
                      Qt::AlignHCenter);
    auto *title = new QLabel(t("2fa_verify_title"), content);
    title->setObjectName(QStringLiteral("two_fa_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-size:22px;font-weight:bold;")));
    column->addWidget(title);
    auto *subtitle = new QLabel(t("2fa_verify_subtitle"), content);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    column->addWidget(subtitle);

    m_chips = new QWidget(content);
    m_chips->setObjectName(QStringLiteral("two_fa_method_selector"));
    // Installs itself on m_chips. rebuildChips casts that layout back to QVBoxLayout without a
    // check, so the type here has to stay.
    new QVBoxLayout(m_chips);
    column->addWidget(m_chips);

    // The pages are chosen by position in refresh: the code page must be added first (index 0) and
    // the biometric page second (index 1).
    m_section = new QStackedWidget(content);
    auto *codePage = new QWidget(m_section);
    codePage->setObjectName(QStringLiteral("two_fa_code_section"));
    auto *cp = new QVBoxLayout(codePage);
    m_notice = new QLabel(codePage);
    m_notice->setObjectName(QStringLiteral("two_fa_notice"));
    m_notice->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("background:{infoContainer};color:{info};border-radius:10px;padding:10px;")));
    cp->addWidget(m_notice);
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(6);
    boxes->addStretch(1);
    // One validator serves all the boxes. It sets no length limit, so a pasted "123456" reaches
    // onBoxChanged as one text, not cut to its first digit.
    const auto *digitsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < TwoFaController::kBoxes; ++i) {
        auto *box = new QLineEdit(codePage);
        box->setObjectName(QStringLiteral("two_fa_box_%1").arg(i));
        box->setAlignment(Qt::AlignCenter);
        box->setValidator(digitsOnly);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        // Only a starting size; resizeEvent replaces it with one fitted to the width.
        box->setFixedSize(48, 56);
        box->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("QLineEdit{border:1px solid {borderStrong};border-radius:10px;font-size:20px;"
                           "font-weight:bold;color:{primary};background:white;}"
                           "QLineEdit:focus{border:2px solid {primary};}")));
        TextController *field = m_controller->otpField(i);
        // textEdited fires for the user's edits but not for setText, so text written back from the
        // controller does not return to onBoxChanged and start a loop.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString &text) { m_controller->onBoxChanged(i, text); });
        // Carries the controller's own changes, such as clearing or spreading a code, into the
        // box. Equal text is skipped because setText would move the cursor and drop the selection.
        // With the box as context, the connection ends when the box is destroyed.
        connect(field, &TextController::textChanged, box, [box](const QString &text) {
            if (box->text() != text)
                box->setText(text);
        });
        boxes->addWidget(box);
        m_boxes << box;
    }
    boxes->addStretch(1);
    cp->addLayout(boxes);
    m_resend = new QPushButton(codePage);
    m_resend->setObjectName(QStringLiteral("two_fa_resend"));
    m_resend->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("QPushButton{border:none;background:transparent;color:{primary};}"
                                                 "QPushButton:disabled{color:{textDisabled};}")));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. Its outcome arrives through the controller's signals. The verify buttons work the
    // same way.
    connect(m_resend, &QPushButton::clicked, this, [this]() { m_controller->resendOtp(); });
    cp->addWidget(m_resend, 0, Qt::AlignHCenter);
    m_section->addWidget(codePage);

    auto *bioPage = new QWidget(m_section);
    bioPage->setObjectName(QStringLiteral("two_fa_biometric_section"));
    auto *bp = new QVBoxLayout(bioPage);
    m_bioNotice = new QLabel(bioPage);
    m_bioNotice->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("background:{successContainer};color:{success};border-radius:10px;padding:10px;")));
    bp->addWidget(m_bioNotice);
    m_bioButton = new QPushButton(bioPage);
    m_bioButton->setObjectName(QStringLiteral("two_fa_biometric_button"));
    m_bioButton->setFixedSize(96, 96);
    m_bioButton->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{success};color:{onPrimary};border-radius:48px;"
                       "font-size:36px;border:none;}")));
    connect(m_bioButton, &QPushButton::clicked, this, [this]() { m_controller->verifyBiometric(); });
    bp->addWidget(m_bioButton, 0, Qt::AlignHCenter);
    auto *tap = new QLabel(t("2fa_tap_to_verify"), bioPage);
    tap->setAlignment(Qt::AlignCenter);
    bp->addWidget(tap);
    m_section->addWidget(bioPage);
    column->addWidget(m_section);

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("two_fa_error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("background:{errorContainer};color:{error};border-radius:10px;padding:10px;")));
    column->addWidget(m_error);

    m_verify = new QPushButton(content);
    m_verify->setObjectName(QStringLiteral("two_fa_verify_button"));
    m_verify->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:12px;"
                       "padding:12px;font-weight:600;}QPushButton:disabled{background:{primaryMuted};}")));
    // The method is read at the click, not when connecting, so this one button serves both pages.
    // On the biometric page it does the same as the round button.
    connect(m_verify, &QPushButton::clicked, this, [this]() {
        if (m_controller->isBiometric())
            m_controller->verifyBiometric();
        else
            m_controller->verifyOtp();
    });
    column->addWidget(m_verify);
    auto *back = new QPushButton(t("2fa_back_to_login"), content);
    AppIcons::setButtonIcon(back, QStringLiteral("arrow-left"), QStringLiteral("primary"), 16);
    back->setObjectName(QStringLiteral("two_fa_back"));
    back->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("QPushButton{border:none;background:transparent;color:{primary};}")));
    connect(back, &QPushButton::clicked, this, [this]() { m_controller->goBackToLogin(); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The selected look is fixed when a chip is made, so a new selection needs new chips as well
    // as a refresh.
    connect(m_controller, &TwoFaController::selectedMethodChanged, this, [this]() {
        rebuildChips();
        refresh();
    });
    // These two signals share the signature with one bool, so their pointers fit in one list. The
    // ones below carry other argument types and need their own connect. Each argument is ignored,
    // as refresh takes none.
    for (auto signal : {&TwoFaController::isVerifyingChanged, &TwoFaController::isResendingChanged})
        connect(m_controller, signal, this, &TwoFaVerifyView::refresh);
    connect(m_controller, &TwoFaController::errorMessageChanged, this, &TwoFaVerifyView::refresh);
    connect(m_controller, &TwoFaController::resendCountdownChanged, this, &TwoFaVerifyView::refresh);
    connect(m_controller, &TwoFaController::focusRequested, this, [this](int box) {
        // A negative index asks for no box to hold the focus. focusWidget gives the focused child
        // of this view, or null if there is none, and need not be a code box.
        if (box < 0) {
            if (QWidget *f = focusWidget())
                f->clearFocus();
        } else if (QLineEdit *edit = m_boxes.value(box)) {
            // Reached only for an existing box: value() gives null for an index past the end, such
            // as 6, and the request is then ignored.
            edit->setFocus();
        }
    });
    rebuildChips();
    refresh();
}

void TwoFaVerifyView::rebuildChips()
{
    auto *layout = static_cast<QVBoxLayout *>(m_chips->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    const QStringList methods = m_controller->methods();
    // With fewer than two methods there is nothing to choose, so the selector is hidden and left
    // empty.
    m_chips->setVisible(methods.size() >= 2);
    if (methods.size() < 2)
        return;
    auto *caption = new QLabel(t("2fa_select_method"), m_chips);
    caption->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    layout->addWidget(caption);
    auto *row = new QHBoxLayout;
    for (const QString &method : methods) {
        const MethodLook look = lookOf(method);
        const bool selected = method == m_controller->selectedMethod();
        auto *chip = new QPushButton(methodLabel(method), m_chips);
        AppIcons::setButtonIcon(chip, look.icon, selected ? look.colour : QStringLiteral("textSecondary"), 16);
        // The name carries the method, for example "two_fa_chip_otp_sms", so each chip can be
        // found on its own.
        chip->setObjectName(QStringLiteral("two_fa_chip_") + method);
        // arg runs before themed: "{%1}" first becomes "{info}" for SMS, and only then is the
        // token replaced by the theme's colour. Both places are filled by the single arg call.
        // Unselected chips stay neutral whatever their method.
        chip->setStyleSheet(selected ? StyleSheetBuilder::themed(
                                QStringLiteral("QPushButton{border:2px solid {%1};color:{%1};background:{surface};"
                                               "border-radius:16px;padding:6px 12px;}")
                                    .arg(look.colour))
                                     : StyleSheetBuilder::themed(QStringLiteral(
                                         "QPushButton{border:1px solid {borderStrong};color:{textSecondary};"
                                         "background:{surface};border-radius:16px;padding:6px 12px;}")));
        // The method is captured by value, since the loop variable is gone by the time of a click.
        connect(chip, &QPushButton::clicked, this, [this, method]() { m_controller->selectMethod(method); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    layout->addLayout(row);
}

// Can be called at any time after construction and in any order, since it sets each changing text,
// icon and enabled state from the controller. It leaves the chips alone.
void TwoFaVerifyView::refresh()
{
    const QString method = m_controller->selectedMethod();
    const bool biometric = m_controller->isBiometric();
    m_section->setCurrentIndex(biometric ? 1 : 0);
    // Any method but SMS sets the e-mail text, biometric ones too, but for those this page is not
    // the one shown. The fingerprint text and icon below are a default of the same kind.
    m_notice->setText(method == QLatin1String("otp_sms") ? t("2fa_otp_sent_sms") : t("2fa_otp_sent_email"));
    const bool face = method == QLatin1String("biometric_face");
    m_bioNotice->setText(face ? t("2fa_biometric_face_desc") : t("2fa_biometric_fingerprint_desc"));
    AppIcons::setButtonIcon(m_bioButton, face ? QStringLiteral("face") : QStringLiteral("fingerprint"),
                            QStringLiteral("onPrimary"), 44);
    const QString error = m_controller->errorMessage();
    m_error->setText(error);
    // Hidden when empty, or its padding would show as a blank coloured strip.
    m_error->setVisible(!error.isEmpty());
    const bool verifying = m_controller->isVerifying();
    m_verify->setEnabled(!verifying);
    m_verify->setText(verifying ? t("2fa_verifying") : t("2fa_verify_button"));
    const int countdown = m_controller->resendCountdown();
    // Both conditions are needed: the countdown blocks a new request during the wait, isResending
    // while one is under way. With 42 seconds left the text ends in " 42s"; at 0 it is the plain
    // resend label, even if a request keeps the button disabled.
    m_resend->setEnabled(countdown == 0 && !m_controller->isResending());
    m_resend->setText(countdown == 0 ? t("2fa_resend_code")
                                     : t("2fa_resend_in") + QStringLiteral(" %1s").arg(countdown));
}

// Shares the width among six boxes after taking off 30 pixels. At 360 wide, (360 - 30) / 6 = 55,
// so a box is 49 wide. At 480 or more, 450 / 6 = 75 is cut to 56, giving 50. At 250 the result 36
// is raised to 40, giving 34.
void TwoFaVerifyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool compact = ResponsiveLayout::isMobile(width());
    const int available = std::min(width(), 480) - 30;
    // The 6 here is the number of boxes and must follow TwoFaController::kBoxes. The 6 taken off
    // below equals the spacing of the box row.
    const int side = std::clamp(available / 6, 40, 56);
    for (QLineEdit *box : m_boxes)
        box->setFixedSize(side - 6, compact ? 52 : 60);
}

} // namespace app
