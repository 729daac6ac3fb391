// The scripted transport: requests are recorded, replies come from rules, a queue, or
// the test's own complete() calls, each delivered on a chosen poll.
#include "engine/scripted_transport.hpp"

#include "engine/files.hpp"

#include <algorithm>

namespace engine {

// Stands in for the network: start() records each request and gives it a reply from the first
// matching rule, or else the next queued one. A request that gets neither stays in flight without
// a reply until complete() supplies one. poll() counts polls and runs the callbacks of the replies
// that have come due. Rules, queue and in-flight list are shared by these calls, so rules and
// queued replies have to be in place before the request they should answer.
void ScriptedTransport::addRule(Matcher match, ScriptedReply reply, bool once) {
    rules_.push_back(Rule{std::move(match), std::move(reply), once});
}

void ScriptedTransport::replyWhenUrlContains(std::string part, ScriptedReply reply, bool once) {
    addRule([part = std::move(part)](const RecordedRequest& r) { return r.url.find(part) != std::string::npos; },
            std::move(reply), once);
}

void ScriptedTransport::queueReply(ScriptedReply reply) { queue_.push_back(std::move(reply)); }

void ScriptedTransport::clearRequests() {
    // In-flight requests keep absolute numbers across a clear. After three requests are cleared,
    // the next is number 3 but index 0 for callers, and an older one still held can no longer be
    // named.
    recordBase_ += requests_.size();
    requests_.clear();
}

void ScriptedTransport::assign(InFlight& f, ScriptedReply reply) {
    // A delay below one counts as one, so start() never completes a request itself. At poll 4, a
    // delay of 2 makes the reply due at poll 6.
    f.duePoll = polls_ + static_cast<std::size_t>(std::max(1, reply.afterPolls));
    f.reply = std::move(reply);
}

void ScriptedTransport::start(HttpRequest request, HttpCallback done) {
    // Copied before the request is moved into the in-flight entry; the matchers and the record use
    // this copy.
    RecordedRequest rec{request.method, request.url,      request.headers,   request.body,
                        request.limits, request.keepBody, request.downloadTo};
    InFlight f;
    f.index = recordBase_ + requests_.size();
    f.request = std::move(request);
    f.done = std::move(done);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (it->match && it->match(rec)) {
            assign(f, it->reply);
            // The erase invalidates the iterator, so the loop must end right after it. The reply
            // was copied because a lasting rule answers again.
            if (it->once) rules_.erase(it);
            break;
        }
    }
    // A request answered by a rule uses up no queued reply.
    if (!f.reply && queueNext_ < queue_.size()) assign(f, std::move(queue_[queueNext_++]));
    requests_.push_back(std::move(rec));
    inFlight_.push_back(std::move(f));
}

bool ScriptedTransport::complete(std::size_t index, ScriptedReply reply) {
    const std::size_t absolute = recordBase_ + index;
    for (auto& f : inFlight_) {
        if (f.index == absolute && !f.reply) {
            assign(f, std::move(reply));
            return true;
        }
    }
    return false;
}

std::vector<std::size_t> ScriptedTransport::held() const {
    std::vector<std::size_t> out;
    for (const auto& f : inFlight_) {
        if (!f.reply && f.index >= recordBase_) out.push_back(f.index - recordBase_);
    }
    return out;
}

HttpResponse ScriptedTransport::respond(const HttpRequest& req, const ScriptedReply& reply) {
    if (reply.fail) return transportFailure(reply.errorText);
    // The cap holds for downloads too, and is checked before anything is written; a body of
    // exactly the cap passes.
    if (static_cast<std::int64_t>(reply.body.size()) > req.limits.maxReplyBytes) {
        return transportFailure("reply over the size cap");
    }
    HttpResponse r;
    r.status = reply.status;
    r.headers = reply.headers;
    if (req.downloadTo) {
        // Outside 2xx a download writes nothing and reports the status with neither file nor body.
        if (reply.status >= 200 && reply.status < 300) {
            if (!writeFileAtomic(*req.downloadTo, reply.body)) {
                return transportFailure("could not store the download file");
            }
            r.file = *req.downloadTo;
        }
    } else if (req.keepBody) {
        r.response = reply.body;
    }
    return r;
}

void ScriptedTransport::poll() {
    ++polls_;
    // Only transfers already due now; ones started by the callbacks below wait.
    std::vector<InFlight> due;
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        if (it->reply && it->duePoll <= polls_) {
            due.push_back(std::move(*it));
            it = inFlight_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t i = 0; i < due.size(); ++i) {
        // Built even without a callback, so a download still reaches the disk.
        const HttpResponse r = respond(due[i].request, *due[i].reply);
        auto done = std::move(due[i].done);
        if (!done) continue;
        try {
            done(r);
        } catch (...) {
            // The rest are delivered on the next poll.
            for (std::size_t j = i + 1; j < due.size(); ++j) {
                due[j].duePoll = polls_ + 1;
                // Put back at the front in their old order: if entry 1 throws, entries 2 and 3 go
                // to positions 0 and 1, ahead of requests the callbacks started.
                inFlight_.insert(inFlight_.begin() + static_cast<std::ptrdiff_t>(j - i - 1), std::move(due[j]));
            }
            throw;
        }
    }
}

} // namespace engine
