// Alerts: the queue, the drawing of the one up and its buttons.
#include "engine/widgets/alert.hpp"

#include "engine/log.hpp"

#include <algorithm>
#include <deque>
#include <exception>

namespace engine {

namespace {
// Shows alerts one at a time, in the order they were requested. show() queues an entry, and the
// front one is drawn when nothing is up; it stays in the queue while it is visible. A touched
// button, a simulated press, a cancel and the end of the owner's scope all lead to finish(), which
// removes the entry, clears the view, may call the completion and brings up the next alert. The
// state is shared so that listeners and scope hooks can hold it weakly.
constexpr float kPanelW = 270;
constexpr float kButtonH = 44;
constexpr Color kPanel{0.97f, 0.97f, 0.98f, 1};
constexpr Color kInk{0.08f, 0.08f, 0.1f, 1};
constexpr Color kAction{0.0f, 0.42f, 0.95f, 1};
constexpr Color kDivider{0.78f, 0.78f, 0.8f, 1};
constexpr Color kPressed{0.86f, 0.86f, 0.88f, 1};
constexpr Color kClear{1, 1, 1, 0}; // unpressed buttons let the panel's corners show
} // namespace

// Engine and layer are held by reference and must outlive this state. The build step takes a weak
// pointer to it, so it has to be owned by a shared pointer before the first alert is drawn.
struct Alerts::State : std::enable_shared_from_this<Alerts::State> {
    struct Entry {
        AlertInfo info;
        std::function<void(const AlertEvent&)> onComplete;
    };
    State(Engine& e, Group& l) : engine(e), layer(l) {}
    Engine& engine;
    Group& layer;
    std::deque<Entry> queue;
    // Starts at 1, which leaves the default id to mean that no alert is up.
    std::uint64_t nextId = 1;
    GroupPtr view;
    AlertId shown;
    // What the alert up registers ends with it; the back key's blocker has a scope of its
    // own, renewed with each registration (kept ahead of listeners added later).
    std::unique_ptr<Scope> shownScope;
    std::unique_ptr<Scope> backScope;

    Entry* find(AlertId id) {
        for (auto& e : queue) {
            if (e.info.id == id) return &e;
        }
        return nullptr;
    }
    // Can be called with nothing up, as build() does before the first alert. Ending the scopes
    // drops the touch listeners, the frame hooks and the back key blocker.
    void teardown() {
        if (view) view->removeSelf();
        view.reset();
        shown = AlertId{};
        backScope.reset();
        shownScope.reset();
    }
    // The newest platform listener hears a key first: register the blocker again so a
    // scene entered beneath the alert does not get the back key.
    void blockBack() {
        backScope = std::make_unique<Scope>();
        engine.addPlatformListener(
            [](const PlatformEvent& ev) { return ev.type == PlatformEvent::Type::key && ev.name == "back"; },
            *backScope);
    }
    // An unknown id is ignored, so a second finish does nothing, for example when the owner's
    // scope ends after a button was already pressed.
    void finish(AlertId id, int index, bool cancelled, bool callBack) {
        auto it = std::find_if(queue.begin(), queue.end(), [&](const Entry& e) { return e.info.id == id; });
        if (it == queue.end()) return;
        // The entry leaves the queue before its completion runs, so the completion can call show()
        // or cancel() without disturbing it.
        Entry e = std::move(*it);
        queue.erase(it);
        // Finishing an alert that is still waiting leaves the visible one alone.
        if (shown == id) teardown();
        if (callBack && e.onComplete) {
            AlertEvent ev;
            ev.id = id;
            ev.cancelled = cancelled;
            // Indexes count from 1, so index 2 reads buttons[1]. A cancelled alert leaves index
            // and button at their defaults.
            if (!cancelled && index >= 1 && index <= static_cast<int>(e.info.buttons.size())) {
                ev.index = index;
                ev.button = e.info.buttons[static_cast<std::size_t>(index - 1)];
            }
            // A throwing completion is logged and goes no further, so the next alert still comes
            // up.
            try {
                e.onComplete(ev);
            } catch (const std::exception& ex) {
                logLine(std::string("[engine] alert listener failed: ") + ex.what());
            } catch (...) {
                logLine("[engine] alert listener failed");
            }
        }
        showNext();
    }
    void showNext() {
        // The completion may itself have called show(), which already drew the front entry;
        // drawing again would replace a live view.
        if (shown && find(shown)) return;
        if (queue.empty()) return;
        build(queue.front().info);
    }
    void build(const AlertInfo& info);
};

void Alerts::State::build(const AlertInfo& info) {
    teardown();
    shown = info.id;
    shownScope = std::make_unique<Scope>();
    const float w = engine.viewWidth(), h = engine.viewHeight();
    view = addGroup(&layer);
    view->setName("alert");
    auto veil = addRect(view.get(), w / 2, h / 2, w, h);
    veil->setFill(0, 0, 0, 0.4f);
    veil->setName("alert_veil");
    veil->addTouchListener([](const TouchEvent&) { return true; }, *shownScope); // modal: nothing beneath reacts

    TextOptions title;
    title.text = info.title;
    title.size = 17;
    title.wrapWidth = kPanelW - 32;
    title.align = TextAlign::center;
    TextOptions body;
    body.text = info.text;
    body.size = 13;
    body.wrapWidth = kPanelW - 32;
    body.align = TextAlign::center;
    // Created without a parent so the heights can be measured before the panel is sized; empty
    // texts are never inserted into the view.
    auto titleText = engine.addText(nullptr, title);
    auto bodyText = engine.addText(nullptr, body);
    const float titleH = info.title.empty() ? 0 : titleText->height();
    const float bodyH = info.text.empty() ? 0 : bodyText->height();
    const std::size_t n = info.buttons.size();
    // show() guarantees one to three buttons. Three are stacked and take 132 units, while one or
    // two share a single row of 44.
    const float buttonsH = n == 3 ? 3 * kButtonH : kButtonH;
    // The gap of 6 applies when both texts are present. A title of 20 and a body of 32 give 20 +
    // 20 + 6 + 32 + 20 = 98, so the panel is 142 high with two buttons and 230 with three.
    const float textH = 20 + titleH + (titleH > 0 && bodyH > 0 ? 6 : 0) + bodyH + 20;
    const float panelH = textH + buttonsH;
    const float top = (h - panelH) / 2, left = (w - kPanelW) / 2;

    auto panel = addRoundedRect(view.get(), w / 2, h / 2, kPanelW, panelH, 14);
    panel->setFill(kPanel);
    if (titleH > 0) {
        view->insert(titleText);
        titleText->setPosition(w / 2, top + 20 + titleH / 2);
        titleText->setFill(kInk);
    }
    if (bodyH > 0) {
        view->insert(bodyText);
        bodyText->setPosition(w / 2, top + textH - 20 - bodyH / 2);
        bodyText->setFill(kInk);
    }
    addRect(view.get(), w / 2, top + textH, kPanelW, 1)->setFill(kDivider);

    std::weak_ptr<State> weak = weak_from_this();
    for (std::size_t i = 0; i < n; ++i) {
        // Two buttons side by side, one or three across the panel.
        const float bw = n == 2 ? kPanelW / 2 : kPanelW;
        // For a pair, each button is 135 wide and the centres lie 67.5 and 202.5 from the panel's
        // left edge.
        const float bx = n == 2 ? left + bw * (static_cast<float>(i) + 0.5f) : w / 2;
        // Three stacked buttons have their centres 22, 66 and 110 below the text area.
        const float by = top + textH + (n == 3 ? kButtonH * (static_cast<float>(i) + 0.5f) : kButtonH / 2);
        auto g = addGroup(view.get());
        g->setName("alert_button_" + std::to_string(i + 1));
        auto face = addRect(g.get(), bx, by, bw, kButtonH);
        face->setFill(kClear);
        TextOptions label;
        label.text = info.buttons[i];
        label.size = 16;
        label.align = TextAlign::center;
        engine.addText(g.get(), label, bx, by)->setFill(kAction);
        if (n == 2 && i == 1) addRect(view.get(), left + bw, by, 1, kButtonH)->setFill(kDivider);
        // Drawn on the upper edge of the second and third buttons; the line above the first is the
        // divider under the text.
        if (n == 3 && i > 0) addRect(view.get(), w / 2, by - kButtonH / 2, kPanelW, 1)->setFill(kDivider);
        const AlertId id = info.id;
        const int index = static_cast<int>(i) + 1;
        // Held weakly so that the listener does not keep the shapes alive after teardown.
        std::weak_ptr<RectShape> faceWeak = face;
        std::weak_ptr<Group> gWeak = g;
        g->addTouchListener(
            [weak, id, index, faceWeak, gWeak](const TouchEvent& ev) {
                auto st = weak.lock();
                auto self = gWeak.lock();
                auto f = faceWeak.lock();
                // The touch is still swallowed when the alert is gone, so it does not fall through
                // to the scene.
                if (!st || !self || !f) return true;
                const bool over = f->containsContentPoint(ev.x, ev.y);
                switch (ev.phase) {
                case TouchPhase::began:
                    st->engine.setFocus(self, ev.id);
                    f->setFill(kPressed);
                    break;
                // Sliding off the button clears the highlight and sliding back restores it; the
                // choice is made on release.
                case TouchPhase::moved: f->setFill(over ? kPressed : kClear); break;
                case TouchPhase::ended:
                    st->engine.setFocus(nullptr, ev.id);
                    f->setFill(kClear);
                    // Comes after the focus and colour are reset, because finish() takes this view
                    // down. The pointers locked above keep the state and shapes alive until the
                    // listener returns.
                    if (over) st->finish(id, index, false, true);
                    break;
                case TouchPhase::cancelled:
                    st->engine.setFocus(nullptr, ev.id);
                    f->setFill(kClear);
                    break;
                }
                return true;
            },
            *shownScope);
    }
    // The back key does not dismiss an alert, and nothing beneath it sees the key while it
    // is up: renewed before each frame's events and after each frame's app code.
    blockBack();
    for (FramePhase p : {FramePhase::network, FramePhase::frameListeners}) {
        engine.addFrameHook(
            p,
            [weak] {
                // The blocker's scope is empty after teardown, so the hook cannot block the back
                // key when no alert is up.
                if (auto st = weak.lock(); st && st->backScope) st->blockBack();
            },
            *shownScope);
    }
}

Alerts::Alerts(Engine& engine, Group& layer) : st_(std::make_shared<State>(engine, layer)) {}

// Takes the visible alert down without calling its completion.
Alerts::~Alerts() { st_->teardown(); }

AlertId Alerts::show(std::string title, std::string text, std::vector<std::string> buttons,
                     std::function<void(const AlertEvent&)> onComplete, Scope& owner) {
    if (buttons.empty()) buttons.push_back("OK");
    // The layout handles at most three, so with five labels the last two are dropped.
    if (buttons.size() > 3) buttons.resize(3);
    State::Entry e;
    e.info.id = AlertId{st_->nextId++};
    e.info.title = std::move(title);
    e.info.text = std::move(text);
    e.info.buttons = std::move(buttons);
    e.onComplete = std::move(onComplete);
    const AlertId id = e.info.id;
    st_->queue.push_back(std::move(e));
    // When the owner's scope ends its alert goes too, visible or waiting, and the completion is
    // not called. The weak pointer covers an owner that outlives this object.
    owner.onEnd([w = std::weak_ptr<State>(st_), id] {
        if (auto st = w.lock()) st->finish(id, 0, true, false);
    });
    st_->showNext();
    return id;
}

// Works for a waiting alert as well; the completion runs with the cancelled flag set.
void Alerts::cancel(AlertId id) { st_->finish(id, 0, true, true); }

std::optional<AlertInfo> Alerts::current() const {
    if (!st_->shown) return std::nullopt;
    if (auto* e = st_->find(st_->shown)) return e->info;
    return std::nullopt;
}

// The visible alert is still in the queue and is subtracted: three entries with one up means two
// waiting.
std::size_t Alerts::waiting() const { return st_->queue.size() - (current() ? 1 : 0); }

std::vector<AlertInfo> Alerts::all() const {
    std::vector<AlertInfo> out;
    if (auto c = current()) out.push_back(*c);
    for (const auto& e : st_->queue) {
        // The visible alert was added first, so it is skipped here to avoid listing it twice.
        if (!(e.info.id == st_->shown)) out.push_back(e.info);
    }
    return out;
}

bool Alerts::press(const std::string& label) {
    auto c = current();
    if (!c) return false;
    // If two buttons carry the same label, the first one is pressed.
    auto it = std::find(c->buttons.begin(), c->buttons.end(), label);
    if (it == c->buttons.end()) return false;
    return pressIndex(static_cast<int>(it - c->buttons.begin()) + 1);
}

bool Alerts::pressIndex(int index) {
    // A copy of the alert's data, so the id stays valid while finish() erases the entry.
    auto c = current();
    if (!c || index < 1 || index > static_cast<int>(c->buttons.size())) return false;
    auto keep = st_; // the completion may destroy the owner of this queue
    keep->finish(c->id, index, false, true);
    return true;
}

} // namespace engine
