// Cuts of a text counted in bytes that never split a UTF-8 character, so a cut name is
// still text the renderer can draw.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plinkora {

// The longest start of `text` of at most `maxBytes` bytes that ends on a character
// boundary; the whole text when it is no longer.
inline std::string cutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t end = maxBytes;
    // Continuation bytes (10xxxxxx) belong to the character that starts before them.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

} // namespace plinkora
