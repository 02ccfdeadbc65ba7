#pragma once

#include <QColor>
#include <QFrame>

#include <optional>

class QLabel;
class QProgressBar;

namespace app {

// One figure of the students header: an icon tile in its accent, the
// label, the value and, when given, the share as "62.5%" with a thin bar.
class EleveKpiCard : public QFrame
{
    Q_OBJECT
public:
    EleveKpiCard(const QColor &accent, const QString &icon, const QString &labelKey, const QString &name,
                 QWidget *parent = nullptr);

    void setFigure(int value, std::optional<double> ratio);
    void setDense(bool dense);

    QLabel *valueLabel() const { return m_value; }
    QLabel *percentLabel() const { return m_percent; }
    QProgressBar *bar() const { return m_bar; }

private:
    void applyStyle();

    QColor m_accent;
    QLabel *m_iconTile = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_percent = nullptr;
    QProgressBar *m_bar = nullptr;
    bool m_dense = false;
};

} // namespace app
