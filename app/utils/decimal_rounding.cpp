#include "app/utils/decimal_rounding.h"

#include <charconv>
#include <cmath>
#include <string>

namespace app {

namespace {

constexpr int kMaxDecimals = 15;

// Text of |value| with `decimals` places, ties away from zero.
std::string fixedMagnitude(double magnitude, int decimals)
{
    char buf[512];
    // A tie at `decimals` places is exactly odd / 2^(decimals+1): only such
    // values can sit halfway, since a tie needs 5^decimals in the denominator
    // to cancel. The product with a power of two is exact.
    const double scaled = std::ldexp(magnitude, decimals + 1);
    const bool tie = std::isfinite(scaled) && scaled < 9.0e15 && std::floor(scaled) == scaled
        && std::fmod(scaled, 2.0) == 1.0;
    if (tie) {
        // magnitude * 10^decimals is odd * 5^decimals / 2 exactly; its floor
        // plus one is the rounded-up last digit.
        double units = std::floor(magnitude * std::pow(10.0, decimals)) + 1.0;
        auto res = std::to_chars(buf, buf + sizeof buf, units, std::chars_format::fixed, 0);
        std::string digits(buf, res.ptr);
        if (decimals == 0)
            return digits;
        if (int(digits.size()) <= decimals)
            digits.insert(0, std::string(decimals + 1 - digits.size(), '0'));
        digits.insert(digits.size() - decimals, ".");
        return digits;
    }
    // Otherwise the exact value is not halfway, and correct rounding (which
    // to_chars does on the exact binary value) is what we want.
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return std::to_string(magnitude);
    return std::string(buf, res.ptr);
}

} // namespace

QString formatFixedHalfUp(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (decimals < 0)
        decimals = 0;
    if (decimals > kMaxDecimals)
        decimals = kMaxDecimals;
    std::string text = fixedMagnitude(std::fabs(value), decimals);
    // A negative value that rounds to zero is written without its sign.
    bool allZero = true;
    for (char c : text) {
        if (c >= '1' && c <= '9') {
            allZero = false;
            break;
        }
    }
    if (std::signbit(value) && !allZero)
        text.insert(0, "-");
    return QString::fromStdString(text);
}

double roundHalfUp(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const std::string text = formatFixedHalfUp(value, decimals).toStdString();
    double out = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

double fix2(double value)
{
    return roundHalfUp(value, 2);
}

} // namespace app
