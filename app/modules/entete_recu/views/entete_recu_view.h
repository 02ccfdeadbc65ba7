#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace app {

class EnteteRecuCanvas;
class EnteteRecuController;
class EnteteRecuPanels;
class EnteteRecuToolbar;
class StateView;

// The page of "/entete-recu": a spinner while loading, the error state when
// nothing was ever loaded, else the designer above its save bar: the
// preview column (header, format toolbar while the style applies to
// receipts, live preview) and the editor column (introduction,
// applicability, mode cards, quick actions, panels), side by side from
// 980 px, one above the other below. It holds no state of its own.
class EnteteRecuView : public QWidget
{
    Q_OBJECT
public:
    // Empty: the controller the binding registered.
    explicit EnteteRecuView(EnteteRecuController *controller = nullptr, QWidget *parent = nullptr);
    ~EnteteRecuView() override;

    EnteteRecuController *controller() const { return m_controller; }
    // Preview and editor stand side by side.
    bool isTwoColumns() const { return m_twoColumns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildPreviewColumn();
    QWidget *buildEditorColumn();
    QWidget *buildApplicabilityCard();
    QWidget *buildModeCards();
    QWidget *buildQuickActions();
    QWidget *buildSaveBar();
    void arrange(int width);
    void refreshPage();
    void refreshPreviewGroup();
    void refreshSaveBar();
    void schedulePreviewRefresh();

    QPointer<EnteteRecuController> m_controller;
    QColor m_accent;
    bool m_twoColumns = false;
    bool m_arranged = false;
    bool m_previewQueued = false;
    QStackedLayout *m_faces = nullptr;
    QWidget *m_spinner = nullptr;
    StateView *m_error = nullptr;
    QWidget *m_editor = nullptr;
    QWidget *m_previewColumn = nullptr;
    QWidget *m_editorColumn = nullptr;
    QScrollArea *m_leftScroll = nullptr;
    QScrollArea *m_rightScroll = nullptr;
    QScrollArea *m_singleScroll = nullptr;
    QWidget *m_singleHolder = nullptr;
    QVBoxLayout *m_singleLayout = nullptr;
    QFrame *m_divider = nullptr;
    QLabel *m_previewSubtitle = nullptr;
    EnteteRecuToolbar *m_toolbar = nullptr;
    EnteteRecuCanvas *m_canvas = nullptr;
    EnteteRecuPanels *m_panels = nullptr;
    QFrame *m_applicability = nullptr;
    QLabel *m_applicabilityIcon = nullptr;
    QCheckBox *m_applicableSwitch = nullptr;
    QLabel *m_applicabilityText = nullptr;
    QList<QPushButton *> m_typeChips;
    QLabel *m_typeWarning = nullptr;
    QPushButton *m_builderCard = nullptr;
    QPushButton *m_bannerCard = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace app
