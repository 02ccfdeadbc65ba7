#pragma once

#include <QLayout>
#include <QList>

namespace app {

// Lays its items out in rows, left to right, starting a new row when the
// width is used up (chips, action tiles). Spacing is the same across and
// down.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    // Items placed at the right end of each row instead of the left.
    void setAlignRight(bool right) { m_alignRight = right; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
    bool m_alignRight = false;
};

} // namespace app
