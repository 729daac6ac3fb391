// Laying out, hitting and clearing the munchora board.
#include "app/games/munchora/board.hpp"

#include "app/core/plop.hpp"
#include "app/core/shared_state.hpp"
#include "app/games/munchora/board_layouts.hpp"
#include "app/games/munchora/score_counter.hpp"
#include "app/ui/picture_resolver.hpp"

#include "engine/engine.hpp"

#include <algorithm>
#include <utility>

namespace plinkora::munchora {

namespace {

// Hits of each kind, 1 to 7.
constexpr std::array<int, 7> kHits{1, 2, 3, 4, 1, 1, 1};

// An unset flag counts as not branded, so the built-in pictures are the default.
bool isBrand(const SharedState& s) { return s.isBrand.value_or(false); }

// "images/munchora/objects/cookie2-1.png" -> "cookie2-1".
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // Without a slash the whole path is the name. The folder is cut off first, so a dot in a
    // folder name can't be mistaken for the start of the extension.
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return name;
}

} // namespace

MunchoraBoard::MunchoraBoard(Deps deps) : d_(std::move(deps)) { createDir(); }

void MunchoraBoard::setGroup(const engine::GroupPtr& group, engine::Scope& owner) {
    group_ = group;
    owner_ = &owner;
    ownerToken_ = owner.token();
}

// Pictures are listed from intact to nearly broken: kind 3 gets cookie3-3, cookie3-2 and
// cookie3-1, with the matching keys obj33_, obj32_ and obj31_ plus the campaign id. The
// constructor runs this once and each round runs it again for its campaign, which is why both
// lists are emptied first; otherwise the old entries would stay in front.
void MunchoraBoard::createDir() {
    for (int kind = 1; kind <= 7; ++kind) {
        KindPictures& k = type_[static_cast<std::size_t>(kind - 1)];
        k.src.clear();
        k.down.clear();
        // Built in steps: GCC 12 warns falsely about "literal" + std::string at -O2.
        for (int left = kHits[static_cast<std::size_t>(kind - 1)]; left >= 1; --left) {
            std::string src(kBuiltInFolder);
            src += "cookie";
            src += std::to_string(kind);
            src += '-';
            src += std::to_string(left);
            src += ".png";
            k.src.push_back(std::move(src));
            std::string down = "obj";
            down += std::to_string(kind);
            down += std::to_string(left);
            down += '_';
            down += d_.state.campaignID;
            k.down.push_back(std::move(down));
        }
    }
}

// The pointer form of any_cast gives null for an object that carries something else, so callers
// test the result instead of catching an exception.
const BoardPiece* MunchoraBoard::pieceOf(const engine::DisplayObject& object) {
    return std::any_cast<BoardPiece>(&object.userData);
}

// Kind and picture index, both counted from 1, are clamped to the table, while `piece` is stored
// just as the caller built it. The clamp needs a non-empty picture list, which createDir in the
// constructor guarantees.
engine::ImagePtr MunchoraBoard::makeObject(int tipe, int pictureIndex, float x, float y, BoardPiece piece) {
    const KindPictures& k = type_[static_cast<std::size_t>(std::clamp(tipe, 1, 7) - 1)];
    const std::size_t at = static_cast<std::size_t>(std::clamp(pictureIndex, 1, static_cast<int>(k.src.size())) - 1);
    const std::string downloaded = isDownload_ && isBrand(d_.state) ? k.down[at] : std::string();
    auto img = addPicture(d_.engine, nullptr, downloaded, k.src[at], kObjectSize, kObjectSize);
    // A picture that is missing altogether still leaves a tappable place on the board.
    if (!img) img = std::make_shared<engine::Image>(nullptr, kObjectSize, kObjectSize);
    img->setPosition(x, y);
    // Names an object after its built-in picture and its layout slot, such as cookie3-2_slot5,
    // even when a downloaded picture is requested.
    img->setName(baseName(k.src[at]) + "_slot" + std::to_string(piece.slot));
    img->userData = piece;
    return img;
}

// Ids are handed out from 1 along with the slots, so they match positions in `child_` only if the
// list was empty on entry.
const std::vector<engine::ImagePtr>& MunchoraBoard::newCreate(int level, bool isDownload, double score) {
    // A lower score gives a higher rate: 20000 gives 5, which reaches the band with dice up to 2,
    // while 40000 gives 2.5 and needs a dice of 1. A score of 0 or less leaves the rate unset,
    // which rules out a star and avoids the division.
    performanceRate_ = score > 0 ? std::optional<double>(100000.0 / score) : std::nullopt;
    isDownload_ = isDownload;
    starFlag_ = false;

    // May flip `alternation_`, which is not reset per board, so the turns between layouts 10 and
    // 11 continue into later rounds.
    const int layoutNo = layoutFor(level, alternation_);
    const BoardLayout& layout = position()[static_cast<std::size_t>(layoutNo - 1)];
    // Layout 11 has 16 slots but the trap is drawn from 1 to 13, as for every layout n: 1 to n + 2.
    const int trapSlot = static_cast<int>(d_.engine.random().range(1, layoutNo + 2));
    auto group = group_.lock();
    const float w = d_.engine.viewWidth(), h = d_.engine.viewHeight();
    int slotNo = 0;
    for (const Slot& slot : layout.c) {
        ++slotNo;
        // Rolled once per slot and used for both the star test and the cookie kind. At level 4 the
        // shares are 96, 3, 1 and 0, so a dice of 97 passes the first sum and lands on kind 2.
        const int dice = static_cast<int>(d_.engine.random().range(1, 100));
        // `starFlag_` and the star allowance go in by reference. A placed star changes both at
        // once, so later slots of this board can't get another.
        const int kind = chooseKind(level, dice, trapSlot, slotNo,
                                    {performanceRate_, d_.score.getScore(), starFlag_, d_.state.total.stars});
        auto obj = makeObject(kind, 1, static_cast<float>(slot.x) * w, static_cast<float>(slot.y) * h,
                              BoardPiece{slotNo, kind, kind, true, slotNo});
        if (group) group->insert(obj);
        setListener(*obj);
        child_.push_back(std::move(obj));
    }
    return child_;
}

// Listeners are tied to the round's scope, so nothing is attached once that scope is gone.
void MunchoraBoard::setListener(engine::DisplayObject& object) {
    engine::Scope* scope = owner();
    if (!scope) return;
    object.addTouchListener(
        [this](const engine::TouchEvent& ev) { return d_.onObjectTouch ? d_.onObjectTouch(ev) : true; }, *scope);
}

// A hit either destroys the object or cracks it one picture further. For a kind 3 cookie with 3
// hits left the index is 3 - 3 + 2 = 2, the picture cookie3-2; with 2 left it is 3, cookie3-1;
// with 1 left it is removed.
void MunchoraBoard::switchObj(int id, float x, float y, int tipe, int res) {
    if (tipe == 1 || tipe >= kTrap || res <= 1) {
        removeObj(id);
        newAnim(id, x, y);
    } else {
        sustitute(id, x, y, tipe, res, tipe - res + 2);
    }
    // Runs after the hit is applied, so a destroyed object can no longer be picked for the swap.
    if (d_.score.getScore() >= kSwapScore) changeBadObject();
}

void MunchoraBoard::sustitute(int id, float x, float y, int tipe, int res, int pictureIndex) {
    if (id < 1 || id > getNumObj()) return;
    engine::ImagePtr& slotRef = child_[static_cast<std::size_t>(id - 1)];
    const BoardPiece* old = pieceOf(*slotRef);
    // Built before the old object is replaced, because `old` points into that object's userData.
    // The false flag keeps a cracked cookie out of changeBadObject.
    BoardPiece piece{id, tipe, res - 1, false, old ? old->slot : id};
    auto obj = makeObject(tipe, pictureIndex, x, y, piece);
    // The new picture takes the old one's place in the drawing order too, so texts stay on top.
    if (auto* parent = slotRef->parent()) {
        // The index must be read before removeSelf, while the old picture still has a place in its
        // parent.
        const int at = parent->indexOf(slotRef.get());
        slotRef->removeSelf();
        parent->insert(static_cast<std::size_t>(std::max(at, 0)), obj);
    }
    setListener(*obj);
    slotRef = std::move(obj);
}

void MunchoraBoard::removeObj(int id) {
    if (id < 1 || id > getNumObj()) return;
    child_[static_cast<std::size_t>(id - 1)]->removeSelf();
    child_.erase(child_.begin() + (id - 1));
    // Touches address objects by id, so ids must close up after an erase: with id 3 of 5 removed,
    // 4 and 5 become 3 and 4. The layout slot in each piece stays as it was.
    renumber();
}

void MunchoraBoard::renumber() {
    int id = 0;
    for (auto& obj : child_) {
        if (auto* piece = std::any_cast<BoardPiece>(&obj->userData)) piece->id = ++id;
    }
}

Picture MunchoraBoard::plopPicture() const {
    const std::string campaign = isBrand(d_.state) ? "EndSprite_" + d_.state.campaignID : std::string();
    return resolvePicture(d_.engine, campaign, std::string(plop::kMunchoraSheet));
}

engine::SheetPtr MunchoraBoard::plopSheet() {
    // A campaign sheet that resolves to the documents folder but fails to load falls through to
    // the built-in sheet. The built-in one alone is kept for reuse.
    if (const Picture p = plopPicture(); p.base == engine::ImageBase::documents) {
        if (auto sheet = d_.engine.loadImageSheet(p.name, plop::getSheet(), p.base)) return sheet;
    }
    if (!builtInPlop_) builtInPlop_ = d_.engine.loadImageSheet(std::string(plop::kMunchoraSheet), plop::getSheet());
    return builtInPlop_;
}

void MunchoraBoard::newAnim(int /*id*/, float x, float y) {
    // Counted before the early return, so a destroyed object counts even when there is no group or
    // scope to draw a plop in. Hits that merely crack a cookie don't come through here.
    ++numOfTap_;
    auto group = group_.lock();
    engine::Scope* scope = owner();
    if (!group || !scope) return;
    auto sprite = d_.engine.addSprite(group.get(), plopSheet(), {plop::getSequence()});
    if (!sprite) return;
    sprite->setPosition(x, y);
    sprite->setScale(0.5f, 0.5f);
    sprite->setSequence(std::string(plop::kSequenceName));
    sprite->addSpriteListener(
        [](const engine::SpriteEvent& ev) {
            if (ev.phase == "ended" && ev.target) ev.target->removeSelf();
        },
        *scope);
    sprite->play();
    // The list holds weak pointers, so finished plops leave expired entries behind; they are swept
    // out whenever a new one is added.
    std::erase_if(plops_, [](const std::weak_ptr<engine::Sprite>& w) { return w.expired(); });
    plops_.push_back(sprite);
}

bool MunchoraBoard::check() const {
    const auto special = std::count_if(child_.begin(), child_.end(), [](const engine::ImagePtr& o) {
        const BoardPiece* p = pieceOf(*o);
        return p && p->tipe >= kTrap;
    });
    // An empty board answers false, so callers test for that case separately.
    return special > 0 && special == static_cast<long>(child_.size());
}

void MunchoraBoard::clean() {
    for (auto& obj : child_)
        obj->removeSelf();
    child_.clear();
    plops_.clear();
}

void MunchoraBoard::changeBadObject() {
    std::vector<engine::DisplayObject*> traps, others;
    for (auto& obj : child_) {
        const BoardPiece* p = pieceOf(*obj);
        if (!p || !p->isChangeable) continue;
        (p->tipe == kTrap || p->tipe == kBomb ? traps : others).push_back(obj.get());
    }
    // Past this test `others` has at least one entry, so both picks draw from a non-empty list.
    if (traps.empty() || traps.size() > others.size()) return;
    auto pick = [this](const std::vector<engine::DisplayObject*>& from) {
        return from[static_cast<std::size_t>(d_.engine.random().range(0, static_cast<std::int64_t>(from.size()) - 1))];
    };
    engine::DisplayObject* other = pick(others);
    engine::DisplayObject* trap = pick(traps);
    const float ox = other->x(), oy = other->y();
    // Positions alone are exchanged. List order, ids and slots stay with their objects, so a later
    // tap still finds the right piece.
    other->setPosition(trap->x(), trap->y());
    trap->setPosition(ox, oy);
}

} // namespace plinkora::munchora
