// The account forms' rules.
#include "app/screens/entry/form_checks.hpp"

namespace plinkora {

namespace {
constexpr const char* kBlank = "No se puede dejar ningun campo en blanco";
constexpr const char* kShortName = "El nombre no puede ser tan corto";
constexpr const char* kShortLastName = "El apellido no puede ser tan corto";
constexpr const char* kShortEmail = "El correo no puede ser tan corto";

// Strings hold UTF-8, so size() counts bytes, as the forms count lengths.
std::optional<CheckFailure> nameChecks(const std::string& first, const std::string& last, const std::string& email) {
    // Bytes, not letters: three are needed, so "Ñu" passes, as "Ñ" takes two bytes and "u" one.
    if (first.size() <= 2) return CheckFailure{kShortName, FocusField::firstName};
    if (last.size() <= 3) return CheckFailure{kShortLastName, FocusField::lastName};
    // An address of 12 bytes is refused and one of 13 passes; its form, such as the "@", is not
    // looked at.
    if (email.size() <= 12) return CheckFailure{kShortEmail, FocusField::email};
    return std::nullopt;
}

} // namespace

// The order decides which alert is seen. A form with only the first e-mail field filled fails as a
// mismatch, while a wholly empty form has equal pairs and so reaches the blank check. The password
// length comes last, after the name and e-mail lengths.
std::optional<CheckFailure> checkRegistration(const RegistrationValues& v) {
    if (v.email != v.emailConfirm || v.password != v.passwordConfirm)
        return CheckFailure{"El correo ó la contraseña no coinciden", FocusField::email};
    if (v.firstName.empty() || v.lastName.empty() || v.email.empty() || v.emailConfirm.empty() || v.password.empty() ||
        v.passwordConfirm.empty())
        return CheckFailure{kBlank, FocusField::none};
    if (auto f = nameChecks(v.firstName, v.lastName, v.email)) return f;
    if (v.password.size() < 8)
        return CheckFailure{"La constraseña no puede ser tan corta, minimo debe ser de 8 caracteres",
                            FocusField::password};
    return std::nullopt;
}

// The password only has to be non-empty here; the minimum of 8 bytes applies to registration
// alone.
std::optional<CheckFailure> checkSignIn(const std::string& email, const std::string& password) {
    if (email.empty() || password.empty()) return CheckFailure{kBlank, FocusField::none};
    if (email.size() <= 12) return CheckFailure{kShortEmail, FocusField::email};
    return std::nullopt;
}

// A picker never accepted is recognised by its placeholder text, so the scene must start both
// texts with these same constants. With neither accepted the alert names country and state; once a
// country is set, only the state is asked for.
std::optional<CheckFailure> checkProfile(const ProfileValues& v) {
    if (v.firstName.empty() || v.lastName.empty() || v.email.empty()) return CheckFailure{kBlank, FocusField::none};
    if (auto f = nameChecks(v.firstName, v.lastName, v.email)) return f;
    if (v.country == kCountryPlaceholder) return CheckFailure{"El País y Estado son obligatorios", FocusField::none};
    if (v.state == kStatePlaceholder) return CheckFailure{"El Estado es obligatorio", FocusField::none};
    return std::nullopt;
}

// Two empty fields are equal and pass the first test; the length test then stops them, since 0 is
// not above 12.
std::optional<CheckFailure> checkEmailCapture(const std::string& email, const std::string& confirm) {
    if (email != confirm) return CheckFailure{"El correo y la confirmación del correo no coinciden", FocusField::email};
    if (email.size() <= 12) return CheckFailure{kShortEmail, FocusField::email};
    return std::nullopt;
}

// monthRow counts from 1 and is padded here: 4 gives "04", 12 stays "12". The labels are joined as
// they come, so the day label must already have its two digits: "1990", 4 and "30" give
// "1990-04-30".
std::string birthDateText(const std::string& yearLabel, int monthRow, const std::string& dayLabel) {
    std::string month = std::to_string(monthRow);
    if (monthRow < 10) month.insert(0, 1, '0');
    return yearLabel + "-" + month + "-" + dayLabel;
}

} // namespace plinkora
