#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QWidget;

namespace app {

class EnteteRecuController;
class EnteteRecuHexField;

// The format toolbar over the live preview: the selected element's name and
// its controls only: alignment, style flags, size, colour and the motto's
// runs for a zone or the footer; source and size of an image slot; switch,
// colour and width of the frame. In image mode it only says how the banner
// works. Its controls are made once and follow the controller (the refresh
// waits for the event loop, so no control is removed under its own signal).
class EnteteRecuToolbar : public QFrame
{
    Q_OBJECT
public:
    explicit EnteteRecuToolbar(EnteteRecuController *controller, QWidget *parent = nullptr);

    void setAccent(const QColor &accent);
    // The chip's text for the current selection.
    QString targetLabel() const;
    // Applies the controller's state now.
    void refresh();

private:
    QWidget *buildTextBody();
    QWidget *buildImageBody();
    QWidget *buildBorderBody();
    QToolButton *toggle(const QString &icon, const QString &tooltipKey, std::function<void()> action);
    QList<QToolButton *> swatches(std::function<void(const QString &)> apply);
    void styleToggle(QToolButton *button, bool active);
    void styleSwatch(QToolButton *button, bool selected);
    void scheduleRefresh();

    QPointer<EnteteRecuController> m_controller;
    QColor m_accent;
    bool m_refreshQueued = false;
    QLabel *m_chip = nullptr;
    QLabel *m_imageModeHint = nullptr;
    QLabel *m_idle = nullptr;
    QWidget *m_textBody = nullptr;
    QWidget *m_imageBody = nullptr;
    QWidget *m_borderBody = nullptr;
    // Text body.
    QList<QToolButton *> m_alignButtons;
    QToolButton *m_bold = nullptr;
    QToolButton *m_italic = nullptr;
    QToolButton *m_underline = nullptr;
    QToolButton *m_uppercase = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QSlider *m_sizeSlider = nullptr;
    QList<QToolButton *> m_textSwatches;
    EnteteRecuHexField *m_hex = nullptr;
    QList<QWidget *> m_spanControls;
    // Image body.
    QList<QPushButton *> m_sourceChips;
    QSlider *m_slotSlider = nullptr;
    QLabel *m_slotSize = nullptr;
    QPushButton *m_pickImage = nullptr;
    QPushButton *m_clearImage = nullptr;
    // Frame body.
    QCheckBox *m_borderSwitch = nullptr;
    QList<QToolButton *> m_borderSwatches;
    QSlider *m_borderSlider = nullptr;
};

} // namespace app
