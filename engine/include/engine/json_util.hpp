// Tolerant JSON readers shared by every reader of backend replies and local documents:
// values that arrive as a number or as text, flags written as text, and decoding that
// yields nothing instead of throwing. Work with nlohmann::json and nlohmann::ordered_json.
#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Deeper than this is no data the app reads: outside input that nests further is refused
// while it is decoded, so no reader, copy or dump of a value ever recurses further.
inline constexpr std::size_t kJsonMaxDepth = 128;

enum class JsonDecodeError { none, notJson, tooDeep };

namespace detail {
// The library's own tree builder, stopped at the first list or object past the limit.
template <class J> class DepthLimitedSax : public nlohmann::detail::json_sax_dom_parser<J> {
    using Base = nlohmann::detail::json_sax_dom_parser<J>;

  public:
    explicit DepthLimitedSax(J& root) : Base(root, /*allow_exceptions=*/false) {}
    bool start_object(std::size_t n) { return enter() && Base::start_object(n); }
    bool start_array(std::size_t n) { return enter() && Base::start_array(n); }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    bool tooDeep() const { return tooDeep_; }

  private:
    bool enter() {
        if (++depth_ <= kJsonMaxDepth) return true;
        tooDeep_ = true;
        return false;
    }
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
};
} // namespace detail

// The decoded value, or nothing for a text that is not JSON (empty text included) or that
// nests lists and objects more than kJsonMaxDepth deep. Every reader of outside JSON
// (replies, documents, the settings file) decodes through here.
template <class J> std::optional<J> decodeJsonAs(std::string_view text, JsonDecodeError* error = nullptr) {
    J v;
    detail::DepthLimitedSax<J> sax(v);
    const bool ok = J::sax_parse(text.begin(), text.end(), &sax, J::input_format_t::json,
                                 /*strict=*/true, /*ignore_comments=*/false);
    if (error)
        *error = ok && !sax.is_errored() ? JsonDecodeError::none
                 : sax.tooDeep()         ? JsonDecodeError::tooDeep
                                         : JsonDecodeError::notJson;
    if (!ok || sax.is_errored()) return std::nullopt;
    return v;
}
inline std::optional<nlohmann::json> decodeJson(std::string_view text, JsonDecodeError* error = nullptr) {
    return decodeJsonAs<nlohmann::json>(text, error);
}
inline std::optional<nlohmann::ordered_json> decodeOrderedJson(std::string_view text) {
    return decodeJsonAs<nlohmann::ordered_json>(text);
}

// A member of an object, or null when v is not an object or lacks it. Readers below
// take such a pointer, so "absent" and "not an object" read the same.
template <class J> const J* jsonMember(const J& v, std::string_view key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(key); // the object's ordering takes the view as it is: no copy of the key
    return it == v.end() ? nullptr : &*it;
}
template <class J> const J* jsonMember(const J* v, std::string_view key) { return v ? jsonMember(*v, key) : nullptr; }
// An element of a list, or null.
template <class J> const J* jsonElement(const J* v, std::size_t index) {
    if (!v || !v->is_array() || index >= v->size()) return nullptr;
    return &(*v)[index];
}

// A number written in decimal; a whole number without a decimal point ("7", "-13",
// "7.5", "3.75"). Fractions use 14 significant digits.
inline std::string numberText(double x) {
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 9.2e18) {
        return std::to_string(static_cast<long long>(x));
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", x);
    return buf;
}

// Parses a whole text as a decimal number: optional blanks, sign, digits with an optional
// fraction and exponent. Hex, "inf", "nan" and trailing junk are refused.
inline std::optional<double> parseNumberText(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t n = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        n += digits();
    }
    if (n == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1); // from_chars takes no '+'
    double out = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return out;
}

// A number, or text holding one; nothing for anything else (flags included).
template <class J> std::optional<double> readNumber(const J* v) {
    if (!v) return std::nullopt;
    if (v->is_number()) return v->template get<double>();
    if (v->is_string()) return parseNumberText(v->template get_ref<const typename J::string_t&>());
    return std::nullopt;
}
// As readNumber, for a whole number only.
template <class J> std::optional<std::int64_t> readInteger(const J* v) {
    if (v && v->is_number_integer()) return v->template get<std::int64_t>();
    const auto d = readNumber(v);
    if (!d || *d != std::trunc(*d) || std::fabs(*d) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(*d);
}

// A flag that may come as JSON true or as the text "true" or "t".
template <class J> bool readFlag(const J* v) {
    if (!v) return false;
    if (v->is_boolean()) return v->template get<bool>();
    if (v->is_string()) {
        const auto& s = v->template get_ref<const typename J::string_t&>();
        return s == "true" || s == "t";
    }
    return false;
}

// A flag that must come as JSON true or false; nothing for anything else.
template <class J> std::optional<bool> readBool(const J* v) {
    if (v && v->is_boolean()) return v->template get<bool>();
    return std::nullopt;
}

// A flag that may come as JSON true or false or as text, which is true when it is one of
// `truths`; anything else present is false; nothing when absent or null.
template <class J> std::optional<bool> readFlagText(const J* v, std::initializer_list<std::string_view> truths) {
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_boolean()) return v->template get<bool>();
    if (!v->is_string()) return false;
    const auto& s = v->template get_ref<const typename J::string_t&>();
    for (std::string_view t : truths)
        if (s == t) return true;
    return false;
}

// A text, or a number written as numberText does ("12", never "12.0"): how ids and texts
// that may come as numbers are read. Nothing for flags, lists, objects, null or absent.
template <class J> std::optional<std::string> readScalarText(const J* v) {
    if (!v) return std::nullopt;
    if (v->is_string()) return v->template get<std::string>();
    if (v->is_number_integer()) return std::to_string(v->template get<std::int64_t>());
    if (v->is_number_unsigned()) return std::to_string(v->template get<std::uint64_t>());
    if (v->is_number_float()) return numberText(v->template get<double>());
    return std::nullopt;
}

// A value read as text, as an id is: text as it is, a number by numberText, a flag as
// "true"/"false", a list or object as compact JSON; nothing for null or absent.
template <class J> std::optional<std::string> readText(const J* v) {
    if (!v || v->is_null() || v->is_discarded()) return std::nullopt;
    if (v->is_string()) return v->template get<std::string>();
    if (v->is_number_integer()) return std::to_string(v->template get<std::int64_t>());
    if (v->is_number_unsigned()) return std::to_string(v->template get<std::uint64_t>());
    if (v->is_number_float()) return numberText(v->template get<double>());
    if (v->is_boolean()) return v->template get<bool>() ? "true" : "false";
    return v->dump(-1, ' ', false, J::error_handler_t::replace);
}

// A reply text that is `expected` either bare or in JSON double quotes (100 or "100").
inline bool textIs(std::string_view text, std::string_view expected) {
    if (text == expected) return true;
    return text.size() == expected.size() + 2 && text.front() == '"' && text.back() == '"' &&
           text.substr(1, expected.size()) == expected;
}

// A decoded value that reads as `expected`: a scalar whose JSON text is it (false, 100,
// null), or text holding it bare or in JSON double quotes ("false", "\"false\"").
template <class J> bool valueIs(const J* v, std::string_view expected) {
    if (!v) return false;
    if (v->is_string()) return textIs(v->template get_ref<const typename J::string_t&>(), expected);
    if (v->is_object() || v->is_array() || v->is_discarded()) return false;
    if (v->is_number_float()) return numberText(v->template get<double>()) == expected;
    return v->dump() == expected;
}

// A copy in which every fractional-type number holding a whole value becomes an
// integer, so it is written without a decimal point (5.0 is written 5).
template <class J> J wholeNumbersAsIntegers(const J& v) {
    if (v.is_number_float()) {
        const double d = v.template get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
            return J(static_cast<std::int64_t>(d));
        }
        return v;
    }
    if (v.is_array()) {
        J out = J::array();
        for (const auto& e : v)
            out.push_back(wholeNumbersAsIntegers(e));
        return out;
    }
    if (v.is_object()) {
        J out = J::object();
        for (auto it = v.begin(); it != v.end(); ++it)
            out[it.key()] = wholeNumbersAsIntegers(it.value());
        return out;
    }
    return v;
}

// JSON text with whole numbers written without a decimal point; nothing when the value
// cannot be written (text that is not UTF-8).
template <class J> std::optional<std::string> encodeJson(const J& v, int indent = -1) {
    try {
        return wholeNumbersAsIntegers(v).dump(indent);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace engine
