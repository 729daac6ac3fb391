// The local backend's in-memory game service: accounts, lives, scores per campaign,
// leaderboard pages, shares with limits and cooldown, and redeem codes, seeded from fixtures.
#pragma once

#include "oauth_verifier.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devbackend {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

struct Fixtures {
    nlohmann::json accounts = nlohmann::json::object(); // accounts.json
    nlohmann::json codes = nlohmann::json::array();     // codes.json
    nlohmann::json campaignDocument;                    // campaigns/campaigns.json (may be null)
    // Every campaign's leaderboard holds at least this many other players: the fixture's,
    // then made-up ones with falling scores (0: the fixture's alone).
    int players = 0;
};

// The campaign document with campaign `id`'s prize list cut to its first `count` prizes.
nlohmann::json withPrizes(nlohmann::json document, const std::string& id, int count);

// The made-up player at place `n` (from 1) of a filled leaderboard: a name and a score that
// falls with the place.
std::pair<std::string, double> madeUpPlayer(int n);

// The campaign document with `count` campaigns: the fixture's own, then copies of them in
// turn, each with an id and a name of its own (a list long enough to measure the app by).
// A document with as many or more is returned as it is.
nlohmann::json withCampaigns(nlohmann::json document, int count);

class BackendStore {
  public:
    BackendStore(Fixtures fixtures, std::string secretKey);

    // Back to the fixtures' state.
    void reset();
    // The lives an account gets when it is made here (registered, or a first log-in).
    void setNewAccountLives(int lives) { newAccountLives_ = lives; }
    // Answers one signed action (LOGIN, SIGN, ...) given its decoded form pairs; `now` is
    // Unix seconds (share cooldowns, code dates).
    Reply handle(std::string_view action, const FormPairs& form, std::int64_t now);

    // The action a backend path stands for ("" when none).
    static std::string actionForPath(std::string_view path);

  private:
    struct Account {
        long long id = 0;
        std::string email, facebookId, firstName, lastName, password, token;
        int lives = 0;
        bool verified = true;
        bool banned = false;
    };
    struct Entry {
        bool listed = false; // has a record in the campaign (ADD_LEADERBOARD or a score)
        double score = 0;
        long long order = 0; // first listing, breaks ties
        int livesCampaign = 0;
        bool livesEnabled = true;
        bool sharesSet = false;
        double sharesGame = 0, sharesGameInitial = 0, sharesDay = 0, sharesCampaign = 0, sharesTimer = 0;
        std::int64_t cooldownUntil = 0;
    };
    struct Row {
        std::string name;
        double score;
        long long order;
    };

    Account* byToken(std::string_view token);
    Account* byEmail(std::string_view email);
    Account* byId(std::string_view id);
    Account& create(std::string email, std::string facebookId, std::string name, std::string password);
    Entry& entry(std::string_view campaign, long long userId);
    std::vector<Row> ranking(std::string_view campaign) const;
    long long positionOf(std::string_view campaign, long long userId) const;
    bool campaignEnded(std::string_view campaign) const;
    std::string tokenFor(std::string_view email) const;

    Reply login(const FormPairs& f);
    Reply sign(const FormPairs& f);
    Reply registerAccount(const FormPairs& f);
    Reply getUser(const FormPairs& f);
    Reply leaderboard(const FormPairs& f);
    Reply sendScore(const FormPairs& f);
    Reply addToLeaderboard(const FormPairs& f);
    Reply share(const FormPairs& f, std::int64_t now);
    Reply takeLife(const FormPairs& f);
    Reply plusLife(const FormPairs& f);
    Reply codeExchange(const FormPairs& f, std::int64_t now);

    Fixtures fixtures_;
    std::string secretKey_;
    std::vector<Account> accounts_;
    std::map<std::string, std::map<long long, Entry>> entries_; // campaign -> user id -> entry
    std::map<std::string, std::vector<Row>> seeded_;            // other players, by campaign
    std::map<std::string, bool> usedCodes_;
    long long nextId_ = 1001;
    int newAccountLives_ = 0;
    long long nextOrder_ = 1;
};

// Lower-case hex digests, for password and score checks and tokens.
std::string md5Hex(std::string_view data);
std::string sha1Hex(std::string_view data);

} // namespace devbackend
