// An in-process transport for tests: records every request and delivers the replies or
// transport failures a test chooses, on the polls (frames) it chooses. Downloads,
// reply caps and keepBody behave as with the real transport.
#pragma once

#include "engine/http.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RecordedRequest {
    std::string method;
    std::string url;
    Headers headers;
    std::string body;
    HttpLimits limits;
    bool keepBody = true;
    std::optional<std::filesystem::path> downloadTo;

    std::optional<std::string> header(std::string_view name) const { return headerValue(headers, name); }
};

struct ScriptedReply {
    long status = 200;
    std::string body;
    Headers headers;
    bool fail = false; // a transport failure instead of a reply
    std::string errorText = "scripted transport failure";
    int afterPolls = 1; // delivered on this poll after the reply is assigned (1 = the next)

    static ScriptedReply ok(std::string body, long status = 200) {
        ScriptedReply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static ScriptedReply failure(std::string why = "scripted transport failure") {
        ScriptedReply r;
        r.fail = true;
        r.errorText = std::move(why);
        return r;
    }
    ScriptedReply& after(int polls) {
        afterPolls = polls;
        return *this;
    }
};

class ScriptedTransport final : public Transport {
  public:
    using Matcher = std::function<bool(const RecordedRequest&)>;

    // A rule answers every matching request (or only the first, with once). Rules are
    // tried in the order added, before the queue.
    void addRule(Matcher match, ScriptedReply reply, bool once = false);
    void replyWhenUrlContains(std::string part, ScriptedReply reply, bool once = false);
    // Each request that no rule answers takes the next queued reply, in order.
    void queueReply(ScriptedReply reply);
    // A request with neither is held until complete() answers it.
    bool complete(std::size_t index, ScriptedReply reply);
    // Indices (into requests()) of held requests, oldest first.
    std::vector<std::size_t> held() const;

    const std::vector<RecordedRequest>& requests() const { return requests_; }
    const RecordedRequest& last() const { return requests_.back(); }
    void clearRequests(); // forgets the record (pending transfers stay pending)
    std::size_t polls() const { return polls_; }

    void start(HttpRequest request, HttpCallback done) override;
    void poll() override;
    std::size_t pending() const override { return inFlight_.size(); }

  private:
    struct Rule {
        Matcher match;
        ScriptedReply reply;
        bool once = false;
    };
    struct InFlight {
        std::size_t index = 0; // counted over every request, cleared ones too
        HttpRequest request;
        HttpCallback done;
        std::optional<ScriptedReply> reply;
        std::size_t duePoll = 0;
    };

    void assign(InFlight& f, ScriptedReply reply);
    static HttpResponse respond(const HttpRequest& req, const ScriptedReply& reply);

    std::vector<Rule> rules_;
    std::vector<ScriptedReply> queue_;
    std::size_t queueNext_ = 0;
    std::vector<RecordedRequest> requests_;
    std::size_t recordBase_ = 0; // requests forgotten by clearRequests
    std::vector<InFlight> inFlight_;
    std::size_t polls_ = 0;
};

} // namespace engine
