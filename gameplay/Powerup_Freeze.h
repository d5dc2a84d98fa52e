#pragma once
// The freeze power-up: holds the world time scale low for a few seconds of frame time, so the
// level's machinery crawls while the ball keeps its own speed.
#include "gameplay/Powerup.h"

namespace cc {

class Powerup_Freeze : public Powerup {
  public:
    // --- Fields, in declaration order (after the pickup's own).
    float Duration = 4;        // seconds the world time scale is held
    float DtScaleLock = 0.1f;  // the world time scale held meanwhile

    static void Fields(FieldList<Powerup_Freeze>& f) {
        AddCollectibleFields(f);
        f.add("Duration", &Powerup_Freeze::Duration)
            .add("DtScaleLock", &Powerup_Freeze::DtScaleLock);
    }

  protected:
    void ApplyEffect() override;
};

}  // namespace cc
