// Profile completion (`script/scene/data_login`): the one-time form of name, e-mail, gender,
// birth date, country and state, written to `userdata_2` before the first server log-in.
#pragma once

#include "app/screens/entry/form_scene.hpp"

#include "engine/text.hpp"
#include "engine/widgets/picker_wheel.hpp"
#include "engine/widgets/switch.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

namespace plinkora {

// The birth-date picker's columns as the form opens them every time.
std::vector<engine::PickerColumn> birthDateColumns();

struct Country {
    std::string nameEsp;
    std::vector<std::string> statesProvinces;
};
// The `country` list of the country file; a country without states offers one state named
// as itself, so that the form can always be passed.
std::vector<Country> readCountries(const nlohmann::json& list);

class DataLoginScene : public FormScene {
  public:
    explicit DataLoginScene(App& app) : FormScene(app) {}

    enum class PickerKind { birth, country, state };
    // Opens a picker as a tap on its field does (a second tap while it is open does nothing).
    void openPicker(PickerKind kind);
    void acceptPicker(PickerKind kind);
    const std::string& birthText() const { return birth_; }
    const std::string& countryText() const { return country_; }
    const std::string& stateText() const { return state_; }
    const std::string& gender() const { return gender_; }

  protected:
    void show(const engine::SceneEvent& ev) override;

  private:
    struct Picker {
        engine::PickerWheelPtr wheel;
        engine::GroupPtr bar; // above the wheel: what it sets, and the accept button
        engine::ButtonPtr accept;
    };
    void buildGender(float y);
    void buildPickerField(PickerKind kind, const std::string& shown);
    void setPickerText(PickerKind kind, const std::string& text, bool chosen);
    void closePicker(PickerKind kind);
    void onSubmit();
    void save();
    void afterSecondProbe(bool online);
    static std::size_t slot(PickerKind k) { return static_cast<std::size_t>(k); }

    std::string firstName_, lastName_, email_;
    std::string gender_ = "Male";
    std::string birth_ = "1990-04-30";
    std::string country_ = kCountryPlaceholder;
    std::string state_ = kStatePlaceholder;
    int countryIndex_ = 31;
    std::vector<Country> countries_;
    std::array<Picker, 3> pickers_{};
    std::array<engine::TextPtr, 3> fieldTexts_{};
    engine::SwitchPtr male_, female_;
};

} // namespace plinkora
