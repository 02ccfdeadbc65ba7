#pragma once

#include <QString>

#include <optional>

namespace app {

// One section of a legal document: "3. Title" and its lines. An untitled
// block has an empty number and title. Only the first section carries the
// document's introduction (its date line).
struct LegalSection {
    QString number;
    QString title;
    QString body;
    std::optional<QString> intro;

    LegalSection withIntro(const QString &text) const
    {
        LegalSection copy = *this;
        copy.intro = text;
        return copy;
    }

    friend bool operator==(const LegalSection &, const LegalSection &) = default;
};

} // namespace app
