/*
 * Turns a tone into a pair of theme colours and writes them into the label's own style sheet. The
 * constructor registers applyStyle with the theme source and setTone calls it directly; both paths
 * read the tokens in force at that moment, so no colour is stored in the chip.
 */
#include "app/widgets/status_chip.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_token_source.h"

namespace app {

StatusChip::StatusChip(const QString &text, Tone tone, QWidget *parent)
    : QLabel(text, parent)
    , m_tone(tone)
{
    setObjectName(QStringLiteral("status_chip"));
    setAlignment(Qt::AlignCenter);
    // Maximum lets a layout make the chip narrower than its size hint but not wider, so it does
    // not stretch across a row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    ThemeTokenSource::follow(this, [this]() { applyStyle(); });
}

void StatusChip::setTone(Tone tone)
{
    m_tone = tone;
    applyStyle();
}

QColor StatusChip::foreground(Tone tone)
{
    const ThemeTokens &t = ThemeTokens::current();
    switch (tone) {
    case Tone::Primary:
        return t.primary;
    case Tone::Info:
        return t.info;
    case Tone::Success:
        return t.success;
    case Tone::Warning:
        return t.warning;
    case Tone::Error:
        return t.error;
    case Tone::Neutral:
        break;
    }
    return t.textMuted;
}

// Keep the cases in step with foreground(): applyStyle lays one colour over the other, and Neutral
// falls through to the muted pair in both.
QColor StatusChip::background(Tone tone)
{
    const ThemeTokens &t = ThemeTokens::current();
    switch (tone) {
    case Tone::Primary:
        return t.primaryContainer;
    case Tone::Info:
        return t.infoContainer;
    case Tone::Success:
        return t.successContainer;
    case Tone::Warning:
        return t.warningContainer;
    case Tone::Error:
        return t.errorContainer;
    case Tone::Neutral:
        break;
    }
    return t.surfaceMuted;
}

void StatusChip::applyStyle()
{
    const QColor fg = foreground(m_tone);
    // The two-argument arg() fills %1 and %2 in one pass and leaves the braced tokens for the
    // builder.
    setStyleSheet(StyleSheetBuilder()
                      .plain(QStringLiteral("color:%1;background:%2;border-radius:{radius.md};padding:3px 10px;"
                                            "font-size:{type.caption};font-weight:600;")
                                 .arg(StyleSheetBuilder::css(fg), StyleSheetBuilder::css(background(m_tone))))
                      .build());
}

} // namespace app
