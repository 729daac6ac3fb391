// The share offer of the second-chance card: its panel slides in from the left with the text
// a share posts and the Facebook and Twitter buttons. A share is confirmed once its post has
// gone out and the backend has answered SEND_SHARE (in either order); it then counts against
// the game's share limit, may start the share cooldown and continues the round.
#pragma once

#include "app/core/twitter_client.hpp"
#include "app/ui/flag_waiter.hpp"

#include "engine/random.hpp"
#include "engine/scope.hpp"
#include "engine/text.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plinkora {

class App;
class SecondChanceOverlay;
struct CampaignRecord;

// The positions of one list of share texts not drawn since the bag was last filled. A bag
// filled from one campaign's list is never drawn from for another campaign or another list.
class ShareTextBag {
  public:
    // A position (from 1) of `texts`, each once before any comes again.
    int draw(engine::Random& random, const std::string& campaign, const std::vector<std::string>& texts);

  private:
    std::string campaign_;
    std::vector<std::string> texts_;
    std::vector<int> left_;
};

// The two bags, kept for the whole run.
struct ShareTextBags {
    explicit ShareTextBags(App&) {}
    ShareTextBag facebook, twitter;
};

// This showing's share texts: for a campaign with the share offer on, `pos` from its Facebook
// texts and `posTw` from its Twitter texts, and `fb_message` the text shown (the Facebook one,
// else the Twitter one, else none); outside a campaign the product's own share text.
void chooseShareTexts(App& app, const CampaignRecord* sponsoredRecord);

// What the share offer asks of the app-wide share cooldown: its per-share start, and each
// per-share tick's seconds left while `owner` lives, with the share label they write.
void startPerShareCooldown(App& app);
void listenToShareCooldown(App& app, engine::Scope& owner, std::function<void(int secondsLeft)> fn);
std::string shareCooldownLabel(int secondsLeft);

inline constexpr const char* kShareAndWin = "COMPARTE Y GANA:";

class SharePanel {
  public:
    explicit SharePanel(SecondChanceOverlay& card);
    ~SharePanel();
    SharePanel(const SharePanel&) = delete;
    SharePanel& operator=(const SharePanel&) = delete;

    // Into the card group, one content width to the left of the card.
    void build();
    // The card's share button: the card group slides right, unless a share or a send runs.
    void open();
    // The card hides: a share under way ends here, with the Twitter client and its pop-up.
    void stop();

  private:
    enum class Form { facebook, simulator, twitter };
    void back();
    void pressFacebook();
    void pressTwitter();
    bool startShare(const char* counter);
    void onTwitter(const TwitterEvent& ev);
    void postTweet();
    void shareFailed();
    void accountWhenAnswered(Form form);
    bool answered() const;
    void account(Form form);

    SecondChanceOverlay& card_;
    App& app_;
    FlagWaiter waiter_;
    std::uint64_t shareSerial_ = 0;
    std::unique_ptr<TwitterClient> twitter_;
};

} // namespace plinkora
