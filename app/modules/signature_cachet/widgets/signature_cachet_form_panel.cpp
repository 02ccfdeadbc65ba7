/*
 * Builds the content of the signatory dialog and keeps it in step with the controller, which holds
 * the form's values. Text edits, chip presses and image choices go to the controller, and its
 * formChanged and savingChanged signals come back to redraw the chips, the two image slots and the
 * buttons. The name and post are read from the controller once, at construction, so the form must
 * be loaded there before the panel is made. Saving checks the name, waits for the controller's
 * asynchronous answer and closes the dialog on success; cancelling clears the controller's form
 * first.
 */
#include "app/modules/signature_cachet/widgets/signature_cachet_form_panel.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/signature_cachet/controllers/signature_cachet_controller.h"
#include "app/modules/signature_cachet/widgets/signature_cachet_image.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

namespace app {

namespace {

// Takes a plain pointer so that callers can pick between two literal keys with a conditional
// expression. The key is read as Latin-1.
QString signatureFormText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The section headings share one object name, so a single style rule covers them, and a lookup by
// that name cannot tell them apart.
QLabel *signatureFormSection(const char *key, QWidget *parent)
{
    auto *label = new QLabel(signatureFormText(key), parent);
    label->setObjectName(QStringLiteral("sig_cachet_form_section"));
    return label;
}

} // namespace

// The order matters: the widgets come first, then the initial text, then the connections, then the
// first refresh, which uses the chips, previews and buttons without null checks.
SignatureCachetFormPanel::SignatureCachetFormPanel(SignatureCachetController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("sig_cachet_form"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);

    auto *head = new QHBoxLayout();
    // The title is chosen once here; no later refresh changes it if the controller's editing state
    // does.
    auto *title = new QLabel(signatureFormText(controller.isEditing() ? "sig_cachet_edit_title" : "sig_cachet_add_title"),
                             this);
    title->setObjectName(QStringLiteral("sig_cachet_form_title"));
    auto *subtitle = new QLabel(signatureFormText("sig_cachet_form_subtitle"), this);
    subtitle->setObjectName(QStringLiteral("sig_cachet_form_subtitle"));
    subtitle->setWordWrap(true);
    auto *titles = new QVBoxLayout();
    titles->addWidget(title);
    titles->addWidget(subtitle);
    head->addWidget(AppIcons::label(controller.isEditing() ? QStringLiteral("edit") : QStringLiteral("edit"),
                                    QStringLiteral("primary"), 28, this));
    head->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("sig_cachet_form_close"));
    close->setToolTip(signatureFormText("common_close"));
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("textSecondary"), 18);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    column->addWidget(signatureFormSection("sig_cachet_section_identity", this));
    // Starts stacked; applyWidth later changes the direction of this same layout, so the fields
    // are never rebuilt.
    m_fields = new QBoxLayout(QBoxLayout::TopToBottom);
    // Returns the box along with the edit so that the caller can add a line under the field, as
    // the name does for its error. The equal stretch gives both fields the same share when they
    // stand side by side.
    auto addField = [this](const char *labelKey, const QString &name) {
        auto *box = new QVBoxLayout();
        box->addWidget(new QLabel(signatureFormText(labelKey), this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        box->addWidget(edit);
        m_fields->addLayout(box, 1);
        return std::make_pair(edit, box);
    };
    auto [name, nameBox] = addField("sig_cachet_nom", QStringLiteral("sig_cachet_form_nom"));
    m_name = name;
    m_nameError = new QLabel(this);
    m_nameError->setObjectName(QStringLiteral("sig_cachet_form_nom_error"));
    m_nameError->setVisible(false);
    nameBox->addWidget(m_nameError);
    m_poste = addField("sig_cachet_poste", QStringLiteral("sig_cachet_form_poste")).first;
    column->addLayout(m_fields);

    column->addWidget(new QLabel(signatureFormText("sig_cachet_type"), this));
    auto *chipsHost = new QWidget(this);
    auto *chips = new FlowLayout(chipsHost, 8);
    for (const QString &code : SignatureCachetController::typeCodes()) {
        auto *chip = new QPushButton(AppTranslations::tr(SignatureCachetController::typeLabelKey(code)), chipsHost);
        chip->setObjectName(QStringLiteral("sig_cachet_form_type_") + code);
        chip->setCheckable(true);
        // refreshFromController compares this property with the selected type, so it must carry
        // the same code that the click handler sends.
        chip->setProperty("typeCode", code);
        // A kind cannot be unset: a press on the chosen chip keeps it.
        connect(chip, &QPushButton::clicked, this, [this, code]() {
            // Qt has already toggled the chip when clicked arrives. The direct refresh sets the
            // check marks again from the controller, even if setting an unchanged type emits no
            // signal.
            m_controller.setSelectedType(code);
            refreshFromController();
        });
        chips->addWidget(chip);
        m_typeChips << chip;
    }
    column->addWidget(chipsHost);

    column->addWidget(signatureFormSection("sig_cachet_section_media", this));
    m_slots = new QBoxLayout(QBoxLayout::TopToBottom);
    m_slots->setSpacing(14);
    m_slots->addWidget(buildSlot(true), 1);
    m_slots->addWidget(buildSlot(false), 1);
    column->addLayout(m_slots);

    auto *buttons = new QHBoxLayout();
    m_cancel = new QPushButton(signatureFormText("common_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("sig_cachet_form_cancel"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("sig_cachet_form_save"));
    buttons->addStretch(1);
    // With the leading stretch the shares are 1, 1 and 2: out of 400 free pixels, about 100 stay
    // empty, 100 go to cancel and 200 to save, before spacing and minimum sizes.
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_save, 2);
    column->addLayout(buttons);

    // Filled before textChanged is connected, so showing the stored values does not write them
    // back to the controller.
    m_name->setText(controller.nom());
    m_poste->setText(controller.poste());
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) { m_controller.setNom(text); });
    connect(m_poste, &QLineEdit::textChanged, this, [this](const QString &text) { m_controller.setPoste(text); });
    connect(close, &QToolButton::clicked, this, &SignatureCachetFormPanel::cancel);
    connect(m_cancel, &QPushButton::clicked, this, &SignatureCachetFormPanel::cancel);
    connect(m_save, &QPushButton::clicked, this, &SignatureCachetFormPanel::submit);
    connect(&controller, &SignatureCachetController::formChanged, this, &SignatureCachetFormPanel::refreshFromController);
    connect(&controller, &SignatureCachetController::savingChanged, this, &SignatureCachetFormPanel::refreshSaving);
    // The signals only report later changes, so both refreshes run once by hand. The save button
    // has no text until refreshSaving gives it one.
    refreshFromController();
    refreshSaving();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Builds either slot from one flag, which picks the names, texts, icon and controller calls, and
// decides which preview and clear members are filled. Both slots must be built before the first
// refresh. The card is already a child of the panel, so the caller only places it.
QWidget *SignatureCachetFormPanel::buildSlot(bool signature)
{
    auto *card = new QFrame(this);
    card->setObjectName(signature ? QStringLiteral("sig_cachet_form_signature_slot")
                                  : QStringLiteral("sig_cachet_form_cachet_slot"));
    auto *box = new QVBoxLayout(card);
    auto *title = new QLabel(signatureFormText(signature ? "sig_cachet_signature" : "sig_cachet_cachet"), card);
    title->setObjectName(QStringLiteral("sig_cachet_form_slot_title"));
    box->addWidget(title);
    auto *previewRow = new QHBoxLayout();
    auto *preview = new SignatureCachetImage(signature ? QStringLiteral("edit") : QStringLiteral("shield"), card);
    preview->setObjectName(QStringLiteral("sig_cachet_form_preview"));
    // A fixed height keeps the slot from growing or shrinking as the preview changes between icon,
    // loading text and picture.
    preview->setFixedHeight(148);
    preview->setToolTip(signatureFormText(signature ? "sig_cachet_signature_hint" : "sig_cachet_cachet_hint"));
    previewRow->addWidget(preview, 1);
    auto *clear = new QToolButton(card);
    clear->setObjectName(signature ? QStringLiteral("sig_cachet_form_signature_clear")
                                   : QStringLiteral("sig_cachet_form_cachet_clear"));
    AppIcons::setButtonIcon(clear, QStringLiteral("close"), QStringLiteral("textSecondary"), 14);
    previewRow->addWidget(clear, 0, Qt::AlignTop);
    box->addLayout(previewRow);
    auto *hint = new QLabel(signatureFormText(signature ? "sig_cachet_signature_hint" : "sig_cachet_cachet_hint"), card);
    hint->setWordWrap(true);
    hint->setObjectName(QStringLiteral("sig_cachet_form_hint"));
    box->addWidget(hint);
    auto *actions = new QHBoxLayout();
    auto *gallery = new QPushButton(signatureFormText("config_logo_gallery"), card);
    gallery->setObjectName(signature ? QStringLiteral("sig_cachet_form_signature_gallery")
                                     : QStringLiteral("sig_cachet_form_cachet_gallery"));
    actions->addWidget(gallery, 1);
    // The picking and drawing handlers hold this guarded pointer, which turns null if the
    // controller is destroyed first, and they then do nothing. Their completion callbacks are
    // empty because the preview is redrawn through formChanged.
    QPointer<SignatureCachetController> controller(&m_controller);
    if (signature) {
        auto *draw = new QPushButton(signatureFormText("config_signature_draw"), card);
        draw->setObjectName(QStringLiteral("sig_cachet_form_signature_draw"));
        actions->addWidget(draw, 1);
        connect(draw, &QPushButton::clicked, this, [controller]() {
            if (controller)
                controller->whenDone(controller->drawSignature(), []() {});
        });
        connect(gallery, &QPushButton::clicked, this, [controller]() {
            if (controller)
                controller->whenDone(controller->pickSignatureFromGallery(), []() {});
        });
        // Nothing is redrawn here; the slot changes when the controller answers with formChanged.
        connect(clear, &QToolButton::clicked, this, [this]() { m_controller.clearSelectedSignature(); });
        m_signaturePreview = preview;
        m_signatureClear = clear;
    } else {
        connect(gallery, &QPushButton::clicked, this, [controller]() {
            if (controller)
                controller->whenDone(controller->pickCachetFromGallery(), []() {});
        });
        connect(clear, &QToolButton::clicked, this, [this]() { m_controller.clearSelectedCachet(); });
        m_cachetPreview = preview;
        m_cachetClear = clear;
    }
    box->addLayout(actions);
    return card;
}

// Redraws the chips and both slots but leaves the text fields alone, since setText would move the
// cursor to the end while the user types.
void SignatureCachetFormPanel::refreshFromController()
{
    // setChecked does not emit clicked, so this loop cannot call the chip handlers again.
    for (QPushButton *chip : std::as_const(m_typeChips))
        chip->setChecked(chip->property("typeCode").toString() == m_controller.selectedType());
    auto showSlot = [](SignatureCachetImage *preview, QToolButton *clear, const std::optional<PickedFile> &chosen,
                       const std::optional<QString> &stored) {
        // A chosen file wins over the stored image. With a stored address and a new file, the
        // file's bytes show with the cross; once that file is taken back, the stored address is
        // loaded again and the cross hides.
        if (chosen)
            preview->setBytes(chosen->bytes);
        else
            preview->setAddress(stored.value_or(QString()));
        // Only a file chosen here can be taken back.
        clear->setVisible(chosen.has_value());
    };
    showSlot(m_signaturePreview, m_signatureClear, m_controller.selectedSignature(), m_controller.existingSignatureUrl());
    showSlot(m_cachetPreview, m_cachetClear, m_controller.selectedCachet(), m_controller.existingCachetUrl());
}

void SignatureCachetFormPanel::refreshSaving()
{
    const bool saving = m_controller.isSaving();
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_save->setText(signatureFormText(saving ? "sig_cachet_saving" : "common_save"));
}

void SignatureCachetFormPanel::submit()
{
    // submit is public and can be called without the button, so disabling the button alone would
    // not stop a second save.
    if (m_controller.isSaving())
        return;
    // Spaces around the name do not count: " A " trims to one character and is refused, "Al"
    // passes. The trimmed copy serves this check only; the controller received the text as typed.
    const bool valid = m_name->text().trimmed().size() >= 2;
    // The message is updated only here, so it stays visible while the user corrects the name,
    // until the next submit.
    m_nameError->setText(valid ? QString() : signatureFormText("sig_cachet_nom_required"));
    m_nameError->setVisible(!valid);
    if (!valid)
        return;
    // The save finishes later, when the panel may be gone, hence the guarded pointer. A false
    // answer leaves the dialog open with the input in place.
    QPointer<SignatureCachetFormPanel> self(this);
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

// Shared by the header's cross and the cancel button. The form is cleared as well as the dialog
// closed, because the typed values live in the controller too.
void SignatureCachetFormPanel::cancel()
{
    m_controller.clearForm();
    closeAppDialog(this);
}

// Qt sends a resize event before a widget is first shown, so the direction is set by then without
// a call from the constructor.
void SignatureCachetFormPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void SignatureCachetFormPanel::applyWidth()
{
    // Measures the whole window rather than the panel, so margins around the panel do not affect
    // the choice.
    const bool wide = ResponsiveLayout::isAtLeastTablet(window() ? window()->width() : width());
    const QBoxLayout::Direction direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    m_fields->setDirection(direction);
    m_slots->setDirection(direction);
}

// The braces name theme tokens for the builder to fill in. The # selectors must match the object
// names set in the constructor and buildSlot. The :checked rule reaches only the kind chips, the
// only checkable push buttons here.
void SignatureCachetFormPanel::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#sig_cachet_form_title"),
                            QStringLiteral("color:{textPrimary};font-size:{type.title};font-weight:700;"))
                      .rule(QStringLiteral("#sig_cachet_form_subtitle, #sig_cachet_form_hint"),
                            QStringLiteral("color:{textSecondary};"))
                      .rule(QStringLiteral("#sig_cachet_form_section"),
                            QStringLiteral("color:{textPrimary};font-weight:700;"))
                      .rule(QStringLiteral("#sig_cachet_form_nom_error"), QStringLiteral("color:{error};"))
                      .rule(QStringLiteral("QLineEdit"),
                            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                           "padding:{space.sm};color:{textPrimary};"))
                      .rule(QStringLiteral("QPushButton:checked"),
                            QStringLiteral("border:1px solid {primary};color:{primary};font-weight:700;"
                                           "background:{primaryContainer};"))
                      .rule(QStringLiteral("#sig_cachet_form_signature_slot, #sig_cachet_form_cachet_slot"),
                            QStringLiteral("background:{card};border:1px solid {border};border-radius:{radius.md};"))
                      .rule(QStringLiteral("#sig_cachet_form_preview"),
                            QStringLiteral("background:{surfaceMuted};border:1px solid {border};"
                                           "border-radius:{radius.md};"))
                      .rule(QStringLiteral("#sig_cachet_form_save"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.sm} {space.lg};"))
                      .build());
}

} // namespace app
