#pragma once

#include "app/widgets/name_form_panel.h"

namespace app {

class MatiereApiController;

// The subject dialog's content: the kit's one-name form on the controller's
// form; it creates or renames through the controller.
class MatiereFormPanel : public NameFormPanel
{
    Q_OBJECT
public:
    explicit MatiereFormPanel(MatiereApiController &controller, QWidget *parent = nullptr);
};

} // namespace app
