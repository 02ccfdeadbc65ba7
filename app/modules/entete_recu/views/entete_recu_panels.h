#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace app {

class EnteteRecuController;

// The editing panels under the mode cards: in builder mode the text zones
// (add per column, and one tile per zone to edit, move, re-column or
// remove it), the footer and the two image slots with the frame button; in
// image mode the banner alone. They keep no state: the zone fields hold the
// controller's text holders, and the tiles are made again only when the
// zones, their order or columns change (after the event loop turns, so no
// button goes away under its own click).
class EnteteRecuPanels : public QWidget
{
    Q_OBJECT
public:
    explicit EnteteRecuPanels(EnteteRecuController *controller, QWidget *parent = nullptr);

    void setAccent(const QColor &accent);
    void refresh();

private:
    QWidget *panelCard(const QString &icon, const QString &titleKey, QWidget *body, QWidget *trailing,
                       const QString &name);
    QWidget *buildZonesBody();
    QWidget *buildFooterBody();
    QWidget *buildSlotsBody();
    QWidget *buildBannerBody();
    void rebuildZoneTiles();
    QWidget *zoneTile(int index, int count);
    QWidget *emptyZones();
    void styleSlotTile(QPushButton *tile, bool selected, const std::optional<QByteArray> &bytes,
                       const QString &source, const QString &labelKey);
    void scheduleRefresh();
    // The zones' ids and columns in order.
    QStringList structure() const;

    QPointer<EnteteRecuController> m_controller;
    QColor m_accent;
    bool m_refreshQueued = false;
    QStringList m_builtStructure;
    QWidget *m_builder = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_zoneCount = nullptr;
    QVBoxLayout *m_tiles = nullptr;
    QPlainTextEdit *m_footerField = nullptr;
    QToolButton *m_clearFooter = nullptr;
    QPushButton *m_leftSlot = nullptr;
    QPushButton *m_rightSlot = nullptr;
    QPushButton *m_borderButton = nullptr;
    QLabel *m_bannerThumb = nullptr;
    QPushButton *m_clearBanner = nullptr;
};

} // namespace app
