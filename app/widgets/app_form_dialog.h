#pragma once

#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QRect>
#include <QVariant>

#include <QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;

namespace app {

// The frame every create or edit form opens in: a centred rounded card,
// as wide as allowed and as tall as the window lets it be, scrolling its
// content when asked to.
class AppFormDialog : public QFrame {
    Q_OBJECT
public:
    struct Options {
        // None: black at 54 %.
        std::optional<QColor> barrierColor;
        bool barrierDismissible = false;
        double maxWidth = 520;
        // None: 24 on every side in a wide window, 16 otherwise.
        std::optional<QMargins> padding;
        bool scrollable = true;
    };

    struct Frame {
        int horizontalMargin = 16;
        int verticalMargin = 16;
        QMargins padding;
        int maxHeight = 0;
    };

    static QColor defaultBarrier() { return QColor::fromRgba(0x8A000000); }
    static Frame frameFor(const QSize &window, int keyboardInset, const std::optional<QMargins> &padding);
    // The card's place for content of the given natural height.
    static QRect cardGeometry(const QSize &window, int keyboardInset, double maxWidth, int contentHeight,
                              bool scrollable);

    AppFormDialog(QWidget *content, double maxWidth, std::optional<QMargins> padding, bool scrollable,
                  QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    bool scrollable() const { return m_scrollable; }
    QMargins padding() const;
    void placeIn(const QSize &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int naturalHeight(int width) const;

    QWidget *m_content;
    QWidget *m_inner = nullptr;
    QScrollArea *m_scroll = nullptr;
    double m_maxWidth;
    std::optional<QMargins> m_padding;
    bool m_scrollable;
    QSize m_window;
};

// Opens a form in a modal dialog and completes with the value it is closed
// with (none when dismissed). While a dialog is open, a second one is not
// stacked: the call completes at once with none.
QCoro::Task<QVariant> showAppFormDialog(std::function<QWidget *(QWidget *dialog)> builder,
                                        AppFormDialog::Options options = {}, QWidget *window = nullptr);
// Closes the open dialog, else goes back one page.
void closeAppDialog(QWidget *context = nullptr, const QVariant &value = {});
// Validates the form around `context`, else the first one below it.
bool validateAppForm(QWidget *context);

} // namespace app
