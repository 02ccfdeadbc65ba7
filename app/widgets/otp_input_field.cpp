/*
 * Spreads a six-digit code over six line edits and keeps the box texts, m_values and the
 * controller's text in step. A user's edit is filtered to digits, stored in m_values by
 * boxTextChanged or applyDigits, then joined into the controller. A change of the controller's
 * text comes back through updateFieldsFromController. Positions are computed in resizeEvent, and
 * restyle redraws the boxes after changes of text, focus or size.
 */
#include "app/widgets/otp_input_field.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/widgets/text_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace app {

namespace {
// Compares with 0 to 9 because QChar::isDigit also accepts the digits of other scripts. "12-3a"
// gives "123".
QString digitsOnly(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    }
    return out;
}
} // namespace

OtpInputField::OtpInputField(TextController *controller, std::function<void(const QString &)> onCompleted,
                             double fieldHeight, bool autoFocus, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_onCompleted(std::move(onCompleted))
    , m_height(fieldHeight)
    , m_autoFocus(autoFocus)
{
    setObjectName(QStringLiteral("otp_input_field"));
    // The boxes are placed by hand: the row's height must come from here.
    setMinimumHeight(int(fieldHeight));
    for (int i = 0; i < kLength; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("otp_box_%1").arg(i + 1));
        box->setAlignment(Qt::AlignCenter);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setPlaceholderText(QStringLiteral("•"));
        box->installEventFilter(this);
        m_boxes.append(box);
        m_values.append(QString());
        // textEdited reports the user's edits and not setText, so the writes made by setBox do not
        // come back here.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            // The input filter: digits only, before the box handles the change.
            const QString filtered = digitsOnly(text);
            if (filtered != text) {
                m_settingBox = true;
                m_boxes[i]->setText(filtered);
                m_settingBox = false;
                // Nothing is left to handle if the filter restores the old value. Without this
                // return, a letter typed into an empty box would count as a deletion and move the
                // focus back.
                if (filtered == m_values[i])
                    return;
            }
            boxTextChanged(i, filtered);
        });
        // Unlike textEdited, this signal also follows setText, so boxes filled by code get their
        // border too.
        connect(box, &QLineEdit::textChanged, this, &OtpInputField::restyle);
    }
    if (m_controller)
        connect(m_controller, &TextController::textChanged, this, &OtpInputField::updateFieldsFromController);
    restyle();
}

OtpInputField::~OtpInputField() = default;

double OtpInputField::boxWidth(double available)
{
    // The 40 is five gaps of 8 between the boxes. A width of 340 gives 50, and 400 or more gives
    // 60; below 40 the result is negative, which resizeEvent raises to 0.
    return std::min(60.0, (available - 40.0) / 6.0);
}

void OtpInputField::boxTextChanged(int k, const QString &t)
{
    if (m_applying || k < 0 || k >= kLength)
        return;
    // Two characters or more are a paste, or a digit typed beside an existing one: "7" after "5"
    // gives "57", which fills this box and the next.
    if (t.size() >= 2) {
        applyDigits(t, k);
        return;
    }
    m_values[k] = t;
    updateControllerFromFields();
    if (t.size() == 1) {
        if (k == kLength - 1)
            clearFocus();
        else
            focusBox(k + 1);
    } else if (k > 0) {
        focusBox(k - 1);
    }
}

void OtpInputField::applyDigits(const QString &text, int start)
{
    const QString d = digitsOnly(text);
    if (d.isEmpty())
        return;
    // Six digits or more start at the first box wherever they were pasted, and any surplus is
    // dropped. Fewer start at the edited box: "123" in box index 2 fills 2 to 4, empties 5, leaves
    // 0 and 1 alone and focuses index 5.
    int s = d.size() >= kLength ? 0 : start;
    m_applying = true;
    for (int i = 0; i < kLength; ++i) {
        const int j = i - s;
        if (j >= 0 && j < d.size())
            setBox(i, d.mid(j, 1));
        else if (i >= s)
            setBox(i, QString());
    }
    updateControllerFromFields();
    m_applying = false;
    // Judged on all the boxes and not on the pasted length, since "56" can complete a "1234"
    // already there.
    const bool full = std::all_of(m_values.cbegin(), m_values.cend(), [](const QString &v) { return !v.isEmpty(); });
    if (full)
        clearFocus();
    else
        focusBox(std::min(kLength - 1, s + int(d.size())));
}

void OtpInputField::setBox(int i, const QString &text)
{
    m_values[i] = text;
    // An equal text is not written again, which keeps the box's cursor and selection and ends the
    // round trip through the controller.
    if (m_boxes[i]->text() != text) {
        m_settingBox = true;
        m_boxes[i]->setText(text);
        m_settingBox = false;
    }
}

void OtpInputField::updateControllerFromFields()
{
    // Empty boxes leave no gap: "1", "" and "3" join to "13". The completion callback runs on each
    // update that gives six characters, so correcting one digit of a full code reports it again.
    const QString joined = m_values.join(QString());
    if (m_controller)
        m_controller->setText(joined);
    if (joined.size() == kLength && m_onCompleted)
        m_onCompleted(joined);
}

// Does not call m_onCompleted itself, and characters after the sixth are ignored.
void OtpInputField::updateFieldsFromController()
{
    const QString text = m_controller ? m_controller->text() : QString();
    for (int i = 0; i < kLength; ++i)
        setBox(i, i < text.size() ? text.mid(i, 1) : QString());
}

void OtpInputField::focusBox(int index)
{
    m_boxes[index]->setFocus(Qt::OtherFocusReason);
    restyle();
}

// Hides QWidget::clearFocus, because the focus belongs to one of the boxes and not to this widget.
void OtpInputField::clearFocus()
{
    for (QLineEdit *box : m_boxes)
        box->clearFocus();
    restyle();
}

void OtpInputField::restyle()
{
    const double b = boxWidth(width());
    // At a width of 280 a box is exactly 40 wide and still gets the smaller digits.
    const int digit = b > 40 ? 22 : 18;
    for (QLineEdit *box : m_boxes) {
        const bool focused = box->hasFocus();
        const QString border = focused
            ? StyleSheetBuilder::themed(QStringLiteral("{primary}"))
            : (!box->text().isEmpty() ? QStringLiteral("rgba(46,204,113,0.7)")
                                      : StyleSheetBuilder::themed(QStringLiteral("{border}")));
        box->setStyleSheet(StyleSheetBuilder::themed(
                               QStringLiteral("QLineEdit{background:white;border-radius:12px;border:1.5px solid %1;"
                                              "color:{textPrimary};font-weight:700;font-size:%2px;}"))
                               .arg(border)
                               .arg(digit));
        box->setPlaceholderText(focused ? QString() : QStringLiteral("•"));
    }
}

void OtpInputField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double b = std::max(0.0, boxWidth(width()));
    // A width of 500 gives boxes of 60 and a row of 400, so the first starts at 50 and the second
    // at 118.
    const double row = 6 * b + 40;
    double x = (width() - row) / 2;
    for (QLineEdit *box : m_boxes) {
        box->setGeometry(int(x), 0, int(b), int(m_height));
        x += b + 8;
    }
    restyle();
}

void OtpInputField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Waits for the event loop so that the show is over before the focus is set. It applies to
    // each show, not just the first.
    if (m_autoFocus)
        QTimer::singleShot(0, this, [this]() { focusBox(0); });
}

bool OtpInputField::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // The filter runs before the box handles the event, so the restyle is queued to read the focus
    // once it has settled.
    if (box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, &OtpInputField::restyle);
    if (box && event->type() == QEvent::MouseButtonRelease && !box->text().isEmpty()) {
        // A tap selects the digit, so the next one replaces it.
        QTimer::singleShot(0, box, [box]() { box->selectAll(); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app
