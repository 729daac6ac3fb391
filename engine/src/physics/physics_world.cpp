// Box2D behind the scene's physics world: bodies keyed by display object with a
// generation per slot, contacts buffered inside the step and delivered after it.
#include "engine/physics.hpp"

#include "engine/display_object.hpp"
#include "engine/engine.hpp"
#include "engine/scope.hpp"

#include <box2d/box2d.h>

#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

namespace engine {

const char* collisionPhaseName(CollisionPhase p) { return p == CollisionPhase::began ? "began" : "ended"; }

namespace {

// Display units divided by this give Box2D metres. Every position and size crosses this factor on
// the way in, and positions are multiplied by it on the way out.
constexpr float kScale = PhysicsWorld::kUnitsPerMetre;
constexpr float kRadPerDeg = 3.14159265358979f / 180.0f;
// Solver passes per step: more of them make stacks and contacts stiffer at a higher cost.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

b2BodyType toB2(BodyType t) {
    switch (t) {
    case BodyType::staticBody: return b2_staticBody;
    case BodyType::kinematicBody: return b2_kinematicBody;
    case BodyType::dynamicBody: break;
    }
    return b2_dynamicBody;
}

bool positiveFinite(float v) { return std::isfinite(v) && v > 0; }
// Turns negative, infinite and NaN values into 0, so a bad density, friction or bounce does not
// refuse the body, whereas a bad size does.
float nonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

// Shortest signed turn from `from` to `to`, so a game that wraps its angle at 360 does
// not spin a driven body a whole turn in one step.
float turnBetween(float from, float to) {
    constexpr float kTwoPi = 6.28318530717959f;
    // std::remainder rounds to the nearest whole turn, so the result lies within half a turn
    // either way. From 350 to 10 degrees the plain difference is -340, and this gives +20.
    float d = std::remainder(to - from, kTwoPi);
    return std::isfinite(d) ? d : 0;
}

} // namespace

// Holds the Box2D world and the tables around it. Display objects are referenced weakly, so having
// a body does not keep an object alive. A slot index together with its generation names one
// particular body, even after the slot is reused.
struct PhysicsWorld::Impl final : b2ContactListener {
    struct Slot {
        b2Body* body = nullptr;
        std::weak_ptr<DisplayObject> object;
        // The address used in byObject, kept separately because the entry must still be erasable
        // once the weak pointer has expired.
        const DisplayObject* key = nullptr;
        std::uint32_t gen = 0;
        // The game positions this body: placeBodies() copies object to body, and followBodies()
        // leaves it out.
        bool placed = false;
        // followBodies() then copies only the position and leaves the object's rotation as it is.
        bool upright = false;
        BodyType type = BodyType::dynamicBody;
        // The object's place as the world last wrote or read it: a difference means the
        // game moved a simulated object, and its body is moved there.
        float lastX = 0, lastY = 0, lastRot = 0;
    };
    // Names bodies by slot and generation rather than by pointer, so an entry can outlive its body
    // and be recognised as stale.
    struct Contact {
        CollisionPhase phase;
        std::uint32_t a, genA, b, genB;
    };
    struct Listener {
        bool onObject = false;
        std::weak_ptr<DisplayObject> object;
        CollisionListener fn;
    };

    // Gravity is in metres per second squared. Positions are scaled without a flip, so positive y
    // pulls towards larger display y.
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0.0f, 9.8f));
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::unordered_map<const DisplayObject*, std::uint32_t> byObject;
    std::vector<Contact> contacts;
    std::map<std::uint64_t, Listener> listeners; // id order = registration order
    std::uint64_t nextListenerId = 1;
    bool recording = true; // off while a body is destroyed: its contacts end with it
    bool delivering = false;
    // Its only owner is this Impl, so a weak copy that has expired tells scope hooks, frame hooks
    // and deliver() that the world is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    Impl() { world->SetContactListener(this); }
    // The listener is cleared and the world freed while the slots and contacts still exist, so no
    // contact callback can reach members already torn down.
    ~Impl() override {
        world->SetContactListener(nullptr);
        world.reset();
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Runs inside b2World::Step: records only, the world is locked here.
    void BeginContact(b2Contact* c) override { record(CollisionPhase::began, c); }
    void EndContact(b2Contact* c) override { record(CollisionPhase::ended, c); }

    void record(CollisionPhase phase, b2Contact* c) {
        if (!recording) return;
        auto ia = c->GetFixtureA()->GetBody()->GetUserData().pointer;
        auto ib = c->GetFixtureB()->GetBody()->GetUserData().pointer;
        // User data holds the slot index plus one, so that slot 0 can be told from a body without
        // a slot.
        if (ia == 0 || ib == 0) return;
        auto a = static_cast<std::uint32_t>(ia - 1);
        auto b = static_cast<std::uint32_t>(ib - 1);
        contacts.push_back({phase, a, slots[a].gen, b, slots[b].gen});
    }

    bool live(std::uint32_t i, std::uint32_t gen) const {
        return i < slots.size() && slots[i].body && slots[i].gen == gen;
    }

    // The slot's object when it is still on stage, else null.
    std::shared_ptr<DisplayObject> objectOf(std::uint32_t i, std::uint32_t gen) const {
        if (!live(i, gen)) return nullptr;
        auto o = slots[i].object.lock();
        if (!o || o->detachedFromStage()) return nullptr;
        return o;
    }

    const Slot* find(const DisplayObject& object) const {
        auto it = byObject.find(&object);
        return it == byObject.end() ? nullptr : &slots[it->second];
    }

    // Frees a slot for reuse. Raising the generation makes contacts already buffered for the old
    // body fail live(), even when a new body takes the same slot. A slot without a body returns
    // early, so no index enters freeSlots twice.
    void destroy(std::uint32_t i) {
        Slot& s = slots[i];
        if (!s.body) return;
        // Box2D reports EndContact from within DestroyBody for contacts that were touching; those
        // reports are dropped here.
        recording = false;
        world->DestroyBody(s.body);
        recording = true;
        byObject.erase(s.key);
        std::uint32_t gen = s.gen + 1;
        s = Slot{};
        s.gen = gen;
        freeSlots.push_back(i);
    }

    void destroyAll() {
        for (std::uint32_t i = 0; i < slots.size(); ++i)
            destroy(i);
    }

    // Bodies of removed or released objects go; so do listeners on released objects.
    void sweep() {
        for (std::uint32_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].body) continue;
            auto o = slots[i].object.lock();
            if (!o || o->detachedFromStage()) destroy(i);
        }
        for (auto it = listeners.begin(); it != listeners.end();) {
            if (it->second.onObject && it->second.object.expired()) {
                it = listeners.erase(it);
            } else {
                ++it;
            }
        }
    }

    void placeBodies() {
        for (auto& s : slots) {
            if (!s.body) continue;
            auto o = s.object.lock();
            if (!o) continue;
            b2Vec2 target(o->x() / kScale, o->y() / kScale);
            float angle = o->rotation() * kRadPerDeg;
            // The velocity is chosen to cover the whole gap in one step: if the step were 0.02 s,
            // a target 0.1 m away would give 5 m/s. An object that has not moved gets a velocity
            // of about zero, which stops the body.
            if (s.placed && s.type == BodyType::kinematicBody) {
                // Driven by velocity, so what it moves into is pushed, not overlapped.
                b2Vec2 d = target - s.body->GetPosition();
                s.body->SetLinearVelocity(b2Vec2(d.x / kStepSeconds, d.y / kStepSeconds));
                s.body->SetAngularVelocity(turnBetween(s.body->GetAngle(), angle) / kStepSeconds);
            } else if (s.placed) {
                if (target != s.body->GetPosition() || angle != s.body->GetAngle()) {
                    s.body->SetTransform(target, angle);
                }
                // Clears what gravity and collisions added in the last step; otherwise the speed
                // would build up while the game holds the body in place.
                if (s.type == BodyType::dynamicBody) {
                    s.body->SetLinearVelocity(b2Vec2(0, 0));
                    s.body->SetAngularVelocity(0);
                }
            } else if (o->x() != s.lastX || o->y() != s.lastY || o->rotation() != s.lastRot) {
                s.body->SetTransform(target, angle);
                s.body->SetAwake(true);
                s.lastX = o->x();
                s.lastY = o->y();
                s.lastRot = o->rotation();
            }
        }
    }

    void followBodies() {
        for (auto& s : slots) {
            if (!s.body || s.placed || s.type == BodyType::staticBody) continue;
            auto o = s.object.lock();
            if (!o) continue;
            const b2Vec2& p = s.body->GetPosition();
            o->setPosition(p.x * kScale, p.y * kScale);
            if (!s.upright) o->setRotation(s.body->GetAngle() / kRadPerDeg);
            s.lastX = o->x();
            s.lastY = o->y();
            s.lastRot = o->rotation();
        }
    }

    // Delivers the step's contacts. Every call re-checks both objects, so a listener
    // that removes an object (or stops the world) cuts off that object's later events;
    // a listener that destroys the world ends the delivery.
    void deliver() {
        if (contacts.empty()) return;
        std::vector<Contact> batch;
        // Taking the buffer first leaves contacts empty for the next step, and lets a listener
        // call stop(), which clears it, without disturbing this loop.
        batch.swap(contacts);
        std::weak_ptr<bool> guard = alive;
        delivering = true;
        struct Reset {
            std::weak_ptr<bool> guard;
            bool* flag;
            // Runs on every way out, including an exception from a listener. If the world was
            // destroyed, the flag's memory went with it, so it must not be written.
            ~Reset() {
                if (!guard.expired()) *flag = false;
            }
        } reset{guard, &delivering};

        std::vector<std::uint64_t> ids;
        for (const Contact& c : batch) {
            auto a = objectOf(c.a, c.genA);
            auto b = objectOf(c.b, c.genB);
            if (!a || !b) continue;
            ids.clear();
            // Collects ids in calling order: listeners on the first object, those on the second,
            // then the general ones, each group by registration. Working from ids lets listeners
            // be added or removed during the calls; one added now can first be called for the next
            // contact in the batch.
            for (auto* who : {a.get(), b.get()}) {
                for (auto& [id, l] : listeners) {
                    if (l.onObject && l.object.lock().get() == who) ids.push_back(id);
                }
            }
            std::size_t objectCalls = ids.size();
            for (auto& [id, l] : listeners) {
                if (!l.onObject) ids.push_back(id);
            }
            for (std::size_t k = 0; k < ids.size(); ++k) {
                auto it = listeners.find(ids[k]);
                if (it == listeners.end() || !it->second.fn) continue;
                if (!objectOf(c.a, c.genA) || !objectOf(c.b, c.genB)) break;
                CollisionEvent ev{c.phase, a, b};
                // An object's own listener sees that object as `target`, so for listeners on b the
                // pair is swapped. General listeners get the pair in Box2D's order.
                if (k < objectCalls && it->second.object.lock() == b) std::swap(ev.target, ev.other);
                CollisionListener fn = it->second.fn; // the listener may remove itself
                fn(ev);
                if (guard.expired()) return;
            }
        }
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::start() { running_ = true; }
void PhysicsWorld::pause() { running_ = false; }

// Removes all bodies but keeps the listeners, so they work again after start() and new addBody()
// calls. pause() differs in that it keeps the bodies and their motion.
void PhysicsWorld::stop() {
    running_ = false;
    impl_->destroyAll();
    impl_->contacts.clear();
}

void PhysicsWorld::setGravity(float gx, float gy) {
    // A non-finite value in either axis leaves the old gravity in force.
    if (!std::isfinite(gx) || !std::isfinite(gy)) return;
    impl_->world->SetGravity(b2Vec2(gx, gy));
    // Box2D leaves sleeping bodies asleep under a new gravity; a pile that should now
    // rise or slide would stay frozen.
    for (b2Body* b = impl_->world->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
    }
}

float PhysicsWorld::gravityX() const { return impl_->world->GetGravity().x; }
float PhysicsWorld::gravityY() const { return impl_->world->GetGravity().y; }

// Gives the object a body, replacing one it already has. Returns false, with any old body left as
// it was, for a null object, a locked world, a size that is not positive and finite, or a
// non-finite position or rotation.
bool PhysicsWorld::addBody(const std::shared_ptr<DisplayObject>& object, const BodyOptions& o) {
    if (!object || impl_->world->IsLocked()) return false;
    bool sized =
        o.shape == BodyShape::circle ? positiveFinite(o.radius) : positiveFinite(o.width) && positiveFinite(o.height);
    if (!sized || !std::isfinite(object->x()) || !std::isfinite(object->y()) || !std::isfinite(object->rotation())) {
        return false;
    }
    // Must come before a slot is picked: the freed slot goes to the back of freeSlots and is taken
    // again at once. An object in slot 3 with generation 0 gets slot 3 back with generation 1.
    removeBody(*object);

    std::uint32_t index;
    if (!impl_->freeSlots.empty()) {
        index = impl_->freeSlots.back();
        impl_->freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(impl_->slots.size());
        impl_->slots.emplace_back();
    }

    b2BodyDef def;
    def.type = toB2(o.type);
    def.position.Set(object->x() / kScale, object->y() / kScale);
    def.angle = object->rotation() * kRadPerDeg;
    // Box2D does not update contacts between sleeping bodies, so a body placed by the game is kept
    // awake to go on reporting them.
    def.allowSleep = !o.placedByGame;
    def.userData.pointer = index + 1;
    b2Body* body = impl_->world->CreateBody(&def);

    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef fix;
    if (o.shape == BodyShape::circle) {
        circle.m_radius = o.radius / kScale;
        fix.shape = &circle;
    } else {
        // SetAsBox takes half extents, so a width of 64 passes 32 divided by the scale.
        box.SetAsBox(o.width / 2 / kScale, o.height / 2 / kScale);
        fix.shape = &box;
    }
    fix.density = nonNegative(o.density);
    fix.friction = nonNegative(o.friction);
    fix.restitution = nonNegative(o.bounce);
    fix.isSensor = o.sensor;
    fix.filter.categoryBits = o.categoryBits;
    fix.filter.maskBits = o.maskBits;
    // Box2D clones the shape, so the local circle and box may go out of scope afterwards.
    body->CreateFixture(&fix);

    // The fields are set one by one so that the slot's generation survives; assigning a fresh Slot
    // would reset it to 0 and let stale contacts match.
    Impl::Slot& s = impl_->slots[index];
    s.body = body;
    s.object = object;
    s.key = object.get();
    s.placed = o.placedByGame;
    s.upright = o.keepsUpright && !o.placedByGame;
    s.type = o.type;
    s.lastX = object->x();
    s.lastY = object->y();
    s.lastRot = object->rotation();
    impl_->byObject[object.get()] = index;
    return true;
}

void PhysicsWorld::removeBody(const DisplayObject& object) {
    auto it = impl_->byObject.find(&object);
    // Nothing is removed while Box2D is stepping. Collision listeners run after the step, so they
    // can remove bodies.
    if (it == impl_->byObject.end() || impl_->world->IsLocked()) return;
    impl_->destroy(it->second);
}

bool PhysicsWorld::hasBody(const DisplayObject& object) const {
    const Impl::Slot* s = impl_->find(object);
    // Checks the address against the live object, since a new object may be allocated where a
    // released one was before sweep() has cleared the old entry.
    return s && s->body && s->object.lock().get() == &object;
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->byObject.size(); }

ListenerId PhysicsWorld::addCollisionListener(const std::shared_ptr<DisplayObject>& object, CollisionListener fn,
                                              Scope& owner) {
    if (!object) return {};
    const ListenerId id{impl_->nextListenerId++};
    impl_->listeners[id.value] = Impl::Listener{true, object, std::move(fn)};
    // The owner may outlive this world, so the hook checks the alive flag before it uses `this`.
    owner.onEnd([w = std::weak_ptr<bool>(impl_->alive), this, id] {
        if (!w.expired()) removeCollisionListener(id);
    });
    return id;
}

ListenerId PhysicsWorld::addCollisionListener(CollisionListener fn, Scope& owner) {
    const ListenerId id{impl_->nextListenerId++};
    impl_->listeners[id.value] = Impl::Listener{false, {}, std::move(fn)};
    owner.onEnd([w = std::weak_ptr<bool>(impl_->alive), this, id] {
        if (!w.expired()) removeCollisionListener(id);
    });
    return id;
}

void PhysicsWorld::removeCollisionListener(ListenerId id) { impl_->listeners.erase(id.value); }

// Advances the world by one fixed step. The order matters: dead bodies are swept, object moves go
// into the world, Box2D steps, results go back to the objects, and only then do listeners run,
// seeing updated positions. A step() called from within a listener is ignored.
void PhysicsWorld::step() {
    if (!running_ || impl_->delivering) return;
    impl_->sweep();
    impl_->placeBodies();
    impl_->world->Step(kStepSeconds, kVelocityIterations, kPositionIterations);
    impl_->followBodies();
    std::weak_ptr<bool> guard = impl_->alive;
    impl_->deliver();
    // A listener may have destroyed this world, in which case no member may be touched again.
    if (guard.expired()) return;
    // Drops the bodies of objects that listeners have just removed, so they do not linger until
    // the next step.
    impl_->sweep();
}

// Steps the world once per call of the engine's physics phase hook, until the hook is removed. The
// id returned is the engine's, not one for removeCollisionListener(), where the same number could
// name an unrelated listener.
ListenerId PhysicsWorld::hookInto(Engine& engine, Scope& owner) {
    return engine.addFrameHook(
        FramePhase::physics,
        [w = std::weak_ptr<bool>(impl_->alive), this] {
            if (!w.expired()) step();
        },
        owner);
}

} // namespace engine
