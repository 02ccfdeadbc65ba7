#pragma once

#include "app/widgets/app_card.h"

class QLabel;
class QHBoxLayout;

namespace app {

// A card with a heading (title, optional subtitle and a trailing widget such
// as an action button) above its body.
class SectionCard : public AppCard {
    Q_OBJECT
public:
    explicit SectionCard(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    // The widget at the right of the heading (the card takes it over).
    void setTrailing(QWidget *widget);
    // Where the section's content goes.
    QVBoxLayout *bodyLayout() const { return m_body; }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QHBoxLayout *m_heading;
    QVBoxLayout *m_body;
};

} // namespace app
