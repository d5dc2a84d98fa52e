#pragma once
// A fan: while the ball stays in its "Wind" zone it is pushed along the fan's up direction,
// hardest at the fan and falling linearly to WindForceRange.x at the fan's reach (WindWidth).
// The edge force scales with the size of the fan's world horizontal scale; a mirrored fan
// blows as the mirror image of the unmirrored one.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class BoxCollider2D;
class CharacterBall;
class GameObject;

class Wind : public Component {
  public:
    Vec2 WindForceRange{0.1f, 1};     // force at the edge of the zone (x) and at the fan (y)
    Ref<BoxCollider2D> WindCollider;  // the fan's zone
    float WindWidth = 0;              // reach: the larger of the zone's scaled width and height

    static void Fields(FieldList<Wind>& f) {
        f.add("WindForceRange", &Wind::WindForceRange)
            .add("WindCollider", &Wind::WindCollider)
            .add("WindWidth", &Wind::WindWidth);
    }

    // The first Wind on `object` or on any of its ancestors, or none.
    static Wind* GetWindFromObject(const GameObject* object);

    // The force on a ball at `position`.
    Vec2 GetWindForce(Vec3 position) const;
    // Pushes the ball (CharacterBall::ApplyWind) with the force at its position.
    void ApplyWind(CharacterBall& ball) const;

    void Awake() override;
};

}  // namespace cc
