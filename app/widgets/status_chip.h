#pragma once

#include <QLabel>

namespace app {

// A small rounded label telling a state ("Payé", "En attente"), coloured by
// its tone from the theme tokens.
class StatusChip : public QLabel {
    Q_OBJECT
public:
    enum class Tone { Neutral, Primary, Info, Success, Warning, Error };

    explicit StatusChip(const QString &text, Tone tone = Tone::Neutral, QWidget *parent = nullptr);

    Tone tone() const { return m_tone; }
    void setTone(Tone tone);

    // The text and background colours of a tone in the tokens in force.
    static QColor foreground(Tone tone);
    static QColor background(Tone tone);

private:
    void applyStyle();

    Tone m_tone;
};

} // namespace app
