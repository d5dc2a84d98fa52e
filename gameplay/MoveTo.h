#pragma once
// The flying coin icon: a user-interface object that flies from a screen point to the HUD's coin
// counter along authored curves, with a sideways or in-depth bow drawn per flight, and credits
// its reward when it arrives. Run coins go to the run's count (GameManager::AddCoins); the
// results screens fly coins with m_addToTotal set, which credit the wallet directly.
//
// Copies come from the effect cache and go back to the particle manager's object when they land.
// Runs on plain frame time.
#include "platform/Component.h"
#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class MoveTo : public Component {
  public:
    // --- Fields, in declaration order.
    float m_movementDuration = 1;                        // flight time in seconds
    Curve m_targetMovement = Curve::Linear(0, 0, 1, 1);  // progress from start to destination
    Curve m_arcMovement = Curve::Constant(0);            // size of the bow over the flight
    Curve m_scaleCurve = Curve::Constant(1);             // icon scale over the flight
    float m_PFXScale = 1;                                // scale factor of the arrival effect
    TemplateRef m_arrivePFX;                             // effect at arrival
    Vec3 m_start{0, 0, 0};                               // start point, screen coordinates
    Ref<GameObject> m_destination;                       // where the icon flies to
    int m_reward = 0;                                    // coins credited on arrival
    bool m_addToTotal = false;  // credit the wallet directly instead of the run's coins
    float m_timer = 0;          // elapsed flight time
    float m_arcValue = 1;       // side (sign) and depth (1 - |value|) of the bow, per flight

    static void Fields(FieldList<MoveTo>& f);

    // Flight progress 0..1.
    float Progress() const;

    void OnEnable() override;
    void Start() override;
    void Update() override;

  private:
    // Timer 0, the first scale, placed at the start, a new bow.
    void Begin();
    void Place(float t);
    void Arrive();
};

}  // namespace cc
