/*
 * Shows a captioned line edit with an error label and keeps it in step with a TextController.
 * Typing flows from the edit to the controller, and changes made elsewhere flow back through
 * textChanged. An optional filter can replace the plain typing path, using m_before as the last
 * text it compares with.
 */
#include "app/modules/config_app/widgets/config_text_field.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/text_controller.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace app {

ConfigTextField::ConfigTextField(const QString &objectName, const QString &label, const QString &iconName,
                                 TextController *text, bool required, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setObjectName(objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The label is drawn as rich text because of the star, so the caption is escaped first: "A &
    // B" becomes "A &amp; B" and shows as written.
    QString caption = label.toHtmlEscaped();
    // The flag draws the star and nothing else; whoever creates the field has to register the
    // check.
    if (required)
        caption += StyleSheetBuilder::themed(QStringLiteral("<span style='color:{error};font-weight:700;'> *</span>"));
    auto *title = new QLabel(caption, this);
    title->setObjectName(objectName + QStringLiteral("_label"));
    title->setTextFormat(Qt::RichText);
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textLabel};font-weight:600;")));
    column->addWidget(title);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(objectName + QStringLiteral("_input"));
    m_edit->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QLineEdit{background:{inputFill};border:1px solid {borderStrong};border-radius:{radius.md}px;"
                       "padding:8px;}QLineEdit:focus{border:2px solid {primary};}"
                       "QLineEdit:disabled{color:{textDisabled};}")));
    if (!iconName.isEmpty())
        m_edit->addAction(AppIcons::icon(iconName, ThemeTokens::current().textMuted, 18), QLineEdit::LeadingPosition);
    column->addWidget(m_edit);
    m_error = new QLabel(this);
    m_error->setObjectName(objectName + QStringLiteral("_error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-size:12px;")));
    m_error->hide();
    column->addWidget(m_error);

    if (text) {
        m_edit->setText(text->text());
        m_before = text->text();
        QPointer<QLineEdit> edit(m_edit);
        // The comparison matters while typing: the controller's echo equals what the edit already
        // holds, and a needless setText would throw the cursor to the end.
        connect(text, &TextController::textChanged, this, [this, edit](const QString &t) {
            m_before = t;
            if (edit && edit->text() != t)
                edit->setText(t);
        });
        // textEdited is emitted for the user's edits and not for setText, so the two directions do
        // not call each other in a loop.
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &t) {
            if (m_text)
                m_text->setText(t);
        });
    }
}

// Dropping the earlier textEdited connections means a second call replaces the first filter
// instead of stacking on it.
void ConfigTextField::setInputFilter(std::function<QString(const QString &, const QString &)> filter)
{
    // Runs before the binding above: the filtered text is what the
    // controller gets.
    disconnect(m_edit, &QLineEdit::textEdited, this, nullptr);
    connect(m_edit, &QLineEdit::textEdited, this, [this, filter](const QString &typed) {
        const QString shown = filter(m_before, typed);
        // If the filter turns "0730" into "07:30", the edit is rewritten and the cursor goes to
        // position 5, after the last character. Text the filter leaves alone keeps its cursor.
        if (shown != typed) {
            m_edit->setText(shown);
            m_edit->setCursorPosition(shown.size());
        }
        // Kept here too, since a field without a TextController gets no textChanged to update it.
        m_before = shown;
        if (m_text)
            m_text->setText(shown);
    });
}

void ConfigTextField::showError(const std::optional<QString> &key)
{
    if (!key) {
        m_error->clear();
        m_error->hide();
        return;
    }
    m_error->setText(AppTranslations::tr(*key));
    m_error->show();
}

} // namespace app
