// Score texts.
#include "app/core/score_text.hpp"

#include "app/core/action_params.hpp"

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace plinkora {

std::string scoreText(double score) {
    if (!std::isfinite(score) || std::floor(score) == score) return wireNumber(score);
    // Fourteen significant digits, as the HUD shows it: a score halved again and again never
    // reads longer on the wire than on screen.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", score);
    return buf;
}

std::string thousands(double score) {
    const std::string text = scoreText(score);
    const std::size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
    std::size_t end = sign;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    const std::string digits = text.substr(sign, end - sign);
    const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i >= first && (i - first) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return text.substr(0, sign) + grouped + text.substr(end);
}

} // namespace plinkora
