#pragma once

#include "app/widgets/name_form_panel.h"

namespace app {

class GroupeApiController;

// The group dialog's content: the kit's one-name form on the controller's
// form; it creates or renames through the controller.
class GroupeFormPanel : public NameFormPanel
{
    Q_OBJECT
public:
    explicit GroupeFormPanel(GroupeApiController &controller, QWidget *parent = nullptr);
};

} // namespace app
