/*
 * Reads a version from right to left: each round cuts the last part off `rest` and adds it 16 bits
 * higher than the one before. For "2.3" it adds 3, then 2 << 16 = 131072, giving 131075.
 */
#include "common/VersionHelpers.h"

#include <boost/lexical_cast.hpp>

namespace {

constexpr long long MaxVersionPart = 65025;

} // namespace

bool ParseVersion(const std::wstring& text, std::int64_t& value)
{
    std::wstring rest = text;
    for (int i = 0; i <= 3; ++i) {
        std::wstring part;
        const std::size_t dot = rest.rfind(L'.');
        if (dot == std::wstring::npos) {
            // This leaves `rest` empty, so the next round finds an empty part and ends with
            // success.
            part.swap(rest);
        } else {
            part = rest.substr(dot + 1);
            rest.erase(dot);
        }
        if (part.empty()) {
            return true;
        }
        long long number = 0;
        if (!boost::conversion::try_lexical_convert(part, number) || number < 0 || number > MaxVersionPart) {
            return false;
        }
        // Unsigned arithmetic: a first part above 32767 sets the sign bit of
        // the value, which callers compare as signed.
        value = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) +
                                          (static_cast<std::uint64_t>(number) << (16 * i)));
        // Text left after the fourth round is a fifth part.
        if (i == 3 && !rest.empty()) {
            return false;
        }
    }
    return true;
}
