/*
 * Sets up the shared one-name form for groups by handing it the controller's form, the group
 * wording and two callbacks that submit or clear through the controller.
 */
#include "app/modules/groupes/widgets/groupe_form_panel.h"

#include "app/modules/groupes/controllers/groupe_api_controller.h"
#include "app/modules/groupes/controllers/groupe_form.h"

namespace app {

namespace {

NameFormTexts groupeFormTexts()
{
    NameFormTexts texts;
    texts.objectPrefix = QStringLiteral("groupe_form");
    texts.createTitle = "groupe_api_form_create_title";
    texts.editTitle = "groupe_api_form_edit_title";
    texts.label = "groupe_api_form_name_label";
    texts.hint = "groupe_api_form_name_hint";
    texts.create = "groupe_api_create";
    texts.save = "groupe_api_save";
    texts.cancel = "groupe_api_cancel";
    texts.fieldIcon = QStringLiteral("users");
    return texts;
}

} // namespace

// Create or rename is settled here by a single isEditing call, so the controller's form must be
// prepared first. The callbacks keep a reference to the controller, which must outlive the panel.
GroupeFormPanel::GroupeFormPanel(GroupeApiController &controller, QWidget *parent)
    : NameFormPanel(controller.form(), GroupeForm::kNom, controller.form()->isEditing(), groupeFormTexts(),
                    [&controller]() { return controller.submitForm(); }, [&controller]() { controller.clearForm(); },
                    parent)
{
}

} // namespace app
