// Profile completion.
#include "app/screens/entry/data_login_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/profile_documents.hpp"
#include "app/core/scene_ids.hpp"
#include "app/core/styles.hpp"
#include "app/ui/caption.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"
#include "app/ui/ui_colors.hpp"

#include <algorithm>

namespace plinkora {

namespace {
// Texts, byte for byte.
constexpr const char* kTitle = "Rellena los siguientes campos";
constexpr const char* kSubtitle = "para mejorar tu experiencia de juego.";
constexpr const char* kFirstNameHint = "  Nombre";
constexpr const char* kLastNameHint = "  Apellido";
constexpr const char* kEmailHint = "  Correo electronico";
constexpr const char* kGenderLabel = "Sexo:";
constexpr const char* kBirthCaption = "Fecha de nacimiento";
constexpr const char* kConfirmTitle = "¡Aviso Importante!";
constexpr const char* kConfirmText =
    "¿Estás seguro de que tu información es correcta? De otra forma no podrías participar por los premios.";
constexpr const char* kConfirmEdit = "Editar";
constexpr const char* kConfirmPlay = "¡Jugar!";
const std::vector<std::string> kMonths = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio",
                                          "Julio", "Agosto",  "Sep",   "Oct",   "Nov",  "Dec"};
// The bar over an open picker says what it sets.
constexpr std::array<const char*, 3> kPickerTitles = {kBirthCaption, kCountryPlaceholder, kStatePlaceholder};
// Names of the touchable objects.
constexpr std::array<const char*, 3> kFieldIds = {"birth_field", "country_field", "state_field"};
// The per-picker arrays are indexed by slot(kind), so each keeps the order birth, country, state.
constexpr std::array<const char*, 3> kPickerIds = {"birth_picker", "country_picker", "state_picker"};
constexpr std::array<const char*, 3> kAcceptIds = {"birth_accept", "country_accept", "state_accept"};
// Pictures and the country list.
constexpr const char* kMale = "images/plinkora/scene/hombre.png";
constexpr const char* kFemale = "images/plinkora/scene/mujer.png";
constexpr const char* kAccept = "images/plinkora/scene/1_loading/aceptar.png";
constexpr const char* kFieldArea = "images/register/btn_send_normal@2x.png"; // drawn hidden: a touch area
constexpr const char* kCountryFile = "script/config/worldCities";
// Where the pickers open.
constexpr int kMonthStartRow = 4, kDayStartRow = 30, kYearStartRow = 21;
// Both ends are included, which gives the year column 48 rows.
constexpr int kFirstYear = 1970, kLastYear = 2017;
constexpr int kCountryStartRow = 31;
constexpr int kStateStartRow = 9;
// Colours.
constexpr engine::Color kGreyText{0.55f, 0.55f, 0.58f, 1};
constexpr engine::Color kBlackText{0, 0, 0, 1};
constexpr engine::Color kBarColor{0.94f, 0.95f, 0.97f, 1};
constexpr engine::Color kBarLine{0.78f, 0.8f, 0.84f, 1};
constexpr engine::Color kBarText{0.2f, 0.24f, 0.32f, 1};
// Layout, as fractions of the content area (x and sizes of the width, y of the height).
constexpr float kTitleY = 0.115f, kSubtitleY = 0.155f;
constexpr float kFirstNameY = 0.22f, kLastNameY = 0.285f, kEmailY = 0.35f;
constexpr float kGenderY = 0.445f, kGenderLabelX = 0.2f, kMaleX = 0.48f, kFemaleX = 0.72f;
constexpr float kBirthCaptionY = 0.54f;
// In slot order as well: on a view 480 high the state field is centred at 343.2.
constexpr std::array<float, 3> kPickerFieldY = {0.585f, 0.65f, 0.715f};
constexpr float kSubmitY = 0.83f;
constexpr float kPickerFieldW = 0.78125f, kPickerFieldH = 0.09375f; // 250 x 30 of 320
constexpr float kPickerTextInset = 0.03125f;                        // 10 of 320
constexpr float kSwitchW = 0.13125f, kSwitchH = 0.1625f;            // 42 x 52 of 320
// The picker's bar: as tall as its accept button with a margin, the button at the right.
constexpr float kBarH = 0.15f, kAcceptW = 0.375f, kAcceptH = 0.125f, kBarMargin = 0.025f;
constexpr float kFieldGap = 0.015f; // kept between the field being set and the bar
constexpr float kTitleSize = 16, kSubtitleSize = 13, kCaptionSize = 12, kGenderSize = 15;
constexpr float kFieldTextSize = 14, kBarTextSize = 14;

// The off switch is shown in half grey, the on switch as drawn.
void tintSwitch(engine::Switch& s, engine::Color c) {
    // The tint goes to the switch's children, and the cast passes over those that cannot take a
    // fill.
    for (const auto& child : s.children())
        if (auto* p = dynamic_cast<engine::Paintable*>(child.get())) p->setFill(c);
}
} // namespace

// The order of the columns is a contract with acceptPicker, which reads month, day and year by
// position.
std::vector<engine::PickerColumn> birthDateColumns() {
    engine::PickerColumn months;
    months.labels = kMonths;
    months.startIndex = kMonthStartRow;
    engine::PickerColumn days;
    for (int d = 1; d <= 31; ++d)
        days.labels.push_back(std::to_string(d));
    days.startIndex = kDayStartRow;
    engine::PickerColumn years;
    for (int y = kFirstYear; y <= kLastYear; ++y)
        years.labels.push_back(std::to_string(y));
    years.startIndex = kYearStartRow;
    return {months, days, years};
}

// Keeps the order of the list, since a picked row number is later used to find the country again.
// Anything but an array gives an empty result, and an entry without a text nameEsp is left out.
std::vector<Country> readCountries(const nlohmann::json& list) {
    std::vector<Country> out;
    if (!list.is_array()) return out;
    for (const auto& entry : list) {
        // The tests run from left to right, so the member is looked at only once the entry is
        // known to be an object that has it.
        if (!entry.is_object() || !entry.contains("nameEsp") || !entry["nameEsp"].is_string()) continue;
        Country c;
        c.nameEsp = entry["nameEsp"].get<std::string>();
        if (const auto it = entry.find("statesProvinces"); it != entry.end() && it->is_array())
            for (const auto& s : *it)
                if (s.is_string()) c.statesProvinces.push_back(s.get<std::string>());
        // A country without usable states gets its own name as the single state, so the state
        // picker still has a row to accept.
        if (c.statesProvinces.empty()) c.statesProvinces.push_back(c.nameEsp);
        out.push_back(std::move(c));
    }
    return out;
}

// Fills the members from the stored profile before it builds the form, because the fields are
// handed those members when they are added. Only the will phase does this, so one showing builds
// one form.
void DataLoginScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    FileStore& files = app_.files();
    // A list that cannot be opened becomes a null document, which readCountries turns into no
    // countries.
    countries_ = readCountries(files.openDataIn("country", kCountryFile).value_or(nlohmann::json()));

    // The existence test needs the extension spelled out, while readUserRecord is given the bare
    // document name.
    if (files.doesFileExist(std::string(doc::userdata) + ".txt")) {
        // The fields start from the account's profile, read as the user record is.
        UserData account;
        // The record is read into a local one, so the App's shared user data stays unchanged until
        // save.
        readUserRecord(account, files, doc::userdata);
        email_ = account.email;
        firstName_ = account.name;
        lastName_ = account.lastName;
    }

    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    buildFrame(Background::plainDark, false, true);
    addCaption(e, view(), kTitle, {font::bold, kTitleSize}, W / 2, H * kTitleY);
    addCaption(e, view(), kSubtitle, {font::regular, kSubtitleSize}, W / 2, H * kSubtitleY);

    // The fields get the addresses of the members, so these strings must stay in place while the
    // form exists.
    addField({kFirstNameHint, kFirstNameY, false, false, true}, &firstName_, FocusField::firstName);
    addField({kLastNameHint, kLastNameY, false, false, true}, &lastName_, FocusField::lastName);
    addField({kEmailHint, kEmailY, false, true, true}, &email_, FocusField::email);

    buildGender(kGenderY);
    addCaption(e, view(), kBirthCaption, {font::regular, kCaptionSize}, W / 2, H * kBirthCaptionY);
    buildPickerField(PickerKind::birth, birth_);
    buildPickerField(PickerKind::country, country_);
    buildPickerField(PickerKind::state, state_);
    addSubmit(kSubmitY, [this] { onSubmit(); });
}

void DataLoginScene::buildGender(float y) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    engine::TextOptions t;
    t.text = kGenderLabel;
    t.font = font::bold;
    t.size = kGenderSize;
    if (auto label = e.addText(&view(), t, W * kGenderLabelX, H * y)) label->setFill(1, 1, 1);
    auto group = engine::addGroup(&view()); // the two radios form one group
    // Captures by reference, which is fine because make is only called within this function; the
    // press handler inside it captures just the scene.
    auto make = [&](const char* idText, const char* picture, bool on, float x) {
        engine::SwitchOptions o;
        o.id = idText;
        o.style = engine::SwitchStyle::radio;
        o.initialSwitchState = on;
        o.onFile = picture;
        o.offFile = picture;
        o.width = W * kSwitchW;
        // The height is a fraction of the width too, so the picture keeps its shape on any screen:
        // 42 by 52 on a view 320 wide.
        o.height = W * kSwitchH;
        // Repaints both switches, since turning one radio on turns the other off. It uses male_
        // and female_, which are set only after make returns, so it must not run while the
        // switches are being made.
        o.onPress = [this](engine::Switch& sw) {
            gender_ = sw.id();
            tintSwitch(*male_, male_->isOn() ? engine::Color{1, 1, 1, 1} : ui_color::halfGrey);
            tintSwitch(*female_, female_->isOn() ? engine::Color{1, 1, 1, 1} : ui_color::halfGrey);
        };
        return engine::addSwitch(e, group.get(), o, x, H * y);
    };
    male_ = make("Male", kMale, true, W * kMaleX);
    female_ = make("Female", kFemale, false, W * kFemaleX);
    // No press has happened yet, so the switch that starts off has to be greyed by hand.
    tintSwitch(*female_, ui_color::halfGrey);
}

// A picker field is three layers at the same place: a white box, the text that setPickerText
// changes later, and an unseen button that opens the picker.
void DataLoginScene::buildPickerField(PickerKind kind, const std::string& shown) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    const float y = H * kPickerFieldY[slot(kind)];
    const float w = W * kPickerFieldW, h = W * kPickerFieldH;
    auto box = engine::addRoundedRect(&view(), W / 2, y, w, h, 4);
    box->setFill(1, 1, 1);
    engine::TextOptions t;
    t.text = shown;
    t.font = font::regular;
    t.size = kFieldTextSize;
    // The x is the box's left edge plus the inset: on a view 320 wide, 160 - 125 + 10 = 45. It is
    // a left edge only because of the anchor set below.
    auto txt = e.addText(&view(), t, W / 2 - w / 2 + W * kPickerTextInset, y);
    if (txt) {
        txt->setAnchor(0, 0.5f);
        txt->setFill(kGreyText);
    }
    // Kept even when null; setPickerText checks for that before it writes.
    fieldTexts_[slot(kind)] = txt;
    engine::ButtonOptions b;
    b.id = kFieldIds[slot(kind)];
    b.defaultFile = kFieldArea;
    b.width = w;
    b.height = h;
    b.onRelease = [this, kind](engine::Button&, const engine::TouchEvent&) { openPicker(kind); };
    auto area = engine::addButton(e, &view(), b, W / 2, y);
    area->setVisible(false);
    // A hidden object would otherwise take no touches, and this one exists only to take them.
    area->setHitTestable(true);
}

void DataLoginScene::setPickerText(PickerKind kind, const std::string& text, bool chosen) {
    if (const auto& t = fieldTexts_[slot(kind)]) {
        t->setText(text);
        t->setFill(chosen ? kBlackText : kGreyText);
    }
}

void DataLoginScene::openPicker(PickerKind kind) {
    Picker& p = pickers_[slot(kind)];
    // A set wheel is the mark of an open picker, so a second tap on the same field changes
    // nothing.
    if (p.wheel) return;
    // Until a country is chosen there are no states to list.
    if (kind == PickerKind::state && country_ == kCountryPlaceholder) return;
    // One picker at a time: another one open goes without setting anything.
    for (PickerKind other : {PickerKind::birth, PickerKind::country, PickerKind::state})
        if (other != kind) closePicker(other);

    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    // The wheel and its bar take the bottom of the screen; the form moves up so that the
    // field being set stays in sight above the bar.
    const float barTop = H - engine::PickerWheel::kHeight - W * kBarH;
    // The lowest point that must stay visible: on a 320 by 480 view the state field gives 343.2 +
    // 15 + 4.8 = 363.
    const float fieldBottom = H * kPickerFieldY[slot(kind)] + W * kPickerFieldH / 2 + W * kFieldGap;
    // With a field bottom of 363 and a bar top of 200 the form rises by 163; a field already above
    // the bar gives 0 and the form stays where it is.
    const float lift = std::max(0.0f, fieldBottom - barTop);
    // Must come after the other pickers are closed, because closePicker puts the view back to 0.
    view().setY(-lift);

    engine::PickerWheelOptions o;
    o.id = kPickerIds[slot(kind)];
    o.width = W;
    // The wheel is a child of the lifted view, so the lift is added back to keep it at the bottom
    // of the screen; the bar's positions below do the same.
    o.top = H - engine::PickerWheel::kHeight + lift;
    o.font = font::regular;
    if (kind == PickerKind::birth) {
        o.columns = birthDateColumns();
    } else if (kind == PickerKind::country) {
        engine::PickerColumn c;
        for (const Country& k : countries_)
            c.labels.push_back(k.nameEsp);
        c.startIndex = kCountryStartRow;
        o.columns = {c};
    } else {
        engine::PickerColumn c;
        // Picked rows count from 1 and the vector from 0, so row 3 reads countries_[2]. An index
        // of 0 wraps to a huge value in the cast and fails the bounds test, leaving the column
        // empty.
        const std::size_t i = static_cast<std::size_t>(countryIndex_ - 1);
        if (i < countries_.size()) c.labels = countries_[i].statesProvinces;
        c.startIndex = kStateStartRow;
        o.columns = {c};
    }
    // Plate, line, title and accept button share this group, so closePicker can take them away in
    // one step.
    p.bar = engine::addGroup(&view());
    const float barY = barTop + lift + W * kBarH / 2;
    auto bar = engine::addRect(p.bar.get(), W / 2, barY, W, W * kBarH);
    bar->setFill(kBarColor);
    bar->setHitTestable(true);
    bar->setName(std::string(kPickerIds[slot(kind)]) + "_bar");
    bar->addTouchListener([](const engine::TouchEvent&) { return true; }, scope()); // the form beneath stays put
    engine::addRect(p.bar.get(), W / 2, barTop + lift, W, 1)->setFill(kBarLine);
    if (auto title = addCaption(e, *p.bar, kPickerTitles[slot(kind)], {font::bold, kBarTextSize, kBarText},
                                W * kBarMargin, barY)) {
        title->setAnchor(0, 0.5f);
    }
    // The wheel hangs on the view, not on the bar's group, so it has to be removed separately.
    p.wheel = engine::addPickerWheel(e, &view(), o);
    engine::ButtonOptions b;
    b.id = kAcceptIds[slot(kind)];
    b.defaultFile = kAccept;
    b.width = W * kAcceptW;
    b.height = W * kAcceptH;
    b.onRelease = [this, kind](engine::Button&, const engine::TouchEvent&) { acceptPicker(kind); };
    // The x is the button's centre, one margin in from the right edge: on a view 320 wide, 320 - 8
    // - 60 = 252.
    p.accept = engine::addButton(e, p.bar.get(), b, W - W * kBarMargin - W * kAcceptW / 2, barY);
}

void DataLoginScene::acceptPicker(PickerKind kind) {
    Picker& p = pickers_[slot(kind)];
    if (!p.wheel) return;
    // The values are taken before anything else, since closePicker at the end drops the wheel.
    const auto values = p.wheel->values();
    // The size test guards the three fixed positions read below.
    if (kind == PickerKind::birth && values.size() == 3) {
        // The columns stand as month, day, year but the text is built from year, month number,
        // day: Mayo, 7, 1990 is passed as 1990, 5, 7.
        birth_ = birthDateText(values[2].value, values[0].index, values[1].value);
        setPickerText(kind, birth_, true);
    } else if (kind == PickerKind::country && !values.empty() && values[0].index > 0) {
        country_ = values[0].value;
        countryIndex_ = values[0].index;
        setPickerText(kind, country_, true);
        // The old state belongs to the previous country, so any accepted country, even the same
        // one again, sets the state back to its placeholder.
        state_ = kStatePlaceholder;
        setPickerText(PickerKind::state, state_, false);
    } else if (kind == PickerKind::state && !values.empty() && values[0].index > 0) {
        state_ = values[0].value;
        setPickerText(kind, state_, true);
    }
    // Runs whether or not a value was taken, so the accept button closes the picker in either
    // case.
    closePicker(kind);
}

// Takes the picker's objects off the screen without setting a value, and does nothing for one that
// is not open.
void DataLoginScene::closePicker(PickerKind kind) {
    Picker& p = pickers_[slot(kind)];
    if (!p.wheel) return;
    p.wheel->removeSelf();
    if (p.bar) p.bar->removeSelf();
    // Clearing the slot is what marks the picker as closed; without it openPicker would return
    // early from then on.
    p = Picker{};
    view().setY(0);
}

void DataLoginScene::onSubmit() {
    // A result here names what is wrong with the form and ends the submit; the confirmation is
    // asked only when there is none.
    if (auto f = checkProfile({firstName_, lastName_, email_, country_, state_})) {
        failAlert(*f);
        return;
    }
    alert(kConfirmTitle, kConfirmText, {kConfirmEdit, kConfirmPlay}, [this](int button) {
        // Buttons count from 1 in the order given, so 2 is kConfirmPlay; any other answer leads
        // back to the e-mail field.
        if (button == 2)
            save();
        else
            focus(FocusField::email);
    });
}

// Probes the connection, stores the profile, then probes again before the login. Busy is set once
// here, and each path that ends back on the form must clear it.
void DataLoginScene::save() {
    setBusy(true);
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) {
        if (!online) {
            connectionAlert();
            setBusy(false);
            return;
        }
        saveCompletedProfile(app_.files(), {firstName_, lastName_, gender_, email_, birth_, country_, state_, {}});
        // Comes after the save so that the shared user record is refreshed from the documents as
        // they now stand.
        readUserRecord(app_.state().userData, app_.files(), doc::userdata_2);
        // The profile is already stored at this point, so a failure from here on leaves it saved
        // and only the login undone.
        probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool second) { afterSecondProbe(second); });
    });
}

void DataLoginScene::afterSecondProbe(bool online) {
    if (!online) {
        connectionAlert();
        setBusy(false);
        return;
    }
    ApiClient& api = app_.api();
    // Both flags are cleared before the wait starts, or a result left from an earlier login would
    // end it at once.
    api.isLogin = false;
    api.isLoginFailed = false;
    waiter_.wait([&api] { return api.isLogin || api.isLoginFailed; },
                 [this, &api] {
                     // The outcome is copied first because the next two lines reset the flags for
                     // whoever logs in next.
                     const bool confirmed = api.isLogin;
                     api.isLogin = false;
                     api.isLoginFailed = false;
                     if (!confirmed) {
                         setBusy(false);
                         return;
                     }
                     // Only the indicator is switched off; busy is not cleared, since the screen
                     // is about to leave.
                     setIndicator(false);
                     leaveScene(*this, scene_id::loading);
                 });
    // Sent last, when the flags are clear and the wait is in place, so its answer cannot be wiped
    // or missed.
    api.requestPOST(api::LOGIN);
}

} // namespace plinkora
