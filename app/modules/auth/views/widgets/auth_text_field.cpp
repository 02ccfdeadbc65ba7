/*
 * Builds a captioned line edit with an icon and an error line, and keeps it in step with an
 * optional TextController. Typing goes from the line edit to the controller and then out through
 * edited(); changes made in the controller come back through textChanged. Hiding the text is left
 * to the owner, who is told of eye clicks and answers with setObscured.
 */
#include "app/modules/auth/views/widgets/auth_text_field.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/text_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

AuthTextField::AuthTextField(const QString &objectName, const QString &label, const QString &hint,
                             const QString &iconName, TextController *controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label, this);
    caption->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-size:13px;font-weight:600;")));
    column->addWidget(caption);

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("auth_field_box"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The inner QLineEdit loses its own border and background so that the box around it looks like
    // the field.
    box->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("#auth_field_box{background:{surfaceMuted};border:1px solid {borderStrong};border-radius:12px;}"
                       "QLineEdit{border:none;background:transparent;font-size:14px;padding:10px 4px;}")));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 6, 0);
    row->addWidget(AppIcons::label(iconName, QStringLiteral("primary"), 18, box));
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(objectName + QStringLiteral("_input"));
    m_edit->setPlaceholderText(hint);
    row->addWidget(m_edit, 1);
    column->addWidget(box);

    m_error = new QLabel(this);
    m_error->setObjectName(objectName + QStringLiteral("_error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-size:12px;")));
    m_error->hide();
    column->addWidget(m_error);

    if (controller) {
        m_edit->setText(controller->text());
        // The controller is not owned and may be destroyed before the field; the guard then drops
        // the keystroke's update.
        QPointer<TextController> c(controller);
        // textEdited fires for user input only, so a programmatic setText does not write back and
        // the two connections cannot chase each other.
        connect(m_edit, &QLineEdit::textEdited, this, [c](const QString &t) {
            if (c)
                c->setText(t);
        });
        connect(controller, &TextController::textChanged, this, [this](const QString &t) {
            // Setting equal text again would move the cursor to the end while the user types in
            // the middle.
            if (m_edit->text() != t)
                m_edit->setText(t);
        });
    }
    // Connected after the controller's slot, so the controller has been handed the new text before
    // listeners of edited() run.
    connect(m_edit, &QLineEdit::textEdited, this, &AuthTextField::edited);
    connect(m_edit, &QLineEdit::returnPressed, this, &AuthTextField::submitted);
}

QString AuthTextField::text() const
{
    return m_edit->text();
}

void AuthTextField::setText(const QString &text)
{
    m_edit->setText(text);
}

// `onToggle` must hold a callable, as a click invokes it unchecked. The field starts hidden.
void AuthTextField::setObscurable(std::function<void()> onToggle)
{
    if (!m_eye) {
        m_eye = new QToolButton(m_edit->parentWidget());
        m_eye->setObjectName(objectName() + QStringLiteral("_eye"));
        m_eye->setAutoRaise(true);
        // Appended to the box's row, which places the eye to the right of the input.
        m_edit->parentWidget()->layout()->addWidget(m_eye);
    }
    connect(m_eye, &QToolButton::clicked, this, [onToggle]() { onToggle(); });
    setObscured(true);
}

void AuthTextField::setObscured(bool obscured)
{
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // Without an eye button only the echo mode changes.
    if (m_eye)
        AppIcons::setButtonIcon(m_eye, obscured ? QStringLiteral("eye") : QStringLiteral("eye-off"),
                                QStringLiteral("textMuted"), 18);
}

void AuthTextField::setExternalError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

} // namespace app
