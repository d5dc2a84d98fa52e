// CharacterMenu, the carousel: building the figures, laying them out on the slots, the glide and
// the tint of each placement, the drag (scrub) and the arrow steps.
#include <algorithm>
#include <cmath>

#include "core/Utils.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/PhysicsWorld.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"
#include "ui/CharacterDisplay.h"
#include "ui/CharacterMenu.h"
#include "ui/CharacterMenuMaterials.h"
#include "ui/MenuManager.h"

namespace cc {

// ------------------------------------------------------------------ one placement

GameObject* CharacterMenu::CharacterPlacement::figure() const {
    CharacterDisplay* d = m_display.get();
    return d ? &d->gameObject() : nullptr;
}

// Aims the figure at a slot and hands its movement back to Update, ending any scrub. The slot
// being left becomes m_lastDest, the far end of the distance that Update's tint is measured over;
// on the first call there is none, so the new slot stands in for it.
void CharacterMenu::CharacterPlacement::SetDestination(int idx, int visualIdx, GameObject* dest,
                                                       float factor) {
    GameObject* current = m_destination.get();
    if (!current) current = dest;
    if (current) m_lastDest = current->position();
    m_destination = dest;
    m_idx = idx;
    m_visualIdx = visualIdx;
    m_scrollFactor = factor;
    m_scrubbing = false;
}

// Captures the figure's present pose as the 0 % end of the drag. m_scrubbing keeps Update from
// gliding the figure while Scrub places it.
void CharacterMenu::CharacterPlacement::StartScrub(int idx, int visualIdx, GameObject* dest) {
    if (GameObject* fig = figure()) {
        m_startPosition = fig->position();
        m_startScale = fig->localScale();
        m_startRotation = fig->localRotation();
    }
    m_destination = dest;
    m_idx = idx;
    m_visualIdx = visualIdx;
    m_scrubbing = true;
}

// Here p is the whole fraction from the captured pose to the slot, not an increment: 0.25 gives a
// quarter of the way however often it is called, and 0 puts the figure back where the scrub began.
void CharacterMenu::CharacterPlacement::Scrub(float p) {
    GameObject* fig = figure();
    GameObject* dest = m_destination.get();
    if (!fig || !dest) return;
    fig->setPosition(m_startPosition + (dest->position() - m_startPosition) * p);
    fig->setLocalScale(m_startScale + (dest->localScale() - m_startScale) * p);
    fig->setLocalRotation(m_startRotation + (dest->localRotation() - m_startRotation) * p);
}

void CharacterMenu::CharacterPlacement::Update(float dt) {
    GameObject* fig = figure();
    GameObject* dest = m_destination.get();
    if (!fig || !dest) return;
    if (!m_scrubbing) {
        // Each frame covers a share of the distance left: at 1/60 s and factor 1 that is about a
        // sixth. The cap at 1 keeps a long frame (0.1 s or more at factor 1) from overshooting the
        // slot.
        const float t = std::min(1.f, dt * 10 * m_scrollFactor);
        const Vec3 p = fig->position(), s = fig->localScale();
        fig->setPosition(p + (dest->position() - p) * t);
        fig->setLocalScale(s + (dest->localScale() - s) * t);
        const float r = fig->localRotation();
        fig->setLocalRotation(r + (dest->localRotation() - r) * t);
    }
    // The tint depends on how many places the figure stands from the centre, and runs during a
    // scrub too. With r at 0.5, a direct neighbour gets 0.25 and a figure two places away 0.75;
    // further out it is 1, at the centre 0.
    const int a = std::abs(m_visualPlacementFocusIdx - m_visualIdx);
    const float r = Utils::GetProgressBetween(Vec3::distance(fig->position(), dest->position()), 0,
                                              Vec3::distance(m_lastDest, dest->position()));
    const float tint = a == 0   ? 0.f
                       : a == 1 ? (1 - r) * 0.5f
                       : a == 2 ? 0.5f + (1 - r) * 0.5f
                                : 1.f;
    if (CharacterMenuMaterials* m = m_material.get()) m->UpdateMaterialColor(tint);
}

bool CharacterMenu::CharacterPlacement::IsScrolling() const {
    const GameObject* fig = figure();
    const GameObject* dest = m_destination.get();
    // A glide step covers only part of what is left, so the figure may never land exactly; within
    // 0.01 it counts as arrived.
    return fig && dest && Vec3::distance(fig->position(), dest->position()) > 0.01f;
}

// ------------------------------------------------------------------ layout

int CharacterMenu::Wrap(int i) const {
    const int n = CharacterCount();
    if (n == 0) return 0;
    // The remainder keeps the sign of i in C++, hence the second step: with 5 characters, -1 gives
    // -1, then 4, and 5 gives 0.
    return ((i % n) + n) % n;
}

// Turns a position relative to the slots into a slot. When looping, an index outside the slots is
// shifted once by the character count: with 7 characters and 5 slots, 8 becomes 1. What still
// falls outside is clamped to an end slot, but visualIdx keeps the unclamped value, so figures
// stacked on an end slot are still tinted by their real distance.
GameObject* CharacterMenu::GetVisualPlacement(int idx, int& visualIdx) const {
    visualIdx = idx;
    const int slots = static_cast<int>(m_visualPlacements.size());
    if (m_loopCharacters) {
        const int n = CharacterCount();
        if (idx < 0)
            idx += n;
        else if (idx >= slots)
            idx -= n;
        visualIdx = idx;
    }
    if (slots == 0) return nullptr;
    const int slot = idx < 0 ? 0 : idx >= slots ? slots - 1 : idx;
    return m_visualPlacements[static_cast<size_t>(slot)].get();
}

// Places each figure by its offset from `focus`, which lands on the slot
// m_visualPlacementFocusIdx. The focus is a parameter because a scrub lays out towards a neighbour
// while characterIdx still names the old character. Glide only sets targets for Update; Jump also
// moves the figure at once, leaving Update no distance to cover.
void CharacterMenu::Layout(int focus, Move move, float factor) {
    for (CharacterPlacement& p : m_characterDisplays) {
        int visualIdx = 0;
        GameObject* slot =
            GetVisualPlacement(m_visualPlacementFocusIdx + (p.m_idx - focus), visualIdx);
        if (CharacterDisplay* d = p.m_display.get()) d->CanShowLockedIcon = true;
        if (move == Move::Scrub) {
            p.StartScrub(p.m_idx, visualIdx, slot);
            continue;
        }
        p.SetDestination(p.m_idx, visualIdx, slot, factor);
        GameObject* fig = p.figure();
        if (move == Move::Jump && fig && slot) {
            fig->setPosition(slot->position());
            fig->setLocalScale(slot->localScale());
            fig->setLocalRotation(slot->localRotation());
        }
    }
}

void CharacterMenu::LoadContent() {
    // Set before the checks, so it is true even when they end the build without a figure.
    m_built = true;
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    GameObject* slot0 = m_visualPlacements.empty() ? nullptr : m_visualPlacements.front().get();
    if (!cm || !characterDisplay || !slot0) return;  // nothing to build
    GameObject* parent = slot0->parent();
    const int equipped = cm->GetEquippedCharacterHash();
    characterIdx = 0;
    for (const Character& c : cm->Characters) {
        GameObject& fig = Instantiate(world(), *characterDisplay, parent);
        fig.SetActive(true);
        CharacterPlacement p;
        p.m_visualPlacementFocusIdx = m_visualPlacementFocusIdx;
        p.m_display = fig.GetComponent<CharacterDisplay>();
        p.m_material = fig.GetComponentInChildren<CharacterMenuMaterials>(true);
        p.m_idx = CharacterCount();
        if (CharacterManager::NameHash(c.m_name) == equipped) characterIdx = p.m_idx;
        // SetCharacter creates the look, so it has to run before Refresh for the materials to find
        // it there.
        if (CharacterDisplay* d = p.m_display.get()) d->SetCharacter(c.m_name);
        if (CharacterMenuMaterials* m = p.m_material.get()) m->Refresh();
        m_characterDisplays.push_back(p);
    }
    Layout(characterIdx, Move::Jump, 1);
    GameManager* gm = GameManager::InstanceIn(world());
    // Kept in a local because the flag is cleared further down, which makes the landing animation
    // and particles play once per played level. An empty landing trigger falls back to the normal
    // focused one.
    const bool landed = gm && gm->m_justPlayedLevel;
    for (CharacterPlacement& p : m_characterDisplays) {
        CharacterDisplay* d = p.m_display.get();
        if (!d) continue;
        if (p.m_idx != characterIdx)
            d->SetTrigger(CharacterTriggerNotFocused);
        else
            d->SetTrigger(landed && !PostGameLandTrigger.empty() ? PostGameLandTrigger
                                                                 : CharacterTriggerFocused);
    }
    SetupFocusCharacter();
    if (landed) {
        gm->m_justPlayedLevel = false;
        GameObject* fig = m_characterDisplays[static_cast<size_t>(characterIdx)].figure();
        if (auto* pm = ParticleManager::InstanceIn(world()); pm && fig && PostGameLandPFX)
            pm->SpawnParticle(PostGameLandPFX, fig->position(), 0);
    }
}

// ------------------------------------------------------------------ arrows and scrubbing

void CharacterMenu::ScrollToNext(float f) {
    ScrollBy(+1, f);
}

void CharacterMenu::ScrollToPrevious(float f) {
    ScrollBy(-1, f);
}

// Moves the focus at once and lets Update glide the figures after it. The index wraps: with 7
// characters, a step right from 6 focuses 0.
void CharacterMenu::ScrollBy(int step, float factor) {
    if (m_characterDisplays.empty()) return;
    characterIdx = Wrap(characterIdx + step);
    Layout(characterIdx, Move::Glide, factor);
    const bool right = step > 0;
    for (CharacterPlacement& p : m_characterDisplays) {
        CharacterDisplay* d = p.m_display.get();
        if (!d) continue;
        if (p.m_idx == characterIdx)
            d->SetTrigger(right ? CharacterTriggerShiftFocusedRight
                                : CharacterTriggerShiftFocusedLeft);
        else
            d->SetTrigger(right ? CharacterTriggerShiftRight : CharacterTriggerShiftLeft);
    }
    PlaySound("GachaTick");
    SetupFocusCharacter();
}

void CharacterMenu::ScrubAll(float percent) {
    for (CharacterPlacement& p : m_characterDisplays) p.Scrub(percent);
}

// Chooses the direction of a drag and aims the figures at the layout with that neighbour in focus.
// characterIdx stays as it is until NextScrubbing, so a drag let go early can return. Movement
// under 0.01 picks no direction and leaves m_scrubbing at 0.
void CharacterMenu::StartScrubbing(float delta) {
    if (std::fabs(delta) < 0.01f || m_characterDisplays.empty()) return;
    m_scrubbing = delta < 0 ? -1 : +1;
    Layout(Wrap(characterIdx + m_scrubbing), Move::Scrub, 1);
    m_scrubPercent = 0;
}

// Makes the neighbour the focused character and aims the figures one place further the same way,
// so the drag goes on without a break.
void CharacterMenu::NextScrubbing() {
    const int before = characterIdx;
    characterIdx = Wrap(characterIdx + m_scrubbing);
    const int target = Wrap(characterIdx + m_scrubbing);
    for (CharacterPlacement& p : m_characterDisplays) {
        int visualIdx = 0;
        GameObject* slot =
            GetVisualPlacement(m_visualPlacementFocusIdx + (p.m_idx - target), visualIdx);
        // The order matters: SetDestination records the slot just left for the tint but ends the
        // scrub, and StartScrub then turns it on again from the current pose.
        p.SetDestination(p.m_idx, visualIdx, slot, 1);
        p.StartScrub(p.m_idx, visualIdx, slot);
    }
    // Keeps the part of the drag beyond the slot: 1.3 goes on as 0.3.
    m_scrubPercent -= 1;
    // The figure that reached the centre idles, the one that left it rests.
    if (CharacterDisplay* d = m_characterDisplays[static_cast<size_t>(before)].m_display.get())
        d->SetTrigger(CharacterTriggerNotFocused);
    if (CharacterDisplay* d =
            m_characterDisplays[static_cast<size_t>(characterIdx)].m_display.get())
        d->SetTrigger(CharacterTriggerFocused);
    PlaySound("GachaTick");
    SetupFocusCharacter();
}

void CharacterMenu::UpdateScrub(float delta) {
    if (m_scrubbing == 0) StartScrubbing(delta);
    if (m_scrubbing == 0) return;
    const float step = std::fabs(delta) / m_scrubDistance;
    // Movement along the chosen direction adds progress and movement against it takes progress
    // away, so a drag can be undone before it reaches the next slot.
    const bool with = (delta >= 0) == (m_scrubbing > 0);
    m_scrubPercent += with ? step : -step;
    ScrubAll(std::max(0.f, m_scrubPercent));
    // A long drag can pass several slots in one frame.
    for (int guard = 0; m_scrubPercent >= 1 && guard < CharacterCount(); ++guard) {
        // Each pass uses up one whole slot: progress of 2.3 takes two passes and ends at 0.3. The
        // guard allows at most one pass per character in a frame.
        NextScrubbing();
        ScrubAll(std::clamp(m_scrubPercent, 0.f, 1.f));
    }
    if (m_scrubPercent < 0) {
        // The drag reversed past its start: a scrub the other way, from 0 %.
        ScrubAll(0);
        // Cleared first because StartScrubbing may return without choosing a direction; the next
        // UpdateScrub then tries again.
        m_scrubbing = 0;
        StartScrubbing(delta);
    }
}

void CharacterMenu::SettleScrub() {
    // The figures glide back onto the layout of the focused character.
    m_scrubbing = 0;
    m_scrubPercent = 0;
    // Going through SetDestination also clears each placement's own scrubbing flag, without which
    // Update would leave the figures where they are.
    Layout(characterIdx, Move::Glide, 1);
}

// ------------------------------------------------------------------ the pointer

Camera* CharacterMenu::StageCamera() const {
    if (const MenuManager* mm = MenuManager::InstanceIn(world()))
        if (Camera* cam = mm->m_3DCamera.get()) return cam;
    return m_menuCamera.get();
}

bool CharacterMenu::IsInputDown() const {
    const MenuManager* mm = MenuManager::InstanceIn(world());
    // With another menu active, a press does not count as held here, so a drag under way is
    // treated as released.
    if (mm && mm->GetActiveMenu() != this) return false;
    const Input& in = world().input();
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved ||
            t.phase == TouchPhase::Stationary)
            return true;
    return in.GetMouseButton(0);
}

// Prefers the first held touch that lies over a collider; failing that it returns the first held
// touch, and with no touch the mouse. `hit` tells whether the returned point is over a collider.
Vec3 CharacterMenu::GetTouchPosition(bool& hit) const {
    hit = false;
    Camera* cam = StageCamera();
    if (!cam) return {};
    PhysicsWorld& physics = world().physics();
    auto onStage = [&](Vec2 screen, Vec3& out) {
        const Ray ray = cam->ScreenPointToRay(screen);
        out = {ray.origin.x, ray.origin.y, 0};
        return !physics.OverlapPoint({ray.origin.x, ray.origin.y}, true).empty();
    };
    const Input& in = world().input();
    Vec3 first{};
    bool any = false;
    for (const Touch& t : in.touches()) {
        if (t.phase != TouchPhase::Began && t.phase != TouchPhase::Moved &&
            t.phase != TouchPhase::Stationary)
            continue;
        Vec3 p;
        if (onStage(t.position, p)) {
            hit = true;
            return p;
        }
        if (!any) first = p, any = true;
    }
    if (any) return first;
    Vec3 p;
    hit = onStage(in.mousePosition(), p);
    return p;
}

void CharacterMenu::UpdatePointer() {
    if (IsInputDown()) {
        bool hit = false;
        const Vec3 point = GetTouchPosition(hit);
        if (!m_inputDown) {
            // A drag belongs to a press that began on the stage.
            m_dragging = hit && !m_unlockRunning;
            m_lastPosition = point;
            if (m_scrubbing != 0 && m_dragging) SettleScrub();
            m_scrubbing = 0;
        }
        // Negated so the figures follow the finger: a drag left by 0.3 gives +0.3 and brings in
        // the next character. On the first frame of a press both points are equal, so no scrub
        // starts.
        if (m_dragging) UpdateScrub(-(point.x - m_lastPosition.x));
        m_lastPosition = point;
        m_inputDown = true;
        return;
    }
    m_inputDown = false;
    m_dragging = false;
    if (m_scrubbing == 0) return;
    // Past 40 % the release completes the step. The direction is copied and the scrub state
    // cleared before the scroll, so later frames with no press return early above.
    if (m_scrubPercent > 0.4f) {
        const int dir = m_scrubbing;
        m_scrubPercent = 0;
        m_scrubbing = 0;
        if (dir < 0)
            ScrollToPrevious(1);
        else
            ScrollToNext(1);
    } else if (m_scrubPercent > 0.002f) {
        // From 0.4, eight halvings bring the progress below 0.002, and the frame after that
        // settles the layout.
        m_scrubPercent *= 0.5f;  // the figures ease back, halving the distance each frame
        ScrubAll(m_scrubPercent);
    } else {
        SettleScrub();
    }
}

}  // namespace cc
