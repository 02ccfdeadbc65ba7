#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace app {

// Small helpers the enrolment panels share: tints of the accent colour for
// style sheets, icon labels and plain-text labels.
class InscriptionPanelStyle {
public:
    // "rgba(r,g,b,a)" of `color` at `alpha` (0..1).
    static QString tint(const QColor &color, double alpha);
    static QString css(const QColor &color);
    // The host's accent, the default theme colour when it is not valid.
    static QColor accentOr(const QColor &accent);
    // An icon of the set in `color`; `name` falls back to nothing when the
    // set lacks it.
    static QLabel *icon(const QString &name, const QColor &color, int size, QWidget *parent);
    // A label that never reads its text as markup.
    static QLabel *text(const QString &text, QWidget *parent, const QString &objectName = {});
};

} // namespace app
