#pragma once

#include "tests/shell/kit/worked_example/mention_entry.h"

#include "app/utils/validation/form_controller.h"

namespace example {

// The creation form of a mention: its fields and their checks. A 422's
// field errors land on the same names.
class MentionForm : public app::FormController
{
    Q_OBJECT
public:
    explicit MentionForm(QObject *parent = nullptr);

    // The record the checked values make.
    MentionEntry entry() const;
};

} // namespace example
