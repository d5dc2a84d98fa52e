#!/usr/bin/env python3
"""Builds the levels of levels mode from their compact descriptions.

tools/levels/levels.json lists the levels in map order. Each level names its file, its title in
English and Spanish, a one-line comment, and its items: barrels (climbed in the order listed),
hazards, field objects and pickups, each as [kind, x, y, {options}] in level coordinates (x = 0 is
the middle of the shaft, y = 0 the top of the start platform). This tool writes, for each level,
resources/Levels/<file>.json with the side walls, wall dressing, aim of every barrel at the next,
coin lines along the flights and the finish line at the top; then resources/Levels/LevelList.json
(a gift node after every five levels) and the LEVEL_NAME_ block of resources/Text/en.json and
es.json.

    tools/levels/build_levels.py           # write the files
    tools/levels/build_levels.py --check   # fail if any written file is out of date

Barrel kinds: barrel, auto, autoonly, drop, explode, guided, moving, pivot, ticker. A barrel is
aimed at the next one listed (the direct, rising solution of its force) unless it gives "rot";
the last one fires straight up through the finish line. Options of every barrel: "force",
"rot", "nc" (no coins on its shot). moving: "move" [dx, dy], "period" (seconds each way),
"phase", "pause", "aim" (aim from the middle of its path at the next barrel; else it
fires along "rot", default straight up). pivot: "swing" [from, to] degrees, "period", "phase". ticker: "step" degrees,
"interval".
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVELS_DIR = os.path.join(ROOT, "resources", "Levels")
TEXT_DIR = os.path.join(ROOT, "resources", "Text")
DESIGNS = os.path.join(ROOT, "tools", "levels", "levels.json")

GRAVITY = 19.62  # the ball falls at twice the physics gravity
DT = 1.0 / 60.0
LEVELS_PER_GIFT = 5
WALL_X = 4.5
FINISH_ABOVE_LAST = 4.5  # the finish line above the last barrel
TOP_ABOVE_FINISH = 2.0

BARREL_TEMPLATES = {
    "barrel": "Barrels/Barrel", "auto": "Barrels/AutoFire", "autoonly": "Barrels/AutoFireOnly",
    "drop": "Barrels/Dropping", "explode": "Barrels/Exploding", "guided": "Barrels/Guided",
    "moving": "Barrels/Moving", "pivot": "Barrels/Pivoting", "ticker": "Barrels/Barrel",
}
BARREL_COMPONENT = {"moving": "MovingBarrel", "pivot": "PivotingBarrel"}
STATIC_KINDS = {"barrel", "auto", "autoonly", "drop", "explode", "guided"}

SIMPLE = {  # kind: (template, name)
    "saw": ("Hazards/Saw", "Saw"), "spikeball": ("Hazards/SpikeBall", "Spike Ball"),
    "bumper": ("Field/Bumper", "Bumper"), "block": ("Walls/Block", "Block"),
    "solid": ("Walls/SolidBlock", "Solid Block"), "coin": ("Pickups/Coin", "Coin"),
    "chest": ("Pickups/Chest", "Chest"), "life": ("Pickups/Life", "Life"),
    "boost": ("Powerups/Boost", "Boost"), "magnet": ("Powerups/Magnet", "Magnet"),
    "shield": ("Powerups/Shield", "Shield"), "freeze": ("Powerups/Freeze", "Freeze"),
    "balloon": ("Balloons/BarrelBalloon", "Barrel Balloon"),
    "bonus": ("Dressing/BonusCoins", "Bonus Coins"),
}


class DesignError(Exception):
    pass


def r2(v):
    return round(v + 0.0, 2)


def ping_pong(period):
    return {"keys": [[0, 0, 0, 0], [period, 1, 0, 0]], "pre": "PingPong", "post": "PingPong"}


def aim_rotation(src, dst, force, where):
    """Rotation (degrees, counter-clockwise from straight up) of the rising shot from src to dst."""
    dx, dy = dst[0] - src[0], dst[1] - src[1]
    if abs(dx) < 1e-6:
        if dy > force * force / (2 * GRAVITY):
            raise DesignError(f"{where}: the barrel above is out of reach straight up")
        return 0.0
    v2 = force * force
    disc = v2 * v2 - GRAVITY * (GRAVITY * dx * dx + 2 * dy * v2)
    if disc < 0:
        raise DesignError(f"{where}: the next barrel ({dx:+.1f}, {dy:+.1f}) is out of reach of force {force}")
    # The lower of the two angles above the horizon: the direct shot, still rising or near its top.
    elevation = math.atan2(v2 - math.sqrt(disc), GRAVITY * abs(dx))
    tilt = 90.0 - math.degrees(elevation)
    return -tilt if dx > 0 else tilt


def flight_points(src, rot, force, dst):
    """Points of the flight from src, fired at rot with force, until it comes nearest dst."""
    a = math.radians(rot)
    vx, vy = -math.sin(a) * force, math.cos(a) * force
    x, y = src
    pts = [(x, y)]
    best, best_i = 1e9, 0
    for i in range(400):
        vy -= GRAVITY * DT
        x, y = x + vx * DT, y + vy * DT
        pts.append((x, y))
        d = math.hypot(x - dst[0], y - dst[1])
        if d < best:
            best, best_i = d, len(pts) - 1
        elif d > best + 1.0:
            break
    return pts[: best_i + 1]


def coin_line(pts, start_gap=1.0, end_gap=1.0, spacing=0.75, most=5):
    """Coins every `spacing` along the flight, clear of both barrels."""
    total, lengths = 0.0, [0.0]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        total += math.hypot(x1 - x0, y1 - y0)
        lengths.append(total)
    usable = total - start_gap - end_gap
    if usable < spacing:
        return []
    n = min(most, int(usable / spacing) + 1)
    first = start_gap + (usable - spacing * (n - 1)) / 2
    out, j = [], 0
    for k in range(n):
        s = first + k * spacing
        while lengths[j + 1] < s:
            j += 1
        t = (s - lengths[j]) / max(1e-9, lengths[j + 1] - lengths[j])
        (x0, y0), (x1, y1) = pts[j], pts[j + 1]
        out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
    return out


def aim_point(item):
    kind, x, y, o = item
    if kind == "moving":
        dx, dy = o.get("move", [0, 2])
        return (x + dx / 2, y + dy / 2)
    return (x, y)


def barrel_object(i, item, nxt, ids, where):
    kind, x, y, o = item
    name = f"{kind.capitalize()} {i + 1}"
    obj = {"template": "Templates/" + BARREL_TEMPLATES[kind], "name": name, "id": ids[i],
           "position": [r2(x), r2(y)]}
    force = o.get("force", 15)
    comp = {"type": BARREL_COMPONENT.get(kind, "Barrel")}
    if "force" in o:
        comp["m_shootingForce"] = force
    rot = None
    if kind in STATIC_KINDS or kind == "ticker":
        if "rot" in o:
            rot = o["rot"]
        elif nxt is None:
            rot = 0.0
        elif kind == "guided":
            tx, ty = aim_point(nxt)
            rot = -math.degrees(math.atan2(tx - x, ty - y))
        else:
            rot = aim_rotation((x, y), aim_point(nxt), force, where)
        if kind == "guided":
            if nxt is None:
                raise DesignError(f"{where}: a guided barrel needs a barrel after it")
            comp["m_barrelTarget"] = {"ref": "#" + ids[i + 1]}
    if kind == "moving":
        comp["m_endPositionOffset"] = o.get("move", [0, 2]) + [0]
        comp["m_animationCurve"] = ping_pong(o.get("period", 2))
        if "phase" in o:
            comp["StartTime"] = o["phase"]
        if "pause" in o:
            comp["PauseAfterFireDuration"] = o["pause"]
        rot = o.get("rot", 0)
        if o.get("aim") and nxt is not None:
            rot = aim_rotation(aim_point(item), aim_point(nxt), force, where)
    if kind == "pivot":
        a, b = o.get("swing", [-30, 30])
        p = o.get("period", 1.5)
        comp["m_pivot"] = {"keys": [[0, a, 0, 0], [p, b, 0, 0]], "pre": "PingPong", "post": "PingPong"}
        if "phase" in o:
            comp["StartTime"] = o["phase"]
    if kind == "moving" and rot:
        obj["rotation"] = r2(rot)
    if len(comp) > 1:
        obj["overrides"] = [{"components": [comp]}]
    if kind == "ticker":
        # The barrel turns in steps on a ticking hub.
        inner = dict(obj)
        inner["position"] = [0, 0]
        inner.pop("id")
        hub = {"name": f"Ticker {i + 1}", "position": [r2(x), r2(y)], "rotation": r2(rot),
               "components": [{"type": "RotateIntervalModifier", "m_rotationAmount": [0, 0, o.get("step", 90)],
                               "m_rotationInterval": o.get("interval", 0.75)}],
               "children": [dict(inner, id=ids[i])]}
        return hub, rot, force
    if rot:
        obj["rotation"] = r2(rot)
    return obj, rot, force


def place(template, name, x, y, o, extra=None):
    obj = {"template": "Templates/" + template, "name": name, "position": [r2(x), r2(y)]}
    if "rot" in o:
        obj["rotation"] = o["rot"]
    if "scale" in o:
        obj["scale"] = o["scale"]
    if extra:
        obj.update(extra)
    return obj


def other_object(n, item, where):
    kind, x, y, o = item
    label = f"{o.get('name', kind.capitalize())} {n}"
    if kind in SIMPLE:
        t, name = SIMPLE[kind]
        return [place(t, f"{name} {n}", x, y, o)]
    if kind == "beam":
        w = o.get("w", 2)
        return [place("Walls/Beam", f"Ledge {n}", x, y, dict(o, scale=[w, o.get("h", 0.5)]))]
    if kind == "spikes":
        w = o.get("w", 1.6)
        out = [place("Walls/Beam", f"Spike Ledge {n}", x, y, {"scale": [w, 0.5]})]
        out.append(place("Hazards/Spikes", f"Spikes {n}", x, y + 0.25, {"scale": [w, 1]}))
        return out
    if kind == "bumperbar":
        return [place("Field/BumperBar", f"Bumper Bar {n}", x, y, o)]
    if kind == "flame":
        return [place("Hazards/Flame", f"Flame {n}", x, y, o)]
    if kind == "jet":
        comp = {"type": "Flame", "m_onDuration": o.get("on", 1.5), "m_offDuration": o.get("off", 1.5)}
        return [place("Hazards/FlameJet", f"Flame Jet {n}", x, y, o, {"overrides": [{"components": [comp]}]})]
    if kind == "fan":
        obj = place("Field/Fan", f"Fan {n}", x, y, o)
        ov = []
        if "rot" in o:
            ov.append({"path": "Streaks", "components": [{"type": "ParticleSystem", "startRotation": o["rot"]}]})
        if "force" in o:
            ov.append({"components": [{"type": "Wind", "WindForceRange": [0, o["force"]]}]})
        if ov:
            obj["overrides"] = ov
        return [obj]
    if kind == "movingsaw":
        comp = {"type": "MovementModifier", "m_offset": o.get("move", [3, 0]) + [0],
                "m_animationCurve": ping_pong(o.get("period", 1.5))}
        if "phase" in o:
            comp["StartTime"] = o["phase"]
        return [place("Hazards/MovingSaw", f"Moving Saw {n}", x, y, {}, {"overrides": [{"components": [comp]}]})]
    if kind == "sawarm":
        ov = [{"components": [{"type": "RotationModifier", "m_rotationSpeed": [0, 0, o.get("rate", 60)]}]}]
        if "reach" in o:
            ov += [{"path": "Blade", "position": [o["reach"], 0]},
                   {"path": "Arm", "position": [o["reach"] / 2, 0], "scale": [o["reach"], 0.16]}]
        return [place("Hazards/SawArm", f"Saw Arm {n}", x, y, o, {"overrides": ov})]
    if kind == "timed":
        ov = [{"components": [{"type": "TimedToggle", "ToggleInterval": o.get("interval", 2)}]}]
        if "scale" in o:
            ov.append({"path": "Block", "scale": o["scale"]})
        obj = place("Walls/TimedBlock", f"Timed Block {n}", x, y, {}, {"overrides": ov})
        if o.get("startOff"):
            ov.append({"path": "Block", "active": False})
        return [obj]
    if kind in ("spinner", "tickgate", "slider"):
        # A beam that turns all the time, turns in steps, or slides along an offset.
        w = o.get("w", 2.4)
        comps = []
        if kind == "spinner":
            comps.append({"type": "RotationModifier", "m_rotationSpeed": [0, 0, o.get("rate", 90)]})
        elif kind == "tickgate":
            comps.append({"type": "RotateIntervalModifier", "m_rotationAmount": [0, 0, o.get("step", 90)],
                          "m_rotationInterval": o.get("interval", 1.0)})
        else:
            c = {"type": "MovementModifier", "m_offset": o.get("move", [2, 0]) + [0],
                 "m_animationCurve": ping_pong(o.get("period", 1.5))}
            if "phase" in o:
                c["StartTime"] = o["phase"]
            comps.append(c)
        beam = {"template": "Templates/Walls/Beam", "name": "Bar", "scale": [w, o.get("h", 0.4)]}
        if o.get("arm"):  # the bar reaches out from its hub instead of turning about its middle
            beam["position"] = [r2(w / 2), 0]
            hub = {"name": "Hub", "scale": 0.5, "components": [
                {"type": "SpriteRenderer", "sprite": "block_solid", "mirrorArt": False, "sortingOrder": 6}]}
        kids = [beam] + ([hub] if o.get("arm") else [])
        obj = {"name": label, "position": [r2(x), r2(y)], "components": comps, "children": kids}
        if "rot" in o:
            obj["rotation"] = o["rot"]
        return [obj]
    if kind == "trapdoor":
        # Flying up through the zone shuts a gate behind the ball (a block appears) and opens one
        # ahead (a block goes).
        zw, zh = o.get("zone", [3, 0.6])
        shut = o.get("shut")
        opens = o.get("opens")
        kids, refs = [], []
        zone = {"name": "Zone", "tag": "Untagged", "position": [0, 0],
                "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [zw, zh]}]}
        if shut:
            kids.append({"name": "Shut", "active": False, "tag": "Wall", "position": [shut[0] - x, shut[1] - y],
                         "scale": [shut[2], 0.5], "components": [
                             {"type": "BoxCollider2D", "size": [1, 1], "bounciness": 0.3},
                             {"type": "SpriteRenderer", "sprite": "block_timed", "mirrorArt": False, "sortingOrder": 5}]})
            refs.append({"ref": f"{label}/Shut"})
        if opens:
            kids.append({"name": "Opens", "tag": "Wall", "position": [opens[0] - x, opens[1] - y],
                         "scale": [opens[2], 0.5], "components": [
                             {"type": "BoxCollider2D", "size": [1, 1], "bounciness": 0.3},
                             {"type": "SpriteRenderer", "sprite": "block_timed", "mirrorArt": False, "sortingOrder": 5}]})
            refs.append({"ref": f"{label}/Opens"})
        zone["components"].append({"type": "TriggerToggle", "ToggleObjects": refs})
        return [{"name": label, "position": [r2(x), r2(y)], "children": [zone] + kids}]
    if kind == "sparkwall":
        w, h = o.get("size", [1, 1])
        return [{"name": f"Spark Block {n}", "tag": "Wall", "position": [r2(x), r2(y)], "scale": [w, h],
                 "components": [{"type": "BoxCollider2D", "size": [1, 1], "bounciness": 0.6},
                                {"type": "SpriteRenderer", "sprite": "block_solid", "mirrorArt": False, "sortingOrder": 5},
                                {"type": "SpawnParticleOnCol", "ParticleOnCollisionEnter": "Templates/Effects/WallHitSparks"}]}]
    raise DesignError(f"{where}: unknown kind '{kind}'")


def wall(name, x, height):
    tiles = [{"template": "Templates/Walls/ColumnTile", "position": [0, r2(k + 0.5 - height / 2)]}
             for k in range(int(math.ceil(height)))]
    return {"name": name, "tag": "Wall", "position": [x, r2(height / 2)],
            "components": [{"type": "BoxCollider2D", "size": [1, r2(height)], "bounciness": 0.3}],
            "children": tiles}


def normalise(item, where):
    if not isinstance(item, list) or len(item) < 3:
        raise DesignError(f"{where}: an item is [kind, x, y, {{options}}]")
    o = item[3] if len(item) > 3 else {}
    return (item[0], float(item[1]), float(item[2]), o)


def build_level(design):
    fname = design["file"]
    items = [normalise(it, f"{fname} item {k}") for k, it in enumerate(design["items"])]
    barrels = [it for it in items if it[0] in BARREL_TEMPLATES]
    others = [it for it in items if it[0] not in BARREL_TEMPLATES]
    if len(barrels) < 2:
        raise DesignError(f"{fname}: a level needs at least two barrels")
    ids = [f"b{i + 1:02d}" for i in range(len(barrels))]
    children, coins = [], []
    for i, b in enumerate(barrels):
        nxt = barrels[i + 1] if i + 1 < len(barrels) else None
        if nxt is not None and nxt[2] <= b[2]:
            raise DesignError(f"{fname}: barrel {i + 2} is not above barrel {i + 1}")
        obj, rot, force = barrel_object(i, b, nxt, ids, f"{fname} barrel {i + 1}")
        children.append(obj)
        o = b[3]
        if nxt is not None and b[0] in STATIC_KINDS and not o.get("nc"):
            goal = aim_point(nxt)
            if b[0] == "guided":  # the glide runs straight to the target
                pts = [(b[1] + (goal[0] - b[1]) * k / 20, b[2] + (goal[1] - b[2]) * k / 20) for k in range(21)]
            else:
                pts = flight_points((b[1], b[2]), rot, force, goal)
            coins += coin_line(pts)
    counts = {}
    for it in others:
        counts[it[0]] = counts.get(it[0], 0) + 1
        children += other_object(counts[it[0]], it, f"{fname} {it[0]} {counts[it[0]]}")
    for k, (x, y) in enumerate(coins):
        children.append({"template": "Templates/Pickups/Coin", "name": f"Trail Coin {k + 1}",
                         "position": [r2(x), r2(y)]})
    top_barrel = max(b[2] for b in barrels)
    finish_y = top_barrel + FINISH_ABOVE_LAST
    height = finish_y + TOP_ABOVE_FINISH
    for k in range(int(height // 12)):
        children.append({"template": "Templates/Dressing/WallDressing", "name": f"Wall Dressing {k + 1}",
                         "position": [0, 6 + 12 * k]})
    children.append(wall("Left Wall", -WALL_X, height))
    children.append(wall("Right Wall", WALL_X, height))
    children.append({"template": "Templates/Field/Finish", "name": "Finish", "position": [0, r2(finish_y)]})
    return {"name": design["en"], "comment": design["comment"],
            "components": [{"type": "Challenge", "m_height": r2(height)}], "children": children}


def dump_level(doc):
    lines = ["{", f'    "name": {json.dumps(doc["name"])},', f'    "comment": {json.dumps(doc["comment"])},',
             f'    "components": {json.dumps(doc["components"])},', '    "children": [']
    kids = [f"        {json.dumps(c)}" for c in doc["children"]]
    lines.append(",\n".join(kids))
    lines += ["    ]", "}"]
    return "\n".join(lines) + "\n"


def level_list(designs):
    entries, gifts = [], 0
    for k, d in enumerate(designs):
        entries.append({"filename": d["file"], "rewardModifier": 0, "name": term_of(d)})
        if (k + 1) % LEVELS_PER_GIFT == 0:
            gifts += 1
            entries.append({"filename": "", "rewardModifier": round(1.0 + 0.25 * (gifts - 1), 2),
                            "name": "LEVEL_GIFT"})
    body = ",\n".join(f"        {json.dumps(e)}" for e in entries)
    return ('{\n    "comment": "The level map in order: playable levels, and a gift node (filename empty, '
            'rewardModifier scales its reward) after every five. Written by tools/levels/build_levels.py.",\n'
            '    "levels": [\n' + body + "\n    ]\n}\n")


def term_of(d):
    return "LEVEL_NAME_" + d["file"].split("_")[0]


def text_with_terms(path, terms):
    """The text file with its LEVEL_NAME_ block (and LEVEL_GIFT) replaced by `terms`."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    mine = [i for i, l in enumerate(lines) if l.strip().startswith(('"LEVEL_NAME_', '"LEVEL_GIFT"'))]
    block = [f"        {json.dumps(k)}: {json.dumps(v, ensure_ascii=False)}," for k, v in terms]
    if mine:
        if mine != list(range(mine[0], mine[-1] + 1)):
            raise DesignError(f"{path}: the LEVEL_NAME_ terms are not one block")
        last_of_terms = lines[mine[-1]].rstrip().endswith(",") is False
        if last_of_terms:
            block[-1] = block[-1].rstrip(",")
        lines[mine[0]:mine[-1] + 1] = block
    else:
        # Append after the last term.
        end = max(i for i, l in enumerate(lines) if l.strip() == "}" and lines[i + 1:] and
                  any(x.strip() == "}" for x in lines[i + 1:]))
        j = end - 1
        lines[j] = lines[j] + ","
        block[-1] = block[-1].rstrip(",")
        lines[end:end] = block
    text = "\n".join(lines)
    json.loads(text)
    return text


def outputs():
    with open(DESIGNS, encoding="utf-8") as f:
        designs = json.load(f)["levels"]
    files = {}
    for d in designs:
        files[os.path.join(LEVELS_DIR, d["file"] + ".json")] = dump_level(build_level(d))
    files[os.path.join(LEVELS_DIR, "LevelList.json")] = level_list(designs)
    for lang in ("en", "es"):
        terms = [(term_of(d), d[lang]) for d in designs]
        terms.append(("LEVEL_GIFT", {"en": "Gift", "es": "Regalo"}[lang]))
        path = os.path.join(TEXT_DIR, lang + ".json")
        files[path] = text_with_terms(path, terms)
    return files


def main():
    check = "--check" in sys.argv[1:]
    try:
        files = outputs()
    except DesignError as e:
        print(f"build_levels: {e}", file=sys.stderr)
        return 1
    stale = []
    for path, text in files.items():
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old != text:
            stale.append(os.path.relpath(path, ROOT))
            if not check:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
    if check and stale:
        print("build_levels: out of date (run tools/levels/build_levels.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    if not check:
        print(f"build_levels: {len(files)} files, {len(stale)} rewritten")
    return 0


if __name__ == "__main__":
    sys.exit(main())
