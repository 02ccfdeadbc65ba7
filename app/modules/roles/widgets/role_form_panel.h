#pragma once

#include "app/widgets/name_form_panel.h"

namespace app {

class RoleApiController;

// The role dialog's content: the kit's one-name form on the controller's
// form; it creates or renames through the controller.
class RoleFormPanel : public NameFormPanel
{
    Q_OBJECT
public:
    explicit RoleFormPanel(RoleApiController &controller, QWidget *parent = nullptr);
};

} // namespace app
