/*
 * Keeps a list of timed fire presses that is filled from live input, answered back as input, and
 * written to or read from a JSON file. Update drives the one clock, m_timer, which both sides
 * share: it stamps new presses and picks the press that playback reports. Saving and loading go
 * through ToJson and FromJson, and loading checks the whole document before the list is replaced.
 */
#include "run/InputRecoredPlayer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/DataFile.h"
#include "platform/World.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(InputRecoredPlayer)

// ------------------------------------------------------------------ playback

const InputRecoredPlayer::RecordedInputInfo* InputRecoredPlayer::PressNow() const {
    // Both ends of the window count, and the earliest matching entry wins. A press at 0.75 matches
    // while m_timer is between 0.75 and about 0.767. The returned pointer aims into m_touchInputs,
    // so it must not be kept across a push, clear or load.
    for (const RecordedInputInfo& press : m_touchInputs)
        if (press.time <= m_timer && m_timer <= press.time + kPressWindow) return &press;
    return nullptr;
}

bool InputRecoredPlayer::IsInputDown() const {
    return !m_recording && PressNow() != nullptr;
}

// Does not look at m_recording, so ask IsInputDown first to know whether the position is a
// playback answer.
Vec3 InputRecoredPlayer::GetInputPosition() const {
    const RecordedInputInfo* press = PressNow();
    return press ? press->pos : Vec3{};
}

// ------------------------------------------------------------------ recording

void InputRecoredPlayer::Update() {
    // Clearing comes before this frame's press is added, so a press made in the same frame
    // survives.
    if (m_clear) {
        m_clear = false;
        m_touchInputs.clear();
    }
    const GameManager* gm = GameManager::InstanceIn(world());
    if (gm && gm->HasGameStarted()) {
        // The clock advances before the press is stamped, so the recorded time includes this
        // frame's delta.
        m_timer += world().time().deltaTime;
        if (FirePressedThisFrame()) m_touchInputs.push_back({m_timer, PressPosition()});
    } else {
        m_timer = 0;
    }
}

bool InputRecoredPlayer::FirePressedThisFrame() const {
    const Input& in = world().input();
    // The first touch that began this frame decides alone: if it lies over the UI the answer is
    // no, and mouse and space are not asked.
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began) return !in.IsPointerOverUI(t.fingerId);
    if (in.GetMouseButtonDown(0)) return !in.IsPointerOverUI();
    return in.GetKeyDown(Key::Space);
}

Vec3 InputRecoredPlayer::PressPosition() const {
    const Input& in = world().input();
    if (in.touchCount() > 0) {
        const Touch& t = in.GetTouch(0);
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved ||
            t.phase == TouchPhase::Stationary)
            return t.position;
    }
    if (in.GetMouseButton(0)) return in.mousePosition();
    // A press of the space bar with no touch or mouse button held is recorded at (0, 0, 0).
    return {};
}

// ------------------------------------------------------------------ files

nlohmann::json InputRecoredPlayer::ToJson(const std::vector<RecordedInputInfo>& presses) {
    auto list = nlohmann::json::array();
    for (const RecordedInputInfo& p : presses) list.push_back(Codec<RecordedInputInfo>::write(p));
    return {{"format", kFileFormat}, {"version", kFileVersion}, {"presses", list}};
}

std::vector<InputRecoredPlayer::RecordedInputInfo> InputRecoredPlayer::FromJson(
    const nlohmann::json& j) {
    if (!j.is_object())
        throw DataError("expected an object with \"format\", \"version\", \"presses\"");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "format" && it.key() != "version" && it.key() != "presses")
            throw DataError("unknown key \"" + it.key() + "\"").at(it.key());
    // On a const json object, operator[] needs an existing key, so contains has to be tested
    // first.
    if (!j.contains("format") || j["format"] != kFileFormat)
        throw DataError(std::string("not a recording of fire presses (expected \"") + kFileFormat +
                        "\")")
            .at("format");
    if (!j.contains("version") || !j["version"].is_number_integer())
        throw DataError("expected a whole-number version").at("version");
    if (j["version"].get<int>() != kFileVersion)
        throw DataError("unsupported version " + j["version"].dump() + " (this build reads " +
                        std::to_string(kFileVersion) + ")")
            .at("version");
    if (!j.contains("presses") || !j["presses"].is_array())
        throw DataError("expected a list of presses").at("presses");

    std::vector<RecordedInputInfo> out;
    PlainLoadContext ctx;
    const nlohmann::json& list = j["presses"];
    for (size_t i = 0; i < list.size(); ++i) {
        try {
            const nlohmann::json& e = list[i];
            if (!e.is_object() || !e.contains("time") || !e.contains("pos"))
                throw DataError("expected {\"time\": seconds, \"pos\": [x, y, z]}");
            RecordedInputInfo press;
            Codec<RecordedInputInfo>::read(e, press, ctx);
            // NaN would pass both this sign test and the order test below, since its comparisons
            // are false; isfinite stops it.
            if (!std::isfinite(press.time) || press.time < 0)
                throw DataError("time must be a finite number of seconds, 0 or more").at("time");
            // Equal times are accepted: 0.5, 0.5 passes, 0.5, 0.4 does not.
            if (!out.empty() && press.time < out.back().time)
                throw DataError("presses must be in time order").at("time");
            out.push_back(press);
        } catch (const DataError& e) {
            // The place is built from the inside out: the field, then the index, then the list.
            throw e.at(i).at("presses");
        }
    }
    return out;
}

void InputRecoredPlayer::SaveRecording(const std::string& file) const {
    namespace fs = std::filesystem;
    const fs::path path(file);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << ToJson(m_touchInputs).dump(2) << '\n';
        // Flushing first makes buffered write errors show in the stream state; a failed open is
        // caught by the same test.
        out.flush();
        if (!out) throw DataError(file, "", "cannot write the recording");
    }
    std::error_code ec;
    // The inner scope has closed the stream by now. Renaming a finished temporary file means a
    // failed write leaves an earlier recording untouched.
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw DataError(file, "", "cannot write the recording");
    }
}

void InputRecoredPlayer::LoadRecording(const std::string& file) {
    const nlohmann::json j = ReadDataFile(file, file);
    try {
        // FromJson builds a separate list, so a throw happens before the assignment.
        m_touchInputs = FromJson(j);
    } catch (const DataError& e) {
        throw e.in(file);
    }
}

}  // namespace cc
