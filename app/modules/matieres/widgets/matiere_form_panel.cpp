/*
 * Fits the shared one-name panel to subjects by handing it the controller's form, the name field,
 * a set of text keys and two callbacks.
 */
#include "app/modules/matieres/widgets/matiere_form_panel.h"

#include "app/modules/matieres/controllers/matiere_api_controller.h"
#include "app/modules/matieres/controllers/matiere_form.h"

namespace app {

namespace {

NameFormTexts matiereFormTexts()
{
    NameFormTexts texts;
    texts.objectPrefix = QStringLiteral("matiere_form");
    texts.createTitle = "matiere_api_form_create_title";
    texts.editTitle = "matiere_api_form_edit_title";
    texts.label = "matiere_api_form_name_label";
    texts.hint = "matiere_api_form_name_hint";
    texts.create = "matiere_api_create";
    texts.save = "matiere_api_save";
    texts.cancel = "matiere_api_cancel";
    texts.fieldIcon = QStringLiteral("book");
    return texts;
}

} // namespace

// Edit mode is read once here, so the form must be in its mode before the panel is made. The
// callbacks hold the controller by reference, and it has to outlive them.
MatiereFormPanel::MatiereFormPanel(MatiereApiController &controller, QWidget *parent)
    : NameFormPanel(controller.form(), MatiereForm::kNom, controller.form()->isEditing(), matiereFormTexts(),
                    [&controller]() { return controller.submitForm(); }, [&controller]() { controller.clearForm(); },
                    parent)
{
}

} // namespace app
