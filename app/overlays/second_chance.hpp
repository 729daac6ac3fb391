// The second-chance overlay `script/overlay/share_and_buy`: the card over a lost round that
// no life can continue. It shows the lives left, a campaign's share counters, the offers that
// can continue the round (share, rewarded video, buy time, redeem code) and the two end
// buttons, play again and give up, which probe the connection and send the score first.
// The share, buy and code offers slide in panels of their own (share_offer, buy_time_panel,
// redeem_code_offer); every grant closes the card into the resume countdown.
#pragma once

#include "app/overlays/overlay_frame.hpp"
#include "app/overlays/second_chance_rules.hpp"

#include "engine/group.hpp"
#include "engine/platform/ads.hpp"
#include "engine/widgets/button.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plinkora {

class SharePanel;
class BuyTimePanel;
class CodePanel;

inline constexpr const char* kLostTitle = "Perdiste :(";
inline constexpr const char* kSaveScore = "Y SALVAR MI PUNTUACIÓN";
inline constexpr const char* kLivesLabel = "TIEMPO RESTANTE";
inline constexpr const char* kShareCaption = "Comparte y     consigue más tiempo";
inline constexpr const char* kVideoCaption = " Ve un anuncio";
inline constexpr const char* kBuyCaption = "Compra tiempo";
inline constexpr const char* kProbeTitle = "Error de Conexión";
inline constexpr const char* kProbeText = "Verifique que está conectado por wifi para prevenir fallas.";
inline constexpr const char* kProbeRetry = "Volver a intentar";

class SecondChanceOverlay : public EndOfRoundOverlay {
  public:
    explicit SecondChanceOverlay(App& app);
    ~SecondChanceOverlay() override;

    int livesFigure() const { return livesFigure_; }
    const std::vector<PlacedOffer>& offerRow() const { return row_; }

    // ---- What the offer panels use ----
    App& app() { return app_; }
    engine::Scope& showingScope() { return showing(); }
    // The card is the overlay up, and no close has been asked for.
    bool isUpNow() const { return isUp(); }
    bool sendStarted() const { return sendUnderWay(); }
    std::string gameFolderId() const { return gameId(); }
    // A share or a score send is running: panels refuse what the card refuses then.
    bool isBusy() const { return busy_; }
    // A share starts (veil and spinner shown) or fails (both hidden again).
    void beginShare();
    void endShare();
    // A grant (a confirmed share, a watched video, a bought pack, a redeemed code): "returnGame"
    // and a close over 500 ms, so the resume countdown follows. Refused once a score send has
    // started, whose reply ends the card. True when the card closes.
    bool grantClose(const char* what);
    bool sponsoredPlay() const { return sponsored(); }
    bool brandLookOn() const { return brandLook(); }
    const CampaignRecord* record() const { return sponsored() ? currentRecord() : nullptr; }
    // The card's own picture folder: "images/<game>/overlay/4_game_over_share_and_buy/".
    std::string cardFolder() const;
    // The picture drawn w x h centred on (x, y) in `parent`: the campaign's `key` picture when
    // `useDownloaded` and its file can be shown, else `builtInPath` (a resource path).
    engine::ImagePtr placePicture(engine::Group& parent, bool useDownloaded, const std::string& key,
                                  const std::string& builtInPath, float w, float h, float x, float y);
    engine::TextPtr placeCaption(engine::Group& parent, const std::string& text, const CaptionStyle& style, float x,
                                 float y);
    // A picture button: the campaign's pair when `useDownloaded` and both can be shown, else
    // the built-in pair (resource paths).
    engine::ButtonPtr placeButton(engine::Group& parent, const std::string& id, bool useDownloaded,
                                  const std::string& key, const std::string& pressedKey, const std::string& builtIn,
                                  const std::string& builtInPressed, float w, float h, float x, float y,
                                  std::function<void()> onRelease);
    // The card group (the card and the share panel one content width to its left) and the
    // whole view slide over 350 ms from wherever they stand.
    engine::Group& cardGroup() { return *cardGroup_; }
    void slideCardGroup(float x);
    void slideView(float x, float y);

  protected:
    void create(const engine::SceneEvent& ev) override;
    void onShowWill() override;
    void buildView() override;
    void onHideWill() override;

  private:
    void buildCard();
    void buildLivesLine(float y);
    void buildShareCounters(float y);
    void buildOfferRow(float y);
    void buildEndButtons();
    engine::ButtonPtr addOfferButton(Offer offer, float x, float y);
    void crossOut(Offer offer, const engine::ButtonPtr& button);
    void pressOffer(Offer offer);

    // The rewarded video offer.
    bool videoShown() const;
    void setUpVideo();
    void pressVideo();
    void onAdEvent(const engine::AdEvent& ev);
    void enableVideo(bool on);
    void restartGameMusic();

    // The end buttons: probe, then the finish-game send.
    void pressEnd(EndButton which);
    void probe(EndButton which);
    void probed(EndButton which, bool online);
    void enableEndButtons(bool on);

    bool busy_ = false;
    int livesFigure_ = 0;
    std::vector<PlacedOffer> row_;
    std::map<Offer, engine::ButtonPtr> offerButtons_;
    engine::GroupPtr cardGroup_;
    engine::TextPtr shareTitle_;
    engine::ButtonPtr playAgain_, giveUp_;
    bool probing_ = false;
    int videoOffer_ = 0;
    std::unique_ptr<SharePanel> share_;
    std::unique_ptr<BuyTimePanel> buy_;
    std::unique_ptr<CodePanel> code_;
};

} // namespace plinkora
