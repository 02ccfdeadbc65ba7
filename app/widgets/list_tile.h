#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace app {

// One row of a list: leading icon, title, subtitle, trailing widget and an
// optional chevron. Clickable when `clicked` has a listener.
class ListTile : public QWidget {
    Q_OBJECT
public:
    explicit ListTile(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    // An icon of the set, in the given token colour, inside a tinted circle.
    void setLeadingIcon(const QString &iconName, const QString &colorToken = QStringLiteral("primary"));
    // Any widget at the left (a photo); the tile takes it over.
    void setLeading(QWidget *widget);
    void setTrailing(QWidget *widget);
    void setShowsChevron(bool shows);
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *leading() const { return m_leading; }
    QWidget *trailing() const { return m_trailing; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyStyle();

    QHBoxLayout *m_row;
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_leading = nullptr;
    QWidget *m_trailing = nullptr;
    QLabel *m_chevron = nullptr;
    bool m_hovered = false;
};

} // namespace app
