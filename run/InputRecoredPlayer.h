#pragma once
// Records the player's fire presses during a run (seconds since the run's first fire and
// the screen position of each) and can play them back as input. The barrels and the ball
// ask it last, after touches and the mouse:
//
//   if (auto* rec = InputRecoredPlayer::Instance(); rec && rec->IsInputDown()) Fire();
//
// Recording runs in both modes; m_recording only decides whether playback answers are given
// (false = playback). Playback counts from the run's first fire, which therefore has to come
// from the player or an auto-fire barrel.
//
// Recording files (SaveRecording / LoadRecording), JSON:
//
//   {"format": "cannonclimb-fire-presses", "version": 1,
//    "presses": [{"time": 0.75, "pos": [270, 480, 0]}, ...]}
//
// `time` is seconds since the run's first fire (non-decreasing), `pos` the screen position
// in pixels ([x, y] or [x, y, z], origin bottom-left). The same record shape is accepted in
// authored data for the m_touchInputs field.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class InputRecoredPlayer : public MonoSingleton<InputRecoredPlayer> {
  public:
    static constexpr const char* kFileFormat = "cannonclimb-fire-presses";
    static constexpr int kFileVersion = 1;
    // How long after its time a recorded press is reported: one frame at 60 Hz.
    static constexpr float kPressWindow = 1.0f / 60.0f;

    struct RecordedInputInfo {
        float time = 0;  // seconds since the run's first fire
        Vec3 pos;        // screen position, pixels
        bool operator==(const RecordedInputInfo&) const = default;
        static void Fields(StructFieldList<RecordedInputInfo>& f) {
            f.add("time", &RecordedInputInfo::time).add("pos", &RecordedInputInfo::pos);
        }
    };

    bool m_recording = true;  // recording mode: no playback answers
    bool m_clear = false;     // empty the recording in the next frame
    float m_timer = 0;        // seconds since the run's first fire (0 before it)
    std::vector<RecordedInputInfo> m_touchInputs;  // the recording, in time order

    static void Fields(FieldList<InputRecoredPlayer>& f) {
        f.add("m_recording", &InputRecoredPlayer::m_recording)
            .add("m_clear", &InputRecoredPlayer::m_clear)
            .add("m_timer", &InputRecoredPlayer::m_timer)
            .add("m_touchInputs", &InputRecoredPlayer::m_touchInputs);
    }

    // Playback: a recorded press falls in this moment (never in recording mode).
    bool IsInputDown() const;
    // Playback: where the press of this moment was; (0, 0, 0) when none.
    Vec3 GetInputPosition() const;

    // Writes the recording to a file; throws DataError (naming the file) when it cannot.
    void SaveRecording(const std::string& file) const;
    // Replaces the recording with a file's; throws DataError (file, place, reason) for a
    // missing or broken file and then keeps the recording as it was.
    void LoadRecording(const std::string& file);
    // The recording as JSON and back (the file format above).
    static nlohmann::json ToJson(const std::vector<RecordedInputInfo>& presses);
    static std::vector<RecordedInputInfo> FromJson(const nlohmann::json& j);

    void Update() override;

  private:
    // A fire press in this frame, and where the pointer or finger is.
    bool FirePressedThisFrame() const;
    Vec3 PressPosition() const;
    const RecordedInputInfo* PressNow() const;
};

}  // namespace cc
