// Profile completion.
#include "app/screens/entry/data_login_scene.hpp"

#include "app/core/app.hpp"
#include "app/core/profile_documents.hpp"
#include "app/ui/connectivity_probe.hpp"
#include "app/core/scene_ids.hpp"
#include "app/ui/scene_change.hpp"
#include "app/ui/screen_kit.hpp"
#include "app/ui/ui_colors.hpp"

#include "engine/json_util.hpp"
#include "engine/crypto.hpp"

namespace plinkora {

namespace {
constexpr const char* kMale = "images/plinkora/scene/hombre.png";
constexpr const char* kFemale = "images/plinkora/scene/mujer.png";
constexpr const char* kAccept = "images/plinkora/scene/1_loading/aceptar.png";
constexpr const char* kSendNormal = "images/register/btn_send_normal@2x.png";
constexpr const char* kSendPressed = "images/register/btn_send_pressed@2x.png";
constexpr const char* kCountryFile = "script/config/worldCities";
constexpr int kCountryStartRow = 31;
constexpr int kStateStartRow = 9;
constexpr engine::Color kGreyText{0.55f, 0.55f, 0.58f, 1};
constexpr engine::Color kBlackText{0, 0, 0, 1};
constexpr float kPickerFieldW = 250, kPickerFieldH = 30;
constexpr float kSwitchW = 42, kSwitchH = 52;

// The off switch is shown in half grey, the on switch as drawn.
void tintSwitch(engine::Switch& s, engine::Color c) {
    for (const auto& child : s.children())
        if (auto* p = dynamic_cast<engine::Paintable*>(child.get())) p->setFill(c);
}
} // namespace

std::vector<engine::PickerColumn> birthDateColumns() {
    engine::PickerColumn months;
    months.labels = {"Enero", "Febrero", "Marzo",  "Abril", "Mayo", "Junio",
                     "Julio", "Agosto",  "Sep",    "Oct",   "Nov",  "Dec"};
    months.startIndex = 4;
    engine::PickerColumn days;
    for (int d = 1; d <= 31; ++d)
        days.labels.push_back(std::to_string(d));
    days.startIndex = 30;
    engine::PickerColumn years;
    for (int y = 1970; y <= 2017; ++y)
        years.labels.push_back(std::to_string(y));
    years.startIndex = 21;
    return {months, days, years};
}

std::vector<Country> readCountries(const nlohmann::json& list) {
    std::vector<Country> out;
    if (!list.is_array()) return out;
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("nameEsp") || !entry["nameEsp"].is_string()) continue;
        Country c;
        c.nameEsp = entry["nameEsp"].get<std::string>();
        if (const auto it = entry.find("statesProvinces"); it != entry.end() && it->is_array())
            for (const auto& s : *it)
                if (s.is_string()) c.statesProvinces.push_back(s.get<std::string>());
        if (c.statesProvinces.empty()) c.statesProvinces.push_back(c.nameEsp);
        out.push_back(std::move(c));
    }
    return out;
}

void DataLoginScene::show(const engine::SceneEvent& ev) {
    if (ev.phase != engine::ScenePhase::will) return;
    FileStore& files = app_.files();
    countries_ = readCountries(files.openDataIn("country", kCountryFile).value_or(nlohmann::json()));

    if (files.doesFileExist(std::string(doc::userdata) + ".txt")) {
        const auto profile = files.openDocumentJson(doc::userdata).value_or(nlohmann::json::object());
        auto member = [&](const char* k) { return engine::readScalarText(engine::jsonMember(profile, k)).value_or(""); };
        email_ = member("email");
        firstName_ = member("first_name");
        lastName_ = member("last_name");
    }

    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    buildFrame(Background::plainDark, false, true);
    auto text = [&](const std::string& s, float size, float y, const char* font = "ProximaNova-Bold") {
        engine::TextOptions t;
        t.text = s;
        t.font = font;
        t.size = size;
        t.align = engine::TextAlign::center;
        auto txt = e.addText(&view(), t, W / 2, H * y);
        if (txt) txt->setFill(1, 1, 1);
        return txt;
    };
    text("Rellena los siguientes campos", 16, 0.115f);
    text("para mejorar tu experiencia de juego.", 13, 0.155f, "ProximaNova-Regular");

    addField({"  Nombre", 0.22f, false, false, true}, &firstName_, FocusField::firstName);
    addField({"  Apellido", 0.285f, false, false, true}, &lastName_, FocusField::lastName);
    addField({"  Correo electronico", 0.35f, false, true, true}, &email_, FocusField::email);

    buildGender(0.445f);
    text("Fecha de nacimiento", 12, 0.54f, "ProximaNova-Regular");
    buildPickerField(PickerKind::birth, birth_, 0.585f);
    buildPickerField(PickerKind::country, country_, 0.65f);
    buildPickerField(PickerKind::state, state_, 0.715f);
    addSubmit(0.83f, [this] { onSubmit(); });
}

void DataLoginScene::buildGender(float y) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    engine::TextOptions t;
    t.text = "Sexo:";
    t.font = "ProximaNova-Bold";
    t.size = 15;
    if (auto label = e.addText(&view(), t, W * 0.2f, H * y)) label->setFill(1, 1, 1);
    auto group = engine::addGroup(&view()); // the two radios form one group
    auto make = [&](const char* idText, const char* picture, bool on, float x) {
        engine::SwitchOptions o;
        o.id = idText;
        o.style = engine::SwitchStyle::radio;
        o.initialSwitchState = on;
        o.onFile = picture;
        o.offFile = picture;
        o.width = kSwitchW;
        o.height = kSwitchH;
        o.onPress = [this](engine::Switch& sw) {
            gender_ = sw.id();
            tintSwitch(*male_, male_->isOn() ? engine::Color{1, 1, 1, 1} : ui_color::halfGrey);
            tintSwitch(*female_, female_->isOn() ? engine::Color{1, 1, 1, 1} : ui_color::halfGrey);
        };
        return engine::addSwitch(e, group.get(), o, x, H * y);
    };
    male_ = make("Male", kMale, true, W * 0.48f);
    female_ = make("Female", kFemale, false, W * 0.72f);
    tintSwitch(*female_, ui_color::halfGrey);
}

void DataLoginScene::buildPickerField(PickerKind kind, const std::string& shown, float y) {
    engine::Engine& e = app_.engine();
    const float W = e.viewWidth(), H = e.viewHeight();
    auto box = engine::addRoundedRect(&view(), W / 2, H * y, kPickerFieldW, kPickerFieldH, 4);
    box->setFill(1, 1, 1);
    engine::TextOptions t;
    t.text = shown;
    t.font = "ProximaNova-Regular";
    t.size = 14;
    auto txt = e.addText(&view(), t, W / 2 - kPickerFieldW / 2 + 10, H * y);
    if (txt) {
        txt->setAnchor(0, 0.5f);
        txt->setFill(kGreyText);
    }
    fieldTexts_[slot(kind)] = txt;
    static constexpr const char* kIds[3] = {"birth_field", "country_field", "state_field"};
    engine::ButtonOptions b;
    b.id = kIds[slot(kind)];
    b.defaultFile = kSendNormal;
    b.overFile = kSendPressed;
    b.width = kPickerFieldW;
    b.height = kPickerFieldH;
    b.onRelease = [this, kind](engine::Button&, const engine::TouchEvent&) { openPicker(kind); };
    auto area = engine::addButton(e, &view(), b, W / 2, H * y);
    area->setVisible(false);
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
    if (p.wheel) return;
    if (kind == PickerKind::state && country_ == kCountryPlaceholder) return;
    engine::PickerWheelOptions o;
    o.width = app_.engine().viewWidth();
    o.top = app_.engine().viewHeight() - engine::PickerWheel::kHeight;
    o.font = "ProximaNova-Regular";
    if (kind == PickerKind::birth) {
        o.id = "birth_picker";
        o.columns = birthDateColumns();
    } else if (kind == PickerKind::country) {
        o.id = "country_picker";
        engine::PickerColumn c;
        for (const Country& k : countries_)
            c.labels.push_back(k.nameEsp);
        c.startIndex = kCountryStartRow;
        o.columns = {c};
    } else {
        o.id = "state_picker";
        engine::PickerColumn c;
        const std::size_t i = static_cast<std::size_t>(countryIndex_ - 1);
        if (i < countries_.size()) c.labels = countries_[i].statesProvinces;
        c.startIndex = kStateStartRow;
        o.columns = {c};
    }
    engine::Engine& e = app_.engine();
    p.wheel = engine::addPickerWheel(e, &view(), o);
    static constexpr const char* kAcceptIds[3] = {"birth_accept", "country_accept", "state_accept"};
    engine::ButtonOptions b;
    b.id = kAcceptIds[slot(kind)];
    b.defaultFile = kAccept;
    b.width = 120;
    b.height = 40;
    b.onRelease = [this, kind](engine::Button&, const engine::TouchEvent&) { acceptPicker(kind); };
    p.accept = engine::addButton(e, &view(), b, e.viewWidth() - 66, o.top - 24);
}

void DataLoginScene::acceptPicker(PickerKind kind) {
    Picker& p = pickers_[slot(kind)];
    if (!p.wheel) return;
    const auto values = p.wheel->values();
    if (kind == PickerKind::birth && values.size() == 3) {
        birth_ = birthDateText(values[2].value, values[0].index, values[1].value);
        setPickerText(kind, birth_, true);
    } else if (kind == PickerKind::country && !values.empty() && values[0].index > 0) {
        country_ = values[0].value;
        countryIndex_ = values[0].index;
        setPickerText(kind, country_, true);
        state_ = kStatePlaceholder;
        setPickerText(PickerKind::state, state_, false);
    } else if (kind == PickerKind::state && !values.empty() && values[0].index > 0) {
        state_ = values[0].value;
        setPickerText(kind, state_, true);
    }
    closePicker(kind);
}

void DataLoginScene::closePicker(PickerKind kind) {
    Picker& p = pickers_[slot(kind)];
    if (p.wheel) p.wheel->removeSelf();
    if (p.accept) p.accept->removeSelf();
    p = Picker{};
}

void DataLoginScene::onSubmit() {
    if (auto f = checkProfile({firstName_, lastName_, email_, country_, state_})) {
        failAlert(*f);
        return;
    }
    alert("¡Aviso Importante!",
          "¿Estás seguro de que tu información es correcta? De otra forma no podrías participar por los premios.",
          {"Editar", "¡Jugar!"}, [this](int button) {
              if (button == 2)
                  save();
              else
                  focus(FocusField::email);
          });
}

void DataLoginScene::save() {
    setBusy(true);
    probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(), [this](bool online) {
        if (!online) {
            connectionAlert();
            setBusy(false);
            return;
        }
        saveCompletedProfile(app_.files(), {firstName_, lastName_, gender_, email_, birth_, country_, state_, {}});
        readUserRecord(app_.state().userData, app_.files(), doc::userdata_2);
        probeConnection(app_.http(), app_.KEY().URL_CHECK, scope(),
                        [this](bool second) { afterSecondProbe(second); });
    });
}

void DataLoginScene::afterSecondProbe(bool online) {
    if (!online) {
        connectionAlert();
        setBusy(false);
        return;
    }
    ApiClient& api = app_.api();
    api.isLogin = false;
    api.isLoginFailed = false;
    waiter_.wait([&api] { return api.isLogin || api.isLoginFailed; },
                 [this, &api] {
                     const bool confirmed = api.isLogin;
                     api.isLogin = false;
                     api.isLoginFailed = false;
                     if (!confirmed) {
                         setBusy(false);
                         return;
                     }
                     setIndicator(false);
                     leaveScene(*this, scene_id::loading);
                 });
    api.requestPOST(api::LOGIN);
}

} // namespace plinkora
