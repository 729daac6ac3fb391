// A rigid-body world for one scene: bodies attached to display objects, a fixed 1/30 s
// step driven by the frame loop, and collision events delivered after each step.
#pragma once

#include "engine/listener_id.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class DisplayObject;
class Engine;
class Scope;

enum class BodyType { staticBody, dynamicBody, kinematicBody };
enum class BodyShape { circle, rectangle };

struct BodyOptions {
    BodyType type = BodyType::dynamicBody;
    BodyShape shape = BodyShape::circle;
    float radius = 0;            // circle, content units
    float width = 0, height = 0; // rectangle, content units, centred on the object
    float density = 1;
    float friction = 0.3f;
    float bounce = 0.2f;
    bool sensor = false; // reports contacts, never pushes or is pushed
    std::uint16_t categoryBits = 0x0001;
    std::uint16_t maskBits = 0xFFFF;
    // True: the game moves the object and the body follows it every step (it never
    // sleeps). False: the simulation moves the body and the object follows, angle included.
    bool placedByGame = false;
    // With a simulated body: the object takes its body's place but keeps its own angle, so a
    // face on a rolling ball stays upright (and an upright picture is the cheap one to draw).
    bool keepsUpright = false;

    static BodyOptions circle(float r, BodyType t = BodyType::dynamicBody) {
        BodyOptions o;
        o.type = t;
        o.radius = r;
        return o;
    }
    static BodyOptions rectangle(float w, float h, BodyType t = BodyType::dynamicBody) {
        BodyOptions o;
        o.type = t;
        o.shape = BodyShape::rectangle;
        o.width = w;
        o.height = h;
        return o;
    }
};

enum class CollisionPhase { began, ended };
const char* collisionPhaseName(CollisionPhase p); // "began", "ended"

struct CollisionEvent {
    CollisionPhase phase = CollisionPhase::began;
    // An object's listener: target is that object and other the one it touched.
    // A world listener: the two objects of the contact, in no particular order.
    std::shared_ptr<DisplayObject> target;
    std::shared_ptr<DisplayObject> other;
};
using CollisionListener = std::function<void(const CollisionEvent&)>;

// Bodies take their objects' x, y and rotation as they stand, so the objects of one world
// should share one parent frame (the scene's view). As in any rigid-body world, static and
// kinematic bodies meet dynamic ones only.
class PhysicsWorld {
  public:
    // Content units per metre: positions and sizes are divided by it, gravity is in m/s².
    static constexpr float kUnitsPerMetre = 30.0f;
    static constexpr float kStepSeconds = 1.0f / 30.0f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // step() advances the world only while started. pause() keeps every body; stop()
    // also removes every body (the objects stay where they are).
    void start();
    void pause();
    void stop();
    bool running() const { return running_; }

    // Metres per second squared, y pointing down as on screen. Wakes resting bodies so a
    // change during play reaches all of them. Default (0, 9.8).
    void setGravity(float gx, float gy);
    float gravityX() const;
    float gravityY() const;

    // Attaches a body at the object's position and rotation; replaces an earlier body of
    // the same object. False (no body) for a non-positive or non-finite size.
    bool addBody(const std::shared_ptr<DisplayObject>& object, const BodyOptions& options);
    // Safe for an object without a body, and from inside a collision listener.
    void removeBody(const DisplayObject& object);
    bool hasBody(const DisplayObject& object) const;
    std::size_t bodyCount() const;

    // Listeners on one object and on the whole world. Removal by id is safe twice and from
    // inside a call; an owner's end removes it; an object's listeners go with the object.
    ListenerId addCollisionListener(const std::shared_ptr<DisplayObject>& object, CollisionListener fn, Scope& owner);
    ListenerId addCollisionListener(CollisionListener fn, Scope& owner);
    void removeCollisionListener(ListenerId id);

    // One fixed step: bodies of removed objects go, game-placed bodies take their objects'
    // places, the simulation runs, objects take their simulated bodies' places, then the
    // contacts of the step are delivered (objects removed meanwhile are skipped).
    void step();
    // Registers step() in the engine's physics phase; the hook is inert once the world is gone.
    ListenerId hookInto(Engine& engine, Scope& owner);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    bool running_ = false;
};

} // namespace engine
