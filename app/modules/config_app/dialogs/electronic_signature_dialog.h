#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QPolygonF>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

namespace app {

class SignaturePad;
class WindowOverlay;

// A modal dialog in which the user draws a handwritten signature. Confirming
// hands back the drawing as a PNG (black strokes on a transparent
// background); closing it any other way hands back nothing. A press outside
// the dialog does nothing; Escape or the Back key cancels. It stores nothing.
class ElectronicSignatureDialog : public QWidget {
    Q_OBJECT
public:
    // Turns the strokes into PNG bytes; runs off the UI thread.
    using Exporter = std::function<QByteArray(const QList<QPolygonF> &strokes)>;

    // Opens the dialog over the window of `context` (none: the current
    // page's window) and completes with the PNG bytes when the user
    // confirms, or none. `exporter` empty: SignaturePad::toPng.
    static QCoro::Task<std::optional<QByteArray>> show(QWidget *context = nullptr, Exporter exporter = {});

    // Its width and drawing height for a window width: compact on a phone
    // (92 % of the width, 180 high), else at most 560 wide and 220 high.
    static int dialogWidthFor(int windowWidth);
    static int padHeightFor(int windowWidth);

    ElectronicSignatureDialog(WindowOverlay *overlay, Exporter exporter);

    SignaturePad *pad() const { return m_pad; }
    bool isExporting() const { return m_exporting; }
    // Confirm: a notice on an empty pad; else the export, and the dialog
    // closes with its bytes (a notice when it gave none).
    QCoro::Task<> validate();
    // Closes with no result.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setExporting(bool exporting);
    void placeIn(const QSize &window);

    QPointer<WindowOverlay> m_overlay;
    Exporter m_exporter;
    SignaturePad *m_pad = nullptr;
    QToolButton *m_close = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_validate = nullptr;
    bool m_exporting = false;
};

} // namespace app
