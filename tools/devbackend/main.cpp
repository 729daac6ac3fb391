// devbackend: the local backend on 127.0.0.1 for runs and tests. It verifies every signed
// POST, answers the game actions from an in-memory store seeded from fixtures, serves the
// campaign document, its pictures and the probe, accepts analytics, push and Graph calls,
// logs every request as a JSON line, and takes one-shot answer modes on /__control/.
#include "backend_store.hpp"
#include "connections.hpp"
#include "oauth_verifier.hpp"
#include "score_audit.hpp"
#include "twitter_routes.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <openssl/evp.h>

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using nlohmann::json;

namespace devbackend {
namespace {

// Turns the command line into options, builds one Server from them and runs it until a signal
// thread calls stop. A signed request goes through verification, then answer, which takes a
// pending mode or else asks the store, and then record, which logs the outcome; unsigned ones take
// the same way through plain, without verification. Handlers run on the worker pool's threads, so
// the store, the pending modes and the log share one mutex. Routes must be registered before
// listening starts, the special ones ahead of the general ones, and the base address can only be
// set once the port is bound.
struct Options {
    // Minus one means not given, which parseArgs refuses; 0 asks for any free port.
    int port = -1;
    std::string logFile;
    fs::path fixtures = PLK_DEVBACKEND_FIXTURES;
    std::string settingsFile;
    Credentials credentials;
    std::string secretKey;
    // Upper bound of a stall, here two minutes; stopping or resetting the server ends it sooner.
    long stallMs = 120000;
    int campaigns = 0;                               // 0: the fixture's campaigns as they are
    int players = 0;                                 // every leaderboard filled up to this many players
    std::vector<std::pair<std::string, int>> prizes; // campaign id, prizes kept
    int newAccountLives = 0;
};

// Gives nullopt only when the file cannot be opened; an empty file gives an empty string, so
// callers can tell the two apart.
std::optional<std::string> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A missing file and malformed JSON both end in the fallback: parsing runs with exceptions off and
// marks bad text as discarded.
json readJson(const fs::path& p, json fallback) {
    const auto text = readFile(p);
    if (!text) return fallback;
    json j = json::parse(*text, nullptr, false);
    return j.is_discarded() ? fallback : j;
}

std::string base64Decode(std::string_view text) {
    // Decoding writes three bytes for each four characters, and the spare three cover rounding: 8
    // characters get 9 bytes of room and fill 6.
    std::string out(3 * (text.size() / 4) + 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // Malformed input, such as a length that is not a multiple of four, gives an empty string,
    // which then fails to parse as JSON in plain.
    if (n < 0) return "";
    std::size_t len = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (!text.empty() && text.back() == '=') --len;
    // With "TQ==" the decoder reports 3 bytes; the two checks take off one each, leaving the
    // single byte "M".
    if (text.size() > 1 && text[text.size() - 2] == '=') --len;
    out.resize(len);
    return out;
}

// One-shot answer modes set through the control address.
struct Mode {
    // A control call may also send "reply TEXT" here; controlNext splits it, so a stored mode
    // holds the bare name.
    std::string name; // ok, html, invalid-token, ban, stall, drop, reply
    std::string text; // for reply
};

// Each name needs its branch in modeReply or answer: one listed here without a branch would be
// answered with status 200 and an empty body.
const std::set<std::string> kModes = {"ok", "html", "invalid-token", "ban", "stall", "drop", "reply"};
// The actions a mode can be set for. They have to match the strings the routes hand to answer, or
// a mode would be stored and never taken.
const std::set<std::string> kActions = {
    "LOGIN",      "SIGN",      "REGISTER",  "GET_USER",      "GET_LEADERBOARD", "SEND_SCORE", "ADD_LEADERBOARD",
    "SEND_SHARE", "TAKE_LIFE", "PLUS_LIFE", "CODE_EXCHANGE", "GET_CAMPAIGN",    "probe"};
// Values the log never shows in full.
const std::set<std::string> kSecretParams = {"auth_query", "token"};

constexpr std::string_view kErrorPage = "<!DOCTYPE html><html><head><title>500 Internal Server Error</title></head>"
                                        "<body><h1>Internal Server Error</h1></body></html>";

class Server {
  public:
    // Members are initialised in the order they are declared, so opt_ is ready when loadFixtures
    // reads it for store_. The log file is opened for appending and keeps the lines of earlier
    // runs.
    explicit Server(Options o) : opt_(std::move(o)), store_(loadFixtures(), opt_.secretKey) {
        if (!opt_.logFile.empty()) logOut_.open(opt_.logFile, std::ios::app);
        store_.setNewAccountLives(opt_.newAccountLives);
    }

    // Blocks until stop is called. The result is the exit code of the process: 1 when the port
    // cannot be bound or listening fails.
    int run() {
        routes();
        // The two bind calls report differently, one with the port and one with a bool; both are
        // brought to a port number, with zero or less for failure.
        const int port = opt_.port == 0 ? http_.bind_to_any_port("127.0.0.1")
                                        : (http_.bind_to_port("127.0.0.1", opt_.port) ? opt_.port : -1);
        if (port <= 0) {
            std::cerr << "devbackend: cannot listen on 127.0.0.1:" << opt_.port << "\n";
            return 1;
        }
        // Binding is what hands ConnectionSetup its socket, so this has no effect any earlier.
        connections_.afterBind();
        // With port 0 the number is known only now. Handlers read base_ without a lock, so it has
        // to be set before requests are served.
        base_ = "http://127.0.0.1:" + std::to_string(port);
        // The flush matters to a program that reads this line through a pipe, above all with port
        // 0, to learn where to connect.
        std::cout << "devbackend listening on 127.0.0.1:" << port << std::endl;
        return http_.listen_after_bind() ? 0 : 1;
    }

    // Wakes the stalled handlers before stopping the HTTP server: ending the pool joins its
    // workers, and a stalled one would hold that up for as long as stallMs.
    void stop() {
        {
            // Changing the flag under the lock keeps a handler from missing it between testing its
            // condition and going to sleep.
            std::lock_guard lock(mu_);
            stopping_ = true;
            ++wakeups_;
        }
        cv_.notify_all();
        http_.stop();
    }

  private:
    // Runs while the Server is still being constructed, so it may use opt_ but none of the members
    // declared after store_.
    Fixtures loadFixtures() const {
        Fixtures f;
        f.accounts = readJson(opt_.fixtures / "accounts.json", json::object());
        f.codes = readJson(opt_.fixtures / "codes.json", json::array());
        f.campaignDocument = readJson(opt_.fixtures / "campaigns" / "campaigns.json", nullptr);
        // The store gets the document in the same shape that campaignDocument serves, so both know
        // the same campaigns and prizes.
        f.campaignDocument = shaped(std::move(f.campaignDocument));
        f.players = opt_.players;
        return f;
    }

    // The campaign document as the options shape it.
    json shaped(json doc) const {
        // Copies are added before prizes are cut, so that a prize option can also name the id of a
        // copy.
        if (opt_.campaigns > 0) doc = withCampaigns(std::move(doc), opt_.campaigns);
        for (const auto& [id, count] : opt_.prizes)
            doc = withPrizes(std::move(doc), id, count);
        return doc;
    }

    // The HTTP library takes the first registered pattern that matches, so the order here is part
    // of the behaviour: narrow patterns first, catch-alls last.
    void routes() {
        for (const auto& [path, action] : signedPaths()) {
            http_.Post(path, [this, action = action](const httplib::Request& q, httplib::Response& r) {
                signedAction(action, q, r);
            });
        }
        http_.Get("/backend/json", [this](const httplib::Request& q, httplib::Response& r) { campaignDocument(q, r); });
        http_.Get("/probe", [this](const httplib::Request& q, httplib::Response& r) {
            plain(q, r, "probe", [](const httplib::Request&) { return Reply{200, "ok"}; });
        });
        http_.Get(R"(/images/([^/]+))", [this](const httplib::Request& q, httplib::Response& r) { picture(q, r); });
        for (const char* p : {"/mixpanel/track/", "/mixpanel/engage/"}) {
            const auto h = [this](const httplib::Request& q, httplib::Response& r) {
                // The service answers "1", wrapped in the callback's name when one is given.
                plain(q, r, "", [](const httplib::Request& req) {
                    // A callback named "cb" gives "cb(1)"; without one the body is a bare 1.
                    const std::string cb = req.has_param("callback") ? req.get_param_value("callback") : "";
                    return Reply{200, cb.empty() ? std::string("1") : cb + "(1)"};
                });
            };
            http_.Post(p, h);
            http_.Get(p, h);
        }
        http_.Post("/push/json/1.3/registerDevice", [this](const httplib::Request& q, httplib::Response& r) {
            plain(q, r, "", [](const httplib::Request&) {
                return Reply{200, R"({"status_code":200,"status_message":"OK","response":null})", "application/json"};
            });
        });
        // Has to come before the general Graph pattern, which matches these paths too and would
        // answer them with the profile JSON.
        http_.Get(R"(/graph/.*/picture)",
                  [this](const httplib::Request& q, httplib::Response& r) { graphPicture(q, r); });
        http_.Get(R"(/graph/.*)", [this](const httplib::Request& q, httplib::Response& r) {
            plain(q, r, "", [this](const httplib::Request&) {
                // Read again for each request, so an edited fixture shows without a restart.
                const json me = readJson(opt_.fixtures / "graph_me.json", json::object());
                return Reply{200, me.dump(), "application/json"};
            });
        });
        http_.Post(R"(/graph/.*)", [this](const httplib::Request& q, httplib::Response& r) {
            plain(q, r, "", [this](const httplib::Request&) {
                // A new post's id is made from the profile's: "42" gives "42_1", and a profile
                // without an id gives "0_1".
                const json me = readJson(opt_.fixtures / "graph_me.json", json::object());
                return Reply{200, json{{"id", me.value("id", std::string("0")) + "_1"}}.dump(), "application/json"};
            });
        });
        // The Twitter endpoints (/twitter/...) are registered here, before the catch-alls.
        addTwitterRoutes(http_, opt_.settingsFile, [this](nlohmann::json e) { record(std::move(e)); });

        // The control handlers do not call record, so setting a mode, reading the log or resetting
        // adds no entries to it.
        http_.Post("/__control/next", [this](const httplib::Request& q, httplib::Response& r) { controlNext(q, r); });
        http_.Get("/__control/log", [this](const httplib::Request&, httplib::Response& r) {
            std::lock_guard lock(mu_);
            std::string all;
            for (const auto& line : log_)
                all += line + "\n";
            r.set_content(all, "application/x-ndjson");
        });
        http_.Post("/__control/reset", [this](const httplib::Request&, httplib::Response& r) {
            {
                // Everything is cleared under one lock, so no request sees new accounts with old
                // modes. Only the log in memory is emptied; the file keeps its lines, and seq
                // starts again from 1 in it.
                std::lock_guard lock(mu_);
                modes_.clear();
                log_.clear();
                seq_ = 0;
                store_.reset();
                // Releases the requests that are stalling at this moment, so none of them lingers
                // into the next test.
                ++wakeups_;
            }
            cv_.notify_all();
            r.set_content("ok", "text/plain");
        });

        // Goes through plain so that a call to an unhandled path also leaves a log entry, with
        // status 404.
        const auto unknown = [this](const httplib::Request& q, httplib::Response& r) {
            plain(q, r, "", [](const httplib::Request&) { return Reply{404, "not found"}; });
        };
        http_.Get(".*", unknown);
        http_.Post(".*", unknown);
    }

    // Built once, on first use. The action names come from BackendStore, so the routes and the
    // store cannot disagree about what a path means.
    static const std::map<std::string, std::string>& signedPaths() {
        static const std::map<std::string, std::string> m = [] {
            std::map<std::string, std::string> out;
            for (const char* p :
                 {"/user/login", "/user/sign", "/user/register", "/user/get", "/leaderboard/get", "/score/send",
                  "/score/addtoleaderboard", "/user/shared", "/user/take", "/user/plus", "/code/exchange"})
                out[p] = BackendStore::actionForPath(p);
            return out;
        }();
        return m;
    }

    static std::int64_t nowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

    // The signature covers the URL as the client wrote it, so the host is taken from the request;
    // base_ stands in when there is no Host header. The query is left out.
    std::string requestUrl(const httplib::Request& q) const {
        const std::string host = q.get_header_value("Host");
        return (host.empty() ? base_ : "http://" + host) + q.path;
    }

    // Takes the pending mode of an action (under the lock).
    Mode takeMode(const std::string& action) {
        // The caller must hold mu_. Taking a mode erases it, so it serves one request, and the
        // next for that action is "ok" again.
        const auto it = modes_.find(action);
        if (it == modes_.end()) return {"ok", ""};
        Mode m = it->second;
        modes_.erase(it);
        return m;
    }

    // Writes a reply in the given mode; false when the mode answers on its own.
    static std::optional<Reply> modeReply(const Mode& m) {
        // Only the html mode changes the HTTP status. The invalid-token and ban replies arrive
        // with 200, so a client has to read the body to notice them; ok, stall and drop give
        // nullopt.
        if (m.name == "html") return Reply{500, std::string(kErrorPage), "text/html; charset=utf-8"};
        if (m.name == "invalid-token") return Reply{200, "\"Invalid_Token\"", "application/json"};
        if (m.name == "ban") return Reply{200, "500"};
        if (m.name == "reply") return Reply{200, m.text};
        return std::nullopt;
    }

    // The connection is cut after the headers: the client sees a transfer that fails.
    static void drop(httplib::Response& r) {
        // The headers promise 64 bytes, but the provider fails on its first call, so the body
        // never arrives.
        r.set_content_provider(64, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    }

    // Keeps its worker busy for the whole wait, but waiting releases mu_, so other requests go on
    // being answered.
    void stall(httplib::Response& r) {
        std::unique_lock lock(mu_);
        // A counter rather than a flag lets one reset free those already waiting without touching
        // later stalls: one that saw 3 wakes at 4, while one that begins afterwards records 4 and
        // waits.
        const auto seen = wakeups_;
        cv_.wait_for(lock, std::chrono::milliseconds(opt_.stallMs), [&] { return stopping_ || wakeups_ != seen; });
        lock.unlock();
        drop(r);
    }

    // Applies the pending mode, else the normal answer; returns the mode used.
    template <class Normal>
    std::string answer(const std::string& action, httplib::Response& r, Reply& reply, Normal&& normal) {
        // The lock is held only while the mode is taken. Both stall and the signed handler's
        // normal lock mu_ themselves, and a std::mutex cannot be locked twice by one thread.
        Mode m;
        {
            std::lock_guard lock(mu_);
            m = action.empty() ? Mode{"ok", ""} : takeMode(action);
        }
        if (m.name == "drop") {
            drop(r);
            // Status 0 in the log marks a request that got no complete answer.
            reply = {0, ""};
        } else if (m.name == "stall") {
            stall(r);
            reply = {0, ""};
        } else {
            reply = modeReply(m).value_or(Reply{});
            // The normal answer is worked out in this mode alone, so a forced reply leaves the
            // store as it was: a TAKE_LIFE answered with "ban" costs no life.
            if (m.name == "ok") reply = normal();
            r.status = reply.status;
            r.set_content(reply.body, reply.contentType);
        }
        return m.name;
    }

    // An array of pairs rather than an object, to keep the order and any repeated names. An empty
    // secret is logged as empty, which tells it apart from a hidden one.
    json paramsJson(const FormPairs& form) const {
        json out = json::array();
        for (const auto& [k, v] : form)
            out.push_back({k, kSecretParams.count(k) != 0 && !v.empty() ? "<redacted>" : v});
        return out;
    }

    // Must be called without mu_ held. Numbering, storing and writing happen under one lock, so
    // seq follows the order of the lines in memory and in the file.
    void record(json entry) {
        std::lock_guard lock(mu_);
        entry["seq"] = ++seq_;
        entry["time"] = nowSeconds();
        // Logged text may hold bytes that are not valid UTF-8, on which dump would throw by
        // default; they are replaced instead.
        const std::string line = entry.dump(-1, ' ', false, json::error_handler_t::replace);
        log_.push_back(line);
        // Flushed line by line, so a test can read the file while the server runs.
        if (logOut_) logOut_ << line << "\n" << std::flush;
    }

    // When a name is repeated, the last value stays.
    static json queryJson(const httplib::Request& q) {
        json out = json::object();
        for (const auto& [k, v] : q.params)
            out[k] = v;
        return out;
    }

    // A refused request is answered with 401 and logged, but reaches neither the store nor the
    // pending modes, so a mode set for its action waits for the next request that verifies.
    void signedAction(const std::string& action, const httplib::Request& q, httplib::Response& r) {
        const Verdict v = verifyRequest("POST", requestUrl(q), q.get_header_value("Authorization"), q.body,
                                        opt_.credentials, nowSeconds());
        // Parsed before the verdict is looked at, because the entry of a refused request shows its
        // parameters too.
        const FormPairs form = parseForm(q.body);
        json entry = {{"method", q.method},
                      {"path", q.path},
                      {"action", action},
                      {"params", paramsJson(form)},
                      {"signature", v.ok ? "ok" : "bad"}};
        if (!v.ok) {
            entry["reason"] = v.reason;
            r.status = 401;
            r.set_content("signature refused: " + v.reason, "text/plain; charset=utf-8");
            entry["status"] = 401;
            record(std::move(entry));
            return;
        }
        Reply reply;
        const std::string mode = answer(action, r, reply, [&] {
            // BackendStore takes no lock of its own as used here, so its calls are made one at a
            // time; answer has already let go of mu_ by now.
            std::lock_guard lock(mu_);
            return store_.handle(action, form, nowSeconds());
        });
        entry["mode"] = mode;
        entry["status"] = reply.status;
        // Works from the form alone, so a score is audited even when a mode replaced the store's
        // answer.
        if (action == "SEND_SCORE") entry["audit"] = replayScoreAudit(form);
        // A log-in or sign-in account carries the session token; their bare codes carry nothing.
        const bool account =
            (action == "LOGIN" || action == "SIGN") && json::parse(reply.body, nullptr, false).is_object();
        // The whole object is hidden, not just its token field.
        entry["reply"] = account ? "<redacted>" : reply.body;
        record(std::move(entry));
    }

    template <class Normal>
    void plain(const httplib::Request& q, httplib::Response& r, const std::string& action, Normal&& normal) {
        // Unlike signedAction, this does not log the reply body, which may be a picture's bytes.
        json entry = {{"method", q.method}, {"path", q.path}, {"query", queryJson(q)}, {"signature", "unsigned"}};
        if (!action.empty()) entry["action"] = action;
        if (!q.body.empty()) {
            // The body decides how it is logged: as JSON when it parses, otherwise as form pairs.
            const json decoded = json::parse(q.body, nullptr, false);
            if (!decoded.is_discarded())
                entry["json"] = decoded;
            else
                entry["params"] = paramsJson(parseForm(q.body));
        }
        // Analytics send Base64 JSON in `data` (form or query).
        std::string data = q.get_param_value("data");
        if (data.empty()) data = lastValue(parseForm(q.body), "data").value_or("");
        if (!data.empty()) {
            // Data that does not decode to JSON is left out of the entry; the request is answered
            // all the same.
            const json decoded = json::parse(base64Decode(data), nullptr, false);
            if (!decoded.is_discarded()) entry["data"] = decoded;
        }
        Reply reply;
        entry["mode"] = answer(action, r, reply, [&] { return normal(q); });
        entry["status"] = reply.status;
        record(std::move(entry));
    }

    // Reads the file for each request, so an edit is served at once, while the store keeps the
    // campaigns it was built with.
    void campaignDocument(const httplib::Request& q, httplib::Response& r) {
        plain(q, r, "GET_CAMPAIGN", [this](const httplib::Request&) {
            auto text = readFile(opt_.fixtures / "campaigns" / "campaigns.json");
            if (!text) return Reply{404, "no campaign document"};
            // Without shaping options the text keeps its own formatting. A document that does not
            // parse is served unshaped.
            if (opt_.campaigns > 0 || !opt_.prizes.empty()) {
                json doc = json::parse(*text, nullptr, false);
                if (!doc.is_discarded()) text = shaped(std::move(doc)).dump(1);
            }
            // The placeholder stands for this server's address, since the port can differ from run
            // to run.
            for (std::size_t at = text->find("{{BASE}}"); at != std::string::npos; at = text->find("{{BASE}}", at)) {
                text->replace(at, 8, base_);
                // Moves past the inserted text: with a placeholder at 10 and a base_ of 21
                // characters, the search goes on at 31.
                at += base_.size();
            }
            return Reply{200, *text, "application/json"};
        });
    }

    // Accepts a bare file name, since a separator or ".." could lead out of the images folder. The
    // test for ".." is a plain search, so "a..b.png" is refused as well.
    static bool safeName(const std::string& name) {
        return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
               name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
    }

    // The comparison is case-sensitive, and every other extension goes out as PNG.
    static std::string pictureType(const fs::path& p) {
        const std::string ext = p.extension().string();
        if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
        if (ext == ".svg") return "image/svg+xml";
        return "image/png";
    }

    void picture(const httplib::Request& q, httplib::Response& r) {
        const std::string name = q.matches.size() > 1 ? std::string(q.matches[1]) : "";
        // Capturing by reference works because plain calls the lambda before it returns.
        plain(q, r, "", [&](const httplib::Request&) {
            const fs::path p = opt_.fixtures / "campaigns" / "images" / name;
            const auto bytes = safeName(name) ? readFile(p) : std::nullopt;
            if (!bytes) return Reply{404, "no such picture"};
            return Reply{200, *bytes, pictureType(p)};
        });
    }

    // Whoever the path names, the answer is the same fixture picture.
    void graphPicture(const httplib::Request& q, httplib::Response& r) {
        plain(q, r, "", [this](const httplib::Request&) {
            const auto bytes = readFile(opt_.fixtures / "graph_picture.png");
            if (!bytes) return Reply{404, "no picture"};
            return Reply{200, *bytes, "image/png"};
        });
    }

    // Holds one pending mode for each action: setting another replaces it, and "ok" cancels it.
    void controlNext(const httplib::Request& q, httplib::Response& r) {
        const json body = json::parse(q.body, nullptr, false);
        // The types are checked first because get<std::string> throws on a value that is not a
        // string.
        if (!body.is_object() || !body.contains("action") || !body["action"].is_string() || !body.contains("mode") ||
            !body["mode"].is_string()) {
            r.status = 400;
            r.set_content("expected {\"action\":...,\"mode\":...}", "text/plain");
            return;
        }
        Mode m{body["mode"].get<std::string>(), body.value("text", std::string())};
        // "reply 500" becomes the mode "reply" with the text "500", which takes the place of a
        // separate text field.
        if (m.name.rfind("reply ", 0) == 0) {
            m.text = m.name.substr(6);
            m.name = "reply";
        }
        const std::string action = body["action"].get<std::string>();
        if (kModes.count(m.name) == 0 || kActions.count(action) == 0) {
            r.status = 400;
            r.set_content("unknown action or mode", "text/plain");
            return;
        }
        {
            std::lock_guard lock(mu_);
            if (m.name == "ok")
                modes_.erase(action);
            else
                modes_[action] = m;
        }
        r.set_content("ok", "text/plain");
    }

    // Has to stay ahead of store_, whose initialiser reads the options.
    Options opt_;
    httplib::Server http_;
    // Hooks into http_ on construction, so it comes after it and well before run binds the port.
    ConnectionSetup connections_{http_};
    // Guards stopping_, wakeups_, store_, modes_, log_, logOut_ and seq_ once requests are being
    // served.
    std::mutex mu_;
    std::condition_variable cv_;
    bool stopping_ = false;
    unsigned long wakeups_ = 0;
    BackendStore store_;
    std::map<std::string, Mode> modes_;
    // Grows with each recorded request until a reset.
    std::vector<std::string> log_;
    std::ofstream logOut_;
    long long seq_ = 0;
    std::string base_;
};

void usage() {
    std::cerr << "usage: devbackend --port N [--log FILE.jsonl] [--fixtures DIR] [--settings SETTINGS.json]\n"
                 "                  [--consumer-key K --consumer-secret S --token T --token-secret TS]\n"
                 "                  [--secret-key K] [--stall-ms MS] [--campaigns N] [--players N]\n"
                 "                  [--prizes CAMPAIGN_ID=N]... [--new-account-lives N]\n";
}

// Gives nullopt on any error, whereupon main prints the usage text; missing signing settings also
// get a message of their own.
std::optional<Options> parseArgs(int argc, char** argv) {
    Options o;
    // Kept apart until the settings file has been read, so that these flags win over it wherever
    // they stand on the command line.
    std::optional<std::string> ck, cs, tk, ts, sk;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option takes a value, so a name at the very end is an error.
        if (i + 1 >= argc) return std::nullopt;
        const std::string v = argv[++i];
        // The number conversions throw on text that is not a number or is out of range; both count
        // as bad usage.
        try {
            if (a == "--port")
                o.port = std::stoi(v);
            else if (a == "--log")
                o.logFile = v;
            else if (a == "--fixtures")
                o.fixtures = v;
            else if (a == "--settings")
                o.settingsFile = v;
            else if (a == "--consumer-key")
                ck = v;
            else if (a == "--consumer-secret")
                cs = v;
            else if (a == "--token")
                tk = v;
            else if (a == "--token-secret")
                ts = v;
            else if (a == "--secret-key")
                sk = v;
            else if (a == "--stall-ms")
                o.stallMs = std::stol(v);
            else if (a == "--campaigns")
                o.campaigns = std::stoi(v);
            else if (a == "--players")
                o.players = std::stoi(v);
            else if (a == "--prizes" && v.find('=') != std::string::npos)
                o.prizes.emplace_back(v.substr(0, v.find('=')), std::stoi(v.substr(v.find('=') + 1)));
            else if (a == "--new-account-lives")
                o.newAccountLives = std::stoi(v);
            else
                return std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
    }
    // The default of -1 fails here, which makes the port option mandatory.
    if (o.port < 0 || o.port > 65535) return std::nullopt;
    if (!o.settingsFile.empty()) {
        const json s = readJson(o.settingsFile, nullptr);
        if (!s.is_object() || !s.contains("KEY") || !s["KEY"].is_object()) {
            std::cerr << "devbackend: cannot read the signing settings of " << o.settingsFile << "\n";
            return std::nullopt;
        }
        // A key the file lacks becomes an empty string, which a flag may still fill in.
        const json& k = s["KEY"];
        o.credentials = {k.value("OAUTH_CONSUMER_KEY", ""), k.value("OAUTH_CONSUMER_SECRET", ""),
                         k.value("OAUTH_TOKEN", ""), k.value("OAUTH_TOKEN_SECRET", "")};
        o.secretKey = k.value("SECRET_KEY", "");
    }
    if (ck) o.credentials.consumerKey = *ck;
    if (cs) o.credentials.consumerSecret = *cs;
    if (tk) o.credentials.token = *tk;
    if (ts) o.credentials.tokenSecret = *ts;
    if (sk) o.secretKey = *sk;
    // Only the consumer key and secret are required; the token, its secret and the secret key may
    // stay empty.
    if (o.credentials.consumerKey.empty() || o.credentials.consumerSecret.empty()) {
        std::cerr << "devbackend: no signing settings (use --settings or --consumer-key/--consumer-secret)\n";
        return std::nullopt;
    }
    return o;
}

} // namespace
} // namespace devbackend

// Exits with 2 for bad arguments, otherwise with the result of run.
int main(int argc, char** argv) {
    const auto options = devbackend::parseArgs(argc, argv);
    if (!options) {
        devbackend::usage();
        return 2;
    }
    // SIGINT and SIGTERM are taken by one thread, which stops the server cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Done before any thread starts, because threads inherit the mask; an unblocked worker could
    // otherwise receive the signal and end the process by its default action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    devbackend::Server server(*options);
    std::thread watcher([&] {
        int sig = 0;
        // Needs the signals blocked, as above, so that they stay pending until they are taken
        // here.
        sigwait(&signals, &sig);
        server.stop();
    });
    const int rc = server.run();
    // When run returns by itself, say because the port is taken, the watcher is still waiting;
    // this signal wakes it, so that the join can finish.
    pthread_kill(watcher.native_handle(), SIGTERM);
    // The watcher uses server and signals by reference, so it has to end before they go out of
    // scope.
    watcher.join();
    return rc;
}
