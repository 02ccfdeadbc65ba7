#pragma once

#include <QWidget>

class QLabel;

namespace app {

// A key figure: caption, value, optional trend line (up in the success
// colour, down in the error colour) and an icon of the set in a tinted box.
class KpiTile : public QWidget {
    Q_OBJECT
public:
    enum class Trend { None, Up, Down };

    KpiTile(const QString &caption, const QString &value, const QString &iconName = {}, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setTrend(Trend trend, const QString &text);

    QLabel *captionLabel() const { return m_caption; }
    QLabel *valueLabel() const { return m_value; }
    QLabel *trendLabel() const { return m_trendText; }
    Trend trend() const { return m_trend; }

private:
    void applyStyle();

    QLabel *m_caption;
    QLabel *m_value;
    QWidget *m_trendRow;
    QLabel *m_trendIcon;
    QLabel *m_trendText;
    QWidget *m_iconBox = nullptr;
    Trend m_trend = Trend::None;
};

} // namespace app
