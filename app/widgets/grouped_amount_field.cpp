/*
 * Regroups an amount's digits as the user types and keeps the parsed value beside the text.
 * onEdited() passes each edit to the static regroup(), which works out text, caret and value
 * without touching the widget, then writes the result back and emits valueEdited. setValue() sets
 * text and value directly and emits no valueEdited.
 */
#include "app/widgets/grouped_amount_field.h"

namespace app {

namespace {

int amountDigitsBefore(const QString &text, int position)
{
    int digits = 0;
    for (int i = 0; i < position && i < text.size(); ++i)
        if (text.at(i).isDigit())
            ++digits;
    return digits;
}

// The position right after the `digits`-th digit of `text`.
int amountPositionAfterDigits(const QString &text, int digits)
{
    if (digits <= 0)
        return 0;
    int seen = 0;
    for (int i = 0; i < text.size(); ++i) {
        // The counter moves only on digits, so separators are stepped over.
        if (text.at(i).isDigit() && ++seen == digits)
            return i + 1;
    }
    return int(text.size());
}

} // namespace

GroupedAmountField::GroupedAmountField(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(this, &QLineEdit::textEdited, this, &GroupedAmountField::onEdited);
}

GroupedAmountField::Edit GroupedAmountField::regroup(const QString &typed, int caret)
{
    Edit edit;
    edit.text = typed;
    edit.caret = caret;
    if (typed.trimmed().isEmpty()) {
        edit.text.clear();
        edit.caret = 0;
        return edit;
    }
    edit.value = Money::parse(typed);
    // Unreadable text goes back unchanged with an empty value, so the user can go on correcting
    // it.
    if (!edit.value)
        return edit;
    const QString grouped = Money::groupedDigits(edit.value->francs());
    if (grouped == typed)
        return edit;
    edit.text = grouped;
    // If "1 3500" with the caret at 5 becomes "13 500", four digits precede the caret, and the
    // fourth digit again ends at 5.
    edit.caret = caret >= typed.size() ? int(grouped.size()) : amountPositionAfterDigits(grouped, amountDigitsBefore(typed, caret));
    return edit;
}

void GroupedAmountField::setValue(std::optional<Money> amount)
{
    m_applying = true;
    m_value = amount;
    setText(amount ? Money::groupedDigits(amount->francs()) : QString());
    m_applying = false;
}

void GroupedAmountField::onEdited(const QString &typed)
{
    if (m_applying)
        return;
    const Edit edit = regroup(typed, cursorPosition());
    m_value = edit.value;
    if (edit.text != typed) {
        m_applying = true;
        setText(edit.text);
        // setText() sends the caret to the end, so it has to be put back afterwards.
        setCursorPosition(edit.caret);
        m_applying = false;
    }
    Q_EMIT valueEdited(m_value);
}

} // namespace app
