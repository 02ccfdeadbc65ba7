#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <optional>

namespace app {

// A person's photo loaded into memory (identity cards): a spinner while it
// loads, the fallback icon when nothing could be fetched.
class CardPersonPhoto : public QWidget {
    Q_OBJECT
public:
    CardPersonPhoto(std::optional<QString> photoPath, std::optional<QString> personId,
                    std::optional<QString> personType, QSize size, QIcon fallbackIcon, QWidget *parent = nullptr);

    void setPerson(std::optional<QString> photoPath, std::optional<QString> personId, std::optional<QString> personType);
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    QImage image() const { return m_image; }
    QSize sizeHint() const override { return m_size; }

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();

    std::optional<QString> m_path, m_id, m_type;
    QSize m_size;
    QIcon m_fallback;
    QImage m_image;
    bool m_loading = true;
    bool m_failed = false;
    quint64 m_generation = 0;
};

} // namespace app
