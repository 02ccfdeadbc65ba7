#pragma once

#include "app/utils/money.h"

#include <QLineEdit>

#include <optional>

namespace app {

// An amount typed in whole francs and shown grouped by three ("1 350 000")
// while it is typed or pasted ("1.350.000" reads as the same amount: the
// money type's reading). The caret stays after the digit it followed. A
// text that is no amount stays as typed and has no value.
class GroupedAmountField : public QLineEdit
{
    Q_OBJECT
public:
    explicit GroupedAmountField(QWidget *parent = nullptr);

    // One edit: the text as it is to be shown and where the caret goes.
    struct Edit
    {
        QString text;
        int caret = 0;
        std::optional<Money> value;
    };
    // Regroups `typed` (caret at `caret`): the caret keeps the number of
    // digits before it, and stays at the end when it was there.
    static Edit regroup(const QString &typed, int caret);

    std::optional<Money> value() const { return m_value; }
    // Shows `amount` grouped (none: empty) without reporting it.
    void setValue(std::optional<Money> amount);

Q_SIGNALS:
    // After each edit made by the user.
    void valueEdited(std::optional<app::Money> value);

private:
    void onEdited(const QString &typed);

    std::optional<Money> m_value;
    bool m_applying = false;
};

} // namespace app
