/*
 * Shows the page where a one-time code is typed, built three times over: a narrow column, a 600
 * card and an 800 card, with a ResponsiveLayout to switch between them. Each build returns a
 * Column, a set of pointers to the widgets whose content changes later. The three input fields are
 * handed the same otpController(), so they work on one code. Signals of the controller lead to
 * refresh(), which writes the present state into every column, shown or not, so a change of layout
 * needs no extra update. The controller has to exist before the view does.
 */
#include "app/modules/otp/views/otp_view.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/service_registry.h"
#include "app/modules/otp/controllers/otp_controller.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/custom_button.h"
#include "app/widgets/otp_input_field.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace app {

namespace {

// Reads the theme at the moment of the call; the text then sits fixed in the style sheets built
// from it.
QString otpPrimaryColour()
{
    return StyleSheetBuilder::css(ThemeTokens::current().primary);
}

// The message symbol in its circle: the ring fades in and the whole grows
// from 80 % during the first 0.8 s.
class HeroIcon : public QWidget {
public:
    explicit HeroIcon(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("otp_animation"));
        setFixedSize(160, 160);
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(800);
        // OutBack runs past its end value before it settles, so the values delivered here can
        // exceed 1.0; paintEvent() limits them where it matters.
        animation->setEasingCurve(QEasingCurve::OutBack);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_t = v.toDouble();
            update();
        });
        // The animation deletes itself when it ends; its parent covers the case where the widget
        // goes first.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Runs from 0.8 to 1.0: progress 0.5 gives 0.9, and an overshoot of 1.05 is cut back to
        // 1.0. Without the cut the outer circle, 160 wide at full scale, would be clipped by the
        // 160 pixel widget.
        const double scale = 0.8 + 0.2 * qMin(1.0, m_t);
        // The origin moves to the centre before scaling, so the symbol grows about its middle and
        // the coordinates below count from there. Scaling first would shrink the shift too: 80
        // would become 64 at the start.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        QColor ring = ThemeTokens::current().primary;
        // The alpha has to stay within 0 to 1, hence the bounds on both sides; at progress 0.5 it
        // is 0.075, and 0.15 is the most it reaches.
        ring.setAlphaF(0.15 * qBound(0.0, m_t, 1.0));
        p.setPen(Qt::NoPen);
        p.setBrush(ring);
        p.drawEllipse(QPointF(0, 0), 80, 80);
        p.setBrush(ThemeTokens::current().primary);
        p.drawEllipse(QPointF(0, 0), 56, 56);
        const QPixmap envelope
            = AppIcons::pixmap(QStringLiteral("mail"), ThemeTokens::current().onPrimary, 48, devicePixelRatioF());
        // The source rectangle takes in the whole pixmap in its own pixels and the target fixes it
        // at 48 units, so a pixmap rendered larger for a dense screen keeps its size on the page.
        p.drawPixmap(QRectF(-24, -24, 48, 48), envelope, QRectF(envelope.rect()));
        QFont f = font();
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeTokens::current().success);
        // A badge at the upper right: centre 38,-38 with radius 14 covers 24 to 52 across and -52
        // to -24 down, exactly the box in which the digit is centred below.
        p.drawEllipse(QPointF(38, -38), 14, 14);
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(24, -52, 28, 28), Qt::AlignCenter, QStringLiteral("1"));
    }

private:
    // Progress as the animation gives it, not yet limited. Zero until the first value arrives, so
    // an early paint shows the symbol at 80 % with an invisible ring.
    double m_t = 0;
};

// Styled by name so the rule does not reach the fields inside.
QWidget *card(QWidget *parent, const QString &name, const QString &background = QStringLiteral("white"))
{
    auto *w = new QWidget(parent);
    // The name has to be the one used in the rule below, or the background and the rounded corners
    // do not apply.
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:12px;}").arg(name, background));
    return w;
}

} // namespace

// A controller must either be passed in or be registered already, as the route does it with a bare
// new OtpView(): the pointer is used from the first line of the body on.
OtpView::OtpView(OtpController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller ? controller : ServiceRegistry::instance().find<OtpController>())
{
    // Comes before the columns, which take otpController() from the controller while they are
    // built.
    m_controller->onInit();
    setObjectName(QStringLiteral("otp_view"));
    // A QWidget subclass with its own meta-object does not paint a style sheet background unless
    // this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#otp_view{background:{surfaceMuted};}")));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new QLabel(QStringLiteral("Vérification du code"), this);
    bar->setObjectName(QStringLiteral("otp_app_bar"));
    bar->setAlignment(Qt::AlignCenter);
    bar->setFixedHeight(56);
    bar->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("background:%1;color:{onPrimary};font-size:18px;font-weight:600;"))
            .arg(otpPrimaryColour()));
    root->addWidget(bar);

    // A width of 0 means neither card nor limit. Only the widest layout indents the verify button.
    const Column narrow = buildColumn(0, false);
    const Column medium = buildColumn(600, false);
    const Column wide = buildColumn(800, true);
    // Copies of the pointers, kept for refresh(). The narrow column stands first and is therefore
    // the fallback of codeField().
    m_columns = {narrow, medium, wide};
    m_responsive = new ResponsiveLayout(narrow.root, medium.root, wide.root, this);
    root->addWidget(m_responsive, 1);

    // The three signals share one slot that reads everything again, so their order of arrival does
    // not matter.
    connect(m_controller, &OtpController::resendCountdownChanged, this, &OtpView::refresh);
    connect(m_controller, &OtpController::isVerifyingChanged, this, &OtpView::refresh);
    connect(m_controller, &OtpController::phoneNumberChanged, this, &OtpView::refresh);
    // buildColumn() leaves the telephone, note and countdown labels empty; this first call fills
    // them and picks which resend part is visible.
    refresh();
}

// Passes on to the controller, so that there is a single rule for how a countdown is written.
QString OtpView::formatTime(int seconds)
{
    return OtpController::formatTime(seconds);
}

// Builds one complete copy of the page and returns the pointers refresh() and codeField() need. It
// sets only fixed texts; whatever depends on the state is left to refresh(). Any new widget with
// changing content needs a member in Column and a line in refresh().
OtpView::Column OtpView::buildColumn(int maxWidth, bool indentButton)
{
    Column c;
    // Created without a parent; the constructor passes it on to the ResponsiveLayout as the root
    // of this column.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    c.root = scroll;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("otp_page"));
    page->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#otp_page{background:{surfaceMuted};}")));
    scroll->setWidget(page);
    auto *outer = new QHBoxLayout(page);
    QWidget *content = maxWidth > 0
        ? card(page, QStringLiteral("otp_card"), StyleSheetBuilder::themed(QStringLiteral("{surfaceMuted}")))
        : new QWidget(page);
    // An upper limit, not a fixed width: the card still shrinks when there is less room.
    if (maxWidth > 0)
        content->setMaximumWidth(maxWidth);
    outer->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(16);

    column->addWidget(new HeroIcon(content), 0, Qt::AlignHCenter);

    auto *title = new QLabel(QStringLiteral("Vérification du code"), content);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:%1;font-size:22px;font-weight:bold;").arg(otpPrimaryColour()));
    column->addWidget(title);
    QWidget *header = card(content, QStringLiteral("otp_header"));
    auto *hl = new QVBoxLayout(header);
    // No SMS goes out: the text says what to type, never that a code was sent.
    auto *lead = new QLabel(QStringLiteral("Saisissez le code de vérification prévu pour"), header);
    lead->setAlignment(Qt::AlignCenter);
    lead->setWordWrap(true);
    hl->addWidget(lead);
    c.phone = new QLabel(header);
    c.phone->setObjectName(QStringLiteral("otp_phone"));
    c.phone->setAlignment(Qt::AlignCenter);
    c.phone->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-weight:bold;color:{textPrimary};")));
    hl->addWidget(c.phone);
    c.note = new QLabel(header);
    c.note->setObjectName(QStringLiteral("otp_note"));
    c.note->setAlignment(Qt::AlignCenter);
    c.note->setWordWrap(true);
    c.note->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:12px;")));
    hl->addWidget(c.note);
    column->addWidget(header);

    QWidget *entry = card(content, QStringLiteral("otp_entry"));
    auto *el = new QVBoxLayout(entry);
    auto *enter = new QLabel(QStringLiteral("Entrez le code à 6 chiffres"), entry);
    enter->setAlignment(Qt::AlignCenter);
    el->addWidget(enter);
    // The callbacks below hold a guarded pointer, so a press or a completed code does nothing once
    // the controller is gone.
    QPointer<OtpController> controller = m_controller;
    // The text handed to the callback is ignored, since validateOtp() takes no argument.
    c.field = new OtpInputField(m_controller->otpController(), [controller](const QString &) {
        if (controller)
            controller->validateOtp();
    }, 55, true, entry);
    c.field->setObjectName(QStringLiteral("otp_input"));
    el->addWidget(c.field);
    column->addWidget(entry);

    // Holds two alternatives, the countdown and the resend button; refresh() shows exactly one of
    // them.
    auto *resendArea = new QWidget(content);
    auto *rl = new QVBoxLayout(resendArea);
    rl->setContentsMargins(0, 0, 0, 0);
    c.waiting = new QWidget(resendArea);
    auto *wl = new QHBoxLayout(c.waiting);
    wl->addStretch(1);
    wl->addWidget(AppIcons::label(QStringLiteral("clock"), QStringLiteral("textSecondary"), 16, c.waiting));
    c.countdown = new QLabel(c.waiting);
    c.countdown->setObjectName(QStringLiteral("otp_countdown"));
    c.countdown->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    wl->addWidget(c.countdown);
    wl->addStretch(1);
    rl->addWidget(c.waiting);
    c.resendBox = new QWidget(resendArea);
    c.resendBox->setObjectName(QStringLiteral("otp_resend_box"));
    auto *bl = new QVBoxLayout(c.resendBox);
    auto *none = new QLabel(QStringLiteral("Vous n'avez pas reçu de code ?"), c.resendBox);
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{success};font-weight:bold;")));
    bl->addWidget(none);
    auto *resend = new QPushButton(QStringLiteral("Renvoyer le code"), c.resendBox);
    AppIcons::setButtonIcon(resend, QStringLiteral("refresh"), QStringLiteral("primary"), 16);
    resend->setObjectName(QStringLiteral("otp_resend"));
    resend->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;font-weight:600;}")
                              .arg(otpPrimaryColour()));
    connect(resend, &QPushButton::clicked, this, [this]() { m_controller->resendOtp(); });
    bl->addWidget(resend, 0, Qt::AlignHCenter);
    rl->addWidget(c.resendBox);
    column->addWidget(resendArea);

    CustomButton::Params params;
    params.label = QStringLiteral("Vérifier");
    params.icon = AppIcons::icon(QStringLiteral("check"), ThemeTokens::current().onPrimary, 18);
    // A press while a verification is running is dropped here, so the button cannot start a second
    // one.
    params.onPressed = [controller]() {
        if (controller && !controller->isVerifying())
            controller->validateOtp();
    };
    c.verify = new CustomButton(params, content);
    c.verify->setObjectName(QStringLiteral("otp_verify"));
    // In the 800 card the side margins of 20 and these 60 on either side leave the button at most
    // 640 wide.
    if (indentButton) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(60, 0, 60, 0);
        row->addWidget(c.verify);
        column->addLayout(row);
    } else {
        column->addWidget(c.verify);
    }

    auto *help = new QPushButton(QStringLiteral("? Besoin d'aide ?"), content);
    help->setObjectName(QStringLiteral("otp_help"));
    help->setStyleSheet(
        QStringLiteral("QPushButton{border:none;background:transparent;color:%1;}").arg(otpPrimaryColour()));
    connect(help, &QPushButton::clicked, this, [this]() {
        QWidget *dialog = makeHelpDialog();
        // The cast holds because makeHelpDialog() creates a QDialog behind its QWidget return
        // type. open() returns at once, so nothing here waits for the dialog to close.
        static_cast<QDialog *>(dialog)->open();
    });
    column->addWidget(help, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return c;
}

// Builds the dialog without showing it. It belongs to this view and deletes itself on closing, so
// a caller must not keep the pointer beyond that.
QWidget *OtpView::makeHelpDialog()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("otp_help_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Besoin d'aide ?"));
    auto *layout = new QVBoxLayout(dialog);
    QSettings settings;
    // A missing key, an empty value and one of blanks alone all give the dash; other values lose
    // their outer blanks, so " 0123 " is shown as "0123".
    const auto valueOr = [&](const QString &key) {
        const QString v = settings.value(key).toString().trimmed();
        return v.isEmpty() ? QStringLiteral("—") : v;
    };
    auto *title = new QLabel(QStringLiteral("Besoin d'aide ?"), dialog);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    layout->addWidget(title);
    auto *bold = new QLabel(QStringLiteral("Si vous rencontrez des problèmes :"), dialog);
    bold->setStyleSheet(QStringLiteral("font-weight:bold;"));
    layout->addWidget(bold);
    for (const QString &line :
         {QStringLiteral("• Vérifiez que votre numéro est correct"),
          QStringLiteral("• Assurez-vous d'avoir une connexion internet"), QStringLiteral("• Le code expire après 5 minutes"),
          QStringLiteral("Contactez notre support technique :"),
          QStringLiteral("Téléphone : ") + valueOr(supportPhoneSetting()),
          QStringLiteral("Email : ") + valueOr(supportEmailSetting())})
        layout->addWidget(new QLabel(line, dialog));
    auto *buttons = new QDialogButtonBox(dialog);
    // The accept role makes a click emit accepted, which the connection below turns into accept();
    // that closes the dialog and so frees it.
    QPushButton *close = buttons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("otp_help_close"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    return dialog;
}

QWidget *OtpView::current() const
{
    return m_responsive ? m_responsive->currentChild() : nullptr;
}

// Finds the column whose root is on display and returns its field. When none matches, the narrow
// column's field is returned, and null only when there are no columns.
OtpInputField *OtpView::codeField() const
{
    for (const Column &c : m_columns)
        if (c.root == current())
            return c.field;
    return m_columns.isEmpty() ? nullptr : m_columns.first().field;
}

// Copies the controller's state into each column. It can run any number of times, since it only
// sets values and creates nothing.
void OtpView::refresh()
{
    const int seconds = m_controller->resendCountdown();
    const auto &phone = m_controller->phoneNumber();
    const bool demo = m_controller->isDemoEnabled();
    for (const Column &c : std::as_const(m_columns)) {
        // The number may be absent; a general phrase then stands in its place.
        c.phone->setText(phone ? *phone : QStringLiteral("votre numéro de téléphone"));
        c.note->setText(demo ? QStringLiteral("Aucun SMS n'est envoyé : saisissez le code de démonstration.")
                             : QStringLiteral("La connexion par code n'est pas activée sur cette installation."));
        // This test and the one for resendBox are exact opposites: at 30 seconds the countdown
        // shows, at 0 the resend button does, and never both.
        c.waiting->setVisible(seconds > 0);
        c.countdown->setText(QStringLiteral("Renvoyer le code dans ") + formatTime(seconds));
        c.resendBox->setVisible(seconds <= 0);
        // Set on the hidden columns too, so a window resized during a verification still shows the
        // button as loading.
        c.verify->setLoading(m_controller->isVerifying());
    }
}

} // namespace app
