// The account forms' rules: each check in its order with its alert text and focus, byte
// lengths with accented letters, and the date text.
#include "app/screens/entry/data_login_scene.hpp"
#include "app/screens/entry/form_checks.hpp"
#include "app/screens/entry/sign_up_scene.hpp"

#include <gtest/gtest.h>

namespace plinkora {
namespace {

// Checks the pure rules behind the account forms, without building an app or a scene. Each check
// function takes the typed values and gives back nothing when they pass, or the first failure as
// an alert text with the field to focus. The tables therefore use values that break a chosen rule
// and compare the whole result, so text, focus and order are fixed together. The later tests cover
// the date picker's columns, the states offered for a country and the password help link. The
// alert texts are compared byte for byte, so their spelling here has to match the forms exactly.
constexpr const char* kBlank = "No se puede dejar ningun campo en blanco";
constexpr const char* kMismatch = "El correo ó la contraseña no coinciden";
constexpr const char* kName = "El nombre no puede ser tan corto";
constexpr const char* kLast = "El apellido no puede ser tan corto";
constexpr const char* kMail = "El correo no puede ser tan corto";
constexpr const char* kPass = "La constraseña no puede ser tan corta, minimo debe ser de 8 caracteres";

// Wraps the failure in an optional so that it compares directly with a check's return value;
// `std::nullopt` stands for a pass.
std::optional<CheckFailure> fail(const char* text, FocusField f) { return CheckFailure{text, f}; }

TEST(RegistrationChecks, FirstFailureInOrderWithItsFocus) {
    const std::string mail = "ana@ejemplo.mx"; // 14 bytes
    // The values are first name, last name, e-mail, its confirmation, password and its
    // confirmation. An empty confirmation gives the mismatch alert, not the blank one, so the
    // blank rule does not cover that field.
    const RegistrationValues ok{"Ana", "López", mail, mail, "12345678", "12345678"};
    // Lengths are counted in UTF-8 bytes. "Peña" has 4 letters but 5 bytes and passes, while "Paz"
    // with 3 bytes fails. The password "ñáéí" has 4 letters of 2 bytes, which makes exactly the 8
    // that are needed.
    struct Case {
        const char* what;
        RegistrationValues v;
        std::optional<CheckFailure> want;
    } cases[] = {
        {"all empty", {}, fail(kBlank, FocusField::none)},
        {"confirmation empty", {"Ana", "López", mail, "", "12345678", "12345678"}, fail(kMismatch, FocusField::email)},
        {"passwords differ", {"Ana", "López", mail, mail, "12345678", "12345679"}, fail(kMismatch, FocusField::email)},
        {"first name 2 bytes", {"Al", "López", mail, mail, "12345678", "12345678"}, fail(kName, FocusField::firstName)},
        {"first name 3 bytes", ok, std::nullopt},
        {"last name 3 bytes", {"Ana", "Paz", mail, mail, "12345678", "12345678"}, fail(kLast, FocusField::lastName)},
        {"last name Peña is 5 bytes", {"Ana", "Peña", mail, mail, "12345678", "12345678"}, std::nullopt},
        {"e-mail 12 bytes",
         {"Ana", "López", "ana@ejem.mx1", "ana@ejem.mx1", "12345678", "12345678"},
         fail(kMail, FocusField::email)},
        {"e-mail 13 bytes without at sign",
         {"Ana", "López", "anaejemplo.mx", "anaejemplo.mx", "12345678", "12345678"},
         std::nullopt},
        {"password 7 bytes", {"Ana", "López", mail, mail, "1234567", "1234567"}, fail(kPass, FocusField::password)},
        {"password of 4 letters with accents is 8 bytes", {"Ana", "López", mail, mail, "ñáéí", "ñáéí"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the rows share one expectation.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checkRegistration(c.v), c.want);
    }
}

TEST(SignInChecks, BlankThenShortEMailNoPasswordLength) {
    EXPECT_EQ(checkSignIn("", ""), fail(kBlank, FocusField::none));
    EXPECT_EQ(checkSignIn("ana@ejemplo.mx", ""), fail(kBlank, FocusField::none));
    // 12 bytes is one too few for an e-mail, as in registration. The one-letter password draws no
    // complaint here or in the next line.
    EXPECT_EQ(checkSignIn("ana@ejem.mx1", "x"), fail(kMail, FocusField::email));
    EXPECT_EQ(checkSignIn("ana@ejemplo.mx", "x"), std::nullopt);
}

TEST(ProfileChecks, FirstFailureInOrder) {
    const std::string mail = "ana@ejemplo.mx";
    // The country and state pickers hold the labels "País" and "Estado" until something is picked,
    // so those words count as no choice. When both are unpicked one alert names the two together;
    // the state alert appears once a country is chosen.
    struct Case {
        const char* what;
        ProfileValues v;
        std::optional<CheckFailure> want;
    } cases[] = {
        {"nothing typed nor picked", {"", "", "", "País", "Estado"}, fail(kBlank, FocusField::none)},
        {"first name 2 bytes", {"Al", "López", mail, "México", "Jalisco"}, fail(kName, FocusField::firstName)},
        {"last name Paz", {"Ana", "Paz", mail, "México", "Jalisco"}, fail(kLast, FocusField::lastName)},
        {"e-mail 12 bytes", {"Ana", "Peña", "ana@ejem.mx1", "México", "Jalisco"}, fail(kMail, FocusField::email)},
        {"no country",
         {"Ana", "Peña", mail, "País", "Estado"},
         fail("El País y Estado son obligatorios", FocusField::none)},
        {"no state", {"Ana", "Peña", mail, "México", "Estado"}, fail("El Estado es obligatorio", FocusField::none)},
        {"complete", {"Ana", "Peña", mail, "México", "Jalisco"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checkProfile(c.v), c.want);
    }
}

TEST(EmailCaptureChecks, MismatchThenLengthBothFocusTheEMail) {
    const char* mismatch = "El correo y la confirmación del correo no coinciden";
    // Both are long enough at 14 and 13 bytes, so the mismatch is what fails.
    EXPECT_EQ(checkEmailCapture("ana@ejemplo.mx", "ana@ejemplo.m"), fail(mismatch, FocusField::email));
    // Two empty fields are equal and pass the comparison, so they fail on length. This form has no
    // separate alert for blanks.
    EXPECT_EQ(checkEmailCapture("", ""), fail(kMail, FocusField::email));
    EXPECT_EQ(checkEmailCapture("ana@ejem.mx1", "ana@ejem.mx1"), fail(kMail, FocusField::email));
    EXPECT_EQ(checkEmailCapture("ana@ejemplo.mx", "ana@ejemplo.mx"), std::nullopt);
}

TEST(BirthDate, MonthWithTwoDigitsDayAsLabelled) {
    EXPECT_EQ(birthDateText("1990", 4, "30"), "1990-04-30");
    // The month is padded to two digits but the day is copied as its label reads, so day 5 gives
    // "2001-12-5".
    EXPECT_EQ(birthDateText("2001", 12, "5"), "2001-12-5");
    // The date is put together as text without a calendar check, so 31 February comes through
    // unchanged.
    EXPECT_EQ(birthDateText("2001", 2, "31"), "2001-02-31");
    const auto cols = birthDateColumns();
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].labels, (std::vector<std::string>{"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
                                                        "Agosto", "Sep", "Oct", "Nov", "Dec"}));
    // `startIndex` counts from 1, hence the subtraction before indexing. The three starting rows
    // together give 30 April 1990.
    EXPECT_EQ(cols[0].labels[static_cast<std::size_t>(cols[0].startIndex - 1)], "Abril");
    EXPECT_EQ(cols[1].labels.size(), 31u);
    EXPECT_EQ(cols[1].labels[static_cast<std::size_t>(cols[1].startIndex - 1)], "30");
    // 1970 to 2017 with both ends counted: 2017 - 1970 + 1 = 48.
    ASSERT_EQ(cols[2].labels.size(), 48u);
    EXPECT_EQ(cols[2].labels.front(), "1970");
    EXPECT_EQ(cols[2].labels.back(), "2017");
    EXPECT_EQ(cols[2].labels[static_cast<std::size_t>(cols[2].startIndex - 1)], "1990");
}

TEST(Countries, ACountryWithoutStatesOffersItselfAsItsState) {
    // Aruba has an empty list and Mónaco lacks the key altogether; both must end up with one
    // state, their own name, so that the state picker has something to choose.
    const auto list = nlohmann::json::parse(
        R"([{"nameEsp":"Andorra","statesProvinces":["Canillo","Encamp"]},{"nameEsp":"Aruba","statesProvinces":[]},{"nameEsp":"Mónaco"}])");
    const auto c = readCountries(list);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].statesProvinces, (std::vector<std::string>{"Canillo", "Encamp"}));
    EXPECT_EQ(c[1].statesProvinces, (std::vector<std::string>{"Aruba"}));
    EXPECT_EQ(c[2].statesProvinces, (std::vector<std::string>{"Mónaco"}));
}

TEST(PasswordHelp, MailLinkWithFixedSubjectAndBody) {
    // Spaces are written as %20 while the accented letters stay as plain UTF-8, so the link is
    // compared as exact text.
    EXPECT_EQ(
        passwordHelpMailLink("ayuda@plinkora.example"),
        "mailto:ayuda@plinkora.example?subject=Petición%20cambio%20de%20contraseña&body=Me%20gustaria%20resetear%20"
        "mi%20contraseña");
}

} // namespace
} // namespace plinkora
