#pragma once

#include <QList>

#include <optional>

namespace app {

// The external payment accounts ticked in the account form, in ticking
// order, and the default one among them: the first ticked becomes the
// default; unticking the default hands it to the first still ticked.
class ApiExterneSelection
{
public:
    const QList<qint64> &ticked() const { return m_ticked; }
    std::optional<qint64> defaultId() const { return m_default; }
    bool isTicked(qint64 id) const { return m_ticked.contains(id); }

    void toggle(qint64 id);
    // Only a ticked id can be the default.
    void setDefault(qint64 id);
    void reset(QList<qint64> ticked = {}, std::optional<qint64> defaultId = std::nullopt);

private:
    QList<qint64> m_ticked;
    std::optional<qint64> m_default;
};

} // namespace app
