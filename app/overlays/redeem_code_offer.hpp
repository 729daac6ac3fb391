// The redeem-code offer of the second-chance card, for a campaign with codes on: its panel
// comes down from above with a field for the code. The backend checks the code
// (CODE_EXCHANGE); each result has its alert, and a valid code continues the round with the
// code's value as the pending grant once its alert is dismissed.
#pragma once

#include "app/ui/flag_waiter.hpp"

#include "engine/widgets/text_field.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace plinkora {

class App;
class SecondChanceOverlay;
struct AlertSpec;

inline constexpr const char* kCodePlaceholder = "AGREGA UN CÓDIGO";

// The alert of a CODE_EXCHANGE result (absent: no usable reply), with the success alert's
// prize and bonus texts.
AlertSpec codeResultAlert(std::optional<int> result, const std::string& premio, const std::string& codeTxt);

class CodePanel {
  public:
    explicit CodePanel(SecondChanceOverlay& card);

    // Into the view, one content height above the card.
    void build();
    // The card's code button: the whole view comes down, unless a share or a send runs.
    void open();

  private:
    void back();
    void onField(const engine::TextFieldEvent& ev);
    void pressRedeem();
    void startExchange();
    void resultCame();
    void dismissKeyboard();

    SecondChanceOverlay& card_;
    App& app_;
    FlagWaiter waiter_;
    std::string typed_;
    bool isCodePending_ = false;
    std::uint64_t serial_ = 0;
    engine::TextFieldPtr field_;
};

} // namespace plinkora
