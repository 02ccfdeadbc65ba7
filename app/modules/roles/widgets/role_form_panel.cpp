/*
 * Fills the kit's one-name form with the role texts and connects it to the controller, whose
 * submitForm and clearForm run through the two callbacks.
 */
#include "app/modules/roles/widgets/role_form_panel.h"

#include "app/modules/roles/controllers/role_api_controller.h"
#include "app/modules/roles/controllers/role_form.h"

namespace app {

namespace {

NameFormTexts roleFormTexts()
{
    NameFormTexts texts;
    texts.objectPrefix = QStringLiteral("role_form");
    texts.createTitle = "roles_new";
    texts.editTitle = "roles_edit_title";
    texts.label = "roles_name_label";
    texts.hint = "roles_name_hint";
    texts.create = "common_add";
    texts.save = "common_edit";
    texts.cancel = "common_cancel";
    return texts;
}

} // namespace

// Both callbacks keep a reference to the controller, so it must outlive the panel. Creating or
// editing is read once here, so the form must be prepared first.
RoleFormPanel::RoleFormPanel(RoleApiController &controller, QWidget *parent)
    : NameFormPanel(controller.form(), RoleForm::kNom, controller.form()->isEditing(), roleFormTexts(),
                    [&controller]() { return controller.submitForm(); }, [&controller]() { controller.clearForm(); },
                    parent)
{
}

} // namespace app
