#pragma once

#include <QString>

#include <optional>

namespace app {

// A logo picked on this device becomes a file of the data folder: at most
// 512 by 512 pixels (the proportions kept), JPEG at quality 85. That copy is
// what the establishment row keeps and what is uploaded.
class SchoolLogoFile
{
public:
    static constexpr int kMaxSide = 512;
    static constexpr int kQuality = 85;

    // The copy's path inside the data folder; none when the picked file is
    // no readable image or the copy cannot be written.
    static std::optional<QString> importPicked(const QString &source);
    // The folder of the copies (the establishment service's logo folder).
    static QString folder();
};

} // namespace app
