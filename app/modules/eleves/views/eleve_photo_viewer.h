#pragma once

#include "app/widgets/network_image_cache.h"

#include <QColor>
#include <QFrame>
#include <QImage>

class QLabel;
class QStackedWidget;

namespace app {

class ElevePhotoZoomView;
class WindowOverlay;

// The student photo over a dark barrier: the name, the zoom hint and a
// close button above the picture, which loads from the authenticated
// address with the given headers; a broken-image state when it cannot.
// A tap outside or the close button dismisses it.
class ElevePhotoViewer : public QFrame
{
    Q_OBJECT
public:
    // Null when there is no window to open it on.
    static ElevePhotoViewer *open(const QString &name, const HeaderMap &headers, const QString &address,
                                  const QColor &accent, QWidget *host = nullptr);

    WindowOverlay *overlay() const { return m_overlay; }
    ElevePhotoZoomView *zoomView() const { return m_view; }
    // 0: loading, 1: shown, 2: failed.
    int state() const;

private:
    ElevePhotoViewer(const QString &name, const QColor &accent, WindowOverlay *overlay);
    void load(const QString &address, const HeaderMap &headers);

    WindowOverlay *m_overlay;
    QStackedWidget *m_area = nullptr;
    ElevePhotoZoomView *m_view = nullptr;
};

} // namespace app
