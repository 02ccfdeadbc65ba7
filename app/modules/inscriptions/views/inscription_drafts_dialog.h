#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace app {

// The enrolment drafts of this establishment: a spinner while they load,
// a line when there are none, else one entry per draft (label, last
// change, a bin). Tapping an entry asks to resume it, the bin to delete
// it; an entry without a usable id does neither.
class InscriptionDraftsDialog : public QWidget
{
    Q_OBJECT
public:
    explicit InscriptionDraftsDialog(QWidget *parent = nullptr);

    void setLoading(bool loading);
    void setDrafts(const QList<QVariantMap> &drafts);

    bool isLoading() const { return m_loading; }
    // The entries shown, in order.
    int entryCount() const;
    // Acts as a tap on the entry / on its bin (ignored for an id of 0).
    void activateEntry(int index);
    void deleteEntry(int index);

    // Registered as `InscriptionApiController::kDraftsDialog`. Opens the
    // dialog over the window; `arguments`: {`controller`: the
    // enrolment controller}. Deletions run while it stays open; the result
    // is {`resume`: id} when a draft was tapped, none when closed.
    static QCoro::Task<QVariant> open(QVariant arguments);
    static void registerDialog();

Q_SIGNALS:
    void resumeRequested(qint64 id);
    void deleteRequested(qint64 id);
    void closeRequested();

private:
    void rebuild();

    bool m_loading = false;
    QList<QVariantMap> m_drafts;
    QList<qint64> m_ids;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace app
