#pragma once
// The kinds of objective. The event kinds count the event the mission manager forwards to them
// (and keep counting after completion); the distance and auto-barrel kinds look at the run
// every frame.
//
//   MissionCollectCoin      coins credited to the run (value of each)
//   MissionCollectTreasure  treasure chests opened
//   MissionPopBalloons      balloons popped
//   MissionRevive           revives (with a life or a video)
//   MissionBumper           hard bumper hits
//   MissionWall             hard hits on anything else that neither kills nor breaks a shield
//   MissionDistance         score gained in endless runs
//   MissionAutoBarrel       catches by barrels that fire by themselves (in a row: an ordinary
//                           barrel's catch starts the count again); stops once complete
#include "platform/Ref.h"
#include "progression/Mission.h"

namespace cc {

class Barrel;

class MissionCollectCoin : public Mission {
  public:
    static void Fields(FieldList<MissionCollectCoin>& f) { AddMissionFields(f); }
    void CollectCoin(int value) override { Count(value); }
};

class MissionCollectTreasure : public Mission {
  public:
    static void Fields(FieldList<MissionCollectTreasure>& f) { AddMissionFields(f); }
    void CollectTreasure(int value) override { Count(value); }
};

class MissionPopBalloons : public Mission {
  public:
    static void Fields(FieldList<MissionPopBalloons>& f) { AddMissionFields(f); }
    void PopBalloon() override { Count(1); }
};

class MissionRevive : public Mission {
  public:
    static void Fields(FieldList<MissionRevive>& f) { AddMissionFields(f); }
    void Revive() override { Count(1); }
};

class MissionBumper : public Mission {
  public:
    static void Fields(FieldList<MissionBumper>& f) { AddMissionFields(f); }
    void HitBumper() override { Count(1); }
};

class MissionWall : public Mission {
  public:
    static void Fields(FieldList<MissionWall>& f) { AddMissionFields(f); }
    void HitWall() override { Count(1); }
};

class MissionDistance : public Mission {
  public:
    int m_lastHeight = 0;  // the whole score seen on the previous frame

    static void Fields(FieldList<MissionDistance>& f);
    void Update() override;
};

class MissionAutoBarrel : public Mission {
  public:
    bool InARow = true;  // a catch by an ordinary barrel starts the count again

    static void Fields(FieldList<MissionAutoBarrel>& f);
    void Update() override;
    void HashState(StateHasher& h) const override;

  private:
    Ref<Barrel> lastBarrel;  // the barrel whose catch was counted last
};

}  // namespace cc
