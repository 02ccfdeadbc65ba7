#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace app {

// A person's round avatar: the photo when it could be had, else the first
// letter of the name on a tint of the colour; a presence dot when asked.
class UserAvatar : public QWidget
{
    Q_OBJECT
public:
    explicit UserAvatar(int size, QWidget *parent = nullptr);

    void setPerson(const QString &name, const QString &photoUrl, const QColor &color);
    void setPresenceDot(bool shown);
    QString initial() const { return m_initial; }
    bool showsPhoto() const;

    QSize sizeHint() const override { return {m_size, m_size}; }

    // The same drawing in any painter (the list delegates use it).
    static void paint(QPainter &painter, const QRectF &box, const QString &initial, const QString &photoUrl,
                      const QColor &color, bool filled);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    QString m_initial;
    QString m_photoUrl;
    QColor m_color;
    bool m_dot = false;
};

} // namespace app
