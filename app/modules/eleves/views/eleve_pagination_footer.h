#pragma once

#include <QFrame>
#include <QList>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace app {

// The students list's footer: the range of the page ("51 - 100 sur 230
// élèves"), then the rows-per-page label (wide lists only), the page-size
// choice and, with more than one page, the previous arrow, the page window
// (five buttons on a wide list, three otherwise) and the next arrow. Range
// and controls stand side by side from 520 pixels of its own width, one
// above the other below. It asks; the list answers with setState.
class ElevePaginationFooter : public QFrame
{
    Q_OBJECT
public:
    explicit ElevePaginationFooter(QWidget *parent = nullptr);

    void setState(int currentPage, int lastPage, int perPage, int total);
    void setWide(bool wide);

    bool isWide() const { return m_wide; }
    bool sideBySide() const { return m_sideBySide; }
    QLabel *rangeLabel() const { return m_range; }
    QLabel *rowsPerPageLabel() const { return m_rowsLabel; }
    QComboBox *perPageChoice() const { return m_perPage; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    // The page window as shown: numbers, 0 for an ellipsis.
    QList<int> shownPages() const { return m_shown; }
    QToolButton *pageButton(int page) const;

Q_SIGNALS:
    void pageRequested(int page);
    void previousRequested();
    void nextRequested();
    void perPageChosen(int perPage);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildPages();
    void placeRows();
    void applyStyle();

    QBoxLayout *m_outer = nullptr;
    QWidget *m_rangeBox = nullptr;
    QLabel *m_range = nullptr;
    QWidget *m_controls = nullptr;
    QLabel *m_rowsLabel = nullptr;
    QComboBox *m_perPage = nullptr;
    QWidget *m_pager = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QHBoxLayout *m_pagesRow = nullptr;
    QList<QWidget *> m_pageWidgets;
    QList<int> m_shown;
    int m_current = 1;
    int m_last = 1;
    int m_perPageValue = 50;
    int m_total = 0;
    bool m_wide = false;
    bool m_sideBySide = true;
};

} // namespace app
