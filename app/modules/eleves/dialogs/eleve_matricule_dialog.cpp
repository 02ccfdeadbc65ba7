/*
 * Lets the user edit a student's matricule in a small form over the window and returns the save's
 * result map. open() turns its arguments into a save callback, and showOverWindow() places the
 * widget in an overlay and waits. In the widget, save() checks the text and runSave() awaits the
 * callback, with m_saving keeping a second save or a cancel out meanwhile. closeRequested is the
 * way back: the overlay passes its value on to whoever is waiting.
 */
#include "app/modules/eleves/dialogs/eleve_matricule_dialog.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/shell/kit/ui_port.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/window_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

namespace app {

namespace {

QString matriculeDialogText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

} // namespace

// A student without a matricule starts with an empty field, which save() then refuses until
// something is entered.
EleveMatriculeDialog::EleveMatriculeDialog(const Eleve &eleve, Save save, QWidget *parent)
    : EleveMatriculeDialog(eleve.displayName(), eleve.matricule.value_or(QString()), std::move(save), parent)
{
}

EleveMatriculeDialog::EleveMatriculeDialog(const QString &helpName, const QString &matricule, Save save,
                                           QWidget *parent)
    : QWidget(parent)
    , m_save(std::move(save))
{
    setObjectName(QStringLiteral("eleve_matricule_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);

    auto *title = new QLabel(matriculeDialogText("eleve_matricule_edit_title"), this);
    title->setObjectName(QStringLiteral("eleve_matricule_title"));
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("font-size:18px;font-weight:bold;color:{textPrimary};")));
    column->addWidget(title);

    auto *help = new QLabel(AppTranslations::trParams(QStringLiteral("eleve_matricule_edit_help"),
                                                      {{QStringLiteral("name"), helpName}}),
                            this);
    help->setObjectName(QStringLiteral("eleve_matricule_help"));
    help->setWordWrap(true);
    help->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:12px;")));
    column->addWidget(help);

    auto *label = new QLabel(matriculeDialogText("eleve_view_matricule"), this);
    column->addWidget(label);
    // The current number goes in exactly as given. Capitals apply from the first edit on, because
    // the handler below listens to textEdited, which setting the text from code does not emit.
    m_field = new QLineEdit(matricule, this);
    m_field->setObjectName(QStringLiteral("eleve_matricule_field"));
    m_field->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QLineEdit{border:1px solid {border};border-radius:{radius.md};padding:8px;}"
                       "QLineEdit:focus{border:2px solid {primary};}")));
    column->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("eleve_matricule_error"));
    m_error->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{error};font-size:12px;")));
    m_error->hide();
    column->addWidget(m_error);

    column->addStretch(1);
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    m_cancel = new QPushButton(matriculeDialogText("common_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("eleve_matricule_cancel"));
    m_cancel->setFlat(true);
    footer->addWidget(m_cancel);
    m_saveButton = new QPushButton(matriculeDialogText("common_save"), this);
    m_saveButton->setObjectName(QStringLiteral("eleve_matricule_save"));
    m_saveButton->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border-radius:{radius.md};padding:8px "
                       "16px;}QPushButton:disabled{background:{textDisabled};}")));
    footer->addWidget(m_saveButton);
    column->addLayout(footer);

    // Letters typed go in as capitals, the cursor where it was.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        // Text already in capitals is left alone, since setText() would move the cursor to the end
        // for nothing.
        if (upper == text)
            return;
        // Read before setText(), which loses the position. Typing "b" between "A" and "1" gives
        // "Ab1" with the cursor at 2; the text becomes "AB1" and the cursor returns to 2.
        // setText() emits textChanged but not textEdited, so this handler does not call itself.
        const int cursor = m_field->cursorPosition();
        m_field->setText(upper);
        m_field->setCursorPosition(cursor);
    });
    // The required message goes away with the first change to the text, whether typed or set from
    // code.
    connect(m_field, &QLineEdit::textChanged, this, [this]() { m_error->hide(); });
    connect(m_field, &QLineEdit::returnPressed, this, &EleveMatriculeDialog::save);
    // Cancelling sends an invalid QVariant, so the waiting caller can tell it from a result map.
    connect(m_cancel, &QPushButton::clicked, this, [this]() {
        if (!m_saving)
            Q_EMIT closeRequested(QVariant());
    });
    connect(m_saveButton, &QPushButton::clicked, this, &EleveMatriculeDialog::save);
    // Focus is asked for once control is back in the event loop, because the constructor runs
    // before the widget has been placed in its overlay. The field is the timer's context, so
    // nothing fires if it is gone by then.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)]() {
        if (field)
            field->setFocus();
    });
}

QString EleveMatriculeDialog::fieldError() const
{
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the dialog is not on screen, and the message would be lost.
    return m_error->isHidden() ? QString() : m_error->text();
}

// Keeps the flag, both buttons and the save text in step. The field stays editable, so Return can
// still reach save() during a request; the m_saving check there stops it.
void EleveMatriculeDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_cancel->setEnabled(!saving);
    m_saveButton->setEnabled(!saving);
    m_saveButton->setText(matriculeDialogText(saving ? "common_loading" : "common_save"));
}

void EleveMatriculeDialog::save()
{
    if (m_saving || !m_save)
        return;
    // Spaces at the ends do not count: " AB12 " is saved as "AB12", and a field of spaces alone is
    // refused as empty.
    const QString matricule = m_field->text().trimmed();
    if (matricule.isEmpty()) {
        m_error->setText(matriculeDialogText("eleve_matricule_edit_required"));
        m_error->show();
        return;
    }
    runSave(matricule);
}

// The number is taken by value because the coroutine outlives save(), whose local string is gone
// after the first suspension.
QCoro::Task<void> EleveMatriculeDialog::runSave(QString matricule)
{
    // The dialog can be destroyed while the callback is awaited, so this pointer must be checked
    // before a member is touched again.
    QPointer<EleveMatriculeDialog> self(this);
    setSaving(true);
    QVariantMap result;
    bool failed = false;
    try {
        result = co_await m_save(matricule);
    } catch (const std::exception &) {
        // Only a flag is set here, so that a thrown error and a normal answer both pass the check
        // of `self` below first.
        failed = true;
    }
    if (!self)
        co_return;
    const QString title = matriculeDialogText("eleve_matricule_edit_title");
    if (failed) {
        setSaving(false);
        UiPort::current().notify(matriculeDialogText("eleve_matricule_edit_error"), title, WriteOutcome::Tone::Error);
    } else if (result.value(QStringLiteral("success")).toBool()) {
        // Saving stays on after a success, so the buttons remain disabled while the dialog closes.
        Q_EMIT closeRequested(result);
    } else {
        setSaving(false);
        const QString message = result.value(QStringLiteral("message")).toString();
        UiPort::current().notifyFor(message.isEmpty() ? matriculeDialogText("eleve_matricule_edit_error") : message,
                                    title, WriteOutcome::Tone::Error, std::chrono::seconds(4));
    }
    // Checked again because a slot connected to closeRequested may have destroyed the dialog.
    if (self)
        Q_EMIT saveFinished();
}

QCoro::Task<QVariant> EleveMatriculeDialog::open(QVariant arguments)
{
    const QVariantMap map = arguments.toMap();
    const Eleve eleve = Eleve::fromMap(map.value(QStringLiteral("eleve")).toMap());
    const qint64 id = map.value(QStringLiteral("id")).toLongLong();
    // The cast gives null for an object of another class, and the guarded pointer becomes null if
    // the controller goes away while the dialog is open.
    QPointer<EleveApiController> controller =
        qobject_cast<EleveApiController *>(map.value(QStringLiteral("controller")).value<QObject *>());
    Save save = [eleve, id, controller](QString matricule) -> QCoro::Task<QVariantMap> {
        // Without a controller the answer is a refusal with no message, so runSave() shows its
        // general error text and the dialog stays open.
        if (!controller)
            co_return QVariantMap{{QStringLiteral("success"), false}};
        const QVariantMap result = co_await controller->updateMatricule(eleve, id, std::move(matricule));
        co_return result;
    };
    const QVariant result =
        co_await showOverWindow([eleve, save]() { return new EleveMatriculeDialog(eleve, save); });
    co_return result;
}

// `make` is copied into the builder, so the content is created only when the overlay asks for it.
QCoro::Task<QVariant> EleveMatriculeDialog::showOverWindow(std::function<EleveMatriculeDialog *()> make)
{
    AppFormDialog::Options options;
    options.maxWidth = 440;
    options.barrierDismissible = false;
    const std::function<QWidget *(QWidget *)> builder = [make](QWidget *dialog) -> QWidget * {
        EleveMatriculeDialog *content = make();
        // The cast is unchecked: it relies on showAppFormDialog() handing the builder a
        // WindowOverlay.
        QPointer<WindowOverlay> overlay(static_cast<WindowOverlay *>(dialog));
        QObject::connect(content, &EleveMatriculeDialog::closeRequested, content, [overlay](const QVariant &result) {
            if (overlay)
                overlay->closeWith(result);
        });
        return content;
    };
    const QVariant result = co_await showAppFormDialog(builder, options, nullptr);
    co_return result;
}

void EleveMatriculeDialog::registerDialog()
{
    // Must run before the dialog is asked for by this key.
    WidgetUiPort::registerDialog(EleveApiController::kMatriculeDialog, &EleveMatriculeDialog::open);
}

} // namespace app
