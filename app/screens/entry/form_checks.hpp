// The form rules of the account screens, kept apart from the screens so that they read
// like their tables: the checks in their fixed order (lengths in bytes of UTF-8) and the
// date text of profile completion.
#pragma once

#include <optional>
#include <string>

namespace plinkora {

// Where the keyboard focus goes once the check's alert is dismissed.
enum class FocusField { none, firstName, lastName, email, password };

struct CheckFailure {
    std::string text; // the alert's text; its title is "Error", its button "OK"
    FocusField focus = FocusField::none;
    bool operator==(const CheckFailure&) const = default;
};

struct RegistrationValues {
    std::string firstName, lastName, email, emailConfirm, password, passwordConfirm;
};
struct ProfileValues {
    std::string firstName, lastName, email;
    std::string country; // the country text ("País" until one is accepted)
    std::string state;   // the state text ("Estado" until one is accepted)
};

inline constexpr const char* kCountryPlaceholder = "País";
inline constexpr const char* kStatePlaceholder = "Estado";

// The first failing check, or nothing when the form passes.
std::optional<CheckFailure> checkRegistration(const RegistrationValues& v);
std::optional<CheckFailure> checkSignIn(const std::string& email, const std::string& password);
std::optional<CheckFailure> checkProfile(const ProfileValues& v);
// The e-mail capture screen: every failure puts the focus on the e-mail field.
std::optional<CheckFailure> checkEmailCapture(const std::string& email, const std::string& confirm);

// "1990-04-30": the year label, "-", the month row with two digits, "-", the day label.
std::string birthDateText(const std::string& yearLabel, int monthRow, const std::string& dayLabel);

} // namespace plinkora
