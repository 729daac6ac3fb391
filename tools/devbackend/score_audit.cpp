// The audit lists' wire form: every entry followed by " ! "; token k (1 to 4) is alpha k,
// ceros k, ceros k; token 5 is alpha 2, alpha 3; the log holds tokens and "m" (a bomb).
#include "score_audit.hpp"

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace devbackend {

namespace {

using nlohmann::json;

// Checks that the symbol, token and log lists of a submitted score fit together, then replays the
// log to see whether it gives the score sent. replayScoreAudit fetches each field, splits it here
// and stops at the first rule broken, with the cause in "form". Later steps index the lists
// without tests, so the size checks have to stay ahead of them. Empty text splits into an empty
// list, and "a ! b" without a final separator is refused.
std::optional<std::vector<std::string>> splitList(const std::string& text) {
    static const std::string sep = " ! ";
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find(sep, at);
        if (end == std::string::npos) return std::nullopt; // every entry ends with the separator
        out.push_back(text.substr(at, end - at));
        at = end + sep.size();
    }
    return out;
}

std::string value(const FormPairs& f, const std::string& key) { return lastValue(f, key).value_or(""); }

} // namespace

json replayScoreAudit(const FormPairs& form) {
    json out = json::object();
    const char* keys[] = {"alphabeth", "ceros", "tableNum", "tableNumSco"};
    std::vector<std::vector<std::string>> lists;
    for (const char* k : keys) {
        const auto list = splitList(value(form, k));
        if (!list) {
            out["form"] = std::string(k) + " is not a list of entries each followed by \" ! \"";
            return out;
        }
        // Stored before the checks, so lists that break a later rule still show up in the result.
        out[k] = *list;
        lists.push_back(*list);
    }
    const auto& alpha = lists[0];
    const auto& ceros = lists[1];
    const auto& tableNum = lists[2];
    const auto& log = lists[3];
    if (alpha.empty() && ceros.empty() && tableNum.empty() && log.empty()) {
        out["form"] = "empty";
        return out;
    }
    if (alpha.size() != 4 || ceros.size() != 4 || tableNum.size() != 5) {
        out["form"] = "alphabeth and ceros need 4 symbols, tableNum 5 tokens";
        return out;
    }
    std::set<std::string> symbols;
    for (const auto* list : {&alpha, &ceros})
        for (const std::string& s : *list) {
            // The length counts bytes, so a multi-byte UTF-8 character is refused. A blank or '!'
            // would be confused with the separators.
            if (s.size() != 1 || s == " " || s == "!") {
                out["form"] = "a symbol is not one printable character other than the separators";
                return out;
            }
            symbols.insert(s);
        }
    // Distinct symbols make the five tokens distinct, so a log entry matches at most one.
    if (symbols.size() != 8) {
        out["form"] = "the eight symbols are not distinct";
        return out;
    }
    for (std::size_t k = 0; k < 4; ++k)
        if (tableNum[k] != alpha[k] + " " + ceros[k] + " " + ceros[k]) {
            out["form"] = "token " + std::to_string(k + 1) + " is not built from its symbols";
            return out;
        }
    if (tableNum[4] != alpha[1] + " " + alpha[2]) {
        out["form"] = "token 5 is not built from its symbols";
        return out;
    }
    double score = 0;
    for (const std::string& entry : log) {
        if (entry == "m") {
            // Halves round to even in the default rounding mode. Token 1, bomb, token 5, bomb runs
            // 100, 50, 25, then 12.5 to 12, so the order of the log matters.
            score = std::nearbyint(score / 2);
            continue;
        }
        std::size_t token = 0;
        while (token < tableNum.size() && tableNum[token] != entry)
            ++token;
        if (token == tableNum.size()) {
            out["form"] = "the log holds an entry that is no token: " + entry;
            return out;
        }
        score += token == 4 ? -25 : 100.0 * static_cast<double>(token + 1);
    }
    out["form"] = "ok";
    out["replay"] = score;
    const std::string sent = value(form, "value");
    try {
        std::size_t used = 0;
        const double v = std::stod(sent, &used);
        // stod stops at the first character it cannot use, so "125x" fails the length test. Text
        // without a number, or a missing value, throws and counts as no match.
        out["matches"] = used == sent.size() && v == score;
    } catch (...) {
        out["matches"] = false;
    }
    return out;
}

} // namespace devbackend
