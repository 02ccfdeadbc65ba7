#pragma once

#include "app/core/constants/config_screen_metrics.h"
#include "app/modules/config_app/widgets/config_card.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace app {

class ConfigAppController;
class ConfigAppForm;

// The page of "/config-app": the header in the establishment's colours,
// the eight cards, the message banner and the one submit button, over a
// loading layer that takes every pointer event while the settings load.
// Sizes follow the width the content area gives it (narrow below 600,
// wide from 1024). Without "modifier_configuration" the form is read-only
// and the submit button hidden.
class ConfigAppView : public QWidget {
    Q_OBJECT
public:
    ConfigAppView(ConfigAppController &controller, ConfigAppForm &form, QWidget *parent = nullptr);

    ConfigAppController *controller() const { return m_controller; }
    ConfigScreenMetrics::WidthClass widthClass() const { return m_widthClass; }
    QLabel *subtitle() const { return m_subtitle; }
    QLabel *banner() const { return m_banner; }
    QPushButton *submitButton() const { return m_submit; }
    QWidget *loadingLayer() const { return m_loading; }
    const QList<ConfigCard *> &cards() const { return m_cards; }
    template<class Card>
    Card *card() const
    {
        for (ConfigCard *c : m_cards)
            if (auto *found = qobject_cast<Card *>(c))
                return found;
        return nullptr;
    }
    // Validates the form, then starts the save (not awaited).
    void submit();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidthClass(ConfigScreenMetrics::WidthClass widthClass);
    void syncBanner();
    void syncSubmit();
    void syncLoading();
    void syncRights();

    QPointer<ConfigAppController> m_controller;
    ConfigAppForm &m_form;
    ConfigScreenMetrics::WidthClass m_widthClass = ConfigScreenMetrics::WidthClass::Wide;
    bool m_widthApplied = false;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QWidget *m_header;
    QLabel *m_subtitle;
    QList<ConfigCard *> m_cards;
    QLabel *m_banner;
    QPushButton *m_submit;
    QWidget *m_loading;
};

} // namespace app
