#pragma once

#include "app/widgets/bottom_sheet_frame.h"

#include <QVariantMap>

class QLabel;

namespace app {

class WindowOverlay;

// A connected user's sheet: the avatar, name, role and "online", the
// establishment, e-mail, phone and last activity, then one tile per
// session, latest first, with its platform and when it was last seen.
class ConnectedUserSheet : public BottomSheetFrame
{
    Q_OBJECT
public:
    static ConnectedUserSheet *open(const QVariantMap &user, QWidget *host = nullptr);

    WindowOverlay *overlay() const { return m_overlay; }
    int sessionTiles() const { return m_sessions; }

private:
    ConnectedUserSheet(const QVariantMap &user, WindowOverlay *overlay);
    void place(const QSize &window);
    void applyStyle();

    WindowOverlay *m_overlay;
    int m_sessions = 0;
};

} // namespace app
