#pragma once

#include "app/data/models/eleve_grades.h"

#include <QColor>
#include <QFrame>
#include <QStringList>

namespace app {

// One grades summary of the student page: the session's title with the
// admitted or repeated badge, the year, class and group, two or three
// average tiles by session code, the general average and the option. The
// status colours its border; no colour depends on an average.
class EleveGradeCard : public QFrame
{
    Q_OBJECT
public:
    EleveGradeCard(const EleveGrades &grades, const QColor &accent, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // The tiles' labels and values, in order.
    const QStringList &tileLabels() const { return m_tileLabels; }
    const QStringList &tileValues() const { return m_tileValues; }
    // The badge's text, empty without one.
    QString badge() const { return m_badge; }

private:
    QString m_title;
    QStringList m_tileLabels;
    QStringList m_tileValues;
    QString m_badge;
};

} // namespace app
