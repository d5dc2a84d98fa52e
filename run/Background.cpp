/*
 * Switches a strip off once the follow rig's lowest possible height passes the strip's position
 * plus m_height; without a rig, strips stay on.
 */
#include "run/Background.h"

#include "platform/GameObject.h"
#include "run/FollowBall.h"

namespace cc {

CC_COMPONENT(Background)

void Background::Update() {
    const FollowBall* follow = FollowBall::InstanceIn(world());
    if (!follow) return;
    if (follow->GetLowestPossibleHeight() > gameObject().position().y + m_height)
        gameObject().SetActive(false);
}

}  // namespace cc
