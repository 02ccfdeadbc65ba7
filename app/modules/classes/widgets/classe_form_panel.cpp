/*
 * Shows one form for both creating and editing a class, with the mode, the values and the saving
 * state held by the controller's ClasseForm. The fields are bound to that form through the AppForm
 * base. The submit button and the Return key lead to the same submit method, which validates,
 * starts the save and closes the dialog once it succeeds. Changes of mode or of saving state come
 * back through refreshMode, which sets the title, the icon and the button.
 */
#include "app/modules/classes/widgets/classe_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/classes/controllers/classe_form.h"
#include "app/modules/classes/controllers/classe_list_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

// The controller is kept by reference and must outlive the panel; its form must exist by now,
// since the fields are bound and the signals connected here.
ClasseFormPanel::ClasseFormPanel(ClasseListController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("classe_form"));
    const ThemeTokens &tokens = ThemeTokens::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.md);

    auto *heading = new QHBoxLayout();
    m_icon = new QLabel(this);
    heading->addWidget(m_icon);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("classe_form_title"));
    heading->addWidget(m_title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("classe_form_close"));
    close->setToolTip(t("classe_api_cancel"));
    AppIcons::setButtonIcon(close, QStringLiteral("close"), QStringLiteral("textMuted"), 20);
    heading->addWidget(close);
    column->addLayout(heading);

    ClasseForm *form = controller.form();
    auto *nameLabel = new QLabel(t("classe_api_form_name_label"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("classe_form_nom"));
    m_name->setPlaceholderText(t("classe_api_form_name_hint"));
    auto *nameError = new QLabel(this);
    column->addWidget(nameLabel);
    column->addWidget(m_name);
    column->addWidget(nameError);
    // The label passed last is the place for this field's error; the cycle below passes null,
    // having no such label.
    bind(form, ClasseForm::kNom, m_name, nameError);

    auto *cycleLabel = new QLabel(t("classe_api_form_cycle_label"), this);
    m_cycle = new QComboBox(this);
    m_cycle->setObjectName(QStringLiteral("classe_form_cycle"));
    m_cycle->setPlaceholderText(t("classe_api_form_cycle_hint"));
    // Carries an empty value, which lets the user pick no cycle at all. The cycles after it are
    // read once, so a list that changes later does not reach a panel already built.
    m_cycle->addItem(t("classe_api_cycle_none"), QString());
    for (const QString &cycle : controller.cycles())
        m_cycle->addItem(cycle, cycle);
    column->addWidget(cycleLabel);
    column->addWidget(m_cycle);
    bind(form, ClasseForm::kCycle, m_cycle, nullptr);

    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("classe_form_submit"));
    m_submit->setCursor(Qt::PointingHandCursor);
    auto *cancel = new QPushButton(t("classe_api_cancel"), this);
    cancel->setObjectName(QStringLiteral("classe_form_cancel"));
    cancel->setFlat(true);
    column->addSpacing(tokens.spacing.sm);
    column->addWidget(m_submit);
    column->addWidget(cancel);

    connect(m_submit, &QPushButton::clicked, this, &ClasseFormPanel::submit);
    // Return reaches submit without going through the button, so disabling the button is not
    // enough to stop a second save.
    connect(m_name, &QLineEdit::returnPressed, this, &ClasseFormPanel::submit);
    connect(cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(close, &QToolButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(form, &ClasseForm::modeChanged, this, &ClasseFormPanel::refreshMode);
    connect(form, &FormController::submittingChanged, this, &ClasseFormPanel::refreshMode);
    // The title, the icon and the submit button were created empty; this first call fills them, so
    // it must follow their creation.
    refreshMode();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

// Starts a save and returns at once; the dialog closes only when the result is true. After a false
// one the panel stays open for another try.
void ClasseFormPanel::submit()
{
    // The saving test comes first, so a Return pressed during a save does not even run the
    // validation again.
    if (m_controller.form()->isSubmitting() || !validate())
        return;
    // The user may close the dialog before the save ends, so the callback holds a guarded pointer
    // and does nothing once the panel is gone.
    QPointer<ClasseFormPanel> self(this);
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

// Takes both flags afresh from the form, so either signal may call it and in whatever order they
// arrive.
void ClasseFormPanel::refreshMode()
{
    const bool editing = m_controller.form()->isEditMode();
    const bool busy = m_controller.form()->isSubmitting();
    m_title->setText(t(editing ? "classe_api_form_edit_title" : "classe_api_form_create_title"));
    m_icon->setPixmap(AppIcons::pixmap(editing ? QStringLiteral("edit") : QStringLiteral("plus"),
                                       ThemeTokens::current().primary, 28, devicePixelRatioF()));
    // Saving wins over the mode: during an edit the title stays that of an edit, while the button
    // shows the loading text and is disabled.
    m_submit->setText(busy ? t("common_loading") : t(editing ? "classe_api_save" : "classe_api_create"));
    m_submit->setEnabled(!busy);
}

// The field rules reach the inputs through the panel's own object name, and the others through the
// names given in the constructor; a renamed widget would lose its style.
void ClasseFormPanel::applyStyle()
{
    setStyleSheet(StyleSheetBuilder()
                      .rule(QStringLiteral("#classe_form_title"),
                            QStringLiteral("font-size:{type.headline};font-weight:700;color:{textPrimary};"))
                      .rule(QStringLiteral("#classe_form QLineEdit, #classe_form QComboBox"),
                            QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                           "padding:{space.sm} {space.md};min-height:28px;color:{textPrimary};"))
                      .rule(QStringLiteral("#classe_form_submit"),
                            QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                           "padding:{space.md};font-weight:700;"))
                      .rule(QStringLiteral("#classe_form_submit:disabled"), QStringLiteral("background:{primaryMuted};"))
                      .rule(QStringLiteral("#classe_form_cancel"),
                            QStringLiteral("color:{textSecondary};border:none;padding:{space.sm};"))
                      .rule(QStringLiteral("#classe_form_close"), QStringLiteral("border:none;background:transparent;"))
                      .build());
}

} // namespace app
