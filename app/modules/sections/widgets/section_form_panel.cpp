/*
 * Shows and edits the controller's section form, which stays the owner of the values; the panel
 * keeps no copy of them besides what its widgets display. A user's choice is written to the form
 * or, for the cycle, to the controller, and the signals that follow bring the new state back to
 * the refresh methods. Those rebuild their widgets from scratch, so they can be called at any time
 * and in any order once the constructor has made the widgets. Submission goes through the
 * controller, and the dialog closes when it reports success.
 */
#include "app/modules/sections/widgets/section_form_panel.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"
#include "app/modules/sections/controllers/section_form.h"
#include "app/modules/sections/controllers/section_list_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_form_dialog.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/status_chip.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

SectionFormPanel::SectionFormPanel(SectionListController &controller, QWidget *parent)
    : AppForm(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("section_form"));
    const ThemeTokens &tokens = ThemeTokens::current();
    // The form is used at once, so the controller must have prepared it for creation or edit
    // beforehand. The icon, title and submit label are chosen here and do not follow a later
    // change of mode.
    SectionForm *form = controller.form();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens.spacing.sm);

    auto *heading = new QHBoxLayout();
    heading->addWidget(AppIcons::label(form->isEditing() ? QStringLiteral("edit") : QStringLiteral("plus"),
                                       QStringLiteral("primary"), 24, this));
    m_title = new QLabel(t(form->isEditing() ? "section_api_form_edit_title" : "section_api_form_create_title"), this);
    m_title->setObjectName(QStringLiteral("section_form_title"));
    heading->addWidget(m_title, 1);
    column->addLayout(heading);

    auto addLabel = [this, column](const char *key) {
        auto *label = new QLabel(t(key), this);
        label->setObjectName(QStringLiteral("section_form_label"));
        column->addWidget(label);
    };
    // Makes a hidden error line at the current end of the column. It has to be called right after
    // its field is added, or the message would appear under another one.
    auto addError = [this, column]() {
        auto *error = new QLabel(this);
        error->setObjectName(QStringLiteral("section_form_error"));
        error->hide();
        column->addWidget(error);
        return error;
    };
    // The choices show their field's error under them as the line edits do.
    auto followErrorsOf = [](SectionForm *source, const QString &name, QLabel *label) {
        // The form has one error signal for its fields, so each label picks out its own by name.
        // The label is the connection's context: when it is destroyed the connection goes too, and
        // the captured pointer is not used again.
        QObject::connect(source, &FormController::errorChanged, label, [source, name, label](const QString &changed) {
            if (changed != name)
                return;
            label->setText(source->errorText(name));
            // An empty text means the error was lifted, and the label gives its space back.
            label->setVisible(!label->text().isEmpty());
        });
    };
    addLabel("section_api_form_name_label");
    m_name = new QComboBox(this);
    m_name->setObjectName(QStringLiteral("section_form_name"));
    m_name->setPlaceholderText(t("section_api_form_name_hint"));
    column->addWidget(m_name);
    QLabel *nameError = addError();
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // refreshNames can select a row without writing back to the form.
    connect(m_name, &QComboBox::activated, this,
            [this](int) { m_controller.form()->selectCode(m_name->currentData().toString()); });
    followErrorsOf(form, SectionForm::kNom, nameError);

    addLabel("section_api_form_sessions_label");
    m_sessions = new QLineEdit(this);
    m_sessions->setObjectName(QStringLiteral("section_form_sessions"));
    m_sessions->setPlaceholderText(t("section_api_form_sessions_hint"));
    column->addWidget(m_sessions);
    // The line edit has its value and its error tied to the form in one call; the combo boxes need
    // a handler and followErrorsOf for the same result.
    bind(form, SectionForm::kSessions, m_sessions, addError());

    m_codesLabel = new QLabel(t("section_api_form_generated_codes_label"), this);
    m_codesLabel->setObjectName(QStringLiteral("section_form_label"));
    column->addWidget(m_codesLabel);
    // One wrapped line of codes: twelve of them still fit a phone.
    m_codes = new QLabel(this);
    m_codes->setObjectName(QStringLiteral("section_form_codes"));
    m_codes->setWordWrap(true);
    column->addWidget(m_codes);

    addLabel("section_api_form_cycle_label");
    m_cycle = new QComboBox(this);
    m_cycle->setObjectName(QStringLiteral("section_form_cycle"));
    m_cycle->setPlaceholderText(t("section_api_cycle_filter"));
    for (const QString &cycle : SectionListController::cycles())
        m_cycle->addItem(cycle, cycle);
    // A cycle that is not in the list, or not chosen yet, gives index -1, which leaves the
    // placeholder visible.
    m_cycle->setCurrentIndex(m_cycle->findData(form->value(SectionForm::kCycle)));
    column->addWidget(m_cycle);
    QLabel *cycleError = addError();
    // The cycle goes through the controller and not straight to the form, because the classes on
    // offer depend on it.
    connect(m_cycle, &QComboBox::activated, this,
            [this](int) { m_controller.setFormCycle(m_cycle->currentData().toString()); });
    followErrorsOf(form, SectionForm::kCycle, cycleError);

    addLabel("section_api_form_classe_label");
    m_classesLoading = new QLabel(t("common_loading"), this);
    m_classesLoading->setObjectName(QStringLiteral("section_form_classes_loading"));
    column->addWidget(m_classesLoading);
    m_classe = new QComboBox(this);
    m_classe->setObjectName(QStringLiteral("section_form_classe"));
    column->addWidget(m_classe);
    connect(m_classe, &QComboBox::activated, this, [this](int) {
        // The "none" row carries an invalid variant, which becomes an empty optional. A plain
        // toLongLong would turn it into 0, an id like any other.
        const QVariant id = m_classe->currentData();
        m_controller.form()->setClasseId(id.isValid() && !id.isNull() ? std::optional<qint64>(id.toLongLong())
                                                                     : std::nullopt);
    });

    auto *actions = new QHBoxLayout();
    m_cancel = new QPushButton(t("section_api_cancel"), this);
    m_cancel->setObjectName(QStringLiteral("section_form_cancel"));
    m_submit = new QPushButton(t(form->isEditing() ? "section_api_save" : "section_api_create"), this);
    m_submit->setObjectName(QStringLiteral("section_form_submit"));
    m_submit->setCursor(Qt::PointingHandCursor);
    actions->addWidget(m_cancel, 1);
    actions->addWidget(m_submit, 1);
    column->addSpacing(tokens.spacing.sm);
    column->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, [this]() { closeAppDialog(this); });
    connect(m_submit, &QPushButton::clicked, this, &SectionFormPanel::submit);
    connect(form, &SectionForm::selectionChanged, this, &SectionFormPanel::refreshNames);
    connect(form, &SectionForm::generatedChanged, this, &SectionFormPanel::refreshCodes);
    connect(form, &FormController::submittingChanged, this, &SectionFormPanel::refreshSubmitting);
    // The cycle and the class can also change from the form's side, so their boxes are brought
    // back in line here. This cannot loop, since both write to the form on activated alone.
    connect(form, &FormController::valueChanged, this, [this](const QString &name) {
        if (name == SectionForm::kCycle)
            m_cycle->setCurrentIndex(m_cycle->findData(m_controller.form()->value(SectionForm::kCycle)));
        if (name == SectionForm::kClasse)
            refreshClasses();
    });
    connect(&controller, &SectionListController::formClassesChanged, this, &SectionFormPanel::refreshClasses);
    // The signals report later changes only, so the present state is painted once by hand; when
    // editing, this is what shows the section's existing values.
    refreshNames();
    refreshCodes();
    refreshClasses();
    refreshSubmitting();
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

QStringList SectionFormPanel::shownCodes() const
{
    // The codes are read back from the label, so the separator must be the one refreshCodes joins
    // with: "A1 · A2" gives A1 and A2. The empty case is handled apart because splitting an empty
    // text yields a list with one empty entry.
    const QString text = m_codes->text();
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral(" · "));
}

void SectionFormPanel::submit()
{
    // A second press during a save is dropped, and fields that fail validation stop here before
    // the controller is called.
    if (m_controller.form()->isSubmitting() || !validate())
        return;
    QPointer<SectionFormPanel> self(this);
    // The save runs on after this method returns. The dialog may have been closed by then, hence
    // the guarded pointer; a refused save leaves the panel open with the user's input intact.
    QCoro::connect(m_controller.submitForm(), this, [self](bool saved) {
        if (self && saved)
            closeAppDialog(self);
    });
}

void SectionFormPanel::refreshNames()
{
    // Clearing and refilling moves the current index several times; the blocker keeps those
    // passing states from being signalled.
    const QSignalBlocker blocker(m_name);
    m_name->clear();
    for (const QVariantMap &option : m_controller.form()->nameOptions())
        m_name->addItem(option.value(QStringLiteral("nom")).toString(), option.value(QStringLiteral("code")));
    // Selection is by code, not by label. With no matching code the index is -1 and the
    // placeholder shows.
    m_name->setCurrentIndex(m_name->findData(m_controller.form()->selectedCode()));
}

void SectionFormPanel::refreshCodes()
{
    const QStringList codes = m_controller.form()->generatedSessionCodes();
    m_codes->setText(codes.join(QStringLiteral(" · ")));
    // The caption and the codes are hidden together, so no empty coloured box remains when there
    // is nothing to generate.
    m_codesLabel->setVisible(!codes.isEmpty());
    m_codes->setVisible(!codes.isEmpty());
}

void SectionFormPanel::refreshClasses()
{
    // The box gives way to the loading line, so the user cannot pick a class from the previous
    // cycle while the new ones are on their way.
    const bool loading = m_controller.isLoadingFormClasses();
    m_classesLoading->setVisible(loading);
    m_classe->setVisible(!loading);
    const QSignalBlocker blocker(m_classe);
    m_classe->clear();
    m_classe->addItem(t("section_api_form_classe_none"), QVariant());
    for (const Classe &classe : m_controller.formClasses()) {
        bool ok = false;
        // Ids are stored as text but chosen as numbers. A class with a missing or non-numeric id
        // is left out, because it could not be passed to setClasseId.
        const qint64 id = classe.id.value_or(QString()).toLongLong(&ok);
        if (ok)
            m_classe->addItem(classe.nom, id);
    }
    const std::optional<qint64> chosen = m_controller.form()->classeId();
    // Falls back to the "none" row at index 0. With rows none, 5 and 12, a chosen 12 gives index
    // 2, while a chosen 40 is not found and its -1 is raised to 0. The form's own value is not
    // changed by this.
    m_classe->setCurrentIndex(chosen ? std::max(0, m_classe->findData(*chosen)) : 0);
}

void SectionFormPanel::refreshSubmitting()
{
    // Cancel is disabled along with submit, so the dialog is not dismissed from its own button
    // while a save is running.
    const bool busy = m_controller.form()->isSubmitting();
    m_submit->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_submit->setIcon(AppIcons::icon(busy ? QStringLiteral("clock") : QStringLiteral("check"), Qt::white, 16));
}

void SectionFormPanel::applyStyle()
{
    setStyleSheet(
        StyleSheetBuilder()
            .rule(QStringLiteral("#section_form_title"),
                  QStringLiteral("font-size:{type.headline};font-weight:700;color:{textPrimary};"))
            .rule(QStringLiteral("#section_form_label"),
                  QStringLiteral("color:{textSecondary};font-weight:600;font-size:{type.small};"))
            .rule(QStringLiteral("#section_form QLineEdit, #section_form QComboBox"),
                  QStringLiteral("background:{inputFill};border:1px solid {border};border-radius:{radius.md};"
                                 "padding:{space.sm} {space.md};min-height:24px;color:{textPrimary};"))
            .rule(QStringLiteral("#section_form_submit"),
                  QStringLiteral("background:{primary};color:{onPrimary};border:none;border-radius:{radius.md};"
                                 "padding:{space.md};font-weight:700;"))
            .rule(QStringLiteral("#section_form_submit:disabled"), QStringLiteral("background:{primaryMuted};"))
            .rule(QStringLiteral("#section_form_cancel"),
                  QStringLiteral("border:1px solid {border};border-radius:{radius.md};padding:{space.md};"
                                 "color:{textSecondary};background:transparent;"))
            .rule(QStringLiteral("#section_form_classes_loading"), QStringLiteral("color:{primary};"))
            .rule(QStringLiteral("#section_form_codes"),
                  QStringLiteral("background:{primaryContainer};color:{primary};border-radius:{radius.md};"
                                 "padding:{space.sm} {space.md};font-weight:600;"))
            .rule(QStringLiteral("#section_form_error"), QStringLiteral("color:{error};font-size:{type.caption};"))
            .build());
}

} // namespace app
